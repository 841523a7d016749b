#include "InvoiceKit.h"

#include "core/AppError.h"
#include "core/Formats.h"
#include "core/basADODB.h"
#include "core/basBase.h"
#include "core/basBaseSql.h"
#include "core/basBaseText.h"
#include "platform/Big5.h"
#include "platform/Clock.h"
#include "platform/Database.h"
#include "platform/FlexGrid.h"
#include "platform/PrintDoc.h"
#include "platform/Prompt.h"
#include "preview/ReportCells.h"

#include <algorithm>
#include <cmath>

namespace qv::inv {

Database &hq() { return gADO.gcnHQ; }

QString QuotDateHQ(const QVariant &pvDate)
{
    const QDateTime dt = ToDate(pvDate);
    if (!dt.isValid())
        return QStringLiteral("NULL");
    const QString q = gADO.gsDateQuote.isEmpty() ? QStringLiteral("'") : gADO.gsDateQuote;
    return q + dt.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")) + q;
}

namespace {

qint64 hundredths(double x) { return qint64(std::llround(x * 100.0)); }

qint64 floorDiv(qint64 num, qint64 den)
{
    qint64 q = num / den;
    if (num % den != 0 && ((num < 0) != (den < 0)))
        --q;
    return q;
}

// num / den to the nearest whole number, a half going to the even one (den > 0).
qint64 roundEvenDiv(qint64 num, qint64 den)
{
    const qint64 q = floorDiv(num, den);
    const qint64 twiceRest = 2 * (num - q * den);
    if (twiceRest > den || (twiceRest == den && (q % 2 != 0)))
        return q + 1;
    return q;
}

} // namespace

// On hundredths h: x / 1.05 × 0.05 + 0.5 = (h + 1050) / 2100.
qint64 T(double amount) { return floorDiv(hundredths(amount) + 1050, 2100); }

// x / 1.05 = h / 105.
qint64 splitNet(double amount) { return roundEvenDiv(hundredths(amount), 105); }

// x / 1.05 + 0.5 = (2h + 105) / 210.
qint64 netHalfUp(double amount) { return floorDiv(2 * hundredths(amount) + 105, 210); }

// x / 1.1 + 0.5 = (2h + 110) / 220.
qint64 entTaxBase(double netSales) { return floorDiv(2 * hundredths(netSales) + 110, 220); }

// x × 0.05 + 0.5 = (h + 1000) / 2000.
qint64 entTaxCollected(double baseTotal) { return floorDiv(hundredths(baseTotal) + 1000, 2000); }

// x × 0.01 + 0.5 = (h + 5000) / 10000.
qint64 entTaxReward(double collected) { return floorDiv(hundredths(collected) + 5000, 10000); }

// x / 1.075 = 2h / 215.
qint64 entDayBase(double amount) { return roundEvenDiv(2 * hundredths(amount), 215); }

// x × 0.025 = h / 4000.
qint64 entDayTax(double base) { return floorDiv(hundredths(base), 4000); }

namespace {

// The same business day as the outer INVOICE row. Bill numbers start again
// every business day; the lines and invoices of the day still open have no
// business date yet: NULL, as a date column holds no '' (Coalesce with '' fails
// on PostgreSQL and loses SQLite's date collation).
QString sameDayAsInvoice(const QString &column)
{
    return QStringLiteral("(") + column + QStringLiteral(" = INVOICE.OPDate OR (") + column
           + QStringLiteral(" IS NULL AND INVOICE.OPDate IS NULL))");
}

// The check's other live invoices (alias p) on the given side of the outer row in
// number order; the row number settles a number issued twice.
QString otherInvoicesOfCheck(const QString &side)
{
    const QString no = textValue(QStringLiteral("p.InvNo")), outerNo = textValue(QStringLiteral("INVOICE.InvNo"));
    return QStringLiteral("(SELECT Sum(CASE WHEN p.InvAmt > 0 THEN p.InvAmt ELSE 0 END) FROM INVOICE p"
                          " WHERE p.CheckNo = INVOICE.CheckNo AND ")
           + sameDayAsInvoice(QStringLiteral("p.OPDate")) + QStringLiteral(" AND (") + no + u' ' + side + u' '
           + outerNo + QStringLiteral(" OR (") + no + QStringLiteral(" = ") + outerNo + QStringLiteral(" AND p.RNo ")
           + side + QStringLiteral(" INVOICE.RNo)) AND ") + notVoid(QStringLiteral("p.DelMark")) + u')';
}

// " FROM ... WHERE ..." of the 'NT' order lines (alias i) of the outer INVOICE row's check.
QString taxFreeLinesOfCheck()
{
    return QStringLiteral(" FROM ORDERI i WHERE ") + sameDayAsInvoice(QStringLiteral("i.OPDate"))
           + QStringLiteral(" AND i.RefCheckNo = INVOICE.CheckNo AND i.ItemType = 'NT'");
}

// `value` over the 'NT' lines of a live invoice's check (their sum is Sum(i.Amt));
// NULL when the check has none or the invoice is void, so the other invoices of
// the check are only read for a check with tax-free lines. Per invoice through
// the indexes on (RefCheckNo, ItemType) and INVOICE (CheckNo): the cost follows
// the invoices listed, not the order lines kept.
QString overTaxFreeLines(const QString &value)
{
    return QStringLiteral("(SELECT CASE WHEN Sum(i.Amt) IS NULL THEN NULL ELSE ") + value + QStringLiteral(" END")
           + taxFreeLinesOfCheck() + QStringLiteral(" AND ") + notVoid(QStringLiteral("INVOICE.DelMark")) + u')';
}

} // namespace

QString taxFreeSum()
{
    return overTaxFreeLines(QStringLiteral("Sum(i.Amt) - COALESCE(") + otherInvoicesOfCheck(QStringLiteral("<"))
                            + QStringLiteral(", 0)"));
}

QString taxFreeLater()
{
    return overTaxFreeLines(QStringLiteral("COALESCE(") + otherInvoicesOfCheck(QStringLiteral(">"))
                            + QStringLiteral(", 0)"));
}

bool taxFreeLinesIn(Database &db, const QString &invoiceWhere)
{
    Recordset rs = db.query(QStringLiteral("SELECT Count(*) as NTInvoices FROM INVOICE ") + invoiceWhere
                            + QStringLiteral(" AND EXISTS (SELECT 1") + taxFreeLinesOfCheck() + u')');
    return !rs.eof() && Val(rs.value(QStringLiteral("NTInvoices"))) > 0;
}

QString dayTaxFreeSql(const QString &day, const QString &pos)
{
    return QStringLiteral("SELECT InvAmt, ") + taxFreeSum() + QStringLiteral(" as TaxFree From INVOICE ")
           + QStringLiteral(" WHERE OPDate = ") + QuotDateHQ(day) + QStringLiteral("   AND ") + stationIs(pos)
           + QStringLiteral("   AND ") + textIs(QStringLiteral("DelMark"), QStringLiteral("="), QString());
}

double dayTaxFree(Database &db, const QString &day, const QString &pos)
{
    double free = 0;
    for (Recordset rs = db.query(dayTaxFreeSql(day, pos)); !rs.eof(); rs.moveNext())
        free += taxFreePart(Val(rs.text(QStringLiteral("InvAmt"))), Val(rs.text(QStringLiteral("TaxFree"))));
    return free;
}

double taxFreeExcess(double amount, double ntLeft, double later)
{
    if (amount <= 0 || later > 0 || ntLeft <= amount)
        return 0;
    return ntLeft - amount;
}

QString businessDayIs(const QVariant &day, const QString &column)
{
    if (!ToDate(day).isValid())
        return column + QStringLiteral(" IS NULL");
    return column + QStringLiteral(" = ") + QuotDateHQ(day);
}

double taxFreePart(double amount, double ntLeft)
{
    if (amount <= 0 || ntLeft <= 0)
        return 0;
    return std::min(ntLeft, amount);
}

RoomSplit roomSplit(double amount, double roomCharge, double taxFree)
{
    double food = amount - roomCharge;
    if (food < 0) {
        roomCharge = amount;
        food = 0;
    }
    const double free = std::max(taxFree, 0.0);
    const double freeFood = std::min(free, food);
    const double freeRoom = free - freeFood;
    RoomSplit r;
    r.foodNet = double(netHalfUp(food - freeFood)) + freeFood;
    r.roomNet = double(netHalfUp(roomCharge - freeRoom)) + freeRoom;
    r.tax = amount - r.foodNet - r.roomNet;
    return r;
}

QString rocMonthsText(const QVariant &dateB, const QVariant &dateE)
{
    const QDateTime b = ToDate(dateB), e = ToDate(dateE);
    if (!b.isValid())
        return {};
    return QStringLiteral("中華民國") + rocYear(b.date().year()) + QStringLiteral("年") + QString::number(b.date().month())
           + u'-' + (e.isValid() ? QString::number(e.date().month()) : QString()) + QStringLiteral("月");
}

QString rocMonthText(const QVariant &date)
{
    const QDateTime d = ToDate(date);
    if (!d.isValid())
        return {};
    return QStringLiteral("中華民國") + QString::number(d.date().year() - 1911) + QStringLiteral("年")
           + QString::number(d.date().month()) + QStringLiteral("月份");
}

QString storedDay(const QString &typed)
{
    const QDateTime d = ToDate(DBDateSave(typed));
    return d.isValid() ? d.toString(QStringLiteral("yyyy/MM/dd")) : QString();
}

namespace {

QString headValue(const QString &raw)
{
    QString v = raw.trimmed();
    if (v.startsWith(u'.'))
        v = v.mid(1).trimmed();
    return v;
}

QString param(const QString &id) { return paramValue(id).value_or(QString()); }

} // namespace

SellerHead SellerHead::from(const QString &head0, const QString &head1, const QString &taxNo, SellerCut cut)
{
    SellerHead s;
    if (cut == SellerCut::CutThenTrim) {
        auto cutDot = [](const QString &v) { return (v.startsWith(u'.') ? v.mid(1) : v).trimmed(); };
        s.name = cutDot(head0);
        s.unifiedNo = cutDot(head1);
        s.taxNo = taxNo.trimmed();
        return s;
    }
    s.name = headValue(head0);
    s.unifiedNo = headValue(head1);
    s.taxNo = taxNo.trimmed();
    const int pos = s.unifiedNo.indexOf(QStringLiteral("NO:"), 0, Qt::CaseInsensitive);
    if (pos > 0) {
        s.name += s.unifiedNo.left(pos).trimmed();
        s.unifiedNo = s.unifiedNo.mid(pos).trimmed();
    }
    return s;
}

SellerHead SellerHead::read(SellerCut cut)
{
    return from(param(QStringLiteral("InvHead0")), param(QStringLiteral("InvHead1")), param(QStringLiteral("InvTaxNo")),
                cut);
}

QStringList SellerHead::rows(QChar sep, const QString &unifiedLabel, const QString &nameLabel,
                             const QString &taxLabel) const
{
    return {unifiedLabel + sep + ReportCell(unifiedNo) + u';', nameLabel + sep + ReportCell(name) + u';',
            taxLabel + sep + ReportCell(taxNo) + u';'};
}

QStringList SellerHead::rows() const
{
    return rows(u'#', QStringLiteral("  統一編號"), QStringLiteral("營業人名稱"), QStringLiteral("  稅籍編號"));
}

qint64 blankInvoiceCount(const FlexGrid &g)
{
    qint64 n = 0;
    for (int r = 1; r < g.rows(); ++r) {
        const QString b = g.textMatrix(r, 0), e = g.textMatrix(r, 1);
        if (b.isEmpty() || e.isEmpty())
            continue;
        n += qint64(Val(e.mid(2))) - qint64(Val(b.mid(2))) + 1;
    }
    return n;
}

// A remark is read as it shows: a character that draws nothing (a zero-width
// space pasted in) changes neither its kind nor where it is cut.
bool isCardRemark(const QString &typed)
{
    const QString remark = Big5::withoutInvisible(typed);
    return remark.startsWith(QStringLiteral("C/")) || remark.startsWith(u'卡') || remark.startsWith(u'信');
}

QString payKind(const QString &remark)
{
    const QString k = Big5::withoutInvisible(remark);
    if (k.startsWith(QStringLiteral("C/")))
        return QStringLiteral("信用卡");
    if (k == QStringLiteral("複式付款"))
        return QStringLiteral("複式");
    // Cut from the remark as it prints, by whole characters: a card at its start
    // shows none of its digits, and no emoji is halved.
    return Big5::splitChars(MaskCardText(remark), 3).head;
}

QString cardNumber(const QString &typed, int from)
{
    const QString remark = Big5::withoutInvisible(typed);
    // Longer than 4 whole characters, and cut at whole characters below.
    if (!remark.startsWith(QStringLiteral("C/")) || Big5::splitChars(remark, 4).rest.isEmpty())
        return {};
    // Masked before it is cut: a cut inside a card would leave its other digits
    // to be read as no card, so a card the cut falls in shows whole, masked.
    const QString masked = MaskCardText(typed);
    const qsizetype at = Big5::splitChars(remark, from - 1).head.size();
    qsizetype cut = 0;
    while (cut < at && cut < std::min(remark.size(), masked.size()) && masked[cut] == remark[cut])
        ++cut;
    return masked.mid(cut);
}

QString printedRemark(const QString &remark)
{
    return MaskCardText(remark);
}

QString cardRemarkCell(const QString &typed)
{
    const QString remark = Big5::withoutInvisible(typed);
    return remark.startsWith(QStringLiteral("C/N:")) && remark.size() > 4 ? printedRemark(typed) : QString();
}

QString cardCell(const QString &remark, const QString &custNo)
{
    const QString own = cardRemarkCell(remark);
    return own.isEmpty() ? QStringLiteral("卡號:") + MaskCardText(custNo) : own;
}

Takings splitTakings(int n, bool splitPaid, bool cardRemark, double A, double IA, double P1, double CA)
{
    Takings t;
    if (n == 1) {
        if (splitPaid) {
            t.card = P1;
            t.cash = CA - P1 + IA > A ? A - P1 : CA - P1 + IA;
        } else if (cardRemark) {
            t.card = A - IA;
            t.cash = IA;
        } else {
            t.cash = A;
        }
    } else if (cardRemark || A == P1) {
        t.card = A;
    } else {
        t.cash = A;
    }
    return t;
}

void PrintINVdetail_Head(PrintDoc &vsp, const MirrorSink &mirror, const QString &title, const SellerHead &seller,
                         int page, const QVariant &dateB, const QVariant &dateE)
{
    // Checked before anything is drawn; a failure ends the report, no page goes without its head.
    const QDateTime start = ToDate(dateB);
    if (!start.isValid())
        throw AppError(errTypeMismatch, QStringLiteral("Type mismatch"));
    const QString fmt = QStringLiteral("<1500#<2500;");
    vsp.setFontSize(14);
    vsp.setTextAlign(1);
    vsp.paragraph(title);
    mirror(title);

    vsp.setFontSize(12);
    const QString ym = QStringLiteral("中華民國") + rocYear(start.date().year()) + QStringLiteral("年")
                       + Format(start.date().month(), QStringLiteral("00")) + QStringLiteral("月");
    vsp.paragraph(ym);
    mirror(ym);

    vsp.setFontSize(10);
    vsp.setTextAlign(0);
    const QStringList rows = seller.rows() << QStringLiteral("  發票字軌#;");
    for (const QString &row : rows) {
        vsp.addTable(fmt, QString(), row);
        mirror(row);
    }

    QString period = QStringLiteral("資料期間: ") + ToText(dateB);
    if (dateE.isValid() && !dateE.isNull())
        period += QStringLiteral(" ~ ") + ToText(dateE);
    period += QStringLiteral("    列印時間: ") + ToText(Clock::now());
    vsp.text(period);
    vsp.setTextAlign(2);
    const QString pageText = QStringLiteral("頁次: ") + QString::number(page);
    vsp.text(pageText);
    mirror(pageText);
    vsp.paragraph(QString());
    mirror(QString());

    vsp.setTextAlign(0);
    vsp.setCurrentY(vsp.currentY() + 100);
    vsp.setFontSize(8);
}

MirrorSink headMirror(const PrintDoc &vsp, const MirrorSink &mirror)
{
    if (vsp.pageBreak() == PageBreak::Flow || !mirror)
        return [](const QString &) {};
    return mirror;
}

QString invNoFault(const QString &no)
{
    if (no.size() != 10)
        return QStringLiteral("發票號碼長度應該要10碼");
    for (int i = 0; i < 2; ++i)
        if (no[i].unicode() < 65 || no[i].unicode() > 90)
            return QStringLiteral("發票號碼前2碼必需是A-Z");
    return {};
}

bool checkInvNoRange(const QString &first, const QString &last)
{
    for (const QString &no : {first, last}) {
        const QString fault = invNoFault(no);
        if (!fault.isEmpty()) {
            gADO.gvMsg = fault;
            Prompt::msgBox(fault, vbExclamation | vbOKOnly);
            return false;
        }
    }
    return true;
}

QString openDayWhere(const QString &day, OpenDayForm form)
{
    const QString col = form == OpenDayForm::Orders ? QStringLiteral("h.OPDate") : QStringLiteral("OPDate");
    if (day != gBase.gsToday)
        return QStringLiteral(" Where ") + col + QStringLiteral(" = ") + QuotDateHQ(day);
    const QString either = col + QStringLiteral(" is NULL ") + QStringLiteral("     OR ") + col + QStringLiteral("  = ")
                           + QuotDateHQ(day);
    if (form == OpenDayForm::Bare)
        return QStringLiteral(" Where ") + either;
    return QStringLiteral(" Where ( ") + either + QStringLiteral(" ) ");
}

QString textValue(const QString &column) { return QStringLiteral("COALESCE(") + column + QStringLiteral(", '')"); }

QString textIs(const QString &column, const QString &op, const QString &value)
{
    const QString cond = column + u' ' + op + u' ' + QuotStr(value);
    const bool emptyMeets = op == QLatin1String("=") ? value.isEmpty() : !value.isEmpty();
    if (!emptyMeets)
        return cond;
    return QStringLiteral("(") + cond + QStringLiteral(" OR ") + column + QStringLiteral(" IS NULL)");
}

QString notVoid(const QString &column) { return textIs(column, QStringLiteral("<>"), QStringLiteral("X")); }

QString stationIs(const QString &pos, const QString &column) { return textIs(column, QStringLiteral("="), pos); }

QString invoiceLookupSql(const QString &typed)
{
    return QStringLiteral("select OPDate, InvNo, CheckNo, InvAmt, BNo, DelMark, ")
           + QStringLiteral("   POSID , Remark, StoreID, FileDate") + QStringLiteral(" From INVOICE ")
           + QStringLiteral(" Where InvNo like ") + QuotStr(typed + u'%') + QStringLiteral(" Order by InvNo ");
}

} // namespace qv::inv
