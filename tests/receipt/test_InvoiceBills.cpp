// The invoice bills of the receipt window (the invoice bill, its mode-"S" form
// and the bar-code form) on the bill fixture (db/demo_bills.sql), on SQLite and
// PostgreSQL: page dumps against golden dumps per bill shape, the statements,
// the ways out and the preview; and their pure pieces without a database.
#include "ReceiptFixture.h"

#include "platform/Clock.h"
#include "platform/PrinterCatalog.h"
#include "receipt/bill/BillSql.h"
#include "receipt/bill/BillTotals.h"
#include "receipt/bill/InvoiceBill.h"
#include "support/PrintGolden.h"
#include "support/QStringPrinter.h"

#include <QCoreApplication>
#include <QImage>
#include <QTimer>

using namespace qv;
using qvtest::ReceiptTest;

// --- pure pieces ----------------------------------------------------------------------------------

TEST(InvoiceBillPieces, BillNumberText)
{
    // A fixed clock makes the unsettled cases repeatable: with no settle time the text takes hour
    // and minute from this value, so 15:10:07 and the bill number's last character "1" give
    // "15101".
    const QDateTime now(QDate(2026, 11, 30), QTime(15, 10, 7));
    // One case per row: the bill number, the three switches, the settle time (empty means
    // unsettled) and the text expected back.
    struct Case {
        const char *checkNo;
        bool trim, timeMark, noCheckNo;
        const char *billTime, *text;
    } cases[] = {
        {"261130-9001", true, false, false, "", "9001"},        // "-" at character 7 is dropped
        {"261130P19001", true, false, false, "", "9001"},       // "P" and the next character are dropped
        {"2611309002", true, false, false, "", "9002"},         // from character 7
        {"261130-9001", true, true, false, "14:35:20", "14351"}, // time mark: settle time and last character
        {"261130-9001", true, true, true, "", "15101"},         // no bill number wins, now when unsettled
        {"261130-9001", true, false, true, "14:35:20", "14351"},
        {"261130-9001", false, true, false, "14:35:20", "261130-9001"}, // the whole number, no time mark
        {"261130-9001", false, false, true, "14:35:20", "14351"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.checkNo);
        // The expected texts trace the precedence: the no-number switch or the time mark (with
        // trimming on) gives hour, minute and the last character, for example "14:35:20" and
        // "…9001" give "14351"; otherwise trimming keeps the tail from character 7 on.
        EXPECT_EQ(invoiceCheckNoText(c.checkNo, c.trim, c.timeMark, c.noCheckNo, c.billTime, now),
                  QString::fromUtf8(c.text));
    }
}

TEST(InvoiceBillPieces, CaptionTableNameDiscountAndBarcode)
{
    // Builds a stub for the description look-up: it writes the given text into the out parameter
    // and reports success only when that text is not empty.
    const auto dscp = [](const QString &d) {
        return [d](QString &out) {
            out = d;
            return !d.isEmpty();
        };
    };
    // An empty pay type gives "(結帳)" when the third argument is 0 and "(現收)" when it is 10; pay
    // type "9" gives "(複式)" whatever the look-up returns.
    EXPECT_EQ(payCaption(kPayCapPage, "", 0, 0, dscp("")), QStringLiteral("(結帳)"));
    EXPECT_EQ(payCaption(kPayCapPage, "", 10, 0, dscp("")), QStringLiteral("(現收)"));
    EXPECT_EQ(payCaption(kPayCapPage, "9", 10, 0, dscp("")), QStringLiteral("(複式)"));
    // Pay type "1" with a described card and a non-zero fourth argument yields the card-plus-cash
    // caption; the card types "A/B" are appended only when the last flag is true.
    const QString card = payCaption(kPayCapPage, "1", 10, 5, dscp(QStringLiteral("信用卡")));
    EXPECT_EQ(captionWithCardTypes(card, "A/B", true), QStringLiteral("(信用卡+現金)A/B"));
    EXPECT_EQ(captionWithCardTypes(card, "A/B", false), QStringLiteral("(信用卡+現金)"));
    // cardTails is "/" after two invoices and "//4321" after three, so each further invoice adds a
    // separator and only an upper-case "C/N:" remark contributes its digits.
    InvoiceLists inv;
    inv.add("AB1", "V", "");
    inv.add("AB2", "J", "c/n:1234"); // another letter case is no card tail
    EXPECT_EQ(inv.cardTails, "/");
    inv.add("AB3", "M", "C/N:4321");
    EXPECT_EQ(inv.cardTails, "//4321");

    // Pairs of input and expected short name: the name is cut at its first "-", so "外帶01-1-2"
    // keeps "外帶01", while a name that starts with "-" and an empty name come back unchanged.
    const QStringList names[] = {{"A12-3", "A12"}, {"A12", "A12"}, {"-3", "-3"}, {"", ""}, {"外帶01-1-2", "外帶01"}};
    for (const QStringList &n : names)
        EXPECT_EQ(shortTableName(n[0]), n[1]) << n[0].toStdString();

    // "VIP" is wrapped as "折扣(VIP)" and "員工九折" as "(員工九折)"; an empty text or the flag set to true
    // falls back to the bare "折扣:".
    EXPECT_EQ(discountCaption("VIP", false), QStringLiteral("折扣(VIP)"));
    EXPECT_EQ(discountCaption("員工九折", false), QStringLiteral("(員工九折)"));
    EXPECT_EQ(discountCaption("", false), QStringLiteral("折扣:"));
    EXPECT_EQ(discountCaption("VIP", true), QStringLiteral("折扣:"));

    // The amount is zero-padded to three digits, so 5 becomes "005"; at 1000 no bar-code data is
    // returned.
    EXPECT_EQ(amountBarcodeData(999), QString("999"));
    EXPECT_EQ(amountBarcodeData(5), QString("005"));
    EXPECT_EQ(amountBarcodeData(0), QString("000"));
    EXPECT_EQ(amountBarcodeData(1000), std::nullopt);
}

