#pragma once
// The data that payment and mall barcodes carry. Each barcode kind is a row of
// a table: per symbol its symbology, the fields its data joins in order and an
// optional check digit over them. Forms that print barcodes (the payment screen,
// the bills) each have a table of their own; the fields and check digits are
// shared, so a new kind is a new row, never a new procedure.

#include "platform/PrintDoc.h"

#include <QString>
#include <QStringView>
#include <QVariant>

#include <vector>

namespace qv {

// What a symbol's data is built from.
struct BarcodeValues {
    QString code;     // the fixed code of the barcode setting
    QVariant amount;  // the bill amount
    QVariant checkNo; // the bill number; invalid when the caller gave none
    QString today;    // "YYYY/MM/DD"
    QString posId;    // this POS station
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
};

// A check digit over the data composed so far; appended as one character.
using BarcodeCheckDigit = QChar (*)(QStringView data);

struct BarcodeRecipe {
    BarcodeSymbology symbology = BarcodeSymbology::Code39;
    std::vector<BarcodeField> fields;
    BarcodeCheckDigit checkDigit = nullptr;
};

struct BarcodeKind {
    QString kind; // compared exactly, letter case included
    std::vector<BarcodeRecipe> symbols;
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
    explicit BarcodeComposer(std::vector<BarcodeKind> kinds) : m_kinds(std::move(kinds)) {}

    // The kinds of the payment barcode screen: CS6, CS5, CS4, CS3, CS2.
    static const BarcodeComposer &paymentScreen();

    const std::vector<BarcodeKind> &kinds() const { return m_kinds; }
    // The first row whose kind equals the text exactly; nullptr for none.
    const BarcodeKind *find(const QString &kind) const;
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
};

// |sum of the digits in odd places − sum in even places| mod 10, places counted
// from 1 at the left; a character that is not a digit counts 0.
QChar differenceCheckDigit(QStringView data);

// The bill number's tail from character 9 when it holds an upper-case "P",
// else from character 7; a first character that is not a digit is dropped.
QString billTail(const QString &checkNo);

} // namespace qv
