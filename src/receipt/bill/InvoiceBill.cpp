/*
 * Prints the page invoice bills through a PrintDoc in three variants that differ only in their
 * InvoiceBillVariant values. drawInvoiceBill runs head, items, totals and tail in that order over
 * one PageBillRun. drawHead fills r.shortTbl and may set r.memberBalance, and drawItems and
 * drawTotals read both later; each step draws from where the last one left the page position. Each
 * variant is built once, on the first call to its accessor. invoiceBillProfile and
 * invoiceBillPolicy derive the loading and item-walk rules from the settings, and
 * invoiceCheckNoText and amountBarcodeData shape the bill number and the amount barcode.
 */
#include "InvoiceBill.h"

#include "receipt/ReceiptKit.h"

#include "BillSql.h"
#include "BillTotals.h"

#include "core/AppError.h"
#include "core/Formats.h"
#include "core/Globals.h"
#include "core/basADODB.h"
#include "core/basBaseText.h"
#include "core/fdQV3.h"
#include "platform/PrintDoc.h"
#include "platform/UserSettings.h"
#include "receipt/TM88Settings.h"

namespace qv {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// This reads gShop on every call, so a change of variant applies at the next test.
bool is7J40() { return gShop.gvCustVariant == QLatin1String("7J40"); }

// INV keeps every default of InvoiceBillVariant except the name.
InvoiceBillVariant makeINV()
{
    InvoiceBillVariant v;
    v.name = QStringLiteral("PrintCheckS1INV");
    return v;
}

// INV_S sets the short number block, a guests-and-member line with points, the rule-B walk with
// hidden deduction rows and merged rows, and all four tail options over the defaults.
InvoiceBillVariant makeINV_S()
{
    InvoiceBillVariant v;
    v.name = QStringLiteral("PrintCheckS1INV_S");
    v.keepsCheckAmt = false;
    v.lineSpacing = 100;
    v.extraSpacing = 10;
    v.headFont = 10;
    v.headFontFirst = true;
    // The wide logo spans (100,100) to (3600,950). When it is used, drawHead moves the text start
    // 850 down.
    v.wideLogo = QRect(QPoint(100, 100), QPoint(3600, 950));
    v.startAtTop = true;
    v.nameLine = false;
    v.invHead = InvoiceBillVariant::InvHead::BySetting;
    v.billNoDrop = 0;
    v.numberBlock = InvoiceBillVariant::NumberBlock::Short;
    v.numberSize = 10;
    v.numberSpecialCases = false;
    v.trimCheckNo = false;
    v.member = InvoiceBillVariant::Member::GuestsAndMember;
    v.memberPoints = true;
    v.wideLine7J40 = false;
    v.itemHeaderFont = 10;
    v.itemFont = 9;
    v.wideItems7J40 = false;
    v.mergedRows = true;
    v.ruleB = true;
    v.hideDeductRows = true;
    v.countUnit = QStringLiteral("份>");
    v.freeItems = false;
    v.freeNoValueStore = false;
    v.totalsFont = 10;
    v.cashPositive = false;
    v.signDrop = 100;
    v.signFont10 = false;
    v.remarksAtPrintTime = false;
    v.remarkFont11 = false;
    v.tail.tableOnNoTxn = true;
    v.tail.remarkItems = true;
    v.tail.memberBlock = true;
    v.tail.hideCardOption = false;
    return v;
}

// NF has no preview and no extra spacing. It uses a square logo without indent, no invoice
// heading, the KORU heading, an item count that always prints, and the amount barcode.
InvoiceBillVariant makeNF()
{
    InvoiceBillVariant v;
    v.name = QStringLiteral("PrintCheckS1_NF");
    v.preview = false;
    v.lineSpacing = 0;
    v.extraSpacing = 0;
    v.squareLogo = QRect(QPoint(300, 100), QPoint(1250, 1050));
    v.squareIndent = false;
    v.wideLogo = QRect(QPoint(100, 100), QPoint(3300, 700));
    v.startAtTop = true;
    v.startDx = 200;
    v.nameLine = false;
    v.invHead = InvoiceBillVariant::InvHead::None;
    v.billNoDrop = 0;
    v.numberSize = 14;
    v.numberSpecialCases = false;
    v.member = InvoiceBillVariant::Member::VipWhenNamed;
    v.wideLine7J40 = false;
    v.koruHeading = true;
    v.itemHeaderFont = 11;
    v.headerFormat = QStringLiteral("<2250|^600|>800");
    v.itemFont = 12;
    v.wideItems7J40 = false;
    v.countAlways = true;
    v.freeNoValueStore = false;
    v.totalsFont = 13;
    // The amount column holds a seven-digit amount with its sign and unit at
    // 13 points; the caption column gives up the room.
    v.totalsFormat = QStringLiteral(">1900|>1700;");
    v.salesTotal = false;
    v.dueBorder = false;
    v.barcode = true;
    v.tail.seatTime = false;
    v.tail.hideCardOption = false;
    return v;
}

// A null logo draws nothing, but drawHead still adds its drop for the chosen logo kind.
void picture(PrintDoc &vsp, const QImage &logo, const QRect &area)
{
    if (!logo.isNull())
        vsp.drawPicture(logo, area.left(), area.top(), area.right(), area.bottom());
}

void drawHead(PrintDoc &vsp, const InvoiceBillVariant &v, PageBillRun &r)
{
    const TM88Settings &s = r.s;
    const BillWork &w = r.work;
    const BillRecord &b = r.d.bill;
    BillLayout &l = r.layout;
    // shortTbl is stored on the run for the walk policy and the totals, so drawItems and
    // drawTotals rely on drawHead having run first.
    r.shortTbl = shortTableName(w.fvTblName);

    if (v.lineSpacing > 0)
        vsp.setLineSpacing(v.lineSpacing);
    if (v.extraSpacing > 0)
        vsp.setExtraSpacing(v.extraSpacing);
    vsp.setTextAlign(6);
    if (v.headFontFirst)
        vsp.setFontSize(v.headFont);

    QString indent;
    int drop = 0, squareDrop = 0;
    // Logo "Y" draws the square picture and either indents the text or moves it down 300. Logo "L"
    // uses the wide picture only if the variant has one, and moves the text down 850. Example: NF
    // with "Y" starts its text at top + 100 + 300 = top + 400 and left + 200.
    const bool square = s.fvPrintCheckLogo == QLatin1String("Y");
    if (square) {
        picture(vsp, r.logo, v.squareLogo);
        if (v.squareIndent)
            indent = QStringLiteral("     ");
        else
            squareDrop = 300;
    } else if (s.fvPrintCheckLogo == QLatin1String("L") && !v.wideLogo.isEmpty()) {
        picture(vsp, r.logo, v.wideLogo);
        drop = 850;
    }
    vsp.setTextAlign(6);
    if (v.startAtTop) {
        vsp.setCurrentY(l.top + 100 + drop + squareDrop);
        vsp.setCurrentX(l.left + v.startDx);
    }
    if (v.koruHeading && gShop.gvCustVariant == QLatin1String("KORU")) {
        vsp.setFontName(QStringLiteral("Arial"));
        vsp.setFontSize(18);
        vsp.setFontBold(true);
        vsp.text(QStringLiteral("    Korumaru") + kCrLf);
        vsp.setFontName(QStringLiteral("新細明體"));
    }

    const bool seqNo = isY(regKP("chkNoSeqNo")); // read as the head runs
    // With the table name hidden, only the customer name can print, with no table. Otherwise the
    // customer name is joined to the table by ":" with 200 added below, or the table gets its own
    // caption. chkNoSeqNo switches to the short table name.
    if (v.nameLine) {
        const QString tbl = seqNo ? r.shortTbl : w.fvTblName;
        vsp.setFontSize(17);
        vsp.setFontBold(true);
        if (isY(s.fvPrintCheckNoTblName)) {
            if (isY(s.fvPrintCheckCustName))
                vsp.text(indent + gBase.gsCustName + kCrLf);
        } else if (isY(s.fvPrintCheckCustName)) {
            vsp.text(indent + gBase.gsCustName + u':' + tbl + kCrLf);
            vsp.setCurrentY(vsp.currentY() + 200);
        } else {
            vsp.text(indent + QStringLiteral("桌名:") + tbl + kCrLf);
        }
    }
    // A square-indented heading gets 300 more space below it and a longer indent for the first
    // invoice heading line.
    if (!indent.isEmpty()) {
        vsp.setCurrentY(vsp.currentY() + 300);
        indent += QStringLiteral("   ");
    }
    vsp.setFontBold(false);
    vsp.setFontSize(v.headFont);

    // Always prints the four InvHead params as stored, while BySetting needs the setting and
    // upper-cases them. Params 1 to 3 print only when non-empty, param 3 is dropped when 1 and 2
    // are both empty, and param 0 always prints, even when blank.
    if (v.invHead == InvoiceBillVariant::InvHead::Always
        || (v.invHead == InvoiceBillVariant::InvHead::BySetting && isY(s.fvPrintCheckInvHead))) {
        const bool upper = v.invHead == InvoiceBillVariant::InvHead::BySetting;
        QString h[4];
        for (int i = 0; i < 4; ++i) {
            if (const std::optional<QString> value = paramValue(QStringLiteral("InvHead%1").arg(i)))
                h[i] = upper ? value->toUpper() : *value;
        }
        if (h[1].isEmpty() && h[2].isEmpty())
            h[3].clear();
        vsp.text(indent + h[0] + kCrLf);
        for (int i = 1; i < 4; ++i)
            if (!h[i].isEmpty())
                vsp.text(h[i] + kCrLf);
    }
    vsp.setCurrentY(vsp.currentY() + v.billNoDrop);

    // The first matching case wins: the short block, the ZEB block, the cashier-only line under a
    // hidden time mark, then unsettled bills (no bill time) showing the server, and finally
    // settled bills with pay caption, reprint flag and cashier.
    const bool settled = !w.fvBillTime.isEmpty();
    const bool noTime = isY(s.fvPrintCheckNoTime);
    const QString noText = invoiceCheckNoText(r.checkNo, v.trimCheckNo, isY(gShop.gvPrintTimeMark),
                                              isY(s.fvPrintCheckNoCheckNo), w.fvBillTime, r.now);
    const QString hm = Format(r.now, QStringLiteral("HH:mm"));
    if (v.numberBlock == InvoiceBillVariant::NumberBlock::Short) {
        vsp.setFontSize(v.numberSize);
        drawShortNumberLines(vsp, r, noText);
    } else if (v.numberSpecialCases && gShop.gvCustVariant == QLatin1String("ZEB")) {
        drawZebNumberLines(vsp, r);
    } else if (v.numberSpecialCases && isY(s.fvHideTimeMark)) {
        vsp.text(QStringLiteral("收款人員: ") + PadRightB(w.fvUserID, 6) + kCrLf);
    } else if (!settled) {
        vsp.setFontSize(v.numberSize);
        vsp.text(QStringLiteral("單號:") + noText + kCrLf);
        vsp.setFontSize(12);
        if (!noTime)
            vsp.text(QStringLiteral("印單:") + hm + QStringLiteral("   "));
        vsp.text(QStringLiteral("人員:") + PadRightB(w.fvServID, 6) + kCrLf);
    } else {
        vsp.setFontSize(v.numberSize);
        vsp.text(QStringLiteral("單號:") + noText + u' ' + w.fvPayCap + kCrLf);
        vsp.setFontSize(12);
        if (!noTime) {
            vsp.text(QStringLiteral("印單: ") + gBase.gsToday + u' ' + hm + u' ' + r.rePrintFlag + kCrLf);
            vsp.text(QStringLiteral("收款: ") + w.fvUserID + kCrLf);
        } else {
            vsp.text(QStringLiteral("收款: ") + w.fvUserID + u' ' + r.rePrintFlag + kCrLf);
        }
    }

    if (!b.custNo.isEmpty())
        vsp.text(cardLine(b) + kCrLf);
    vsp.setFontBold(false);
    if (v.member == InvoiceBillVariant::Member::VipWhenNamed)
        vsp.setFontSize(11);

    // When drawGuestsWithoutMember returns false, the member row supplies the balance for the
    // totals. The points line also needs a positive point rate and a member row.
    if (v.member == InvoiceBillVariant::Member::GuestsAndMember) {
        if (!drawGuestsWithoutMember(vsp, w)) {
            const QList<DbRow> members = readRows(billsql::memberHead(w.fvVIPNo));
            if (!members.isEmpty())
                r.memberBalance = billNumber(members.first(), "TBonusAmt");
            vsp.paragraph(guestsText(w) + QStringLiteral(" (會員編號:") + w.fvVIPNo + u')');
            if (v.memberPoints && Val(gShop.gvPointRate) > 0 && !members.isEmpty())
                vsp.paragraph(QStringLiteral("點數: ") + billText(members.first(), "TPoint"));
        }
    } else {
        // Other modes read the member only when a VIP number exists. VipAlways prints the
        // paragraph even when it is empty; otherwise the VIP-name setting both fills the line and
        // enables printing it.
        QString line;
        if (!w.fvVIPNo.isEmpty()) {
            const QList<DbRow> members = readRows(billsql::memberHeadInvoice(w.fvVIPNo));
            QString name;
            if (!members.isEmpty()) {
                name = billText(members.first(), "CustName");
                r.memberBalance = billNumber(members.first(), "TBonusAmt");
            }
            if (isY(s.fvChkPrintVIPName))
                line = QStringLiteral("VIP: ") + w.fvVIPNo + u' ' + name;
        }
        if (v.member == InvoiceBillVariant::Member::VipAlways || isY(s.fvChkPrintVIPName))
            vsp.paragraph(line);
    }
    // The 7J40 wide line is set here and again in drawItems, so both the number line and the item
    // grid see width 3800.
    drawInvoiceNumbersLine(vsp, r);
    if (v.wideLine7J40 && is7J40())
        l.lineWidth = 3800;
}

// Replaces the two remark lookups of the page lookups with queries on this check. Plain remark
// rows always ask with qtyPositive false, and priced remark rows follow ruleB. Each call returns
// remark text and amount pairs in query order.
WalkLookups invoiceLookups(const InvoiceBillVariant &v, const QString &checkNo)
{
    WalkLookups look = dbWalkLookups(checkNo, LookupForm::Page);
    const bool positive = v.ruleB;
    // The outer lambda only fixes the sign flag. The inner one captures checkNo by value, so the
    // lookups stay valid after this function returns.
    const auto rows = [checkNo](bool qtyPositive) {
        return [checkNo, qtyPositive](const QString &orderPID, const QString &itemName, double price) {
            QList<QPair<QString, double>> out;
            for (const DbRow &r : readRows(billsql::itemRemarks(checkNo, orderPID, itemName, price, qtyPositive)))
                out.append({billText(r, "Remark"), billNumber(r, "Amt")});
            return out;
        };
    };
    look.remarkRows = rows(false);
    look.pricedRemarkRows = rows(positive);
    return look;
}

void drawItems(PrintDoc &vsp, const InvoiceBillVariant &v, PageBillRun &r)
{
    const TM88Settings &s = r.s;
    BillLayout &l = r.layout;
    if (v.wideLine7J40 && is7J40())
        l.lineWidth = 3800;
    // The 7J40 wide grid widens the name column from 2120 to 2150 and the amount column from 910
    // to 1050.
    r.itemFormat = v.wideItems7J40 && is7J40() ? QStringLiteral("2150|^650|>1050") : QStringLiteral("2120|^650|>910");

    const WalkResult walk =
        walkItems(r.d.items, invoiceBillPolicy(v, s, r.shortTbl), invoiceLookups(v, r.checkNo), r.work.fvTblName);
    // Rule B takes the count from the walk. Otherwise the count is the SUMQTY of a separate query,
    // or 0 when the query returns no row.
    double count = walk.sums.itemCount;
    if (!v.ruleB) {
        const QList<DbRow> rows = readRows(billsql::itemCount(r.checkNo));
        count = rows.isEmpty() ? 0 : billNumber(rows.first(), "SUMQTY");
    }
    // The complimentary lines share the items' grid: they are read before the first row is drawn.
    if (v.freeItems && isY(gShop.gvSumOrderItems)) {
        const FreePolicy fp {false, v.freeNoValueStore && gShop.gsStoreName == QStringLiteral("青楓坊")};
        r.free = freeLines(readRows(billsql::freeItemsSummed(r.checkNo)), fp);
    }
    // fitItemGrid sizes the grid from the walk, so the header can only be drawn after the walk and
    // the free lines are known.
    drawItemHeader(vsp, l, fitItemGrid(vsp, r, walk, v.mergedRows, v.headerFormat, v.itemFont), v.itemFont);
    drawWalkedItems(vsp, r, walk, v.mergedRows);

    drawBillRule(vsp, l);
    const QString countLine = QStringLiteral("<共計:") + plainNumber(count) + v.countUnit;
    // countAlways adds a 50 gap above the count. Otherwise the user setting chkCountItem set to
    // "Y" prints the count without the gap.
    if (v.countAlways) {
        vsp.setCurrentY(vsp.currentY() + 50);
        vsp.paragraph(countLine);
    } else if (GetSetting(QStringLiteral("QV3"), QStringLiteral("WS"), QStringLiteral("chkCountItem"))
               == QLatin1String("Y")) {
        vsp.paragraph(countLine);
    }
    drawFreeLines(vsp, r, r.free);
    vsp.setCurrentY(vsp.currentY() + 100);
}

void drawTotals(PrintDoc &vsp, const InvoiceBillVariant &v, PageBillRun &r)
{
    const TM88Settings &s = r.s;
    const BillRecord &b = r.d.bill;
    const BillLayout &l = r.layout;
    vsp.setFontSize(v.totalsFont);
    vsp.setFontBold(true);
    vsp.setTableBorder(0);
    vsp.setTextAlign(6);
    // The variant's own totals format wins. Without one, 7J40 widens the amount column to 2000.
    const QString fmt = !v.totalsFormat.isEmpty() ? v.totalsFormat
                        : is7J40()                ? QStringLiteral(">1800|>2000;")
                                                  : QStringLiteral(">1800|>1700;");
    // The sales total needs both the variant flag and chkPrintSalesTotal. Both registry settings
    // are read at print time.
    PageTotalsInput in = pageTotalsInput(b, r.sums, r.memberBalance, r.shortTbl, s.fvTaxCap,
                                         isY(regKP("chkNoDiscountNote")),
                                         v.salesTotal && isY(regKP("chkPrintSalesTotal")));
    drawTotalsRows(vsp, fmt, pageTotalsRows(in), v.dueBorder);
    if (v.barcode) {
        vsp.setCurrentY(vsp.currentY() + 50);
        // amountBarcodeData returns nothing from 1000 up, so no barcode is drawn then. A failed
        // draw throws an AppError carrying the document's last error, which ends the bill.
        if (const auto data = amountBarcodeData(b.checkAmt)) {
            // A line of the 51-point bar-code font: the symbol is as high and
            // reaches from X 500 to the end of the rules.
            const int em = 51 * 20;
            vsp.setFontSize(51);
            const int y = vsp.currentY();
            if (!vsp.drawBarcode(BarcodeSymbology::Code39, *data, 500, y, l.left + l.lineWidth, y + em))
                throw AppError(errInvalidCall, vsp.lastError());
            vsp.setCurrentY(y + em);
        }
    }
    if (paymentLineDue(b.payType, b.cashAmt, v.cashPositive)) {
        // getMainPayType fills the four captions, the fourth through a pointer. The line is placed
        // 50 in from the margin and 50 down.
        QString caps[4];
        getMainPayType(caps[0], caps[1], caps[2], &caps[3]);
        vsp.setFontSize(11);
        vsp.setCurrentX(l.left + 50);
        vsp.setCurrentY(vsp.currentY() + 50);
        vsp.paragraph(paymentLine(b.cashAmt, b.payAmt, caps, v.cashPositive));
    }
    drawChangeAndSign(vsp, r, v.signFont10, v.signDrop);
}

void drawTail(PrintDoc &vsp, const InvoiceBillVariant &v, PageBillRun &r)
{
    const TM88Settings &s = r.s;
    const BillLayout &l = r.layout;

    for (int i = 1; i <= 4; ++i) {
        QString remark;
        // Remarks come either from params read now or from the values held in the settings, and
        // empty ones are skipped.
        if (v.remarksAtPrintTime) {
            remark = paramValue(QStringLiteral("SlipRemark%1").arg(i)).value_or(QString());
        } else {
            const QString *held[] = {&s.fvSlipRemark1, &s.fvSlipRemark2, &s.fvSlipRemark3, &s.fvSlipRemark4};
            remark = *held[i - 1];
        }
        if (remark.isEmpty())
            continue;
        // Only the first remark opens the block; a later one alone prints where the totals left off.
        if (i == 1) {
            vsp.setCurrentY(vsp.currentY() + 100);
            if (v.remarkFont11)
                vsp.setFontSize(11);
        }
        vsp.paragraph(u' ' + remark);
    }
    // This 100 gap is added even when no remark printed.
    vsp.setCurrentY(vsp.currentY() + 100);

    drawPageBillTail(vsp, v.tail, s, l.left, r.work, r.d, r.checkNo);
}

} // namespace

