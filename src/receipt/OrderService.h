#pragma once
// The service charge of an order: its item amount, the part that bears a
// charge, and the charge itself. Sums are kept in integer hundredths so that
// a half rounds up exactly (123.5 -> 124, -12.5 -> -12).

#include <QString>
#include <QVariant>

namespace qv {

struct TM88Settings;

// An amount in whole hundredths (rounded to the nearest hundredth).
qint64 toHundredths(double amount);

// C(rate, base, m): the largest whole number not above rate x base x m / 100 + 0.5;
// base in hundredths, rate in per cent.
qint64 serviceCharge(double ratePercent, qint64 baseHundredths, int multiplier);

struct OrderServiceResult {
    double service = 0;
    double orderAmt = 0;
    double deductAmt = 0; // always 0: no item is taken as a deduction
};

// Reads the order's items (and its table when the charge depends on it) on the
// shared connection. False after a failure, reported through ShowError under
// "frmTM88II_CalcOrderService"; out is then unchanged.
bool CalcOrderService(const TM88Settings &s, const QVariant &pvOPDate, const QVariant &pvOrderPID,
                      const QVariant &pvAreaNo, const QVariant &pvTblNo, const QVariant &pvTblName,
                      OrderServiceResult &out);

} // namespace qv
