// The receipt window itself: its settings table, reload after unloading, the
// printer check, the pass-through blocks and the service charge.
#include "ReceiptFixture.h"

#include "platform/PrinterCatalog.h"
#include "receipt/EscSink.h"
#include "receipt/OrderService.h"

using namespace qv;
using qvtest::Backend;
using qvtest::ReceiptTest;

// --- settings -------------------------------------------------------------------

TEST(TM88SettingRows, FiftyFiveInReadingOrderEachWithOneVariable)
{
    // The table has 55 rows, numbered 1 to 55 in order, and each row is bound to exactly one
    // target: a text variable or a number variable.
    const auto &rows = tm88SettingRows();
    ASSERT_EQ(rows.size(), 55);
    for (int i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].no, i + 1);
        // Comparing the two null tests with != is an exclusive or, so a row with both targets or
        // with neither fails.
        EXPECT_TRUE((rows[i].text != nullptr) != (rows[i].number != nullptr)) << rows[i].key;
    }
    // Row 46 (index 45) is read from the registry's TM section rather than the parameter table.
    EXPECT_STREQ(rows[45].key, "TMXLT");
    EXPECT_EQ(rows[45].source, TM88SettingRow::RegistryTM);
}

TEST(TM88SettingRows, TransformationsOfStoredValues)
{
    // Returns a default-constructed row when no row has the key.
    const auto row = [](const char *key) {
        for (const auto &r : tm88SettingRows())
            if (qstrcmp(r.key, key) == 0)
                return r;
        return TM88SettingRow {};
    };
    // Each case is key, stored text, whether a value was found, and the expected result. Traces: "
    // y " is trimmed and upper-cased to "Y"; SlipRemark1 keeps spaces and case; chkNoSeqNo keeps
    // only an exact "Y" ("y" gives ""); chkCheckPrintHRemark turns "y" into "N"; TMXLT keeps 0 to
    // 300 and turns empty, -5 or 301 into 90, while "abc" reads as 0; PrintPackFontSize turns 4
    // into 14 but keeps 5; "16pt" gives 16. A missing row gives the default ("N", "", "14", "13",
    // "10%").
    const struct { const char *key; const char *stored; bool found; const char *expected; } cases[] = {
        {"PrintCheckINV", " y ", true, "Y"},        {"PrintCheckLogo", "y", true, "Y"},
        {"PrintCheckLogo", "", false, "N"},         {"SlipRemark1", " a B ", true, " a B "},
        {"KPSortByType", "y", true, "Y"},           {"KPSortByType", "", false, ""},
        {"chkNoSeqNo", "y", true, ""},              {"chkNoSeqNo", "Y", true, "Y"},
        {"chkCheckPrintHRemark", "y", true, "N"},   {"chkCheckPrintHRemark", "Y", true, "Y"},
        {"chkNoDeductDetail", "ab", true, "AB"},    {"TMXLT", "", true, "90"},
        {"TMXLT", "-5", true, "90"},                {"TMXLT", "301", true, "90"},
        {"TMXLT", "300", true, "300"},              {"TMXLT", "0", true, "0"},
        {"TMXLT", "abc", true, "0"},                {"TaxCap", "", true, "代小加計"},
        {"TaxCap", "稅", true, "稅"},               {"PrintPackFontSize", "4", true, "14"},
        {"PrintPackFontSize", "5", true, "5"},      {"PrintPackFontSize", "", false, "14"},
        {"PrintCheckFontSize", "", false, "13"},    {"PrintOrderFontSizeH", "16pt", true, "16"},
        {"lblTopMarginOrder", "", true, "0"},       {"Servicerate", "", false, "10%"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(tm88Transform(row(c.key), QString::fromUtf8(c.stored), c.found), QString::fromUtf8(c.expected))
            << c.key << " [" << c.stored << "]";
}

// Runs under both database backends, through the instantiation at the end of the file.
class TM88Window : public ReceiptTest {};

TEST_P(TM88Window, NoParametersGiveTheDefaultsAndTheControlIsSetUp)
{
    frmTM88II &f = w();
    EXPECT_EQ(f.windowTitle(), "TM88列印預覽視窗");
    EXPECT_EQ(f.fvPrintTakeOutNo, "N");
    EXPECT_EQ(f.fvPrintOrderNoCustID, "");
    EXPECT_EQ(f.fvKPSortByType, "");
    EXPECT_EQ(f.fvPrintCheckFontSize, 13);
    EXPECT_EQ(f.fvPrintOrderFontSize, 13);
    EXPECT_EQ(f.fvPrintOrderFontSizeH, 15);
    EXPECT_EQ(f.fvServicerate, "10%");
    EXPECT_EQ(f.fvCalcService, "N");
    EXPECT_EQ(f.fvTaxCap, "代小加計");
    EXPECT_EQ(f.fvTMXLT, 90);
    EXPECT_EQ(f.fvPrintPackFontSize, 14);
    EXPECT_EQ(f.fvTopY, 100);
    EXPECT_EQ(f.fvLineWidth, 3680);
    EXPECT_EQ(f.fvTailY, 8000);
    // The left margin follows TMXLT: 90 by default here, 300 in the next test.
    EXPECT_EQ(f.vsp.marginLeft(), 90);
    EXPECT_FALSE(f.vsp.preview());
    EXPECT_TRUE(prompt.messages().isEmpty()); // no logo file: no word
}

// Settings are read once, when the window loads: a registry change after loading is not seen until
// the window is unloaded, which also drops changes made to its fields. The static ticket number is
// kept across the unload.
TEST_P(TM88Window, SettingsAreReadOncePerLoadAndAfreshAfterUnloading)
{
    param("PrintCheckINV", " y ");
    param("SlipRemark1", " a B ");
    param("KPSortByType", "y");
    reg("chkNoSeqNo", "y");
    reg("chkPrintOrderListAll", "Y");
    reg("TMXLT", "300", "TM");
    EXPECT_EQ(w().fvPrintCheckINV, "Y");
    EXPECT_EQ(w().fvSlipRemark1, " a B ");
    EXPECT_EQ(w().fvKPSortByType, "Y");
    // A lower-case "y" is not kept for chkNoSeqNo, matching the transform table above.
    EXPECT_EQ(w().fvChkNoSeqNo, "");
    EXPECT_EQ(w().fvChkPrintOrderListAll, "Y");
    EXPECT_EQ(w().fvTMXLT, 300);
    EXPECT_EQ(w().vsp.marginLeft(), 300);
    w().fvLineWidth = 3800;
    frmTM88II::fvTicketNo = "0007";
    reg("TMXLT", "-5", "TM");
    // The -5 written above has not been read yet; once it is read after the unload it falls back
    // to 90.
    EXPECT_EQ(w().fvTMXLT, 300); // still loaded
    unloadWindow();
    EXPECT_FALSE(frmTM88II::isLoaded());
    EXPECT_EQ(w().fvTMXLT, 90);
    EXPECT_EQ(w().fvLineWidth, 3680);
    EXPECT_EQ(frmTM88II::fvTicketNo, "0007"); // outlives the window
}

// Closing the shown window queues its deletion; the deferred delete has to be sent before
// isLoaded() reports false and the next w() reads the 120.
TEST_P(TM88Window, ClosingThePreviewUnloadsTheWindow)
{
    frmTM88II *first = &w();
    first->show();
    first->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(frmTM88II::isLoaded());
    reg("TMXLT", "120", "TM");
    EXPECT_EQ(w().fvTMXLT, 120);
}

// --- printer check and pass-through -----------------------------------------------------

TEST_P(TM88Window, PrinterNamesCompareExactly)
{
    // The override lists the installed printers and the default; the check compares names exactly,
    // so case and a trailing space both fail.
    PrinterCatalog::setOverride(PrinterSet {{"TM-T88 Bar", "Office"}, "Office", {}});
    EXPECT_TRUE(w().IsPrinterInstalled("TM-T88 Bar").toBool());
    EXPECT_FALSE(w().IsPrinterInstalled("tm-t88 bar").toBool());
    EXPECT_FALSE(w().IsPrinterInstalled("TM-T88 Bar ").toBool());
    PrinterCatalog::setOverride(PrinterSet {});
    EXPECT_FALSE(w().IsPrinterInstalled("TM-T88 Bar").toBool());
    EXPECT_TRUE(prompt.messages().isEmpty());
    // std::nullopt removes the override so later tests see the real catalog.
    PrinterCatalog::setOverride(std::nullopt);
}

// A block is a two-byte count, low byte first, then the text's bytes in Big5, plus one line feed
// byte when asked. The count is of bytes: 300 gives 2C 01 (0x012C), 32767 gives FF 7F, and
// anything over 32767 is too long.
TEST(EscBlock, CountLowByteFirstThenTheBig5Bytes)
{
    const struct { QString text; bool lf; QByteArray frame; } cases[] = {
        {"", false, QByteArray("\x00\x00", 2)},
        {"", true, QByteArray("\x01\x00\x0a", 3)},
        {"中", false, QByteArray("\x02\x00\xa4\xa4", 4)},
        {"\x1b@", false, QByteArray("\x02\x00\x1b\x40", 4)},
        {"\x1b@", true, QByteArray("\x03\x00\x1b\x40\x0a", 5)},
    };
    for (const auto &c : cases) {
        const EscBlock b = escBlock(c.text, c.lf);
        EXPECT_FALSE(b.tooLong);
        EXPECT_EQ(b.frame(), c.frame) << c.text.toStdString();
    }
    EXPECT_EQ(escBlock(QString(300, 'a'), false).frame().left(2), QByteArray("\x2c\x01", 2));
    const EscBlock max = escBlock(QString(32767, 'a'), false);
    EXPECT_FALSE(max.tooLong);
    EXPECT_EQ(max.frame().left(2), QByteArray("\xff\x7f", 2));
    EXPECT_TRUE(escBlock(QString(32768, 'a'), false).tooLong);
    EXPECT_TRUE(escBlock(QString(32766, 'a'), true).tooLong == false);
    // With the line feed, 32766 characters make 32767 bytes and fit, while 32767 characters make
    // 32768 and do not.
    EXPECT_TRUE(escBlock(QString(32767, 'a'), true).tooLong); // the line feed counts
    // The limit is on bytes, not characters: 16384 characters of two bytes each overflow.
    EXPECT_TRUE(escBlock(QString(16384, QChar(0x4e2d)), false).tooLong); // 32,768 bytes of 中
}

// Blocks written between StartDoc and EndDoc go into one raw job sent to the chosen device's queue
// when EndDoc runs. A block over the limit, a block with no started document and a refused job are
// each reported with one message.
TEST_P(TM88Window, PassThroughBlocksGoIntoTheJobOfTheStartedDocument)
{
    PrinterCatalog::setOverride(PrinterSet {{"TM-T88 Bill"}, "TM-T88 Bill", {}});
    frmTM88II &f = w();
    ASSERT_TRUE(f.vsp.setDevice("TM-T88 Bill"));
    // No document is started yet, so the handle is zero.
    EXPECT_EQ(f.hDC(), 0);
    f.StartDoc();
    ASSERT_NE(f.hDC(), 0);
    f.EscText(f.hDC(), "\x1b@");
    f.EscTextLF(f.hDC(), "中");
    f.EscText(f.hDC(), "");
    f.EscText(f.hDC(), QString(32768, 'a')); // reported, not sent
    ASSERT_EQ(prompt.messages().size(), 1);
    EXPECT_TRUE(errText().contains("frmTM88II_EscText"));
    EXPECT_TRUE(f.EndDoc());
    // The queue receives the text bytes without the counts, in the order written; the empty block
    // adds nothing.
    EXPECT_EQ(raw.sentBytes(), QByteArray("\x1b@\xa4\xa4\x0a", 5));
    EXPECT_EQ(raw.events.first().queue, "TM-T88 Bill");
    // The driver saw each block with its count; the empty text is the block 0 0.
    EXPECT_EQ(raw.buffers(), (QList<QByteArray> {QByteArray("\x02\x00\x1b@", 4), QByteArray("\x03\x00\xa4\xa4\x0a", 5),
                                                  QByteArray("\x00\x00", 2)}));
    // Without a started document the block is reported, never lost silently.
    f.EscTextLF(0, "x");
    EXPECT_EQ(prompt.messages().size(), 2);
    EXPECT_TRUE(errText().contains("frmTM88II_EscTextLF"));
    // A job the queue refuses is reported.
    raw.refuse = true;
    f.StartDoc();
    f.EscText(f.hDC(), "y");
    EXPECT_FALSE(f.EndDoc());
    EXPECT_EQ(prompt.messages().size(), 3);
    // The refused job's "y" never reaches the queue, so the bytes sent are still those of the
    // first job.
    EXPECT_EQ(raw.sentBytes(), QByteArray("\x1b@\xa4\xa4\x0a", 5));
    // ... under the name of the procedure that ends it
    raw.refuse = true;
    f.StartDoc();
    // The name given to EndDoc is the one the error report carries.
    EXPECT_FALSE(f.EndDoc("frmTM88II_PrintCheckBarCode"));
    EXPECT_TRUE(errText().contains("frmTM88II_PrintCheckBarCode"));
    PrinterCatalog::setOverride(std::nullopt);
}

// --- service charge ---------------------------------------------------------------------

TEST(ServiceCharge, HalvesRoundUpInExactHundredths)
{
    // Rate in percent, base converted to hundredths, then a multiplier. An exact half rounds up:
    // 10% of 1235 is 123.5, giving 124 (247 with m 2); -12.5 gives -12 and -13.5 gives -13.
    // Working in hundredths keeps 4.95 at 0.495, just under a half, which rounds to 0, while 5
    // gives 0.5, which rounds to 1.
    const struct { double rate; double base; int m; qint64 expected; } cases[] = {
        {10, 1235, 1, 124}, {10, 1235, 2, 247}, {10, -125, 1, -12}, {10, -135, 1, -13}, {12.5, 1000, 1, 125},
        {10, 0, 1, 0},      {10, 1000, 1, 100}, {10, 4.95, 1, 0},   {10, 5, 1, 1},        {0, 1000, 2, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(serviceCharge(c.rate, toHundredths(c.base), c.m), c.expected) << c.rate << " " << c.base;
}

// Fixture writing item rows for order 9000001 and reading back its service charge.
class OrderServiceTest : public ReceiptTest {
protected:
    void item(const QString &type, double amt, const QString &servType = {}, const QString &remark = {})
    {
        gADO.gcnHQ.execute("INSERT INTO ORDERI (OPDate, OrderDate, OrderPID, OrderTime, ItemName, ItemType, Qty, Amt, "
                           "ServType, Remark) VALUES (NULL, '2026/11/30', '9000001', '10:00:00', 'x', ?, 1, ?, ?, ?)",
                           {type, amt, servType, remark});
    }
    // Returns the service charge with the order amount left in orderAmt, or the text "failed" so
    // that a failed call cannot match any expected number. Every call expects a zero third output.
    QVariant svc(const QString &tblName, int area = 1, int tbl = 5)
    {
        // -1 in every output shows whether the call actually wrote them.
        QVariant s = -1, o = -1, d = -1;
        if (!w().CalcOrderService("", "9000001", area, tbl, tblName, s, o, d).toBool())
            return "failed";
        orderAmt = o.toDouble();
        EXPECT_EQ(d.toDouble(), 0);
        return s.toDouble();
    }
    double orderAmt = 0;
};

// With CalcService off, a table name ending in "+S" charges the rate once (124 on 1235) and a
// plain name charges nothing. With it on, "+S" charges twice (247), a plain name once, table type
// DS twice and NS nothing, and the table row's type takes precedence over the name. A lower-case
// "y" still turns it on. At 12.5%, 1235 gives 154.375, which rounds to 154.
TEST_P(OrderServiceTest, TableNamesTableTypesAndTheRate)
{
    item("NT", 1000);
    item("N", 235);
    gADO.gcnHQ.execute("INSERT INTO TBLINFO (TblNo, AreaNo, TblName, TblType) VALUES (21, 1, 'Z1', 'NS'), (22, 1, 'Z2', 'DS')");
    EXPECT_EQ(svc("A3+S"), 124);
    EXPECT_EQ(orderAmt, 1235);
    EXPECT_EQ(svc("A3"), 0);
    // Settings are read at load, so the window is unloaded before a changed parameter can count.
    unloadWindow();
    param("CalcService", "y");
    EXPECT_EQ(svc("Z2"), 247);
    EXPECT_EQ(svc("Z1"), 0);
    EXPECT_EQ(svc("B1+S"), 247); // no table row: by the name
    EXPECT_EQ(svc("B1"), 124);
    unloadWindow();
    param("Servicerate", "12.5%");
    EXPECT_EQ(svc("B1"), 154); // 154.375
}

// Types IA and NI are exempt while NM is charged: 1000 + 200 + 300 + 400 = 1900 gives 190. The
// item whose service type is the take-away word and the one whose remark contains it are charged
// until TakeOutNS is Y, which leaves 1200. With area 90, or area 89 with table 0, only the NM 200
// stays charged. A negative base keeps its sign (-125 gives -12), and an order with no rows
// returns success with 0.
TEST_P(OrderServiceTest, ExemptTypesTakeAwayAndNegativeBases)
{
    param("CalcService", "Y");
    item("N", 1000);
    item("IA", 100);
    EXPECT_EQ(svc("B1"), 100); // charged on 1000 of 1100
    item("NI", 50);
    item("NM", 200);
    item("N", 300, "外帶");
    item("N", 400, "", "外帶不要辣");
    EXPECT_EQ(svc("B1"), 190);
    unloadWindow();
    param("TakeOutNS", "Y");
    EXPECT_EQ(svc("B1", 1, 5), 120); // 1000 + 200: take-away marks exempt
    EXPECT_EQ(svc("B1", 90, 5), 20);  // only NM stays charged
    EXPECT_EQ(svc("B1", 89, 0), 20);
    gADO.gcnHQ.execute("DELETE FROM ORDERI WHERE OrderPID = '9000001'");
    item("N", -125); // a return larger than the rest
    item("NI", 225);
    unloadWindow();
    param("TakeOutNS", "N");
    EXPECT_EQ(svc("B1"), -12); // base -125
    gADO.gcnHQ.execute("DELETE FROM ORDERI WHERE OrderPID = '9000001'");
    EXPECT_EQ(svc("B1"), 0); // no rows is no failure
}

// A failing query returns false, leaves all three outputs as they were passed in, and logs under
// the procedure's name.
TEST_P(OrderServiceTest, AFailureIsReportedAndLeavesTheOutValues)
{
    gADO.gcnHQ.execute("DROP TABLE ORDERI");
    QVariant s = 7, o = 8, d = 9;
    EXPECT_FALSE(w().CalcOrderService("", "9000001", 1, 5, "B1", s, o, d).toBool());
    EXPECT_EQ(s, 7);
    EXPECT_EQ(o, 8);
    EXPECT_EQ(d, 9);
    EXPECT_TRUE(errText().contains("frmTM88II_CalcOrderService"));
}

// Each test runs once on SQLite and once on PostgreSQL.
INSTANTIATE_TEST_SUITE_P(DB, TM88Window, ::testing::Values(Backend::SQLite, Backend::PG), qvtest::backendParamName);
INSTANTIATE_TEST_SUITE_P(DB, OrderServiceTest, ::testing::Values(Backend::SQLite, Backend::PG), qvtest::backendParamName);
