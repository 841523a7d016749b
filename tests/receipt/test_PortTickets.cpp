// Order and kitchen tickets on a port, on the open-order fixture: bytes against
// golden files, numbering, the statements run, and every way out of a ticket.
#include "ReceiptFixture.h"

#include "platform/Big5.h"
#include "receipt/EscListing.h"
#include "receipt/PortTickets.h"
#include "support/CardCases.h"

using namespace qv;
using qvtest::Backend;
using qvtest::ReceiptTest;

namespace {
const char *kPid = "1130011";
const char *kBatch = "20:56:21";
} // namespace

class PortTicket : public ReceiptTest {
protected:
    void golden(const QString &name) { qvtest::expectBytesGolden(name, port.bytes()); }
    QString listing() const { return escListing(port.bytes()); }
    int aplogRows(const QString &action)
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM xxAPLOG WHERE ActionID = '%1'").arg(action)).toInt();
    }
    QString logText() const { return Big5::decode(dir->readBytes(QStringLiteral("QV71SQ.LOG"))); }
};

// --- order ticket --------------------------------------------------------------------------

TEST_P(PortTicket, OrderPlainDrawsOneNumberAndStartsWithThePause)
{
    ASSERT_TRUE(w().TM_LPTorder(kPid, kBatch, "LPT1").toBool());
    golden("order_plain");
    EXPECT_EQ(frmTM88II::fvTicketNo, "0001");
    EXPECT_EQ(nextNo("O", "A"), "2");
    ASSERT_GE(port.events.size(), 5);
    EXPECT_EQ(port.events[0].kind, PortEvent::Open);
    EXPECT_EQ(port.events[0].device, dir->file("lpt1.prn"));
    EXPECT_EQ(port.events[1].bytes, QByteArray("\x1b@"));
    EXPECT_EQ(port.events[2].kind, PortEvent::Pause);
    EXPECT_EQ(port.events[2].ms, 500);
    EXPECT_EQ(port.events[3].bytes, QByteArray("\x1b\x61\x00", 3));
    EXPECT_EQ(port.events.last().kind, PortEvent::Close);
    EXPECT_TRUE(prompt.messages().isEmpty());
}

TEST_P(PortTicket, OrderSortedFoldsAddOnsUnderTheirOwnSummedLine)
{
    reg("ChkOrderSort", "Y");
    ASSERT_TRUE(w().TM_LPTorder(kPid, kBatch, "LPT1").toBool());
    golden("order_sorted");
    const QString l = listing();
    EXPECT_TRUE(l.contains(" 排骨飯  x 2")) << l.toStdString();
    EXPECT_TRUE(l.contains("  -> 少飯加蛋(15)"));
    EXPECT_TRUE(l.contains(" -可樂-大  x 1"));
    EXPECT_TRUE(l.contains("  -> 辣椒x2(10)"));
    // the add-ons took the whole summed set part: it is not printed again with 0
    EXPECT_FALSE(l.contains(" -可樂-大  x 0"));
    const QStringList expected = {
        " SELECT * From ORDERH Where OrderPID = '1130011'   AND OPDate Is Null",
        " SELECT * From ORDERI Where OrderPID = '1130011'   AND OPDate Is Null   AND Right(itemname, 2) <> '..'    AND "
        "OrderTime = '20:56:21'   ORDER BY ListNO",
        "SELECT i.OrderUserID, i.OrderTime, i.TypeNo    , i.ItemType, i.ItemName    , i.PriceCap, i.ServType, i.Price, "
        "i.Remark    , Sum(i.Qty) as Qty, Sum(i.Amt) as Amt  FROM ORDERI  i  Where OrderPID = '1130011'   AND OPDate Is "
        "Null   AND Right(itemname, 2) <> '..'    AND i.ItemType <> 'A1'    AND i.ItemType <> 'T1'    AND OrderTime = "
        "'20:56:21' GROUP BY i.OrderUserID, i.OrderTime, i.TypeNo    , i.ItemType, i.ItemName   , i.PriceCap, "
        "i.ServType, i.Price, i.Remark  ORDER BY i.OrderUserID, i.OrderTime, i.TypeNo , i.ItemName, i.PriceCap, "
        "i.Remark ",
        "Select * From xxCode Where CodeType = 'OrderRemark' Order By Code",
    };
    QStringList got = orderStatements();
    for (QString &s : got)
        s.replace("FROM ORDERI i ", "FROM ORDERI  i ");
    EXPECT_EQ(got.join("\n").toStdString(), expected.join("\n").toStdString());
}

