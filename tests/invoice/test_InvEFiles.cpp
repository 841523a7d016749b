// E-invoice files: the log file and its name, the settings asked on the
// keypad, the upload of the log file, void files and the test file.

#include "core/DbFixture.h"
#include "core/basADODB.h"
#include "core/basBase.h"
#include "core/basWinInet.h"
#include "invoice/InvECheckList.h"
#include "invoice/InvELog.h"
#include "invoice/InvELogUpload.h"
#include "invoice/InvETestFile.h"
#include "invoice/InvEVoid.h"
#include "platform/Big5.h"
#include "platform/FlexGrid.h"
#include "platform/PrintDoc.h"
#include "platform/PrinterCatalog.h"
#include "platform/ProgramInfo.h"
#include "platform/UserSettings.h"
#include "support/FileText.h"
#include "support/FtpTestServer.h"
#include "support/PrintGolden.h"
#include "support/ScriptedPrompt.h"
#include "support/TestFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::inv;
using qvtest::Backend;

namespace {

const QString kPassword = QStringLiteral("Inv-Secret9");

// Reduces the prompt's recorded messages to their texts in order, so a test can compare the whole
// sequence of boxes it saw with one QStringList.
QStringList messageTexts(const qvtest::ScriptedPrompt &p)
{
    QStringList out;
    for (const auto &m : p.messages())
        out << m.text;
    return out;
}

// Yields the marker "<missing>" when the file cannot be opened, so a file that was never written
// fails an equality check instead of matching an empty expected value.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

// --- Plain rules --------------------------------------------------------------

TEST(InvELogName, HalfMonthCodeAndFileName)
{
    // Each case is a begin/end period and the half-month code expected for it; 10th–15th gives
    // "01" while 10th–16th gives "02", so the cases pin the 15th/16th edge, and the last case runs
    // into the next month.
    struct Case {
        QDate b, e;
        const char *code;
    } cases[] = {
        {{2024, 3, 16}, {2024, 3, 31}, "02"},
        {{2024, 3, 1}, {2024, 3, 31}, "01"},
        {{2024, 3, 10}, {2024, 3, 12}, "01"},
        {{2024, 3, 10}, {2024, 3, 15}, "01"},
        {{2024, 3, 10}, {2024, 3, 16}, "02"},
        {{2024, 12, 20}, {2025, 1, 10}, "01"}, // ends on the 10th of the next month
    };
    for (const Case &c : cases)
        EXPECT_EQ(InvELog::halfMonthCode(c.b, c.e), c.code) << c.b.toString().toStdString();
    const InvELogIds ids{"A01", "00012"};
    // Worked example: store "A01", POS "00012" and terminal "POS3" over March 1–31 give
    // "eInvoice_" + "00012" + "3" + "_2403" + "01" + ".A01"; the extension is the store number,
    // and in both calls the character after the POS number is the terminal argument's last
    // character.
    EXPECT_EQ(InvELog::fileName(ids, "POS3", {2024, 3, 1}, {2024, 3, 31}), "eInvoice_000123_240301.A01");
    EXPECT_EQ(InvELog::fileName(ids, "07", {2024, 3, 16}, {2024, 3, 31}), "eInvoice_000127_240302.A01");
}

TEST(InvELogName, TestFileMustBeABareName)
{
    // Accepted names include non-ASCII text and a dot inside the name; refused ones cover empty,
    // parent references, either separator, a drive letter, an absolute path and control
    // characters.
    for (const char *good : {"InvTest01.txt", "eInvoice_000123_240301.A01", "測試.txt", "a.b"})
        EXPECT_TRUE(InvELog::isBareFileName(QString::fromUtf8(good))) << good;
    for (const char *bad : {"", "../x.txt", "..", "sub/x.txt", "C:\\x.txt", "/etc/passwd", "x\ty", "x\ny"})
        EXPECT_FALSE(InvELog::isBareFileName(QString::fromUtf8(bad))) << bad;
}

TEST(InvELogName, CleaningStatementsFollowTheDatabaseKind)
{
    // SQLite spells the character function char and PostgreSQL chr; each list strips LF first,
    // then CR, from every LineText row with no WHERE clause.
    EXPECT_EQ(InvELog::cleanStatements(DbKind::SQLite),
              QStringList({" update InvELog set LineText = REPLACE(LineText, char(10) , '') ",
                           " update InvELog set LineText = REPLACE(LineText, char(13) , '') "}));
    EXPECT_EQ(InvELog::cleanStatements(DbKind::PostgreSQL),
              QStringList({" update InvELog set LineText = REPLACE(LineText, chr(10) , '') ",
                           " update InvELog set LineText = REPLACE(LineText, chr(13) , '') "}));
}

TEST(InvEVoidRules, InvoiceNumbersPathsAndLine)
{
    // Only ASCII letters and digits pass, in any case and at any length shown here, because the
    // number becomes a file name under the Void folder.
    for (const char *good : {"AB12345678", "ab1", "Z9"})
        EXPECT_TRUE(InvEVoid::isSafeInvNo(good)) << good;
    // Refused: empty, path parts, a space, a hyphen, full-width letters and a trailing newline.
    for (const char *bad : {"", "../x", "AB 1234", "AB-1234", "AB/1", "ＡＢ12", "AB12\n"})
        EXPECT_FALSE(InvEVoid::isSafeInvNo(QString::fromUtf8(bad))) << bad;
    // The Void file path is the base folder, then "Void", then the invoice number plus ".txt",
    // whether or not the base ends in a slash.
    EXPECT_EQ(InvEVoid::filePath("/data/einv", "AB12345678"), "/data/einv/Void/AB12345678.txt");
    EXPECT_EQ(InvEVoid::filePath("/data/einv/", "AB12345678"), "/data/einv/Void/AB12345678.txt");
    // The line holds the opening date, the update date, the update time and the buyer number,
    // comma separated; an empty buyer number leaves a trailing comma.
    EXPECT_EQ(InvEVoid::line(QDateTime(QDate(2024, 3, 5), QTime()), QDateTime(QDate(2024, 3, 6), QTime(21, 4, 9)), ""),
              "2024/03/05,2024/03/06,21:04:09,");
}

TEST(InvETestPeriod, DatesAreCheckedBeforeTheirOrder)
{
    qvtest::TestFolder dir;
    // Format is checked before order: "abc"/"xyz" gets the format message, not the order one, and
    // 2024/02/30 is a format error even though its order is never compared; single-digit months
    // and days and equal dates pass.
    struct Case {
        const char *b, *e, *msg;
        QDate db, de;
    } cases[] = {
        {"2024/03/10", "2024/03/01", "結束日期比開始日期大, 請檢查", {}, {}},
        {"2024/3/5", "2024/03/10", "", {2024, 3, 5}, {2024, 3, 10}},
        {"2024/03/01", "2024/03/01", "", {2024, 3, 1}, {2024, 3, 1}},
        {"abc", "xyz", "日期格式錯誤, 請檢查", {}, {}},
        {"2024/03/01", "2024/02/30", "日期格式錯誤, 請檢查", {}, {}},
        {"", "2024/03/01", "日期格式錯誤, 請檢查", {}, {}},
    };
    for (const Case &c : cases) {
        QDate b, e;
        EXPECT_EQ(InvETestFile::checkPeriod(c.b, c.e, b, e), QString::fromUtf8(c.msg)) << c.b << " " << c.e;
        // The parsed dates are compared only when no message came back, since the test does not
        // rely on the outputs after an error.
        if (!*c.msg) {
            EXPECT_EQ(b, c.db);
            EXPECT_EQ(e, c.de);
        }
    }
}

TEST(InvELogFtp, ExactlyThreeItemsUntrimmed)
{
    QStringList items;
    // Exactly three comma-separated items, kept as typed: the password's leading space survives.
    EXPECT_TRUE(splitInvELogFtp("127.0.0.1,inv, pw", items));
    EXPECT_EQ(items, QStringList({"127.0.0.1", "inv", " pw"}));
    // Two or four items are both refused.
    EXPECT_FALSE(splitInvELogFtp("127.0.0.1,inv", items));
    EXPECT_FALSE(splitInvELogFtp("127.0.0.1,inv,p,w", items));
    // A success message names the file and host; a failure adds CRLF and then the reason.
    EXPECT_EQ(uploadMessage("eInvoice_000123_240301.A01", "10.1.1.5", true, {}), "發票檔eInvoice_000123_240301.A01上傳10.1.1.5成功");
    EXPECT_EQ(uploadMessage("E.A01", "h", false, "無法登入FTP"), "發票檔E.A01上傳h失敗\r\n無法登入FTP");
}

// --- On the shared database ---------------------------------------------------------

namespace {

// Runs against each backend given at INSTANTIATE_TEST_SUITE_P; every test gets its own test
// folder, program folder and settings file, and a scripted prompt that records each box and
// question.
class InvEDb : public qvtest::HQTest {
protected:
    void SetUp() override
    {
        HQTest::SetUp();
        // When the base SetUp skipped this backend or failed fatally, return before pointing the
        // program and settings at folders that may not exist.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The program one folder down, so the DAT folder stays inside the test folder.
        QDir().mkpath(dir->file("bin"));
        ProgramInfo::setOverride(dir->file("bin"), QStringLiteral("QV71SQ"));
        // Settings reads and writes in these tests go to this file; TearDown clears the path
        // again.
        UserSettings::setFilePath(dir->file("registry.ini"));
    }
    void TearDown() override
    {
        UserSettings::setFilePath({});
        HQTest::TearDown();
    }
    // An ASSERT in a void helper returns from the helper only, so a failed write is reported but
    // the calling test keeps running.
    void setParam(const QString &id, const QString &value) { ASSERT_TRUE(SetParamValue(id, value)); }
    QString param(const QString &id)
    {
        // The marker stays when readParam finds nothing, so an absent parameter is told apart from
        // one stored empty.
        QString v = "<none>";
        readParam(id, v);
        return v;
    }
    // QVariant arguments let a test store NULL (QVariant()) in a column, as the buyer number at
    // the first log test does.
    void addLog(const QString &logDate, const QVariant &checkNo, const QVariant &invNo, const QVariant &bNo,
                const QVariant &listNo, const QVariant &text)
    {
        gADO.gcnHQ.execute("INSERT INTO InvELog (LogDate, CheckNo, InvNo, BNo, ListNo, LineText) VALUES (?,?,?,?,?,?)",
                           {logDate, checkNo, invNo, bNo, listNo, text});
    }
    // The buyer number defaults to NULL.
    void addInvoice(const QString &invNo, const QString &opDate, const QVariant &updDate, const QString &delMark,
                    const QVariant &bNo = QVariant())
    {
        gADO.gcnHQ.execute("INSERT INTO INVOICE (InvNo, OPDate, UpdDate, DelMark, BNo) VALUES (?,?,?,?,?)",
                           {invNo, opDate, updDate, delMark, bNo});
    }
    QString dat(const QString &name) const { return DatFolder() + '/' + name; }
    // The keypad answers queued; every opening is counted.
    KeypadAsk keypad(QStringList answers)
    {
        // mutable lets this lambda's own copy of the answers shrink across calls; each call counts
        // one opening, then either hands out the next answer or returns false with the text
        // untouched once the queue is empty.
        return [this, answers](QString &text) mutable {
            ++keypadOpened;
            if (answers.isEmpty())
                return false;
            text = answers.takeFirst();
            return true;
        };
    }
    // Tests reset this count before each call they measure.
    int keypadOpened = 0;
    qvtest::ScriptedPrompt prompt;
};

} // namespace

TEST_P(InvEDb, LogLinesAreByteExactAndTheTableIsCleaned)
{
    setParam("InvELogStoreNo", "A01");
    setParam("InvELogPosNo", "00012");
    // In Big5 the 11 characters take 22 bytes; the expected line keeps only the first 10
    // characters (20 bytes), the same width "C1" fills with 18 spaces.
    const QString longCheck = QStringLiteral("帳單編號一二三四五六七"); // 11 characters, 22 bytes
    addLog("2024/03/02 00:00:00", "C0002", "AB00000002", "12345678", 1, "second day");
    addLog("2024/03/01 00:00:00", longCheck, "AB00000001", QVariant(), 3, "品名\r\n可樂 x1\n");
    addLog("2024/03/01 00:00:00", "C1", "AB00000001", "", 123, "total");
    addLog("2024/04/01 00:00:00", "C9", "AB00000009", "", 1, "next month\n");

    QStringList statements;
    // Records every SQL statement run on the HQ connection during the one call; the recorder is
    // removed right after so the checks below are not recorded.
    gADO.gcnHQ.setRecorder([&](const QString &sql, const QVariantList &) { statements << sql; });
    const QString path = InvELog::PrintInvElogTXT({2024, 3, 1}, {2024, 3, 31}, "InvTest01.txt", "POS3", keypad({}));
    gADO.gcnHQ.setRecorder({});

    EXPECT_EQ(path, dat("InvTest01.txt"));
    // Store and POS numbers are already stored, so no keypad opens.
    EXPECT_EQ(keypadOpened, 0);
    EXPECT_EQ(messageTexts(prompt), QStringList({"發票電子檔轉檔完成!!"}));
    QByteArray want;
    // Column order traced from the rows: store, date, POS number, a space, the bill number padded
    // to 20 bytes, the invoice number, the buyer number (8 spaces when NULL or empty), the line
    // number as two characters, then the text with CR and LF removed.
    want += Big5::encode("A012024/03/0100012 " + QStringLiteral("帳單編號一二三四五六") + "AB00000001" + "        " + "03" +
                         QStringLiteral("品名可樂 x1")) + "\r\n";
    // ListNo 123 comes out as "12", and the empty buyer number is padded just like the NULL one.
    want += "A012024/03/0100012 C1                  AB00000001        12total\r\n";
    // The 2 March row was inserted first yet comes last, so rows are ordered by date; the April
    // row is outside the period and absent.
    want += "A012024/03/0200012 C0002               AB0000000212345678" "01second day\r\n";
    EXPECT_EQ(readFile(path), want);

    // The cleaning statements for the connection's own kind must appear back to back, LF then CR,
    // among the statements the call ran.
    const QStringList clean = InvELog::cleanStatements(gADO.gcnHQ.kind());
    ASSERT_GE(statements.size(), 2);
    EXPECT_EQ(statements.mid(statements.indexOf(clean[0]), 2), clean);
    // All rows are cleaned, the next month's too.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM InvELog WHERE LineText LIKE '%' || " +
                     QString(isPg() ? "chr" : "char") + "(10) || '%' OR LineText LIKE '%' || " +
                     QString(isPg() ? "chr" : "char") + "(13) || '%'"),
              "0");
}