// Each variant is built on its first call and kept for the program's lifetime, and callers hold a
// reference to it.
const InvoiceBillVariant &invoiceBillINV()
{
    static const InvoiceBillVariant v = makeINV();
    return v;
}

const InvoiceBillVariant &invoiceBillINV_S()
{
    static const InvoiceBillVariant v = makeINV_S();
    return v;
}

const InvoiceBillVariant &invoiceBillNF()
{
    static const InvoiceBillVariant v = makeNF();
    return v;
}

// Invoice numbers load only under chkCheckInvNo. The shop's summing setting picks the summed item
// query, just as it sets the walk policy's summed flag.
BillLoadProfile invoiceBillProfile(const TM88Settings &s)
{
    BillLoadProfile p;
    p.payCap = kPayCapPage;
    p.invoices = isY(s.fvChkCheckInvNo);
    p.cardTypeCaption = isY(gShop.gvUseCardType);
    p.items = isY(gShop.gvSumOrderItems) ? ItemQuery::Summed : ItemQuery::Plain;
    return p;
}

// All variants share the item classes, the remark settings and the 7J40 deduction-row drop. Rule B
// turns skipModeF off and may hide deduction detail. The other branch skips zero-amount parts,
// clears emptyRefKPSummable and takes deductions from remark rows.
WalkPolicy invoiceBillPolicy(const InvoiceBillVariant &v, const TM88Settings &s, const QString &shortTbl)
{
    WalkPolicy p;
    p.classes.setItem = {QStringLiteral("S1"), QStringLiteral("SN")};
    p.classes.setPart = {QStringLiteral("S2"), QStringLiteral("S3"), QStringLiteral("SX")};
    p.classes.addOn = {QStringLiteral("A1"), QStringLiteral("T1"), QStringLiteral("AN"), QStringLiteral("TN")};
    p.serviceTag = !isY(s.fvChkNoServType);
    p.shortTblName = shortTbl;
    p.skipMode = s.fvPrintCheckSkip;
    p.summed = isY(gShop.gvSumOrderItems);
    p.depositSum = false;
    p.printRemark = isY(s.fvChkCheckPrintRemark);
    p.pricedRemarkRows = true;
    p.remarkCut = 0;
    p.dropSummedDeductRows = is7J40();
    if (v.ruleB) {
        p.skipModeF = false;
        p.noDeductDetail = v.hideDeductRows && isY(s.fvChkNoDeductDetail);
    } else {
        p.skip = WalkPolicy::Skip::ZeroAmountParts;
        p.emptyRefKPSummable = false;
        p.deductFromRemarkRows = true;
    }
    return p;
}

