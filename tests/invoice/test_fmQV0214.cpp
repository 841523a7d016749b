// The invoice window: set-up from stored options and shop options, the month
// chooser, date boxes, exit question, blank-invoice grid and file, and the
// invoice-number lookup, and the e-invoice buttons.

#include "InvoiceFixture.h"

#include "core/Globals.h"
#include "core/basBaseSql.h"
#include "platform/Big5.h"
#include "platform/Clock.h"
#include "platform/PrintDoc.h"
#include "platform/PrinterCatalog.h"
#include "platform/ProgramEnd.h"
#include "platform/FlexGrid.h"
#include "platform/FlexGridView.h"
#include "platform/StatusPanel.h"
#include "preview/frmVSPBlank.h"
#include "support/DialogDriver.h"
#include "support/FtpTestServer.h"
#include "support/QStringPrinter.h"
#include "support/ScriptedPrompt.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTcpServer>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qv;
using qvtest::DialogDriver;

class InvoiceWindow : public qvtest::InvoiceTest {
protected:
    // Both helpers resolve a name inside the fixture directory's DAT folder. One gives the path
    // and the other gives the raw bytes, so encodings and CRLF endings can be compared exactly.
    QString datFile(const QString &name) const { return dir->file(QStringLiteral("DAT/") + name); }
    QByteArray readDat(const QString &name) const { return dir->readBytes(QStringLiteral("DAT/") + name); }
    // The scripted prompt records every message box and file or text request the window raises. It
    // answers them from queued replies, so no test blocks on a modal box.
    qvtest::ScriptedPrompt prompts;

    // E-invoice rows: log lines and invoices with their last update.
    void addLog(const QString &logDate, const QString &checkNo, const QString &invNo, int listNo, const QString &text)
    {
        // Each log row leaves BNo empty. ListNo later appears as a two-digit field in the written
        // e-invoice record, so 1 becomes "01".
        gADO.gcnHQ.execute("INSERT INTO InvELog (LogDate, CheckNo, InvNo, BNo, ListNo, LineText) VALUES (?,?,?,?,?,?)",
                           {logDate, checkNo, invNo, QString(), listNo, text});
    }
    void addVoided(const QString &invNo, const QString &opDate, const QString &updDate)
    {
        // Every row added here is marked voided ('X') under check C1. Only the invoice number and
        // the two date-times vary, and those dates feed the void file and the check list.
        gADO.gcnHQ.execute("INSERT INTO INVOICE (InvNo, OPDate, UpdDate, DelMark, CheckNo) VALUES (?,?,?,'X','C1')",
                           {invNo, opDate, updDate});
    }
    // Keeps only the text of each recorded message, in order, so a whole sequence of messages can
    // be compared with one QStringList.
    QStringList messageTexts() const
    {
        QStringList out;
        for (const auto &m : prompts.messages())
            out << m.text;
        return out;
    }
};

// Only an exact upper-case "Y" ticks a stored option box; "y" and "1" leave it clear. InvPrintType
// is compared case-sensitively too: "rp420a" keeps cmdPrint, while "RP420A" hides it and shows
// cmdInvListA instead.
TEST_P(InvoiceWindow, StoredOptionsTickOnlyForAnExactY)
{
    SaveSetting("QV3", "IP", "chkInv3Lmonth", "Y");
    SaveSetting("QV3", "IP", "chkNoPageBreak", "y");
    SaveSetting("QV3", "IP", "chkNoPageNo", "1");
    SaveSetting("QV3", "IP", "chkWithCheckNo", "Y");
    SaveSetting("QV3", "IP", "InvPrintType", "rp420a");
    // instance() builds the window and reads the settings without showing it. The checks therefore
    // see the state right after set-up.
    fmQV0214 &f = fmQV0214::instance();
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(f.chkInv3Lmonth->isChecked());
    EXPECT_FALSE(f.chkNoPageBreak->isChecked());
    EXPECT_FALSE(f.chkNoPageNo->isChecked());
    EXPECT_TRUE(f.chkWithCheckNo->isChecked());
    EXPECT_FALSE(f.cmdPrint->isHidden());
    EXPECT_TRUE(f.cmdInvListA->isHidden());
    // The media folder default is stored at the first load.
    EXPECT_EQ(f.txtDir1->text(), "D:\\");
    EXPECT_EQ(GetSetting("QV71", "QV71SQ", "txtDir"), "D:\\");
    // A click stores the box's state.
    f.chkNoPageBreak->click();
    EXPECT_EQ(GetSetting("QV3", "IP", "chkNoPageBreak"), "Y");
    f.chkWithCheckNo->click();
    EXPECT_EQ(GetSetting("QV3", "IP", "chkWithCheckNo"), "");
    // The window is dropped so the next instance() rereads InvPrintType. The reused instance would
    // keep the buttons from the first load.
    fmQV0214::dropInstance();

    SaveSetting("QV3", "IP", "InvPrintType", "RP420A");
    fmQV0214 &g = fmQV0214::instance();
    EXPECT_TRUE(g.cmdPrint->isHidden());
    EXPECT_FALSE(g.cmdInvListA->isHidden());
}

