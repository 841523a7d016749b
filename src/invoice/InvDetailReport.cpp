/*
 * Draws the cash-register invoice detail list of a day or a period, mirroring each invoice row
 * through the MirrorSink. build reads every invoice of the dates into memory, ordered by station,
 * date and number. For each live invoice it then runs three look-ups on its bill to split the
 * amount into cash and card. Each row adds to the page sums and the running sums; a station
 * change, or the 51st row of a page, closes the page with totals and opens a new one. The profile
 * picks the date cell, the card-number start, the heading mirroring and how the total row's
 * non-business tax is worked out.
 */
#include "InvDetailReport.h"

#include "core/Formats.h"
#include "core/basBaseSql.h"
#include "platform/Database.h"
#include "platform/PrintDoc.h"
#include "preview/ReportCells.h"

#include <vector>

namespace qv::inv {

namespace {

const QString kHeadings = QStringLiteral("發票號碼#帳單號#日期#銷售淨額#稅額#發票金額#統一編號#結帳別#信用卡號#經手人#狀態;");
const QString kTotalsFmt = QStringLiteral(">1000#>700#>700#>700#>1000#>1000#>1000#>1000#>1100#>1100");
const QString kHeadingsTotals = QStringLiteral("#使用#作廢#空白#銷售額#稅額#銷售額#稅額#現金/其它#信用卡");
// Rows per page; the last page is padded with empty rows up to this count.
constexpr int kLinesPerPage = 50;

QString num(double v) { return ToText(v); }

} // namespace

// Period form: FileDate with time in the date cell, card number from Remark's third character,
// headings mirrored on every page, non-business tax summed page by page.
const InvDetailProfile &InvDetailProfile::period()
{
    static const InvDetailProfile p{QStringLiteral("PrintINVdetail"), 15, true, false, 3, true, false,
                                    QStringLiteral("本期總計"), kHeadingsTotals};
    return p;
}

// Daily form: ROC invoice date, card number from the fifth character, headings mirrored on the
// first page only, non-business tax taken from the running sums at once; its last headings say net
// sales.
const InvDetailProfile &InvDetailProfile::daily()
{
    static const InvDetailProfile p{QStringLiteral("PrintINVdetailD"), 11, false, true, 5, false, true,
                                    QStringLiteral("本日總計"),
                                    QStringLiteral("#使用#作廢#空白#銷售淨額#稅額#銷售淨額#稅額#現金/其它#信用卡")};
    return p;
}

InvDetailReport::InvDetailReport(Database &db, PrintDoc &vsp, MirrorSink mirror)
    : m_db(db), m_vsp(vsp), m_mirror(std::move(mirror))
{
}

QString InvDetailReport::listSql(const QVariant &dateB, const QVariant &dateE)
{
    // An invalid or null end date gives the single day dateB; otherwise both ends are included.
    QString where;
    if (!dateE.isValid() || dateE.isNull())
        where = QStringLiteral(" Where InvDate = ") + QuotDateHQ(dateB);
    else
        where = QStringLiteral(" Where InvDate >= ") + QuotDateHQ(dateB) + QStringLiteral("   And InvDate <= ")
                + QuotDateHQ(dateE);
    // Ordering by station first is what lets build spot a station change by comparing each row's
    // station with the previous one.
    return QStringLiteral(" SELECT  InvNo, InvDate, InvType, BNo, CheckNo, InvAmt, OPDate , ")
           + QStringLiteral(" DelMark,  Remark  , POSID ,Filedate , UserID, ") + taxFreeSum()
           + QStringLiteral(" as TaxFree  From INVOICE ") + where + QStringLiteral("  Order By ")
           + textValue(QStringLiteral("POSID")) + QStringLiteral(" , InvDate, InvNo ");
}

// Each look-up is bound to the invoice's own business day (bill numbers start
// again every day), the open day's empty one included.
QString InvDetailReport::iaSql(const QVariant &opDate, const QString &checkNo)
{
    return QStringLiteral("select Sum(Amt) as SumAmt ") + QStringLiteral(" from  OrderI ") + QStringLiteral(" Where ")
           + businessDayIs(opDate) + QStringLiteral("   and RefCheckNo = ") + QuotStr(checkNo)
           + QStringLiteral("   and ItemType = 'IA' ");
}

// Any OCHECK row of the bill with pay type 'X' marks it as split-paid; build reads PayAmt1 and
// CheckAmt from the first such row.
QString InvDetailReport::splitSql(const QVariant &opDate, const QString &checkNo)
{
    return QStringLiteral("select * ") + QStringLiteral(" from  OCHECK ") + QStringLiteral(" Where ")
           + businessDayIs(opDate) + QStringLiteral("   and CheckNo = ") + QuotStr(checkNo)
           + QStringLiteral("   and paytype = 'X' ");
}

// The number of invoices on the same bill that business day, which build hands to splitTakings.
QString InvDetailReport::countSql(const QVariant &opDate, const QString &checkNo)
{
    return QStringLiteral("select count(*) as CountInv ") + QStringLiteral(" from INVOICE ") + QStringLiteral(" Where ")
           + businessDayIs(opDate) + QStringLiteral("   and CheckNo = ") + QuotStr(checkNo);
}

// Reads the first row only; with no row it returns 0 and sets *found false.
double InvDetailReport::firstNumber(const QString &sql, const QString &field, bool *found)
{
    Recordset rs = m_db.query(sql);
    if (found)
        *found = !rs.eof();
    return rs.eof() ? 0.0 : Val(rs.value(field));
}

void InvDetailReport::columnHeadings(bool mirrorIt)
{
    m_vsp.addTable(m_format, QString(), kHeadings);
    if (mirrorIt)
        m_mirror(kHeadings);
}

// Must run once per page: without runningTax it adds the page's non-business figures into the
// period sums, so a second call for the same page would count them twice.
void InvDetailReport::totals(bool last)
{
    // tp is T applied to the page's non-business gross less its tax-free part; it fills the page
    // row's non-business tax cell.
    const double tp = double(T(m_page.nbGross - m_page.nbUntaxed));
    double nbSales, nbTax;
    if (m_p->runningTax) {
        nbTax = double(T(m_run.nbGross - m_run.nbUntaxed));
        nbSales = m_run.nbGross - nbTax;
    } else {
        m_periodNbSales += m_page.nbGross - tp;
        m_periodNbTax += tp;
        nbSales = m_periodNbSales;
        nbTax = m_periodNbTax;
    }
    // Either way this equals the business gross plus the non-business gross, since each page adds
    // its nbGross - tp and its tp.
    const double total = m_p->runningTax ? m_run.bizGross + m_run.nbGross : m_run.bizGross + nbSales + nbTax;

    m_vsp.setFontSize(10);
    m_vsp.paragraph(QString());
    m_vsp.addTable(QStringLiteral(">1000#^2100#^2000#^2000#>2200;"), QString(),
                   QStringLiteral("#發票使用情形#營業人#非營業人#合計金額:") + num(total));
    // The mirror gets the group labels over the totals grid's columns: the usage label over the
    // counts, 營業人 and 非營業人 over their sales-and-tax pairs. The total amount goes to the print
    // only.
    m_mirror(QStringLiteral("#發票使用情形###營業人##非營業人"));
    const QString heads = last ? m_p->lastHeadings : kHeadingsTotals;
    m_vsp.addTable(kTotalsFmt, QString(), heads);
    m_mirror(heads);
    // m_blank stays 0 until build sets it after the last invoice, so only the final totals show
    // the blank count.
    const QString pageRow = QStringLiteral("本頁總計#") + num(double(m_page.used)) + u'#' + num(double(m_page.voids))
                            + u'#' + num(double(m_blank)) + u'#' + num(m_page.bizGross - m_page.bizTax) + u'#'
                            + num(m_page.bizTax) + u'#' + num(m_page.nbGross - tp) + u'#' + num(tp) + u'#'
                            + num(m_page.cash) + u'#' + num(m_page.card) + u';';
    m_vsp.addTable(kTotalsFmt, QString(), pageRow);
    m_mirror(pageRow);
    const QString runRow = m_p->totalLabel + u'#' + num(double(m_run.used)) + u'#' + num(double(m_run.voids)) + u'#'
                           + num(double(m_blank)) + u'#' + num(m_run.bizGross - m_run.bizTax) + u'#'
                           + num(m_run.bizTax) + u'#' + num(nbSales) + u'#' + num(nbTax) + u'#' + num(m_run.cash)
                           + u'#' + num(m_run.card) + u';';
    m_vsp.addTable(kTotalsFmt, QString(), runRow);
    m_mirror(runRow);
}

void InvDetailReport::endPage(bool last)
{
    totals(last);
    if (last)
        return;
    newPage();
}

void InvDetailReport::newPage()
{
    m_vsp.setTextAlign(0);
    m_vsp.setFontSize(8);
    m_vsp.newPage(); // the page frame draws the head
    m_page = Sums();
    columnHeadings(m_p->headingsEveryPage);
    // The row that caused the break is drawn next as this page's first row, hence 1 rather than 0.
    m_lines = 1;
}

void InvDetailReport::build(const InvDetailProfile &p, const InvDetailInputs &in)
{
    m_p = &p;
    m_in = &in;
    // All state is reset, so the same object can build again.
    m_page = m_run = Sums();
    m_periodNbSales = m_periodNbTax = 0;
    m_blank = 0;
    m_lines = 0;

    const Database::ReadSnapshot snapshot(m_db);
    Recordset rs = m_db.query(listSql(in.dateB, in.dateE));

    m_vsp.setMarginBottom(400);
    m_vsp.setMarginTop(400);
    m_vsp.setLineSpacing(90);
    m_vsp.setExtraSpacing(60);
    m_vsp.setTableSeparators(QStringLiteral("#;"));
    m_vsp.startDoc();
    m_vsp.setTextAlign(0);
    m_vsp.setFontSize(8);
    // Without the bill-number option the second column is 1 wide but still present, so every row
    // keeps its 11 cells.
    m_format = in.withCheckNo ? QStringLiteral("^1150#<1100#^1800#>900#>750#>900#<950#<800#<1500#<800#^600;")
                              : QStringLiteral("^1150#<1#^1800#>900#>750#>900#<950#<800#<1500#<800#^600;");
    m_vsp.setFontName(QStringLiteral("標楷體"));

    // The first head is drawn here with page 1; the frame set next draws it on the pages that
    // follow.
    PrintINVdetail_Head(m_vsp, m_mirror, in.title, in.seller, 1, in.dateB, in.dateE);
    // Every page that takes rows has the head, whether the report or a row that goes on begins it;
    // the engine repeats the column headings over a row that goes on.
    m_vsp.setPageFrame({[this] {
                            PrintINVdetail_Head(m_vsp, headMirror(m_vsp, m_mirror), m_in->title, m_in->seller,
                                                m_vsp.currentPage(), m_in->dateB, m_in->dateE);
                        },
                        {}, 0});
    columnHeadings(true);

    // The lookups run on the same connection, so the list is read to its end first.
    struct Row {
        QString invNo, bno, checkNo, remark, pos, user;
        double A, ntLeft;
        QVariant opDate, invDate, fileDate;
        bool isVoid;
    };
    std::vector<Row> rows;
    for (; !rs.eof(); rs.moveNext())
        rows.push_back(Row{rs.text(QStringLiteral("InvNo")), rs.text(QStringLiteral("BNo")),
                           rs.text(QStringLiteral("CheckNo")), rs.text(QStringLiteral("Remark")),
                           rs.text(QStringLiteral("POSID")), rs.text(QStringLiteral("UserID")),
                           Val(rs.value(QStringLiteral("InvAmt"))), Val(rs.value(QStringLiteral("TaxFree"))),
                           rs.value(QStringLiteral("OPDate")),
                           rs.value(QStringLiteral("InvDate")), rs.value(QStringLiteral("FileDate")),
                           rs.text(QStringLiteral("DelMark")) == QLatin1String("X")});
    rs.close();

    QString prevPos;
    for (const Row &r : rows) {
        ++m_lines;
        const QString &invNo = r.invNo, &bno = r.bno, &checkNo = r.checkNo, &remark = r.remark, &pos = r.pos;
        const double A = r.A;
        const QVariant &opDate = r.opDate;
        const bool isVoid = r.isVoid;

        // A station change closes the page unless noPageBreak is set, and prevPos follows the
        // station either way. A row with an empty station leaves prevPos empty, so the next
        // station opens no new page.
        if (!prevPos.isEmpty() && prevPos != pos) {
            if (!in.noPageBreak)
                endPage(false);
            prevPos = pos;
        } else if (prevPos.isEmpty()) {
            prevPos = pos;
        }
        // After a station break m_lines is 1, so both breaks never fire for the same row.
        if (m_lines > kLinesPerPage)
            endPage(false);

        // Voids take no part in the cash and card sums.
        if (!isVoid) {
            bool found = false;
            // The IA sum is negated before splitTakings gets it, and 0 goes instead when no row
            // came back.
            const double ia = -firstNumber(iaSql(opDate, checkNo), QStringLiteral("SumAmt"), &found);
            Recordset split = m_db.query(splitSql(opDate, checkNo));
            const bool splitPaid = !split.eof();
            const double p1 = splitPaid ? Val(split.value(QStringLiteral("PayAmt1"))) : 0.0;
            const double ca = splitPaid ? Val(split.value(QStringLiteral("CheckAmt"))) : 0.0;
            split.close();
            const int n = int(firstNumber(countSql(opDate, checkNo), QStringLiteral("CountInv")));
            const Takings t = splitTakings(n, splitPaid, isCardRemark(remark), A, found ? ia : 0.0, p1, ca);
            m_page.card += t.card;
            m_run.card += t.card;
            m_page.cash += t.cash;
            m_run.cash += t.cash;
        }

        const double nt = taxFreePart(A, r.ntLeft);
        // A void's gross is in no sum, so its tax-free part must not lower the untaxed base either.
        if (bno.isEmpty() && !isVoid)
            m_page.nbUntaxed += nt, m_run.nbUntaxed += nt;

        // Only an invoice with a buyer number gets its own tax here; invoices without one are
        // pooled and taxed in totals.
        const double tax = bno.isEmpty() ? 0.0 : double(T(A - nt));
        QString status, salesCell, taxCell, amtCell;
        // A void shows zero tax and amount with an empty sales cell, and adds only to the void
        // counts.
        if (isVoid) {
            status = QStringLiteral("作廢");
            ++m_page.voids;
            ++m_run.voids;
            taxCell = FormatAmt(0);
            amtCell = FormatAmt(0);
        } else {
            ++m_page.used;
            ++m_run.used;
            amtCell = FormatAmt(A);
            // Without a buyer number only the amount cell is filled; sales and tax stay empty.
            if (bno.isEmpty()) {
                m_page.nbGross += A;
                m_run.nbGross += A;
            } else {
                salesCell = FormatAmt(A - tax);
                taxCell = FormatAmt(tax);
                m_page.bizGross += A;
                m_run.bizGross += A;
                m_page.bizTax += tax;
                m_run.bizTax += tax;
            }
        }
        const QString dateCell = p.rocDateCell ? ROCDate8(r.invDate)
                                               : Format(r.fileDate,
                                                        QStringLiteral("YYYY/MM/DD HH:mm:SS"));
        // Stored texts holding "#" or ";" must not split the row.
        const QString line = JoinReportCells({invNo, in.withCheckNo ? checkNo : QString(), dateCell, salesCell, taxCell,
                                              amtCell, bno, payKind(remark), cardNumber(remark, p.cardNoFrom),
                                              r.user.left(6), status},
                                             u'#')
                             + u';';
        m_vsp.addTable(m_format, kHeadings, line, TableOptions::appending());
        m_mirror(line);
    }

    m_mirror(QString());
    m_mirror(QString());
    m_blank = in.blankCount;
    // Pads the last page to 50 rows with borderless empty rows, so 37 rows on it add 13, then
    // restores the border. With no invoice at all nothing is padded.
    if (m_lines > 0) {
        m_vsp.setTableBorder(0);
        const QString empty = QStringLiteral("##########;");
        for (int i = m_lines; i < kLinesPerPage; ++i)
            m_vsp.addTable(m_format, QString(), empty, TableOptions::appending());
        m_vsp.setTableBorder(7);
    }
    totals(true);
    m_vsp.endDoc();
}

} // namespace qv::inv
