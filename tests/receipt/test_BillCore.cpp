// The bill core without a document or a database: the item walk on small row
// tables, the totals rows, the payment line and captions, the invoice lists,
// the check-number text and the exact text of every statement.
#include "receipt/bill/BillEsc.h"
#include "receipt/bill/BillLoader.h"
#include "receipt/bill/BillPage.h"
#include "receipt/bill/BillSql.h"
#include "receipt/bill/BillTotals.h"
#include "receipt/bill/ItemWalker.h"
#include "receipt/Slip4x8.h"
#include "receipt/TM88Settings.h"
#include "receipt/frmTM88II.h"

#include "core/basBaseText.h"
#include "core/fdQV3.h"
#include "support/QStringPrinter.h"
#include "support/RealisticCards.h"

#include <QDateTime>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// One item row: order, name, type, caption, price, qty, amount; extra fields as "key=value".
DbRow item(const QString &order, const QString &name, const QString &type, const QString &cap, double price,
           double qty, double amt, const QStringList &extra = {})
{
    // The row is a field map with fixed defaults: typeno "1", refkptype "K1", and empty servtype
    // and remark. Numbers go through QString::number, so 200.0 is stored as "200" and 1.5 as
    // "1.5".
    DbRow r {{"orderpid", order},           {"itemname", name},           {"itemtype", type},
             {"pricecap", cap},             {"price", QString::number(price)}, {"qty", QString::number(qty)},
             {"amt", QString::number(amt)}, {"typeno", "1"},              {"servtype", ""},
             {"refkptype", "K1"},           {"remark", ""}};
    // Each extra entry is split at its first '='. section('=', 1) keeps the rest, including any
    // further '='. insert replaces a default, so "refkptype=" sets that field to an empty text
    // rather than dropping it.
    for (const QString &e : extra)
        r.insert(e.section('=', 0, 0), e.section('=', 1));
    // The row is returned by value, so each call builds an independent map.
    return r;
}

// Only the check-skip mode is set on otherwise default settings, and the table name is fixed as
// "A12". Callers that need another table name or other flags change the returned policy.
WalkPolicy pagePolicy(const QString &skip = "N")
{
    // Default-constructed settings; the other fields keep whatever defaults TM88Settings gives
    // them.
    TM88Settings s;
    s.fvPrintCheckSkip = skip;
    return pageBillPolicy(s, "A12");
}

// Look-ups that answer from tables and record what was asked.
struct FakeLookups {
    // Menu prices by item name. value() gives 0 for a name that is absent, so an unlisted set item
    // looks up as price 0.
    QHash<QString, double> menu;
    // Each entry pairs a remark text with an amount, in the order the walk will join them.
    QHash<QString, QList<QPair<QString, double>>> remarks; // by item name
    // Every look-up appends one line here in call order. Tests check it for emptiness, for an
    // exact list, or for single entries.
    QStringList asked;
    // The lambdas capture this, so the FakeLookups must outlive every walk that uses them. A copy
    // made before calling get() logs into the copy, not the original.
    WalkLookups get()
    {
        WalkLookups l;
        l.menuPrice = [this](const QString &n, double t) {
            // The type number is formatted with arg(double), so 3.0 shows as "3".
            asked << QStringLiteral("menu %1 %2").arg(n).arg(t);
            return menu.value(n);
        };
        l.remarkRows = [this](const QString &o, const QString &n, double p) {
            // The price is logged too, so a test can tell which price the walk passed for a
            // deduction row.
            asked << QStringLiteral("remark %1 %2 %3").arg(o, n).arg(p);
            return remarks.value(n);
        };
        l.orderGuests = [this](const QString &o) {
            asked << QStringLiteral("guests %1").arg(o);
            // A fixed guest count of 7 for any order, which is why every looked-up marker in the
            // expectations ends in "7".
            return 7.0;
        };
        return l;
    }
};

// The lines as "kind|text|qty|amt".
QStringList lines(const WalkResult &w)
{
    // Markers show their order and guest total, and skipped lines collapse to one word. Every
    // other line prints text, quantity and amount joined by '|'.
    QStringList out;
    for (const BillLine &l : w.lines) {
        // Kinds are checked in this order, so any kind other than Marker and Skipped takes the
        // text form.
        if (l.kind == BillLine::Marker)
            out << QStringLiteral("marker %1 %2").arg(l.orderPID).arg(l.custTotal);
        else if (l.kind == BillLine::Skipped)
            out << QStringLiteral("skipped");
        else
            out << QStringLiteral("%1|%2|%3").arg(l.text).arg(l.qty).arg(l.amt);
    }
    // The list keeps the walk's line order, skipped lines included, so tests can see where a skip
    // fell.
    return out;
}

// Several tests write global shop options such as gvCustVariant and gvSumOrderItems. The fixture
// resets them after each test so later tests start from the defaults.
class ShopReset : public ::testing::Test {
protected:
    // TearDown runs even when an expectation fails, so a failed test still leaves the options
    // reset.
    void TearDown() override { resetShopOptions(); }
};

} // namespace

// --- item walk of the page bill ----------------------------------------------------------------

