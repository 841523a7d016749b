/*
 * Builds the seven statements asked of each store, runs them through a caller-given ask function
 * and shapes the answers into a StoreLine, then sums finished grid lines into a totals line.
 * askStore asks the business date first, because every date-bound statement after it uses that
 * date. Each later statement either fills its cell or leaves it empty, and clears complete when it
 * gets nothing or is cancelled. cellValue turns a missing answer or a missing cell into 0, so the
 * sums never need to check for them.
 */
#include "LiveStatusQuery.h"

#include "core/Formats.h"

#include <cmath>

namespace qv::LiveStatus {

namespace {

// A missing answer or a row shorter than col gives 0. Sums and differences built from it never
// fail on short or absent rows.
double cellValue(const Row &row, int col)
{
    if (!row || col >= row->size())
        return 0;
    return Val(row->at(col));
}

} // namespace

QString statement(int n, const QDate &d, const QString &q)
{
    // D is the business date at midnight inside the store's date quote. With "#" it reads
    // #yyyy/MM/dd 00:00:00#, and with "'" it reads 'yyyy/MM/dd 00:00:00'.
    const QString D = q + d.toString(QStringLiteral("yyyy/MM/dd")) + QStringLiteral(" 00:00:00") + q;
    switch (n) {
    case BusinessDate:
        return QStringLiteral("SELECT paramvalue from xxParam ") + QStringLiteral("  Where ParamID = 'OPDate' ");
    case Guests:
        return QStringLiteral("SELECT Sum(CustTotal) as SumCustTotal , Count(*) as CountCheck ")
               + QStringLiteral("  FROM OCHECK ") + QStringLiteral("  Where CheckDate = ") + D
               + QStringLiteral("  AND BillTime <> '' ");
    case Expense1:
        return QStringLiteral("SELECT Sum(i.AMt) as SumAmt ") + QStringLiteral("  FROM ORDERI i ")
               + QStringLiteral("  Where i.OrderDate = ") + D + QStringLiteral("    And left(i.ItemName, 2)  = '支出'");
    case Settled:
        return QStringLiteral("SELECT Sum(CheckAmt) as SumAmt ") + QStringLiteral("  FROM OCHECK ")
               + QStringLiteral("  Where CheckDate = ") + D + QStringLiteral("  AND BillTime <> '' ");
    case Unpaid:
        return QStringLiteral("SELECT Sum(h.OrderAmt) as SumAmt ") + QStringLiteral("  FROM ORDERH h ")
               + QStringLiteral("  Where 1 = 1 ") + QStringLiteral("  AND h.OrderDate = ") + D
               + QStringLiteral("  AND ( h.CheckNo = '' or h.BillTime = '' )");
    // Year and month are compared as plain numbers, so this statement needs no date quote.
    case MonthRevenue:
        return QStringLiteral("SELECT Sum(OrderAmt) as SumAmt ") + QStringLiteral("  FROM M_Check ")
               + QStringLiteral("  Where year(OPDate) = ") + QString::number(d.year())
               + QStringLiteral("    And Month(OPDate) = ") + QString::number(d.month());
    case Expense:
        return QStringLiteral("SELECT Sum(i.Amt) as SumAmt ") + QStringLiteral("  FROM ORDERI i ")
               + QStringLiteral("  Where i.OrderDate = ") + D
               + QStringLiteral("   And left(i.ItemName, 2)  = '支出' ");
    // Any n outside 1..7 gives an empty statement.
    default:
        return {};
    }
}

QString waitSecondsText(int tenths)
{
    // 25 tenths give "2.5" and 70 tenths give "7".
    return plainNumber(tenths / 10.0);
}

QString plainNumber(double v)
{
    // Zero is special-cased, so -0.0 also prints "0".
    if (v == 0)
        return QStringLiteral("0");
    // 'g' with 15 digits drops trailing zeros: 1234.5 gives "1234.5" and 8.0 gives "8".
    return QString::number(v, 'g', 15);
}

QString amount(double v) { return Format(v, QStringLiteral("#,##0")); }

QString businessDayText(const QDate &d) { return QStringLiteral("營業日:") + d.toString(QStringLiteral("yyyy/MM/dd")); }

QString businessDayUnanswered() { return QStringLiteral("營業日:未回覆"); }

StoreLine askStore(const std::function<Row(const QString &)> &ask, const QDate &today, const QString &dateQuote,
                   bool skipMonth, const std::function<bool()> &cancelled)
{
    StoreLine line;
    line.businessDate = today;
    // With no cancel callback, stop is always false.
    auto stop = [&] { return cancelled && cancelled(); };
    // A cancelled or unanswered statement clears complete and returns nothing, so the caller skips
    // its cell and goes on.
    auto run = [&](int n) -> Row {
        if (stop()) {
            line.complete = false;
            return std::nullopt;
        }
        Row r = ask(statement(n, line.businessDate, dateQuote));
        if (!r)
            line.complete = false;
        return r;
    };

    const Row r1 = run(BusinessDate);
    if (!r1) {
        // A business day the store did not give is not "today": the figures
        // would be asked for a day the store may not be on.
        line.status = businessDayUnanswered();
        return line;
    }
    // A date in the first cell replaces today. An empty row or non-date text keeps today as the
    // business date.
    if (!r1->isEmpty() && IsDate(r1->at(0)))
        line.businessDate = ToDate(r1->at(0)).date();

    // A query without an answer leaves its cell empty; the others still run.
    if (const Row r = run(Guests)) {
        const double guests = cellValue(r, 0);
        // When the customer sum is 0, the check count stands in. For example, an answer of (0, 12)
        // shows "12" guests.
        line.guests = plainNumber(guests == 0 ? cellValue(r, 1) : guests);
    }
    // Both Expense1 and Settled are asked even if one fails. Net is filled only when both
    // answered.
    const Row e1 = run(Expense1);
    const Row s = run(Settled);
    if (const Row r = run(Unpaid))
        line.unpaid = plainNumber(cellValue(r, 0));
    if (s && e1) {
        // Net is settled minus the first expense sum. For example, 10000 - 1500 = 8500 is shown as
        // "8,500", and the number is kept for the net total.
        line.netValue = cellValue(s, 0) - cellValue(e1, 0);
        line.net = amount(line.netValue);
    }
    // With skipMonth, the month statement is never asked, so its empty cell does not clear
    // complete.
    if (!skipMonth)
        if (const Row r = run(MonthRevenue))
            line.month = amount(cellValue(r, 0));
    if (const Row r = run(Expense))
        line.expense = plainNumber(cellValue(r, 0));
    // The status shows the business date even when later statements went unanswered. Only a
    // missing business-date answer gives the unanswered text.
    line.status = businessDayText(line.businessDate);
    return line;
}

QStringList totalsLine(const QList<QStringList> &lines, double netTotal, bool skipMonth)
{
    double guests = 0, unpaid = 0, expense = 0, month = 0;
    for (const QStringList &l : lines) {
        // A line shorter than a column gives an empty cell for that column instead of reading past
        // its end.
        auto at = [&](int c) { return c < l.size() ? l.at(c) : QString(); };
        guests += Val(at(ColGuests));
        unpaid += Val(at(ColUnpaid));
        expense += Val(at(ColExpense));
        // Month cells are "#,##0" text, so the commas are removed before the value is read. For
        // example, "12,345" is read as 12345.
        month += Val(QString(at(ColMonth)).remove(u','));
    }
    // All kColCount cells start empty. IP, password and status stay empty, and so does month under
    // skipMonth.
    QStringList t(kColCount);
    t[ColName] = QStringLiteral("總計");
    t[ColGuests] = plainNumber(guests);
    t[ColUnpaid] = plainNumber(unpaid);
    t[ColExpense] = plainNumber(expense);
    // Net is not re-read from the formatted cells; the caller's numeric netTotal is formatted
    // instead.
    t[ColNet] = amount(netTotal);
    if (!skipMonth)
        t[ColMonth] = amount(month);
    return t;
}

} // namespace qv::LiveStatus