TEST(InvoiceBillPieces, PaymentBreakdownByCashTest)
{
    // Captions for the four non-cash pay slots, index-aligned with the amount arrays below.
    const QString caps[4] = {QStringLiteral("信用卡"), QStringLiteral("禮券"), QStringLiteral("簽帳"),
                             QStringLiteral("儲值")};
    // Amount sets for the slots: all zero, only the second at 500, and the first and fourth
    // filled.
    const double none[4] = {0, 0, 0, 0}, two[4] = {0, 500, 0, 0}, last[4] = {100, 0, 0, 200};
    struct Case {
        const char *payType;
        double cash;
        const double *pay;
        bool positive, due;
        const char *line;
    } cases[] = {
        {"X", 1000, two, true, true, "(現金:1,000 禮券:500 )"},
        {"X", 0, none, true, true, "()"},
        {"1", 0, none, true, false, ""},
        {"1", 300, none, true, true, "(現金:300 )"},
        {"1", -300, none, true, false, ""},            // the invoice bill lists only cash above 0
        {"1", -300, none, false, true, "(現金:-300 )"}, // its mode-"S" form any cash but 0
        {"X", -20, last, true, true, "(信用卡:100 儲值:200)"},
        {"", 500, none, false, false, ""},
    };
    // paymentLineDue decides whether a line is printed at all; the line text is compared only for
    // due cases, because a case that is not due has no meaningful text.
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.payType) + " " + std::to_string(c.cash));
        // Traced expectations: pay type "X" is always due, even with nothing to list ("()"); pay
        // type "1" is due only when the cash passes the cash test, which in positive mode needs
        // cash above 0; an empty pay type is never due.
        EXPECT_EQ(paymentLineDue(c.payType, c.cash, c.positive), c.due);
        if (c.due)
            EXPECT_EQ(paymentLine(c.cash, c.pay, caps, c.positive), QString::fromUtf8(c.line));
    }
}

namespace {

// Builds one order-item row whose columns default to type number "1" and kitchen type "K1"; each
// "key=value" extra replaces or adds a column, and everything after the first "=" becomes the
// value.
DbRow row(const QString &order, const QString &name, const QString &type, double price, double qty, double amt,
          const QStringList &extra = {})
{
    DbRow r {{"orderpid", order},           {"itemname", name},           {"itemtype", type},
             {"pricecap", ""},              {"price", QString::number(price)}, {"qty", QString::number(qty)},
             {"amt", QString::number(amt)}, {"typeno", "1"},              {"servtype", ""},
             {"refkptype", "K1"},           {"remark", ""}};
    for (const QString &e : extra)
        r.insert(e.section('=', 0, 0), e.section('=', 1));
    return r;
}

// Reduces a walk to comparable text: item lines become "text|qty|amt", order markers become
// "marker <order>", and lines of any other kind are dropped.
QStringList shown(const WalkResult &w)
{
    QStringList out;
    for (const BillLine &l : w.lines)
        if (l.kind == BillLine::Item)
            out << QStringLiteral("%1|%2|%3").arg(l.text).arg(l.qty).arg(l.amt);
        else if (l.kind == BillLine::Marker)
            out << QStringLiteral("marker %1").arg(l.orderPID);
    return out;
}

} // namespace

