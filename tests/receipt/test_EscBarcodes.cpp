// Barcodes on the receipt printer: the mall kinds and the customer variant's
// kinds as exact blocks, the quantity query on both databases, the driver
// sink's blocks and buffers.
#include "ReceiptFixture.h"
#include "support/QStringPrinter.h"
#include "support/TestFolder.h"

#include "platform/Big5.h"
#include "receipt/EscBarcodes.h"
#include "receipt/EscSink.h"
#include "receipt/bill/BillEsc.h"
#include "receipt/bill/BillSql.h"
#include "core/fdQV3.h"

using namespace qv;
using qvtest::ReceiptTest;

namespace {

// One block in words: the barcode commands by name, symbol data as text (CR
// as <CR>), anything else as hex. Each form is matched on every byte, so two
// different blocks never read the same.
QString blockWords(const QByteArray &b)
{
    // Compares the block's first bytes with head, each read as an unsigned byte so values above
    // 127 compare as 0 to 255. A block shorter than head never matches, so the index never reads
    // past its end.
    auto is = [&b](std::initializer_list<int> head) {
        if (b.size() < qsizetype(head.size()))
            return false;
        qsizetype i = 0;
        for (int v : head)
            if (quint8(b[i++]) != v)
                return false;
        return true;
    };
    // Symbol data is shown as Latin-1 text with each carriage return written <CR>, which keeps the
    // CODE128 field separator visible in the tables: the data bytes "{A0350\r005" read
    // "{A0350<CR>005".
    auto data = [](const QByteArray &d) { return QString::fromLatin1(d).replace(u'\r', QStringLiteral("<CR>")); };
    // A three-byte GS h or GS w block reads as h or w with its parameter in decimal, so 1d 68 50
    // reads "h80" and 1d 77 01 reads "w1". The size check keeps a longer block that starts the
    // same way from being read as a setting.
    if (b.size() == 3 && is({29, 104}))
        return QStringLiteral("h%1").arg(quint8(b[2]));
    if (b.size() == 3 && is({29, 119}))
        return QStringLiteral("w%1").arg(quint8(b[2]));
    // Only these exact parameter bytes get a name. Any other GS H or GS f value falls through to
    // hex, so a changed setting shows as a mismatch instead of a familiar word.
    if (b == QByteArray("\x1d\x48\x02", 3))
        return QStringLiteral("H2");
    if (b == QByteArray("\x1d\x66\x31", 3))
        return QStringLiteral("f49");
    if (b == "\n")
        return QStringLiteral("LF");
    // For the NUL-ended forms the symbol data sits after the three-byte head and before the
    // closing NUL: for 1d 6b 04 "AMT0350" 00 this is "AMT0350".
    const QByteArray body = b.mid(3, b.size() - 4);
    // Function 4 reads as CODE39 and 5 as ITF, both only when the block ends in its single NUL.
    // Data holding a NUL of its own falls to hex, so a cut or doubled terminator never reads as a
    // valid symbol.
    if ((is({29, 107, 4}) || is({29, 107, 5})) && b.endsWith('\0') && !body.contains('\0'))
        return (b[2] == 4 ? QStringLiteral("C39:") : QStringLiteral("ITF:")) + data(body);
    // The CODE128 form carries a length byte instead of a terminator, and it is read only when
    // that byte equals the bytes after it. For example, 1d 6b 49 0a with ten data bytes is 14
    // bytes, and 14 − 4 = 10 matches; a count off by one turns the block into hex.
    if (is({29, 107, 73}) && b.size() >= 4 && quint8(b[3]) == b.size() - 4)
        return QStringLiteral("C128:") + data(b.mid(4));
    // Any other block ending in LF and not starting with GS is a printed text line. It is decoded
    // from Big5 without its LF and marked T:, which is how the amount notice appears in the
    // tables.
    if (b.endsWith('\n') && !b.startsWith('\x1d'))
        return QStringLiteral("T:") + Big5::decode(b.chopped(1));
    // Everything left is spaced hex, so a block with no name still compares byte for byte.
    return QString::fromLatin1(b.toHex(' '));
}

// Joins the block readings with single spaces. An empty block list gives the empty string, which
// the tables use for "nothing sent".
QString words(const QList<QByteArray> &blocks)
{
    QStringList out;
    for (const QByteArray &b : blocks)
        out << blockWords(b);
    return out.join(u' ');
}

// The text line sent in place of a barcode whose amount is wider than its field. The outcome check
// below also uses it to expect AmountTooWide.
const QString kNotice = QStringLiteral("T:金額超過條碼欄位");

class Barcodes : public ::testing::Test {
protected:
    // Fixes the date and station id that barcode data can draw on, so the expected strings stay
    // the same on every run.
    void SetUp() override
    {
        gBase.gsToday = "2024/03/15";
        gShop.gsPOSID = "POS01";
    }
    // Resets the shop options so a variant or setting changed here does not reach the next test.
    void TearDown() override { resetShopOptions(); }
    // Reads the log file in the test folder, decoded from Big5. The mall-kinds test looks in it
    // for the entry written when an amount is too wide.
    QString logText() const { return Big5::decode(dir.readBytes(QStringLiteral("QV71SQ.LOG"))); }