TEST_P(InvoiceWindow, StartDateGivesTheDayBeforeAndMonthsOfTheClockYear)
{
    // The fixed clock makes the defaults predictable. A clock on March 1st of a leap year must
    // give February 29th as the day before, which checks month and leap-day rollover.
    Clock::setFixed(QDateTime(QDate(2024, 3, 1), QTime(9, 0)));
    gBase.gsToday = QStringLiteral("2024/03/01");
    fmQV0214 &f = fmQV0214::instance();
    EXPECT_EQ(f.txtOpDate->text(), "2024/02/29");
    EXPECT_EQ(f.txtDateB->text(), "2024/02/29");
    EXPECT_EQ(f.txtDateE->text(), "2024/02/29");
    EXPECT_EQ(f.lblHead2->text(), "營業日:2024/03/01");
    // After set-up the second tab is current, and the month list holds twelve entries with none
    // selected. The blank-invoice grid has a header row plus 29 entry rows.
    EXPECT_EQ(f.tabPage->currentIndex(), 1);
    ASSERT_EQ(f.cboMonth->count(), 12);
    EXPECT_EQ(f.cboMonth->currentIndex(), -1);
    EXPECT_EQ(f.cboMonth->itemText(1), "2月份");
    EXPECT_EQ(f.fgBlankInv->grid().rows(), 30);
    EXPECT_EQ(f.fgBlankInv->grid().textMatrix(0, 1), "發票迄號");

    f.txtInvNoB->setText("AB00000001");
    // Month index 1 is the second month. Choosing it fills the first and last day of that month in
    // the clock's year and clears the typed start invoice number. Index 11 gives December 1st to
    // 31st.
    f.cboMonth_Click(1);
    EXPECT_EQ(f.txtDateB->text(), "2024/02/01");
    EXPECT_EQ(f.txtDateE->text(), "2024/02/29");
    EXPECT_EQ(f.txtInvNoB->text(), "");
    f.cboMonth_Click(11);
    EXPECT_EQ(f.txtDateB->text(), "2024/12/01");
    EXPECT_EQ(f.txtDateE->text(), "2024/12/31");
}

TEST_P(InvoiceWindow, ShopOptionsDecideTheEInvoiceAndCardTypeControls)
{
    {
        // With no shop options set, the e-invoice tab and both e-invoice buttons are off and the
        // card-type and station controls are hidden. The shift-by-station flag stays "N".
        fmQV0214 &f = fmQV0214::instance();
        EXPECT_FALSE(f.tabPage->isTabVisible(4));
        EXPECT_FALSE(f.cmdInvELog->isEnabled());
        EXPECT_FALSE(f.cmdInvELogRpt->isEnabled());
        EXPECT_TRUE(f.cmdCardTypeSum->isHidden());
        EXPECT_TRUE(f.txtPOSID->isHidden());
        EXPECT_EQ(f.fvShiftReportByPOSID, "N");
        // The window is dropped so the next instance() reads the shop options and parameters set
        // below.
        fmQV0214::dropInstance();
    }
    gShop.gvInvEPage = "Y";
    gShop.gvInvEOption = "Y";
    gShop.gvCardTypeSum = "Y";
    gShop.gsPOSID = "WS07";
    // Both parameters are given in lower case. The station flag still shows chkByPOSID, and "sg"
    // still yields the "(SG)" caption, so these two are compared without regard to case.
    SetParamValue("ShiftReportByPOSID", "y");
    SetParamValue("WriteInvoice", "sg");
    dir->writeBig5("prog/InvELogTest.txt", "開始日期,結束日期,存檔名稱\r\n2026/11/01,2026/11/05,T1.txt\r\n2026/11/06,2026/11/09\r\n");
    // With both gvInvEPage and gvInvEOption set to "Y", the log button takes the void-file
    // caption. With gvInvEPage alone it keeps its transfer caption.
    fmQV0214 &f = fmQV0214::instance();
    EXPECT_TRUE(f.tabPage->isTabVisible(4));
    EXPECT_TRUE(f.cmdInvELogRpt->isEnabled());
    EXPECT_TRUE(f.cmdInvELog->isEnabled());
    EXPECT_EQ(f.cmdInvELog->text(), "重轉電子發票作廢檔");
    EXPECT_FALSE(f.cmdCardTypeSum->isHidden());
    EXPECT_FALSE(f.chkByPOSID->isHidden());
    EXPECT_EQ(f.txtPOSID->text(), "WS07");
    EXPECT_EQ(f.cmdMonthFile->text(), "月發票轉檔(SG)");
    // The test-file list is read from the Big5 file under prog. Line i of the file becomes grid
    // row i and field j becomes column j, so the header line is row 0. A short line leaves its
    // missing field empty.
    const FlexGrid &t = f.fgTestFile->grid();
    ASSERT_EQ(t.rows(), 3);
    EXPECT_EQ(t.textMatrix(0, 2), "存檔名稱");
    EXPECT_EQ(t.textMatrix(1, 2), "T1.txt");
    EXPECT_EQ(t.textMatrix(2, 1), "2026/11/09");
    // The current row starts at the header row 0, which the test-file button later treats as no
    // condition chosen.
    EXPECT_EQ(t.row(), 0);
}

// Settings the window cannot read as it opens are not taken as unset: the
// failure is said once, the station box stays in sight rather than being
// hidden as for "N", and the month file reads its format when pressed (here
// one it does not know, said as such) instead of taking the TUVA default.
TEST_P(InvoiceWindow, SettingsThatCannotBeReadAsTheWindowOpensAreNotTakenAsUnset)
{
    SetParamValue("WriteInvoice", "XYZ");
    SetParamValue("ShiftReportByPOSID", "N");
    gShop.gsPOSID = "WS07";
    QCoreApplication::processEvents();
    // The parameter table is renamed away only while the window is built, so every parameter read
    // during set-up fails. It is restored before the button is pressed.
    gADO.gcnHQ.execute("ALTER TABLE xxPARAM RENAME TO xxPARAM_away");
    fmQV0214 &f = fmQV0214::instance();
    QCoreApplication::processEvents();
    gADO.gcnHQ.execute("ALTER TABLE xxPARAM_away RENAME TO xxPARAM");
    // All failed reads during set-up produce a single message, and it names the table.
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_TRUE(prompts.messages().first().text.contains("xxPARAM", Qt::CaseInsensitive));
    // An unreadable WriteInvoice leaves the caption without a format suffix. An unreadable station
    // flag keeps the POS box shown and filled instead of hiding it as the stored "N" would.
    EXPECT_EQ(f.cmdMonthFile->text(), "月發票轉檔");
    EXPECT_FALSE(f.txtPOSID->isHidden());
    EXPECT_EQ(f.txtPOSID->text(), "WS07");

    f.txtDateB->setText("2026/09/01");
    f.txtDateE->setText("2026/09/30");
    DialogDriver drv;
    // The dialog driver answers the next modal window the window opens. Here that is the format
    // error, confirmed through its OK button.
    drv.next().check([](QWidget *d) {
        const QLabel *said = DialogDriver::find<QLabel>(d, "elaMsg");
        ASSERT_NE(said, nullptr);
        EXPECT_EQ(said->text(), "作業參數(WriteInvoice)設定錯誤\r\n目前只支援TUVA(青嶺)檔案格式");
    }).click("cmdOK");
    // Pressing the button reads WriteInvoice again, now that the table is back. It finds "XYZ" and
    // refuses it with the dialog above, which is not a recorded prompt, so the message count stays
    // at one.
    f.cmdMonthFile->click();
    EXPECT_EQ(drv.done(), 1);
    EXPECT_EQ(f.fvWriteInvoice, "XYZ");
    EXPECT_EQ(prompts.messages().size(), 1);
}

