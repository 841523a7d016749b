/*
 * Builds four printed invoice statements on `PrintDoc`: a daily invoice report, a monthly two-part
 * statement grouped by station and day, a daily list of card-paid invoices, and daily card-type
 * sums with fees. Each report reads its main result set to the end before it runs lookups on the
 * same database, then starts the document, adds tables and ends it. Shared helpers build query
 * text, date text, number ranges, and a closing block pinned a fixed distance above the bottom
 * margin. The day and month reports also pass each printed row to a mirror sink.
 */
#include "InvStatements.h"

#include "core/Formats.h"
#include "core/Globals.h"
#include "core/basBaseSql.h"
#include "platform/Clock.h"
#include "platform/Database.h"
#include "platform/PrintDoc.h"
#include "preview/ReportCells.h"

#include <cmath>
#include <vector>

namespace qv::inv {

namespace {

QString plain(double v) { return ToText(v); }

// An invalid or null variant counts as not given; any other value, even an empty one, counts as
// given.
bool given(const QVariant &v) { return v.isValid() && !v.isNull(); }

} // namespace

// --- Report kit -------------------------------------------------------------------------

QString dateText(const QVariant &v)
{
    // An unparseable value gives an empty string rather than a date.
    const QDateTime d = ToDate(v);
    return d.isValid() ? d.toString(QStringLiteral("yyyy/MM/dd")) : QString();
}

// The serial is the number after its first two characters, so "AB12345678" gives 12345678.
double invSerial(const QString &invNo) { return Val(invNo.mid(2)); }

// Moves down by `down`, then pins Y at `above` units over the bottom margin. If the content
// already reaches past that point, a new page is begun and the block takes the same place there.
// Either way the returned top is the Y where callers lay side-by-side tables.
int placeClosingBlock(PrintDoc &vsp, int down, int above)
{
    vsp.setCurrentY(vsp.currentY() + down);
    const int top = vsp.pageHeight() - vsp.marginBottom() - above;
    if (vsp.currentY() > top)
        vsp.newPage();
    vsp.setCurrentY(top);
    return top;
}

// By default the range is the first number, a dash and the last number's serial. When the issued
// count differs from the serial span, the lazy `sortedNos` is called and the range is rebuilt as
// one run per gap. For example, "AB100","AB101","AB104" give "AB100-101\r\nAB104-104". An empty
// list leaves the text empty. Each duplicate number is then appended on its own line with its
// count.
QString rangeText(const QString &minNo, const QString &maxNo, qint64 issuedCount,
                  const std::function<QStringList()> &sortedNos, const QList<DupNo> &dups)
{
    const QString crlf = QStringLiteral("\r\n");
    QString text = minNo + u'-' + maxNo.mid(2);
    const double span = invSerial(maxNo) - invSerial(minNo) + 1;
    // `issuedCount` counts every row, so duplicates as well as gaps make it differ from the span.
    // The list is queried only when the counts disagree.
    if (double(issuedCount) != span && sortedNos) {
        const QStringList nos = sortedNos();
        text.clear();
        for (qsizetype i = 0; i < nos.size(); ++i) {
            if (i == 0) {
                text = nos[i] + u'-';
            } else if (invSerial(nos[i]) != invSerial(nos[i - 1]) + 1) {
                text += nos[i - 1].mid(2) + crlf + nos[i] + u'-';
            }
        }
        if (!nos.isEmpty())
            text += nos.last().mid(2);
    }
    for (const DupNo &d : dups)
        text += crlf + QStringLiteral("重號:") + d.invNo + u'X' + QString::number(d.count) + QStringLiteral("!!");
    return text;
}

QString runText(const QString &minNo, const QString &maxNo, qint64 issuedCount,
                const std::function<QStringList()> &sortedNos)
{
    return rangeText(minNo, maxNo, issuedCount, sortedNos);
}

const StationDayProfile &StationDayProfile::monthList()
{
    static const StationDayProfile p{};
    return p;
}

const StationDayProfile &StationDayProfile::entertainment()
{
    static const StationDayProfile p{QStringLiteral("WS01"), false, false, true};
    return p;
}

const StationDayProfile &StationDayProfile::roomCharge()
{
    static const StationDayProfile p{QString(), true, true, false};
    return p;
}

// Groups invoices per station text and business day with their lowest and highest numbers and
// summed amounts. Rows without a business day are dropped. The profile decides whether the
// service-charge sum, the void filter and the station filter are added. Rows are ordered by
// station, then day.
QString StationDaySql::grouped(const StationDayProfile &p, const QVariant &dateB, const QVariant &dateE)
{
    const QString posValue = textValue(QStringLiteral("POSID"));
    QString sql = QStringLiteral("SELECT ") + posValue + QStringLiteral(" as POSID, OPDate ")
                  + QStringLiteral(" , Min(InvNo) as MinNO") + QStringLiteral(" , Max(InvNo) as MaxNo")
                  + QStringLiteral(" , Sum(InvAmt) as SumInvAmt");
    if (p.sumSCharge)
        sql += QStringLiteral(" , Sum(SCharge) as SumSCharge");
    sql += QStringLiteral(" From INVOICE ") + QStringLiteral(" WHERE OPDate >= ") + QuotDateHQ(dateB)
           + QStringLiteral("   AND OPDate <= ") + QuotDateHQ(dateE);
    if (p.validOnly)
        sql += QStringLiteral("   AND ") + textIs(QStringLiteral("DelMark"), QStringLiteral("="), QString()) + u' ';
    sql += QStringLiteral("   AND OPDate IS NOT NULL ");
    if (!p.station.isEmpty())
        sql += QStringLiteral("   AND ") + stationIs(p.station);
    return sql + QStringLiteral(" GROUP BY ") + posValue + QStringLiteral(", OPDate ") + QStringLiteral(" Order BY ")
           + posValue + QStringLiteral(", OPDate ");
}

// Unlike `grouped`, these lookups match the invoice date rather than the business day. They treat
// any non-empty void mark as void.
QString StationDaySql::voids(const StationDayProfile &p, const QString &day, const QString &pos)
{
    return (p.voidAmounts ? QStringLiteral("Select InvNo, InvAmt From INVOICE") : QStringLiteral("Select InvNo From INVOICE"))
           + QStringLiteral(" WHERE InvDate = ") + QuotDateHQ(day) + QStringLiteral("   AND ") + stationIs(pos)
           + QStringLiteral("   AND DelMark <> '' ");
}

QString StationDaySql::count(const QString &day, const QString &pos)
{
    return QStringLiteral("Select Count(*) as CountInv From INVOICE") + QStringLiteral(" WHERE InvDate = ")
           + QuotDateHQ(day) + QStringLiteral("   AND ") + stationIs(pos);
}

QString StationDaySql::numbers(const QString &day, const QString &pos)
{
    return QStringLiteral("Select InvNo From INVOICE") + QStringLiteral(" WHERE InvDate = ") + QuotDateHQ(day)
           + QStringLiteral("   AND ") + stationIs(pos) + QStringLiteral(" Order By InvNo ");
}

// Replaces the global customer name for this object's lifetime; the destructor puts the previous
// name back.
CustNameGuard::CustNameGuard(const QString &title) : m_old(gBase.gsCustName) { gBase.gsCustName = title; }

CustNameGuard::~CustNameGuard() { gBase.gsCustName = m_old; }

// --- Daily invoice report ------------------------------------------------------------------

InvDayReport::InvDayReport(Database &db, PrintDoc &vsp, MirrorSink mirror)
    : m_db(db), m_vsp(vsp), m_mirror(std::move(mirror))
{
}

// A single day gives its date text without slashes. A range appends a dash and the end date's text
// from its sixth character on, also without slashes, before the report name.
QString InvDayReport::title(const QVariant &opDate, const QVariant &dateE)
{
    QString part = ToText(opDate);
    if (given(dateE))
        part += u'-' + ToText(dateE).mid(5);
    part.remove(u'/');
    return part + QStringLiteral("發票日報表");
}

QString InvDayReport::listSql(const QVariant &opDate, const QVariant &dateE)
{
    // Rows are sorted by station first, so the per-station page breaks in `build` see each
    // station's invoices together.
    const QString where = given(dateE) ? QStringLiteral(" Where InvDate >= ") + QuotDateHQ(opDate)
                                             + QStringLiteral("   And InvDate <= ") + QuotDateHQ(dateE)
                                       : QStringLiteral(" Where InvDate = ") + QuotDateHQ(opDate);
    return QStringLiteral(" SELECT  InvNo, InvDate, InvType, BNo, CheckNo, InvAmt, OPDate , ")
           + QStringLiteral(" DelMark,  Remark  , POSID, ") + taxFreeSum() + QStringLiteral(" as TaxFree")
           + QStringLiteral("  From INVOICE ") + where + QStringLiteral("  Order By ")
           + textValue(QStringLiteral("POSID")) + QStringLiteral(" , InvDate, InvNo ");
}

// The split payment of the invoice's own check: its business day, the open day's empty one included.
QString InvDayReport::splitSql(const QVariant &opDate, const QString &checkNo)
{
    return QStringLiteral("select * ") + QStringLiteral(" from  OCHECK ") + QStringLiteral(" Where ")
           + businessDayIs(opDate) + QStringLiteral("   and CheckNo = ") + QuotStr(checkNo)
           + QStringLiteral("   and paytype = 'X' ");
}

// Reads `m_in`, so it is only valid once `build` has set it.
void InvDayReport::pageHead(const MirrorSink &mirror)
{
    PrintINVdetail_Head(m_vsp, mirror, title(m_in->opDate, m_in->dateE), m_in->seller, m_vsp.currentPage(),
                        m_in->opDate, m_in->dateE);
}

void InvDayReport::build(const DayReportInputs &in)
{
    // `pageHead` and the page frame read the inputs through this pointer while the report builds.
    m_in = &in;
    Recordset rs = m_db.query(listSql(in.opDate, in.dateE));
    struct Row {
        QString invNo, day, checkNo, remark, pos, bno;
        QVariant opDate;
        double amt, ntLeft;
        bool isVoid;
    };
    // The lookups run on the same connection, so the list is read to its end first.
    std::vector<Row> rows;
    for (; !rs.eof(); rs.moveNext()) {
        const QDateTime d = ToDate(rs.value(QStringLiteral("InvDate")));
        rows.push_back(Row{rs.text(QStringLiteral("InvNo")),
                           d.isValid() ? d.toString(QStringLiteral("dd")) : QString(),
                           rs.text(QStringLiteral("CheckNo")), rs.text(QStringLiteral("Remark")),
                           rs.text(QStringLiteral("POSID")), rs.text(QStringLiteral("BNo")),
                           rs.value(QStringLiteral("OPDate")), Val(rs.value(QStringLiteral("InvAmt"))),
                           Val(rs.value(QStringLiteral("TaxFree"))),
                           rs.text(QStringLiteral("DelMark")) == QLatin1String("X")});
    }
    // Closed before the split-payment lookups, which share the connection.
    rs.close();

    m_vsp.setMarginBottom(500);
    m_vsp.setMarginTop(1100);
    m_vsp.startDoc();
    m_vsp.setTableSeparators(QStringLiteral("#;"));
    m_vsp.setFontSize(9);
    m_vsp.setLineSpacing(100);
    m_vsp.setTextAlign(1);
    // The first page's head is mirrored through `m_mirror` itself; later heads from the frame use
    // the sink `headMirror` gives.
    pageHead(m_mirror);
    m_vsp.paragraph(QString());
    // Every page that takes rows has the head, whether the report or a row that goes on begins it.
    m_vsp.setPageFrame({[this] { pageHead(headMirror(m_vsp, m_mirror)); }, {}, 0});

    // Both layouts have ten columns, and the row below always fills ten cells. With check numbers,
    // the tax-free cell falls under an empty heading; without them, the check-number cell stays
    // empty.
    if (in.withCheckNo) {
        m_format = QStringLiteral("^500#<1200#^1050#<1350#1#>800#>1000#>1100#^700#<2500;");
        m_headings = QStringLiteral("日#發票號碼#客戶統編#帳單號碼##稅額 #淨 額#發票金額#作廢#備註;");
    } else {
        m_format = QStringLiteral("^500#<1200#^1050#1#700#>700#>1000#>1100#^700#<2500;");
        m_headings = QStringLiteral("日#發票號碼#客戶統編##免稅額#稅額 #淨 額#發票金額#作廢#備註;");
    }
    m_vsp.addTable(m_format, QString(), m_headings);
    m_mirror(m_headings);

    // A page begun by the report carries its head (the page frame's) and, once, the heading row.
    auto newPage = [&] {
        m_vsp.newPage();
        m_vsp.addTable(m_format, QString(), m_headings);
    };

    qint64 issued = 0, voids = 0;
    double total = 0, company = 0, companyTax = 0, personal = 0, personalNt = 0, ntTotal = 0, card = 0;
    QString prevPos, prevCheck = QStringLiteral("XXXXXX-XXX");
    for (const Row &r : rows) {
        // A change of station starts a new page unless the inputs ask for none; the first row
        // never does.
        if (!prevPos.isEmpty() && prevPos != r.pos && !in.noPageBreak)
            newPage();
        prevPos = r.pos;

        double nt = 0;
        if (!r.isVoid) {
            Recordset split = m_db.query(splitSql(r.opDate, r.checkNo));
            // Without a split-payment row, a card remark counts the whole invoice as card. With
            // one, its `PayAmt1` is added only when the check differs from the previous invoice's.
            // That way a check shared by consecutive invoices adds its card part once.
            if (split.eof()) {
                if (isCardRemark(r.remark))
                    card += r.amt;
            } else if (r.checkNo != prevCheck) {
                card += Val(split.value(QStringLiteral("PayAmt1")));
            }
            split.close();
            // The previous check is updated whether or not a split row was found. Voided invoices
            // leave it unchanged.
            prevCheck = r.checkNo;
            nt = taxFreePart(r.amt, r.ntLeft);
            ntTotal += nt;
        }
        double tax = 0;
        if (r.bno.isEmpty())
            personalNt += nt;
        else
            tax = double(T(r.amt - nt));
        double amt = r.amt;
        QString mark;
        if (r.isVoid) {
            mark = QStringLiteral("作廢");
            ++voids;
            tax = 0;
            // A voided row still prints, with void mark, zero tax and zero amount, and adds to no
            // total.
            amt = 0;
        } else {
            total += amt;
            ++issued;
            if (r.bno.isEmpty()) {
                personal += amt;
            } else {
                company += amt;
                companyTax += tax;
            }
        }
        const QString line = JoinReportCells({r.day, r.invNo, r.bno, in.withCheckNo ? r.checkNo : QString(),
                                              nt != 0 ? plain(nt) : QString(), FormatAmt(tax), FormatAmt(amt - tax),
                                              FormatAmt(amt), mark, printedRemark(r.remark)},
                                             u'#')
                             + u';';
        m_vsp.addTable(m_format, m_headings, line, TableOptions::appending());
        m_mirror(line);
        // The 600-unit reserve starts a new page before a row could reach the bottom margin.
        if (m_vsp.currentY() > m_vsp.pageHeight() - m_vsp.marginBottom() - 600)
            newPage();
    }

    // The three summary tables side by side, none mirrored; a page of their own has no head.
    m_vsp.setPageFrame({});
    const int top = placeClosingBlock(m_vsp);
    // Personal tax is split once on personal sales less their tax-free sum, so per-invoice
    // rounding never adds up.
    const double personalTax = double(T(personal - personalNt));
    m_vsp.setTextAlign(6);
    m_vsp.setFontSize(12);
    // Each table is added whole, so a long figure takes its room from the labels
    // of every row of it and the three keep apart.
    const QString left = QStringLiteral(">1400#>1200;");
    m_vsp.addTable(left, QString(),
                   QStringLiteral("公司銷售#") + plain(company - companyTax) + u';' + QStringLiteral("    稅額#")
                       + plain(companyTax) + u';' + QStringLiteral("個人銷售#") + plain(personal - personalTax) + u';'
                       + QStringLiteral("    稅額#") + plain(personalTax) + u';');

    // Each table starts again at the same top, putting the three side by side.
    m_vsp.setCurrentY(top);
    m_vsp.setTextAlign(7);
    m_vsp.setFontSize(14);
    // The labels take 1500 twips (not 2100): wider, the centred block reaches
    // the right one (tables side by side keep 100 twips apart).
    const QString mid = QStringLiteral("<1500#>1700;");
    m_vsp.addTable(mid, QString(),
                   QStringLiteral("  開立張數#") + plain(double(issued)) + u';' + QStringLiteral("  作廢張數#")
                       + plain(double(voids)) + u';' + QStringLiteral("  總計張數#") + plain(double(voids + issued))
                       + u';' + QStringLiteral("  總計稅額#") + FormatAmt(companyTax + personalTax) + u';'
                       + QStringLiteral("  總計金額#") + FormatAmt(total) + u';');

    m_vsp.setCurrentY(top);
    m_vsp.setTextAlign(8);
    m_vsp.setFontSize(12);
    // One table of three rows, so that a long total takes its room from all three
    // labels; the tax-free total follows the card amount without a space.
    const QString right = QStringLiteral("<1500#>1300;");
    const QString grouped = QStringLiteral("#,##0");
    m_vsp.addTable(right, QString(),
                   QStringLiteral("現金  金額#") + Format(total - card, grouped) + u';' + QStringLiteral("信用卡金額#")
                       + Format(card, grouped) + u';' + QStringLiteral("免稅額合計#") + Format(ntTotal, grouped) + u';');

    m_vsp.setFontSize(10);
    m_vsp.endDoc();
}

// --- Monthly two-part invoice statement ---------------------------------------------------------

InvMonthReport::InvMonthReport(Database &db, PrintDoc &vsp, MirrorSink mirror)
    : m_db(db), m_vsp(vsp), m_mirror(std::move(mirror))
{
}

QString InvMonthReport::s1(const QVariant &dateB, const QVariant &dateE)
{
    const QString pos = textValue(QStringLiteral("POSID"));
    return QStringLiteral("SELECT ") + pos + QStringLiteral(" as POSID, OPDate ")
           + QStringLiteral(" , Min(InvNo) as MinNO") + QStringLiteral(" , Max(InvNo) as MaxNo")
           + QStringLiteral(" , Sum(InvAmt) as SumInvAmt")
           + QStringLiteral(" From INVOICE ") + QStringLiteral(" WHERE OPDate >= ") + QuotDateHQ(dateB)
           + QStringLiteral("   AND OPDate <= ") + QuotDateHQ(dateE) + QStringLiteral("   AND OPDate IS NOT NULL ")
           + QStringLiteral(" GROUP BY ") + pos + QStringLiteral(", OPDate ") + QStringLiteral(" Order BY ") + pos
           + QStringLiteral(", OPDate ");
}

// Each invoice comes with what its check's 'NT' lines leave for it.
QString InvMonthReport::s2(const QString &day, const QString &pos)
{
    return QStringLiteral("Select InvNo, InvAmt, CheckNo , DelMark, ") + taxFreeSum()
           + QStringLiteral(" as TaxFree From INVOICE") + QStringLiteral(" WHERE OPDate = ") + QuotDateHQ(day)
           + QStringLiteral("   AND ") + stationIs(pos);
}

QString InvMonthReport::s4(const QString &day, const QString &pos)
{
    return QStringLiteral("Select Count(*) as CountInv From INVOICE") + QStringLiteral(" WHERE OPDate = ")
           + QuotDateHQ(day) + QStringLiteral("   AND ") + stationIs(pos);
}

QString InvMonthReport::s5(const QString &day, const QString &pos)
{
    return QStringLiteral("Select InvNo From INVOICE") + QStringLiteral(" WHERE OPDate = ") + QuotDateHQ(day)
           + QStringLiteral("   AND ") + stationIs(pos) + QStringLiteral(" Order By InvNo ");
}

// Lists only numbers appearing more than once on that day and station, with their counts, for the
// duplicate lines of the range.
QString InvMonthReport::s6(const QString &day, const QString &pos)
{
    return QStringLiteral("SELECT OPDate, InvNo , count(InvNo) as CountInv ") + QStringLiteral(" From INVOICE ")
           + QStringLiteral(" WHERE OPDate = ") + QuotDateHQ(day) + QStringLiteral("   AND ") + stationIs(pos)
           + QStringLiteral(" GROUP by OPDate, InvNo ") + QStringLiteral(" Having Count(InvNo) > 1 ");
}

QString InvMonthReport::periodText(const QVariant &dateB, const QVariant &dateE)
{
    return rocMonthsText(dateB, dateE);
}

// Prints four rows: issued, voided, actual issued, and the station's amount. Only the first three
// are indented, and each is mirrored behind two empty cells.
void InvMonthReport::summary(const Section &s, int points)
{
    m_vsp.setCurrentY(m_vsp.currentY() + 200);
    m_mirror(QString());
    m_vsp.setTextAlign(7);
    m_vsp.setFontSize(points);
    const QString fmt = QStringLiteral(">1800#>1600;");
    const QString amount = FormatAmt(s.amount);
    const QStringList labels = {QStringLiteral("開立張數#") + plain(double(s.issued)),
                                QStringLiteral("作廢張數#") + plain(double(s.voids)),
                                QStringLiteral("實際開立#") + plain(double(s.issued - s.voids)),
                                s.pos + QStringLiteral("總金額#") + amount};
    for (int i = 0; i < labels.size(); ++i) {
        m_vsp.addTable(fmt, QString(), (i < 3 ? QStringLiteral("  ") : QString()) + labels[i] + u';');
        m_mirror(QStringLiteral("##") + labels[i]);
    }
}

void InvMonthReport::build(const MonthReportInputs &in)
{
    struct DayRow {
        QString pos, dayText, minNo, maxNo;
        double sum;
    };
    // Every per-day statement runs on the same connection: read S1 to its end first.
    std::vector<DayRow> days;
    {
        Recordset rs = m_db.query(s1(in.dateB, in.dateE));
        for (; !rs.eof(); rs.moveNext())
            days.push_back(DayRow{rs.text(QStringLiteral("POSID")), dateText(rs.value(QStringLiteral("OPDate"))),
                                  rs.text(QStringLiteral("MinNO")), rs.text(QStringLiteral("MaxNo")),
                                  Val(rs.value(QStringLiteral("SumInvAmt")))});
        rs.close();
    }

    m_vsp.setMarginTop(500);
    m_vsp.setFontName(QStringLiteral("標楷體"));
    m_vsp.setTableSeparators(QStringLiteral("#;"));
    m_vsp.setLineSpacing(100);
    m_vsp.setExtraSpacing(60);
    m_vsp.startDoc();
    m_vsp.setTextAlign(1);

    const QString title = QStringLiteral("營業人使用二聯式收銀機統一發票明細表");
    m_vsp.setFontSize(12);
    m_vsp.paragraph(title);
    m_mirror(title);
    const QString period = periodText(in.dateB, in.dateE);
    m_vsp.setFontSize(10);
    m_vsp.paragraph(period);
    m_mirror(period);

    m_vsp.setMarginLeft(700);
    m_vsp.setMarginRight(700);
    m_vsp.setTextAlign(6);
    for (const QString &row : in.seller.rows()) {
        m_vsp.addTable(QStringLiteral("<1500#<2500;"), QString(), row);
        m_mirror(u'#' + row);
    }

    const QString dayFmt = QStringLiteral("^550#^2600#>750#>1200#<5450;");
    const QString heading = QStringLiteral("日#開立發票起迄號碼#免稅#應稅金額#     誤開發票作廢號碼;");
    const QString from = dateText(in.dateB), to = dateText(in.dateE);
    double ntTotal = 0, taxableTotal = 0;
    qint64 voidTotal = 0;
    Section sec;
    bool open = false;
    for (const DayRow &d : days) {
        // A new section begins at the first day and at each change of station. The previous
        // section's summary is printed first, then a new page begins.
        if (!open || d.pos != sec.pos) {
            if (open) {
                summary(sec, 13);
                m_vsp.newPage();
                m_mirror(QString());
            }
            sec = Section();
            sec.pos = d.pos;
            // The section's track is the first two characters of its first day's lowest number.
            sec.track = d.minNo.left(2);
            open = true;
        }
        m_vsp.setFontSize(10);
        m_vsp.setTextAlign(6);
        // The date-range line and station line are repeated above every day row, not only once per
        // section.
        m_vsp.text(QStringLiteral("日期: ") + from + QStringLiteral(" - ") + to + QStringLiteral(" 列印時間: ")
                   + Clock::now().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")));
        m_vsp.setTextAlign(8);
        const QString station = QStringLiteral("收銀機編號: ") + d.pos + QStringLiteral("  發票字軌: ") + sec.track;
        m_vsp.paragraph(station);
        m_mirror(QStringLiteral("日期: #") + from + QStringLiteral(" - ") + to + QStringLiteral("###") + station);
        m_vsp.setFontSize(11);
        m_vsp.setCurrentY(m_vsp.currentY() + 50);
        m_vsp.setTextAlign(7);
        m_vsp.addTable(dayFmt, QString(), heading);
        m_mirror(heading);

        // Day row.
        if (in.status)
            in.status(QStringLiteral("處理日期：") + d.dayText);
        struct Inv {
            QString invNo, checkNo;
            double amt, ntLeft;
            bool isVoid;
        };
        std::vector<Inv> invs;
        {
            Recordset rs = m_db.query(s2(d.dayText, d.pos));
            for (; !rs.eof(); rs.moveNext())
                invs.push_back(Inv{rs.text(QStringLiteral("InvNo")), rs.text(QStringLiteral("CheckNo")),
                                   Val(rs.value(QStringLiteral("InvAmt"))), Val(rs.value(QStringLiteral("TaxFree"))),
                                   !rs.text(QStringLiteral("DelMark")).isEmpty()});
            rs.close();
        }
        qint64 voids = 0;
        double voidAmt = 0, nt = 0;
        QString voidList;
        for (const Inv &i : invs) {
            if (i.isVoid) {
                ++voids;
                voidAmt += i.amt;
                voidList += i.invNo + u'.';
            } else {
                nt += taxFreePart(i.amt, i.ntLeft);
            }
        }
        qint64 issued = 0;
        {
            Recordset rs = m_db.query(s4(d.dayText, d.pos));
            issued = rs.eof() ? 0 : qint64(Val(rs.value(QStringLiteral("CountInv"))));
            rs.close();
        }
        // The day's S1 sum includes voided invoices, so their amounts and the tax-free part come
        // off. For example, 5000 with one void of 300 and 200 tax-free leaves 4500 taxable.
        const double taxable = d.sum - voidAmt - nt;
        QList<DupNo> dups;
        {
            Recordset rs = m_db.query(s6(d.dayText, d.pos));
            for (; !rs.eof(); rs.moveNext())
                dups.append(DupNo{rs.text(QStringLiteral("InvNo")), qint64(Val(rs.value(QStringLiteral("CountInv"))))});
            rs.close();
        }
        // The numbers are queried only if the day's count and serial span disagree.
        const QString range = rangeText(d.minNo, d.maxNo, issued, [&] {
            QStringList nos;
            Recordset rs = m_db.query(s5(d.dayText, d.pos));
            for (; !rs.eof(); rs.moveNext())
                nos << rs.text(QStringLiteral("InvNo"));
            rs.close();
            return nos;
        }, dups);
        const QString row = JoinReportCells({d.dayText.right(2), range, plain(nt), FormatAmt(taxable), voidList}, u'#')
                            + u';';
        m_vsp.addTable(dayFmt, heading, row, TableOptions::appending());
        m_mirror(row);

        sec.issued += issued;
        sec.voids += voids;
        sec.amount += taxable;
        voidTotal += voids;
        taxableTotal += taxable;
        ntTotal += nt;
    }
    // The last section's summary uses 12 points, where those before a page break use 13.
    if (open)
        summary(sec, 12);

    m_vsp.setCurrentY(m_vsp.currentY() + 200);
    m_vsp.setTextAlign(7);
    m_mirror(QString());
    for (const auto &b : in.blank) {
        // A blank range missing either end is skipped. Otherwise its count is the serial span:
        // "AB101" to "AB150" gives 50.
        if (b.first.isEmpty() || b.second.isEmpty())
            continue;
        const QString row = QStringLiteral("空白發票#") + b.first + QStringLiteral(" - ") + b.second
                            + QStringLiteral("#張數#") + plain(invSerial(b.second) - invSerial(b.first) + 1) + u';';
        m_vsp.addTable(QStringLiteral("^2000#^3400#^1000#>800;"), QString(), row);
        m_mirror(row);
    }

    // Tax is split once on the period's taxable total. Sales total is that total less the tax, and
    // the grand amount adds back the tax-free total.
    const double tax = double(T(taxableTotal));
    m_vsp.setFontSize(13);
    const QString totals = QStringLiteral("免稅合計#") + plain(ntTotal) + QStringLiteral("#應稅合計#")
                           + FormatAmt(taxableTotal) + QStringLiteral("#稅 額#") + plain(tax)
                           + QStringLiteral("#銷售總額#") + FormatAmt(taxableTotal - tax) + u';';
    m_vsp.addTable(QStringLiteral("^1200#>1000#^1500#>1500#^1000#>1200#^1500#>1500;"), QString(), totals);
    m_mirror(totals);
    m_vsp.setFontSize(14);
    const QString grand = QStringLiteral("作廢總張數#") + plain(double(voidTotal)) + QStringLiteral("#合計總金額#")
                          + FormatAmt(taxableTotal + ntTotal) + u';';
    m_vsp.addTable(QStringLiteral("^2000#^1400#^2000#>1800;"), QString(), grand);
    m_mirror(grand);
    m_vsp.endDoc();
}

// --- Daily list of card-paid invoices -------------------------------------------------------------

InvCardList::InvCardList(Database &db, PrintDoc &vsp) : m_db(db), m_vsp(vsp) {}

// Selects every invoice of the invoice date; which ones were card-paid is decided per bill in
// `build`.
QString InvCardList::listSql(const QVariant &opDate)
{
    return QStringLiteral(" SELECT  InvNo, InvDate, InvType, BNo, CheckNo, InvAmt,  ")
           + QStringLiteral(" DelMark,  Remark , ") + taxFreeSum() + QStringLiteral(" as TaxFree")
           + QStringLiteral("  From INVOICE ") + QStringLiteral(" Where InvDate = ")
           + QuotDateHQ(opDate) + QStringLiteral("  Order By InvNo ");
}

QString InvCardList::billSql(const QString &checkNo)
{
    return QStringLiteral("Select * ") + QStringLiteral("  FROM OCHECK WHERE CheckNo = ") + QuotStr(checkNo);
}

void InvCardList::build(const CardListInputs &in)
{
    struct Row {
        QString invNo, checkNo, remark, bno;
        double amt;
        bool isVoid;
        double ntSum;
    };
    std::vector<Row> rows;
    {
        Recordset rs = m_db.query(listSql(in.opDate));
        for (; !rs.eof(); rs.moveNext())
            rows.push_back(Row{rs.text(QStringLiteral("InvNo")), rs.text(QStringLiteral("CheckNo")),
                               rs.text(QStringLiteral("Remark")), rs.text(QStringLiteral("BNo")),
                               Val(rs.value(QStringLiteral("InvAmt"))),
                               rs.text(QStringLiteral("DelMark")) == QLatin1String("X"),
                               Val(rs.value(QStringLiteral("TaxFree")))});
        rs.close();
    }

    m_vsp.startDoc();
    m_vsp.setCurrentY(m_vsp.currentY() + 200);
    m_vsp.setTextAlign(0);
    m_vsp.paragraph(QStringLiteral("  營業日期: ") + in.opDate);
    m_vsp.setCurrentY(m_vsp.currentY() + 200);
    m_vsp.setTextAlign(1);
    const QString fmt = QStringLiteral("<1500#>1000#>1250#^1000#^1200#<3000;");
    const QString heading = QStringLiteral("發票號碼#稅額 #發票金額#作廢#客戶統編#備註;");
    m_vsp.addTable(fmt, QString(), heading);

    qint64 issued = 0, voids = 0;
    double taxTotal = 0, amtTotal = 0;
    for (const Row &r : rows) {
        // Tax is figured for buyer-numbered invoices only, before the bill lookup decides whether
        // the row is listed.
        double tax = r.bno.isEmpty() ? 0.0 : double(T(r.amt - taxFreePart(r.amt, r.ntSum)));
        QString payType, custNo;
        double cardPart = 0;
        {
            // Each row costs a bill lookup, even one that is then skipped.
            Recordset rs = m_db.query(billSql(r.checkNo));
            if (!rs.eof()) {
                payType = rs.text(QStringLiteral("PayType"));
                cardPart = Val(rs.value(QStringLiteral("PayAmt1")));
                custNo = rs.text(QStringLiteral("CustNO"));
            }
            rs.close();
        }
        // A split bill with a positive card part counts as card-paid. A bill not found leaves the
        // pay type empty, so its invoice is skipped.
        if (payType == QLatin1String("X") && cardPart > 0)
            payType = QStringLiteral("1");
        if (payType != QLatin1String("1"))
            continue;
        const QString cardText = cardCell(r.remark, custNo);
        QString mark;
        // A voided card invoice prints with its amount but no tax, and stays out of the amount and
        // tax totals.
        if (r.isVoid) {
            mark = QStringLiteral("作廢");
            ++voids;
            tax = 0;
        } else {
            ++issued;
            amtTotal += r.amt;
            taxTotal += tax;
        }
        const QString row = JoinReportCells({r.invNo, FormatAmt(tax), FormatAmt(r.amt), mark, r.bno,
                                             in.remarkColumn ? printedRemark(r.remark) : cardText},
                                            u'#')
                            + u';';
        m_vsp.addTable(fmt, heading, row, TableOptions::appending());
    }

    m_vsp.setTextAlign(1);
    m_vsp.setFontSize(14);
    // The summary rows start at the block's pinned top, on a new page if the list ran past it.
    placeClosingBlock(m_vsp);
    const QString sumFmt = QStringLiteral("<2100#>1700;");
    for (const QString &row : {QStringLiteral("  開立張數#") + plain(double(issued)) + u';',
                               QStringLiteral("  作廢張數#") + plain(double(voids)) + u';',
                               QStringLiteral("  實際開立#") + plain(double(issued + voids)) + u';',
                               QStringLiteral("  總計稅額#") + FormatAmt(taxTotal) + u';',
                               QStringLiteral("  總計金額#") + FormatAmt(amtTotal) + u';'})
        m_vsp.addTable(sumFmt, QString(), row);
    m_vsp.setFontSize(10);
    m_vsp.endDoc();
}

// --- Card-type statement -------------------------------------------------------------------------

CardTypeSum::CardTypeSum(Database &db, PrintDoc &vsp) : m_db(db), m_vsp(vsp) {}

// The rate is the numeric value of the code description; a description that `Val` reads as 0 gives
// no fee.
double CardTypeSum::rateOf(const QString &dscp) { return Val(dscp.trimmed()); }

double CardTypeSum::fee(double amount, double rate)
{
    // The product is first rounded to millionths, so a value like 2.5000000000000004 from
    // 100×0.025 reads as 2.5. Adding 0.5 and flooring then rounds halves up, giving 3.
    const double product = std::round(amount * rate * 1e6) / 1e6;
    return std::floor(product + 0.5);
}

QString CardTypeSum::kindSql()
{
    return QStringLiteral("SELECT Code, Dscp  ") + QStringLiteral(" From xxCODE ")
           + QStringLiteral(" WHERE CodeType = 'CardType' ") + QStringLiteral(" Order BY Code ");
}

// Totals count and amount per invoice date for one card type. Voided invoices are excluded, and a
// station filter is added only when the inputs ask for one.
QString CardTypeSum::daySql(const CardTypeInputs &in, const QString &code)
{
    return QStringLiteral("SELECT InvDate, Count(InvNo) as InvCount, Sum(InvAmt) as InvAmt  ")
           + QStringLiteral(" From INVOICE ") + QStringLiteral(" WHERE InvDate >= ") + QuotDateHQ(in.dateB)
           + QStringLiteral("   AND InvDate <= ") + QuotDateHQ(in.dateE) + QStringLiteral("   AND CardType = ")
           + QuotStr(code) + (in.byPos ? QStringLiteral("   AND ") + stationIs(in.posId) : QString())
           + QStringLiteral("   AND ") + notVoid() + QStringLiteral("  GROUP BY InvDate")
           + QStringLiteral(" Order BY InvDate");
}

void CardTypeSum::build(const CardTypeInputs &in)
{
    const QString fmt = QStringLiteral("^1500#>1200#>1600#>1400#>1600;");
    const QString heading = QStringLiteral("日  期#發票張數#刷卡金額#手續費#淨 額 ;");
    QList<QPair<QString, QString>> kinds;
    {
        // All card types are read before any day query, which shares the connection.
        Recordset rs = m_db.query(kindSql());
        for (; !rs.eof(); rs.moveNext())
            kinds.append({rs.text(QStringLiteral("Code")), rs.text(QStringLiteral("Dscp"))});
        rs.close();
    }

    m_vsp.startDoc();
    m_vsp.setFontSize(12);
    m_vsp.setFontBold(true);
    m_vsp.setCurrentY(m_vsp.currentY() + 100);
    m_vsp.setTextAlign(1);
    QString period = QStringLiteral("日期: ") + dateText(in.dateB) + QStringLiteral(" - ") + dateText(in.dateE);
    if (in.byPos)
        period += QStringLiteral(" (") + in.posId + u')';
    m_vsp.paragraph(period);
    m_vsp.setFontBold(false);
    m_vsp.setCurrentY(m_vsp.currentY() + 200);

    for (const auto &kind : kinds) {
        const double rate = rateOf(kind.second);
        double count = 0, amount = 0, fees = 0, net = 0;
        m_vsp.setCurrentY(m_vsp.currentY() + 200);
        m_vsp.setFontSize(12);
        m_vsp.setFontBold(true);
        m_vsp.setTextAlign(0);
        m_vsp.paragraph(QStringLiteral("卡別: ") + kind.first + QStringLiteral("  RATE: ") + kind.second);
        m_vsp.setFontBold(false);
        m_vsp.setTextAlign(1);
        m_vsp.addTable(fmt, QString(), heading);

        // Each day's fee is rounded before it is summed, so the subtotal's fees are the sum of
        // daily fees, not the fee of the total amount.
        Recordset rs = m_db.query(daySql(in, kind.first));
        for (; !rs.eof(); rs.moveNext()) {
            const double n = Val(rs.value(QStringLiteral("InvCount")));
            const double a = Val(rs.value(QStringLiteral("InvAmt")));
            const double f = fee(a, rate);
            count += n, amount += a, fees += f, net += a - f;
            const QString row = DBDateDisp(rs.value(QStringLiteral("InvDate"))) + u'#' + plain(n) + u'#' + FormatAmt(a)
                                + u'#' + FormatAmt(f) + u'#' + FormatAmt(a - f) + u';';
            m_vsp.addTable(fmt, heading, row, TableOptions::appending());
        }
        rs.close();
        const QString sub = QStringLiteral("合 計#") + plain(count) + u'#' + FormatAmt(amount) + u'#' + FormatAmt(fees)
                            + u'#' + FormatAmt(net) + u';';
        // The subtotal is appended to the kind's table. A kind with no invoices still prints its
        // heading and a zero subtotal.
        m_vsp.addTable(fmt, heading, sub, TableOptions::appending());
        m_vsp.setCurrentY(m_vsp.currentY() + 200);
    }
    m_vsp.endDoc();
}

} // namespace qv::inv
