/*
 * Builds and runs the invoice statements window: a heading, five tab pages of date, invoice-number
 * and option inputs with their report and file buttons, and a status bar with 結束. The window is a
 * single instance made by instance(), which builds the widgets and then runs Form_Load and
 * InitForm to fill them from settings, parameters and shop flags. Each button handler reads its
 * page's inputs, checks them, and hands the work to a report or file class of the inv namespace,
 * showing any std::exception under the handler's name. Report windows are made through
 * filledWindow, so a failed fill removes its window. Longer runs disable the window's buttons, so
 * a second run cannot start while events are let through.
 */
#include "fmQV0214.h"

#include "InvDetailReport.h"
#include "InvECheckList.h"
#include "InvELog.h"
#include "InvELogUpload.h"
#include "InvETestFile.h"
#include "InvEVoid.h"
#include "SalesDeclaration.h"
#include "InvPeriodStatements.h"
#include "InvStatements.h"
#include "InvStationStatements.h"

#include "core/AppError.h"
#include "core/Formats.h"
#include "core/Globals.h"
#include "core/basADODB.h"
#include "core/basADOFG.h"
#include "core/basBase.h"
#include "core/basBaseForms.h"
#include "core/basBaseSql.h"
#include "core/fdQV3.h"
#include "dialogs/frmANumKey.h"
#include "dialogs/PickListKit.h"
#include "dialogs/frmFgDate.h"
#include "dialogs/frmNumKey.h"
#include "dialogs/frmSelect.h"
#include "dialogs/frmSure.h"
#include "platform/Big5.h"
#include "platform/Clock.h"
#include "platform/DisabledWidgets.h"
#include "platform/FlexGridView.h"
#include "platform/ProgramEnd.h"
#include "platform/ProgramInfo.h"
#include "platform/Prompt.h"
#include "platform/StatusPanel.h"
#include "platform/UserSettings.h"
#include "preview/frmPrint.h"
#include "preview/frmVSPBlank.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <tuple>