TEST_P(InvoiceWindow, ExitAsksAndYesEndsThroughTheExitHandler)
{
    int ended = 0;
    // The handler replaces ending the program. The lambda holds a reference to the local counter,
    // which is why it is removed again at the end of the test.
    fmQV0214::setExitHandler([&ended] { ++ended; });
    fmQV0214 &f = fmQV0214::instance();
    f.show();
    // Closing the window asks a Yes/No question. A "No" answer cancels the close, so the window
    // stays visible and the handler is not called.
    prompts.answerButton(vbNo);
    f.close();
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_EQ(prompts.messages()[0].text, "確定要離開嗎?");
    EXPECT_EQ(prompts.messages()[0].style, vbYesNo | vbInformation);
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(ended, 0);
    prompts.answerButton(vbYes);
    // The exit button goes through the same question. With "Yes" the handler runs exactly once.
    f.cmdExit->click();
    EXPECT_EQ(ended, 1);
    // Clears the handler so no later test calls a lambda whose captured counter no longer exists.
    fmQV0214::setExitHandler({});
}

TEST_P(InvoiceWindow, TypedDatesAreShapedAndCheckedWhenLeavingTheBox)
{
    fmQV0214 &f = fmQV0214::instance();
    // Each case holds the typed text, the text left in the box after the check, and whether the
    // check passes.
    struct Case {
        const char *typed, *after;
        bool ok;
    } cases[] = {{"", "", true},         {"   ", "   ", true},       {"20241201", "2024/12/01", true},
                 {"2024/12/01", "2024/12/01", true}, {"2024/1/5", "2024/1/5", false}, {"241201", "24/12/01", false},
                 {"2024120", "", false}, {"2024/02/30", "2024/02/30", false}};
    // Empty or blank text passes untouched, and eight bare digits gain slashes. Six digits are
    // reshaped to a two-digit year but fail under the default calendar. Seven digits fail and
    // clear the box. An impossible day or unpadded parts fail but keep the text.
    for (const Case &c : cases) {
        f.txtDateB->setText(QString::fromUtf8(c.typed));
        EXPECT_EQ(f.txtDate_Validate(f.txtDateB), c.ok) << c.typed;
        EXPECT_EQ(f.txtDateB->text(), QString::fromUtf8(c.after)) << c.typed;
    }
    // Under the ROC calendar a typed ROC date passes.
    gBase.gsCalendar = QStringLiteral("CC/MM/DD");
    f.txtOpDate->setText("99/12/01");
    EXPECT_TRUE(f.txtDate_Validate(f.txtOpDate));
    f.txtOpDate->setText("2010/12/01");
    EXPECT_FALSE(f.txtDate_Validate(f.txtOpDate));
}

TEST_P(InvoiceWindow, GridCheckReportsTheFirstFailureInOrder)
{
    fmQV0214 &f = fmQV0214::instance();
    FlexGrid &g = f.fgBlankInv->grid();
    // A valid number is placed first so each failed edit can be shown to leave the cell as it was.
    g.setTextMatrix(1, 0, "AB00000001");
    struct Case {
        const char *typed, *msg;
    } cases[] = {{"AB1234567", "發票長度錯誤"},
                 {"AB123456789", "發票長度錯誤"},
                 {"1B1234567X", "發票後8碼應為數字"},
                 {"1B12345678", "發票第1碼應為英文字"},
                 {"1212345678", "發票第1碼應為英文字"},
                 {"A112345678", "發票第2碼應為英文字"}};
    // Checks run in a fixed order: length, then the eight trailing digits, then the first and
    // second letters. "1B1234567X" fails two rules but reports the digit rule, so the digit check
    // comes before the letter checks.
    for (const Case &c : cases) {
        EXPECT_FALSE(f.fgBlankInv_ValidateEdit(1, 0, QString::fromUtf8(c.typed))) << c.typed;
        EXPECT_EQ(f.elaMsg->caption(), QString::fromUtf8(c.msg)) << c.typed;
        EXPECT_EQ(g.textMatrix(1, 0), "AB00000001") << c.typed;
    }
    // A valid entry in lower case is accepted and stored upper-cased.
    EXPECT_TRUE(f.fgBlankInv_ValidateEdit(1, 1, "cd12345678"));
    EXPECT_EQ(g.textMatrix(1, 1), "CD12345678");
    // An empty entry takes a wrong number out again.
    EXPECT_TRUE(f.fgBlankInv_ValidateEdit(1, 1, ""));
    EXPECT_EQ(g.textMatrix(1, 1), "");
}

