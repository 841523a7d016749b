#pragma once
// What the checks page (3) and the monthly revenue page (5) compute and draw,
// as plain functions over the page grids: the status texts of the sum buttons,
// the order-items statement of a check, and the daily and monthly revenue
// reports drawn on a preview window.

#include <QString>

#include <functional>
#include <optional>

namespace qv {

class FlexGrid;
class PreviewWindow;

namespace ChecksPage {

// The statement that lists the order items of one check (every line, voided
// ones too: it filters on the check number only).
QString orderItemsSql(const QString &checkNo);

// cmdCalc: the checkout amounts (column 10) from row `row` to the last row;
// nothing when the row is no check row.
std::optional<QString> calcFromRowMsg(const FlexGrid &fg1, int row);

// cmdCalcChecks: checkout amounts and cash (columns 10 and 11) of the selected
// rows; nothing when fewer than two rows are selected.
std::optional<QString> calcChecksMsg(const FlexGrid &fg1);

// The pay-type cell of the daily report: the code, with "+C" when part of the
// check was paid in cash; empty for an empty code.
QString payTypeCell(const QString &code, double cash);

// Names of the pay types 1 to 3, asked when the summary is drawn.
using PayTypeNames = std::function<void(QString &pay1, QString &pay2, QString &pay3)>;

// Draws the daily revenue statistics of the checks in fg1 on w and ends its
// document. day is the business day the grid holds, time the "hh:mm:ss" of
// the report.
void buildDailyReport(PreviewWindow &w, const FlexGrid &fg1, const QString &day, const QString &time,
                      const PayTypeNames &payTypes);

// Draws the monthly revenue report of the month grid fg3 (header row, day
// rows, totals row) on w, mirrors its rows for the exports and ends its document.
void buildMonthReport(PreviewWindow &w, const FlexGrid &fg3, const QString &storeName);

} // namespace ChecksPage
} // namespace qv
