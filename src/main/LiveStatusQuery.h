#pragma once
// The all-store status run without a window: the seven statements asked of
// each store, the shaping of their answers into a status line, and the
// totals line. The page feeds it the answers it gets over the store link.

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace qv {

namespace LiveStatus {

enum Query { BusinessDate = 1, Guests, Expense1, Settled, Unpaid, MonthRevenue, Expense };
constexpr int kQueryCount = 7;

// Columns of the status grid fgList.
enum Col { ColName = 0, ColIP, ColPwd, ColGuests, ColNet, ColUnpaid, ColMonth, ColExpense, ColStatus };
constexpr int kColCount = 9;

// Statement n (1..7) for the business date; dateQuote is the store's date
// quote ("#" for JET, "'" otherwise).
QString statement(int n, const QDate &businessDate, const QString &dateQuote);

// A login wait of so many tenths as the seconds saved under TrySec ("2.5", "7").
QString waitSecondsText(int tenths);

// A number as its shortest decimal text without grouping (1234.5).
QString plainNumber(double v);
// A number formatted "#,##0".
QString amount(double v);

// What a query got: the first row of its answer, or nothing when the store
// answered with an error, with no rows, or not in time.
using Row = std::optional<QStringList>;

// One store's line, filled query by query. Cells stay empty for what the
// store did not answer.
struct StoreLine {
    QDate businessDate;
    QString guests, net, unpaid, month, expense, status;
    double netValue = 0;          // settled less expenses, added to the net total
    bool complete = true;         // every query answered
};

// Asks the seven queries through ask (statement -> first row, an empty row
// when the store has none, nothing when it did not answer) and shapes the
// answers. A query that got nothing leaves its cell empty and the rest go on;
// but the business date that got nothing ends the store's queries, as the
// others are asked for that day. today is the business date when the store
// has none (or no date); skipMonth leaves query 6 out. cancelled is checked
// before every query.
StoreLine askStore(const std::function<Row(const QString &sql)> &ask, const QDate &today, const QString &dateQuote,
                   bool skipMonth, const std::function<bool()> &cancelled = {});

// Status text of a store that answered: "營業日:" and its business date.
QString businessDayText(const QDate &d);
// Status text of a store that did not answer the business date.
QString businessDayUnanswered();

// The totals line from the store lines (each kColCount cells). Sums columns
// 3, 5, 7 (plain) and 6 ("#,##0", unless skipMonth), net total in column 4.
QStringList totalsLine(const QList<QStringList> &lines, double netTotal, bool skipMonth);

} // namespace LiveStatus

} // namespace qv
