/*
 * Builds the per-store statement texts for the cross-store stock queries and does the arithmetic
 * on their replies. For every store's stock, layOutList and addMenu set up the result once and
 * itemRows maps names to work rows. The per-store steps are clearFigures, takeQuantities for each
 * figure column, computeNow and copyStore, each reading what the step before it wrote.
 * productFigures and materialFigures send their statements in sequence through the StoreStatement
 * callback, reusing one scratch grid. Their count statement goes first because the later
 * statements take their lower date bound from its countDate.
 */
#include "StockAcrossStores.h"

#include "PageLoaderSql.h"

#include "core/Formats.h"
#include "core/basBaseSql.h"
#include "platform/FlexGrid.h"

namespace qv {

namespace StockSql {

QString allStoreMenu()
{
    // The column order (type, kitchen type, name) is what addMenu copies into work columns 0 to 2.
    // The ordering fixes the order of the result rows.
    return QStringLiteral(" Select typeno , kptype, itemname from menuitem ") + QStringLiteral(" Where typeno < 900 ")
           + QStringLiteral("   and itemno < 900 ") + QStringLiteral("   and kptype <> 'DO' ")
           + QStringLiteral("   and kptype <> 'NI' ") + QStringLiteral("   and price1 > 0  ")
           + QStringLiteral(" order by typeno , itemno , itemname  ");
}

QString dailySales(const QVariant &day)
{
    // Grouping by ItemName gives the two-column shape that takeQuantities reads: name in column 0,
    // summed quantity in column 1.
    return QStringLiteral("Select  ItemName, Sum(Qty) as SumQty ") + QStringLiteral("   From ORDERI ")
           + QStringLiteral(" Where orderdate = ") + QuotDate(day) + QStringLiteral("  Group By  ItemName ");
}

QString openingCount(const QVariant &day)
{
    // The subquery picks the latest count strictly before the day. With counts on days 3 and 5 and
    // day 5 asked, the rows of day 3 come back. Items counted as 0 are not returned.
    return QStringLiteral("SELECT ItemName , PCQty") + QStringLiteral(" From ProdRPT")
           + QStringLiteral(" WHERE ProdDate = ( Select Max(ProdDate) From ProdRPT Where ProdDate < ") + QuotDate(day)
           + QStringLiteral(" ) ") + QStringLiteral("   and pcqty <> 0 ") + QStringLiteral(" ORDER BY RNo ");
}

namespace {
QString dailyProdI(const QVariant &day, const QString &priceType)
{
    // No Group By here, so each caller can add its own conditions before the grouping. priceType
    // is placed between quotes as given; callers pass only 1, 2 or 3.
    return QStringLiteral("Select ItemName, Sum(Qty) as SumQty from prodI ") + QStringLiteral(" Where OPDate = ")
           + QuotDate(day) + QStringLiteral("   And PriceType  = '") + priceType + QStringLiteral("' ");
}
} // namespace

QString dailyProduction(const QVariant &day)
{
    // The PO remark filter has to come before Group By, which is why dailyProdI leaves the
    // grouping to its callers.
    return dailyProdI(day, QStringLiteral("1")) + QStringLiteral("   and left( remark , 2) <> 'PO'")
           + QStringLiteral("  Group By  ItemName ");
}

QString dailyTransfersIn(const QVariant &day)
{
    return dailyProdI(day, QStringLiteral("2")) + QStringLiteral("  Group By  ItemName ");
}

QString dailyTransfersOut(const QVariant &day)
{
    return dailyProdI(day, QStringLiteral("3")) + QStringLiteral("  Group By  ItemName ");
}

QString productCount(const QString &item, const QString &sinceDay)
{
    // Newest first, so productFigures takes row 0 as the latest count. sinceDay limits how far
    // back a count is looked for.
    return QStringLiteral("Select ProdDate ,  PCQty from ProdRpt ") + QStringLiteral(" Where itemName = ") + QuotStr(item)
           + QStringLiteral("   and prodDate >= ") + QuotDate(sinceDay) + QStringLiteral(" Order by prodDate desc  ");
}

namespace {
// The lower bound after a count; none without one.
QString after(const QString &column, const QString &countDate)
{
    // The comparison is strict, so with a count on day D the lines dated D itself are not counted
    // again.
    return countDate.isEmpty() ? QString() : QStringLiteral(" And ") + column + QStringLiteral(" > ") + QuotDate(countDate);
}
} // namespace

QString productInOut(const QString &item, const QString &countDate, const QDate &today)
{
    // Grouping by both PriceType and Remark can give several rows for one price type;
    // productFigures adds them up. PO lines are left to productCustomerOrders.
    return QStringLiteral("Select PriceType, Remark , Sum(Qty) as SumQty from prodI ") + QStringLiteral(" Where itemname = ")
           + QuotStr(item) + after(QStringLiteral("opdate"), countDate) + QStringLiteral(" And opdate <= ") + QuotDate(today)
           + QStringLiteral(" And left(remark , 2) <> 'PO' ") + QStringLiteral(" GROUP BY PriceType ,Remark ");
}

QString productCustomerOrders(const QString &item, const QString &countDate, const QDate &today)
{
    // This is the complement of productInOut's remark filter. Without Group By it returns a single
    // summed row.
    return QStringLiteral("Select Sum(Qty) as SumQty from prodI ") + QStringLiteral(" Where itemname = ") + QuotStr(item)
           + after(QStringLiteral("opdate"), countDate) + QStringLiteral(" And opdate <= ") + QuotDate(today)
           + QStringLiteral(" And left(remark , 2) = 'PO' ");
}

namespace {
QString orderedSince(const QString &item, const QString &countDate)
{
    // Unlike the prodI statements, order lines get no upper date bound.
    return QStringLiteral("Select  sum(Qty) as TQty from orderi ") + QStringLiteral(" Where ItemName = ") + QuotStr(item)
           + after(QStringLiteral("orderdate"), countDate);
}
} // namespace

QString productSales(const QString &item, const QString &countDate)
{
    // This takes the order lines where neither mark is PO; productPickUps takes those where either
    // mark is PO.
    return orderedSince(item, countDate) + QStringLiteral(" And KSMark <> 'PO' and KPMark <> 'PO' ");
}

QString productPickUps(const QString &item, const QString &countDate)
{
    return orderedSince(item, countDate) + QStringLiteral(" And ( KSMark = 'PO' or KPMark = 'PO' ) ");
}

QString materialCount(const QString &material, const QString &sinceDay)
{
    // Row 0 is the latest count; scflag breaks ties within a day. The reply columns date, time and
    // quantity are read in that order by materialFigures.
    return QStringLiteral("Select SCDate , sctime , SCQty from MatRpt ") + QStringLiteral(" Where MatName = ")
           + QuotStr(material) + QStringLiteral("   and SCDate >= ") + QuotDate(sinceDay)
           + QStringLiteral(" Order by SCDate desc , scflag desc ");
}

QString periodAfterCount(const QString &dateColumn, const QString &seqColumn, const QString &countDate,
                         const QString &countTime)
{
    if (countDate.isEmpty())
        return {};
    if (countTime.isEmpty())
        return QStringLiteral(" And ") + dateColumn + QStringLiteral(" > ") + QuotDate(countDate);
    // The outer parentheses keep the OR from escaping the MatName or ItemName condition before it.
    return QStringLiteral(" And ( ( ") + dateColumn + QStringLiteral(" = ") + QuotDate(countDate) + QStringLiteral(" and ")
           + seqColumn + QStringLiteral(" > ") + QuotStr(countTime) + QStringLiteral(" ) ") + QStringLiteral("  or ")
           + dateColumn + QStringLiteral(" > ") + QuotDate(countDate) + QStringLiteral(")");
}

QString materialInOut(const QString &material, const QString &countDate, const QString &countTime)
{
    // Both inQty and sinqty count as goods in; the reply is one aggregate row.
    return QStringLiteral("Select sum (inQty + sinqty ) as InQty_T , sum(soutqty) as outQty_T from matio ")
           + QStringLiteral(" Where MatName = ") + QuotStr(material)
           + periodAfterCount(QStringLiteral("opdate"), QStringLiteral("MatIONo"), countDate, countTime);
}

QString materialUsage(const QString &material)
{
    // The three usage columns land in grid columns 1 to 3, where materialFigures picks one by
    // price type.
    return QStringLiteral("Select itemname , UQty1 , UQTy2 , UQty3  from MatUsage ") + QStringLiteral(" Where MatName = ")
           + QuotStr(material);
}

QString materialSales(const QString &itemList, const QString &countDate, const QString &countTime)
{
    return QStringLiteral("Select itemName , pricetype , sum(Qty) as TQty from orderi ")
           + QStringLiteral(" Where ItemName in (") + itemList + QStringLiteral(")")
           + periodAfterCount(QStringLiteral("orderdate"), QStringLiteral("ordertime"), countDate, countTime)
           + QStringLiteral(" Group by ItemName , pricetype ");
}

} // namespace StockSql

namespace AllStoreStock {

// Nine headings, one per WorkCol value, in the same order.
QString workHeader() { return QStringLiteral("類別|廚別|品項名稱|現存|昨存|生產|轉入|轉出|銷售"); }

QStringList listHeadings(const QStringList &storeNames)
{
    // With stores A and B this gives 15 headings: the three fixed ones, A現存 and B現存, A's five
    // figures (columns 5 to 9), then B's five (10 to 14).
    QStringList h{QStringLiteral("類別"), QStringLiteral("廚別"), QStringLiteral("品項名稱")};
    for (const QString &n : storeNames)
        h << n + QStringLiteral("現存");
    static const QStringList five{QStringLiteral("昨存"), QStringLiteral("生產"), QStringLiteral("轉入"),
                                  QStringLiteral("轉出"), QStringLiteral("銷售")};
    for (const QString &n : storeNames)
        for (const QString &f : five)
            h << n + f;
    return h;
}

void layOutList(FlexGrid &list, const QStringList &storeNames)
{
    const QStringList h = listHeadings(storeNames);
    // Setting rows and fixed rows to 1 leaves only the heading row.
    list.setRows(1);
    list.setFixedRows(1);
    list.setFixedCols(0);
    list.setCols(int(h.size()));
    for (int c = 0; c < h.size(); ++c)
        list.setTextMatrix(0, c, h.at(c));
}

QList<QStringList> addMenu(const FlexGrid &reply, FlexGrid &work, int storeCount)
{
    // Reply rows are read from row 0, since the reply has no header. copyStore pairs work row r
    // with result row r−1, so this assumes work holds only its heading row when called.
    QList<QStringList> workRows, result;
    workRows.reserve(reply.rows());
    result.reserve(reply.rows());
    for (int r = 0; r < reply.rows(); ++r) {
        QStringList three{reply.textMatrix(r, 0), reply.textMatrix(r, 1), reply.textMatrix(r, 2)};
        QStringList line = three;
        // 3 + 6 × storeCount cells, e.g. 15 for two stores, matching listHeadings.
        line.resize(3 + 6 * storeCount);
        result << line;
        // Padded to the work grid's width so the figure cells start empty; all rows are appended
        // in one call.
        three.resize(work.cols());
        workRows << three;
    }
    work.appendRows(workRows);
    return result;
}

QHash<QString, int> itemRows(const FlexGrid &work)
{
    QHash<QString, int> rows;
    rows.reserve(work.rows());
    // Starts at row 1 to skip the heading. A duplicated name gets figures only on its first row.
    for (int r = 1; r < work.rows(); ++r)
        if (const QString name = work.textMatrix(r, ColName); !rows.contains(name))
            rows.insert(name, r); // the first row of a name keeps it
    return rows;
}

void clearFigures(FlexGrid &work)
{
    // Without this, an item missing from a store's reply would keep the previous store's number,
    // since takeQuantities leaves unmatched rows untouched.
    for (int r = 1; r < work.rows(); ++r)
        for (int c = ColNow; c <= ColSold; ++c)
            work.setTextMatrix(r, c, QString());
}

void takeQuantities(const FlexGrid &reply, const QHash<QString, int> &rows, FlexGrid &work, int column)
{
    // If a name repeats in the reply, the later row overwrites the earlier one.
    for (int r = 0; r < reply.rows(); ++r) {
        const auto it = rows.constFind(reply.textMatrix(r, 0));
        if (it != rows.constEnd())
            work.setTextMatrix(it.value(), column, ToText(Val(reply.textMatrix(r, 1))));
    }
}

void computeNow(FlexGrid &work)
{
    for (int r = 1; r < work.rows(); ++r) {
        // For example, count 10, made 5, in 2, out 1 and sold 4 give 12.
        const double now = Val(work.textMatrix(r, ColCount)) + Val(work.textMatrix(r, ColMade))
                           + Val(work.textMatrix(r, ColIn)) - Val(work.textMatrix(r, ColOut))
                           - Val(work.textMatrix(r, ColSold));
        work.setTextMatrix(r, ColNow, ToText(now));
    }
}

void copyStore(const FlexGrid &work, QList<QStringList> &result, int store, int storeCount)
{
    // With two stores, store 2 has base 2 + 3 + 5 = 10 and its 現存 in column 4; store 1 has base 5
    // and its 現存 in column 3. The five figures are copied from ColCount to ColSold in heading
    // order. The r ≤ result.size() bound stops at the shorter of the two.
    const int base = storeCount + 3 + 5 * (store - 1);
    for (int r = 1; r < work.rows() && r <= result.size(); ++r) {
        QStringList &line = result[r - 1];
        line[store + 2] = ToText(Val(work.textMatrix(r, ColNow)));
        for (int k = 0; k < 5; ++k)
            line[base + k] = ToText(Val(work.textMatrix(r, ColCount + k)));
    }
}

} // namespace AllStoreStock

ProductFigures productFigures(const StoreStatement &run, FlexGrid &tmp, const QString &item, const QDate &today)
{
    ProductFigures p;
    // Without a count row, countDate stays empty and the later statements have no lower date
    // bound.
    run(StockSql::productCount(item, LoaderSql::lastMonthFirstDay(today)), tmp);
    if (tmp.rows() > 0) {
        p.countDate = tmp.textMatrix(0, 0);
        p.counted = Val(tmp.textMatrix(0, 1));
    }
    run(StockSql::productInOut(item, p.countDate, today), tmp);
    for (int r = 0; r < tmp.rows(); ++r) {
        const QString type = tmp.textMatrix(r, 0);
        const double qty = Val(tmp.textMatrix(r, 2));
        // Price types 1 and 2 count as goods in, 3 to 5 as transfers out; any other type is
        // ignored.
        if (type == QLatin1String("1") || type == QLatin1String("2"))
            p.goodsIn += qty;
        else if (type == QLatin1String("3") || type == QLatin1String("4") || type == QLatin1String("5"))
            p.transfersOut += qty;
    }
    // Reads a single aggregate, or 0 when the reply has no rows.
    const auto first = [&tmp] { return tmp.rows() > 0 ? Val(tmp.textMatrix(0, 0)) : 0.0; };
    run(StockSql::productCustomerOrders(item, p.countDate, today), tmp);
    p.customerOrders = first();
    run(StockSql::productSales(item, p.countDate), tmp);
    p.sales = first();
    run(StockSql::productPickUps(item, p.countDate), tmp);
    p.pickUps = first();
    return p;
}

MaterialFigures materialFigures(const StoreStatement &run, FlexGrid &tmp, FlexGrid &bom, const QString &material,
                                const QDate &today)
{
    MaterialFigures m;
    // Same pattern as productFigures, with the count time kept as well for periodAfterCount.
    run(StockSql::materialCount(material, LoaderSql::lastMonthFirstDay(today)), tmp);
    if (tmp.rows() > 0) {
        m.countDate = tmp.textMatrix(0, 0);
        m.countTime = tmp.textMatrix(0, 1);
        m.counted = Val(tmp.textMatrix(0, 2));
    }
    run(StockSql::materialInOut(material, m.countDate, m.countTime), tmp);
    if (tmp.rows() > 0) {
        m.goodsIn = Val(tmp.textMatrix(0, 0));
        m.transfersOut = Val(tmp.textMatrix(0, 1));
    }
    // The usage rows go into their own grid because tmp is reused by the sales statement while the
    // usage quantities are still needed.
    run(StockSql::materialUsage(material), bom);
    QString list;
    QHash<QString, int> usageRow; // item name as sent → first usage row
    for (int r = 0; r < bom.rows(); ++r) {
        const QString name = bom.textMatrix(r, 0);
        if (!usageRow.contains(name))
            usageRow.insert(name, r);
        // Blank names stay out of the IN list; each listed name is quoted by QuotStr.
        if (!name.trimmed().isEmpty())
            list += u',' + QuotStr(name.trimmed());
    }
    // When no item is named, no sales statement is sent and usedBySales stays 0.
    if (list.isEmpty())
        return m;
    // mid(1) drops the leading comma.
    run(StockSql::materialSales(list.mid(1), m.countDate, m.countTime), tmp);
    for (int r = 0; r < tmp.rows(); ++r) {
        const auto it = usageRow.constFind(tmp.textMatrix(r, 0));
        if (it == usageRow.constEnd())
            continue;
        const QString type = tmp.textMatrix(r, 1);
        // Price type 2 uses UQty2, 3 uses UQty3, and anything else uses UQty1. For example, 4 sold
        // at type 2 with UQty2 of 0.5 adds 2.
        const int col = type == QLatin1String("2") ? 2 : type == QLatin1String("3") ? 3 : 1;
        m.usedBySales += Val(tmp.textMatrix(r, 2)) * Val(bom.textMatrix(it.value(), col));
    }
    return m;
}

} // namespace qv
