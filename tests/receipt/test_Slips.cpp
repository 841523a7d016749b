// The slips of the receipt window on the slip fixture: port bytes against
// golden files, page dumps against golden dumps, the statements run, and the
// ways out of each slip.
#include "ReceiptFixture.h"

#include "platform/Big5.h"
#include "platform/Clock.h"
#include "platform/PrinterCatalog.h"
#include "platform/ProgramInfo.h"
#include "receipt/EscListing.h"
#include "receipt/Slips.h"
#include "support/CardCases.h"
#include "support/PrintGolden.h"

#include <QRegularExpression>
#include <QTimer>

using namespace qv;
using qvtest::ReceiptTest;

namespace {
QString slipSql()
{
    QFile f(QStringLiteral(QV_SOURCE_DIR "/db/demo_slips.sql"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
} // namespace

class Slip : public ReceiptTest {
protected:
    void SetUp() override
    {
        ReceiptTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        gADO.gcnHQ.runScript(slipSql());
        statements.clear();
        gBase.gsToday = QStringLiteral("2026/11/30");
        Clock::setFixed(QDateTime(QDate(2026, 11, 30), QTime(18, 42, 7)));
        PrinterCatalog::setOverride(PrinterSet {{"TM Order", "TM Pack", "TM ToGo"}, "TM Order", {}});
        PrintDoc::setPrintSink([this](const PrintDoc &doc, const QString &device, int, int) {
            qvtest::expectReadable(doc);
            printed << device + QStringLiteral("\n") + doc.dump();
            return printOk;
        });
        reg("OPrinter", "TM Order");
        reg("ToGoPrinter", "TM ToGo");
        reg("PackPrinter", "TM Pack");
    }
    void TearDown() override
    {
        PrintDoc::setPrintSink({});
        PrinterCatalog::setOverride(std::nullopt);
        Clock::setFixed(QDateTime());
        ReceiptTest::TearDown();
    }
    frmTM88II &win()
    {
        frmTM88II &f = w();
        f.vsp.setMetrics(TextMetrics::fixed());
        return f;
    }
    void golden(const QString &name) { qvtest::expectBytesGolden(name, port.bytes()); }
    // Closes the window as soon as the next call shows it; shown says whether it was visible.
    void closeOnceShown(bool &shown)
    {
        QTimer::singleShot(0, [this, &shown] {
            shown = frmTM88II::isLoaded() && w().isVisible();
            if (frmTM88II::isLoaded())
                w().close();
        });
    }
    void pageGolden(const QString &name)
    {
        ASSERT_EQ(printed.size(), 1) << printed.join("\n=====\n").toStdString();
        qv::test::expectGolden(QStringLiteral("receipt"), name, printed.first());
    }
    QString listing() const { return escListing(port.bytes()); }
    QString bytesText() const { return Big5::decode(port.bytes()); }
    QStringList slipStatements() const
    {
        QStringList out;
        for (const QString &s : statements)
            if ((s.contains(QLatin1String("ORDER")) || s.contains(QLatin1String(" From Cust")))
                && !s.contains(QLatin1String("xxPARAM")))
                out << s;
        return out;
    }

    QStringList printed;
    bool printOk = true;
};

// --- take-out number slip ----------------------------------------------------------------

TEST_P(Slip, ToGoPortBothNumberRulesAndAnEmptyOrderTime)
{
    ASSERT_TRUE(win().TM_LPTtogo("外帶03", "17", "18:01:00", "LPT1").toBool());
    golden("togo_seq");
    EXPECT_TRUE(bytesText().contains("        序號: 17\r\n"));
    EXPECT_FALSE(bytesText().contains("桌號"));
    EXPECT_EQ(port.events[1].bytes, QByteArray("\x1b@"));
    EXPECT_EQ(port.events[2].kind, PortEvent::Pause);

    // "p" does not switch the rule; "P" does, and so does chkNoSeqNo.
    gShop.gvSeqNoMode = "p";
    port.clear();
    ASSERT_TRUE(win().TM_LPTtogo("外帶03", "17", "", "LPT1").toBool());
    EXPECT_TRUE(bytesText().contains("        序號: 17\r\n"));
    EXPECT_TRUE(bytesText().contains("  點單時間:\r\n"));
    gShop.gvSeqNoMode = "P";
    port.clear();
    ASSERT_TRUE(win().TM_LPTtogo("外帶03", "17", "", "LPT1").toBool());
    golden("togo_tbl_notime");
    EXPECT_TRUE(bytesText().contains("      桌號: 外帶03\r\n"));
    gShop.gvSeqNoMode.clear();
    unloadWindow();
    reg("chkNoSeqNo", "Y");
    port.clear();
    ASSERT_TRUE(win().TM_LPTtogo("外帶03", "17", "", "LPT1").toBool());
    EXPECT_TRUE(bytesText().contains("      桌號: 外帶03\r\n"));
    EXPECT_TRUE(prompt.messages().isEmpty());
}

TEST_P(Slip, PortSlipsNotReadyWriteNothingAndAFailedWriteClosesThePort)
{
    for (const char *name : {"PRN", "LPT0", "/tmp/x"}) {
        EXPECT_FALSE(win().TM_LPTtogo("A5", "2", "", name).toBool());
        EXPECT_FALSE(win().TM_LPTpack("A5", "2", "18:05:30", name).toBool());
    }
    EXPECT_TRUE(port.events.isEmpty());
    ASSERT_EQ(prompt.messages().size(), 6);
    EXPECT_EQ(prompt.messages().first().text, QStringLiteral("連接埠無法使用:PRN"));

    // A write that fails: nothing more is written, the port is closed, the error logged.
    port.failWriteAt = 3;
    EXPECT_FALSE(win().TM_LPTpack("A5", "2", "18:05:30", "LPT1").toBool());
    EXPECT_EQ(port.events.last().kind, PortEvent::Close);
    EXPECT_EQ(port.writes(), 3); // ESC @ and the first two commands
    EXPECT_TRUE(errText().contains("frmTM88II_TM_LPTpack"));
    port.clear();
    port.failWriteAt = 2;
    EXPECT_FALSE(win().TM_LPTtogo("A5", "2", "", "lpt1").toBool());
    EXPECT_EQ(port.events.last().kind, PortEvent::Close);
    EXPECT_TRUE(errText().contains("frmTM88II_TM_LPTtogo"));
    EXPECT_EQ(prompt.messages().size(), 6); // silent
}

TEST_P(Slip, ToGoPageBothRulesAndPreviewShownModally)
{
    ASSERT_TRUE(win().PrintToGo("外帶03", "17", "18:01:00", true).toBool());
    pageGolden("togo_page_seq");
    EXPECT_TRUE(printed.first().startsWith("TM ToGo\n"));
    printed.clear();
    gShop.gvSeqNoMode = "P";
    ASSERT_TRUE(win().PrintToGo("外帶03", "17", "", false).toBool());
    pageGolden("togo_page_tbl");
    EXPECT_FALSE(printed.first().contains("序號"));

    // In preview the window is shown and the call waits until it is closed.
    printed.clear();
    win().vsp.setPreview(true);
    bool shown = false;
    closeOnceShown(shown);
    ASSERT_TRUE(win().PrintToGo("外帶03", "17", "", false).toBool());
    EXPECT_TRUE(shown);
    EXPECT_TRUE(printed.isEmpty());
}

// --- seating slip --------------------------------------------------------------------------

TEST_P(Slip, SeatingSlipPrintsAndIsShownInPreview)
{
    ASSERT_TRUE(win().PrintSeatNote("A5", "2", "09:00", "V0001", "黃先生", "金卡").toBool());
    pageGolden("seat_note");
    EXPECT_TRUE(printed.first().startsWith("TM Order\n"));
    // the sequence and the order time change nothing
    const QString first = printed.takeFirst();
    ASSERT_TRUE(win().PrintSeatNote("A5", "9", "23:59", "V0001", "黃先生", "金卡").toBool());
    EXPECT_EQ(printed.takeFirst(), first);

    // A preview left on by an earlier document: the slip is shown, not printed.
    win().vsp.setPreview(true);
    bool shown = false;
    closeOnceShown(shown);
    ASSERT_TRUE(win().PrintSeatNote("A5", "2", "", "", "", "").toBool());
    EXPECT_TRUE(shown);
    EXPECT_TRUE(printed.isEmpty());
    EXPECT_TRUE(prompt.messages().isEmpty());
}

TEST_P(Slip, PageSlipsWithoutAPrinterPrintNothing)
{
    reg("OPrinter", "");
    EXPECT_FALSE(win().PrintSeatNote("A5", "2", "", "", "", "").toBool());
    ASSERT_EQ(prompt.messages().size(), 1);
    EXPECT_EQ(prompt.messages().first().text, QStringLiteral("未設定點單印表機, 無法列印"));
    // A name that is no installed queue: logged, False, nothing printed.
    reg("OPrinter", "tm order");
    reg("ToGoPrinter", "");
    reg("PackPrinter", "Gone");
    EXPECT_FALSE(win().PrintSeatNote("A5", "2", "", "", "", "").toBool());
    EXPECT_FALSE(win().PrintToGo("A5", "2", "", false).toBool());
    EXPECT_FALSE(win().PrintPack("A5", "2", "18:05:30", false).toBool());
    EXPECT_TRUE(printed.isEmpty());
    EXPECT_EQ(prompt.messages().size(), 1);
    const QString log = errText();
    EXPECT_TRUE(log.contains("frmTM88II_PrintSeatNote"));
    EXPECT_TRUE(log.contains("frmTM88II_PrintToGo"));
    EXPECT_TRUE(log.contains("frmTM88II_PrintPack"));
}

TEST_P(Slip, AFailureAfterTheDocumentStartedDiscardsIt)
{
    printOk = false;
    EXPECT_FALSE(win().PrintPack("A5", "2", "18:05:30", false).toBool());
    EXPECT_EQ(win().vsp.pageCount(), 0);
    EXPECT_FALSE(win().vsp.isDrawing());
    EXPECT_TRUE(errText().contains("frmTM88II_PrintPack"));
    EXPECT_TRUE(prompt.messages().isEmpty());
}

// --- pack slip -----------------------------------------------------------------------------

TEST_P(Slip, PackPortPlainWrapsNamesAndShowsRemarks)
{
    ASSERT_TRUE(win().TM_LPTpack("A5", "2", "18:05:30", "LPT1").toBool());
    golden("pack_port_plain");
    const QString t = bytesText();
    // 10 characters: the first 8 on the item line, the last 2 on the next
    EXPECT_TRUE(t.contains(QStringLiteral("老饕私房紅燒獅子   1\r\n頭鍋\r\n"))) << listing().toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral(" >少辣\r\n")));
    EXPECT_TRUE(t.contains(QStringLiteral(" (加辣)")));
    EXPECT_TRUE(t.contains(QStringLiteral(" -套餐飲料-大")));
    EXPECT_TRUE(t.contains(QStringLiteral("26/11/30  <共 5份>\r\n")));
    EXPECT_FALSE(t.contains(QStringLiteral("宮保雞丁"))); // seated, not take-out
    EXPECT_FALSE(t.contains(QStringLiteral("小計")));
    const QStringList expected = {
        " SELECT * From ORDERH Where OrderPID = 'A5-2'   AND OPDate Is Null",
        " SELECT * From ORDERI Where OrderPID = 'A5-2'   AND OPDate Is Null   AND OrderTime = '18:05:30'   AND "
        "ServType in ( '外帶', '外賣', '外送')    ORDER BY ListNO",
    };
    EXPECT_EQ(slipStatements().join("\n").toStdString(), expected.join("\n").toStdString());
    // an emoji as the eighth character stays whole on the item line (one '?'), the rest goes on
    port.clear();
    gADO.gcnHQ.execute(QStringLiteral("UPDATE ORDERI SET ItemName = '老饕私房紅燒獅🔥頭鍋' WHERE OrderPID = 'A5-2' "
                                      "AND ItemName = '老饕私房紅燒獅子頭鍋'"));
    ASSERT_TRUE(win().TM_LPTpack("A5", "2", "18:05:30", "LPT1").toBool());
    EXPECT_TRUE(bytesText().contains(QStringLiteral("老饕私房紅燒獅?    1\r\n頭鍋\r\n"))) << listing().toStdString();
}

TEST_P(Slip, PackPortDepartmentSumsAndTheRoundedSubtotal)
{
    param("PackSumKPTYPE", "Y");
    reg("chkPrintOrderTotal", "Y");
    gShop.gvAmtRoundMode = "2";
    ASSERT_TRUE(win().TM_LPTpack("A5", "2", "18:05:30", "LPT1").toBool());
    if (GetParam() == qvtest::Backend::SQLite) // the departments come in the database's order
        golden("pack_port_depts");
    const QString t = bytesText();
    EXPECT_TRUE(t.contains(QStringLiteral("  湯麵區 : 3份\r\n")));
    EXPECT_TRUE(t.contains(QStringLiteral("  熱炒區 : 1份\r\n")));
    EXPECT_TRUE(t.contains(QStringLiteral("  B9部門 : 1份\r\n")));
    EXPECT_TRUE(t.contains(QStringLiteral("2026/11/30\r\n")));
    EXPECT_FALSE(t.contains(QStringLiteral("<共")));
    EXPECT_TRUE(t.contains(QStringLiteral("         小計:746元\r\n")));
    EXPECT_TRUE(slipStatements().contains(
        " SELECT RefKPTYPE, sum(Qty) as SumQty  From ORDERI Where OrderPID = 'A5-2'   AND OPDate Is Null   AND "
        "OrderTime = '18:05:30'   AND ItemType <> 'A1'    AND ItemType <> 'AN'    AND ItemType <> 'T1'    AND ItemType "
        "<> 'TN'    AND ServType in ( '外帶', '外賣', '外送')   Group By RefKPTYPE "));
    // Any other round mode cuts.
    port.clear();
    gShop.gvAmtRoundMode.clear();
    ASSERT_TRUE(win().TM_LPTpack("A5", "2", "18:05:30", "LPT1").toBool());
    EXPECT_TRUE(bytesText().contains(QStringLiteral("         小計:745元\r\n")));
}

TEST_P(Slip, PackPortDeliveryFormWithAndWithoutACustomer)
{
    param("PrintPackAddr", "y");
    param("PrintPackRemark1", "請核對品項");
    ASSERT_TRUE(win().TM_LPTpack("外送01", "3", "", "LPT1").toBool());
    golden("pack_port_delivery");
    // in double width: an address past the line goes on under its caption
    EXPECT_TRUE(bytesText().contains(QStringLiteral(
        "客戶：林小姐\r\n電話：C0002\r\n地址：台北市信義區忠\r\n      孝東路五段8號 \r\n備註：大樓管理室代收\r\n")));
    EXPECT_TRUE(bytesText().contains(QStringLiteral("  [C0002]\r\n")));
    EXPECT_TRUE(bytesText().contains(QStringLiteral(" 請核對品項\r\n")));
    EXPECT_TRUE(slipStatements().contains(
        "Select CUSTNO, CUSTNAME, Tel1 , BillAddr1 , BillAddr2, Remark1 From Cust  Where CustNo = 'C0002'"));
    port.clear();
    ASSERT_TRUE(win().TM_LPTpack("外送02", "1", "", "LPT1").toBool());
    golden("pack_port_delivery_form");
    EXPECT_TRUE(bytesText().contains(QStringLiteral("客戶：\r\n電話：\r\n地址： _______ 路/街\r\n               號\r\n               樓\r\n備註：\r\n")));
    // By name in area 95, the mobile standing in for an empty Tel1.
    port.clear();
    ASSERT_TRUE(win().TM_LPTpack("王小明", "1", "", "LPT1").toBool());
    EXPECT_TRUE(bytesText().contains(QStringLiteral("客戶：王小明\r\n電話：0911-000-111\r\n")));
    EXPECT_TRUE(bytesText().contains(QStringLiteral("  [2026/11/30 18:35]\r\n")));
}

// The port pack slip in double width holds 21 columns: generated remarks and
// a customer's name, address and remark stay inside them, each printed whole.
TEST_P(Slip, PackPortTypedTextStaysInsideTheDoubleWidthLine)
{
    param("PrintPackAddr", "y");
    std::mt19937 rng(7);
    for (int n = 0; n < 10; ++n) {
        const QString typed = qvtest::typedRemark(rng, n * 20);
        SCOPED_TRACE(typed.toStdString());
        gADO.gcnHQ.execute("UPDATE ORDERI SET Remark = ?", {typed});
        gADO.gcnHQ.execute("UPDATE Cust SET BillAddr1 = ?, Remark1 = ? WHERE CustNo = 'C0002'", {typed, typed});
        port.clear();
        ASSERT_TRUE(win().TM_LPTpack("外送01", "3", "", "LPT1").toBool());
        const QStringList lines = qvtest::printedLines(port.bytes());
        const QString all = qvtest::withoutBlanks(lines.join(QString()));
        // the remark as it prints (masked, so without what draws nothing), the address as typed
        const QString printed = qvtest::withoutBlanks(Big5::decode(Big5::encode(Big5::withoutInvisible(typed))));
        const QString addressPrinted = qvtest::withoutBlanks(Big5::decode(Big5::encode(typed)));
        for (const QString &l : lines)
            if (l.startsWith(QStringLiteral(" >")) || l.startsWith(QStringLiteral("地址："))
                || l.startsWith(QStringLiteral("備註：")) || (l.startsWith(QStringLiteral("      ")) && l.size() > 6 && l[6] != u' '))
                EXPECT_LE(Big5::byteLength(l), 21) << l.toStdString();
        if (!typed.isEmpty()) {
            EXPECT_TRUE(all.contains(QStringLiteral("地址：") + addressPrinted)) << all.toStdString();
            EXPECT_TRUE(all.contains(QStringLiteral("備註：") + printed)) << all.toStdString();
        }
    }
}

// 外帶 is taken out of an item's remark on the pack slips: the cards on its
// two sides are masked first, so they never run together into one long
// figure printed whole.
// The row remark prints without 外帶, masked whole as it prints: cards on both
// sides of the mark each masked, and a card typed around it one card.
TEST_P(Slip, PackSlipsMaskTheCardsBeforeTheTakeOutMarkIsTakenOut)
{
    const struct {
        QString remark, card, four;
    } cases[] = {
        {QStringLiteral("4147169610531781外帶4147169610531781"), QStringLiteral("4147169610531781"), QStringLiteral("1781")},
        {QStringLiteral("4988-1234-5670-01外帶27"), QStringLiteral("4988123456700127"), QStringLiteral("0127")},
        {QStringLiteral("6212 3456 7890 1234 5外帶67"), QStringLiteral("6212345678901234567"), QStringLiteral("4567")},
    };
    QString remark = QStringLiteral("少辣外帶");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.remark.toStdString());
        gADO.gcnHQ.execute("UPDATE ORDERI SET Remark = ? WHERE OrderPID = 'A5-2' AND Remark = ?", {c.remark, remark});
        remark = c.remark;
        port.clear();
        printed.clear();
        ASSERT_TRUE(win().TM_LPTpack("A5", "2", "18:05:30", "LPT1").toBool());
        const QString slip = qvtest::printedLines(port.bytes()).join(u'\n');
        EXPECT_FALSE(qvtest::showsFiveCardDigits(slip, c.card)) << slip.toStdString();
        EXPECT_TRUE(QString(slip).remove(u'\n').remove(u' ').contains(QStringLiteral("XXXX-XXXX-XXXX-") + c.four))
            << slip.toStdString(); // the remark wraps
        EXPECT_FALSE(slip.contains(QStringLiteral("外帶"))) << slip.toStdString();
        ASSERT_TRUE(win().PrintPack("A5", "2", "18:05:30", true).toBool());
        QStringList texts; // the page's printed texts, without the positions around them
        static const QRegularExpression quoted(QStringLiteral("\"([^\"]*)\""));
        for (auto m = quoted.globalMatch(printed.last()); m.hasNext();)
            texts << m.next().captured(1);
        EXPECT_FALSE(qvtest::showsFiveCardDigits(texts.join(u'\n'), c.card)) << printed.last().toStdString();
    }
}