TEST(InvoiceBillPieces, ItemRulesAAndB)
{
    // One set menu (S1) with two components (S2), a "^" component (S3), an add-on (A1) and a plain
    // item in order T1; T2 has only a zero-quantity item.
    const QList<DbRow> rows = {
        row("T1", "套餐", "S1", 0, 2, 0),
        row("T1", "湯*30", "S2", 0, 1, 0),
        row("T1", "麵包", "S2", 0, 1, 0),
        row("T1", "^飲料", "S3", 10, 1, 10),
        row("T1", "加蛋", "A1", 0, 1, 0),
        row("T1", "咖啡", "N", 80, 1, 80),
        row("T2", "紅茶", "N", 30, 0, 0), // quantity 0: only its order's marker
    };
    // Only the set menu has a menu price, 150, so the mode-"S" form under "Y" shows it as 2 × 150
    // = 300 on the head line.
    WalkLookups look;
    look.menuPrice = [](const QString &name, double) { return name == QStringLiteral("套餐") ? 150.0 : 0.0; };
    struct Case {
        const InvoiceBillVariant *v;
        const char *skip;
        QStringList lines;
        double count;
    } cases[] = {
        {&invoiceBillINV(), "N", {"套餐|2|0", " -湯*30|1|0", " -麵包|1|0", " -^飲料|1|10", " (加蛋) |1|0", "咖啡|1|80", "marker T2"}, 0},
        {&invoiceBillINV(), "Y", {"套餐|2|0", " -^飲料|1|10", "咖啡|1|80", "marker T2"}, 0},
        {&invoiceBillINV_S(), "Y", {"套餐|2|300", "咖啡|1|80", "marker T2"}, 1},
        {&invoiceBillINV_S(), "S", {"套餐|2|0", "湯|1|30", "咖啡|1|80", "marker T2"}, 2},
        {&invoiceBillINV_S(), "F", {"套餐|2|0", " -湯*30|1|0", " -麵包|1|0", " -^飲料|1|10", " (加蛋) |1|0", "咖啡|1|80", "marker T2"}, 4},
        {&invoiceBillNF(), "Y", {"套餐|2|0", " -^飲料|1|10", "咖啡|1|80", "marker T2"}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.v->name.toStdString() + " " + c.skip);
        TM88Settings s;
        s.fvPrintCheckSkip = c.skip;
        // A fresh settings object per case keeps one case's skip mode out of the next; the policy
        // is built for order "T1", yet the walk still ends on T2, whose only sign is its marker.
        const WalkResult w = walkItems(rows, invoiceBillPolicy(*c.v, s, "T1"), look, "T1");
        EXPECT_EQ(shown(w), c.lines);
        EXPECT_EQ(w.sums.itemCount, c.count);
        // The zero-quantity order still counts as the last one seen, so the last order comes from
        // every row and not only from printed ones.
        EXPECT_EQ(w.lastOrder, "T2");
    }
}