namespace qv {

namespace {

// The one window instance. Being a QPointer, it reads as null once the window has been deleted,
// and instance() then builds a fresh one.
QPointer<fmQV0214> g_instance;
// Run by 結束 in place of closing all windows, once it is set through setExitHandler.
std::function<void()> g_exitHandler;

const QString kQV3 = QStringLiteral("QV3");
const QString kIP = QStringLiteral("IP");
// Data rows of the blank-invoice grid. The grid has one more row for its heading, and loading a
// longer file grows it past this count.
constexpr int kBlankRows = 29;

// Only an exact upper-case "Y" counts as set: "y", " Y" or an empty text all read as not set.
bool isY(const QString &v) { return v == QLatin1String("Y"); }

// A report window that deletes itself on closing, filled by fill; when filling fails
// the window goes at once and the failure travels on. A report writes nothing:
// its failure never counts a change stored before it began as its own.
template <class W, class Fill> W *filledWindow(Fill &&fill)
{
    // Held until the function returns, so the whole fill runs inside one ActionStart on inv::hq().
    const Database::ActionStart action(inv::hq());
    // Made on the heap with WA_DeleteOnClose, so once shown the window frees itself on closing.
    // Only the failure path deletes it by hand, and it rethrows so the caller's handler reports
    // the error.
    auto *w = new W;
    w->setAttribute(Qt::WA_DeleteOnClose);
    try {
        fill(*w);
    } catch (...) {
        delete w;
        throw;
    }
    return w;
}

// A filled report shown beside the window; a failure is reported under proc.
template <class W, class Fill> W *showReport(const QString &proc, Fill &&fill)
{
    try {
        // Show is called inside the fill, so a window that failed to fill is never shown, and a
        // failure thrown by Show itself also deletes the window.
        return filledWindow<W>([&fill](W &w) {
            fill(w);
            w.Show();
        });
    } catch (const std::exception &e) {
        // Only std::exception is caught here. The null return tells the caller that no window is
        // open.
        ShowError(proc, e);
        return nullptr;
    }
}

// A filled report shown modally, closed afterwards unless it closed itself.
template <class W> void showModal(W *w)
{
    // Show(1) is modal. While it is shown, the window may close itself and, being
    // WA_DeleteOnClose, be deleted, so the QPointer keeps the later close from touching a deleted
    // window.
    QPointer<W> alive(w);
    w->Show(1);
    if (alive)
        alive->close();
}

// The blank grid's editor commits only what the check accepts.
class BlankInvDelegate : public QStyledItemDelegate {
public:
    BlankInvDelegate(fmQV0214 &form, FlexGridView *view) : QStyledItemDelegate(view), m_form(form), m_view(view) {}
    // The typed text goes to the window's check instead of into the model. The check writes the
    // accepted, upper-cased text into the grid itself, so a rejected entry leaves the cell as it
    // was. An editor that is not a QLineEdit commits nothing.
    void setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const override
    {
        auto *line = qobject_cast<QLineEdit *>(editor);
        if (!line)
            return;
        // The view's row is mapped through the grid model to the grid's own row number before it
        // reaches the check.
        const int row = m_view->gridModel()->gridRow(index.row());
        m_form.fgBlankInv_ValidateEdit(row, index.column(), line->text());
    }

private:
    fmQV0214 &m_form;
    FlexGridView *m_view;
};

// A label and its box side by side in columns col and col + 1 of an input grid.
void addInput(QGridLayout *grid, int row, QLabel *label, QWidget *box, int col = 0)
{
    // The buddy lets the label's mnemonic move the focus to the box.
    label->setBuddy(box);
    grid->addWidget(label, row, col);
    grid->addWidget(box, row, col + 1);
}

// Buttons in rows of `columns`, in reading order; every button as wide as its column.
QGridLayout *buttonGrid(const QList<QPushButton *> &buttons, int columns)
{
    auto *grid = new QGridLayout;
    // Index i goes to row i / columns and column i % columns. With 2 columns, the fifth button (i
    // = 4) lands in row 2, column 0.
    for (int i = 0; i < buttons.size(); ++i)
        grid->addWidget(buttons[i], i / columns, i % columns);
    for (int c = 0; c < columns; ++c)
        grid->setColumnStretch(c, 1);
    return grid;
}

// A page: its inputs at the top (kept to their own width), its buttons below.
void pageLayout(QWidget *page, QGridLayout *inputs, QGridLayout *buttons)
{
    // A stretch in the column just past the last used one takes all the spare width, so the inputs
    // keep their natural width at the left.
    inputs->setColumnStretch(inputs->columnCount(), 1);
    auto *col = new QVBoxLayout(page);
    col->addLayout(inputs);
    col->addSpacing(8);
    col->addLayout(buttons);
    // The trailing stretch keeps the inputs and buttons at the top of a tall page.
    col->addStretch(1);
}

// The widgets of a layout as its rows read: a grid row by row and each row
// left to right, a box in its own direction, a nested layout where it stands.
void collectInReadingOrder(QLayout *layout, QList<QWidget *> &out)
{
    // Each layout item with the grid position it sits at. For a layout that is not a grid, row
    // stays 0 and col is the item's index.
    struct Cell {
        int row, col;
        QLayoutItem *item;
    };
    QList<Cell> cells;
    auto *grid = qobject_cast<QGridLayout *>(layout);
    for (int i = 0; i < layout->count(); ++i) {
        int row = 0, col = i, rowSpan = 1, colSpan = 1;
        // Spans are read but not used: only the top-left cell of an item decides its place.
        if (grid)
            grid->getItemPosition(i, &row, &col, &rowSpan, &colSpan);
        cells.append({row, col, layout->itemAt(i)});
    }
    if (auto *box = qobject_cast<QBoxLayout *>(layout);
        box && (box->direction() == QBoxLayout::RightToLeft || box->direction() == QBoxLayout::BottomToTop))
        std::reverse(cells.begin(), cells.end());
    // Two widgets sharing a cell keep the order they were added in.
    std::stable_sort(cells.begin(), cells.end(),
                     [](const Cell &a, const Cell &b) { return std::tie(a.row, a.col) < std::tie(b.row, b.col); });
    // Widgets are taken in the sorted order. A nested layout is walked recursively at its own
    // position, so its widgets come between those before and after it. Spacers and stretches add
    // nothing.
    for (const Cell &c : cells) {
        if (QWidget *w = c.item->widget())
            out << w;
        else if (QLayout *inner = c.item->layout())
            collectInReadingOrder(inner, out);
    }
}

// Tab moves through a page as its rows read, whatever order its controls were made in.
void tabInReadingOrder(QWidget *page)
{
    // A page without a layout yields an empty list and keeps its tab order.
    QList<QWidget *> order;
    if (page->layout())
        collectInReadingOrder(page->layout(), order);
    QWidget *previous = nullptr;
    for (QWidget *w : order) {
        // Widgets that cannot take focus by Tab are skipped, so each link joins two widgets that
        // can.
        if (!(w->focusPolicy() & Qt::TabFocus))
            continue;
        if (previous)
            QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

// The typed date in its stored form, or empty when inv::storedDay cannot read it. Callers take an
// empty result as no date.
QString storedDate(const QString &typed) { return inv::storedDay(typed); }

// The hourglass while a report runs; the default pointer again on every way out
// (a modal preview may already have restored it).
class WaitPointer {
public:
    // Pushes the wait cursor on construction. The destructor restores only while an override
    // cursor is still set, so one already restored by a modal preview is not restored a second
    // time.
    WaitPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitPointer()
    {
        if (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }
    // Not copyable: a copy would restore the pointer a second time.
    WaitPointer(const WaitPointer &) = delete;
    WaitPointer &operator=(const WaitPointer &) = delete;
};

// A date box that must hold a date: anything else is a run-time error of the handler.
QDate requiredDate(const QLineEdit *box)
{
    // The text must convert to its stored form, which is then parsed as yyyy/MM/dd. An empty
    // result throws as a type mismatch that quotes the typed text.
    const QString text = storedDate(box->text());
    if (text.isEmpty())
        throw AppError(errTypeMismatch, QStringLiteral("Type mismatch: ") + box->text());
    return QDate::fromString(text, QStringLiteral("yyyy/MM/dd"));
}

// The store and POS numbers of the log file are typed on the shared letter keypad.
inv::KeypadAsk letterKeypad()
{
    // The returned callable opens the shared letter keypad each time it is called, fills the text
    // passed in by reference, and returns what ShowInput returns.
    return [](QString &text) { return frmANumKey::instance().ShowInput(text, QString()); };
}
// A date box read for a declaration file: anything but a date is a run-time error.
QDate declarationDate(const QLineEdit *box)
{
    // Read with InputDate, the shared reading, unlike requiredDate, which goes through the stored
    // form. An invalid result throws as a type mismatch.
    const QDateTime d = InputDate(box->text());
    if (!d.isValid())
        throw AppError(errTypeMismatch, QStringLiteral("Type mismatch: ") + box->text());
    return d.date();
}

// The declaration files' questions through the window's dialogs.
class WindowAsker : public inv::DeclarationAsker {
public:
    explicit WindowAsker(fmQV0214 &form) : m_form(form) {}
    // A run that left the asker busy would keep the buttons disabled. Setting the depth to 1 makes
    // a single setBusy(false) undo the whole nesting, so the buttons and the pointer come back
    // however deep the run was.
    ~WindowAsker() override
    {
        if (m_depth > 0) {
            m_depth = 1;
            setBusy(false);
        }
    }
    int msgBox(const QString &text, int style) override { return Prompt::msgBox(text, style); }
    QString inputBox(const QString &prompt) override { return Prompt::inputBox(prompt); }
    QString saveFile(const QString &startPath, const QString &filter) override
    {
        // The asker's filter is turned into a dialog filter by picklist::dialogFilter. No dialog
        // title is given.
        return Prompt::saveFileName(QString(), startPath, picklist::dialogFilter(filter));
    }
    void sureOK(const QString &text, const QString &title) override
    {
        frmSure::instance().SHOWMSG(text, title, QStringLiteral("N"));
    }
    bool pickTrack(const QList<QPair<QString, int>> &tracks, QString &track) override
    {
        // The tracks become a row set in the order given, so the pick list shows them exactly as
        // the caller sorted them.
        Recordset rs = inv::trackRows(tracks);
        frmSelect &s = frmSelect::instance();
        if (!s.PickRST(rs, QStringLiteral("轉檔字軌|發票張數"), QStringLiteral("請選擇要轉檔的發票字軌"), false))
            return false;
        track = s.PickCode;
        // A chosen row with an empty code still counts as no choice.
        return !track.isEmpty();
    }
    bool numKeypad(const QString &header, QString &text) override
    {
        return frmNumKey::instance().ShowInput2(text, header, QString());
    }
    void status(const QString &text, int beeps) override
    {
        // With beeps, the text goes through DispElaMsg and is also kept in gADO.gvMsg. Without
        // beeps, only the caption is set and pending events run, so the panel repaints during a
        // long run.
        if (beeps > 0) {
            gADO.gvMsg = text;
            DispElaMsg(m_form.elaMsg, text, beeps);
            return;
        }
        // Progress: repaint without the message hold, the buttons being disabled.
        m_form.elaMsg->setCaption(text);
        QCoreApplication::processEvents();
    }
    void setBusy(bool busy) override
    {
        if (busy) {
            // Only the outermost call disables anything. Nested calls only raise the count.
            if (m_depth++ > 0)
                return;
            QApplication::setOverrideCursor(Qt::WaitCursor);
            // Only buttons enabled at this moment are disabled and remembered, so buttons that
            // were already disabled stay disabled when the run ends.
            for (QPushButton *b : m_form.findChildren<QPushButton *>())
                if (b->isEnabled()) {
                    b->setEnabled(false);
                    m_disabled << b;
                }
            return;
        }
        // An unmatched setBusy(false) at depth 0 does nothing. Otherwise only the call that brings
        // the depth back to 0 restores the buttons and the pointer.
        if (m_depth == 0 || --m_depth > 0)
            return;
        // The QPointer skips a button deleted while the run went on.
        for (const QPointer<QPushButton> &b : std::as_const(m_disabled))
            if (b)
                b->setEnabled(true);
        m_disabled.clear();
        QApplication::restoreOverrideCursor();
    }

private:
    fmQV0214 &m_form;
    // Counts the nested setBusy(true) calls that have not yet been undone.
    int m_depth = 0;
    // The buttons this asker disabled, and only those, to be enabled again at depth 0.
    QList<QPointer<QPushButton>> m_disabled;
};

// While a file is written and sent (the upload lets events through), the
// window takes no other click; 結束 stays, so the program can still be left.
class ButtonsHeld : public DisabledWidgets {
public:
    explicit ButtonsHeld(fmQV0214 &form) : DisabledWidgets(buttonsBut(form)) {}

private:
    // Taken once, when the guard is made: every push button of the window except cmdExit goes to
    // DisabledWidgets.
    static QList<QWidget *> buttonsBut(fmQV0214 &form)
    {
        QList<QWidget *> buttons;
        for (QPushButton *b : form.findChildren<QPushButton *>())
            if (b != form.cmdExit)
                buttons << b;
        return buttons;
    }
};

} // namespace

fmQV0214 &fmQV0214::instance()
{
    // Form_Load runs once, right after the first construction. Later calls reuse the window until
    // it is deleted.
    if (!g_instance) {
        g_instance = new fmQV0214;
        g_instance->Form_Load();
    }
    return *g_instance;
}

bool fmQV0214::hasInstance() { return !g_instance.isNull(); }

void fmQV0214::dropInstance()
{
    if (g_instance) {
        // Set before the delete, so a closeEvent reached on the way takes the accept branch
        // without asking.
        g_instance->m_exiting = true;
        delete g_instance.data();
    }
}

void fmQV0214::setExitHandler(std::function<void()> handler) { g_exitHandler = std::move(handler); }

fmQV0214::fmQV0214()
{
    setObjectName(QStringLiteral("fmQV0214"));
    setWindowTitle(QStringLiteral("fmQV0214"));
    EnterPressesFocusedButton(this);
    // Only the widgets are made here. Their texts, visibility and saved options come later, from
    // Form_Load and InitForm.
    build();
}

template <class W> W *fmQV0214::place(QWidget *page, const QString &name, W *w)
{
    // Gives the widget its object name and records it under that name in m_controls. The parent
    // was already set by the caller's constructor call.
    w->setObjectName(name);
    m_controls.insert(name, w);
    return w;
}

QPushButton *fmQV0214::addButton(QWidget *page, const QString &name, const QString &caption)
{
    return place(page, name, new QPushButton(caption, page));
}

QCheckBox *fmQV0214::addCheck(QWidget *page, const QString &name, const QString &caption)
{
    return place(page, name, new QCheckBox(caption, page));
}

QLineEdit *fmQV0214::addBox(QWidget *page, const QString &name, const QString &text)
{
    return place(page, name, new QLineEdit(text, page));
}

QLabel *fmQV0214::addLabel(QWidget *page, const QString &name, const QString &caption)
{
    return place(page, name, new QLabel(caption, page));
}

void fmQV0214::build()
{
    auto *root = new QVBoxLayout(this);
    auto *head = new QFrame(this);
    head->setObjectName(QStringLiteral("elaHead"));
    auto *hl = new QHBoxLayout(head);
    lblHead1 = new QLabel(QStringLiteral("發票明細表"), head);
    // The object names follow the control names used elsewhere (lblHead(0) to lblHead(2)), not the
    // member names.
    lblHead1->setObjectName(QStringLiteral("lblHead(1)"));
    lblHead0 = new QLabel(QStringLiteral("QV0214"), head);
    lblHead0->setObjectName(QStringLiteral("lblHead(0)"));
    lblHead2 = new QLabel(QStringLiteral("2000/00/00"), head);
    lblHead2->setObjectName(QStringLiteral("lblHead(2)"));
    hl->addWidget(lblHead1);
    hl->addStretch();
    hl->addWidget(lblHead0);
    hl->addWidget(lblHead2);
    root->addWidget(head);

    tabPage = new QTabWidget(this);
    tabPage->setObjectName(QStringLiteral("tabPage"));
    // Every page caption shows: the window is never narrower than the five tabs.
    tabPage->tabBar()->setUsesScrollButtons(false);
    tabPage->tabBar()->setElideMode(Qt::ElideNone);
    root->addWidget(tabPage, 1);
    const QStringList pageNames = {QStringLiteral("elapage(0)"), QStringLiteral("elapage(1)"),
                                   QStringLiteral("vsElastic1"), QStringLiteral("vsElastic2"),
                                   QStringLiteral("vsElastic3")};
    // Split on '|' in page order, so caption i goes with pageNames[i]. The loop below makes
    // exactly five pages.
    const QStringList captions = QStringLiteral("單日明細表|月份明細表|三聯式報表|其它|電子發票轉檔測試").split(u'|');
    QList<QWidget *> pages;
    for (int i = 0; i < 5; ++i) {
        auto *p = new QWidget;
        p->setObjectName(pageNames[i]);
        tabPage->addTab(p, captions[i]);
        pages << p;
    }

    // Page 0: one business day.
    QWidget *p0 = pages[0];
    auto *lblOpDate = addLabel(p0, QStringLiteral("Labels(0)"), QStringLiteral("營業日期:"));
    txtOpDate = addBox(p0, QStringLiteral("txtOpDate"));
    chkNoPageBreak = addCheck(p0, QStringLiteral("chkNoPageBreak"), QStringLiteral("不跳頁"));
    chkNoPageNo = addCheck(p0, QStringLiteral("chkNoPageNo"), QStringLiteral("不列印頁次"));
    // chkNoPageNo and fglist are made but stay hidden. fglist receives the fee day list rows in
    // cmdKTVSaveCSV_Click.
    chkNoPageNo->hide();
    fglist = new FlexGridView(nullptr, p0);
    fglist->setObjectName(QStringLiteral("fglist"));
    fglist->hide();
    cmdPrint = addButton(p0, QStringLiteral("cmdPrint"), QStringLiteral("發票明細表 (A4)"));
    cmdInvListA = addButton(p0, QStringLiteral("cmdInvListA"), QStringLiteral("發票日報表(娛樂稅)"));
    cmdPrintDetail = addButton(p0, QStringLiteral("cmdPrintDetail"), QStringLiteral("發票日報表 (A4)"));
    cmdPrintInv = addButton(p0, QStringLiteral("cmdPrintInv"), QStringLiteral("發票日報表(信用卡)"));
    connect(cmdPrintDetail, &QPushButton::clicked, this, &fmQV0214::cmdPrintDetail_Click);
    connect(cmdPrintInv, &QPushButton::clicked, this, &fmQV0214::cmdPrintInv_Click);
    auto *qry = addButton(p0, QStringLiteral("cmdQryInvNo"), QStringLiteral("發票號碼速查"));
    cmdInvELogRpt = addButton(p0, QStringLiteral("cmdInvELogRpt"), QStringLiteral("電子發票檢查表"));
    cmdKTVSaveCSV = addButton(p0, QStringLiteral("cmdKTVSaveCSV"), QStringLiteral("存文字檔"));
    auto *dayListT88 = addButton(p0, QStringLiteral("cmdDayListT88"), QStringLiteral("發票明細表(TM88列印)"));
    auto *printTM = addButton(p0, QStringLiteral("cmdPrintTM"), QStringLiteral("彙總表 (TM88列印)"));
    auto *printTMS = addButton(p0, QStringLiteral("cmdPrintTM_S"), QStringLiteral("TM88簡式彙總"));
    connect(cmdPrint, &QPushButton::clicked, this, &fmQV0214::cmdPrint_Click);
    connect(cmdInvListA, &QPushButton::clicked, this, &fmQV0214::cmdInvListA_Click);
    connect(qry, &QPushButton::clicked, this, &fmQV0214::cmdQryInvNo_Click);
    connect(cmdInvELogRpt, &QPushButton::clicked, this, &fmQV0214::cmdInvELogRpt_Click);
    connect(cmdKTVSaveCSV, &QPushButton::clicked, this, &fmQV0214::cmdKTVSaveCSV_Click);
    {
        auto *inputs = new QGridLayout;
        addInput(inputs, 0, lblOpDate, txtOpDate);
        inputs->addWidget(chkNoPageBreak, 0, 2);
        inputs->addWidget(chkNoPageNo, 0, 3);
        // The print type shows one of the two, so they share a cell.
        auto *buttons = buttonGrid({cmdPrint, cmdPrintDetail, cmdPrintInv, qry, cmdInvELogRpt, dayListT88, printTM,
                                    printTMS, cmdKTVSaveCSV},
                                   2);
        // cmdInvListA is put into cell (0, 0), which cmdPrint already holds. InitForm shows
        // exactly one of the two by the print type, so only one is visible there.
        buttons->addWidget(cmdInvListA, 0, 0);
        pageLayout(p0, inputs, buttons);
    }

    // Page 1: a period.
    QWidget *p1 = pages[1];
    auto *lblMonth = addLabel(p1, QStringLiteral("Labels(1)"), QStringLiteral("選擇月份:"));
    cboMonth = new QComboBox(p1);
    cboMonth->setObjectName(QStringLiteral("cboMonth"));
    // Made without place, so its object name and its m_controls entry are set by hand here.
    m_controls.insert(QStringLiteral("cboMonth"), cboMonth);
    auto *lblDateB = addLabel(p1, QStringLiteral("Label3"), QStringLiteral("統計日期:"));
    // 89/12/12 is only a starting text. InitForm replaces both date boxes with the day before the
    // business day.
    txtDateB = addBox(p1, QStringLiteral("txtDateB"), QStringLiteral("89/12/12"));
    auto *lblDateE = addLabel(p1, QStringLiteral("Label4"), QStringLiteral("-至-"));
    txtDateE = addBox(p1, QStringLiteral("txtDateE"), QStringLiteral("89/12/12"));
    lblPOSID = addLabel(p1, QStringLiteral("lblPOSID"), QStringLiteral("工作站POSID:"));
    txtPOSID = addBox(p1, QStringLiteral("txtPOSID"), QStringLiteral("WS01"));
    txtDir1 = addBox(p1, QStringLiteral("txtDir(1)"));
    // The folder box stays hidden. Its text is read from the QV71 settings in InitForm and saved
    // back through txtDir_Change.
    txtDir1->hide();
    chkBlankInv = addCheck(p1, QStringLiteral("chkBlankInv"), QStringLiteral("轉入空白發票號碼"));
    chkBlankInv->hide();
    auto *listDetail = addButton(p1, QStringLiteral("InvListDetail"), QStringLiteral("期間發票明細表(50筆一頁)"));
    cmdMonthRpt = addButton(p1, QStringLiteral("cmdMonthRpt"), QStringLiteral("月發票明細表(申報用)"));
    connect(cmdMonthRpt, &QPushButton::clicked, this, &fmQV0214::cmdMonthRpt_Click);
    cmdMonthTXT = addButton(p1, QStringLiteral("cmdMonthTXT"), QStringLiteral("月發票銷項 (媒體申報)"));
    cmdMonthFile = addButton(p1, QStringLiteral("cmdMonthFile"), QStringLiteral("月發票轉檔"));
    cmdInvELog = addButton(p1, QStringLiteral("cmdInvELog"), QStringLiteral("電子發票轉檔"));
    cmdMonthList = addButton(p1, QStringLiteral("cmdMonthList"), QStringLiteral("    列印      月發票明細表"));
    cmdSumList3 = addButton(p1, QStringLiteral("cmdSumList3"), QStringLiteral("三聯式 發票彙總表"));
    cmdINVDetailRptList3 = addButton(p1, QStringLiteral("cmdINVDetailRptList3"), QStringLiteral("   三聯式   發票明細表"));
    cmdPrintMonthCheck = addButton(p1, QStringLiteral("cmdPrintMonthCheck"), QStringLiteral("月稅額檢查表"));
    connect(cmdMonthList, &QPushButton::clicked, this, &fmQV0214::cmdMonthList_Click);
    connect(cmdSumList3, &QPushButton::clicked, this, &fmQV0214::cmdSumList3_Click);
    connect(cmdINVDetailRptList3, &QPushButton::clicked, this, &fmQV0214::cmdINVDetailRptList3_Click);
    connect(cmdPrintMonthCheck, &QPushButton::clicked, this, &fmQV0214::cmdPrintMonthCheck_Click);
    cmdSogoMonthRpt = addButton(p1, QStringLiteral("cmdSogoMonthRpt"), QStringLiteral("SG發票明細表"));
    connect(cmdSogoMonthRpt, &QPushButton::clicked, this, &fmQV0214::cmdSogoMonthRpt_Click);
    auto *tm88Month = addButton(p1, QStringLiteral("cmdTM88MonthRpt"), QStringLiteral("月發票明細表(TM88格式)"));
    auto *voidList = addButton(p1, QStringLiteral("cmdVoidList"), QStringLiteral("作廢明細表 (TM88格式)"));
    auto *invNoCheck = addButton(p1, QStringLiteral("cmdInvNoCheck"), QStringLiteral("發票重號檢查"));
    auto *invCheck = addButton(p1, QStringLiteral("cmdInvCheck"), QStringLiteral("帳單發票差異檢查表(2D)"));
    connect(listDetail, &QPushButton::clicked, this, &fmQV0214::InvListDetail_Click);
    connect(cmdInvELog, &QPushButton::clicked, this, &fmQV0214::cmdInvELog_Click);
    connect(cmdMonthTXT, &QPushButton::clicked, this, &fmQV0214::cmdMonthTXT_Click);
    connect(cmdMonthFile, &QPushButton::clicked, this, &fmQV0214::cmdMonthFile_Click);
    // activated fires only on a user's choice, not when InitForm sets the index to -1, so opening
    // the window changes no dates.
    connect(cboMonth, qOverload<int>(&QComboBox::activated), this, &fmQV0214::cboMonth_Click);
    connect(txtDir1, &QLineEdit::textChanged, this, &fmQV0214::txtDir_Change);
    {
        auto *inputs = new QGridLayout;
        addInput(inputs, 0, lblMonth, cboMonth);
        addInput(inputs, 1, lblDateB, txtDateB);
        addInput(inputs, 1, lblDateE, txtDateE, 2);
        addInput(inputs, 2, lblPOSID, txtPOSID);
        inputs->addWidget(txtDir1, 3, 1);
        inputs->addWidget(chkBlankInv, 3, 3);
        // A4 statements, then the files, then the bill-printer reports.
        auto *buttons = buttonGrid({listDetail, cmdMonthRpt, cmdMonthList, cmdSumList3, cmdINVDetailRptList3,
                                    cmdPrintMonthCheck, cmdSogoMonthRpt, cmdMonthTXT, cmdMonthFile, cmdInvELog,
                                    tm88Month, voidList, invNoCheck, invCheck},
                                   3);
        pageLayout(p1, inputs, buttons);
    }

    // Page 2: one invoice roll.
    QWidget *p2 = pages[2];
    auto *lblInvNoB = addLabel(p2, QStringLiteral("Label6"), QStringLiteral("統計發票號碼:"));
    txtInvNoB = addBox(p2, QStringLiteral("txtInvNoB"));
    auto *lblInvNoE = addLabel(p2, QStringLiteral("Label5"), QStringLiteral("-至-"));
    txtInvNoE = addBox(p2, QStringLiteral("txtInvNoE"));
    chkInv3Lmonth = addCheck(p2, QStringLiteral("chkInv3Lmonth"), QStringLiteral("舊格式"));
    auto *sumInv = addButton(p2, QStringLiteral("cmdSumInv"), QStringLiteral("分卷發票明細表(TM88列印)"));
    auto *sumInv2 = addButton(p2, QStringLiteral("cmdSumInv2"), QStringLiteral("分卷發票彙總表(TM88列印)"));
    auto *sumInv3 = addButton(p2, QStringLiteral("cmdSumInv3"), QStringLiteral("三聯式明細表(TM88列印50筆)"));
    auto *nextBatch = addButton(p2, QStringLiteral("cmdNextBatch"), QStringLiteral("下一卷號碼"));
    cmdSumInv4 = addButton(p2, QStringLiteral("cmdSumInv4"), QStringLiteral("三聯式明細表  (A4列印50筆)"));
    connect(cmdSumInv4, &QPushButton::clicked, this, &fmQV0214::cmdSumInv4_Click);
    {
        auto *inputs = new QGridLayout;
        addInput(inputs, 0, lblInvNoB, txtInvNoB);
        addInput(inputs, 0, lblInvNoE, txtInvNoE, 2);
        inputs->addWidget(nextBatch, 0, 4);
        inputs->addWidget(chkInv3Lmonth, 1, 1);
        pageLayout(p2, inputs, buttonGrid({sumInv, sumInv2, sumInv3, cmdSumInv4}, 2));
    }

    // Page 3: the blank-invoice grid and other options.
    QWidget *p3 = pages[3];
    auto *lblBlank = addLabel(p3, QStringLiteral("Label7"), QStringLiteral("空白發票號碼:"));
    fgBlankInv = new FlexGridView(nullptr, p3);
    fgBlankInv->setObjectName(QStringLiteral("fgBlankInv"));
    m_controls.insert(QStringLiteral("fgBlankInv"), fgBlankInv);
    // fitsColumns makes the two columns fill the grid's width.
    fgBlankInv->setFitsColumns(true);
    lblBlank->setBuddy(fgBlankInv);
    {
        FlexGrid &g = fgBlankInv->grid();
        // Two columns, the first and last number of a range, with one fixed heading row above
        // kBlankRows editable rows.
        g.setCols(2);
        g.setFixedCols(0);
        g.setFixedRows(1);
        g.setRows(kBlankRows + 1);
        g.setEditable(true);
        g.setColWidth(0, 1500);
        g.setColWidth(1, 1500);
    }
    // Every committed edit of the grid goes through fgBlankInv_ValidateEdit.
    fgBlankInv->setItemDelegate(new BlankInvDelegate(*this, fgBlankInv));
    // The window filters the grid's keys: Enter acts as Tab and F1 as Alt+Down (see eventFilter).
    fgBlankInv->installEventFilter(this);
    auto *load = addButton(p3, QStringLiteral("cmdLoadBlankInv"), QStringLiteral("載入"));
    auto *save = addButton(p3, QStringLiteral("cmdSaveBlankInv"), QStringLiteral("存檔"));
    chkByPOSID = addCheck(p3, QStringLiteral("chkByPOSID"), QStringLiteral("指定工作站POSID列印"));
    chkWithCheckNo = addCheck(p3, QStringLiteral("chkWithCheckNo"), QStringLiteral("列印單號"));
    fgCount = new FlexGridView(nullptr, p3);
    fgCount->setObjectName(QStringLiteral("fgCount"));
    fgCount->hide();
    cmdCardTypeSum = addButton(p3, QStringLiteral("cmdCardTypeSum"), QStringLiteral("卡別統計表"));
    connect(cmdCardTypeSum, &QPushButton::clicked, this, &fmQV0214::cmdCardTypeSum_Click);
    cmdMonthRpt2 = addButton(p3, QStringLiteral("cmdMonthRpt2"), QStringLiteral("月發票明細表(娛樂稅)"));
    connect(cmdMonthRpt2, &QPushButton::clicked, this, &fmQV0214::cmdMonthRpt2_Click);
    auto *tblType = addButton(p3, QStringLiteral("cmdPrintTblType"), QStringLiteral("日彙總表依桌號類別統計(TM88列印)"));
    connect(load, &QPushButton::clicked, this, &fmQV0214::cmdLoadBlankInv_Click);
    connectBillReports();
    connect(save, &QPushButton::clicked, this, &fmQV0214::cmdSaveBlankInv_Click);
    {
        // The grid with its file buttons on the left, the options and reports beside it.
        auto *grid = new QGridLayout;
        // The label and the grid span both columns, with load and save side by side beneath.
        grid->addWidget(lblBlank, 0, 0, 1, 2);
        grid->addWidget(fgBlankInv, 1, 0, 1, 2);
        grid->addWidget(load, 2, 0);
        grid->addWidget(save, 2, 1);
        auto *side = new QVBoxLayout;
        for (QWidget *w : std::initializer_list<QWidget *>{chkWithCheckNo, chkByPOSID, cmdCardTypeSum, cmdMonthRpt2, tblType})
            side->addWidget(w);
        side->addWidget(fgCount);
        side->addStretch(1);
        auto *row = new QHBoxLayout(p3);
        row->addLayout(grid);
        row->addSpacing(12);
        // The side column takes the spare width, so the grid keeps its own width.
        row->addLayout(side, 1);
    }

    // Page 4: e-invoice test jobs.
    QWidget *p4 = pages[4];
    fgTestFile = new FlexGridView(nullptr, p4);
    fgTestFile->setObjectName(QStringLiteral("fgTestFile"));
    m_controls.insert(QStringLiteral("fgTestFile"), fgTestFile);
    fgTestFile->setFitsColumns(true);
    cmdGenELogFile = addButton(p4, QStringLiteral("cmdGenELogFile"), QStringLiteral("轉測試檔"));
    connect(cmdGenELogFile, &QPushButton::clicked, this, &fmQV0214::cmdGenELogFile_Click);
    {
        auto *col = new QVBoxLayout(p4);
        col->addWidget(fgTestFile, 1);
        auto *row = new QHBoxLayout;
        row->addWidget(cmdGenELogFile);
        row->addStretch(1);
        col->addLayout(row);
    }

    // Run after every page is laid out, since the tab order is read from the finished layouts.
    for (QWidget *p : pages)
        tabInReadingOrder(p);

    // Each of these boxes saves its state to the QV3/IP settings under its object name when
    // clicked. InitForm reads them back by the same name.
    for (QCheckBox *c : {chkInv3Lmonth, chkWithCheckNo, chkNoPageBreak, chkNoPageNo})
        connect(c, &QCheckBox::clicked, this, [this, c] { chkOption_Click(c); });
    // The date and invoice-number boxes go through eventFilter for their double-click pickers, and
    // the date boxes also for focus, the date check and arrow keys.
    for (QLineEdit *e : {txtOpDate, txtDateB, txtDateE, txtInvNoB, txtInvNoE})
        e->installEventFilter(this);

    // Status bar.
    auto *bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("elaSBar"));
    auto *bl = new QHBoxLayout(bar);
    cmdExit = new QPushButton(QStringLiteral("&Z結束"), bar);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    m_controls.insert(QStringLiteral("cmdExit"), cmdExit);
    elaMsg = new ElasticPanel(bar);
    elaMsg->setObjectName(QStringLiteral("elaMsg"));
    // Filtered so that a click on the message panel clears its caption.
    elaMsg->installEventFilter(this);
    lblStatus = new QLabel(QStringLiteral("連線狀態"), bar);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblMode = new QLabel(QStringLiteral("作業模式"), bar);
    lblMode->setObjectName(QStringLiteral("lblMode"));
    bl->addWidget(cmdExit);
    bl->addWidget(elaMsg, 1);
    bl->addWidget(lblStatus);
    bl->addWidget(lblMode);
    root->addWidget(bar);
    connect(cmdExit, &QPushButton::clicked, this, &fmQV0214::cmdExit_Click);
}

// --- Load and set-up ------------------------------------------------------------

void fmQV0214::Form_Load()
{
    try {
        // The file date goes into the tooltip only when the program file is found. Any failure in
        // these steps lands in one ShowError under Form_Load and skips the steps after it.
        const QFileInfo exe(QDir(ProgramInfo::folder()).filePath(ProgramInfo::name()));
        if (exe.exists() && exe.isFile())
            lblHead0->setToolTip(QStringLiteral("檔案日期:") + ToText(exe.lastModified()));
        lblHead1->setToolTip(QStringLiteral("V") + QCoreApplication::applicationVersion());
        lblHead2->setText(DBDateDisp(Clock::today()));
        lblStatus->setText(gBase.gsUserID);
        // The database name is shown only while gcnHQ is open. Otherwise the tooltip is empty.
        lblStatus->setToolTip(gADO.gcnHQ.isOpen() ? gADO.gcnHQ.handle().databaseName() : QString());
        lblMode->clear();
        InitForm();
        // Set after InitForm, so the status line opens on the file date from the heading tooltip,
        // or empty when none was found.
        elaMsg->setCaption(lblHead0->toolTip());
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("Form_Load"), e);
    }
}

void fmQV0214::InitForm()
{
    try {
        // A setting that cannot be read is said once and read again when it
        // is needed: never taken for one that is not set.
        QString v;
        // Three outcomes: Found keeps the value upper-cased, Absent leaves it empty but counts as
        // read, and Failed leaves it empty with m_writeInvoiceRead false, so cmdMonthFile_Click
        // reads it again later.
        const ParamRead writeInvoice = readParam(QStringLiteral("WriteInvoice"), v);
        m_writeInvoiceRead = writeInvoice != ParamRead::Failed;
        fvWriteInvoice = writeInvoice == ParamRead::Found ? v.toUpper() : QString();
        if (!fvWriteInvoice.isEmpty())
            cmdMonthFile->setText(cmdMonthFile->text() + u'(' + fvWriteInvoice + u')');

        const QString dir = GetSetting(QStringLiteral("QV71"), ProgramInfo::name(), QStringLiteral("txtDir"));
        txtDir1->setText(dir.isEmpty() ? QStringLiteral("D:\\") : dir);
        txtDir_Change(); // setText of an equal text raises no change

        const bool eLog = isY(gShop.gvInvEPage);
        cmdInvELog->setEnabled(eLog);
        cmdInvELogRpt->setEnabled(eLog);

        // Only exactly RP420A selects the entertainment-tax day report button. Any other value,
        // empty included, shows cmdPrint instead.
        const bool rp420a = GetSetting(kQV3, kIP, QStringLiteral("InvPrintType")) == QLatin1String("RP420A");
        cmdPrint->setVisible(!rp420a);
        cmdInvListA->setVisible(rp420a);

        for (QCheckBox *c : {chkInv3Lmonth, chkNoPageBreak, chkNoPageNo, chkWithCheckNo}) {
            // Each option is restored by its object name. A checked one is saved again through
            // chkOption_Click, which writes the same Y back.
            c->setChecked(isY(GetSetting(kQV3, kIP, c->objectName())));
            if (c->isChecked())
                chkOption_Click(c);
        }

        const bool cardType = isY(gShop.gvCardTypeSum);
        cmdCardTypeSum->setVisible(cardType);
        chkByPOSID->setVisible(cardType);

        v.clear();
        // After a failed read the same action's next one would fail too: not tried.
        const ParamRead byPos =
            m_writeInvoiceRead ? readParam(QStringLiteral("ShiftReportByPOSID"), v) : ParamRead::Failed;
        // Found gives the upper-cased value, Absent gives N, and Failed gives empty. So an absent
        // setting hides the station box, while only Y or a failed read keep it.
        fvShiftReportByPOSID = byPos == ParamRead::Found ? v.toUpper() : byPos == ParamRead::Absent ? QStringLiteral("N") : QString();
        // Unread: the station box stays in sight, so nothing is filtered unseen.
        if (fvShiftReportByPOSID == QLatin1String("Y") || byPos == ParamRead::Failed) {
            // Shown with the shop's own POSID filled in as the default station.
            txtPOSID->setText(gShop.gsPOSID);
        } else {
            lblPOSID->hide();
            txtPOSID->hide();
        }
        cmdKTVSaveCSV->hide();
        lblHead2->setText(QStringLiteral("營業日:") + gBase.gsToday);

        // Yesterday is counted from the business day gsToday, not from the clock. The first of a
        // month gives the last day of the month before. All three date boxes start on it.
        const QString yesterday = DBDateDisp(ToDate(gBase.gsToday).addDays(-1));
        txtOpDate->setText(yesterday);
        txtDateB->setText(yesterday);
        txtDateE->setText(txtDateB->text());

        FlexGrid &g = fgBlankInv->grid();
        g.setTextMatrix(0, 0, QStringLiteral("空白起號"));
        g.setTextMatrix(0, 1, QStringLiteral("發票迄號"));

        cboMonth->clear();
        for (int m = 1; m <= 12; ++m)
            cboMonth->addItem(QString::number(m) + QStringLiteral("月份"));
        // No month is selected at first, so the date boxes keep yesterday until a month is chosen.
        cboMonth->setCurrentIndex(-1);
        // The window opens on the period page, index 1.
        tabPage->setCurrentIndex(1);

        if (eLog) {
            tabPage->setTabVisible(4, true);
            FlexGrid &t = fgTestFile->grid();
            t.setRows(1);
            t.setFixedRows(1);
            t.setFormatString(QStringLiteral("開始日期|結束日期|存檔名稱"));
            // The test job list is read as Big5 from the program folder and split on CRLF or LF. A
            // missing or unreadable file leaves the grid with only its heading.
            const QString file = QDir(ProgramInfo::folder()).filePath(QStringLiteral("InvELogTest.txt"));
            QFile f(file);
            if (f.exists() && f.open(QIODevice::ReadOnly)) {
                const QStringList lines = Big5::decode(f.readAll()).split(QRegularExpression(QStringLiteral("\r?\n")));
                for (const QString &line : lines) {
                    if (line.trimmed().isEmpty())
                        continue;
                    QStringList cells = line.split(u',');
                    // A line starting 開始日期 is taken as a heading only while the grid holds just
                    // its own heading row. A later line like it becomes a job.
                    if (cells.value(0).trimmed() == QStringLiteral("開始日期") && t.rows() == 1)
                        continue; // a heading line
                    // Each line is padded to three cells and cut to three, so a short line gives
                    // empty trailing cells and extra fields are dropped.
                    while (cells.size() < 3)
                        cells << QString();
                    t.appendRow(cells.mid(0, 3));
                }
            }
            t.autoSize(0); // every job's dates and file name show whole
            t.setCurrent(0, 0);
        } else {
            tabPage->setTabVisible(4, false);
        }
        // The e-invoice option overrides the button: it becomes the void-file rerun and is enabled
        // even when gvInvEPage is not Y.
        if (isY(gShop.gvInvEOption)) {
            cmdInvELog->setText(QStringLiteral("重轉電子發票作廢檔"));
            cmdInvELog->setEnabled(true);
        }
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("InitForm"), e);
    }
}

// --- Shell -----------------------------------------------------------------------

void fmQV0214::showMsg(const QString &text)
{
    // The text is kept in gADO.gvMsg as well as shown on the status panel.
    gADO.gvMsg = text;
    DispElaMsg(elaMsg, text);
}

void fmQV0214::cmdExit_Click()
{
    elaMsg->setCaption(QString());
    // Work of the main window that must not be cut refuses this way out too,
    // on the status line: a box would stop that work until answered.
    if (const QString busy = ProgramEnd::refusal(); !busy.isEmpty()) {
        DispElaMsg(elaMsg, busy);
        return;
    }
    // Asked once: a second 結束 while it is open or the end is under way does nothing.
    if (!ProgramEnd::askToEnd([] { return Prompt::msgBox(QStringLiteral("確定要離開嗎?"), vbYesNo | vbInformation) == vbYes; }))
        return;
    // Set before the handler or closeAllWindows runs, so the closeEvent that follows is accepted
    // without asking again.
    m_exiting = true;
    if (g_exitHandler) {
        g_exitHandler();
    } else {
        // Without a handler, every top-level window is asked to close, this one included.
        QApplication::closeAllWindows();
    }
}

void fmQV0214::closeEvent(QCloseEvent *e)
{
    // Refused also while the window is set aside for that work (its 結束 disabled).
    if (!m_exiting && !ProgramEnd::refusal().isEmpty()) {
        e->ignore();
        cmdExit_Click();
        return;
    }
    // After 結束 was answered yes, or while 結束 is disabled, the close goes through at once.
    if (m_exiting || !cmdExit->isEnabled()) {
        e->accept();
        return;
    }
    elaMsg->setCaption(QString());
    // Otherwise the close becomes the 結束 question: it is ignored first and accepted only when
    // cmdExit_Click set m_exiting.
    e->ignore();
    cmdExit_Click();
    if (m_exiting)
        e->accept();
}

void fmQV0214::cboMonth_Click(int index)
{
    try {
        // Index 0 is January. -1 (no selection) and anything above 11 do nothing.
        if (index < 0 || index > 11)
            return;
        // The year is always the clock's current year, not the business day's.
        const int y = Clock::today().year();
        const QDate first(y, index + 1, 1);
        txtDateB->setText(first.toString(QStringLiteral("yyyy/MM/dd")));
        // The last day is the first of the next month minus one day. For February in a leap year
        // that gives the 29th.
        txtDateE->setText(first.addMonths(1).addDays(-1).toString(QStringLiteral("yyyy/MM/dd")));
        // The roll numbers are cleared, since a new period has been chosen.
        txtInvNoB->clear();
        txtInvNoE->clear();
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("fmQV0214_cboMonth_Click"), e);
    }
}