    qvtest::TestFolder dir;
    qvtest::ScriptedPrompt prompt;
};

} // namespace

TEST_F(Barcodes, MallKindsSendTheirExactBlocks)
{
    // One row per kind and amount. An empty expectation means no block at all and the Nothing
    // outcome; kinds in lower case or unknown to the mall table land there.
    const struct {
        const char *kind;
        QString code;
        double amount;
        QString expected;
    } cases[] = {
        {"CSC", "", 350, "h80 w2 H2 f49 C39:AMT0350"},
        {"CSC", "", 9999, "h80 w2 H2 f49 C39:AMT9999"},
        {"CSC", "", 10000, ""},
        {"CSB", "", 350, "LF h80 w2 H2 C128:{A0350 LF"},
        {"CSB", "", 12345, "LF h80 w2 H2 C128:{A12345 LF"}, // the length byte is 7, the data's own
        {"CSA", "AB12", 350, "h80 w1 H2 f49 C39:AB12  0003500"},
        {"CSA", "AB12", 12345, "h80 w1 H2 f49 C39:AB12  0123450"},
        {"CS9", "", 350.4, "h80 w2 H2 f49 C39:0000350"},
        {"CS8", "", 350, "h80 w2 H2 C128:{A0350<CR>005 LF"},
        {"SGB", "", 350, "h88 w1 H2 f49 C39:A+000000350000 LF"},
        {"SGB", "12", 350, "h88 w1 H2 f49 C39:A+12000350000 LF"},
        {"SG1", "12", 350, "h88 w1 H2 f49 C39:1200350 LF"},
        {"SCB", "A1", 1200, "h80 w2 H2 f49 C39:A1001200"},
        {"SCB", "A1", -5, "h80 w2 H2 f49 C39:A10000-5"},
        {"SCB", "A1", 1234567, kNotice}, // would carry 123456: the notice instead
        {"TMC", "", 350.6, "h80 w2 H2 f49 C39:000351"},
        {"SKM", "12", 350, "h88 w1 H2 f49 C39:A+120000350 LF"},
        {"SK2", "12", 350, "h88 w1 H2 f49 C39:A+120000350 LF"},
        {"SK3", "12", 350, "h88 w1 H2 f49 C39:K2120000350 LF"},
        {"SKA", "12", 350, "h88 w1 H2 f49 C39:120000350 LF"},
        {"SKB", "ABCDEFGHI", 350, "h80 w2 H2 C128:{AABCDEFG<CR>0350 LF"},
        {"SKB", "AB", 12345, "h80 w2 H2 C128:{AAB<CR>12345 LF"},
        {"SKS", "", 350, "h88 w1 H2 f49 C39:00350 LF"},
        {"CS4", "123", 456, "h80 w1 H2 f49 C39:00000012301000456008 LF C39:2403150100000042"},
        {"CS4", "123", 1234567, kNotice},
        {"CS5", "", 350.6, "h80 w2 H2 f49 C39:0351"},
        {"CS7", "123", 456, "h80 w1 H2 f49 C39:2001230004569"},
        {"K2", "12", 350, ""},
        {"csc", "", 350, ""},
        {"Y", "", 350, ""},
        {"", "", 350, ""},
    };
    int kinds = 0;
    for (const auto &c : cases) {
        EscOut o(EscOut::Channel::Driver);
        // The quantity source answers 5, which CS8 writes zero-filled to three digits after the
        // carriage return: "{A0350<CR>005".
        const BarcodeSent sent = EscBarCode(o, QString::fromLatin1(c.kind), c.code, c.amount, "240315-0042",
                                            [] { return QVariant(5); });
        EXPECT_EQ(words(o.pieces()), c.expected) << c.kind << ' ' << c.amount;
        // The outcome is read off the expectation: empty means Nothing, the notice means
        // AmountTooWide, and any barcode means Sent.
        EXPECT_EQ(sent.outcome, c.expected.isEmpty()       ? BarcodeSent::Nothing
                                : c.expected == kNotice ? BarcodeSent::AmountTooWide
                                                        : BarcodeSent::Sent)
            << c.kind;
        kinds += BarcodeComposer::mallBill().find(QString::fromLatin1(c.kind)) != nullptr;
    }
    // Pins the mall table at 18 kinds, so adding or removing a kind fails here and the table above
    // has to follow.
    EXPECT_EQ(BarcodeComposer::mallBill().kinds().size(), 18u);
    // The too-wide SCB case is logged with the procedure name, the kind and the amount, while the
    // screen gets nothing, as the next check shows.
    EXPECT_TRUE(logText().contains(QStringLiteral("frmTM88II_EscBarCode: 金額超過條碼欄位: SCB 1234567")));
    EXPECT_TRUE(prompt.messages().isEmpty());
}

