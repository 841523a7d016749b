// Start-up of the main window with the settings variants, the administrator
// lock, the reset of the browse windows and the exit question.
#include "MainWindowFixture.h"

#include "core/basSOCKET.h"
#include "platform/Big5.h"
#include "main/LiveStatusPage.h"
#include "platform/Prompt.h"
#include "platform/QtTranslations.h"

#include "dialogs/fmOrderI.h"
#include "support/DialogDriver.h"
#include "support/QStringPrinter.h"

#include <QAbstractButton>
#include <QFile>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTranslator>
#include <QMouseEvent>

using namespace qv;
using qvtest::MainWindowTest;
using qvtest::ProgramEnded;

namespace {

// Fixture that reopens the window on a given ini and a fixed two-store list whose second row
// leaves its last three fields empty.
class StartUp : public MainWindowTest {
protected:
    void openWith(const QStringList &ini)
    {
        dir->writeIni(ini);
        writeStoreList({QStringLiteral("一號店,127.0.0.1,1111,02-1234,ADSL1,4001"),
                        QStringLiteral("二號店,127.0.0.2,2222,,,")});
        open();
    }
};

} // namespace

TEST_F(StartUp, PagesHeaderAndControlsCarryTheirNames)
{
    openWith({});
    EXPECT_EQ(w->windowTitle(), "fmQVSQ");
    QTabWidget *tab = find<QTabWidget>("tabPage");
    // There are 14 tabs, with captions taken from pageCaptions in page order; the joined string
    // pins down the whole list and its order.
    ASSERT_EQ(tab->count(), 14);
    const QStringList captions = fmQV71SQ::pageCaptions();
    for (int p = 0; p < 14; ++p)
        EXPECT_EQ(tab->tabText(p), captions.at(p));
    EXPECT_EQ(captions.join('|'), QStringLiteral("設定|店況|多店現況|帳單|入座|月營收|發票|物料庫存|生產日報|作業人員|Setup|單品|產銷查詢|IC查詢"));
    EXPECT_EQ(text("lblHead_0"), "QVSQ");
    EXPECT_EQ(text("lblHead_1"), QStringLiteral("分店連線查詢"));
    EXPECT_EQ(text("lblHead_2"), QStringLiteral("日期:2026/12/12"));
    EXPECT_EQ(find<QLabel>("lblHead_1")->toolTip(), "V1.0.0");
    EXPECT_EQ(text("lblStatus"), "A001");
    EXPECT_EQ(text("lblMode"), "");
    EXPECT_EQ(find<QPushButton>("cmdExit")->text(), QStringLiteral("&Z結束"));
    for (const char *name : {"fgIP", "fgStore", "fgList", "fg1", "fg3", "fgINV", "fgVCardLog", "fgProdRPT", "fgStoreSC",
                             "fgStoreProd", "fgMATRPT", "fgMenuItem", "fgGroup", "fgUser", "fgS1List"})
        EXPECT_NE(w->findChild<FlexGridView *>(name), nullptr) << name;
    // Checks for exactly 63 table buttons, cmdTBL_0 through cmdTBL_62, each at a fixed pixel size;
    // cmdTBL_63 must not exist.
    for (int i = 0; i <= 62; ++i) {
        auto *b = w->findChild<QPushButton *>(QStringLiteral("cmdTBL_%1").arg(i));
        ASSERT_NE(b, nullptr) << i;
        EXPECT_EQ(b->width(), 73); // 1100 twips
        EXPECT_EQ(b->height(), 63); // 950 twips
    }
    EXPECT_EQ(w->findChild<QPushButton *>("cmdTBL_63"), nullptr);
    for (const char *name : {"txtOpDate", "txtVNC_Port", "txtTrySec", "txtHostIP"})
        EXPECT_NE(w->findChild<QLineEdit *>(name), nullptr) << name;
    EXPECT_EQ(text("txtOpDate"), "2026/12/12");
    EXPECT_EQ(text("txtVNC_Port"), "5901");
    EXPECT_EQ(text("txtHostIP"), "192.168.0.1");
    // At start the lamp shows disconnected and page 0 is current.
    EXPECT_EQ(lamps(), "--E");
    EXPECT_EQ(w->currentPage(), 0);
    // the order-items window is loaded, not shown
    EXPECT_FALSE(fmOrderI::instance().isVisible());
}

