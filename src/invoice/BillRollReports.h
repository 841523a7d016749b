#pragma once
// Further bill-printer reports on the shared frame: a roll summed per station,
// a roll's triplicate lines in blocks of 50, the two-part invoices of a period
// per station and day, and the voided invoices of a period. Amounts are summed
// in whole hundredths so halves go the way the tax formulas say.

#include "BillReports.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace qv {

class Database;
class PrintDoc;
class frmVSPBlank;

namespace inv {

// --- One roll summed per station -------------------------------------------------------

namespace PosSummary {
QString posSql(const QString &first, const QString &last);
QString salesSql(const QString &first, const QString &last, const QString &posId);
QString voidSql(const QString &first, const QString &last, const QString &posId);

// One station's figures, amounts in hundredths: each kind's amount is its
// taxable sales (net), their tax and its tax-free sales (free).
struct Figures {
    qint64 bizAmount = 0, bizNet = 0, bizTax = 0, bizFree = 0, bizCount = 0;
    qint64 plainAmount = 0, plainNet = 0, plainTax = 0, plainFree = 0, plainCount = 0;
    qint64 voids = 0;
    // A live invoice: with a buyer number its own tax, without one summed for later.
    // ntSum is what its bill's 'NT' sum leaves for it (taxFreeSum): the tax-free part is sales without tax.
    void add(double amount, const QString &bno, double ntSum = 0);
    // The tax of the summed invoices without a buyer number, once.
    void close();
};

void draw(PrintDoc &vsp, Database &db, const QString &storeName, const SellerHead &seller, const QString &first,
          const QString &last);
} // namespace PosSummary

// --- Triplicate lines in blocks of 50 -------------------------------------------------------

namespace Triplicate {
inline constexpr int kBlock = 50;
// "總計: " total "  作廢: " n "張;"
QString closingRow(qint64 totalCents, qint64 voids);
void draw(PrintDoc &vsp, Database &db, const QString &first, const QString &last);
} // namespace Triplicate

// --- Two-part invoices of a period per station and day ----------------------------------------

namespace MonthDetail {
QString daySql(const QDate &start, const QDate &end);
QString voidSql(const QString &day, const QString &posId);
QString countSql(const QString &day, const QString &posId);
QString numbersSql(const QString &day, const QString &posId);
QString dupSql(const QString &day, const QString &posId);

// The numbers of one day as ranges "XY00000001-0005", one a line.
QString rangesText(const QStringList &sortedNos);

void draw(PrintDoc &vsp, Database &db, const SellerHead &seller, const QDate &start, const QDate &end);
} // namespace MonthDetail

// --- Voided invoices of a period ------------------------------------------------------------------

namespace VoidList {
QString sql(const QDate &start, const QDate &end);
// Resets the preview's page and mirror grid (5 columns) and draws the list,
// mirroring every printed line.
void draw(frmVSPBlank &w, Database &db, const QString &storeName, const QDate &start, const QDate &end);
} // namespace VoidList

} // namespace inv
} // namespace qv