TEST_F(Barcodes, OneRowAsRawBytes)
{
    // the reading above rests on the blocks being exactly these
    EscOut o(EscOut::Channel::Driver);
    EscBarCode(o, "CS8", "", 350, "X", [] { return QVariant(12); });
    // The CODE128 block 1d 6b 49 0a carries ten data bytes: '{', 'A', "0350", the carriage return
    // and "012". The length byte 0x0a therefore equals its own data length.
    const QList<QByteArray> expected {QByteArray("\x1d\x68\x50", 3), QByteArray("\x1d\x77\x02", 3),
                                      QByteArray("\x1d\x48\x02", 3), QByteArray("\x1d\x6b\x49\x0a{A0350\r012", 14),
                                      QByteArray("\n")};
    EXPECT_EQ(o.pieces(), expected);
}

TEST_F(Barcodes, CustomerVariantKindsOnBothBills)
{
    // The same sending function serves both bills. Which kinds exist and what the fallback prints
    // depend on the table passed in.
    const BarcodeComposer &driver = BarcodeComposer::koruDriverBill();
    const BarcodeComposer &customer = BarcodeComposer::koruCustomerBill();
    const struct {
        const BarcodeComposer *table;
        const char *kind;
        QString code;
        double amount;
        QString expected;
    } cases[] = {
        {&driver, "CS6", "12", 345, "h80 w1 H2 f49 C39:A+00012000003450001 LF"},
        {&driver, "CS3", "123", 980, "h80 w1 H2 f49 C39:012301000980004 LF w1 C39:2403150100000042"},
        {&driver, "CS2", "123", 980, "h80 w2 H2 f49 ITF:00000012301000980004 LF ITF:2403150100000042"},
        // ITF carries digits in pairs only: other data goes out as CODE39
        {&driver, "CS2", "12A", 980, "h80 w2 H2 f49 C39:00000012A01000980001 LF ITF:2403150100000042"},
        {&driver, "CS2", "123", 98.5, "h80 w2 H2 f49 C39:000000123010098.5007 LF ITF:2403150100000042"},
        {&driver, "Y", "", 850, ""},
        {&driver, "", "", 850, "h99 w2 H2 f49 C39:1234567890850"},
        {&driver, "", "", 999, "h99 w2 H2 f49 C39:1234567890999"},
        {&driver, "", "", 1000, ""},
        {&driver, "XYZ", "", 850, "h99 w2 H2 f49 C39:1234567890850"},
        {&driver, "CSB", "", 850, "h99 w2 H2 f49 C39:1234567890850"}, // not a kind of this bill
        {&driver, "CSC", "", 350, "h80 w2 H2 f49 C39:AMT0350"},
        {&driver, "CS7", "123", 456, "h80 w1 H2 f49 C39:2001230004569"},
        // the fallback's 13 digits (or a minus sign) are no ITF data: CODE39 on the customer bill too
        {&customer, "", "", 999, "h99 w2 H2 f49 C39:1234567890999"},
        {&customer, "", "", -50, "h99 w2 H2 f49 C39:1234567890-050"},
        {&customer, "XYZ", "", 850, "h99 w2 H2 f49 C39:1234567890850"},
        {&customer, "CSA", "AB12", 350, "h80 w1 H2 f49 C39:AB12  0003500"},
        {&customer, "CSA", "AB12", 12345, kNotice},
        {&customer, "CSB", "", 350, "LF h80 w2 H2 C128:{A0350 LF"},
        {&customer, "CS6", "12", 345, "h80 w1 H2 f49 C39:A+00012000003450001 LF"},
    };
    for (const auto &c : cases) {
        EscOut o(EscOut::Channel::Driver);
        // Holds the code, amount, bill number, today's date and the station id, with the last
        // member left empty.
        const BarcodeValues v {c.code, c.amount, QStringLiteral("240315-0042"), gBase.gsToday, gShop.gsPOSID, {}};
        // Passes an empty quantity source, and "proc" as the name under which the ITF fallback is
        // logged below.
        sendBarcode(o, *c.table, QString::fromLatin1(c.kind), v, {}, "proc");
        EXPECT_EQ(words(o.pieces()), c.expected) << c.kind << ' ' << c.code.toStdString() << ' ' << c.amount;
    }
    // Data holding a letter cannot go out as ITF, so it is printed as CODE39 and the switch is
    // logged under the name passed in.
    EXPECT_TRUE(logText().contains(QStringLiteral("proc: ITF 無法編碼, 改印 CODE39: 00000012A01000980001")));
    // the screen keeps its own CS6 ("1" before the amount)
    const BarcodeValues v {"12", 345, QStringLiteral("240315-0042"), gBase.gsToday, gShop.gsPOSID, {}};
    // The payment screen composes CS6 from its own table. Its data differs from the bill's at the
    // digit before the amount, so the two tables must stay separate.
    EXPECT_EQ(BarcodeComposer::paymentScreen().compose("CS6", v).at(0).data, QStringLiteral("A+00012100003450001"));
}