TEST_P(PortTicket, ListAllSeparatorAndTheFixedTenPerCentBlock)
{
    reg("chkPrintOrderListAll", "Y");
    reg("chkPrintOrderTotal", "Y");
    reg("chkPrintOrderSVC", "Y");
    ASSERT_TRUE(w().TM_LPTorder(kPid, kBatch, "LPT1").toBool());
    golden("order_listall_svc10");
    EXPECT_EQ(listing().count(QString(37, u'~')), 1);
}

// The joined tables' names are added to a "桌數:" remark after it is masked:
// a table named with figures is never read with a card typed before it.
// The remark is masked whole as read, and the joined tables' names are added
// after it, each masked on its own: whatever the remark ends with, the names
// print as they are and the remark as it is masked alone.
TEST_P(PortTicket, JoinedTablesAreNamedAfterTheRemarkIsMasked)
{
    for (const auto &[remark, table] : qvtest::remarksBeforeJoinedTables()) {
        SCOPED_TRACE(remark.toStdString() + " + " + table.toStdString());
        gADO.gcnHQ.execute("UPDATE ORDERH SET Remark = ? WHERE OrderPID = '1130013'", {remark});
        gADO.gcnHQ.execute("UPDATE ORDERH SET TblName = ? WHERE OrderPID = '1130016'", {table});
        port.clear();
        ASSERT_TRUE(w().TM_LPTorder("1130013", "19:00:00", "LPT1").toBool());
        // the line may wrap before the name
        const auto compact = [](QString t) { return t.remove(u' ').remove(QStringLiteral("↵\n")); };
        EXPECT_TRUE(compact(listing()).contains(compact(MaskCardText(remark) + QStringLiteral(" /") + table)))
            << listing().toStdString();
    }
}

TEST_P(PortTicket, AmountBlocksTotalOnlyAndWithTheServiceCharge)
{
    reg("chkPrintOrderTotal", "Y");
    ASSERT_TRUE(w().TM_LPTorder("1130013", "19:00:00", "LPT1").toBool());
    golden("order_total");
    EXPECT_TRUE(listing().contains("       小計:1,235元")) << listing().toStdString();
    EXPECT_TRUE(listing().contains("    桌數:2 /B2"));
    port.clear();
    reg("chkPrintOrderSVC", "Y");
    ASSERT_TRUE(w().TM_LPTorder("1130013", "19:00:00", "LPT1").toBool());
    golden("order_svc");
    EXPECT_TRUE(listing().contains("  服務費: 124元 "));
    // A charge that cannot be worked out is no charge of 0: the ticket ends
    // after the printer's set-up, said once.
    port.clear();
    gADO.gcnHQ.execute("DROP TABLE TBLINFO");
    unloadWindow();
    param("CalcService", "Y");
    const int before = int(prompt.messages().size());
    EXPECT_FALSE(w().TM_LPTorder("1130013", "19:00:00", "LPT1").toBool());
    EXPECT_EQ(port.bytes(), QByteArray("\x1b@")) << listing().toStdString();
    EXPECT_EQ(prompt.messages().size(), before + 1);
    EXPECT_TRUE(errText().contains("frmTM88II_CalcOrderService"));
}

