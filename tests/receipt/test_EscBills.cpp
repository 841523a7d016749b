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

#include <QTimer>

using namespace qv;
using qvtest::ReceiptTest;

namespace {

QByteArray b5(const QString &t) { return Big5::encode(t); }

// Each block of a driver job as a hex line, so block boundaries are part of a golden.
QByteArray blocksHex(const QList<QByteArray> &blocks)
{
    QByteArray out;
    for (const QByteArray &b : blocks)
        out += b.toHex(' ') + '\n';
    return out;
}

} // namespace

// --- fields --------------------------------------------------------------------------------

TEST(EscFields, ItemLinesKeepTheirFieldsAndSplitBetweenCharacters)
{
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
    };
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
        {"customer bill after the loop", QString(27, 'y'), 27, {QString(27, 'y') + ' ' + mark}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(escFreeLines(c.text, c.field), c.lines) << c.what;
}

TEST(EscFields, NumbersCardsAndBillNumbers)
{
    EXPECT_EQ(escAmount8(1280, "#,##0"), "   1,280");
    EXPECT_EQ(escAmount8(0, "#,##0"), "       0");
    EXPECT_EQ(escAmount8(1234567, "#,##0"), "1,234,567"); // wider: whole
    EXPECT_EQ(checkNoCForm("123456-7890"), "123456-C890");
    EXPECT_EQ(checkNoCForm("1234567890"), "12345678-C90");
    EXPECT_EQ(maskedCard("123456789012345", "1"), "[123456789012345]");
    EXPECT_EQ(maskedCard("1234567890123456", ""), "[1234567890123456]");
    EXPECT_EQ(maskedCard("1234567890123456", "1"), "[XXXX-XXXX-XXXX-3456]");
}

TEST(EscFields, CheckDigits)
{
    const struct {
        const char *data;
        char weighted;
    } weighted[] = {{"200123000980", '9'}, {"200123000107", '0'}, {"200000000980", '3'}};
    for (const auto &c : weighted)
        EXPECT_EQ(weightedCheckDigit(QString::fromLatin1(c.data)), QChar(c.weighted)) << c.data;
    EXPECT_EQ(differenceCheckDigit(u"01230100098000"), u'4');
    EXPECT_EQ(differenceCheckDigit(u"0000001230100098000"), u'4');
}

// --- bar codes and the QR slip (no database) ----------------------------------------------

class EscBarcodes : public ::testing::Test {
protected:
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
        EscBillRun r {s, w, d, checkNo, {}, std::nullopt, {}, {}};
        r.sums.itemCount = 3;
        EscOut o(EscOut::Channel::Driver);
        customerBillBarcodes(o, r, kind, code, [] { return 0.0; });
        QList<QByteArray> blocks = o.pieces();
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
    QByteArray all;
    for (const auto &c : cases)
        all += QByteArray("kind=") + c.kind + " code=" + c.code + " amount=" + QByteArray::number(c.amount, 'f', 0) + '\n'
               + codes(c.kind, c.code, c.amount);
    qvtest::expectBytesGolden("escbill_barcode_kinds", all);
}

TEST_F(EscBarcodes, CountLineAndTheMendedFaults)
{
    codes("CSC", "", 1280);
    EXPECT_EQ(count, QByteArray(11, ' ') + b5(QStringLiteral("總共:3個,合計:1,280元")) + '\n');
    // CODE128: the length byte is the data's own length, so no digit is left over
    EXPECT_TRUE(codes("CSB", "", 12345).contains("1d 6b 49 07 7b 41 31 32 33 34 35"));
    // an amount wider than its zero-filled field prints no bar code but a line
    const QByteArray wide = codes("CS7", "123", 1234567);
    EXPECT_EQ(wide, b5(QStringLiteral("金額超過條碼欄位\n")).toHex(' ') + '\n');
    // another customer: the count line alone
    gShop.gvCustVariant = "ZEB";
    EXPECT_TRUE(codes("CSC", "", 350).isEmpty());
}

TEST(EscQrSlip, StoresThe200BytesAndPrintsThem)
{
    EscOut o(EscOut::Channel::Driver);
    qrSlip(o, QStringLiteral("掃描領券"), "https://example.test/q");
    const QList<QByteArray> &p = o.pieces();
    ASSERT_EQ(p.size(), 4 + 200 + 1);
    EXPECT_EQ(p[0], QByteArray("\x1b@"));
    EXPECT_EQ(p[1], QByteArray("\x1b" "a\x01", 3));
    EXPECT_EQ(p[2], b5(QStringLiteral("掃描領券")) + "\r\n");
    EXPECT_EQ(p[3], QByteArray("\x1d(k\xcb\x00" "1P0", 8));
    QByteArray data;
    for (int i = 4; i < 204; ++i)
        data += p[i];
    EXPECT_EQ(data, QByteArray("https://example.test/q").leftJustified(200, ' '));
    EXPECT_EQ(p.last(), QByteArray("\x1d(k\x03\x00" "1Q0", 8));
    // a long Big5 value: 200 bytes, a character never split
    EscOut big(EscOut::Channel::Driver);
    qrSlip(big, {}, QString(99, 'a') + QString(60, QChar(0x4E2D)));
    EXPECT_EQ(big.pieces()[2], QByteArray("\r\n"));
    EXPECT_EQ(big.pieces()[3], QByteArray("\x1d(k\xcb\x00" "1P0", 8));
    EXPECT_EQ(big.pieces().size(), 205);
    EXPECT_EQ(big.pieces()[203], QByteArray(" ")); // 99 + 50 × 2 = 199 bytes, one blank
}