TEST_P(InvoiceWindow, BlankGridFileRoundTripAndStaleRows)
{
    fmQV0214 &f = fmQV0214::instance();
    const QString name = QStringLiteral("fgBlankInv信義店.txt");
    // Saving the empty grid writes one "," plus CRLF line for each of the 29 entry rows. The
    // header row is not written.
    f.cmdSaveBlankInv_Click();
    QByteArray fresh;
    for (int i = 0; i < 29; ++i)
        fresh += ",\r\n";
    EXPECT_EQ(readDat(name), fresh);

    FlexGrid &g = f.fgBlankInv->grid();
    g.setTextMatrix(1, 0, "AB00000001");
    g.setTextMatrix(1, 1, "AB00000009");
    g.setTextMatrix(29, 0, "ZZ99999990");
    g.setTextMatrix(29, 1, "ZZ99999999");
    f.cmdSaveBlankInv_Click();
    const QByteArray saved = readDat(name);
    EXPECT_TRUE(saved.startsWith("AB00000001,AB00000009\r\n,\r\n"));
    EXPECT_TRUE(saved.endsWith("ZZ99999990,ZZ99999999\r\n"));
    // The grid is cleared before loading so the checked value can only have come from the file.
    g.clear(true);
    f.cmdLoadBlankInv_Click();
    EXPECT_EQ(g.textMatrix(29, 1), "ZZ99999999");
    // The count covers each range inclusively: 01 to 09 gives 9, and 90 to 99 gives 10, so the
    // total is 19.
    EXPECT_EQ(inv::blankInvoiceCount(g), 19);

    // A shorter file empties the rows below its last line, 29 rows kept.
    dir->writeBytes(QStringLiteral("DAT/") + name, "ab00000005,AB00000006\r\n");
    f.cmdLoadBlankInv_Click();
    EXPECT_EQ(g.rows(), 30);
    EXPECT_EQ(g.textMatrix(1, 0), "ab00000005");
    EXPECT_EQ(g.textMatrix(29, 0), "");
    EXPECT_EQ(inv::blankInvoiceCount(g), 2);
    EXPECT_TRUE(prompts.messages().isEmpty());
}

// A number pasted with a zero-width space or a byte-order mark is saved as it
// shows; one holding a character Big5 has no form for is said with its row and
// code, and the file stays.
TEST_P(InvoiceWindow, BlankGridFileLeavesOutWhatDrawsNothingAndNamesWhatBig5CannotCarry)
{
    fmQV0214 &f = fmQV0214::instance();
    const QString name = QStringLiteral("fgBlankInv信義店.txt");
    FlexGrid &g = f.fgBlankInv->grid();
    // A leading byte-order mark, a zero-width space and a word joiner draw nothing. Saving drops
    // them, so the file holds the plain number.
    g.setTextMatrix(1, 0, QStringLiteral("\uFEFFAB00000001"));
    g.setTextMatrix(1, 1, QStringLiteral("AB0000\u200B0009\u2060"));
    f.cmdSaveBlankInv_Click();
    const QByteArray saved = readDat(name);
    EXPECT_TRUE(saved.startsWith("AB00000001,AB00000009\r\n,\r\n")) << saved.left(40).toStdString();
    EXPECT_TRUE(prompts.messages().isEmpty());

    // A character with no Big5 form aborts the save. The file stays byte-equal to the last save,
    // and the one message names the row and the code point without the handler-error wording.
    g.setTextMatrix(2, 1, QStringLiteral("AB0000\U0001F3820009"));
    f.cmdSaveBlankInv_Click();
    EXPECT_EQ(readDat(name), saved);
    ASSERT_EQ(prompts.messages().size(), 1);
    const QString msg = prompts.messages().first().text;
    EXPECT_TRUE(msg.contains(QStringLiteral("第 2 列")) && msg.contains(QStringLiteral("U+1F382")) && !msg.contains(QStringLiteral("處理程序")))
        << msg.toStdString();
}

TEST_P(InvoiceWindow, StoreNamesThatLeaveTheFolderAreRefused)
{
    fmQV0214 &f = fmQV0214::instance();
    // Names holding a path step, a separator or a control character are refused by both save and
    // load, one message each. The checks after the loop show nothing was written outside or inside
    // DAT.
    for (const char *bad : {"../x", "a/b", "a\\b", "..", "x\ty"}) {
        gShop.gsStoreName = QString::fromUtf8(bad);
        prompts.clear();
        f.cmdSaveBlankInv_Click();
        f.cmdLoadBlankInv_Click();
        EXPECT_EQ(prompts.messages().size(), 2) << bad;
    }
    EXPECT_FALSE(QFile::exists(dir->file("x.txt")));
    EXPECT_EQ(QDir(dir->file("DAT")).entryList(QDir::Files).size(), 0);
    // An empty store name gives fgBlankInv.txt; a missing file is reported.
    gShop.gsStoreName.clear();
    prompts.clear();
    f.cmdLoadBlankInv_Click();
    EXPECT_EQ(prompts.messages().size(), 1);
    EXPECT_TRUE(errText().contains("fmQV0214_cmdLoadBlankInv_Click"));
    f.cmdSaveBlankInv_Click();
    EXPECT_TRUE(QFile::exists(datFile("fgBlankInv.txt")));
}