// Trimming drops the first six characters, then either a leading "-" or a leading "P" with the
// character after it: "ABCDEF-0123" gives "0123". Under timeMark the trimmed text becomes the bill
// time as hhmm plus the number's last character. noCheckNo replaces any result the same way, using
// the current time when the bill has no time.
QString invoiceCheckNoText(const QString &checkNo, bool trim, bool timeMark, bool noCheckNo, const QString &billTime,
                           const QDateTime &now)
{
    QString t = checkNo;
    if (trim) {
        t = checkNo.mid(6);
        if (t.startsWith(u'-'))
            t = t.mid(1);
        else if (t.startsWith(u'P'))
            t = t.mid(2);
        if (timeMark)
            t = Format(billTime, QStringLiteral("hhmm")) + checkNo.right(1);
    }
    if (noCheckNo)
        t = (billTime.isEmpty() ? Format(now, QStringLiteral("hhmm")) : Format(billTime, QStringLiteral("hhmm")))
            + checkNo.right(1);
    return t;
}

std::optional<QString> amountBarcodeData(double amount)
{
    if (amount >= 1000)
        return std::nullopt;
    return Format(amount, QStringLiteral("000"));
}

// The order is required: drawHead sets the short table name and member balance that the later
// steps read.
void drawInvoiceBill(PrintDoc &vsp, const InvoiceBillVariant &v, PageBillRun &r)
{
    drawHead(vsp, v, r);
    drawItems(vsp, v, r);
    drawTotals(vsp, v, r);
    drawTail(vsp, v, r);
}

} // namespace qv
