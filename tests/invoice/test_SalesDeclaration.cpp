// The sales declaration files: the fixed-width record writer byte by byte,
// the atomic file, and the four files from small INVOICE fixtures on SQLite
// and PostgreSQL compared with the same checked-in files.
#include "core/DbFixture.h"
#include "support/HeldElsewhere.h"
#include "support/CardCases.h"
#include "support/FileText.h"
#include "support/QStringPrinter.h"
#include "support/ScriptedPrompt.h"

#include "core/Globals.h"
#include "core/basADODB.h"
#include "core/basBase.h"
#include "core/basBaseSql.h"
#include "core/fdQV3.h"
#include "invoice/AtomicTextFile.h"
#include "invoice/FixedRecord.h"
#include "invoice/InvELog.h"
#include "invoice/InvELogUpload.h"
#include "invoice/InvoiceKit.h"
#include "invoice/SalesDeclaration.h"
#include "platform/Prompt.h"
#include "platform/UserSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::inv;
using namespace qvtest;

namespace {

// --- The record writer ------------------------------------------------------------------

QHash<QString, QString> rec81(const QString &buyer, const QString &invNo, const QString &sales, const QString &tax)
{
    // Builds the values of one 81-byte declaration record, keyed by the layout's field names; only
    // the buyer, invoice number, sales and tax change between tests, while the format,
    // registration number, sequence, period, seller and mark stay fixed.
    return {{"format", "31"}, {"taxRegNo", "331245678"}, {"seq", "12"}, {"year", "115"}, {"month", "11"},
            {"buyer", buyer}, {"seller", "12345678"}, {"invNo", invNo}, {"sales", sales}, {"mark", "1"}, {"tax", tax}};
}

// The expected widths add up to the record: format 2, registration 9, sequence 7, year 3, month 2,
// buyer 8, seller 8, invoice 10, sales 12, mark 1, tax 10 and 9 trailing blanks, 81 bytes. So the
// buyer starts at byte 23, the invoice at 39, sales at 49 and the mark at 61, the offsets later
// tests cut records at.
TEST(FixedRecordWriter, Record81ByteForByte)
{
    const FixedRecordWriter w(declarationLayout81());
    // Numeric fields are zero-filled on the left: the sequence "12" becomes "0000012", sales "200"
    // twelve digits and tax "10" ten. The second argument is the invoice the record belongs to,
    // the name a refusal message carries, as RefusesWhatDoesNotFit checks.
    const QByteArray r = w.build(rec81("87654321", "AB00000003", "200", "10"), "AB00000003");
    EXPECT_EQ(r, QByteArray("31" "331245678" "0000012" "115" "11" "87654321" "12345678" "AB00000003" "000000000200" "1"
                            "0000000010" "         "));
    EXPECT_EQ(r.size(), 81);
    // An empty buyer is eight blanks.
    const QByteArray b = w.build(rec81("", "AB00000001", "100", "0"), "AB00000001");
    // Unlike the numeric fields, an empty text field is filled with blanks, not zeros: bytes 23 to
    // 30 of the record.
    EXPECT_EQ(b.mid(23, 8), QByteArray(8, ' '));
}

TEST(FixedRecordWriter, Record357ByteForByte)
{
    // Traced from the expected bytes: company 2, date 8, invoice 10, a fixed "31" that no value
    // supplies, buyer 8, amount 15, status 1, tax 15, two blanks, the void date at byte 63, 278
    // blanks and the voucher date, 357 bytes in all.
    const FixedRecordWriter w(exportLayout357());
    const QHash<QString, QString> v = {{"comp", "A1"}, {"invDate", "20081205"}, {"invNo", "AB12345678"},
                                       {"buyer", "12345678"}, {"amount", "1050"}, {"status", "D"},
                                       {"tax", "0"}, {"voidDate", "20090103"}, {"voucherDate", "20081231"}};
    // Amounts are written with two decimals and zero-filled to fifteen bytes: 1050 becomes
    // 000000001050.00 and a tax of 0 becomes 000000000000.00.
    const QByteArray r = w.build(v, "AB12345678");
    const QByteArray want = QByteArray("A120081205AB123456783112345678000000001050.00D000000000000.00  20090103")
        + QByteArray(278, ' ') + QByteArray("20081231");
    EXPECT_EQ(r, want);
    EXPECT_EQ(r.size(), 357);
    QHash<QString, QString> issued = v;
    issued.remove("voidDate");
    issued["status"] = "1";
    // With no void date the eight bytes at 63 are blank, so an issued invoice carries no date in
    // that field.
    EXPECT_EQ(w.build(issued, "AB12345678").mid(63, 8), QByteArray(8, ' '));
}

// Each case starts from a record that builds and changes one field to a value that cannot fit;
// build must throw FileBuildError naming both the invoice given to it and the field's label. The
// Chinese buyer shows that widths count Big5 bytes: five characters are ten bytes, more than the
// buyer's eight.
TEST(FixedRecordWriter, RefusesWhatDoesNotFit)
{
    const FixedRecordWriter w81(declarationLayout81());
    const FixedRecordWriter w357(exportLayout357());
    struct Case {
        const FixedRecordWriter *w;
        QString key, value, label;
    } cases[] = {
        {&w81, "buyer", "123456789", "買受人統一編號"},
        {&w81, "invNo", "AB000000011", "統一發票號碼"},
        {&w81, "sales", "-5", "銷售金額"},
        {&w81, "sales", "10.5", "銷售金額"},
        {&w81, "month", "", "資料所屬月份"},
        {&w81, "buyer", "統一編號一", "買受人統一編號"}, // 5 characters, 10 Big5 bytes
        {&w357, "invDate", "", "發票日期"},
        {&w357, "invDate", "2008125", "發票日期"},
        {&w357, "amount", "1234567890123", "發票金額"},
    };
    for (const Case &c : cases) {
        // For the 357 layout only the two dates are set, and every case there changes a date or
        // the amount.
        QHash<QString, QString> v = c.w == &w81 ? rec81("", "AB00000001", "1", "0")
                                                : QHash<QString, QString>{{"invDate", "20081205"}, {"voucherDate", "20081231"}};
        v[c.key] = c.value;
        try {
            // If build returns, ADD_FAILURE records it and the loop goes on, so one accepted value
            // does not hide the cases after it.
            c.w->build(v, "AB00000001");
            ADD_FAILURE() << c.key.toStdString() << "=" << c.value.toStdString() << " accepted";
        } catch (const FileBuildError &e) {
            EXPECT_TRUE(e.message().contains("AB00000001")) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(c.label)) << e.message().toStdString();
        }
    }
}

TEST(FixedRecordWriter, LayoutsMustTileTheRecord)
{
    // The record is five bytes; fields of width 2 at positions 1 and 4 leave a byte between them
    // uncovered, which the writer's constructor refuses with std::logic_error instead of building
    // records with holes in them.
    RecordLayout l{"x", 5, {{"a", "a", 1, 2, RecordField::Text, {}}, {"b", "b", 4, 2, RecordField::Text, {}}}};
    EXPECT_THROW(FixedRecordWriter{l}, std::logic_error);
    // Moved next to the first field, the two fields are contiguous but cover four of the five
    // bytes, and are still refused: the fields must cover the whole length.
    l.fields[1].pos = 3;
    l.fields[1].width = 2;
    EXPECT_THROW(FixedRecordWriter{l}, std::logic_error); // 4 bytes of 5
}

TEST(TaxRules, NetAndSales)
{
    // Every expected value is the amount over 1.05 taken to a whole number: 1000/1.05 = 952.38
    // gives 952, 310/1.05 = 295.24 gives 295, and 1050 divides exactly to 1000.
    EXPECT_EQ(netOfTotal(1000), 952);
    EXPECT_EQ(netOfTotal(1050), 1000);
    EXPECT_EQ(netOfTotal(310), 295);
    EXPECT_EQ(netOfTotal(100), 95);
    EXPECT_EQ(salesOfAmount(105), 100);
    EXPECT_EQ(salesOfAmount(1000), 952);
    EXPECT_EQ(salesOfAmount(100), 95);
}

// --- The atomic file --------------------------------------------------------------------

TEST(AtomicTextFile, CommitReplacesDiscardKeepsAppendCopies)
{
    TestFolder dir;
    const QString f = dir.file("out.txt");
    // The old content every block below is judged against.
    dir.writeBytes("out.txt", "OLD\r\n");
    {
        // Opened with false, the new content is to replace the file, but only once commit is
        // called; leaving the scope without it throws away what was written.
        AtomicTextFile a(f);
        a.open(false);
        a.writeLine("NEW");
    } // never committed
    EXPECT_EQ(dir.readBytes("out.txt"), QByteArray("OLD\r\n"));
    {
        AtomicTextFile a(f);
        // Opened with true, the committed lines follow the old content, as the check after the
        // block shows; each line is Big5-encoded and ends in CR LF.
        a.open(true);
        a.writeTextLine(QStringLiteral("發票"), "x");
        a.commit();
    }
    EXPECT_EQ(dir.readBytes("out.txt"), QByteArray("OLD\r\n") + Big5::encode(QStringLiteral("發票")) + "\r\n");
    {
        AtomicTextFile a(f);
        a.open(false);
        // A character Big5 lacks throws at once from writeTextLine, unlike writeCells at the end
        // of the file, which gathers such cells until the commit.
        EXPECT_THROW(a.writeTextLine(QStringLiteral("x\U0001F600"), "y"), FileBuildError);
    }
    // Neither the discarded block nor the one that threw leaves a working file beside out.txt.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).filter("out").size(), 1); // no temporary left
}

