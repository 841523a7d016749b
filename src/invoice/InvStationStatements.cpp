/*
 * Builds the station and store statements: a triplicate list over a number range, the monthly
 * entertainment-tax application, a daily invoice report with entertainment tax, monthly and daily
 * food/room-charge lists, and a department-store invoice list. Most builders read their main rows
 * into a vector under a Database::ReadSnapshot kept to the end of build, then start the document,
 * run further queries per day or per invoice, and draw tables on the PrintDoc. The daily room list
 * is the exception: it draws straight from its open recordset. The anonymous-namespace helpers
 * format numbers, move the print position and draw the closing count block.
 */
#include "InvStationStatements.h"

#include "InvStatements.h"

#include "core/Formats.h"
#include "core/basBaseSql.h"
#include "core/basBaseText.h"
#include "platform/Database.h"
#include "platform/PrintDoc.h"
#include "preview/ReportCells.h"

#include <vector>

namespace qv::inv {

namespace {

// Thousands-grouped cells of the store list, written with the "#,##0" pattern.
QString F(double v) { return Format(v, QStringLiteral("#,##0")); }

// Ungrouped number text, used for the food and room cells of the monthly room list.
QString plain(double v) { return ToText(v); }

// Moves the current print position down by the given twips; it never checks the page end, so page
// breaks are left to the table and closing-block calls.
void down(PrintDoc &vsp, int twips) { vsp.setCurrentY(vsp.currentY() + twips); }

// The count and sum block above the bottom margin that closes a station list.
void closingCounts(PrintDoc &vsp, qint64 issued, qint64 voids, double tax, double amount)
{
    // Uses the default placement (900 twips down, and a new page when 2600 twips do not remain
    // above the bottom margin). The returned top is not needed because these rows are drawn in a
    // single flow.
    placeClosingBlock(vsp);
    vsp.setTextAlign(7);
    vsp.setFontSize(14);
    const QString sumFormat = QStringLiteral("<2100#>1700;");
    vsp.addTable(sumFormat, QString(), QStringLiteral("  開立張數#") + QString::number(issued) + u';');
    vsp.addTable(sumFormat, QString(), QStringLiteral("  作廢張數#") + QString::number(voids) + u';');
    // The callers count only valid invoices in issued, so the grand count adds the voided ones
    // back in.
    vsp.addTable(sumFormat, QString(), QStringLiteral("  總計張數#") + QString::number(issued + voids) + u';');
    vsp.addTable(sumFormat, QString(), QStringLiteral("  總計稅額#") + FormatAmt(tax) + u';');
    vsp.addTable(sumFormat, QString(), QStringLiteral("  總計金額#") + FormatAmt(amount) + u';');
}

} // namespace

// --- Triplicate list of a number range ---------------------------------------------------------

InvRollListA4::InvRollListA4(Database &db, PrintDoc &vsp, MirrorSink mirror)
    : m_db(db), m_vsp(vsp), m_mirror(std::move(mirror))
{
}

// A function-local static, built once on first call and then shared by every head.
const QString &InvRollListA4::title()
{
    static const QString t = QStringLiteral("營業人使用三聯式收銀機發票明細表");
    return t;
}

// RollList calls this as each page's head, with first true only for the opening page. Later heads
// first reset the margin and position left over from the previous page's two-column layout.
void InvRollListA4::head(const RollA4Inputs &in, bool first)
{
    // Head lines go to the sink that headMirror derives from m_mirror, not to m_mirror itself.
    const MirrorSink mirror = headMirror(m_vsp, m_mirror);
    auto para = [&](const QString &text) {
        m_vsp.paragraph(text);
        mirror(text);
    };
    auto row = [&](const QString &body) {
        m_vsp.addTable(QStringLiteral("<1200|<2400;"), QString(), body);
        mirror(body);
    };
    if (!first) {
        // Out of the last page's columns first, so the head starts at the new top.
        m_vsp.setColumns(1);
        m_vsp.setMarginTop(400);
        m_vsp.setCurrentY(400);
    }
    // Runs for the first page too, so the title is always drawn across the full width.
    m_vsp.setColumns(1);
    m_vsp.setFontSize(12);
    m_vsp.setFontBold(false);
    m_vsp.setTextAlign(7);
    para(title());
    para(rocMonthText(in.period));
    // The text columns of the page begin below the title.
    m_vsp.setTextAlign(6);
    // With the top margin at the current Y, the second column on this page starts level with the
    // first, under the title instead of at the page top.
    m_vsp.setMarginTop(m_vsp.currentY());
    m_vsp.setColumns(2);
    down(m_vsp, 50);
    m_vsp.setFontSize(11);
    m_vsp.setFontBold(false);
    m_vsp.setTextAlign(7);
    for (const QString &r : in.seller.rows(u'|', QStringLiteral("統一編號"), QStringLiteral("營業人"),
                                           QStringLiteral("稅籍編號")))
        row(r);
    // The blank paragraph separates the seller block from the stat row on paper. The mirror gets
    // its blank line only once, on the first head.
    m_vsp.paragraph(QString());
    if (first)
        m_mirror(QString());
    row(RollList::statRow(in.first, in.last));
    down(m_vsp, 100);
}

void InvRollListA4::build(const RollA4Inputs &in)
{
    // The "|;" separators match the "<1200|<2400;" format the head uses for its rows.
    m_vsp.setTableSeparators(QStringLiteral("|;"));
    m_vsp.setMarginBottom(500);
    m_vsp.setMarginTop(400);
    m_vsp.startDoc();
    // Rows, page breaks and the calls to head come from RollList under the A4 profile. This
    // builder only sets margins, starts the document and supplies the head.
    RollList(m_db, m_vsp, m_mirror, RollProfile::a4()).build(in.first, in.last, [&](bool first) { head(in, first); });
}

// --- Entertainment-tax monthly application -------------------------------------------------------

InvEntApplication::InvEntApplication(Database &db, PrintDoc &vsp) : m_db(db), m_vsp(vsp) {}

const QString &InvEntApplication::dayFormat()
{
    // Six columns matching headings(), with "#" as the cell separator that build sets before
    // startDoc.
    static const QString f = QStringLiteral(">600#^2600#>600#>1400#>1400#<4100;");
    return f;
}

const QString &InvEntApplication::headings()
{
    static const QString h = QStringLiteral("日#開立發票起迄號碼#張數#總銷售淨額#娛樂稅淨額#     誤開發票作廢號碼;");
    return h;
}

// Builds a blank-invoice grid row, counting from the serial after the two track letters. For
// example, "AB00000101" to "AB00000150" gives 150 − 101 + 1 = 50. An empty row, returned when
// either end is missing, is skipped by build.
QString InvEntApplication::blankRow(const QString &first, const QString &last)
{
    if (first.isEmpty() || last.isEmpty())
        return {};
    const qint64 count = qint64(Val(last.mid(2))) - qint64(Val(first.mid(2))) + 1;
    return QStringLiteral("空白發票#") + first + QStringLiteral(" - ") + last + QStringLiteral("#張數#")
           + QString::number(count) + u';';
}

void InvEntApplication::build(const EntApplicationInputs &in)
{
    const StationDayProfile &p = StationDayProfile::entertainment();
    struct Day {
        QString pos, day, minNo, maxNo;
        double amount;
    };
    std::vector<Day> days;
    // The snapshot lives for the whole function, so the per-day void, count and tax-free queries
    // below read the same state as the grouped rows.
    Database::ReadSnapshot snapshot(m_db);
    {
        // Under the entertainment profile the grouped rows belong to a single station, which is
        // why the station head is drawn only once below.
        Recordset rs = m_db.query(StationDaySql::grouped(p, in.dateB, in.dateE));
        for (; !rs.eof(); rs.moveNext())
            days.push_back(Day{rs.text(QStringLiteral("POSID")), dateText(rs.value(QStringLiteral("OPDate"))),
                               rs.text(QStringLiteral("MinNO")), rs.text(QStringLiteral("MaxNo")),
                               Val(rs.text(QStringLiteral("SumInvAmt")))});
    }

    m_vsp.setMarginTop(500);
    m_vsp.setFontName(QStringLiteral("標楷體"));
    m_vsp.setTableSeparators(QStringLiteral("#;"));
    m_vsp.setLineSpacing(100);
    m_vsp.setExtraSpacing(60);
    m_vsp.startDoc();
    m_vsp.setTextAlign(1);
    m_vsp.setFontSize(12);
    m_vsp.paragraph(QStringLiteral("免用娛樂票券代徵娛樂稅款申請表"));
    m_vsp.setFontSize(10);
    m_vsp.paragraph(rocMonthsText(in.dateB, in.dateE));

    m_vsp.setMarginLeft(700);
    m_vsp.setMarginRight(700);
    m_vsp.setTextAlign(6);
    const QString sellerFormat = QStringLiteral("<1500#<2500;");
    for (const QString &row : in.seller.rows())
        m_vsp.addTable(sellerFormat, QString(), row);

    QString station;
    bool headed = false;
    qint64 stationCount = 0, stationVoids = 0;
    double stationNet = 0, netTotal = 0, baseTotal = 0;
    for (const Day &d : days) {
        // The heading (date range, station, track from the first day's lowest number, column
        // headings) is drawn before the first day only. With no days, it is never drawn.
        if (!headed) {
            headed = true;
            station = d.pos;
            m_vsp.setFontSize(10);
            m_vsp.setTextAlign(6);
            m_vsp.text(QStringLiteral("日期: ") + ToText(in.dateB) + QStringLiteral(" - ") + ToText(in.dateE));
            m_vsp.setTextAlign(8);
            m_vsp.paragraph(QStringLiteral("收銀機編號: ") + station + QStringLiteral("  發票字軌: ") + d.minNo.left(2)
                            + QStringLiteral("  稅率: 5%"));
            m_vsp.setFontSize(11);
            down(m_vsp, 50);
            m_vsp.setTextAlign(7);
            m_vsp.addTable(dayFormat(), QString(), headings());
        }
        qint64 voids = 0;
        double voidAmount = 0;
        QString voidNos;
        // Each voided invoice of the day adds to the void count and amount, and its number is
        // appended with a trailing '.', as in "AB00000007.AB00000012.".
        for (Recordset rs = m_db.query(StationDaySql::voids(p, d.day, d.pos)); !rs.eof(); rs.moveNext()) {
            ++voids;
            voidAmount += Val(rs.text(QStringLiteral("InvAmt")));
            voidNos += rs.text(QStringLiteral("InvNo")) + u'.';
        }
        const double taxFree = dayTaxFree(m_db, d.day, d.pos);
        qint64 count = 0;
        if (Recordset rs = m_db.query(StationDaySql::count(d.day, d.pos)); !rs.eof())
            count = qint64(Val(rs.text(QStringLiteral("CountInv"))));
        // The net subtracts the day's voided amounts and its tax-free part from the grouped day
        // sum. For example, 10000 − 500 − 1000 = 8500, which then feeds entTaxBase.
        const double net = d.amount - voidAmount - taxFree;
        const qint64 base = entTaxBase(net);
        // The day cell is the last two characters of "YYYY/MM/DD". The range cell drops the track
        // letters from the high end, as in "AB00000001-00000050".
        const QString row = JoinReportCells({d.day.right(2), d.minNo + u'-' + d.maxNo.mid(2), QString::number(count),
                                             FormatAmt(net), FormatAmt(double(base)), voidNos},
                                            u'#')
                            + u';';
        m_vsp.addTable(dayFormat(), headings(), row, TableOptions::appending());
        stationCount += count;
        stationVoids += voids;
        stationNet += net;
        netTotal += net;
        baseTotal += double(base);
    }
    // The total row is drawn only when some invoice was counted. Its count cell goes through
    // FormatAmt like the amounts.
    if (stationCount != 0)
        m_vsp.addTable(dayFormat(), headings(),
                       QStringLiteral("合計##") + FormatAmt(double(stationCount)) + u'#' + FormatAmt(netTotal) + u'#'
                           + FormatAmt(baseTotal) + QStringLiteral("##;"),
                       TableOptions::appending());

    down(m_vsp, 200);
    m_vsp.setTextAlign(7);
    down(m_vsp, 200);
    m_vsp.setFontSize(12);
    const QString sumFormat = QStringLiteral(">1800#>1600;");
    // The station block appears only when at least one day was read. Its last row is actually
    // issued, meaning the count minus the voids.
    if (headed) {
        m_vsp.addTable(sumFormat, QString(), QStringLiteral("  開立張數#") + QString::number(stationCount) + u';');
        m_vsp.addTable(sumFormat, QString(), QStringLiteral("  作廢張數#") + QString::number(stationVoids) + u';');
        m_vsp.addTable(sumFormat, QString(),
                       QStringLiteral("  實際開立#") + QString::number(stationCount - stationVoids) + u';');
        m_vsp.addTable(sumFormat, QString(),
                       ReportCell(station) + QStringLiteral("總金額#") + FormatAmt(stationNet) + u';');
    }
    down(m_vsp, 200);
    // The tax chain runs from the summed base to the collected tax, then to the reward on that
    // tax; the payable row is collected minus reward.
    const qint64 collected = entTaxCollected(baseTotal);
    const qint64 reward = entTaxReward(double(collected));
    m_vsp.addTable(sumFormat, QString(), QStringLiteral("代徵娛樂稅#") + FormatAmt(double(collected)) + u';');
    m_vsp.addTable(sumFormat, QString(), QStringLiteral("獎勵金#") + FormatAmt(double(reward)) + u';');
    m_vsp.addTable(sumFormat, QString(), QStringLiteral("應繳娛樂稅#") + FormatAmt(double(collected - reward)) + u';');

    down(m_vsp, 200);
    m_vsp.setTextAlign(7);
    // Rows whose first or last number is empty come back empty from blankRow and are left out.
    for (const auto &[first, last] : in.blank) {
        const QString row = blankRow(first, last);
        if (!row.isEmpty())
            m_vsp.addTable(QStringLiteral("^2000#^3400#^1000#>800;"), QString(), row);
    }
    m_vsp.endDoc();
}

// --- Daily invoice report with entertainment tax ----------------------------------------------------

InvEntDayReport::InvEntDayReport(Database &db, PrintDoc &vsp) : m_db(db), m_vsp(vsp) {}

// Orders by station, then number, so each station's invoices are contiguous; build relies on this
// to break the page once per station.
QString InvEntDayReport::listSql(const QString &day)
{
    return QStringLiteral(" SELECT  InvNo, InvDate, InvType, BNo, CheckNo, InvAmt,  ")
           + QStringLiteral(" DelMark,  Remark  , POSID, ") + taxFreeSum() + QStringLiteral(" as TaxFree  From INVOICE ")
           + openDayWhere(day, OpenDayForm::Bare) + QStringLiteral("  Order By ") + textValue(QStringLiteral("POSID"))
           + QStringLiteral(" , InvNo ");
}

// Looks up the check's row in VIEWOCHECK, whose Dscp and CustNO choose the remark cell.
QString InvEntDayReport::cardSql(const QString &checkNo)
{
    return QStringLiteral("Select * FROM VIEWOCHECK WHERE CheckNo = ") + QuotStr(checkNo);
}

// Only a "信用卡" description uses the card cell with the customer number; any other description,
// empty included, shows the remark cell.
QString InvEntDayReport::cardText(const QString &remark, const QString &dscp, const QString &custNo)
{
    return dscp == QStringLiteral("信用卡") ? cardCell(remark, custNo) : cardRemarkCell(remark);
}

// Invoice rows are read first under the snapshot; the card lookup for each row runs during
// drawing, still inside that snapshot.
void InvEntDayReport::build(const QString &day, bool withCheckNo)
{
    struct Row {
        QString invNo, checkNo, delMark, remark, pos, bno;
        double amount, taxFree;
    };
    std::vector<Row> rows;
    Database::ReadSnapshot snapshot(m_db);
    {
        Recordset rs = m_db.query(listSql(day));
        for (; !rs.eof(); rs.moveNext()) {
            const double a = Val(rs.text(QStringLiteral("InvAmt")));
            rows.push_back(Row{rs.text(QStringLiteral("InvNo")), rs.text(QStringLiteral("CheckNo")),
                               rs.text(QStringLiteral("DelMark")), rs.text(QStringLiteral("Remark")),
                               rs.text(QStringLiteral("POSID")), rs.text(QStringLiteral("BNo")), a,
                               taxFreePart(a, Val(rs.text(QStringLiteral("TaxFree"))))});
        }
    }

    m_vsp.startDoc();
    down(m_vsp, 200);
    m_vsp.setTextAlign(0);
    m_vsp.paragraph(QStringLiteral("  營業日期: ") + day);
    down(m_vsp, 200);
    m_vsp.setTextAlign(7);
    const QString format = QStringLiteral("<1350#^1100#<1350#>800#>1000#>1100#^700#<2500;");
    const QString heading = withCheckNo ? QStringLiteral("發票號碼#客戶統編#帳單號碼#娛樂稅#淨 額#發票金額#作廢#備註;")
                                        : QStringLiteral("發票號碼#客戶統編#  桌  號#娛樂稅#淨 額#發票金額#作廢#備註;");
    m_vsp.addTable(format, QString(), heading);

    qint64 issued = 0, voids = 0;
    double amountTotal = 0, taxTotal = 0;
    QString station;
    for (const Row &r : rows) {
        // A new page starts whenever the station changes, but never before the first row, since
        // station starts empty.
        if (!station.isEmpty() && r.pos != station)
            m_vsp.newPage();
        station = r.pos;
        // The tax-free part carries no entertainment tax, as the month's application has it.
        const qint64 tax = entDayTax(double(entDayBase(r.amount - r.taxFree)));
        const double net = r.amount - double(tax);
        QString dscp, custNo;
        // If the view has no row for the check, dscp stays empty and cardText falls back to the
        // remark.
        if (Recordset rs = m_db.query(cardSql(r.checkNo)); !rs.eof()) {
            dscp = rs.text(QStringLiteral("Dscp"));
            custNo = rs.text(QStringLiteral("CustNO"));
        }
        // Only DelMark "X" marks a void; every other value counts as issued.
        const bool isVoid = r.delMark == QLatin1String("X");
        if (isVoid) {
            ++voids;
        } else {
            ++issued;
            amountTotal += r.amount;
            // A voided invoice shows its tax but, like its amount, stays out of the total.
            taxTotal += double(tax);
        }
        // Without withCheckNo the third cell stays empty under the alternative heading.
        const QString row = JoinReportCells({r.invNo, r.bno, withCheckNo ? r.checkNo : QString(), FormatAmt(double(tax)),
                                             FormatAmt(net), FormatAmt(r.amount),
                                             isVoid ? QStringLiteral("作廢") : QString(), cardText(r.remark, dscp, custNo)},
                                            u'#')
                            + u';';
        m_vsp.addTable(format, heading, row, TableOptions::appending());
    }

    // Counts and sums reflect valid invoices only; voids are counted separately.
    closingCounts(m_vsp, issued, voids, taxTotal, amountTotal);
    m_vsp.endDoc();
}

// --- Food and room-charge lists ------------------------------------------------------------------

InvRoomMonthList::InvRoomMonthList(Database &db, PrintDoc &vsp) : m_db(db), m_vsp(vsp) {}

void InvRoomMonthList::build(const QVariant &dateB, const QVariant &dateE)
{
    // The room-charge profile's grouped rows also carry SumSCharge, which becomes each day's room
    // value.
    const StationDayProfile &p = StationDayProfile::roomCharge();
    struct Day {
        QString pos, day, minNo, maxNo;
        double amount, room;
    };
    std::vector<Day> days;
    Database::ReadSnapshot snapshot(m_db);
    {
        Recordset rs = m_db.query(StationDaySql::grouped(p, dateB, dateE));
        for (; !rs.eof(); rs.moveNext())
            days.push_back(Day{rs.text(QStringLiteral("POSID")), dateText(rs.value(QStringLiteral("OPDate"))),
                               rs.text(QStringLiteral("MinNO")), rs.text(QStringLiteral("MaxNo")),
                               Val(rs.text(QStringLiteral("SumInvAmt"))), Val(rs.text(QStringLiteral("SumSCharge")))});
    }
    const QString format = QStringLiteral("^550#^2600#>1000#>1000#>1100#<4200;");
    const QString heading = QStringLiteral("日#開立發票起迄號碼#餐飲費#包廂費#總金額#     誤開發票作廢號碼;");
    const QString boxFormat = QStringLiteral("^2100#>1500;");

    // Per-station sums, reset by re-initialisation whenever the station changes.
    struct Section {
        QString pos;
        double food = 0, room = 0, amount = 0;
        qint64 voids = 0;
    } sec;
    // Closes a station with a total row appended to its table, then a box showing its void count
    // and total amount.
    auto footer = [&] {
        m_vsp.addTable(format, heading,
                       u'#' + QStringLiteral("合計:") + u'#' + plain(sec.food) + u'#' + plain(sec.room) + u'#'
                           + plain(sec.amount) + u'#' + u';',
                       TableOptions::appending());
        down(m_vsp, 200);
        m_vsp.setTextAlign(7);
        m_vsp.setFontSize(14);
        m_vsp.addTable(boxFormat, QString(), QStringLiteral("作廢張數#") + QString::number(sec.voids) + u';');
        m_vsp.addTable(boxFormat, QString(),
                       ReportCell(sec.pos) + QStringLiteral("總金額#") + FormatAmt(sec.amount) + u';');
    };

    // "_XX_" stands for "no station yet". The track is taken from the first day's lowest number of
    // each station.
    QString prev = QStringLiteral("_XX_"), track;
    // The head of a station's pages, on every page that takes its rows.
    auto stationHead = [&] {
        down(m_vsp, 200);
        m_vsp.setFontSize(12);
        m_vsp.setTextAlign(0);
        m_vsp.paragraph(QStringLiteral("日期: ") + ToText(dateB) + QStringLiteral(" - ") + ToText(dateE));
        m_vsp.paragraph(QStringLiteral("收銀機編號: ") + sec.pos + QStringLiteral("   發票字軌: ") + track);
        down(m_vsp, 200);
        m_vsp.setTextAlign(7);
    };
    double rangeAmount = 0;
    qint64 rangeVoids = 0;
    m_vsp.startDoc();
    for (const Day &d : days) {
        if (d.pos != prev) {
            const bool first = prev == QLatin1String("_XX_");
            if (!first)
                footer();
            sec = Section{d.pos};
            track = d.minNo.left(2);
            // The first station's head is drawn directly and then installed as the page frame.
            // Because the lambda captures sec and track by reference, every later page, including
            // the newPage below, shows the current station.
            if (first) {
                stationHead();
                m_vsp.setPageFrame({stationHead, {}, 0});
            } else {
                m_vsp.newPage(); // the page frame draws the station's head
            }
            m_vsp.addTable(format, QString(), heading);
            prev = d.pos;
        }
        // roomSplit divides the day amount, using the service-charge sum and the day's tax-free
        // part, into the food and room nets shown in the row.
        const RoomSplit split = roomSplit(d.amount, d.room, dayTaxFree(m_db, d.day, d.pos));
        qint64 voids = 0;
        QString voidNos;
        // Only the numbers of voided invoices are collected here; their amounts are not subtracted
        // from this list's totals.
        for (Recordset rs = m_db.query(StationDaySql::voids(p, d.day, d.pos)); !rs.eof(); rs.moveNext()) {
            ++voids;
            voidNos += rs.text(QStringLiteral("InvNo")) + u'.';
        }
        const QString line = JoinReportCells({d.day.right(2), d.minNo + u'-' + d.maxNo.mid(2),
                                              plain(split.foodNet), plain(split.roomNet),
                                              FormatAmt(d.amount), voidNos},
                                             u'#')
                             + u';';
        m_vsp.addTable(format, heading, line, TableOptions::appending());
        sec.food += split.foodNet;
        sec.room += split.roomNet;
        sec.amount += d.amount;
        sec.voids += voids;
        rangeAmount += d.amount;
        rangeVoids += voids;
    }
    // The last station's footer is drawn only when at least one day was read.
    if (prev != QLatin1String("_XX_"))
        footer();
    down(m_vsp, 500);
    m_vsp.setTextAlign(7);
    m_vsp.setFontSize(14);
    // The range totals run across every station, drawn after the last station's footer.
    m_vsp.addTable(QStringLiteral("^2100#^1500#^2100#>1500;"), QString(),
                   QStringLiteral("作廢總張數#") + QString::number(rangeVoids) + u'#' + QStringLiteral("合計總金額#")
                       + FormatAmt(rangeAmount) + u';');
    m_vsp.endDoc();
}

InvRoomDayList::InvRoomDayList(Database &db, PrintDoc &vsp) : m_db(db), m_vsp(vsp) {}

QString InvRoomDayList::listSql(const QVariant &opDate)
{
    return QStringLiteral(" SELECT  InvNo, InvDate, InvType, BNo, CheckNo, InvAmt,  ")
           + QStringLiteral(" DelMark,  Remark, SCharge, ") + taxFreeSum() + QStringLiteral(" as TaxFree ")
           + QStringLiteral("  From INVOICE ") + openDayWhere(ToText(opDate), OpenDayForm::Bare)
           + QStringLiteral("  Order By InvNo ");
}

// No snapshot here; the list recordset stays open while the rows are drawn and is closed before
// the total row.
void InvRoomDayList::build(const QVariant &opDate)
{
    Recordset rs = m_db.query(listSql(opDate));
    m_vsp.startDoc();
    down(m_vsp, 200);
    m_vsp.setTextAlign(0);
    m_vsp.paragraph(QStringLiteral("  營業日期: ") + ToText(opDate));
    down(m_vsp, 200);
    m_vsp.setTextAlign(7);
    const QString format = QStringLiteral("<1200#^1000#<1350#>900#>900#>700#>1000#^700#<2250;");
    const QString heading = QStringLiteral("發票號碼#客戶統編#帳單號碼#餐飲費#包廂費#稅額 #發票金額#作廢#備註;");
    m_vsp.addTable(format, QString(), heading);

    qint64 issued = 0, voids = 0;
    double food = 0, room = 0, tax = 0, amount = 0;
    for (; !rs.eof(); rs.moveNext()) {
        const double a = Val(rs.text(QStringLiteral("InvAmt")));
        // Each invoice is split on its own service charge and on its tax-free part, capped by
        // taxFreePart against the invoice amount.
        const RoomSplit s = roomSplit(a, Val(rs.text(QStringLiteral("SCharge"))),
                                      taxFreePart(a, Val(rs.text(QStringLiteral("TaxFree")))));
        const bool isVoid = rs.text(QStringLiteral("DelMark")) == QLatin1String("X");
        if (isVoid) {
            ++voids;
        } else {
            // A voided invoice keeps its line; the sums are those of the valid ones.
            ++issued;
            food += s.foodNet;
            room += s.roomNet;
            tax += s.tax;
            amount += a;
        }
        const QString line = JoinReportCells({rs.text(QStringLiteral("InvNo")), rs.text(QStringLiteral("BNo")),
                                              rs.text(QStringLiteral("CheckNo")), FormatAmt(s.foodNet),
                                              FormatAmt(s.roomNet), FormatAmt(s.tax), FormatAmt(a),
                                              isVoid ? QStringLiteral("作廢") : QString(),
                                              cardRemarkCell(rs.text(QStringLiteral("Remark")))},
                                             u'#')
                             + u';';
        m_vsp.addTable(format, heading, line, TableOptions::appending());
    }
    rs.close();
    // The total row repeats the valid-only sums under the same columns, leaving the number, void
    // and remark cells empty.
    m_vsp.addTable(format, heading,
                   u'#' + QStringLiteral("總計:#") + u'#' + FormatAmt(food) + u'#' + FormatAmt(room) + u'#'
                       + FormatAmt(tax) + u'#' + FormatAmt(amount) + u'#' + u'#' + u';',
                   TableOptions::appending());

    // The tax passed on is the sum of roomSplit's tax over valid invoices.
    closingCounts(m_vsp, issued, voids, tax, amount);
    m_vsp.setFontSize(10);
    m_vsp.endDoc();
}

// --- Department-store invoice list ----------------------------------------------------------------

InvStoreList::InvStoreList(Database &db, PrintDoc &vsp, MirrorSink mirror)
    : m_db(db), m_vsp(vsp), m_mirror(std::move(mirror))
{
}

const QString &InvStoreList::layout()
{
    // Eleven columns with "|" separators, as set by build, lined up with headings().
    static const QString l = QStringLiteral("^1100|<950|<950|<1100|<950|>950|>950|>950|>950|>950|>950;");
    return l;
}

const QString &InvStoreList::headings()
{
    static const QString h =
        QStringLiteral("營業日期|實體機號|交易序號|發票號碼|統一編號|交易筆數|銷售金額|折扣金額|發票金額|未稅金額|稅金;");
    return h;
}

// The business days are inclusive at both ends; voided invoices and other stations are left out.
QString InvStoreList::listSql(const StoreListInputs &in)
{
    return QStringLiteral("select INVOICE.*, ") + taxFreeSum() + QStringLiteral(" as TaxFree from INVOICE ")
           + QStringLiteral(" where opdate >=") + QuotDateHQ(in.dateB)
           + QStringLiteral("   and opdate <=") + QuotDateHQ(in.dateE) + QStringLiteral("   and ")
           + notVoid(QStringLiteral("delmark")) + QStringLiteral("    and ")
           + stationIs(in.posId, QStringLiteral("posid")) + QStringLiteral(" order by invno ");
}

// Counts the order items that reference the invoice's check.
QString InvStoreList::countSql(const QString &checkNo)
{
    return QStringLiteral("select count(*) as TxnCount from orderi ") + QStringLiteral(" where refcheckno = ")
           + QuotStr(checkNo);
}

// Negative-price items with an empty refkptype are the discounts; their sum is negative or absent.
QString InvStoreList::discountSql(const QString &checkNo)
{
    return QStringLiteral("select sum(amt) as sumAmt from orderi ") + QStringLiteral(" where refcheckno = ")
           + QuotStr(checkNo) + QStringLiteral("   and ") + textIs(QStringLiteral("refkptype"), QStringLiteral("="), QString())
           + QStringLiteral("   and price < 0 ");
}

// Takes the digits after the sixth character, skipping one leading non-digit. For example,
// "ABCDEFX123Y" gives "X123Y", then "123Y", then "123", and finally "0123".
QString InvStoreList::serial(const QString &checkNo)
{
    QString rest = checkNo.mid(6);
    if (!rest.isEmpty() && !rest[0].isDigit())
        rest = rest.mid(1);
    qsizetype n = 0;
    while (n < rest.size() && rest[n] >= u'0' && rest[n] <= u'9')
        ++n;
    return Format(Val(rest.left(n)), QStringLiteral("0000"));
}

void InvStoreList::build(const StoreListInputs &in)
{
    struct Row {
        QString day, checkNo, invNo, bno;
        double amount, taxFree;
    };
    std::vector<Row> rows;
    Database::ReadSnapshot snapshot(m_db);
    {
        Recordset rs = m_db.query(listSql(in));
        for (; !rs.eof(); rs.moveNext()) {
            const double a = Val(rs.text(QStringLiteral("InvAmt")));
            rows.push_back(Row{dateText(rs.value(QStringLiteral("OPDate"))), rs.text(QStringLiteral("CheckNo")),
                               rs.text(QStringLiteral("InvNo")), rs.text(QStringLiteral("BNo")), a,
                               taxFreePart(a, Val(rs.text(QStringLiteral("TaxFree"))))});
        }
    }

    m_vsp.setDocName(QStringLiteral("發票明細表"));
    // The mirror's first line is the sheet name, followed by the heading, a blank line and the
    // column headings.
    m_mirror(QStringLiteral("SG發票明細表"));
    m_vsp.setOrientation(PageOrientation::Portrait);
    m_vsp.setTableSeparators(QStringLiteral("|;"));
    m_vsp.setMarginLeft(150);
    m_vsp.setMarginRight(150);
    m_vsp.setMarginTop(150);
    m_vsp.setMarginBottom(150);
    m_vsp.startDoc();
    m_vsp.setFontSize(10);
    m_vsp.setTextAlign(6);
    // The range end is shown only when it differs from the start date.
    QString heading = QStringLiteral("營業日:") + in.dateB.toString(QStringLiteral("yyyy/MM/dd"));
    if (in.dateE != in.dateB)
        heading += QStringLiteral(" - ") + in.dateE.toString(QStringLiteral("yyyy/MM/dd"));
    m_vsp.paragraph(heading);
    m_mirror(heading);
    down(m_vsp, 300);
    m_mirror(QString());

    m_vsp.setFontSize(9);
    m_vsp.setTextAlign(7);
    m_vsp.setTableBorder(0);
    m_vsp.addTable(layout(), QString(), headings(), TableOptions::appending());
    m_mirror(headings());

    qint64 lines = 0;
    double sales = 0, discount = 0, amount = 0, net = 0, tax = 0;
    for (const Row &r : rows) {
        qint64 count = 0;
        if (Recordset rs = m_db.query(countSql(r.checkNo)); !rs.eof())
            count = qint64(Val(rs.text(QStringLiteral("TxnCount"))));
        double disc = 0;
        if (Recordset rs = m_db.query(discountSql(r.checkNo)); !rs.eof())
            disc = Val(rs.text(QStringLiteral("SumAmt")));
        // The discount sum comes back negative, so it is made positive. Sales is invoice amount
        // plus discount; for example, 950 + 50 = 1000.
        if (disc < 0)
            disc = -disc;
        const double s = r.amount + disc;
        // Only the taxable part carries tax, as the sales declaration has it; the tax-free part is net whole.
        const double n = double(netHalfUp(r.amount - r.taxFree)) + r.taxFree;
        // The tax is whatever remains after the net, so net plus tax always equals the invoice
        // amount.
        const double t = r.amount - n;
        lines += count;
        sales += s;
        discount += disc;
        amount += r.amount;
        net += n;
        tax += t;
        // The transaction cell joins the day's last digit with the check serial; a day ending in 5
        // and serial "0123" give "50123". The buyer number is padded to eight places.
        const QString line = JoinReportCells({r.day, in.storeNo, r.day.right(1) + serial(r.checkNo), r.invNo,
                                              PadLeftZeroB(r.bno, 8), QString::number(count), F(s), F(disc), F(r.amount),
                                              F(n), F(t)})
                             + u';';
        m_vsp.addTable(layout(), headings(), line, TableOptions::appending());
        m_mirror(line);
    }
    // Five empty cells keep the count and amounts under their columns.
    const QString total = QStringLiteral("總計") + QStringLiteral("|||||") + QString::number(lines) + u'|' + F(sales) + u'|'
                          + F(discount) + u'|' + F(amount) + u'|' + F(net) + u'|' + F(tax) + u';';
    // A one-row table of its own, so the rule of border code 2 stands right above it.
    m_vsp.setTableBorder(2);
    m_vsp.addTable(layout(), QString(), total);
    m_mirror(total);
    m_vsp.endDoc();
}

} // namespace qv::inv
