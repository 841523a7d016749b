// The bills written as ESC/POS bytes: the field rules as tables, the port bill
// and the customer bill on the bill fixture (SQLite and PostgreSQL) against
// golden bytes, the bar-code kinds, the QR slip, the statements and the ways out.
#include "ReceiptFixture.h"

#include "platform/Big5.h"
#include "platform/Clock.h"
#include "platform/PrinterCatalog.h"
#include "receipt/BarcodeComposer.h"
#include "receipt/bill/BillEsc.h"
#include "receipt/bill/BillSql.h"
#include "receipt/bill/PortBill.h"

#include <QTimer>

#include <random>

using namespace qv;
using qvtest::ReceiptTest;

namespace {

// Returns the Big5 bytes of a text, the form in which bills reach the printer, so expected text
// can be compared with captured bytes.
QByteArray b5(const QString &t) { return Big5::encode(t); }

// Each block of a driver job as a hex line, so block boundaries are part of a golden.
QByteArray blocksHex(const QList<QByteArray> &blocks)
{
    QByteArray out;
    // Each block ends its own line, so an empty block still shows as an empty line and two
    // neighbouring blocks never run together in a golden file.
    for (const QByteArray &b : blocks)
        out += b.toHex(' ') + '\n';
    return out;
}

} // namespace

// --- fields --------------------------------------------------------------------------------

TEST(EscFields, ItemLinesKeepTheirFieldsAndSplitBetweenCharacters)
{
    // A 30-byte name, exactly the width of the port bill's item field.
    const QString a30(30, u'a');
    const struct {
        const char *what;
        const EscItemLayout *layout;
        QString text;
        QStringList lines;
    } cases[] = {
        {"port, 30 bytes: one line", &kPortBillItems, a30, {a30 + "     120"}},
        {"port, 31 bytes: whole text, amount below", &kPortBillItems, a30 + "b", {a30 + "b", QString(31, ' ') + "    120"}},
        {"customer, 24 bytes: one line", &kCustomerBillItems, QString(24, 'c'), {QString(24, 'c') + "     120"}},
        {"customer, 25 bytes with a double-byte character at 24-25", &kCustomerBillItems,
         QString(23, 'c') + QStringLiteral("麵"), {QString(23, 'c') + "      120", QStringLiteral("麵")}},
        {"customer, 26 bytes", &kCustomerBillItems, QString(22, 'c') + QStringLiteral("牛肉"),
         {QString(22, 'c') + QStringLiteral("牛") + "     120", QStringLiteral("肉")}},
        // an emoji prints as one '?' byte but is two positions of the text: the rest starts behind it
        {"customer, an emoji first", &kCustomerBillItems, QStringLiteral("🔥麻辣鴨血臭豆腐煲加大份加王子麵[內用] x2"),
         {QStringLiteral("🔥麻辣鴨血臭豆腐煲加大份") + "      120", QStringLiteral("加王子麵[內用] x2")}},
    };
    // Each layout sets the field width; the amount 120 is right-aligned after it, 30 bytes plus "
    // 120" on one line. A longer name prints whole, with the amount on a line of blanks below. A
    // double-byte character that would straddle the cut moves to the next line, and the freed byte
    // widens the gap before the amount by one: 23 bytes and six blanks.
    for (const auto &c : cases)
        EXPECT_EQ(escItemLines(*c.layout, c.text, 120), c.lines) << c.what;
}

TEST(EscFields, ComplimentaryLinesCutAtACharacter)
{
    const QString mark = QStringLiteral(" 招待");
    const struct {
        const char *what;
        QString text;
        int field;
        QStringList lines;
    } cases[] = {
        {"32 bytes fit", QString(32, 'x'), 32, {QString(32, 'x') + ' ' + mark}},
        {"33 bytes: byte 33 continues", QString(33, 'x'), 32, {QString(32, 'x') + ' ' + mark, "  x"}},
        // the double-byte character at bytes 32-33 starts the continuation whole
        {"a character across the cut", QString(31, 'x') + QStringLiteral("甜點"), 32,
         {QString(31, 'x') + "  " + mark, QStringLiteral("  甜點")}},
        {"customer bill after the loop: 32 columns", QString(26, 'y'), kCustomerBillItems.freeAfterField,
         {QString(26, 'y') + ' ' + mark}},
    };
    // The text is padded to its field, then a blank and the mark follow. Bytes past the field go
    // on a second line indented by two blanks. A double-byte character across the cut moves there
    // whole, leaving two blanks before the mark on the first line.
    for (const auto &c : cases)
        EXPECT_EQ(escFreeLines(c.text, c.field), c.lines) << c.what;
}

TEST(EscFields, NumbersCardsAndBillNumbers)
{
    // Right-aligns the formatted amount in eight columns, so "1,280" gets three leading blanks. A
    // result of nine characters such as "1,234,567" is returned whole, never cut.
    EXPECT_EQ(escAmount8(1280, "#,##0"), "   1,280");
    EXPECT_EQ(escAmount8(0, "#,##0"), "       0");
    EXPECT_EQ(escAmount8(1234567, "#,##0"), "1,234,567"); // wider: whole
    // With a dash, the first digit after it becomes C. Without one, a dash and C go in before the
    // last two digits: 1234567890 gives 12345678-C90.
    EXPECT_EQ(checkNoCForm("123456-7890"), "123456-C890");
    EXPECT_EQ(checkNoCForm("1234567890"), "12345678-C90");
    // one rule for every bill form: a card number as issuers issue it, with a pay type or without
    // (typed at the till, it is a card either way); the company's own account whole
    const struct {
        const char *custNo, *payType;
        bool company;
        const char *printed;
    } cards[] = {
        {"123456789012", "1", false, "123456789012"},
        {"4222222222222", "1", false, "XXXX-XXXX-XXXX-2222"},
        {"378282246310005", "1", false, "XXXX-XXXX-XXXX-0005"},
        {"4111111111111111", "", false, "XXXX-XXXX-XXXX-1111"},
        {"4311-2222 3333-4444", "", false, "XXXX-XXXX-XXXX-4444"},
        {"6212 3456 7890 1234 567", "1", false, "XXXX-XXXX-XXXX-4567"},
        {"4111111111111111", "1", false, "XXXX-XXXX-XXXX-1111"},
        // numbers no issuer issues (none starts 1) print as written
        {"1234567890123", "1", false, "1234567890123"},
        {"123456789012345", "1", false, "123456789012345"},
        {"1234567890123456", "", false, "1234567890123456"},
        {"4311222233334444567", "X", false, "XXXX-XXXX-XXXX-4567"},
        // blanks and dashes between the digits are not digits
        {"3568 8900 1234 5678", "1", false, "XXXX-XXXX-XXXX-5678"},
        {"3782-8224-6310-005", "1", false, "XXXX-XXXX-XXXX-0005"},
        {"4563-1800-2468-135", "1", false, "4563-1800-2468-135"}, // Visa issues no 15 digits
        {"1234 5678 9012", "1", false, "1234 5678 9012"},
        {"４３１１－２２２２－３３３３－４４４４", "1", false, "XXXX-XXXX-XXXX-４４４４"},
        // what follows the card stays as written
        {"4311-2222-3333-4444 12/28", "1", false, "XXXX-XXXX-XXXX-4444 12/28"},
        {"4563 1800 2468 1357 6期", "X", false, "XXXX-XXXX-XXXX-1357 6期"},
        {"C001", "X", false, "C001"},
        {"HQ-ACCOUNT-00123", "3", true, "HQ-ACCOUNT-00123"},
        {"C001", "3", true, "C001"},
    };
    // Only the customer number and the company flag reach printableCard; the pay type appears in
    // the failure output alone. Masked rows keep the last four digits, counted across blanks,
    // dashes and full-width digits, behind three groups of X.
    for (const auto &c : cards)
        EXPECT_EQ(printableCard(c.custNo, c.company), c.printed) << c.custNo << " " << c.payType;
    // cardLine brackets the customer number as stored on the bill; signatureText puts the SIGN:
    // label before that and a blank at each end.
    BillRecord b;
    b.custNo = QStringLiteral("XXXX-XXXX-XXXX-3456");
    EXPECT_EQ(cardLine(b), "[XXXX-XXXX-XXXX-3456]");
    EXPECT_EQ(signatureText(b), " SIGN:[XXXX-XXXX-XXXX-3456] ");
}

TEST(EscFields, CheckDigits)
{
    const struct {
        const char *data;
        char weighted;
    } weighted[] = {{"200123000980", '9'}, {"200123000107", '0'}, {"200000000980", '3'}};
    // The three rows agree with weights 1 and 3 from the left. For 200123000980 the digits at odd
    // places sum to 12 and those at even places to 13, times 3 makes 39; 12 + 39 = 51, and 10 − 1
    // gives 9. The same rule gives CS7's closing 9 in 2001230004569.
    for (const auto &c : weighted)
        EXPECT_EQ(weightedCheckDigit(QString::fromLatin1(c.data)), QChar(c.weighted)) << c.data;
    // Both inputs give 4, with and without five more leading zeros, so those zeros leave the digit
    // unchanged. That 4 closes CS3's data 012301000980004 and CS2's 00000012301000980004.
    EXPECT_EQ(differenceCheckDigit(u"01230100098000"), u'4');
    EXPECT_EQ(differenceCheckDigit(u"0000001230100098000"), u'4');
}

// --- bar codes and the QR slip (no database) ----------------------------------------------

class EscBarcodes : public ::testing::Test {
protected:
    // The customer-variant barcodes print only for KORU; under ZEB only the count line is sent.
    void SetUp() override
    {
        gBase.gsToday = "2024/03/15";
        gShop.gsPOSID = "POS01";
        gShop.gvCustVariant = "KORU";
    }
    void TearDown() override { resetShopOptions(); }
    // The blocks after the count line.
    QByteArray codes(const QString &kind, const QString &code, double amount, const QString &checkNo = "240315-0042")
    {
        TM88Settings s;
        BillWork w;
        BillData d;
        d.bill.checkAmt = amount;
        // Only the total, and below it an item count of 3, are set on the run. The barcode section
        // needs nothing else from the bill, and its quantity source answers 0.
        EscBillRun r {s, w, d, checkNo, {}, std::nullopt, {}, {}};
        r.sums.itemCount = 3;
        EscOut o(EscOut::Channel::Driver);
        customerBillBarcodes(o, r, kind, code, [] { return 0.0; });
        QList<QByteArray> blocks = o.pieces();
        // The first block is always the count line; it is kept in count so the golden file holds
        // only the barcode blocks.
        count = blocks.takeFirst();
        return blocksHex(blocks);
    }
    QByteArray count;
};

TEST_F(EscBarcodes, EveryKindMatchesItsGolden)
{
    const struct {
        const char *kind, *code;
        double amount;
    } cases[] = {{"CSC", "", 350},     {"CSC", "", 10000},   {"CSB", "", 12345},     {"CSA", "AB12", 350},
                 {"CS9", "", 350},     {"CS8", "", 350},     {"CS7", "123", 980},    {"CS7", "", 980},
                 {"CS6", "123", 350},  {"CS5", "", 350},     {"CS4", "123", 980},    {"CS3", "123", 980},
                 {"CS2", "123", 980},  {"Y", "", 350},       {"YES", "", 350},       {"", "", 999},
                 {"", "", 1000},       {"CS7", "123", 1234567}};
    // All cases go into one golden text, each behind a line naming kind, code and amount without
    // decimals, so a change in any kind shows in one diff.
    QByteArray all;
    for (const auto &c : cases)
        all += QByteArray("kind=") + c.kind + " code=" + c.code + " amount=" + QByteArray::number(c.amount, 'f', 0) + '\n'
               + codes(c.kind, c.code, c.amount);
    qvtest::expectBytesGolden("escbill_barcode_kinds", all);
}

