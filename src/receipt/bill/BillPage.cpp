/*
 * Draws the two receipt bill forms on a PrintDoc: the page bill, built by separate head, items,
 * complimentary-line, totals and footer steps, and the classic bill, drawn in a fixed frame with
 * its own head, body and tail. The page-bill steps share one PageBillRun, so their order matters:
 * the head sets shortTbl and memberBalance, the items step fits itemFormat and fills free and
 * sums, and the free and totals steps read those. Every row table is measured once over all its
 * rows with gridFormat before any row is drawn, so the columns line up down the bill. For the
 * classic bill, readClassicItems walks and fits the rows first, and drawClassicBody installs a
 * page frame whose head and tail callbacks redraw each page the rows reach.
 */
#include "BillPage.h"

#include "receipt/ReceiptKit.h"
#include "receipt/RowGrid.h"

#include "BillSql.h"
#include "BillTotals.h"

#include "core/Formats.h"
#include "core/basADODB.h"
#include "core/basBaseText.h"
#include "core/fdQV3.h"
#include "core/Globals.h"
#include "platform/PrintDoc.h"
#include "platform/UserSettings.h"
#include "receipt/TM88Settings.h"

#include <QtMath>

namespace qv {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The 7J40 variant gets the wide page bill: lineWidth 3800 and wider item and totals columns.
bool wide() { return gShop.gvCustVariant == QLatin1String("7J40"); }

} // namespace

// The rule starts at l.left and runs lineWidth at the current Y, so its length follows any
// widening done in drawPageBillItems.
void drawBillRule(PrintDoc &vsp, const BillLayout &l)
{
    vsp.drawLine(l.left, vsp.currentY(), l.left + l.lineWidth, vsp.currentY());
}

// An unsettled bill (empty fvBillTime) shows the print time and the server; a settled one adds the
// payment caption and reprint flag to the time line and shows the cashier instead.
void drawZebNumberLines(PrintDoc &vsp, const PageBillRun &r)
{
    const BillWork &w = r.work;
    const QString printed = QStringLiteral("印單:") + Format(r.now, QStringLiteral("YYMMDD HH:mm"));
    if (w.fvBillTime.isEmpty()) {
        vsp.text(printed + kCrLf);
        vsp.text(QStringLiteral("人員:") + PadRightB(w.fvServID, 6) + kCrLf);
    } else {
        vsp.text(printed + u' ' + w.fvPayCap + r.rePrintFlag + kCrLf);
        vsp.text(QStringLiteral("收款:") + PadRightB(w.fvUserID, 6) + kCrLf);
    }
}

// Same split between unsettled and settled bills, led by the bill number text. The time part
// carries no line end, so the person label follows it on the same line; fvPrintCheckNoTime drops
// that part.
void drawShortNumberLines(PrintDoc &vsp, const PageBillRun &r, const QString &noText)
{
    const BillWork &w = r.work;
    const bool noTime = isY(r.s.fvPrintCheckNoTime);
    const QString hm = Format(r.now, QStringLiteral("HH:mm"));
    if (w.fvBillTime.isEmpty()) {
        vsp.text(QStringLiteral("帳單號:") + noText + kCrLf);
        if (!noTime)
            vsp.text(QStringLiteral("印單時間:") + hm + QStringLiteral("   "));
        vsp.text(QStringLiteral("人員:") + PadRightB(w.fvServID, 6) + kCrLf);
    } else {
        vsp.text(QStringLiteral("單號:") + noText + u' ' + w.fvPayCap + r.rePrintFlag + kCrLf);
        if (!noTime)
            vsp.text(QStringLiteral("印單:") + hm + QStringLiteral("   "));
        vsp.text(QStringLiteral("收款:") + PadRightB(w.fvUserID, 6) + kCrLf);
    }
}

QString guestsText(const BillWork &w) { return QStringLiteral("客數:") + plainNumber(w.fvCustTotal); }

// Returns true when the bill has no member number and this call handled the guests line. A zero
// guest count then prints nothing but still returns true. It returns false, drawing nothing, so
// the caller draws the member version of the line.
bool drawGuestsWithoutMember(PrintDoc &vsp, const BillWork &w)
{
    if (!w.fvVIPNo.isEmpty())
        return false;
    if (w.fvCustTotal > 0)
        vsp.paragraph(guestsText(w));
    return true;
}

// Only settled bills with the invoice-number setting get this line; the card tails follow after "
// C/N:" only when any invoice had one.
void drawInvoiceNumbersLine(PrintDoc &vsp, const PageBillRun &r)
{
    if (r.work.fvBillTime.isEmpty() || !isY(r.s.fvChkCheckInvNo))
        return;
    QString line = QStringLiteral("發票號碼: ") + r.d.inv.invNos;
    if (!r.d.inv.cardTails.isEmpty())
        line += QStringLiteral(" C/N:") + r.d.inv.cardTails;
    vsp.paragraph(line);
}

// The header row is drawn between two rules in whatever font is current. Bold is turned off after
// it, and the item font is set only after the 100 gap, so the rows below use itemFont.
void drawItemHeader(PrintDoc &vsp, const BillLayout &l, const QString &headerFormat, double itemFont)
{
    drawBillRule(vsp, l);
    vsp.setTableBorder(0);
    vsp.addTable(headerFormat, {}, QStringLiteral("      品名|數量|金額;"));
    vsp.setFontBold(false);
    drawBillRule(vsp, l);
    vsp.setCurrentY(vsp.currentY() + 100);
    vsp.setFontSize(itemFont);
    vsp.setTableBorder(0);
}