// With no rows in the period, no file is created and an empty path is returned; with a row Big5
// cannot encode, the file already there is kept byte for byte.
TEST_P(InvEDb, NoRowsNoFileAndAFailedWriteKeepsTheOldFile)
{
    setParam("InvELogStoreNo", "A01");
    setParam("InvELogPosNo", "00012");
    // Removed first so the absence check proves the empty run created nothing.
    QFile::remove(dat("T.txt"));
    EXPECT_EQ(InvELog::PrintInvElogTXT({2024, 5, 1}, {2024, 5, 31}, "T.txt", "1", keypad({})), "");
    EXPECT_EQ(messageTexts(prompt), QStringList({"指定期間內無交易資料,請檢查!"}));
    EXPECT_FALSE(QFile::exists(dat("T.txt")));

    // A character without a Big5 form stops the file; the good one stays.
    QFile good(dat("T.txt"));
    ASSERT_TRUE(good.open(QIODevice::WriteOnly));
    good.write("good file\r\n");
    good.close();
    addLog("2024/05/02", "C1", "AB00000001", "", 1, "ok line");
    addLog("2024/05/03", "C2", "AB00000002", "", 1, QStringLiteral("emoji \U0001F600"));
    // Cleared so the size check counts only the second call's box.
    prompt.clear();
    EXPECT_EQ(InvELog::PrintInvElogTXT({2024, 5, 1}, {2024, 5, 31}, "T.txt", "1", keypad({})), "");
    EXPECT_EQ(readFile(dat("T.txt")), "good file\r\n");
    // Only T.txt in the DAT folder shows no partial or temporary file was left beside it.
    EXPECT_EQ(QDir(DatFolder()).entryList(QDir::Files), QStringList({"T.txt"})); // no temporary file left
    ASSERT_EQ(prompt.messages().size(), 1);
    // The error text names the routine that failed.
    EXPECT_TRUE(errText().contains("fmQV0214_PrintInvElogTXT"));
}

