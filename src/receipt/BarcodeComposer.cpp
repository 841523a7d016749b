#include "receipt/BarcodeComposer.h"

#include "core/AppError.h"
#include "core/Formats.h"
#include "core/basBaseText.h"
#include "platform/Big5.h"

namespace qv {

namespace {

int digitValue(QChar c) { return c >= u'0' && c <= u'9' ? c.unicode() - u'0' : 0; }

QString checkNoText(const BarcodeValues &v)
{
    if (!v.checkNo.isValid())
        throw AppError(errInvalidCall, QStringLiteral("缺少帳單號碼"));
    return ToText(v.checkNo);
}

} // namespace

QChar differenceCheckDigit(QStringView data)
{
    int odd = 0, even = 0;
    for (qsizetype i = 0; i < data.size(); ++i)
        (i % 2 == 0 ? odd : even) += digitValue(data[i]);
    return QChar(u'0' + std::abs(odd - even) % 10);
}

QString billTail(const QString &checkNo)
{
    QString tail = checkNo.mid(checkNo.contains(u'P', Qt::CaseSensitive) ? 8 : 6);
    if (tail.isEmpty() || !(tail[0] >= u'0' && tail[0] <= u'9'))
        tail = tail.mid(1);
    return tail;
}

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
        n.replace(u'-', u'0');
        n.replace(u'P', u'0');
        return PadLeftZeroB(n, f.width);
    }
    case BarcodeField::Source::DateStation: {
        const QString tail = billTail(checkNoText(v));
        return Format(v.today, QStringLiteral("YYMMDD")) + v.posId.right(2) + PadLeftZeroB(Val(tail), f.width);
    }
    }
    return {};
}

const BarcodeKind *BarcodeComposer::find(const QString &kind) const
{
    for (const BarcodeKind &k : m_kinds)
        if (k.kind == kind)
            return &k;
    return nullptr;
}

std::vector<ComposedBarcode> BarcodeComposer::compose(const QString &kind, const BarcodeValues &values) const
{
    std::vector<ComposedBarcode> out;
    const BarcodeKind *k = find(kind);
    if (!k)
        return out;
    for (const BarcodeRecipe &r : k->symbols) {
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

void BarcodeComposer::splitSetting(const QString &setting, QString &kind, QString &code)
{
    kind = setting.left(3);
    code = setting.mid(4);
}

const BarcodeComposer &BarcodeComposer::paymentScreen()
{
    using F = BarcodeField;
    constexpr auto c39 = BarcodeSymbology::Code39;
    // The second symbol of the three check-digit kinds: date, station and bill number.
    const BarcodeRecipe dateField{c39, {F::dateStation(8)}, nullptr};
    static const BarcodeComposer table({
        {QStringLiteral("CS6"),
         {{c39, {F::literal(QStringLiteral("A+")), F::code(5), F::literal(QStringLiteral("1")), F::amount(7),
                 F::literal(QStringLiteral("0001"))}},
          {c39, {F::literal(QStringLiteral("K+")), F::billDigits(18)}}}},
        {QStringLiteral("CS5"), {{c39, {F::amountRounded(4)}}}},
        {QStringLiteral("CS4"),
         {{c39, {F::code(9), F::literal(QStringLiteral("01")), F::amount(6), F::literal(QStringLiteral("00"))},
           differenceCheckDigit},
          dateField}},
        {QStringLiteral("CS3"),
         {{c39, {F::code(4), F::literal(QStringLiteral("01")), F::amount(6), F::literal(QStringLiteral("00"))},
           differenceCheckDigit},
          dateField}},
        {QStringLiteral("CS2"),
         {{c39, {F::code(9), F::literal(QStringLiteral("01")), F::amount(6), F::literal(QStringLiteral("00"))},
           differenceCheckDigit},
          dateField}},
    });
    return table;
}

} // namespace qv
