/*
 * Builds the status texts and SQL for the checks page and draws the daily and monthly revenue
 * reports onto a preview window's print document. Both report builders read their figures straight
 * from grid cells as text, convert them with Val, total them as they go, and emit one table row
 * per grid row. Each starts its document, adds a heading table and then appends body rows to it.
 * Each ends with a totals row and calls endDoc, so the window must not be drawn on again in
 * between.
 */
#include "ChecksReports.h"

#include "core/Formats.h"
#include "core/basBaseSql.h"
#include "core/basBaseText.h"
#include "platform/FlexGrid.h"
#include "platform/ProgramInfo.h"
#include "preview/MonthReport.h"
#include "preview/PreviewWindow.h"
#include "preview/ReportCells.h"

#include <QStringList>

namespace qv::ChecksPage {

namespace {

// Columns of the checks grid fg1.
constexpr int kCheckDate = 1, kCheckNo = 3, kBillTime = 4, kGuests = 5, kOrderAmt = 6, kService = 7, kSurcharge = 8,
              kDiscount = 9, kCheckAmt = 10, kCash = 11, kPayType = 12;

const QString kDailyFormat = QStringLiteral("^1200#^1000#>800#>1200#>1000#>1000#>900#>1200#<1000;");
const QString kDailyHeading = QStringLiteral("帳單號碼#結帳時間#來客數#消費金額 #服務費 #折扣額 #代小#結帳金額 #付款別;");
const QString kSummaryFormat = QStringLiteral("<2100#>1500;");

const QString kMonthHeadFormat = QStringLiteral("^1050|^900|^1200|^1300|^1100|^1100|^1000|^800|^1000|^800;");
const QString kMonthBodyFormat = QStringLiteral("<1050|>900|>1200|>1300|>1100|>1100|>1000|>800|>1000|<800;");

// Each table row string ends in ';', matching the terminator of the format and heading strings
// above.
QString row(const QStringList &cells, QChar sep) { return JoinReportCells(cells, sep) + u';'; }

} // namespace

// Rows come back grouped by OrderPID, then by order time and list number within each group.
QString orderItemsSql(const QString &checkNo)
{
    return QStringLiteral("SELECT ") + QStringLiteral(" OrderTime, ListNo, ItemName, PriceCap, Price ")
           + QStringLiteral(" , Qty, Amt, KPort, Remark, KPMark ")
           + QStringLiteral(" , KSMark, ItemType, TypeNo, OrderUserID, POSID")
           + QStringLiteral(" , RNo, ServType, DelMark, FileDate, UpdDate ") + QStringLiteral(" FROM ORDERI")
           + QStringLiteral(" WHERE refCheckNo = ") + QuotStr(checkNo)
           + QStringLiteral(" ORDER BY OrderPID, OrderTime ,  ListNo");
}

std::optional<QString> calcFromRowMsg(const FlexGrid &fg1, int row)
{
    // Row 0 is the heading row, so it and any row past the end give nothing. With 5 rows and row
    // 2, rows 2 to 4 of column 10 are summed.
    if (row < 1 || row >= fg1.rows())
        return std::nullopt;
    const double total = fg1.sum(row, kCheckAmt, fg1.rows() - 1, kCheckAmt);
    return QStringLiteral("目前結帳總金額:") + FormatAmt(total);
}

std::optional<QString> calcChecksMsg(const FlexGrid &fg1)
{
    // An empty grid or a single selected row gives nothing, since one row's amount is already
    // visible in the grid.
    if (fg1.rows() == 0 || fg1.selectedRows() < 2)
        return std::nullopt;
    double amount = 0, cash = 0;
    for (int r : fg1.selectedRowList()) {
        amount += Val(fg1.textMatrix(r, kCheckAmt));
        cash += Val(fg1.textMatrix(r, kCash));
    }
    // The amount goes through FormatAmt and the cash through ToText, so the two figures may be
    // formatted differently.
    return QStringLiteral("總金額:") + FormatAmt(amount) + QStringLiteral(", 現收:") + ToText(cash);
}

QString payTypeCell(const QString &code, double cash)
{
    if (code.isEmpty())
        return {};
    // For code "2", cash 100 gives "2+C" and cash 0 gives "2".
    return cash > 0 ? code + QStringLiteral("+C") : code;
}

void buildDailyReport(PreviewWindow &w, const FlexGrid &fg1, const QString &day, const QString &time,
                      const PayTypeNames &payTypes)
{
    w.fvHeader = QStringLiteral("當日營收統計");
    w.fvProgID = ProgramInfo::name();
    PrintDoc &v = w.vsp();
    const QChar sep = v.cellSeparator();
    v.startDoc();
    // The lambda copies day and time but holds v by reference. It draws the first page's head here
    // and, through the page frame, the head of every later page.
    const auto head = [&v, day, time] {
        v.setCurrentY(v.currentY() + 200);
        v.setTextAlign(0);
        v.paragraph(QStringLiteral("  營業日期: ") + day);
        v.paragraph(QStringLiteral("  統計時間: ") + time);
        v.setCurrentY(v.currentY() + 300);
        v.setTextAlign(7);
    };
    head();
    // Every page that takes checks has the head, also one the engine begins for checks that go on.
    v.setPageFrame({head, {}, 0});
    // The heading table is added once with an empty body; later rows are appended to it.
    v.addTable(kDailyFormat, QString(), kDailyHeading);

    TableOptions append;
    append.append = true;
    int count = 0;
    double guests = 0, ordered = 0, service = 0, discount = 0, surcharge = 0, checkout = 0, cash = 0;
    // pay[0..2] collect the non-cash part of checks whose pay codes are 1 to 3. Every other
    // non-empty code goes to other.
    double pay[3] = {}, other = 0;
    for (int r = 1; r < fg1.rows(); ++r) {
        const double rowCheck = Val(fg1.textMatrix(r, kCheckAmt)), rowCash = Val(fg1.textMatrix(r, kCash));
        const QString code = fg1.textMatrix(r, kPayType);
        const QStringList cells{fg1.textMatrix(r, kCheckNo),
                                fg1.textMatrix(r, kBillTime),
                                FormatAmt(fg1.textMatrix(r, kGuests)),
                                FormatAmt(Val(fg1.textMatrix(r, kOrderAmt))),
                                FormatAmt(Val(fg1.textMatrix(r, kService))),
                                FormatAmt(Val(fg1.textMatrix(r, kDiscount))),
                                FormatAmt(Val(fg1.textMatrix(r, kSurcharge))),
                                FormatAmt(rowCheck),
                                payTypeCell(code, rowCash)};
        ++count;
        guests += Val(fg1.textMatrix(r, kGuests));
        ordered += Val(fg1.textMatrix(r, kOrderAmt));
        service += Val(fg1.textMatrix(r, kService));
        discount += Val(fg1.textMatrix(r, kDiscount));
        surcharge += Val(fg1.textMatrix(r, kSurcharge));
        checkout += rowCheck;
        cash += rowCash;
        // For code "2", a check of 1000 with 300 cash adds 700 to pay[1]. A row with an empty code
        // still counts toward cash and checkout.
        if (code == QLatin1String("1") || code == QLatin1String("2") || code == QLatin1String("3"))
            pay[code.toInt() - 1] += rowCheck - rowCash;
        else if (!code.isEmpty())
            other += rowCheck - rowCash;
        v.addTable(kDailyFormat, kDailyHeading, row(cells, sep), append);
    }

    // Bold is never turned off again, so the totals row and the whole summary print bold.
    v.setFontBold(true);
    // The pay-type column of the totals row is left empty.
    const QStringList totals{QStringLiteral("共") + QString::number(count) + QStringLiteral("筆"),
                             QStringLiteral("總計:"),
                             FormatAmt(guests),
                             FormatAmt(ordered),
                             FormatAmt(service),
                             FormatAmt(discount),
                             FormatAmt(surcharge),
                             FormatAmt(checkout),
                             QString()};
    v.addTable(kDailyFormat, kDailyHeading, row(totals, sep), append);

    v.setPageFrame({}); // a page of the summary alone has no head
    v.setCurrentY(v.currentY() + 900);
    v.setTextAlign(7);
    v.setFontSize(12);
    // The summary stands in the band 3000 twips above the bottom margin, on a
    // page of its own when the table reaches into the last 4000 twips.
    const int bottom = v.pageHeight() - v.marginBottom();
    // If pageHeight minus marginBottom is 15000 and the table ends at 11500, that is past 11000,
    // so a new page starts. The summary then starts at 12000.
    if (v.currentY() > bottom - 4000)
        v.newPage();
    v.setCurrentY(bottom - 3000);

    QString name1 = QStringLiteral("信用卡"), name2 = QStringLiteral("簽帳"), name3 = QStringLiteral("公司招待");
    // The callback may overwrite the default names. Without one, the defaults are printed.
    if (payTypes)
        payTypes(name1, name2, name3);
    const QList<QStringList> summary{
        {QStringLiteral("  現金收入"), FormatAmt(cash)},
        {PadLeftB(name1, 10), FormatAmt(pay[0])},
        {PadLeftB(name2, 10), FormatAmt(pay[1])},
        {PadLeftB(name3, 10), FormatAmt(pay[2])},
        {QStringLiteral("  其他收款"), FormatAmt(other)},
        {QStringLiteral("  營業總金額"), FormatAmt(checkout)},
    };
    for (const QStringList &line : summary)
        v.addTable(kSummaryFormat, QString(), row(line, sep));
    v.endDoc();
}

void buildMonthReport(PreviewWindow &w, const FlexGrid &fg3, const QString &storeName)
{
    StartMonthReport(w, storeName);
    PrintDoc &v = w.vsp();

    // The pay-type heads are the month grid's own, so each stands over its figures.
    const QStringList heads{QStringLiteral("營業日期"), QStringLiteral("客/單數"), QStringLiteral("營業淨額"),
                            QStringLiteral("POS收支合計"), QStringLiteral("現金金額"), fg3.textMatrix(0, 10),
                            fg3.textMatrix(0, 11), fg3.textMatrix(0, 12), QStringLiteral("其它金額"),
                            QStringLiteral("備註")};
    // The month report joins cells with '|' rather than the document's cell separator, and the
    // same line is mirrored to the window with AddFGLine.
    const QString header = row(heads, u'|');
    w.AddFGLine(header);
    TableOptions opt;
    opt.headerShade = PrintDoc::bgrColor(0xFFFF);
    // Only the heading row uses opt with the shaded header. append is switched on afterward for
    // the day rows.
    v.addTable(kMonthHeadFormat, header, QString(), opt);
    opt.append = true;

    // sums[k] totals grid column kSummed[k]; column 14, the remark, is never summed.
    static const int kSummed[8] = {3, 4, 8, 9, 10, 11, 12, 13};
    double sums[8] = {};
    // Row 0 holds the headings and the last row holds the grid's own totals, so with 33 rows only
    // rows 1 to 31 are read. The totals are recomputed below.
    for (int r = 1; r <= fg3.rows() - 2; ++r) {
        const QString date = fg3.textMatrix(r, 1);
        // The first five characters of the date are dropped, and the weekday from CWeekDay is
        // appended in parentheses.
        QStringList cells{date.mid(5) + u'(' + CWeekDay(date) + u')'};
        for (int c : kSummed)
            cells << fg3.textMatrix(r, c);
        cells << MaskCardText(fg3.textMatrix(r, 14)); // the day's remark, as typed at the store
        for (int k = 0; k < 8; ++k)
            sums[k] += Val(fg3.textMatrix(r, kSummed[k]));
        const QString line = row(cells, u'|');
        v.addTable(kMonthBodyFormat, header, line, opt);
        w.AddFGLine(line);
    }

    // Only the first sum (column 3) goes through ToText; the other seven use "#,##0". The trailing
    // empty cell fills the remark column.
    QStringList totals{QStringLiteral("合計"), ToText(sums[0])};
    for (int k = 1; k < 8; ++k)
        totals << Format(sums[k], QStringLiteral("#,##0"));
    totals << QString();
    // The totals row is added with no heading and without the append option.
    v.addTable(kMonthBodyFormat, QString(), row(totals, u'|'));
    v.endDoc();
}

} // namespace qv::ChecksPage