namespace {

// The table rows of the walked lines as drawn (markers when asked).
QList<QStringList> walkedBodies(const WalkResult &walk, bool markers)
{
    // A Marker line becomes a merged-table row with empty quantity and amount cells, but only when
    // markers is set. Line kinds other than Marker and Item give no row.
    QList<QStringList> out;
    for (const BillLine &line : walk.lines) {
        if (line.kind == BillLine::Marker && markers)
            out << QStringList{QStringLiteral(" .併單桌:") + line.orderPID + u'.', QString(), QString()};
        else if (line.kind == BillLine::Item)
            out << QStringList{line.text, plainNumber(line.qty), plainNumber(line.amt)};
    }
    return out;
}

QStringList freeBody(const FreeLine &f) { return {f.text, f.qtyText, f.cell}; }

} // namespace

// Measures every row that will use itemFormat, both walked lines and r.free, at the item font
// without bold, since that is how they are drawn. It then replaces r.itemFormat with the fitted
// grid. The returned heading format is adjusted from the unfitted base, so the heading columns
// follow the rows.
QString fitItemGrid(const PrintDoc &vsp, PageBillRun &r, const WalkResult &walk, bool markers,
                    const QString &headerFormat, double itemFont)
{
    QList<QStringList> rows = walkedBodies(walk, markers);
    for (const FreeLine &f : r.free)
        rows << freeBody(f);
    PrintFont font = vsp.font();
    font.size = itemFont;
    font.bold = false;
    const QString base = r.itemFormat;
    r.itemFormat = gridFormat(vsp, font, base, rows, 0);
    return gridHeading(headerFormat, base, r.itemFormat);
}

// Draws with the itemFormat fitted earlier. It then hands the last order id to fvTblName and the
// walk's sums to the totals step.
void drawWalkedItems(PrintDoc &vsp, PageBillRun &r, const WalkResult &walk, bool markers)
{
    for (const QStringList &body : walkedBodies(walk, markers))
        addRow(vsp, r.itemFormat, body);
    r.work.fvTblName = walk.lastOrder;
    r.sums = walk.sums;
}

void drawFreeLines(PrintDoc &vsp, const PageBillRun &r, const QList<FreeLine> &lines)
{
    for (const FreeLine &f : lines)
        addRow(vsp, r.itemFormat, freeBody(f));
}

void drawTotalsRows(PrintDoc &vsp, const QString &fmt, const QList<TotalsRow> &rows, bool dueBorder)
{
    // Every totals row is a table of its own: one grid keeps their amounts in line.
    QList<QStringList> cells;
    for (const TotalsRow &row : rows)
        cells << totalsRowCells(row, amtFmt());
    const QString grid = gridFormat(vsp, vsp.font(), fmt, cells, 0);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // The border of 2 goes only around rows marked ruled, and only when the caller asks for
        // it. It is reset to 0 right after, so the next row is drawn without one.
        const bool ruled = rows[i].ruled && dueBorder;
        if (ruled)
            vsp.setTableBorder(2);
        addRow(vsp, grid, cells[i]);
        if (ruled)
            vsp.setTableBorder(0);
    }
}

void drawChangeAndSign(PrintDoc &vsp, const PageBillRun &r, bool signFont10, int signDrop)
{
    // The change message needs the setting and a settled bill; a missing or empty message prints
    // nothing.
    if (isY(r.s.fvPrintCheckChange) && !r.work.fvBillTime.isEmpty()) {
        const QString msg = r.changeMsg.value_or(QString());
        if (!msg.isEmpty())
            vsp.paragraph(msg);
    }
    vsp.setFontBold(true);
    vsp.setTextAlign(6);
    if (signFont10)
        vsp.setFontSize(10);
    vsp.setCurrentY(vsp.currentY() + signDrop);
    const BillRecord &b = r.d.bill;
    // The signature line needs a customer account and a caption of "(複式)", the page rule's caption
    // for a pay type without a code row, or "(公司招待)".
    if (!b.custNo.isEmpty()
        && (r.work.fvPayCap == QStringLiteral("(複式)") || r.work.fvPayCap == QStringLiteral("(公司招待)")))
        vsp.paragraph(signatureText(b));
}

// Builds the bill number as the head shows it.
QString checkNoText(const QString &checkNo, bool noTime, const QString &seqNoMode, bool noCheckNo,
                    const QString &billTime, const QDateTime &now)
{
    QString t = checkNo;
    // Example: "ABCDEF-1234" has "-" at index 6 and becomes "ABCDEF-C234", with index 7 replaced
    // by C. "ABCDEFGH1234" becomes "ABCDEFGH-C34".
    if (noTime || seqNoMode == QLatin1String("P")) {
        if (checkNo.mid(6, 1) == QLatin1String("-"))
            t = checkNo.left(7) + u'C' + checkNo.mid(8);
        else
            t = checkNo.left(8) + QStringLiteral("-C") + checkNo.right(2);
    }
    // This overrides the result above. Example: a bill time of 13:45 and a number ending in 4 give
    // "13454"; an unsettled bill uses the print time instead.
    if (noCheckNo) {
        const QString hhmm = billTime.isEmpty() ? Format(now, QStringLiteral("hhmm")) : Format(billTime, QStringLiteral("hhmm"));
        t = hhmm + checkNo.right(1);
    }
    return t;
}

