/*
 * Turns bill amounts into captioned totals rows for three bill forms, and builds the payment and
 * tax-free lines. pageTotalsInput copies a bill record, the item walk's sums and two shop settings
 * into a PageTotalsInput, and pageTotalsRows turns that into an ordered row list.
 * classicTotalsRows and slip4x8TotalsRows do the same for their forms from plain values.
 * totalsRowCells renders any of these rows as a caption cell and a signed amount cell. Nothing
 * here keeps state; only pageTotalsInput reads the shop settings in gShop.
 */
#include "BillTotals.h"

#include "BillLoader.h"
#include "ItemWalker.h"

#include "core/Formats.h"
#include "core/fdQV3.h"
#include "receipt/PortTickets.h"

namespace qv {

// A remark longer than three characters becomes the whole caption in parentheses: a four-character
// remark R gives "(R)", while "九折" gives "折扣(九折)". The no-note setting or an empty remark gives
// the plain caption.
QString discountCaption(const QString &remark, bool noDiscountNote)
{
    if (noDiscountNote || remark.isEmpty())
        return QStringLiteral("折扣:");
    if (remark.size() > 3)
        return u'(' + remark + u')';
    return QStringLiteral("折扣(") + remark + u')';
}

// depositSum is not set here, so it stays 0 and the page bills filled by this function print no
// deposit row.
PageTotalsInput pageTotalsInput(const BillRecord &b, const WalkSums &sums, double memberBalance, const QString &shortTbl,
                                const QString &taxCap, bool noDiscountNote, bool salesTotal)
{
    PageTotalsInput in;
    in.orderAmt = b.orderAmt;
    in.service = b.service;
    in.discount = b.discount;
    in.tax = b.tax;
    in.deductAmt = b.deductAmt;
    in.checkAmt = b.checkAmt;
    in.deductSum = sums.deduct;
    in.couponSum = sums.coupon;
    in.memberBalance = memberBalance;
    in.remark = b.remark;
    in.taxCap = taxCap;
    in.deductCap = gShop.gvDeductCap;
    in.vcardType = gShop.gvVCardType;
    in.shortTblName = shortTbl;
    in.noDiscountNote = noDiscountNote;
    in.salesTotal = salesTotal;
    return in;
}

// Coupons leave the order amount before the consumption row and come back in the sales total.
// Example: orderAmt 1000, couponSum 100, deductSum 50 gives 預代收 100, then 消費額 900 - 50 = 850, and
// a total of 900 + 100 - discount - 50 + service.
QList<TotalsRow> pageTotalsRows(const PageTotalsInput &in)
{
    QList<TotalsRow> rows;
    double orderAmt = in.orderAmt;
    if (in.couponSum != 0) {
        rows.append({QStringLiteral("預代收:"), in.couponSum});
        orderAmt -= in.couponSum;
    }
    // less only decides whether to subtract: with deductSum 30 and depositSum -30 it is 0, and the
    // row shows orderAmt unreduced.
    const double less = in.deductSum + in.depositSum;
    // Every form shows the consumption: without it the rows do not add up to the total.
    rows.append({QStringLiteral("消費額:"), less != 0 ? orderAmt - in.deductSum - in.depositSum : orderAmt});
    if (in.service > 0)
        rows.append({QStringLiteral("服務費:"), in.service});
    if (in.discount > 0)
        rows.append({discountCaption(in.remark, in.noDiscountNote), in.discount, true});
    if (in.salesTotal)
        rows.append({QStringLiteral("  合計:"),
                     orderAmt + in.couponSum - in.discount - in.deductSum - in.depositSum + in.service, false, true});
    if (in.deductSum != 0)
        rows.append({QStringLiteral("抵扣額:"), in.deductSum});
    if (in.depositSum != 0)
        rows.append({QStringLiteral("訂金抵扣:"), in.depositSum});
    if (in.tax > 0)
        rows.append({in.taxCap, in.tax});
    const bool deductRow = in.deductAmt != 0;
    if (deductRow)
        rows.append({in.deductCap, in.deductAmt, true});
    // Balance rows need card type "4": one follows the deduction row, and one is added for a table
    // named "會員加值"; the two tests are made independently.
    const bool card4 = in.vcardType == QLatin1String("4");
    if (deductRow && card4)
        rows.append({QStringLiteral("餘額"), in.memberBalance});
    if (in.shortTblName == QStringLiteral("會員加值") && card4)
        rows.append({QStringLiteral("餘額"), in.memberBalance});
    // The check amount always closes the list, with a rule above it.
    rows.append({QStringLiteral("結帳額:"), in.checkAmt, false, true});
    return rows;
}

// Summed items with a deduction split the amount into the pre-deduction amount and the deduction.
// Otherwise a single consumption row carries it. The service row prints even when it is 0.
QList<TotalsRow> classicTotalsRows(const ClassicTotalsInput &in)
{
    QList<TotalsRow> rows;
    if (in.summed && in.deductSum != 0) {
        rows.append({QStringLiteral("原消費額:"), in.orderAmt - in.deductSum});
        rows.append({QStringLiteral("抵扣金額:"), in.deductSum});
    } else {
        rows.append({QStringLiteral("消費金額:"), in.orderAmt});
    }
    rows.append({QStringLiteral("服務費:"), in.service});
    if (in.discount > 0)
        rows.append({QStringLiteral("折扣額:"), in.discount});
    if (in.tax > 0)
        rows.append({QStringLiteral("代小加計:"), in.tax});
    // The member card's share, as the other bills show it: the rows add up to the total.
    if (in.deductAmt != 0)
        rows.append({in.deductCap, in.deductAmt, true});
    rows.append({QStringLiteral("結帳金額:"), in.checkAmt});
    return rows;
}

// Service always prints, while discount and tax print only above 0. Unlike the page form, the
// discount carries no minus sign.
QList<TotalsRow> slip4x8TotalsRows(double orderAmt, double service, double discount, double tax, double checkAmt)
{
    QList<TotalsRow> rows = {{QStringLiteral("消費金額:"), orderAmt}, {QStringLiteral("服務費:"), service}};
    if (discount > 0)
        rows.append({QStringLiteral("折扣-它項:"), discount});
    if (tax > 0)
        rows.append({QStringLiteral("加計項:"), tax});
    rows.append({QStringLiteral("結帳金額:"), checkAmt});
    return rows;
}

// The minus sign is prefixed as text, so the format only ever sees the stored amount.
QStringList totalsRowCells(const TotalsRow &row, const QString &amtFmt)
{
    return {row.caption, (row.minus ? QStringLiteral("-") : QString()) + Format(row.amount, amtFmt) + QStringLiteral("元")};
}

// Pay type "X" always gets the line. Any other non-empty type needs cash: above 0 under
// cashPositive, or merely not 0 otherwise, so negative cash counts only in the second case.
bool paymentLineDue(const QString &payType, double cashAmt, bool cashPositive)
{
    return payType == QLatin1String("X") || (!payType.isEmpty() && (cashPositive ? cashAmt > 0 : cashAmt != 0));
}

// Cash uses the same test as paymentLineDue. Types 1 to 3 each end with a space and type 4 does
// not, so without a type-4 amount the text ends with a space before ")".
QString paymentLine(double cashAmt, const double payAmt[4], const QString caps[4], bool cashPositive)
{
    const QString fmt = QStringLiteral("#,##0");
    QString t = QStringLiteral("(");
    if (cashPositive ? cashAmt > 0 : cashAmt != 0)
        t += QStringLiteral("現金:") + Format(cashAmt, fmt) + u' ';
    for (int i = 0; i < 3; ++i)
        if (payAmt[i] > 0)
            t += caps[i] + u':' + Format(payAmt[i], fmt) + u' ';
    if (payAmt[3] > 0)
        t += caps[3] + u':' + Format(payAmt[3], fmt);
    return t + u')';
}

// The taxable part is the check amount minus the tax-free sum: 1000 and 200 give tax-free 200 and
// taxable 800.
QString taxFreeLine(double taxFreeSum, double checkAmt)
{
    return QStringLiteral("免稅金額: ") + plainNumber(taxFreeSum) + QStringLiteral(", 應稅: ")
           + plainNumber(checkAmt - taxFreeSum);
}

} // namespace qv