// --- The files on the databases -----------------------------------------------------------

class FakeAsker : public DeclarationAsker {
public:
    // Every question and status line in the order they came, each with a prefix naming its kind,
    // so a test can compare the whole exchange or filter one kind of it.
    QStringList log;
    QList<int> buttons;     // msgBox answers, in order (default OK / Yes)
    QStringList inputs;     // inputBox answers (default "")
    // The same path is returned whatever start path the code proposes; left empty it stands for a
    // cancelled dialog, as FeeDayList's cancelled run shows.
    QString savePath;       // saveFile answer
    QString track;          // pickTrack: chosen code, "" = closed
    QString keypad;         // numKeypad text; "<cancel>" cancels
    // The track codes and counts the pick list was offered, kept for the test to compare.
    QList<QPair<QString, int>> tracksShown;
    // The text of the last sureOK call, which the locked-table test reads to see the run finished
    // with its summary.
    QString sureText;

    int msgBox(const QString &text, int style) override
    {
        log << QStringLiteral("msg:") + text;
        // The low three bits of style select the button set: with no answers queued, a
        // yes/no/cancel box gets vbYes, which for the month file's question replaces the old file,
        // and any other box gets vbOK.
        return buttons.isEmpty() ? ((style & 7) == vbYesNoCancel ? vbYes : vbOK) : buttons.takeFirst();
    }
    QString inputBox(const QString &prompt) override
    {
        log << QStringLiteral("input:") + prompt;
        return inputs.isEmpty() ? QString() : inputs.takeFirst();
    }
    QString saveFile(const QString &startPath, const QString &filter) override
    {
        // Only the proposed file name is logged, not its folder, so the expected text does not
        // depend on where the test folder is; for the month file it is 12345678.txt, the TaxNo set
        // up below.
        log << QStringLiteral("save:") + QFileInfo(startPath).fileName() + QStringLiteral("|") + filter;
        return savePath;
    }
    void sureOK(const QString &text, const QString &title) override
    {
        log << QStringLiteral("sure:") + title + QStringLiteral(":") + text;
        sureText = text;
    }
    bool pickTrack(const QList<QPair<QString, int>> &tracks, QString &t) override
    {
        tracksShown = tracks;
        log << QStringLiteral("pick");
        // The chosen code is handed back even when empty; an empty track also makes the call
        // return false, as a list closed without a choice.
        t = track;
        return !track.isEmpty();
    }
    bool numKeypad(const QString &header, QString &text) override
    {
        log << QStringLiteral("keypad:") + header;
        // "<cancel>" stands for the keypad closed; any other text, the empty one included, is
        // returned as typed.
        if (keypad == QStringLiteral("<cancel>"))
            return false;
        text = keypad;
        return true;
    }
    void status(const QString &text, int beeps) override
    {
        // Status lines that begin with 處理日期 and empty ones are left out of the log, so tests that
        // expect the log empty or ending in a given status line are not thrown by them.
        if (!text.startsWith(QStringLiteral("處理日期")) && !text.isEmpty())
            log << QStringLiteral("status:") + text;
    }
    void setBusy(bool) override {}
    // Only the message boxes, prefix kept, in the order they were shown.
    QStringList messages() const { return log.filter(QRegularExpression("^msg:")); }
};

class SalesFiles : public HQTest {
protected:
    void SetUp() override
    {
        HQTest::SetUp();
        // A skipped backend has no database, so nothing below may run.
        if (IsSkipped())
            return;
        // User settings go to a file in the test folder, so a run neither reads nor leaves
        // settings anywhere else; TearDown clears the path again.
        UserSettings::setFilePath(dir->file("user.ini"));
        // Records the program's own boxes, such as error and lock messages, apart from the
        // questions the FakeAsker answers.
        prompt = std::make_unique<ScriptedPrompt>();
        // The four parameters the files read are deleted so each test starts from the same values
        // whatever the database held; only the two seller numbers are set again.
        gADO.gcnHQ.execute("DELETE FROM xxPARAM WHERE ParamID IN ('InvTaxNo','TaxNo','WriteCompNo','INVTYPE')");
        setParam("InvTaxNo", "331245678");
        setParam("TaxNo", "12345678");
        // A tax-free menu item; the split-bill test deletes it to show the files do not look at
        // the menu.
        gADO.gcnHQ.execute("INSERT INTO MENUITEM (TypeNo, ItemNo, ItemCode, ItemName, ItemType) VALUES (99, 1, 'NT1', 'Gift', 'NT')");
        // 11/03: two tracks; AB with a gap and a void inside; 11/04: AB only, NT items, the end of a track.
        inv("2026/11/03", "11", "AB00000001", "", "C1", 100);
        // Like CD00000006 below, this voided invoice has an UpdDate, its void time;
        // ExportRINVAndCompanyCode shows a void without one stops that file.
        inv("2026/11/03", "11", "AB00000002", "", "C2", 80, "X", "2026/11/04 10:00:00");
        inv("2026/11/03", "11", "AB00000003", "12345678", "C3", 210);
        inv("2026/11/03", "11", "AB00000005", "", "C5", 105);
        // CD is the month's second track, with two invoices against AB's seven, the counts the
        // pick list shows.
        inv("2026/11/03", "11", "CD00000005", "12345678", "C9", 1050);
        inv("2026/11/03", "11", "CD00000006", "", "C10", 0, "X", "2026/11/03 21:00:00");
        inv("2026/11/04", "1", "AB00000006", "87654321", "C6", 105);
        inv("2026/11/04", "11", "AB00000007", "", "C7", 100);
        // The last number of the AB track, written like any other invoice.
        inv("2026/11/04", "11", "AB99999999", "", "C8", 1000);
        // Tax-free lines of bills C6 and C7, whose invoices are 105 and 100: C7's 120 is more than
        // its invoice, the case the month file adjusts by 20.
        orderNT("2026/11/04", "C6", 30);
        orderNT("2026/11/04", "C7", 120);
        out = dir->file("out.txt");
    }
    void TearDown() override
    {
        prompt.reset();
        UserSettings::setFilePath({});
        HQTest::TearDown();
    }
public:
    // Delete then insert sets a value on both databases without an upsert statement and leaves one
    // row per key.
    void setParam(const QString &k, const QString &v)
    {
        gADO.gcnHQ.execute("DELETE FROM xxPARAM WHERE ParamID = " + QuotStr(k));
        gADO.gcnHQ.execute("INSERT INTO xxPARAM (ParamID, ParamValue) VALUES (" + QuotStr(k) + ", " + QuotStr(v) + ")");
    }
    void inv(const QString &op, const QString &month, const QString &no, const QString &bno, const QString &check,
             double amt, const QString &del = {}, const QString &upd = {}, double scharge = 0, const QString &remark = {})
    {
        // An empty op gives an invoice with no OPDate, one of a day not closed yet, dated
        // 2026/11/30 by its InvDate; an empty upd leaves UpdDate NULL.
        gADO.gcnHQ.execute("INSERT INTO INVOICE (OPDate, InvDate, InvMonth, InvNo, BNo, CheckNo, SCharge, InvAmt, Remark, "
                           "DelMark, UpdDate) VALUES ("
                           + (op.isEmpty() ? QString("NULL") : QuotDate(op)) + ", " + QuotDate(op.isEmpty() ? "2026/11/30" : op)
                           + ", " + QuotStr(month) + ", " + QuotStr(no) + ", " + QuotStr(bno) + ", " + QuotStr(check) + ", "
                           + QString::number(scharge) + ", " + QString::number(amt) + ", " + QuotStr(remark) + ", "
                           + QuotStr(del) + ", " + (upd.isEmpty() ? QString("NULL") : QuotDate(upd)) + ")");
    }
    void orderNT(const QString &op, const QString &check, double amt)
    {
        // One tax-free ('NT') line of the bill named by check, the amount the files take out of
        // that bill's invoices.
        gADO.gcnHQ.execute("INSERT INTO ORDERI (OPDate, RefCheckNo, ItemType, Amt) VALUES (" + QuotDate(op) + ", "
                           + QuotStr(check) + ", 'NT', " + QString::number(amt) + ")");
    }
protected:
    QString param(const QString &k) { return scalar("SELECT ParamValue FROM xxPARAM WHERE ParamID = " + QuotStr(k)); }
    // The file against its checked-in form (QV_WRITE_GOLDEN=1 writes it once, to be inspected).
    void expectGolden(const QString &file, const QString &name)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        const QByteArray got = f.readAll();
        const QString gpath = QStringLiteral(QV_SOURCE_DIR "/tests/invoice/golden/") + name;
        // Only the SQLite run writes the checked-in file, so the PostgreSQL run is always compared
        // with what SQLite wrote; in that mode the comparison below still runs, against the bytes
        // just written.
        if (qEnvironmentVariableIsSet("QV_WRITE_GOLDEN") && !isPg()) {
            QFile g(gpath);
            ASSERT_TRUE(g.open(QIODevice::WriteOnly));
            g.write(got);
        }
        QFile g(gpath);
        ASSERT_TRUE(g.open(QIODevice::ReadOnly)) << gpath.toStdString();
        EXPECT_EQ(got, g.readAll()) << name.toStdString();
    }
    // Counts CR LF pairs, one per record; a file that cannot be opened reads as empty and counts
    // 0.
    int lines(const QString &file)
    {
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        return f.readAll().count("\r\n");
    }

    std::unique_ptr<ScriptedPrompt> prompt;
    // Replaced by a fresh FakeAsker before each run, so answers and log never carry over between
    // runs.
    FakeAsker ask;
    QString out;
};