// Maps the shop settings onto the page bill's walk. The Miro variant gets no deposit sum and the
// Dulsa variant no coupon sum; the service tag is on unless fvChkNoServType is set.
WalkPolicy pageBillPolicy(const TM88Settings &s, const QString &shortTbl)
{
    WalkPolicy p;
    p.classes.setItem = {QStringLiteral("S1"), QStringLiteral("SN")};
    p.classes.setPart = {QStringLiteral("S2"), QStringLiteral("S3"), QStringLiteral("SX")};
    p.classes.addOn = {QStringLiteral("A1"), QStringLiteral("T1"), QStringLiteral("AN"), QStringLiteral("TN")};
    p.classes.taxFree = {QStringLiteral("NT")};
    p.serviceTag = !isY(s.fvChkNoServType);
    p.shortTblName = shortTbl;
    p.skipMode = s.fvPrintCheckSkip;
    p.noDeductDetail = isY(s.fvChkNoDeductDetail);
    p.summed = isY(gShop.gvSumOrderItems);
    p.depositSum = gShop.gvCustVariant != QLatin1String("Miro");
    p.couponSum = gShop.gvCustVariant != QLatin1String("Dulsa");
    p.printRemark = isY(s.fvChkCheckPrintRemark);
    return p;
}

void drawPageBillHead(PrintDoc &vsp, PageBillRun &r)
{
    const TM88Settings &s = r.s;
    const BillWork &w = r.work;
    const BillRecord &b = r.d.bill;
    const BillLayout &l = r.layout;
    // shortTbl is set first: the heading uses it here, and the walk and totals steps read it later
    // from r.
    r.shortTbl = shortTableName(w.fvTblName);

    QString indent;
    int drop = 0;
    // Logo "Y" draws a square logo and indents the text beside it by five spaces. Logo "L" draws a
    // wide logo and starts the text 850 lower. Any other value draws no logo.
    if (s.fvPrintCheckLogo == QLatin1String("Y")) {
        if (!r.logo.isNull())
            vsp.drawPicture(r.logo, 100, 100, 1050, 1050);
        indent = QStringLiteral("     ");
    } else if (s.fvPrintCheckLogo == QLatin1String("L")) {
        if (!r.logo.isNull())
            vsp.drawPicture(r.logo, 100, 100, 3600, 950);
        drop = 850;
    }
    vsp.setFontName(QStringLiteral("細明體"));
    vsp.setLineSpacing(110);
    vsp.setExtraSpacing(50);
    vsp.setTextAlign(6);
    vsp.setCurrentY(l.top + 100 + drop);
    vsp.setCurrentX(l.left + 200);

    // Heading line.
    const bool noTbl = isY(s.fvPrintCheckNoTblName), cust = isY(s.fvPrintCheckCustName);
    const bool seq = isY(regKP("chkNoSeqNo")), seqY = gShop.gvSeqNoMode == QLatin1String("Y");
    const QString seqTbl = r.shortTbl + QStringLiteral("-C") + w.fvTblName.right(2);
    const QString name = gBase.gsCustName;
    std::optional<QString> heading;
    // No table name and no customer name gives no heading. With chkNoSeqNo the short table name is
    // used. Sequence mode Y uses the short name plus "-C" plus the table's last two characters, so
    // "A12-05" shows as "A12-C05". Otherwise the whole table name is used.
    if (noTbl) {
        if (cust)
            heading = indent + name;
    } else if (cust) {
        heading = indent + name + u':' + (seq ? r.shortTbl : seqY ? seqTbl : w.fvTblName);
    } else {
        heading = seq ? indent + QStringLiteral("桌名:") + r.shortTbl
                      : indent + QStringLiteral("桌次:") + (seqY ? seqTbl : w.fvTblName);
    }
    if (heading) {
        vsp.setFontSize(17);
        vsp.setFontBold(true);
        vsp.text(*heading + kCrLf);
    }
    vsp.setCurrentY(vsp.currentY() + 200);
    // With the square logo the text drops a further 300, and the indent grows to eight spaces for
    // the first invoice-head line.
    if (!indent.isEmpty()) {
        vsp.setCurrentY(vsp.currentY() + 300);
        indent += QStringLiteral("   ");
    }
    vsp.setFontSize(s.fvPrintCheckFontSize - 1);

    // InvHead0 is always printed, even when empty, as the indented line. InvHead1 and InvHead2
    // print only when set, and InvHead3 only when at least one of those two is set. Each is
    // upper-cased.
    if (isY(s.fvPrintCheckInvHead)) {
        QString h[4];
        for (int i = 0; i < 4; ++i) {
            if (const std::optional<QString> v = paramValue(QStringLiteral("InvHead%1").arg(i)))
                h[i] = v->toUpper();
        }
        vsp.text(indent + h[0] + kCrLf);
        if (!h[1].isEmpty())
            vsp.text(h[1] + kCrLf);
        if (!h[2].isEmpty())
            vsp.text(h[2] + kCrLf);
        if (!h[3].isEmpty() && !(h[1].isEmpty() && h[2].isEmpty()))
            vsp.text(h[3] + kCrLf);
    }

    const QString &mode = gShop.gvSeqNoMode;
    // ZEB has its own number lines. Sequence modes Y and C show only the cashier. Every other mode
    // shows the bill number text from checkNoText.
    if (gShop.gvCustVariant == QLatin1String("ZEB"))
        drawZebNumberLines(vsp, r);
    else if (mode == QLatin1String("Y") || mode == QLatin1String("C"))
        vsp.text(QStringLiteral("收款人員: ") + PadRightB(w.fvUserID, 6) + kCrLf);
    else
        drawShortNumberLines(vsp, r,
                             checkNoText(r.checkNo, isY(s.fvPrintCheckNoTime), mode, isY(s.fvPrintCheckNoCheckNo),
                                         w.fvBillTime, r.now));

    const bool hRemark = isY(s.fvChkCheckPrintHRemark);
    // The first order head's remark is read for the header-remark setting or for the ROQ variant.
    // It prints card-masked, and for ROQ without the setting only when it starts with "PO".
    if (hRemark || gShop.gvCustVariant == QLatin1String("ROQ")) {
        const QList<DbRow> heads = readRows(billsql::orderHeads(r.checkNo));
        if (!heads.isEmpty()) {
            const QString remark = billText(heads.first(), "Remark");
            if (hRemark || remark.left(2) == QLatin1String("PO"))
                vsp.text(MaskCardText(remark) + kCrLf);
        }
    }

    if (!b.custNo.isEmpty())
        vsp.text(cardLine(b) + kCrLf);
    // The heading's bold carried through the remark and account lines; it is turned off only here.
    vsp.setFontBold(false);

    // When the member number has no member row, the name, contact and points stay empty, and
    // memberBalance keeps its earlier value for the totals.
    if (!drawGuestsWithoutMember(vsp, w)) {
        const QString guests = guestsText(w);
        const QList<DbRow> members = readRows(billsql::memberHead(w.fvVIPNo));
        QString memberName, contact, points;
        if (!members.isEmpty()) {
            const DbRow &m = members.first();
            memberName = billText(m, "CustName");
            r.memberBalance = billNumber(m, "TBonusAmt");
            contact = billText(m, "Tel1") + u'.' + billText(m, "BillAddr1") + billText(m, "BillAddr2");
            points = plainNumber(billNumber(m, "TPoint"));
        }
        if (isY(s.fvChkPrintVIPName)) {
            QString line = guests + QStringLiteral(" (VIP: ") + w.fvVIPNo + u' ' + memberName + u')';
            // A contact of exactly "." means the phone and both address fields were empty, so no
            // contact line is added.
            if (gBase.gsCustName == QLatin1String("Torvik") && contact != QLatin1String("."))
                line += kCrLf + contact;
            vsp.paragraph(line);
        } else {
            vsp.paragraph(guests + QStringLiteral(" (會員編號:") + w.fvVIPNo + u')');
        }
        // The points line needs a member row and either a positive point rate or the print-point
        // setting.
        if ((Val(gShop.gvPointRate) > 0 || isY(s.fvInvPrintPoint)) && !members.isEmpty())
            vsp.paragraph(QStringLiteral("累積點數: ") + points);
    }
    drawInvoiceNumbersLine(vsp, r);
}