TEST_F(ShopReset, PageWalkClassesMarksAndCounts)
{
    // A fresh fake with empty tables, so any look-up made would still be logged.
    FakeLookups f;
    const QList<DbRow> rows = {
        item("A1", "套餐A", "S1", "", 200, 1, 200),
        item("A1", "湯", "S2", "", 0, 1, 0),
        item("A1", "可樂", "SX", "大", 0, 2, 0),
        item("A1", "加蛋", "A1", "", 15, 1, 15),
        item("A1", "禮盒", "NT", "", 300, 1, 300),
        item("A1", "牛排", "ND", "時價", 380, 1, 380),
        item("A1", "主廚推薦", "N", "", 280, 1, 280, {"typeno=120", "servtype=外帶"}),
        item("A1", "排骨飯(大)", "N", "小", 120, 1, 120),
        item("A1", "飯(大", "N", "例", 20, 1, 20),
    };
    // The current order is "A1", the same as every row, so no marker line is produced.
    const WalkResult w = walkItems(rows, pagePolicy(), f.get(), "A1");
    // The expected text per row type: set parts get a " -" prefix and "-caption", and add-ons are
    // wrapped in " ( ) ". The ND row shows "*(380)". A row with type number 120 and a service type
    // shows "[外帶]*". The caption "小" is not appended to a name already ending in "(大)", while
    // "飯(大" still gets "-例".
    EXPECT_EQ(lines(w), QStringList({"套餐A|1|200", " -湯|1|0", " -可樂-大|2|0", " (加蛋) |1|15", "禮盒|1|300",
                                     "牛排*(380)|1|380", "主廚推薦[外帶]*|1|280", "排骨飯(大)|1|120", "飯(大-例|1|20"}));
    // set parts, tax-free and other items count; set items and add-ons do not
    EXPECT_EQ(w.sums.itemCount, 1 + 2 + 1 + 1 + 1 + 1 + 1);
    // Only the NT row's 300 counts as tax-free.
    EXPECT_EQ(w.sums.taxFree, 300);
    // The page walk in skip mode "N" makes no menu, remark or guest look-ups.
    EXPECT_TRUE(f.asked.isEmpty());

    // A take-away table shows no service tags; the switch turns them off too.
    WalkPolicy p = pagePolicy();
    // Only the short table name changes. Row 6 is the one carrying type number 120 and the service
    // type.
    p.shortTblName = "外帶01";
    // The service tag is gone, but the "*" that follows it stays.
    EXPECT_EQ(lines(walkItems({rows[6]}, p, f.get(), "A1")), QStringList({"主廚推薦*|1|280"}));
}

TEST_F(ShopReset, PageWalkMarkerComesBeforeTheZeroQuantityTest)
{
    // The first row belongs to "A1", the current order, and the next two to "A2".
    FakeLookups f;
    const WalkResult w = walkItems({item("A1", "炒飯", "N", "", 150, 1, 150), item("A2", "紅茶", "N", "", 30, 0, 0),
                                    item("A2", "麵", "N", "", 90, 1, 90)},
                                   pagePolicy(), f.get(), "A1");
    // The marker for "A2" comes before that order's zero-quantity row is skipped, and it carries
    // the looked-up guest count of 7.
    EXPECT_EQ(lines(w), QStringList({"炒飯|1|150", "marker A2 7", "skipped", "麵|1|90"}));
    // lastOrder holds the order of the last row walked, not of the last printed row.
    EXPECT_EQ(w.lastOrder, "A2");
    // Only the two printed quantity-1 rows count; the skipped zero-quantity row adds nothing.
    EXPECT_EQ(w.sums.itemCount, 2);
}

TEST_F(ShopReset, PageWalkSkipModes)
{
    // Rows cover names with a "*price" suffix and names starting with "^" or "*". There are set
    // items at price 0, plain and add-on rows, and one set item whose price must come from the
    // menu.
    const QList<DbRow> rows = {
        item("B", "牛排套餐*120", "S1", "", 0, 2, 0),
        item("B", "玉米湯*30", "S2", "", 0, 1, 0),
        item("B", "麵包", "S2", "", 0, 1, 0),
        item("B", "^飲料", "S3", "", 10, 1, 10),
        item("B", "加起司", "A1", "", 0, 1, 0),
        item("B", "商業午餐", "S1", "", 0, 2, 0),
        item("B", "薯條", "N", "", 0, 1, 0),
        item("B", "*醬", "A1", "", 5, 1, 5),
    };
    // Each case gives a skip mode, the printed lines with skipped ones left out, and the expected
    // item count.
    struct Case {
        const char *mode;
        QStringList printed;
        double count;
    } cases[] = {
        {"N", {"牛排套餐*120|2|0", " -玉米湯*30|1|0", " -麵包|1|0", " -^飲料|1|10", " (加起司) |1|0", "商業午餐|2|0", "薯條|1|0", " (*醬) |1|5"}, 4},
        {"Y", {"牛排套餐*120|2|0", "商業午餐|2|300", "薯條|1|0", " (*醬) |1|5"}, 1},
        {"S", {"牛排套餐|2|240", "玉米湯|1|30", "商業午餐|2|0", "薯條|1|0", " (*醬) |1|5"}, 2},
        {"F", {"^飲料|1|10", " (*醬) |1|5"}, 1},
    };
    for (const Case &c : cases) {
        // A fresh fake per case keeps each mode's look-up log separate.
        FakeLookups f;
        // The only menu entry; the other price-0 set item finds nothing and gets 0.
        f.menu.insert("商業午餐", 150);
        QStringList printed;
        const WalkResult w = walkItems(rows, pagePolicy(c.mode), f.get(), "B");
        // Skipped lines are dropped so each case lists only what prints.
        for (const QString &l : lines(w))
            if (l != "skipped")
                printed << l;
        EXPECT_EQ(printed, c.printed) << c.mode;
        EXPECT_EQ(w.sums.itemCount, c.count) << c.mode;
        // the menu price is looked up in mode Y only, for set items at price 0
        EXPECT_EQ(f.asked.size(), QString(c.mode) == "Y" ? 2 : 0) << c.mode;
    }
}

