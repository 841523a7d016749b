/*
 * Builds the four day statements for one store's item grid, maps each reply onto item rows by item
 * name, then computes stock and sales ratio and reorders the rows. The expected order is firstRows
 * once, takeOpening and applyReply into targetColumn(n) for each reply, computeStock, then
 * sortByRatio or sortByMenu. Row 0 of the item grid is its header, so item loops start at 1, while
 * reply grids are read from row 0. Row order is changed only through the grid's own sort on the
 * SortKey column.
 */
#include "ProdOnLine.h"

#include "core/Formats.h"
#include "platform/FlexGrid.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace qv::ProdOnLine {

QString statement(int n, const QString &D)
{
    switch (n) {
    case 0:
        // D is spliced in as given. Statements 0 and 1 split ORDERI rows by the PO marks: 0 takes
        // rows where neither mark is PO, 1 rows where either one is.
        return QStringLiteral("Select  ItemName, Sum(Qty) as SumQty ") + QStringLiteral("   From ORDERI ")
               + QStringLiteral(" Where orderdate = ") + D
               + QStringLiteral("   and ksmark <> 'PO' and kpmark <> 'PO' ") + QStringLiteral("  Group By  ItemName ");
    case 1:
        return QStringLiteral("Select  ItemName, Sum(Qty) as SumQty ") + QStringLiteral("   From ORDERI ")
               + QStringLiteral(" Where orderdate = ") + D
               + QStringLiteral("   and ( ksmark = 'PO' or kpmark = 'PO' ) ") + QStringLiteral("  Group By  ItemName ");
    case 2:
        // Statements 2 and 3 take prodI rows of price type 1 or 2 only, split by whether the
        // remark starts with PO.
        return QStringLiteral("Select ItemName, Sum(Qty) as SumQty from prodI ") + QStringLiteral(" Where OPDate = ") + D
               + QStringLiteral("   And PriceType in ('1', '2') ") + QStringLiteral("   and left( remark , 2) <> 'PO'")
               + QStringLiteral("  Group By  ItemName ");
    case 3:
        return QStringLiteral("Select ItemName, Sum(Qty) as SumQty from prodI ") + QStringLiteral(" Where OPDate = ") + D
               + QStringLiteral("   And PriceType in ('1', '2') ") + QStringLiteral("   and left( remark , 2) = 'PO'")
               + QStringLiteral("  Group By  ItemName ");
    default:
        return {};
    }
}

int targetColumn(int n)
{
    static const int cols[kStatements] = {ColSales, ColPickup, ColProduced, ColProducedPO};
    // Out of range gives -1, e.g. targetColumn(4).
    return n >= 0 && n < kStatements ? cols[n] : -1;
}

QHash<QString, int> firstRows(const FlexGrid &items)
{
    QHash<QString, int> rows;
    rows.reserve(items.rows());
    // A later row with the same name never receives any reply value.
    for (int r = 1; r < items.rows(); ++r)
        if (!rows.contains(items.textMatrix(r, ColName)))
            rows.insert(items.textMatrix(r, ColName), r);
    return rows;
}

void applyReply(FlexGrid &items, const QHash<QString, int> &rows, const FlexGrid &reply, int col)
{
    for (int r = 0; r < reply.rows(); ++r) {
        const auto it = rows.constFind(reply.textMatrix(r, 0));
        if (it != rows.constEnd())
            items.setTextMatrix(it.value(), col, ToText(Val(reply.textMatrix(r, 1))));
    }
}

void takeOpening(FlexGrid &items, const QHash<QString, int> &rows, const FlexGrid &reply)
{
    for (int r = 1; r < items.rows(); ++r)
        items.setTextMatrix(r, ColOpening, QString());
    applyReply(items, rows, reply, ColOpening);
}

// computeStock only calls this with base > 0.
double salesRatio(double sales, double base) { return std::floor(sales * 100.0 / base); }

QColor white() { return FlexGrid::fromBgr(0xFFFFFF); }

QColor ratioColor(double ratio)
{
    if (ratio > 70)
        return FlexGrid::fromBgr(0x00FFFF);
    if (ratio < 40)
        return FlexGrid::fromBgr(0x0000FF);
    return white();
}

void computeStock(FlexGrid &items)
{
    for (int r = 1; r < items.rows(); ++r) {
        const double base = Val(items.textMatrix(r, ColOpening)) + Val(items.textMatrix(r, ColProduced));
        const double sales = Val(items.textMatrix(r, ColSales));
        // Rows with base ≤ 0 keep whatever Stock and Ratio they already held.
        if (base > 0) {
            items.setTextMatrix(r, ColStock, ToText(base - sales));
            items.setTextMatrix(r, ColRatio, ToText(salesRatio(sales, base)));
        }
        items.setCellBackColor(r, 0, r, ColRatio, white());
    }
}

void sortByRatio(FlexGrid &items)
{
    // last is the index of the last item row; with no item rows there is nothing to sort.
    const int last = items.rows() - 1;
    if (last < 1)
        return;
    struct Key {
        int row;
        bool rated;
        double ratio, menu;
        QString sortKey;
    };
    std::vector<Key> keys;
    for (int r = 1; r <= last; ++r) {
        const QString ratio = items.textMatrix(r, ColRatio);
        // A row without a ratio keeps the colour it had.
        if (!ratio.isEmpty())
            items.setCellBackColor(r, 0, r, ColRatio, ratioColor(Val(ratio)));
        // menu is SortKey as a number for ordering; sortKey keeps the text so it can be put back
        // exactly.
        keys.push_back({r, !ratio.isEmpty(), Val(ratio), Val(items.textMatrix(r, ColSortKey)),
                        items.textMatrix(r, ColSortKey)});
    }
    // Largest ratio first, equal ones in their present order; unrated rows last, in menu order.
    std::stable_sort(keys.begin(), keys.end(), [](const Key &a, const Key &b) {
        if (a.rated != b.rated)
            return a.rated;
        // Example: ratios 80, 50, empty (menu 3), 50, empty (menu 1) come out as 80, 50, 50 (in
        // their present order), then menu 1, menu 3.
        return a.rated ? a.ratio > b.ratio : a.menu < b.menu;
    });
    // The grid moves rows only by sorting: the wanted position goes into SortKey for
    // one sort, then every row gets its own SortKey back.
    for (size_t i = 0; i < keys.size(); ++i)
        items.setTextMatrix(keys[i].row, ColSortKey, QString::number(i));
    // Rows 1 to last are sorted on the temporary positions 0, 1, 2 ...
    items.sort(ColSortKey, FlexGrid::SortNumericAscending, 1, last);
    for (size_t i = 0; i < keys.size(); ++i)
        items.setTextMatrix(int(i) + 1, ColSortKey, keys[i].sortKey);
}

void sortByMenu(FlexGrid &items)
{
    const int last = items.rows() - 1;
    if (last < 1)
        return;
    // Columns 0 to ColRatio of every item row turn white.
    items.setCellBackColor(1, 0, last, ColRatio, white());
    // Works because SortKey holds the menu positions, which sortByRatio restores after its own
    // sort.
    items.sort(ColSortKey, FlexGrid::SortNumericAscending, 1, last);
}

QString legend()
{
    return QStringLiteral("黃色:銷貨量/進貨量>70%-表庫存不足") + QStringLiteral("\r\n")
           + QStringLiteral("紅色:銷貨量/進貨量<40%-表庫存過多");
}

} // namespace qv::ProdOnLine