TEST(DriverBlocks, EmptyTextIsABlockOfItsOwnAndTheCaptureKeepsCounts)
{
    EscOut o(EscOut::Channel::Driver);
    // These four calls give four blocks: a command, an empty text, an empty line sent as LF, and
    // one Big5 character. The empty text is kept as a block of its own rather than dropped.
    o.cmd({27, 64});
    o.text({});
    o.line({});
    o.text(QStringLiteral("中"));
    EXPECT_EQ(o.pieces().size(), 4);

    RawCapture raw;
    // The capture must be set before the job starts to see its buffers. It is cleared after the
    // job, before raw goes out of scope, so no later job writes into a destroyed object.
    RawPrinter::setCapture(&raw);
    {
        RawPrinter job;
        ASSERT_TRUE(job.start("TM Bill", "t"));
        EXPECT_TRUE(DriverSink::sendPieces(job.handle(), o.pieces(), "p"));
        EXPECT_TRUE(job.end());
    }
    RawPrinter::setCapture(nullptr);
    // Each buffer is its payload preceded by a two-byte count, low byte first: 02 00 before 1b 40,
    // 01 00 before the LF, and the empty text as 00 00 with nothing after it.
    EXPECT_EQ(raw.buffers(), (QList<QByteArray> {QByteArray("\x02\x00\x1b\x40", 4), QByteArray("\x00\x00", 2),
                                                  QByteArray("\x01\x00\x0a", 3), QByteArray("\x02\x00", 2) + Big5::encode("中")}));
    // The bytes sent are the payloads joined without their counts.
    EXPECT_EQ(raw.sentBytes(), QByteArray("\x1b\x40\n", 3) + Big5::encode("中"));
}