TEST_P(InvoiceWindow, LookupListsInvoicesByPrefixOrSaysNoneFound)
{
    qvtest::Inv a;
    // The chained assignments reuse one record. The second invoice is voided under the same
    // prefix, and the third has another prefix that the lookup must not return.
    a.invNo = "AB12000001", a.checkNo = "C1";
    addInvoice(a);
    a.invNo = "AB12000002", a.delMark = "X";
    addInvoice(a);
    a.invNo = "XY12000002";
    addInvoice(a);
    fmQV0214 &f = fmQV0214::instance();
    QStringList sql;
    // The recorder captures the text of every statement sent on the connection, so the tests can
    // count the queries and inspect them.
    gADO.gcnHQ.setRecorder([&sql](const QString &s, const QVariantList &) { sql << s; });

    DialogDriver drv;
    // The first dialog is the text keypad that takes the prefix. The second shows the matches: a
    // header row plus both AB12 invoices, the voided one marked in column 5.
    drv.next().type("txtDisp", "AB12").click("cmdEnter");
    drv.next().check([](QWidget *d) {
        EXPECT_EQ(d->windowTitle(), "發票資料");
        const FlexGrid &g = DialogDriver::find<FlexGridView>(d, "fgCode")->grid();
        EXPECT_EQ(g.rows(), 3);
        EXPECT_EQ(g.textMatrix(0, 5), "作廢記號");
        EXPECT_EQ(g.textMatrix(1, 1), "AB12000001");
        EXPECT_EQ(g.textMatrix(2, 5), "X");
        EXPECT_EQ(g.textMatrix(1, 8), "S01");
    }).closeBox();
    f.cmdQryInvNo_Click();
    // One query is sent, and it is exactly the one the shared builder makes for the prefix.
    ASSERT_EQ(sql.size(), 1);
    EXPECT_EQ(sql[0], inv::invoiceLookupSql("AB12"));

    sql.clear();
    // A single quote in the prefix is doubled inside the LIKE pattern. No row matches, so the
    // not-found dialog appears.
    drv.next().type("txtDisp", "A'B").click("cmdEnter");
    drv.next().check([](QWidget *d) {
        EXPECT_EQ(DialogDriver::find<QLabel>(d, "elaMsg")->text(), "找不到發票");
    }).click("cmdOK");
    f.cmdQryInvNo_Click();
    ASSERT_EQ(sql.size(), 1);
    EXPECT_TRUE(sql[0].contains("like 'A''B%'"));

    // Cancelled or empty: nothing asked of the database.
    sql.clear();
    // Entering nothing sends no query and raises no message.
    drv.next().click("cmdEnter");
    f.cmdQryInvNo_Click();
    EXPECT_TRUE(sql.isEmpty());
    EXPECT_TRUE(prompts.messages().isEmpty());
}

TEST_P(InvoiceWindow, ButtonsCheckTheirDatesBeforePrinting)
{
    fmQV0214 &f = fmQV0214::instance();
    f.txtDateB->setText("2026/11/05");
    f.txtDateE->setText("2026/11/01");
    // A reversed range and an empty business date are both told only in the status caption. No
    // message box appears.
    f.InvListDetail_Click();
    EXPECT_EQ(f.elaMsg->caption(), "結束日期比開始日期大, 請檢查");
    f.txtOpDate->clear();
    f.cmdPrint_Click();
    EXPECT_EQ(f.elaMsg->caption(), "請選擇營業日期");
    EXPECT_TRUE(prompts.messages().isEmpty());
}

// --- E-invoice buttons --------------------------------------------------------------

TEST_P(InvoiceWindow, EInvoiceSendWritesTheLogFileAndUploadsIt)
{
    // The local FTP server receives the upload. Its port comes from the stored setting, and
    // InvELogFTP lists the host, the user and the password separated by commas.
    qvtest::FtpTestServer server("invuser", "Inv-Secret9");
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    SaveSetting("QVSendVHQ", "FTP", "FtpPort", QString::number(server.port()));
    SetParamValue("InvELogStoreNo", "A01");
    SetParamValue("InvELogFTP", "127.0.0.1,invuser,Inv-Secret9");
    addLog("2024/03/05", "C1", "AB00000001", 1, "x");
    gShop.gvInvEPage = "Y";
    gShop.gsPOSID = "POS3";
    fmQV0214 &f = fmQV0214::instance();
    EXPECT_EQ(f.cmdInvELog->text(), "電子發票轉檔");

    // End before start: the status text only, the button stays enabled.
    f.txtDateB->setText("2024/03/31");
    f.txtDateE->setText("2024/03/01");
    f.cmdInvELog->click();
    EXPECT_EQ(f.elaMsg->caption(), "結束日期比開始日期大, 請檢查");
    EXPECT_TRUE(prompts.messages().isEmpty());
    EXPECT_TRUE(f.cmdInvELog->isEnabled());

    // The missing POS number is typed on the letter keypad while the button is disabled.
    f.txtDateB->setText("2024/03/01");
    f.txtDateE->setText("2024/03/31");
    const QString chosen = dir->file("DAT/eInvoice_000123_240301.A01");
    // The queued OK answers the notice that the POS number is missing. The queued text answers the
    // save-file request that follows the keypad.
    prompts.answerButton(vbOK); // the notice that the POS number is missing
    prompts.answerText(chosen);
    DialogDriver drv;
    // The keypad opens while the transfer button is disabled. It is enabled again once the run
    // ends.
    drv.next().check([&f](QWidget *d) {
        EXPECT_EQ(d->windowTitle(), "英文數字輸入視窗");
        EXPECT_FALSE(f.cmdInvELog->isEnabled());
    }).type("txtDisp", "00012").click("cmdEnter");
    f.cmdInvELog->click();
    EXPECT_EQ(drv.done(), 1);
    EXPECT_TRUE(f.cmdInvELog->isEnabled());
    QString pos;
    // The typed POS number is stored as the InvELogPosNo parameter for later runs.
    readParam("InvELogPosNo", pos);
    EXPECT_EQ(pos, "00012");
    QString proposed;
    for (const PromptRequest &r : prompts.asked)
        if (r.kind == PromptRequest::SaveFile)
            proposed = r.value;
    EXPECT_TRUE(proposed.endsWith("DAT/eInvoice_000123_240301.A01")) << proposed.toStdString();
    const QStringList said = messageTexts();
    // Three messages appear in order: the missing-parameter notice, the transfer done, and the
    // upload result naming the file and the host.
    ASSERT_EQ(said.size(), 3);
    EXPECT_TRUE(said[0].contains("InvELogPosNo"));
    EXPECT_EQ(said.mid(1), QStringList({"發票電子檔轉檔完成!!", "發票檔eInvoice_000123_240301.A01上傳127.0.0.1成功"}));
    // Each log line becomes one fixed-width record. It holds the store number, the log date, the
    // POS number, the padded check and invoice numbers, the two-digit list number and the text,
    // ending in CRLF.
    EXPECT_EQ(dir->readBytes("DAT/eInvoice_000123_240301.A01"),
              "A012024/03/0500012 C1                  AB00000001        01x\r\n");
    QFile sent(server.home() + "/eInvoice_000123_240301.A01");
    ASSERT_TRUE(sent.open(QIODevice::ReadOnly));
    EXPECT_EQ(sent.readAll(), dir->readBytes("DAT/eInvoice_000123_240301.A01"));

    // A date box that holds no date is an error of the handler.
    prompts.clear();
    // A start box holding no date is reported as an error of the click handler, and the button is
    // still enabled afterwards.
    f.txtDateB->setText("abc");
    f.cmdInvELog_Click();
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_TRUE(prompts.messages()[0].text.contains("fmQV0214_cmdInvELog_Click"));
    EXPECT_TRUE(f.cmdInvELog->isEnabled());
}

