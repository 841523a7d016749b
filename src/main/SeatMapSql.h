#pragma once
// The statements of a click on a table of the seat map, as plain functions so
// that tests compare them with the exact text.

#include <QString>

namespace qv::SeatMapSql {

// The open orders of a table, the one seated first leading.
QString openOrders(const QString &tblName);
// The item lines of one open order.
QString orderItems(const QString &orderPID);

} // namespace qv::SeatMapSql
