#pragma once
// The ESC/POS bills sent through the printer driver (one pass-through block
// per piece, lines ending LF): the customer variant's bill with its payment
// barcodes and the bill with mall barcodes. Both are profile rows: the item
// block is the driver emitter's, the amount lines, payment lines and closing
// are the port bill routines under a row of their own.

#include "BillEsc.h"
#include "PortBill.h"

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
    bool taxFreeSum = false;  // "NT" rows summed apart for the barcodes
    QString cutKind;          // a barcode kind that always cuts ("" none)
    PortBillProfile port;     // the row of the totals, payment and closing routines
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
    PortBillRun &b;
    QString setting, kind, code;
    bool shortBill = false; // "WOQ": from the heading straight to the total line
};

void driverHead(EscOut &o, DriverBillRun &d);
void driverItems(EscOut &o, DriverBillRun &d);
void driverTotals(EscOut &o, DriverBillRun &d);
// The payment barcodes; a failing quantity query of the customer variant's
// kinds throws (the bill ends), the mall barcode absorbs its own.
void driverBarcodes(EscOut &o, DriverBillRun &d);
void driverPayments(EscOut &o, DriverBillRun &d);
void driverClosing(EscOut &o, DriverBillRun &d);

} // namespace qv