void fmQV0214::chkOption_Click(QCheckBox *box)
{
    // Unchecked saves an empty text rather than N. isY reads both as not set.
    SaveSetting(kQV3, kIP, box->objectName(), box->isChecked() ? QStringLiteral("Y") : QString());
}

void fmQV0214::txtDir_Change()
{
    elaMsg->setCaption(QString());
    // A blank folder is not saved, so the last saved folder stays.
    if (!txtDir1->text().trimmed().isEmpty())
        SaveSetting(QStringLiteral("QV71"), ProgramInfo::name(), QStringLiteral("TXTDIR"), txtDir1->text());
}

void fmQV0214::elaMsg_Click() { elaMsg->setCaption(QString()); }

bool fmQV0214::eventFilter(QObject *watched, QEvent *event)
{
    auto *box = qobject_cast<QLineEdit *>(watched);
    // Only the three date boxes get the date behaviour. The roll-number boxes get only the keypad
    // on double-click.
    const bool dateBox = box && (box == txtOpDate || box == txtDateB || box == txtDateE);
    switch (event->type()) {
    case QEvent::MouseButtonDblClick:
        if (dateBox) {
            txtDate_DblClick(box);
            // Returning true keeps the line edit from its own double-click word selection.
            return true;
        }
        if (box == txtInvNoB || box == txtInvNoE) {
            txtInvNo_DblClick(box);
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (watched == elaMsg)
            elaMsg_Click();
        break;
    case QEvent::FocusIn:
        if (dateBox)
            QTimer::singleShot(0, box, [box] { SelectAllText(box); });
        break;
    case QEvent::FocusOut:
        if (dateBox && !txtDate_Validate(box))
            QTimer::singleShot(0, box, [box] { box->setFocus(); });
        break;
    case QEvent::KeyPress: {
        auto *k = static_cast<QKeyEvent *>(event);
        if (dateBox && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter || k->key() == Qt::Key_Down
                        || k->key() == Qt::Key_Up)) {
            // The Qt key is mapped to the code KeyMoveFocus takes: Up to 38, Down to 40, and
            // Return or Enter to 13. The key is then consumed.
            KeyMoveFocus(k->key() == Qt::Key_Up ? 38 : k->key() == Qt::Key_Down ? 40 : 13, box);
            return true;
        }
        if (watched == fgBlankInv && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            // Enter moves on as Tab does.
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QCoreApplication::sendEvent(fgBlankInv, &tab);
            return true;
        }
        if (watched == fgBlankInv && k->key() == Qt::Key_F1) {
            // F1 is consumed and Alt+Down is sent to the grid in its place.
            QKeyEvent altDown(QEvent::KeyPress, Qt::Key_Down, Qt::AltModifier);
            QCoreApplication::sendEvent(fgBlankInv, &altDown);
            return true;
        }
        break;
    }
    default:
        break;
    }
    // Everything not consumed goes on to QWidget's own handling.
    return QWidget::eventFilter(watched, event);
}