TEST_F(ShopReset, PageWalkDepositDeductionCouponAndRemarks)
{
    // Rows: an IA deduction with its own remark, a DP deposit, two negative plain rows with other
    // refkptype values, a coupon row, and an NI row with its own remark.
    const QList<DbRow> rows = {
        item("A", "會員折抵", "IA", "", -100, 2, -200, {"refkptype=", "remark=自己的"}),
        item("A", "訂金抵扣", "N", "", -200, 1, -200, {"refkptype=DP"}),
        item("A", "支出", "N", "", -50, 1, -50, {"refkptype="}),
        item("A", "退菜", "N", "", -30, 1, -30, {"refkptype=K1"}),
        item("A", "禮券500", "N", "", 500, 1, 500),
        item("A", "預收", "N", "", 100, 1, 100, {"refkptype=NI", "remark=代收"}),
    };
    FakeLookups f;
    // Two remark rows of 12 and 10 characters, 22 in all, so the 20-character cut below drops the
    // last two.
    f.remarks.insert("會員折抵", {{"點數折抵一二三四五六七八", -100}, {"再折扣九十一二三四五", -100}});
    {
        // plain rows: the row's own remark; no remark look-up
        const WalkResult w = walkItems(rows, pagePolicy(), f.get(), "A");
        // The DP row is skipped, yet its -200 still reaches the deposit sum. The expense and the
        // returned item print as plain rows.
        EXPECT_EQ(lines(w), QStringList({"會員折抵[自己的]|2|-200", "skipped", "支出|1|-50", "退菜|1|-30",
                                         "禮券500|1|500", "預收|1|100"}));
        // Only the IA row's -200 is counted as a deduction.
        EXPECT_EQ(w.sums.deduct, -200);
        EXPECT_EQ(w.sums.deposit, -200);
        // 600 is the coupon row's 500 plus the NI row's 100.
        EXPECT_EQ(w.sums.coupon, 600);
        EXPECT_TRUE(f.asked.isEmpty());
    }
    {
        // summed rows: remark rows joined and cut to 20 characters, asked with the price; remarks printed
        WalkPolicy p = pagePolicy();
        // Summed mode replaces a row's own remark with the joined remark rows from the look-up.
        p.summed = true;
        p.printRemark = true;
        const WalkResult w = walkItems(rows, p, f.get(), "A");
        // 12 + 10 characters are joined and cut to 20, so "四五" at the end falls off.
        EXPECT_EQ(lines(w).first(), "會員折抵[點數折抵一二三四五六七八再折扣九十一二三]|2|-200");
        // The NI row has no remark rows in the fake, and its expected text still shows its own
        // remark.
        EXPECT_EQ(lines(w).last(), "預收[代收]|1|100");
        // The first look-up is for the IA row, with the order, the name and the unit price -100.
        EXPECT_EQ(f.asked.first(), "remark A 會員折抵 -100");
        // the cut counts an emoji as one character and never parts its halves
        FakeLookups emoji;
        // 19 characters plus an emoji, which is two UTF-16 units, plus one more character. The cut
        // at 20 keeps the emoji whole and drops the final character.
        emoji.remarks.insert("會員折抵", {{QString(19, u'點') + QStringLiteral("🔥折"), -200}});
        EXPECT_EQ(lines(walkItems({rows[0]}, p, emoji.get(), "A")).first(),
                  QStringLiteral("會員折抵[") + QString(19, u'點') + QStringLiteral("🔥]|2|-200"));
    }
    {
        // no deduction detail: the deduction rows are summed, not printed; the expense still prints
        resetShopOptions();
        gShop.gvCustVariant = "Miro"; // the deposit row follows the deduction rules: its kind keeps it printed
        TM88Settings s;
        // This setting turns off the deduction detail.
        s.fvChkNoDeductDetail = "Y";
        const WalkResult w = walkItems(rows, pageBillPolicy(s, "A"), f.get(), "A");
        // The IA row is now skipped while the DP row prints.
        EXPECT_EQ(lines(w), QStringList({"skipped", "訂金抵扣|1|-200", "支出|1|-50", "退菜|1|-30", "禮券500|1|500", "預收|1|100"}));
        EXPECT_EQ(w.sums.deduct, -200);
        // The deposit sum drops to 0 while the deduction sum stays at -200.
        EXPECT_EQ(w.sums.deposit, 0);
        gShop.gvCustVariant = "Dulsa";
        // Under this other variant, with the same setting, the coupon sum is expected to be 0.
        EXPECT_EQ(walkItems(rows, pageBillPolicy(s, "A"), f.get(), "A").sums.coupon, 0);
    }
}

// A summed line's remark rows, each holding a card, are masked one by one
// before they are joined: run together, two cards read as one run of 32
// digits, no card. The page, classic and port walks, deduction and priced rows.
TEST_F(ShopReset, SummedRemarkRowsAreMaskedEachBeforeTheyAreJoined)
{
    // A 16-digit card number used as remark text.
    const QString card = QStringLiteral("4147169610531781");
    FakeLookups f;
    // Two remark rows that are each the whole card; run together they would make 32 digits.
    f.remarks.insert("會員折抵", {{card, -100}, {card, -100}});
    // The coupon row's remark rows carry the card once behind a text prefix and once alone, at
    // amount 0.
    f.remarks.insert("禮券500", {{QStringLiteral("卡號 ") + card, 0}, {card, 0}});
    const QList<DbRow> rows = {item("A", "會員折抵", "IA", "", -100, 2, -200, {"refkptype="}),
                               item("A", "禮券500", "N", "", 500, 1, 500)};
    TM88Settings s;
    // Turns remark printing on for the classic and port policies built from these settings.
    s.fvChkCheckPrintRemark = "Y";
    const struct {
        const char *name;
        WalkPolicy p;
    } walks[] = {{"page", pagePolicy()}, {"classic", classicBillPolicy(s)}, {"port", escBillPolicy(s, "A")}};
    for (const auto &c : walks) {
        WalkPolicy p = c.p;
        // Summed and remark printing are forced on every policy, so each walk joins remark rows.
        p.summed = true;
        p.printRemark = true;
        const QString all = lines(walkItems(rows, p, f.get(), "A")).join(u'\n');
        // No run of five digits may appear anywhere, which an unmasked card or a joined pair would
        // produce.
        EXPECT_FALSE(all.contains(QRegularExpression(QStringLiteral("\\d{5}")))) << c.name << " " << all.toStdString();
        // The first card shows as masked groups ending in its last four. The "X" right after them
        // is the start of the second row's masked card.
        EXPECT_TRUE(all.contains(QStringLiteral("會員折抵[XXXX-XXXX-XXXX-1781X"))) << c.name << " " << all.toStdString();
    }
}

