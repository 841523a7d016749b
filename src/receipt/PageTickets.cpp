/*
 * Prints page-style restaurant tickets through a PrintDoc: numbered order tickets, kitchen
 * tickets, open-order sheets in two profiles, whole-order reprints and a table check list. Each
 * frmTM88II print method checks settings and picks and checks a printer. It then reads the order
 * head and items by SQL and sets the window's ticket number and order time. Last, inside a PageRun
 * that holds, outputs or drops the document, it hands a PageTicketLayout built from window fields
 * to a draw function. The draw functions share the PrintDoc's current Y, font and border state, so
 * later steps build on the position and settings earlier ones leave. Ticket rows are measured all
 * at once through gridFormat so one column grid serves every row, and page breaks go through a
 * frame that redraws the head and closing text.
 */
#include "PageTickets.h"

#include "ReceiptKit.h"
#include "TicketNumbers.h"

#include "OrderService.h"
#include "PageRun.h"
#include "RowGrid.h"
#include "frmTM88II.h"

#include "core/Formats.h"
#include "core/basADODB.h"
#include "core/basADOFG.h"
#include "core/basBase.h"
#include "core/basBaseSql.h"
#include "core/basBaseText.h"
#include "core/fdQV3.h"
#include "platform/PrintDoc.h"
#include "platform/ProgramInfo.h"
#include "platform/Prompt.h"
#include "platform/UserSettings.h"

#include <QCoreApplication>
#include <QPointer>

#include <functional>
#include <optional>