// --- Inputs ----------------------------------------------------------------------

bool fmQV0214::txtDate_Validate(QLineEdit *box)
{
    try {
        // An empty box is accepted. A button that needs the date checks it again.
        if (box->text().trimmed().isEmpty())
            return true;
        // The separators are inserted first, and the box shows the result even when the check then
        // fails.
        box->setText(dateAddSep(box->text()));
        // The calendar's own form first (a full "YYYY/MM/DD"), then the shared reading.
        if (!DBDateSave(box->text()).isEmpty() && InputDate(box->text()).isValid())
            return true;
        // The day box takes its message text from KXMSG, the period boxes from LocalMsg.
        showMsg(box == txtOpDate ? KXMSG(QStringLiteral("ErrorDate")) : LocalMsg(QStringLiteral("ErrorDate")));
        return false;
    } catch (const std::exception &e) {
        ShowError(box->objectName() + QStringLiteral("_Validate"), e);
        // An exception counts as valid, so the focus is not held in the box after the error has
        // been shown.
        return true;
    }
}

void fmQV0214::txtDate_DblClick(QLineEdit *box)
{
    frmFgDate &picker = frmFgDate::instance();
    // A calendar closed without a date leaves the box unchanged.
    if (picker.PickDate())
        box->setText(DBDateDisp(picker.DATEPICKED));
}