TEST_P(InvEDb, TestFileNameWithAPathIsRefusedAndTheSaveDialogProposesTheName)
{
    setParam("InvELogStoreNo", "A01");
    setParam("InvELogPosNo", "00012");
    addLog("2024/03/02", "C1", "AB00000001", "", 1, "x");
    // A name with a path is refused before any writing; the box quotes the name, and nothing
    // appears one folder up.
    EXPECT_EQ(InvELog::PrintInvElogTXT({2024, 3, 1}, {2024, 3, 31}, "../x.txt", "1", keypad({})), "");
    ASSERT_EQ(prompt.messages().size(), 1);
    EXPECT_TRUE(prompt.messages()[0].text.contains("../x.txt"));
    EXPECT_FALSE(QFile::exists(dir->file("x.txt")));

    prompt.clear();
    // An empty name opens a save dialog; with no scripted answer the dialog counts as cancelled
    // and the call returns an empty path.
    EXPECT_EQ(InvELog::PrintInvElogTXT({2024, 3, 16}, {2024, 3, 31}, "", "POS3", keypad({})), ""); // cancelled
    ASSERT_EQ(prompt.asked.size(), 1);
    EXPECT_EQ(prompt.asked[0].kind, PromptRequest::SaveFile);
    // The proposed name lies in the DAT folder and is built as at fileName: 16–31 March gives
    // half-month code "02".
    EXPECT_EQ(prompt.asked[0].value, dat("eInvoice_000123_240302.A01"));

    prompt.clear();
    // A scripted answer to the save dialog becomes the output path, even outside the DAT folder.
    prompt.answerText(dir->file("chosen.A01"));
    EXPECT_EQ(InvELog::PrintInvElogTXT({2024, 3, 1}, {2024, 3, 31}, "", "POS3", keypad({})), dir->file("chosen.A01"));
    EXPECT_EQ(readFile(dir->file("chosen.A01")), "A012024/03/0200012 C1                  AB00000001        01x\r\n");
}