// The month, the fixture's two days and the month's end.
const QDate Nov1(2026, 11, 1), Nov3(2026, 11, 3), Nov4(2026, 11, 4), Nov30(2026, 11, 30);

TEST_P(SalesFiles, MonthFileTwoTracksPickListKeypad31AndBlanks)
{
    ask.savePath = out;
    ask.track = "AB";
    ask.keypad = "31";
    MonthDeclarationFile m(ask);
    // The first blank range gives AB00000010 to AB00000012, three blanks; the second has no start
    // and adds none, as the summary's count of three shows.
    ASSERT_TRUE(m.run(Nov1, Nov30, {{"AB00000010", "AB00000012"}, {"", "AB00000020"}})) << ask.log.join("\n").toStdString();
    ASSERT_EQ(ask.tracksShown.size(), 2);
    // AB has seven invoices in the month, the voided AB00000002 among them, and CD two; the larger
    // count is listed first.
    EXPECT_EQ(ask.tracksShown[0], qMakePair(QString("AB"), 7));
    EXPECT_EQ(ask.tracksShown[1], qMakePair(QString("CD"), 2));
    // The pick list's row set keeps that order on both databases.
    {
        // Rows given in another order, with a quote inside a code, come back in the order given
        // and with the quote intact.
        Recordset r = trackRows({{"CD", 2}, {"A'B", 2}});
        ASSERT_FALSE(r.eof());
        EXPECT_EQ(r.text(0), "CD");
        r.moveNext();
        EXPECT_EQ(r.text(0), "A'B");
        EXPECT_EQ(r.text(1), "2");
    }
    expectGolden(out, "month_31.txt");
    // 7 invoices + 1 exempt part (C6) + 1 exempt part (C7) + 3 blanks.
    EXPECT_EQ(m.summary(), QStringLiteral("合計發票金額:1490\r\n轉出發票記錄:12筆\r\n轉出空白發票:3筆\r\n"
                                          "轉出免稅金額:130\r\n  免稅調整:20"));
    // The summary adds up: the six issued AB invoices come to 1620, the voided one adding nothing;
    // their tax-free parts, C6's 30 and C7's 120 cut to its invoice's 100, are 130, and 1620 - 130
    // = 1490. The 20 C7 could not place is the adjustment.
    EXPECT_EQ(ask.log.last(), "sure:訊息視窗:" + m.summary());
    // The adjustment also goes to the program's log file, naming the invoice and the bill.
    const QString logText = Big5::decode(dir->readBytes("QV71SQ.LOG"));
    EXPECT_TRUE(logText.contains(QStringLiteral("免稅金額調整> 發票:AB00000007, 帳單:C7 調整:20"))) << logText.toStdString();
    // Both seller numbers were found, so nothing is stored over them.
    EXPECT_EQ(param("InvTaxNo"), "331245678");
    EXPECT_EQ(param("TaxNo"), "12345678");
}

// A bill split over invoices declares its 'NT' sum once: spread over them in
// number order, each taking at most its own amount; what none takes is logged
// once, on the last. The menu plays no part: a tax-free item that has left it
// (a seasonal voucher) was still sold tax-free.
TEST_P(SalesFiles, MonthFileDeclaresASplitBillsTaxFreeSumOnce)
{
    const QDate nov5(2026, 11, 5);
    // Bill C20's invoices go in out of number order, so the spreading must sort them: AB00000010
    // takes all 240 and keeps 760 taxed, and AB00000011 keeps its 1046.
    inv("2026/11/05", "11", "AB00000011", "", "C20", 1046);
    inv("2026/11/05", "11", "AB00000010", "", "C20", 1000);
    orderNT("2026/11/05", "C20", 240);
    // Bill C21 has 2000 + 500 tax-free: AB00000012 takes its whole 1000, AB00000013 its whole
    // 1046, and the 454 none takes is logged once, on AB00000013, the last.
    inv("2026/11/05", "11", "AB00000012", "", "C21", 1000);
    inv("2026/11/05", "11", "AB00000013", "", "C21", 1046);
    orderNT("2026/11/05", "C21", 2000);
    orderNT("2026/11/05", "C21", 500);
    // Invoice number, class mark and sales of each record.
    const QStringList want = {"AB00000010 1 760",  "AB00000010 3 240",  "AB00000011 1 1046", "AB00000012 1 0",
                              "AB00000012 3 1000", "AB00000013 1 0",    "AB00000013 3 1046"};
    // Run once with the tax-free item on the menu and once after it is deleted; the same records
    // both times show the menu is not read.
    for (const bool inMenu : {true, false}) {
        SCOPED_TRACE(inMenu ? "the menu holds the item" : "the item has left the menu");
        if (!inMenu)
            gADO.gcnHQ.execute("DELETE FROM MENUITEM WHERE ItemType = 'NT'");
        // The log is emptied before each run so the single adjustment line is counted for that run
        // alone.
        dir->writeBytes("QV71SQ.LOG", "");
        ask = FakeAsker();
        ask.savePath = out;
        MonthDeclarationFile m(ask);
        ASSERT_TRUE(m.run(nov5, nov5, {})) << ask.log.join("\n").toStdString();
        QFile f(out);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QStringList got;
        for (const QByteArray &r : f.readAll().split('\n'))
            if (r.size() >= 72)
                got << QString::fromLatin1(r.mid(39, 10) + ' ' + r.mid(61, 1) + ' ') + QString::number(r.mid(49, 12).toLongLong());
        EXPECT_EQ(got, want);
        // Taxed sales 760 + 1046 + 0 + 0 = 1806, tax-free 240 + 1000 + 1046 = 2286; a record is
        // written for a taxed part of 0 too, which makes seven.
        EXPECT_EQ(m.summary(), QStringLiteral("合計發票金額:1806\r\n轉出發票記錄:7筆\r\n轉出免稅金額:2286\r\n  免稅調整:454"));
        const QString logText = Big5::decode(dir->readBytes("QV71SQ.LOG"));
        EXPECT_EQ(logText.count(QStringLiteral("免稅金額調整>")), 1) << logText.toStdString();
        EXPECT_TRUE(logText.contains(QStringLiteral("免稅金額調整> 發票:AB00000013, 帳單:C21 調整:454"))) << logText.toStdString();
    }
    // A period without tax-free lines: one statement tells, and the invoices are read without a look-up.
    inv("2026/11/06", "11", "AB00000020", "", "C30", 500);
    // Records every statement the run sends on the HQ connection, and stops recording before the
    // list is returned.
    const QStringList sql = [&] {
        QStringList s;
        gADO.gcnHQ.setRecorder([&s](const QString &q, const QVariantList &) { s << q; });
        ask = FakeAsker();
        ask.savePath = out;
        EXPECT_TRUE(MonthDeclarationFile(ask).run(QDate(2026, 11, 6), QDate(2026, 11, 6), {}));
        gADO.gcnHQ.setRecorder({});
        return s;
    }();
    // One ORDERI statement, exactly one invoice SELECT, and no statement naming the menu table in
    // any letter case.
    EXPECT_EQ(sql.filter("ORDERI").size(), 1) << sql.join("\n").toStdString();
    EXPECT_EQ(sql.filter(QRegularExpression("^SELECT \\* FROM INVOICE WHERE")).size(), 1) << sql.join("\n").toStdString();
    EXPECT_TRUE(sql.filter("menuitem", Qt::CaseInsensitive).isEmpty());
}

TEST_P(SalesFiles, MonthFileFormatsOfOneTrack)
{
    // Each stored INVTYPE gives its own format; the locked-table test shows type 3 writes records
    // starting with "35".
    for (auto [type, name] : {std::pair{"", "month_32.txt"}, {"3", "month_35.txt"}, {"31", "month_typed31.txt"}}) {
        setParam("INVTYPE", type);
        ask = FakeAsker();
        ask.savePath = dir->file(name);
        MonthDeclarationFile m(ask);
        ASSERT_TRUE(m.run(Nov4, Nov4, {})) << name;
        // 11/04 has only AB invoices, so no pick list is offered.
        EXPECT_FALSE(ask.log.contains("pick"));
        expectGolden(ask.savePath, name);
    }
}

