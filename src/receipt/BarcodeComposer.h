#pragma once
// The data that payment and mall barcodes carry. Each barcode kind is a row of
// a table: per symbol its symbology, the fields its data joins in order and an
// optional check digit over them; for the receipt printer also its bar height,
// module width, font line, symbology, line feeds and amount limit. Forms that
// print barcodes (the payment screen, the bills) each have a table of their
// own, sharing the rows they have in common, so a new kind is a new row, never
// a new procedure.

#include "platform/PrintDoc.h"

#include <QString>
#include <QStringView>
#include <QVariant>

#include <optional>
#include <vector>

namespace qv {

// What a symbol's data is built from.
struct BarcodeValues {
    QString code;     // the fixed code of the barcode setting
    QVariant amount;  // the bill amount
    QVariant checkNo; // the bill number; invalid when the caller gave none
    QString today;    // "YYYY/MM/DD"
    QString posId;    // this POS station
    QVariant quantity; // the bill's priced item quantity (kinds that carry it)
};

// One piece of a symbol's data.
struct BarcodeField {
    enum class Source : quint8 {
        Literal,       // text as it stands
        Code,          // the code zero-filled to width; a longer code keeps its first bytes
        Amount,        // the amount's text zero-filled to width (350.5 in 6 is 0350.5)
        AmountRounded, // the amount to the nearest whole number, at least width digits
        BillDigits,    // the bill number with "-" and "P" as "0", zero-filled to width
        DateStation,   // today as YYMMDD, the POS id's last two characters, the bill's tail number in width places
        CodeRight,     // the code blank-filled on the right to width; a longer code keeps its first bytes
        CodeText,      // the code as it stands; width > 0 keeps its first width characters
        CodeOr,        // the code as it stands, text when the code is empty
        Quantity,      // the quantity to the nearest whole number, at least width digits
    };
    Source source = Source::Literal;
    int width = 0;
    QString text; // Literal

    static BarcodeField literal(const QString &t) { return {Source::Literal, 0, t}; }
    static BarcodeField code(int w) { return {Source::Code, w, {}}; }
    static BarcodeField amount(int w) { return {Source::Amount, w, {}}; }
    static BarcodeField amountRounded(int digits) { return {Source::AmountRounded, digits, {}}; }
    static BarcodeField billDigits(int w) { return {Source::BillDigits, w, {}}; }
    static BarcodeField dateStation(int w) { return {Source::DateStation, w, {}}; }
    static BarcodeField codeRight(int w) { return {Source::CodeRight, w, {}}; }
    static BarcodeField codeText(int first = 0) { return {Source::CodeText, first, {}}; }
    static BarcodeField codeOr(const QString &t) { return {Source::CodeOr, 0, t}; }
    static BarcodeField quantity(int digits) { return {Source::Quantity, digits, {}}; }
};

// A check digit over the data composed so far; appended as one character.
using BarcodeCheckDigit = QChar (*)(QStringView data);

struct BarcodeRecipe {
    BarcodeSymbology symbology = BarcodeSymbology::Code39;
    std::vector<BarcodeField> fields;
    BarcodeCheckDigit checkDigit = nullptr;
};

// How a receipt printer is told to draw a kind (the GS k symbology byte).
enum class EscSymbology : quint8 { Code39 = 4, Itf = 5, Code128 = 73 };

// One step of a kind's command sequence on a receipt printer.
struct BarcodeStep {
    enum Kind : quint8 {
        Settings, // GS h height, GS w width, GS H 2, GS f 49 when the row has the font line
        Symbol,   // GS k with the composed data of symbol `symbol`
        LineFeed, // an empty line (the byte 10)
        Width1,   // GS w 1 again
        Quantity, // ask for the item quantity (it may fail: the commands so far stay sent)
    } kind;
    int symbol = 0;
};

// A kind on the receipt printer. A kind without steps prints nothing.
struct BarcodePrint {
    int height = 80, width = 2;
    bool font = true; // GS f 49
    EscSymbology symbology = EscSymbology::Code39;
    std::vector<BarcodeStep> steps;
    double amountBelow = 0;      // > 0: nothing at all from this amount up
    bool code39WhenNotItf = false; // ITF data that is not an even count of digits goes out as CODE39
};

struct BarcodeKind {
    QString kind; // compared exactly, letter case included
    std::vector<BarcodeRecipe> symbols;
    BarcodePrint print; // unused by the screen
};

struct ComposedBarcode {
    BarcodeSymbology symbology = BarcodeSymbology::Code39;
    QString data;
    // The amount's text is longer than its field: the cut data would ask for
    // another sum, so the symbol must not be printed.
    bool amountTooLong = false;
};

class BarcodeComposer {
public:
    // fallback: the row of every kind outside the table, the empty kind included.
    explicit BarcodeComposer(std::vector<BarcodeKind> kinds, std::optional<BarcodeKind> fallback = std::nullopt)
        : m_kinds(std::move(kinds)), m_fallback(std::move(fallback))
    {
    }

    // The kinds of the payment barcode screen: CS6, CS5, CS4, CS3, CS2.
    static const BarcodeComposer &paymentScreen();
    // The mall barcodes of the bills: eighteen kind codes, nothing for any other.
    static const BarcodeComposer &mallBill();
    // The customer variant's payment barcodes on its driver bill: five rows
    // of the mall table, CS6, CS3, CS2, "Y" (nothing) and a CODE39 fallback.
    static const BarcodeComposer &koruDriverBill();
    // The amount barcode of the customer variant's driver bill heading: CSB
    // without the leading LF.
    static const BarcodeComposer &koruDriverHeading();
    // The same on the customer bill: CSB, CSA and CS9 too, the same CODE39 fallback.
    static const BarcodeComposer &koruCustomerBill();

    const std::vector<BarcodeKind> &kinds() const { return m_kinds; }
    // The first row whose kind equals the text exactly; nullptr for none.
    const BarcodeKind *find(const QString &kind) const;
    // The row a kind prints with: its own (a non-empty kind), else the fallback; nullptr for none.
    const BarcodeKind *printRow(const QString &kind) const;
    // The symbols of a row, in print order.
    static std::vector<ComposedBarcode> compose(const BarcodeKind &row, const BarcodeValues &values);
    // The symbols of a kind, in print order; none for a kind outside the table.
    // Throws AppError when a field needs the bill number and none was given.
    std::vector<ComposedBarcode> compose(const QString &kind, const BarcodeValues &values) const;

    // A barcode setting "KKK-CODE": characters 1 to 3 the kind, 5 to the end the code.
    static void splitSetting(const QString &setting, QString &kind, QString &code);

    // One field's text; amountTooLong (when given) is set for an Amount field
    // whose text does not fit.
    static QString field(const BarcodeField &f, const BarcodeValues &values, bool *amountTooLong = nullptr);

private:
    std::vector<BarcodeKind> m_kinds;
    std::optional<BarcodeKind> m_fallback;
};

// |sum of the digits in odd places − sum in even places| mod 10, places counted
// from 1 at the left; a character that is not a digit counts 0.
QChar differenceCheckDigit(QStringView data);
// The weighted check digit: odd places once, even places three times, to the next ten.
QChar weightedCheckDigit(QStringView data);
// Whether ITF can carry the data: digits only, an even count of them.
bool itfCarries(QStringView data);

// The bill number's tail from character 9 when it holds an upper-case "P",
// else from character 7; a first character that is not a digit is dropped.
QString billTail(const QString &checkNo);

} // namespace qv