// Each remark row is masked alone and the rows are joined as masked, never
// masked again together: a card's four never read on with the next row's
// figures, and figures of two rows never read as one card.
TEST_F(ShopReset, SummedRemarkRowsPrintEachAsItIsMaskedAlone)
{
    // A fixed seed keeps the 400 rounds the same on every run.
    std::mt19937 gen(1219);
    const auto remark = [&] {
        // About half the remarks carry a card and the rest are only figures, so joins mix both.
        return gen() % 2 ? qvtest::realistic::remarkWithCard(gen, false).text() : qvtest::realistic::figuresLine(gen);
    };
    const QList<DbRow> rows = {item("A", "會員折抵", "IA", "", -100, 2, -200, {"refkptype="})};
    TM88Settings s;
    s.fvChkCheckPrintRemark = "Y";
    int tried = 0;
    // 400 rounds times the two policies below give the 800 checked at the end.
    for (int round = 0; round < 400; ++round) {
        const QString a = remark(), b = remark();
        FakeLookups f;
        f.remarks.insert("會員折抵", {{a, -100}, {b, -100}});
        for (WalkPolicy p : {pagePolicy(), classicBillPolicy(s)}) {
            p.summed = true;
            p.printRemark = true;
            const QString all = lines(walkItems(rows, p, f.get(), "A")).join(u'\n');
            // the bracket holds the rows as masked alone, joined (and cut, on a form that cuts them)
            const QString joined = qv::MaskCardText(a) + qv::MaskCardText(b);
            // Adding 5 skips the four characters of the name plus the bracket. If the name is
            // missing, indexOf returns -1 and open is 4, which the check below rejects.
            const qsizetype open = all.indexOf(QStringLiteral("會員折抵[")) + 5, close = all.lastIndexOf(QStringLiteral("]|"));
            const QString shown = all.mid(open, close - open);
            // startsWith, not equality, because a form may cut the joined text at a length.
            EXPECT_TRUE(open > 4 && !shown.isEmpty() && joined.startsWith(shown))
                << a.toStdString() << " + " << b.toStdString() << "\n" << all.toStdString();
            ++tried;
        }
    }
    // Proves every round reached the check for both policies.
    EXPECT_EQ(tried, 800);
}

// --- classic walk ---------------------------------------------------------------------------

TEST_F(ShopReset, ClassicWalkLooksDeductionsUpByTheRowsOwnName)
{
    // Skip mode "Y" applies to both cases below.
    TM88Settings s;
    s.fvPrintCheckSkip = "Y";
    FakeLookups f;
    // Two remark rows for the coupon name, whose joined text is expected as "[AB]".
    f.remarks.insert("折價券", {{"A", -100}, {"B", -100}});
    f.remarks.insert("套餐折抵", {{"套餐優惠", -50}});
    // Rows of order C1 plus one row of C2 that carries its own guest count in custtotal.
    const QList<DbRow> rows = {
        item("C1", "飯", "S2", "", 0, 1, 0),
        item("C1", "套餐折抵", "S2", "", -50, 1, -50),
        item("C1", "加辣", "A1", "", 5, 1, 5),
        item("C1", "冬瓜茶", "N", "", 0, 0, 0),
        item("C1", "豆腐", "N", "L", 0, 1, 0),
        item("C1", "折價券", "N", "", -100, 2, -200),
        item("C1", "清潔費", "N", "", -30, 1, -30),
        item("C2", "魚", "N", "", 300, 1, 300, {"custtotal=5"}),
    };
    // Summed lines gather the remark rows of their order and name ("[]" when there are none);
    // rows printed one by one each carry their own remark, and each counts its own amount once.
    const QList<DbRow> plainRows = {
        item("C1", "套餐折抵", "S2", "", -50, 1, -50, {"remark=套餐優惠"}),
        item("C1", "折價券", "N", "", -100, 1, -100, {"remark=A"}),
        item("C1", "折價券", "N", "", -100, 1, -100, {"remark=B"}),
        item("C1", "清潔費", "N", "", -30, 1, -30),
    };
    // Each case gives the summing option, the input rows, the expected lines, the deduction sum,
    // and whether the set-part deduction is looked up.
    const struct {
        const char *sumOrderItems;
        QList<DbRow> rows;
        QStringList printed;
        double deduct;
        bool asks;
    } cases[] = {
        {"Y", rows,
         {"skipped", " -套餐折抵[套餐優惠]|1|-50", " (加辣) |1|5", "skipped", "豆腐-L|1|0", "折價券[AB]|2|-200",
          "清潔費[]|1|-30", "marker C2 5", "魚|1|300"},
         -250, true},
        {"N", plainRows, {" -套餐折抵[套餐優惠]|1|-50", "折價券[A]|1|-100", "折價券[B]|1|-100", "清潔費[]|1|-30"}, -280, false},
    };
    for (const auto &c : cases) {
        // A global read by the classic walk; it is restored below and by the fixture.
        gShop.gvSumOrderItems = c.sumOrderItems;
        // The copy keeps f's tables but has its own log, and get() is called on the copy, so each
        // case logs separately.
        FakeLookups look = f;
        const WalkResult w = walkItems(c.rows, classicBillPolicy(s), look.get(), "C1");
        EXPECT_EQ(lines(w), c.printed) << c.sumOrderItems;
        EXPECT_EQ(w.sums.deduct, c.deduct) << c.sumOrderItems;
        // Only summed mode asks for the set-part deduction's remark rows. Plain rows use their own
        // remark field.
        EXPECT_EQ(look.asked.contains("remark C1 套餐折抵 -50"), c.asks) << c.sumOrderItems;
        EXPECT_FALSE(look.asked.contains("guests C2")); // the summed row carries its guests
    }
    // Put back the value set before the cases, for the checks that follow.
    gShop.gvSumOrderItems = "Y";

    // skip mode other than Y: zero quantities and zero amounts print
    s.fvPrintCheckSkip = "N";
    // The first four rows: a zero set part, a set-part deduction, an add-on and a zero-quantity
    // row.
    const WalkResult all = walkItems(rows.mid(0, 4), classicBillPolicy(s), f.get(), "C1");
    // With skip mode "N" the zero set part and the zero-quantity row print as well. The deduction
    // still shows its looked-up remark.
    EXPECT_EQ(lines(all), QStringList({" -飯|1|0", " -套餐折抵[套餐優惠]|1|-50", " (加辣) |1|5", "冬瓜茶|0|0"}));
    // a plain row asks the order head for the guests of a further order
    EXPECT_EQ(lines(walkItems({item("C9", "魚", "N", "", 1, 1, 1)}, classicBillPolicy(s), f.get(), "C1")).first(),
              "marker C9 7");
}

