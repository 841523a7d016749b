/*
 * General modal pick list built around one grid inside the vsElastic1 container. Every entry point
 * loads the window lazily, sets m_cancelled and blocks in exec(). acceptRow is the only place that
 * clears the flag; it copies the current row's columns 0 and 1 into PickCode and PickDscp before
 * hiding. The three record pickers share pickRecords and differ only in Mode: plain, every data
 * row selected at open, or the 全選 box shown. 存檔 writes the grid to a CSV file, and 全選 selects or
 * clears every data row with matching background colours.
 */
#include "frmSelect.h"

#include "DialogKit.h"
#include "PickListKit.h"
#include "frmSure.h"
#include "core/basBaseForms.h"
#include "core/basADODB.h"
#include "core/basADOFG.h"
#include "core/basADOFGLoad.h"
#include "core/basBase.h"
#include "platform/FlexGridView.h"
#include "platform/ProgramInfo.h"
#include "platform/Prompt.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace qv {
namespace {

constexpr int kClientWidth = 10140, kClientHeight = 7740;
constexpr int kButtonWidth = 1770, kButtonHeight = 720;

} // namespace

frmSelect &frmSelect::instance() { return dlg::sharedInstance<frmSelect>(); }

frmSelect::frmSelect(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelect"));
    setWindowTitle(QStringLiteral("輔助輸入視窗"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    setModal(true);
    resize(dlg::px(kClientWidth), dlg::px(kClientHeight));

    m_vsElastic1 = new QWidget(this);
    m_vsElastic1->setObjectName(QStringLiteral("vsElastic1"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_vsElastic1);

    m_fgCode = picklist::makeCodeList(m_vsElastic1, 14.25, 400, FlexGrid::SelectionListBox);
    // The list may shrink to half its designed extent when the window is made smaller.
    m_fgCode->setMinimumSize(dlg::px(9660) / 2, dlg::px(6540) / 2);

    auto button = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, m_vsElastic1);
        b->setObjectName(QString::fromLatin1(name));
        b->setFont(dlg::font(QStringLiteral("細明體"), 12));
        b->setFixedSize(dlg::px(kButtonWidth), dlg::px(kButtonHeight));
        b->setAutoDefault(false);   // no default button: Enter belongs to the list
    EnterPressesFocusedButton(this);
        return b;
    };
    m_cmdSave = button("cmdSave", QStringLiteral("存檔"));
    m_cmdOK = button("cmdOK", QStringLiteral("確定"));
    m_cmdCancel = button("cmdCancel", QStringLiteral("取消"));
    m_chkSelectAll = new QCheckBox(QStringLiteral("全選"), m_vsElastic1);
    m_chkSelectAll->setObjectName(QStringLiteral("chkSelectAll"));
    m_chkSelectAll->setFont(dlg::font(QStringLiteral("細明體"), 12));
    // Shown only by the SelectAllBox mode; the next Form_Load hides it again.
    m_chkSelectAll->hide();

    auto *v = new QVBoxLayout(m_vsElastic1);
    v->setContentsMargins(dlg::px(240), dlg::px(120), dlg::px(240), dlg::px(120));
    v->addWidget(m_fgCode, 1);
    auto *h = new QHBoxLayout;
    h->addWidget(m_cmdSave);
    h->addWidget(m_chkSelectAll);
    h->addStretch(1);
    h->addWidget(m_cmdOK);
    h->addStretch(1);
    h->addWidget(m_cmdCancel);
    v->addLayout(h);

    connect(m_cmdOK, &QPushButton::clicked, this, &frmSelect::cmdOK_Click);
    connect(m_cmdCancel, &QPushButton::clicked, this, &frmSelect::cmdCancel_Click);
    connect(m_cmdSave, &QPushButton::clicked, this, &frmSelect::cmdSave_Click);
    connect(m_chkSelectAll, &QCheckBox::toggled, this, &frmSelect::chkSelectAll_Click);
    connect(m_fgCode, &FlexGridView::cellDoubleClicked, this, [this](int, int) { fgCode_DblClick(); });
    connect(m_fgCode, &FlexGridView::keyDown, this, &frmSelect::fgCode_KeyDown);
}

void frmSelect::ensureLoaded()
{
    if (!m_loaded)
        Form_Load();
}

void frmSelect::Form_Load()
{
    m_loaded = true;
    try {
        // A load starts from the design: an empty list of 54 rows, OK shown, no 全選.
        FlexGrid &g = m_fgCode->grid();
        g.setRows(1);
        // An empty format string drops heads left by an earlier pvHead.
        g.setFormatString(QString());
        picklist::setupListGrid(m_fgCode, 14.25, 400, FlexGrid::SelectionListBox);
        g.clear();
        m_cmdOK->show();
        m_chkSelectAll->hide();
        // Blocks toggled while unchecking, so chkSelectAll_Click does not run during a load; the
        // blocker ends with the try block.
        const QSignalBlocker quiet(m_chkSelectAll);
        m_chkSelectAll->setChecked(false);
        setWindowTitle(QStringLiteral("代碼輸入輔助視窗"));
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("載入代碼輸入輔助視窗"), e);
    }
}

