/*
 * Builds the exact SQL text for the page loaders and the dates they work from. Dates are quoted by
 * QuotDate and strings by QuotStr, and the one unquoted number is first checked by isSqlNumber.
 * Text that must be a date goes through dateOf, so a bad business date raises an AppError type
 * mismatch before any statement is built.
 */
#include "PageLoaderSql.h"

#include "core/AppError.h"
#include "core/Formats.h"
#include "core/basBaseSql.h"

#include <QRegularExpression>

namespace qv::LoaderSql {

namespace {
// Keeps only the day and drops any time of day; an invalid ToDate result throws instead of passing
// an empty date on.
QDate dateOf(const QString &text)
{
    const QDateTime d = ToDate(text);
    if (!d.isValid())
        throw AppError(errTypeMismatch, QStringLiteral("Type mismatch"));
    return d.date();
}
// Slashed year-month-day, the form monthOf and lastMonthFirstDay hand back.
QString ymd(const QDate &d) { return d.toString(QStringLiteral("yyyy/MM/dd")); }
} // namespace

QString bills(const QString &opDate)
{
    return QStringLiteral("SELECT OPDate, CheckDate, ShiftID + '-' + ShiftName as Shift, ")
           + QStringLiteral(" CheckNo, BillTime, CustTotal, OrderAmt,") + QStringLiteral("   Service, Tax, Discount, CheckAmt,")
           + QStringLiteral("   CashAmt, PayType, CustNo, VIPNo,") + QStringLiteral("   UserID, Remark, POSID, FileDate,")
           + QStringLiteral("   UpdDate, RNo") + QStringLiteral(" From OCHECK") + QStringLiteral(" Where CheckDate = ")
           + QuotDate(opDate) + QStringLiteral("   ORDER BY FileDate");
}

QString areas() { return QStringLiteral("SELECT AreaNo, AreaName FROM TBLAREA ") + QStringLiteral(" ORDER By AreaNo"); }

QString tableInfo(const QString &areaNo)
{
    // Checked here because areaNo is concatenated unquoted; a value such as "1 or 1=1" fails the
    // pattern and throws.
    if (!isSqlNumber(areaNo))
        throw AppError(errTypeMismatch, QStringLiteral("Type mismatch: area number \"%1\"").arg(areaNo));
    // The open-order conditions sit in the ON clause, not WHERE, so a table with no open order
    // still gets its row with NULL sums; the Remark filter also drops rows whose Remark is NULL,
    // since NULL <> 'X' is not true in SQL.
    return QStringLiteral(" SELECT t.Tblno, t.TblName, t.DispTop, t.DispLeft")
           + QStringLiteral(" , t.SeqCount, t.TblSeat, t.Remark") + QStringLiteral(" , sum(oh.CustTotal) as CustTotal")
           + QStringLiteral(" , sum(oh.OrderAmt) as OrderAmt") + QStringLiteral(" FROM TBLINFO t Left Join OrderH oh")
           + QStringLiteral("  on ( oh.Opdate is NULL and oh.BillTime = '' and t.TblName = oh.TblName)")
           + QStringLiteral(" Where t.AreaNo = ") + areaNo + QStringLiteral("   AND t.Remark <> 'X'")
           + QStringLiteral(" group by t.Tblno, t.TblName, t.DispTop, t.DispLeft")
           + QStringLiteral(" , t.SeqCount, t.TblSeat, t.Remark");
}

QString payTypeCaptions()
{
    // The codes are compared as text, '1' to '4', matching how Code is written in the filter.
    return QStringLiteral("SELECT Code, Dscp") + QStringLiteral(" From XXCODE") + QStringLiteral(" WHERE CodeType = 'PayType'")
           + QStringLiteral("   AND Code in ('1', '2', '3', '4')") + QStringLiteral(" ORDER BY Code");
}

QString payTypeNames()
{
    return QStringLiteral("Select Code, Dscp") + QStringLiteral("   From xxCODE")
           + QStringLiteral("   Where CodeType = 'PayType'") + QStringLiteral("   Order BY Code");
}

QString monthRevenue(const QString &firstDay, const QString &lastDay)
{
    return QStringLiteral("SELECT RNo, OPDate, UserID, CustTotal,") + QStringLiteral("  OrderAmt, Service, Tax, Discount, ")
           + QStringLiteral("   CheckAmt, CashAmt, CardAmt, SignAmt,") + QStringLiteral("   PPayAmt, OtherAmt, Remark, ")
           + QStringLiteral("   FileDate , UpdDate") + QStringLiteral(" From M_CHECK ") + QStringLiteral(" Where OPDate >= ")
           + QuotDate(firstDay) + QStringLiteral("   AND OPDate <= ") + QuotDate(lastDay)
           + QStringLiteral("   ORDER BY FileDate");
}

void monthOf(const QString &opDate, QString &firstDay, QString &lastDay)
{
    // Throws on a non-date before either output is touched, so the caller's strings stay as they
    // were.
    const QDate d = dateOf(opDate);
    const QDate first(d.year(), d.month(), 1);
    firstDay = ymd(first);
    // The first of the next month minus one day gives the month's real last day: the 31st in a
    // 31-day month, the 29th in a leap-year February.
    lastDay = ymd(first.addMonths(1).addDays(-1));
}

QString invoices(const QString &opDate)
{
    return QStringLiteral("Select RNo, OPDate, DelMark, InvNo, BNo, CheckNo, ")
           + QStringLiteral(" InvMonth, InvDate, SCharge, InvAmt, ") + QStringLiteral(" Remark, FileDate, UpdDate ")
           + QStringLiteral(" From INVOICE ") + QStringLiteral(" Where InvDate = ") + QuotDate(opDate)
           + QStringLiteral("   ORDER BY FileDate");
}

QString lastStockCount(const QString &sinceDay)
{
    // Newest first, with scflag breaking ties within a day, so the first row is the latest count
    // since sinceDay.
    return QStringLiteral("Select distinct SCDate , scflag , sctime from matrpt ") + QStringLiteral(" where scdate >= ")
           + QuotDate(sinceDay) + QStringLiteral(" order by scdate desc , scflag desc ");
}

QString materials() { return QStringLiteral(" Select MatNo , MatName from Matlist ") + QStringLiteral(" order by MatNo "); }

QString stockQuantities(const QString &countDate, const QString &flag)
{
    // The flag is quoted as text, and rows come back in RNo order, the order they were entered.
    return QStringLiteral("SELECT MatName , SCQty") + QStringLiteral(" From MATRPT") + QStringLiteral(" WHERE SCDate = ")
           + QuotDate(countDate) + QStringLiteral("   AND SCFlag = ") + QuotStr(flag) + QStringLiteral(" ORDER BY RNo ");
}

QString prodReport(const QString &opDate)
{
    return QStringLiteral("SELECT ProdDate, ItemName, BBQty, ") + QStringLiteral("   Qty, InQty, OutQty, GQty,")
           + QStringLiteral("   TQty, ODQty, SaleQty, PCQty,") + QStringLiteral("   PCAmt, AdjustQty, Remark, UpdDate ")
           + QStringLiteral(" From PRODRPT") + QStringLiteral(" WHERE ProdDate = ") + QuotDate(opDate)
           + QStringLiteral("   Order By RNo ");
}

QString operatorGroups() { return QStringLiteral("SELECT GrpID, GrpName From ID_GRP ") + QStringLiteral("   Order By GrpID "); }

QString itemsSold(const QString &opDate)
{
    return QStringLiteral("Select  i.TypeNo, i.ItemName, Sum(Qty) as SumQty , Sum(Amt) as SumAmt")
           + QStringLiteral("   From ORDERI i") + QStringLiteral(" Where orderdate = ") + QuotDate(opDate)
           + QStringLiteral("  Group By  i.TypeNo,  i.ItemName ") + QStringLiteral("  Order By  i.TypeNo,  i.ItemName ");
}

QString lastProdCount(const QString &sinceDay)
{
    return QStringLiteral("Select distinct ProdDate from prodrpt ") + QStringLiteral(" where proddate >= ")
           + QuotDate(sinceDay) + QStringLiteral(" order by proddate desc ");
}

QString menuItems()
{
    // Only items with a type and item number below 900, a price1 above zero and neither kptype
    // 'DO' nor 'NI' are listed.
    return QStringLiteral(" Select typeno , itemname from menuitem ") + QStringLiteral(" Where typeno < 900 ")
           + QStringLiteral("   and itemno < 900 ") + QStringLiteral("   and kptype <> 'DO' ")
           + QStringLiteral("   and kptype <> 'NI' ") + QStringLiteral("   and price1 > 0  ")
           + QStringLiteral(" order by typeno , itemno , itemname  ");
}

QString prodQuantities(const QString &countDate)
{
    // Zero counts are left out, so only counted items come back.
    return QStringLiteral("SELECT ItemName , PCQty") + QStringLiteral(" From ProdRPT") + QStringLiteral(" WHERE ProdDate = ")
           + QuotDate(countDate) + QStringLiteral("   and pcqty <> 0 ") + QStringLiteral(" ORDER BY RNo ");
}

QString cardLog(const QString &opDate)
{
    // One day after the typed business date, its time of day kept.
    dateOf(opDate);
    // The range is half-open, TxnDate from opDate up to but not including the same time one day
    // later, so each transaction falls in exactly one day.
    const QDateTime next = ToDate(opDate).addDays(1);
    return QStringLiteral("SELECT TxnDept, TxnType, CardNo, ") + QStringLiteral("   TxnDate, TxnAmt, TxnPoint, RefCheckNo,")
           + QStringLiteral("   POSID, UserID, Remark, FileDate ") + QStringLiteral(" FROM VCardLog")
           + QStringLiteral(" WHERE TxnDate >= ") + QuotDate(opDate) + QStringLiteral("   and TxnDate < ") + QuotDate(next)
           + QStringLiteral("   Order By RNo ");
}

// Going to the 1st before subtracting a month avoids the end-of-month clamp; a today in January
// gives the 1st of December of the year before.
QString lastMonthFirstDay(const QDate &today) { return ymd(QDate(today.year(), today.month(), 1).addMonths(-1)); }

bool isSqlNumber(const QString &text)
{
    // Built once and anchored at both ends: "12", "-3" and "1.5" pass; "1.", ".5", "1e3", " 1" and
    // "" fail.
    static const QRegularExpression re(QStringLiteral("^[-+]?[0-9]+(\\.[0-9]+)?$"));
    return re.match(text).hasMatch();
}

} // namespace qv::LoaderSql