TEST_F(StartUp, GridsGetTheirHeadingsAndSelection)
{
    openWith({});
    // fgVCardLog gets its headings from a format string and starts with only the heading row; each
    // column keeps its own alignment.
    EXPECT_EQ(grid("fgVCardLog").formatString(), QStringLiteral("店別|交易別|卡號|交易日|交易金額|點數|參考單號|工作站|人員|備註|交易時間"));
    EXPECT_EQ(grid("fgVCardLog").rows(), 1);
    EXPECT_EQ(grid("fgVCardLog").colAlignment(4), FlexGrid::AlignRight);
    EXPECT_EQ(grid("fgVCardLog").colAlignment(3), FlexGrid::AlignCenter);
    EXPECT_EQ(grid("fgVCardLog").colAlignment(0), FlexGrid::AlignLeft);
    EXPECT_EQ(grid("fgINV").cols(), 16);
    for (const char *g : {"fg1", "fg3", "fgINV", "fgProdRPT"})
        EXPECT_EQ(grid(g).selectionMode(), FlexGrid::SelectionListBox) << g;
    const FlexGrid &list = grid("fgList");
    EXPECT_EQ(list.cols(), 9);
    EXPECT_TRUE(list.colHidden(1));
    EXPECT_TRUE(list.colHidden(2));
    EXPECT_EQ(list.colAlignment(0), FlexGrid::AlignLeft);
    EXPECT_EQ(list.colAlignment(3), FlexGrid::AlignRight);
    EXPECT_EQ(list.colAlignment(8), FlexGrid::AlignLeft);
    const FlexGrid &store = grid("fgStore");
    EXPECT_FALSE(store.colHidden(0));
    // fgStore shows only its first column.
    for (int c = 1; c < store.cols(); ++c)
        EXPECT_TRUE(store.colHidden(c));
    EXPECT_EQ(grid("fgStoreSC").cols(), 9);
    EXPECT_EQ(grid("fgStoreSC").fixedCols(), 0);
    EXPECT_EQ(grid("fgStoreSC").colAlignment(2), FlexGrid::AlignCenter);
    EXPECT_EQ(grid("fgStoreSC").colAlignment(3), FlexGrid::AlignRight);
    EXPECT_EQ(grid("fgStoreProd").cols(), 10);
    EXPECT_EQ(grid("fgStoreProd").colAlignment(1), FlexGrid::AlignCenter);
    EXPECT_EQ(grid("fgStoreProd").colAlignment(2), FlexGrid::AlignRight);
    const FlexGrid &ip = grid("fgIP");
    EXPECT_EQ(ip.colWidth(0), 2000);
    EXPECT_EQ(ip.colWidth(1), 2500);
    EXPECT_EQ(ip.colWidth(2), 900);
    // Row 1, the first store, starts out selected.
    EXPECT_EQ(ip.row(), 1);
}

TEST_F(StartUp, FontSizeBelowEightBecomesFourteen)
{
    const struct {
        const char *ini;
        int size;
    } cases[] = {{nullptr, 14}, {"FontSize=", 14}, {"FontSize=0", 14}, {"FontSize=7", 14},
                 {"FontSize=abc", 14}, {"FontSize=8", 8}, {"FontSize=12", 12}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ini ? c.ini : "(missing)");
        openWith(c.ini ? QStringList{QString::fromLatin1(c.ini)} : QStringList{});
        EXPECT_EQ(w->fvFontSize, c.size);
        for (const char *g : {"fgIP", "fgStore", "fgList"})
            EXPECT_EQ(grid(g).font().pointSize(), c.size) << g;
        EXPECT_EQ(find<QWidget>("txtMsg")->font().pointSize(), c.size);
    }
}

