/*
 * Builds the Big5 frames sent to a store and reads those it returns, each ended by the kETX byte.
 * A request is fixed-width app id, command and code fields plus data; a reply has an 18-character
 * head with a count before its data. ReplyFramer holds socket bytes across reads until an ETX
 * closes a frame for StoreReply::parse, and the split functions break reply data into records and
 * fields.
 */
#include "StoreProtocol.h"

#include "AppError.h"
#include "platform/Big5.h"

namespace qv {

namespace StoreProtocol {

namespace {

// A character with no Big5 code throws through refuseUnsendable, naming the field by what.
QByteArray encodeField(const QString &text, const char *what)
{
    Big5Result r = Big5::encodeChecked(text);
    if (!r.ok())
        refuseUnsendable({{QString::fromUtf8(what), text}});
    return r.bytes;
}

} // namespace

// Lists every failing line with its field name and unmappable code points, adding a 1-based line
// number only for multi-line text; returns empty when all lines encode.
QString unsendable(const QList<std::pair<QString, QString>> &texts)
{
    QStringList places;
    for (const auto &[what, text] : texts) {
        const QStringList lines = text.split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (const Big5Result r = Big5::encodeChecked(lines[i]); !r.ok())
                places << QStringLiteral("  ") + (lines.size() > 1 ? QStringLiteral("第 %1 行, ").arg(i + 1) : QString()) + what
                              + QStringLiteral(": ") + Big5::codePoints(r.unmappable);
    }
    if (places.isEmpty())
        return {};
    return (QStringList{QStringLiteral("無法傳送到分店: 下列內容含有 Big5 沒有的字 (以字碼列出), 沒有送出任何資料; 請修改後再送一次.")}
            + places)
        .join(QStringLiteral("\r\n"));
}

void refuseUnsendable(const QList<std::pair<QString, QString>> &texts)
{
    if (const QString why = unsendable(texts); !why.isEmpty())
        throw AppError(errInvalidCall, why, true);
}

// Widths count Big5 bytes after encoding, so two letters plus one Chinese character (two bytes)
// pass as a four-wide app id.
QByteArray buildRequest(const QString &appId, const QString &command, const QString &code, const QString &data)
{
    const QByteArray a = encodeField(appId, "應用程式代碼");
    const QByteArray c = encodeField(command, "指令");
    const QByteArray m = encodeField(code, "訊息代碼");
    if (a.size() != kAppIdWidth)
        throw AppError(errInvalidCall, QStringLiteral("應用程式代碼必須是4個字元: \"%1\"").arg(appId));
    if (c.size() != kCommandWidth)
        throw AppError(errInvalidCall, QStringLiteral("指令必須是6個字元: \"%1\"").arg(command));
    if (m.size() != kCodeWidth)
        throw AppError(errInvalidCall, QStringLiteral("訊息代碼必須是2個字元: \"%1\"").arg(code));
    // An ETX in the data would end the frame early at the store, so it is refused.
    if (data.contains(QChar(kETX)))
        throw AppError(errInvalidCall, QStringLiteral("傳送內容不可含有結束字元(3)"));
    const QByteArray d = encodeField(data, "傳送內容");
    QByteArray out;
    out.reserve(a.size() + c.size() + m.size() + d.size() + 1);
    out += a;
    out += c;
    out += m;
    out += d;
    out += kETX;
    return out;
}

// A broadcast carries no command or code fields.
QByteArray buildBroadcast(const QString &text)
{
    if (text.contains(QChar(kETX)))
        throw AppError(errInvalidCall, QStringLiteral("傳送內容不可含有結束字元(3)"));
    return QByteArrayLiteral("UMSG") + encodeField(text, "傳送內容") + kETX;
}

// Fields are blank-padded or cut to width, the count is clamped to 0..999999 and zero-padded, and
// an ETX in the data becomes a blank rather than throwing.
QByteArray buildReply(const QString &appId, const QString &command, const QString &code, qint64 count,
                      const QString &data)
{
    QByteArray out = Big5::encode(appId).leftJustified(kAppIdWidth, ' ', true);
    out += Big5::encode(command).leftJustified(kCommandWidth, ' ', true);
    out += Big5::encode(code).leftJustified(kCodeWidth, ' ', true);
    out += QByteArray::number(qBound(qint64(0), count, qint64(999999))).rightJustified(kCountWidth, '0');
    QByteArray d = Big5::encode(data);
    d.replace(kETX, ' ');
    out += d;
    out += kETX;
    return out;
}

// After blanks, one sign may precede the first digit and any other character stops the scan: " 1
// 2x3" gives 12, "+-5" gives 0, and magnitudes cap at 2147483647.
qint32 leadingNumber(QStringView text)
{
    // Blanks are skipped wherever they stand, as the classic Val() does.
    qint64 value = 0;
    bool negative = false, signSeen = false, digitSeen = false;
    for (QChar ch : text) {
        if (ch == QLatin1Char(' ') || ch == QLatin1Char('\t'))
            continue;
        if (!digitSeen && !signSeen && (ch == QLatin1Char('-') || ch == QLatin1Char('+'))) {
            signSeen = true;
            negative = ch == QLatin1Char('-');
            continue;
        }
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            break;
        digitSeen = true;
        value = value * 10 + (ch.unicode() - '0');
        if (value > std::numeric_limits<qint32>::max())
            value = std::numeric_limits<qint32>::max();
    }
    return static_cast<qint32>(negative ? -value : value);
}

} // namespace StoreProtocol

// Bytes outside Big5 are counted in invalidBytes, which StoreLink::handleFrame logs.
StoreReply StoreReply::parse(const QByteArray &frame)
{
    Big5Text t = Big5::decodeChecked(frame);
    StoreReply r = parseText(std::move(t.text));
    r.invalidBytes = t.invalidBytes;
    return r;
}

// Head layout: app id 0–3, command 4–9, code 10–11, count from 12; a shorter text leaves the later
// fields short or empty, and data is set only past 18 characters.
StoreReply StoreReply::parseText(QString text)
{
    StoreReply r;
    r.head = text.left(18);
    r.appId = r.head.left(4);
    r.command = r.head.mid(4, 6);
    r.code = r.head.mid(10, 2);
    r.count = StoreProtocol::leadingNumber(QStringView(r.head).mid(qMin<qsizetype>(12, r.head.size())));
    if (text.size() > 18) {
        text.remove(0, 18); // in place: the data keeps the decoded buffer
        r.data = std::move(text);
    }
    return r;
}

// m_scanned marks how far earlier calls already searched, so the ETX search starts at the new
// bytes; each ETX closes one frame without the ETX itself. Example: "AB", then "C", ETX, "D"
// returns nothing, then "ABC", holding "D". A remainder over m_maxHeld is dropped with m_overflow
// set, though frames already found in this piece are still returned.
QList<QByteArray> ReplyFramer::feed(const QByteArray &piece)
{
    QList<QByteArray> replies;
    if (piece.isEmpty())
        return replies;
    m_held.append(piece);
    qsizetype from = m_start + m_scanned;
    for (;;) {
        const qsizetype pos = m_held.indexOf(StoreProtocol::kETX, from);
        if (pos < 0)
            break;
        replies.append(m_held.mid(m_start, pos - m_start));
        m_start = pos + 1;
        from = m_start;
    }
    if (m_start >= m_held.size()) {
        m_held = QByteArray(); // all taken: give the memory back
        m_start = 0;
    } else if (m_start > 0) {
        m_held.remove(0, m_start);
        m_start = 0;
    }
    m_scanned = m_held.size();
    if (m_held.size() > m_maxHeld) {
        clear();
        m_overflow = true;
    }
    return replies;
}

// m_overflow is left set for takeOverflow to read.
void ReplyFramer::clear()
{
    m_held.clear();
    m_held.squeeze();
    m_start = 0;
    m_scanned = 0;
}

namespace {

// Gives exactly columns fields: missing ones are empty, and text past the last needed field is
// dropped, so a, b, c split by tabs with two columns gives a and b.
QStringList splitFields(QStringView record, int columns)
{
    QStringList fields;
    fields.reserve(columns);
    qsizetype from = 0;
    while (fields.size() < columns) {
        const qsizetype tab = record.indexOf(QLatin1Char('\t'), from);
        if (tab < 0) {
            if (from <= record.size())
                fields.append(record.mid(from).toString());
            break;
        }
        fields.append(record.mid(from, tab - from).toString());
        from = tab + 1;
    }
    while (fields.size() < columns)
        fields.append(QString());
    return fields;
}

} // namespace

// The first ';'-separated record fixes the columns as its tabs plus one. "DBType_" records are
// skipped anywhere, "RECORD_" only when last; rows go to onRows in batches of batchSize. Example:
// "a<tab>b;1<tab>2;RECORD_3" gives 2 columns and the row 1,2, after a,b when withHead.
int splitSelectData(const QString &data, bool withHead, const std::function<void(int columns)> &onColumns,
                    const std::function<void(QList<QStringList> &&rows)> &onRows, int batchSize)
{
    const QStringView all(data);
    qsizetype sep = all.indexOf(QLatin1Char(';'));
    const QStringView head = sep < 0 ? all : all.left(sep);
    const int columns = int(head.count(QLatin1Char('\t')) + 1);
    onColumns(columns);
    QList<QStringList> batch;
    batch.reserve(batchSize);
    // The header record passes the same two rules as every other record.
    const auto skipped = [](QStringView rec, bool last) {
        return rec.startsWith(QLatin1String("DBType_")) || (last && rec.startsWith(QLatin1String("RECORD_")));
    };
    if (withHead && !skipped(head, sep < 0))
        batch.append(splitFields(head, columns));
    while (sep >= 0) {
        const qsizetype from = sep + 1;
        sep = all.indexOf(QLatin1Char(';'), from);
        const bool last = sep < 0;
        const QStringView rec = last ? all.mid(from) : all.mid(from, sep - from);
        if (skipped(rec, last))
            continue;
        batch.append(splitFields(rec, columns));
        if (batch.size() >= batchSize) {
            onRows(std::move(batch));
            batch = QList<QStringList>();
            batch.reserve(batchSize);
        }
    }
    if (!batch.isEmpty())
        onRows(std::move(batch));
    return columns;
}

// header always holds the split first record, whether or not withHead also puts it in rows.
SelectRows splitSelectData(const QString &data, bool withHead)
{
    SelectRows out;
    const qsizetype sep = data.indexOf(QLatin1Char(';'));
    const QStringView head = sep < 0 ? QStringView(data) : QStringView(data).left(sep);
    out.columnCount = splitSelectData(
        data, withHead, [&](int columns) { out.header = splitFields(head, columns); },
        [&](QList<QStringList> &&rows) { out.rows.append(std::move(rows)); });
    return out;
}

// Each ETX ends a record split on tabs; text after the last ETX is not returned.
QList<QStringList> splitEtxRecords(const QString &data)
{
    QList<QStringList> rows;
    const QStringView all(data);
    qsizetype from = 0;
    for (;;) {
        const qsizetype sep = all.indexOf(QLatin1Char(StoreProtocol::kETX), from);
        if (sep < 0)
            break;
        rows.append(all.mid(from, sep - from).toString().split(QLatin1Char('\t')));
        from = sep + 1;
    }
    return rows;
}

} // namespace qv
