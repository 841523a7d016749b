/*
 * Shows the item lines of one order or one bill in a modal window with a header and a status bar.
 * The caller loads the lines into the grid that fgOrder() returns. The constructor builds the
 * widgets. Form_Load and InitForm run on the first fgOrder() or ShowForm call, through
 * ensureLoaded: they fill the tooltips, date and user, and set the 20-column heading. ShowForm
 * sums the amount column and counts the lines before it runs exec. A click on a row goes to
 * fgOrder_Click, which marks a set's main line together with the lines that follow it.
 */
#include "fmOrderI.h"

#include "DialogKit.h"
#include "core/basBaseForms.h"
#include "core/basADODB.h"
#include "core/basBase.h"
#include "platform/FlexGridView.h"
#include "platform/ProgramInfo.h"
#include "platform/StatusPanel.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVersionNumber>

namespace qv {
namespace {

// Column 11 of headerFormat has an empty heading and holds the item type codes ("S1", "A1", "T1",
// "S2") that fgOrder_Click reads.
constexpr int kItemTypeCol = 11;
// Column 6 is 金額; ShowForm adds it up for 消費額.
constexpr int kAmtCol = 6;

// Gives the application version as major.minor.micro and falls back to 1.0.0 when the version
// string does not parse. For example, "2.3" becomes "2.3.0".
QString versionText()
{
    QVersionNumber v = QVersionNumber::fromString(QCoreApplication::applicationVersion());
    if (v.isNull())
        v = QVersionNumber(1, 0, 0);
    return QStringLiteral("%1.%2.%3").arg(v.majorVersion()).arg(v.minorVersion()).arg(v.microVersion());
}

// These types count as lines of a set when they follow an "S1" row. Any other type, the empty
// string included, ends the set.
bool isFollowingLine(const QString &type)
{
    return type == QLatin1String("A1") || type == QLatin1String("T1") || type == QLatin1String("S2");
}

// Uses 'g' with 15 significant digits, so a whole sum such as 350 shows as "350" with no decimal
// part, and 120.5 stays "120.5".
QString plainNumber(double v)
{
    return QString::number(v, 'g', 15);
}

} // namespace

// Twenty '|'-separated headings, two of them empty. Index 6 is 金額 and index 15 is RNo, which
// InitForm shows.
QString fmOrderI::headerFormat()
{
    return QStringLiteral("時間|^項|菜式名稱|^價別|單價|") + QStringLiteral("數量|金額|廚別|備註|菜單|")
         + QStringLiteral("菜條||類|點單員|POS|RNo||退|點單時間|出菜時間");
}

fmOrderI &fmOrderI::instance() { return dlg::sharedInstance<fmOrderI>(); }

// Only widgets and connections are made here. Anything that needs ProgramInfo, gBase or
// versionText waits until Form_Load.
fmOrderI::fmOrderI(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmOrderI"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    setModal(true);
    resize(dlg::px(12000), dlg::px(7800));
    setFont(dlg::font(QStringLiteral("新細明體"), 12));

    auto label = [this](const char *name, const QString &text) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    auto edit = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(true);
        return e;
    };

    // Header panel: title, program id and date.
    auto *head = new QWidget(this);
    head->setObjectName(QStringLiteral("elaHead"));
    auto *hh = new QHBoxLayout(head);
    for (int i = 0; i < 3; ++i) {
        m_lblHead[i] = new QLabel(head);
        m_lblHead[i]->setObjectName(QStringLiteral("lblHead_%1").arg(i));
        // The date label at index 2 gets stretch 0, so the title and program id share the spare
        // width.
        hh->addWidget(m_lblHead[i], i == 2 ? 0 : 1);
    }
    m_lblHead[0]->setText(QStringLiteral("點單查詢"));
    m_lblHead[0]->setFont(dlg::font(QStringLiteral("新細明體"), 18, true));
    m_lblHead[1]->setText(QStringLiteral("QryOrder"));

