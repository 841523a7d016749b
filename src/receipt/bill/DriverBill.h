#pragma once
// The ESC/POS bills sent through the printer driver (one pass-through block
// per piece, lines ending LF): the customer variant's bill with its payment
// barcodes and the bill with mall barcodes. Both are rows of one profile on
// the shared sections: the item block, the amount lines and payment line of
// the driver bills, the card transaction block of the port bills.

#include "BillEsc.h"

namespace qv {

struct DriverBillProfile {
    enum class Barcodes { Koru, Mall };
    QString procName;         // the name failures are reported under
    Barcodes barcodes = Barcodes::Mall;
    bool spacing = false;     // FS S 1 1 and ESC SP 1 open the heading (unless chkLPTNoAdjustHS)
    bool koruKinds = false;   // the customer variant's heading follows the barcode kind
    bool woqShort = false;    // customer "WOQ": no heading, items or amount lines before the total
    bool tableLine = false;   // "[帳單] " and the table (unless PrintCheckNoTblName)
    bool payCapOnBillNo = false; // the bill-number line carries the payment caption
    bool blankBeforeTotal = false;
    bool taxFreeSum = false;  // "NT" rows summed apart for the barcodes
    QString cutKind;          // a barcode kind that always cuts ("" none)
};

extern const DriverBillProfile kDriverBillVSPDC;
extern const DriverBillProfile kDriverBillBarCode;

// The bill-number text of the driver bills: the whole number, its "C" form
// under PrintCheckNoTime or numbering mode "P", then the time mark.
QString driverBillNoText(const QString &checkNo, const QString &billTime, bool noTime, const QString &numberMode,
                         bool timeMark);

// One driver bill being built: the barcode setting taken at entry and its parts.
struct DriverBillRun {
    const DriverBillProfile &p;
    EscBillRun &r;
    QString setting, kind, code;
    bool shortBill = false; // "WOQ": from the heading straight to the total line
};

void driverHead(EscOut &o, DriverBillRun &b);
void driverItems(EscOut &o, DriverBillRun &b);
void driverTotals(EscOut &o, DriverBillRun &b);
// The payment barcodes; a failing quantity query of the customer variant's
// kinds throws (the bill ends), the mall barcode absorbs its own.
void driverBarcodes(EscOut &o, DriverBillRun &b);
void driverPayments(EscOut &o, DriverBillRun &b);
void driverClosing(EscOut &o, DriverBillRun &b);

} // namespace qv