void fmQV0214::txtInvNo_DblClick(QLineEdit *box)
{
    try {
        QString typed;
        // Only the first ten characters are kept, as many as the grid check allows an invoice
        // number.
        if (frmANumKey::instance().ShowInput(typed, QString()))
            box->setText(typed.left(10));
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("fmQV0214_") + box->objectName() + QStringLiteral("_DblClick"), e);
    }
}

// --- Blank-invoice grid -------------------------------------------------------------

bool fmQV0214::fgBlankInv_ValidateEdit(int row, int col, const QString &typed)
{
    FlexGrid &g = fgBlankInv->grid();
    // Upper-cased first, so letters may be typed in either case and are stored in capitals.
    const QString t = typed.toUpper();
    // An empty entry clears the cell, so a wrong range can be taken out again.
    if (t.trimmed().isEmpty()) {
        g.setTextMatrix(row, col, QString());
        return true;
    }
    QString msg;
    auto allDigits = [](QStringView s) {
        for (QChar c : s)
            if (c < u'0' || c > u'9')
                return false;
        return true;
    };
    auto letter = [](QChar c) { return c >= u'A' && c <= u'Z'; };
    // The checks run in order and only the first failure is shown: length 10, then digits in the
    // last eight places, then letters in the first and second. For example, "ab1234567" fails on
    // length, while "ab12345678" passes and is stored as "AB12345678".
    if (t.size() != 10)
        msg = QStringLiteral("發票長度錯誤");
    else if (!allDigits(QStringView(t).mid(2)))
        msg = QStringLiteral("發票後8碼應為數字");
    else if (!letter(t[0]))
        msg = QStringLiteral("發票第1碼應為英文字");
    else if (!letter(t[1]))
        msg = QStringLiteral("發票第2碼應為英文字");
    if (!msg.isEmpty()) {
        showMsg(msg);
        // A rejected entry leaves the cell with its earlier content.
        return false;
    }
    g.setTextMatrix(row, col, t);
    return true;
}