TEST_P(InvEDb, KeypadAnswersForStoreAndPosNumbers)
{
    // These are the exact box texts the cases expect, in order.
    const QString askStore = "電子發票-未設定參數:店號(InvELogStoreNo)\r\n請輸入店號(3碼):";
    const QString badStore = "電子發票-參數:店號(InvELogStoreNo)設定錯誤,\r\n店號(3碼)";
    const QString askPos = "電子發票-未設定參數:專櫃編號(InvELogPosNo)\r\n請輸入專櫃編號(5碼)";
    const QString badPos = "電子發票-參數:專櫃編號(vInvELogPosNo)設定錯誤,\r\n專櫃編號(5碼)";
    const QString pos5 = "(InvELogPosNo)設定錯誤,因該為5碼";
    // Each case answers the store keypad, then the POS keypad, and lists the boxes shown, what was
    // stored, the result and how many keypads a second, unanswered call opens.
    struct Case {
        const char *store, *pos;
        QStringList messages;
        const char *storedStore, *storedPos;
        bool ok;
        // Worked example: when both numbers end up stored the second call opens none, and when the
        // POS number was refused it opens exactly one (the POS keypad) and stops on the empty
        // answer.
        int nextKeypads; // keypad openings of a second call that answers nothing
    } cases[] = {
        {"A1", "", {askStore, badStore}, "<none>", "<none>", false, 1},
        {"A012", "", {askStore, badStore}, "<none>", "<none>", false, 1},
        {"A01", "0001", {askStore, askPos, pos5}, "A01", "<none>", false, 1},
        {"A01", "00012", {askStore, askPos}, "A01", "00012", true, 0},
        {"A01", "000123", {askStore, askPos, pos5}, "A01", "<none>", false, 1},
        {"A01", "0001234", {askStore, askPos, badPos}, "A01", "<none>", false, 1},
    };
    // The store must be 3 characters; "A1" and "A012" fail with nothing stored and the POS keypad
    // never opens. A valid store is stored even when the POS number then fails; 4 or 6 digits give
    // one POS message, 7 another.
    for (const Case &c : cases) {
        // Both parameters are deleted so every case starts from unset.
        gADO.gcnHQ.execute("DELETE FROM xxPARAM WHERE ParamID IN ('InvELogStoreNo', 'InvELogPosNo')");
        prompt.clear();
        keypadOpened = 0;
        InvELogIds ids;
        EXPECT_EQ(InvELog::askIds(ids, keypad({c.store, c.pos})), c.ok) << c.store << "/" << c.pos;
        EXPECT_EQ(messageTexts(prompt), c.messages) << c.store << "/" << c.pos;
        EXPECT_EQ(param("InvELogStoreNo"), c.storedStore);
        EXPECT_EQ(param("InvELogPosNo"), c.storedPos);
        if (c.ok)
            EXPECT_EQ(ids.posNo, "00012");
        keypadOpened = 0;
        InvELog::askIds(ids, keypad({}));
        EXPECT_EQ(keypadOpened, c.nextKeypads) << c.store << "/" << c.pos;
    }
    // Present and valid: no keypad, both written back unchanged.
    setParam("InvELogPosNo", "00012");
    // The last case left "A01" stored as the store number.
    prompt.clear();
    keypadOpened = 0;
    InvELogIds ids;
    EXPECT_TRUE(InvELog::askIds(ids, keypad({})));
    EXPECT_EQ(keypadOpened, 0);
    EXPECT_TRUE(prompt.asked.isEmpty());
    EXPECT_EQ(ids.storeNo, "A01");
}