// While the file is sent, the window takes no click but its 結束; the
// program's end stops the upload, and nothing about it is shown.
TEST_P(InvoiceWindow, WhileTheFileIsSentOnlyTheExitTakesClicks)
{
    // The destructor resets the program-end state even when an assertion leaves the test early.
    struct Reset {
        ~Reset() { ProgramEnd::resetForTests(); }
    } reset;
    // This server accepts the connection but never replies, so the upload stays pending until the
    // program's end stops it.
    QTcpServer mute; // takes the connection, never answers
    ASSERT_TRUE(mute.listen(QHostAddress::LocalHost));
    SaveSetting("QVSendVHQ", "FTP", "FtpPort", QString::number(mute.serverPort()));
    SetParamValue("InvELogStoreNo", "A01");
    SetParamValue("InvELogPosNo", "00012");
    SetParamValue("InvELogFTP", "127.0.0.1,invuser,Inv-Secret9");
    addLog("2024/03/05", "C1", "AB00000001", 1, "x");
    gShop.gvInvEPage = "Y";
    fmQV0214 &f = fmQV0214::instance();
    f.txtDateB->setText("2024/03/01");
    f.txtDateE->setText("2024/03/31");
    const QString chosen = datFile("eInvoice_000123_240301.A01");
    prompts.answerText(chosen);
    QList<QPushButton *> enabledBefore;
    for (QPushButton *b : f.findChildren<QPushButton *>())
        if (b->isEnabled())
            enabledBefore << b;
    ASSERT_TRUE(enabledBefore.contains(f.cmdInvELog));

    QStringList takingClicks;
    bool sawTheUpload = false;
    // The timer fires inside the event loop that the upload keeps running. It records which
    // buttons take clicks and then begins the program's end.
    QTimer::singleShot(500, &f, [&] {
        sawTheUpload = true;
        for (QPushButton *b : f.findChildren<QPushButton *>())
            if (b->isEnabled())
                takingClicks << b->objectName();
        ProgramEnd::begin();
    });
    f.cmdInvELog->click();
    // Only the exit button may be enabled during the upload. Only the transfer message appears,
    // with no upload result. The written file is complete, and every button enabled before is
    // enabled again.
    EXPECT_TRUE(sawTheUpload) << "the window took no event while the file was sent";
    EXPECT_EQ(takingClicks, QStringList({"cmdExit"}));
    EXPECT_EQ(messageTexts(), QStringList({"發票電子檔轉檔完成!!"}));
    EXPECT_EQ(readDat("eInvoice_000123_240301.A01"), "A012024/03/0500012 C1                  AB00000001        01x\r\n");
    for (QPushButton *b : enabledBefore)
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
}

TEST_P(InvoiceWindow, EInvoiceVoidModeWritesTheVoidFiles)
{
    gShop.gvInvEOption = "Y";
    const QString base = dir->file("einv");
    // The backup folder comes from this setting, and the void files go into its Void subfolder.
    SaveSetting("QV3", "IP", "InvE_Dir", base);
    addVoided("AB12345678", "2024/03/05 00:00:00", "2024/03/06 13:45:10");
    fmQV0214 &f = fmQV0214::instance();
    EXPECT_EQ(f.cmdInvELog->text(), "重轉電子發票作廢檔");
    f.txtDateB->setText("2024/03/01");
    f.txtDateE->setText("2024/03/31");

    // No backup folder: its message, nothing written.
    f.cmdInvELog->click();
    EXPECT_EQ(messageTexts(), QStringList({"電子發票備份路徑不存在"}));
    EXPECT_TRUE(f.cmdInvELog->isEnabled());

    ASSERT_TRUE(QDir().mkpath(base + "/Void"));
    prompts.clear();
    f.cmdInvELog->click();
    EXPECT_TRUE(prompts.messages().isEmpty());
    // One voided invoice is in range, so the caption counts 1. The file is named after the invoice
    // number and holds the business date, the update date, the update time and a trailing comma.
    EXPECT_EQ(f.elaMsg->caption(), "產生作廢發票共1筆");
    EXPECT_EQ(dir->readBytes("einv/Void/AB12345678.txt"), "2024/03/05,2024/03/06,13:45:10,\r\n");
    EXPECT_TRUE(f.cmdInvELog->isEnabled());
}