TEST_F(StartUp, InvoicePageFollowsTabInvUpperCased)
{
    const struct {
        const char *ini;
        bool available;
    } cases[] = {{nullptr, false}, {"TAB_INV=y", true}, {"TAB_INV=Y", true}, {"TAB_INV=N", false}, {"TAB_INV=yes", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ini ? c.ini : "(missing)");
        openWith(c.ini ? QStringList{QString::fromLatin1(c.ini)} : QStringList{});
        EXPECT_EQ(w->isPageAvailable(fmQV71SQ::PageInvoice), c.available);
        EXPECT_TRUE(w->isPageAvailable(fmQV71SQ::PageStock));
        EXPECT_TRUE(w->isPageAvailable(fmQV71SQ::PageProdReport));
        EXPECT_FALSE(w->isPageAvailable(fmQV71SQ::PageAdmin));
    }
}

TEST_F(StartUp, StoreProtocolValuesAndTheirDefaults)
{
    const struct {
        QStringList ini;
        const char *port, *apid;
        int timeout;
        int udp;
    } cases[] = {
        {{}, "3501", "QV71", 60, 1001},
        {{"PORTNO=4100", "APID=QVXX", "ConnectTimeOut=15", "KXMENUPort=5000"}, "4100", "QVXX", 15, 5000},
        {{"ConnectTimeOut=", "KXMENUPort=abc"}, "3501", "QV71", 60, 1001},
        {{"ConnectTimeOut=0"}, "3501", "QV71", 60, 1001},
        {{"ConnectTimeOut=2.6"}, "3501", "QV71", 3, 1001},
        {{"ConnectTimeOut=3277"}, "3501", "QV71", 3277, 1001},
        {{"ConnectTimeOut=32767"}, "3501", "QV71", 32767, 1001},
        {{"ConnectTimeOut=32768"}, "3501", "QV71", 60, 1001},
        {{"ConnectTimeOut=-5"}, "3501", "QV71", 60, 1001},
        {{"ConnectTimeOut=abc"}, "3501", "QV71", 60, 1001},
        {{"ConnectTimeOut=99999"}, "3501", "QV71", 60, 1001},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ini.join(' ').toStdString());
        // Each case starts with no event log, so only lines written by this open are counted.
        QFile::remove(dir->file("QV71SQ.LOG"));
        openWith(c.ini);
        // A value replaced by the default leaves one line in the event log.
        const QString setting = c.ini.filter("ConnectTimeOut=").value(0);
        const bool replaced = !setting.isEmpty() && setting != "ConnectTimeOut=" && c.timeout == 60;
        EXPECT_EQ(Big5::decode(dir->readBytes("QV71SQ.LOG")).count(setting.isEmpty() ? "\x01" : setting), replaced ? 1 : 0);
        EXPECT_EQ(w->fvPortNo, c.port);
        EXPECT_EQ(w->fvAPID, c.apid);
        EXPECT_EQ(gTCP.giConnectTimeOut, c.timeout);
        // The ETX character and the reply flag are the same for every case, and UDP always goes to
        // the broadcast address.
        EXPECT_EQ(gTCP.gvETX, QString(QChar(3)));
        EXPECT_FALSE(gTCP.gbTCPReply);
        EXPECT_EQ(w->fvUDPHost, "255.255.255.255");
        EXPECT_EQ(w->fvUDPPort, c.udp);
    }
}

TEST_F(StartUp, SeatMapValues)
{
    openWith({});
    // With an empty ini, these seat-map layout, colour, font and refresh values are the defaults.
    EXPECT_EQ(w->fvTblTop0, 350);
    EXPECT_EQ(w->fvTblLeft0, 480);
    EXPECT_EQ(w->fvTblStepY, 1340);
    EXPECT_EQ(w->fvTblStepX, 1600);
    EXPECT_EQ(w->fvTblColor1, 0xFFFFC0u);
    EXPECT_EQ(w->fvTblColor2, 0x80C0FFu);
    EXPECT_EQ(w->fvTblColor3, 0xC0C0FFu);
    EXPECT_EQ(w->fvTblColor4, 0xFFC0C0u);
    EXPECT_EQ(w->fvTblFontSize, 14);
    EXPECT_EQ(w->fvTblRefreshSec, 30);
}