void drawPageBillItems(PrintDoc &vsp, PageBillRun &r)
{
    const TM88Settings &s = r.s;
    BillLayout &l = r.layout;
    if (wide())
        l.lineWidth = 3800;
    r.itemFormat = wide() ? QStringLiteral("2150|^650|>1050") : QStringLiteral("2120|^650|>910");

    // The walk starts from the bill's fvTblName, and drawWalkedItems later replaces that with the
    // walk's last order.
    const WalkResult walk = walkItems(r.d.items, pageBillPolicy(s, r.shortTbl), dbWalkLookups(r.checkNo, LookupForm::Page),
                                      r.work.fvTblName);
    // The complimentary lines share the items' grid: they are read before the first row is drawn.
    const bool remarkCell = isY(regKP("chkCheckFreeRemark")) || gShop.gvCustVariant.left(2) == QLatin1String("VX");
    // The free lines are read only for summed items when the skip mode is not "F"; otherwise
    // r.free is left untouched.
    if (isY(gShop.gvSumOrderItems) && r.s.fvPrintCheckSkip != QLatin1String("F"))
        r.free = freeLines(readRows(billsql::freeItems(r.checkNo, remarkCell)), {remarkCell, isY(r.s.fvPrintCheckNoFreeAmt)});
    const QString heading = fitItemGrid(vsp, r, walk, true, QStringLiteral("<2150|^650|>880"), s.fvPrintCheckFontSize);
    drawItemHeader(vsp, l, heading, s.fvPrintCheckFontSize);
    drawWalkedItems(vsp, r, walk, true);

    drawBillRule(vsp, l);
    // The item count comes from the walk's sums, which drawWalkedItems has just copied into r.
    if (GetSetting(QStringLiteral("QV3"), QStringLiteral("WS"), QStringLiteral("chkCountItem")) == QLatin1String("Y"))
        vsp.paragraph(QStringLiteral("<共計:") + plainNumber(r.sums.itemCount) + QStringLiteral("份>"));
}

// Draws with the itemFormat fitted in drawPageBillItems, so it has to run after that step.
void drawPageBillFree(PrintDoc &vsp, PageBillRun &r) { drawFreeLines(vsp, r, r.free); }

void drawPageBillTotals(PrintDoc &vsp, PageBillRun &r)
{
    const TM88Settings &s = r.s;
    const BillRecord &b = r.d.bill;
    const BillLayout &l = r.layout;
    vsp.setCurrentY(vsp.currentY() + 100);
    vsp.setFontSize(14);
    vsp.setFontBold(true);
    vsp.setTableBorder(0);
    vsp.setTextAlign(6);
    const QString fmt = wide() ? QStringLiteral(">1800|>2000;") : QStringLiteral(">1800|>1700;");

    PageTotalsInput in = pageTotalsInput(b, r.sums, r.memberBalance, r.shortTbl, s.fvTaxCap,
                                         isY(regKP("chkNoDiscountNote")), isY(regKP("chkPrintSalesTotal")));
    // The deposit sum comes from the walked items, not from what pageTotalsInput computed from the
    // bill row.
    in.depositSum = r.sums.deposit;
    drawTotalsRows(vsp, fmt, pageTotalsRows(in), true);

    // Each small line is drawn at size 11, 50 in from the left edge and 50 below the previous
    // line.
    const auto smallLine = [&](const QString &text) {
        vsp.setFontSize(11);
        vsp.setCurrentX(l.left + 50);
        vsp.setCurrentY(vsp.currentY() + 50);
        vsp.paragraph(text);
    };
    if (isY(s.fvPrintCheckNTAmt))
        smallLine(taxFreeLine(r.sums.taxFree, b.checkAmt));
    // getMainPayType fills the four payment captions that paymentLine sets beside cashAmt and
    // payAmt.
    if (paymentLineDue(b.payType, b.cashAmt)) {
        QString caps[4];
        getMainPayType(caps[0], caps[1], caps[2], &caps[3]);
        smallLine(paymentLine(b.cashAmt, b.payAmt, caps));
    }
    // The page bill signs at size 10, 250 below the last totals line.
    drawChangeAndSign(vsp, r, true, 250);
}

