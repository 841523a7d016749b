/*
 * Prints a roll list: each invoice between two numbers on its own line, a summary closing every
 * page, and a grand total with a closing block after the last page. `build` reads all rows first
 * and then lays them out through `PrintDoc`. `line` turns each invoice into one row and adds it to
 * the page counters. Each full page is folded into the run counters by `RollCounters::add` and
 * then reset. Every table body and closing paragraph is also passed to the mirror sink when one is
 * set.
 */
#include "InvRollList.h"

#include "core/Formats.h"
#include "core/basBaseSql.h"
#include "platform/Database.h"
#include "platform/PrintDoc.h"

#include <vector>

namespace qv::inv {

namespace {

QString F(double v) { return Format(v, QStringLiteral("#,##0")); }

} // namespace

// Sums field by field; `build` uses it to fold each finished page into the run's counters before
// the page counters are reset.
void RollCounters::add(const RollCounters &o)
{
    triCount += o.triCount;
    triSales += o.triSales;
    triTax += o.triTax;
    dupCount += o.dupCount;
    dupSales += o.dupSales;
    dupFree += o.dupFree;
    voids += o.voids;
}

// The A4 profile: 50 lines a page, the declarant block as closing, a split grand total, and no
// closing block after the last page's summary.
const RollProfile &RollProfile::a4()
{
    static const RollProfile p{QStringLiteral("^600|^1200|>1100|>750;"), QStringLiteral("^800|^700|>1200|>950;"),
                               QStringLiteral("^3450;"), 50, Closing::Declarant, true, false};
    return p;
}

// The old form keeps 50 lines a page but closes with filler rows, shows duplicate sales unsplit,
// and closes the last page too.
const RollProfile &RollProfile::oldFormat()
{
    static const RollProfile p{QStringLiteral("^600|^1000|>1100|>750;"), QStringLiteral("^800|^700|>1100|>850;"),
                               QStringLiteral("^3450;"), 50, Closing::Fillers, false, true};
    return p;
}

RollList::RollList(Database &db, PrintDoc &vsp, MirrorSink mirror, const RollProfile &profile)
    : m_db(db), m_vsp(vsp), m_mirror(std::move(mirror)), m_p(profile)
{
}

// Selects the inclusive range of invoice numbers, as compared by the database, with their tax-free
// sums. It leaves out rows dated on or before the fixed date and sorts by number, so lines come
// out in roll order.
QString RollList::listSql(const QString &first, const QString &last)
{
    return QStringLiteral("select INVOICE.*, ") + taxFreeSum() + QStringLiteral(" as TaxFree From INVOICE ")
           + QStringLiteral(" Where InvNo >= ") + QuotStr(first)
           + QStringLiteral("   and InvNo <= ") + QuotStr(last) + QStringLiteral("   and InvDate > ")
           + QuotDateHQ(QStringLiteral("2000/01/01")) + QStringLiteral(" order by invno ");
}

const QString &RollList::captionRow()
{
    static const QString row = QStringLiteral("號碼|統編|銷售額|稅額;");
    return row;
}

// Voided rows count only as voids and add nothing to sales. Rows with a buyer number count as
// triplicate and are split into net and tax. All other rows count their whole amount as duplicate
// sales, with tax printed as 0.
QString RollList::line(const RollInvoice &inv, RollCounters &page)
{
    // Only the last three digits are printed; the roll's full range appears elsewhere.
    const QString n = inv.invNo.right(3);
    if (inv.delMark == QLatin1String("X")) {
        ++page.voids;
        return n + QStringLiteral("|||") + QStringLiteral("作廢;");
    }
    const double free = taxFreePart(inv.amount, inv.ntSum);
    if (!inv.bno.isEmpty()) {
        // Only the taxable part is split; the tax-free part is sales without tax.
        const double taxable = inv.amount - free;
        // With amount 1100 and tax-free part 100, taxable is 1000, net is splitNet(1000)+100, and
        // tax is whatever of 1100 the net leaves.
        const double net = double(splitNet(taxable)) + free;
        const double tax = inv.amount - net;
        ++page.triCount;
        page.triSales += net;
        page.triTax += tax;
        return n + u'|' + inv.bno + u'|' + F(net) + u'|' + ToText(tax) + u';';
    }
    ++page.dupCount;
    page.dupSales += inv.amount;
    page.dupFree += free;
    return n + u'|' + inv.bno + u'|' + F(inv.amount) + u'|' + u'0' + u';';
}

QStringList RollList::pageSummary(const RollCounters &c)
{
    return {QStringLiteral("三聯式|張數|銷售額|稅 額"),
            u'|' + QString::number(c.triCount) + u'|' + F(c.triSales) + u'|' + F(c.triTax) + u';',
            QStringLiteral("二聯式|張數|銷售額|稅 額"),
            u'|' + QString::number(c.dupCount) + u'|' + F(c.dupSales) + u'|' + F(0) + u';'};
}

// Unsplit, this gives three rows, with duplicate tax 0. Split, it gives four rows, including a
// combined triplicate-plus-duplicate row.
QStringList RollList::grandTotal(const RollCounters &run, bool split)
{
    QStringList rows = {QStringLiteral("總   計|張數|銷售額 |稅 額"),
                        QStringLiteral("三聯式|") + QString::number(run.triCount) + u'|' + F(run.triSales) + u'|'
                            + F(run.triTax) + u';'};
    if (!split) {
        rows << QStringLiteral("二聯式|") + QString::number(run.dupCount) + u'|' + F(run.dupSales) + u'|' + F(0) + u';';
        return rows;
    }
    // The duplicate sales are split as one invoice would be, their tax-free part left out of the split.
    const double dupNet = double(splitNet(run.dupSales - run.dupFree)) + run.dupFree;
    // The split is made once on the run's sums. With dupSales 2100 and dupFree 100,
    // splitNet(2000)+100 is the net, and the tax is the rest of 2100.
    const double dupTax = run.dupSales - dupNet;
    rows << QStringLiteral("二聯式|") + QString::number(run.dupCount) + u'|' + F(dupNet) + u'|' + F(dupTax) + u';';
    rows << QStringLiteral("合   計|") + QString::number(run.triCount + run.dupCount) + u'|'
                + F(run.triSales + dupNet) + u'|' + F(run.triTax + dupTax) + u';';
    return rows;
}

QString RollList::voidLine(qint64 voids) { return QStringLiteral("  作廢: ") + QString::number(voids) + QStringLiteral("張;"); }

QString RollList::statRow(const QString &first, const QString &last)
{
    return QStringLiteral("統計號碼|") + QStringLiteral("起:") + first.left(7) + QStringLiteral("\r\n") + QStringLiteral("迄:")
           + last.left(7) + u';';
}

const QStringList &RollList::declarantLines()
{
    static const QStringList lines = {QStringLiteral("申報單位"), QStringLiteral("(請蓋用統一發票專用章)"),
                                      QStringLiteral("申報日期:     年     月     日"), QStringLiteral("稽徵機關編號頁次:"),
                                      QStringLiteral("本表為本期(月)三聯式發票明細表共       張之第       張")};
    return lines;
}

// Every body goes to the document; the mirror, when set, gets the same text.
void RollList::table(const QString &format, const QString &body)
{
    m_vsp.addTable(format, QString(), body);
    if (m_mirror)
        m_mirror(body);
}

void RollList::closing()
{
    // Border 0 draws the seven filler rows unframed; the border is set back to 7 before returning.
    if (m_p.closing == RollProfile::Closing::Fillers) {
        m_vsp.setTableBorder(0);
        for (int i = 0; i < 7; ++i)
            table(QStringLiteral("<3450;"), QStringLiteral("."));
        m_vsp.setTableBorder(7);
        return;
    }
    // The block always stands in the second column, after the list when it reached it.
    if (m_vsp.currentColumn() == 1)
        m_vsp.setCurrentColumn(2);
    // The Y steps of 300, 1000, 300 and 100 space the block's paragraphs; the 1000 gap comes after
    // the declarant line.
    m_vsp.setTextAlign(6);
    const QStringList &l = declarantLines();
    auto para = [this](const QString &text) {
        m_vsp.paragraph(text);
        if (m_mirror)
            m_mirror(text);
    };
    m_vsp.setCurrentY(m_vsp.currentY() + 300);
    para(l[0]);
    m_vsp.setCurrentY(m_vsp.currentY() + 1000);
    para(l[1]);
    para(l[2]);
    m_vsp.setCurrentY(m_vsp.currentY() + 300);
    para(l[3]);
    m_vsp.setCurrentY(m_vsp.currentY() + 100);
    para(l[4]);
}

// A page closes with its four summary rows in the summary format, then its void count.
void RollList::closePage(const RollCounters &page)
{
    for (const QString &row : pageSummary(page))
        table(m_p.summaryFormat, row);
    table(m_p.voidFormat, voidLine(page.voids));
}

void RollList::build(const QString &first, const QString &last, const Head &head)
{
    // The first head is drawn directly with first=true; only later pages get the page frame's
    // head(false).
    head(true);
    // Every page that takes lines has the head, whether the list or a line that goes on
    // begins it; a page the engine begins has the column titles too, as the list's own.
    m_vsp.setPageFrame({[this, &head] {
                            head(false);
                            // This caption goes straight to the document, so it is not mirrored.
                            if (m_vsp.pageBreak() == PageBreak::Flow)
                                m_vsp.addTable(m_p.detailFormat, QString(), captionRow());
                        },
                        {}, 0});
    // All rows are read and the recordset closed before printing begins.
    std::vector<RollInvoice> rows;
    {
        Recordset rs = m_db.query(listSql(first, last));
        for (; !rs.eof(); rs.moveNext())
            rows.push_back(RollInvoice{rs.text(QStringLiteral("InvNo")), rs.text(QStringLiteral("BNo")),
                                       Val(rs.text(QStringLiteral("InvAmt"))), rs.text(QStringLiteral("DelMark")),
                                       Val(rs.value(QStringLiteral("TaxFree")))});
    }

    m_vsp.setFontBold(false);
    m_vsp.setFontSize(10);
    table(m_p.detailFormat, captionRow());

    RollCounters page, run;
    int lines = 0;
    // With 120 rows, pages close after rows 50, 100 and 120. The check `lines < linesPerPage &&
    // next` skips closing until a page fills or the last row is printed.
    for (size_t i = 0; i < rows.size(); ++i) {
        table(m_p.detailFormat, line(rows[i], page));
        ++lines;
        const bool next = i + 1 < rows.size();
        if (lines < m_p.linesPerPage && next)
            continue;
        closePage(page);
        // The last page gets a closing block here only when `closeLastPage` is set. `build` always
        // adds one more after the grand total, so the old form gets two.
        if (next || m_p.closeLastPage)
            closing();
        run.add(page);
        page = RollCounters{};
        // The 200-unit gap follows each page summary, including the last one, before the grand
        // total.
        m_vsp.setCurrentY(m_vsp.currentY() + 200);
        if (next) {
            m_vsp.newPage(); // the page frame draws the head
            // The titles of a later page keep the head's size; the lines are at 10 points.
            table(m_p.detailFormat, captionRow());
            m_vsp.setFontSize(10);
        }
        lines = 0;
    }

    // The run's totals come after the last page. With no rows, only the caption, a zero grand
    // total, a void count of 0 and the closing are printed.
    for (const QString &row : grandTotal(run, m_p.splitGrandTotal))
        table(m_p.summaryFormat, row);
    table(m_p.voidFormat, voidLine(run.voids));
    closing();
    m_vsp.endDoc();
}

} // namespace qv::inv