FlexGrid &frmSelect::fgCode()
{
    ensureLoaded();
    return m_fgCode->grid();
}

// Clears neither PickCode nor PickDscp and does not move the window.
void frmSelect::showModal()
{
    ensureLoaded();
    m_cancelled = true;
    exec();
}

bool frmSelect::PickList(const QVariant &pvHead)
{
    try {
        PickCode.clear();
        PickDscp.clear();
        ensureLoaded();
        dlg::centerOnScreen(this);
        m_cancelled = true;
        FlexGrid &g = m_fgCode->grid();
        // An invalid QVariant means no head was passed, so the default heads go on columns 0 and 1
        // and the grid's other heads are kept.
        if (!pvHead.isValid()) {
            g.setTextMatrix(0, 0, QStringLiteral("代碼"));
            g.setTextMatrix(0, 1, QStringLiteral("代碼說明"));
        } else {
            g.setFormatString(pvHead.toString());
        }
        // autoSize needs a last column index, so a grid with no columns is skipped.
        if (g.cols() > 0)
            g.autoSize(0, g.cols() - 1);
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("frmPickF2_PickList"), e);
        return false;
    }
    exec();
    return !m_cancelled;
}

void frmSelect::AddLine(const QString &pvLine)
{
    try {
        FlexGrid &g = fgCode();
        // The column count comes from this line alone: one more than its separators, so a line
        // with two separators gives 3 columns.
        g.setCols(int(pvLine.count(g.colSeparator())) + 1);
        g.addItem(pvLine);
        g.autoSize(0, g.cols() - 1);
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("frmSelect_AddLine"), e);
    }
}

bool frmSelect::PickRST(Recordset &pRST, const QVariant &pvHead, const QVariant &pvTitle, bool pbSingleButton)
{
    return pickRecords(pRST, pvHead, pvTitle, pbSingleButton, Mode::Plain, QStringLiteral("fmCode_PickRST"));
}

bool frmSelect::PickRST_ALL(Recordset &pRST, const QVariant &pvHead, const QVariant &pvTitle, bool pbSingleButton)
{
    return pickRecords(pRST, pvHead, pvTitle, pbSingleButton, Mode::MarkAll, QStringLiteral("fmCode_PickRST_ALL"));
}

bool frmSelect::PickRST2(Recordset &pRST, const QVariant &pvHead, const QVariant &pvTitle, bool pbSingleButton)
{
    return pickRecords(pRST, pvHead, pvTitle, pbSingleButton, Mode::SelectAllBox, QStringLiteral("fmCode_PickRST2"));
}

// Returns false without opening the window when FGLoadRST loads nothing.
bool frmSelect::pickRecords(Recordset &pRST, const QVariant &pvHead, const QVariant &pvTitle, bool pbSingleButton,
                            Mode mode, const QString &procName)
{
    try {
        PickCode.clear();
        ensureLoaded();
        dlg::centerOnScreen(this);
        m_cancelled = true;
        FlexGrid &g = m_fgCode->grid();
        if (!FGLoadRST(g, pRST))
            return false;
        if (pvHead.isValid())
            g.setFormatString(pvHead.toString());
        // A missing title restores the default caption, so a title from an earlier call does not
        // linger.
        setWindowTitle(pvTitle.isValid() ? pvTitle.toString() : QStringLiteral("輔助輸入視窗"));
        g.autoSize(0, g.cols() - 1);
        // For rows() = 5 this selects rows 1 to 4 across every column; with only the head row
        // nothing is selected.
        if (mode == Mode::MarkAll && g.rows() > 1)
            g.select(1, 0, g.rows() - 1, g.cols() - 1);
        if (mode == Mode::SelectAllBox)
            m_chkSelectAll->show();
        // 確定 stays hidden after a single-button call until the next record pick or reload;
        // PickList leaves it as it is. Without it, a row is accepted by double-click or through
        // the list's keys.
        m_cmdOK->setVisible(!pbSingleButton);
        QCoreApplication::processEvents();
    } catch (const std::exception &e) {
        ShowError(procName, e);
        return false;
    }
    exec();
    return !m_cancelled;
}