// --- the quantity query -------------------------------------------------------------------

class BarcodeQuery : public ReceiptTest {
protected:
    void SetUp() override
    {
        ReceiptTest::SetUp();
        // The base fixture may skip this backend or fail. Returning then keeps the script from
        // running on a connection that was never set up.
        if (IsSkipped() || HasFatalFailure())
            return;
        QFile f(QStringLiteral(QV_SOURCE_DIR "/db/demo_bills.sql"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Loads the demo bills into the HQ connection; the CS8 quantity below comes from these
        // rows.
        gADO.gcnHQ.runScript(QString::fromUtf8(f.readAll()));
        gBase.gsToday = "2024/03/15";
        gShop.gsPOSID = "POS01";
        // Clears the statement list so each test sees only its own queries.
        statements.clear();
    }
    // Sends CS8 without a quantity source, so the quantity comes from the bill's rows in the
    // database. The outcome is copied out only when a pointer is given.
    QString cs8(const QString &checkNo, BarcodeSent *sent = nullptr)
    {
        EscOut o(EscOut::Channel::Driver);
        const BarcodeSent s = EscBarCode(o, "CS8", "", 350, checkNo);
        if (sent)
            *sent = s;
        return words(o.pieces());
    }
};

TEST_P(BarcodeQuery, Cs8CarriesThePricedQuantity)
{
    // The fixture's rows for this bill sum to a quantity of 14, written "014".
    EXPECT_EQ(cs8("261130-9001"), "h80 w2 H2 C128:{A0350<CR>014 LF");
    // the statement as it runs, the bill number quoted
    EXPECT_EQ(statements, QStringList {"SELECT sum(i.Qty) as Qty  FROM ORDERI i  WHERE i.RefCheckNo = '261130-9001'   AND i.Price >= 0 "});
    // A bill number holding a quote finds no rows; the empty sum prints as 000.
    EXPECT_EQ(cs8("O'NO"), "h80 w2 H2 C128:{A0350<CR>000 LF"); // the sum of no rows is empty: 0
    // The quote is doubled in the statement.
    EXPECT_TRUE(statements.last().contains("'O''NO'"));
    EXPECT_TRUE(prompt.messages().isEmpty());
}

TEST_P(BarcodeQuery, AFailingQueryIsAbsorbedByTheMallBarcodeAndHandedToTheBill)
{
    // Dropping the item table makes the quantity query fail on both backends.
    gADO.gcnHQ.execute("DROP TABLE ORDERI");
    BarcodeSent sent;
    // the settings went out before the query; no barcode follows
    EXPECT_EQ(cs8("261130-9001", &sent), "h80 w2 H2");
    EXPECT_EQ(sent.outcome, BarcodeSent::QueryFailed);
    ASSERT_EQ(prompt.messages().size(), 1);
    EXPECT_TRUE(errText().contains("frmTM88II_EscBarCode"));

    // the customer variant's bill is told, and reports nothing itself
    prompt.clear();
    EscOut o(EscOut::Channel::Driver);
    const BarcodeValues v {"", 350, QStringLiteral("261130-9001"), gBase.gsToday, gShop.gsPOSID, {}};
    // With the customer variant's table the quantity comes from this lambda. Its failure is handed
    // back in the result with a description instead of being shown to the user.
    const BarcodeSent koru = sendBarcode(o, BarcodeComposer::koruDriverBill(), "CS8", v,
                                         [] { return billItemQuantity("261130-9001"); }, "p");
    EXPECT_EQ(koru.outcome, BarcodeSent::QueryFailed);
    EXPECT_FALSE(koru.failure.description.isEmpty());
    EXPECT_TRUE(prompt.messages().isEmpty());
}

TEST_P(BarcodeQuery, MallBillSplitsTaxableAndTaxFree)
{
    // The caption prefixes of the taxable and tax-free lines, as blockWords reads them.
    const QString taxable = QStringLiteral("T:   [應稅金額: "), taxFree = QStringLiteral("T:   [免稅金額: ");
    const struct {
        const char *what, *setting, *ntAmt, *storeCodeNT;
        double amount, free;
        QString expected;
    } cases[] = {
        {"split", "SCB-A1", "Y", "T01", 1200, 200,
         "LF " + taxable + "1000] h80 w2 H2 f49 C39:A1001000 " + taxFree + "200] h80 w2 H2 f49 C39:T01000200 LF"},
        // the counter code in capitals, as the bill's own setting: neither symbology carries lower case
        {"lower-case tax-free code", "SCB-A1", "Y", "t01", 1200, 200,
         "LF " + taxable + "1000] h80 w2 H2 f49 C39:A1001000 " + taxFree + "200] h80 w2 H2 f49 C39:T01000200 LF"},
        {"lower-case tax-free code, CODE128", "SKB-A1", "Y", "t01", 1200, 200,
         "LF " + taxable + "1000] h80 w2 H2 C128:{AA1<CR>1000 LF " + taxFree + "200] h80 w2 H2 C128:{AT01<CR>0200 LF LF"},
        {"no tax-free code", "SCB-A1", "Y", "", 1200, 200, "LF h80 w2 H2 f49 C39:A1001200 LF"},
        {"no split", "SCB-A1", "N", "T01", 1200, 200, "h80 w2 H2 f49 C39:A1001200 LF"},
        {"nothing tax-free", "SCB-A1", "Y", "T01", 1200, 0,
         "LF " + taxable + "1200] h80 w2 H2 f49 C39:A1001200 " + taxFree + "0] h80 w2 H2 f49 C39:T01000000 LF"},
        {"decimals", "SCB-A1", "Y", "T01", 1200.5, 200.25,
         "LF " + taxable + "1000.25] " + kNotice + " " + taxFree + "200.25] h80 w2 H2 f49 C39:T01200.25 LF"},
        {"a kind outside the table", "XX-A1", "Y", "T01", 1200, 200, "LF " + taxable + "1000] " + taxFree + "200] LF"},
        {"no setting", "", "N", "", 1200, 200, "LF"},
    };
    for (const auto &c : cases) {
        param("StoreCodeNT", c.storeCodeNT);
        EscOut o(EscOut::Channel::Driver);
        // The setting is kind and code joined by a dash, followed by the split switch, the total
        // and the tax-free part. The taxable part is their difference: 1200 − 200 = 1000 in the
        // first row.
        mallBillBarcodes(o, c.setting, c.ntAmt, c.amount, c.free, "261130-9001");
        EXPECT_EQ(words(o.pieces()), c.expected) << c.what;
    }
}

TEST_P(BarcodeQuery, CustomerVariantSectionAndHeading)
{
    // Sends the customer variant's barcode section of a bill, with no code.
    const auto section = [](const QString &kind, double amount) {
        EscOut o(EscOut::Channel::Driver);
        koruBillBarcodes(o, kind, "", amount, "261130-9001");
        return words(o.pieces());
    };
    // Sends only the barcode that stands above the bill's heading.
    const auto heading = [](const QString &kind, double amount) {
        EscOut o(EscOut::Channel::Driver);
        koruHeadingBarcode(o, kind, amount);
        return words(o.pieces());
    };
    // Under KORU the section sends the fallback or the mall kind, and the heading sends CSB only.
    // Under WOQ the section sends nothing.
    gShop.gvCustVariant = "KORU";
    EXPECT_EQ(section("", 850), "h99 w2 H2 f49 C39:1234567890850");
    EXPECT_EQ(section("CS8", 350), "h80 w2 H2 C128:{A0350<CR>014 LF"); // the mall barcode's query
    EXPECT_EQ(heading("CSB", 850), "h80 w2 H2 C128:{A0850 LF");
    EXPECT_EQ(heading("CSB", 12345), "h80 w2 H2 C128:{A12345 LF");
    EXPECT_EQ(heading("CS8", 850), "");
    gShop.gvCustVariant = "WOQ";
    EXPECT_EQ(section("", 850), "");
}

// Each BarcodeQuery test runs once on SQLite and once on PostgreSQL, named by backendParamName.
INSTANTIATE_TEST_SUITE_P(DB, BarcodeQuery, ::testing::Values(qvtest::Backend::SQLite, qvtest::Backend::PG),
                         qvtest::backendParamName);