TEST_F(StartUp, AutoQueryOpensTheLiveStatusPageWithOneQuery)
{
    openWith({"AutoQuery=y"});
    // The value is upper-cased to Y. The switch to page 2 waits for the event loop, so right after
    // open the window is still on page 0 and no query has run.
    EXPECT_EQ(w->fvAutoQuery, "Y");
    // Not before the window can be shown: the query starts from the event loop.
    EXPECT_EQ(w->currentPage(), fmQV71SQ::PageSetup);
    EXPECT_EQ(w->liveStatus().queryRuns(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(w->currentPage(), fmQV71SQ::PageLiveStatus);
    EXPECT_EQ(w->liveStatus().queryRuns(), 1);

    // An empty AutoQuery becomes N and queues nothing.
    openWith({"AutoQuery="});
    QCoreApplication::processEvents();
    EXPECT_EQ(w->fvAutoQuery, "N");
    EXPECT_EQ(w->currentPage(), fmQV71SQ::PageSetup);
    EXPECT_EQ(w->liveStatus().queryRuns(), 0);
}

TEST_F(StartUp, PerUserOptionsDefaultUnticked)
{
    openWith({});
    // Without stored per-user settings, every option starts unticked and the wait field holds 7.
    for (const char *c : {"chkSelectStore", "chkInputVNCPwd", "chkAppend", "chkdNotCalcMonthAmt", "chkSaleAmtNoService"})
        EXPECT_FALSE(ticked(QString::fromLatin1(c))) << c;
    EXPECT_EQ(text("txtTrySec"), "7");
}

TEST_F(StartUp, PerUserOptionsAreReadAndWrittenBack)
{
    // "1", "Y" and "y" all read as ticked, and the wait field's value is read from TrySec.
    SaveSetting("QV71", "QV71SQ", "chkSelectStore", "1");
    SaveSetting("QV71", "QV71SQ", "TrySec", "3");
    SaveSetting("QV71", "QV71SQ", "chkInputVNCPwd", "Y");
    SaveSetting("QV71", "QV71SQ", "chkAppend", "Y");
    SaveSetting("QV71", "QV71SQ", "chkdNotCalcMonthAmt", "1");
    SaveSetting("QV71", "QV71SQ", "chkSaleAmtNoService", "y");
    openWith({});
    for (const char *c : {"chkSelectStore", "chkInputVNCPwd", "chkAppend", "chkdNotCalcMonthAmt", "chkSaleAmtNoService"})
        EXPECT_TRUE(ticked(QString::fromLatin1(c))) << c;
    EXPECT_EQ(text("txtTrySec"), "3");
    // Unticking writes the setting back at once, each option in its own form: chkAppend as N and
    // chkSelectStore as 0.
    find<QCheckBox>("chkAppend")->setChecked(false);
    EXPECT_EQ(GetSetting("QV71", "QV71SQ", "chkAppend"), "N");
    find<QCheckBox>("chkSelectStore")->setChecked(false);
    EXPECT_EQ(GetSetting("QV71", "QV71SQ", "chkSelectStore"), "0");
}

TEST_F(StartUp, AdministratorFunctionsStartLocked)
{
    openWith({});
    EXPECT_FALSE(shown("cmdSetPWD"));
    EXPECT_FALSE(w->isPageAvailable(fmQV71SQ::PageOperators));
    EXPECT_FALSE(w->isPageAvailable(fmQV71SQ::PageAdmin));
    EXPECT_TRUE(grid("fgIP").colHidden(1));
    EXPECT_TRUE(grid("fgIP").colHidden(2));

    // OPEN shows the password button, both admin pages and columns 1 and 2 of fgIP; LOCK hides
    // them again.
    w->MgtSet("OPEN");
    EXPECT_TRUE(shown("cmdSetPWD"));
    EXPECT_TRUE(w->isPageAvailable(fmQV71SQ::PageOperators));
    EXPECT_TRUE(w->isPageAvailable(fmQV71SQ::PageAdmin));
    EXPECT_FALSE(grid("fgIP").colHidden(1));
    EXPECT_FALSE(grid("fgIP").colHidden(2));

    // Lower-case "open" is ignored, so the state stays open until LOCK arrives; any other word
    // leaves it locked.
    w->MgtSet("open"); // only the exact words count
    w->MgtSet("LOCK");
    EXPECT_FALSE(shown("cmdSetPWD"));
    EXPECT_FALSE(w->isPageAvailable(fmQV71SQ::PageOperators));
    w->MgtSet("whatever");
    EXPECT_FALSE(w->isPageAvailable(fmQV71SQ::PageOperators));
}

TEST_F(StartUp, ConnectionPasswordIsDecipheredAndKeptWhenTheSettingEmpties)
{
    // The ini holds the password enciphered, while the window keeps the plain text.
    openWith({QStringLiteral("TCP_VNC_PWD=") + EncryptForIni(QStringLiteral("s3cret"))});
    EXPECT_EQ(w->fvTCPVNCPwd, "s3cret");
    dir->writeIni({});
    // The reset reads the ini again, but an empty setting does not clear the password already
    // held.
    w->mnuFGReset_Click();
    EXPECT_EQ(w->fvTCPVNCPwd, "s3cret");
}

TEST_F(StartUp, ResetDeletesTheLayoutFileAndRunsTheStartUpAgain)
{
    openWith({});
    // A layout file and an open lock are set up first, so the reset can be seen to delete the file
    // and lock again; fgIP is cut down to its heading row.
    dir->writeBytes(QStringLiteral("FgQV71SQ.Fmt"), "layout");
    w->MgtSet("OPEN");
    grid("fgIP").setRows(1);
    w->mnuFGReset_Click();
    EXPECT_FALSE(QFile::exists(dir->file("FgQV71SQ.Fmt")));
    EXPECT_EQ(grid("fgIP").rows(), 3);
    EXPECT_FALSE(w->isPageAvailable(fmQV71SQ::PageOperators));
    // Snapshot taken after one reset. A second reset must give the same rows and counts, which
    // shows that reloading replaces the store rows instead of appending to them.
    const QString once = grid("fgIP").rowText(1) + grid("fgStore").rowText(2);
    w->mnuFGReset_Click();
    EXPECT_EQ(grid("fgIP").rows(), 3);
    EXPECT_EQ(grid("fgStore").rows(), 3);
    EXPECT_EQ(grid("fgIP").rowText(1) + grid("fgStore").rowText(2), once);
    EXPECT_EQ(w->currentPage(), 0);
    // the reset is offered on the grids' context menu
    EXPECT_NE(w->findChild<QAction *>("mnuFGReset"), nullptr);
    EXPECT_EQ(find<FlexGridView>("fgIP")->contextMenuPolicy(), Qt::CustomContextMenu);
}

TEST_F(StartUp, ClosingAsksAndNoKeepsTheWindow)
{
    openWith({});
    w->show();
    prompt.clear();
    // The scripted prompt answers No, so close returns false after one Yes/No question with the
    // information icon.
    prompt.answerButton(vbNo);
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());
    ASSERT_EQ(prompt.messages().size(), 1);
    EXPECT_EQ(prompt.messages()[0].text, QStringLiteral("確定要離開嗎?"));
    EXPECT_EQ(prompt.messages()[0].style, vbYesNo | vbInformation);
    EXPECT_EQ(prompt.messages()[0].title, QStringLiteral("QV71分店線上查詢作業"));
}

// Qt's own texts in Traditional Chinese, as the program loads them at start: the
// real exit question (no scripted answer) offers 是 and 否 under its text, and
// 否 keeps the window.
TEST_F(StartUp, TheExitQuestionsButtonsReadYesAndNoInChinese)
{
    // Needs Qt's installed Traditional Chinese texts and fails with a hint when they are missing.
    ASSERT_TRUE(QFile::exists(qtTranslationsFile()))
        << "Qt's Traditional Chinese texts are not installed at " << qtTranslationsFile().toStdString()
        << " (scripts/setup.sh installs the package qt6-translations-l10n)";
    QTranslator *translations = installQtTranslations();
    ASSERT_NE(translations, nullptr);
    const auto uninstall = qScopeGuard([translations] { delete translations; });
    // A second install returns the translator already installed instead of adding another; the
    // scope guard deletes it at the end.
    EXPECT_EQ(installQtTranslations(), translations) << "installed twice";

    openWith({});
    w->show();
    // Without a handler the real QMessageBox runs, and the guard restores the scripted handler
    // even if a check fails.
    Prompt::setHandler(nullptr);
    const auto scripted = qScopeGuard([this] { Prompt::setHandler(&prompt); });
    qvtest::DialogDriver drv;
    // The driver acts on the next dialog that opens: it checks the text, compares the button
    // captions sorted and without mnemonics, then presses No.
    drv.next().check([](QWidget *dialog) {
        auto *box = qobject_cast<QMessageBox *>(dialog);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), QStringLiteral("確定要離開嗎?"));
        // Without the keyboard letter Qt's texts add, "是(&Y)" shown as 是(Y).
        static const QRegularExpression mnemonic(QStringLiteral("\\(&[A-Z]\\)$"));
        QStringList captions;
        for (QAbstractButton *b : box->buttons())
            captions << QString(b->text()).remove(mnemonic);
        captions.sort();
        EXPECT_EQ(captions, (QStringList{QStringLiteral("否"), QStringLiteral("是")}));
        box->button(QMessageBox::No)->click();
    });
    EXPECT_FALSE(w->close());
    // Exactly one dialog was handled, and answering No kept the window open.
    EXPECT_EQ(drv.done(), 1);
    EXPECT_TRUE(w->isVisible());
}