    m_Label3 = label("Label3", QStringLiteral("入座點單:"));
    m_txtOrderPID = edit("txtOrderPID");
    auto *lblCust = label("Label4", QStringLiteral("客數:"));
    m_txtCustTotal = edit("txtCustTotal");
    auto *lblAmt = label("Label5", QStringLiteral("消費額:"));
    m_txtOrderAmt = edit("txtOrderAmt");
    m_Label2 = label("Label2", QStringLiteral("桌次:"));
    m_lblTblName = label("lblTblName", QString());
    m_lblOrderTime = label("lblOrderTime", QString());

    auto *fields = new QGridLayout;
    fields->addWidget(m_Label3, 0, 0);
    fields->addWidget(m_txtOrderPID, 0, 1);
    fields->addWidget(m_Label2, 0, 2);
    fields->addWidget(m_lblTblName, 0, 3);
    fields->addWidget(m_lblOrderTime, 0, 4);
    fields->addWidget(lblCust, 1, 0);
    fields->addWidget(m_txtCustTotal, 1, 1);
    fields->addWidget(lblAmt, 1, 2);
    fields->addWidget(m_txtOrderAmt, 1, 3);

    m_fgOrder = new FlexGridView(nullptr, this);
    m_fgOrder->setObjectName(QStringLiteral("fgOrder"));
    m_fgOrder->grid().setName(QStringLiteral("fgOrder"));
    m_fgOrder->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_fgOrder->grid().setSelectionMode(FlexGrid::SelectionListBox);

    m_cmdCancel = new QPushButton(QStringLiteral("離開"), this);
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    m_cmdExit = new QPushButton(QStringLiteral("&Z結束"), this);
    m_cmdExit->setObjectName(QStringLiteral("cmdExit"));
    for (auto *b : {m_cmdCancel, m_cmdExit})
        b->setAutoDefault(false);
    EnterPressesFocusedButton(this);

    m_elaMsg = new ElasticPanel(this);
    m_elaMsg->setObjectName(QStringLiteral("elaMsg"));
    // Lets eventFilter clear the caption when the operator clicks the message panel.
    m_elaMsg->installEventFilter(this);
    m_lblStatus = label("lblStatus", QString());
    m_lblMode = label("lblMode", QString());

    auto *bar = new QHBoxLayout;
    bar->addWidget(m_elaMsg, 1);
    bar->addWidget(m_lblStatus);
    bar->addWidget(m_lblMode);
    bar->addWidget(m_cmdCancel);
    bar->addWidget(m_cmdExit);

    auto *v = new QVBoxLayout(this);
    v->addWidget(head);
    v->addLayout(fields);
    v->addWidget(m_fgOrder, 1);
    v->addLayout(bar);

    connect(m_cmdCancel, &QPushButton::clicked, this, &fmOrderI::cmdCancel_Click);
    connect(m_cmdExit, &QPushButton::clicked, this, &fmOrderI::cmdExit_Click);
    connect(m_fgOrder, &FlexGridView::cellClicked, this, [this](int r, int) {
        // The list marks the clicked row itself; the window's own rule decides instead.
        FlexGrid &g = m_fgOrder->grid();
        g.setIsSelected(r, !g.isSelected(r));
        fgOrder_Click(r);
    });
}

// fgOrder() and ShowForm both call this, so a caller that fills the grid first still gets the
// heading set before its rows go in.
void fmOrderI::ensureLoaded()
{
    if (!m_loaded)
        Form_Load();
}

void fmOrderI::Form_Load()
{
    // The flag is set before anything can throw. A failed load is therefore not retried until
    // closeEvent clears the flag.
    m_loaded = true;
    try {
        const QString program = ProgramInfo::folder() + QLatin1Char('/') + ProgramInfo::name();
        // The program file is tried with ".exe" first, then bare. When neither exists, the title
        // gets no date tooltip.
        for (const QString &f : {program + QStringLiteral(".exe"), program}) {
            if (FileExists(f)) {
                m_lblHead[0]->setToolTip(QStringLiteral("檔案日期:")
                                         + QFileInfo(f).lastModified().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")));
                break;
            }
        }
        m_lblHead[1]->setToolTip(QStringLiteral("V") + versionText());
        m_lblHead[2]->setText(DBDateDisp(gBase.gsToday));
        m_lblStatus->setText(gBase.gsUserID);
        m_lblMode->clear();
        m_elaMsg->setCaption(QStringLiteral("V.") + versionText());
        QCoreApplication::processEvents();
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("Form_Load"), e);
        return;
    }
    // Skipped when the header step threw, so the grid heading is then left unset.
    InitForm();
}

