#pragma once
// The e-invoice check list for the bill printer: every invoice of a business
// day with its bill number and the number of e-invoice log lines logged for it.

#include <QString>

namespace qv {
class Database;
class PrintDoc;
}

namespace qv::inv {
namespace InvECheckList {

// The invoices of the day (dayText "YYYY/MM/DD") in invoice-number order.
QString invoiceStatement(const QString &dayText);
// The log lines of one invoice on that day.
QString countStatement(const QString &dayText, const QString &invNo);

// Reads QV3 / KP / PrintCheck and CPrinter and makes the bill printer the
// document's device. False, after the message "帳單印表機未安裝:" + name
// (Prompt seam), when no such printer is installed.
bool setBillPrinter(PrintDoc &vsp);

// Lays out the whole list (title, store, date, heading row, one row per
// invoice) and ends the document. Throws DbError when a statement fails.
void draw(PrintDoc &vsp, Database &db, const QString &storeName, const QString &dayText);

} // namespace InvECheckList
} // namespace qv::inv