TEST(BillCore, Slip4x8WalkListsEveryRowButZeroPartsUnderSkip)
{
    // One fake serves both walks, so the log at the end covers both.
    FakeLookups f;
    const QList<DbRow> rows = {
        item("W8", "例湯", "S2", "", 0, 1, 0),   item("W8", "可樂", "SX", "大", 0, 1, 0),
        item("W8", "加辣", "A1", "", 0, 1, 0),   item("W8", "加麵", "T1", "", 20, 1, 20),
        item("W8", "茶", "N", "", 30, 0, 0),     item("W8", "折價", "IA", "", -50, 1, -50, {"refkptype="}),
        item("W9", "飯", "N", "", 10, 1, 10),
    };
    // With skip on: the zero set part and the zero add-on are skipped, and the SX part prints
    // without the " -" prefix. The T1 row shows as an add-on, and the zero-quantity row and the
    // deduction both print.
    EXPECT_EQ(lines(walkItems(rows, bill4x8Policy(true), f.get(), "W8")),
              QStringList({"skipped", "可樂-大|1|0", "skipped", " (加麵) |1|20", "茶|0|0", "折價|1|-50", "marker W9 7",
                           "飯|1|10"}));
    // With skip off, the zero set part prints with the part prefix.
    EXPECT_EQ(lines(walkItems(rows.mid(0, 1), bill4x8Policy(false), f.get(), "W8")), QStringList({" -例湯|1|0"}));
    // The one look-up is the guest count for W9's marker.
    EXPECT_EQ(f.asked, QStringList({"guests W9"})); // no remark look-ups on this form
    // These inputs give four totals rows on this form.
    EXPECT_EQ(slip4x8TotalsRows(100, 0, 0, 5, 105).size(), 4);
}

TEST(BillCore, FreeLines)
{
    // Free rows have a price but amount 0. The last row has quantity 0.
    const QList<DbRow> rows = {item("A", "甜點", "N", "", 60, 2, 0, {"remark=店長"}), item("A", "湯", "N", "例", 40, 1, 0),
                               item("A", "退", "N", "", -10, 1, 0), item("A", "茶", "N", "", 30, 0, 0)};
    // Each free line as text, quantity text and cell, joined by '|'.
    const auto text = [](const QList<FreeLine> &l) {
        QStringList out;
        for (const FreeLine &f : l)
            out << f.text + '|' + f.qtyText + '|' + f.cell;
        return out;
    };
    // With default options, the text gets the price times quantity in brackets: 60 × 2 gives
    // "(120)". The cell reads "招待". The negative-priced row gets no bracket, and the zero-quantity
    // row is left out.
    EXPECT_EQ(text(freeLines(rows, {})), QStringList({"甜點(120)|2|招待", "湯-例(40)|1|招待", "退|1|招待"}));
    // With both options on, the bracket goes and a row's own remark fills the cell; rows with no
    // remark keep "招待".
    EXPECT_EQ(text(freeLines(rows, {true, true})), QStringList({"甜點|2|店長", "湯-例|1|招待", "退|1|招待"}));
}

// --- totals ---------------------------------------------------------------------------------

// A totals row's cells as one text, caption "|" amount ";", for short expectations.
static QString totalsText(const TotalsRow &r) { return totalsRowCells(r, "#,##0").join('|') + ';'; }

TEST(BillCore, PageTotalsRows)
{
    // Ruled rows are marked with a leading "=" so the expectations show where the rules fall.
    const auto rows = [](const PageTotalsInput &in) {
        QStringList out;
        for (const TotalsRow &r : pageTotalsRows(in))
            out << (r.ruled ? "=" : "") + totalsText(r);
        return out;
    };
    // Only the order and check amounts are set, giving just the two base rows.
    PageTotalsInput plain;
    plain.orderAmt = 1300;
    plain.checkAmt = 1300;
    // Amounts use "#,##0" with a "元" suffix, so 1300 shows as "1,300元".
    EXPECT_EQ(rows(plain), QStringList({"消費額:|1,300元;", "=結帳額:|1,300元;"}));

    // A coupon sum moves 300 out of the order amount: 1300 - 300 gives 1,000. The sales-total flag
    // adds a ruled total of 1,300.
    PageTotalsInput c = plain;
    c.couponSum = 300;
    c.salesTotal = true;
    EXPECT_EQ(rows(c), QStringList({"預代收:|300元;", "消費額:|1,000元;", "=  合計:|1,300元;", "=結帳額:|1,300元;"}));

    // Negative deduction and deposit sums are added back to the order amount: 1000 + 200 + 100
    // gives 1,300.
    PageTotalsInput d;
    d.orderAmt = 1000;
    d.deductSum = -200;
    d.depositSum = -100;
    d.checkAmt = 700;
    EXPECT_EQ(rows(d), QStringList({"消費額:|1,300元;", "抵扣額:|-200元;", "訂金抵扣:|-100元;", "=結帳額:|700元;"}));

    // Service, discount with a remark, tax with its own caption, a stored-value deduction, a
    // member balance and a member top-up table name are all set together.
    PageTotalsInput e;
    e.orderAmt = 1000;
    e.service = 100;
    e.discount = 50;
    e.remark = "VIP";
    e.tax = 20;
    e.taxCap = "代小加計";
    e.deductAmt = 300;
    e.deductCap = "儲值扣抵:";
    e.vcardType = "4";
    e.memberBalance = 900;
    e.shortTblName = "會員加值";
    e.checkAmt = 770;
    // The discount is shown negated as -50, and the deduct amount as -300. The balance row appears
    // twice for this combination of card type and table name.
    EXPECT_EQ(rows(e), QStringList({"消費額:|1,000元;", "服務費:|100元;", "折扣(VIP)|-50元;", "代小加計|20元;",
                                    "儲值扣抵:|-300元;", "餘額|900元;", "餘額|900元;", "=結帳額:|770元;"}));

    // An empty remark gives the plain caption. The second argument true gives it too, whatever the
    // remark.
    EXPECT_EQ(discountCaption("", false), "折扣:");
    EXPECT_EQ(discountCaption("VIP", true), "折扣:");
    EXPECT_EQ(discountCaption("生日", false), "折扣(生日)");
    // A remark that already holds "折扣" is wrapped alone, without a second "折扣".
    EXPECT_EQ(discountCaption("員工折扣", false), "(員工折扣)");
}