TEST(InvoiceBillPieces, DeductionSumsPerVariant)
{
    // A deduction kind, another kind with an empty RefKPType, an expense and an advance collection.
    const QList<DbRow> rows = {
        row("T1", "會員折抵", "IA", -100, 1, -100, {"remark=生日"}),
        row("T1", "折價券", "N", -50, 1, -50, {"refkptype="}),
        row("T1", "支出", "IA", -30, 1, -30),
        row("T1", "禮券500", "N", 500, 1, 500, {"refkptype=NI"}),
    };
    QStringList asked;
    WalkLookups look;
    // The remark look-up returns two rows of -60 each, so when rows are summed the invoice bill's
    // deduction becomes -60 + -60 = -120 and the remarks are joined as "[甲乙]".
    look.remarkRows = [&](const QString &, const QString &name, double) {
        asked << name;
        return QList<QPair<QString, double>> {{QStringLiteral("甲"), -60}, {QStringLiteral("乙"), -60}};
    };
    struct Case {
        const InvoiceBillVariant *v;
        bool summed;
        const char *cust, *noDetail;
        double deduct;
        QStringList lines;
    } cases[] = {
        // single rows: the row's own amount and remark
        {&invoiceBillINV(), false, "", "", -100, {"會員折抵[生日]|1|-100", "折價券|1|-50", "支出|1|-30", "禮券500|1|500"}},
        {&invoiceBillINV_S(), false, "", "", -150, {"會員折抵[生日]|1|-100", "折價券|1|-50", "支出|1|-30", "禮券500|1|500"}},
        // summed: the invoice bill adds the remark rows' amounts, its mode-"S" form the row's own
        {&invoiceBillINV(), true, "", "", -120, {"會員折抵[甲乙]|1|-100", "折價券[甲乙]|1|-50", "支出[甲乙]|1|-30", "禮券500|1|500"}},
        {&invoiceBillINV_S(), true, "", "", -150, {"會員折抵[甲乙]|1|-100", "折價券[甲乙]|1|-50", "支出[甲乙]|1|-30", "禮券500|1|500"}},
        {&invoiceBillINV_S(), true, "", "Y", -150, {"支出[甲乙]|1|-30", "禮券500|1|500"}},
        {&invoiceBillNF(), true, "7J40", "", -120, {"禮券500|1|500"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.v->name.toStdString() + (c.summed ? " summed " : " ") + c.cust + c.noDetail);
        // The shop options are process-wide, so they are reset before each case and again after
        // the loop, so that later tests do not inherit a summed or 7J40 setup.
        resetShopOptions();
        gShop.gvSumOrderItems = c.summed ? "Y" : "";
        gShop.gvCustVariant = c.cust;
        TM88Settings s;
        s.fvPrintCheckSkip = "N";
        s.fvChkNoDeductDetail = c.noDetail;
        const WalkResult w = walkItems(rows, invoiceBillPolicy(*c.v, s, "T1"), look, "T1");
        EXPECT_EQ(w.sums.deduct, c.deduct);
        EXPECT_EQ(w.sums.coupon, 500);
        EXPECT_EQ(shown(w), c.lines);
    }
    resetShopOptions();
}

// --- the bills on the fixture ---------------------------------------------------------------------

class InvoiceBill : public qvtest::PageBillTest {
protected:
    void SetUp() override
    {
        PageBillTest::SetUp();
        // Nothing more is set when the base setup skipped (for example, no backend) or failed.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The business date matches the bill dates of the fixture rows; the invoice slots in the
        // shared variant table are filled before any call, so the dispatcher can reach them.
        gBase.gsToday = QStringLiteral("2026/11/30");
        frmTM88II::fillInvoiceBillSlots(frmTM88II::billVariants);
    }
    // The window's settings and the shop options of one case, from scratch.
    void setUpCase(const QString &name, const QStringList &params, const QStringList &registry,
                   const std::function<void()> &shop)
    {
        // Unloading first makes the next call load a fresh window; the parameter table is emptied
        // and each case gets its own registry file, so no setting survives from an earlier case.
        unloadWindow();
        gADO.gcnHQ.execute(QStringLiteral("DELETE FROM xxPARAM"));
        UserSettings::setFilePath(dir->file(QStringLiteral("registry-%1.ini").arg(name)));
        resetShopOptions();
        gShop.gsTailText = QStringLiteral("歡迎再度光臨");
        for (const QString &p : params)
            param(p.section('=', 0, 0), p.section('=', 1));
        for (const QString &r : registry) {
            const QString key = r.section('=', 0, 0);
            // Registry entries written as "WS/key" go to the WS section with the prefix stripped;
            // all others go to the default section.
            if (key.startsWith(QLatin1String("WS/")))
                reg(key.mid(3), r.section('=', 1), QStringLiteral("WS"));
            else
                reg(key, r.section('=', 1));
        }
        // The shop hook runs last, so it overrides the defaults set just above.
        if (shop)
            shop();
        // Output and statement logs are cleared so each case sees only its own bill.
        printed.clear();
        statements.clear();
    }
};

// One golden-dump case: which call to make, the bill number, the settings, a shop hook, the change
// and reprint values passed through, and whether the logo file is set.
struct InvCase {
    const char *golden;
    char variant; // 'I' invoice bill, 'S' its mode-"S" form, 'N' the bar-code form
    const char *checkNo;
    QStringList params, registry;
    std::function<void()> shop;
    QVariant change, reprint;
    bool logo = false;
};

TEST_P(InvoiceBill, BillShapesMatchTheirGoldenDumps)
{
    const InvCase cases[] = {
        // settled, two live invoices with a card tail, single rows, square logo, every head line
        {"bill_inv_settled", 'I', "261130-9001",
         {"PrintCheckLogo=Y", "PrintCheckCustName=Y", "InvHead0=統一編號 12345678", "InvHead1=abc food co.",
          "InvHead3=台北市信義區", "PrintCheckChange=Y", "PrintCheckEnterTime=Y", "SlipRemark1=請保留收據",
          "SlipRemark3=謝謝"},
         {"chkCheckInvNo=Y", "chkPrintVIPName=Y", "chkCheckPrintRemark=Y", "WS/chkCountItem=Y"},
         [] {
             gShop.gsVCardSystem = "V1";
             gShop.gvUseCardType = "Y";
         },
         QStringLiteral("找零: 150元"), QStringLiteral("(補印)"), true},
        // summed rows with remark look-ups, complimentary rows, sales total, balance rows
        {"bill_inv_summed", 'I', "261130-9001", {"PrintCheckSkip=Y", "SlipRemark3=謝謝"},
         {"chkCheckPrintRemark=Y", "chkPrintSalesTotal=Y", "chkNoSeqNo=Y"},
         [] {
             gShop.gvSumOrderItems = "Y";
             gShop.gvDeductCap = QStringLiteral("儲值扣抵:");
             gShop.gvVCardType = "4";
             gShop.gsVCardSystem = "V1";
             gShop.gvHideVCardLog = "Y";
         },
         {}, {}},
        {"bill_inv_7j40", 'I', "261130-9001", {"PrintCheckNoTblName=Y"}, {"WS/chkCountItem=Y"},
         [] {
             gShop.gvSumOrderItems = "Y";
             gShop.gvCustVariant = "7J40";
             gShop.gsStoreName = QStringLiteral("青楓坊");
         },
         {}, {}},
        // unsettled, set menus under the "Y" mode, the time in place of the number
        {"bill_inv_open", 'I', "2611309002", {"PrintCheckSkip=Y", "PrintCheckNoCheckNo=Y"}, {}, {}, {}, {}},
        // two orders, summed, wide logo, invoice heading by setting, member block and points
        {"bill_invs_summed", 'S', "261130-9001",
         {"PrintCheckLogo=L", "PrintCheckInvHead=Y", "InvHead0=統一編號 12345678", "InvHead2=abc food co.",
          "PrintCheckEnterTime=Y", "SlipRemark2=請保留收據"},
         {"chkCheckInvNo=Y", "chkCheckPrintRemark=Y", "WS/chkCountItem=Y"},
         [] {
             gShop.gvSumOrderItems = "Y";
             gShop.gvVCardType = "R";
             gShop.gvPointRate = "1";
             gShop.gsVCardSystem = "V1";
         },
         {}, QStringLiteral("(補印)"), true},
        // single rows of two orders: the merged-order row, hidden deductions
        {"bill_invs_settled", 'S', "261130-9001", {"PrintCheckSkip=S"}, {"chkNoDeductDetail=y", "WS/chkCountItem=Y"},
         {}, {}, {}},
        {"bill_invs_open", 'S', "2611309002", {"PrintCheckSkip=S", "PrintCheckNoTime=Y"}, {"WS/chkCountItem=Y"}, {},
         {}, {}},
        // the bar-code form under KORU: square logo, heading, the amount's bar code
        {"bill_nf_koru", 'N', "2611309002", {"PrintCheckLogo=Y"}, {"chkPrintVIPName=Y"},
         [] { gShop.gvCustVariant = "KORU"; }, {}, {}, true},
        // several pay types, a points log, no bar code from 1000 on
        {"bill_nf_paytypes", 'N', "261130-9004", {"PrintCheckLogo=L", "SlipRemark2=請保留收據"}, {},
         [] {
             gShop.gvSumOrderItems = "Y";
             gShop.gsVCardSystem = "V1";
         },
         {}, {}, true},
    };
    // A plain 40×20 image is written once as the logo; each case points the logo setting at it or
    // clears it.
    const QString logo = dir->file(QStringLiteral("logo.png"));
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::darkBlue);
    ASSERT_TRUE(picture.save(logo));
    for (const InvCase &c : cases) {
        SCOPED_TRACE(c.golden);
        gBase.gsPrintCheckLogo = c.logo ? logo : QString();
        setUpCase(QString::fromLatin1(c.golden), c.params, c.registry, c.shop);
        QVariant ok;
        // The bar-code form takes no preview argument, so it is called with one argument fewer.
        if (c.variant == 'I')
            ok = win().PrintCheckS1INV(kPrinter, c.checkNo, false, c.change, c.reprint);
        else if (c.variant == 'S')
            ok = win().PrintCheckS1INV_S(kPrinter, c.checkNo, false, c.change, c.reprint);
        else
            ok = win().PrintCheckS1_NF(kPrinter, c.checkNo, c.change, c.reprint);
        // Every shape must print exactly one page that opens with the "TM Bill" header before it
        // is compared with its stored dump under "receipt".
        ASSERT_TRUE(ok.toBool());
        ASSERT_EQ(printed.size(), 1);
        EXPECT_TRUE(printed.first().startsWith(QStringLiteral("TM Bill\n")));
        qv::test::expectGolden(QStringLiteral("receipt"), QString::fromLatin1(c.golden), printed.first());
    }
    // No case may raise a prompt, so a message box anywhere counts as a failure.
    EXPECT_TRUE(prompt.messages().isEmpty());
}

