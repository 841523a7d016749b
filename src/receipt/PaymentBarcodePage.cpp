#include "receipt/PaymentBarcodePage.h"

#include "core/AppError.h"
#include "platform/PrintDoc.h"

namespace qv {

namespace {

double fontSizeOf(const QVariant &v)
{
    bool ok = false;
    const double size = v.toDouble(&ok);
    if (!ok || !v.isValid())
        throw AppError(errTypeMismatch, QStringLiteral("Type mismatch"));
    if (size <= 0)
        throw AppError(errInvalidCall, QStringLiteral("條碼字型大小不正確: %1").arg(v.toString()));
    return size;
}

// One symbol as a line of the barcode font, or the notice in its place.
// Returns false when the symbol was replaced (its text is left out too).
bool printSymbol(PrintDoc &vsp, const ComposedBarcode &s)
{
    if (s.amountTooLong) {
        vsp.setFontName(PaymentBarcodePage::textFont());
        vsp.setFontSize(12);
        vsp.paragraph(PaymentBarcodePage::amountTooLongText());
        return false;
    }
    if (!vsp.barcodeParagraph(s.symbology, s.data))
        throw AppError(errInvalidCall, vsp.lastError());
    return true;
}

void printText(PrintDoc &vsp, const QString &data)
{
    vsp.setCurrentY(vsp.currentY() + PaymentBarcodePage::kTextGap);
    vsp.setFontName(PaymentBarcodePage::textFont());
    vsp.setFontSize(12);
    vsp.setCurrentX(PaymentBarcodePage::kLeft);
    vsp.paragraph(data);
}

void printSymbolAndText(PrintDoc &vsp, const ComposedBarcode &s)
{
    if (printSymbol(vsp, s))
        printText(vsp, s.data);
}

} // namespace

void PaymentBarcodePage::draw(PrintDoc &vsp, const PaymentBarcodeArgs &args)
{
    QString kind, code;
    if (!args.setting.isEmpty())
        BarcodeComposer::splitSetting(args.setting, kind, code);
    const BarcodeValues values{code, args.amount, args.checkNo, args.today, args.posId, {}};

    vsp.startDoc();
    vsp.setCurrentY(kTop);
    vsp.setFontName(barcodeFont());
    vsp.setCurrentX(kLeft);
    const BarcodeKind *row = BarcodeComposer::paymentScreen().find(kind);
    if (row) {
        const double size = fontSizeOf(args.fontSize);
        const std::vector<ComposedBarcode> symbols = BarcodeComposer::paymentScreen().compose(kind, values);
        vsp.setFontSize(size);
        printSymbolAndText(vsp, symbols.at(0));
        if (symbols.size() > 1) {
            vsp.setFontName(barcodeFont());
            vsp.setFontSize(size);
            vsp.setCurrentY(vsp.currentY() + kSymbolGap);
            // CS6 draws its second symbol where the text line left the position,
            // at the start of the line; the others at the left edge of the texts.
            if (kind != QStringLiteral("CS6"))
                vsp.setCurrentX(kLeft);
            printSymbolAndText(vsp, symbols.at(1));
        }
    }
    vsp.endDoc();
}

} // namespace qv