TEST_P(SalesFiles, MonthFileAppendsWithSequenceFromOne)
{
    dir->writeBytes("out.txt", "OLD\r\n");
    ask.savePath = out;
    // No to the question about the existing file appends, as the question's own text says.
    ask.buttons = {vbNo};
    MonthDeclarationFile m(ask);
    ASSERT_TRUE(m.run(Nov4, Nov4, {}));
    const QByteArray got = dir->readBytes("out.txt");
    ASSERT_TRUE(got.startsWith("OLD\r\n"));
    // The first new record starts after the five old bytes; its sequence field, after the 2-byte
    // format and 9-byte registration number, is 0000001: numbering starts at one even after old
    // records.
    EXPECT_EQ(got.mid(5 + 11, 7), QByteArray("0000001"));
    EXPECT_TRUE(ask.log.first().startsWith(QStringLiteral("save:12345678.txt|銷項申報檔(*.txt)")));
    EXPECT_TRUE(ask.messages().first().contains(QStringLiteral("選[否]會附加在原檔案後.")));
}

TEST_P(SalesFiles, MonthFileBlankRangeChecks)
{
    ask.savePath = out;
    MonthDeclarationFile m(ask);
    // The first range's track is not the day's AB, which is said, and the valid AB range after it
    // is not written either: the file holds only 11/04's five records, three invoices and the
    // tax-free parts of C6 and C7.
    ASSERT_TRUE(m.run(Nov4, Nov4, {{"cd00000001", "CD00000002"}, {"AB00000010", "AB00000012"}}));
    EXPECT_EQ(ask.messages(), QStringList{QStringLiteral("msg:空白發票的字軌和已使用的發票不同")});
    EXPECT_EQ(lines(out), 5);
    ask = FakeAsker();
    ask.savePath = out;
    // A range whose end comes before its start is refused; the default Yes replaces the earlier
    // file, which again holds five records and no blank.
    ASSERT_TRUE(m.run(Nov4, Nov4, {{"AB00000012", "AB00000010"}}));
    EXPECT_EQ(ask.messages().last(), QStringLiteral("msg:空白發票的號碼設定錯誤"));
    EXPECT_EQ(lines(out), 5);
}