TEST_P(InvoiceBill, DispatcherHandsTheBillToItsVariant)
{
    // Under "Y" the dispatcher prints the invoice bill with the trimmed number ("單號:9002"); under
    // "S" it prints the mode-"S" form with the whole number.
    for (const char *mode : {"Y", "S"}) {
        setUpCase(QStringLiteral("dispatch"), {QStringLiteral("PrintCheckINV=") + mode}, {}, {});
        ASSERT_TRUE(win().PrintCheckS1(kPrinter, "2611309002", false).toBool());
        ASSERT_EQ(printed.size(), 1);
        // the mode-"S" form names the whole bill number
        EXPECT_EQ(printed.first().contains(QStringLiteral("帳單號:2611309002")), QLatin1String(mode) == "S");
        EXPECT_EQ(printed.first().contains(QStringLiteral("單號:9002")), QLatin1String(mode) == "Y");
    }
    // under KORU the invoice setting does not choose
    setUpCase(QStringLiteral("dispatch"), {QStringLiteral("PrintCheckINV=Y")}, {}, [] { gShop.gvCustVariant = "KORU"; });
    // The stub returns True without printing, so an empty output shows that the KORU call went to
    // this slot and not to an invoice form.
    frmTM88II::billVariants.PrintCheckVSPDC = [](const BillCall &) { return QVariant(true); };
    EXPECT_TRUE(win().PrintCheckS1(kPrinter, "2611309002", false).toBool());
    EXPECT_TRUE(printed.isEmpty());
}