TEST_P(PortTicket, TakeAwayReprintAndShortNumbersWithACopy)
{
    param("PrintTakeOutNo", "Y");
    ASSERT_TRUE(w().TM_LPTorder("1130012", "12:10:00", "LPT1").toBool());
    golden("order_takeaway");
    EXPECT_TRUE(listing().contains("點單* 外帶01 - 7"));
    EXPECT_TRUE(listing().contains("      號碼: 7"));
    port.clear();
    ASSERT_TRUE(w().TM_LPTorder(kPid, "", "LPT1").toBool());
    golden("order_reprint");
    EXPECT_EQ(frmTM88II::fvTicketNo, "補印明細");
    EXPECT_TRUE(listing().contains("[補印]點單> A3 - 2"));
    EXPECT_EQ(nextNo("O", "A"), "2"); // only the take-away ticket drew one
    port.clear();
    gShop.gvTicketTblMode = "Y";
    gADO.gcnHQ.execute("UPDATE xxNO SET NoNext = 1234 WHERE NoCode = 'O' AND NoBy = 'A'");
    ASSERT_TRUE(w().TM_LPTorder("1130013", "19:00:00", "LPT1").toBool());
    golden("order_shortno");
    EXPECT_EQ(frmTM88II::fvTicketNo, "ON34");
    port.clear();
    ASSERT_TRUE(w().TM_LPTorder("1130013", "19:00:00", "LPT1", "Y").toBool());
    golden("order_copy");
    EXPECT_TRUE(listing().contains("點單> B1+S ON34"));
    EXPECT_EQ(nextNo("O", "A"), "1235"); // the copy drew none
    // an order date marks a reprint too, without the title mark
    port.clear();
    ASSERT_TRUE(w().TM_LPTorder("1130013", "19:00:00", "LPT1", "", "2026/11/30").toBool());
    EXPECT_EQ(frmTM88II::fvTicketNo, "補印明細");
    EXPECT_TRUE(listing().contains("點單> B1+S 補印明細"));
    EXPECT_EQ(nextNo("O", "A"), "1235");
}

TEST_P(PortTicket, AFailedDrawIsAuditedAndPrintsZero)
{
    gADO.gcnHQ.execute(isPg() ? "DROP TABLE xxNO CASCADE" : "DROP TABLE xxNO");
    ASSERT_TRUE(w().TM_LPTorder(kPid, kBatch, "LPT1").toBool());
    EXPECT_EQ(frmTM88II::fvTicketNo, "0000");
    EXPECT_GE(aplogRows("GetNextXXNo"), 1);
    EXPECT_EQ(scalar("SELECT LogMsg FROM xxAPLOG WHERE ActionID = 'GetNextXXNo'"), "點單自動跳號錯誤:A");
}

TEST_P(PortTicket, WaysOutOfAnOrderTicket)
{
    // refused port names and ports that do not answer: message, nothing opened
    for (const QString name : {"PRN", "LPT1.txt", "/tmp/x", "LPT2"}) {
        prompt.clear();
        EXPECT_FALSE(w().TM_LPTorder(kPid, kBatch, name).toBool());
        ASSERT_EQ(prompt.messages().size(), 1);
        EXPECT_EQ(prompt.messages()[0].text, "連接埠無法使用:" + name);
    }
    EXPECT_TRUE(port.events.isEmpty());
    // no open order: critical message, the port opened and closed, nothing written
    prompt.clear();
    EXPECT_FALSE(w().TM_LPTorder("1120001", kBatch, "LPT1").toBool());
    ASSERT_EQ(prompt.messages().size(), 1);
    EXPECT_EQ(prompt.messages()[0].text, "無法讀取點單資料");
    EXPECT_EQ(prompt.messages()[0].style & 0x70, vbCritical);
    EXPECT_EQ(port.writes(), 0);
    EXPECT_EQ(port.events.last().kind, PortEvent::Close);
    // no items in the batch: nothing written, no message
    prompt.clear();
    EXPECT_FALSE(w().TM_LPTorder(kPid, "23:59:59", "LPT1").toBool());
    EXPECT_TRUE(prompt.messages().isEmpty());
    EXPECT_EQ(port.writes(), 0);
    // a port that cannot be opened: logged silently
    port.failOpen = true;
    EXPECT_FALSE(w().TM_LPTorder(kPid, kBatch, "LPT1").toBool());
    EXPECT_TRUE(prompt.messages().isEmpty());
    EXPECT_TRUE(errText().contains("frmTM88II_TM_LPTorder"));
    // a write that fails mid-ticket: nothing after it, False
    port.clear();
    port.failWriteAt = 5;
    EXPECT_FALSE(w().TM_LPTorder(kPid, kBatch, "LPT1").toBool());
    EXPECT_EQ(port.writes(), 5);
    EXPECT_EQ(port.events.last().kind, PortEvent::Close);
}