void frmSelect::acceptRow(const QString &procName)
{
    try {
        const FlexGrid &g = m_fgCode->grid();
        // No data row is current: the operator is told through an OK-only frmSure message, and the
        // window stays open with m_cancelled still set.
        if (g.row() < 1) {
            gADO.gvMsg = QStringLiteral("請選擇一筆資料, 或按[取消]");
            frmSure::instance().SHOWMSG(gADO.gvMsg, QString(), QStringLiteral("N"));
            return;
        }
        m_cancelled = false;
        PickCode = g.textMatrix(g.row(), 0);
        PickDscp = g.textMatrix(g.row(), 1);
        hide();
    } catch (const std::exception &e) {
        ShowError(procName, e);
    }
}

void frmSelect::cmdOK_Click() { acceptRow(QStringLiteral("frmSelect_cmdOK_Click")); }

void frmSelect::fgCode_DblClick() { acceptRow(QStringLiteral("frmSelect_fgCode_DblClick")); }

void frmSelect::cmdCancel_Click()
{
    // Clears both results, unlike Esc and the close box, which leave them as they were.
    PickCode.clear();
    PickDscp.clear();
    hide();
}

void frmSelect::fgCode_KeyDown(QKeyEvent *e)
{
    picklist::listKeyDown(e, this, [this] { acceptRow(QStringLiteral("fgCode_KeyDown")); });
}

void frmSelect::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        // Esc leaves without accepting; the pick values stay as they were.
        e->accept();
        hide();
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // No default button: Enter outside the list presses the focused button only
        // (the window's filter), and nothing else.
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void frmSelect::closeEvent(QCloseEvent *e)
{
    // The close box unloads the window; the cancelled flag is still set, so it counts as 取消.
    if (isVisible())
        m_loaded = false;
    QDialog::closeEvent(e);
}

void frmSelect::chkSelectAll_Click()
{
    try {
        FlexGrid &g = m_fgCode->grid();
        // Index of the last data row: rows() = 5 gives 4. A grid holding only its head row (last =
        // 0) is left untouched.
        const int last = g.rows() - 1;
        if (last < 1)
            return;
        // Redraw is off while every row is repainted and is switched back on in the catch too, so
        // a failure does not leave the grid frozen.
        g.setRedraw(false);
        if (m_chkSelectAll->isChecked()) {
            g.select(1, 0, last, g.cols() - 1);
            for (int r = 1; r <= last; ++r)
                g.setCellBackColor(r, 0, r, g.cols() - 1, g.backColorSel());
        } else {
            for (int r = 1; r <= last; ++r) {
                // Each row is unselected one by one, and its cells get the normal background back.
                g.setIsSelected(r, false);
                g.setCellBackColor(r, 0, r, g.cols() - 1, g.backColor());
            }
        }
        g.setRedraw(true);
    } catch (const std::exception &e) {
        m_fgCode->grid().setRedraw(true);
        ShowError(QStringLiteral("frmSelect_chkSelectAll_Click"), e);
    }
}

void frmSelect::cmdSave_Click()
{
    try {
        // cleanPath resolves the "..", so a program folder /opt/app/bin gives /opt/app/DAT.
        const QString dir = QDir::cleanPath(ProgramInfo::folder() + QStringLiteral("/../DAT"));
        const QString file = Prompt::saveFileName(QStringLiteral("存檔"), dir + QLatin1Char('/') + defaultSaveName(),
                                                  picklist::dialogFilter(QStringLiteral("csv檔案(*.csv)|*.csv|All Files (*.*)|*.*|")));
        // With an empty name nothing is written.
        if (file.isEmpty())
            return;
        QString error;
        QList<Big5Miss> refused;
        // A failed save becomes an AppError carrying the grid's error text and a flag for whether
        // any characters were refused; the catch below reports it.
        if (!m_fgCode->grid().saveGrid(file, QLatin1Char(','), true, &error, TypedTextShown(m_fgCode->grid()), &refused))
            throw AppError(errFileIO, error, !refused.isEmpty());
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("frmSelect_cmdSave_Click"), e);
    }
}

} // namespace qv