TEST_P(InvoiceBill, WorkVariablesAndTheMendedTableName)
{
    // No setUpCase here: the fixture's default settings apply, and fvBill is one shared work area
    // that each call overwrites, so the reference sees every later call's values.
    ASSERT_TRUE(win().PrintCheckS1INV_S(kPrinter, "261130-9001", false).toBool());
    BillWork &b = frmTM88II::fvBill;
    EXPECT_EQ(b.fvTblName, "A12-04"); // the last order listed
    EXPECT_EQ(b.fvCheckAmt, 0);       // the mode-"S" form keeps the amount for the call only
    EXPECT_EQ(b.fvPayCap, QStringLiteral("(信用卡+現金)"));
    ASSERT_TRUE(win().PrintCheckS1INV(kPrinter, "261130-9001", false).toBool());
    EXPECT_EQ(b.fvCheckAmt, 1850);
    ASSERT_TRUE(win().PrintCheckS1_NF(kPrinter, "2611309002").toBool());
    EXPECT_EQ(b.fvCheckAmt, 470);
    EXPECT_EQ(b.fvTblName, "B07-2");

    // A bill with neither item rows nor order heads names no table, not the previous bill's.
    gADO.gcnHQ.execute(
        "INSERT INTO OCHECK (CheckDate, CheckNo, BillTime, CustTotal, OrderAmt, CheckAmt, CashAmt, PayType, "
        "VIPNo, CustNo, ServID, UserID, Remark, DelMark) VALUES ('2026/11/30', '261130-9009', NULL, 1, 0, 0, 0, "
        "'', '', '', 'S01', 'U01', '', '')");
    printed.clear();
    // The parameter is set before unloading, so the reloaded window reads it on the next call.
    param("PrintCheckCustName", "N");
    unloadWindow();
    ASSERT_TRUE(win().PrintCheckS1INV(kPrinter, "261130-9009", false).toBool());
    EXPECT_EQ(b.fvTblName, "");
    ASSERT_EQ(printed.size(), 1);
    // The table line still prints with an empty name, and "B07" from the bar-code bill just before
    // does not leak in.
    EXPECT_TRUE(printed.first().contains(QStringLiteral("\"桌名:\"")));
    EXPECT_FALSE(printed.first().contains(QStringLiteral("B07")));
}

