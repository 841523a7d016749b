/*
 * Builds the two SELECT texts behind a click on a seat-map table. The OrderPID read from the first
 * row of openOrders is what orderItems takes to list that order's lines.
 */
#include "SeatMapSql.h"

#include "core/basBaseSql.h"

namespace qv::SeatMapSql {

QString openOrders(const QString &tblName)
{
    // An order is listed only while OPdate is null and BillTime is the empty text. Sorting by
    // TblSeq puts the order wanted by the click in row 0.
    return QStringLiteral("Select OrderPID, CustTotal, OrderAmt, FileDate, CheckNo From OrderH ")
           + QStringLiteral(" Where OPdate is null ") + QStringLiteral("   And TblName = ") + QuotStr(tblName)
           + QStringLiteral("   And BillTime = '' ") + QStringLiteral(" Order By TblSeq ");
}

QString orderItems(const QString &orderPID)
{
    // Rows come in OrderTime order, with ListNo breaking ties, so lines entered at the same moment
    // keep their list order.
    return QStringLiteral("SELECT ") + QStringLiteral(" OrderTime, ListNo, ItemName, PriceCap, Price ")
           + QStringLiteral(" , Qty, Amt, KPort, Remark, KPMark ")
           + QStringLiteral(" , KSMark, ItemType, TypeNo, OrderUserID, POSID")
           + QStringLiteral(" , RNo, ServType, DelMark, FileDate, UpdDate ") + QStringLiteral(" FROM ORDERI")
           + QStringLiteral(" WHERE OPDate is NULL ") + QStringLiteral("   AND OrderPID = ") + QuotStr(orderPID)
           + QStringLiteral(" ORDER BY OrderTime , ListNo");
}

} // namespace qv::SeatMapSql