QString fmQV0214::blankInvFilePath(const QString &storeName, QString *refusal)
{
    // A slash, a backslash, ".." or any control character refuses the name. The refusal text is
    // set only when a refusal pointer is given.
    bool bad = storeName.contains(u'/') || storeName.contains(u'\\') || storeName.contains(QStringLiteral(".."));
    for (QChar c : storeName)
        bad = bad || c.category() == QChar::Other_Control;
    if (bad) {
        if (refusal)
            *refusal = QStringLiteral("店名不能做為檔名: ") + storeName;
        return {};
    }
    // The file name is the prefix, the store name and .txt in DatFolder. For example, store name
    // A1 gives fgBlankInvA1.txt.
    return QDir(DatFolder()).filePath(QStringLiteral("fgBlankInv") + storeName + QStringLiteral(".txt"));
}

QByteArray fmQV0214::blankInvBytes(const FlexGrid &g, const QString &path)
{
    QString text;
    // Every data row is written, empty ones too, as first,last ending in CRLF. An empty row gives
    // a line holding only a comma.
    for (int r = 1; r < g.rows(); ++r)
        text += g.textMatrix(r, 0) + u',' + g.textMatrix(r, 1) + QStringLiteral("\r\n");
    const Big5Result b = Big5::encodeForFile(text);
    // Text that Big5 cannot encode throws before anything is returned, so the save writes nothing.
    // The message names the file and the cells that failed.
    if (!b.ok())
        throw AppError(errInvalidCall, Big5::missMessage(QDir::toNativeSeparators(path), g.big5Misses(1)), true);
    return b.bytes;
}

void fmQV0214::loadBlankInvBytes(FlexGrid &g, const QByteArray &bytes)
{
    // Split on LF only. A trailing CR is cut from each line below, so CRLF and LF files read
    // alike.
    QStringList lines = Big5::decode(bytes).split(QStringLiteral("\n"));
    // A final line break adds no extra row.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // At least kBlankRows data rows. A longer file grows the grid, so 35 lines give 36 rows with
    // the heading. Rows past the file's end are cleared.
    g.setRows(qMax(kBlankRows, int(lines.size())) + 1);
    for (int r = 1; r < g.rows(); ++r) {
        QString line = lines.value(r - 1);
        if (line.endsWith(u'\r'))
            line.chop(1);
        // Fields beyond the second are ignored. A line without a comma fills only the first
        // column.
        const QStringList cells = line.split(u',');
        g.setTextMatrix(r, 0, cells.value(0));
        g.setTextMatrix(r, 1, cells.value(1));
    }
}

namespace {

// Runs use on the store's blank-invoice file; a name the store's name cannot make is refused.
void withBlankInvFile(const QString &proc, const std::function<void(const QString &path)> &use)
{
    try {
        QString refusal;
        const QString path = fmQV0214::blankInvFilePath(gShop.gsStoreName, &refusal);
        // An empty path means the store name was refused. The refusal is shown and use is not
        // called.
        if (path.isEmpty()) {
            Prompt::msgBox(refusal, vbExclamation);
            return;
        }
        use(path);
    } catch (const std::exception &e) {
        ShowError(proc, e);
    }
}

} // namespace

void fmQV0214::cmdLoadBlankInv_Click()
{
    withBlankInvFile(QStringLiteral("fmQV0214_cmdLoadBlankInv_Click"), [this](const QString &path) {
        QFile f(path);
        // A file that cannot be opened is reported as not found, whatever the cause, and the grid
        // is left as it was.
        if (!f.open(QIODevice::ReadOnly))
            throw AppError(errFileNotFound, QStringLiteral("File not found: ") + path);
        loadBlankInvBytes(fgBlankInv->grid(), f.readAll());
    });
}

void fmQV0214::cmdSaveBlankInv_Click()
{
    withBlankInvFile(QStringLiteral("fmQV0214_cmdSaveBlankInv_Click"), [this](const QString &path) {
        // The bytes are built before writeFileAtomic is called, so an encoding failure leaves the
        // file on disk as it was.
        writeFileAtomic(path, blankInvBytes(fgBlankInv->grid(), path));
    });
}

// --- Lookup ------------------------------------------------------------------------

void fmQV0214::cmdQryInvNo_Click()
{
    try {
        QString typed;
        // Cancelled or empty input does nothing.
        if (!frmANumKey::instance().ShowInput2(typed, QStringLiteral("請輸入發票號碼")) || typed.isEmpty())
            return;
        Recordset rs = inv::hq().query(inv::invoiceLookupSql(typed));
        // No match opens the message window and ends the lookup there.
        if (rs.eof()) {
            frmSure::instance().SHOWMSG(QStringLiteral("找不到發票"));
            return;
        }
        frmSelect::instance().PickRST(rs,
                                      QStringLiteral("營業日期|發票號碼|帳單號碼|發票金額|統一編號|")
                                          + QStringLiteral("作廢記號|POS代號|備註|店別|檔案日期"),
                                      QStringLiteral("發票資料"), true);
        rs.close();
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("fmQV0214_cmdQryInvNo_Click"), e);
    }
}

// --- Detail lists ---------------------------------------------------------------------

frmVSPBlank *fmQV0214::runDetail(const inv::InvDetailProfile &profile, const QVariant &dateB, const QVariant &dateE)
{
    return showReport<frmVSPBlank>(profile.procName, [&](frmVSPBlank &w) {
        inv::InvDetailInputs in;
        in.seller = inv::SellerHead::read();
        // The header is taken from the inputs' title before the seller and dates are set, and the
        // window's page is reset with the profile's column count.
        w.fvHeader = in.title;
        w.fvProgID = QStringLiteral("QV0214");
        w.ResetPage(profile.fgCols);
        // Some profiles also repeat the header as the first line of the window's grid.
        if (profile.mirrorTitleFirst)
            w.AddFGLine(w.fvHeader);
        in.dateB = dateB;
        in.dateE = dateE;
        in.withCheckNo = chkWithCheckNo->isChecked();
        in.noPageBreak = chkNoPageBreak->isChecked();
        // The blank-invoice grid is counted as it stands now, whether or not it was saved.
        in.blankCount = inv::blankInvoiceCount(fgBlankInv->grid());
        inv::InvDetailReport report(inv::hq(), w.vsp(), [&w](const QString &line) { w.AddFGLine(line); });
        report.build(profile, in);
    });
}

frmVSPBlank *fmQV0214::PrintINVDetail(const QVariant &pvOPDate, const QVariant &pvDateE)
{
    // The period and daily lists share runDetail and differ only in their profile.
    return runDetail(inv::InvDetailProfile::period(), pvOPDate, pvDateE);
}

frmVSPBlank *fmQV0214::PrintINVDetailD(const QVariant &pvOPDate, const QVariant &pvDateE)
{
    return runDetail(inv::InvDetailProfile::daily(), pvOPDate, pvDateE);
}

void fmQV0214::InvListDetail_Click()
{
    try {
        const auto period = storedPeriod();
        // A reversed period shows its message in storedPeriod and prints nothing.
        if (!period)
            return;
        const auto &[start, end] = *period;
        // The report window itself is non-modal, so the hourglass covers only building it.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        PrintINVDetail(start, end);
        QApplication::restoreOverrideCursor();
    } catch (const std::exception &e) {
        QApplication::restoreOverrideCursor();
        ShowError(QStringLiteral("fmQV0214_InvListDetail_Click"), e);
    }
}

void fmQV0214::printBusinessDay(const QString &proc, const std::function<void(const QString &day)> &print)
{
    try {
        // The business day in stored form. Empty means the box holds no date, and print is not
        // run.
        const QString day = storedDate(txtOpDate->text());
        if (day.isEmpty()) {
            showMsg(QStringLiteral("請選擇營業日期"));
            return;
        }
        // The hourglass lasts for the print, and WaitPointer restores it however print ends.
        WaitPointer wait;
        print(day);
    } catch (const std::exception &e) {
        ShowError(proc, e);
    }
}

void fmQV0214::cmdPrint_Click()
{
    printBusinessDay(QStringLiteral("fmQV0214_cmdPrint_Click"), [this](const QString &day) { PrintINVDetailD(day); });
}

// --- E-invoice files ------------------------------------------------------------------

void fmQV0214::cmdInvELog_Click()
{
    try {
        const QDate start = requiredDate(txtDateB);
        const QDate end = requiredDate(txtDateE);
        // A reversed period is refused before any button is held.
        if (end < start) {
            showMsg(QStringLiteral("結束日期比開始日期大, 請檢查"));
            return;
        }
        // The buttons stay held until the handler returns, the upload included.
        const ButtonsHeld held(*this);
        // With the e-invoice option set, the button reruns the void file for the period instead of
        // writing the log.
        if (isY(gShop.gvInvEOption)) {
            inv::InvEVoid::run(start, end, elaMsg);
            return;
        }
        // An empty path means no file was written, so nothing is sent.
        const QString path = inv::InvELog::PrintInvElogTXT(start, end, QString(), gShop.gsPOSID, letterKeypad());
        if (!path.isEmpty())
            inv::sendInvELog(path);
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("fmQV0214_cmdInvELog_Click"), e);
    }
}

void fmQV0214::cmdGenELogFile_Click()
{
    // Held for the whole run of the test jobs, which may ask for store and POS numbers on the
    // keypad.
    const ButtonsHeld held(*this);
    inv::InvETestFile::run(fgTestFile->grid(), gShop.gsPOSID, letterKeypad());
}

void fmQV0214::cmdInvELogRpt_Click()
{
    const QString day = storedDate(txtOpDate->text());
    if (day.isEmpty()) {
        showMsg(QStringLiteral("請選擇營業日期"));
        return;
    }
    // Tracks whether this handler still holds the override cursor. If the bill printer cannot be
    // set, the guard restores the pointer on the early return. Otherwise it is restored by hand
    // before drawing, and busy false keeps the guard from restoring a second time.
    bool busy = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto pointer = qScopeGuard([&busy] {
        if (busy)
            QApplication::restoreOverrideCursor();
    });
    try {
        // A window on the stack, gone when the handler ends after its modal Show has returned.
        frmVSPBlank w;
        if (!inv::InvECheckList::setBillPrinter(w.vsp()))
            return;
        busy = false;
        QApplication::restoreOverrideCursor();
        inv::InvECheckList::draw(w.vsp(), inv::hq(), gShop.gsStoreName, day);
        w.Show(1);
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("fmQV0214_cmdInvELogRpt_Click"), e);
    }
}

