#pragma once
// One store's product stock on the item grid of page 12: the four statements
// of the day's movements, where their replies go, the current stock and sales
// ratio of every item, and the two row orders of the sort button. Plain
// functions on the grid, so tests run them without a window.

#include <QColor>
#include <QHash>
#include <QString>

namespace qv {

class FlexGrid;

namespace ProdOnLine {

// Columns of the item grid fgMenuItem.
enum Column {
    ColType = 0, ColName = 1, ColOpening = 2, ColProduced = 3, ColProducedPO = 4,
    ColSales = 5, ColPickup = 6, ColStock = 7, ColRatio = 8, ColSortKey = 9,
};
constexpr int kStatements = 4;

// Statement n (0 to 3: sales, pick-ups, production, customer-order production)
// for the business date literal D (from QuotDate), and the column its reply fills.
QString statement(int n, const QString &dateLiteral);
int targetColumn(int n);

// Item name → its first item row (from row 1); a name listed twice keeps its first row.
QHash<QString, int> firstRows(const FlexGrid &items);
// Writes the quantity (field 1) of every reply row into column col of its item;
// names that match no item are passed over.
void applyReply(FlexGrid &items, const QHash<QString, int> &rows, const FlexGrid &reply, int col);
// 昨存 of the business day from the opening-count reply: every item row's
// column 2 emptied, then filled as applyReply does (an item left out of the
// count has none).
void takeOpening(FlexGrid &items, const QHash<QString, int> &rows, const FlexGrid &reply);
// Current stock and ratio of every item row with a positive base (opening +
// production); every item row turns white on columns 0 to 8.
void computeStock(FlexGrid &items);
// The ratio in whole percent: floor(sales × 100 ÷ base). Multiplying first keeps
// 57 of 100 at 57 (57 ÷ 100 × 100 is just below 57 in binary).
double salesRatio(double sales, double base);

// Row colours: yellow above 70, red below 40, white between (both included).
QColor ratioColor(double ratio);
QColor white();
// "紅黃燈排序": colours by ratio and sorts by it, largest first; rows with an empty
// ratio keep their colour and come last, in menu order.
void sortByRatio(FlexGrid &items);
// "依品項排序": every row white, back in menu order (SortKey).
void sortByMenu(FlexGrid &items);

// The legend under the grid.
QString legend();

} // namespace ProdOnLine
} // namespace qv
