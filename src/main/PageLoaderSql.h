#pragma once
// The statements the page loaders send to a store and the dates they compute,
// as plain functions so that tests compare them with the exact text. Dates go
// in through QuotDate, so the quote follows the store's dialect.

#include <QDate>
#include <QString>

namespace qv::LoaderSql {

// Page 3: the bills of one check date.
QString bills(const QString &opDate);
// Page 4: the table areas, and the tables of one area with their open orders.
// tableInfo throws AppError (type mismatch) when areaNo is not a whole number,
// since it goes into the statement unquoted.
QString areas();
QString tableInfo(const QString &areaNo);
// getPayType: names of the pay types 1 to 4.
QString payTypeCaptions();
// Page 5: pay-type names for the headers, and the day records of a month.
QString payTypeNames();
QString monthRevenue(const QString &firstDay, const QString &lastDay);
// First and last day ("YYYY/MM/DD") of the month of a business date; throws
// AppError (type mismatch) when it is no date.
void monthOf(const QString &opDate, QString &firstDay, QString &lastDay);
// Page 6: the invoices of one invoice date.
QString invoices(const QString &opDate);
// Page 7: last stock count since a day, the materials, the counted quantities.
QString lastStockCount(const QString &sinceDay);
QString materials();
QString stockQuantities(const QString &countDate, const QString &flag);
// Page 8: the production report of one day.
QString prodReport(const QString &opDate);
// Page 9 (cmdQryGroup_Click): the operator groups.
QString operatorGroups();
// Page 11: items sold on one day.
QString itemsSold(const QString &opDate);
// Page 12: last production count since a day, the menu items, the counted quantities.
QString lastProdCount(const QString &sinceDay);
QString menuItems();
QString prodQuantities(const QString &countDate);
// Page 13: card transactions of one day (that day up to, not including, the next);
// throws AppError (type mismatch) when opDate is no date.
QString cardLog(const QString &opDate);

// First day of the month before the month of today, "YYYY/MM/DD".
QString lastMonthFirstDay(const QDate &today);
// A text that may stand unquoted in SQL as a number: optional sign, digits,
// optional decimal part; nothing else (no blanks, no exponent).
bool isSqlNumber(const QString &text);

} // namespace qv::LoaderSql
