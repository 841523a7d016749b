#pragma once
// The quick look-ups of the store-status and items pages: cash per POS
// station and sales per department of the open business day (fixed-width text
// blocks for txtMsg, every line led by CR LF) and the order lines of one item.

#include "platform/FlexGrid.h"

#include <QString>

namespace qv::DayQueries {

QString posCashSql();
QString departmentListSql();
QString departmentSalesSql();
// Order lines of one item on the query date (store dialect date literal).
QString itemLinesSql(const QString &opDate, const QString &typeNo, const QString &itemName);
// Headings of the item window's grid, one per column of itemLinesSql.
QString itemLinesHeader();

// The per-POS block from the reply rows (station id, amount as sent).
QString posCashBlock(const FlexGrid &rows);
// Writes the department names found in `codes` into column 1 of `sales`, then
// lays out the per-department block with each department's share.
QString departmentBlock(const FlexGrid &codes, FlexGrid &sales, const QString &custVariant);
// A department's share of the total ("%" alone when the total is 0 or less).
QString departmentShare(double amount, double total, const QString &custVariant);

} // namespace qv::DayQueries