TEST(BillCore, ClassicTotalsRows)
{
    const auto rows = [](const ClassicTotalsInput &in) {
        QStringList out;
        for (const TotalsRow &r : classicTotalsRows(in))
            out << totalsText(r);
        return out;
    };
    // Aggregate order matters: summed, then the deduction -100, then 900, three zeros and 800. The
    // first row's 1,000 is 900 with the -100 added back.
    ClassicTotalsInput in {true, -100, 900, 0, 0, 0, 800};
    EXPECT_EQ(rows(in), QStringList({"原消費額:|1,000元;", "抵扣金額:|-100元;", "服務費:|0元;", "結帳金額:|800元;"}));
    // Unsummed, the order amount shows as is. A discount and a tax then give their own rows, while
    // the service row shows even at 0.
    in.summed = false;
    in.discount = 10;
    in.tax = 5;
    EXPECT_EQ(rows(in), QStringList({"消費金額:|900元;", "服務費:|0元;", "折扣額:|10元;", "代小加計:|5元;", "結帳金額:|800元;"}));
}

TEST(BillCore, PaymentLineAndTaxFreeLine)
{
    // Captions for the four non-cash payment slots, index-matched to the amounts below.
    const QString caps[4] = {"信用卡", "簽帳", "公司招待", "其它"};
    const double none[4] = {0, 0, 0, 0}, some[4] = {1200, -5, 300, 4000};
    // An empty type is never due. Type "1" is due only for a nonzero amount, while "X" is due even
    // at 0.
    EXPECT_FALSE(paymentLineDue("", 100));
    EXPECT_FALSE(paymentLineDue("1", 0));
    EXPECT_TRUE(paymentLineDue("1", -10));
    EXPECT_TRUE(paymentLineDue("X", 0));
    // All zero, with no cash, leaves only the brackets.
    EXPECT_EQ(paymentLine(0, none, caps), "()");
    // Cash comes first, even when negative. The -5 slot is left out, and the amounts are grouped
    // by thousands.
    EXPECT_EQ(paymentLine(-20, some, caps), "(現金:-20 信用卡:1,200 公司招待:300 其它:4,000)");
    // The taxable part is 1850.5 - 300 = 1550.5, printed without grouping.
    EXPECT_EQ(taxFreeLine(300, 1850.5), "免稅金額: 300, 應稅: 1550.5");
}

// --- bill data rules ----------------------------------------------------------------------------

TEST(BillCore, PaymentCaptions)
{
    // found gives a look-up that writes the caption and reports success; missing reports failure
    // and writes nothing.
    const auto found = [](const QString &d) { return [d](QString &out) { out = d; return true; }; };
    const auto missing = [](QString &) { return false; };
    // On the page form, no type with the third argument at 0 or -1 gives "(結帳)", and at 1 gives
    // "(現收)". Type "9" gives "(複式)".
    EXPECT_EQ(payCaption(kPayCapPage, "", 0, 0, missing), "(結帳)");
    EXPECT_EQ(payCaption(kPayCapPage, "", -1, 0, missing), "(結帳)");
    EXPECT_EQ(payCaption(kPayCapPage, "", 1, 0, missing), "(現收)");
    EXPECT_EQ(payCaption(kPayCapPage, "9", 1, 100, missing), "(複式)");
    // With a found caption and a cash amount of 100, "+現金" is added; with 0 cash it is not.
    EXPECT_EQ(payCaption(kPayCapPage, "1", 1, 100, found("信用卡")), "(信用卡+現金)");
    EXPECT_EQ(payCaption(kPayCapPage, "1", 1, 0, found("信用卡")), "(信用卡)");
    // The classic form uses shorter captions and never adds the cash part.
    EXPECT_EQ(payCaption(kPayCapClassic, "9", 1, 100, missing), "(收)");
    EXPECT_EQ(payCaption(kPayCapClassic, "1", 1, 100, found("信用卡")), "(信用卡)");
    // Card types are appended only when the flag is on, and not to the "(簽帳)" caption.
    EXPECT_EQ(captionWithCardTypes("(信用卡+現金)", "VISA/JCB", true), "(信用卡+現金)VISA/JCB");
    EXPECT_EQ(captionWithCardTypes("(信用卡+現金)", "VISA/JCB", false), "(信用卡+現金)");
    EXPECT_EQ(captionWithCardTypes("(簽帳)", "VISA", true), "(簽帳)");
}

TEST(BillCore, InvoiceListsAndCardTails)
{
    // The lists grow one invoice at a time, joined with '/'.
    InvoiceLists l;
    l.add("", "AMEX", "C/N:0000"); // an empty number leaves the lists to the next invoice
    l.add("AB1", "VISA", "C/N:551234");
    l.add("AB2", "JCB", "");
    l.add("AB3", "VISA", "c/n:9876");
    l.add("AB4", "VISA", "C/N:9876");
    EXPECT_EQ(l.invNos, "AB1/AB2/AB3/AB4");
    EXPECT_EQ(l.cardTypes, "VISA/JCB/VISA/VISA");
    // AB1 keeps the last four of its digits. AB2 has no remark, and AB3's lower-case prefix yields
    // nothing, so each leaves an empty slot.
    EXPECT_EQ(l.cardTails, "1234///9876");
    // The tail is the card's own last four digits, whatever groups them or follows them (an expiry,
    // instalments, a second card); a remark with no card gives its last four characters, a bare mark none.
    const struct {
        const char *remark, *tail;
    } tails[] = {
        {"C/N:4311 2222 3333 5555 王先生", "5555"},
        {"C/N:４３１１－２２２２－３３３３－５５５５;VIP", "５５５５"},
        {"C/N:4311-2222-3333-4444 12/28", "4444"},
        {"C/N:4563 1800 2468 1357 6期零利率", "1357"},
        // 1696 1053 1781 6 passes the check digit too, but no issuer issues a number starting 1
        {"C/N:4147 1696 1053 1781 6期零利率", "1781"},
        // where a reading as sure as the card goes on past it, the four are not shown, nor is the tail
        {"C/N:3528 2222 3333 4447 6 4400", "XXXX"},
        // a short group before an expiry ends the card: typed 4-4-4-4-1, a JCB of 17
        {"C/N:3528 2222 3333 4447 6 12/28", "4476"},
        {"C/N:4311 1111 2222 3333 3568 8900 1111 5555", "3333"},
        {"C/N:12345678 10000", "0000"},
        {"C/N:", ""},
    };
    // fromUtf8 is needed for the full-width and CJK remarks; a full-width card keeps a full-width
    // tail.
    for (const auto &t : tails)
        EXPECT_EQ(cardTail(QString::fromUtf8(t.remark)), QString::fromUtf8(t.tail)) << t.remark;
}