TEST_P(InvoiceWindow, TestFileButtonWritesTheSelectedRowsFile)
{
    SetParamValue("InvELogStoreNo", "A01");
    SetParamValue("InvELogPosNo", "00012");
    addLog("2024/03/05", "C1", "AB00000001", 1, "x");
    gShop.gvInvEPage = "Y";
    QFile list(dir->file("prog/InvELogTest.txt"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write(Big5::encode("開始日期,結束日期,存檔名稱\r\n2024/03/01,2024/03/15,T1.txt\r\n"));
    list.close();
    fmQV0214 &f = fmQV0214::instance();
    auto *button = f.findChild<QPushButton *>("cmdGenELogFile");
    ASSERT_TRUE(button);
    ASSERT_EQ(f.fgTestFile->grid().rows(), 2);

    // No row chosen yet.
    button->click();
    EXPECT_EQ(messageTexts(), QStringList({"請先選擇設定條件"}));
    EXPECT_TRUE(button->isEnabled());

    prompts.clear();
    // Choosing row 1 uses that row's date range and file name. The log line falls inside the
    // range, so T1.txt receives its record.
    f.fgTestFile->grid().setRow(1);
    button->click();
    EXPECT_EQ(messageTexts(), QStringList({"發票電子檔轉檔完成!!"}));
    EXPECT_EQ(readDat("T1.txt"), "A012024/03/0500012 C1                  AB00000001        01x\r\n");
    EXPECT_TRUE(button->isEnabled());
}

TEST_P(InvoiceWindow, CheckListPreviewPrintsOnTheBillPrinter)
{
    PrinterSet set;
    set.names = {"A4 Office", "Bill 80"};
    set.defaultName = "A4 Office";
    // Only the bill printer gets roll paper. The print sink below records each job's device and
    // page count instead of printing.
    set.paper["Bill 80"] = QPageSize(QSizeF(80, 297), QPageSize::Millimeter, "Roll 80");
    PrinterCatalog::setOverride(set);
    QStringList jobs;
    PrintDoc::setPrintSink([&jobs](const PrintDoc &doc, const QString &device, int, int) {
        jobs << device + ":" + QString::number(doc.pageCount());
        return true;
    });
    addVoided("AB00000001", "2024/03/05 00:00:00", "2024/03/05 10:00:00");
    addLog("2024/03/05 00:00:00", "C1", "AB00000001", 1, "a");
    gShop.gvInvEPage = "Y";
    fmQV0214 &f = fmQV0214::instance();

    // No business date: the status text only.
    f.txtOpDate->clear();
    f.cmdInvELogRpt->click();
    EXPECT_EQ(f.elaMsg->caption(), "請選擇營業日期");
    EXPECT_TRUE(prompts.messages().isEmpty());

    // No bill printer: the message, no preview.
    f.txtOpDate->setText("2024/03/05");
    f.cmdInvELogRpt->click();
    // No bill printer is set, so the message appears and the wait cursor is removed again.
    EXPECT_EQ(messageTexts(), QStringList({"帳單印表機未安裝:"}));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    prompts.clear();
    // Naming the bill printer in the KP settings lets the preview open, with the normal cursor
    // shown while it is up.
    SaveSetting("QV3", "KP", "CPrinter", "Bill 80");
    DialogDriver drv;
    drv.next().check([](QWidget *d) {
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        auto *preview = qobject_cast<PreviewWindow *>(d);
        ASSERT_TRUE(preview);
        const QString dump = preview->vsp().dump();
        EXPECT_TRUE(dump.contains("信義店"));
        EXPECT_TRUE(dump.contains("AB00000001"));
    }).click("cmdPrint").closeBox();
    f.cmdInvELogRpt->click();
    EXPECT_EQ(drv.done(), 1);
    // Printing from the preview sends one page to the bill printer.
    EXPECT_EQ(jobs, QStringList({"Bill 80:1"}));
    EXPECT_TRUE(prompts.messages().isEmpty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    PrintDoc::setPrintSink({});
    PrinterCatalog::setOverride(std::nullopt);
}

// The monthly declaration file through the real dialogs: two tracks, the pick
// list and the keypad, buttons disabled while it runs, the grid's blank range.
TEST_P(InvoiceWindow, MonthDeclarationFileWithTwoTracksThroughTheDialogs)
{
    SetParamValue("InvTaxNo", "331245678");
    SetParamValue("TaxNo", "12345678");
    // Each added invoice has the same dates, month and check. Only its number, buyer tax number
    // and amount vary; the CD invoice is in another track.
    auto add = [](const QString &no, const QString &bno, int amt) {
        gADO.gcnHQ.execute("INSERT INTO INVOICE (OPDate, InvDate, InvMonth, InvNo, BNo, CheckNo, InvAmt, DelMark) VALUES ("
                           + QuotDate("2026/11/03") + ", " + QuotDate("2026/11/03") + ", '11', " + QuotStr(no) + ", "
                           + QuotStr(bno) + ", 'C', " + QString::number(amt) + ", '')");
    };
    add("AB00000001", "12345678", 105);
    add("AB00000002", "", 100);
    add("CD00000001", "", 50);
    fmQV0214 &f = fmQV0214::instance();
    f.txtDateB->setText("2026/11/01");
    f.txtDateE->setText("2026/11/30");
    // The blank range AB00000010 to 12 adds three blank numbers to the AB track.
    f.fgBlankInv->grid().setTextMatrix(1, 0, "AB00000010");
    f.fgBlankInv->grid().setTextMatrix(1, 1, "AB00000012");
    const QString out = datFile("decl.txt");
    prompts.answerText(out);
    DialogDriver drv;
    // The pick list shows one row per track with its invoice count. AB has 2, and row 1 is picked.
    drv.next().check([](QWidget *d) {
        EXPECT_EQ(d->windowTitle(), "請選擇要轉檔的發票字軌");
        const FlexGrid &g = DialogDriver::find<FlexGridView>(d, "fgCode")->grid();
        ASSERT_EQ(g.rows(), 3);
        EXPECT_EQ(g.textMatrix(0, 0), "轉檔字軌");
        EXPECT_EQ(g.textMatrix(0, 1), "發票張數");
        EXPECT_EQ(g.textMatrix(1, 0), "AB");
        EXPECT_EQ(g.textMatrix(1, 1), "2");
    }).clickCell("fgCode", 1, 0).click("cmdOK");
    drv.next().check([](QWidget *d) { EXPECT_EQ(d->windowTitle(), "請輸入發票型別(31/32/35)"); })
        .type("txtDisp", "31").click("cmdEnter");
    // The summary total is 205, from 105 plus 100. The record count is 5, from two invoices plus
    // three blanks. While it shows, the buttons are disabled and the wait cursor is set.
    drv.next().check([&f](QWidget *d) {
        EXPECT_EQ(d->windowTitle(), "訊息視窗");
        EXPECT_EQ(DialogDriver::find<QLabel>(d, "elaMsg")->text(), "合計發票金額:205\r\n轉出發票記錄:5筆\r\n轉出空白發票:3筆\r\n");
        EXPECT_FALSE(f.cmdMonthTXT->isEnabled());
        EXPECT_FALSE(f.cmdExit->isEnabled());
        EXPECT_NE(QApplication::overrideCursor(), nullptr);
    }).click("cmdOK");
    f.cmdMonthTXT->click();
    EXPECT_EQ(drv.done(), 3);
    EXPECT_TRUE(f.cmdMonthTXT->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    const QByteArray file = readDat("decl.txt");
    const QList<QByteArray> recs = file.split('\n');
    // The file ends with a newline, so splitting gives the five records plus an empty tail.
    ASSERT_EQ(recs.size(), 6) << file.toStdString();
    EXPECT_EQ(recs[0].left(2), "31");
    EXPECT_EQ(recs[0].mid(39, 10), "AB00000001");
    EXPECT_EQ(recs[0].mid(49, 12), "000000000100"); // 105 with a buyer under 31: sales 100, tax 5
    EXPECT_EQ(recs[0].mid(62, 10), "0000000005");
    // The last record is the blank range's end number, and column 61 carries the D mark.
    EXPECT_EQ(recs[4].mid(39, 10), "AB00000012");
    EXPECT_EQ(recs[4].mid(61, 1), "D");
    EXPECT_FALSE(file.contains("CD00000001"));

    // A date box without a date is a run-time error of the button; reversed dates are told.
    f.txtDateB->setText("2026/13/01");
    f.cmdMonthTXT->click();
    EXPECT_TRUE(errText().contains("fmQV0214_cmdMonthTXT_Click"));
    f.cmdMonthFile->click();
    EXPECT_TRUE(errText().contains("fmQV0214_cmdMonthFile_Click"));
    f.txtDateB->setText("2026/12/01");
    f.cmdMonthTXT->click();
    EXPECT_EQ(f.elaMsg->caption(), "結束日期比開始日期大, 請檢查");
    EXPECT_EQ(readDat("decl.txt"), file);
}

// Each remaining button reaches its file: the export by WriteInvoice through the
// calendar, the hidden fee day list into fglist.
TEST_P(InvoiceWindow, ExportAndFeeDayButtonsReachTheirFiles)
{
    fmQV0214 &f = fmQV0214::instance();
    f.txtDateB->setText("2026/09/01");
    f.txtDateE->setText("2026/09/30");
    const QDate first(2026, 9, 1);
    // dayOfWeek runs from Monday 1 to Sunday 7, and %7 turns it into a Sunday-first column. A
    // Tuesday start gives cell 2+29=31, which is grid row 1+31/7=5 and column 31%7=3.
    const int cell = first.dayOfWeek() % 7 + 29; // the 30th, proposed as the voucher date
    DialogDriver drv;
    drv.next().check([](QWidget *d) { EXPECT_EQ(DialogDriver::find<QLabel>(d, "lblDate")->text(), "2026/09/30"); })
        .clickCell("fgCal", 1 + cell / 7, cell % 7);
    f.cmdMonthFile->click();
    // No invoices fall in the range, so the export fails in the caption without asking for a file.
    EXPECT_EQ(f.elaMsg->caption(), "發票檔案轉出失敗"); // no invoices: nothing asked
    EXPECT_TRUE(prompts.messages().isEmpty());
    // Setting the field directly makes the next press refuse the format. done() then counts both
    // the calendar dialog and the error dialog.
    f.fvWriteInvoice = "XYZ";
    drv.next().check([](QWidget *d) {
        EXPECT_EQ(DialogDriver::find<QLabel>(d, "elaMsg")->text(), "作業參數(WriteInvoice)設定錯誤\r\n目前只支援TUVA(青嶺)檔案格式");
    }).click("cmdOK");
    f.cmdMonthFile->click();
    EXPECT_EQ(drv.done(), 2);

    qvtest::Inv a;
    a.invNo = "FF00000001", a.checkNo = "K1", a.amt = 1050;
    addInvoice(a);
    // The button is hidden, but click() still runs its handler.
    EXPECT_TRUE(f.cmdKTVSaveCSV->isHidden());
    f.txtOpDate->setText("2026/11/05");
    prompts.answerText(dir->file("fee.xls"));
    f.cmdKTVSaveCSV->click();
    const FlexGrid &g = f.fglist->grid();
    EXPECT_EQ(g.cols(), 10);
    EXPECT_EQ(g.fixedRows(), 1);
    ASSERT_EQ(g.rows(), 2);
    EXPECT_EQ(g.textMatrix(0, 0), "發票號碼");
    EXPECT_EQ(g.textMatrix(1, 0), "FF00000001");
    // Column 3 of the row for the 1050 invoice shows 1,000 with a thousands separator.
    EXPECT_EQ(g.textMatrix(1, 3), "1,000");
    // The chosen file starts with the tab-separated header in Big5, and the last message tells
    // where it was saved.
    EXPECT_TRUE(dir->readBytes("fee.xls").startsWith(Big5::encode(QStringLiteral("發票號碼\t"))));
    ASSERT_FALSE(prompts.messages().isEmpty());
    EXPECT_TRUE(prompts.messages().last().text.startsWith("存入.csv - EXCEL資料檔: "));
}

// The suite runs once per listed backend. Here only SQLite is listed, and the parameter name
// labels each run.
INSTANTIATE_TEST_SUITE_P(SQLite, InvoiceWindow, ::testing::Values(qvtest::Backend::SQLite), qvtest::backendParamName);