// Every stop leaves the chosen file as it was.
TEST_P(SalesFiles, MonthFileRefusalsLeaveTheOldFile)
{
    // One way the October run must stop: setup adds its invoices or answers, expect holds texts
    // that must appear among the asker's log and the program's boxes, and blanks are the ranges
    // passed to run.
    struct Case {
        const char *what;
        std::function<void(SalesFiles &, FakeAsker &)> setup;
        QStringList expect; // texts the messages must hold
        QList<BlankRange> blanks = {};
    };
    const Case cases[] = {
        {"9-digit BNo", [](SalesFiles &t, FakeAsker &) { t.inv("2026/10/01", "10", "AB00000001", "123456789", "K1", 100); },
         {"AB00000001", QStringLiteral("買受人統一編號")}},
        {"11-char InvNo", [](SalesFiles &t, FakeAsker &) { t.inv("2026/10/01", "10", "AB000000011", "", "K1", 100); },
         {"AB000000011", QStringLiteral("統一發票號碼")}},
        {"amount -5", [](SalesFiles &t, FakeAsker &) { t.inv("2026/10/01", "10", "AB00000001", "", "K1", -5); },
         {"AB00000001", QStringLiteral("銷售金額")}},
        {"amount 10.5", [](SalesFiles &t, FakeAsker &) { t.inv("2026/10/01", "10", "AB00000001", "", "K1", 10.5); },
         {"AB00000001", QStringLiteral("銷售金額")}},
        {"empty InvMonth", [](SalesFiles &t, FakeAsker &) { t.inv("2026/10/01", "", "AB00000001", "", "K1", 10); },
         {"AB00000001", QStringLiteral("資料所屬月份")}},
        {"cancel overwrite", [](SalesFiles &t, FakeAsker &a) { t.inv("2026/10/01", "10", "AB00000001", "", "K1", 10); a.buttons = {vbCancel}; },
         {}},
        // Closed unanswered (its close box, a signal): neither 是 (overwrite) nor 否 (append).
        {"overwrite question closed", [](SalesFiles &t, FakeAsker &a) { t.inv("2026/10/01", "10", "AB00000001", "", "K1", 10); a.buttons = {vbClosed}; },
         {}},
        {"no track chosen", [](SalesFiles &t, FakeAsker &) {
             // Two tracks and no track answered, so the pick list returns closed.
             t.inv("2026/10/01", "10", "AB00000001", "", "K1", 10);
             t.inv("2026/10/01", "10", "CD00000001", "", "K2", 10); },
         {}},
        {"keypad one char", [](SalesFiles &t, FakeAsker &a) {
             // The track is picked but the keypad returns "3", a format code one character short.
             t.inv("2026/10/01", "10", "AB00000001", "", "K1", 10);
             t.inv("2026/10/01", "10", "CD00000001", "", "K2", 10);
             a.track = "AB";
             a.keypad = "3"; },
         {}},
        {"no data", [](SalesFiles &, FakeAsker &) {}, {}},
        {"error mid-write", [](SalesFiles &t, FakeAsker &) {
             t.inv("2026/10/01", "10", "AB00000001", "", "K1", 10);
             t.inv("2026/10/01", "10", "AB00000002", "", "K2", 10);
             // The hook is called as lines are written; throwing a DbError on the call with 1
             // stops the run partway through the file.
             AtomicTextFile::setLineHook([](qint64 n) {
                 if (n == 1)
                     throw DbError("injected failure");
             }); },
         {"injected failure"}},
        {"refused on the second invoice", [](SalesFiles &t, FakeAsker &) {
             t.inv("2026/10/01", "10", "AB00000001", "", "K1", 10);
             t.inv("2026/10/01", "10", "AB00000002", "1234567890", "K2", 10); },
         {"AB00000002", QStringLiteral("買受人統一編號")}},
        // A number may be declared once: issued (or voided) in the period, or blank.
        {"blank range over an issued invoice", [](SalesFiles &t, FakeAsker &) {
             // The range AB00000002 to AB00000004 holds the issued AB00000003, a number already
             // declared.
             t.inv("2026/10/01", "10", "AB00000001", "", "K1", 10);
             t.inv("2026/10/01", "10", "AB00000003", "", "K3", 10); },
         {QStringLiteral("空白發票 AB00000003")}, {{"AB00000002", "AB00000004"}}},
        {"blank range over a voided invoice", [](SalesFiles &t, FakeAsker &) {
             // AB00000002 is voided in October and then named as the range's only number, its
             // start in lower case.
             t.inv("2026/10/01", "10", "AB00000001", "", "K1", 10);
             t.inv("2026/10/01", "10", "AB00000002", "", "K2", 10, "X", "2026/10/01 12:00:00"); },
         {QStringLiteral("空白發票 AB00000002")}, {{"ab00000002", "AB00000002"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Only October rows are removed, so each case sets up October from empty while the
        // November fixture stays.
        gADO.gcnHQ.execute("DELETE FROM INVOICE WHERE OPDate < " + QuotDate("2026/11/01"));
        gADO.gcnHQ.execute("DELETE FROM ORDERI WHERE OPDate < " + QuotDate("2026/11/01"));
        dir->writeBytes("out.txt", "OLD\r\n");
        ask = FakeAsker();
        ask.savePath = out;
        prompt->clear();
        c.setup(*this, ask);
        MonthDeclarationFile m(ask);
        EXPECT_FALSE(m.run(QDate(2026, 10, 1), QDate(2026, 10, 31), c.blanks));
        // The hook is cleared after every run so it stops only the case that set it.
        AtomicTextFile::setLineHook({});
        EXPECT_EQ(dir->readBytes("out.txt"), QByteArray("OLD\r\n"));
        QString seen = ask.log.join("\n");
        for (const auto &r : prompt->messages())
            seen += "\n" + r.text;
        for (const QString &e : c.expect)
            EXPECT_TRUE(seen.contains(e)) << seen.toStdString();
        // Exactly one file matches out.txt*, so no temporary is left beside it after the refusal.
        EXPECT_EQ(QDir(dir->path()).entryList({"out.txt*"}, QDir::Files).size(), 1);
    }
}

TEST_P(SalesFiles, MonthFileSellerNumbers)
{
    // With both seller numbers gone, each is asked for in turn.
    gADO.gcnHQ.execute("DELETE FROM xxPARAM WHERE ParamID IN ('InvTaxNo','TaxNo')");
    ask.savePath = out;
    ask.inputs = {"12345678"}; // 8 of 9
    MonthDeclarationFile m(ask);
    // Eight digits for the nine-digit number are refused, and nothing is stored.
    EXPECT_FALSE(m.run(Nov4, Nov4, {}));
    EXPECT_EQ(ask.messages(), QStringList{QStringLiteral("msg:稅籍編號參數(InvTaxNo)設定錯誤\r\n稅籍編號(9碼)")});
    EXPECT_EQ(param("InvTaxNo"), "<none>");
    ask = FakeAsker();
    ask.savePath = out;
    // A valid registration number, then a seven-digit TaxNo.
    ask.inputs = {"331245678", "1234567"};
    EXPECT_FALSE(m.run(Nov4, Nov4, {}));
    EXPECT_EQ(param("InvTaxNo"), "331245678"); // stored under the one key form, read back next time
    EXPECT_EQ(ask.messages(), QStringList{QStringLiteral("msg:報稅統編參數(TaxNo)設定錯誤\r\n報稅統編(8碼)")});
    ask = FakeAsker();
    ask.savePath = out;
    ask.inputs = {"12345678"};
    // On the third run only TaxNo is asked: the registration number stored by the second run is
    // read back.
    ASSERT_TRUE(m.run(Nov4, Nov4, {}));
    EXPECT_EQ(ask.log.filter("input:").size(), 1);
    EXPECT_EQ(param("TaxNo"), "12345678");
}

TEST_P(SalesFiles, ExportRINVAndCompanyCode)
{
    gADO.gcnHQ.execute("DELETE FROM xxPARAM WHERE ParamID = 'WriteCompNo'");
    ask.savePath = dir->file("RINV202611.txt");
    // Three characters for a two-character code.
    ask.inputs = {"123"};
    QDate proposed;
    // Keeps the date proposed for the voucher and takes it as the choice.
    auto pick = [&proposed](const QDate &proposal, QDate &picked) {
        proposed = picked = proposal;
        return true;
    };
    // The lower-case name reaches the company-code question, so it is taken as TUVA; an unknown
    // name is refused before any question further down.
    EXPECT_FALSE(RunMonthFile(ask, "tuva", Nov1, Nov30, pick));
    EXPECT_EQ(param("WriteCompNo"), "<none>"); // a wrong answer is not stored
    EXPECT_TRUE(ask.log.contains(QStringLiteral("msg:公司別參數(WriteCompNo)設定錯誤\r\n公司別(2碼)")));
    EXPECT_EQ(ask.log.last(), QStringLiteral("status:發票檔案轉出失敗"));

    ask = FakeAsker();
    ask.savePath = dir->file("RINV202611.txt");
    ask.inputs = {"A1"};
    // An empty format name writes the RINV file compared with rinv.txt.
    ASSERT_TRUE(RunMonthFile(ask, "", Nov1, Nov30, pick)) << ask.log.join("\n").toStdString();
    EXPECT_EQ(param("WriteCompNo"), "A1");
    // The proposal is the last day of the period's month; 2009-02-10 gives 2009-02-28.
    EXPECT_EQ(proposed, QDate(2026, 11, 30));
    EXPECT_EQ(proposedVoucherDate(QDate(2009, 2, 10)), QDate(2009, 2, 28));
    EXPECT_TRUE(ask.log.contains(QStringLiteral("save:RINV202611.txt|銷項申報檔(*.txt)|*.txt|所有檔案(*)|*.*")));
    expectGolden(ask.savePath, "rinv.txt");
    // 2670 is the seven issued November invoices, 100 + 210 + 105 + 1050 + 105 + 100 + 1000; the
    // nine records count the two voided ones as well.
    EXPECT_TRUE(ask.log.contains(QStringLiteral("sure:訊息視窗:合計發票金額:2670\r\n轉出發票記錄:9筆\r\n轉出作廢發票:2筆")));
    EXPECT_EQ(ask.log.last(), QStringLiteral("sure::成功轉出(") + QDir::toNativeSeparators(ask.savePath) + ")");
    // The folder of the saved file is remembered, with a trailing slash.
    EXPECT_EQ(exportFolder(), dir->path() + "/");

    // A void without UpdDate stops the file; the old one stays.
    const QByteArray before = dir->readBytes("RINV202611.txt");
    // Voided with no UpdDate, this invoice has no void date for the file.
    inv("2026/11/05", "11", "AB00000008", "", "C11", 10, "X");
    ask = FakeAsker();
    ask.savePath = dir->file("RINV202611.txt");
    EXPECT_FALSE(RunMonthFile(ask, "TUVA", Nov1, Nov30, pick));
    EXPECT_TRUE(ask.messages().join("").contains(QStringLiteral("作廢日期")));
    EXPECT_EQ(dir->readBytes("RINV202611.txt"), before);

    ask = FakeAsker();
    // An unknown format ends with one box about the WriteInvoice parameter, and nothing is asked.
    EXPECT_FALSE(RunMonthFile(ask, "XYZ", Nov1, Nov30, pick));
    EXPECT_EQ(ask.log, QStringList{QStringLiteral("sure::作業參數(WriteInvoice)設定錯誤\r\n目前只支援TUVA(青嶺)檔案格式")});
    ask = FakeAsker();
    // An end date before the start date stops at the status line.
    EXPECT_FALSE(RunMonthFile(ask, "TUVA", Nov30, Nov1, pick));
    EXPECT_EQ(ask.log, QStringList{QStringLiteral("status:結束日期比開始日期大, 請檢查")});
    ask = FakeAsker();
    // September has no invoices: only the failure status, nothing asked.
    EXPECT_FALSE(RunMonthFile(ask, "TUVA", QDate(2026, 9, 1), QDate(2026, 9, 30), pick));
    EXPECT_EQ(ask.log, QStringList{QStringLiteral("status:發票檔案轉出失敗")}); // nothing asked
}

TEST_P(SalesFiles, ExportCSVRunsAndSummary)
{
    // With the company code stored nothing is asked, and the proposed name is INV, the start date
    // and the code.
    setParam("WriteCompNo", "A1");
    ask.savePath = dir->file("INV20261101A1.csv");
    ASSERT_TRUE(RunMonthFile(ask, "MERO", Nov1, Nov30, {})) << ask.log.join("\n").toStdString();
    EXPECT_TRUE(ask.log.contains(QStringLiteral("save:INV20261101A1.csv|銷項申報檔(*.csv)|*.csv|所有檔案(*)|*.*")));
    expectGolden(ask.savePath, "mero.csv");
    EXPECT_TRUE(ask.log.contains(QStringLiteral("sure:訊息視窗:合計發票金額:2670\r\n轉出發票記錄:9筆\r\n轉出作廢發票:2筆")));
}

TEST_P(SalesFiles, ExportCSVTieAndSeparators)
{
    // Two tracks with the same count: the one that sorts first is the main track.
    inv("2026/10/01", "10", "XY00000001", "", "K1", 10);
    inv("2026/10/01", "10", "BB00000001", "", "K2", 10);
    // XY and BB each have one invoice on 10/01; with equal counts BB, sorting first, is the main
    // track.
    EXPECT_EQ(ExportFileMERO::mainTrack(QDate(2026, 10, 1), QDate(2026, 10, 1)), "BB");

    dir->writeBytes("x.csv", "OLD\r\n");
    // A comma in a value written to the CSV would shift its columns, so the run refuses it.
    setParam("InvTaxNo", "33,1");
    ask.savePath = dir->file("x.csv");
    // The same writer runs twice, before and after the parameter is mended.
    ExportFileMERO w(ask);
    QString path;
    EXPECT_FALSE(w.run(Nov1, Nov30, path));
    EXPECT_TRUE(ask.messages().join("").contains(QStringLiteral("不可含有逗號或換行")));
    setParam("InvTaxNo", "331245678");
    // A comma in a buyer number is refused too, naming the invoice, and x.csv keeps its old bytes.
    inv("2026/11/05", "11", "EF00000001", "12,45678", "K3", 10);
    ask = FakeAsker();
    ask.savePath = dir->file("x.csv");
    EXPECT_FALSE(w.run(Nov1, Nov30, path));
    EXPECT_TRUE(ask.messages().join("").contains(QStringLiteral("EF00000001"))) << ask.log.join("\n").toStdString();
    EXPECT_EQ(dir->readBytes("x.csv"), QByteArray("OLD\r\n"));
}

// A number typed on a database that takes no changes (read-only): the file
// is written with it all the same, so the one message says only that the
// number was not stored and why, never that the export failed; the file and
// its closing words follow as usual, and the number is asked for again next time.
TEST_P(SalesFiles, ANumberTheReadOnlyDatabaseDoesNotTakeIsSaidAsNotStoredAndTheFileGoesOn)
{
    // Takes the proposed voucher date as the choice.
    const auto pick = [](const QDate &proposal, QDate &picked) {
        picked = proposal;
        return true;
    };
    const struct {
        const char *name;
        const char *key;   // asked for, as it is missing
        const char *typed; // the answer
        const char *what;  // as the message names it
        std::function<bool(FakeAsker &)> run;
    } cases[] = {
        {"月發票轉檔 TUVA: the company code", "WriteCompNo", "A1", "公司別參數(WriteCompNo)",
         [&](FakeAsker &a) { return RunMonthFile(a, "TUVA", Nov1, Nov30, pick); }},
        {"月發票轉檔 MERO: the branch tax number", "InvTaxNo", "331245678", "分支稅籍參數(InvTaxNo)",
         [&](FakeAsker &a) { return RunMonthFile(a, "MERO", Nov1, Nov30, pick); }},
        {"the declaration file: the tax registration number", "InvTaxNo", "331245678", "稅籍編號參數(InvTaxNo)",
         [&](FakeAsker &a) {
             a.track = "AB";
             a.keypad = "31";
             return MonthDeclarationFile(a).run(Nov1, Nov30, {});
         }},
    };
    // Gives each case a new file name, so no question about an old file comes between.
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case on a link of its own, as a new start would have: after the
        // last case's refusal the program takes a new link per action.
        const DbParams hq = gADO.gcnHQ.params();
        // Closing and reopening gives each case a new session, writable again after the previous
        // case's read-only setting.
        gADO.gcnHQ.close();
        ASSERT_TRUE(gADO.gcnHQ.open(hq)) << gADO.gcnHQ.lastError().toStdString();
        // Both values are set while the session can still write; only the case's own key is
        // deleted.
        setParam("WriteCompNo", "A1");
        setParam("InvTaxNo", "331245678");
        gADO.gcnHQ.execute(QStringLiteral("DELETE FROM xxPARAM WHERE ParamID = ") + QuotStr(QLatin1String(c.key)));
        // This session takes no changes from now on; a new link is writable again.
        gADO.gcnHQ.execute(isPg() ? QStringLiteral("SET default_transaction_read_only = on") : QStringLiteral("PRAGMA query_only = 1"));
        // The error log as it was, so only this case's blocks are counted.
        const QString errBefore = errText();
        prompt->clear();
        ask = FakeAsker();
        ask.savePath = dir->file(QStringLiteral("new%1.txt").arg(++n)); // a new file: nothing asked about an old one
        ask.inputs = {QString::fromUtf8(c.typed)};

        // The run succeeds although the typed value cannot be stored.
        EXPECT_TRUE(c.run(ask)) << ask.log.join("\n").toStdString();
        QCoreApplication::processEvents(); // the action ends

        // The program raises no box of its own over the export.
        EXPECT_TRUE(prompt->messages().isEmpty()) << "no error box over the export: "
                                                  << prompt->messages().value(0).text.toStdString();
        ASSERT_EQ(ask.messages().size(), 1) << ask.log.join("\n").toStdString();
        const QString text = ask.messages().first();
        // The one message starts with the parameter's name and says it was not stored, quoting the
        // typed value and the read-only reason, with no words of a failed or unfinished export.
        EXPECT_TRUE(text.startsWith(QStringLiteral("msg:") + QString::fromUtf8(c.what) + QStringLiteral(" 沒有存入共用資料庫")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.typed))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("只能讀取"))) << text.toStdString();
        for (const char *never : {"沒有完成", "再做一次"})
            EXPECT_FALSE(text.contains(QString::fromUtf8(never))) << never << " in " << text.toStdString();
        // The two month-file cases end with their usual success text naming the file.
        if (QString::fromUtf8(c.name).contains(QStringLiteral("月發票轉檔")))
            EXPECT_EQ(ask.log.last(), QStringLiteral("sure::成功轉出(") + QDir::toNativeSeparators(ask.savePath) + ")");
        // The file is written with the typed value.
        EXPECT_GT(QFileInfo(ask.savePath).size(), 0);
        // The parameter stays absent, so it is asked for again on the next run.
        EXPECT_EQ(param(QString::fromUtf8(c.key)), "<none>") << "nothing stored";
        // One block in the error log for the refused write.
        EXPECT_EQ(errText().mid(errBefore.size()).count(QStringLiteral("處理程序:")), 1) << "one block in the error log";
    }
}