// --- Declaration files -----------------------------------------------------------------

void fmQV0214::cmdMonthTXT_Click()
{
    try {
        const QDate start = declarationDate(txtDateB);
        const QDate end = declarationDate(txtDateE);
        // This asker is made only for the date check's message. PrintMonthTXT makes its own.
        WindowAsker ask(*this);
        if (!inv::DatesInOrder(ask, start, end))
            return;
        PrintMonthTXT(start, end);
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("fmQV0214_cmdMonthTXT_Click"), e);
    }
}

void fmQV0214::PrintMonthTXT(const QDate &pvDateB, const QDate &pvDateE)
{
    WindowAsker ask(*this);
    // The outcome is told through the asker's dialogs. The bool result is not used by this caller.
    inv::MonthDeclarationFile(ask).run(pvDateB, pvDateE, blankRanges());
}

QList<QPair<QString, QString>> fmQV0214::blankRanges() const
{
    // Every data row, empty ones included, in grid order. The files and reports get the ranges
    // exactly as they stand in the grid.
    QList<QPair<QString, QString>> ranges;
    const FlexGrid &g = fgBlankInv->grid();
    for (int r = 1; r < g.rows(); ++r)
        ranges.append({g.textMatrix(r, 0), g.textMatrix(r, 1)});
    return ranges;
}

void fmQV0214::cmdMonthFile_Click()
{
    try {
        const QDate start = declarationDate(txtDateB);
        const QDate end = declarationDate(txtDateE);
        if (!m_writeInvoiceRead) {
            // Not read when the window opened: read now, or the file ends on the failure.
            fvWriteInvoice = paramValue(QStringLiteral("WriteInvoice")).value_or(QString()).toUpper();
            m_writeInvoiceRead = true;
        }
        WindowAsker ask(*this);
        // The picker offers the proposed voucher date and returns false when the calendar closed
        // without a date, which ends the run.
        inv::RunMonthFile(ask, fvWriteInvoice, start, end, [](const QDate &proposal, QDate &picked) {
            frmFgDate &picker = frmFgDate::instance();
            if (!picker.PickDate(proposal))
                return false;
            picked = picker.DATEPICKED;
            return true;
        });
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("fmQV0214_cmdMonthFile_Click"), e);
    }
}

void fmQV0214::cmdKTVSaveCSV_Click()
{
    WindowAsker ask(*this);
    inv::FeeDayList list(ask);
    list.run(txtOpDate->text());
    // An empty row list leaves fglist untouched.
    if (list.rows().isEmpty())
        return; // no business date: the grid keeps its last list
    // Kept as built, also when the save dialog was cancelled.
    FlexGrid &g = fglist->grid();
    // Cut to one row first so the fixed row can be set, then grown to the list's size. The heading
    // lands in row 0, the fixed row, and each row fills ten cells, empty where the list row is
    // shorter.
    g.setRows(1);
    g.setCols(10);
    g.setFixedRows(1);
    g.setRows(int(list.rows().size()));
    for (int r = 0; r < list.rows().size(); ++r)
        for (int c = 0; c < 10; ++c)
            g.setTextMatrix(r, c, list.rows()[r].value(c));
}

// --- A4 invoice statements -------------------------------------------------------------

namespace {

// The window's period inputs as two dates; a text that is no date fails.
std::pair<QVariant, QVariant> periodDates(const QString &b, const QString &e)
{
    // Both texts are read with InputDate. One unreadable text fails the pair as a type mismatch.
    const QDateTime start = InputDate(b), end = InputDate(e);
    if (!start.isValid() || !end.isValid())
        throw AppError(errTypeMismatch, QStringLiteral("Type mismatch"));
    return {QVariant(start.date()), QVariant(end.date())};
}

} // namespace

std::optional<std::pair<QVariant, QVariant>> fmQV0214::datedPeriod()
{
    auto period = periodDates(txtDateB->text(), txtDateE->text());
    // Compared as dates, so the typed form does not matter. The pair stays as QVariant for the
    // report inputs.
    if (period.second.toDate() < period.first.toDate()) {
        showMsg(QStringLiteral("結束日期比開始日期大, 請檢查"));
        return std::nullopt;
    }
    return period;
}

std::optional<std::pair<QString, QString>> fmQV0214::storedPeriod()
{
    const QString start = storedDate(txtDateB->text()), end = storedDate(txtDateE->text());
    // Compared as the stored texts, not as dates. An empty end sorts before any start, so a date
    // only in the start box is refused with the order message.
    if (end < start) {
        showMsg(QStringLiteral("結束日期比開始日期大, 請檢查"));
        return std::nullopt;
    }
    return std::pair{start, end};
}

frmVSPBlank *fmQV0214::PrintINVDetail2(const QVariant &pvOPDate, const QVariant &pvDateE)
{
    return showReport<frmVSPBlank>(QStringLiteral("PrintINVDetail2"), [&](frmVSPBlank &w) {
        inv::DayReportInputs in;
        in.seller = inv::SellerHead::read();
        in.opDate = pvOPDate;
        in.dateE = pvDateE;
        in.withCheckNo = chkWithCheckNo->isChecked();
        in.noPageBreak = chkNoPageBreak->isChecked();
        w.fvHeader = inv::InvDayReport::title(pvOPDate, pvDateE);
        w.fvProgID = QStringLiteral("QV0214");
        w.ResetPage(11);
        inv::InvDayReport report(inv::hq(), w.vsp(), [&w](const QString &line) { w.AddFGLine(line); });
        report.build(in);
    });
}

frmVSPBlank *fmQV0214::PrintMonthRPT(const QVariant &pvDateB, const QVariant &pvDateE)
{
    // The run lets events through for its status line: keep the window's buttons
    // (this one included) from starting a second run on the shared connection.
    if (m_monthRunning)
        return nullptr;
    m_monthRunning = true;
    QList<QPointer<QPushButton>> disabled;
    // Only the buttons enabled now are disabled and remembered, so the window comes back exactly
    // as it was.
    for (QPushButton *b : findChildren<QPushButton *>()) {
        if (b->isEnabled()) {
            b->setEnabled(false);
            disabled << b;
        }
    }
    // showReport catches the report's failure and returns null, so the code below re-enables the
    // buttons and clears the flag on every outcome.
    frmVSPBlank *shown = showReport<frmVSPBlank>(QStringLiteral("fmQV0214_PrintMonthRPT"), [&](frmVSPBlank &w) {
        w.ResetPage(10);
        inv::MonthReportInputs in;
        in.dateB = pvDateB;
        in.dateE = pvDateE;
        in.seller = inv::SellerHead::read();
        in.blank = blankRanges();
        // The report's progress line: it sets the caption and lets pending events run, which is
        // why the buttons above are held.
        in.status = [this](const QString &text) {
            elaMsg->setCaption(text);
            QCoreApplication::processEvents();
        };
        inv::InvMonthReport report(inv::hq(), w.vsp(), [&w](const QString &line) { w.AddFGLine(line); });
        report.build(in);
    });
    // The progress text is cleared once the report is built or has failed.
    elaMsg->setCaption(QString());
    for (const QPointer<QPushButton> &b : disabled)
        if (b)
            b->setEnabled(true);
    m_monthRunning = false;
    return shown;
}

frmPrint *fmQV0214::PrintCardTypeSum(const QVariant &pvDateB, const QVariant &pvDateE)
{
    return showReport<frmPrint>(QStringLiteral("fmQV0214_PrintCardTypeSum"), [&](frmPrint &w) {
        w.fvHeader = QStringLiteral("發票卡別明細表");
        w.fvProgID = QStringLiteral("QV0214B");
        inv::CardTypeInputs in;
        in.dateB = pvDateB;
        in.dateE = pvDateE;
        in.byPos = chkByPOSID->isChecked();
        in.posId = txtPOSID->text();
        inv::CardTypeSum(inv::hq(), w.vsp()).build(in);
    });
}

bool fmQV0214::PrintInvList(const QString &pvOPDate)
{
    // The action scope spans reading the heading as well as the fill.
    const Database::ActionStart action(inv::hq());
    try {
        QString head = paramValue(QStringLiteral("InvHead0")).value_or(QString()).trimmed();
        // A leading '.' is dropped together with the spaces after it, so " . Shop" gives "Shop".
        if (head.startsWith(u'.'))
            head = head.mid(1).trimmed();
        // The preview frame prints gsCustName: the invoice heading while the list is open.
        inv::CustNameGuard title(head);
        auto *w = filledWindow<frmPrint>([&](frmPrint &w) {
            w.fvHeader = QStringLiteral("發票日報表");
            w.fvProgID = QStringLiteral("QV0214C");
            inv::CardListInputs in;
            in.opDate = pvOPDate;
            // The remark column follows the same exact-Y flag that shows the card-type button.
            in.remarkColumn = gShop.gvCardTypeSum == QLatin1String("Y");
            inv::InvCardList(inv::hq(), w.vsp()).build(in);
        });
        // The hourglass set by the caller is restored before the modal preview, so the pointer is
        // normal while it is open.
        QApplication::restoreOverrideCursor();
        // showModal returns after the preview closes, while title still holds the heading.
        showModal(w);
        return true;
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("PrintInvList"), e);
        return false;
    }
}

void fmQV0214::cmdPrintDetail_Click()
{
    printBusinessDay(QStringLiteral("fmQV0214_cmdPrintDetail_Click"), [this](const QString &day) { PrintINVDetail2(day); });
}

void fmQV0214::cmdPrintInv_Click()
{
    try {
        // The text as typed; a ROC date is handed on in its stored form.
        QString day = txtOpDate->text();
        // Only with the CC/MM/DD calendar and a readable date is the text converted. Otherwise it
        // goes on exactly as typed, unchecked.
        if (gBase.gsCalendar == QLatin1String("CC/MM/DD") && !DBDateSave(day).isEmpty())
            day = DBDateSave(day);
        WaitPointer wait;
        PrintInvList(day);
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("fmQV0214_cmdPrintInv_Click"), e);
    }
}

void fmQV0214::cmdMonthRpt_Click()
{
    // Refused while a month report runs. PrintMonthRPT checks the flag again for callers that
    // reach it directly.
    if (m_monthRunning)
        return;
    printPeriod(QStringLiteral("fmQV0214_cmdMonthRpt_Click"),
                [this](const QVariant &start, const QVariant &end) { PrintMonthRPT(start, end); });
}

void fmQV0214::cmdCardTypeSum_Click()
{
    printPeriod(QStringLiteral("fmQV0214_cmdCardTypeSum_Click"),
                [this](const QVariant &start, const QVariant &end) { PrintCardTypeSum(start, end); });
}