namespace qv {

namespace {

// Cell text read through Val and written back through plainNumber, so list numbers and quantities
// print in plainNumber's form whatever text the row held.
QString num(const QString &text) { return plainNumber(Val(text)); }

// Copies the window's placement fields into a layout: the left edge (truncated to int), top, tail
// offset and rule width from the instance, the ticket number and order time from frmTM88II's
// static fields, and the closing text from the shop settings. It reads those fields at the moment
// it is called, so it has to run after fvTicketNo and fvOrderTimeHM are set for the current
// ticket.
PageTicketLayout layoutOf(const frmTM88II &w)
{
    PageTicketLayout l;
    l.left = int(w.fvTMXLT);
    l.top = w.fvTopY;
    l.tailY = w.fvTailY;
    l.lineWidth = w.fvLineWidth;
    l.ticketNo = frmTM88II::fvTicketNo;
    l.orderTimeHM = frmTM88II::fvOrderTimeHM;
    l.tailText = gShop.gsTailText;
    return l;
}

} // namespace

// ---------------------------------------------------------------------------
// Layout

OrderHeadRec OrderHeadRec::fromRow(const DbRow &r)
{
    // Fills the record from thirteen lower-case column keys without checking them; callers later
    // read CustTotal through Val and OrderDate through DBDateDisp.
    OrderHeadRec h;
    h.OPDate = r.value("opdate");
    h.OrderPID = r.value("orderpid");
    h.OrderDate = r.value("orderdate");
    h.AreaNo = r.value("areano");
    h.TblNo = r.value("tblno");
    h.TblName = r.value("tblname");
    h.TblSeq = r.value("tblseq");
    h.CheckNo = r.value("checkno");
    h.BillTime = r.value("billtime");
    h.CustTotal = r.value("custtotal");
    h.ServID = r.value("servid");
    h.UserID = r.value("userid");
    h.FileDate = r.value("filedate");
    return h;
}

// Item name for the order and kitchen tickets: pageItemText with only addOnClose set and an empty
// table name. The remark it returns is dropped here, because each ticket draws remarks itself (the
// order ticket as extra rows, the kitchen ticket in its remark column).
QString pageItemName(const DbRow &item)
{
    ItemTextRule rule;
    rule.addOnClose = QStringLiteral(") ");
    return pageItemText(item, rule, {}).name;
}

// The fixed label, then the number padded to four digits: 42 gives the label followed by "0042",
// and a number over 9999 prints all its digits.
QString orderTicketNo(qint64 no) { return QStringLiteral("點菜單號 - ") + Format(double(no), QStringLiteral("0000")); }

// Ports PB and PK get the port name, a label and the four-digit number, so port PB with number 7
// gives "PB", the label and "-0007". Any other port gets only the bare number, e.g. "7".
QString kitchenTicketNo(const QString &kport, qint64 no)
{
    if (kport == QLatin1String("PB") || kport == QLatin1String("PK"))
        return kport + QStringLiteral("出菜單-") + Format(double(no), QStringLiteral("0000"));
    return QString::number(no);
}

// The foot of a ticket's box: its fixed height, or the paper's end where that
// comes first, so the box and the closing text inside its foot print.
static int ticketBoxBottom(const PrintDoc &vsp, const PageTicketLayout &l)
{
    return vsp.bottomOnPaper(l.top + l.tailY);
}

// Top of a ticket's closing text: the rows end above it.
static int ticketTailTop(const PrintDoc &vsp, const PageTicketLayout &l) { return ticketBoxBottom(vsp, l) - 250; }

// The number line of a ticket head, never bold.
static void numberLine(PrintDoc &vsp, const PageTicketLayout &l)
{
    // Left-aligned at size 14 and placed a fixed 100 below the layout's top. The five spaces
    // indent the number, and the line end moves the current Y down so the caller's rule lands
    // under the line.
    vsp.setTextAlign(0);
    vsp.setFontSize(14);
    vsp.setFontBold(false);
    vsp.setCurrentY(l.top + 100);
    vsp.text(QStringLiteral("     ") + l.ticketNo + QStringLiteral("\r\n"));
}

// Head of the order ticket, drawn through drawPiece under its own name. It draws the box around
// the whole ticket down to ticketBoxBottom, the number line with a rule under it, three borderless
// rows (table, guests, date, time, waiter and page) and then the bordered column heading. Once the
// row grid has been measured, headingOn fits the heading to l.rowFormat so its columns stand over
// the item rows; an empty rowFormat keeps the fixed widths.
void Order_Head(PrintDoc &vsp, const PageTicketLayout &l, const OrderHeadRec &h)
{
    drawPiece(QStringLiteral("Order_Head"), [&] {
        vsp.setLineSpacing(100);
        vsp.setExtraSpacing(50);
        vsp.drawBox(l.left, l.top, l.left + kOrderBoxWidth, ticketBoxBottom(vsp, l));
        numberLine(vsp, l);
        vsp.drawLine(l.left, vsp.currentY(), l.left + kOrderBoxWidth, vsp.currentY());
        vsp.setTextAlign(6);
        vsp.setFontSize(10);
        vsp.setFontBold(false);
        vsp.setTableBorder(0);
        const QString fmt = QStringLiteral(">850|<1150|>880|<800;");
        // A guest count of zero, or text that Val reads as zero, leaves the cell blank instead of
        // printing 0.
        const QString guests = Val(h.CustTotal) == 0 ? QString() : h.CustTotal;
        addRow(vsp, fmt, {QStringLiteral("桌 次:"), h.OrderPID, QStringLiteral("人 數:"), guests});
        addRow(vsp, fmt,
               {QStringLiteral("日 期:"), DBDateDisp(h.OrderDate), QStringLiteral("時 間:"), l.orderTimeHM});
        // The page cell reads currentPage when the head is drawn, so a head the page frame redraws
        // shows that page's own number.
        addRow(vsp, fmt,
               {QStringLiteral("服務員"), PadRightB(h.ServID, 9), QStringLiteral("頁 次:"),
                QString::number(vsp.currentPage())});
        vsp.setCurrentY(vsp.currentY() + 100);
        vsp.setTableBorder(6);
        vsp.setTextAlign(6);
        vsp.setFontSize(10);
        const QString heading = QStringLiteral("^550|<1900|>600|<700;");
        vsp.addTable(l.rowFormat.isEmpty() ? heading : headingOn(heading, l.rowFormat), {},
                     QStringLiteral("項|品   名|數量|備註;"));
    });
}

// Closing text of the order ticket, also used as the page frame's foot. It jumps to ticketTailTop
// (250 above the box bottom) and writes l.tailText 50 in from the left, inside the box Order_Head
// drew.
void Order_Tail(PrintDoc &vsp, const PageTicketLayout &l)
{
    drawPiece(QStringLiteral("Order_Tail"), [&] {
        vsp.setFontBold(false);
        vsp.setTextAlign(0);
        vsp.setFontSize(10);
        vsp.setCurrentY(ticketTailTop(vsp, l));
        vsp.setCurrentX(l.left + 50);
        vsp.text(l.tailText);
    });
}

// Head of the ticket drawKitchenTicket prints. It follows the pattern of Order_Head but draws no
// box, its rule spans l.lineWidth instead of kOrderBoxWidth, its rows hold only table, page, date
// and time, and its column heading is bold in a border-1 table. Bold is turned off at the end so
// that rows drawn after the head start plain.
void KB_Head(PrintDoc &vsp, const PageTicketLayout &l, const OrderHeadRec &h)
{
    drawPiece(QStringLiteral("KB_Head"), [&] {
        numberLine(vsp, l);
        vsp.drawLine(l.left, vsp.currentY(), l.left + l.lineWidth, vsp.currentY());
        vsp.setTextAlign(6);
        vsp.setFontSize(10);
        vsp.setFontBold(false);
        vsp.setTableBorder(0);
        vsp.setExtraSpacing(70);
        const QString fmt = QStringLiteral(">900|<1200|>900|<800;");
        addRow(vsp, fmt,
               {QStringLiteral("桌 次:"), h.OrderPID, QStringLiteral("頁 次:"), QString::number(vsp.currentPage())});
        addRow(vsp, fmt,
               {QStringLiteral("日 期:"), DBDateDisp(h.OrderDate), QStringLiteral("時 間:"), l.orderTimeHM});
        vsp.setCurrentY(vsp.currentY() + 100);
        vsp.setTableBorder(1);
        vsp.setTextAlign(6);
        vsp.setFontSize(10);
        vsp.setFontBold(true);
        const QString heading = QStringLiteral("^550|<1900|>550|<800;");
        vsp.addTable(l.rowFormat.isEmpty() ? heading : headingOn(heading, l.rowFormat), {},
                     QStringLiteral("項次|品   名|數量|備註;"));
        vsp.setFontBold(false);
    });
}

namespace {

// The item rows of a ticket: no rules, on the baseline at the left, plain font.
void plainRowStyle(PrintDoc &vsp, int size)
{
    vsp.setTableBorder(0);
    vsp.setTextAlign(6);
    vsp.setFontSize(size);
    vsp.setFontBold(false);
}

// The item rows of a ticket: one grid for all of them (the name column gives
// the figures their room), and the page broken before any row, remark rows
// included, that starts past the form's line. A row that would reach the
// closing text goes on the next page, or over it, through the ticket's frame.
class TicketRows {
public:
    // The tail top is worked out once, when the object is built, and holds for every page of the
    // ticket. The size is kept so the row style can be restored after a page break.
    TicketRows(PrintDoc &vsp, const PageTicketLayout &l, int size)
        : m_vsp(vsp), m_tailY(ticketTailTop(vsp, l)), m_size(size)
    {
    }
    void row(const QString &format, const QStringList &cells)
    {
        // A row that starts below kPageTicketBreakY opens a new page first. The head redrawn there
        // through the page frame leaves its own font and border settings, so the plain row style
        // is set again before the row is added.
        if (m_vsp.currentY() > kPageTicketBreakY) {
            m_vsp.newPage();
            plainRowStyle(m_vsp, m_size);
        }
        addRow(m_vsp, format, cells);
    }
    // Before the closing rule: below the closing text's top it goes on a new page.
    void close()
    {
        // This test uses the tail top rather than the break line: the closing rule drawn right
        // after close() has to stay above the closing text.
        if (m_vsp.currentY() > m_tailY) {
            m_vsp.newPage();
            plainRowStyle(m_vsp, m_size);
        }
    }

private:
    PrintDoc &m_vsp;
    int m_tailY;
    int m_size;
};

// Four cells: list number, item name, quantity, and a remark cell. The remark cell holds the
// complimentary mark when the amount is zero and delmark is F in either case (e.g. amt 0 with
// delmark "f"); otherwise it is empty. The item's own remark goes on a separate row in
// drawOrderTicket.
QStringList orderTicketBody(const DbRow &r)
{
    const bool treat = Val(r.value("amt")) == 0 && r.value("delmark").toUpper() == QLatin1String("F");
    return {num(r.value("listno")), pageItemName(r), num(r.value("qty")), treat ? QStringLiteral("招待") : QString()};
}

// Kitchen rows put the masked remark in the fourth cell in place of the complimentary mark.
QStringList kitchenTicketBody(const DbRow &r)
{
    return {num(r.value("listno")), pageItemName(r), num(r.value("qty")), MaskCardText(r.value("remark"))};
}

// Font used only to measure the grid: the document's current font at the given size and never
// bold, matching the plain row style the rows are drawn in.
PrintFont rowFont(const PrintDoc &vsp, double size)
{
    PrintFont f = vsp.font();
    f.size = size;
    f.bold = false;
    return f;
}

} // namespace

namespace {

// A ticket's run: its head, the item rows in the plain row style of size
// (a row that would reach the closing text goes on a new page under the
// ticket's closing text and a new head), the closing rule and the tail.
void drawTicket(PrintDoc &vsp, const PageTicketLayout &l, int size, int ruleWidth,
                const std::function<void()> &drawHead, const std::function<void(TicketRows &)> &drawRows)
{
    // The document is opened before anything is drawn. The first head is drawn directly, and the
    // row style is applied after it because the head changes font, alignment and border.
    vsp.startDoc();
    drawHead();
    plainRowStyle(vsp, size);
    // Every page the rows reach gets the ticket's head and closing text (the
    // last one too, as the ticket ends).
    vsp.setPageFrame({drawHead, [&](PageBreak) { Order_Tail(vsp, l); }, ticketTailTop(vsp, l)});
    // TicketRows reads ticketTailTop when it is built. Calling close() before the rule keeps the
    // final rule off the closing text.
    TicketRows rows(vsp, l, size);
    drawRows(rows);
    rows.close();
    // The final rule spans ruleWidth: kOrderBoxWidth for the order ticket, the layout's lineWidth
    // for the kitchen ticket.
    vsp.drawLine(l.left, vsp.currentY(), l.left + ruleWidth, vsp.currentY());
    vsp.endDoc();
}

} // namespace

// Builds every item's cells first, so gridFormat can size the columns from all of them at once
// with the 10-point row font. The measured format goes into a copy of the layout, which lets the
// head's heading and every row share it. An item with a remark adds one wide row with an arrow
// prefix. That row is not part of the measuring, but it still goes through TicketRows and so can
// break the page.
void drawOrderTicket(PrintDoc &vsp, const PageTicketLayout &form, const OrderHeadRec &head, const QList<DbRow> &items)
{
    QList<QStringList> bodies;
    for (const DbRow &r : items)
        bodies << orderTicketBody(r);
    PageTicketLayout l = form;
    l.rowFormat = gridFormat(vsp, rowFont(vsp, 10), QStringLiteral("^500|<2000|>600|<~700;"), bodies, 1);
    drawTicket(vsp, l, 10, kOrderBoxWidth, [&] { Order_Head(vsp, l, head); }, [&](TicketRows &rows) {
        for (qsizetype i = 0; i < items.size(); ++i) {
            // The style is set again before every item, so each row starts plain whatever the
            // previous remark row or a redrawn head left behind.
            plainRowStyle(vsp, 10);
            rows.row(l.rowFormat, bodies[i]);
            const QString remark = MaskCardText(items[i].value("remark"));
            if (!remark.isEmpty())
                rows.row(QStringLiteral("<~3800;"), {QStringLiteral(" >> ") + remark});
        }
    });
}

// Same measuring pass as the order ticket, at 12 points and with a narrower quantity column. There
// is no separate remark row. The head callback leaves table border 4 set after each KB_Head, and
// plainRowStyle sets border 0 again before the rows.
void drawKitchenTicket(PrintDoc &vsp, const PageTicketLayout &form, const OrderHeadRec &head, const QList<DbRow> &items)
{
    QList<QStringList> bodies;
    for (const DbRow &r : items)
        bodies << kitchenTicketBody(r);
    PageTicketLayout l = form;
    l.rowFormat = gridFormat(vsp, rowFont(vsp, 12), QStringLiteral("^500|<2000|>500|<~800;"), bodies, 1);
    const auto drawHead = [&] {
        KB_Head(vsp, l, head);
        vsp.setTableBorder(4);
    };
    drawTicket(vsp, l, 12, l.lineWidth, drawHead, [&](TicketRows &rows) {
        for (const QStringList &body : bodies) {
            plainRowStyle(vsp, 12);
            rows.row(l.rowFormat, body);
        }
    });
}

// A one-page check list: a title at size 13, the item description at 14, then a table whose header
// holds the four column titles. tblList is passed through unchanged as the table's body, in the
// same column format.
void drawTableList(PrintDoc &vsp, const QString &itemDscp, const QString &tblList)
{
    vsp.startDoc();
    vsp.setFontSize(13);
    vsp.text(QStringLiteral("          -[出菜桌次檢查表]-\r\n"));
    vsp.setCurrentY(vsp.currentY() + 100);
    vsp.setFontSize(14);
    vsp.text(QStringLiteral("  ") + itemDscp + QStringLiteral("\r\n"));
    vsp.setCurrentY(vsp.currentY() + 50);
    vsp.setFontSize(12);
    vsp.setLineSpacing(120);
    vsp.setExtraSpacing(50);
    vsp.setTableBorder(8);
    vsp.addTable(QStringLiteral("<1400|^680|<800|<800;"), QStringLiteral("點單桌次|數量|代號|時間;"), tblList);
    vsp.endDoc();
}

// Turns an item row into the name and remark a page prints, steered by rule. The remark is masked
// through MaskCardText first. The name then gets the service type in brackets and then either the
// set-part dash or decorateName's styling. The price caption, once the dropCaptions test has had
// its say, is added last after a dash.
ItemText pageItemText(const DbRow &item, const ItemTextRule &rule, const QString &tblName)
{
    QString name = item.value("itemname");
    const QString type = item.value("itemtype");
    QString remark = MaskCardText(item.value("remark"));
    QString cap = item.value("pricecap");
    if (rule.dropCaptions) {
        // With dropCaptions, a name ending in ')' loses either of the first two listed captions,
        // and a name without it loses the third; any other caption stays.
        if (name.endsWith(u')')) {
            if (cap == QStringLiteral("例") || cap == QStringLiteral("小"))
                cap.clear();
        } else if (cap == QStringLiteral("時價")) {
            cap.clear();
        }
    }
    const QString serv = item.value("servtype");
    // Added only when servType is on, noServType is off and the item has a service type. A table
    // whose name starts with one of the three listed prefixes never gets it; e.g. service type S
    // on any other table gives "name[S]".
    if (rule.servType && !serv.isEmpty() && !rule.noServType) {
        const QString lead = tblName.left(2);
        if (lead != QStringLiteral("外賣") && lead != QStringLiteral("外帶") && lead != QStringLiteral("外送"))
            name += u'[' + serv + u']';
    }
    if (rule.setParts.contains(type)) {
        name = QStringLiteral(" -") + name;
        // The length test counts the two-character dash prefix, so only names of up to four
        // characters take the remark: "AB" becomes " -AB" (4 characters), and with remark R it
        // becomes " -AB[R]". The remark is then cleared so it does not print twice.
        if (rule.foldRemark && !remark.isEmpty() && name.size() < 7) {
            name += u'[' + remark + u']';
            remark.clear();
        }
    } else {
        name = decorateName(name, type, NameStyle {QStringLiteral(" -"), QStringLiteral(" ("), rule.addOnClose});
    }
    // The caption comes last, after any bracketed service type or remark: name "X" with caption C
    // gives "X-C".
    if (!cap.isEmpty())
        name += u'-' + cap;
    return {name, remark};
}

// Three strings for each column choice of the order sheet: an aligned column format, the column
// title text and a plain width list for gridFormat. NameQty and CheckBox have their own sets.
// Amount, and any value the switch does not list, falls through to the name, quantity and amount
// set.
ColumnLayout sheetColumns(ItemColumns c)
{
    switch (c) {
    case ItemColumns::NameQty:
        return {QStringLiteral("<2650|>900"), QStringLiteral("      品名|數量;"), QStringLiteral("2650|>900")};
    case ItemColumns::CheckBox:
        return {QStringLiteral("<2350|^700|^600"), QStringLiteral("      品名|數量|確認;"),
                QStringLiteral("2400|>450|>800")};
    case ItemColumns::Amount:
        break;
    }
    return {QStringLiteral("<2250|^700|>700"), QStringLiteral("      品名|數量|金額;"), QStringLiteral("2400|>450|>800")};
}

// Cells matching sheetColumns. NameQty appends the complimentary mark to the name, since it has no
// amount column. CheckBox adds an empty check box cell. Amount shows the amount, or for a
// complimentary row the word in its place, so amt 0 marked complimentary prints the word and not
// 0.
QStringList itemRowText(const ItemText &t, double qty, double amt, bool complimentary, ItemColumns c)
{
    switch (c) {
    case ItemColumns::NameQty:
        return {t.name + (complimentary ? QStringLiteral("[招待]") : QString()), plainNumber(qty)};
    case ItemColumns::CheckBox:
        return {t.name, plainNumber(qty), QStringLiteral("[ ]")};
    case ItemColumns::Amount:
        break;
    }
    return {t.name, plainNumber(qty), complimentary ? QStringLiteral("招待") : plainNumber(amt)};
}

// A remark longer than 12 characters, or any remark when rows are separated by lines, prints as it
// is; a shorter one gets an arrow prefix, e.g. "ABC" becomes " -> ABC".
QString sheetRemarkRow(const QString &remark, bool addLine)
{
    if (remark.size() > 12 || addLine)
        return remark;
    return QStringLiteral(" -> ") + remark;
}

double roundedSubtotal(double sum)
{
    // Rounds to whole units only under the default "#,##0" format, which an unset format counts
    // as; any other format returns the sum unchanged.
    const QString fmt = gBase.gsAmtFmt.isEmpty() ? QStringLiteral("#,##0") : gBase.gsAmtFmt;
    if (fmt != QLatin1String("#,##0"))
        return sum;
    // In whole hundredths, so that 123.5 is a half and not a hair below it.
    const qint64 h = toHundredths(sum);
    const qint64 up = gShop.gvAmtRoundMode == QLatin1String("2") ? 50 : 0;
    // Integer division truncates toward zero, and the next step moves negative results that are
    // not whole down by one, which makes this a floor. In mode "2", 50 hundredths are added first:
    // 123.5 gives 12400, so 124, and 123.49 gives 12399, so 123. In other modes 123.99 gives 123,
    // and -123.5 gives -123 before the step and -124 after it.
    qint64 q = (h + up) / 100;
    if ((h + up) % 100 != 0 && (h + up) < 0)
        --q;
    return double(q);
}

// Writes the totals as borderless label and amount-with-unit rows, each added with t.append. In
// table mode it prints the subtotal and then, if service applies, either a charge worked out here
// from t.rate (listAll) or the figures a service calculation already produced. Outside table mode
// it prints at most one text line holding the subtotal.
void drawPageTotals(PrintDoc &vsp, int left, const PageTotals &t)
{
    TableOptions opt;
    opt.append = t.append;
    const auto row = [&](const QString &label, double v) {
        addRow(vsp, QStringLiteral(">1800|<1600;"), {label, FormatAmt(v) + QStringLiteral("元")}, opt);
    };
    const double sum = t.round ? roundedSubtotal(t.sum) : t.sum;
    if (t.table) {
        row(QStringLiteral("小計:"), sum);
        if (!t.service)
            return;
        if (t.listAll) {
            // The charge is taken on the (possibly rounded) subtotal less the exempt amount,
            // passed as a difference in hundredths. The total row then adds the charge to that
            // subtotal.
            const double svc = double(serviceCharge(t.rate, toHundredths(sum) - toHundredths(t.exempt), 1));
            row(QStringLiteral("服務費:"), svc);
            row(QStringLiteral("合計:"), sum + svc);
            return;
        }
        // Rows from the service calculation: order amount, a service row only when serviceRow
        // allows, a deduction row only when it is non-zero, and a total of order amount, service
        // and deduction. The service is added to the total even when its own row is hidden.
        row(QStringLiteral("總消費:"), t.orderAmt);
        if (t.serviceRow)
            row(QStringLiteral("服務費:"), t.svc);
        if (t.deductAmt != 0)
            row(QStringLiteral("抵扣額:"), t.deductAmt);
        row(QStringLiteral("總金額:"), t.orderAmt + t.svc + t.deductAmt);
        return;
    }
    if (!t.totalLine)
        return;
    vsp.setFontSize(10);
    vsp.setCurrentX(left + 50);
    // Outside table mode the subtotal is one line at size 10, 50 in from the left.
    vsp.text(QStringLiteral("<補印點單>  合計: ") + FormatAmt(sum));
    vsp.setFontBold(false);
}

// ---------------------------------------------------------------------------
// The open-order sheets

const OrderSheetProfile &orderSheetS1()
{
    // Built once, on the first call, and shared by every later sheet. It is the numbered profile
    // with staff lines and a service row only when service calculation is on, and four set-part
    // types get the dash prefix.
    static const OrderSheetProfile p = [] {
        OrderSheetProfile s;
        s.procName = QStringLiteral("frmTM88II_PrintOrderS1");
        s.numbered = true;
        s.staffLines = true;
        s.serviceRowWithCalcOnly = true;
        s.text.dropCaptions = true;
        s.text.foldRemark = true;
        s.text.setParts = {QStringLiteral("S1"), QStringLiteral("SN"), QStringLiteral("S2"), QStringLiteral("SX")};
        return s;
    }();
    return p;
}

const OrderSheetProfile &orderSheetMO()
{
    // Built once, on the first call. Items with negative prices count toward the item count, and
    // the count line adds a quantity total; numbered and staffLines are not set here.
    static const OrderSheetProfile p = [] {
        OrderSheetProfile s;
        s.procName = QStringLiteral("frmTM88II_PrintOrder_MO");
        s.countNegativePrice = true;
        s.quantityTotal = true;
        s.text.dropCaptions = true;
        s.text.foldRemark = true;
        return s;
    }();
    return p;
}

// Item query for an open-order sheet. Grouped mode sums Qty and Amt over identical items. The
// staff-line profile joins MenuItem by type and name so it can group and sort with the menu's item
// number; the other profile sorts by order time and orderer. Ungrouped mode returns every column.
// In every form, names ending in ".." are left out, an empty orderDate selects the open order
// (OPDate null), and allBatches drops the OrderTime filter.
QString orderSheetItemsSql(const OrderSheetProfile &p, bool grouped, const QString &orderPID,
                           const QString &orderTime, const QString &orderDate, bool allBatches)
{
    const bool s1 = p.staffLines;
    if (grouped) {
        // S1 sorts by the item's place in the menu; MO by who ordered.
        const QString pre = s1 ? QStringLiteral("i.") : QString();
        const QString dateCond = orderDate.isEmpty() ? QStringLiteral("   AND ") + pre + QStringLiteral("OPDate Is Null")
                                                     : QStringLiteral("   AND ") + pre + QStringLiteral("OrderDate = ")
                                                           + QuotDate(orderDate);
        if (s1) {
            QString sql = QStringLiteral("Select i.OrderTime, i.StoreID, i.TypeNo, mi.ItemNo, i.ItemName , i.ItemType ,  "
                                         "i.Price , i.PriceCap, i.ServType, i.RefKPType ")
                          + QStringLiteral(" , i.OrderUserID , i.Remark , Sum(Qty) as Qty , sum(Amt) as Amt ")
                          + QStringLiteral(" From ORDERI i Left Join MenuItem mi ")
                          + QStringLiteral("   On i.TypeNo = mi.TypeNo and i.Itemname = mi.ItemName ")
                          + QStringLiteral(" WHERE i.OrderPID = ") + QuotStr(orderPID) + dateCond
                          + QStringLiteral("   AND Right(i.itemname, 2) <> '..' ");
            if (!allBatches)
                sql += QStringLiteral("   AND i.OrderTime = ") + QuotStr(orderTime);
            const QString cols = QStringLiteral("i.OrderTime, i.TypeNO, i.StoreID, mi.ItemNo, i.ItemName , i.ItemType , "
                                                "i.Price , i.PriceCap, i.ServType, i.RefKPType, i.OrderUserID  , i.Remark");
            return sql + QStringLiteral(" Group by ") + cols + QStringLiteral(" Order By ") + cols;
        }
        QString sql = QStringLiteral("SELECT i.OrderUserID, i.OrderTime, i.TypeNo ")
                      + QStringLiteral("   , i.ItemType, i.ItemName ") + QStringLiteral("   , i.PriceCap, i.ServType, i.Price, i.Remark ")
                      + QStringLiteral("   , Sum(i.Qty) as Qty, Sum(i.Amt) as Amt ") + QStringLiteral(" FROM ORDERI i ")
                      + QStringLiteral(" Where OrderPID = ") + QuotStr(orderPID) + dateCond
                      + QStringLiteral("   AND Right(itemname, 2) <> '..' ");
        if (!allBatches)
            sql += QStringLiteral("   AND OrderTime = ") + QuotStr(orderTime);
        return sql + QStringLiteral(" GROUP BY i.OrderTime, i.OrderUserID, i.TypeNo ")
               + QStringLiteral("   , i.ItemType, i.ItemName") + QStringLiteral("   , i.PriceCap, i.ServType, i.Price, i.Remark ")
               + QStringLiteral(" ORDER BY i.OrderTime, i.OrderUserID, i.TypeNo , i.ItemName, i.PriceCap, i.Remark ");
    }
    const QString dateCond = orderDate.isEmpty() ? QStringLiteral("   AND OPDate Is Null")
                                                 : QStringLiteral("   AND OrderDate = ") + QuotDate(orderDate);
    QString sql = QStringLiteral(" SELECT *") + QStringLiteral(" From ORDERI") + QStringLiteral(" Where OrderPID = ")
                  + QuotStr(orderPID) + dateCond + QStringLiteral("   AND Right(itemname, 2) <> '..' ");
    // All batches sort by FileDate and then list number; a single batch sorts by ListNo alone.
    if (allBatches)
        return sql + QStringLiteral("   ORDER BY FileDate, ListNo ");
    return sql + QStringLiteral("   AND OrderTime = ") + QuotStr(orderTime) + QStringLiteral("   ORDER BY ListNO");
}

// Head lines of the staff-line sheet, chosen by three flags. Without sequence numbers, noTime
// gives one line of guests and staff; otherwise a guests line appears only when Val(custTotal) >
// 0, followed by time and staff. With sequence numbers and noCustID, the ticket number and time
// share one line. In the last case the ticket number has no line end of its own: the guests part,
// or a bare line end, closes it, and then comes staff alone under noTime or time and staff.
QStringList s1StaffLines(bool noSeqNo, bool noCustID, bool noTime, const QString &ticketNo, const QString &custTotal,
                         const QString &orderTime5, const QString &staff)
{
    const QString crlf = QStringLiteral("\r\n");
    const bool guests = Val(custTotal) > 0;
    const QString staffPart = QStringLiteral("   人員:") + staff + crlf;
    if (noSeqNo) {
        if (noTime)
            return {QStringLiteral(" 客數: ") + custTotal + staffPart};
        QStringList out;
        if (guests)
            out << QStringLiteral(" 客 數: ") + custTotal + crlf;
        out << QStringLiteral("點單時間:") + orderTime5 + staffPart;
        return out;
    }
    if (noCustID)
        return {ticketNo + QStringLiteral("      時間:") + orderTime5 + crlf};
    QStringList out {ticketNo, guests ? QStringLiteral("     客數:") + custTotal + crlf : crlf};
    if (noTime)
        out << QStringLiteral("人員: ") + staff + crlf;
    else
        out << QStringLiteral("點單時間:") + orderTime5 + staffPart;
    return out;
}

// Draws a whole open-order sheet: the table line, optional seat time, a customer line for one
// table name, the remark, head lines, a measured column grid with titles, item rows with running
// counts, the count line, totals, fixed remark lines, an optional repeat of the table, the closing
// text and today's date. It returns false only when the service calculation fails, and then leaves
// the document unended so the caller can drop it.
bool drawOrderSheet(PrintDoc &vsp, const PageTicketLayout &l, const TM88Settings &s, const OrderSheetProfile &p,
                    const OrderSheetData &d)
{
    const auto isY = [](const QString &v) { return v == QLatin1String("Y"); };
    const auto down = [&](int n) { vsp.setCurrentY(vsp.currentY() + n); };
    const auto fullRule = [&] { vsp.drawLine(l.left, vsp.currentY(), l.left + l.lineWidth, vsp.currentY()); };
    // A separator from the page margin to x 3500, with 100 of space above it and 200 below.
    const auto shortRule = [&] {
        down(100);
        vsp.drawLine(vsp.marginLeft(), vsp.currentY(), 3500, vsp.currentY());
        down(200);
    };
    const QString tblName = d.head.value("tblname");
    const double fontH = s.fvPrintOrderFontSizeH;

    vsp.startDoc();
    vsp.setTextAlign(6);
    // A positive top-margin setting overrides the layout; zero or less falls back to 100 below
    // l.top.
    vsp.setCurrentY(s.fvLblTopMarginOrder > 0 ? int(s.fvLblTopMarginOrder) : l.top + 100);
    vsp.setCurrentX(l.left + 500);
    vsp.setFontName(QStringLiteral("細明體"));
    vsp.setFontSize(fontH);
    vsp.setFontBold(true);
    vsp.text((isY(s.fvChkNoSeqNo) ? QStringLiteral("桌名: ") + tblName : QStringLiteral("桌次: ") + d.orderPID)
             + QStringLiteral("\r\n"));
    vsp.setLineSpacing(110);
    vsp.setExtraSpacing(50);
    if (isY(s.fvPrintOrderEnterTime)) {
        vsp.setFontSize(fontH);
        down(30);
        vsp.text(QStringLiteral("[入座時間:") + Format(QVariant(d.head.value("filedate")), QStringLiteral("hh:mm"))
                 + QStringLiteral("]\r\n"));
    }
    // For this one table name the head's remark is read as a customer number and the customer's
    // name is printed. With no matching customer, the label prints with an empty name.
    if (tblName == QStringLiteral("外送+")) {
        const QList<DbRow> cust = readRows(
            QStringLiteral("Select CUSTNO, CUSTNAME, Tel1 , BillAddr1 , BillAddr2, Remark1 From Cust ")
            + QStringLiteral(" Where CustNo = ") + QuotStr(d.remark));
        vsp.setFontSize(13);
        down(30);
        vsp.paragraph(QStringLiteral("客戶: ") + (cust.isEmpty() ? QString() : cust.first().value("custname")));
    }
    if (!d.remarkShown.isEmpty()) {
        vsp.setFontSize(13);
        down(30);
        vsp.paragraph(QStringLiteral("  ") + d.remarkShown);
    }
    vsp.setFontSize(12);
    down(90);
    // Orders without a time show a placeholder; otherwise the first five characters print, e.g.
    // "18:05:32" gives "18:05".
    const QString time5 = d.orderTime.isEmpty() ? QStringLiteral("  -  ") : d.orderTime.left(5);
    const QStringList lines =
        p.staffLines ? s1StaffLines(d.regNoSeqNo, isY(s.fvPrintOrderNoCustID), isY(s.fvPrintOrderNoTime), d.ticketNo,
                                    d.head.value("custtotal"), time5, PadRightB(d.staff, 6))
                     : QStringList {QStringLiteral("點單時間:") + time5 + QStringLiteral("\r\n")};
    for (const QString &t : lines)
        vsp.text(t);
    down(50);
    fullRule();
    vsp.setFontBold(false);
    vsp.setTableBorder(0);
    // Hiding amounts wins over the check box setting; with neither setting on, the amount column
    // is used.
    const ItemColumns cols = isY(gShop.gvHideOrderAmt)        ? ItemColumns::NameQty
                             : isY(s.fvPrintOrderAddBox) ? ItemColumns::CheckBox
                                                               : ItemColumns::Amount;
    if (cols == ItemColumns::CheckBox)
        vsp.setLineSpacing(120);
    ColumnLayout layout = sheetColumns(cols);
    {
        // One grid for every item row, the column titles over it.
        QList<QStringList> bodies;
        // The rows skipped here are the same ones the item loop skips or turns into separators, so
        // the grid is measured only from rows that print as items.
        for (const DbRow &r : d.items) {
            const QString name = r.value("itemname");
            if (name.endsWith(QStringLiteral("-.")) || name == QStringLiteral("------"))
                continue;
            const double amt = Val(r.value("amt"));
            bodies << itemRowText(pageItemText(r, p.text, tblName), Val(r.value("qty")), amt,
                                  amt == 0 && r.value("delmark").toUpper() == QLatin1String("F"), cols);
        }
        const QString base = layout.itemFormat;
        layout.itemFormat = gridFormat(vsp, rowFont(vsp, s.fvPrintOrderFontSize), base, bodies, 0);
        // gridHeading fits the title format to the measured grid so each title stands over its
        // column.
        layout.titleFormat = gridHeading(layout.titleFormat, base, layout.itemFormat);
    }
    vsp.addTable(layout.titleFormat, {}, layout.titleText);
    vsp.setFontBold(false);
    fullRule();
    down(100);

    // Item rows.
    static const QStringList noCharge = {"NS", "NI", "SN", "SX", "AN", "TN"};
    static const QStringList noQuantity = {"S1", "SN", "T1", "TN"};
    const bool addLine = isY(s.fvPrintOrderAddLine);
    const bool takeOutNS = isY(s.fvTakeOutNS);
    // An order counts as take-away when its table number is zero or its area number is 90 or more.
    // With fvTakeOutNS on, every item of such an order, and any item with the listed service type,
    // adds its amount to the exempt total.
    const bool takeAwayOrder = Val(d.head.value("tblno")) == 0 || Val(d.head.value("areano")) >= 90;
    vsp.setTextAlign(6);
    vsp.setFontSize(s.fvPrintOrderFontSize);
    vsp.setFontBold(false);
    // Set only when the sheet lists all batches; it marks the spot where the batch being printed
    // begins.
    bool pending = isY(s.fvChkPrintOrderListAll);
    qint64 count = 0;
    double quantity = 0;
    qint64 subtotal = 0, exempt = 0; // hundredths
    for (const DbRow &r : d.items) {
        const QString name = r.value("itemname");
        const QString type = r.value("itemtype");
        const double qty = Val(r.value("qty")), amt = Val(r.value("amt"));
        if (name.endsWith(QStringLiteral("-.")))
            continue;
        if (name == QStringLiteral("------")) {
            shortRule();
            continue;
        }
        // Negative-price rows are not counted unless the profile counts them. The separator test
        // after this uses the count so far, so no short rule goes above the first counted row.
        if (p.countNegativePrice || Val(r.value("price")) >= 0)
            ++count;
        if (count > 1 && addLine)
            shortRule();
        const ItemText text = pageItemText(r, p.text, tblName);
        // Quantity adds every type except those in noQuantity. Exempt collects, in hundredths, the
        // amounts of noCharge types and of take-away items.
        if (!noQuantity.contains(type))
            quantity += qty;
        if (noCharge.contains(type) || (takeOutNS && (takeAwayOrder || r.value("servtype") == QStringLiteral("外帶"))))
            exempt += toHundredths(amt);
        const bool complimentary = amt == 0 && r.value("delmark").toUpper() == QLatin1String("F");
        if (pending && r.value("ordertime") == d.orderTime) {
            pending = false;
            // The batch being printed starts under a double rule, never above the first row.
            if (p.countNegativePrice ? count > 1 : count != 1) {
                fullRule();
                down(30);
                fullRule();
                down(100);
            }
        }
        addRow(vsp, layout.itemFormat, itemRowText(text, qty, amt, complimentary, cols));
        if (!text.remark.isEmpty())
            addRow(vsp, QStringLiteral("<~3680;"), {sheetRemarkRow(text.remark, addLine)}); // text, whatever it holds
        // Every printed item's amount adds to the subtotal, complimentary and negative ones
        // included, kept in whole hundredths.
        subtotal += toHundredths(amt);
    }

    // Count line and totals.
    fullRule();
    vsp.setFontSize(12);
    vsp.setFontBold(false);
    down(50);
    vsp.paragraph(QStringLiteral(" <共") + QString::number(count)
                  + (p.quantityTotal ? QStringLiteral("項, 數量:") + plainNumber(quantity) + u'>'
                                     : QStringLiteral("項>")));
    down(100);
    vsp.setFontSize(14);
    vsp.setFontBold(true);
    vsp.setTableBorder(0);
    vsp.setTextAlign(6);
    if (d.printTotal) {
        PageTotals t;
        t.table = true;
        t.round = true;
        t.append = true;
        // Subtotal and exempt go back from hundredths to units; round is set, so drawPageTotals
        // rounds the subtotal.
        t.sum = double(subtotal) / 100.0;
        t.service = d.printSvc;
        t.listAll = isY(s.fvChkPrintOrderListAll);
        t.rate = Val(s.fvServicerate);
        t.exempt = double(exempt) / 100.0;
        // For the S1 profile the service row shows only when service calculation is on; MO always
        // shows it.
        t.serviceRow = !p.serviceRowWithCalcOnly || isY(s.fvCalcService);
        if (t.service && !t.listAll) {
            OrderServiceResult o;
            // A charge that cannot be worked out (it said why) is no charge of 0: the sheet ends.
            if (!CalcOrderService(s, d.orderDate, d.head.value("orderpid"), d.head.value("areano"),
                                  d.head.value("tblno"), tblName, o))
                return false;
            t.svc = o.service;
            t.orderAmt = o.orderAmt;
            t.deductAmt = o.deductAmt;
        }
        drawPageTotals(vsp, l.left, t);
    }
    // Fixed remark lines come from the xxCode rows of type OrderRemark, in code order; with none,
    // nothing is added.
    const QList<DbRow> remarks =
        readRows(QStringLiteral("Select * From xxCode Where CodeType = 'OrderRemark' Order By Code"));
    if (!remarks.isEmpty()) {
        vsp.setFontSize(12);
        vsp.setFontBold(false);
        down(50);
        for (const DbRow &r : remarks)
            vsp.paragraph(QStringLiteral("   ") + r.value("dscp"));
    }
    if (d.tableAgain) {
        down(50);
        vsp.paragraph(QStringLiteral(" [桌次:") + d.orderPID + u']');
    }
    vsp.setFontBold(true);
    vsp.setTextAlign(6);
    vsp.setFontSize(10);
    down(100);
    vsp.setCurrentX(l.left + 50);
    vsp.text(l.tailText + QStringLiteral("\r\n"));
    vsp.setFontBold(false);
    vsp.text(QStringLiteral("[") + gBase.gsToday + QStringLiteral("] \r\n"));
    vsp.endDoc();
    // Border 4 is set after endDoc, so the document keeps that setting for the next job.
    vsp.setTableBorder(4);
    return true;
}

// Draws a reprint's head, titles and items into a document the caller has already started. It
// returns the sum of Amt over every row with non-zero quantity, which the caller uses as the
// subtotal. Zero-quantity rows are skipped in both the measuring pass and the drawing pass, and
// remark rows print only in detail mode.
double drawReprint(PrintDoc &vsp, const PageTicketLayout &l, const ReprintInfo &info, const QList<DbRow> &items,
                   const ItemTextRule &rule, const QString &tblName)
{
    const auto rule_ = [&] { vsp.drawLine(l.left, vsp.currentY(), l.left + l.lineWidth, vsp.currentY()); };
    vsp.setTextAlign(6);
    vsp.setCurrentY(l.top + 100);
    vsp.setCurrentX(l.left + 500);
    vsp.setFontSize(14);
    vsp.setFontBold(true);
    vsp.text(QStringLiteral("桌次:") + info.label + QStringLiteral("\r\n"));
    vsp.setFontSize(12);
    vsp.setCurrentY(vsp.currentY() + 50);
    vsp.setLineSpacing(110);
    vsp.setExtraSpacing(50);
    if (!info.enterTimeHM.isEmpty()) {
        vsp.setFontSize(info.enterTimeSize);
        vsp.setCurrentY(vsp.currentY() + 30);
        vsp.text(QStringLiteral("[入座時間:") + info.enterTimeHM + QStringLiteral("]\r\n"));
    }
    vsp.setFontSize(12);
    vsp.text(info.guestsLead + QStringLiteral("     客數:") + info.custTotal + QStringLiteral("\r\n"));
    vsp.setCurrentY(vsp.currentY() + 50);
    rule_();
    vsp.setFontBold(false);
    vsp.setTableBorder(0);
    // One grid for every item row, the column titles over it.
    const auto rowText = [&](const DbRow &r) {
        const double amt = Val(r.value("amt"));
        // Here a row is free when it has a price but a zero amount, a test that does not look at
        // delmark.
        const bool free = amt == 0 && Val(r.value("price")) != 0;
        return itemRowText(pageItemText(r, rule, tblName), Val(r.value("qty")), amt, free,
                           info.hideAmt ? ItemColumns::NameQty : ItemColumns::Amount);
    };
    QList<QStringList> bodies;
    for (const DbRow &r : items)
        if (Val(r.value("qty")) != 0)
            bodies << rowText(r);
    // Base widths for gridFormat, paired with the aligned heading formats below, one pair for each
    // column choice.
    const QString base = info.hideAmt ? QStringLiteral("2650|>900") : QStringLiteral("2120|^580|>880");
    const QString fmt = gridFormat(vsp, rowFont(vsp, 13), base, bodies, 0);
    if (info.hideAmt)
        vsp.addTable(gridHeading(QStringLiteral("<2650|>900"), base, fmt), {}, QStringLiteral("      品名|數量;"));
    else
        vsp.addTable(gridHeading(QStringLiteral("<2050|^650|>880"), base, fmt), {}, QStringLiteral("      品名|數量|金額;"));
    rule_();
    vsp.setCurrentY(vsp.currentY() + 100);

    vsp.setTextAlign(6);
    vsp.setFontSize(13);
    vsp.setFontBold(false);
    double sum = 0;
    for (const DbRow &r : items) {
        const double qty = Val(r.value("qty"));
        if (qty == 0)
            continue;
        const double amt = Val(r.value("amt"));
        addRow(vsp, fmt, rowText(r));
        const QString remark = MaskCardText(r.value("remark"));
        if (info.detail && !remark.isEmpty())
            addRow(vsp, QStringLiteral("<~3680;"), {QStringLiteral(" >> ") + remark}); // text, whatever it holds
        sum += amt;
    }
    rule_();
    vsp.setFontSize(12);
    vsp.setFontBold(true);
    vsp.setTextAlign(6);
    vsp.setCurrentY(vsp.currentY() + 100);
    return sum;
}

// Says msg in a box of the given style and keeps it in gvMsg for the caller;
// false, for the print method to return.
static bool refuse(const QString &msg, int style)
{
    gADO.gvMsg = msg;
    Prompt::msgBox(gADO.gvMsg, style);
    return false;
}

bool printerInstalled(frmTM88II &w, const QString &printer)
{
    // The || stops at a true first operand, so refuse runs only when the printer is missing, and
    // its false becomes the result.
    return w.IsPrinterInstalled(printer).toBool() || refuse(QStringLiteral("沒有安裝印表機:") + printer, vbExclamation);
}

// The document goes to printer; one the print control cannot open is its error event.
static bool usePrinterOrReport(frmTM88II &w, PageRun &run, const QString &printer)
{
    // A printer usePrinter cannot take is reported through the window's vsp_Error, with the
    // missing-printer message, rather than a box here.
    if (run.usePrinter(printer))
        return true;
    w.vsp_Error(QStringLiteral("沒有安裝印表機:") + printer);
    return false;
}

// The head of an order still open (not yet closed into a day).
static QList<DbRow> openOrderHeads(const QVariant &orderPID)
{
    // Every head of the order with OPDate null; the callers take the first one.
    return readRows(QStringLiteral(" SELECT *") + QStringLiteral(" From ORDERH") + QStringLiteral(" Where OPDate Is Null")
                    + QStringLiteral("   AND OrderPID = ") + QuotStr(orderPID));
}

// The opening steps of the order and kitchen tickets: the preview asked for,
// the ticket's printer (notSet says when none is set) and the open order's
// head; nothing after the message.
static std::optional<OrderHeadRec> startTicket(frmTM88II &w, PageRun &run, const QVariant &preview,
                                               const QString &printer, const QString &notSet,
                                               const QVariant &orderPID)
{
    // Preview is switched on before any check, so it is already set even when a later check stops
    // the ticket.
    if (preview.toBool())
        w.vsp.setPreview(true);
    if (printer.isEmpty()) {
        refuse(notSet, vbInformation);
        return std::nullopt;
    }
    if (!usePrinterOrReport(w, run, printer))
        return std::nullopt;
    const QList<DbRow> heads = openOrderHeads(orderPID);
    if (heads.isEmpty()) {
        refuse(KXMSG(QStringLiteral("ErrorGetOrderH")), vbCritical);
        return std::nullopt;
    }
    return OrderHeadRec::fromRow(heads.first());
}

// The ticket drawn whole before it goes out (or is previewed), then the printer put back.
static void finishTicket(frmTM88II &w, PageRun &run, const QVariant &orderTime, const QString &doneMsg,
                         const std::function<void()> &draw)
{
    // The first five characters of the order time go into the window field before draw runs, e.g.
    // "12:34:56" gives "12:34", because draw builds its layout through layoutOf, which reads that
    // field.
    w.fvOrderTimeHM = orderTime.toString().left(5);
    run.hold();
    draw();
    // output reports doneMsg through elaMsg. restorePrinter runs only when draw returns normally;
    // an exception leaves through the caller's catch, which calls run.fail.
    run.output(w.elaMsg, doneMsg);
    run.restorePrinter();
}

// ---------------------------------------------------------------------------
// The window's page methods

QVariant frmTM88II::PrintOrder(const QVariant &pvOrderPID, const QVariant &pvOrderTime, const QVariant &pvPreview,
                               const QVariant &pvCopy)
{
    if (!settingsReady())
        return false;
    // run carries the job name and the preview callback; any exception below is passed to run.fail
    // and the call returns false.
    PageRun run(*this, vsp, QStringLiteral("frmTM88II_PrintOrder"), [this] { ShowPreview(); });
    try {
        const std::optional<OrderHeadRec> head =
            startTicket(*this, run, pvPreview, regKP(QStringLiteral("OPrinter")),
                        QStringLiteral("未設定點單印表機, 無法列印"), pvOrderPID);
        if (!head)
            return false;
        // Items of the one batch at pvOrderTime in the open order, sorted by list number and then
        // RNo.
        const QList<DbRow> items = readRows(
            QStringLiteral(" SELECT *") + QStringLiteral(" From ORDERI") + QStringLiteral(" Where OPDate Is Null")
            + QStringLiteral("   AND OrderPID = ") + QuotStr(pvOrderPID) + QStringLiteral("   AND OrderTime = ")
            + QuotStr(pvOrderTime) + QStringLiteral("   ORDER BY ListNO, RNo "));
        if (items.isEmpty())
            return refuse(KXMSG(QStringLiteral("ErrorGetOrderI")), vbCritical);
        // A copy (pvCopy "Y") reprints the number already in fvTicketNo; any other value takes the
        // next slip number, so each original ticket uses up one.
        if (pvCopy.toString() != QLatin1String("Y")) {
            fvTicketNo = orderTicketNo(nextOrderSlipNo(QStringLiteral("點單自動跳號錯誤:")));
        }
        finishTicket(*this, run, pvOrderTime, QStringLiteral("印表完成.."),
                     [&] { drawOrderTicket(vsp, layoutOf(*this), *head, items); });
        return true;
    } catch (const std::exception &e) {
        run.fail(e);
        return false;
    }
}

QVariant frmTM88II::PrintKB(const QVariant &pvOrderPID, const QVariant &pvOrderTime, const QVariant &pvKPort,
                            const QVariant &pvPreview)
{
    if (!settingsReady())
        return false;
    PageRun run(*this, vsp, QStringLiteral("frmTM88II_PrintKB"), [this] { ShowPreview(); });
    try {
        const QString kport = pvKPort.toString();
        // Port PB picks the bar printer and its message; any other port, PK included, uses the
        // kitchen printer.
        const bool bar = kport == QLatin1String("PB");
        const std::optional<OrderHeadRec> head =
            startTicket(*this, run, pvPreview, regKP(bar ? QStringLiteral("BPrinter") : QStringLiteral("KPrinter")),
                        bar ? QStringLiteral("未設定吧檯印表機, 無法列印") : QStringLiteral("未設定廚房印表機, 無法列印"),
                        pvOrderPID);
        if (!head)
            return false;
        // KPSortByType, upper-cased so "y" counts too, sorts by type before list number; a missing
        // parameter counts as empty.
        const QString sortBy = paramValue(QStringLiteral("KPSortByType")).value_or(QString()).toUpper();
        const QList<DbRow> items = readRows(
            QStringLiteral(" SELECT *") + QStringLiteral(" From ORDERI") + QStringLiteral(" Where OPDate Is Null")
            + QStringLiteral("   AND OrderPID = ") + QuotStr(pvOrderPID) + QStringLiteral("   AND OrderTime = ")
            + QuotStr(pvOrderTime) + QStringLiteral("   AND KPort = ") + QuotStr(pvKPort)
            + (sortBy == QLatin1String("Y") ? QStringLiteral("   ORDER BY TypeNo, ListNO")
                                            : QStringLiteral("   ORDER BY ListNO")));
        // A batch with no items for this port is not an error: the printer is put back and the
        // call reports success with nothing printed.
        if (items.isEmpty()) {
            run.restorePrinter();
            return true;
        }
        qint64 no = 0;
        QString noText;
        // The number is drawn only once items exist, so a port with nothing to print uses up no
        // number.
        if (!getXXNo(kport, gShop.gvKPNoCode, no, noText))
            return refuse(KXMSG(QStringLiteral("自動編號程序錯誤") + QStringLiteral("GetNextXXNo")), vbCritical);
        fvTicketNo = kitchenTicketNo(kport, no);
        finishTicket(*this, run, pvOrderTime, LocalMsg(QStringLiteral("PrintKB_OK")),
                     [&] { drawKitchenTicket(vsp, layoutOf(*this), *head, items); });
        return true;
    } catch (const std::exception &e) {
        run.fail(e);
        return false;
    }
}

QVariant frmTM88II::RePrintOrder(const QVariant &pvOrderPID, const QVariant &pvOrderDate, const QVariant &pvItemSum,
                                 const QVariant &pvSplitRemark)
{
    if (!settingsReady())
        return false;
    PageRun run(*this, vsp, QStringLiteral("frmTM88II_RePrintOrder"), [this] { ShowPreview(); });
    try {
        // Detail mode applies only when pvItemSum is given and is exactly "N"; a missing, null or
        // other value prints summed items.
        const bool detail = pvItemSum.isValid() && !pvItemSum.isNull() && pvItemSum.toString() == QLatin1String("N");
        const QString split = pvSplitRemark.toString();
        const QString printer = regKP(QStringLiteral("OPrinter"));
        // A missing printer raises a box through refuse before usePrinter is tried.
        if (!printerInstalled(*this, printer))
            return false;
        if (!usePrinterOrReport(*this, run, printer))
            return false;
        // The head is found by order date and number with no OPDate filter, so open and closed
        // orders are both found.
        const QList<DbRow> heads = readRows(QStringLiteral(" SELECT *") + QStringLiteral(" From ORDERH")
                                            + QStringLiteral(" Where OrderDate = ") + QuotDate(pvOrderDate)
                                            + QStringLiteral("   AND OrderPID = ") + QuotStr(pvOrderPID));
        if (heads.isEmpty())
            return refuse(QStringLiteral("無法讀取點單資料"), vbCritical);
        const OrderHeadRec head = OrderHeadRec::fromRow(heads.first());
        QString sql;
        if (detail) {
            sql = QStringLiteral(" SELECT * ") + QStringLiteral(" From ORDERI") + QStringLiteral(" Where OrderDate = ")
                  + QuotDate(pvOrderDate) + QStringLiteral("   AND OrderPID = ") + QuotStr(pvOrderPID);
            // A split remark keeps only the detail rows whose Remark equals it; summed mode
            // ignores it.
            if (!split.isEmpty())
                sql += QStringLiteral("   AND Remark = ") + QuotStr(split);
            sql += QStringLiteral("   ORDER BY OrderTime, ListNo ");
        } else {
            sql = QStringLiteral(" SELECT TypeNo, ItemName, ItemType, PriceCap, ServType, Price, ")
                  + QStringLiteral(" Sum(Qty) as Qty, Sum(Amt) as Amt ") + QStringLiteral(" From ORDERI")
                  + QStringLiteral(" Where OrderDate = ") + QuotDate(pvOrderDate) + QStringLiteral("   AND OrderPID = ")
                  + QuotStr(pvOrderPID)
                  + QStringLiteral(" GROUP By TypeNo, ItemName, ItemType, PriceCap, ServType, Price ")
                  + QStringLiteral("   ORDER BY TypeNo, ItemName, PriceCap, ServType");
        }
        const QList<DbRow> items = readRows(sql);
        if (items.isEmpty())
            return refuse(QStringLiteral("無法讀取點單明細資料"), vbCritical);
        // The ticket text is the order number plus a summary label, or plus a transfer label when
        // a split remark is given.
        fvTicketNo = pvOrderPID.toString() + (split.isEmpty() ? QStringLiteral(" 點單彙總") : QStringLiteral(" 轉入點單"));
        // Table mode puts the table name in place of the order number in the title and in front of
        // the guest count.
        const bool tblMode = gShop.gvTicketTblMode == QLatin1String("Y");
        ReprintInfo info;
        info.label = tblMode ? head.TblName : pvOrderPID.toString();
        info.guestsLead = tblMode ? head.TblName : fvTicketNo;
        info.custTotal = head.CustTotal;
        if (fvPrintOrderEnterTime == QLatin1String("Y")) {
            info.enterTimeHM = Format(QVariant(head.FileDate), QStringLiteral("hh:mm"));
            info.enterTimeSize = fvPrintOrderFontSizeH;
        }
        info.hideAmt = gShop.gvHideOrderAmt == QLatin1String("Y");
        info.detail = detail;
        ItemTextRule rule;
        rule.servType = true;
        rule.noServType = fvChkNoServType == QLatin1String("Y");
        // The date as the other job names write it, whether it came as a date or as text.
        const QDateTime jobDate = ToDate(pvOrderDate);
        vsp.setDocName(QStringLiteral("補印<") + info.label + u'>'
                       + (jobDate.isValid() ? jobDate.date().toString(QStringLiteral("yyyy/MM/dd")) : ToText(pvOrderDate)));

        // A reprint always goes to the printer, whatever preview mode an earlier call left.
        vsp.setPreview(false);
        run.hold();
        vsp.startDoc();
        const PageTicketLayout l = layoutOf(*this);
        PageTotals t;
        // drawReprint's sum of printed amounts becomes the subtotal; the table and service flags
        // come from the settings.
        t.sum = drawReprint(vsp, l, info, items, rule, head.TblName);
        t.table = regKP(QStringLiteral("chkPrintOrderTotal")) == QLatin1String("Y");
        t.service = regKP(QStringLiteral("chkPrintOrderSVC")) == QLatin1String("Y");
        if (t.table && t.service) {
            OrderServiceResult o;
            // A charge that cannot be worked out (it said why) ends the reprint.
            if (!qv::CalcOrderService(*this, pvOrderDate, head.OrderPID, head.AreaNo, head.TblNo, head.TblName, o)) {
                // drop discards the held document, which was started but never ended.
                run.drop();
                return false;
            }
            t.svc = o.service;
            t.orderAmt = o.orderAmt;
            t.deductAmt = o.deductAmt;
        }
        drawPageTotals(vsp, l.left, t);
        vsp.endDoc();
        vsp.setTableBorder(4);
        run.print();
        return true;
    } catch (const std::exception &e) {
        run.fail(e);
        return false;
    }
}

QVariant frmTM88II::PrintTblList(const QVariant &pvCPrinter, const QVariant &pvItemDscp, const QVariant &pvTblList)
{
    if (!settingsReady())
        return false;
    PageRun run(*this, vsp, QStringLiteral("frmTM88II_PrintTblList"), [this] { ShowPreview(); });
    try {
        const QString printer = pvCPrinter.toString();
        if (!printerInstalled(*this, printer))
            return false;
        if (!usePrinterOrReport(*this, run, printer))
            return false;
        // The list always goes to the printer, whatever preview mode an earlier call left.
        vsp.setPreview(false);
        run.hold();
        drawTableList(vsp, pvItemDscp.toString(), pvTblList.toString());
        run.print();
        // Lets pending window events run once the list has been sent.
        QCoreApplication::processEvents();
        return true;
    } catch (const std::exception &e) {
        run.fail(e);
        return false;
    }
}


QVariant frmTM88II::PrintOrderS1(const QVariant &pvOrderPID, const QVariant &pvOrderTime, const QVariant &pvPreview,
                                 const QVariant &pvCopy, const QVariant &pvOrderDate, const QVariant &pvPrinter)
{
    if (!settingsReady())
        return false;
    return orderSheet(orderSheetS1(), pvOrderPID, pvOrderTime, pvPreview, pvCopy, pvOrderDate, pvPrinter);
}

QVariant frmTM88II::PrintOrder_MO(const QVariant &pvOrderPID, const QVariant &pvOrderTime, const QVariant &pvPreview,
                                  const QVariant &pvCopy, const QVariant &pvOrderDate, const QVariant &pvPrinter)
{
    if (!settingsReady())
        return false;
    return orderSheet(orderSheetMO(), pvOrderPID, pvOrderTime, pvPreview, pvCopy, pvOrderDate, pvPrinter);
}

QVariant frmTM88II::orderSheet(const OrderSheetProfile &p, const QVariant &pvOrderPID, const QVariant &pvOrderTime,
                               const QVariant &pvPreview, const QVariant &pvCopy, const QVariant &pvOrderDate,
                               const QVariant &pvPrinter)
{
    PageRun run(*this, vsp, p.procName, [this] { ShowPreview(); });
    try {
        const QString orderDate = pvOrderDate.toString();
        const QString orderTime = pvOrderTime.toString();
        QString printer;
        // A given printer is used only if it is installed; otherwise, or when none is given, the
        // order printer from the settings is used. If that one is missing, the message is logged
        // with no box and the call returns false.
        if (pvPrinter.isValid() && !pvPrinter.isNull() && IsPrinterInstalled(pvPrinter).toBool())
            printer = pvPrinter.toString();
        if (printer.isEmpty()) {
            printer = regKP(QStringLiteral("OPrinter"));
            if (!IsPrinterInstalled(printer).toBool()) {
                gADO.gvMsg = QStringLiteral("沒有安裝印表機:") + printer;
                WriteLog(gADO.gvMsg);
                return false;
            }
        }
        if (!run.usePrinter(printer))
            return false;
        // Here preview is set after the printer has been chosen, whereas startTicket sets it
        // before any check.
        if (pvPreview.toBool())
            vsp.setPreview(true);

        const QList<DbRow> heads = openOrderHeads(pvOrderPID);
        if (heads.isEmpty())
            return refuse(QStringLiteral("無法讀取點單資料"), vbCritical);
        OrderSheetData d;
        d.head = heads.first();
        d.orderPID = pvOrderPID.toString();
        d.orderTime = orderTime;
        d.orderDate = orderDate;
        d.remark = d.head.value("remark");
        // Masked whole before the joined tables' names are added: a name of figures is never read with a card.
        d.remarkShown = MaskCardText(d.remark);
        // A remark with this prefix marks joined tables. Every open head whose remark is the other
        // listed prefix plus this table's name adds its table name, masked, after a slash.
        if (d.remark.left(3) == QStringLiteral("桌數:")) {
            const QString sql = QStringLiteral("SELECT TblName, OrderPID, OrderAmt ") + QStringLiteral(" From OrderH ")
                                + QStringLiteral(" WHERE OPDate is NULL ") + QStringLiteral("   AND Remark = ")
                                + QuotStr(QStringLiteral("主:") + d.head.value("tblname"))
                                + QStringLiteral(" order by areano , tblno ");
            for (const DbRow &j : readRows(sql))
                d.remarkShown += QStringLiteral(" /") + MaskCardText(j.value("tblname"));
        }
        // An empty order time, or the list-all setting, prints every batch of the order.
        const bool allBatches = orderTime.isEmpty() || fvChkPrintOrderListAll == QLatin1String("Y");
        d.items = readRows(orderSheetItemsSql(p, fvChkOrderSort == QLatin1String("Y"), d.orderPID, orderTime,
                                              orderDate, allBatches));
        // With no items the sheet ends with false and no message.
        if (d.items.isEmpty())
            return false;
        // The staff shown is whoever ordered the first item in query order.
        d.staff = d.items.first().value("orderuserid");

        if (orderTime.isEmpty()) {
            fvTicketNo = d.orderPID + QStringLiteral(" 補印明細");
        } else if (pvCopy.toString() == QLatin1String("Y")) {
            // a copy prints the number text the window holds
        } else if (p.numbered) {
            // Numbered profiles take the next slip number as four digits; table mode keeps only
            // the last two after an O, so 123 gives "0123" and then "O23".
            const QString n4 = Format(double(nextOrderSlipNo(QStringLiteral("點單自動跳號錯誤:"))), QStringLiteral("0000"));
            fvTicketNo = QStringLiteral("點單號 - ")
                         + (gShop.gvTicketTblMode == QLatin1String("Y") ? QStringLiteral("O") + n4.right(2) : n4);
        } else {
            fvTicketNo.clear();
        }
        // The number text is copied into the sheet data after every branch, including the copy
        // branch that leaves it unchanged.
        d.ticketNo = fvTicketNo;
        d.regNoSeqNo = regKP(QStringLiteral("chkNoSeqNo")) == QLatin1String("Y");
        d.printTotal = regKP(QStringLiteral("chkPrintOrderTotal")) == QLatin1String("Y");
        d.printSvc = regKP(QStringLiteral("chkPrintOrderSVC")) == QLatin1String("Y");
        d.tableAgain = regKP(QStringLiteral("chkPrintTableAgain")) == QLatin1String("Y");

        run.hold();
        // A false result means the service calculation stopped the sheet, so the held document is
        // dropped and nothing prints.
        if (!drawOrderSheet(vsp, layoutOf(*this), *this, p, d)) {
            run.drop();
            return false;
        }
        run.output(elaMsg, QStringLiteral("點菜單印表完成.."));
        return true;
    } catch (const std::exception &e) {
        run.fail(e);
        return false;
    }
}

} // namespace qv