// --- the bills on the fixture --------------------------------------------------------------

namespace {

QString billSql()
{
    QFile f(QStringLiteral(QV_SOURCE_DIR "/db/demo_bills.sql"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

const char *kPrinter = "TM Bill";

} // namespace

class EscBill : public ReceiptTest {
protected:
    void SetUp() override
    {
        ReceiptTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        gADO.gcnHQ.runScript(billSql());
        statements.clear();
        Clock::setFixed(QDateTime(QDate(2026, 11, 30), QTime(15, 10, 7)));
        PrinterCatalog::setOverride(PrinterSet {{kPrinter, "CPrinter"}, kPrinter, {}});
        gBase.gsCustName = QStringLiteral("測試餐廳");
        gBase.gsCorpName = QStringLiteral("測試餐飲股份有限公司");
        gShop.gsPOSID = "01";
        frmTM88II::fvBill = BillWork();
    }
    void TearDown() override
    {
        frmTM88II::billVariants = BillVariants();
        frmTM88II::fvBill = BillWork();
        PrinterCatalog::setOverride(std::nullopt);
        Clock::setFixed(QDateTime());
        gBase.gsCustName.clear();
        gBase.gsCorpName.clear();
        ReceiptTest::TearDown();
    }
    QList<QByteArray> writes() const
    {
        QList<QByteArray> out;
        for (const PortEvent &e : port.events)
            if (e.kind == PortEvent::Write)
                out << e.bytes;
        return out;
    }
    QList<QByteArray> rawBlocks() const
    {
        QList<QByteArray> out;
        for (const RawJobEvent &e : raw.events)
            if (e.kind == RawJobEvent::Write)
                out << e.bytes;
        return out;
    }
    bool rawEnded() const
    {
        return std::any_of(raw.events.begin(), raw.events.end(), [](const RawJobEvent &e) { return e.kind == RawJobEvent::End; });
    }
    bool rawAborted() const
    {
        return std::any_of(raw.events.begin(), raw.events.end(), [](const RawJobEvent &e) { return e.kind == RawJobEvent::Abort; });
    }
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
    EXPECT_TRUE(w().TM_LPTCheck("LPT1", "261130-9001", QStringLiteral("找零 150"), "R").toBool());
    qvtest::expectBytesGolden("escbill_port_9001", port.bytes());
    EXPECT_EQ(port.events.first().kind, PortEvent::Open);
    EXPECT_EQ(writes().first(), QByteArray("\x1b@"));
    EXPECT_EQ(port.events[2].kind, PortEvent::Pause);
    EXPECT_EQ(port.events[2].ms, 500);
    EXPECT_TRUE(prompt.messages().isEmpty());

    // summed rows, the sales total, the count line, skip mode, the card log, seating time
    port.clear();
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
    gShop.gvBillNoMode = "P";
    param("PrintTakeOutNo", "Y");
    reg("chkLPTNoAdjustHS", "Y");
    reg("chkLPTRemarkDW", "Y");
    EXPECT_TRUE(w().TM_LPTCheck("lpt1", "261130-9004").toBool());
    qvtest::expectBytesGolden("escbill_port_9004_gux", port.bytes());

    // not settled, skip mode on the set items
    port.clear();
    EXPECT_TRUE(w().TM_LPTCheck("LPT1", "2611309002").toBool());
    qvtest::expectBytesGolden("escbill_port_9002_open", port.bytes());
}

TEST_P(EscBill, PortBillStatementsAsText)
{
    reg("chkCheckInvNo", "Y");
    ASSERT_TRUE(w().TM_LPTCheck("LPT1", "261130-9001").toBool());
    QStringList got;
    for (const QString &s : statements)
        if (!s.contains("xxPARAM", Qt::CaseInsensitive))
            got << s;
    const QString n = "'261130-9001'";
    ASSERT_GE(got.size(), 4);
    EXPECT_EQ(got[0], "SELECT * From OCHECK WHERE CheckNo = " + n + " ORDER BY CheckNo");
    EXPECT_TRUE(got[1].contains("xxCODE", Qt::CaseInsensitive)) << got[1].toStdString();
    EXPECT_EQ(got[2], "Select * From INVOICE  WHERE CheckNo = " + n + "   AND DelMark = ''  ORDER BY InvNo");
    EXPECT_EQ(got[3], "SELECT * From ORDERI WHERE RefCheckNo = " + n + " order by OrderPID, OrderTime, ListNo");

    statements.clear();
    gShop.gvSumOrderItems = "Y";
    ASSERT_TRUE(w().TM_LPTCheck("LPT1", "2611309002").toBool());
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
    EXPECT_EQ(port.bytes(), QByteArray("\x1b@\x1b" "a\x00", 5));
    EXPECT_TRUE(prompt.messages().isEmpty());
    EXPECT_EQ(port.events.last().kind, PortEvent::Close);

    // a port that is not LPTn / COMn: not ready, nothing opened, no hand-over
    port.clear();
    param("PrintCheckENG", "Y");
    unloadWindow();
    EXPECT_FALSE(w().TM_LPTCheck("/tmp/bill.prn", "261130-9001").toBool());
    ASSERT_EQ(prompt.messages().size(), 1);
    EXPECT_EQ(prompt.messages()[0].text, QStringLiteral("連接埠無法使用:/tmp/bill.prn"));
    EXPECT_EQ(prompt.messages()[0].style & 0x70, 0); // no icon
    EXPECT_TRUE(port.events.isEmpty());

    // both settings "Y": the English bill; "INV" alone: the invoice bill
    prompt.clear();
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
    gADO.gcnHQ.execute("DROP TABLE Cust");
    EXPECT_FALSE(w().TM_LPTCheck("LPT1", "261130-9001").toBool());
    EXPECT_EQ(port.bytes(), QByteArray("\x1b@"));
    EXPECT_EQ(port.events.last().kind, PortEvent::Close);
    ASSERT_EQ(prompt.messages().size(), 1);
    EXPECT_TRUE(errText().contains("TM_lptCheck"));
}

TEST_P(EscBill, CustomerBillsMatchTheirGoldenBlocks)
{
    gShop.gvCustVariant = "KORU";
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
    EXPECT_TRUE(statements.contains(billsql::itemQtySum("261130-9004")));
}

TEST_P(EscBill, CustomerBillWaysOut)
{
    // not found: the started job is dropped, nothing printed
    EXPECT_FALSE(koru("NO-SUCH").toBool());
    EXPECT_TRUE(rawAborted());
    EXPECT_TRUE(raw.sentBytes().isEmpty());
    EXPECT_TRUE(prompt.messages().isEmpty());

    // a printer not installed: the message, no job
    raw.clear();
    EXPECT_FALSE(w().PrintCheckKoruS(BillCall {"Nowhere", "261130-9001", false, {}, {}}).toBool());
    ASSERT_EQ(prompt.messages().size(), 1);
    EXPECT_EQ(prompt.messages()[0].text, QStringLiteral("沒有安裝印表機:Nowhere"));
    EXPECT_TRUE(raw.events.isEmpty());

    // a failing statement: reported, the job aborted
    prompt.clear();
    gShop.gvCustVariant = "KORU";
    param("KoruBarCode", "CS8");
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
    EXPECT_TRUE(raw.events.isEmpty());
    EXPECT_TRUE(prompt.messages().isEmpty());
    gADO.gcnHQ.execute(QStringLiteral("INSERT INTO xxPARAM (ParamID, ParamName, ParamValue) VALUES ('PrintMKTQRCode', "
                                      "'會員招募', 'https://example.test/join')"));
    w().PrintMKTQRCode();
    EXPECT_TRUE(rawEnded());
    EXPECT_EQ(raw.events.first().queue, "CPrinter");
    qvtest::expectBytesGolden("escbill_qr_slip", blocksHex(rawBlocks()));
    EXPECT_TRUE(statements.contains("Select * from xxparam  where paramid = 'PrintMKTQRCode'"));
    // no CPrinter queue: reported
    raw.clear();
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
    dir->writeBytes(QStringLiteral("lpt1.prn"), QByteArray(20000, 'Z'));
    EXPECT_TRUE(w().TM_LPTCheck("LPT1", "261130-9001").toBool());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray written = f.readAll();
    EXPECT_TRUE(written.startsWith("\x1b@\x1b" "a"));
    EXPECT_FALSE(written.contains('Z'));
    PrinterPort::setCapture(&port);

    // a bill asked for while one is written (from the events it lets run) is refused and logged
    port.clear();
    QVariant inner = "unset";
    QTimer::singleShot(0, [&] { inner = w().TM_LPTCheckINV("LPT1", "261130-9004"); });
    EXPECT_TRUE(w().TM_LPTCheck("LPT1", "261130-9001").toBool());
    EXPECT_FALSE(inner.toBool());
    EXPECT_TRUE(errText().contains(QStringLiteral("帳單列印中")));
    EXPECT_EQ(std::count_if(port.events.begin(), port.events.end(), [](const PortEvent &e) { return e.kind == PortEvent::Open; }),
              1);
}
