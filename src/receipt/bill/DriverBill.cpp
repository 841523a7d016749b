#include "DriverBill.h"

#include "BillSql.h"
#include "PortBill.h"

#include "core/AppError.h"
#include "core/Formats.h"
#include "core/basADODB.h"
#include "core/basBaseText.h"
#include "core/fdQV3.h"
#include "core/Globals.h"
#include "receipt/EscBarcodes.h"
#include "receipt/PortTickets.h"
#include "receipt/TM88Settings.h"

namespace qv {

namespace {

bool isY(const QString &v) { return v == QLatin1String("Y"); }

QString amtFmt() { return gBase.gsAmtFmt.isEmpty() ? QStringLiteral("#,##0") : gBase.gsAmtFmt; }

} // namespace

const DriverBillProfile kDriverBillVSPDC = [] {
    DriverBillProfile p;
    p.procName = QStringLiteral("frmTM88II_PrintCheckVSPDC");
    p.barcodes = DriverBillProfile::Barcodes::Koru;
    p.spacing = true;
    p.koruKinds = true;
    return p;
}();

const DriverBillProfile kDriverBillBarCode = [] {
    DriverBillProfile p;
    p.procName = QStringLiteral("frmTM88II_PrintCheckBarCode");
    p.barcodes = DriverBillProfile::Barcodes::Mall;
    p.woqShort = true;
    p.tableLine = true;
    p.payCapOnBillNo = true;
    p.blankBeforeTotal = true;
    p.taxFreeSum = true;
    p.cutKind = QStringLiteral("SK2");
    return p;
}();

QString driverBillNoText(const QString &checkNo, const QString &billTime, bool noTime, const QString &numberMode,
                         bool timeMark)
{
    QString no = noTime || numberMode == QLatin1String("P") ? checkNoCForm(checkNo) : checkNo;
    return timeMark ? portTimeMark(billTime, no) : no;
}

// ---- heading ----

void driverHead(EscOut &o, DriverBillRun &b)
{
    const DriverBillProfile &p = b.p;
    EscBillRun &r = b.r;
    const TM88Settings &s = r.s;
    const BillRecord &bill = r.d.bill;
    const QString no = driverBillNoText(r.checkNo, bill.billTime, isY(s.fvPrintCheckNoTime), gShop.gvSeqNoMode,
                                        isY(s.fvPrintCheckNoCheckNo));
    if (p.spacing && !isY(s.fvChkLPTNoAdjustHS)) {
        o.cmd({28, 83, 1, 1});
        o.cmd({27, 32, 1});
    }
    const QString &variant = gShop.gvCustVariant;
    if (variant == QLatin1String("KORU")) {
        const QString title = QStringLiteral("    ") + gBase.gsCorpName + QStringLiteral("\r\n");
        if (p.koruKinds && b.kind == QLatin1String("CSB")) {
            koruHeadingBarcode(o, b.kind, bill.checkAmt);
        } else if (p.koruKinds && b.kind == QLatin1String("CS8")) {
            o.text(title);
        } else {
            o.cmd({27, 33, 48});
            o.cmd({28, 33, 12});
            o.text(title);
            o.cmd({27, 33, 0});
            o.cmd({28, 33, 0});
        }
    }
    if (p.woqShort && variant == QLatin1String("WOQ")) {
        b.shortBill = true;
        return;
    }
    if (p.tableLine && !isY(s.fvPrintCheckNoTblName))
        o.line(QStringLiteral("[帳單] ") + billText(r.firstOrder, "TblName")
               + (isY(s.fvChkNoSeqNo) ? QString() : u'-' + billText(r.firstOrder, "TblSeq")));
    QString l = QStringLiteral("單號: ") + no;
    if (p.payCapOnBillNo)
        l += u' ' + r.work.fvPayCap + r.rePrintFlag;
    else if (!r.rePrintFlag.isEmpty())
        l += u' ' + r.rePrintFlag; // a reprint is marked on both bills
    o.line(l);
    if (!bill.custNo.isEmpty())
        o.line(maskedCard(bill.custNo, bill.payType));
    o.line(QStringLiteral("收款: ") + PadRightB(r.work.fvUserID, 6));
    QString t = QStringLiteral("印單: ") + gBase.gsToday + QStringLiteral("  ") + r.now.toString(QStringLiteral("HH:mm"));
    if (Val(bill.custTotalText) >= 1)
        t += QStringLiteral("   客數:") + bill.custTotalText;
    o.line(t);
    if (!bill.vipNo.isEmpty()) {
        o.line(QStringLiteral("會員編號: ") + bill.vipNo);
        if (isY(s.fvChkPrintVIPName)) {
            const QList<DbRow> rows = readRows(billsql::memberEsc(bill.vipNo));
            if (!rows.isEmpty()) {
                const DbRow &m = rows.first();
                QString v = QStringLiteral("會員: ") + billText(m, "CustName") + u'(' + bill.vipNo + u')';
                if (Val(gShop.gvPointRate) > 0)
                    v += QStringLiteral(" 點數:") + billText(m, "TPoint");
                o.line(v);
                r.bonusAmt = billNumber(m, "TBonusAmt");
                r.bonusRead = true;
            }
        }
    }
    if (!bill.billTime.isEmpty() && isY(s.fvChkCheckInvNo))
        o.line(QStringLiteral("發票號碼: ") + r.d.inv.invNos);
    o.cmd({27, 33, 0});
}

// ---- items ----

void driverItems(EscOut &o, DriverBillRun &b)
{
    if (b.shortBill)
        return;
    EscItemLayout l = kDriverBillItems;
    l.taxFreeSum = b.p.taxFreeSum;
    escBillItems(o, b.r, l, false);
}

// ---- totals ----

void driverTotals(EscOut &o, DriverBillRun &b)
{
    EscBillRun &r = b.r;
    const BillRecord &bill = r.d.bill;
    const QString fmt = amtFmt();
    if (!b.shortBill) {
        // subtotal, deduction, service, discount, tax, member deduction, top-up balance
        customerBillTotals(o, r);
        if (b.p.blankBeforeTotal)
            o.line({});
    }
    // A total wider than its field prints whole: a cut would show another sum.
    const QString amount = Format(bill.checkAmt, fmt) + QStringLiteral("元");
    if (isY(r.s.fvChkLPTNoAdjustHS)) {
        o.line(padLeftWhole(QStringLiteral("總金額: ") + amount, 38));
    } else {
        o.cmd({27, 33, 48});
        o.cmd({28, 33, 12});
        o.line(padLeftWhole(QStringLiteral("總金額:") + amount, 19));
        o.cmd({27, 33, 0});
        o.cmd({28, 33, 0});
    }
    o.line({});
}

void driverBarcodes(EscOut &o, DriverBillRun &b)
{
    EscBillRun &r = b.r;
    const double amount = r.d.bill.checkAmt;
    if (b.p.barcodes == DriverBillProfile::Barcodes::Mall) {
        mallBillBarcodes(o, b.setting, r.s.fvPrintCheckNTAmt, amount,
                         r.sums.taxFree, r.checkNo);
        return;
    }
    const BarcodeSent sent = koruBillBarcodes(o, b.kind, b.code, amount, r.checkNo);
    if (sent.outcome == BarcodeSent::QueryFailed)
        throw AppError(sent.failure.number, sent.failure.description);
}

void driverPayments(EscOut &o, DriverBillRun &b)
{
    escPaymentLine(o, b.r.d.bill, true);
    escSignatureLine(o, b.r);
}

// ---- closing ----

void driverClosing(EscOut &o, DriverBillRun &b)
{
    EscBillRun &r = b.r;
    const TM88Settings &s = r.s;
    const QString &vip = r.d.bill.vipNo;
    if (!gShop.gsVCardSystem.isEmpty())
        memberCardBlock(o, vip, r.checkNo, QStringLiteral("VIP: ") + vip + u'/' + r.work.fvTblName);
    o.line(gShop.gsTailText);
    for (const QString *rem : {&s.fvSlipRemark1, &s.fvSlipRemark2, &s.fvSlipRemark3, &s.fvSlipRemark4})
        if (!rem->isEmpty())
            o.line(QStringLiteral("  ") + *rem);
    o.cmd({28, 83, 0, 0});
    o.cmd({27, 100, 5});
    if (isY(s.fvChkPrintCheck455Cut) || (!b.p.cutKind.isEmpty() && b.kind == b.p.cutKind))
        o.cmd({29, 86, 1});
}

} // namespace qv
