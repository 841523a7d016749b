#include "BillEsc.h"

#include "BillSql.h"
#include "PortBill.h"

#include "core/Formats.h"
#include "core/Globals.h"
#include "core/basADODB.h"
#include "core/basBaseText.h"
#include "core/fdQV3.h"
#include "platform/Big5.h"
#include "platform/UserSettings.h"
#include "receipt/BarcodeComposer.h"
#include "receipt/EscBarcodes.h"
#include "receipt/TM88Settings.h"

namespace qv {

namespace {

bool isY(const QString &v) { return v == QLatin1String("Y"); }

QString regKP(const char *key) { return GetSetting(QStringLiteral("QV3"), QStringLiteral("KP"), QLatin1String(key)); }

QString amtFmt() { return gBase.gsAmtFmt.isEmpty() ? QStringLiteral("#,##0") : gBase.gsAmtFmt; }

QString right8(const QString &t) { return t.size() >= 8 ? t : QString(8 - t.size(), u' ') + t; }

QString bytesText(std::initializer_list<int> bytes)
{
    QString t;
    for (int b : bytes)
        t += QChar(b);
    return t;
}

bool takeOutTable(const QString &tbl)
{
    const QString two = tbl.left(2);
    return two == QStringLiteral("外帶") || two == QStringLiteral("外賣");
}

} // namespace

// ---- the channel ----

void EscOut::cmd(std::initializer_list<int> bytes)
{
    QByteArray b;
    for (int v : bytes)
        b.append(char(v));
    m_pieces.append(b);
}

void EscOut::raw(const QByteArray &bytes) { m_pieces.append(bytes); }

void EscOut::text(const QString &t)
{
    const Big5Result r = Big5::encodeChecked(t);
    m_unmappable += r.unmappable;
    // Driver: an empty text is still a block of its own (the count 0 0); no byte reaches the printer.
    m_pieces.append(r.bytes);
}

void EscOut::line(const QString &t)
{
    const Big5Result r = Big5::encodeChecked(t);
    m_unmappable += r.unmappable;
    m_pieces.append(r.bytes + (m_channel == Channel::Port ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n")));
}

QByteArray EscOut::bytes() const
{
    QByteArray all;
    for (const QByteArray &p : m_pieces)
        all += p;
    return all;
}

// ---- layouts and fields ----

const EscItemLayout kPortBillItems {QString(39, u'-'), QStringLiteral("     品名 x 數量                 金 額"), 30, 7,
                                    false, 32, 32, false};
const EscItemLayout kCustomerBillItems {QString(32, u'-'), QStringLiteral(" 品名 x 數量               金 額"), 24, 7,
                                        true, 26, 27, true};

QStringList escItemLines(const EscItemLayout &l, const QString &text, double amt)
{
    const QString amount = PadLeftB(plainNumber(amt), l.amtField);
    if (Big5::byteLength(text) <= l.textField)
        return {PadRightB(text, l.textField) + u' ' + amount};
    if (!l.splitLong)
        return {text, QString(l.textField + 1, u' ') + amount};
    const QString head = Big5::leftBytes(text, l.textField);
    return {PadRightB(head, l.textField) + u' ' + amount, text.mid(head.size())};
}

QStringList escFreeLines(const QString &text, int field) { return portItemLines(text, field, QStringLiteral("招待"), 5); }

QString escAmount8(double v, const QString &fmt) { return right8(Format(v, fmt)); }

QString checkNoCForm(const QString &checkNo)
{
    if (checkNo.mid(6, 1) == QLatin1String("-"))
        return checkNo.left(7) + u'C' + checkNo.mid(8);
    return checkNo.left(8) + QStringLiteral("-C") + checkNo.right(2);
}

QString maskedCard(const QString &custNo, const QString &payType)
{
    if (custNo.size() >= 16 && !payType.isEmpty())
        return QStringLiteral("[XXXX-XXXX-XXXX-") + custNo.right(4) + u']';
    return u'[' + custNo + u']';
}

WalkPolicy escBillPolicy(const TM88Settings &s, const QString &tblName, bool port)
{
    WalkPolicy p;
    p.classes.setItem = {QStringLiteral("S1"), QStringLiteral("SN")};
    p.classes.setPart = {QStringLiteral("S2"), QStringLiteral("S3"), QStringLiteral("SX")};
    p.classes.addOn = {QStringLiteral("A1"), QStringLiteral("T1"), QStringLiteral("AN"), QStringLiteral("TN")};
    p.serviceTag = !isY(s.fvChkNoServType);
    p.shortTblName = tblName;
    p.mark = QStringLiteral("*ND");
    p.skipMode = isY(s.fvPrintCheckSkip) ? QStringLiteral("Y") : QString();
    p.deduct = WalkPolicy::Deduct::KindsOnly;
    p.noDeductDetail = isY(s.fvChkNoDeductDetail);
    p.summed = isY(gShop.gvSumOrderItems);
    p.depositSum = false;
    p.couponSum = port;
    p.couponNIOnly = true;
    p.printRemark = isY(s.fvChkCheckPrintRemark);
    p.pricedRemarkRows = true;
    p.remarkCut = 0;
    p.addOnClose = QStringLiteral(")");
    p.addOnCaret = false;
    p.freeLines = true;
    p.noFreeValue = isY(s.fvPrintCheckNoFreeAmt);
    return p;
}

// ---- the port bill ----

void portBillHead(EscOut &o, EscBillRun &r)
{
    const TM88Settings &s = r.s;
    const BillRecord &b = r.d.bill;
    const QString tbl = billText(r.firstOrder, "TblName");
    const QString seq = billText(r.firstOrder, "TblSeq");
    const QString table = tbl + (isY(s.fvChkNoSeqNo) ? QString() : u'-' + seq);
    if (!isY(s.fvChkLPTNoAdjustHS)) {
        o.cmd({27, 33, 48});
        o.cmd({28, 33, 12});
        o.cmd({28, 83, 1, 1});
        o.cmd({27, 32, 1});
        if (gShop.gvCustVariant != QLatin1String("A1"))
            o.cmd({29, 66, 1});
    }
    if (isY(s.fvPrintTakeOutNo) && takeOutTable(tbl))
        o.line(QStringLiteral("      號碼: ") + seq);
    if (isY(s.fvPrintCheckCustName)) {
        o.line(gBase.gsCustName);
        o.cmd({29, 66, 0});
        o.cmd({27, 33, 0});
        o.cmd({28, 33, 0});
        o.line({});
        o.cmd({27, 33, 48});
        o.cmd({28, 33, 12});
        if (!isY(s.fvPrintCheckNoTblName))
            o.line(QStringLiteral("     ") + table);
    } else {
        if (!isY(s.fvPrintCheckNoTblName))
            o.line(QStringLiteral("[帳單] ") + table);
        o.cmd({29, 66, 0});
    }
    o.cmd({27, 33, 0});
    o.cmd({28, 33, 0});
    o.line({});
    o.cmd({27, 51, 70});

    if (isY(s.fvPrintCheckInvHead)) {
        QString h[4];
        for (int i = 0; i < 4; ++i) {
            QString v;
            if (getParamValue(QStringLiteral("InvHead%1").arg(i), v))
                h[i] = v.toUpper();
        }
        if (h[1].isEmpty() && h[2].isEmpty())
            h[3].clear();
        o.line(h[0]);
        for (int i = 1; i < 4; ++i)
            if (!h[i].isEmpty())
                o.line(h[i]);
    }

    const bool settled = !b.billTime.isEmpty();
    const QString mode = gShop.gvBillNoMode;
    QString no = isY(s.fvPrintCheckNoTime) || mode == QLatin1String("P") ? checkNoCForm(r.checkNo) : r.checkNo;
    if (isY(s.fvPrintCheckNoCheckNo))
        no = (settled ? Format(b.billTime, QStringLiteral("hhmm")) : QString()) + no.right(1);
    if (mode != QLatin1String("Y") && mode != QLatin1String("C")) {
        QString l = QStringLiteral("帳單號: ") + no;
        if (settled)
            l += u' ' + r.work.fvPayCap;
        if (!r.rePrintFlag.isEmpty())
            l += u' ' + r.rePrintFlag;
        o.line(l);
    }
    if (!b.custNo.isEmpty())
        o.line(maskedCard(b.custNo, b.payType));
    if (isY(gShop.gvPrintServID))
        o.line(QStringLiteral("服務員: ") + PadRightB(r.work.fvServID, 6) + QStringLiteral("      收款: ")
               + PadRightB(r.work.fvUserID, 6));
    else
        o.line(QStringLiteral("收款員: ") + PadRightB(r.work.fvUserID, 6));
    const QString guests = b.custTotalText;
    if (isY(s.fvHideTimeMark) || isY(s.fvPrintCheckNoTime)) {
        if (!guests.isEmpty())
            o.line(QStringLiteral("客數:") + guests);
    } else {
        QString l = QStringLiteral("印單時間: ") + gBase.gsToday + QStringLiteral("  ") + r.now.toString(QStringLiteral("HH:mm"));
        if (!guests.isEmpty())
            l += QStringLiteral("   客數:") + guests;
        o.line(l);
    }
    if (!b.vipNo.isEmpty()) {
        QString l = QStringLiteral("會員編號: ") + b.vipNo;
        if (isY(s.fvChkPrintVIPName)) {
            const QList<DbRow> rows = readRows(billsql::memberEsc(b.vipNo));
            if (!rows.isEmpty()) {
                const DbRow &m = rows.first();
                l = QStringLiteral("會員: ") + billText(m, "CustName") + u'(' + b.vipNo + u')';
                if (Val(gShop.gvPointRate) > 0)
                    l += QStringLiteral(" 點數:") + billText(m, "TPoint");
                r.bonusAmt = billNumber(m, "TBonusAmt");
            }
        }
        o.text(l + u'\n'); // the member line ends with LF alone
    }
    if (isY(s.fvChkCheckInvNo) && settled)
        o.line(QStringLiteral("發票號碼: ") + r.d.inv.invNos);
    o.cmd({27, 33, 0});
    o.cmd({27, 51, 20});
}

void escBillItems(EscOut &o, EscBillRun &r, const EscItemLayout &l, bool port)
{
    const TM88Settings &s = r.s;
    o.line(l.rule);
    o.line(l.heading);
    o.line(l.rule);
    if (port)
        o.cmd({27, 51, 70});
    const QString tbl = billText(r.firstOrder, "TblName");
    const WalkResult walk = walkItems(r.d.items, escBillPolicy(s, tbl, port), dbWalkLookups(r.checkNo, LookupForm::Page),
                                      r.work.fvTblName);
    for (const BillLine &line : walk.lines) {
        if (line.kind == BillLine::Marker) {
            o.line(QStringLiteral(" .併單桌:") + line.orderPID + u'.');
            if (l.markerFeed)
                o.line(bytesText({27, 100, 1}));
        } else if (line.kind == BillLine::Item) {
            const QStringList lines = line.free ? escFreeLines(line.freeText, l.freeLoopField)
                                                : escItemLines(l, line.text + QStringLiteral(" x") + plainNumber(line.qty), line.amt);
            for (const QString &t : lines)
                o.line(t);
        }
    }
    if (!r.d.items.isEmpty())
        r.work.fvTblName = walk.lastOrder;
    r.sums = walk.sums;
    if (isY(gShop.gvSumOrderItems)) {
        for (const DbRow &row : readRows(billsql::freeItemsEsc(r.checkNo))) {
            const double qty = billNumber(row, "Qty");
            if (qty == 0)
                continue;
            const QString cap = billText(row, "PriceCap");
            QString t = billText(row, "ItemName") + (cap.isEmpty() ? QString() : u'-' + cap) + QStringLiteral(" x")
                        + plainNumber(qty);
            if (!isY(s.fvPrintCheckNoFreeAmt))
                t += u'(' + plainNumber(qty * billNumber(row, "Price")) + u')';
            for (const QString &x : escFreeLines(t, l.freeAfterField))
                o.line(x);
        }
    }
    o.cmd({27, 33, 0});
    o.cmd({28, 33, 0});
    if (port) {
        o.cmd({27, 51, 20});
        o.line(l.rule);
        if (GetSetting(QStringLiteral("QV3"), QStringLiteral("WS"), QStringLiteral("chkCountItem")) == QLatin1String("Y"))
            o.line(QStringLiteral("                  <共計: ") + plainNumber(r.sums.itemCount) + QStringLiteral("份>"));
        o.cmd({27, 51, 70});
    } else {
        o.line(l.rule);
        o.cmd({27, 51, 35});
    }
}

namespace {

// Discount, tax, stored-value deduction and top-up lines; lf: the port bill's
// own LF in the text.
void middleLines(EscOut &o, EscBillRun &r, bool port)
{
    const BillRecord &b = r.d.bill;
    const QString end = port ? QStringLiteral("\n") : QString();
    const auto out = [&](const QString &t) {
        if (port)
            o.text(t + end);
        else
            o.line(t);
    };
    if (b.discount > 0) {
        QString t = QStringLiteral("折扣額: ") + right8(u'-' + Format(b.discount, amtFmt())) + QStringLiteral("元 ");
        if (regKP("chkNoDiscountNote") != QLatin1String("Y") && !b.remark.isEmpty())
            t += QStringLiteral(" <") + b.remark + u'>';
        out(t);
    }
    if (b.tax > 0)
        out(r.s.fvTaxCap + u':' + escAmount8(b.tax, amtFmt()) + QStringLiteral("元 "));
    const bool balances = gShop.gvVCardType == QLatin1String("4");
    if (b.deductAmt != 0) {
        QString t = gShop.gvDeductCap + QStringLiteral(": ") + right8(Format(b.deductAmt, QStringLiteral("#,##0")))
                    + QStringLiteral("元 ");
        if (balances)
            t += QStringLiteral(", 餘額: ") + Format(r.bonusAmt, QStringLiteral("#,##0"));
        out(t);
    }
    if (billText(r.firstOrder, "TblName") == QStringLiteral("會員加值") && balances)
        out(QStringLiteral("加值後餘額: ") + Format(r.bonusAmt, QStringLiteral("#,##0")));
}

void paymentBreakdown(EscOut &o, const BillRecord &b)
{
    if (!(b.payType == QLatin1String("X") || (!b.payType.isEmpty() && b.cashAmt != 0)))
        return;
    QString caps[4];
    getMainPayType(caps[0], caps[1], caps[2], &caps[3]);
    o.text(QStringLiteral("  ("));
    QString parts;
    if (b.cashAmt != 0)
        parts += QStringLiteral("現金:") + Format(b.cashAmt, amtFmt()) + u' ';
    for (int i = 0; i < 4; ++i)
        if (b.payAmt[i] > 0)
            parts += caps[i] + u':' + Format(b.payAmt[i], amtFmt()) + (i < 3 ? QStringLiteral(" ") : QString());
    if (!parts.isEmpty())
        o.text(parts);
    o.line(QStringLiteral(")"));
}

void signatureLine(EscOut &o, const EscBillRun &r)
{
    const QString &cap = r.work.fvPayCap;
    if (!r.d.bill.custNo.isEmpty() && (cap == QStringLiteral("(複式)") || cap == QStringLiteral("(公司招待)")))
        o.line(QStringLiteral(" SIGN:[") + r.d.bill.custNo + QStringLiteral("] "));
}

} // namespace

void portBillTotals(EscOut &o, EscBillRun &r)
{
    const TM88Settings &s = r.s;
    const BillRecord &b = r.d.bill;
    const QString fmt = amtFmt();
    const double advance = r.sums.coupon, deduct = r.sums.deduct;
    r.orderAmt = b.orderAmt;
    if (advance != 0) {
        o.line(QStringLiteral("預代收: ") + escAmount8(advance, fmt) + QStringLiteral("元"));
        r.orderAmt -= advance;
    }
    o.line(QStringLiteral("消費額: ") + escAmount8(deduct != 0 ? r.orderAmt - deduct : r.orderAmt, fmt) + QStringLiteral("元"));
    if (b.service > 0)
        o.text(QStringLiteral("服務費: ") + escAmount8(b.service, fmt) + QStringLiteral("元 \n"));
    if (regKP("chkPrintSalesTotal") == QLatin1String("Y")) {
        o.cmd({27, 33, 32});
        o.cmd({28, 33, 4});
        o.line(QStringLiteral("應收金額: ") + Format(r.orderAmt + advance - deduct + b.service, fmt) + QStringLiteral("元"));
        o.cmd({27, 33, 0});
        o.cmd({28, 33, 0});
        o.line(QString(37, u'-'));
    }
    if (deduct != 0)
        o.line((gShop.gvCustVariant == QLatin1String("PELI") ? QStringLiteral("扣點額: ") : QStringLiteral("抵扣額: "))
               + escAmount8(deduct, fmt) + QStringLiteral("元"));
    middleLines(o, r, true);

    const QString total = Format(b.checkAmt, fmt);
    if (isY(s.fvChkLPTNoAdjustHS)) {
        o.line(PadLeftB(QStringLiteral("總金額: ") + total + QStringLiteral("元"), 38));
    } else {
        o.cmd({27, 100, 1});
        o.cmd({27, 33, 48});
        o.cmd({28, 33, 12});
        const QString cap = gShop.gvCustVariant == QLatin1String("PELI") ? QStringLiteral("付現額: ") : QStringLiteral("總金額: ");
        o.line(PadLeftB(cap + total + QStringLiteral("元"), 19));
        o.cmd({27, 33, 0});
        o.cmd({28, 33, 0});
        o.line({});
    }
    paymentBreakdown(o, b);
    if (isY(s.fvPrintCheckChange) && !b.billTime.isEmpty() && r.changeMsg && !r.changeMsg->isEmpty())
        o.line(*r.changeMsg);
    signatureLine(o, r);

    if (gShop.gvVCardType == QLatin1String("V") || !gShop.gsVCardSystem.isEmpty()) {
        o.line({});
        QString kind, remark, item;
        double pre = 0, cur = 0;
        if (!GetTxnLog_VCard(b.vipNo, r.checkNo, kind, pre, cur, remark, item)) {
            const QString last = r.d.items.isEmpty() ? billText(r.firstOrder, "OrderPID") : r.work.fvTblName;
            o.line(QStringLiteral("VIP: ") + b.vipNo + u'/' + last);
        } else {
            static const QStringList amounts = {QStringLiteral("抵扣"), QStringLiteral("加值"), QStringLiteral("抵扣沖正"),
                                                QStringLiteral("加值沖正")};
            static const QStringList points = {QStringLiteral("加點"), QStringLiteral("扣點"), QStringLiteral("加點沖正"),
                                               QStringLiteral("扣點沖正")};
            o.line(QStringLiteral(" 會員卡號: ") + b.vipNo);
            if (amounts.contains(kind)) {
                o.line(QStringLiteral(" 本期餘額: ") + plainNumber(cur));
                o.line(QStringLiteral(" 上期餘額: ") + plainNumber(pre));
            } else if (points.contains(kind)) {
                o.line(QStringLiteral(" 本期點數: ") + plainNumber(cur));
                o.line(QStringLiteral(" 上期點數: ") + plainNumber(pre)
                       + (gShop.gvVCardType == QLatin1String("V") ? QStringLiteral(", 交易點數: ") + plainNumber(cur - pre)
                                                                 : QString()));
            } else {
                o.line(QStringLiteral(" 交易備註: ") + remark);
            }
        }
    }

    QString seated;
    if (isY(s.fvPrintCheckEnterTime)) {
        const QList<DbRow> heads = readRows(billsql::orderHeadsByTime(r.checkNo));
        if (!heads.isEmpty())
            seated = QStringLiteral("<入座時間:") + Format(billText(heads.first(), "FileDate"), QStringLiteral("hh:mm"))
                     + u'>';
    }
    if (isY(s.fvChkLPTRemarkDW)) {
        o.line({});
        o.line(seated);
        o.cmd({27, 33, 12});
        o.cmd({28, 33, 4});
        o.line(gShop.gsTailText);
        o.cmd({27, 33, 0});
        o.cmd({28, 33, 0});
    } else if (!seated.isEmpty() || !gShop.gsTailText.isEmpty()) {
        if (!isY(s.fvChkLPTNoAdjustHS))
            o.line({});
        o.line(seated + QStringLiteral("  ") + gShop.gsTailText);
    }
    for (const QString *rem : {&s.fvSlipRemark1, &s.fvSlipRemark2, &s.fvSlipRemark3, &s.fvSlipRemark4})
        if (!rem->isEmpty())
            o.line(QStringLiteral("  ") + *rem);

    if (gShop.gvCustVariant == QLatin1String("GUX")) {
        const QList<DbRow> rows = readRows(billsql::voucherCount(r.checkNo));
        const double count = rows.isEmpty() ? 0 : billNumber(rows.first(), "Qty");
        if (count != 0) {
            o.line(QStringLiteral(" 贈百元券: ") + plainNumber(count) + QStringLiteral("張"));
            QString list;
            for (const DbRow &t : readRows(billsql::voucherNumbersOfStore(b.checkDate, r.checkNo, gShop.gsStoreName)))
                list += u'/' + billText(t, "TKNo");
            o.line(QStringLiteral(" 券號: ") + list);
        }
    }
}

// ---- the customer bill ----

void customerBillHead(EscOut &o, EscBillRun &r)
{
    const TM88Settings &s = r.s;
    const BillRecord &b = r.d.bill;
    const bool r58 = isY(s.fvChkPrintCheck58R);
    if (!isY(s.fvChkLPTNoAdjustHS)) {
        o.cmd({28, 83, 1, 1});
        o.cmd({27, 32, 1});
    }
    o.cmd({28, 112, 1, 0});
    if (r58) {
        o.cmd({27, 97, 2});
        o.text(PadRightB(gBase.gsCorpName, 30) + QStringLiteral("\r\n"));
    } else {
        o.text(QStringLiteral("    ") + gBase.gsCorpName + QStringLiteral("\r\n"));
    }
    if (!b.custNo.isEmpty())
        o.line(maskedCard(b.custNo, b.payType));
    const QString station = gShop.gsPOSID + u'-' + r.checkNo.mid(6).remove(u'-') + u'-'
                            + Format(b.fileDate, QStringLiteral("YYYYMMDD-HHMM"));
    o.line(r58 ? PadRightB(station, 30) : station);
    if (isY(s.fvChkCheckInvNo) && !b.billTime.isEmpty()) {
        const QString inv = QStringLiteral("發票號碼: ") + r.d.inv.invNos;
        o.line(r58 ? PadRightB(inv, 30) : inv);
    }
    o.cmd({27, 33, 0});
}

void customerBillTotals(EscOut &o, EscBillRun &r)
{
    const BillRecord &b = r.d.bill;
    const QString fmt = amtFmt();
    const double deduct = r.sums.deduct;
    r.orderAmt = b.orderAmt;
    if (deduct != 0) {
        o.line(QStringLiteral("消費額: ") + escAmount8(b.orderAmt - deduct, fmt) + QStringLiteral("元"));
        o.line(QStringLiteral("抵扣金額: ") + escAmount8(deduct, fmt) + QStringLiteral("元"));
    }
    if (b.service > 0)
        o.line(QStringLiteral("服務費: ") + escAmount8(b.service, fmt) + QStringLiteral("元 "));
    if (deduct != 0)
        o.line(QStringLiteral("抵扣額: ") + escAmount8(deduct, fmt) + QStringLiteral("元"));
    // The balance is the member's as the port bill reads it (0 without one).
    if (gShop.gvVCardType == QLatin1String("4") && !b.vipNo.isEmpty()) {
        const QList<DbRow> rows = readRows(billsql::memberEsc(b.vipNo));
        if (!rows.isEmpty())
            r.bonusAmt = billNumber(rows.first(), "TBonusAmt");
    }
    middleLines(o, r, false);
}

void customerBillPayments(EscOut &o, EscBillRun &r)
{
    paymentBreakdown(o, r.d.bill);
    signatureLine(o, r);
    o.line(gShop.gsTailText);
    o.line({});
    const bool r58 = isY(r.s.fvChkPrintCheck58R);
    for (const QString *rem : {&r.s.fvSlipRemark1, &r.s.fvSlipRemark2, &r.s.fvSlipRemark3, &r.s.fvSlipRemark4})
        if (!rem->isEmpty())
            o.line(r58 ? PadRightB(QStringLiteral("  ") + *rem, 30) : QStringLiteral("  ") + *rem);
}

// ---- bar codes ----

void customerBillBarcodes(EscOut &o, EscBillRun &r, const QString &kind, const QString &code,
                          const std::function<double()> &qtyLookup)
{
    const double amount = r.d.bill.checkAmt;
    o.line(PadLeftB(QStringLiteral("總共:") + plainNumber(r.sums.itemCount) + QStringLiteral("個,合計:")
                        + Format(amount, amtFmt()) + QStringLiteral("元"),
                    32));
    if (gShop.gvCustVariant != QLatin1String("KORU"))
        return;
    const BarcodeValues values {code, amount, r.checkNo, gBase.gsToday, gShop.gsPOSID, {}};
    const BarcodeSent sent = sendBarcode(
        o, BarcodeComposer::koruCustomerBill(), kind, values,
        [&qtyLookup]() -> QVariant { return qtyLookup ? qtyLookup() : 1.0; }, QStringLiteral("frmTM88II_PrintCheckKoruS"));
    if (sent.outcome == BarcodeSent::QueryFailed)
        throw AppError(sent.failure.number, sent.failure.description);
}

// ---- the QR slip ----

void qrSlip(EscOut &o, const QString &caption, const QString &value)
{
    o.cmd({27, 64});
    o.cmd({27, 97, 1});
    o.text(caption + QStringLiteral("\r\n"));
    const QByteArray data = Big5::encode(PadRightB(value, 200));
    const int n = int(data.size()) + 3;
    o.cmd({29, 40, 107, n % 256, n / 256, 49, 80, 48});
    for (char c : data)
        o.raw(QByteArray(1, c));
    // Stored data prints only when asked to.
    o.cmd({29, 40, 107, 3, 0, 49, 81, 48});
}

} // namespace qv
