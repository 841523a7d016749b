/*
 * Composes the text of payment barcodes from per-kind tables, together with how a printer lays
 * them out. A BarcodeKind row holds one recipe per symbol. compose joins each recipe's fields,
 * built by field() from BarcodeValues, then appends the recipe's check digit if it has one. Each
 * static table is built once, on first call, and the driver and customer tables copy rows from the
 * mall bill through mallRow. printRow falls back to a table's fallback row, but compose does not.
 */
#include "receipt/BarcodeComposer.h"

#include "core/AppError.h"
#include "core/Formats.h"
#include "core/basBaseText.h"
#include "platform/Big5.h"

namespace qv {

namespace {

// Any character outside 0-9 counts as zero, so dashes and letters add nothing to a check sum.
int digitValue(QChar c) { return c >= u'0' && c <= u'9' ? c.unicode() - u'0' : 0; }

// BillDigits and DateStation need the bill number. An invalid one throws AppError instead of
// yielding a symbol without it.
QString checkNoText(const BarcodeValues &v)
{
    if (!v.checkNo.isValid())
        throw AppError(errInvalidCall, QStringLiteral("缺少帳單號碼"));
    return ToText(v.checkNo);
}

} // namespace

// Sums the digits at even and at odd indexes separately and keeps the last digit of their
// difference. For "1234": 1+3 = 4 and 2+4 = 6, |4-6| = 2, giving '2'.
QChar differenceCheckDigit(QStringView data)
{
    int odd = 0, even = 0;
    for (qsizetype i = 0; i < data.size(); ++i)
        (i % 2 == 0 ? odd : even) += digitValue(data[i]);
    return QChar(u'0' + std::abs(odd - even) % 10);
}

// Weights digits 1, 3, 1, 3 from the first character and returns what lifts the sum to a multiple
// of ten. For "12": 1×1+3×2 = 7, and (10-7)%10 = 3 gives '3'. A sum already ending in 0 gives '0'.
QChar weightedCheckDigit(QStringView data)
{
    int sum = 0;
    for (qsizetype i = 0; i < data.size(); ++i)
        sum += (i % 2 == 0 ? 1 : 3) * digitValue(data[i]);
    return QChar(u'0' + (10 - sum % 10) % 10);
}

// True only for a non-empty string with an even count of ASCII digits, since interleaved 2 of 5
// encodes digits in pairs.
bool itfCarries(QStringView data)
{
    if (data.isEmpty() || data.size() % 2 != 0)
        return false;
    for (QChar c : data)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// Skips 8 characters of a bill number that holds a capital P, else 6, then drops one more when the
// rest starts with a non-digit. For example, "123456-0012" gives "-0012" and then "0012".
QString billTail(const QString &checkNo)
{
    QString tail = checkNo.mid(checkNo.contains(u'P', Qt::CaseSensitive) ? 8 : 6);
    if (tail.isEmpty() || !(tail[0] >= u'0' && tail[0] <= u'9'))
        tail = tail.mid(1);
    return tail;
}

// Amount sets *amountTooLong, and never clears it, when the amount's Big5 byte count exceeds the
// width. A flag set by one field therefore stays set for the whole symbol.
QString BarcodeComposer::field(const BarcodeField &f, const BarcodeValues &v, bool *amountTooLong)
{
    switch (f.source) {
    case BarcodeField::Source::Literal:
        return f.text;
    case BarcodeField::Source::Code:
        return PadLeftZeroB(v.code, f.width);
    case BarcodeField::Source::CodeRight:
        return PadRightB(v.code, f.width);
    case BarcodeField::Source::Amount:
        if (amountTooLong && Big5::byteLength(ToText(v.amount)) > f.width)
            *amountTooLong = true;
        return PadLeftZeroB(v.amount, f.width);
    case BarcodeField::Source::AmountRounded:
        return Format(v.amount, QString(f.width, u'0'));
    case BarcodeField::Source::BillDigits: {
        QString n = checkNoText(v);
        // For example, "P12-3" becomes "01203" before zero-filling.
        n.replace(u'-', u'0');
        n.replace(u'P', u'0');
        return PadLeftZeroB(n, f.width);
    }
    case BarcodeField::Source::CodeText:
        return f.width > 0 ? v.code.left(f.width) : v.code;
    case BarcodeField::Source::CodeOr:
        return v.code.isEmpty() ? f.text : v.code;
    case BarcodeField::Source::Quantity:
        return Format(v.quantity, QString(f.width, u'0'));
    case BarcodeField::Source::DateStation: {
        const QString tail = billTail(checkNoText(v));
        // The date as YYMMDD, the last two characters of posId, then the numeric value of the bill
        // tail zero-filled to width. A tail of "0012" becomes 12, which at width 8 gives
        // "00000012".
        return Format(v.today, QStringLiteral("YYMMDD")) + v.posId.right(2) + PadLeftZeroB(Val(tail), f.width);
    }
    }
    return {};
}

// Linear search for an exact, case-sensitive kind. If two rows share a kind, the first one wins.
const BarcodeKind *BarcodeComposer::find(const QString &kind) const
{
    for (const BarcodeKind &k : m_kinds)
        if (k.kind == kind)
            return &k;
    return nullptr;
}

// An empty kind skips the lookup. A missing or empty kind gets the fallback row when the table has
// one, else nullptr.
const BarcodeKind *BarcodeComposer::printRow(const QString &kind) const
{
    const BarcodeKind *k = kind.isEmpty() ? nullptr : find(kind);
    if (!k && m_fallback)
        k = &*m_fallback;
    return k;
}

// An unknown kind yields no symbols; unlike printRow, the fallback row is not used here.
std::vector<ComposedBarcode> BarcodeComposer::compose(const QString &kind, const BarcodeValues &values) const
{
    const BarcodeKind *k = find(kind);
    return k ? compose(*k, values) : std::vector<ComposedBarcode> {};
}

// One ComposedBarcode per recipe, in recipe order. The check digit is computed over the fields
// already joined and is appended last.
std::vector<ComposedBarcode> BarcodeComposer::compose(const BarcodeKind &row, const BarcodeValues &values)
{
    std::vector<ComposedBarcode> out;
    for (const BarcodeRecipe &r : row.symbols) {
        ComposedBarcode s;
        s.symbology = r.symbology;
        for (const BarcodeField &f : r.fields)
            s.data += field(f, values, &s.amountTooLong);
        if (r.checkDigit)
            s.data += r.checkDigit(s.data);
        out.push_back(std::move(s));
    }
    return out;
}

// The first three characters are the kind, the fourth is skipped and the rest is the code, so
// "CS6:12345" gives "CS6" and "12345". Any setting shorter than five characters leaves code empty.
void BarcodeComposer::splitSetting(const QString &setting, QString &kind, QString &code)
{
    kind = setting.left(3);
    code = setting.mid(4);
}

// The tables of the screen and the bills. Rows that two forms share are one
// row; where the forms differ (CSA's pieces, the fallback's symbology, the
// screen's CS6) each keeps its own.
namespace {

using F = BarcodeField;
using S = BarcodeStep;
constexpr auto c39 = BarcodeSymbology::Code39; // the printer draws; the composer only joins the text
constexpr auto esc39 = EscSymbology::Code39;
constexpr auto escItf = EscSymbology::Itf;
constexpr auto esc128 = EscSymbology::Code128;

F lit(const char *t) { return F::literal(QString::fromLatin1(t)); }

// Printer step lists: one symbol; one symbol then a line feed; two symbols with a line feed
// between them. Each starts with Settings.
const std::vector<BarcodeStep> kOne {{S::Settings}, {S::Symbol, 0}};
const std::vector<BarcodeStep> kOneLF {{S::Settings}, {S::Symbol, 0}, {S::LineFeed}};
const std::vector<BarcodeStep> kTwo {{S::Settings}, {S::Symbol, 0}, {S::LineFeed}, {S::Symbol, 1}};

BarcodeRecipe recipe(std::vector<BarcodeField> fields, BarcodeCheckDigit check = nullptr)
{
    return BarcodeRecipe {c39, std::move(fields), check};
}

BarcodeKind row(const char *kind, std::vector<BarcodeRecipe> symbols, BarcodePrint print)
{
    return BarcodeKind {QString::fromLatin1(kind), std::move(symbols), std::move(print)};
}

// Payment code with the difference check digit, code zero-filled to width; then date and station.
std::vector<BarcodeRecipe> paymentAndDate(int codeWidth)
{
    // The first symbol's check digit covers the code, "01", the amount and "00". The second symbol
    // carries the date, the station and the bill tail.
    return {recipe({F::code(codeWidth), lit("01"), F::amount(6), lit("00")}, differenceCheckDigit),
            recipe({F::dateStation(8)})};
}

// Gives a mall bill row by kind, so the other tables copy its recipes and print layout. Q_ASSERT
// checks that the kind exists.
const BarcodeKind &mallRow(const char *kind)
{
    const BarcodeKind *k = BarcodeComposer::mallBill().find(QString::fromLatin1(kind));
    Q_ASSERT(k);
    return *k;
}

BarcodeKind koruCs6()
{
    // Unlike the payment screen's CS6, this one puts "0" rather than "1" before the amount and has
    // no second symbol.
    return row("CS6", {recipe({lit("A+"), F::code(5), lit("0"), F::amount(7), lit("0001")})}, {80, 1, true, esc39, kOneLF});
}
BarcodeKind koruCs3()
{
    return row("CS3", paymentAndDate(4),
               {80, 1, true, esc39, {{S::Settings}, {S::Symbol, 0}, {S::LineFeed}, {S::Width1}, {S::Symbol, 1}}});
}
BarcodeKind koruCs2() { return row("CS2", paymentAndDate(9), {80, 2, true, escItf, kTwo, 0, true}); }
// No recipes and no print steps, so compose gives this kind no symbols.
BarcodeKind koruY() { return row("Y", {}, {}); }
// Ten digits and an amount of three (or "-" and digits) never make the even
// count of digits ITF carries: CODE39 on every bill.
BarcodeKind koruFallback()
{
    return row("", {recipe({lit("1234567890"), F::amountRounded(3)})}, {99, 2, true, esc39, kOne, 1000});
}

} // namespace

const BarcodeComposer &BarcodeComposer::paymentScreen()
{
    // The screen draws the symbols itself: no printer steps. Its CS6 has "1"
    // before the amount and a second symbol with the bill number.
    static const BarcodeComposer table({
        row("CS6",
            {recipe({lit("A+"), F::code(5), lit("1"), F::amount(7), lit("0001")}), recipe({lit("K+"), F::billDigits(18)})},
            {}),
        row("CS5", {recipe({F::amountRounded(4)})}, {}),
        row("CS4", paymentAndDate(9), {}),
        row("CS3", paymentAndDate(4), {}),
        row("CS2", paymentAndDate(9), {}),
    });
    return table;
}

const BarcodeComposer &BarcodeComposer::mallBill()
{
    // Shared by several rows below. It is copied into the table when the static is built.
    const BarcodePrint tall39 {88, 1, true, esc39, kOneLF};
    static const BarcodeComposer table({
        row("CSC", {recipe({lit("AMT"), F::amountRounded(4)})}, {80, 2, true, esc39, kOne, 10000}),
        row("CSB", {recipe({lit("{A"), F::amountRounded(4)})},
            {80, 2, false, esc128, {{S::LineFeed}, {S::Settings}, {S::Symbol, 0}, {S::LineFeed}}}),
        row("CSA", {recipe({F::codeRight(6), F::amount(6), lit("0")})}, {80, 1, true, esc39, kOne}),
        row("CS9", {recipe({F::amountRounded(7)})}, {80, 2, true, esc39, kOne}),
        row("CS8", {recipe({lit("{A"), F::amountRounded(4), lit("\r"), F::quantity(3)})},
            {80, 2, false, esc128, {{S::Settings}, {S::Quantity}, {S::Symbol, 0}, {S::LineFeed}}}),
        row("SGB", {recipe({lit("A+"), F::codeOr(QStringLiteral("000")), F::amount(6), lit("000")})}, tall39),
        row("SG1", {recipe({F::codeText(), F::amount(5)})}, tall39),
        row("SCB", {recipe({F::codeText(), F::amount(6)})}, {80, 2, true, esc39, kOne}),
        row("TMC", {recipe({F::amountRounded(6)})}, {80, 2, true, esc39, kOne}),
        row("SKM", {recipe({lit("A+"), F::codeText(), F::amount(7)})}, tall39),
        row("SK2", {recipe({lit("A+"), F::codeText(), F::amount(7)})}, tall39),
        row("SK3", {recipe({lit("K2"), F::codeText(), F::amount(7)})}, tall39),
        row("SKA", {recipe({F::codeText(), F::amount(7)})}, tall39),
        row("SKB", {recipe({lit("{A"), F::codeText(7), lit("\r"), F::amountRounded(4)})},
            {80, 2, false, esc128, kOneLF}),
        row("SKS", {recipe({F::amountRounded(5)})}, tall39),
        row("CS4", paymentAndDate(9), {80, 1, true, esc39, kTwo}),
        row("CS5", {recipe({F::amountRounded(4)})}, {80, 2, true, esc39, kOne}),
        row("CS7", {recipe({lit("2"), F::code(5), F::amount(6)}, weightedCheckDigit)}, {80, 1, true, esc39, kOne}),
    });
    return table;
}

const BarcodeComposer &BarcodeComposer::koruDriverBill()
{
    static const BarcodeComposer table({mallRow("CSC"), mallRow("CS8"), mallRow("CS7"), mallRow("CS5"), mallRow("CS4"),
                                        koruCs6(), koruCs3(), koruCs2(), koruY()},
                                       koruFallback());
    return table;
}

const BarcodeComposer &BarcodeComposer::koruDriverHeading()
{
    static const BarcodeComposer table([] {
        BarcodeKind csb = mallRow("CSB");
        csb.print.steps.erase(csb.print.steps.begin()); // it stands in place of the title line: no LF before it
        return std::vector<BarcodeKind> {csb};
    }());
    return table;
}

const BarcodeComposer &BarcodeComposer::koruCustomerBill()
{
    // This CSA puts "00" and a 4-digit amount where the mall bill's CSA has a 6-digit amount.
    static const BarcodeComposer table(
        {mallRow("CSC"), mallRow("CSB"),
         row("CSA", {recipe({F::codeRight(6), lit("00"), F::amount(4), lit("0")})}, {80, 1, true, esc39, kOne}),
         mallRow("CS9"), mallRow("CS8"), mallRow("CS7"), koruCs6(), mallRow("CS5"), mallRow("CS4"), koruCs3(), koruCs2(),
         koruY()},
        koruFallback());
    return table;
}

} // namespace qv
