/*
 * Defines the two driver-bill profiles and the steps that print such a bill through an EscOut:
 * heading, items, totals, barcodes, payments and closing. Each step takes a DriverBillRun: its
 * profile picks the branches, and its PortBillRun b holds the bill run r with the settings, bill
 * record and sums. driverHead may set shortBill and b.totalOnly for the WOQ variant, and
 * driverItems then prints nothing, so the heading must run before the items. Totals, payments and
 * closing hand over to the port bill routines under the profile's port row.
 */
#include "DriverBill.h"

#include "receipt/ReceiptKit.h"

#include "BillSql.h"

#include "core/AppError.h"
#include "core/Formats.h"
#include "core/basADODB.h"
#include "core/basBaseText.h"
#include "core/fdQV3.h"
#include "core/Globals.h"
#include "receipt/EscBarcodes.h"
#include "receipt/TM88Settings.h"

namespace qv {

namespace {

// The driver bills' row of the port bill routines: LF line ends (the
// channel), spacing 35, the walk's count in "份>", the deduction behind the
// subtotal, the shop's amount format and a cash part on cash not 0.
PortBillProfile driverPortRow(const QString &procName, bool blankBeforeTotal)
{
    // Built field by field: another file's rows are not ready while these are made.
    PortBillProfile p;
    p.procName = procName;
    p.payCap = kPayCapPage;
    amountCaptionsZh(p);
    p.countClose = QStringLiteral("份>");
    p.lineSpacing = 35;
    p.countQuery = false;
    p.deductSubtotalCap = QStringLiteral("抵扣金額: ");
    p.noteNeedsRemark = true;
    p.salesTotal = false;
    p.handFill = false;
    p.totalFeed = false;
    p.totalCapLarge = QStringLiteral("總金額:");
    p.blankAfterSmallTotal = true;
    // This is the only value that differs between the two driver rows: the barcode bill passes
    // true, the customer variant's bill passes false.
    p.blankBeforeTotal = blankBeforeTotal;
    p.payCashNonZero = true;
    p.payAmtFmt = true;
    p.seatingTime = false;
    p.cardLogSwitch = false;
    p.cardOrderMark = true;
    p.plainTail = true;
    p.feedLines = 5;
    p.cutCommand = {29, 86, 1};
    return p;
}

} // namespace

// The customer variant's bill uses Koru barcodes, the opening spacing commands, and headings that
// follow the barcode kind.
const DriverBillProfile kDriverBillVSPDC = [] {
    DriverBillProfile p;
    p.procName = QStringLiteral("frmTM88II_PrintCheckVSPDC");
    p.barcodes = DriverBillProfile::Barcodes::Koru;
    p.spacing = true;
    p.koruKinds = true;
    p.port = driverPortRow(p.procName, false);
    return p;
}();

// The mall-barcode bill has the WOQ short form, the table line, the pay caption on the number
// line, separate tax-free sums, and a forced cut for kind "SK2".
const DriverBillProfile kDriverBillBarCode = [] {
    DriverBillProfile p;
    p.procName = QStringLiteral("frmTM88II_PrintCheckBarCode");
    p.barcodes = DriverBillProfile::Barcodes::Mall;
    p.woqShort = true;
    p.tableLine = true;
    p.payCapOnBillNo = true;
    p.taxFreeSum = true;
    p.cutKind = QStringLiteral("SK2");
    p.port = driverPortRow(p.procName, true);
    return p;
}();

// noTime and mode "P" both pick the "C" form. timeMark is then applied to whichever form was
// chosen.
QString driverBillNoText(const QString &checkNo, const QString &billTime, bool noTime, const QString &numberMode,
                         bool timeMark)
{
    QString no = noTime || numberMode == QLatin1String("P") ? checkNoCForm(checkNo) : checkNo;
    return timeMark ? portTimeMark(billTime, no) : no;
}

// ---- heading ----

void driverHead(EscOut &o, DriverBillRun &d)
{
    const DriverBillProfile &p = d.p;
    EscBillRun &r = d.b.r;
    const TM88Settings &s = r.s;
    const BillRecord &bill = r.d.bill;
    const QString no = driverBillNoText(r.checkNo, bill.billTime, isY(s.fvPrintCheckNoTime), gShop.gvSeqNoMode,
                                        isY(s.fvPrintCheckNoCheckNo));
    // The spacing commands go out before any heading text.
    if (p.spacing && !isY(s.fvChkLPTNoAdjustHS)) {
        o.cmd({28, 83, 1, 1});
        o.cmd({27, 32, 1});
    }
    const QString &variant = gShop.gvCustVariant;
    // Only the KORU variant gets a title. Kind CSB replaces it with a heading barcode of the check
    // amount, CS8 prints it plain, and any other kind prints it between the two command pairs
    // below.
    if (variant == QLatin1String("KORU")) {
        const QString title = QStringLiteral("    ") + gBase.gsCorpName + QStringLiteral("\r\n");
        if (p.koruKinds && d.kind == QLatin1String("CSB")) {
            koruHeadingBarcode(o, d.kind, bill.checkAmt);
        } else if (p.koruKinds && d.kind == QLatin1String("CS8")) {
            o.text(title);
        } else {
            o.cmd({27, 33, 48});
            o.cmd({28, 33, 12});
            o.text(title);
            o.cmd({27, 33, 0});
            o.cmd({28, 33, 0});
        }
    }
    // WOQ returns before the table, number and cashier lines, and also skips this function's final
    // command. shortBill then makes driverItems print nothing.
    if (p.woqShort && variant == QLatin1String("WOQ")) {
        d.shortBill = true;
        d.b.totalOnly = true;
        return;
    }
    if (p.tableLine && !isY(s.fvPrintCheckNoTblName))
        o.line(QStringLiteral("[帳單] ") + billText(r.firstOrder, "TblName")
               + (isY(s.fvChkNoSeqNo) ? QString() : u'-' + billText(r.firstOrder, "TblSeq")));
    QString l = QStringLiteral("單號: ") + no;
    // The barcode bill appends the pay caption and reprint flag even when the flag is empty. The
    // other bill adds the flag only when it is set.
    if (p.payCapOnBillNo)
        l += u' ' + r.work.fvPayCap + r.rePrintFlag;
    else if (!r.rePrintFlag.isEmpty())
        l += u' ' + r.rePrintFlag; // a reprint is marked on both bills
    o.line(l);
    if (!bill.custNo.isEmpty())
        o.typedLine(cardLine(bill), 1);
    o.line(QStringLiteral("收款: ") + PadRightB(r.work.fvUserID, 6));
    QString t = QStringLiteral("印單: ") + gBase.gsToday + QStringLiteral("  ") + r.now.toString(QStringLiteral("HH:mm"));
    // The guest count is shown only when its text reads as 1 or more.
    if (Val(bill.custTotalText) >= 1)
        t += QStringLiteral("   客數:") + bill.custTotalText;
    o.line(t);
    if (!bill.vipNo.isEmpty()) {
        o.line(QStringLiteral("會員編號: ") + bill.vipNo);
        if (isY(s.fvChkPrintVIPName)) {
            // The member is queried only when VIP names are printed. Its row also sets d.b.bonus,
            // so with the setting off the bonus keeps its earlier value.
            const QList<DbRow> rows = readRows(billsql::memberEsc(bill.vipNo));
            if (!rows.isEmpty()) {
                const DbRow &m = rows.first();
                QString v = QStringLiteral("會員: ") + billText(m, "CustName") + u'(' + bill.vipNo + u')';
                if (Val(gShop.gvPointRate) > 0)
                    v += QStringLiteral(" 點數:") + billText(m, "TPoint");
                o.typedLine(v, 2);
                d.b.bonus = billNumber(m, "TBonusAmt");
            }
        }
    }
    // Invoice numbers print only for settled bills, that is, bills with a bill time.
    if (!bill.billTime.isEmpty() && isY(s.fvChkCheckInvNo)) {
        const QString cap = QStringLiteral("發票號碼: ");
        o.typedLine(cap + r.d.inv.invNos, 10, cap.size()); // the numbers under the first
    }
    o.cmd({27, 33, 0});
}

// ---- items, totals, barcodes, payments, closing ----

void driverItems(EscOut &o, DriverBillRun &d)
{
    // shortBill is set only in driverHead, so this step depends on the heading having run.
    if (d.shortBill)
        return;
    // The shared layout is copied, so the profile's tax-free flag affects only this bill.
    EscItemLayout l = kDriverBillItems;
    l.taxFreeSum = d.p.taxFreeSum;
    escBillItems(o, d.b.r, l);
}

void driverTotals(EscOut &o, DriverBillRun &d) { portTotals(o, d.b); }

void driverBarcodes(EscOut &o, DriverBillRun &d)
{
    EscBillRun &r = d.b.r;
    const double amount = r.d.bill.checkAmt;
    if (d.p.barcodes == DriverBillProfile::Barcodes::Mall) {
        mallBillBarcodes(o, d.setting, r.s.fvPrintCheckNTAmt, amount, r.sums.taxFree, r.checkNo);
        return;
    }
    // Only QueryFailed becomes an AppError that ends the bill; every other outcome is taken as
    // printed.
    const BarcodeSent sent = koruBillBarcodes(o, d.kind, d.code, amount, r.checkNo);
    if (sent.outcome == BarcodeSent::QueryFailed)
        throw AppError(sent.failure.number, sent.failure.description);
}

void driverPayments(EscOut &o, DriverBillRun &d) { portPayments(o, d.b); }

void driverClosing(EscOut &o, DriverBillRun &d)
{
    // The cut is forced by the 455-cut setting, or when the barcode kind equals cutKind. An empty
    // cutKind matches no kind, so the VSPDC bill cuts only by the setting.
    d.b.cut = isY(d.b.r.s.fvChkPrintCheck455Cut) || (!d.p.cutKind.isEmpty() && d.kind == d.p.cutKind);
    portClosing(o, d.b);
}

} // namespace qv