TEST_F(StartUp, YesEndsTheProgram)
{
    openWith({});
    // Answering Yes ends the program, which shows up here as a ProgramEnded exception carrying
    // exit code 0.
    prompt.answerButton(vbYes);
    bool ended = false;
    try {
        w->cmdExit_Click();
    } catch (const ProgramEnded &e) {
        ended = true;
        EXPECT_EQ(e.code, 0);
    }
    EXPECT_TRUE(ended);
}

TEST_F(StartUp, ClickOnTheStatusPanelEmptiesIt)
{
    openWith({});
    // The status panel starts with the version caption, and one click empties it.
    EXPECT_EQ(w->elaMsg()->caption(), QStringLiteral("V10版"));
    w->elaMsg_Click();
    EXPECT_EQ(w->elaMsg()->caption(), "");
}

TEST_F(StartUp, DoubleClickOnTheDateOpensTheDatePicker)
{
    openWith({});
    w->show();
    QLineEdit *date = find<QLineEdit>("txtOpDate");
    // December 2026 begins on a Tuesday: the 5th stands in week row 1, Saturday.
    qvtest::DialogDriver drv;
    // The driver is primed to click a day cell in the picker's fgCal grid before the double click
    // opens the picker.
    drv.next().clickCell("fgCal", 1, 6);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(3, 3), date->mapToGlobal(QPointF(3, 3)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(date, &dbl);
    EXPECT_EQ(drv.done(), 1);
    EXPECT_EQ(date->text(), "2026/12/05");

    // closing the picker without a day leaves the date alone
    drv.next().click("cmdExit");
    QApplication::sendEvent(date, &dbl);
    EXPECT_EQ(date->text(), "2026/12/05");
}