TEST_F(EscBarcodes, CountLineAndTheMendedFaults)
{
    codes("CSC", "", 1280);
    // The count line is eleven blanks, then the item count 3 and the total 1,280 in Big5, ending
    // with its LF.
    EXPECT_EQ(count, QByteArray(11, ' ') + b5(QStringLiteral("總共:3個,合計:1,280元")) + '\n');
    // CODE128: the length byte is the data's own length, so no digit is left over
    EXPECT_TRUE(codes("CSB", "", 12345).contains("1d 6b 49 07 7b 41 31 32 33 34 35"));
    // an amount wider than its zero-filled field prints no bar code but a line
    const QByteArray wide = codes("CS7", "123", 1234567);
    // CS7's zero-filled field cannot take 1234567, so the only block after the count line is the
    // notice text.
    EXPECT_EQ(wide, b5(QStringLiteral("金額超過條碼欄位\n")).toHex(' ') + '\n');
    // another customer: the count line alone
    gShop.gvCustVariant = "ZEB";
    // Under another variant nothing follows the count line.
    EXPECT_TRUE(codes("CSC", "", 350).isEmpty());
}

TEST(EscQrSlip, StoresThe200BytesAndPrintsThem)
{
    EscOut o(EscOut::Channel::Driver);
    qrSlip(o, QStringLiteral("掃描領券"), "https://example.test/q");
    const QList<QByteArray> &p = o.pieces();
    // The slip sends four opening blocks, the stored data as 200 one-byte blocks and a print
    // command: 205 blocks in all.
    ASSERT_EQ(p.size(), 4 + 200 + 1);
    EXPECT_EQ(p[0], QByteArray("\x1b@"));
    EXPECT_EQ(p[1], QByteArray("\x1b" "a\x01", 3));
    EXPECT_EQ(p[2], b5(QStringLiteral("掃描領券")) + "\r\n");
    // The store command's length, cb 00 low byte first, is 203: the 200 data bytes plus the three
    // bytes "1P0". The print command's 03 00 counts "1Q0" alone.
    EXPECT_EQ(p[3], QByteArray("\x1d(k\xcb\x00" "1P0", 8));
    QByteArray data;
    for (int i = 4; i < 204; ++i)
        data += p[i];
    // Shorter data is padded with blanks to exactly 200 bytes.
    EXPECT_EQ(data, QByteArray("https://example.test/q").leftJustified(200, ' '));
    EXPECT_EQ(p.last(), QByteArray("\x1d(k\x03\x00" "1Q0", 8));
    // a long Big5 value: 200 bytes, a character never split
    EscOut big(EscOut::Channel::Driver);
    // With no title, the title block is CR LF alone. The value needs 99 + 60 × 2 = 219 bytes, more
    // than 200, so it stops at the last whole character.
    qrSlip(big, {}, QString(99, 'a') + QString(60, QChar(0x4E2D)));
    EXPECT_EQ(big.pieces()[2], QByteArray("\r\n"));
    EXPECT_EQ(big.pieces()[3], QByteArray("\x1d(k\xcb\x00" "1P0", 8));
    EXPECT_EQ(big.pieces().size(), 205);
    EXPECT_EQ(big.pieces()[203], QByteArray(" ")); // 99 + 50 × 2 = 199 bytes, one blank
}

// --- the bills on the fixture --------------------------------------------------------------

class EscBill : public qvtest::BillTest {
protected:
    void SetUp() override
    {
        BillTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Lists kPrinter and the "CPrinter" queue, with kPrinter as the default, so bill jobs and
        // the QR slip find their printers in this list instead of the system's.
        PrinterCatalog::setOverride(PrinterSet {{kPrinter, "CPrinter"}, kPrinter, {}});
        gBase.gsCorpName = QStringLiteral("測試餐飲股份有限公司");
        gShop.gsPOSID = "01";
    }
    // The bytes of each write to the port, in order, without the open, pause and close events.
    QList<QByteArray> writes() const
    {
        QList<QByteArray> out;
        for (const PortEvent &e : port.events)
            if (e.kind == PortEvent::Write)
                out << e.bytes;
        return out;
    }
    // The bytes of each write event in the raw job, in order.
    QList<QByteArray> rawBlocks() const
    {
        QList<QByteArray> out;
        for (const RawJobEvent &e : raw.events)
            if (e.kind == RawJobEvent::Write)
                out << e.bytes;
        return out;
    }
    // True once the raw job has reached End. Together with rawAborted, the ways-out tests use it
    // to tell a finished job from a dropped one.
    bool rawEnded() const
    {
        return std::any_of(raw.events.begin(), raw.events.end(), [](const RawJobEvent &e) { return e.kind == RawJobEvent::End; });
    }
    bool rawAborted() const
    {
        return std::any_of(raw.events.begin(), raw.events.end(), [](const RawJobEvent &e) { return e.kind == RawJobEvent::Abort; });
    }
    // Prints the customer variant's bill on kPrinter with no change text and no reprint mark.
    QVariant koru(const QString &checkNo)
    {
        return w().PrintCheckKoruS(BillCall {kPrinter, checkNo, false, QVariant(), QString()});
    }
};

TEST_P(EscBill, PortBillsMatchTheirGoldenBytes)
{
    // a settled bill of two orders: every item class, card, member, invoices, totals
    reg("chkCheckInvNo", "Y");
    reg("chkPrintVIPName", "Y");
    gShop.gvVCardType = "4";
    gShop.gvDeductCap = QStringLiteral("儲值扣抵");
    // The third argument is the change text and the fourth a reprint mark. The whole byte stream
    // is compared with the golden file.
    EXPECT_TRUE(w().TM_LPTCheck("LPT1", "261130-9001", QStringLiteral("找零 150"), "R").toBool());
    qvtest::expectBytesGolden("escbill_port_9001", port.bytes());
    // The port is opened first and ESC @ is the first write. The third event is a 500 ms pause
    // after it.
    EXPECT_EQ(port.events.first().kind, PortEvent::Open);
    EXPECT_EQ(writes().first(), QByteArray("\x1b@"));
    EXPECT_EQ(port.events[2].kind, PortEvent::Pause);
    EXPECT_EQ(port.events[2].ms, 500);
    EXPECT_TRUE(prompt.messages().isEmpty());

    // summed rows, the sales total, the count line, skip mode, the card log, seating time
    port.clear();
    // The window is unloaded so the next bill reads the changed settings when it loads again.
    unloadWindow();
    gShop.gvSumOrderItems = "Y";
    gShop.gsVCardSystem = "V1";
    gShop.gvPrintServID = "Y";
    param("PrintCheckSkip", "Y");
    param("PrintCheckChange", "Y");
    param("PrintCheckEnterTime", "Y");
    param("PrintCheckCustName", "Y");
    param("SlipRemark1", QStringLiteral("統編請洽櫃台"));
    reg("chkPrintSalesTotal", "Y");
    reg("chkCountItem", "Y", "WS");
    reg("chkCheckPrintRemark", "Y");
    EXPECT_TRUE(w().TM_LPTCheck("LPT1", "261130-9001", QStringLiteral("找零 150")).toBool());
    qvtest::expectBytesGolden("escbill_port_9001_summed", port.bytes());

    // take-away, several pay types, voucher gift, normal size, remarks in double width
    port.clear();
    unloadWindow();
    gShop.gvSumOrderItems.clear();
    gShop.gsVCardSystem.clear();
    gShop.gvCustVariant = "GUX";
    gShop.gvSeqNoMode = "P";
    param("PrintTakeOutNo", "Y");
    reg("chkLPTNoAdjustHS", "Y");
    reg("chkLPTRemarkDW", "Y");
    // A port name in lower case is accepted like LPT1.
    EXPECT_TRUE(w().TM_LPTCheck("lpt1", "261130-9004").toBool());
    qvtest::expectBytesGolden("escbill_port_9004_gux", port.bytes());

    // not settled, skip mode on the set items
    port.clear();
    // A bill number without a dash, on a bill not yet settled.
    EXPECT_TRUE(w().TM_LPTCheck("LPT1", "2611309002").toBool());
    qvtest::expectBytesGolden("escbill_port_9002_open", port.bytes());
}

TEST_P(EscBill, PortBillPrintsAWideTotalWhole)
{
    // A total wider than its field grows the line; a cut would show another sum.
    const struct {
        double amount;
        bool normalSize;
        const char *line;
    } cases[] = {
        {123456789, false, "總金額: 123,456,789元"},
        {1234567890, false, "總金額: 1,234,567,890元"},
        {123456789, true, "總金額: 123,456,789元"},
        {1234567890, true, "總金額: 1,234,567,890元"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.amount) + (c.normalSize ? " normal size" : " large"));
        unloadWindow();
        port.clear();
        reg("chkLPTNoAdjustHS", c.normalSize ? "Y" : "N");
        // Sets the fixture bill's total, formatted without decimals, before each print.
        gADO.gcnHQ.execute(
            QStringLiteral("UPDATE OCHECK SET CheckAmt = %1 WHERE CheckNo = '261130-9001'").arg(c.amount, 0, 'f', 0));
        ASSERT_TRUE(w().TM_LPTCheck("LPT1", "261130-9001").toBool());
        const QString got = Big5::decode(port.bytes());
        // The total line holds every digit with its separators, in both sizes.
        EXPECT_TRUE(got.contains(QString::fromUtf8(c.line))) << got.toStdString();
    }
}

TEST_P(EscBill, PortBillStatementsAsText)
{
    reg("chkCheckInvNo", "Y");
    ASSERT_TRUE(w().TM_LPTCheck("LPT1", "261130-9001").toBool());
    QStringList got;
    // Settings reads from xxPARAM are dropped, so only the bill's own statements are compared in
    // order.
    for (const QString &s : statements)
        if (!s.contains("xxPARAM", Qt::CaseInsensitive))
            got << s;
    const QString n = "'261130-9001'";
    ASSERT_GE(got.size(), 4);
    // The bill is read first, then a code table, the invoices, and the item rows in order-id and
    // time order.
    EXPECT_EQ(got[0], "SELECT * From OCHECK WHERE CheckNo = " + n + " ORDER BY CheckNo");
    EXPECT_TRUE(got[1].contains("xxCODE", Qt::CaseInsensitive)) << got[1].toStdString();
    EXPECT_EQ(got[2], "Select * From INVOICE  WHERE CheckNo = " + n + "   AND DelMark = ''  ORDER BY InvNo");
    EXPECT_EQ(got[3], "SELECT * From ORDERI WHERE RefCheckNo = " + n + " order by OrderPID, OrderTime, ListNo");

    statements.clear();
    gShop.gvSumOrderItems = "Y";
    ASSERT_TRUE(w().TM_LPTCheck("LPT1", "2611309002").toBool());
    // Summed rows group the priced items. The complimentary rows, priced but with an amount of 0,
    // are read in a second statement and grouped on their own.
    EXPECT_TRUE(statements.contains(
        "SELECT i.OrderPID, i.TblName, i.TblSeq, i.TypeNo    , i.ItemType, i.ItemName    , i.PriceType, i.PriceCap, "
        "i.ServType, i.Price, i.RefKPType    , Sum(i.Qty) as Qty, Sum(i.Amt) as Amt  FROM ORDERI i  WHERE i.RefCheckNo = "
        "'2611309002'   AND Not (i.Price <> 0 AND i.Amt = 0 )  GROUP BY i.OrderPID, i.TblName, i.TblSeq    , i.TypeNo, "
        "i.ItemName   , i.ItemType, i.PriceType, i.PriceCap, i.ServType, i.Price, i.RefKPType  ORDER BY i.OrderPID, "
        "i.TblName, i.TblSeq, i.TypeNo, i.ItemName  "));
    EXPECT_TRUE(statements.contains(
        "SELECT i.OrderPID    , i.ItemName   , PriceType, PriceCap, i.ServType, i.Price    , Sum(Qty) as Qty, Sum(Amt) as Amt "
        " FROM ORDERI i  WHERE i.RefCheckNo = '2611309002'   AND (i.Price <> 0 AND i.Amt = 0 )  GROUP BY i.OrderPID   , "
        "i.ItemName   , PriceType, PriceCap, i.ServType, i.Price  ORDER BY i.OrderPID, i.ItemName, PriceType, PriceCap, "
        "i.ServType"));
}

