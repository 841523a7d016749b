/*
 * Draws four narrow-roll invoice reports from the INVOICE table onto a PrintDoc: one roll summed
 * per station, a roll's triplicate lines closed off in blocks, a period's two-part invoices per
 * station and day, and a period's voided invoices. Each report builds its SQL text here, reads the
 * rows it needs into local vectors, then sets the page up from the BillFrame of its kind and
 * draws. Money is kept as whole hundredths in qint64 from cents(), so long sums don't drift, and
 * turned back into units only for display through F, plain or Format. The void list alone draws
 * through a preview window and copies each line into its grid.
 */
#include "BillRollReports.h"
#include "InvRollList.h"

#include "core/Formats.h"
#include "core/Globals.h"
#include "core/basBaseSql.h"
#include "core/fdQV3.h"
#include "platform/Database.h"
#include "platform/PrintDoc.h"
#include "preview/ReportCells.h"
#include "preview/frmVSPBlank.h"

#include <cmath>

namespace qv::inv {

namespace {

// Rounds to the nearest hundredth before any sum is taken, so 0.1 and 0.2 become 10 and 20 and add
// up to exactly 30.
qint64 cents(double v) { return std::llround(v * 100); }
double whole(qint64 c) { return double(c) / 100; }
// Shows hundredths as whole units with thousands separators; 12345600 shows as 123,456.
QString F(qint64 c) { return Format(whole(c), QStringLiteral("#,##0")); }
QString plain(qint64 c) { return ToText(whole(c)); }
// Tax contained in a 5 % gross amount of hundredths, rounded half up.
qint64 taxCents(qint64 c) { return T(whole(c)) * 100; }

// Gives a date field as yyyy/MM/dd, or the field's raw text when it does not convert to a valid
// date.
QString dayText(const QVariant &v, const QString &raw)
{
    const QDateTime d = ToDate(v);
    return d.isValid() ? d.date().toString(QStringLiteral("yyyy/MM/dd")) : raw;
}

QString shortDate(const QDate &d) { return d.toString(QStringLiteral("yyyy/MM/dd")); }

} // namespace

// --- One roll summed per station -------------------------------------------------------------

namespace PosSummary {

// The station expression from textValue is used in the select, the grouping and the ordering, so
// each group's POSID matches the text later passed to stationIs. Only invoices dated 2000/01/01 or
// later decide a station's presence and its lowest and highest numbers. salesSql and voidSql have
// no date filter.
QString posSql(const QString &first, const QString &last)
{
    const QString pos = textValue(QStringLiteral("POSID"));
    return QStringLiteral(" SELECT ") + pos + QStringLiteral(" as POSID  , ") + QStringLiteral(" Min(InvNo) as MinNO ,")
           + QStringLiteral(" Max(InvNo) as MaxNo ,") + QStringLiteral(" Sum(InvAmt) as SumInvAmt ")
           + QStringLiteral(" From INVOICE ") + QStringLiteral(" Where InvNo >= ") + QuotStr(first)
           + QStringLiteral("   and InvNo <= ") + QuotStr(last) + QStringLiteral(" AND InvDate >= ")
           + QuotDateHQ(QStringLiteral("2000/01/01")) + QStringLiteral(" GROUP BY ") + pos
           + QStringLiteral("  Order BY ") + pos;
}

QString salesSql(const QString &first, const QString &last, const QString &posId)
{
    return QStringLiteral(" SELECT  InvNo, InvDate, InvType, ") + QStringLiteral(" BNo, CheckNo, InvAmt, ")
           + QStringLiteral(" DelMark,  Remark , POSID, ") + taxFreeSum() + QStringLiteral(" as TaxFree ")
           + QStringLiteral(" From INVOICE")
           + QStringLiteral(" Where InvNo >=") + QuotStr(first) + QStringLiteral(" AND InvNo <= ") + QuotStr(last)
           + QStringLiteral(" AND ") + stationIs(posId)
           + QStringLiteral(" AND ") + notVoid();
}

QString voidSql(const QString &first, const QString &last, const QString &posId)
{
    return QStringLiteral(" Select InvNo, InvAmt From INVOICE") + QStringLiteral(" Where InvNo >=") + QuotStr(first)
           + QStringLiteral(" AND InvNo <= ") + QuotStr(last) + QStringLiteral(" AND ")
           + stationIs(posId) + QStringLiteral(" AND DelMark = 'X' ");
}

// A buyer number marks a business invoice. Its tax is taken per invoice from the taxable part, the
// amount minus the tax-free part, and then split off. Invoices without a buyer number only gather
// amount, tax-free part and count. Their tax is worked out once on the totals in close(). For a
// business invoice of 105.00 with no tax-free part, c is 10500 and bizNet gets 10500 minus the
// tax.
void Figures::add(double amount, const QString &bno, double ntSum)
{
    const qint64 c = cents(amount);
    const qint64 free = cents(taxFreePart(amount, ntSum));
    if (bno.isEmpty()) {
        plainAmount += c;
        plainFree += free;
        ++plainCount;
        return;
    }
    const qint64 tax = taxCents(c - free);
    bizAmount += c;
    bizNet += c - free - tax;
    bizTax += tax;
    bizFree += free;
    ++bizCount;
}

// Must run after the last add() and before plainTax or plainNet are read. Otherwise both stay at
// their defaults.
void Figures::close()
{
    plainTax = taxCents(plainAmount - plainFree);
    plainNet = plainAmount - plainFree - plainTax;
}

void draw(PrintDoc &vsp, Database &db, const QString &storeName, const SellerHead &seller, const QString &first,
          const QString &last)
{
    const BillFrame &frame = BillFrame::posSummary();
    frame.startPage(vsp);
    frame.heading(vsp, QStringLiteral("三聯式發票彙總表"), storeName);
    vsp.setFontSize(11);
    vsp.setFontBold(false);
    sellerBlock(vsp, seller);
    vsp.paragraph(QString());
    vsp.addTable(QStringLiteral("<1200|<2400;"), QString(),
                 QStringLiteral("統計號碼|起:") + ReportCell(first) + QStringLiteral("\r\n迄: ") + ReportCell(last) + u';');
    moveDown(vsp, 100);

    struct Station {
        QString posId, minNo, maxNo;
    };
    // The whole station list is read first. Each station then runs three queries of its own:
    // sales, the tax split, and a void count.
    std::vector<Station> stations;
    for (Recordset rs = db.query(posSql(first, last)); !rs.eof(); rs.moveNext())
        stations.push_back({rs.text(QStringLiteral("POSID")), rs.text(QStringLiteral("MinNO")),
                            rs.text(QStringLiteral("MaxNo"))});
    for (const Station &st : stations) {
        Figures f;
        vsp.paragraph(QStringLiteral("收銀機編號:") + st.posId);
        vsp.paragraph(QStringLiteral("號碼起: ") + st.minNo);
        vsp.paragraph(QStringLiteral("號碼迄: ") + st.maxNo);
        moveDown(vsp, 100);
        for (Recordset rs = db.query(salesSql(first, last, st.posId)); !rs.eof(); rs.moveNext())
            f.add(Val(rs.text(QStringLiteral("InvAmt"))), rs.text(QStringLiteral("BNo")),
                  Val(rs.value(QStringLiteral("TaxFree"))));
        f.close();
        // Voids are counted only from the DelMark = 'X' rows of voidSql and take no part in the
        // amounts above.
        for (Recordset rs = db.query(voidSql(first, last, st.posId)); !rs.eof(); rs.moveNext())
            ++f.voids;
        // Each kind's three lines add up to its invoices; the sales total holds the tax-free sales too.
        vsp.paragraph(QStringLiteral("營業人"));
        vsp.paragraph(QStringLiteral("    應稅銷售額: ") + F(f.bizNet));
        vsp.paragraph(QStringLiteral("    應稅稅額: ") + F(f.bizTax));
        vsp.paragraph(QStringLiteral("    免稅銷售額: ") + F(f.bizFree));
        vsp.paragraph(QString());
        vsp.paragraph(QStringLiteral("非營業人"));
        vsp.paragraph(QStringLiteral("    應稅銷售額: ") + F(f.plainNet));
        vsp.paragraph(QStringLiteral("    應稅稅額: ") + F(f.plainTax));
        vsp.paragraph(QStringLiteral("    免稅銷售額: ") + F(f.plainFree));
        vsp.paragraph(QStringLiteral(" "));
        // Since each net is amount minus tax-free minus tax, this sales total plus the total tax
        // equals the invoice total on the next line.
        vsp.paragraph(QStringLiteral("銷售總金額: ") + F(f.plainNet + f.plainFree + f.bizNet + f.bizFree));
        vsp.paragraph(QStringLiteral("總稅額: ") + F(f.plainTax + f.bizTax));
        vsp.paragraph(QStringLiteral("發票總金額: ") + F(f.plainAmount + f.bizAmount));
        vsp.paragraph(QString());
        vsp.paragraph(QStringLiteral("使用份數 "));
        vsp.paragraph(QStringLiteral("    營業人: ") + QString::number(f.bizCount) + QStringLiteral(", 非營業人: ")
                      + QString::number(f.plainCount));
        vsp.paragraph(QStringLiteral("    作廢 : ") + QString::number(f.voids));
    }
    vsp.endDoc();
}

} // namespace PosSummary

// --- Triplicate lines in blocks of 50 -----------------------------------------------------------

namespace Triplicate {

// One cell spanning the block, holding the block's amount total in units and its void count.
QString closingRow(qint64 totalCents, qint64 voids)
{
    return QStringLiteral("總計: ") + plain(totalCents) + QStringLiteral("  作廢: ") + QString::number(voids)
           + QStringLiteral("張;");
}

void draw(PrintDoc &vsp, Database &db, const QString &first, const QString &last)
{
    struct Line {
        QString invNo, bno, delMark;
        double amount = 0;
        double ntSum = 0;
    };
    // All lines are read before drawing so the loop can tell whether a line is the roll's last and
    // close the final short block.
    std::vector<Line> lines;
    for (Recordset rs = db.query(RollList::listSql(first, last)); !rs.eof(); rs.moveNext())
        lines.push_back({rs.text(QStringLiteral("InvNo")), rs.text(QStringLiteral("BNo")),
                         rs.text(QStringLiteral("DelMark")), Val(rs.text(QStringLiteral("InvAmt"))),
                         Val(rs.value(QStringLiteral("TaxFree")))});

    const BillFrame &frame = BillFrame::triplicate();
    frame.startPage(vsp);
    vsp.setFontBold(true);
    vsp.setFontSize(12);
    vsp.setTextAlign(7);
    vsp.paragraph(QStringLiteral("三聯式發票明細表"));
    moveDown(vsp, 200);
    vsp.paragraph(QStringLiteral("號碼起: ") + first);
    vsp.paragraph(QStringLiteral("號碼迄: ") + last);
    moveDown(vsp, 200);
    vsp.setFontBold(false);
    vsp.setFontSize(10);
    const QString fmt = QStringLiteral("^600|^1000|>1100|>750;");
    const QString heads = QStringLiteral("號碼|統編|發票淨額|稅額;");
    // The first page's titles are drawn here. The frame set next draws them on the pages that
    // newPage starts.
    vsp.addTable(fmt, QString(), heads);
    // The column titles head every page that takes lines, whether the list or a line that goes on begins it.
    vsp.setPageFrame({[&] { vsp.addTable(fmt, QString(), heads); }, {}, 0});

    qint64 total = 0;
    int count = 0;
    // Holds the void count of the current block only. It is reset with total and count when a
    // block closes.
    InvoiceLines::Totals block;
    for (size_t k = 0; k < lines.size(); ++k) {
        const Line &l = lines[k];
        vsp.addTable(fmt, QString(), InvoiceLines::row(l.invNo, l.bno, l.amount, l.delMark, block, l.ntSum));
        total += cents(l.amount); // voided lines count in the block total too
        ++count;
        const bool more = k + 1 < lines.size();
        if (count == kBlock || !more) {
            vsp.addTable(QStringLiteral("^3450;"), QString(), closingRow(total, block.voids));
            moveDown(vsp, 200);
            if (more)
                vsp.newPage(); // the page frame draws the titles
            total = 0;
            count = 0;
            block = {};
        }
    }
    vsp.endDoc();
}

} // namespace Triplicate

// --- Two-part invoices of a period per station and day ------------------------------------------------

namespace MonthDetail {

namespace {
// Shared filter of the per-day queries: one business date at one station.
QString dayStation(const QString &day, const QString &posId)
{
    return QStringLiteral(" WHERE OPDate = ") + QuotDateHQ(day) + QStringLiteral("   AND ")
           + stationIs(posId);
}
// The numeric value of the digits after the track.
qint64 numberPart(const QString &no) { return qint64(Val(no.mid(2))); }
} // namespace

// One row per station and business date, ordered so each station's days come together. The sums
// include voided invoices, which draw subtracts again day by day.
QString daySql(const QDate &start, const QDate &end)
{
    const QString pos = textValue(QStringLiteral("POSID"));
    return QStringLiteral("SELECT ") + pos + QStringLiteral(" as POSID, OPDate ")
           + QStringLiteral(" , Min(InvNo) as MinNO") + QStringLiteral(" , Max(InvNo) as MaxNo")
           + QStringLiteral(" , Sum(InvAmt) as SumInvAmt")
           + QStringLiteral(" From INVOICE ") + QStringLiteral(" WHERE OPDate >= ") + QuotDateHQ(start)
           + QStringLiteral("   AND OPDate <= ") + QuotDateHQ(end) + QStringLiteral("   AND OPDate IS NOT NULL ")
           + QStringLiteral(" GROUP BY ") + pos + QStringLiteral(", OPDate ") + QStringLiteral(" Order BY ") + pos
           + QStringLiteral(", OPDate ");
}

// Counts as void any invoice whose DelMark is not empty. VoidList below takes only DelMark = 'X'.
QString voidSql(const QString &day, const QString &posId)
{
    return QStringLiteral("Select InvNo, InvAmt From INVOICE") + dayStation(day, posId)
           + QStringLiteral("   AND DelMark <> '' ");
}

// Counts every invoice of the day, voided ones included. The station summary subtracts the voids
// to get the invoices actually issued.
QString countSql(const QString &day, const QString &posId)
{
    return QStringLiteral("Select Count(*) as CountInv From INVOICE") + dayStation(day, posId);
}

QString numbersSql(const QString &day, const QString &posId)
{
    return QStringLiteral("Select InvNo From INVOICE") + dayStation(day, posId) + QStringLiteral(" Order By InvNo ");
}

QString dupSql(const QString &day, const QString &posId)
{
    return QStringLiteral("SELECT OPDate, InvNo , count(InvNo) as CountInv ") + QStringLiteral(" From INVOICE ")
           + dayStation(day, posId) + QStringLiteral(" GROUP by OPDate, InvNo ")
           + QStringLiteral(" Having Count(InvNo) > 1 ");
}

// Splits the ordered numbers wherever a number part is not the previous one plus 1. Each run is
// written as its full first number, '-', and the last four digits of its last number. AB00000001,
// AB00000002, AB00000005 give "AB00000001-0002", CRLF, "AB00000005-0005". A repeated number also
// breaks a run.
QString rangesText(const QStringList &nos)
{
    if (nos.isEmpty())
        return {};
    const QString crlf = QStringLiteral("\r\n");
    QString text = nos.first() + u'-';
    for (qsizetype k = 1; k < nos.size(); ++k) {
        if (numberPart(nos[k]) != numberPart(nos[k - 1]) + 1)
            text += nos[k - 1].mid(6, 4) + crlf + nos[k] + u'-';
    }
    return text + nos.last().mid(6, 4);
}

void draw(PrintDoc &vsp, Database &db, const SellerHead &seller, const QDate &start, const QDate &end)
{
    struct DayRow {
        QString posId, day, minNo, maxNo;
        qint64 total = 0;
    };
    // Day rows are collected first. Each one then takes up to five queries of its own while
    // drawing.
    std::vector<DayRow> days;
    for (Recordset rs = db.query(daySql(start, end)); !rs.eof(); rs.moveNext())
        days.push_back({rs.text(QStringLiteral("POSID")),
                        dayText(rs.value(QStringLiteral("OPDate")), rs.text(QStringLiteral("OPDate"))),
                        rs.text(QStringLiteral("MinNO")), rs.text(QStringLiteral("MaxNo")),
                        cents(Val(rs.text(QStringLiteral("SumInvAmt"))))});

    const BillFrame &frame = BillFrame::monthDetail();
    vsp.setLineSpacing(120);
    vsp.setExtraSpacing(50);
    vsp.setFontName(QStringLiteral("標楷體"));
    frame.startPage(vsp);
    vsp.setTextAlign(7);
    vsp.setFontSize(12);
    vsp.paragraph(QStringLiteral("二聯式發票明細表"));
    vsp.setFontSize(10);
    vsp.paragraph(rocMonthsText(start, end));
    sellerBlock(vsp, seller, QStringLiteral("營業人名稱"), 0);
    vsp.setTextAlign(7);

    const QString dayFmt = QStringLiteral("<550|<2000|>1100;");
    const QString titles = QStringLiteral("日|開立發票起迄號碼|應稅;");
    const QString voidFmt = QStringLiteral(">550|3100;");
    const QString crlf = QStringLiteral("\r\n");

    qint64 taxable = 0, taxFree = 0, voidTotal = 0;
    qint64 issued = 0, stationVoids = 0, stationTotal = 0;
    QString station;
    bool started = false;
    // Prints the running station's issued, voided and actual counts and its taxable total. It must
    // run before those counters are reset for the next station.
    auto stationSummary = [&](double size) {
        moveDown(vsp, 200);
        vsp.setTextAlign(7);
        vsp.setFontSize(size);
        const QString fmt = QStringLiteral(">1800|>1600;");
        vsp.addTable(fmt, QString(), QStringLiteral("  開立張數|") + QString::number(issued) + u';');
        vsp.addTable(fmt, QString(), QStringLiteral("  作廢張數|") + QString::number(stationVoids) + u';');
        vsp.addTable(fmt, QString(), QStringLiteral("  實際開立|") + QString::number(issued - stationVoids) + u';');
        vsp.addTable(fmt, QString(),
                     ReportCell(station) + QStringLiteral("總金額|") + Format(whole(stationTotal), gBase.gsAmtFmt) + u';');
    };

    for (const DayRow &r : days) {
        // The track printed in a station's heading comes from the lowest number of that station's
        // first day.
        const QString track = r.minNo.left(2);
        // A new POSID closes the previous station's summary and starts a new heading and column
        // titles. The first row opens only a heading.
        if (!started || r.posId != station) {
            if (started)
                stationSummary(13);
            started = true;
            station = r.posId;
            issued = stationVoids = stationTotal = 0;
            vsp.setFontSize(10);
            vsp.setTextAlign(0);
            moveDown(vsp, 500);
            vsp.paragraph(QStringLiteral("日期: ") + shortDate(start) + QStringLiteral(" - ") + shortDate(end));
            vsp.paragraph(QStringLiteral("收銀機編號: ") + station + QStringLiteral("  發票字軌: ") + track);
            vsp.setFontSize(10);
            moveDown(vsp, 50);
            vsp.setTextAlign(7);
            vsp.addTable(dayFmt, QString(), titles);
        }

        qint64 voids = 0, voidAmount = 0;
        QString voidNos;
        for (Recordset rs = db.query(voidSql(r.day, station)); !rs.eof(); rs.moveNext()) {
            ++voids;
            voidAmount += cents(Val(rs.text(QStringLiteral("InvAmt"))));
            voidNos += rs.text(QStringLiteral("InvNo")) + u'.';
        }
        // Subtracts both the voided amount and the tax-free amount from the day's full sum. A sum
        // of 1,050 with 100 voided and 50 tax-free gives 900 taxable.
        const qint64 free = cents(dayTaxFree(db, r.day, station));
        qint64 count = 0;
        {
            Recordset rs = db.query(countSql(r.day, station));
            if (!rs.eof())
                count = qint64(Val(rs.text(QStringLiteral("CountInv"))));
        }
        const qint64 dayTaxable = r.total - voidAmount - free;

        // The lowest number to the last four digits of the highest holds only while the day's
        // numbers are unbroken.
        QString numbers = r.minNo + u'-' + r.maxNo.mid(6, 4);
        bool rebuilt = false;
        auto rebuild = [&] {
            rebuilt = true;
            QStringList nos;
            for (Recordset rs = db.query(numbersSql(r.day, station)); !rs.eof(); rs.moveNext())
                nos << rs.text(QStringLiteral("InvNo"));
            if (!nos.isEmpty())
                numbers = rangesText(nos);
        };
        // A count that differs from the width of the number range means gaps or repeats. The real
        // runs are then rebuilt from the day's numbers. With no numbers, the min-max text is kept.
        const qint64 span = numberPart(r.maxNo) - numberPart(r.minNo) + 1;
        if (count != span)
            rebuild();
        QString dups;
        for (Recordset rs = db.query(dupSql(r.day, station)); !rs.eof(); rs.moveNext())
            dups += crlf + QStringLiteral("重號:") + rs.text(QStringLiteral("InvNo")) + u'X'
                    + rs.text(QStringLiteral("CountInv")) + QStringLiteral("!!");
        // A gap and a repeat on one day leave the count equal to the span:
        // the ranges are rebuilt so the gap still shows.
        if (!dups.isEmpty() && !rebuilt)
            rebuild();
        numbers += dups;

        vsp.addTable(dayFmt, QString(),
                     r.day.right(2) + u'|' + ReportCell(numbers) + u'|' + Format(whole(dayTaxable), gBase.gsAmtFmt)
                         + u';');
        if (voids > 0)
            vsp.addTable(voidFmt, QString(), QStringLiteral("作廢|") + ReportCell(voidNos) + u';');

        issued += count;
        stationVoids += voids;
        voidTotal += voids;
        stationTotal += dayTaxable;
        taxable += dayTaxable;
        taxFree += free;
    }
    if (started)
        stationSummary(12);

    moveDown(vsp, 200);
    vsp.setTextAlign(7);
    vsp.setFontSize(13);
    const QString fmt = QStringLiteral("^1700|>1700;");
    // The tax-free and taxable subtotals print only when the shop's gvTaxFreeSum setting is "Y".
    // The grand total and the tax below always print.
    if (gShop.gvTaxFreeSum == QLatin1String("Y")) {
        vsp.addTable(fmt, QString(), QStringLiteral("免稅合計|") + plain(taxFree) + u';');
        vsp.addTable(fmt, QString(), QStringLiteral("應稅合計|") + Format(whole(taxable), gBase.gsAmtFmt) + u';');
    }
    moveDown(vsp, 500);
    vsp.addTable(fmt, QString(), QStringLiteral("作廢張數|") + QString::number(voidTotal) + u';');
    vsp.addTable(fmt, QString(), QStringLiteral("合計金額|") + Format(whole(taxable + taxFree), gBase.gsAmtFmt) + u';');
    // The tax is worked out once on the period's taxable total, not summed from days or stations.
    vsp.addTable(fmt, QString(), QStringLiteral(" 稅 額|") + Format(whole(taxCents(taxable)), gBase.gsAmtFmt) + u';');
    vsp.endDoc();
}

} // namespace MonthDetail

// --- Voided invoices of a period -------------------------------------------------------------------

namespace VoidList {

// Only DelMark = 'X' rows count here, ordered by business date and then number.
QString sql(const QDate &start, const QDate &end)
{
    return QStringLiteral("SELECT * ") + QStringLiteral(" From INVOICE ") + QStringLiteral(" WHERE OPDate >= ")
           + QuotDateHQ(start) + QStringLiteral("   AND OPDate <= ") + QuotDateHQ(end)
           + QStringLiteral("   AND DelMark = 'X' ") + QStringLiteral(" Order BY OPDate, InvNo ");
}

void draw(frmVSPBlank &w, Database &db, const QString &storeName, const QDate &start, const QDate &end)
{
    struct Row {
        QString line;
        qint64 amount = 0;
    };
    std::vector<Row> rows;
    for (Recordset rs = db.query(sql(start, end)); !rs.eof(); rs.moveNext()) {
        const double a = Val(rs.text(QStringLiteral("InvAmt")));
        // Each row's text is already in the three-cell "date|number|amount" form the table and the
        // grid both take.
        rows.push_back({dayText(rs.value(QStringLiteral("OPDate")), rs.text(QStringLiteral("OPDate"))) + u'|'
                            + rs.text(QStringLiteral("InvNo")) + u'|' + ToText(a),
                        cents(a)});
    }

    PrintDoc &vsp = w.vsp();
    // Margins are set by hand instead of through startPage, so the page width can be tested before
    // the table separators are set.
    w.ResetPage(5);
    const BillFrame &frame = BillFrame::voidList();
    vsp.setMarginLeft(frame.leftMargin);
    vsp.setMarginRight(frame.rightMargin);
    vsp.setMarginTop(frame.topMargin);
    vsp.startDoc();
    // A page printer's sheet takes the list in two columns.
    const int width = vsp.pageWidth();
    // Above 5000 twips the list takes two columns with 500-twip margins. Below 5000 the table is
    // centred on the roll. At exactly 5000 neither applies: one column, left alignment.
    if (width > 5000) {
        vsp.setMarginLeft(500);
        vsp.setMarginRight(500);
        vsp.setColumns(2);
    }
    // Each heading and total line goes to both the printed page and the window's grid. Table rows
    // are added to the grid separately below.
    auto line = [&](const QString &text) {
        vsp.paragraph(text);
        w.AddFGLine(text);
    };
    vsp.setTableSeparators(frame.separators);
    vsp.setFontBold(true);
    vsp.setFontSize(12);
    vsp.setTextAlign(7);
    line(QStringLiteral("作廢發票明細表"));
    moveDown(vsp, 100);
    vsp.setTextAlign(0);
    line(QStringLiteral("店名: ") + storeName);
    moveDown(vsp, 50);
    vsp.setFontSize(11);
    vsp.setFontBold(false);
    vsp.setTextAlign(0);
    line(QStringLiteral("日期: ") + shortDate(start) + u'-' + shortDate(end));
    moveDown(vsp, 100);
    if (width < 5000)
        vsp.setTextAlign(7);
    const QString fmt = QStringLiteral("^1350|^1550|>900;");
    const QString titles = QStringLiteral("日期|發票號碼|金額;");
    vsp.addTable(fmt, QString(), titles);
    w.AddFGLine(titles);
    qint64 total = 0;
    for (const Row &r : rows) {
        vsp.addTable(fmt, QString(), r.line);
        w.AddFGLine(r.line);
        total += r.amount;
    }
    moveDown(vsp, 100);
    // The count is the number of rows read, and each row is one voided invoice.
    line(QStringLiteral("作廢張數: ") + QString::number(rows.size()));
    moveDown(vsp, 100);
    line(QStringLiteral("作廢金額: ") + Format(whole(total), gBase.gsAmtFmt));
    moveDown(vsp, 100);
    // Goes back to one column before the document ends, after a page-printer sheet switched to
    // two.
    vsp.setColumns(1);
    vsp.endDoc();
}

} // namespace VoidList

} // namespace qv::inv