void fmOrderI::InitForm()
{
    try {
        FlexGrid &g = m_fgOrder->grid();
        g.setFormatString(headerFormat());
        // Sets the column count to 20 after the format string, matching the twenty headings.
        g.setCols(20);
        g.setColHidden(15, false);
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("InitForm"), e);
    }
}

FlexGrid &fmOrderI::fgOrder()
{
    ensureLoaded();
    return m_fgOrder->grid();
}

// Returns false without showing the window when preparing the header throws. Otherwise it returns
// true once exec ends.
QVariant fmOrderI::ShowForm(const QVariant &, const QVariant &pvOPDate, bool pbByOCheck)
{
    try {
        if (pbByOCheck) {
            m_Label2->setText(QStringLiteral("帳單號:"));
            m_Label3->hide();
        } else {
            m_Label2->setText(QStringLiteral("桌次:"));
            m_Label3->show();
        }
        ensureLoaded();
        m_cmdExit->hide();
        m_cmdCancel->show();
        // The date is also kept as the label's "tag" property, in its original QVariant form.
        m_lblHead[2]->setText(QStringLiteral("營業日期:") + pvOPDate.toString());
        m_lblHead[2]->setProperty("tag", pvOPDate);
        FlexGrid &g = m_fgOrder->grid();
        // A grid with no columns would make the autoSize range negative.
        if (g.cols() > 0)
            g.autoSize(0, g.cols() - 1);
        const int last = g.rows() - 1;
        // A grid holding only the heading row (rows 1, last 0) gives 0 and no sum call. With three
        // lines it sums rows 1 to 3 of column 6.
        m_txtOrderAmt->setText(plainNumber(last >= 1 ? g.sum(1, kAmtCol, last, kAmtCol) : 0.0));
        // The count leaves out the heading row and never drops below 0.
        gADO.gvMsg = QStringLiteral("點單總項次數: ") + QString::number(std::max(0, g.rows() - 1));
        m_elaMsg->setCaption(gADO.gvMsg);
        QCoreApplication::processEvents();
        setWindowTitle(QString());
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("fmQryOrder_ShowForm"), e);
        return false;
    }
    exec();
    return true;
}

// The row's new mark is the opposite of its current one. When that row is an "S1", the same mark
// goes to each following row until the first row whose type is not A1, T1 or S2.
void fmOrderI::fgOrder_Click(int r)
{
    // Every step goes on past a failing one.
    FlexGrid &g = m_fgOrder->grid();
    // Heading rows and out-of-range indexes are ignored.
    if (r < g.fixedRows() || r >= g.rows())
        return;
    const bool mark = !g.isSelected(r);
    g.setIsSelected(r, mark);
    if (g.textMatrix(r, kItemTypeCol) != QLatin1String("S1"))
        return;
    for (int i = r + 1; i < g.rows(); ++i) {
        if (!isFollowingLine(g.textMatrix(i, kItemTypeCol)))
            break;
        g.setIsSelected(i, mark);
    }
}

void fmOrderI::cmdCancel_Click() { hide(); }

// Clears the status caption before hiding, unlike 離開, which keeps it.
void fmOrderI::cmdExit_Click()
{
    m_elaMsg->setCaption(QString());
    hide();
}

void fmOrderI::closeEvent(QCloseEvent *e)
{
    m_elaMsg->setCaption(QString());
    // ShowForm hides 結束 but does not disable it, so this branch also runs for windows opened
    // through ShowForm.
    if (m_cmdExit->isEnabled()) {
        // The close box only hides the window: the lines and marks stay for the next show.
        cmdExit_Click();
        e->ignore();
        return;
    }
    // Disabled 結束: the window really closes, and the next fgOrder() or ShowForm reruns Form_Load.
    m_loaded = false;
    QDialog::closeEvent(e);
}

bool fmOrderI::eventFilter(QObject *o, QEvent *e)
{
    if (o == m_elaMsg && e->type() == QEvent::MouseButtonPress)
        m_elaMsg->setCaption(QString());
    return QDialog::eventFilter(o, e);
}

} // namespace qv
