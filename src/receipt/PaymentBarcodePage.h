#pragma once
// The page of the payment barcode screen: the symbols of one bill, each
// followed by its human-readable text, laid out on a print control.

#include "receipt/BarcodeComposer.h"

#include <QString>
#include <QVariant>

namespace qv {

class PrintDoc;

struct PaymentBarcodeArgs {
    QVariant fontSize; // points of the barcode line; must be a number
    QString setting;   // "KKK-CODE": kind, one skipped character, code
    QVariant amount;
    QVariant checkNo;  // invalid when the caller gave none
    QString today;     // "YYYY/MM/DD"
    QString posId;
};

class PaymentBarcodePage {
public:
    static constexpr int kLeft = 1000;      // X of every text line
    static constexpr int kTop = 1200;       // Y of the first symbol
    static constexpr int kTextGap = 50;     // between a symbol and its text
    static constexpr int kSymbolGap = 400;  // between a text and the next symbol
    static QString barcodeFont() { return QStringLiteral("IDAutomationHC39M"); }
    static QString textFont() { return QStringLiteral("新細明體"); }
    // Printed in place of a symbol whose amount does not fit its field.
    static QString amountTooLongText() { return QStringLiteral("金額超過條碼欄位"); }

    // Starts a document on vsp, draws the symbols of the setting's kind (none
    // for a kind outside the table) and ends the document. Throws AppError on
    // a font size that is no number, a missing bill number, or data Code 39
    // cannot carry; the document is then left unfinished for the caller to discard.
    static void draw(PrintDoc &vsp, const PaymentBarcodeArgs &args);
};

} // namespace qv