TEST_P(PortTicket, AStatementThatFailsAfterTheOpeningWritesNoHalfTicket)
{
    gADO.gcnHQ.execute(isPg() ? "DROP TABLE xxCODE CASCADE" : "DROP TABLE xxCODE"); // the ticket's last statement
    EXPECT_FALSE(w().TM_LPTorder(kPid, kBatch, "LPT1").toBool());
    EXPECT_EQ(port.bytes(), QByteArray("\x1b@")); // the opening only
    EXPECT_TRUE(errText().contains("frmTM88II_TM_LPTorder"));
}

TEST_P(PortTicket, ACharacterWithoutBig5PrintsAQuestionMarkAndIsLogged)
{
    gADO.gcnHQ.execute("UPDATE ORDERI SET ItemName = '牛肉麵😀' WHERE OrderPID = '1130011' AND ListNo = 1");
    ASSERT_TRUE(w().TM_LPTorder(kPid, "", "LPT1").toBool());
    EXPECT_TRUE(listing().contains(" 牛肉麵?  x 1"));
    EXPECT_TRUE(logText().contains("U+1F600"));
}

// --- kitchen tickets ------------------------------------------------------------------------------

TEST_P(PortTicket, KitchenListTicketDrawsTheStationNumber)
{
    ASSERT_TRUE(w().TM_LPTKPort(kPid, kBatch, "K1", "LPT1", "Y", "N").toBool());
    golden("kitchen_list");
    EXPECT_EQ(frmTM88II::KPortSlipNo.toLongLong(), 1);
    EXPECT_EQ(frmTM88II::fvTicketNo, "K1出菜單-0001");
    EXPECT_EQ(frmTM88II::fvOrderTimeHM, "20:56");
    EXPECT_EQ(nextNo("K1", "A"), "2");
}

TEST_P(PortTicket, KitchenItemTicketsReturnsAndLongTexts)
{
    ASSERT_TRUE(w().TM_LPTKPort(kPid, kBatch, "K2", "LPT1", "N", "Y").toBool());
    golden("kitchen_items");
    const QString l = listing();
    EXPECT_TRUE(l.contains("[退] 排骨飯 -1份!")) << l.toStdString();
    EXPECT_TRUE(l.contains("老饕私房紅燒獅子頭燉白菜砂鍋配米飯及例湯\u21b5\n一份 x1\u21b5"));
    EXPECT_EQ(w().elaMsg->caption(), "項次[17/2]:老饕私房紅燒獅子頭燉白菜砂鍋配米飯及例湯一份");
    // beyond 40 characters nothing is lost: more lines of 20
    port.clear();
    gADO.gcnHQ.execute("UPDATE ORDERI SET ItemName = ? WHERE OrderPID = '1130011' AND ListNo = 17",
                       {QString(45, u'麵')});
    ASSERT_TRUE(w().TM_LPTKPort(kPid, kBatch, "K2", "LPT1", "N", "Y").toBool());
    EXPECT_TRUE(listing().contains(QString(5, u'麵') + " x1\u21b5"));
    // an emoji as the twentieth character stays whole on its line, printed once as '?'
    port.clear();
    gADO.gcnHQ.execute("UPDATE ORDERI SET ItemName = ? WHERE OrderPID = '1130011' AND ListNo = 17",
                       {QString(19, u'麵') + QStringLiteral("🔥麵麵")});
    ASSERT_TRUE(w().TM_LPTKPort(kPid, kBatch, "K2", "LPT1", "N", "Y").toBool());
    EXPECT_TRUE(listing().contains(QString(19, u'麵') + "? \u21b5\n麵麵 x1\u21b5")) << listing().toStdString();
}