TEST_P(EscBill, PortBillWaysOut)
{
    // not found: the opening bytes only, no message
    EXPECT_FALSE(w().TM_LPTCheck("LPT1", "NO-SUCH").toBool());
    // An unknown bill still sends ESC @ and ESC a 0 before the lookup, then the port is closed.
    EXPECT_EQ(port.bytes(), QByteArray("\x1b@\x1b" "a\x00", 5));
    EXPECT_TRUE(prompt.messages().isEmpty());
    EXPECT_EQ(port.events.last().kind, PortEvent::Close);

    // a port that is not LPTn / COMn: not ready, nothing opened, no hand-over
    port.clear();
    param("PrintCheckENG", "Y");
    unloadWindow();
    // A file path is not a port name, so the bill returns false before opening anything.
    EXPECT_FALSE(w().TM_LPTCheck("/tmp/bill.prn", "261130-9001").toBool());
    ASSERT_EQ(prompt.messages().size(), 1);
    EXPECT_EQ(prompt.messages()[0].text, QStringLiteral("連接埠無法使用:/tmp/bill.prn"));
    EXPECT_EQ(prompt.messages()[0].style & 0x70, 0); // no icon
    EXPECT_TRUE(port.events.isEmpty());

    // both settings "Y": the English bill; "INV" alone: the invoice bill
    prompt.clear();
    // With ENG and INV both Y the English bill prints; with INV alone the invoice bill prints,
    // without "C/K No: ".
    param("PrintCheckINV", "Y");
    unloadWindow();
    EXPECT_TRUE(w().TM_LPTCheck("LPT1", "261130-9001").toBool());
    EXPECT_TRUE(port.bytes().contains("C/K No: 9001"));
    port.clear();
    param("PrintCheckENG", "N");
    unloadWindow();
    EXPECT_TRUE(w().TM_LPTCheck("LPT1", "261130-9001").toBool());
    EXPECT_TRUE(port.bytes().contains(b5(QStringLiteral("[帳單] "))));
    EXPECT_FALSE(port.bytes().contains("C/K No: "));
    param("PrintCheckINV", "N");
    unloadWindow();

    // a statement failing mid-bill: reported, the opening kept, nothing more written
    port.clear();
    prompt.clear();
    reg("chkPrintVIPName", "Y");
    // With member names on, the heading reads Cust, so dropping that table makes the read fail
    // partway through the bill.
    gADO.gcnHQ.execute("DROP TABLE Cust");
    EXPECT_FALSE(w().TM_LPTCheck("LPT1", "261130-9001").toBool());
    // Only ESC @ reached the port before the failure; the port is still closed and one message is
    // shown.
    EXPECT_EQ(port.bytes(), QByteArray("\x1b@"));
    EXPECT_EQ(port.events.last().kind, PortEvent::Close);
    ASSERT_EQ(prompt.messages().size(), 1);
    EXPECT_TRUE(errText().contains("TM_lptCheck"));
}

TEST_P(EscBill, CustomerBillsMatchTheirGoldenBlocks)
{
    gShop.gvCustVariant = "KORU";
    // Kind and code share one setting, and the kind is given in lower case.
    param("KoruBarCode", "cs7-123");
    reg("chkCheckInvNo", "Y");
    gShop.gvVCardType = "4";
    gShop.gvDeductCap = QStringLiteral("儲值扣抵");
    ASSERT_TRUE(koru("261130-9001").toBool());
    EXPECT_TRUE(rawEnded());
    qvtest::expectBytesGolden("escbill_customer_9001", blocksHex(rawBlocks()));

    // 58 mm right-justified, the cut, summed rows, another kind
    raw.clear();
    unloadWindow();
    reg("chkPrintCheck58R", "Y");
    reg("chkPrintCheck455Cut", "Y");
    gShop.gvSumOrderItems = "Y";
    param("KoruBarCode", "CS8");
    ASSERT_TRUE(koru("261130-9004").toBool());
    qvtest::expectBytesGolden("escbill_customer_9004_58r", blocksHex(rawBlocks()));
    // With CS8 the bill runs the item-quantity statement that billsql builds for its number.
    EXPECT_TRUE(statements.contains(billsql::itemQtySum("261130-9004")));
}

// Every line the 32-column customer bill prints stays inside its 32 columns
// with long values of each kind beside each other: the shop's name and station,
// item and complimentary names with wide amounts, the totals, the tax and
// stored-value captions, the balance lines, the pay line, the tail and the slip
// remarks, on the normal and the 58 mm roll. No number is cut: each prints whole.
TEST_P(EscBill, CustomerBillKeepsEveryLineInside32Columns)
{
    // A fixed seed gives the same twelve bills on every run and on both backends.
    std::mt19937 rng(32);
    // Builds a number of 1 to most digits: a leading digit times a power of ten, plus up to 999.
    // With most at 13 it reaches 9,000,000,000,999; with one digit it reaches 1,008.
    const auto amount = [&rng](int most) {
        const int digits = std::uniform_int_distribution<int>(1, most)(rng);
        return double(std::uniform_int_distribution<qint64>(1, 9)(rng)) * std::pow(10.0, digits - 1)
               + double(std::uniform_int_distribution<qint64>(0, 999)(rng));
    };
    // A typed remark from the test support, of random length 0 to most.
    const auto typed = [&rng](int most) { return qvtest::typedRemark(rng, std::uniform_int_distribution<int>(0, most)(rng)); };
    for (int n = 0; n < 12; ++n) {
        SCOPED_TRACE("case " + std::to_string(n));
        // Reloads the bill fixture so the previous case's updates do not carry over.
        gADO.gcnHQ.runScript(billSql());
        unloadWindow();
        raw.clear();
        resetShopOptions();
        gShop.gvCustVariant = "KORU";
        gShop.gvVCardType = "4";
        // Odd cases print summed rows; below, every third case prints on the 58 mm roll.
        gShop.gvSumOrderItems = n % 2 ? "Y" : "";
        gShop.gvDeductCap = n == 0 ? QStringLiteral("儲值扣款") : typed(24);
        gShop.gsTailText = typed(60);
        gShop.gsPOSID = QString(std::uniform_int_distribution<int>(1, 16)(rng), u'9');
        gBase.gsCorpName = typed(48);
        param("KoruBarCode", "cs7-123");
        reg("chkCheckInvNo", "Y");
        reg("chkPrintCheck58R", n % 3 == 0 ? "Y" : "");
        reg("TaxCap", typed(24));
        param("SlipRemark1", typed(70));
        param("SlipRemark2", typed(40));
        // the bill's figures, each wider than its field now and then
        const double service = amount(13), tax = amount(13), discount = amount(13), deductAmt = amount(13),
                     checkAmt = amount(13), cash = amount(13), card = amount(13), balance = amount(13),
                     itemAmt = amount(13), freePrice = amount(9);
        if (n == 0) { // the stored-value line as it was printed in 34 columns
            gADO.gcnHQ.execute("UPDATE OCHECK SET DeductAmt = 300 WHERE CheckNo = '261130-9001'");
            gADO.gcnHQ.execute("UPDATE Cust SET TBonusAmt = 1200 WHERE CustNo = 'V9001'");
        } else {
            // Writes the bill's figures all at once, any of which may be wider than its field,
            // along with a typed remark.
            gADO.gcnHQ.execute("UPDATE OCHECK SET Service = ?, Tax = ?, Discount = ?, DeductAmt = ?, CheckAmt = ?, "
                               "CashAmt = ?, PayAmt1 = ?, Remark = ? WHERE CheckNo = '261130-9001'",
                               {service, tax, discount, deductAmt, checkAmt, cash, card, typed(40)});
            gADO.gcnHQ.execute("UPDATE Cust SET TBonusAmt = ? WHERE CustNo = 'V9001'", {balance});
            // The first item and the complimentary dessert get long names. The order id grows in
            // both tables so head and item rows still match.
            gADO.gcnHQ.execute("UPDATE ORDERI SET ItemName = ?, Amt = ? WHERE RefCheckNo = '261130-9001' AND ItemName = '炒飯'",
                               {typed(50), itemAmt});
            gADO.gcnHQ.execute("UPDATE ORDERI SET ItemName = ?, Price = ? WHERE RefCheckNo = '261130-9001' AND ItemName = '招待甜點'",
                               {typed(40) + QStringLiteral("甜點"), freePrice});
            const QString pid = QStringLiteral("A12-") + typed(30);
            gADO.gcnHQ.execute("UPDATE ORDERI SET OrderPID = ? WHERE OrderPID = 'A12-04'", {pid});
            gADO.gcnHQ.execute("UPDATE ORDERH SET OrderPID = ? WHERE OrderPID = 'A12-04'", {pid});
            if (n % 4 == 3) // a top-up bill prints the balance after it
                gADO.gcnHQ.execute("UPDATE ORDERH SET TblName = '會員加值'");
        }
        ASSERT_TRUE(koru("261130-9001").toBool());
        // Every printed line, counted in Big5 bytes, must fit the 32-column form.
        const QStringList lines = qvtest::printedLines(raw.sentBytes());
        for (const QString &l : lines)
            EXPECT_LE(Big5::byteLength(l), 32) << l.toStdString();
        // Blanks are dropped so a number split by padding or by a line join still matches.
        const QString all = qvtest::withoutBlanks(lines.join(u'|'));
        if (n == 0) {
            EXPECT_TRUE(all.contains(QStringLiteral("儲值扣款:300元,餘額:1,200"))) << all.toStdString();
            continue;
        }
        // Each figure must appear whole in #,##0 form, the discount with its minus sign, and the
        // item amount as plainNumber writes it.
        for (double v : {service, tax, deductAmt, balance, checkAmt})
            EXPECT_TRUE(all.contains(Format(v, QStringLiteral("#,##0")))) << v << " in " << all.toStdString();
        EXPECT_TRUE(all.contains(u'-' + Format(discount, QStringLiteral("#,##0")))) << all.toStdString();
        EXPECT_TRUE(all.contains(plainNumber(itemAmt))) << all.toStdString();
    }
}

TEST_P(EscBill, CustomerBillWaysOut)
{
    // not found: the started job is dropped, nothing printed
    EXPECT_FALSE(koru("NO-SUCH").toBool());
    // An unknown bill on this form aborts the job it started, so nothing reaches the printer. The
    // driver bills below instead end theirs after the set-up bytes.
    EXPECT_TRUE(rawAborted());
    EXPECT_TRUE(raw.sentBytes().isEmpty());
    EXPECT_TRUE(prompt.messages().isEmpty());

    // a printer not installed: the message, no job
    raw.clear();
    // A printer missing from the list stops the bill before any job starts.
    EXPECT_FALSE(w().PrintCheckKoruS(BillCall {"Nowhere", "261130-9001", false, {}, {}}).toBool());
    ASSERT_EQ(prompt.messages().size(), 1);
    EXPECT_EQ(prompt.messages()[0].text, QStringLiteral("沒有安裝印表機:Nowhere"));
    EXPECT_TRUE(raw.events.isEmpty());

    // a failing statement: reported, the job aborted
    prompt.clear();
    gShop.gvCustVariant = "KORU";
    param("KoruBarCode", "CS8");
    // With the invoice switch on, the invoice read fails. The job is aborted and the error logged
    // under the procedure's name.
    gADO.gcnHQ.execute("DROP TABLE INVOICE");
    reg("chkCheckInvNo", "Y");
    unloadWindow();
    EXPECT_FALSE(koru("261130-9001").toBool());
    EXPECT_TRUE(rawAborted());
    EXPECT_TRUE(raw.sentBytes().isEmpty());
    EXPECT_TRUE(errText().contains("frmTM88II_PrintCheckKoruS"));

    // the dispatcher's KORU slot is this bill
    raw.clear();
    gADO.gcnHQ.execute("DELETE FROM xxPARAM WHERE ParamID = 'KoruBarCode'");
    // With KoruBarCode gone and KoruPrintS set, the variant table is rebuilt and PrintCheckS1
    // prints this bill and ends its job.
    param("KoruPrintS", "Y");
    reg("chkCheckInvNo", "");
    unloadWindow();
    frmTM88II::billVariants = BillVariants();
    unloadWindow();
    EXPECT_TRUE(w().PrintCheckS1(kPrinter, "261130-9004", false).toBool());
    EXPECT_TRUE(rawEnded());
}

