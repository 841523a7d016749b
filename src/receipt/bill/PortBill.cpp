/*
 * Writes the port bill through an EscOut in five sections (head, items, totals, payments and
 * closing), which portBillSections calls in that order. A PortBillProfile record holds what
 * differs between the bills; INV, ENG and LPT are defined here, LPT as a copy of INV with changes.
 * The window settings, the shop globals and the run record supply the data. The sections share a
 * PortBillRun: the head may read the member's bonus for the totals to reuse, and the totals may
 * set handFill, after which payments print nothing and the closing prints a blank form to fill by
 * hand.
 */
#include "PortBill.h"

#include "receipt/ReceiptKit.h"

#include "BillSql.h"

#include "core/Formats.h"
#include "core/basADODB.h"
#include "core/basBaseText.h"
#include "core/fdQV3.h"
#include "core/Globals.h"
#include "platform/Big5.h"
#include "platform/UserSettings.h"
#include "receipt/TM88Settings.h"

#include <QTime>

namespace qv {

namespace {

// Reads a value from the QV3 settings; callers test the result with isY.
QString reg(const char *section, const char *key)
{
    return GetSetting(QStringLiteral("QV3"), QLatin1String(section), QLatin1String(key));
}

// Pads on the left to eight characters by character count and returns a longer text whole:
// "-1,250" gets two spaces in front.
QString right8(const QString &t) { return t.size() >= 8 ? t : QString(8 - t.size(), u' ') + t; }

const QString kRule = QString(39, u'-');
const QString kHandFill = QStringLiteral(".小菜另計");

// Only two of the three take-away prefixes the item walker knows count here.
bool takeOutTable(const QString &tbl)
{
    const QString two = tbl.left(2);
    return two == QStringLiteral("外帶") || two == QStringLiteral("外賣");
}

} // namespace

// Shared by INV, and so by LPT through its copy.
void amountCaptionsZh(PortBillProfile &p)
{
    p.countOpen = QStringLiteral("                  <共計: ");
    p.yuan = QStringLiteral("元");
    p.subtotalCap = QStringLiteral("消費額: ");
    p.serviceCap = QStringLiteral("服務費: ");
    p.deductCap = QStringLiteral("抵扣額: ");
    p.discountCap = QStringLiteral("折扣額: ");
    p.totalCap = QStringLiteral("總金額: ");
}

// The Chinese invoice bill; fields not set here keep PortBillProfile's defaults.
const PortBillProfile kPortBillINV = [] {
    PortBillProfile p;
    p.procName = QStringLiteral("frmTM88II_TM_LPTCheckINV");
    p.payCap = kPayCapPage;
    p.servCap = QStringLiteral("服務員: ");
    p.servCashierCap = QStringLiteral("      收款: ");
    p.cashierCap = QStringLiteral("收款員: ");
    p.timeCap = QStringLiteral("印單時間: ");
    p.vipNoCap = QStringLiteral("會員編號: ");
    p.vipCap = QStringLiteral("會員: ");
    p.itemHeading = QStringLiteral("     品名 x 數量                 金 額");
    p.parenCaptions = {QStringLiteral("例"), QStringLiteral("小")};
    p.freeWord = QStringLiteral("招待");
    amountCaptionsZh(p);
    p.countClose = QStringLiteral("個>");
    p.countRule = true;
    return p;
}();

// Built from the defaults, not from INV. It drops the invoices, the title line and the bill-number
// time mark, centres the head lines in 40 columns, leaves out most closing lines and prints the
// change right after the total.
const PortBillProfile kPortBillENG = [] {
    PortBillProfile p;
    p.procName = QStringLiteral("frmTM88II_TM_LPTCheckENG");
    p.payCap = kPayCapEnglish;
    p.invoices = false;
    p.titleLine = false;
    p.tableSeqSwitch = false;
    p.headCentre = 40;
    p.billNoCaption = QStringLiteral("C/K No: ");
    p.billNoDouble = false;
    p.timeMark = false;
    p.reprintMark = QStringLiteral("[*]");
    p.servCap = QStringLiteral("Serv ID: ");
    p.servCashierCap = QStringLiteral("   Cashier: ");
    p.cashierCap = QStringLiteral("Cashier: ");
    p.padCashier = false;
    p.timeCap = QStringLiteral("Date: ");
    p.vipNoCap = QStringLiteral("VIP No: ");
    p.vipCap = QStringLiteral("VIP: ");
    p.invoiceLine = false;
    p.itemHeading = QStringLiteral("    Item x Quantity                    ");
    p.parenCaptions = {QStringLiteral("例"), QStringLiteral("小"), QStringLiteral("原價")};
    p.freeWord = QStringLiteral("FREE");
    p.countOpen = QStringLiteral("                  <Items: ");
    p.countClose = QStringLiteral(">");
    p.subtotalCap = QStringLiteral("Subtotal: ");
    p.serviceCap = QStringLiteral("10% Svc: ");
    p.deductCap = QStringLiteral("Deduct: ");
    p.discountCap = QStringLiteral("Discount: ");
    p.totalCap = QStringLiteral("Total: ");
    p.salesTotal = false;
    // The card's share of the payment, so the lines add up to the total.
    p.memberDeductCap = QStringLiteral("VIP Card: ");
    p.balanceLines = false;
    p.handFill = false;
    p.paymentLine = false;
    p.changeAfterTotal = true;
    p.memberCard = false;
    p.seatingTime = false;
    p.countRule = true;
    return p;
}();

// TM_LPTCheck's own port bill: the invoice row's sections with the take-out
// number, the whole bill number, the guests, the merged-order
// marker, the advance collection and the variant lines.
const PortBillProfile kPortBillLPT = [] {
    // Copies kPortBillINV, which is defined earlier in this file; within one translation unit it
    // is initialised first, so the copy sees its finished fields.
    PortBillProfile p = kPortBillINV;
    p.procName = QStringLiteral("TM_lptCheck");
    p.summedItems = ItemQuery::EscSummed;
    p.gsB = true;
    p.takeOutNo = true;
    p.tblNameSwitch = true;
    p.invHeadSwitch = true;
    p.billNoCaption = QStringLiteral("帳單號: ");
    p.billNoDouble = false;
    p.timeMark = false;
    p.wholeBillNo = true;
    p.guestCount = true;
    p.vipPoints = true;
    p.orderMarker = true;
    p.longItemWhole = true;
    p.setPartS3 = true;
    p.skip = WalkPolicy::Skip::PageModes;
    p.deductDetailSwitch = true;
    p.advance = true;
    p.freeAmtSwitch = true;
    p.countQuery = false;
    p.countClose = QStringLiteral("份>");
    p.peliDeductCap = QStringLiteral("扣點額: ");
    p.peliTotalCap = QStringLiteral("付現額: ");
    p.noteNeedsRemark = true;
    p.readBalance = false;
    p.handFill = false;
    p.payCashNonZero = true;
    p.payAmtFmt = true;
    p.cardLogSwitch = false;
    p.cardOnVType = true;
    p.cardOrderMark = true;
    p.cardFirstOrder = true;
    p.guxVouchers = true;
    return p;
}();

// Invoices need both the profile and the window setting. The item query is the profile's summed
// form only when the shop sums order items, else the plain form.
BillLoadProfile portBillLoad(const PortBillProfile &p, const TM88Settings &s)
{
    BillLoadProfile l;
    l.payCap = p.payCap;
    l.invoices = p.invoices && isY(s.fvChkCheckInvNo);
    l.cardTypeCaption = p.invoices && isY(gShop.gvUseCardType);
    l.items = isY(gShop.gvSumOrderItems) ? p.summedItems : ItemQuery::EscPlain;
    l.firstOrderFromHeads = false; // the first order's row is read with its table
    return l;
}

// No tax-free codes are set, so no row is tax-free on this bill. Deductions use KindsOnly, the
// deposit is never summed, coupons are summed only on advance profiles and then only "NI" rows,
// and remarks are kept whole.
WalkPolicy portBillPolicy(const PortBillProfile &p, const TM88Settings &s, const QString &tblName)
{
    WalkPolicy w;
    w.classes.setItem = {QStringLiteral("S1"), QStringLiteral("SN")};
    w.classes.setPart = p.setPartS3 ? QStringList {QStringLiteral("S2"), QStringLiteral("S3"), QStringLiteral("SX")}
                                    : QStringList {QStringLiteral("S2"), QStringLiteral("SX")};
    w.classes.addOn = {QStringLiteral("A1"), QStringLiteral("T1"), QStringLiteral("AN"), QStringLiteral("TN")};
    w.parenCaptions = p.parenCaptions;
    w.serviceTag = !isY(s.fvChkNoServType);
    w.shortTblName = tblName;
    w.mark = QStringLiteral("*ND");
    w.zeroQty = WalkPolicy::ZeroQty::Always;
    w.skip = p.skip;
    // The mode is only ever "Y" or empty, so under the page modes "S" and "F" never apply on this
    // bill.
    w.skipMode = isY(s.fvPrintCheckSkip) ? QStringLiteral("Y") : QString();
    w.deduct = WalkPolicy::Deduct::KindsOnly;
    w.noDeductDetail = p.deductDetailSwitch && isY(s.fvChkNoDeductDetail);
    w.summed = isY(gShop.gvSumOrderItems);
    w.depositSum = false;
    w.couponSum = p.advance;
    w.couponNIOnly = p.advance;
    w.printRemark = isY(s.fvChkCheckPrintRemark);
    w.pricedRemarkRows = true;
    w.remarkCut = 0;
    w.addOnClose = QStringLiteral(")");
    w.addOnCaret = false;
    w.freeLines = true;
    w.noFreeValue = p.freeAmtSwitch && isY(s.fvPrintCheckNoFreeAmt);
    return w;
}

// Drops the first six characters, then a leading "-" or a "P" together with the character after
// it: "ABCDEF-0012" and "ABCDEFP10012" both give "0012".
QString portBillNoText(const QString &checkNo)
{
    QString t = checkNo.mid(6);
    if (t.startsWith(u'-'))
        return t.mid(1);
    if (t.startsWith(u'P'))
        return t.mid(2);
    return t;
}

// The bill's time as HHmm plus the last character of noText: " 9:05:30" and "0012" give "09052".
// When nothing parses only that last character is left.
QString portTimeMark(const QString &billTime, const QString &noText)
{
    // Bills store a time of day; a date and time is read too. Anything else is no time.
    const QString t = billTime.trimmed();
    QString hhmm;
    for (const char *f : {"H:mm:ss", "H:mm"}) {
        const QTime time = QTime::fromString(t, QLatin1String(f));
        if (time.isValid()) {
            hhmm = time.toString(QStringLiteral("HHmm"));
            break;
        }
    }
    // Texts that hold a date as well as a time are accepted only when they contain a space and
    // IsDate accepts them.
    if (hhmm.isEmpty() && t.contains(u' ') && IsDate(t))
        hhmm = Format(t, QStringLiteral("hhmm"));
    return hhmm + noText.right(1);
}

// Half of the spare columns, rounded down: 40 columns and a 10-character text give 15 spaces. It
// counts characters, not bytes; a text as wide as the columns or wider is returned as it is.
QString centredHead(const QString &text, int columns)
{
    const qsizetype n = (columns - text.size()) / 2;
    return n > 0 ? QString(n, u' ') + text : text;
}

// Widths are Big5 bytes. The cell is right-aligned to cellWidth unless it is longer. A text that
// fits the field gives one line; otherwise the field's first bytes sit beside the cell and the
// rest, led by two spaces, goes to Big5::wrap at the given width.
QStringList portItemLines(const QString &text, int field, const QString &cell, int cellWidth, int width)
{
    const QString c = Big5::byteLength(cell) > cellWidth ? cell : PadLeftB(cell, cellWidth);
    if (Big5::byteLength(text) <= field)
        return {PadRightB(text, field) + u' ' + c};
    const Big5::Split cut = Big5::splitBytes(text, field);
    return QStringList {PadRightB(cut.head, field) + u' ' + c} + Big5::wrap(QStringLiteral("  ") + cut.rest, width, 2, 2);
}

// ---- heading ----

void portHead(EscOut &o, PortBillRun &b)
{
    const PortBillProfile &p = b.p;
    EscBillRun &r = b.r;
    const TM88Settings &s = r.s;
    const BillRecord &bill = r.d.bill;
    const QString tbl = billText(r.firstOrder, "TblName");
    const QString seq = billText(r.firstOrder, "TblSeq");
    const QString table = tbl + (p.tableSeqSwitch && isY(s.fvChkNoSeqNo) ? QString() : u'-' + seq);
    // Unless NoAdjustHS is set, the head opens with these mode commands; gsB profiles add one more
    // for every customer variant but "A1".
    if (!isY(s.fvChkLPTNoAdjustHS)) {
        o.cmd({27, 33, 48});
        o.cmd({28, 33, 12});
        o.cmd({28, 83, 1, 1});
        o.cmd({27, 32, 1});
        if (p.gsB && gShop.gvCustVariant != QLatin1String("A1"))
            o.cmd({29, 66, 1});
    }
    // The take-out number needs the profile, the setting and a take-out table, all three.
    if (p.takeOutNo && isY(s.fvPrintTakeOutNo) && takeOutTable(tbl))
        o.line(QStringLiteral("      號碼: ") + seq);
    const bool custName = isY(s.fvPrintCheckCustName);
    const bool tableShown = !(p.tblNameSwitch && isY(s.fvPrintCheckNoTblName));
    if (custName) {
        o.line(gBase.gsCustName);
        if (p.gsB)
            o.cmd({29, 66, 0});
    }
    // With the customer name shown, the size is set back for a blank line and raised again before
    // the indented table. Without it the table prints with a tag and gsB profiles close their
    // extra command.
    if (p.titleLine) {
        if (custName) {
            o.cmd({27, 33, 0});
            o.cmd({28, 33, 0});
            o.line({});
            o.cmd({27, 33, 48});
            o.cmd({28, 33, 12});
            if (tableShown)
                o.line(QStringLiteral("     ") + table);
        } else {
            if (tableShown)
                o.line(QStringLiteral("[帳單] ") + table);
            if (p.gsB)
                o.cmd({29, 66, 0});
        }
    }
    o.cmd({27, 33, 0});
    o.cmd({28, 33, 0});
    o.line({});
    o.cmd({27, 51, 70});

    if (!p.invHeadSwitch || isY(s.fvPrintCheckInvHead)) {
        QString h[4];
        for (int i = 0; i < 4; ++i) {
            if (const std::optional<QString> v = paramValue(QStringLiteral("InvHead%1").arg(i)))
                h[i] = UpperLatin(*v);
        }
        if (h[1].isEmpty() && h[2].isEmpty())
            h[3].clear();
        for (int i = 0; i < 4; ++i)
            if (i == 0 || !h[i].isEmpty())
                o.line(p.headCentre > 0 ? centredHead(h[i], p.headCentre) : h[i]);
    }

    // A bill time marks the bill as settled; that decides the pay caption, the time in place of
    // the number, and the invoice line.
    const bool settled = !bill.billTime.isEmpty();
    const QString mode = gShop.gvSeqNoMode;
    QString no;
    // The whole number takes its C form when NoTime is set or numbering is "P". With NoCheckNo it
    // is replaced by the settled bill's hhmm and its own last character.
    if (p.wholeBillNo) {
        no = isY(s.fvPrintCheckNoTime) || mode == QLatin1String("P") ? checkNoCForm(r.checkNo) : r.checkNo;
        if (isY(s.fvPrintCheckNoCheckNo))
            no = (settled ? Format(bill.billTime, QStringLiteral("hhmm")) : QString()) + no.right(1);
    } else {
        no = portBillNoText(r.checkNo);
    }
    // Both conditions may apply at once: "0012" becomes "09052", and a second pass gives "09052"
    // again, since only the last character is kept.
    if (p.timeMark) {
        if (isY(gShop.gvPrintTimeMark))
            no = portTimeMark(bill.billTime, no);
        if (isY(s.fvPrintCheckNoCheckNo))
            no = portTimeMark(bill.billTime, no);
    }
    // Numbering "Y" and "C" print no bill number on this bill.
    if (!(p.wholeBillNo && (mode == QLatin1String("Y") || mode == QLatin1String("C")))) {
        QString l = p.billNoCaption + no;
        if (settled)
            l += u' ' + r.work.fvPayCap;
        if (!r.rePrintFlag.isEmpty())
            l += u' ' + (p.reprintMark.isEmpty() ? r.rePrintFlag : p.reprintMark);
        if (p.billNoDouble) {
            o.cmd({27, 33, 48});
            o.cmd({28, 33, 12});
        }
        o.line(l);
        if (p.billNoDouble) {
            o.cmd({27, 33, 0});
            o.cmd({28, 33, 0});
        }
    }
    // The card line prints whenever the bill carries a customer number.
    if (!bill.custNo.isEmpty())
        o.typedLine(cardLine(bill), 1);
    if (isY(gShop.gvPrintServID))
        o.line(p.servCap + PadRightB(r.work.fvServID, 6) + p.servCashierCap + PadRightB(r.work.fvUserID, 6));
    else
        o.line(p.cashierCap + (p.padCashier ? PadRightB(r.work.fvUserID, 6) : r.work.fvUserID));
    // With HideTimeMark or NoTime the time line gives way to a guests line alone, which is left
    // out when there is no guest text.
    const QString guests = p.guestCount ? bill.custTotalText : QString();
    if (p.guestCount && (isY(s.fvHideTimeMark) || isY(s.fvPrintCheckNoTime))) {
        if (!guests.isEmpty())
            o.line(QStringLiteral("客數:") + guests);
    } else {
        o.line(p.timeCap + gBase.gsToday + QStringLiteral("  ") + r.now.toString(QStringLiteral("HH:mm"))
               + (guests.isEmpty() ? QString() : QStringLiteral("   客數:") + guests));
    }
    // The member's name is read only with the setting on. bonusRead is set even when no row comes
    // back, so memberBalance does not read again. Points are added only on vipPoints profiles when
    // the shop's point rate is above 0.
    if (!bill.vipNo.isEmpty()) {
        QString m = p.vipNoCap + bill.vipNo;
        if (isY(s.fvChkPrintVIPName)) {
            const QList<DbRow> rows =
                readRows(p.vipPoints ? billsql::memberEsc(bill.vipNo) : billsql::memberPort(bill.vipNo));
            b.bonusRead = true;
            if (!rows.isEmpty()) {
                m = p.vipCap + billText(rows.first(), "CustName") + u'(' + bill.vipNo + u')';
                if (p.vipPoints && Val(gShop.gvPointRate) > 0)
                    m += QStringLiteral(" 點數:") + billText(rows.first(), "TPoint");
                b.bonus = billNumber(rows.first(), "TBonusAmt");
            }
        }
        o.typedLine(m, 2, 0, 0, true); // the member line ends with LF alone
    }
    // Invoice numbers print only on a settled bill with the invoice setting on.
    if (p.invoiceLine && settled && isY(s.fvChkCheckInvNo)) {
        const QString cap = QStringLiteral("發票號碼: ");
        o.typedLine(cap + r.d.inv.invNos, 10, cap.size()); // the numbers under the first
    }
    o.cmd({27, 33, 0});
    o.cmd({27, 51, 20});
}

// ---- items ----

void portItems(EscOut &o, PortBillRun &b)
{
    const PortBillProfile &p = b.p;
    EscBillRun &r = b.r;
    o.line(kRule);
    o.line(p.itemHeading);
    o.line(kRule);
    o.cmd({27, 51, 70});
    const QString free = PadLeftB(p.freeWord, 5);
    // Marker profiles start the walk from the window's table name, so a row whose order differs
    // from that text opens a marker line. Other profiles start from the first row's order.
    const QString first = p.orderMarker || r.d.items.isEmpty() ? r.work.fvTblName
                                                               : billText(r.d.items.first(), "OrderPID");
    // The first order's table name drives the take-away test, and Page look-ups supply no guest
    // counts.
    const WalkResult walk = walkItems(r.d.items, portBillPolicy(p, r.s, billText(r.firstOrder, "TblName")),
                                      dbWalkLookups(r.checkNo, LookupForm::Page), first);
    for (const BillLine &line : walk.lines) {
        if (line.kind == BillLine::Marker && p.orderMarker)
            o.line(QStringLiteral(" .併單桌:") + line.orderPID + u'.');
        if (line.kind != BillLine::Item)
            continue;
        const QString text = line.text + QStringLiteral(" x") + plainNumber(line.qty);
        // Complimentary lines use a 32-byte field with the free word in 5 bytes, long-item
        // profiles go through escItemLines, and all others use a 30-byte field with the amount in
        // 7.
        const QStringList lines = line.free        ? portItemLines(line.freeText, 32, free, 5, o.width())
                                  : p.longItemWhole ? escItemLines(kPortBillItems, text, line.amt)
                                                    : portItemLines(text, 30, plainNumber(line.amt), 7, o.width());
        for (const QString &t : lines)
            o.line(t);
    }
    // escItemsEnd gets the walk and the same 32/5 complimentary layout, with the no-free-amount
    // flag only on profiles that honour it.
    escItemsEnd(o, r, walk, p.freeAmtSwitch && isY(r.s.fvPrintCheckNoFreeAmt), 32, free);
    o.cmd({27, 51, 20});
}

// ---- totals ----

namespace {

// The member's balance: the heading's when it read one, else the member row's
// (0 only when the bill has no member row, or the heading found none).
double memberBalance(PortBillRun &b)
{
    // A bonus that is still unset is set to 0 when the head already tried or the profile reads no
    // balance, so the database is read at most once. LPT (readBalance off) shows 0 unless the head
    // found a row.
    if (!b.bonus && (b.bonusRead || !b.p.readBalance))
        b.bonus = 0.0;
    if (!b.bonus) {
        const QString vip = b.r.d.bill.vipNo;
        const QList<DbRow> rows = vip.isEmpty() ? QList<DbRow>() : readRows(billsql::memberPort(vip));
        b.bonus = rows.isEmpty() ? 0.0 : billNumber(rows.first(), "TBonusAmt");
    }
    return *b.bonus;
}

void changeLine(EscOut &o, const EscBillRun &r)
{
    // Needs the setting, a settled bill and a change message that is set and not empty.
    if (isY(r.s.fvPrintCheckChange) && !r.d.bill.billTime.isEmpty() && r.changeMsg && !r.changeMsg->isEmpty())
        o.line(*r.changeMsg);
}

} // namespace

void portTotals(EscOut &o, PortBillRun &b)
{
    const PortBillProfile &p = b.p;
    EscBillRun &r = b.r;
    const TM88Settings &s = r.s;
    const BillRecord &bill = r.d.bill;
    const QString fmt = amtFmt();
    const QString yuanBlank = p.yuan + u' ';
    const double deduct = r.sums.deduct;
    // The lines the port ends with LF alone; on the driver channel every line ends so.
    const auto lfLine = [&o](const QString &t) {
        if (o.channel() == EscOut::Channel::Port)
            o.text(t + u'\n');
        else
            o.line(t);
    };

    // A total-only run prints just the total line and skips every other totals line.
    if (b.totalOnly)
        return portTotalLine(o, b);
    double count = r.sums.itemCount;
    // The count comes from a database query in place of the walker's itemCount, and is 0 when the
    // query returns no row.
    if (p.countQuery) {
        const QList<DbRow> counted = readRows(billsql::itemCountPort(r.checkNo));
        count = counted.isEmpty() ? 0 : billNumber(counted.first(), "sumQty");
    }
    if (p.countRule)
        o.line(kRule);
    if (isY(reg("WS", "chkCountItem")))
        o.line(p.countOpen + plainNumber(count) + p.countClose);
    o.cmd({27, 51, p.lineSpacing});
    // Only advance profiles show the coupon sum, on a line of its own, and take it out of the
    // subtotal.
    const double advance = p.advance ? r.sums.coupon : 0;
    if (advance != 0)
        o.line(QStringLiteral("預代收: ") + escAmount8(advance, fmt) + p.yuan);
    const bool peli = gShop.gvCustVariant == QLatin1String("PELI");
    // The subtotal always and the deduction once: the lines add up to the total.
    const bool deductBehindSubtotal = !p.deductSubtotalCap.isEmpty();
    // The deduction is negative: an order of 1000 with 100 advance and -200 deduction gives a
    // subtotal of 1100, and the -200 line below brings the lines to 900.
    o.line(p.subtotalCap + escAmount8(bill.orderAmt - advance - deduct, fmt) + p.yuan);
    if (deductBehindSubtotal && deduct != 0)
        o.line(p.deductSubtotalCap + escAmount8(deduct, fmt) + p.yuan);
    if (bill.service > 0)
        lfLine(p.serviceCap + escAmount8(bill.service, fmt) + yuanBlank);
    // The sales total is orderAmt minus the deduction plus the service: 1000, -200 and 100 give
    // 1300.
    if (p.salesTotal && isY(reg("KP", "chkPrintSalesTotal"))) {
        o.cmd({27, 33, 32});
        o.cmd({28, 33, 4});
        o.line(QStringLiteral("應收金額: ") + Format(bill.orderAmt - deduct + bill.service, fmt) + QStringLiteral("元"));
        o.cmd({27, 33, 0});
        o.cmd({28, 33, 0});
        o.line(QString(37, u'-'));
    }
    // The PELI caption is used only for that customer variant and only when the profile sets one.
    if (!deductBehindSubtotal && deduct != 0)
        o.line((peli && !p.peliDeductCap.isEmpty() ? p.peliDeductCap : p.deductCap) + escAmount8(deduct, fmt) + p.yuan);
    if (bill.discount > 0) {
        // The caption and the amount stay whole; the remark goes on below them.
        const QString t = p.discountCap + right8(u'-' + Format(bill.discount, fmt)) + yuanBlank;
        // The note needs KP's chkNoDiscountNote off and, on profiles that require one, a remark on
        // the bill.
        const bool note = !isY(reg("KP", "chkNoDiscountNote")) && !(p.noteNeedsRemark && bill.remark.isEmpty());
        o.typedLine(note ? t + QStringLiteral(" <") + bill.remark + u'>' : t, 2, t.size(), 0,
                    o.channel() == EscOut::Channel::Port);
    }
    if (bill.tax > 0)
        lfLine(s.fvTaxCap + u':' + escAmount8(bill.tax, fmt) + yuanBlank);
    // Card type "4" has balances, and their lines print only on profiles with balanceLines.
    const bool balances = gShop.gvVCardType == QLatin1String("4");
    if (bill.deductAmt != 0) {
        // The profile's member caption takes the place of the shop's deduct caption when set; this
        // amount always uses the whole-number format.
        QString t = (p.memberDeductCap.isEmpty() ? gShop.gvDeductCap + QStringLiteral(": ") : p.memberDeductCap)
                    + right8(Format(bill.deductAmt, QStringLiteral("#,##0"))) + yuanBlank;
        if (balances && p.balanceLines)
            t += QStringLiteral(", 餘額: ") + Format(memberBalance(b), QStringLiteral("#,##0"));
        lfLine(t);
    }
    // The balance after a top-up prints only when the first order's table is the member top-up
    // table.
    if (p.balanceLines && balances && billText(r.firstOrder, "TblName") == QStringLiteral("會員加值"))
        lfLine(QStringLiteral("加值後餘額: ") + Format(memberBalance(b), QStringLiteral("#,##0")));

    // Hand-fill stops before the total line; the flag makes portPayments print nothing and
    // portClosing print the blank form.
    if (p.handFill && gShop.gsTailText == kHandFill) {
        b.handFill = true;
        return;
    }
    if (p.blankBeforeTotal)
        o.line({});
    portTotalLine(o, b);
}

void portTotalLine(EscOut &o, PortBillRun &b)
{
    const PortBillProfile &p = b.p;
    EscBillRun &r = b.r;
    const QString fmt = amtFmt();
    // A total wider than its field prints whole: a cut would show another sum.
    const QString amount = Format(r.d.bill.checkAmt, fmt) + p.yuan;
    const bool peli = gShop.gvCustVariant == QLatin1String("PELI") && !p.peliTotalCap.isEmpty();
    // With NoAdjustHS the total prints at normal size, padded to 38 columns; otherwise it prints
    // between the size commands, padded to 19. The caption is PELI's, else the large one, else the
    // normal one.
    if (isY(r.s.fvChkLPTNoAdjustHS)) {
        o.line(padLeftWhole(p.totalCap + amount, 38));
        if (p.blankAfterSmallTotal)
            o.line({});
    } else {
        if (p.totalFeed)
            o.cmd({27, 100, 1});
        o.cmd({27, 33, 48});
        o.cmd({28, 33, 12});
        const QString cap = peli ? p.peliTotalCap : p.totalCapLarge.isEmpty() ? p.totalCap : p.totalCapLarge;
        o.line(padLeftWhole(cap + amount, 19));
        o.cmd({27, 33, 0});
        o.cmd({28, 33, 0});
        o.line({});
    }
    // ENG prints the change here; the others print it in portPayments.
    if (p.changeAfterTotal)
        changeLine(o, r);
}

void paymentLine(EscOut &o, const BillRecord &bill, bool cashNonZero, bool shopFormat, bool emptyBlock)
{
    // cashNonZero lets a negative cash amount count too. The block prints for pay type "X", or for
    // any pay type when there is cash.
    const bool cash = cashNonZero ? bill.cashAmt != 0 : bill.cashAmt > 0;
    if (!(bill.payType == QLatin1String("X") || (!bill.payType.isEmpty() && cash)))
        return;
    QString caps[4];
    getMainPayType(caps[0], caps[1], caps[2], &caps[3]);
    const QString f = shopFormat ? amtFmt() : QStringLiteral("#,##0");
    // Cash 500 and a second pay amount of 300 give "現金:500 " followed by that pay type's caption,
    // ":300" and a space. Every pay slot but the last ends with a space.
    QString t;
    if (cash)
        t += QStringLiteral("現金:") + Format(bill.cashAmt, f) + u' ';
    for (int i = 0; i < 4; ++i)
        if (bill.payAmt[i] > 0)
            t += caps[i] + u':' + Format(bill.payAmt[i], f) + (i < 3 ? QStringLiteral(" ") : QString());
    const QString open = QStringLiteral("  (");
    // The width test is in Big5 bytes; a wider line is wrapped under the opening bracket.
    if (Big5::byteLength(open + t + u')') > o.width()) {
        // Pay-type names are the shop's own words: a longer line goes on below.
        o.typedLine(open + t + u')', 3, open.size());
        return;
    }
    o.text(open);
    // An empty text is written only when emptyBlock asks for it, as it does on the driver.
    if (!t.isEmpty() || emptyBlock)
        o.text(t);
    o.line(QStringLiteral(")"));
}

void portPayments(EscOut &o, PortBillRun &b)
{
    const PortBillProfile &p = b.p;
    EscBillRun &r = b.r;
    const BillRecord &bill = r.d.bill;
    // No payment line, no change and no signature on profiles without the payment line or after
    // hand-fill.
    if (!p.paymentLine || b.handFill)
        return;
    // On the driver an empty text is still a block of its own.
    paymentLine(o, bill, p.payCashNonZero, p.payAmtFmt, o.channel() == EscOut::Channel::Driver);
    if (!p.changeAfterTotal)
        changeLine(o, r);
    signatureLine(o, r);
}

void signatureLine(EscOut &o, const EscBillRun &r)
{
    const QString &cap = r.work.fvPayCap;
    // The signature needs a customer number and one of the two pay captions.
    if (!r.d.bill.custNo.isEmpty() && (cap == QStringLiteral("(複式)") || cap == QStringLiteral("(公司招待)")))
        o.typedLine(signatureText(r.d.bill), 7, 6);
}

// ---- closing ----

void memberCardBlock(EscOut &o, const QString &vipNo, const QString &checkNo, const QString &notFound,
                     bool pointsMoved)
{
    // The blank line comes first, so even the not-found line has a gap above it.
    o.line({});
    QString kind, remark, item;
    double pre = 0, cur = 0;
    if (!GetTxnLog_VCard(vipNo, checkNo, kind, pre, cur, remark, item)) {
        o.line(notFound);
        return;
    }
    static const QStringList money = {QStringLiteral("抵扣"), QStringLiteral("加值"), QStringLiteral("抵扣沖正"),
                                      QStringLiteral("加值沖正")};
    static const QStringList points = {QStringLiteral("加點"), QStringLiteral("扣點"), QStringLiteral("加點沖正"),
                                       QStringLiteral("扣點沖正")};
    o.line(QStringLiteral(" 會員卡號: ") + vipNo);
    // Money kinds show the current and previous balance, point kinds the current and previous
    // points, and any other kind its remark. With pointsMoved, 120 before and 150 after add a
    // movement of 30.
    if (money.contains(kind)) {
        o.line(QStringLiteral(" 本期餘額: ") + plainNumber(cur));
        o.line(QStringLiteral(" 上期餘額: ") + plainNumber(pre));
    } else if (points.contains(kind)) {
        o.line(QStringLiteral(" 本期點數: ") + plainNumber(cur));
        o.line(QStringLiteral(" 上期點數: ") + plainNumber(pre)
               + (pointsMoved ? QStringLiteral(", 交易點數: ") + plainNumber(cur - pre) : QString()));
    } else {
        const QString cap = QStringLiteral(" 交易備註: ");
        o.typedLine(cap + remark, 11, cap.size());
    }
}

namespace {

// The hundred-yuan vouchers the bill gave and their numbers.
void voucherLines(EscOut &o, const EscBillRun &r)
{
    // No voucher count row, or a count of 0, prints nothing.
    const QList<DbRow> rows = readRows(billsql::voucherCount(r.checkNo));
    const double count = rows.isEmpty() ? 0 : billNumber(rows.first(), "Qty");
    if (count == 0)
        return;
    o.line(QStringLiteral(" 贈百元券: ") + plainNumber(count) + QStringLiteral("張"));
    QString list;
    // Each number is led by "/", so the list reads "/A1/A2".
    for (const DbRow &t : readRows(billsql::voucherNumbersOfStore(r.d.bill.checkDate, r.checkNo, gShop.gsStoreName)))
        list += u'/' + billText(t, "TKNo");
    const QString cap = QStringLiteral(" 券號: ");
    o.typedLine(cap + list, 7, cap.size());
}

} // namespace

void portClosing(EscOut &o, PortBillRun &b)
{
    const PortBillProfile &p = b.p;
    EscBillRun &r = b.r;
    const TM88Settings &s = r.s;
    const BillRecord &bill = r.d.bill;
    if (b.handFill) {
        o.text(QStringLiteral("小菜30元: _____ 盤\n"));
        o.text(QStringLiteral("小菜50元: _____ 盤\n"));
        o.text(QStringLiteral("   飲 料: _____ 元\n\n"));
        o.cmd({27, 33, 48});
        o.cmd({28, 33, 12});
        o.line(QStringLiteral("  總金額: _____ 元"));
        o.cmd({27, 33, 0});
        o.cmd({28, 33, 0});
        o.text(QStringLiteral("\n"));
    } else {
        // The card block needs the profile and, with cardLogSwitch, the shop's log not hidden; it
        // then also needs card type "V" on cardOnVType profiles or a named card system.
        const bool vType = p.cardOnVType && gShop.gvVCardType == QLatin1String("V");
        if (p.memberCard && !(p.cardLogSwitch && isY(gShop.gvHideVCardLog)) && (vType || !gShop.gsVCardSystem.isEmpty())) {
            QString notFound = QStringLiteral("VIP: ") + bill.vipNo;
            // The order mark is the first order's ID when the bill has no item rows on
            // cardFirstOrder profiles, else the window's table name.
            if (p.cardOrderMark)
                notFound += u'/' + (p.cardFirstOrder && r.d.items.isEmpty() ? billText(r.firstOrder, "OrderPID")
                                                                            : r.work.fvTblName);
            memberCardBlock(o, bill.vipNo, r.checkNo, notFound, vType);
        }
        QString seated;
        // The seating time is the first row of the heads read by time, formatted hh:mm.
        if (p.seatingTime && isY(s.fvPrintCheckEnterTime)) {
            const QList<DbRow> heads = readRows(billsql::orderHeadsByTime(r.checkNo));
            if (!heads.isEmpty())
                seated = QStringLiteral("<入座時間:") + Format(billText(heads.first(), "FileDate"), QStringLiteral("hh:mm"))
                         + u'>';
        }
        // Plain tails print the tail text alone. The DW setting prints a blank line, the seating
        // line and the tail at the larger size. Otherwise seating and tail share one wrapped line,
        // and only when one of them has text.
        if (p.plainTail) {
            o.typedLine(gShop.gsTailText, 0);
        } else if (isY(s.fvChkLPTRemarkDW)) {
            o.line({});
            o.line(seated);
            o.cmd({27, 33, 12});
            o.cmd({28, 33, 4});
            o.typedLine(gShop.gsTailText, 0, 0, o.width() / 2); // double width: half the columns
            o.cmd({27, 33, 0});
            o.cmd({28, 33, 0});
        } else if (!seated.isEmpty() || !gShop.gsTailText.isEmpty()) {
            if (!isY(s.fvChkLPTNoAdjustHS))
                o.line({});
            o.typedLine(seated + QStringLiteral("  ") + gShop.gsTailText, 2, seated.size());
        }
        // The four slip remarks print after any tail, each only when not empty.
        for (const QString *rem : {&s.fvSlipRemark1, &s.fvSlipRemark2, &s.fvSlipRemark3, &s.fvSlipRemark4})
            if (!rem->isEmpty())
                o.typedLine(QStringLiteral("  ") + *rem, 2);
        if (p.guxVouchers && gShop.gvCustVariant == QLatin1String("GUX"))
            voucherLines(o, r);
    }
    // These commands close every bill, hand-fill included; the cut bytes are sent only when the
    // run asks for a cut.
    o.cmd({28, 83, 0, 0});
    o.cmd({27, 100, p.feedLines});
    if (b.cut) {
        QByteArray cut;
        for (int v : p.cutCommand)
            cut.append(char(v));
        o.raw(cut);
    }
}

// The order matters: the head may read the bonus the totals reuse, and the totals set handFill,
// which payments and closing read.
void portBillSections(EscOut &o, PortBillRun &b)
{
    portHead(o, b);
    portItems(o, b);
    portTotals(o, b);
    portPayments(o, b);
    portClosing(o, b);
}

} // namespace qv