// Another session holds the parameters: the whole table, or the rows of the
// two seller numbers (on SQLite another program's write lock, under which
// they read but are not written back). The declaration file is not made from
// values it could not read: one box says the lock, nothing is asked, no file
// is written and no parameter changes. Once the lock is gone the file is made
// with the stored type 3 as 35.
TEST_P(SalesFiles, MonthFileUnderALockedParameterTableWritesNothingAndAsksNothing)
{
    // A short lock wait, for every link the program opens.
    DbParams p = db->params();
    // A short busy wait so each attempt on the held table fails quickly.
    p.busyTimeoutMs = 300;
    ASSERT_TRUE(OpenHQWith(p, false, false));
    // Type 3 is stored before the lock, to be read once it is gone.
    setParam("INVTYPE", "3");
    const struct {
        const char *name;
        QStringList statements;
    } cases[] = {
        {"the table", isPg() ? QStringList{"BEGIN", "LOCK TABLE xxPARAM IN ACCESS EXCLUSIVE MODE"} : QStringList{"BEGIN EXCLUSIVE"}},
        {"the seller numbers' rows",
         isPg() ? QStringList{"BEGIN", "SELECT * FROM xxPARAM WHERE ParamID IN ('InvTaxNo', 'TaxNo') FOR UPDATE"}
                : QStringList{"BEGIN IMMEDIATE", "UPDATE xxPARAM SET ParamValue = ParamValue WHERE ParamID = 'TaxNo'"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QCoreApplication::processEvents(); // a new action
        QFile::remove(out);
        prompt->clear();
        ask = FakeAsker();
        ask.savePath = out;
        {
            // Held only inside this block; the run meets the lock, and the lock ends when the
            // block does.
            HeldElsewhere hold(p, c.statements);
            ASSERT_TRUE(hold.held());
            // The run ends without a file while the parameters cannot be read.
            EXPECT_FALSE(MonthDeclarationFile(ask).run(Nov4, Nov4, {}));
        }
        QCoreApplication::processEvents(); // the action ends
        // Nothing at all is asked: no seller number, file name, track or format.
        EXPECT_TRUE(ask.log.isEmpty()) << "asked: " << ask.log.join("\n").toStdString();
        // One box from the program, naming the lock and saying the database is unchanged.
        ASSERT_EQ(prompt->messages().size(), 1) << prompt->messages().last().text.toStdString();
        const QString said = prompt->messages().first().text;
        EXPECT_TRUE(said.contains(QStringLiteral("鎖住"))) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("資料庫沒有任何變更"))) << said.toStdString();
        // No file is made, and the three parameters keep their values.
        EXPECT_FALSE(QFile::exists(out));
        EXPECT_EQ(param("INVTYPE"), "3");
        EXPECT_EQ(param("InvTaxNo"), "331245678");
        EXPECT_EQ(param("TaxNo"), "12345678");

        QCoreApplication::processEvents(); // the lock is gone: the next action
        prompt->clear();
        ask = FakeAsker();
        ask.savePath = out;
        // With the lock gone the same run succeeds without asking a number, so the values were not
        // lost.
        ASSERT_TRUE(MonthDeclarationFile(ask).run(Nov4, Nov4, {})) << ask.log.join("\n").toStdString();
        EXPECT_TRUE(prompt->messages().isEmpty());
        EXPECT_TRUE(ask.log.filter(QRegularExpression("^input:")).isEmpty());
        const QByteArray file = dir->readBytes("out.txt");
        // The stored type 3 gives records starting "35".
        EXPECT_EQ(file.left(2), QByteArray("35"));
        EXPECT_TRUE(ask.sureText.contains(QStringLiteral("轉出發票記錄:")));
    }
}