TEST_P(Slip, PackSlipsWithoutAHeadOrItems)
{
    EXPECT_FALSE(win().TM_LPTpack("Z9", "1", "", "LPT1").toBool());
    ASSERT_EQ(prompt.messages().size(), 1);
    EXPECT_EQ(prompt.messages().first().text, QStringLiteral("無法讀取點單資料Z9-1"));
    EXPECT_EQ(port.writes(), 0);
    EXPECT_FALSE(win().TM_LPTpack("B9", "1", "", "LPT1").toBool());
    EXPECT_FALSE(win().PrintPack("B9", "1", "", false).toBool());
    EXPECT_FALSE(win().PrintPack("Z9", "1", "", false).toBool());
    EXPECT_EQ(port.writes(), 0);
    EXPECT_TRUE(printed.isEmpty());
    EXPECT_EQ(prompt.messages().size(), 2);
}

TEST_P(Slip, PackPagePlainGroupedDeliveryAndBell)
{
    reg("chkPrintOrderTotal", "Y");
    ASSERT_TRUE(win().PrintPack("A5", "2", "18:05:30", true).toBool()); // preview only for QV0001
    pageGolden("pack_page_plain");
    EXPECT_TRUE(printed.first().startsWith("TM Pack\n"));
    EXPECT_TRUE(printed.first().contains("control"));
    EXPECT_TRUE(slipStatements().startsWith(
        " SELECT * From ORDERH Where OPDate Is Null   AND OrderPID = 'A5-2'"));

    printed.clear();
    statements.clear();
    unloadWindow();
    param("KPSortByType", "y");
    reg("chkNoBell", "Y");
    ASSERT_TRUE(win().PrintPack("A5", "2", "", false).toBool());
    pageGolden("pack_page_grouped");
    EXPECT_FALSE(printed.first().contains("control"));
    EXPECT_TRUE(slipStatements().contains(
        "Select i.StoreID, i.TypeNo, mi.ItemNo, i.ItemName , i.ItemType ,  i.Price , i.PriceCap, i.ServType, "
        "i.RefKPType  , i.OrderUserID , i.Remark , Sum(Qty) as Qty , sum(Amt) as Amt  From ORDERI i Left Join MenuItem "
        "mi    On i.TypeNo = mi.TypeNo and i.Itemname = mi.ItemName  WHERE i.OrderPID = 'A5-2'   AND i.OPDate Is Null   "
        "AND ServType in ( '外帶', '外賣', '外送')  Group by i.StoreID, i.TypeNO, mi.ItemNo, i.ItemName , i.ItemType , "
        "i.Price , i.PriceCap, i.ServType, i.RefKPType, i.OrderUserID  , i.Remark Order By i.StoreID, i.TypeNO, "
        "mi.ItemNo, i.ItemName , i.ItemType , i.Price , i.PriceCap, i.ServType, i.RefKPType, i.OrderUserID  , "
        "i.Remark"));

    printed.clear();
    param("PrintPackAddr", "y");
    ASSERT_TRUE(win().PrintPack("外送01", "3", "18:11:00", false).toBool());
    pageGolden("pack_page_delivery");
    EXPECT_TRUE(printed.first().contains(QStringLiteral("地址：台北市信義區忠孝東路五段8號 ")));
}