// Of the invoices below, two are void, dated in March, have an update time and a safe number; the
// others show each reason a row is skipped.
TEST_P(InvEDb, VoidFilesAreWrittenOnceAndCountedWhenTheyExist)
{
    const QString base = dir->file("einv") + "/";
    ASSERT_TRUE(QDir().mkpath(base + "Void"));
    // Void with a buyer number: written.
    addInvoice("AB12345678", "2024/03/05 00:00:00", "2024/03/06 13:45:10", "X", "12345678");
    // DelMark empty: not void, ignored.
    addInvoice("AB12345679", "2024/03/05 00:00:00", "2024/03/05 09:00:00", "");
    // Unsafe number: listed as refused and never used as a path.
    addInvoice("../x", "2024/03/05 00:00:00", "2024/03/06 10:00:00", "X");
    // No update date: listed apart and not written.
    addInvoice("AB00000001", "2024/03/07 00:00:00", QVariant(), "X");
    // Void with NULL buyer number: written with a trailing comma.
    addInvoice("AB99999999", "2024/03/08 00:00:00", "2024/03/08 10:11:12", "X");
    // Outside the period: ignored.
    addInvoice("AB88888888", "2024/04/01 00:00:00", "2024/04/01 10:11:12", "X");

    InvEVoid::Result r = InvEVoid::writeFiles(gADO.gcnHQ, base, {2024, 3, 1}, {2024, 3, 31});
    EXPECT_EQ(r.counted, 2);
    EXPECT_EQ(r.written, 2);
    EXPECT_EQ(r.failed, 0);
    EXPECT_EQ(r.refused, QStringList({"../x"}));
    EXPECT_EQ(r.noUpdDate, QStringList({"AB00000001"}));
    EXPECT_EQ(readFile(base + "Void/AB12345678.txt"), "2024/03/05,2024/03/06,13:45:10,12345678\r\n");
    EXPECT_EQ(readFile(base + "Void/AB99999999.txt"), "2024/03/08,2024/03/08,10:11:12,\r\n");
    // Hidden files are listed too, so a leftover temporary file would show.
    EXPECT_EQ(QDir(base + "Void").entryList(QDir::Files | QDir::Hidden), QStringList({"AB12345678.txt", "AB99999999.txt"}));
    EXPECT_FALSE(QFile::exists(dir->file("x.txt")));

    // Second run: an existing file is never touched, but counts.
    QFile f(base + "Void/AB12345678.txt");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("first run\r\n");
    f.close();
    // The existing file is counted but neither rewritten nor replaced.
    r = InvEVoid::writeFiles(gADO.gcnHQ, base, {2024, 3, 1}, {2024, 3, 31});
    EXPECT_EQ(r.counted, 2);
    EXPECT_EQ(r.written, 0);
    EXPECT_EQ(readFile(base + "Void/AB12345678.txt"), "first run\r\n");

    // Through the button's void mode: the setting, one report of the skipped rows.
    SaveSetting("QV3", "IP", "InvE_Dir", base);
    // run reads the base folder from the InvE_Dir setting and reports the refused and undated
    // invoices in one box.
    prompt.clear();
    InvEVoid::run({2024, 3, 1}, {2024, 3, 31}, nullptr);
    ASSERT_EQ(prompt.messages().size(), 1);
    EXPECT_TRUE(prompt.messages()[0].text.contains("../x"));
    EXPECT_TRUE(prompt.messages()[0].text.contains("AB00000001"));
}

TEST_P(InvEDb, VoidModeWithoutItsFoldersReportsOnce)
{
    // Two void invoices, so the failure count in the box below is 2.
    addInvoice("AB12345678", "2024/03/05 00:00:00", "2024/03/06 13:45:10", "X");
    addInvoice("AB12345680", "2024/03/05 00:00:00", "2024/03/06 13:45:10", "X");
    const QString base = dir->file("einv");
    ASSERT_TRUE(QDir().mkpath(base)); // no Void folder inside

    // With no Void folder each void row fails to write, none is counted, and writeFiles does not
    // create the folder.
    InvEVoid::Result r = InvEVoid::writeFiles(gADO.gcnHQ, base, {2024, 3, 1}, {2024, 3, 31});
    EXPECT_EQ(r.counted, 0);
    EXPECT_EQ(r.failed, 2);
    EXPECT_FALSE(QDir(base + "/Void").exists());

    SaveSetting("QV3", "IP", "InvE_Dir", base);
    InvEVoid::run({2024, 3, 1}, {2024, 3, 31}, nullptr);
    ASSERT_EQ(prompt.messages().size(), 1);
    EXPECT_TRUE(prompt.messages()[0].text.startsWith("作廢發票檔寫入失敗共2筆:")) << prompt.messages()[0].text.toStdString();

    prompt.clear();
    // A period with no void invoices gives its own message and no failure box.
    InvEVoid::run({2024, 4, 1}, {2024, 4, 30}, nullptr);
    EXPECT_EQ(messageTexts(prompt), QStringList({"該日期區段內無作廢的發票"}));

    prompt.clear();
    // A base folder that does not exist is reported before any row is looked at.
    SaveSetting("QV3", "IP", "InvE_Dir", dir->file("nothere"));
    InvEVoid::run({2024, 3, 1}, {2024, 3, 31}, nullptr);
    EXPECT_EQ(messageTexts(prompt), QStringList({"電子發票備份路徑不存在"}));
}