void drawPageBillFooter(PrintDoc &vsp, PageBillRun &r)
{
    const TM88Settings &s = r.s;
    const BillLayout &l = r.layout;
    vsp.setFontSize(11);
    // Only the first slip remark gets the 100 gap above it; remarks 2 to 4 follow directly, and
    // each is skipped when empty.
    if (!s.fvSlipRemark1.isEmpty()) {
        vsp.setCurrentY(vsp.currentY() + 100);
        vsp.paragraph(u' ' + s.fvSlipRemark1);
    }
    for (const QString *rem : {&s.fvSlipRemark2, &s.fvSlipRemark3, &s.fvSlipRemark4})
        if (!rem->isEmpty())
            vsp.paragraph(u' ' + *rem);
    vsp.setCurrentY(vsp.currentY() + 100);
    vsp.setFontSize(10);

    drawPageBillTail(vsp, PageTailOptions {}, s, l.left, r.work, r.d, r.checkNo);
}

// Draws the closing blocks shared by the bill forms; the options decide which blocks and which
// variants of them appear.
void drawPageBillTail(PrintDoc &vsp, const PageTailOptions &o, const TM88Settings &s, int left, const BillWork &w,
                      const BillData &d, const QString &checkNo)
{
    const QString &vip = w.fvVIPNo;
    QString seated;
    // The seat time comes from the earliest order head, by the query's ordering. Without it the
    // tail line just starts with a blank.
    if (o.seatTime && isY(s.fvPrintCheckEnterTime)) {
        const QList<DbRow> heads = readRows(billsql::orderHeadsByTime(checkNo));
        if (!heads.isEmpty())
            seated = QStringLiteral("<入座時間:") + Format(billText(heads.first(), "FileDate"), QStringLiteral("hh:mm"))
                     + u'>';
    }
    vsp.setCurrentX(left + 50);
    vsp.setFontBold(false);
    vsp.setFontSize(10);
    vsp.paragraph(seated + u' ' + gShop.gsTailText);

    const auto block = [&] {
        vsp.setCurrentY(vsp.currentY() + 100);
        vsp.setFontBold(false);
        vsp.setFontSize(11);
    };
    // The card block needs a card system. The hide setting suppresses it only when the caller
    // passes hideCardOption.
    if (!gShop.gsVCardSystem.isEmpty() && !(o.hideCardOption && isY(gShop.gvHideVCardLog))) {
        block();
        QString kind, remark, item;
        double pre = 0, cur = 0;
        // With no transaction log for this member and bill, only the member number is shown, plus
        // the table when tableOnNoTxn is set.
        if (!GetTxnLog_VCard(vip, checkNo, kind, pre, cur, remark, item)) {
            vsp.paragraph(QStringLiteral("VIP: ") + vip + (o.tableOnNoTxn ? u'/' + w.fvTblName : QString()));
        } else {
            static const QStringList amounts = {QStringLiteral("抵扣"), QStringLiteral("加值"),
                                                QStringLiteral("抵扣沖正"), QStringLiteral("加值沖正")};
            static const QStringList points = {QStringLiteral("加點"), QStringLiteral("扣點"),
                                               QStringLiteral("加點沖正"), QStringLiteral("扣點沖正")};
            const bool withItem = o.remarkItems && !item.trimmed().isEmpty();
            vsp.paragraph(QStringLiteral(" 會員卡號: ") + vip);
            // Balance kinds print the current balance, then the previous one, then the item. Point
            // kinds print the item first, then the points. Any other kind prints only its remark.
            if (amounts.contains(kind)) {
                vsp.paragraph(QStringLiteral(" 本期餘額: ") + plainNumber(cur));
                vsp.paragraph(QStringLiteral(" 上期餘額: ") + plainNumber(pre));
                if (withItem)
                    vsp.paragraph(item);
            } else if (points.contains(kind)) {
                if (withItem)
                    vsp.paragraph(item);
                vsp.paragraph(QStringLiteral(" 本期點數: ") + plainNumber(cur));
                vsp.paragraph(QStringLiteral(" 上期點數: ") + plainNumber(pre));
            } else {
                vsp.paragraph(QStringLiteral(" 交易備註: ") + remark);
            }
        }
    }
    // The member block needs card type R, a member number and a member row. pointsAsNumber chooses
    // between a formatted number and the field as stored.
    if (o.memberBlock && gShop.gvVCardType == QLatin1String("R") && !vip.isEmpty()) {
        const QList<DbRow> members = readRows(billsql::memberRow(vip));
        if (!members.isEmpty()) {
            const DbRow &m = members.first();
            block();
            vsp.paragraph(QStringLiteral(" 會員名稱: ") + billText(m, "CustName"));
            vsp.paragraph(QStringLiteral(" 累積消費: ")
                          + (o.pointsAsNumber ? plainNumber(billNumber(m, "TPoint")) : billText(m, "TPoint")));
            vsp.paragraph(QStringLiteral(" (未含本次結帳金額)"));
            vsp.paragraph(QStringLiteral(" 有效期限: ") + billText(m, "GoodThru"));
        }
    }
    // Only for the GUX variant, and only when the voucher count is not zero.
    if (o.vouchers && gShop.gvCustVariant == QLatin1String("GUX")) {
        const QList<DbRow> count = readRows(billsql::voucherCount(checkNo));
        const double n = count.isEmpty() ? 0 : billNumber(count.first(), "Qty");
        if (n != 0) {
            block();
            vsp.paragraph(QStringLiteral(" 贈百元券: ") + plainNumber(n) + QStringLiteral("張"));
            QString list;
            // Each number is prefixed with "/", so "A1" and "A2" give "/A1/A2".
            for (const DbRow &t : readRows(billsql::voucherNumbers(d.bill.checkDate, checkNo)))
                list += u'/' + billText(t, "TKNo");
            vsp.paragraph(QStringLiteral(" 券號: ") + list);
        }
    }
}

