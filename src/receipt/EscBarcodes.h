#pragma once
// Barcodes on the receipt printer: a kind's row of a barcode table sent as
// ESC/POS pieces (settings, GS k, line feeds), one piece per command.

#include "core/AppError.h"
#include "receipt/BarcodeComposer.h"

#include <QString>
#include <QVariant>

#include <functional>

namespace qv {

class EscOut;

// What became of one kind's barcodes.
struct BarcodeSent {
    enum Outcome {
        Nothing,       // no row, a row without steps, or an amount at or over the row's limit
        Sent,          // every step went out
        AmountTooWide, // the amount does not fit its field: the notice line went out instead
        QueryFailed,   // the quantity query failed; the commands before it stay sent
    } outcome = Nothing;
    Failure failure; // QueryFailed
};

// The item quantity a kind carries; it may throw.
using QuantityLookup = std::function<QVariant()>;

// Sends the barcodes of a kind from the table: the row found by printRow, its
// steps in order. Data that the row's ITF cannot carry goes out as CODE39 when
// the row says so; that and a too-wide amount are logged under procName.
BarcodeSent sendBarcode(EscOut &o, const BarcodeComposer &table, const QString &kind, const BarcodeValues &values,
                        const QuantityLookup &quantity, const QString &procName);

// The priced item quantity of a bill on the shared connection: 1 without a
// row, an empty sum 0. Throws when the query fails.
QVariant billItemQuantity(const QString &checkNo);

// The mall barcode of a kind, code and amount (today and the station from the
// globals). A failing quantity query is reported under "frmTM88II_EscBarCode"
// and absorbed: the bill goes on. The outcome is returned for callers that
// must stop on it.
BarcodeSent EscBarCode(EscOut &o, const QString &kind, const QString &code, const QVariant &amount,
                       const QString &checkNo, const QuantityLookup &quantity = {});

// The payment barcodes of the mall-barcode bill, between its total lines and
// its payment lines. setting is the bill's copy of the barcode setting
// ("KKK-CODE"); ntAmt the tax-free split option: "Y" reads the tax-free
// counter code (parameter StoreCodeNT) and, when there is one, prints the
// taxable and the tax-free part each under its caption. Ends with one LF.
// A failing parameter read throws; the mall barcode absorbs its own failures.
void mallBillBarcodes(EscOut &o, const QString &setting, const QString &ntAmt, double amount, double taxFree,
                      const QString &checkNo, const QuantityLookup &quantity = {});

// The customer variant's payment barcodes on its driver bill (nothing for
// another customer code). QueryFailed ends that bill: the caller reports it.
BarcodeSent koruBillBarcodes(EscOut &o, const QString &kind, const QString &code, double amount,
                             const QString &checkNo, const QuantityLookup &quantity = {});

// The customer variant's amount barcode in the driver bill's heading (kind
// CSB: the mall CSB without its leading LF). Sent reports whether it printed.
BarcodeSent koruHeadingBarcode(EscOut &o, const QString &kind, double amount);

} // namespace qv