// Every reader of a parameter in the invoice window's work, with the table of
// parameters made unreadable (gone under another name, or locked by another
// session): a failure is not a value unset. Each ends at once with the one
// failure box: nothing asked (no number, no file name, no upload), no file
// and no parameter written.
TEST_P(SalesFiles, AParameterThatCannotBeReadIsNeverTakenAsNotSet)
{
    DbParams p = db->params();
    // A short busy wait for the locked cases.
    p.busyTimeoutMs = 300;
    ASSERT_TRUE(OpenHQWith(p, false, false));
    // An upload address is stored, so the upload case reaches its read of the parameters.
    setParam("InvELogFTP", "127.0.0.1,u,p");
    const auto pick = [](const QDate &proposal, QDate &picked) {
        picked = proposal;
        return true;
    };
    int keypadAsked = 0;
    // Counts keypad calls; the number it would type is never needed.
    const KeypadAsk keypad = [&keypadAsked](QString &typed) {
        ++keypadAsked;
        typed = QStringLiteral("123");
        return true;
    };
    // A file for the upload case to send.
    dir->writeBytes("elog.txt", "LOG\r\n");
    // What each caller gives back when it ends without its work done.
    const struct {
        const char *name;
        std::function<bool(FakeAsker &)> run; // true: done
    } callers[] = {
        {"月發票銷項 (the declaration file)", [](FakeAsker &a) { return MonthDeclarationFile(a).run(Nov4, Nov4, {}); }},
        {"月發票轉檔 TUVA (the company code)", [&](FakeAsker &a) { return RunMonthFile(a, "TUVA", Nov1, Nov30, pick); }},
        {"月發票轉檔 MERO (company code, branch tax number)", [&](FakeAsker &a) { return RunMonthFile(a, "MERO", Nov1, Nov30, pick); }},
        {"電子發票檔 (store and counter numbers)",
         [&](FakeAsker &) { return !InvELog::PrintInvElogTXT(Nov1, Nov30, QString(), QStringLiteral("WS01"), keypad).isEmpty(); }},
        {"the reports' seller heading",
         [](FakeAsker &) {
             try {
                 // SellerHead::read throws on a failed read; the test shows it through ShowError,
                 // so the one box is counted here as for the other callers.
                 SellerHead::read();
                 return true;
             } catch (const DbError &e) {
                 ShowError(QStringLiteral("report"), e);
                 return false;
             }
         }},
        {"the e-invoice file's upload", [&](FakeAsker &) {
             // The upload gives no result, so it counts as not done; its one box is what is
             // checked.
             sendInvELog(dir->file("elog.txt"));
             return false;
         }},
    };
    const QString allParams = QStringLiteral("SELECT ParamID, ParamValue FROM xxPARAM ORDER BY ParamID");
    // Every parameter as "key=value", in key order, to compare before and after.
    const auto rows = [&] {
        QStringList r;
        for (Recordset rs = gADO.gcnHQ.query(allParams); !rs.eof(); rs.moveNext())
            r << rs.text(0) + u'=' + rs.text(1);
        return r;
    };
    // Asked for on a fresh database, so that a value taken as unset would be asked for.
    for (const char *key : {"WriteCompNo", "InvELogStoreNo", "InvELogPosNo"})
        gADO.gcnHQ.execute(QStringLiteral("DELETE FROM xxPARAM WHERE ParamID = ") + QuotStr(QLatin1String(key)));
    // Taken after the deletes, the state every caller must leave.
    const QStringList before = rows();
    std::unique_ptr<HeldElsewhere> hold;
    std::unique_ptr<LoginOfItsOwn> login;
    const auto troubles = paramTableTroubles(gADO.gcnHQ, p, hold, login);
    for (const auto &t : troubles) {
        for (const auto &c : callers) {
            SCOPED_TRACE(std::string(t.name) + ", " + c.name);
            QCoreApplication::processEvents(); // each caller an action of its own
            prompt->clear();
            keypadAsked = 0;
            ask = FakeAsker();
            ask.savePath = dir->file("made.txt");
            QFile::remove(ask.savePath);
            // The table is broken just before the caller and mended after, so each caller meets it
            // alone.
            t.breakIt();
            EXPECT_FALSE(c.run(ask));
            QCoreApplication::processEvents(); // the action ends
            t.mend();
            // A failed month file says so on the status line; nothing is asked.
            EXPECT_TRUE(ask.log.filter(QRegularExpression("^(input|save|pick|keypad|msg|sure):")).isEmpty())
                << "asked: " << ask.log.join("\n").toStdString();
            // The keypad for store and counter numbers is never shown.
            EXPECT_EQ(keypadAsked, 0);
            QStringList asked;
            for (const PromptRequest &r : prompt->asked)
                if (r.kind != PromptRequest::Beep)
                    asked << r.text;
            EXPECT_EQ(asked.size(), 1) << asked.join("\n---\n").toStdString();
            // The locked case names the lock; the other troubles name the table.
            EXPECT_TRUE(asked.value(0).contains(t.name == std::string("the table locked") ? QStringLiteral("鎖住")
                                                                                         : QStringLiteral("xxPARAM"),
                                               Qt::CaseInsensitive))
                << asked.value(0).toStdString();
            // No file was made and no e-invoice file was left in DatFolder.
            EXPECT_FALSE(QFile::exists(ask.savePath));
            EXPECT_TRUE(QDir(DatFolder()).entryList(QDir::Files).isEmpty()) << "no e-invoice file";
            EXPECT_EQ(rows(), before) << "no parameter written";
        }
    }
}

TEST_P(SalesFiles, FeeDayList)
{
    inv("2026/11/05", "11", "FF00000001", "", "K1", 1050);
    // A buyer, a service charge and a card remark on one invoice.
    inv("2026/11/05", "11", "FF00000002", "12345678", "K2", 1100, {}, {}, 100, "C/N:4111");
    // A voided invoice with a service charge and an empty card remark.
    inv("2026/11/05", "11", "FF00000003", "", "K3", 500, "X", "2026/11/05 20:00:00", 800, "C/N:");
    inv("2026/11/05", "11", "FF00000004", "", "K4", 12345);
    orderNT("2026/11/05", "K4", 2345); // sales without tax: food 10,000 taxable -> 9,524 + 2,345
    ask.savePath = dir->file("fee.xls");
    FeeDayList f(ask);
    // The day's list, compared byte for byte with the checked-in file.
    ASSERT_TRUE(f.run("2026/11/05"));
    expectGolden(ask.savePath, "fee_day.txt");
    // The run ends by naming the saved file.
    EXPECT_EQ(ask.log.last(), QStringLiteral("msg:存入.csv - EXCEL資料檔: ") + QDir::toNativeSeparators(ask.savePath));
    EXPECT_EQ(f.rows().size(), 5);

    // Today also lists the invoices of the day not closed yet (no OPDate).
    inv("", "11", "GG00000001", "", "K5", 210);
    inv("2026/11/30", "11", "GG00000002", "", "K6", 105);
    ask = FakeAsker();
    ask.savePath = dir->file("today.xls");
    // For 11/30 the list also takes GG00000001, whose empty op left it with no OPDate and an
    // InvDate of 2026/11/30, beside GG00000002 closed that day.
    ASSERT_TRUE(f.run("2026/11/30"));
    expectGolden(ask.savePath, "fee_today.txt");

    ask = FakeAsker();
    // An empty save path is a cancelled dialog: false, with only the save question logged, whose
    // proposed name is empty.
    EXPECT_FALSE(f.run("2026/11/05")); // dialog cancelled: nothing written, nothing said
    EXPECT_EQ(ask.log, QStringList{QStringLiteral("save:|EXCEL檔案(*.xls)|*.xls|")});
    EXPECT_EQ(f.rows().size(), 5);
    ask = FakeAsker();
    // Month 13 is no date: only the status line asking for one.
    EXPECT_FALSE(f.run("2026/13/05"));
    EXPECT_EQ(ask.log, QStringList{QStringLiteral("status:請選擇營業日期")});
}

// The remark field holds a card remark with only the card's last four digits,
// whatever blanks or dashes group them; a short reference stays as it is.
TEST_P(SalesFiles, FeeDayListMasksCardNumbers)
{
    const struct {
        const char *invNo, *remark, *field;
    } cases[] = {
        {"FF00000021", "C/N:4311222233334444", "C/N:XXXX-XXXX-XXXX-4444"},
        {"FF00000022", "C/N:3568 8900 1234 5678", "C/N:XXXX-XXXX-XXXX-5678"},
        {"FF00000023", "C/N:4563-1800-2468-1357", "C/N:XXXX-XXXX-XXXX-1357"},
        {"FF00000024", "C/N:A1234", "C/N:A1234"},
    };
    for (const auto &c : cases)
        inv("2026/11/05", "11", QString::fromUtf8(c.invNo), "", "K1", 1050, {}, {}, 0, QString::fromUtf8(c.remark));
    ask.savePath = dir->file("fee.xls");
    FeeDayList f(ask);
    ASSERT_TRUE(f.run("2026/11/05"));
    // Rows are tab-separated; the field at index 8 is the remark.
    const QStringList lines = Big5::decode(dir->readBytes("fee.xls")).split(QStringLiteral("\r\n"));
    for (const auto &c : cases) {
        const QStringList row = lines.filter(QString::fromUtf8(c.invNo));
        ASSERT_EQ(row.size(), 1) << c.invNo;
        EXPECT_EQ(row.first().split(u'\t').value(8), QString::fromUtf8(c.field)) << c.invNo;
    }
    // None of the masked digits appear anywhere in the file, in any grouping.
    for (const char *digits : {"4311222233334444", "3568 8900", "1800-2468"})
        EXPECT_FALSE(lines.join(u'\n').contains(QString::fromLatin1(digits))) << digits;
}

// Cards typed every way in card remarks: the fee day file holds no more of
// any of them than its last four digits, and those follow "C/N:".
TEST_P(SalesFiles, FeeDayListMasksGeneratedCards)
{
    const QList<qvtest::WrittenCard> all = qvtest::writtenCards();
    QList<qvtest::WrittenCard> cards;
    // Every 41st written card, enough forms to cover without a long run.
    for (qsizetype i = 0; i < all.size(); i += 41)
        cards << all[i];
    for (qsizetype i = 0; i < cards.size(); ++i)
        inv("2026/11/05", "11", QStringLiteral("FG%1").arg(i + 1, 8, 10, QLatin1Char('0')), "", "K1", 1050, {}, {}, 0,
            QStringLiteral("C/N:") + cards[i].text);
    ask.savePath = dir->file("fee.xls");
    FeeDayList f(ask);
    ASSERT_TRUE(f.run("2026/11/05"));
    const QStringList lines = Big5::decode(dir->readBytes("fee.xls")).split(QStringLiteral("\r\n"));
    for (qsizetype i = 0; i < cards.size(); ++i) {
        const QStringList row = lines.filter(QStringLiteral("FG%1").arg(i + 1, 8, 10, QLatin1Char('0')));
        ASSERT_EQ(row.size(), 1) << cards[i].text.toStdString();
        const QString field = row.first().split(u'\t').value(8);
        EXPECT_FALSE(qvtest::showsCardDigits(row.first(), cards[i].digits)) << row.first().toStdString();
        const qvtest::WrittenCard &c = cards[i];
        const QString typed = c.text.mid(c.before.size(), c.text.size() - c.before.size() - c.after.size());
        // The field without "C/N:", four characters, and the text around the card must be one of
        // the masked forms of the card's digits.
        EXPECT_TRUE(qvtest::maskedForms(c.digits, typed).contains(field.mid(4 + c.before.size(), field.size() - 4 - c.before.size() - c.after.size()))
                    && field.startsWith(QStringLiteral("C/N:") + c.before) && field.endsWith(c.after))
            << field.toStdString();
    }
}