// Draws the page bill's head from the work variables alone, reading no rows. The bill number is
// shown as stored, and the item heading uses a fixed format rather than a fitted one.
void drawPageBillPageHead(PrintDoc &vsp, const TM88Settings &s, const BillLayout &l, const BillWork &w,
                          const QDateTime &now)
{
    const QString shortTbl = shortTableName(w.fvTblName);
    vsp.setLineSpacing(110);
    vsp.setExtraSpacing(50);
    vsp.setTextAlign(6);
    vsp.setCurrentY(l.top + 100);
    vsp.setCurrentX(l.left + 200);
    vsp.setFontSize(17);
    vsp.setFontBold(true);
    vsp.text((isY(regKP("chkNoSeqNo")) ? QStringLiteral("桌名:") + shortTbl : QStringLiteral("桌次:") + w.fvTblName)
             + kCrLf);
    vsp.setFontSize(12);
    vsp.setCurrentY(vsp.currentY() + 50);
    const QString hm = Format(now, QStringLiteral("HH:mm"));
    // fvHideTimeMark leaves only the cashier line, whether the bill is settled or not.
    if (isY(s.fvHideTimeMark)) {
        vsp.text(QStringLiteral("收款人員: ") + PadRightB(w.fvUserID, 6) + kCrLf);
    } else if (w.fvBillTime.isEmpty()) {
        vsp.text(QStringLiteral("帳單號:") + w.fvCheckNo + kCrLf);
        vsp.text(QStringLiteral("印單時間:") + hm + QStringLiteral("   ") + QStringLiteral("人員:")
                 + PadRightB(w.fvServID, 6) + kCrLf);
    } else {
        vsp.text(QStringLiteral("帳單號:") + w.fvCheckNo + u' ' + w.fvPayCap + kCrLf);
        vsp.text(QStringLiteral("印單時間:") + hm + QStringLiteral("   ") + QStringLiteral("收款:")
                 + PadRightB(w.fvUserID, 6) + kCrLf);
    }
    vsp.setFontBold(false);
    QString guests = QStringLiteral("客數:") + plainNumber(w.fvCustTotal);
    if (!w.fvVIPNo.isEmpty())
        guests += QStringLiteral(" (會員編號:") + w.fvVIPNo + u')';
    vsp.text(guests + kCrLf);
    drawBillRule(vsp, l);
    vsp.addTable(QStringLiteral("<2150|^650|>880"), {}, QStringLiteral("      品名|數量|金額;"));
    vsp.setFontBold(false);
    drawBillRule(vsp, l);
    vsp.setCurrentY(vsp.currentY() + 100);
}

// --- classic bill -----------------------------------------------------------------------------

namespace {

// Centred text and tables stand between the column edges, which follow the
// paper: while one is drawn the classic bill's frame is the column, so it is
// centred in the frame on any paper.
class FrameColumn {
public:
    // Saves the current margins, then sets a column 3800 wide starting at l.left. The destructor
    // restores the saved margins when the scope ends, and copying is deleted so they are restored
    // only once.
    FrameColumn(PrintDoc &vsp, const BillLayout &l) : m_vsp(vsp), m_left(vsp.marginLeft()), m_right(vsp.marginRight())
    {
        vsp.setMarginLeft(l.left);
        vsp.setMarginRight(vsp.pageWidth() - l.left - 3800);
    }
    ~FrameColumn()
    {
        m_vsp.setMarginLeft(m_left);
        m_vsp.setMarginRight(m_right);
    }
    FrameColumn(const FrameColumn &) = delete;
    FrameColumn &operator=(const FrameColumn &) = delete;

private:
    PrintDoc &m_vsp;
    int m_left, m_right;
};

// The closing text stands this far below the frame's foot.
constexpr int kClassicTailGap = 50;

// The foot of the classic bill's frame: its fixed place, or as high as a
// shorter paper needs for the closing text below it to end on the paper.
int classicFrameBottom(const PrintDoc &vsp, const BillLayout &l)
{
    // Reserves the gap plus 1.2 lines of size-10 text. Example: a height of 250 gives 50 + 300 =
    // 350. The frame ends at l.top + l.tailY when the paper allows that plus 350, and otherwise
    // higher.
    PrintFont f = vsp.font();
    f.size = 10;
    f.bold = false;
    const int tail = kClassicTailGap + vsp.metrics().measure(f).height * 120 / 100;
    return vsp.bottomOnPaper(l.top + l.tailY + tail) - tail;
}

} // namespace

