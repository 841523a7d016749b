// The live-status run without a window: statements, shaping of the answers,
// stores that answer only in part, and the totals line.
#include "main/LiveStatusQuery.h"
#include "main/LoginWait.h"

#include <gtest/gtest.h>

#include <QMap>

using namespace qv;
using namespace qv::LiveStatus;

namespace {

// A store that answers each statement by its number (an empty row: it has
// none); a missing number means no answer (error reply or time-out).
struct FakeStore {
    // Maps a statement's number to the row it returns; a number present with an empty list is
    // answered with no row, which is not the same as no answer.
    QMap<int, QStringList> rows;
    // Every statement the fake was sent, in order, so the tests can count and inspect what
    // askStore asked.
    QStringList asked;
    // Only a statement built for this fake's own date and quote matches; one built for another day
    // or dialect gets no answer, just as a missing number does.
    Row operator()(const QString &sql)
    {
        asked << sql;
        for (int n = 1; n <= kQueryCount; ++n)
            if (sql == statement(n, date, quote) && rows.contains(n))
                return rows.value(n);
        return std::nullopt;
    }
    // Must equal the day askStore builds its later statements for, which is the business date row
    // 1 returns; this default matches the "2026/11/28" most tests answer.
    QDate date = QDate(2026, 11, 28);
    QString quote = QStringLiteral("'");
};

} // namespace

TEST(LiveStatusQuery, StatementsCarryTheDateInTheStoresDialect)
{
    // The third argument delimits date literals, so "#" gives #2026/01/05 00:00:00#; the
    // business-date statement carries no date, so its quote does not show.
    EXPECT_EQ(statement(BusinessDate, QDate(2026, 1, 5), "'"), "SELECT paramvalue from xxParam   Where ParamID = 'OPDate' ");
    EXPECT_EQ(statement(Settled, QDate(2026, 1, 5), "#"),
              "SELECT Sum(CheckAmt) as SumAmt   FROM OCHECK   Where CheckDate = #2026/01/05 00:00:00#  AND BillTime <> '' ");
    EXPECT_EQ(statement(MonthRevenue, QDate(2026, 1, 5), "'"),
              "SELECT Sum(OrderAmt) as SumAmt   FROM M_Check   Where year(OPDate) = 2026    And Month(OPDate) = 1");
    EXPECT_EQ(statement(Unpaid, QDate(2026, 12, 31), "'"),
              "SELECT Sum(h.OrderAmt) as SumAmt   FROM ORDERH h   Where 1 = 1   AND h.OrderDate = '2026/12/31 00:00:00'"
              "  AND ( h.CheckNo = '' or h.BillTime = '' )");
    // Number 8 is past the seven statements AllAnswered counts and gives an empty statement.
    EXPECT_TRUE(statement(8, QDate(2026, 1, 5), "'").isEmpty());
}

TEST(LiveStatusQuery, SavedWaitIsTheLoginWaitUsed)
{
    // The box's text through the shared login wait, saved back as seconds.
    const struct { const char *text; const char *saved; } cases[] = {
        {"", "7"}, {"0", "7"}, {"abc", "7"}, {"15", "15"}, {"3.9", "3.9"}, {" 2", "2"}, {"-4", "7"}, {"0.25", "0.3"},
    };
    // Invalid, zero or negative text falls back to 70 tenths, saved as "7"; "0.25" rounds to 3
    // tenths, saved as "0.3".
    for (const auto &c : cases)
        EXPECT_EQ(waitSecondsText(LoginWaitTenths(QString::fromUtf8(c.text))), QString::fromUtf8(c.saved)) << c.text;
}

TEST(LiveStatusQuery, NumbersPlainAndGrouped)
{
    EXPECT_EQ(plainNumber(1234.5), "1234.5");
    EXPECT_EQ(plainNumber(0), "0");
    EXPECT_EQ(plainNumber(12), "12");
    // amount groups thousands with commas, while plainNumber never groups and drops a zero
    // fraction.
    EXPECT_EQ(amount(1244567), "1,244,567");
    EXPECT_EQ(amount(-300), "-300");
}

TEST(LiveStatusQuery, AllAnswered)
{
    FakeStore s;
    // Row 2 holds guests and then bills; net is row 4 less row 3 (12345 − 300 = 12045); row 6 is
    // the month figure.
    s.rows = {{1, {"2026/11/28"}}, {2, {"35", "12"}}, {3, {"300"}}, {4, {"12345"}},
              {5, {"880.5"}},      {6, {"1234567"}},  {7, {"300"}}};
    // std::ref keeps the calls on s itself, so asked is filled here; false leaves the month figure
    // counted.
    const StoreLine l = askStore(std::ref(s), QDate(2026, 12, 12), "'", false);
    EXPECT_EQ(l.businessDate, QDate(2026, 11, 28));
    EXPECT_EQ(l.guests, "35");
    EXPECT_EQ(l.net, "12,045");
    EXPECT_EQ(l.netValue, 12045);
    EXPECT_EQ(l.unpaid, "880.5");
    EXPECT_EQ(l.month, "1,234,567");
    EXPECT_EQ(l.expense, "300");
    EXPECT_EQ(l.status, "營業日:2026/11/28");
    EXPECT_TRUE(l.complete);
    EXPECT_EQ(s.asked.size(), 7);
}

TEST(LiveStatusQuery, NoGuestsShowsTheBillCount)
{
    FakeStore s;
    // Zero guests shows the bill count (12) instead; answered empty cells count as 0 for net and
    // unpaid.
    s.rows = {{1, {"2026/11/28"}}, {2, {"0", "12"}}, {3, {""}}, {4, {""}}, {5, {""}}, {6, {""}}, {7, {""}}};
    const StoreLine l = askStore(std::ref(s), QDate(2026, 12, 12), "'", false);
    EXPECT_EQ(l.guests, "12");
    EXPECT_EQ(l.net, "0");
    EXPECT_EQ(l.unpaid, "0");
}