// The bill reads an invoice remark's "C/N:" as it shows, as the invoice lists
// do, and a tail of a remark with no card is its last four whole characters.
TEST(BillCore, CardTailReadsTheRemarkAsItShowsAndCutsNoCharacter)
{
    // Invisible marks inside "C/N:", such as a zero-width space, a word joiner and a soft hyphen,
    // still let it be read.
    const struct {
        const char *remark, *tail;
    } tails[] = {
        {"C\u200B/N:4311 2222 3333 5555", "5555"},
        {"\u2060C/N:4311-2222-3333-5555 王先生", "5555"},
        {"C/\u2060N:4311222233335555", "5555"},
        {"C/N\u00AD:9876", "9876"},
        {"C/N:🎂abc", "🎂abc"},
        {"C/N:生日🎂快樂", "日🎂快樂"},
        {"C/N:\U00020000\U00020001\U00020002\U00020003\U00020004", "\U00020001\U00020002\U00020003\U00020004"},
        {"C/N:訂位🇹🇼", "訂位🇹🇼"},
        {"C/N:🎂", "🎂"},
    };
    // With no card, the last four characters are counted as shown: an emoji, a supplementary CJK
    // character and a two-part flag each count as one. Shorter remarks are kept whole.
    for (const auto &t : tails)
        EXPECT_EQ(cardTail(QString::fromUtf8(t.remark)), QString::fromUtf8(t.tail)) << t.remark;
}

TEST(BillCore, CheckNumberTextAndShortTableName)
{
    // The clock is passed in, so the time-based texts below are fixed.
    const QDateTime now(QDate(2026, 11, 30), QTime(9, 7));
    // With the first flag on, the character after the hyphen becomes "C".
    EXPECT_EQ(checkNoText("PQRSTU-VWXY", true, "", false, "", now), "PQRSTU-CWXY");
    // With "P", "-C" is put in after the eighth character, replacing the ninth. With "Y" the
    // number is left unchanged.
    EXPECT_EQ(checkNoText("PQRSTUVWXY", false, "P", false, "", now), "PQRSTUVW-CXY");
    EXPECT_EQ(checkNoText("PQRSTUVWXY", false, "Y", false, "", now), "PQRSTUVWXY");
    // The time mode joins hours and minutes of the given time, "1435", with the number's last
    // digit, 7.
    EXPECT_EQ(checkNoText("261130-0007", false, "", true, "14:35:20", now), "14357");
    // An empty time falls back to the passed clock, 09:07, giving "0907" then 7.
    EXPECT_EQ(checkNoText("261130-0007", false, "", true, "", now), "09077");
    // The name is cut at its hyphen. It is kept unchanged when there is no hyphen or the hyphen
    // comes first.
    EXPECT_EQ(shortTableName("A12-03"), "A12");
    EXPECT_EQ(shortTableName("A12"), "A12");
    EXPECT_EQ(shortTableName("-03"), "-03");
    // With the flag on, sizes from 7 to 50 are taken as given, and anything else, including
    // non-numeric text, gives 25. With the flag off it is always 25.
    EXPECT_EQ(koruBarcodeFontSize(true, "6"), 25);
    EXPECT_EQ(koruBarcodeFontSize(true, "7"), 7);
    EXPECT_EQ(koruBarcodeFontSize(true, "50"), 50);
    EXPECT_EQ(koruBarcodeFontSize(true, "51"), 25);
    EXPECT_EQ(koruBarcodeFontSize(true, "x12"), 25);
    EXPECT_EQ(koruBarcodeFontSize(false, "30"), 25);
}

// --- statements -----------------------------------------------------------------------------