void drawClassicHead(PrintDoc &vsp, const BillLayout &l, const BillWork &w, const QDateTime &now,
                     const QString &rowFormat)
{
    // A company name too long for one line wraps in the frame, and the head
    // below it moves down by the lines it added, so nothing is drawn over it.
    int drop = 0;
    const auto at = [&](double size, int dy, int dx) {
        vsp.setFontSize(size);
        vsp.setCurrentY(l.top + drop + dy);
        vsp.setCurrentX(l.left + dx);
    };
    vsp.setLineSpacing(100);
    vsp.setExtraSpacing(0);
    // The frame runs from the top to the same foot that drawClassicTail and drawClassicBody use.
    vsp.drawBox(l.left, l.top, l.left + 3800, classicFrameBottom(vsp, l));
    vsp.setTextAlign(1);
    vsp.setFontSize(14);
    vsp.setCurrentY(l.top + 150);
    {
        // The company name is centred (align 1) inside the frame column; the margins come back
        // when this block ends.
        const FrameColumn frame(vsp, l);
        vsp.text(gBase.gsCustName);
    }
    drop = qMax(0, vsp.currentY() - (l.top + 150));
    vsp.setTextAlign(6);
    at(10, 580, 100);
    vsp.text(QStringLiteral("時間:"));
    at(10, 580, 600);
    vsp.text(Format(now, QStringLiteral("YYYY-MM-DD HH:mm")));
    at(10, 580, 2700);
    // Only the first five characters of the server or cashier id are shown.
    vsp.text(w.fvBillTime.isEmpty() ? QStringLiteral("人員:") + w.fvServID.left(5)
                                    : QStringLiteral("收款:") + w.fvUserID.left(5));
    // The line end closes the time line, so the rule is drawn under it.
    vsp.text(kCrLf);
    vsp.drawLine(l.left, vsp.currentY(), l.left + 3800, vsp.currentY());
    at(10, 900, 100);
    const QString billNo = w.fvBillTime.isEmpty() ? QStringLiteral("帳單號:") + w.fvCheckNo
                                                  : QStringLiteral("帳單號:") + w.fvCheckNo + u' ' + w.fvPayCap;
    vsp.text(billNo);
    // A long payment caption would run over the page number: then the number
    // follows the line's end after a blank instead.
    const FontMeasure &m = vsp.metrics().measure(vsp.font());
    const int billNoEnd = l.left + 100 + qCeil(m.width(billNo) + m.width(u" "));
    at(10, 900, qMax(2700, billNoEnd - l.left));
    vsp.text(QStringLiteral("頁次:") + QString::number(vsp.currentPage()));
    vsp.setFontBold(true);
    at(11, 1200, 100);
    vsp.text(QStringLiteral("桌次:") + w.fvTblName);
    vsp.setFontBold(false);
    at(10, 1200, 2700);
    // A zero guest count shows just the label.
    vsp.text(w.fvCustTotal == 0 ? QStringLiteral("客數:") : QStringLiteral("客數:") + plainNumber(w.fvCustTotal));
    vsp.setTableBorder(6);
    vsp.setCurrentY(l.top + drop + 1500);
    vsp.setFontBold(false);
    vsp.setLineSpacing(120);
    vsp.setExtraSpacing(70);
    // The headings sit on the item rows: they take the rows' columns.
    vsp.addTable(headingOn(QStringLiteral("<2300|^600|>900 "), rowFormat.isEmpty() ? kClassicRowFormat : rowFormat),
                 {}, QStringLiteral("      品    名|數量|金 額 ;"));
    vsp.setFontBold(false);
}

void drawClassicTail(PrintDoc &vsp, const BillLayout &l)
{
    vsp.setFontBold(false);
    vsp.setTextAlign(0);
    vsp.setFontSize(10);
    // Starts the closing text at the frame's foot plus the same gap classicFrameBottom reserved
    // for it.
    vsp.setCurrentY(classicFrameBottom(vsp, l) + kClassicTailGap);
    vsp.setCurrentX(l.left + 50);
    vsp.text(gShop.gsTailText);
}

// The classic bill's walk has fewer set classes, no mark, no service tag, remark-based deduct rows
// and no deposit or coupon sums.
WalkPolicy classicBillPolicy(const TM88Settings &s)
{
    WalkPolicy p;
    p.classes.setPart = {QStringLiteral("S2"), QStringLiteral("SX")};
    p.classes.addOn = {QStringLiteral("A1"), QStringLiteral("T1"), QStringLiteral("AN"), QStringLiteral("TN")};
    p.clearCaptionAfterParen = false;
    p.serviceTag = false;
    p.mark.clear();
    p.zeroQty = WalkPolicy::ZeroQty::InSkipY;
    p.skip = WalkPolicy::Skip::ZeroAmountParts;
    p.skipMode = s.fvPrintCheckSkip;
    p.deduct = WalkPolicy::Deduct::RemarkRows;
    p.summed = isY(gShop.gvSumOrderItems);
    p.depositSum = false;
    p.couponSum = false;
    p.remarkCut = 0;
    p.marketPrice = false;
    return p;
}

namespace {

QStringList classicItemBody(const BillLine &line)
{
    if (line.kind == BillLine::Marker)
        return {QStringLiteral(" .併單桌:") + line.orderPID + u'.', QString(), QString()};
    // Unlike the page bill, the amount is formatted with amtFmt.
    return {line.text, plainNumber(line.qty), Format(line.amt, amtFmt())};
}

// The name gets "-" and the price caption when there is one; the amount cell always holds "招待".
QStringList classicFreeBody(const DbRow &r)
{
    const QString cap = billText(r, "PriceCap");
    return {billText(r, "ItemName") + (cap.isEmpty() ? QString() : u'-' + cap), plainNumber(billNumber(r, "Qty")),
            QStringLiteral("招待")};
}

} // namespace