// Names of characters that print as several bytes each (joined emoji, flags,
// keycaps, skin tones, variation selectors) on the item ticket: every item line
// inside the 40 double-size columns, the name printed once, whole and in order.
TEST_P(PortTicket, KitchenItemTicketPrintsEveryCharacterOfAJoinedName)
{
    std::mt19937 rng(67);
    const QString rule(42, u'-');
    for (int n = 0; n < 16; ++n) {
        const QString name = qvtest::joinedName(rng, 8 + n * 4);
        SCOPED_TRACE(name.toStdString());
        gADO.gcnHQ.execute("UPDATE ORDERI SET ItemName = ? WHERE OrderPID = '1130011' AND ListNo = 17", {name});
        port.clear();
        ASSERT_TRUE(w().TM_LPTKPort(kPid, kBatch, "K2", "LPT1", "N", "Y").toBool());
        const QStringList lines = qvtest::printedLines(port.bytes());
        bool items = false; // the item lines of a ticket stand between its two rules
        for (const QString &l : lines) {
            if (l == rule)
                items = !items;
            else
                EXPECT_LE(Big5::byteLength(l), items ? 40 : 42) << l.toStdString();
        }
        EXPECT_TRUE(qvtest::withoutBlanks(lines.join(QString()))
                        .contains(qvtest::withoutBlanks(Big5::decode(Big5::encode(name + QStringLiteral(" x1"))))))
            << listing().toStdString();
    }
}

// Cards typed every way into the order's and its items' remarks: neither the
// order ticket nor a kitchen ticket prints more of one than its last four digits.
TEST_P(PortTicket, CardsInOrderAndItemRemarksNeverPrintWhole)
{
    const QList<qvtest::WrittenCard> all = qvtest::writtenCards();
    for (qsizetype i = 0; i < all.size(); i += 211) {
        const qvtest::WrittenCard &c = all[i];
        SCOPED_TRACE(c.text.toStdString());
        gADO.gcnHQ.execute("UPDATE ORDERI SET Remark = ? WHERE OrderPID = '1130011'", {c.text});
        gADO.gcnHQ.execute("UPDATE ORDERH SET Remark = ? WHERE OrderPID = '1130011'", {c.text});
        for (int form = 0; form < 3; ++form) {
            port.clear();
            const QVariant ok = form == 0 ? w().TM_LPTorder(kPid, kBatch, "LPT1")
                                : form == 1 ? w().TM_LPTKPort(kPid, kBatch, "K1", "LPT1", "Y", "N")
                                            : w().TM_LPTKPort(kPid, kBatch, "K2", "LPT1", "N", "Y");
            ASSERT_TRUE(ok.toBool()) << form;
            const QString text = Big5::decode(port.bytes());
            EXPECT_FALSE(qvtest::showsCardDigits(text, c.digits)) << form << " " << listing().toStdString();
            if (c.before.size() <= 4) // a longer text before it may wrap the mask to the next line
                EXPECT_TRUE(text.contains(QStringLiteral("XXXX-XXXX-XXXX-") + c.lastFour())) << form << " " << listing().toStdString();
        }
    }
}

TEST_P(PortTicket, KitchenReprintNothingForTheStationAndAFailedDraw)
{
    ASSERT_TRUE(w().TM_LPTKPort("1130014", "18:00:00", "K1", "LPT1", "Y", "N").toBool());
    golden("kitchen_reprint");
    EXPECT_EQ(frmTM88II::fvTicketNo, "K1補印單-15");
    EXPECT_EQ(frmTM88II::KPortSlipNo.toDouble(), 15);
    EXPECT_EQ(nextNo("K1", "A"), "<none>");
    // no item for the station: the opening only, True, nothing drawn
    port.clear();
    ASSERT_TRUE(w().TM_LPTKPort(kPid, kBatch, "K9", "LPT1", "Y", "Y").toBool());
    EXPECT_EQ(port.bytes(), QByteArray("\x1b@\x1b\x61\x00", 5));
    // neither ticket asked for: a number is still drawn
    port.clear();
    ASSERT_TRUE(w().TM_LPTKPort(kPid, kBatch, "K1", "LPT1", "y", "N").toBool());
    EXPECT_EQ(port.bytes(), QByteArray("\x1b@\x1b\x61\x00", 5));
    EXPECT_EQ(frmTM88II::KPortSlipNo.toLongLong(), 1);
    gADO.gcnHQ.execute(isPg() ? "DROP TABLE xxNO CASCADE" : "DROP TABLE xxNO");
    ASSERT_TRUE(w().TM_LPTKPort(kPid, kBatch, "K1", "LPT1", "Y", "N").toBool());
    EXPECT_EQ(frmTM88II::fvTicketNo, "K1出菜單-0000");
    EXPECT_EQ(frmTM88II::KPortSlipNo.toLongLong(), 0);
    EXPECT_TRUE(logText().contains("編號程序錯誤-KPort:K1/NoBy:A"));
    EXPECT_FALSE(w().TM_LPTKPort(kPid, kBatch, "K1", "PRN", "Y", "N").toBool());
    EXPECT_EQ(prompt.messages().last().text, "連接埠無法使用:PRN");
}