TEST(LiveStatusQuery, BusinessDateThatIsNoDateMeansToday)
{
    FakeStore s;
    // An unreadable business date falls back to today, and the later statements are built for it,
    // so the fake must match that day.
    s.date = QDate(2026, 12, 12);
    s.rows = {{1, {"not a date"}}, {4, {"100"}}, {3, {"0"}}};
    const StoreLine l = askStore(std::ref(s), QDate(2026, 12, 12), "'", false);
    EXPECT_EQ(l.businessDate, QDate(2026, 12, 12));
    EXPECT_EQ(l.net, "100");
}

// A business date the store has none of is today; one the store did not
// answer is not: no figure is asked for this store, for the day is unknown.
TEST(LiveStatusQuery, AnUnansweredBusinessDateIsNotToday)
{
    FakeStore s;
    s.date = QDate(2026, 12, 12);
    s.rows = {{1, {}}, {2, {"35", "12"}}, {3, {"0"}}, {4, {"100"}}, {5, {"0"}}, {6, {"1"}}, {7, {"0"}}};
    StoreLine l = askStore(std::ref(s), QDate(2026, 12, 12), "'", false);
    EXPECT_EQ(l.businessDate, QDate(2026, 12, 12)) << "no row: today";
    EXPECT_EQ(l.net, "100");
    EXPECT_TRUE(l.complete);
    EXPECT_EQ(l.status, "營業日:2026/12/12");

    // Without row 1 the business date gets no answer; asked is cleared so only this second run is
    // counted.
    s.rows.remove(1);
    s.asked.clear();
    l = askStore(std::ref(s), QDate(2026, 12, 12), "'", false);
    EXPECT_EQ(s.asked.size(), 1) << "nothing asked for a day not known";
    EXPECT_FALSE(l.complete);
    for (const QString &cell : {l.guests, l.net, l.unpaid, l.month, l.expense})
        EXPECT_EQ(cell, "");
    EXPECT_EQ(l.netValue, 0);
    EXPECT_EQ(l.status, businessDayUnanswered());
}

// A query without an answer leaves its cell empty and the others still run;
// nothing is taken from an earlier answer.
TEST(LiveStatusQuery, UnansweredQueriesLeaveTheirCellsEmpty)
{
    FakeStore s;
    // Rows 3, 5 and 6 get no answer; net needs both rows 3 and 4, so it stays empty although row 4
    // answered.
    s.rows = {{1, {"2026/11/28"}}, {2, {"35", "12"}}, {4, {"12345"}}, {7, {"300"}}};
    const StoreLine l = askStore(std::ref(s), QDate(2026, 12, 12), "'", false);
    EXPECT_EQ(l.guests, "35");
    EXPECT_EQ(l.net, "");          // expense 1 missing: no net figure
    EXPECT_EQ(l.netValue, 0);
    EXPECT_EQ(l.unpaid, "");
    EXPECT_EQ(l.month, "");
    EXPECT_EQ(l.expense, "300");
    EXPECT_FALSE(l.complete);
    EXPECT_EQ(s.asked.size(), 7);
}

TEST(LiveStatusQuery, MonthLeftOutWhenNotCounted)
{
    FakeStore s;
    s.rows = {{1, {"2026/11/28"}}, {6, {"999"}}};
    // true means the month is not counted: six statements, with MonthRevenue never sent.
    const StoreLine l = askStore(std::ref(s), QDate(2026, 12, 12), "'", true);
    EXPECT_EQ(l.month, "");
    EXPECT_EQ(s.asked.size(), 6);
    EXPECT_FALSE(s.asked.contains(statement(MonthRevenue, s.date, "'")));
}

TEST(LiveStatusQuery, CancelStopsBeforeTheNextQuery)
{
    FakeStore s;
    s.rows = {{1, {"2026/11/28"}}, {2, {"1", "1"}}};
    int calls = 0;
    // The cancel check runs before each query; calls 1 and 2 return false and call 3 returns true,
    // so two statements go out.
    const StoreLine l = askStore(std::ref(s), QDate(2026, 12, 12), "'", false, [&] { return ++calls > 2; });
    EXPECT_EQ(s.asked.size(), 2);
    EXPECT_FALSE(l.complete);
}

TEST(LiveStatusQuery, TotalsLine)
{
    QList<QStringList> lines;
    // Builds a kColCount row with only the four summed columns filled.
    auto line = [](const char *guests, const char *unpaid, const char *month, const char *expense) {
        QStringList l(kColCount);
        l[ColGuests] = guests;
        l[ColUnpaid] = unpaid;
        l[ColMonth] = month;
        l[ColExpense] = expense;
        return l;
    };
    lines << line("35", "880.5", "1,234,567", "300") << line("12", "0", "10,000", "0.5")
          << line("", "", "", "") /* offline store */;
    // Net comes in as a number (24090) rather than from the cells; grouped cells are parsed, as in
    // 1,234,567 + 10,000 = 1,244,567, and empty cells are skipped.
    const QStringList t = totalsLine(lines, 24090, false);
    EXPECT_EQ(t[ColName], "總計");
    EXPECT_EQ(t[ColGuests], "47");
    EXPECT_EQ(t[ColNet], "24,090");
    EXPECT_EQ(t[ColUnpaid], "880.5");
    EXPECT_EQ(t[ColMonth], "1,244,567");
    EXPECT_EQ(t[ColExpense], "300.5");
    // true leaves the month total empty.
    EXPECT_EQ(totalsLine(lines, 0, true)[ColMonth], "");
}
