/*
 * Builds four period statements from the invoice and check tables, drawing each on the PrintDoc
 * and sending most drawn rows to the MirrorSink as text. The monthly list reads station-day groups
 * first, then runs per-day queries for voids, tax-free parts, counts and numbers, closing a block
 * of totals whenever the station changes. The tax check writes one ten-amount row per calendar day
 * and a bold total row. The triplicate detail list reads all rows first, breaks pages at 50 rows
 * or a station change, and ends each page with a usage box of page and period figures. The
 * triplicate summary prints one block of figures per register and mirrors nothing.
 */
#include "InvPeriodStatements.h"

#include "core/AppError.h"
#include "core/Formats.h"
#include "core/basBase.h"
#include "core/basBaseSql.h"
#include "platform/Big5.h"
#include "platform/Clock.h"
#include "platform/Database.h"
#include "platform/PrintDoc.h"
#include "preview/ReportCells.h"

#include <vector>

namespace qv::inv {

namespace {

// Numbers as ToText writes them, without grouping; used for counts and for amounts that must stay
// ungrouped.
QString plain(double v) { return ToText(v); }

// Amounts with thousands grouping by the "#,##0" pattern, used only by the summary's block lines.
QString grouped(double v) { return Format(v, QStringLiteral("#,##0")); }

// The first field of a one-row answer as a number, 0 without a row.
double firstNumber(Database &db, const QString &sql, const QString &field)
{
    // Only the first row is read; the recordset is closed before returning, so the connection is
    // free for the next statement.
    Recordset rs = db.query(sql);
    const double v = rs.eof() ? 0.0 : Val(rs.value(field));
    rs.close();
    return v;
}

} // namespace

// --- Monthly invoice list -----------------------------------------------------------------

InvMonthList::InvMonthList(Database &db, PrintDoc &vsp, MirrorSink mirror)
    : m_db(db), m_vsp(vsp), m_mirror(std::move(mirror))
{
}

const QString &InvMonthList::dayFormat()
{
    // Five columns, matching the five cells of titleRow and of every day row built in build.
    static const QString f = QStringLiteral("^550#^2600#>750#>1200#<5450;");
    return f;
}

const QString &InvMonthList::titleRow()
{
    // Each cell ends with '#' and the row ends with ';', the table separators the document uses.
    static const QString t = QStringLiteral("日#開立發票起迄號碼#免稅#應稅金額#     誤開發票作廢號碼;");
    return t;
}

// Moves down 200 and adds two two-column rows, the block's void count and the station's total. The
// mirrored copies carry "##" in front, while the drawn rows do not. The caller picks the size: 14
// points when another station follows, 12 for the last block.
void InvMonthList::blockTotals(const QString &station, qint64 voids, double amount, int points)
{
    m_vsp.setCurrentY(m_vsp.currentY() + 200);
    m_vsp.setTextAlign(7);
    m_vsp.setFontSize(points);
    const QString fmt = QStringLiteral("^2100#>1500;");
    const QString count = QStringLiteral("作廢張數#") + plain(double(voids));
    m_vsp.addTable(fmt, QString(), count + u';');
    m_mirror(QStringLiteral("##") + count);
    const QString total = ReportCell(station) + QStringLiteral("總金額#") + FormatAmt(amount);
    m_vsp.addTable(fmt, QString(), total + u';');
    m_mirror(QStringLiteral("##") + total);
}

// Every group row is read and closed before any drawing or per-day query. Rows of one station must
// come in one run: a station that comes back after another opens a second block with its own head
// and totals.
void InvMonthList::build(const MonthListInputs &in)
{
    const StationDayProfile &profile = StationDayProfile::monthList();
    // One station-day: smallest and largest invoice number and the summed amount of that day.
    struct Group {
        QString pos, day, minNo, maxNo;
        double sum;
    };
    // The per-day statements share the connection: the grouped rows are read first.
    std::vector<Group> groups;
    {
        Recordset rs = m_db.query(StationDaySql::grouped(profile, in.dateB, in.dateE));
        for (; !rs.eof(); rs.moveNext())
            groups.push_back(Group{rs.text(QStringLiteral("POSID")), dateText(rs.value(QStringLiteral("OPDate"))),
                                   rs.text(QStringLiteral("MinNO")), rs.text(QStringLiteral("MaxNo")),
                                   Val(rs.value(QStringLiteral("SumInvAmt")))});
        rs.close();
    }

    // Margins and spacing are set before startDoc so the first page uses them.
    m_vsp.setMarginLeft(300);
    m_vsp.setMarginRight(300);
    m_vsp.setLineSpacing(100);
    m_vsp.startDoc();

    // Marks that no station block is open yet. A station id equal to this text would be taken as
    // no block.
    const QString noBlock = QStringLiteral("_XX_");
    QString current = noBlock, currentTrack;
    // The head of a station's pages, on every page that takes its rows.
    auto stationHead = [&](const MirrorSink &mirror) {
        m_vsp.setCurrentY(m_vsp.currentY() + 200);
        m_vsp.setFontSize(11);
        m_vsp.setTextAlign(0);
        const QString period = QStringLiteral("日期: ") + ToText(in.dateB) + QStringLiteral(" - ") + ToText(in.dateE);
        m_vsp.paragraph(period);
        mirror(period);
        const QString station = QStringLiteral("收銀機編號: ") + current + QStringLiteral("   發票字軌: ") + currentTrack;
        m_vsp.paragraph(station);
        mirror(ReportCell(station));
        m_vsp.setCurrentY(m_vsp.currentY() + 200);
        m_vsp.setTextAlign(7);
    };
    // The block figures restart at each station; the range figures run over the whole period for
    // the closing lines.
    qint64 blockVoids = 0, rangeVoids = 0;
    double blockAmount = 0, rangeTaxable = 0, rangeTaxFree = 0;
    for (const Group &g : groups) {
        if (g.pos != current) {
            const bool first = current == noBlock;
            // Closes the previous station's block before the new station's head; the first station
            // has nothing to close.
            if (!first)
                blockTotals(current, blockVoids, blockAmount, 14);
            blockVoids = 0;
            blockAmount = 0;
            current = g.pos;
            // The track is the first two characters of the smallest number of the station's first
            // day group, e.g. "AB12345678" gives "AB".
            currentTrack = g.minNo.left(2);
            // The first station draws its head directly and then installs the page frame, so every
            // later page, including those taken by a long station, draws the head itself.
            if (first) {
                stationHead(m_mirror);
                m_vsp.setPageFrame({[&] { stationHead(headMirror(m_vsp, m_mirror)); }, {}, 0});
            } else {
                m_vsp.newPage(); // the page frame draws the station's head
            }
            // Each station block starts with the title row under its head.
            m_vsp.addTable(dayFormat(), QString(), titleRow());
            m_mirror(titleRow());
        }

        qint64 dayVoids = 0;
        double voidAmount = 0;
        QString voidText;
        {
            // Counts the day's voided invoices, adds up their amounts and lists their numbers,
            // each followed by '.', as in "AB001.AB005.".
            Recordset rs = m_db.query(StationDaySql::voids(profile, g.day, g.pos));
            for (; !rs.eof(); rs.moveNext()) {
                ++dayVoids;
                voidAmount += Val(rs.value(QStringLiteral("InvAmt")));
                voidText += rs.text(QStringLiteral("InvNo")) + u'.';
            }
            rs.close();
        }
        const double taxFree = dayTaxFree(m_db, g.day, g.pos);
        const double count = firstNumber(m_db, StationDaySql::count(g.day, g.pos), QStringLiteral("CountInv"));
        // For example, a group sum of 10000 with 500 voided and 1500 tax-free gives 8000 taxable.
        const double taxable = g.sum - voidAmount - taxFree;
        // The numbers are handed over as a callable, so their query runs only if runText invokes
        // it.
        const QString range = runText(g.minNo, g.maxNo, qint64(count), [&] {
            QStringList nos;
            Recordset rs = m_db.query(StationDaySql::numbers(g.day, g.pos));
            for (; !rs.eof(); rs.moveNext())
                nos << rs.text(QStringLiteral("InvNo"));
            rs.close();
            return nos;
        });
        // The day cell is the last two characters of the day text; a day ending in "07" prints
        // "07".
        const QString row =
            JoinReportCells({g.day.right(2), range, plain(taxFree), FormatAmt(taxable), voidText}, u'#') + u';';
        m_vsp.addTable(dayFormat(), titleRow(), row, TableOptions::appending());
        m_mirror(row);

        // The block total keeps only the taxable amount, while the grand total below adds the
        // taxable and the tax-free amounts.
        blockAmount += taxable;
        blockVoids += dayVoids;
        rangeVoids += dayVoids;
        rangeTaxable += taxable;
        rangeTaxFree += taxFree;
    }
    // Closes the last block. With no group rows there is no head, no block and no title row, only
    // the closing lines.
    if (current != noBlock)
        blockTotals(current, blockVoids, blockAmount, 12);

    m_vsp.setCurrentY(m_vsp.currentY() + 300);
    m_vsp.setTextAlign(7);
    m_vsp.setFontSize(14);
    const QString fmt = QStringLiteral("^2100#^1400#^2100#>1600;");
    // The tax-free and taxable totals line is printed only when asked for; the void count and
    // grand total line always follows.
    if (in.taxFreeSum) {
        const QString row = QStringLiteral("免稅合計#") + plain(rangeTaxFree) + QStringLiteral("#應稅合計#")
                            + FormatAmt(rangeTaxable) + u';';
        m_vsp.addTable(fmt, QString(), row);
        m_mirror(row);
    }
    const QString grand = QStringLiteral("作廢總張數#") + plain(double(rangeVoids)) + QStringLiteral("#合計總金額#")
                          + FormatAmt(rangeTaxable + rangeTaxFree) + u';';
    m_vsp.addTable(fmt, QString(), grand);
    m_mirror(grand);
    m_vsp.endDoc();
}

// --- Monthly tax check -------------------------------------------------------------------

InvTaxCheck::InvTaxCheck(Database &db, PrintDoc &vsp, MirrorSink mirror)
    : m_db(db), m_vsp(vsp), m_mirror(std::move(mirror))
{
}

// The month comes from startText by the "YYYYMM" pattern, placed between the store name and
// ".pdf".
QString InvTaxCheck::docName(const QString &storeName, const QString &startText)
{
    return storeName + u'_' + QStringLiteral("月稅額檢查表_") + Format(startText, QStringLiteral("YYYYMM"))
           + QStringLiteral(".pdf");
}

// Eleven columns: date, cash, payment kinds 0 to 3, other, POS, invoice amount, net and tax. An
// empty caption for kind 1, 2 or 3 shrinks its column to the "1" spec instead of dropping it, so
// the cell count still matches the title and every row. Kind 0 always gets a full column.
QString InvTaxCheck::tableFormat(const QString captions[4])
{
    return QStringLiteral(">760#>1000#>1000") + (captions[1].isEmpty() ? QStringLiteral("#1") : QStringLiteral("#>1000"))
           + (captions[2].isEmpty() ? QStringLiteral("#1") : QStringLiteral("#>1000"))
           + (captions[3].isEmpty() ? QStringLiteral("#1") : QStringLiteral("#>900"))
           + QStringLiteral("#>750#>1100#>1100#>1100#>800;");
}

// One aggregate row per business day from OCHECK, counting only checks with a BillTime that pass
// notVoid. OtherAmt is what the check amount leaves after cash and the four payment kinds: 1000
// with 600 cash and 300 of kind 1 leaves 100.
QString InvTaxCheck::checkSql(const QDate &day)
{
    return QStringLiteral(" Select Count(CheckNo) as CountCheck, Sum(CustTotal) as CustTotal")
           + QStringLiteral("  , Sum(CashAmt) as CashAmt") + QStringLiteral("  , Sum(PayAmt1) as PayAmt1")
           + QStringLiteral("  , Sum(PayAmt2) as PayAmt2") + QStringLiteral("  , Sum(PayAmt3) as PayAmt3")
           + QStringLiteral("  , Sum(PayAmt4) as PayAmt4")
           + QStringLiteral("  , Sum(CheckAmt - CashAmt - PayAmt1 - PayAmt2 - PayAmt3 - PayAmt4 ) as OtherAmt")
           + QStringLiteral("  , Sum(CheckAmt) as CheckAmt") + QStringLiteral(" From OCHECK Where OPDate = ")
           + QuotDateHQ(day) + QStringLiteral("   AND ") + notVoid() + QStringLiteral("    AND BillTime <> '' ");
}

// One row per non-void invoice with a buyer number, each with its tax-free sum, so that build can
// take tax invoice by invoice. A NULL buyer number fails "<> ''" and falls to privateSql.
QString InvTaxCheck::businessSql(const QDate &day)
{
    return QStringLiteral("select invamt, ") + taxFreeSum() + QStringLiteral(" as TaxFree from invoice ")
           + QStringLiteral(" where opdate = ") + QuotStr(day)
           + QStringLiteral("   and bno <> '' ") + QStringLiteral("   AND ") + notVoid() + u' ';
}

// The day's sum of every non-void invoice, whatever its buyer, for the invoice-amount column.
QString InvTaxCheck::totalSql(const QDate &day)
{
    return QStringLiteral("select sum(invamt) as sumamt from invoice ") + QStringLiteral(" where opdate = ")
           + QuotStr(day) + QStringLiteral("   AND ") + notVoid() + u' ';
}

// A NULL buyer number is a private buyer too, so every valid invoice is in one of the two sums.
// Each invoice comes with its tax-free part, which is capped one invoice at a time.
QString InvTaxCheck::privateSql(const QDate &day)
{
    return QStringLiteral("select invamt, ") + taxFreeSum() + QStringLiteral(" as TaxFree from invoice ")
           + QStringLiteral(" where opdate = ")
           + QuotStr(day) + QStringLiteral("   and (bno = '' OR bno IS NULL) ")
           + QStringLiteral("   AND ") + notVoid() + u' ';
}

void InvTaxCheck::build(const TaxCheckInputs &in)
{
    // Checked before the document starts, so a box text that ToDate cannot read throws and nothing
    // is drawn.
    const QDateTime start = ToDate(in.startText), end = ToDate(in.endText);
    if (!start.isValid() || !end.isValid())
        throw AppError(errTypeMismatch, QStringLiteral("Type mismatch"));

    // The font is set before startDoc so the first page uses it.
    m_vsp.setFontName(QStringLiteral("新細明體"));
    m_vsp.startDoc();
    m_vsp.setCurrentY(m_vsp.currentY() + 200);
    m_vsp.setTextAlign(7);
    const QString period = QStringLiteral("統計期間: ") + in.startText + QStringLiteral(" 至 ") + in.endText;
    m_vsp.paragraph(period);
    m_mirror(period);
    m_vsp.setCurrentY(m_vsp.currentY() + 200);
    m_vsp.setFontSize(9);
    m_vsp.setTextAlign(7);

    const QString fmt = tableFormat(in.captions);
    const QString title = QStringLiteral("日期#現金收入#") + ReportCell(in.captions[0]) + u'#' + ReportCell(in.captions[1])
                          + u'#' + ReportCell(in.captions[2]) + u'#' + ReportCell(in.captions[3])
                          + QStringLiteral("#其它") + QStringLiteral("#POS收款#發票金額#銷售未稅#稅額;");
    m_vsp.addTable(fmt, QString(), title);
    m_mirror(title);

    // Column totals for the final row, in the same order as the ten day cells.
    double totals[10] = {};
    // Both ends are inclusive. An end before the start gives no day rows, only a total row of
    // zeros.
    for (QDate day = start.date(); day <= end.date(); day = day.addDays(1)) {
        // Cells 0 to 6 come from the check query, 7 is the invoice total, 8 the net sales and 9
        // the tax. A day with no check row keeps zeros in 0 to 6.
        double cells[10] = {};
        {
            Recordset rs = m_db.query(checkSql(day));
            if (!rs.eof()) {
                // Same order as the title: cash, the four payment kinds, other, POS total.
                const char *names[] = {"CashAmt", "PayAmt1", "PayAmt2", "PayAmt3", "PayAmt4", "OtherAmt", "CheckAmt"};
                for (int i = 0; i < 7; ++i)
                    cells[i] = Val(rs.value(QString::fromLatin1(names[i])));
            }
            rs.close();
        }
        // Tax is taken of the taxable part only; the tax-free part stays in the net sales.
        double tax = 0, net = 0;
        {
            Recordset rs = m_db.query(businessSql(day));
            for (; !rs.eof(); rs.moveNext()) {
                const double a = Val(rs.value(QStringLiteral("invamt")));
                // Business invoices are taxed one by one: for an invoice of 1050 whose T value is
                // 50, the tax grows by 50 and net by 1000.
                const double t = double(T(a - taxFreePart(a, Val(rs.value(QStringLiteral("TaxFree"))))));
                tax += t;
                net += a - t;
            }
            rs.close();
        }
        cells[7] = firstNumber(m_db, totalSql(day), QStringLiteral("sumamt"));
        double s = 0, free = 0;
        {
            // Private invoices are only summed here. T is applied once to the day's sum less its
            // tax-free parts, so the day's private buyers are rounded once rather than per
            // invoice.
            Recordset rs = m_db.query(privateSql(day));
            for (; !rs.eof(); rs.moveNext()) {
                const double a = Val(rs.value(QStringLiteral("invamt")));
                s += a;
                free += taxFreePart(a, Val(rs.value(QStringLiteral("TaxFree"))));
            }
            rs.close();
        }
        const double t = double(T(s - free));
        tax += t;
        net += s - t;
        cells[8] = net;
        cells[9] = tax;

        // The day as two digits with its weekday in parentheses, then the ten amounts, each
        // followed by '#' except the last, which ends the row with ';'.
        QString row = Format(day.day(), QStringLiteral("00")) + u'(' + CWeekDay(day) + QStringLiteral(")#");
        for (int i = 0; i < 10; ++i) {
            totals[i] += cells[i];
            row += FormatAmt(cells[i]) + (i < 9 ? u'#' : u';');
        }
        m_vsp.addTable(fmt, title, row, TableOptions::appending());
        m_mirror(row);
    }

    // Bold applies only to the total row and is switched off before the document ends.
    m_vsp.setFontBold(true);
    QString row = QStringLiteral("合計:");
    for (int i = 0; i < 10; ++i)
        row += u'#' + FormatAmt(totals[i]);
    row += u';';
    m_vsp.addTable(fmt, title, row, TableOptions::appending());
    m_mirror(row);
    m_vsp.setFontBold(false);
    m_vsp.endDoc();
}

// --- Triplicate invoice detail list ----------------------------------------------------------

InvDetailList3::InvDetailList3(Database &db, PrintDoc &vsp, MirrorSink mirror)
    : m_db(db), m_vsp(vsp), m_mirror(std::move(mirror))
{
}

// Every invoice of the period, voided ones too, which the list prints as zeros. Sorting by the
// station text keeps each station's rows together, which the page break on a station change relies
// on.
QString InvDetailList3::listSql(const QString &dateB, const QString &dateE)
{
    return QStringLiteral("SELECT Invno, Filedate, Invamt, Bno, Remark, Userid, Delmark , POSID, ") + taxFreeSum()
           + QStringLiteral(" as TaxFree") + QStringLiteral(" From INVOICE ") + QStringLiteral("where opdate >= ")
           + QuotDateHQ(dateB)
           + QStringLiteral(" and opdate <= ") + QuotDateHQ(dateE) + QStringLiteral(" ORDER BY ")
           + textValue(QStringLiteral("POSID")) + QStringLiteral(" , InvDate, InvNo");
}

QString InvDetailList3::trackSql(const QString &dateB, const QString &dateE)
{
    // The distinct first two characters of the period's invoice numbers.
    return QStringLiteral("select distinct(left(invno, 2)) as binvno ") + QStringLiteral(" From INVOICE ")
           + QStringLiteral("where opdate >= ") + QuotDateHQ(dateB) + QStringLiteral(" and opdate <= ")
           + QuotDateHQ(dateE);
}

const QString &InvDetailList3::detailFormat()
{
    // Eleven columns matching captionRow. The ">1" sixth column is the room-number column, which
    // build always leaves empty.
    static const QString f = QStringLiteral("^1150#^1800#>950#>780#>1000#>1#>950#>1000#>1800#>1000#600;");
    return f;
}

const QString &InvDetailList3::captionRow()
{
    static const QString c = QStringLiteral("發票號碼#日期#銷售額#稅額#總計#房號#統一編號#結帳別#信用卡號#經手人#狀態;");
    return c;
}

// Each track is put in front of the text read so far, so the last one read comes first. The query
// has no ORDER BY, so that order is the database's. An empty period gives "".
QString InvDetailList3::trackText(Database &db, const QString &dateB, const QString &dateE)
{
    QString tracks;
    Recordset rs = db.query(trackSql(dateB, dateE));
    for (; !rs.eof(); rs.moveNext())
        tracks = rs.text(QStringLiteral("binvno")) + u'/' + tracks;
    rs.close();
    return tracks;
}

void InvDetailList3::head(Database &db, PrintDoc &vsp, const MirrorSink &mirror, const QString &dateB,
                          const QString &dateE, int page, const QString *tracksRead, const SellerHead *sellerRead)
{
    // Read before anything is drawn: a head that cannot be read draws nothing.
    const QString tracks = tracksRead ? *tracksRead : trackText(db, dateB, dateE);
    // Both values are settled before the first setting or paragraph, so a failing read leaves the
    // page untouched.
    const SellerHead seller = sellerRead ? *sellerRead : SellerHead::read(SellerCut::CutThenTrim);
    vsp.setMarginTop(500);
    vsp.setFontName(QStringLiteral("標楷體"));
    vsp.setTableSeparators(QStringLiteral("#;"));
    vsp.setLineSpacing(100);
    vsp.setExtraSpacing(60);
    // The head sets its own fonts and sizes, leaving size 10 behind. Captions drawn after it
    // therefore use size 10, and captions then lowers it for the rows.
    vsp.setTextAlign(1);
    vsp.setFontSize(12);
    const QString title = QStringLiteral("營業人使用三聯式收銀機統一發票明細表");
    vsp.paragraph(title);
    mirror(title);
    vsp.setFontSize(10);
    const QString roc = rocMonthsText(dateB, dateE);
    vsp.paragraph(roc);
    mirror(roc);

    vsp.setMarginLeft(300);
    vsp.setMarginRight(700);
    vsp.setTextAlign(6);
    // The seller rows plus the track row. Each is mirrored with a leading '#' that the drawn row
    // lacks.
    const QStringList rows = seller.rows() << QStringLiteral("  發票字軌#") + ReportCell(tracks) + u';';
    for (const QString &row : rows) {
        vsp.addTable(QStringLiteral("<1500#<2500;"), QString(), row);
        mirror(u'#' + row);
    }
    // The page number is the argument: 1 for the first head, currentPage for heads drawn by the
    // page frame.
    const QString period = QStringLiteral("資料期間: ") + dateB + QStringLiteral(" ~ ") + dateE
                           + QStringLiteral("    列印時間: ") + ToText(Clock::now())
                           + QStringLiteral("           頁次: ") + QString::number(page);
    vsp.paragraph(period);
    mirror(period);
}

// Must follow the head on each page: the captions take the head's size, then the detail rows
// switch to 8 points and tighter spacing.
void InvDetailList3::captions()
{
    m_vsp.addTable(detailFormat(), QString(), captionRow());
    m_mirror(captionRow());
    m_vsp.setFontSize(8);
    m_vsp.setLineSpacing(80);
}

// Four rows: the header, the column names, this page's figures and the period's figures. The
// blank-count cell is always left empty ("##"). Callers add the page into m_period first, so the
// period line includes the page the box closes.
void InvDetailList3::usageBox()
{
    const QString wide = QStringLiteral(">1000#>700#>700#>700#>1000#>1000#>1000#>1000");
    auto figures = [](const QString &label, const Figures &f) {
        return label + u'#' + plain(double(f.used)) + u'#' + plain(double(f.voids)) + QStringLiteral("##")
               + plain(f.bizSales) + u'#' + plain(f.bizTax) + u'#' + plain(f.nbSales) + u'#' + plain(f.nbTax) + u';';
    };
    const QList<QPair<QString, QString>> rows = {
        {QStringLiteral(">1000#^2100#^2000#^2000"), QStringLiteral("#發票使用情形#營業人#非營業人")},
        {wide, QStringLiteral("#使用#作廢#空白#銷售額#稅額#銷售額#稅額")},
        {wide, figures(QStringLiteral("本表合計"), m_page)},
        {wide, figures(QStringLiteral("本期總計"), m_period)},
    };
    for (const auto &r : rows) {
        m_vsp.addTable(r.first, QString(), r.second);
        m_mirror(r.second);
    }
}

// Returns false before startDoc when the period has no invoice. Otherwise every row is read and
// closed first, so the per-page head reads and drawing never interleave with the open recordset.
bool InvDetailList3::build(const QString &dateB, const QString &dateE)
{
    struct Row {
        QString invNo, fileDate, amtText, remark, bno, user, delMark, pos;
        double amt, taxFree;
    };
    std::vector<Row> rows;
    {
        Recordset rs = m_db.query(listSql(dateB, dateE));
        // The user id is cut to six characters and the file date is shown to the minute.
        for (; !rs.eof(); rs.moveNext())
            rows.push_back(Row{rs.text(QStringLiteral("InvNo")),
                               Format(rs.value(QStringLiteral("FileDate")), QStringLiteral("YYYY/MM/DD hh:mm")),
                               rs.text(QStringLiteral("InvAmt")), rs.text(QStringLiteral("Remark")),
                               rs.text(QStringLiteral("BNo")), rs.text(QStringLiteral("UserID")).left(6),
                               rs.text(QStringLiteral("DelMark")), rs.text(QStringLiteral("POSID")),
                               Val(rs.value(QStringLiteral("InvAmt"))), Val(rs.value(QStringLiteral("TaxFree")))});
        rs.close();
    }
    if (rows.empty())
        return false;

    // The tracks and the seller values of the period are the same on every
    // page: read once per run, before the first page, so a list that cannot
    // read them shows no page.
    m_tracks = trackText(m_db, dateB, dateE);
    m_seller = SellerHead::read(SellerCut::CutThenTrim);
    m_vsp.setMarginTop(500);
    m_vsp.setFontName(QStringLiteral("標楷體"));
    m_vsp.setTableSeparators(QStringLiteral("#;"));
    m_vsp.startDoc();
    // The first page's head is drawn directly; every later page gets it from the frame installed
    // next.
    head(m_db, m_vsp, m_mirror, dateB, dateE, 1, &m_tracks, &m_seller);
    // Every page that takes rows has the head, whether the list or a row that goes on begins it;
    // the engine repeats the captions over a row that goes on.
    m_vsp.setPageFrame({[&] {
                            head(m_db, m_vsp, headMirror(m_vsp, m_mirror), dateB, dateE, m_vsp.currentPage(),
                                 &m_tracks, &m_seller);
                        },
                        {}, 0});
    captions();
    // Detail rows on the current page; 50 fills a page.
    int lines = 0;
    // Both figure sets start from zero, so a second build on the same object does not add to the
    // first.
    m_page = Figures();
    m_period = Figures();
    auto addFigures = [](Figures &to, const Figures &f) {
        to.used += f.used, to.voids += f.voids, to.bizSales += f.bizSales, to.bizTax += f.bizTax;
        to.nbSales += f.nbSales, to.nbTax += f.nbTax;
    };

    QString prevPos;
    for (const Row &r : rows) {
        // A page closes after 50 rows or when the station changes. An empty previous station never
        // causes a break, so rows with no station run on into the next station's page.
        if (lines >= 50 || (r.pos != prevPos && !prevPos.isEmpty())) {
            addFigures(m_period, m_page);
            m_vsp.paragraph(QString());
            usageBox();
            m_page = Figures();
            lines = 0;
            m_mirror(QString());
            m_vsp.newPage(); // the page frame draws the head
            captions();
        }
        // The tax-free part is sales without tax.
        double tax = double(T(r.amt - taxFreePart(r.amt, r.taxFree)));
        double sales = r.amt - tax;
        QString shown = r.amtText;
        // An empty DelMark means a valid invoice: it is counted as used and goes to the business
        // or non-business figures by whether it has a buyer number. A voided one is counted only
        // as a void and shown with zero sales, tax and amount.
        if (r.delMark.isEmpty()) {
            ++m_page.used;
            if (r.bno.isEmpty()) {
                m_page.nbSales += sales;
                m_page.nbTax += tax;
            } else {
                m_page.bizSales += sales;
                m_page.bizTax += tax;
            }
        } else {
            ++m_page.voids;
            tax = 0;
            sales = 0;
            shown = QStringLiteral("0");
        }
        // Read as it shows, as the other lists read it.
        const bool card = Big5::withoutInvisible(r.remark).startsWith(QLatin1String("C/"));
        const QString cardNo = cardNumber(r.remark, 3);
        // The amount cell shows the invoice's amount text as read, or "0" for a void; the room
        // cell stays empty.
        const QString line = JoinReportCells({r.invNo, r.fileDate, plain(sales), plain(tax), shown, QString(), r.bno,
                                              card ? QStringLiteral("信用卡") : printedRemark(r.remark), cardNo, r.user,
                                              r.delMark},
                                             u'#')
                             + u';';
        m_vsp.addTable(detailFormat(), captionRow(), line, TableOptions::appending());
        m_mirror(line);
        ++lines;
        prevPos = r.pos;
    }

    // Only the last page is padded to 50 rows, with borderless empty rows of eleven cells. Pages
    // closed early by a station change are not padded. The border is restored to 7 afterwards.
    m_vsp.setTableBorder(0);
    const QString filler = QStringLiteral("##########;");
    for (int k = lines; k < 50; ++k) {
        m_vsp.addTable(detailFormat(), captionRow(), filler, TableOptions::appending());
        m_mirror(filler);
    }
    m_vsp.setTableBorder(7);
    // The last page joins the period figures before the closing box, as at each page break.
    addFigures(m_period, m_page);
    m_vsp.paragraph(QString());
    m_mirror(QString());
    usageBox();
    m_vsp.endDoc();
    return true;
}

// --- Triplicate summary per register ---------------------------------------------------------

InvSumList3::InvSumList3(Database &db, PrintDoc &vsp) : m_db(db), m_vsp(vsp) {}

// One row per station with its smallest and largest invoice number and summed amount, voided
// invoices included. Rows without an OPDate are left out.
QString InvSumList3::registerSql(const QDate &dateB, const QDate &dateE)
{
    const QString pos = textValue(QStringLiteral("POSID"));
    return QStringLiteral("SELECT ") + pos + QStringLiteral(" as POSID ") + QStringLiteral(" , Min(InvNo) as MinNO")
           + QStringLiteral(" , Max(InvNo) as MaxNo") + QStringLiteral(" , Sum(InvAmt) as SumInvAmt")
           + QStringLiteral(" From INVOICE ") + QStringLiteral(" WHERE OPDate >= ") + QuotDateHQ(dateB)
           + QStringLiteral("   AND OPDate <= ") + QuotDateHQ(dateE) + QStringLiteral("   AND OPDate IS NOT NULL ")
           + QStringLiteral(" GROUP BY ") + pos + QStringLiteral("  Order BY ") + pos + u' ';
}

// The station's non-void invoices of the period, each with its tax-free sum.
QString InvSumList3::detailSql(const QDate &dateB, const QDate &dateE, const QString &pos)
{
    return QStringLiteral(" SELECT  InvNo, InvDate, InvType, BNo, CheckNo, InvAmt,  ")
           + QStringLiteral(" DelMark,  Remark  , POSID, ") + taxFreeSum() + QStringLiteral(" as TaxFree")
           + QStringLiteral("  From INVOICE ")
           + QStringLiteral(" Where OPDate >= ") + QuotDateHQ(dateB) + QStringLiteral("   AND OPDate <= ")
           + QuotDateHQ(dateE) + QStringLiteral("   AND ") + stationIs(pos)
           + QStringLiteral("   AND ") + notVoid() + u' ';
}

// The station's invoices marked 'X' in the period; build only counts the rows.
QString InvSumList3::voidSql(const QDate &dateB, const QDate &dateE, const QString &pos)
{
    return QStringLiteral("Select InvNo, InvAmt From INVOICE") + QStringLiteral(" Where OPDate >= ") + QuotDateHQ(dateB)
           + QStringLiteral("   AND OPDate <= ") + QuotDateHQ(dateE) + QStringLiteral("   AND ")
           + stationIs(pos) + QStringLiteral("   AND DelMark = 'X' ");
}

// For example, private invoices of 100 and 205 with 5 tax-free give nbSum 305, nbFree 5, nbTax
// T(300) and nbNet 300 less that tax. A business invoice of 1050 with nothing tax-free adds
// T(1050) to bizTax and the rest to bizNet.
InvSumList3::Block InvSumList3::figures(const QList<Valid> &valid, qint64 voids)
{
    Block b;
    for (const Valid &v : valid) {
        const double free = taxFreePart(v.amount, v.ntSum);
        if (v.bno.isEmpty()) {
            b.nbSum += v.amount;
            b.nbFree += free;
            ++b.nbCount;
        } else {
            const double t = double(T(v.amount - free));
            b.bizSum += v.amount;
            b.bizNet += v.amount - free - t;
            b.bizTax += t;
            b.bizFree += free;
            ++b.bizCount;
        }
    }
    // Business invoices are taxed one by one, the others once on their sum; the
    // tax-free part is sales without tax, kept out of the taxable sales.
    b.nbTax = double(T(b.nbSum - b.nbFree));
    b.nbNet = b.nbSum - b.nbFree - b.nbTax;
    b.voids = voids;
    return b;
}

// Per kind, net, tax and free add up to the kind's sum, so the sales total plus the total tax
// always equals the invoice total.
QStringList InvSumList3::blockLines(const Block &b)
{
    // Each kind's three lines add up to its invoices; the sales total holds the tax-free sales too.
    return {QStringLiteral("營業人"),
            QStringLiteral("  應稅銷售額: ") + grouped(b.bizNet),
            QStringLiteral("  應稅稅額: ") + grouped(b.bizTax),
            QStringLiteral("  免稅銷售額: ") + grouped(b.bizFree),
            QStringLiteral("非營業人"),
            QStringLiteral("  應稅銷售額: ") + grouped(b.nbNet),
            QStringLiteral("  應稅稅額: ") + grouped(b.nbTax),
            QStringLiteral("  免稅銷售額: ") + grouped(b.nbFree),
            QStringLiteral(" "),
            QStringLiteral("銷售總金額: ") + grouped(b.nbNet + b.nbFree + b.bizNet + b.bizFree),
            QStringLiteral("總稅額: ") + grouped(b.nbTax + b.bizTax),
            QStringLiteral("發票總金額: ") + grouped(b.nbSum + b.bizSum),
            QStringLiteral("使用份數 "),
            QStringLiteral("  營業人: ") + plain(double(b.bizCount)) + QStringLiteral(", 非營業人: ")
                + plain(double(b.nbCount)),
            QStringLiteral("  作廢 : ") + plain(double(b.voids))};
}

// The document is started before spacing and separators are set. Nothing in this statement is
// mirrored.
void InvSumList3::build(const SumList3Inputs &in)
{
    m_vsp.startDoc();
    m_vsp.setLineSpacing(110);
    m_vsp.setExtraSpacing(70);
    m_vsp.setTableSeparators(QStringLiteral("#;"));

    m_vsp.setFontBold(true);
    m_vsp.setFontSize(12);
    m_vsp.setTextAlign(7);
    m_vsp.paragraph(QStringLiteral("三聯式收銀機 統一發票彙總表"));
    m_vsp.setCurrentY(m_vsp.currentY() + 150);
    m_vsp.setFontSize(11);
    m_vsp.setFontBold(false);
    m_vsp.setTextAlign(6);
    m_vsp.paragraph(QStringLiteral("日期: ") + in.typedB + u'-' + in.typedE);
    m_vsp.setCurrentY(m_vsp.currentY() + 150);

    const SellerHead seller = SellerHead::read(SellerCut::CutThenTrim);
    m_vsp.setTextAlign(6);
    for (const QString &row : seller.rows())
        m_vsp.addTable(QStringLiteral(">1500#<2800;"), QString(), row);

    struct Register {
        QString pos, minNo, maxNo;
    };
    // All register rows are read and closed before any per-register query runs, as in the monthly
    // list.
    std::vector<Register> registers;
    {
        Recordset rs = m_db.query(registerSql(in.dateB, in.dateE));
        for (; !rs.eof(); rs.moveNext())
            registers.push_back(Register{rs.text(QStringLiteral("POSID")), rs.text(QStringLiteral("MinNO")),
                                         rs.text(QStringLiteral("MaxNo"))});
        rs.close();
    }
    // Each register gets a blank line, its station, its number range, and then its block lines as
    // separate paragraphs.
    for (const Register &r : registers) {
        m_vsp.paragraph(QString());
        m_vsp.paragraph(QStringLiteral("收銀機編號: ") + r.pos);
        m_vsp.setCurrentY(m_vsp.currentY() + 50);
        m_vsp.paragraph(QStringLiteral("發票號碼: ") + r.minNo + QStringLiteral(" - ") + r.maxNo);

        QList<Valid> valid;
        {
            Recordset rs = m_db.query(detailSql(in.dateB, in.dateE, r.pos));
            for (; !rs.eof(); rs.moveNext())
                valid.append({Val(rs.value(QStringLiteral("InvAmt"))), rs.text(QStringLiteral("BNo")),
                              Val(rs.value(QStringLiteral("TaxFree")))});
            rs.close();
        }
        qint64 voids = 0;
        {
            Recordset rs = m_db.query(voidSql(in.dateB, in.dateE, r.pos));
            for (; !rs.eof(); rs.moveNext())
                ++voids;
            rs.close();
        }
        m_vsp.setTextAlign(0);
        for (const QString &line : blockLines(figures(valid, voids)))
            m_vsp.paragraph(line);
    }
    m_vsp.endDoc();
}

} // namespace qv::inv