TEST(BillCore, StatementText)
{
    using namespace billsql;
    // One check number is used for every statement, so only the builders' own text varies.
    const QString n = "261130-9001";
    // Whole statements are compared character for character, so any change in spacing, case or
    // column order fails. The menu-price case shows an apostrophe in a name being doubled inside
    // the quotes.
    const std::pair<QString, QString> cases[] = {
        {billRow(n), "SELECT * From OCHECK WHERE CheckNo = '261130-9001' ORDER BY CheckNo"},
        {invoices(n), "Select * From INVOICE  WHERE CheckNo = '261130-9001'   AND DelMark = ''  ORDER BY InvNo"},
        {itemsSummed(n, true),
         "SELECT i.OrderPID    , i.TypeNo, i.ItemName, i.ItemType    , i.PriceType, i.PriceCap, i.ServType, "
         "i.RefKPType, i.Remark    , i.Price , Sum(i.Qty) as Qty, Sum(i.Amt) as Amt  FROM ORDERI i  WHERE "
         "i.RefCheckNo = '261130-9001'   AND Not (i.Price <> 0 AND i.Amt = 0 )  GROUP BY i.OrderPID    , i.TypeNo, "
         "i.ItemName   , i.ItemType, i.PriceType, i.PriceCap, i.ServType, i.Price, i.RefKPType, i.Remark  ORDER BY "
         "i.OrderPID, i.TypeNo, i.ItemName, i.Remark "},
        {itemsSummed(n, false),
         "SELECT i.OrderPID    , i.TypeNo, i.ItemName, i.ItemType    , i.PriceType, i.PriceCap, i.ServType, "
         "i.RefKPType    , i.Price , Sum(i.Qty) as Qty, Sum(i.Amt) as Amt  FROM ORDERI i  WHERE i.RefCheckNo = "
         "'261130-9001'   AND Not (i.Price <> 0 AND i.Amt = 0 )  GROUP BY i.OrderPID    , i.TypeNo, i.ItemName   , "
         "i.ItemType, i.PriceType, i.PriceCap, i.ServType, i.Price, i.RefKPType  ORDER BY i.OrderPID, i.TypeNo, "
         "i.ItemName "},
        {itemsPlain(n), "SELECT *  From ORDERI WHERE RefCheckNo = '261130-9001' order by OrderPID, OrderTime, ListNo"},
        {itemsPortSummed(n),
         "SELECT i.OrderPID, i.TblName, i.TblSeq, i.TypeNo    , i.ItemType, i.ItemName    , i.PriceType, i.PriceCap, "
         "i.ServType, i.Price    , Sum(i.Qty) as Qty, Sum(i.Amt) as Amt  FROM ORDERI i  WHERE i.RefCheckNo = "
         "'261130-9001'   AND Not (i.Price <> 0 AND i.Amt = 0 )  GROUP BY i.OrderPID, i.TblName, i.TblSeq    , "
         "i.TypeNo, i.ItemName   , i.ItemType, i.PriceType, i.PriceCap, i.ServType, i.Price  ORDER BY i.OrderPID, "
         "i.TblName, i.TblSeq, i.TypeNo, i.ItemName  "},
        {itemsClassicSummed(n),
         "SELECT h.CheckNo, h.OrderPID, h.CustTotal   , i.TypeNo, i.ItemName   , ItemType, PriceType, PriceCap    , "
         "Avg(Price) as Price, Sum(Qty) as Qty, Sum(Amt) as Amt  FROM ORDERH h INNER JOIN ORDERI i   ON (h.OrderDate "
         "= I.OrderDate)   AND (h.OrderPID = I.OrderPID) WHERE h.CheckNo = '261130-9001'   AND i.DelMark <> 'f' AND "
         "i.DelMark <> 'F'  GROUP BY h.CheckNo, h.OrderPID, h.CustTotal   , i.TypeNo, i.ItemName   , ItemType, "
         "PriceType, PriceCap ORDER BY h.CheckNo, h.OrderPID, i.TypeNo, i.ItemName"},
        {orderHeads(n), "SELECT * FROM ORDERH h  WHERE CheckNo = '261130-9001' order by OrderPID"},
        {orderHeadsByTime(n), "SELECT * FROM ORDERH h  WHERE CheckNo = '261130-9001' order by FileDate "},
        {orderGuests(n, "A12-04"),
         "SELECT CustTotal FROM ORDERH  WHERE CheckNo = '261130-9001'   AND OrderPID = 'A12-04'"},
        {memberHead("V9001"),
         "Select CustNo, CustName, TBonusAmt, Tel1, BillAddr1, BillAddr2, TPoint  From Cust Where CustNo = 'V9001'"},
        {memberRow("V9001"), "Select *  From Cust Where CustNo = 'V9001'"},
        {menuPrice("O'Neil", 3), "Select Remark From MenuItem Where ItemName = 'O''Neil'   And TypeNo = 3"},
        {deductRemarks(n, "A12-03", "會員折抵", -100),
         "Select Remark, Amt  From ORDERI WHERE RefCheckNo = '261130-9001'   AND OrderPID = 'A12-03'   AND ItemName "
         "= '會員折抵'   AND Price = -100 order by OrderTime"},
        {deductRemarksClassic(n, "C01-1", "折價券"),
         "Select Remark, Amt  From ORDERI WHERE RefCheckNo = '261130-9001'   AND OrderPID = 'C01-1'   AND ItemName = "
         "'折價券' order by OrderTime"},
        {freeItems(n, true),
         "SELECT i.OrderPID    , i.ItemName   , PriceType, PriceCap, i.ServType, i.Price, i.Remark    , Sum(Qty) as "
         "Qty, Sum(Amt) as Amt  FROM ORDERI i  WHERE i.RefCheckNo = '261130-9001'   AND (i.Price <> 0 AND i.Amt = 0 ) "
         " GROUP BY i.OrderPID   , i.ItemName   , PriceType, PriceCap, i.ServType, i.Price, i.Remark  ORDER BY "
         "i.OrderPID, i.ItemName, PriceType, PriceCap, i.ServType, i.Remark"},
        {freeItems(n, false),
         "SELECT i.OrderPID    , i.ItemName   , PriceType, PriceCap, i.ServType, i.Price   , Sum(Qty) as Qty, "
         "Sum(Amt) as Amt  FROM ORDERI i  WHERE i.RefCheckNo = '261130-9001'   AND (i.Price <> 0 AND i.Amt = 0 )  "
         "GROUP BY i.OrderPID   , i.ItemName   , PriceType, PriceCap, i.ServType, i.Price  ORDER BY i.OrderPID, "
         "i.ItemName, PriceType, PriceCap, i.ServType"},
        {freeItemsClassic(n),
         "SELECT h.CheckNo, h.OrderPID    , i.ItemName   , PriceType, PriceCap    , Sum(Qty) as Qty, Sum(Amt) as Amt "
         " FROM ORDERH h INNER JOIN ORDERI i   ON (h.OrderDate = I.OrderDate)   AND (h.OrderPID = I.OrderPID) WHERE "
         "h.CheckNo = '261130-9001'   AND ( i.DelMark = 'f' OR i.DelMark = 'F' )  GROUP BY h.CheckNo, h.OrderPID   , "
         "i.ItemName   , PriceType, PriceCap ORDER BY h.CheckNo, h.OrderPID, i.ItemName"},
        {voucherCount(n),
         "Select Sum(Qty) as Qty  From ORDERI WHERE RefCheckNo = '261130-9001'   AND ItemName = '贈百元券'"},
        {voucherNumbers("2026/11/30", n),
         "Select *  From TK_I  WHERE TKDateS = '2026/11/30'   AND TKRemark = '261130-9001'"},
        {billAmount(n), "select checkamt from ocheck where checkno = '261130-9001'"},
        {itemQuerySql(ItemQuery::Plain, n), itemsPlain(n)},
        {billRow("W0001", true), "SELECT * From OCHECK WHERE CheckNo = 'W0001'   AND OPDate IS NULL  ORDER BY CheckNo"},
        {itemQuerySql(ItemQuery::OpenPlain, "W0001"),
         "SELECT * From ORDERI WHERE RefCheckNo = 'W0001'   AND OPDate IS NULL  order by OrderPID, OrderTime, ListNo"},
        {openOrderGuests("W9-1"), "SELECT CustTotal From ORDERH WHERE OrderPID = 'W9-1'   AND OPDate IS NULL "},
        {itemQuerySql(ItemQuery::ClassicSummed, n), itemsClassicSummed(n)},
    };
    // Each pair is the builder's output followed by the expected text. The itemQuerySql cases
    // expect the same text as the direct builders.
    for (const auto &[actual, expected] : cases)
        EXPECT_EQ(actual, expected);
}
