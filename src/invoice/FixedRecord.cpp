/*
 * Builds the byte images of fixed-width declaration records. Each of the two layouts is made once,
 * on first request, from a field table. A FixedRecordWriter checks on construction that its
 * layout's fields tile the record with no gap or overlap. Its build fills each field from a
 * key-to-text map, encodes it to Big5, then pads or refuses it by field kind. Every refusal throws
 * FileBuildError naming the invoice, the field's label and the value, so one bad value stops the
 * whole file.
 */
#include "FixedRecord.h"

#include "platform/Big5.h"

#include <QRegularExpression>

#include <cmath>

namespace qv::inv {

namespace {

// Positions run on from each other: 1+2 gives 3, 3+9 gives 12, and so on to the filler at 73 with
// width 9, which ends at byte 81.
RecordLayout make81()
{
    using F = RecordField;
    RecordLayout l;
    l.name = QStringLiteral("銷項申報檔");
    l.length = 81;
    l.fields = {
        {QStringLiteral("format"), QStringLiteral("格式代號"), 1, 2, F::Text, {}},
        {QStringLiteral("taxRegNo"), QStringLiteral("稅籍編號"), 3, 9, F::Text, {}},
        {QStringLiteral("seq"), QStringLiteral("流水號"), 12, 7, F::Number, {}},
        {QStringLiteral("year"), QStringLiteral("資料所屬年度"), 19, 3, F::Number, {}},
        {QStringLiteral("month"), QStringLiteral("資料所屬月份"), 22, 2, F::Number, {}},
        {QStringLiteral("buyer"), QStringLiteral("買受人統一編號"), 24, 8, F::Text, {}},
        {QStringLiteral("seller"), QStringLiteral("銷售人統一編號"), 32, 8, F::Text, {}},
        {QStringLiteral("invNo"), QStringLiteral("統一發票號碼"), 40, 10, F::Text, {}},
        {QStringLiteral("sales"), QStringLiteral("銷售金額"), 50, 12, F::Number, {}},
        {QStringLiteral("mark"), QStringLiteral("課稅別"), 62, 1, F::Text, {}},
        {QStringLiteral("tax"), QStringLiteral("營業稅額"), 63, 10, F::Number, {}},
        {QStringLiteral("filler"), QStringLiteral("空白"), 73, 9, F::Blank, {}},
    };
    return l;
}

// The amount and tax fields are followed by constant ".00" fields, so only whole numbers go into
// the Number parts; the 278-byte blank from 72 ends at 349, leaving 350 to 357 for the voucher
// date.
RecordLayout make357()
{
    using F = RecordField;
    RecordLayout l;
    l.name = QStringLiteral("RINV");
    l.length = 357;
    l.fields = {
        {QStringLiteral("comp"), QStringLiteral("公司別"), 1, 2, F::Text, {}},
        {QStringLiteral("invDate"), QStringLiteral("發票日期"), 3, 8, F::Date8, {}},
        {QStringLiteral("invNo"), QStringLiteral("發票號碼"), 11, 10, F::Text, {}},
        {QStringLiteral("format"), QStringLiteral("格式"), 21, 2, F::Text, QStringLiteral("31")},
        {QStringLiteral("buyer"), QStringLiteral("買方統編"), 23, 8, F::Text, {}},
        {QStringLiteral("amount"), QStringLiteral("發票金額"), 31, 12, F::Number, {}},
        {QStringLiteral("amountDec"), QStringLiteral("發票金額"), 43, 3, F::Text, QStringLiteral(".00")},
        {QStringLiteral("status"), QStringLiteral("狀態"), 46, 1, F::Text, {}},
        {QStringLiteral("tax"), QStringLiteral("稅額"), 47, 12, F::Number, {}},
        {QStringLiteral("taxDec"), QStringLiteral("稅額"), 59, 3, F::Text, QStringLiteral(".00")},
        {QStringLiteral("blank1"), QStringLiteral("空白"), 62, 2, F::Blank, {}},
        {QStringLiteral("voidDate"), QStringLiteral("作廢日期"), 64, 8, F::Date8, {}},
        {QStringLiteral("blank2"), QStringLiteral("空白"), 72, 278, F::Blank, {}},
        {QStringLiteral("voucherDate"), QStringLiteral("傳票日期"), 350, 8, F::Date8, {}},
    };
    return l;
}

QString refusal(const QString &invNo, const RecordField &f, const QString &value, const QString &why)
{
    return QStringLiteral("發票 %1 的%2「%3」%4, 檔案未轉出").arg(invNo, f.label, value, why);
}

} // namespace

const RecordLayout &declarationLayout81()
{
    // A function-local static is built on the first call only, and C++ runs that construction once
    // even when first calls come together; every caller gets the same object.
    static const RecordLayout l = make81();
    return l;
}

const RecordLayout &exportLayout357()
{
    static const RecordLayout l = make357();
    return l;
}

FixedRecordWriter::FixedRecordWriter(const RecordLayout &layout) : m_layout(layout)
{
    // next is where the following field must start; for the 81-byte layout it ends at 82, one past
    // the record length.
    int next = 1;
    for (const RecordField &f : m_layout.fields) {
        if (f.pos != next || f.width <= 0)
            throw std::logic_error("record layout fields do not follow each other");
        next += f.width;
    }
    if (next != m_layout.length + 1)
        throw std::logic_error("record layout does not fill its record");
}

QByteArray FixedRecordWriter::build(const QHash<QString, QString> &values, const QString &invNo) const
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    QByteArray rec;
    rec.reserve(m_layout.length);
    for (const RecordField &f : m_layout.fields) {
        const auto it = values.constFind(f.key);
        const bool given = it != values.constEnd();
        // A layout constant wins over any given value; a key present with an empty string still
        // counts as given.
        QString v = !f.fixed.isEmpty() ? f.fixed : given ? *it : QString();
        // Blank fields, and fields with neither a value nor a constant, become filler: zeros for
        // Number, spaces for every other kind.
        if (f.kind == RecordField::Blank || (!given && f.fixed.isEmpty())) {
            rec.append(QByteArray(f.width, f.kind == RecordField::Number ? '0' : ' '));
            continue;
        }
        const Big5Result enc = Big5::encodeForFile(v);
        if (!enc.ok())
            throw FileBuildError(refusal(invNo, f, v, QStringLiteral("含有 Big5 沒有的字 (") + Big5::codePoints(enc.unmappable)
                                                      + QStringLiteral(")")));
        // Width is checked on the Big5 bytes, not on characters, so a two-byte character takes two
        // positions.
        if (enc.bytes.size() > f.width)
            throw FileBuildError(refusal(invNo, f, v, QStringLiteral("超過%1位元組").arg(f.width)));
        switch (f.kind) {
        case RecordField::Number:
            // The digit test refuses an empty value, a sign and a decimal point, so "-5" and
            // "10.5" stop the file; "105" in a 12-byte field becomes nine zeros then 105.
            if (!digits.match(v).hasMatch())
                throw FileBuildError(refusal(invNo, f, v, QStringLiteral("不是0以上的整數")));
            rec.append(QByteArray(f.width - enc.bytes.size(), '0')).append(enc.bytes);
            break;
        case RecordField::Date8:
            if (v.size() != 8 || !digits.match(v).hasMatch())
                throw FileBuildError(refusal(invNo, f, v, QStringLiteral("不是8位數日期")));
            rec.append(enc.bytes);
            break;
        default:
            rec.append(enc.bytes).append(QByteArray(f.width - enc.bytes.size(), ' '));
        }
    }
    // Every kind but Date8 pads to its width, so this catches a Date8 field whose width is not
    // eight.
    if (rec.size() != m_layout.length)
        throw FileBuildError(QStringLiteral("發票 %1 的記錄長度%2不是%3位元組, 檔案未轉出")
                                 .arg(invNo).arg(rec.size()).arg(m_layout.length));
    return rec;
}

QString plainNumber(double v)
{
    // Whole finite values under 1e15 in size go through qint64 to drop the ".0": 105.0 gives
    // "105". Anything else keeps 15 significant digits: 10.5 gives "10.5" and 1e16 gives "1e+16",
    // both of which the digit check refuses.
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15)
        return QString::number(qint64(v));
    return QString::number(v, 'g', 15);
}

} // namespace qv::inv