// Walks and fits the rows before anything is drawn, so drawClassicHead can take the returned
// rowFormat.
ClassicItems readClassicItems(const PrintDoc &vsp, const TM88Settings &s, const BillWork &work, const BillData &d,
                              const QString &checkNo)
{
    ClassicItems out;
    out.walk = walkItems(d.items, classicBillPolicy(s), dbWalkLookups(checkNo, LookupForm::Classic), work.fvTblName);
    // Complimentary rows are read only when items are summed, and rows with a zero quantity are
    // dropped.
    if (isY(gShop.gvSumOrderItems))
        for (const DbRow &r : readRows(billsql::freeItemsClassic(checkNo)))
            if (billNumber(r, "Qty") != 0)
                out.free << r;
    QList<QStringList> rows;
    for (const BillLine &line : out.walk.lines)
        if (line.kind == BillLine::Marker || line.kind == BillLine::Item)
            rows << classicItemBody(line);
    for (const DbRow &r : out.free)
        rows << classicFreeBody(r);
    PrintFont font = vsp.font();
    // Fitted at size 11 without bold, as rowSettings draws them.
    font.size = 11;
    font.bold = false;
    out.rowFormat = gridFormat(vsp, font, kClassicRowFormat, rows, 0);
    return out;
}

void drawClassicBody(PrintDoc &vsp, const BillLayout &l, BillWork &work, const BillData &d, const ClassicItems &items,
                     const ClassicPages &pages)
{
    const QString &fmt = items.rowFormat;
    const auto newPage = [&] { vsp.newPage(); };
    // Every page the rows reach, the bill's own or one a long row goes on to,
    // gets the bill's head and tail (the last page's as the document ends);
    // the rows stay inside the frame.
    const int frameBottom = classicFrameBottom(vsp, l);
    // The tail callback ignores the PageBreak it is given and always calls pages.tail.
    vsp.setPageFrame({pages.head, [tail = pages.tail](PageBreak) { tail(); }, frameBottom});
    const auto rowSettings = [&] {
        vsp.setTableBorder(0);
        vsp.setTextAlign(6);
        vsp.setFontSize(11);
        vsp.setFontBold(false);
    };
    // A row starts a new page past the form's line; one that would reach below
    // the frame goes on the next page, or, taller than a page, goes on over it.
    const auto pageCheck = [&] {
        rowSettings();
        // 7400 is the form's line for starting a new page.
        if (vsp.currentY() > 7400)
            newPage();
    };
    vsp.setFontSize(11);
    vsp.setTableBorder(0);
    const bool summed = isY(gShop.gvSumOrderItems);
    for (const BillLine &line : items.walk.lines) {
        if (line.kind == BillLine::Marker) {
            // A marker switches the work variables to its order's table and guest count before its
            // own page check runs.
            work.fvTblName = line.orderPID;
            work.fvCustTotal = line.custTotal;
        }
        // A table's marker row keeps inside the frame too.
        const bool drawn = line.kind == BillLine::Marker || line.kind == BillLine::Item;
        const QStringList body = drawn ? classicItemBody(line) : QStringList();
        // Lines that draw nothing still run the page check, so they can start a page.
        pageCheck();
        rowSettings();
        if (drawn)
            addRow(vsp, fmt, body);
    }
    // Rules off the item rows from the complimentary rows below.
    vsp.drawLine(l.left, vsp.currentY(), l.left + 3800, vsp.currentY());
    for (const DbRow &r : items.free) {
        const QStringList body = classicFreeBody(r);
        pageCheck();
        rowSettings();
        addRow(vsp, fmt, body);
    }
    ClassicTotalsInput in;
    in.summed = summed;
    in.deductSum = items.walk.sums.deduct;
    in.orderAmt = d.bill.orderAmt;
    in.service = d.bill.service;
    in.discount = d.bill.discount;
    in.tax = d.bill.tax;
    in.checkAmt = d.bill.checkAmt;
    in.deductAmt = d.bill.deductAmt;
    in.deductCap = gShop.gvDeductCap;
    const QList<TotalsRow> rows = classicTotalsRows(in);
    // Six rows fit above the closing text; a seventh starts the block one row
    // higher (a row at size 10 is 290 to 303 high), so nothing covers that text.
    const int top = 6280 - qMax(0, int(rows.size()) - 6) * 320;
    // When the items already run past that start, the totals go on a new page.
    if (vsp.currentY() > top)
        newPage();
    vsp.setCurrentY(top);
    const auto totalsSettings = [&] {
        vsp.setFontSize(10);
        vsp.setFontBold(true);
        vsp.setTableBorder(4);
        vsp.setTextAlign(1);
    };
    totalsSettings();
    // The totals are centred in the frame column until the function returns.
    const FrameColumn frame(vsp, l);
    // Wide enough for a seven-digit amount with its sign and unit, which
    // would otherwise wrap and push the last row into the closing text;
    // longer amounts take their room from the captions, all rows alike.
    QList<QStringList> cells;
    for (const TotalsRow &row : rows)
        cells << totalsRowCells(row, amtFmt());
    const QString totals = gridFormat(vsp, vsp.font(), QStringLiteral(">1200|>1500;"), cells, 0, 600);
    for (const QStringList &body : cells) {
        // A row that would reach below the frame (long amounts wrap their captions)
        // goes on the next page, as the item rows do.
        if (!rowFitsAbove(vsp, totals, body, frameBottom)) {
            newPage();
            totalsSettings();
        }
        addRow(vsp, totals, body);
    }
}

} // namespace qv