TEST_P(EscBill, QrSlipFromTheParameterRow)
{
    gADO.gcnHQ.execute("DELETE FROM xxPARAM WHERE ParamID = 'PrintMKTQRCode'");
    w().PrintMKTQRCode(); // no row: nothing, no message
    // Nothing reached the printer and nothing was shown.
    EXPECT_TRUE(raw.events.isEmpty());
    EXPECT_TRUE(prompt.messages().isEmpty());
    gADO.gcnHQ.execute(QStringLiteral("INSERT INTO xxPARAM (ParamID, ParamName, ParamValue) VALUES ('PrintMKTQRCode', "
                                      "'會員招募', 'https://example.test/join')"));
    w().PrintMKTQRCode();
    EXPECT_TRUE(rawEnded());
    // With the parameter row present, the slip goes to the CPrinter queue and matches its golden
    // blocks.
    EXPECT_EQ(raw.events.first().queue, "CPrinter");
    qvtest::expectBytesGolden("escbill_qr_slip", blocksHex(rawBlocks()));
    EXPECT_TRUE(statements.contains("Select * from xxparam  where paramid = 'PrintMKTQRCode'"));
    // no CPrinter queue: reported
    raw.clear();
    // With a printer list that has no CPrinter, no bytes are sent and one error is logged under
    // the procedure's name.
    PrinterCatalog::setOverride(PrinterSet {{kPrinter}, kPrinter, {}});
    w().PrintMKTQRCode();
    EXPECT_TRUE(raw.sentBytes().isEmpty());
    ASSERT_EQ(prompt.messages().size(), 1);
    EXPECT_TRUE(errText().contains("frmTM88II_PrintMKTQRCode"));
}

INSTANTIATE_TEST_SUITE_P(DB, EscBill, ::testing::Values(qvtest::Backend::SQLite, qvtest::Backend::PG),
                         qvtest::backendParamName);

TEST_P(EscBill, PortFileIsEmptiedAndOneBillAtATime)
{
    // a regular file behind LPT1 holds exactly the bill afterwards, not the tail of an older, longer one
    PrinterPort::setCapture(nullptr);
    const QString file = dir->file(QStringLiteral("lpt1.prn"));
    // With the capture off, LPT1 writes to its file in the test folder. That file is first filled
    // with 20000 'Z' bytes; afterwards none may remain.
    dir->writeBytes(QStringLiteral("lpt1.prn"), QByteArray(20000, 'Z'));
    EXPECT_TRUE(w().TM_LPTCheck("LPT1", "261130-9001").toBool());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray written = f.readAll();
    // The file now begins with the bill's opening bytes.
    EXPECT_TRUE(written.startsWith("\x1b@\x1b" "a"));
    EXPECT_FALSE(written.contains('Z'));
    // Capture is back on for the checks below.
    PrinterPort::setCapture(&port);

    // a bill asked for while one is written (from the events it lets run) is refused and logged
    port.clear();
    QVariant inner = "unset";
    // A zero timer fires only when the running bill lets the event loop run, as during its pause.
    // The nested INV bill is then refused, and the port is opened only once.
    QTimer::singleShot(0, [&] { inner = w().TM_LPTCheckINV("LPT1", "261130-9004"); });
    EXPECT_TRUE(w().TM_LPTCheck("LPT1", "261130-9001").toBool());
    EXPECT_FALSE(inner.toBool());
    EXPECT_TRUE(errText().contains(QStringLiteral("帳單列印中")));
    EXPECT_EQ(std::count_if(port.events.begin(), port.events.end(), [](const PortEvent &e) { return e.kind == PortEvent::Open; }),
              1);
}

// --- the invoice and English port bills ----------------------------------------------------