// A Tab or line break inside a stored text would shift the later columns or split
// the row: the list is refused, naming the invoice, and the old file stays.
TEST_P(SalesFiles, FeeDayListRefusesTabsAndLineBreaks)
{
    struct Case {
        const char *what, *invNo, *bno, *check, *remark, *column;
    } cases[] = {
        {"Tab in the bill number", "FF00000011", "", "K\t11", "", "帳單號碼"},
        {"line break in the remark", "FF00000012", "", "K12", "C/N:41\r\n11", "備註"},
        {"line feed in the buyer number", "FF00000013", "1234\n5678", "K13", "", "客戶統編"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case clears the day, then adds one good invoice and the bad one.
        gADO.gcnHQ.execute("DELETE FROM INVOICE WHERE OPDate = " + QuotDate("2026/11/05"));
        inv("2026/11/05", "11", "FF00000001", "", "K1", 1050);
        inv("2026/11/05", "11", QString::fromUtf8(c.invNo), QString::fromUtf8(c.bno), QString::fromUtf8(c.check), 100,
            {}, {}, 0, QString::fromUtf8(c.remark));
        // The old bytes the refusal must leave.
        dir->writeBytes("fee.xls", "OLD\r\n");
        ask = FakeAsker();
        ask.savePath = dir->file("fee.xls");
        FeeDayList f(ask);
        // Refused with one message naming the invoice and the column.
        EXPECT_FALSE(f.run("2026/11/05"));
        ASSERT_EQ(ask.messages().size(), 1) << ask.log.join("\n").toStdString();
        const QString msg = ask.messages().first();
        EXPECT_TRUE(msg.contains(QStringLiteral("發票 ") + QString::fromUtf8(c.invNo))) << msg.toStdString();
        EXPECT_TRUE(msg.contains(QString::fromUtf8(c.column))) << msg.toStdString();
        EXPECT_EQ(dir->readBytes("fee.xls"), QByteArray("OLD\r\n"));
        EXPECT_EQ(QDir(dir->path()).entryList({"fee.xls*"}, QDir::Files).size(), 1);
    }
}

// The buyer's number as typed at the till goes into every declaration file and
// the fee day file. Every character that draws nothing woven into it: each file
// is written byte for byte as without them. An emoji in it: no file replaces the
// old one, and the one box names the invoice, the field and the code.
TEST_P(SalesFiles, ABuyersNumberWithCharactersThatDrawNothingOrAnEmojiInEveryDeclarationFile)
{
    // The stored company code keeps the TUVA and MERO runs from asking.
    setParam("WriteCompNo", "A1");
    struct Case {
        const char *name;
        bool (*run)(FakeAsker &);
        const char *field;
        bool fixedWidth; // stops at the first field it refuses, as for any refusal
        // The 11/04 invoice whose buyer number each case changes.
        const char *invNo = "AB00000006";
    } cases[] = {
        {"month file", [](FakeAsker &a) { return MonthDeclarationFile(a).run(Nov4, Nov4, {}); }, "買受人統一編號", true},
        {"RINV", [](FakeAsker &a) {
             return RunMonthFile(a, "", Nov4, Nov4, [](const QDate &p, QDate &d) { d = p; return true; });
         }, "買方統編", true},
        {"fee day file", [](FakeAsker &a) { return FeeDayList(a).run("2026/11/04"); }, "客戶統編", false},
        // A buyer's number shows only outside the day's main track.
        {"CSV", [](FakeAsker &a) { return RunMonthFile(a, "MERO", Nov4, Nov4, {}); }, "對象統編", false, "CD00000007"},
    };
    auto setBno = [](const char *invNo, const QString &bno) {
        gADO.gcnHQ.execute("UPDATE INVOICE SET BNo = " + QuotStr(bno) + " WHERE InvNo = " + QuotStr(QString::fromLatin1(invNo)));
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Added only for the CSV case, the last, so the earlier files stay as they were.
        if (QLatin1String(c.invNo) == QLatin1String("CD00000007"))
            inv("2026/11/04", "11", "CD00000007", "", "C11", 210);
        setBno(c.invNo, "87654321");
        ask = FakeAsker();
        ask.savePath = out;
        ASSERT_TRUE(c.run(ask)) << ask.log.join("\n").toStdString();
        const QByteArray plain = dir->readBytes("out.txt");
        // The buyer number is in the plain file, the bytes every later run is compared with.
        ASSERT_TRUE(plain.contains("87654321"));

        // In runs short enough for a column of 255 characters.
        for (const QList<char32_t> &run : qvtest::invisibleRuns(24)) {
            // Each run of invisible characters is woven into the same number and must leave the
            // file unchanged.
            setBno(c.invNo, qvtest::woven(QStringLiteral("87654321"), run));
            ask = FakeAsker();
            ask.savePath = out;
            ASSERT_TRUE(c.run(ask)) << ask.log.join("\n").toStdString();
            // A failure names the run's first code point in hex.
            ASSERT_EQ(dir->readBytes("out.txt"), plain) << std::hex << uint(run.first());
        }

        // Four digits and a cake emoji, which Big5 cannot carry.
        setBno(c.invNo, QStringLiteral("8765\U0001F382"));
        ask = FakeAsker();
        ask.savePath = out;
        EXPECT_FALSE(c.run(ask));
        // The run fails and the plain file stays.
        EXPECT_EQ(dir->readBytes("out.txt"), plain);
        // The month file first asks whether to replace the file it finds.
        const QStringList said = ask.messages().filter(QRegularExpression("^msg:(?!檔案已存在)"));
        // One message besides the month file's question about the existing file.
        ASSERT_EQ(said.size(), 1) << ask.log.join("\n").toStdString();
        const QString msg = said.first().mid(4);
        // The fixed-width files name the invoice, field, code and the Big5 reason in their own
        // words; the others name the file and the cell through expectRefusalNames.
        if (c.fixedWidth) {
            for (const QString &part : {QString::fromLatin1(c.invNo), QString::fromUtf8(c.field), QStringLiteral("U+1F382"),
                                        QStringLiteral("Big5 沒有的字"), QStringLiteral("檔案未轉出")})
                EXPECT_TRUE(msg.contains(part)) << part.toStdString() << " in " << msg.toStdString();
        } else {
            qvtest::expectRefusalNames(msg, QDir::toNativeSeparators(out),
                                       {QStringLiteral("發票號碼 %1, %2").arg(QString::fromLatin1(c.invNo), QString::fromUtf8(c.field))},
                                       {QStringLiteral("U+1F382")});
        }
    }
}

// Cells refused for their characters are gathered: the file is refused at its
// commit, naming each, and the old file stays; lines of characters that draw
// nothing are written as without them.
TEST(AtomicTextFile, CellsBig5CannotCarryAreGatheredAndRefusedAtTheCommit)
{
    TestFolder dir;
    const QString f = dir.file("out.txt");
    dir.writeBytes("out.txt", "OLD\r\n");
    {
        AtomicTextFile a(f);
        a.open(false);
        // The zero-width space and the byte-order mark are dropped, so the row is written as
        // without them.
        a.writeCells({QStringLiteral("A1"), QStringLiteral("\u200B生日\uFEFF蛋糕")}, u',', {"號碼", "備註"}, "發票號碼 A1");
        a.commit();
    }
    EXPECT_EQ(dir.readBytes("out.txt"), Big5::encode(QStringLiteral("A1,生日蛋糕\r\n")));
    {
        AtomicTextFile a(f);
        a.open(false);
        // The cake in A1's remark, and A3 with a bad character in both its cells.
        a.writeCells({QStringLiteral("A1"), QStringLiteral("🎂")}, u',', {"號碼", "備註"}, "發票號碼 A1");
        a.writeCells({QStringLiteral("A2"), QStringLiteral("ok")}, u',', {"號碼", "備註"}, "發票號碼 A2");
        a.writeCells({QStringLiteral("A\u2615"), QStringLiteral("😀")}, u',', {"號碼", "備註"}, "發票號碼 A3");
        try {
            // The commit refuses, naming each bad cell as row, column and code; the good A2 row is
            // never named.
            a.commit();
            ADD_FAILURE() << "committed";
        } catch (const FileBuildError &e) {
            qvtest::expectRefusalNames(e.message(), QDir::toNativeSeparators(f),
                                       {"發票號碼 A1, 備註: U+1F382", "發票號碼 A3, 號碼: U+2615", "發票號碼 A3, 備註: U+1F600"}, {});
            EXPECT_FALSE(e.message().contains("A2"));
        }
    }
    // The earlier committed content stays, and no temporary is left.
    EXPECT_EQ(dir.readBytes("out.txt"), Big5::encode(QStringLiteral("A1,生日蛋糕\r\n")));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1); // no temporary left
}

// Every SalesFiles test runs once on SQLite and once on PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Db, SalesFiles, ::testing::Values(Backend::SQLite, Backend::PG), backendParamName);

} // namespace