// Rows of the grid are periods: column 0 the start, 1 the end, 2 the file name; row 0 is the
// header, and the selected row is the one run.
TEST_P(InvEDb, TestFileButton)
{
    setParam("InvELogStoreNo", "A01");
    setParam("InvELogPosNo", "00012");
    addLog("2024/03/05", "C1", "AB00000001", "", 1, "x");
    FlexGrid fg(1, 3);
    fg.setTextMatrix(0, 0, "開始日期");
    // With only the header row there is nothing to run: empty path and no question.
    EXPECT_EQ(InvETestFile::run(fg, "1", keypad({})), ""); // header only: nothing
    EXPECT_TRUE(prompt.asked.isEmpty());

    fg.setRows(4);
    const char *rows[][3] = {{"2024/03/10", "2024/03/01", "a.txt"}, {"abc", "xyz", "b.txt"}, {"2024/3/5", "2024/03/10", "T3.txt"}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            fg.setTextMatrix(r + 1, c, rows[r][c]);
    // The messages checkPeriod gives for rows 1 and 2, each shown as a single box.
    const QStringList expected = {"結束日期比開始日期大, 請檢查", "日期格式錯誤, 請檢查"};
    for (int r = 1; r <= 2; ++r) {
        prompt.clear();
        fg.setRow(r);
        EXPECT_EQ(InvETestFile::run(fg, "1", keypad({})), "");
        EXPECT_EQ(messageTexts(prompt), QStringList({expected[r - 1]}));
    }

    // No InvELogFTP: the file and its completion message, no question.
    prompt.clear();
    // Row 3 is valid and covers the 5 March log row.
    fg.setRow(3);
    EXPECT_EQ(InvETestFile::run(fg, "1", keypad({})), dat("T3.txt"));
    EXPECT_EQ(messageTexts(prompt), QStringList({"發票電子檔轉檔完成!!"}));
    EXPECT_EQ(readFile(dat("T3.txt")), "A012024/03/0500012 C1                  AB00000001        01x\r\n");

    // Cancel at the question, or the question closed unanswered (its close
    // box, a signal): the registry is left alone.
    setParam("InvELogFTP", "127.0.0.1,invuser," + kPassword);
    // The first scripted button answers the completion box and the second the FTP question;
    // cancelling or closing it uploads nothing and writes no FTP settings.
    for (const int answer : {vbCancel, vbClosed}) {
        prompt.clear();
        prompt.answerButton(vbOK);
        prompt.answerButton(answer);
        EXPECT_EQ(InvETestFile::run(fg, "1", keypad({})), dat("T3.txt"));
        EXPECT_EQ(messageTexts(prompt), QStringList({"發票電子檔轉檔完成!!", "是否要傳送FTP?"}));
        EXPECT_EQ(GetSetting("QVSendVHQ", "FTP", "FtpHostIP", "<none>"), "<none>");
    }

    // Confirmed: the settings hold the items, the file arrives.
    qvtest::FtpTestServer server("invuser", kPassword);
    // A started server lets the upload be checked end to end.
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    // The upload takes its port from this setting, so it reaches the test server.
    SaveSetting("QVSendVHQ", "FTP", "FtpPort", QString::number(server.port()));
    // A stale folder that the confirmed upload must overwrite.
    SaveSetting("QVSendVHQ", "FTP", "SendDir", "old/folder");
    prompt.clear();
    // No button is scripted here, and the test expects the question to let the upload go ahead.
    EXPECT_EQ(InvETestFile::run(fg, "1", keypad({})), dat("T3.txt"));
    EXPECT_EQ(messageTexts(prompt),
              QStringList({"發票電子檔轉檔完成!!", "是否要傳送FTP?", "發票檔T3.txt上傳127.0.0.1成功"}));
    EXPECT_EQ(GetSetting("QVSendVHQ", "FTP", "FtpHostIP"), "127.0.0.1");
    EXPECT_EQ(GetSetting("QVSendVHQ", "FTP", "FtpUserName"), "invuser");
    EXPECT_EQ(GetSetting("QVSendVHQ", "FTP", "FtpPassword"), kPassword);
    // SendDir is emptied, so the file lands in the login folder, checked on the next line.
    EXPECT_EQ(GetSetting("QVSendVHQ", "FTP", "SendDir", "<none>"), "");
    EXPECT_EQ(readFile(server.home() + "/T3.txt"), readFile(dat("T3.txt")));
    // Once the password is stored, the settings file must not be readable by group or others.
    EXPECT_EQ(QFileInfo(UserSettings::filePath()).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);

    // The wrong form of InvELogFTP after the question.
    setParam("InvELogFTP", "127.0.0.1,invuser");
    // Two items in InvELogFTP are found only after the question, so the setting message comes
    // last.
    prompt.clear();
    EXPECT_EQ(InvETestFile::run(fg, "1", keypad({})), dat("T3.txt"));
    EXPECT_EQ(messageTexts(prompt).last(), "發票電子檔FTP傳送設定錯誤, 應設: IP,UserID,PWD");
}

TEST_P(InvEDb, CheckListOnTheBillPrinter)
{
    // Two printers, only the bill printer with 80 mm roll paper, so choosing the printer by
    // setting can be told apart from the default.
    PrinterSet set;
    set.names = {"A4 Office", "Bill 80"};
    set.defaultName = "A4 Office";
    set.paper["Bill 80"] = QPageSize(QSizeF(80, 297), QPageSize::Millimeter, "Roll 80");
    // The catalog override stays until reset at the end of this test.
    PrinterCatalog::setOverride(set);
    addInvoice("AB00000002", "2024/03/05 00:00:00", "2024/03/05 10:00:00", "", QVariant());
    addInvoice("AB00000001", "2024/03/05 00:00:00", "2024/03/05 10:00:00", "", QVariant());
    addInvoice("AB00000003", "2024/03/06 00:00:00", "2024/03/06 10:00:00", "", QVariant());
    // '||' concatenates in both SQLite and PostgreSQL, so each invoice's CheckNo is "C" plus its
    // number.
    gADO.gcnHQ.execute("UPDATE INVOICE SET CheckNo = 'C' || InvNo");
    addLog("2024/03/05 00:00:00", "C1", "AB00000001", "", 1, "a");
    addLog("2024/03/05 00:00:00", "C1", "AB00000001", "", 2, "b");
    addLog("2024/03/06 00:00:00", "C2", "AB00000002", "", 1, "other day");
    // Log rows vary by date and invoice so the list must match both; the two lines of AB00000001
    // on 5 March share one invoice.
    addLog("2024/03/05 00:00:00", "C3", "AB00000003", "", 1, "other invoice");

    // With no CPrinter setting the box shows an empty printer name; a name not in the catalog is
    // quoted in the box.
    PrintDoc none;
    EXPECT_FALSE(InvECheckList::setBillPrinter(none));
    EXPECT_EQ(messageTexts(prompt), QStringList({"帳單印表機未安裝:"}));
    SaveSetting("QV3", "KP", "CPrinter", "Bill 81");
    prompt.clear();
    EXPECT_FALSE(InvECheckList::setBillPrinter(none));
    EXPECT_EQ(messageTexts(prompt), QStringList({"帳單印表機未安裝:Bill 81"}));

    SaveSetting("QV3", "KP", "CPrinter", "Bill 80");
    PrintDoc vsp;
    ASSERT_TRUE(InvECheckList::setBillPrinter(vsp));
    EXPECT_EQ(vsp.device(), "Bill 80");
    // The drawing is compared with a stored golden dump of the page.
    InvECheckList::draw(vsp, gADO.gcnHQ, "台北一店", "2024/03/05");
    qv::test::expectGolden("invoice", "invelog_checklist", vsp.dump());

    // A date with no invoices still prints the headings but no invoice numbers.
    PrintDoc empty;
    ASSERT_TRUE(InvECheckList::setBillPrinter(empty));
    InvECheckList::draw(empty, gADO.gcnHQ, "台北一店", "2024/03/07");
    EXPECT_FALSE(empty.dump().contains("AB0000"));
    EXPECT_TRUE(empty.dump().contains("發票號碼"));
    // Resets the catalog so later tests do not see these printers.
    PrinterCatalog::setOverride(std::nullopt);
}

// Every character that draws nothing, spread over the e-invoice log's texts
// (the bill number, the buyer's number, the line) and the void files' buyer
// numbers: each file is written byte for byte as without them, its fixed
// widths kept, and nothing is said.
TEST_P(InvEDb, CharactersThatDrawNothingLeaveTheEInvoiceFilesAsWithoutThem)
{
    setParam("InvELogStoreNo", "A01");
    setParam("InvELogPosNo", "00012");
    const QString base = dir->file("einv") + "/";
    ASSERT_TRUE(QDir().mkpath(base + "Void"));
    // Runs short enough for columns of 255 characters.
    const int n = 8;
    // Three runs per row: bill number, buyer number and line text; eight rows keep each woven
    // column within 255 characters.
    const QList<QList<char32_t>> runs = qvtest::invisibleRuns(3 * n);
    // Clears both tables and inserts the same eight rows, with the invisible runs woven in or not,
    // so the two fills differ only by those characters.
    auto fill = [&](bool woven) {
        gADO.gcnHQ.execute("DELETE FROM InvELog");
        gADO.gcnHQ.execute("DELETE FROM INVOICE");
        // The buyer number in the log row and the void row share run 3k+1.
        auto text = [&](const QString &t, int run) { return woven ? qvtest::woven(t, runs[run]) : t; };
        for (int k = 0; k < n; ++k) {
            const QString invNo = QStringLiteral("AB0000000%1").arg(k);
            addLog("2024/03/02 00:00:00", text(QStringLiteral("C%1").arg(k), 3 * k), invNo,
                   text(QStringLiteral("1234567%1").arg(k), 3 * k + 1), 1, text(QStringLiteral("生日蛋糕 靠窗"), 3 * k + 2));
            addInvoice(invNo, "2024/03/05 00:00:00", "2024/03/06 13:45:10", "X", text(QStringLiteral("8765432%1").arg(k), 3 * k + 1));
        }
    };
    auto files = [&] {
        QByteArray out = readFile(InvELog::PrintInvElogTXT({2024, 3, 1}, {2024, 3, 31}, "T.txt", "1", keypad({})));
        // The Void folder is recreated on every pass because an existing void file is never
        // rewritten, which would hide the second pass's output.
        QDir(base + "Void").removeRecursively();
        QDir().mkpath(base + "Void");
        const InvEVoid::Result r = InvEVoid::writeFiles(gADO.gcnHQ, base, {2024, 3, 1}, {2024, 3, 31});
        EXPECT_EQ(r.failed, 0) << r.firstFailure.toStdString();
        for (int k = 0; k < n; ++k)
            out += readFile(base + QStringLiteral("Void/AB0000000%1.txt").arg(k));
        return out;
    };
    // The plain pass is the reference bytes for the woven one.
    fill(false);
    const QByteArray plain = files();
    // These anchors show the plain output holds the expected fixed-width and void text, so the
    // equality below is not between two empty results.
    ASSERT_TRUE(Big5::decode(plain).contains(QStringLiteral("C7                  AB000000071234567701生日蛋糕 靠窗")));
    ASSERT_TRUE(Big5::decode(plain).contains(QStringLiteral("13:45:10,87654327")));
    fill(true);
    prompt.clear();
    // Same bytes, and only the completion box: the invisible characters produce no message.
    EXPECT_EQ(files(), plain);
    EXPECT_EQ(messageTexts(prompt), QStringList({"發票電子檔轉檔完成!!"}));
}

// An emoji in the e-invoice log's lines: the file is not written, the old one
// kept, and one box names the file, the invoices, the field and the codes; a void
// file whose buyer number holds one is not written and its reason names the code.
TEST_P(InvEDb, CharactersBig5CannotCarryInTheEInvoiceFilesAreNamedWithTheirCodes)
{
    setParam("InvELogStoreNo", "A01");
    setParam("InvELogPosNo", "00012");
    const QString path = dat("T.txt");
    QDir().mkpath(DatFolder());
    // A file already at the target path, which a refused run must leave as is.
    QFile good(path);
    ASSERT_TRUE(good.open(QIODevice::WriteOnly));
    good.write("good file\r\n");
    good.close();
    addLog("2024/03/02", "C1", "AB00000001", "", 1, "ok line");
    // One line with two characters Big5 lacks, named together as one code list for that invoice.
    addLog("2024/03/02", "C2", "AB00000002", "", 1, QStringLiteral("生日蛋糕🎂 靠窗😀"));
    // A character that is one code unit in UTF-16 but still has no Big5 form.
    addLog("2024/03/03", "C3", "AB00000003", "", 1, QStringLiteral("\u2615"));
    prompt.clear();
    // Any row that cannot be encoded stops the whole file: empty path, old file kept.
    EXPECT_EQ(InvELog::PrintInvElogTXT({2024, 3, 1}, {2024, 3, 31}, "T.txt", "1", keypad({})), "");
    EXPECT_EQ(readFile(path), "good file\r\n");
    ASSERT_EQ(prompt.messages().size(), 1);
    // The one box names the native path, each invoice with its field, and the codes in U+ form per
    // row.
    qvtest::expectRefusalNames(prompt.messages().first().text, QDir::toNativeSeparators(path),
                               {QStringLiteral("發票號碼 AB00000002, 明細"), QStringLiteral("發票號碼 AB00000003, 明細")},
                               {QStringLiteral("U+1F382 U+1F600"), QStringLiteral("U+2615")});

    const QString base = dir->file("einv") + "/";
    ASSERT_TRUE(QDir().mkpath(base + "Void"));
    // A void row whose buyer number cannot be encoded is counted as failed, with nothing written
    // for it.
    addInvoice("AB12345678", "2024/03/05 00:00:00", "2024/03/06 13:45:10", "X", QStringLiteral("1234\U0001F382"));
    const InvEVoid::Result r = InvEVoid::writeFiles(gADO.gcnHQ, base, {2024, 3, 1}, {2024, 3, 31});
    EXPECT_EQ(r.failed, 1);
    EXPECT_EQ(r.written, 0);
    EXPECT_FALSE(QFile::exists(base + "Void/AB12345678.txt"));
    EXPECT_TRUE(r.firstFailure.contains(QStringLiteral("AB12345678"))) << r.firstFailure.toStdString();
    EXPECT_TRUE(r.firstFailure.contains(QStringLiteral("U+1F382"))) << r.firstFailure.toStdString();
}

// Every InvEDb test runs once on SQLite and once on PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Backends, InvEDb, ::testing::Values(Backend::SQLite, Backend::PG), qvtest::backendParamName);

// --- The log file's upload -----------------------------------------------------------

namespace {

// Uploads against a local FTP server that accepts one user and password, with settings in a
// private file.
class InvEUpload : public ::testing::Test {
protected:
    InvEUpload() : server("invuser", kPassword) {}
    void SetUp() override
    {
        UserSettings::setFilePath(dir.file("registry.ini"));
        ASSERT_TRUE(server.start()) << server.error().toStdString();
        SaveSetting("QVSendVHQ", "FTP", "FtpPort", QString::number(server.port()));
        // The registry upload's folder and server are not this upload's.
        SaveSetting("QVSendVHQ", "FTP", "SendDir", "nofolder");
        // The registry upload's host and folder are set to other values, so a pass proves this
        // upload uses its own host and the login folder.
        SaveSetting("QVSendVHQ", "FTP", "FtpHostIP", "192.0.2.1");
        // A Big5 line followed by all 256 byte values, so the byte-equal check catches any change
        // of line endings or encoding on the way.
        payload = Big5::encode(QStringLiteral("A012024/03/0100012 發票\r\n"));
        for (int i = 0; i < 256; ++i)
            payload.append(char(i));
        dir.writeBytes("eInvoice_000123_240301.A01", payload);
    }
    void TearDown() override { UserSettings::setFilePath({}); }
    // The remote name is always the log file's name; local replaces the source file when given.
    bool put(const QString &password, QString *msg, const QString &local = {})
    {
        return FTP_Put_InvELog(local.isEmpty() ? dir.file("eInvoice_000123_240301.A01") : local,
                               "eInvoice_000123_240301.A01", "127.0.0.1", "invuser", password, msg);
    }
    qvtest::TestFolder dir;
    qvtest::ScriptedPrompt prompt;
    qvtest::FtpTestServer server;
    QByteArray payload;
};

} // namespace

TEST_F(InvEUpload, StoresTheSameBytesInTheLoginFolderActiveOrPassive)
{
    // Only an upper-case "Y" selects passive mode; "y" and empty both mean active.
    for (const char *passive : {"Y", "y", ""}) {
        SaveSetting("QV3", "QVSendVHQ", "chkPassiveMode", passive);
        server.commands();
        QFile::remove(server.home() + "/eInvoice_000123_240301.A01");
        QString msg = "untouched";
        ASSERT_TRUE(put(kPassword, &msg)) << passive << msg.toStdString();
        EXPECT_EQ(msg, "untouched");
        EXPECT_EQ(readFile(server.home() + "/eInvoice_000123_240301.A01"), payload);
        const QStringList cmds = server.commands();
        // Commands from the last USER on belong to this upload alone.
        const QString last = cmds.mid(cmds.lastIndexOf("USER")).join(' ');
        const bool pasv = last.contains("EPSV") || last.contains("PASV");
        EXPECT_EQ(pasv, QString(passive) == "Y") << last.toStdString();
        // No CWD: the file is stored in the folder the login lands in.
        EXPECT_FALSE(last.contains("CWD"));
    }
    // Successful uploads write no log line.
    EXPECT_TRUE(dir.readBytes("QV71SQ.LOG").isEmpty());
}

TEST_F(InvEUpload, FailuresGiveTheirTextAndOneLogLineWithoutThePassword)
{
    // The fixed clock makes the log line's timestamp exact.
    dir.fixClock(QDateTime(QDate(2024, 5, 1), QTime(13, 5, 9)));
    QString msg;
    EXPECT_FALSE(put("wrong-" + kPassword, &msg));
    EXPECT_EQ(msg, "無法登入FTP");
    EXPECT_EQ(dir.readBytes("QV71SQ.LOG"), Big5::encode("2024-05-01 13:05:09 => 無法登入FTP\r\n"));

    QFile::remove(dir.file("QV71SQ.LOG"));
    // A missing local file gives its own text, distinct from a login failure.
    EXPECT_FALSE(put(kPassword, &msg, dir.file("NOFILE")));
    EXPECT_EQ(msg, "無法存取檔案");
    // With nullptr no text is returned, but the failure is still logged, making two log lines in
    // all.
    EXPECT_FALSE(put(kPassword, nullptr, dir.file("NOFILE"))); // no text wanted: still logged
    EXPECT_EQ(dir.readBytes("QV71SQ.LOG").count("=> "), 2);

    // Neither the log nor the error file holds the password.
    for (const QString &file : {dir.file("QV71SQ.LOG"), dir.file("QV71SQ.ERR")})
        EXPECT_FALSE(dir.readBytes(QFileInfo(file).fileName()).contains(kPassword.toLatin1()));
    EXPECT_TRUE(prompt.asked.isEmpty());
}

TEST_F(InvEUpload, PortSettingOutsideTheRangeIsALoginFailure)
{
    // Both port values lie outside 0–65535 and must fail as a login, not be wrapped or clamped
    // into a reachable port.
    for (const char *port : {"70000", "-5"}) {
        SaveSetting("QVSendVHQ", "FTP", "FtpPort", port);
        QString msg;
        EXPECT_FALSE(put(kPassword, &msg)) << port;
        EXPECT_EQ(msg, "無法登入FTP") << port;
    }
}