TEST_P(InvoiceBill, StatementsInOrder)
{
    setUpCase(QStringLiteral("sql"), {}, {"chkCheckInvNo=Y", "chkCheckPrintRemark=Y", "chkPrintVIPName=Y"},
              [] { gShop.gvSumOrderItems = "Y"; });
    ASSERT_TRUE(win().PrintCheckS1INV(kPrinter, "261130-9001", false).toBool());
    const QString n = "261130-9001";
    using namespace billsql;
    // The statements this bill issued, in order; the first six have fixed positions: bill row,
    // code table, live invoices, summed items, customer, first remark look-up.
    const QStringList got = billStatements();
    ASSERT_GE(got.size(), 6);
    EXPECT_EQ(got[0], "SELECT * From OCHECK WHERE CheckNo = '261130-9001' ORDER BY CheckNo");
    EXPECT_TRUE(got[1].contains("xxCODE"));
    EXPECT_EQ(got[2], "Select * From INVOICE  WHERE CheckNo = '261130-9001'   AND DelMark = ''  ORDER BY InvNo");
    EXPECT_EQ(got[3], itemsSummed(n, false));
    EXPECT_EQ(got[4], "Select CustNo, CustName, TBonusAMt, Tel1, BillAddr1, BillAddr2  From Cust Where CustNo = 'V9001'");
    // a remark look-up for every summed row: deductions and, with remarks on, the others
    EXPECT_EQ(got[5], "Select Remark, Amt  From ORDERI WHERE RefCheckNo = '261130-9001'   AND OrderPID = 'A12-03'"
                      "   AND ItemName = '牛肉麵'   AND Price = 180 order by OrderTime");
    EXPECT_TRUE(got.contains(itemRemarks(n, "A12-03", "支出", -50, false)));
    EXPECT_TRUE(got.contains("SELECT SUM(QTY) AS SUMQTY   From ORDERI WHERE RefCheckNo = '261130-9001'"
                             "   AND REFKPTYPE <> 'DO'    AND REFKPTYPE <> 'NI' "));
    EXPECT_TRUE(got.contains("SELECT i.OrderPID    , i.ItemName   , PriceType, PriceCap, i.ServType, i.Price "
                             "   , Sum(Qty) as Qty, Sum(Amt) as Amt  FROM ORDERI i  WHERE i.RefCheckNo = '261130-9001'"
                             "   AND (i.Price <> 0 AND i.Amt = 0 )  GROUP BY i.OrderPID   , i.ItemName"
                             "   , PriceType, PriceCap, i.ServType, i.Price "
                             " ORDER BY i.OrderPID, i.ItemName, PriceType, PriceCap, i.ServType"));
    // No statement of the invoice bill filters on a positive quantity.
    EXPECT_FALSE(got.join('\n').contains("Qty > 0"));

    // the mode-"S" form: only rows of a positive quantity lend remarks, the member with points
    setUpCase(QStringLiteral("sql"), {}, {"chkCheckPrintRemark=Y"}, [] { gShop.gvSumOrderItems = "Y"; });
    ASSERT_TRUE(win().PrintCheckS1INV_S(kPrinter, "261130-9001", false).toBool());
    const QStringList s = billStatements();
    // The mode-"S" form loads the member head with points, and adds "Qty > 0" to remark look-ups
    // of ordinary rows but not to those of deductions.
    EXPECT_TRUE(s.contains(memberHead("V9001")));
    EXPECT_TRUE(s.contains("Select Remark, Amt  From ORDERI WHERE RefCheckNo = '261130-9001'   AND OrderPID = 'A12-03'"
                           "   AND ItemName = '牛肉麵'   AND Price = 180   AND Qty > 0  order by OrderTime"));
    EXPECT_TRUE(s.contains(itemRemarks(n, "A12-03", "支出", -50, false))); // deductions: every row
    // It issues neither the quantity total nor the complimentary-rows query.
    EXPECT_FALSE(s.join('\n').contains("SUMQTY"));
    EXPECT_FALSE(s.join('\n').contains("   AND (i.Price <> 0 AND i.Amt = 0 ) "));
}

