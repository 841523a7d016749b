#pragma once
// The statements and the arithmetic of the stock queries that visit every
// store: all stores' current stock of the chosen store's menu (page 12,
// 各店即時庫存), one product across stores (page 12, 選取品項查詢) and one
// material across stores (page 7, 選取品項查詢). Plain functions: the window
// sends the statements and puts the results into its grids.

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

namespace qv {

class FlexGrid;

// Runs one statement on the connected store into a grid without a header row
// (emptied first). The result of the sender is not needed: a failed or
// unanswered statement leaves the grid empty.
using StoreStatement = std::function<void(const QString &sql, FlexGrid &target)>;

namespace StockSql {

// --- All stores' current stock (the date texts are made date literals by QuotDate) --------
// The chosen store's menu: type number, kitchen type, item name.
QString allStoreMenu();
// Figures of one store: the business day's sales, the day's production,
// transfers in and transfers out.
QString dailySales(const QVariant &day);
QString dailyProduction(const QVariant &day);
QString dailyTransfersIn(const QVariant &day);
QString dailyTransfersOut(const QVariant &day);

// The stock a business day opens with, for both live stock queries (one store's
// and every store's): the counted quantities of the last count dated before
// that day. A count of the day itself already holds the day's sales.
QString openingCount(const QVariant &day);

// --- One product across stores -------------------------------------------------------------
// countDate: the count date as the store sent it; empty when the store has none.
QString productCount(const QString &item, const QString &sinceDay);
QString productInOut(const QString &item, const QString &countDate, const QDate &today);
QString productCustomerOrders(const QString &item, const QString &countDate, const QDate &today);
QString productSales(const QString &item, const QString &countDate);
QString productPickUps(const QString &item, const QString &countDate);

// --- One material across stores -------------------------------------------------------------
QString materialCount(const QString &material, const QString &sinceDay);
QString materialInOut(const QString &material, const QString &countDate, const QString &countTime);
QString materialUsage(const QString &material);
// itemList: the usage rows' item names as text literals, joined by ",".
QString materialSales(const QString &itemList, const QString &countDate, const QString &countTime);
// The period after a count: nothing without a count; the count day after the
// count time (compared as text with seqColumn) or a later day; without a count
// time, a later day only.
QString periodAfterCount(const QString &dateColumn, const QString &seqColumn, const QString &countDate,
                         const QString &countTime);

} // namespace StockSql

// --- All stores' current stock: the work grid and the result grid -----------------------------
namespace AllStoreStock {

// Work grid columns (one store's figures at a time).
enum WorkCol { ColType = 0, ColKitchen = 1, ColName = 2, ColNow = 3, ColCount = 4, ColMade = 5, ColIn = 6,
               ColOut = 7, ColSold = 8 };
QString workHeader();
// Result headings: 類別, 廚別, 品項名稱, every store's 現存, then every store's five figures.
QStringList listHeadings(const QStringList &storeNames);
// The result grid emptied to its heading row. The headings are set cell by
// cell, so a store name holding "|" or an alignment mark stays as it is.
void layOutList(FlexGrid &list, const QStringList &storeNames);
// Menu rows (type, kitchen type, name) into the work grid; gives the result
// rows (the same three cells, then every store's six cells, empty). The result
// rows are kept apart from the result grid while the stores are visited, as a
// grid row of a thousand cells is slow to write one cell at a time.
QList<QStringList> addMenu(const FlexGrid &reply, FlexGrid &work, int storeCount);
// Item name → first work row (from row 1) holding it.
QHash<QString, int> itemRows(const FlexGrid &work);
// Empties a store's figure columns (3 to 8) of every item row.
void clearFigures(FlexGrid &work);
// Reply rows (name, quantity) into a figure column; a name off the menu is passed over.
void takeQuantities(const FlexGrid &reply, const QHash<QString, int> &rows, FlexGrid &work, int column);
// 現存 = 昨存 + 生產 + 轉入 − 轉出 − 銷售 for every item row.
void computeNow(FlexGrid &work);
// Store number store (1 to storeCount) into its six result cells, as plain numbers.
void copyStore(const FlexGrid &work, QList<QStringList> &result, int store, int storeCount);

} // namespace AllStoreStock

// --- One product / one material across stores ------------------------------------------------
struct ProductFigures {
    QString countDate;     // as the store sent it; empty without a count
    double counted = 0;
    double goodsIn = 0;
    double transfersOut = 0;
    double customerOrders = 0;
    double pickUps = 0;
    double sales = 0;
    double current() const { return counted + goodsIn - transfersOut - sales; }
};
// The five statements of one store; today gives the reference day and the
// upper bound of the production lines.
ProductFigures productFigures(const StoreStatement &run, FlexGrid &tmp, const QString &item, const QDate &today);

struct MaterialFigures {
    QString countDate;     // as the store sent it; empty without a count
    QString countTime;
    double counted = 0;
    double goodsIn = 0;
    double transfersOut = 0;
    double usedBySales = 0;
    double current() const { return counted + goodsIn - transfersOut - usedBySales; }
};
// The count, in/out, usage and (when the usage rows name items) sales statements of one store.
MaterialFigures materialFigures(const StoreStatement &run, FlexGrid &tmp, FlexGrid &bom, const QString &material,
                                const QDate &today);

} // namespace qv
