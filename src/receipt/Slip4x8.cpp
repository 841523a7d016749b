#include "Slip4x8.h"

#include "bill/BillTotals.h"

#include "PageRun.h"
#include "PortTickets.h"
#include "RowGrid.h"

#include "core/Formats.h"
#include "core/basADODB.h"
#include "core/basBaseSql.h"
#include "core/basBaseText.h"
#include "platform/PrintDoc.h"

#include <QtMath>

namespace qv {

namespace {

const QString kFont = QStringLiteral("標楷體");
// Order slip: list number, name, quantity, remark (4250 in all, the frame's width).
const QString kOrderRowFmt = QStringLiteral("^600|<2150|^600|<~900;"); // the remark is text
const QString kOrderHeadFmt = QStringLiteral(">950|<1400|>1100|<800;");
// Bill: name, quantity, amount.
const QString kBillRowFmt = QStringLiteral("2500|^750|>1000 ");
const QString kBillHeadFmt = QStringLiteral(">1000|<1950|>800|<500;");
const QString kBillTotalFmt = QStringLiteral(">2500|>1200;");

// The slip's plain font at size.
PrintFont slipFont(const PrintDoc &vsp, double size)
{
    PrintFont f = vsp.font();
    f.name = kFont;
    f.size = size;
    f.bold = false;
    return f;
}

// The font of the closing text.
PrintFont tailFont(const PrintDoc &vsp) { return slipFont(vsp, 10); }

// The foot of the box: its fixed height, or the paper's printable end where
// that comes first, so the box and the closing text inside its foot print.
int boxBottom(const PrintDoc &vsp, const Frame4x8 &f) { return vsp.bottomOnPaper(f.top + f.boxHeight); }

// Top of the closing text's line: 250 twips above the foot of the box, or as
// much higher as a taller line needs to end inside the box.
int tailTop(const PrintDoc &vsp, const Frame4x8 &f)
{
    const int line = vsp.metrics().measure(tailFont(vsp)).height * vsp.lineSpacing() / 100;
    return boxBottom(vsp, f) - qMax(250, line);
}

QString guests(double n) { return n == 0 ? QString() : plainNumber(n); }

// The font the item rows are drawn in, for working out their grid.
PrintFont itemRowFont(const PrintDoc &vsp) { return slipFont(vsp, 11); }

} // namespace

QPageSize paper4x8() { return QPageSize(QSizeF(4, 8), QPageSize::Inch, QStringLiteral("4X8"), QPageSize::ExactMatch); }

void frame4x8Head(PrintDoc &vsp, const Frame4x8 &f, const QString &title)
{
    vsp.drawBox(f.left, f.top, f.left + f.boxWidth, boxBottom(vsp, f));
    vsp.setTextAlign(6);
    vsp.setFontName(kFont);
    vsp.setFontSize(14);
    vsp.setCurrentY(f.top + 100);
    vsp.setCurrentX(f.left + 1000);
    vsp.text(title);
}

void frame4x8Tail(PrintDoc &vsp, const Frame4x8 &f)
{
    vsp.setFontBold(false);
    vsp.setTextAlign(0);
    vsp.setFontName(kFont);
    vsp.setFontSize(10);
    vsp.setCurrentY(tailTop(vsp, f));
    vsp.setCurrentX(f.left + 50);
    vsp.text(f.tailText);
}

namespace {

// Whether the continuation mark, in the closing text's font, fits on that
// text's line at the frame's right, a blank clear of the text.
bool markSharesTailLine(const PrintDoc &vsp, const Frame4x8 &f, const QString &mark)
{
    const FontMeasure &tm = vsp.metrics().measure(tailFont(vsp));
    const int tailEnd = f.left + 50 + qCeil(tm.width(f.tailText) + tm.width(u" "));
    return tailEnd <= f.left + f.boxWidth - 50 - qCeil(tm.width(mark));
}

QString markOf(const QStringList &body) { return body.isEmpty() ? QString() : body.last().trimmed(); }

} // namespace

int frame4x8FlowBottom(const PrintDoc &vsp, const Frame4x8 &f, const QString &fmt, const QStringList &body)
{
    const int tailY = tailTop(vsp, f);
    return markSharesTailLine(vsp, f, markOf(body)) ? tailY : tailY - rowHeightAtMost(vsp, fmt, body);
}

void frame4x8Continued(PrintDoc &vsp, const Frame4x8 &f, const QString &fmt, const QStringList &body)
{
    // The mark's row stands below the last row while the whole row stays above
    // the closing text; lower down it would cover that text, so the mark moves
    // onto the closing text's line, in its font, right-aligned in the frame.
    // Where that line has no room for it, the rows stop high enough for the
    // mark's row (frame4x8FlowBottom).
    const int tailY = tailTop(vsp, f);
    const QString mark = markOf(body);
    if (vsp.currentY() + rowHeightAtMost(vsp, fmt, body) <= tailY || !markSharesTailLine(vsp, f, mark)) {
        addRow(vsp, fmt, body);
        return;
    }
    const PrintFont font = vsp.font();
    const int align = vsp.textAlign();
    const PrintFont tf = tailFont(vsp);
    vsp.setFont(tf);
    vsp.setTextAlign(0);
    vsp.setCurrentY(tailY);
    vsp.setCurrentX(f.left + f.boxWidth - 50 - qCeil(vsp.metrics().measure(tf).width(mark)));
    vsp.text(mark);
    vsp.setTextAlign(align);
    vsp.setFont(font);
}

void frame4x8Rule(PrintDoc &vsp, const Frame4x8 &f)
{
    const int x = vsp.marginLeft();
    vsp.drawLine(x, vsp.currentY(), x + f.boxWidth, vsp.currentY());
}

QString item4x8Name(const QString &name, const QString &type, const QString &priceCap)
{
    QString text = name;
    if (type == QLatin1String("S2"))
        text = QStringLiteral(" -") + name;
    else if (type == QLatin1String("A1") || type == QLatin1String("T1"))
        text = QStringLiteral(" (") + name + QStringLiteral(") ");
    if (!priceCap.isEmpty())
        text += u'-' + priceCap;
    return text;
}

// ---------------------------------------------------------------------------
// Order slip

void Order_Head(PrintDoc &vsp, const Frame4x8 &f, const OrderSlip4x8 &slip)
{
    drawPiece(QStringLiteral("Order_Head"), [&] {
        const OrderHeadRec &h = slip.head;
        frame4x8Head(vsp, f, slip.ticketNo + QStringLiteral("\r\n"));
        vsp.drawLine(f.left, vsp.currentY(), f.left + f.boxWidth, vsp.currentY());
        vsp.setTextAlign(6);
        vsp.setFontSize(10);
        vsp.setFontBold(false);
        vsp.setTableBorder(0);
        vsp.setExtraSpacing(70);
        addRow(vsp, kOrderHeadFmt,
               {QStringLiteral("桌 次:"), h.OrderPID, QStringLiteral("人 數:"), guests(Val(h.CustTotal))});
        addRow(vsp, kOrderHeadFmt,
               {QStringLiteral("日 期:"), DBDateDisp(h.OrderDate), QStringLiteral("時 間:"), slip.orderTimeHM});
        addRow(vsp, kOrderHeadFmt,
               {QStringLiteral("服務員:"), PadRightB(h.UserID, 9), QStringLiteral("頁 次:"),
                QString::number(vsp.currentPage())});
        vsp.setCurrentY(vsp.currentY() + 100);
        vsp.setTableBorder(6);
        vsp.setFontBold(true);
        const QString heading = QStringLiteral("650|2000|^700|^900 ");
        vsp.addTable(slip.rowFormat.isEmpty() ? heading : headingOn(heading, slip.rowFormat), {},
                     QStringLiteral("項次|品   名|數量|備註;"));
        vsp.setTextAlign(6);
        vsp.setFontBold(false);
    });
}

void Order_Tail(PrintDoc &vsp, const Frame4x8 &f)
{
    drawPiece(QStringLiteral("Order_Tail"), [&] { frame4x8Tail(vsp, f); });
}

void drawOrderSlip4x8(PrintDoc &vsp, const Frame4x8 &f, const OrderSlip4x8 &form)
{
    OrderSlip4x8 slip = form;
    // One grid for every item row; a row that would reach the closing text
    // (a long name or remark wraps) starts the next page too.
    QList<QStringList> bodies;
    for (const DbRow &r : slip.items)
        bodies << QStringList{plainNumber(Val(r.value("listno"))),
                              item4x8Name(r.value("itemname"), r.value("itemtype"), r.value("pricecap")),
                              plainNumber(Val(r.value("qty"))), r.value("remark")};
    const PrintFont rowFont = itemRowFont(vsp);
    slip.rowFormat = gridFormat(vsp, rowFont, kOrderRowFmt, bodies, 1);
    const QString &rowFmt = slip.rowFormat;

    const QStringList continued = {QStringLiteral(" "), QStringLiteral("   <續次頁>")};
    const auto rowSettings = [&] {
        vsp.setTableBorder(0);
        vsp.setTextAlign(6);
        vsp.setFontSize(11);
        vsp.setFontBold(false);
    };
    vsp.startDoc();
    Order_Head(vsp, f, slip);
    // Every page the rows reach, the slip's own or one a long row goes on to,
    // gets the slip's head and closing text (the last one too, as the slip
    // ends); the rows stay above that text and leave room for the mark, which
    // every page but the last carries.
    rowSettings();
    vsp.setPageFrame({[&] { Order_Head(vsp, f, slip); },
                      [&](PageBreak why) {
                          if (why != PageBreak::End) {
                              rowSettings();
                              frame4x8Continued(vsp, f, rowFmt, continued);
                          }
                          Order_Tail(vsp, f);
                      },
                      frame4x8FlowBottom(vsp, f, rowFmt, continued)});
    for (const QStringList &body : bodies) {
        rowSettings();
        if (vsp.currentY() > k4x8RowBreakY)
            vsp.newPage(PageBreak::Flow);
        addRow(vsp, rowFmt, body);
    }
    frame4x8Rule(vsp, f);
    vsp.endDoc();
}

// ---------------------------------------------------------------------------
// Bill

BillLoadProfile bill4x8Profile()
{
    BillLoadProfile p;
    p.openOnly = true;
    p.payCaption = false;
    p.items = ItemQuery::OpenPlain;
    p.firstOrderFromHeads = false; // without item rows the head shows no table (not the previous bill's)
    return p;
}

WalkPolicy bill4x8Policy(bool skipZeroParts)
{
    WalkPolicy p;
    p.classes.setPart = {QStringLiteral("S2")};
    p.classes.addOn = {QStringLiteral("A1"), QStringLiteral("T1")};
    p.clearCaptionAfterParen = false;
    p.serviceTag = false;
    p.mark.clear();
    p.zeroQty = WalkPolicy::ZeroQty::Never;
    p.skip = WalkPolicy::Skip::ZeroAmountParts;
    p.skipMode = skipZeroParts ? QStringLiteral("Y") : QString();
    p.deduct = WalkPolicy::Deduct::None;
    p.depositSum = false;
    p.couponSum = false;
    p.marketPrice = false;
    return p;
}

void Check_Head(PrintDoc &vsp, const Frame4x8 &f, const CheckHead4x8 &h)
{
    drawPiece(QStringLiteral("Check_Head"), [&] {
        const bool paid = !h.billTime.isEmpty();
        vsp.setLineSpacing(100);
        vsp.setExtraSpacing(0);
        frame4x8Head(vsp, f, h.custName + u'\n');
        vsp.setCurrentY(vsp.currentY() + 150);

        vsp.setTextAlign(3);
        vsp.setFontSize(11);
        addRow(vsp, QStringLiteral("<2250|>2000"),
               {QStringLiteral(" 時間:") + h.printTime, paid ? QStringLiteral("收款:") + h.billTime : QString()});
        vsp.setCurrentY(vsp.currentY() + 100);
        vsp.drawLine(f.left, vsp.currentY(), f.left + f.boxWidth, vsp.currentY());
        vsp.setCurrentY(vsp.currentY() + 150);

        vsp.setTableBorder(10);
        vsp.setFontBold(true);
        addRow(vsp, kBillHeadFmt,
               {QStringLiteral("結帳單:"), h.checkNo + (paid ? QStringLiteral("(收)") : QString()),
                QStringLiteral("頁次:"), QString::number(vsp.currentPage())});
        vsp.setCurrentY(vsp.currentY() + 150);
        addRow(vsp, kBillHeadFmt,
               {QStringLiteral("桌  次:"), h.tblName, QStringLiteral("人數:"), guests(h.custTotal)});

        // The column headings; their spacing stays for the item rows and totals.
        vsp.setTextAlign(6);
        vsp.setCurrentY(vsp.currentY() + 150);
        vsp.setTableBorder(6);
        vsp.setFontBold(true);
        vsp.setLineSpacing(120);
        vsp.setExtraSpacing(70);
        vsp.addTable(h.rowFormat.isEmpty() ? kBillRowFmt : h.rowFormat, {}, QStringLiteral("      品名|數量|金額 ;"));
        vsp.setFontBold(false);
    });
}

void Check_Tail(PrintDoc &vsp, const Frame4x8 &f)
{
    drawPiece(QStringLiteral("Check_Tail"), [&] { frame4x8Tail(vsp, f); });
}

void drawBill4x8(PrintDoc &vsp, const Frame4x8 &f, const BillData &bill, const WalkResult &walk, CheckHead4x8 &head,
                 const QString &amtFmt)
{
    const QStringList continued = {QStringLiteral("   <續次頁>")};

    // One grid for every item row of the bill, its headings on every page included.
    const auto itemBody = [](const BillLine &line) {
        return QStringList{line.text, plainNumber(line.qty), plainNumber(line.amt)};
    };
    QList<QStringList> rows;
    for (const BillLine &line : walk.lines)
        if (line.kind == BillLine::Item)
            rows << itemBody(line);
    const PrintFont rowFont = itemRowFont(vsp);
    head.rowFormat = gridFormat(vsp, rowFont, kBillRowFmt, rows, 0);
    const QString &rowFmt = head.rowFormat;

    vsp.startDoc();
    Check_Head(vsp, f, head);
    vsp.setFontSize(11);
    vsp.setTableBorder(0);
    // Every page, the bill's own or one a long row goes on to, gets the head of
    // the order being printed and the closing text (the last one too, as the
    // bill ends); the rows stay above that text and leave room for the mark.
    // Whatever goes on to the next page (rows, an item's lines, a further
    // order, the totals), the page it leaves carries the mark; the last none.
    vsp.setFontBold(false);
    vsp.setPageFrame({[&] { Check_Head(vsp, f, head); },
                      [&](PageBreak why) {
                          if (why != PageBreak::End) {
                              // In the rows' font, which the frame's bottom left room for
                              // (the totals' larger one may stand when they move on).
                              vsp.setFontSize(11);
                              vsp.setFontBold(false);
                              frame4x8Continued(vsp, f, rowFmt, continued);
                          }
                          Check_Tail(vsp, f);
                      },
                      frame4x8FlowBottom(vsp, f, rowFmt, continued)});

    for (const BillLine &line : walk.lines) {
        // Each further order begins on a page of its own, under its own head.
        if (line.kind == BillLine::Marker) {
            head.tblName = line.orderPID;
            head.custTotal = line.custTotal;
            vsp.newPage();
            continue;
        }
        const QStringList body = line.kind == BillLine::Item ? itemBody(line) : QStringList();
        if (vsp.currentY() > k4x8RowBreakY)
            vsp.newPage(PageBreak::Flow);
        vsp.setTableBorder(0);
        vsp.setTextAlign(6);
        vsp.setFontBold(false);
        if (line.kind == BillLine::Skipped)
            continue;
        addRow(vsp, rowFmt, body);
    }
    frame4x8Rule(vsp, f);

    // The totals stand at a fixed height of the last page, or higher where
    // their rows would reach the closing text (taller lines of a font).
    const BillRecord &b = bill.bill;
    const QList<TotalsRow> totals = slip4x8TotalsRows(b.orderAmt, b.service, b.discount, b.tax, b.checkAmt);
    const auto totalsFont = [&] {
        vsp.setFontSize(12);
        vsp.setFontBold(true);
        vsp.setTextAlign(6);
    };
    totalsFont();
    QList<QStringList> totalCells;
    for (const TotalsRow &row : totals)
        totalCells << totalsRowCells(row, amtFmt);
    const QString totalFmt = gridFormat(vsp, vsp.font(), kBillTotalFmt, totalCells, 0, 1000);
    int totalsHeight = 0;
    for (const QStringList &body : totalCells)
        totalsHeight += rowHeightAtMost(vsp, totalFmt, body);
    const int totalsY = qMin(k4x8TotalsY, tailTop(vsp, f) - totalsHeight);
    if (vsp.currentY() > totalsY - (k4x8TotalsY - k4x8TotalsBreakY)) {
        vsp.newPage();
        totalsFont();
    }
    vsp.setCurrentY(totalsY);
    for (const QStringList &body : totalCells)
        addRow(vsp, totalFmt, body);
    vsp.endDoc();
}

} // namespace qv