// --- pass list ------------------------------------------------------------------------------------

TEST_P(PortTicket, PassListOfABatchWithItsSubtotal)
{
    reg("chkPrintOrderTotal", "Y");
    ASSERT_TRUE(w().TM_LptKLIST(kPid, kBatch, "LPT1").toBool());
    golden("klist_batch");
    EXPECT_TRUE(listing().contains("  <共計13項> "));
}

// Generated remarks on every item of the batch (Chinese, Latin, figures, joined
// emoji, 0 to 200 bytes) on every port ticket: each line inside the ticket's
// width (the order ticket's 39 columns, the kitchen printer's 42, 40 at double
// size), every remark printed whole and in order.
TEST_P(PortTicket, RemarksStayInsideEveryTicketsWidth)
{
    struct Ticket {
        const char *name;
        int width;
        std::function<QVariant()> print;
    };
    const std::vector<Ticket> tickets = {
        {"order ticket", 39, [] { return w().TM_LPTorder(kPid, kBatch, "LPT1"); }},
        {"kitchen list K1", 42, [] { return w().TM_LPTKPort(kPid, kBatch, "K1", "LPT1", "Y", "N"); }},
        {"kitchen items K2", 42, [] { return w().TM_LPTKPort(kPid, kBatch, "K2", "LPT1", "N", "Y"); }},
        {"pass list", 42, [] { return w().TM_LptKLIST(kPid, kBatch, "LPT1"); }},
    };
    std::mt19937 rng(64);
    for (int n = 0; n < 12; ++n) {
        const QString remark = qvtest::typedRemark(rng, n * 17);
        gADO.gcnHQ.execute("UPDATE ORDERI SET Remark = ? WHERE OrderPID = ?", {remark, QString::fromLatin1(kPid)});
        for (const Ticket &t : tickets) {
            SCOPED_TRACE(std::string(t.name) + ": " + remark.toStdString());
            port.clear();
            ASSERT_TRUE(t.print().toBool());
            const QStringList lines = qvtest::printedLines(port.bytes());
            for (const QString &l : lines)
                EXPECT_LE(Big5::byteLength(l), t.width) << l.toStdString();
            if (!remark.isEmpty())
                EXPECT_TRUE(qvtest::withoutBlanks(lines.join(QString()))
                                .contains(qvtest::withoutBlanks(Big5::decode(Big5::encode(Big5::withoutInvisible(remark))))));
        }
    }
}

TEST_P(PortTicket, PassListOfTheWholeOrderWithATimeMark)
{
    gShop.gvPrintTimeMark = "Y";
    ASSERT_TRUE(w().TM_LptKLIST("1130014", "", "LPT1").toBool());
    golden("klist_all_timemark");
    EXPECT_TRUE(listing().contains("13054\u21b5")); // the bill time, then the last digit of the order
    port.clear();
    ASSERT_TRUE(w().TM_LptKLIST(kPid, kBatch, "LPT1").toBool());
    EXPECT_TRUE(listing().contains("20561\u21b5"));
    EXPECT_FALSE(w().TM_LptKLIST(kPid, "23:59:59", "LPT1").toBool());
    EXPECT_FALSE(w().TM_LptKLIST(kPid, kBatch, "COM").toBool());
    gADO.gcnHQ.execute("DROP TABLE ORDERI");
    prompt.clear();
    EXPECT_FALSE(w().TM_LptKLIST(kPid, kBatch, "LPT1").toBool());
    EXPECT_EQ(prompt.messages().size(), 1); // reported in a message box
    EXPECT_TRUE(errText().contains("frmTM88II_TM_LptKLIST"));
}

INSTANTIATE_TEST_SUITE_P(DB, PortTicket, ::testing::Values(Backend::SQLite, Backend::PG), qvtest::backendParamName);
