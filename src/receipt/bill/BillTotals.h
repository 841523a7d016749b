#pragma once
// The totals rows and the payment line of the bills: which rows a bill
// prints, their captions, amounts, signs and rules. Plain values in, rows
// out; the emitters lay them out.

#include <QList>
#include <QString>
#include <QStringList>

namespace qv {

struct BillRecord;
struct WalkSums;

struct TotalsRow {
    QString caption;
    double amount = 0;
    bool minus = false; // "-" before the formatted amount
    bool ruled = false; // a rule above the row
};

// The page bill's totals.
struct PageTotalsInput {
    double orderAmt = 0, service = 0, discount = 0, tax = 0, deductAmt = 0, checkAmt = 0;
    double deductSum = 0, couponSum = 0, depositSum = 0;
    double memberBalance = 0;
    QString remark;       // the bill remark (discount caption)
    QString taxCap;       // caption of the tax row
    QString deductCap;    // caption of the deduction-amount row
    QString vcardType;    // "4": balance rows
    QString shortTblName; // "會員加值": a top-up bill
    bool noDiscountNote = false;
    bool salesTotal = false;
};
QList<TotalsRow> pageTotalsRows(const PageTotalsInput &in);
// The totals input as every page bill fills it from its bill row and item walk.
PageTotalsInput pageTotalsInput(const BillRecord &b, const WalkSums &sums, double memberBalance, const QString &shortTbl,
                                const QString &taxCap, bool noDiscountNote, bool salesTotal);
QString discountCaption(const QString &remark, bool noDiscountNote);

// The classic bill's totals.
struct ClassicTotalsInput {
    bool summed = false;
    double deductSum = 0, orderAmt = 0, service = 0, discount = 0, tax = 0, checkAmt = 0;
    double deductAmt = 0; // the member card's share
    QString deductCap;
};
QList<TotalsRow> classicTotalsRows(const ClassicTotalsInput &in);

// The 4x8 bill's totals.
QList<TotalsRow> slip4x8TotalsRows(double orderAmt, double service, double discount, double tax, double checkAmt);

// A totals row's cells: the caption, then ["-"] amount "元".
QStringList totalsRowCells(const TotalsRow &row, const QString &amtFmt);

// The page bill's payment line: printed for pay type "X", or any pay type with cash.
// cashPositive: only cash above 0 counts (else any cash but 0).
bool paymentLineDue(const QString &payType, double cashAmt, bool cashPositive = false);
// caps: captions of pay types 1 to 4.
QString paymentLine(double cashAmt, const double payAmt[4], const QString caps[4], bool cashPositive = false);
// The tax-free line.
QString taxFreeLine(double taxFreeSum, double checkAmt);

} // namespace qv