TEST_P(InvoiceBill, CardLinesPerKind)
{
    struct Case {
        const char *why;
        char variant;
        const char *sql;
        QStringList lines, absent;
    } cases[] = {
        {"balance kind", 'I', "", {" 會員卡號: V9001", " 本期餘額: 900", " 上期餘額: 600"}, {"本次抵扣300"}},
        {"balance kind with its second item", 'S', "", {" 上期餘額: 600", "本次抵扣300"}, {}},
        {"point kind with its second item first", 'S',
         "UPDATE vcardlog SET TxnType = '加點', TxnPoint = 20, Remark = 'PTS:70,生日加倍' WHERE CardNo = 'V9001'",
         {" 會員卡號: V9001", "生日加倍", " 本期點數: 70", " 上期點數: 50"}, {}},
        {"another kind", 'N', "UPDATE vcardlog SET TxnType = '補卡' WHERE CardNo = 'V9001'",
         {" 交易備註: PTS:70,生日加倍"}, {"本期"}},
        {"no transaction", 'I', "DELETE FROM vcardlog", {"VIP: V9001"}, {"VIP: V9001/"}},
        {"no transaction, with the table", 'S', "", {"VIP: V9001/A12-04"}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        setUpCase(QStringLiteral("card"), {}, {}, [] { gShop.gsVCardSystem = "V1"; });
        // The statements change the fixture's card log for good: setUpCase does not restore it, so
        // the 補卡 case still carries the remark from the case before, and the last case runs with
        // the rows deleted.
        if (*c.sql)
            gADO.gcnHQ.execute(QString::fromUtf8(c.sql));
        const QVariant ok = c.variant == 'I'   ? win().PrintCheckS1INV(kPrinter, "261130-9001", false)
                            : c.variant == 'S' ? win().PrintCheckS1INV_S(kPrinter, "261130-9001", false)
                                               : win().PrintCheckS1_NF(kPrinter, "261130-9001");
        ASSERT_TRUE(ok.toBool());
        ASSERT_EQ(printed.size(), 1);
        // Lines are matched with their quotes, so each must be a whole text item of the dump, not
        // part of one.
        for (const QString &l : c.lines)
            EXPECT_TRUE(printed.first().contains(u'"' + l + u'"')) << l.toStdString();
        for (const QString &l : c.absent)
            EXPECT_FALSE(printed.first().contains(l)) << l.toStdString();
    }
    // the hide option keeps the lines off the invoice bill only
    setUpCase(QStringLiteral("card"), {}, {}, [] {
        gShop.gsVCardSystem = "V1";
        gShop.gvHideVCardLog = "Y";
    });
    // With the hide option set, the invoice bill drops the VIP line, while the mode-"S" form
    // printed next still shows it with the table.
    ASSERT_TRUE(win().PrintCheckS1INV(kPrinter, "261130-9001", false).toBool());
    ASSERT_TRUE(win().PrintCheckS1INV_S(kPrinter, "261130-9001", false).toBool());
    ASSERT_EQ(printed.size(), 2);
    EXPECT_FALSE(printed[0].contains(QStringLiteral("\"VIP: V9001")));
    EXPECT_TRUE(printed[1].contains(QStringLiteral("\"VIP: V9001/A12-04\"")));
}

TEST_P(InvoiceBill, WaysOut)
{
    // a missing printer: the message, nothing read
    EXPECT_FALSE(win().PrintCheckS1INV("tm bill", "261130-9001", false).toBool());
    ASSERT_EQ(prompt.messages().size(), 1);
    EXPECT_EQ(prompt.messages().first().text, QStringLiteral("沒有安裝印表機:tm bill"));
    EXPECT_TRUE(billStatements().isEmpty());
    EXPECT_FALSE(win().PrintCheckS1_NF("tm bill", "261130-9001").toBool());
    EXPECT_EQ(prompt.messages().size(), 2);

    // no bill row: False, nothing drawn, no message
    statements.clear();
    // An unknown bill number stops after the bill-row query, with no page and no new message.
    EXPECT_FALSE(win().PrintCheckS1INV_S(kPrinter, "NONE", false).toBool());
    EXPECT_EQ(billStatements(), QStringList({billsql::billRow("NONE")}));
    EXPECT_TRUE(printed.isEmpty());
    EXPECT_EQ(win().vsp.pageCount(), 0);
    EXPECT_EQ(prompt.messages().size(), 2);

    // a statement failing in the middle of the bill: reported under the variant's name, nothing printed
    struct Case {
        char variant;
        const char *log;
    } cases[] = {{'I', "frmTM88II_PrintCheckS1INV"}, {'S', "frmTM88II_PrintCheckS1INV_S"}, {'N', "frmTM88II_PrintCheckS1_NF"}};
    // Dropping the customer table makes the customer query fail midway through each form.
    gADO.gcnHQ.execute("DROP TABLE Cust");
    int messages = 2;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.log);
        const QVariant ok = c.variant == 'I'   ? win().PrintCheckS1INV(kPrinter, "261130-9001", false)
                            : c.variant == 'S' ? win().PrintCheckS1INV_S(kPrinter, "261130-9001", false)
                                               : win().PrintCheckS1_NF(kPrinter, "261130-9001");
        EXPECT_FALSE(ok.toBool());
        EXPECT_TRUE(printed.isEmpty());
        EXPECT_FALSE(win().vsp.isDrawing());
        EXPECT_EQ(win().vsp.pageCount(), 0);
        // The logged error names the variant's routine, followed by ")".
        EXPECT_TRUE(errText().contains(QString::fromLatin1(c.log) + u')'));
        EXPECT_EQ(prompt.messages().size(), ++messages); // the error's message box
        // Pending events are processed between calls, so each bill runs as an action of its own.
        QCoreApplication::processEvents(); // each bill an action of its own
    }
}

TEST_P(InvoiceBill, PreviewIsShownAndTheCallWaits)
{
    bool shown = false;
    QString status;
    int beeps = -1;
    QTimer poll;
    // Polls every 5 ms until the preview window is loaded and visible, records its status text and
    // the beep count, then closes it; closing is what lets the waiting call return.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!frmTM88II::isLoaded() || !w().isVisible())
            return;
        shown = true;
        status = w().elaMsg->caption();
        beeps = prompt.beeps();
        poll.stop();
        w().close();
    });
    poll.start(5);
    // A True preview argument shows the preview instead of printing, so nothing reaches the
    // printer.
    ASSERT_TRUE(win().PrintCheckS1INV(kPrinter, "2611309002", true).toBool());
    EXPECT_TRUE(shown);
    EXPECT_EQ(status, QStringLiteral("結帳單印表完成.."));
    EXPECT_EQ(beeps, 2);
    EXPECT_TRUE(printed.isEmpty());

    // any value but True prints; the bar-code form never previews
    ASSERT_TRUE(win().PrintCheckS1INV_S(kPrinter, "2611309002", 1).toBool());
    ASSERT_TRUE(win().PrintCheckS1_NF(kPrinter, "2611309002").toBool());
    EXPECT_EQ(printed.size(), 2);
}

// Every test of the suite runs once on SQLite and once on PostgreSQL, each instance named after
// its backend.
INSTANTIATE_TEST_SUITE_P(DB, InvoiceBill, ::testing::Values(qvtest::Backend::SQLite, qvtest::Backend::PG),
                         qvtest::backendParamName);