namespace {

QString portBillSql()
{
    QFile f(QStringLiteral(QV_SOURCE_DIR "/tests/receipt/fixtures/port_bills.sql"));
    // Returns the script text, or an empty string when the file cannot be opened.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

class PortBill : public EscBill {
protected:
    void SetUp() override
    {
        EscBill::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Adds the rows the invoice and English port bills need to the bill fixture.
        gADO.gcnHQ.runScript(portBillSql());
        statements.clear();
    }
    QVariant bill(bool eng, const QString &checkNo, const QVariant &change = QVariant(), const QVariant &reprint = QVariant())
    {
        unloadWindow(); // the settings are read when the window loads
        port.clear();
        // eng picks the English bill; otherwise the invoice bill prints. Both go to LPT1 with the
        // given change text and reprint mark.
        return eng ? w().TM_LPTCheckENG("LPT1", checkNo, change, reprint) : w().TM_LPTCheckINV("LPT1", checkNo, change, reprint);
    }
    static void heads()
    {
        // Sets three head texts; InvHead2 stays unset.
        param("InvHead0", QStringLiteral("統一編號 12345678"));
        param("InvHead1", "abc food co.");
        param("InvHead3", QStringLiteral("台北市信義區"));
    }
};

TEST_P(PortBill, WholeBillsMatchTheirGoldenBytes)
{
    const struct {
        const char *golden;
        bool eng;
        const char *checkNo;
        QVariant change, reprint;
        std::function<void()> setup;
    } cases[] = {
        // plain listing, complimentary row in place, deductions and "支出", invoices, money card log
        {"portbill_inv_9001", false, "261130-9001", QStringLiteral("找零 150"), QStringLiteral("[補印]"),
         [] {
             reg("chkCheckInvNo", "Y");
             reg("chkPrintVIPName", "Y");
             param("PrintCheckChange", "Y");
             gShop.gvVCardType = "4";
             gShop.gvDeductCap = QStringLiteral("儲值扣抵");
             gShop.gsVCardSystem = "V1";
             gShop.gvUseCardType = "Y";
             heads();
         }},
        // summed listing with the complimentary list, skipped set parts and add-ons, remarks,
        // count, amount due, shop title, seating time, time mark, waiter
        {"portbill_inv_9001_summed", false, "261130-9001", {}, {},
         [] {
             gShop.gvSumOrderItems = "Y";
             gShop.gvPrintServID = "Y";
             gShop.gvPrintTimeMark = "Y";
             param("PrintCheckSkip", "Y");
             param("PrintCheckEnterTime", "Y");
             param("PrintCheckCustName", "Y");
             param("SlipRemark2", QStringLiteral("統編請洽櫃台"));
             reg("chkPrintSalesTotal", "Y");
             reg("chkCountItem", "Y", "WS");
             reg("chkCheckPrintRemark", "Y");
         }},
        // several pay types, take-away, points card log, normal size, remarks in double width
        {"portbill_inv_9004", false, "261130-9004", QStringLiteral("找零 0"), {},
         [] {
             gShop.gsVCardSystem = "V1";
             param("PrintCheckChange", "Y");
             reg("chkLPTNoAdjustHS", "Y");
             reg("chkLPTRemarkDW", "Y");
         }},
        // not settled, no member: the card block finds nothing
        {"portbill_inv_9002_open", false, "2611309002", {}, {},
         [] {
             gShop.gsVCardSystem = "V1";
             reg("chkNoSeqNo", "Y");
             param("PrintCheckSkip", "Y");
         }},
        // the hand-fill block in place of the total through the remarks
        {"portbill_inv_9001_handfill", false, "261130-9001", {}, {},
         [] {
             gShop.gsTailText = QStringLiteral(".小菜另計");
             gShop.gsVCardSystem = "V1";
             param("SlipRemark1", "R1");
         }},
        // long texts, a wide amount and total, a balance read for the totals, another card kind
        {"portbill_inv_9005_long", false, "261130-9005", {}, {},
         [] {
             gShop.gvVCardType = "4";
             gShop.gvDeductCap = QStringLiteral("儲值扣抵");
             gShop.gsVCardSystem = "V1";
         }},
        {"portbill_inv_9005_summed", false, "261130-9005", {}, {},
         [] {
             gShop.gvSumOrderItems = "Y";
             reg("chkLPTNoAdjustHS", "Y");
         }},
        // the English bill: centred heads, reprint mark, change message behind the total
        {"portbill_eng_9001", true, "261130-9001", QStringLiteral("Change 150"), QStringLiteral("[補印]"),
         [] {
             reg("chkCheckInvNo", "Y");
             reg("chkPrintVIPName", "Y");
             param("PrintCheckChange", "Y");
             param("PrintCheckEnterTime", "Y");
             gShop.gvVCardType = "4";
             gShop.gsVCardSystem = "V1";
             heads();
         }},
        {"portbill_eng_9001_summed", true, "261130-9001", {}, {},
         [] {
             gShop.gvSumOrderItems = "Y";
             gShop.gvPrintServID = "Y";
             gShop.gsTailText = QStringLiteral(".小菜另計");
             reg("chkCountItem", "Y", "WS");
             reg("chkPrintSalesTotal", "Y");
         }},
        {"portbill_eng_9005_long", true, "261130-9005", {}, {}, [] { param("PrintCheckCustName", "Y"); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.golden);
        // Every case starts from default options and the same closing text, then applies its own
        // setup.
        resetShopOptions();
        gShop.gsTailText = QStringLiteral("歡迎再度光臨");
        c.setup();
        EXPECT_TRUE(bill(c.eng, c.checkNo, c.change, c.reprint).toBool());
        qvtest::expectBytesGolden(c.golden, port.bytes());
        // Every bill opens with ESC @ and ESC a 0.
        EXPECT_TRUE(port.bytes().startsWith(QByteArray("\x1b@\x1b" "a\x00", 5)));
        // the half-second pause after ESC @ goes through the port's seam
        ASSERT_GE(port.events.size(), 3);
        EXPECT_EQ(port.events[2].kind, PortEvent::Pause);
        EXPECT_EQ(port.events[2].ms, 500);
        // Every bill ends in the same ten closing bytes, with ESC d 4 feeding four lines before
        // the final ESC i.
        EXPECT_TRUE(port.bytes().endsWith(QByteArray("\x1cS\x00\x00\x1b" "d\x04\x1bi\x01", 10)));
        EXPECT_TRUE(prompt.messages().isEmpty());
        // fresh settings for the next case
        gADO.gcnHQ.execute("DELETE FROM xxPARAM WHERE ParamID LIKE 'PrintCheck%' OR ParamID LIKE 'SlipRemark%' "
                           "OR ParamID LIKE 'InvHead%'");
        // Each case gets its own settings file, so switches set through reg() in one case are
        // absent in the next, just as the parameter rows were deleted.
        UserSettings::setFilePath(dir->file(QStringLiteral("registry-%1.ini").arg(c.golden)));
    }
}

TEST_P(PortBill, HeadingAndTotalsSwitches)
{
    // each row: one switch on bill 9001; bytes it adds, bytes it takes away
    const auto on = [](const char *k) { return [k] { param(k, "Y"); }; };
    const auto kp = [](const char *k) { return [k] { reg(k, "Y"); }; };
    const struct {
        const char *what;
        bool eng;
        std::function<void()> setup;
        QString present, absent;
    } cases[] = {
        {"default", false, [] {}, QStringLiteral("\x1b \x01[帳單] A12-3\r\n"), QStringLiteral("會員: ")},
        {"no adjustment", false, kp("chkLPTNoAdjustHS"), QStringLiteral("a\x00[帳單] A12-3\r\n"), QStringLiteral("\x1cS\x01\x01")},
        {"no table sequence", false, kp("chkNoSeqNo"), QStringLiteral("[帳單] A12\r\n"), QStringLiteral("A12-3")},
        {"shop title", false, on("PrintCheckCustName"), QStringLiteral("測試餐廳\r\n\x1b!\x00\x1c!\x00\r\n\x1b!0\x1c!\x0c     A12-3\r\n"),
         QStringLiteral("[帳單]")},
        {"time mark", false, [] { gShop.gvPrintTimeMark = "Y"; }, QStringLiteral("14351 (信用卡+現金)\r\n"),
         QString()},
        {"time mark twice", false, [] { gShop.gvPrintTimeMark = "Y"; param("PrintCheckNoCheckNo", "Y"); },
         QStringLiteral("14351 (信用卡+現金)\r\n"), QString()},
        {"waiter", false, [] { gShop.gvPrintServID = "Y"; }, QStringLiteral("服務員: S01         收款: U01020\r\n"),
         QStringLiteral("收款員: ")},
        {"cashier cut to 6", false, [] {}, QStringLiteral("收款員: U01020\r\n"), QString()},
        {"cashier whole (English)", true, [] {}, QStringLiteral("Cashier: U0102030\r\n"), QString()},
        {"member name", false, kp("chkPrintVIPName"), QStringLiteral("會員: 王大明(V9001)\n"), QStringLiteral("會員編號: ")},
        {"member number", false, [] {}, QStringLiteral("會員編號: V9001\n"), QString()},
        // three invoices pass the 39 columns: the third goes on under the first
        {"invoice line", false, kp("chkCheckInvNo"),
         QStringLiteral("發票號碼: AB12345678/AB12345679/\r\n          AB12345680\r\n"), QString()},
        {"count line", false, [] { reg("chkCountItem", "Y", "WS"); }, QStringLiteral("                  <共計: 18個>\r\n"), QString()},
        {"count line (English)", true, [] { reg("chkCountItem", "Y", "WS"); }, QStringLiteral("                  <Items: 18>\r\n"),
         QString()},
        {"amount due", false, kp("chkPrintSalesTotal"), QStringLiteral("\x1b! \x1c!\x04應收金額: 2,500元\r\n"), QString()},
        {"no amount due (English)", true, kp("chkPrintSalesTotal"), QStringLiteral("Subtotal:    2,300\r\n"), QStringLiteral("應收")},
        {"discount note", false, [] {}, QStringLiteral("折扣額:     -100元  <生日>\n"), QString()},
        {"no discount note", false, kp("chkNoDiscountNote"), QStringLiteral("折扣額:     -100元 \n"), QStringLiteral("<生日>")},
        {"member deduction and balance", false,
         [] { gShop.gvVCardType = "4"; gShop.gvDeductCap = QStringLiteral("儲值扣抵"); },
         QStringLiteral("儲值扣抵:      300元 , 餘額: 1,200\n"), QString()},
        {"hidden card log", false, [] { gShop.gsVCardSystem = "V1"; gShop.gvHideVCardLog = "Y"; }, QString(),
         QStringLiteral(" 會員卡號: ")},
        {"card log", false, [] { gShop.gsVCardSystem = "V1"; },
         QStringLiteral("\r\n 會員卡號: V9001\r\n 本期餘額: 900\r\n 上期餘額: 600\r\n"), QString()},
        {"no service type", false, kp("chkNoServType"), QStringLiteral("牛肉麵 x2"), QStringLiteral("[內用]")},
        {"remarks of priced rows", false, kp("chkCheckPrintRemark"), QStringLiteral("牛肉麵[內用][不辣] x2"), QString()},
        {"change message needs its switch", false, [] {}, QString(), QStringLiteral("找零")},
        {"no card transaction that day", false, [] { gShop.gsVCardSystem = "V1"; gBase.gsToday = "2026/12/01"; },
         QStringLiteral("\r\nVIP: V9001\r\n"), QStringLiteral(" 會員卡號: ")},
        // capitals for a-z only: full-width and Greek letters keep their own Big5 bytes
        {"head texts: Latin letters only", false, [] { param("InvHead1", QStringLiteral("abc ａｂ αβ 台北")); },
         QStringLiteral("ABC ａｂ αβ 台北\r\n"), QStringLiteral("ＡＢ")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        resetShopOptions();
        gShop.gsTailText = QStringLiteral("歡迎再度光臨");
        // A fresh settings file and no PrintCheck rows leave only the row's own switch on.
        UserSettings::setFilePath(dir->file(QStringLiteral("registry-%1.ini").arg(QString::fromLatin1(c.what).replace(' ', '_'))));
        gADO.gcnHQ.execute("DELETE FROM xxPARAM WHERE ParamID LIKE 'PrintCheck%'");
        // The fixed date is the day whose card-log rows the card-log case expects. One row moves
        // it to 2026/12/01 to show the form without them.
        gBase.gsToday = "2026/11/30";
        c.setup();
        // Every row prints bill 9001 with a change text, which appears only under its switch.
        EXPECT_TRUE(bill(c.eng, "261130-9001", QStringLiteral("找零 50")).toBool());
        const QByteArray got = port.bytes();
        // Present and absent texts are compared as Big5 bytes; an empty text skips its check.
        if (!c.present.isEmpty())
            EXPECT_TRUE(got.contains(b5(c.present))) << Big5::decode(got).toStdString();
        if (!c.absent.isEmpty())
            EXPECT_FALSE(got.contains(b5(c.absent)));
    }
}

TEST_P(PortBill, WaysOut)
{
    for (bool eng : {false, true}) {
        // Both port bills go through the same ways out, each reporting under its own procedure
        // name.
        const QString proc = eng ? "frmTM88II_TM_LPTCheckENG" : "frmTM88II_TM_LPTCheckINV";
        SCOPED_TRACE(proc.toStdString());
        // not found: the set-up bytes, the port closed, no message
        prompt.clear();
        EXPECT_FALSE(bill(eng, "NO-SUCH").toBool());
        // Only the opening bytes are sent; the port is closed after the lookup finds nothing.
        EXPECT_EQ(port.bytes(), QByteArray("\x1b@\x1b" "a\x00", 5));
        EXPECT_EQ(port.events.last().kind, PortEvent::Close);
        EXPECT_TRUE(prompt.messages().isEmpty());

        // a file name in place of a port: refused under the procedure's name, nothing opened
        unloadWindow();
        port.clear();
        // A file path is refused before anything opens, and the file is never created.
        const QVariant refused = eng ? w().TM_LPTCheckENG(dir->file("bill.prn"), "261130-9001")
                                     : w().TM_LPTCheckINV(dir->file("bill.prn"), "261130-9001");
        EXPECT_FALSE(refused.toBool());
        EXPECT_TRUE(port.events.isEmpty());
        EXPECT_EQ(prompt.messages().size(), 1);
        EXPECT_TRUE(errText().contains(proc));
        EXPECT_FALSE(QFile::exists(dir->file("bill.prn")));

        // an accepted port name whose device does not open: reported under the procedure's name
        prompt.clear();
        unloadWindow();
        // With the capture off, the ini maps LPT2 to a file in a folder that does not exist, so
        // the name is accepted but opening fails. LPT1's mapping and the capture are put back
        // afterwards.
        PrinterPort::setCapture(nullptr);
        dir->writeIni({QStringLiteral("LPT2=") + dir->file(QStringLiteral("no-such-folder/lpt2.prn"))});
        EXPECT_FALSE((eng ? w().TM_LPTCheckENG("LPT2", "261130-9001") : w().TM_LPTCheckINV("LPT2", "261130-9001")).toBool());
        EXPECT_EQ(prompt.messages().size(), 1);
        dir->writeIni({QStringLiteral("LPT1=") + dir->file(QStringLiteral("lpt1.prn"))});
        PrinterPort::setCapture(&port);

        // a statement failing among the item lines: reported once, the port closed, no cut
        prompt.clear();
        gShop.gvSumOrderItems = "Y";
        // The recorder both records and throws on the remark query, which summed bills run among
        // the item lines.
        gADO.gcnHQ.setRecorder([this](const QString &sql, const QVariantList &) {
            statements << sql;
            if (sql.startsWith(QLatin1String("Select Remark, Amt")))
                throw std::runtime_error("remark query failed");
        });
        EXPECT_FALSE(bill(eng, "261130-9001").toBool());
        // Only ESC @ reached the port; no feed or cut follows.
        EXPECT_EQ(port.bytes(), QByteArray("\x1b@"));
        EXPECT_EQ(port.events.last().kind, PortEvent::Close);
        EXPECT_EQ(prompt.messages().size(), 1);
        EXPECT_TRUE(errText().contains(proc));
        // The recorder goes back to recording only, so the next round runs normally.
        gADO.gcnHQ.setRecorder([this](const QString &sql, const QVariantList &) { statements << sql; });
        gShop.gvSumOrderItems.clear();
    }
}

TEST_P(PortBill, Statements)
{
    reg("chkCheckInvNo", "Y");
    reg("chkPrintVIPName", "Y");
    param("PrintCheckEnterTime", "Y");
    gShop.gvSumOrderItems = "Y";
    gShop.gsVCardSystem = "V1";
    ASSERT_TRUE(bill(false, "261130-9001").toBool());
    QStringList got;
    for (const QString &s : statements)
        if (!s.contains("xxPARAM", Qt::CaseInsensitive) && !s.contains("xxCODE", Qt::CaseInsensitive))
            got << s;
    const QString n = "'261130-9001'";
    // The first four statements, in this order: the bill, the invoices, the summed item rows, and
    // the member row for the name in the heading.
    const QStringList head = {
        "SELECT * From OCHECK WHERE CheckNo = " + n + " ORDER BY CheckNo",
        "Select * From INVOICE  WHERE CheckNo = " + n + "   AND DelMark = ''  ORDER BY InvNo",
        "SELECT i.OrderPID, i.TblName, i.TblSeq, i.TypeNo    , i.ItemType, i.ItemName    , i.PriceType, i.PriceCap, "
        "i.ServType, i.Price    , Sum(i.Qty) as Qty, Sum(i.Amt) as Amt  FROM ORDERI i  WHERE i.RefCheckNo = " + n
            + "   AND Not (i.Price <> 0 AND i.Amt = 0 )  GROUP BY i.OrderPID, i.TblName, i.TblSeq    , i.TypeNo, "
              "i.ItemName   , i.ItemType, i.PriceType, i.PriceCap, i.ServType, i.Price  ORDER BY i.OrderPID, "
              "i.TblName, i.TblSeq, i.TypeNo, i.ItemName  ",
        "select CustNo, CustName, TBonusAmt  From CUST  Where CustNo = 'V9001'",
    };
    ASSERT_GE(got.size(), head.size());
    EXPECT_EQ(got.mid(0, head.size()), head);
    // The member-deduction remarks are read per order by name and price.
    EXPECT_TRUE(got.contains("Select Remark, Amt  From ORDERI WHERE RefCheckNo = " + n
                             + "   AND OrderPID = 'A12-03'   AND ItemName = '會員折抵'   AND Price = -100 order by OrderTime"));
    EXPECT_TRUE(got.contains("select sum(qty) as sumQty from orderi  WHERE RefCheckNo = " + n
                             + "   and refKPType <> 'DO'    and refKPType <> 'NI' "));
    EXPECT_TRUE(got.contains("SELECT * FROM ORDERH h  WHERE CheckNo = " + n + " order by FileDate "));
    EXPECT_TRUE(std::any_of(got.begin(), got.end(), [](const QString &s) {
        return s.startsWith("Select * from vcardlog ") && s.contains("'V9001'");
    }));

    // the English bill reads no invoices, whatever the switch
    statements.clear();
    ASSERT_TRUE(bill(true, "261130-9001").toBool());
    // The English bill reads no invoices, whatever the switch.
    EXPECT_FALSE(std::any_of(statements.begin(), statements.end(), [](const QString &s) { return s.contains("INVOICE"); }));

    // no balance read by the heading: the totals read the member row
    statements.clear();
    // With names off, the heading reads no member. The totals then read the member's balance
    // themselves, once, and print it after the top-up.
    reg("chkPrintVIPName", "");
    gShop.gvVCardType = "4";
    ASSERT_TRUE(bill(false, "261130-9005").toBool());
    EXPECT_EQ(statements.count("select CustNo, CustName, TBonusAmt  From CUST  Where CustNo = 'V9002'"), 1);
    EXPECT_TRUE(port.bytes().contains(b5(QStringLiteral("加值後餘額: 80\n"))));

    // the heading read the member and found no row: the balance is 0, the row is not read again
    statements.clear();
    reg("chkPrintVIPName", "Y");
    // For an unknown member, the heading's read finds no row. The balance prints 0, and the row is
    // not read a second time.
    gADO.gcnHQ.execute("UPDATE OCHECK SET VipNo = 'V9999' WHERE CheckNo = '261130-9005'");
    ASSERT_TRUE(bill(false, "261130-9005").toBool());
    EXPECT_EQ(statements.count("select CustNo, CustName, TBonusAmt  From CUST  Where CustNo = 'V9999'"), 1);
    EXPECT_TRUE(port.bytes().contains(b5(QStringLiteral("會員編號: V9999\n"))));
    EXPECT_TRUE(port.bytes().contains(b5(QStringLiteral("加值後餘額: 0\n"))));
}

INSTANTIATE_TEST_SUITE_P(DB, PortBill, ::testing::Values(qvtest::Backend::SQLite, qvtest::Backend::PG),
                         qvtest::backendParamName);

TEST(PortBillFields, LinesNumbersTimeMarksAndHeads)
{
    const struct {
        const char *what;
        QString text;
        int field;
        QString cell;
        int cellWidth;
        QStringList lines;
    } lines[] = {
        {"30 bytes: one line", QString(30, 'a'), 30, "120", 7, {QString(30, 'a') + "     120"}},
        {"31 bytes: byte 31 continues", QString(31, 'a'), 30, "120", 7, {QString(30, 'a') + "     120", "  a"}},
        {"a character across the cut: a blank, then whole", QString(29, 'a') + QStringLiteral("牛肉"), 30, "120", 7,
         {QString(29, 'a') + "      120", QStringLiteral("  牛肉")}},
        {"an amount wider than its cell prints whole", "x", 30, "12345678", 7, {"x" + QString(29, ' ') + " 12345678"}},
        {"32 bytes complimentary", QString(32, 'c'), 32, "FREE", 5, {QString(32, 'c') + "  FREE"}},
        {"33 bytes complimentary", QString(33, 'c'), 32, QStringLiteral("招待"), 5,
         {QString(32, 'c') + QStringLiteral("  招待"), "  c"}},
    };
    // The text is padded to its field, then comes a blank and the cell right-aligned in cellWidth:
    // 30 bytes, a blank and "    120". Longer text continues on a line indented by two blanks. A
    // double-byte character across the cut leaves a blank and starts that line whole, and a cell
    // wider than cellWidth grows the line instead of being cut.
    for (const auto &c : lines)
        EXPECT_EQ(portItemLines(c.text, c.field, c.cell, c.cellWidth), c.lines) << c.what;

    const struct {
        const char *checkNo, *text;
    } numbers[] = {{"261130-012", "012"}, {"261130P1012", "012"}, {"261130012", "012"}, {"2611", ""}};
    // The dash, P1 and plain forms all give the text 012; the four-character number gives an empty
    // text.
    for (const auto &c : numbers)
        EXPECT_EQ(portBillNoText(c.checkNo), c.text) << c.checkNo;

    const struct {
        const char *billTime, *text, *mark;
    } marks[] = {{"13:05:22", "012", "13052"},
                 {"13:05:22", "13052", "13052"},
                 {"9:05", "7", "09057"},
                 {"2026/11/30 21:40:00", "012", "21402"},
                 {"", "012", "2"},
                 {"later", "012", "2"},
                 {"25:61:00", "012", "2"}};
    // On every row the mark is the time as hhmm, zero-filled, followed by the last character of
    // text: "9:05" with "7" gives "09057". An empty, unparsable or out-of-range time leaves the
    // last character alone.
    for (const auto &c : marks)
        EXPECT_EQ(portTimeMark(c.billTime, c.text), c.mark) << c.billTime << " " << c.text;

    // (40 − 10) / 2 gives 15 leading blanks.
    EXPECT_EQ(centredHead(QString(10, 'h'), 40), QString(15, ' ') + QString(10, 'h'));
    // A head wider than 40 comes back unchanged.
    EXPECT_EQ(centredHead(QString(41, 'h'), 40), QString(41, 'h'));
    // Twelve double-byte characters get 14 blanks, (40 − 12) / 2, so the width used here is the
    // string's length rather than its bytes.
    EXPECT_EQ(centredHead(QString(12, QChar(0x4E2D)), 40), QString(14, ' ') + QString(12, QChar(0x4E2D)));
    EXPECT_EQ(centredHead({}, 40), QString(20, ' '));
}

// --- the driver bills: the customer variant's bill and the mall-barcode bill ----------------

class DriverBill : public PortBill {
protected:
    // mall picks PrintCheckBarCode, otherwise PrintCheckVSPDC. Both get the same change text,
    // which the golden test checks is never printed.
    QVariant bill(bool mall, const QString &checkNo, const QVariant &reprint = QVariant(), const char *printer = kPrinter)
    {
        unloadWindow(); // the settings are read when the window loads
        raw.clear();
        return mall ? w().PrintCheckBarCode(printer, checkNo, QStringLiteral("找零 50"), reprint)
                    : w().PrintCheckVSPDC(printer, checkNo, QStringLiteral("找零 50"), reprint);
    }
    // The job's payload bytes as text, for the switch rows.
    QString printed() const { return Big5::decode(raw.sentBytes()); }
    void fresh(const char *name)
    {
        // Resets to default options and the standard closing text, deletes the bill and barcode
        // parameter rows, and uses a settings file named for the case, so no switch leaks between
        // cases.
        resetShopOptions();
        gShop.gsTailText = QStringLiteral("歡迎再度光臨");
        gADO.gcnHQ.execute("DELETE FROM xxPARAM WHERE ParamID LIKE 'PrintCheck%' OR ParamID LIKE 'SlipRemark%' "
                           "OR ParamID LIKE 'Koru%' OR ParamID = 'StoreCodeNT'");
        UserSettings::setFilePath(dir->file(QStringLiteral("registry-%1.ini").arg(name)));
    }
};

TEST_P(DriverBill, WholeBillsMatchTheirGoldenBuffers)
{
    const struct {
        const char *golden;
        bool mall;
        const char *checkNo;
        QVariant reprint;
        std::function<void()> setup;
    } cases[] = {
        // the amount barcode heads the bill; plain listing over two orders, invoices, member name and points, card log
        {"driverbill_koru_csb_9001", false, "261130-9001", QStringLiteral("[補印]"),
         [] {
             gShop.gvCustVariant = "KORU";
             param("KoruBarCode", "csb");
             reg("chkCheckInvNo", "Y");
             reg("chkPrintVIPName", "Y");
             gShop.gvPointRate = "1";
             gShop.gvVCardType = "4";
             gShop.gvDeductCap = QStringLiteral("儲值扣抵");
             gShop.gsVCardSystem = "V1";
             param("SlipRemark1", QStringLiteral("統編請洽櫃台"));
         }},
        // plain title, the quantity barcode, summed listing with the complimentary list, normal size, the cut
        {"driverbill_koru_cs8_9004", false, "261130-9004", {},
         [] {
             gShop.gvCustVariant = "KORU";
             param("KoruBarCode", "CS8-001");
             gShop.gvSumOrderItems = "Y";
             gShop.gsVCardSystem = "V1";
             reg("chkLPTNoAdjustHS", "Y");
             reg("chkCountItem", "Y", "WS");
             reg("chkPrintCheck455Cut", "Y");
         }},
        // menu-priced set heads and skipped parts on an open bill; CS6; no card transaction: the order id
        {"driverbill_koru_cs6_9002", false, "2611309002", {},
         [] {
             gShop.gvCustVariant = "KORU";
             param("KoruBarCode", "CS6-12");
             param("PrintCheckSkip", "Y");
             gShop.gsVCardSystem = "V1";
         }},
        // no setting: the default barcode below 1000; deduction detail left out
        {"driverbill_koru_none_9002", false, "2611309002", {},
         [] {
             gShop.gvCustVariant = "KORU";
             reg("chkNoDeductDetail", "Y");
         }},
        {"driverbill_koru_cs2_9001", false, "261130-9001", {},
         [] {
             gShop.gvCustVariant = "KORU";
             param("KoruBarCode", "CS2-123");
             reg("chkNoDeductDetail", "Y");
             reg("chkCheckPrintRemark", "Y");
         }},
        {"driverbill_koru_cs3_9004", false, "261130-9004", {},
         [] {
             gShop.gvCustVariant = "KORU";
             param("KoruBarCode", "CS3-77");
             param("PrintCheckNoTime", "Y");
         }},
        {"driverbill_koru_y_9005", false, "261130-9005", {},
         [] {
             gShop.gvCustVariant = "KORU";
             param("KoruBarCode", "Y");
             gShop.gvVCardType = "4";
             gShop.gvDeductCap = QStringLiteral("儲值扣抵");
         }},
        // the tax-free split under two captions; table line, caption and reprint on the bill-number line
        {"driverbill_mall_split_9001", true, "261130-9001", QStringLiteral("[補印]"),
         [] {
             param("PrintCheckBarCode", "scb-a1");
             param("PrintCheckNTAmt", "Y");
             param("StoreCodeNT", "T01");
             reg("chkCheckInvNo", "Y");
             reg("chkPrintVIPName", "Y");
             gShop.gsVCardSystem = "V1";
         }},
        // summed, deduction detail left out, the kind that always cuts
        {"driverbill_mall_sk2_9001", true, "261130-9001", {},
         [] {
             param("PrintCheckBarCode", "SK2-88");
             gShop.gvSumOrderItems = "Y";
             reg("chkNoDeductDetail", "Y");
             reg("chkNoSeqNo", "Y");
         }},
        // customer "WOQ": from the bill-number text straight to the total line
        {"driverbill_mall_woq_9004", true, "261130-9004", {},
         [] {
             gShop.gvCustVariant = "WOQ";
             param("PrintCheckBarCode", "CSC");
             gShop.gsVCardSystem = "V1";
         }},
        // long texts, amounts and a total wider than their fields print whole; no table line
        {"driverbill_mall_long_9005", true, "261130-9005", {},
         [] {
             param("PrintCheckBarCode", "SCB-A1");
             param("PrintCheckNoTblName", "Y");
             gShop.gvVCardType = "4";
             gShop.gvDeductCap = QStringLiteral("儲值扣抵");
         }},
        {"driverbill_mall_long_9005_normal", true, "261130-9005", {},
         [] {
             param("PrintCheckBarCode", "TMC");
             reg("chkLPTNoAdjustHS", "Y");
             gShop.gvSumOrderItems = "Y";
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.golden);
        fresh(c.golden);
        c.setup();
        prompt.clear();
        EXPECT_TRUE(bill(c.mall, c.checkNo, c.reprint).toBool());
        // The buffers are compared with their counts, so block boundaries are part of each golden
        // file.
        qvtest::expectBytesGolden(c.golden, blocksHex(raw.buffers()));
        ASSERT_GE(raw.buffers().size(), 2);
        // Every driver bill opens with ESC @ and ESC a 0 as two separate counted buffers.
        EXPECT_EQ(raw.buffers()[0], QByteArray("\x02\x00\x1b@", 4));
        EXPECT_EQ(raw.buffers()[1], QByteArray("\x03\x00\x1b" "a\x00", 5));
        EXPECT_TRUE(rawEnded());
        // Each bill starts exactly one job.
        EXPECT_EQ(std::count_if(raw.events.begin(), raw.events.end(), [](const RawJobEvent &e) { return e.kind == RawJobEvent::Start; }),
                  1);
        EXPECT_TRUE(prompt.messages().isEmpty());
        EXPECT_FALSE(printed().contains(QStringLiteral("找零"))); // the change message stays unprinted
    }
}

INSTANTIATE_TEST_SUITE_P(DB, DriverBill, ::testing::Values(qvtest::Backend::SQLite, qvtest::Backend::PG),
                         qvtest::backendParamName);

TEST_P(DriverBill, WaysOut)
{
    for (bool mall : {false, true}) {
        const QString proc = mall ? "frmTM88II_PrintCheckBarCode" : "frmTM88II_PrintCheckVSPDC";
        SCOPED_TRACE(proc.toStdString());
        fresh(mall ? "ways-mall" : "ways-koru");
        gShop.gvCustVariant = mall ? "" : "KORU";
        // CS8, the one kind that queries the database, is set on both bills.
        param(mall ? "PrintCheckBarCode" : "KoruBarCode", "CS8");

        // not found: the two set-up buffers in an ended job, no message
        prompt.clear();
        EXPECT_FALSE(bill(mall, "NO-SUCH").toBool());
        QByteArray all;
        for (const QByteArray &b : raw.buffers())
            all += b;
        // With counts included, 02 00 precedes ESC @ and 03 00 precedes ESC a 0, and the job still
        // ends normally.
        EXPECT_EQ(all, QByteArray::fromHex("02001B4003001B6100"));
        EXPECT_TRUE(rawEnded());
        EXPECT_EQ(raw.sentBytes(), QByteArray::fromHex("1B401B6100"));
        EXPECT_TRUE(prompt.messages().isEmpty());

        // a printer the system does not list: the message, no job
        EXPECT_FALSE(bill(mall, "261130-9001", {}, "Nowhere").toBool());
        // A printer the list lacks gives one message and starts no job.
        ASSERT_EQ(prompt.messages().size(), 1);
        EXPECT_EQ(prompt.messages()[0].text, QStringLiteral("沒有安裝印表機:Nowhere"));
        EXPECT_TRUE(raw.events.isEmpty());

        // a statement failing among the item lines: reported once, the job aborted, nothing printed
        prompt.clear();
        gShop.gvSumOrderItems = "Y";
        gADO.gcnHQ.setRecorder([this](const QString &sql, const QVariantList &) {
            statements << sql;
            if (sql.startsWith(QLatin1String("Select Remark, Amt")))
                throw std::runtime_error("remark query failed");
        });
        // The remark query throws among the item lines, so the job is aborted rather than ended
        // and nothing prints.
        EXPECT_FALSE(bill(mall, "261130-9001").toBool());
        EXPECT_TRUE(rawAborted());
        EXPECT_FALSE(rawEnded());
        EXPECT_TRUE(raw.sentBytes().isEmpty());
        EXPECT_EQ(prompt.messages().size(), 1);
        EXPECT_TRUE(errText().contains(proc));
        gShop.gvSumOrderItems.clear();

        // the quantity query of CS8 failing: the customer variant's bill ends, the mall bill goes on without it
        prompt.clear();
        gADO.gcnHQ.setRecorder([this](const QString &sql, const QVariantList &) {
            statements << sql;
            if (sql.startsWith(QLatin1String("SELECT sum(i.Qty)")))
                throw std::runtime_error("quantity query failed");
        });
        // The customer variant's bill stops at the failed quantity query and drops its job. The
        // mall bill logs the failure under EscBarCode and prints the rest.
        const bool printed = bill(mall, "261130-9001").toBool();
        EXPECT_EQ(printed, mall);
        EXPECT_EQ(rawEnded(), mall);
        EXPECT_EQ(raw.sentBytes().isEmpty(), !mall);
        EXPECT_EQ(prompt.messages().size(), 1);
        EXPECT_TRUE(errText().contains(mall ? QStringLiteral("frmTM88II_EscBarCode") : proc));
        gADO.gcnHQ.setRecorder([this](const QString &sql, const QVariantList &) { statements << sql; });

        // the queue refuses the job when it is sent: reported under the procedure's name, false
        prompt.clear();
        raw.clear();
        // The capture refuses the job when it is sent. The bill reports under its procedure name
        // and returns false.
        raw.refuse = true;
        unloadWindow();
        EXPECT_FALSE((mall ? w().PrintCheckBarCode(kPrinter, "261130-9001") : w().PrintCheckVSPDC(kPrinter, "261130-9001"))
                         .toBool());
        raw.refuse = false;
        EXPECT_EQ(prompt.messages().size(), 1);
        EXPECT_TRUE(errText().contains(proc));
        EXPECT_TRUE(raw.sentBytes().isEmpty());

        // a bill asked for while a document is open is refused and logged; the open job is left alone
        prompt.clear();
        raw.clear();
        w().vsp.setDevice(kPrinter);
        w().vsp.setPreview(false);
        // An open document on the print control makes the bill refuse to start.
        w().StartDoc();
        EXPECT_FALSE((mall ? w().PrintCheckBarCode(kPrinter, "261130-9001") : w().PrintCheckVSPDC(kPrinter, "261130-9001"))
                         .toBool());
        EXPECT_TRUE(errText().contains(QStringLiteral("列印文件開啟中")));
        EXPECT_EQ(raw.buffers().size(), 0);
        EXPECT_FALSE(rawEnded());
        // KillDoc closes the document, so the next round starts with none open.
        w().KillDoc();
    }
}

TEST_P(DriverBill, OneBillAtATimeAndTheDispatcher)
{
    // a bill asked for from the events the first one lets run is refused
    QVariant inner = "unset";
    // The timer fires when the first bill lets events run. The nested bill is refused and logged.
    QTimer::singleShot(0, [&] { inner = w().PrintCheckBarCode(kPrinter, "261130-9004"); });
    EXPECT_TRUE(w().PrintCheckVSPDC(kPrinter, "261130-9001").toBool());
    EXPECT_FALSE(inner.toBool());
    EXPECT_TRUE(errText().contains(QStringLiteral("帳單列印中")));

    // the dispatcher: KORU without the other bill procedure prints the customer variant's bill
    raw.clear();
    gShop.gvCustVariant = "KORU";
    unloadWindow();
    // PrintCheckS1 passes the change text and reprint mark on. The mark follows the bill number,
    // and the company name from SetUp is printed.
    EXPECT_TRUE(w().PrintCheckS1(kPrinter, "261130-9001", false, QStringLiteral("找零 1"), QStringLiteral("[R]")).toBool());
    EXPECT_TRUE(printed().contains(QStringLiteral("單號: 261130-9001 [R]\n")));
    EXPECT_TRUE(printed().contains(QStringLiteral("測試餐飲股份有限公司")));
    // another customer with a bill barcode setting prints the mall-barcode bill
    raw.clear();
    gShop.gvCustVariant.clear();
    param("PrintCheckBarCode", "SCB-A1");
    unloadWindow();
    EXPECT_TRUE(w().PrintCheckS1(kPrinter, "261130-9001", false).toBool());
    EXPECT_TRUE(printed().contains(QStringLiteral("[帳單] A12-3\n")));
    // The mall bill sends GS k 4 with SCB's data for A1 and the bill's total of 1,850, in the
    // NUL-ended CODE39 form.
    EXPECT_TRUE(raw.sentBytes().contains(QByteArray("\x1dk\x04" "A1001850", 11)));
    // the bill's answer is the dispatcher's
    raw.clear();
    EXPECT_FALSE(w().PrintCheckS1(kPrinter, "NO-SUCH", false).toBool());
    // An unknown bill gives the dispatcher false and sends only the two opening commands.
    EXPECT_EQ(raw.sentBytes(), QByteArray::fromHex("1B401B6100"));
}

TEST_P(DriverBill, Statements)
{
    gShop.gvCustVariant = "KORU";
    param("KoruBarCode", "CS8");
    reg("chkCheckInvNo", "Y");
    reg("chkPrintVIPName", "Y");
    gShop.gvSumOrderItems = "Y";
    gShop.gsVCardSystem = "V1";
    statements.clear();
    ASSERT_TRUE(bill(false, "261130-9001").toBool());
    QStringList got;
    for (const QString &s : statements)
        if (!s.contains("xxPARAM", Qt::CaseInsensitive) && !s.contains("xxCODE", Qt::CaseInsensitive))
            got << s;
    const QString n = "'261130-9001'";
    const QString remarks = "Select Remark, Amt  From ORDERI WHERE RefCheckNo = " + n + "   AND OrderPID = ";
    const QStringList expected = {
        "SELECT * From OCHECK WHERE CheckNo = " + n + " ORDER BY CheckNo",
        "Select * From INVOICE  WHERE CheckNo = " + n + "   AND DelMark = ''  ORDER BY InvNo",
        "SELECT i.OrderPID, i.TblName, i.TblSeq, i.TypeNo    , i.ItemType, i.ItemName    , i.PriceType, i.PriceCap, "
        "i.ServType, i.Price, i.RefKPType    , Sum(i.Qty) as Qty, Sum(i.Amt) as Amt  FROM ORDERI i  WHERE i.RefCheckNo = " + n
            + "   AND Not (i.Price <> 0 AND i.Amt = 0 )  GROUP BY i.OrderPID, i.TblName, i.TblSeq    , i.TypeNo, "
              "i.ItemName   , i.ItemType, i.PriceType, i.PriceCap, i.ServType, i.Price, i.RefKPType  ORDER BY i.OrderPID, "
              "i.TblName, i.TblSeq, i.TypeNo, i.ItemName  ",
        "select CustNo, CustName, TBonusAmt, TPoint  From CUST  Where CustNo = 'V9001'",
    };
    ASSERT_GE(got.size(), expected.size());
    // The first four statements come in this order; the member row here also reads TPoint.
    EXPECT_EQ(got.mid(0, expected.size()), expected);
    EXPECT_TRUE(got.contains(remarks + "'A12-03'   AND ItemName = '會員折抵'   AND Price = -100 order by OrderTime"));
    EXPECT_TRUE(got.contains(remarks + "'A12-04'   AND ItemName = '會員折抵'   AND Price = -100 order by OrderTime"));
    EXPECT_TRUE(got.contains(
        "SELECT i.OrderPID    , i.ItemName   , PriceType, PriceCap, i.ServType, i.Price    , Sum(Qty) as Qty, Sum(Amt) as Amt "
        " FROM ORDERI i  WHERE i.RefCheckNo = " + n + "   AND (i.Price <> 0 AND i.Amt = 0 )  GROUP BY i.OrderPID   , "
        "i.ItemName   , PriceType, PriceCap, i.ServType, i.Price  ORDER BY i.OrderPID, i.ItemName, PriceType, PriceCap, "
        "i.ServType"));
    // Under CS8 the quantity query runs with the bill number quoted.
    EXPECT_TRUE(got.contains("SELECT sum(i.Qty) as Qty  FROM ORDERI i  WHERE i.RefCheckNo = " + n + "   AND i.Price >= 0 "));
    EXPECT_TRUE(std::any_of(got.begin(), got.end(), [](const QString &s) {
        return s.startsWith("Select * from vcardlog ") && s.contains("'V9001'");
    }));
    // the balance read by the heading is not read again; the item count needs no query of its own
    EXPECT_EQ(got.count("select CustNo, CustName, TBonusAmt, TPoint  From CUST  Where CustNo = 'V9001'"), 1);
    EXPECT_FALSE(std::any_of(got.begin(), got.end(), [](const QString &s) { return s.contains("sumQty"); }));

    // a set head priced 0 under PrintCheckSkip "Y" reads its menu price
    statements.clear();
    param("PrintCheckSkip", "Y");
    ASSERT_TRUE(bill(true, "2611309002").toBool());
    EXPECT_TRUE(statements.contains("Select Remark From MenuItem Where ItemName = '商業午餐'   And TypeNo = 3"));
    EXPECT_TRUE(printed().contains(QStringLiteral("商業午餐 x2                        300\n")));

    // a bill without item rows takes its table from the order heads
    statements.clear();
    gADO.gcnHQ.execute("DELETE FROM ORDERI WHERE RefCheckNo = '261130-9004'");
    ASSERT_TRUE(bill(true, "261130-9004").toBool());
    EXPECT_TRUE(statements.contains("SELECT * FROM ORDERH h  WHERE CheckNo = '261130-9004' order by OrderPID "));
}

TEST_P(DriverBill, HeadingTotalsAndClosingSwitches)
{
    // each row: one bill on 9001 (or as named) under a switch; text it holds, text it must not hold
    const auto on = [](const char *k) { return [k] { param(k, "Y"); }; };
    const auto kp = [](const char *k) { return [k] { reg(k, "Y"); }; };
    const struct {
        const char *what;
        bool mall;
        std::function<void()> setup;
        QString present, absent;
        // The bill number used when a row names no other.
        const char *checkNo = "261130-9001";
    } cases[] = {
        {"bill number in its C form", false, on("PrintCheckNoTime"), QStringLiteral("單號: 261130-C001\n"), QString()},
        {"numbering mode P", true, [] { gShop.gvSeqNoMode = "P"; }, QStringLiteral("單號: 261130-C001 ("), QString()},
        {"time mark", true, on("PrintCheckNoCheckNo"), QStringLiteral("單號: 14351 (信用卡+現金)\n"), QString()},
        {"open bill: caption, no invoices", true, kp("chkCheckInvNo"), QStringLiteral("單號: 2611309002 (現收)\n"),
         QStringLiteral("發票號碼"), "2611309002"},
        {"no guest count below 1", false, [] { gADO.gcnHQ.execute("UPDATE OCHECK SET CustTotal = 0"); },
         QStringLiteral(":10\n"), QStringLiteral("客數")},
        {"member name without points", true, kp("chkPrintVIPName"), QStringLiteral("會員編號: V9001\n會員: 王大明(V9001)\n"),
         QStringLiteral(" 點數:")},
        {"WOQ changes nothing on the customer variant's bill", false, [] { gShop.gvCustVariant = "WOQ"; },
         QStringLiteral("消費額:"), QString()},
        {"no discount note", true, kp("chkNoDiscountNote"), QStringLiteral("折扣額:     -100元 \n"), QStringLiteral("<生日>")},
        {"the hidden card log still prints", false, [] { gShop.gsVCardSystem = "V1"; gShop.gvHideVCardLog = "Y"; },
         QStringLiteral(" 會員卡號: V9001\n"), QString()},
        {"hand-fill text is an ordinary closing text", true, [] { gShop.gsTailText = QStringLiteral(".小菜另計"); },
         QStringLiteral(".小菜另計\n\x1cS"), QStringLiteral("小菜30元")},
        {"empty closing text is LF alone", true, [] { gShop.gsTailText.clear(); }, QStringLiteral(")\n\n\x1cS"), QString()},
        // the subtotal always, so the lines add up to the total; no deduction line without a deduction
        {"no deduction: the subtotal, no deduction line", true, [] {},
         QStringLiteral("\x1b" "3#消費額:    3,900元\n服務費:"), QStringLiteral("抵扣"), "261130-9003"},
        {"heading barcode: the length byte counts the amount's digits", false,
         [] { gShop.gvCustVariant = "KORU"; param("KoruBarCode", "CSB"); },
         QStringLiteral("\x1dkI\x0e{A123456789012\n單號: "), QString(), "261130-9005"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a settings file named after its text, with blanks as underscores.
        fresh(QString::fromLatin1(c.what).replace(' ', '_').toLatin1().constData());
        // The fixture is reloaded, since some rows update OCHECK.
        gADO.gcnHQ.runScript(billSql());
        c.setup();
        EXPECT_TRUE(bill(c.mall, c.checkNo).toBool());
        // This is the decoded payload. In the heading-barcode row the length byte 0x0e is 14: '{',
        // 'A' and the twelve digits 123456789012.
        const QString got = printed();
        if (!c.present.isEmpty())
            EXPECT_TRUE(got.contains(c.present)) << got.toStdString();
        if (!c.absent.isEmpty())
            EXPECT_FALSE(got.contains(c.absent));
    }

    // pay type "X" and nothing paid: "  (", an empty block of its own, ")"
    fresh("empty_payment");
    // All four pay amounts are set to 0 on bill 9004.
    gADO.gcnHQ.execute("UPDATE OCHECK SET PayAmt1 = 0, PayAmt2 = 0, PayAmt3 = 0, PayAmt4 = 0 WHERE CheckNo = '261130-9004'");
    ASSERT_TRUE(bill(true, "261130-9004").toBool());
    const QList<QByteArray> blocks = raw.buffers();
    // The opening "  (" block carries the count 03 00. The empty block after it carries only 00
    // 00, and ")\n" follows with 02 00.
    const qsizetype at = blocks.indexOf(QByteArray("\x03\x00  (", 5));
    ASSERT_GE(at, 0);
    ASSERT_LT(at + 2, blocks.size());
    EXPECT_EQ(blocks[at + 1], QByteArray("\x00\x00", 2));
    EXPECT_EQ(blocks[at + 2], QByteArray("\x02\x00)\n", 4));
}

// --- what a user typed stays inside the form's width -----------------------------------------

using qvtest::printedLines;
using qvtest::typedRemark;
using qvtest::withoutBlanks;

TEST_P(DriverBill, WhatAUserTypedStaysInsideEveryByteFormsWidth)
{
    struct Form {
        const char *name;
        int width;
        std::function<bool()> print;
        std::function<QByteArray()> bytes;
    };
    // The port forms are 39 columns wide and the customer variant's form 32. The bytes come from
    // the port capture or the raw job.
    const std::vector<Form> forms = {
        {"TM_LPTCheck", 39, [] { return w().TM_LPTCheck("LPT1", "261130-9001").toBool(); }, [this] { return port.bytes(); }},
        {"TM_LPTCheckINV", 39, [] { return w().TM_LPTCheckINV("LPT1", "261130-9001").toBool(); }, [this] { return port.bytes(); }},
        {"TM_LPTCheckENG", 39, [] { return w().TM_LPTCheckENG("LPT1", "261130-9001").toBool(); }, [this] { return port.bytes(); }},
        {"PrintCheckKoruS", 32, [this] { return koru("261130-9001").toBool(); }, [this] { return raw.sentBytes(); }},
        {"PrintCheckVSPDC", 39, [] { return w().PrintCheckVSPDC(kPrinter, "261130-9001", QVariant(), QVariant()).toBool(); },
         [this] { return raw.sentBytes(); }},
        {"PrintCheckBarCode", 39, [] { return w().PrintCheckBarCode(kPrinter, "261130-9001", QVariant(), QVariant()).toBool(); },
         [this] { return raw.sentBytes(); }},
    };
    struct Case {
        QString remark, custNo;
        QStringList invoices;
    };
    std::vector<Case> cases = {
        // the issue's lines
        {QStringLiteral("訂位 02-2345-6789 分機 123"), QStringLiteral("C/N:4311222233334444,5566778899001881"),
         {"AB12345678", "AB12345679", "AB12345680"}},
        {QString(), QStringLiteral("4311222233334444"), {"AB12345678"}},
        {QStringLiteral("一家人👨‍👩‍👧生日❤️快樂"), QStringLiteral("C/N:4311222233334444 ") + QString(60, u'備'),
         {"AB12345678", "AB12345679", "AB12345680", "AB12345681", "AB12345682"}},
    };
    std::mt19937 rng(64);
    for (int i = 0; i < 24; ++i) {
        Case c;
        // (i × 37) mod 201 spreads the remark lengths over 0 to 200.
        c.remark = typedRemark(rng, (i * 37) % 201);
        QStringList cards;
        // Builds one to three 16-digit card numbers, each starting with 4, joined by commas after
        // C/N:.
        for (int k = 0; k <= i % 3; ++k)
            cards << QStringLiteral("4%1").arg(std::uniform_int_distribution<qint64>(100000000000000, 999999999999999)(rng));
        // Odd cases add typed text after the cards.
        c.custNo = QStringLiteral("C/N:") + cards.join(u',') + (i % 2 ? u' ' + typedRemark(rng, i * 5) : QString());
        // Builds one to five invoices, starting at CD12345670 and stepping by three.
        for (int k = 0; k <= i % 5; ++k)
            c.invoices << QStringLiteral("CD%1").arg(12345670 + k * 3);
        cases.push_back(c);
    }
    for (const Form &f : forms) {
        for (size_t n = 0; n < cases.size(); ++n) {
            const Case &c = cases[n];
            SCOPED_TRACE(std::string(f.name) + " case " + std::to_string(n) + ": " + c.remark.toStdString() + " / "
                         + c.custNo.toStdString());
            fresh(f.name);
            gADO.gcnHQ.runScript(billSql());
            reg("chkCheckInvNo", "Y");
            gShop.gsTailText = QStringLiteral("歡迎再度光臨");
            // Writes the remark and customer number on bill 9001 and replaces its invoices with
            // the case's own.
            gADO.gcnHQ.execute(QStringLiteral("UPDATE OCHECK SET Remark = ?, CustNO = ? WHERE CheckNo = '261130-9001'"),
                               {c.remark, c.custNo});
            gADO.gcnHQ.execute(QStringLiteral("DELETE FROM INVOICE WHERE CheckNo = '261130-9001'"));
            for (const QString &inv : c.invoices)
                gADO.gcnHQ.execute(QStringLiteral("INSERT INTO INVOICE (OPDate, InvDate, InvNo, CheckNo, InvAmt, CardType, "
                                                  "Remark, DelMark, FileDate) VALUES (NULL, '2026/11/30', ?, "
                                                  "'261130-9001', 100, 'VISA', '', '', '2026/11/30 14:35:20')"),
                                   {inv});
            unloadWindow();
            port.clear();
            raw.clear();
            // Every form must print the bill.
            ASSERT_TRUE(f.print());
            // Every printed line must fit the form's width in Big5 bytes.
            const QStringList lines = printedLines(f.bytes());
            for (const QString &l : lines)
                EXPECT_LE(Big5::byteLength(l), f.width) << l.toStdString();
            // everything typed is there, in order, as it prints
            const QString all = withoutBlanks(lines.join(QString()));
            // Round-trips a text through Big5, so characters Big5 lacks are compared as they
            // print.
            const auto printedAs = [](const QString &t) { return withoutBlanks(Big5::decode(Big5::encode(t))); };
            // Invisible characters are dropped and the remark is expected in angle brackets.
            if (!c.remark.isEmpty())
                EXPECT_TRUE(all.contains(printedAs(u'<' + Big5::withoutInvisible(c.remark) + u'>'))) << all.toStdString();
            // The card is expected as printableCard writes it, in square brackets.
            EXPECT_TRUE(all.contains(printedAs(u'[' + printableCard(c.custNo, false) + u']'))) << all.toStdString();
            // The English form prints no invoice line.
            if (std::string(f.name) != "TM_LPTCheckENG")
                EXPECT_TRUE(all.contains(printedAs(QStringLiteral("發票號碼:") + c.invoices.join(u'/'))))
                    << all.toStdString();
        }
    }
}