TEST(SlipRules, TableInPlaceOfTheSequence)
{
    // The number rule: the table in place of the sequence.
    TM88Settings s;
    resetShopOptions();
    EXPECT_FALSE(slipTableInsteadOfSeq(s));
    s.fvChkNoSeqNo = "Y";
    EXPECT_TRUE(slipTableInsteadOfSeq(s));
    s.fvChkNoSeqNo = "y";
    EXPECT_FALSE(slipTableInsteadOfSeq(s));
    gShop.gvSeqNoMode = "P";
    EXPECT_TRUE(slipTableInsteadOfSeq(s));
    gShop.gvSeqNoMode = "C";
    EXPECT_FALSE(slipTableInsteadOfSeq(s));
    resetShopOptions();
}

// Names of characters that print as several bytes each (joined emoji, flags,
// keycaps, skin tones, variation selectors): the item line holds what fits its
// 16 bytes beside the quantity, the lines below the rest inside the double-width
// line; each character prints once and in order.
TEST(SlipRules, PackPortNamesPrintEveryCharacterOnce)
{
    std::mt19937 rng(67);
    QStringList names = {QStringLiteral("招牌紅燒👨‍👩‍👧加麵-大")};
    for (int n = 0; n < 240; ++n)
        names << qvtest::joinedName(rng, 1 + n % 30);
    Clock::setFixed(QDateTime(QDate(2026, 11, 30), QTime(18, 42, 7)));
    const QString rule(42, u'-');
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        PackSlip d;
        d.lines.append(PackSlipLine {name, QString(), 3});
        PortSink k;
        packSlipBytes(k, TM88Settings {}, d, QStringLiteral("A5"), QStringLiteral("2"), QStringLiteral("18:05:30"),
                      false, false);
        const QStringList lines = qvtest::printedLines(k.bytes());
        const qsizetype first = lines.indexOf(rule), last = lines.lastIndexOf(rule);
        ASSERT_TRUE(first >= 0 && last > first + 1);
        QStringList item = lines.mid(first + 1, last - first - 1);
        const QByteArray head = Big5::encode(item[0]);
        EXPECT_TRUE(head.endsWith("   3")) << item[0].toStdString();
        EXPECT_LE(head.size(), 20);
        item[0] = Big5::decode(head.chopped(4));
        for (const QString &l : item)
            EXPECT_LE(Big5::byteLength(l), kTicketWideColumns) << l.toStdString();
        EXPECT_EQ(qvtest::withoutBlanks(item.join(QString())), Big5::decode(Big5::encode(name)));
    }
    Clock::setFixed(QDateTime());
}

INSTANTIATE_TEST_SUITE_P(DB, Slip, ::testing::Values(qvtest::Backend::SQLite, qvtest::Backend::PG), qvtest::backendParamName);
