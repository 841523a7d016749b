/*
 * Builds the SQL text the bills run; nothing here opens a connection or executes anything. Each
 * function joins fixed fragments in a set order: the select list, the source tables, the filters,
 * then any grouping and ordering. Text values enter through q, and numbers enter unquoted as
 * plainNumber text. Several statements come in pairs that divide the same rows. Summed and
 * complimentary item queries use opposite Price/Amt conditions, and the classic pair uses opposite
 * DelMark tests, so a change to one side's filter usually needs the mirror change on the other.
 */
#include "BillSql.h"

#include "core/basBaseSql.h"
#include "receipt/PortTickets.h"

namespace qv::billsql {

namespace {
// Every quoted value in this file passes through this one call, so quoting changes in one place.
QString q(const QString &v) { return QuotStr(v); }
} // namespace

// Appended after the WHERE clause to keep only rows whose OPDate is still NULL. The leading spaces
// keep it apart from the quoted value before it.
const QString kOpenDay = QStringLiteral("   AND OPDate IS NULL ");

// The open-day filter goes between WHERE and ORDER BY. With openOnly the text reads "... WHERE
// CheckNo = <quoted> AND OPDate IS NULL ORDER BY CheckNo".
QString billRow(const QString &checkNo, bool openOnly)
{
    return QStringLiteral("SELECT *") + QStringLiteral(" From OCHECK") + QStringLiteral(" WHERE CheckNo = ") + q(checkNo)
           + (openOnly ? kOpenDay : QString()) + QStringLiteral(" ORDER BY CheckNo");
}

QString invoices(const QString &checkNo)
{
    return QStringLiteral("Select * From INVOICE ") + QStringLiteral(" WHERE CheckNo = ") + q(checkNo)
           + QStringLiteral("   AND DelMark = '' ") + QStringLiteral(" ORDER BY InvNo");
}

QString itemsSummed(const QString &checkNo, bool withRemark)
{
    return QStringLiteral("SELECT i.OrderPID ") + QStringLiteral("   , i.TypeNo, i.ItemName, i.ItemType ")
           + (withRemark ? QStringLiteral("   , i.PriceType, i.PriceCap, i.ServType, i.RefKPType, i.Remark ")
                         : QStringLiteral("   , i.PriceType, i.PriceCap, i.ServType, i.RefKPType "))
           + QStringLiteral("   , i.Price , Sum(i.Qty) as Qty, Sum(i.Amt) as Amt ") + QStringLiteral(" FROM ORDERI i ")
           + QStringLiteral(" WHERE i.RefCheckNo = ") + q(checkNo)
           + QStringLiteral("   AND Not (i.Price <> 0 AND i.Amt = 0 ) ") + QStringLiteral(" GROUP BY i.OrderPID ")
           + QStringLiteral("   , i.TypeNo, i.ItemName")
           + (withRemark
                  ? QStringLiteral("   , i.ItemType, i.PriceType, i.PriceCap, i.ServType, i.Price, i.RefKPType, i.Remark ")
                  : QStringLiteral("   , i.ItemType, i.PriceType, i.PriceCap, i.ServType, i.Price, i.RefKPType "))
           + (withRemark ? QStringLiteral(" ORDER BY i.OrderPID, i.TypeNo, i.ItemName, i.Remark ")
                         : QStringLiteral(" ORDER BY i.OrderPID, i.TypeNo, i.ItemName "));
}

namespace {

// The bill's items summed per order and table, with the kitchen-print type when asked.
QString itemsByTable(const QString &checkNo, bool refKPType)
{
    // Every fragment of cols starts with "   , " (three spaces, comma, space). For the GROUP BY,
    // mid(4) cuts "   ," so " i.PriceType, ..." follows "i.ItemType,"; the grouped columns then
    // match the selected ones.
    const QString cols = refKPType ? QStringLiteral("   , i.PriceType, i.PriceCap, i.ServType, i.Price, i.RefKPType ")
                                   : QStringLiteral("   , i.PriceType, i.PriceCap, i.ServType, i.Price ");
    // Grouping is per order, then table name and seat, then item and price, and the ORDER BY
    // follows the same leading columns. Rows of one table therefore arrive together inside each
    // order.
    return QStringLiteral("SELECT i.OrderPID, i.TblName, i.TblSeq, i.TypeNo ") + QStringLiteral("   , i.ItemType, i.ItemName ")
           + cols + QStringLiteral("   , Sum(i.Qty) as Qty, Sum(i.Amt) as Amt ") + QStringLiteral(" FROM ORDERI i ")
           + QStringLiteral(" WHERE i.RefCheckNo = ") + q(checkNo)
           + QStringLiteral("   AND Not (i.Price <> 0 AND i.Amt = 0 ) ")
           + QStringLiteral(" GROUP BY i.OrderPID, i.TblName, i.TblSeq ") + QStringLiteral("   , i.TypeNo, i.ItemName")
           + QStringLiteral("   , i.ItemType,") + cols.mid(4)
           + QStringLiteral(" ORDER BY i.OrderPID, i.TblName, i.TblSeq, i.TypeNo, i.ItemName  ");
}

} // namespace

// Port bills group without the RefKPType column.
QString itemsPortSummed(const QString &checkNo) { return itemsByTable(checkNo, false); }

QString itemsEscPlain(const QString &checkNo)
{
    return QStringLiteral("SELECT *") + QStringLiteral(" From ORDERI") + QStringLiteral(" WHERE RefCheckNo = ") + q(checkNo)
           + QStringLiteral(" order by OrderPID, OrderTime, ListNo");
}

// ESC/POS bills group with RefKPType, so lines that differ only in that kind stay as separate
// rows.
QString itemsEscSummed(const QString &checkNo) { return itemsByTable(checkNo, true); }

// Price >= 0 leaves out negative-priced rows but keeps complimentary ones (price set, amount
// zero). With no matching rows, SUM returns NULL rather than 0.
QString itemQtySum(const QString &checkNo)
{
    return QStringLiteral("SELECT sum(i.Qty) as Qty ") + QStringLiteral(" FROM ORDERI i ")
           + QStringLiteral(" WHERE i.RefCheckNo = ") + q(checkNo) + QStringLiteral("   AND i.Price >= 0 ");
}

// Ticket rows are matched on TKRemark holding the check number, plus the date. This is the
// store-restricted form of voucherNumbers.
QString voucherNumbersOfStore(const QString &billDate, const QString &checkNo, const QString &storeId)
{
    return QStringLiteral("Select * ") + QStringLiteral(" From TK_I ") + QStringLiteral(" WHERE TKDateS = ") + q(billDate)
           + QStringLiteral("   AND TKRemark = ") + q(checkNo) + QStringLiteral("   AND STOREID  = ") + q(storeId);
}

// The fixed parameter id is quoted through q like any other value.
QString qrSlipParam()
{
    return QStringLiteral("Select * from xxparam ") + QStringLiteral(" where paramid = ") + q(QStringLiteral("PrintMKTQRCode"));
}

// The two branches differ only in the open-day filter; both order rows by order, order time and
// list number.
QString itemsPlain(const QString &checkNo, bool openOnly)
{
    if (openOnly)
        return QStringLiteral("SELECT *") + QStringLiteral(" From ORDERI") + QStringLiteral(" WHERE RefCheckNo = ")
               + q(checkNo) + kOpenDay + QStringLiteral(" order by OrderPID, OrderTime, ListNo");
    return QStringLiteral("SELECT * ") + QStringLiteral(" From ORDERI") + QStringLiteral(" WHERE RefCheckNo = ") + q(checkNo)
           + QStringLiteral(" order by OrderPID, OrderTime, ListNo");
}

// The head join needs both OrderDate and OrderPID to match, so an order id on another date joins
// nothing. Price is not grouped and comes back as Avg(Price). Rows with DelMark f or F are left
// out here and selected by freeItemsClassic.
QString itemsClassicSummed(const QString &checkNo)
{
    return QStringLiteral("SELECT h.CheckNo, h.OrderPID, h.CustTotal") + QStringLiteral("   , i.TypeNo, i.ItemName")
           + QStringLiteral("   , ItemType, PriceType, PriceCap ")
           + QStringLiteral("   , Avg(Price) as Price, Sum(Qty) as Qty, Sum(Amt) as Amt ")
           + QStringLiteral(" FROM ORDERH h INNER JOIN ORDERI i") + QStringLiteral("   ON (h.OrderDate = I.OrderDate)")
           + QStringLiteral("   AND (h.OrderPID = I.OrderPID)") + QStringLiteral(" WHERE h.CheckNo = ") + q(checkNo)
           + QStringLiteral("   AND i.DelMark <> 'f' AND i.DelMark <> 'F' ")
           + QStringLiteral(" GROUP BY h.CheckNo, h.OrderPID, h.CustTotal") + QStringLiteral("   , i.TypeNo, i.ItemName")
           + QStringLiteral("   , ItemType, PriceType, PriceCap")
           + QStringLiteral(" ORDER BY h.CheckNo, h.OrderPID, i.TypeNo, i.ItemName");
}

// Same statement as orderHeadsEsc apart from a trailing space.
QString orderHeads(const QString &checkNo)
{
    return QStringLiteral("SELECT *") + QStringLiteral(" FROM ORDERH h ") + QStringLiteral(" WHERE CheckNo = ") + q(checkNo)
           + QStringLiteral(" order by OrderPID");
}

QString orderHeadsEsc(const QString &checkNo)
{
    return QStringLiteral("SELECT *") + QStringLiteral(" FROM ORDERH h ") + QStringLiteral(" WHERE CheckNo = ") + q(checkNo)
           + QStringLiteral(" order by OrderPID ");
}

// Ordered by FileDate rather than by order id, so the first row is the earliest filed order.
QString orderHeadsByTime(const QString &checkNo)
{
    return QStringLiteral("SELECT *") + QStringLiteral(" FROM ORDERH h ") + QStringLiteral(" WHERE CheckNo = ") + q(checkNo)
           + QStringLiteral(" order by FileDate ");
}

// Keyed on the order id alone, not the check number, and limited to rows with OPDate still NULL.
QString openOrderGuests(const QString &orderPID)
{
    return QStringLiteral("SELECT CustTotal") + QStringLiteral(" From ORDERH") + QStringLiteral(" WHERE OrderPID = ")
           + q(orderPID) + kOpenDay;
}

// Keyed on both the check number and the order id, with no open-day filter.
QString orderGuests(const QString &checkNo, const QString &orderPID)
{
    return QStringLiteral("SELECT CustTotal FROM ORDERH ") + QStringLiteral(" WHERE CheckNo = ") + q(checkNo)
           + QStringLiteral("   AND OrderPID = ") + q(orderPID);
}

// Selects a fixed column list; memberRow reads every column, memberEsc and memberPort read fewer.
QString memberHead(const QString &vipNo)
{
    return QStringLiteral("Select CustNo, CustName, TBonusAmt, Tel1, BillAddr1, BillAddr2, TPoint ")
           + QStringLiteral(" From Cust") + QStringLiteral(" Where CustNo = ") + q(vipNo);
}

QString memberRow(const QString &vipNo)
{
    return QStringLiteral("Select * ") + QStringLiteral(" From Cust") + QStringLiteral(" Where CustNo = ") + q(vipNo);
}

// Reads the Remark column of MenuItem for the item name and type number. The type number is
// compared unquoted as plainNumber text.
QString menuPrice(const QString &itemName, double typeNo)
{
    return QStringLiteral("Select Remark From MenuItem") + QStringLiteral(" Where ItemName = ") + q(itemName)
           + QStringLiteral("   And TypeNo = ") + plainNumber(typeNo);
}

// Price is matched exactly on its plainNumber text. Rows come back in order time.
QString deductRemarks(const QString &checkNo, const QString &orderPID, const QString &itemName, double price)
{
    return QStringLiteral("Select Remark, Amt ") + QStringLiteral(" From ORDERI") + QStringLiteral(" WHERE RefCheckNo = ")
           + q(checkNo) + QStringLiteral("   AND OrderPID = ") + q(orderPID) + QStringLiteral("   AND ItemName = ")
           + q(itemName) + QStringLiteral("   AND Price = ") + plainNumber(price) + QStringLiteral(" order by OrderTime");
}

// Without the price test, rows of every price under that item name and order come back.
QString deductRemarksClassic(const QString &checkNo, const QString &orderPID, const QString &itemName)
{
    return QStringLiteral("Select Remark, Amt ") + QStringLiteral(" From ORDERI") + QStringLiteral(" WHERE RefCheckNo = ")
           + q(checkNo) + QStringLiteral("   AND OrderPID = ") + q(orderPID) + QStringLiteral("   AND ItemName = ")
           + q(itemName) + QStringLiteral(" order by OrderTime");
}

// The filter is the exact opposite of itemsSummed's. withRemark adds Remark to the select list,
// GROUP BY and ORDER BY together.
QString freeItems(const QString &checkNo, bool withRemark)
{
    return QStringLiteral("SELECT i.OrderPID ") + QStringLiteral("   , i.ItemName")
           + (withRemark ? QStringLiteral("   , PriceType, PriceCap, i.ServType, i.Price, i.Remark ")
                         : QStringLiteral("   , PriceType, PriceCap, i.ServType, i.Price"))
           + QStringLiteral("   , Sum(Qty) as Qty, Sum(Amt) as Amt ") + QStringLiteral(" FROM ORDERI i ")
           + QStringLiteral(" WHERE i.RefCheckNo = ") + q(checkNo) + QStringLiteral("   AND (i.Price <> 0 AND i.Amt = 0 ) ")
           + QStringLiteral(" GROUP BY i.OrderPID") + QStringLiteral("   , i.ItemName")
           + (withRemark ? QStringLiteral("   , PriceType, PriceCap, i.ServType, i.Price, i.Remark ")
                         : QStringLiteral("   , PriceType, PriceCap, i.ServType, i.Price "))
           + (withRemark ? QStringLiteral(" ORDER BY i.OrderPID, i.ItemName, PriceType, PriceCap, i.ServType, i.Remark")
                         : QStringLiteral(" ORDER BY i.OrderPID, i.ItemName, PriceType, PriceCap, i.ServType"));
}

// Produces the same statement as freeItems(checkNo, false) apart from spacing.
QString freeItemsSummed(const QString &checkNo)
{
    return QStringLiteral("SELECT i.OrderPID ") + QStringLiteral("   , i.ItemName")
           + QStringLiteral("   , PriceType, PriceCap, i.ServType, i.Price ")
           + QStringLiteral("   , Sum(Qty) as Qty, Sum(Amt) as Amt ") + QStringLiteral(" FROM ORDERI i ")
           + QStringLiteral(" WHERE i.RefCheckNo = ") + q(checkNo) + QStringLiteral("   AND (i.Price <> 0 AND i.Amt = 0 ) ")
           + QStringLiteral(" GROUP BY i.OrderPID") + QStringLiteral("   , i.ItemName")
           + QStringLiteral("   , PriceType, PriceCap, i.ServType, i.Price ")
           + QStringLiteral(" ORDER BY i.OrderPID, i.ItemName, PriceType, PriceCap, i.ServType");
}

QString memberEsc(const QString &vipNo)
{
    return QStringLiteral("select CustNo, CustName, TBonusAmt, TPoint ") + QStringLiteral(" From CUST ")
           + QStringLiteral(" Where CustNo = ") + q(vipNo);
}

// DelMark f or F marks the complimentary rows here. This mirrors the exclusion in
// itemsClassicSummed, and the head join uses the same two keys.
QString freeItemsClassic(const QString &checkNo)
{
    return QStringLiteral("SELECT h.CheckNo, h.OrderPID ") + QStringLiteral("   , i.ItemName")
           + QStringLiteral("   , PriceType, PriceCap ") + QStringLiteral("   , Sum(Qty) as Qty, Sum(Amt) as Amt ")
           + QStringLiteral(" FROM ORDERH h INNER JOIN ORDERI i") + QStringLiteral("   ON (h.OrderDate = I.OrderDate)")
           + QStringLiteral("   AND (h.OrderPID = I.OrderPID)") + QStringLiteral(" WHERE h.CheckNo = ") + q(checkNo)
           + QStringLiteral("   AND ( i.DelMark = 'f' OR i.DelMark = 'F' ) ")
           + QStringLiteral(" GROUP BY h.CheckNo, h.OrderPID") + QStringLiteral("   , i.ItemName")
           + QStringLiteral("   , PriceType, PriceCap") + QStringLiteral(" ORDER BY h.CheckNo, h.OrderPID, i.ItemName");
}

// Sums Qty over rows carrying one fixed item name; with no such row, the sum is NULL.
QString voucherCount(const QString &checkNo)
{
    return QStringLiteral("Select Sum(Qty) as Qty ") + QStringLiteral(" From ORDERI") + QStringLiteral(" WHERE RefCheckNo = ")
           + q(checkNo) + QStringLiteral("   AND ItemName = ") + q(QStringLiteral("贈百元券"));
}

QString voucherNumbers(const QString &billDate, const QString &checkNo)
{
    return QStringLiteral("Select * ") + QStringLiteral(" From TK_I ") + QStringLiteral(" WHERE TKDateS = ") + q(billDate)
           + QStringLiteral("   AND TKRemark = ") + q(checkNo);
}

QString billAmount(const QString &checkNo)
{
    return QStringLiteral("select checkamt from ocheck where checkno = ") + q(checkNo);
}

// memberHead's columns without TPoint.
QString memberHeadInvoice(const QString &vipNo)
{
    return QStringLiteral("Select CustNo, CustName, TBonusAMt, Tel1, BillAddr1, BillAddr2 ") + QStringLiteral(" From Cust")
           + QStringLiteral(" Where CustNo = ") + q(vipNo);
}

// qtyPositive adds Qty > 0, so rows with zero or negative quantity lend no remark. Rows come back
// in order time.
QString itemRemarks(const QString &checkNo, const QString &orderPID, const QString &itemName, double price,
                    bool qtyPositive)
{
    return QStringLiteral("Select Remark, Amt ") + QStringLiteral(" From ORDERI") + QStringLiteral(" WHERE RefCheckNo = ")
           + q(checkNo) + QStringLiteral("   AND OrderPID = ") + q(orderPID) + QStringLiteral("   AND ItemName = ")
           + q(itemName) + QStringLiteral("   AND Price = ") + plainNumber(price)
           + (qtyPositive ? QStringLiteral("   AND Qty > 0 ") : QString()) + QStringLiteral(" order by OrderTime");
}

// Rows whose REFKPTYPE is NULL are dropped too, because NULL <> 'DO' is not true in SQL. The sum
// comes back under the alias SUMQTY.
QString itemCount(const QString &checkNo)
{
    return QStringLiteral("SELECT SUM(QTY) AS SUMQTY  ") + QStringLiteral(" From ORDERI")
           + QStringLiteral(" WHERE RefCheckNo = ") + q(checkNo) + QStringLiteral("   AND REFKPTYPE <> 'DO' ")
           + QStringLiteral("   AND REFKPTYPE <> 'NI' ");
}

// Same filter as itemCount; only the sum's alias differs, sumQty against SUMQTY.
QString itemCountPort(const QString &checkNo)
{
    return QStringLiteral("select sum(qty) as sumQty from orderi ") + QStringLiteral(" WHERE RefCheckNo = ") + q(checkNo)
           + QStringLiteral("   and refKPType <> 'DO' ") + QStringLiteral("   and refKPType <> 'NI' ");
}

// Reads only the number, name and TBonusAmt columns.
QString memberPort(const QString &vipNo)
{
    return QStringLiteral("select CustNo, CustName, TBonusAmt ") + QStringLiteral(" From CUST ")
           + QStringLiteral(" Where CustNo = ") + q(vipNo);
}

} // namespace qv::billsql