void fmQV0214::printPeriod(const QString &proc, const std::function<void(const QVariant &, const QVariant &)> &print,
                           bool hourglass)
{
    try {
        // A text that is no date throws and is reported under proc. A reversed period only shows
        // its message.
        const auto period = datedPeriod();
        if (!period)
            return;
        const auto &[start, end] = *period;
        // Held only when hourglass is true, and destroyed with the try block, restoring the
        // pointer after print returns or throws.
        std::optional<WaitPointer> wait;
        if (hourglass)
            wait.emplace();
        print(start, end);
    } catch (const std::exception &e) {
        ShowError(proc, e);
    }
}

void fmQV0214::cmdMonthList_Click()
{
    printPeriod(QStringLiteral("fmQV0214_cmdMonthList_Click"),
                [this](const QVariant &start, const QVariant &end) { PrintMonthList(start, end); });
}

frmPrint *fmQV0214::PrintMonthList(const QVariant &pvDateB, const QVariant &pvDateE)
{
    return showReport<frmPrint>(QStringLiteral("PrintMonthList"), [&](frmPrint &w) {
        w.ResetPage(6);
        w.fvHeader = QStringLiteral("月發票明細表");
        w.fvProgID = QStringLiteral("QV0214A");
        inv::MonthListInputs in;
        in.dateB = pvDateB;
        in.dateE = pvDateE;
        in.taxFreeSum = gShop.gvTaxFreeSum == QLatin1String("Y");
        inv::InvMonthList(inv::hq(), w.vsp(), [&w](const QString &line) { w.AddFGLine(line); }).build(in);
    });
}

void fmQV0214::cmdPrintMonthCheck_Click()
{
    const Database::ActionStart action(inv::hq());
    // The shared print window is reused rather than a new one being made. On a failure its
    // document is dropped with killDoc.
    frmPrint &w = frmPrint::instance();
    try {
        w.fvHeader = QStringLiteral("月稅額檢查表");
        w.fvProgID = QStringLiteral("QV0214");
        w.ResetPage(16);
        w.AddFGLine(QStringLiteral("月稅額檢查表"));
        inv::TaxCheckInputs in;
        in.startText = storedDate(txtDateB->text());
        in.endText = storedDate(txtDateE->text());
        // The document name is built from the store name and the stored start text.
        w.vsp().setDocName(inv::InvTaxCheck::docName(gShop.gsStoreName, in.startText));
        // getMainPayType fills the four captions through its reference arguments and the pointer.
        getMainPayType(in.captions[0], in.captions[1], in.captions[2], &in.captions[3]);
        inv::InvTaxCheck(inv::hq(), w.vsp(), [&w](const QString &line) { w.AddFGLine(line); }).build(in);
        w.Show();
    } catch (const std::exception &e) {
        w.vsp().killDoc();
        ShowError(QStringLiteral("fmQV0214_cmdPrintMonthCheck_Click"), e);
    }
}

void fmQV0214::cmdINVDetailRptList3_Click()
{
    try {
        const auto period = storedPeriod();
        if (!period)
            return;
        const auto &[start, end] = *period;
        // The hourglass covers building the list and is restored on every way out.
        WaitPointer wait;
        PrintINVDetailList3(start, end);
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("fmQV0214_cmdINVDetailRptList3_Click"), e);
    }
}

frmVSPBlank *fmQV0214::PrintINVDetailList3(const QVariant &pvDateB, const QVariant &pvDateE)
{
    const Database::ActionStart action(inv::hq());
    // Made by hand rather than through filledWindow, since an empty list is no failure: the window
    // is deleted and 沒有資料 is shown instead.
    auto *w = new frmVSPBlank;
    w->setAttribute(Qt::WA_DeleteOnClose);
    try {
        w->fvHeader = QStringLiteral("三聯式收銀機統一發票明細表");
        w->ResetPage(12);
        // The line callback holds the raw pointer, which stays valid while the window is open or
        // until it is deleted here.
        inv::InvDetailList3 list(inv::hq(), w->vsp(), [w](const QString &line) { w->AddFGLine(line); });
        if (!list.build(ToText(pvDateB), ToText(pvDateE))) {
            delete w;
            showMsg(QStringLiteral("沒有資料"));
            return nullptr;
        }
        w->Show();
        return w;
    } catch (const std::exception &e) {
        delete w;
        ShowError(QStringLiteral("PrintINVDetailList3"), e);
        return nullptr;
    }
}

void fmQV0214::INVDetailList3_RH(const QVariant &pvDateB, const QVariant &pvDateE, frmVSPBlank &ofPrint, int pvPage)
{
    // Draws the heading of page pvPage of the three-part list into the given window, with both
    // dates passed as text.
    inv::InvDetailList3::head(inv::hq(), ofPrint.vsp(), [&ofPrint](const QString &line) { ofPrint.AddFGLine(line); },
                              ToText(pvDateB), ToText(pvDateE), pvPage);
}

void fmQV0214::cmdSumList3_Click()
{
    printPeriod(
        QStringLiteral("fmQV0214_cmdSumList3_Click"),
        [this](const QVariant &start, const QVariant &end) {
            // Shown inside the fill, so a failed fill leaves no window. The typed texts go along
            // with the parsed dates.
            filledWindow<frmPrint>([&](frmPrint &w) {
                inv::SumList3Inputs in;
                in.dateB = start.toDate();
                in.dateE = end.toDate();
                in.typedB = txtDateB->text();
                in.typedE = txtDateE->text();
                inv::InvSumList3(inv::hq(), w.vsp()).build(in);
                w.Show();
            });
        },
        false);
}

// --- Roll, station and store statements ------------------------------------------------------

void fmQV0214::cmdSumInv4_Click()
{
    const QString first = txtInvNoB->text(), last = txtInvNoE->text();
    // The roll range is checked before the try block. A rejected range prints nothing.
    if (!inv::checkInvNoRange(first, last))
        return;
    try {
        showModal(filledWindow<frmVSPBlank>([&](frmVSPBlank &w) {
            w.ResetPage(30);
            // The period box is read inside the fill, so a text that is no date deletes the window
            // and is reported as an error.
            const QDateTime period = InputDate(txtDateB->text());
            if (!period.isValid())
                throw AppError(errTypeMismatch, QStringLiteral("Type mismatch"));
            inv::RollA4Inputs in;
            in.first = first;
            in.last = last;
            in.period = period.date();
            // The seller head is read with CutThenTrim here, as for the entertainment-tax
            // application.
            in.seller = inv::SellerHead::read(inv::SellerCut::CutThenTrim);
            inv::InvRollListA4(inv::hq(), w.vsp(), [&w](const QString &line) { w.AddFGLine(line); }).build(in);
        }));
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("fmQV0214_cmdSumInv4_Click"), e);
    }
}

void fmQV0214::cmdMonthRpt2_Click()
{
    printPeriod(QStringLiteral("fmQV0214_cmdMonthRpt2_Click"), [this](const QVariant &start, const QVariant &end) {
        auto *w = filledWindow<frmVSPBlank>([&](frmVSPBlank &w) {
            inv::EntApplicationInputs in;
            in.dateB = start.toDate();
            in.dateE = end.toDate();
            in.seller = inv::SellerHead::read(inv::SellerCut::CutThenTrim);
            in.blank = blankRanges();
            inv::InvEntApplication(inv::hq(), w.vsp()).build(in);
        });
        // The pointer set by printPeriod is restored before the modal preview. WaitPointer later
        // restores only if a pointer is still set.
        QApplication::restoreOverrideCursor();
        showModal(w);
    });
}

void fmQV0214::cmdInvListA_Click()
{
    try {
        const QString day = storedDate(txtOpDate->text());
        // No business date shows the message and opens nothing.
        if (day.isEmpty()) {
            showMsg(QStringLiteral("請選擇營業日期"));
            return;
        }
        auto *w = filledWindow<frmPrint>([&](frmPrint &w) {
            w.fvHeader = QStringLiteral("發票明細表");
            w.fvProgID = QStringLiteral("QV0214");
            inv::InvEntDayReport(inv::hq(), w.vsp()).build(day, chkWithCheckNo->isChecked());
        });
        // Shown beside the window. WA_DeleteOnClose frees it on closing.
        w->Show();
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("fmQV0214_cmdInvListA_Click"), e);
    }
}

frmPrint *fmQV0214::PrintKTVMonthList(const QVariant &pvDateB, const QVariant &pvDateE)
{
    return showReport<frmPrint>(QStringLiteral("PrintKTVMonthList"), [&](frmPrint &w) {
        w.fvHeader = QStringLiteral("月發票明細表");
        w.fvProgID = QStringLiteral("QV0214KB");
        // The room month list takes both dates exactly as passed, with no order check.
        inv::InvRoomMonthList(inv::hq(), w.vsp()).build(pvDateB, pvDateE);
    });
}

frmPrint *fmQV0214::PrintKTVdetail(const QVariant &pvOPDate)
{
    return showReport<frmPrint>(QStringLiteral("PrintKTVdetail"), [&](frmPrint &w) {
        w.fvHeader = QStringLiteral("發票明細表");
        w.fvProgID = QStringLiteral("QV0214KA");
        // The room day list takes the date exactly as passed.
        inv::InvRoomDayList(inv::hq(), w.vsp()).build(pvOPDate);
    });
}

void fmQV0214::cmdSogoMonthRpt_Click()
{
    // The window stays disabled while the list is built, and comes back on every way out.
    const auto enable = qScopeGuard([this] {
        if (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        setEnabled(true);
    });
    try {
        const auto period = datedPeriod();
        if (!period)
            return;
        const auto &[start, end] = *period;
        // The cursor and the disabling come only after the period check. For a refused period the
        // guard's setEnabled(true) changes nothing.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        setEnabled(false);
        inv::StoreListInputs in;
        in.dateB = start.toDate();
        in.dateE = end.toDate();
        in.posId = gShop.gsPOSID;
        // The store number comes from the QV3/IP settings and the station from the shop's own
        // POSID, not from the POSID box.
        in.storeNo = GetSetting(kQV3, kIP, QStringLiteral("StoreNo"));
        auto *w = filledWindow<frmVSPBlank>([&](frmVSPBlank &w) {
            w.ResetPage(11);
            inv::InvStoreList(inv::hq(), w.vsp(), [&w](const QString &line) { w.AddFGLine(line); }).build(in);
        });
        // Restored before the modal preview, so the pointer is normal while it is open. The
        // guard's check then skips a second restore, and it enables the window when the handler
        // ends.
        QApplication::restoreOverrideCursor();
        showModal(w);
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("fmQV0214_cmdSogoMonthRpt_Click"), e);
    }
}

} // namespace qv
