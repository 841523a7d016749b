#include "Big5.h"

#include "LineBreak.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace qv {
namespace {

// iconv handles are costly to open; keep one per direction and thread.
class Converter {
public:
    Converter(const char *to, const char *from) : m_cd(iconv_open(to, from))
    {
        if (m_cd == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    }
    ~Converter() { iconv_close(m_cd); }
    iconv_t handle()
    {
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr); // reset shift state
        return m_cd;
    }

private:
    iconv_t m_cd;
};

iconv_t toBig5()
{
    thread_local Converter c("CP950", "UTF-16LE");
    return c.handle();
}

iconv_t fromBig5()
{
    thread_local Converter c("UTF-16LE", "CP950");
    return c.handle();
}

// Converts one run; returns false when the converter stops on an invalid or
// unmappable sequence (in/inLeft then point at it).
bool convertRun(iconv_t cd, char *&in, size_t &inLeft, std::vector<char> &out, size_t &used)
{
    while (inLeft > 0) {
        if (out.size() - used < 16)
            out.resize(out.size() * 2 + 16);
        char *o = out.data() + used;
        size_t oLeft = out.size() - used;
        size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
        used = out.size() - oLeft;
        if (r == static_cast<size_t>(-1)) {
            if (errno == E2BIG)
                continue;
            return false;
        }
    }
    return true;
}

// User-defined characters: the private-use code points code page 950 gives
// them, so names written with them survive every round trip.
struct EudcBlock {
    unsigned char firstLead, lastLead;
    char16_t base; // code point of the block's first character
};
constexpr EudcBlock kEudc[] = {{0xFA, 0xFE, 0xE000}, {0x8E, 0xA0, 0xE311}, {0x81, 0x8D, 0xEEB8}};
constexpr char16_t kEudcC6Base = 0xF6B1; // C6A1..C6FE, C740..C8FE
constexpr char16_t kEudcLast = 0xF848;
constexpr int kTrails = 157;

int trailIndex(unsigned char t)
{
    if (t >= 0x40 && t <= 0x7E)
        return t - 0x40;
    if (t >= 0xA1 && t <= 0xFE)
        return 63 + (t - 0xA1);
    return -1;
}

unsigned char trailByte(int index) { return (unsigned char)(index < 63 ? 0x40 + index : 0xA1 + (index - 63)); }

// The private-use code point of a user-defined pair; 0 when it is none.
char16_t eudcToPua(unsigned char lead, unsigned char trail)
{
    const int ti = trailIndex(trail);
    if (ti < 0)
        return 0;
    for (const EudcBlock &b : kEudc)
        if (lead >= b.firstLead && lead <= b.lastLead)
            return char16_t(b.base + (lead - b.firstLead) * kTrails + ti);
    if (lead == 0xC6)
        return trail >= 0xA1 ? char16_t(kEudcC6Base + (trail - 0xA1)) : 0;
    if (lead == 0xC7 || lead == 0xC8)
        return char16_t(kEudcC6Base + 94 + (lead - 0xC7) * kTrails + ti);
    return 0;
}

// The user-defined pair of a private-use code point; false when it has none.
bool puaToEudc(char16_t u, unsigned char &lead, unsigned char &trail)
{
    if (u < 0xE000 || u > kEudcLast)
        return false;
    if (u >= kEudcC6Base) {
        const int i = u - kEudcC6Base;
        if (i < 94) {
            lead = 0xC6;
            trail = (unsigned char)(0xA1 + i);
        } else {
            lead = (unsigned char)(0xC7 + (i - 94) / kTrails);
            trail = trailByte((i - 94) % kTrails);
        }
        return true;
    }
    for (const EudcBlock &b : kEudc) {
        const int count = (b.lastLead - b.firstLead + 1) * kTrails;
        const int i = int(u) - int(b.base);
        if (i >= 0 && i < count) {
            lead = (unsigned char)(b.firstLead + i / kTrails);
            trail = trailByte(i % kTrails);
            return true;
        }
    }
    return false;
}

} // namespace

Big5Result Big5::encodeChecked(const QString &text)
{
    Big5Result result;
    if (text.isEmpty())
        return result;
    // Plain ASCII is the common case in SQL and protocol text.
    bool ascii = true;
    for (QChar c : text)
        if (c.unicode() >= 0x80) { ascii = false; break; }
    if (ascii) {
        result.bytes = text.toLatin1();
        return result;
    }

    iconv_t cd = toBig5();
    char *in = const_cast<char *>(reinterpret_cast<const char *>(text.utf16()));
    size_t inLeft = size_t(text.size()) * 2;
    std::vector<char> out(size_t(text.size()) * 2 + 16);
    size_t used = 0;
    while (!convertRun(cd, in, inLeft, out, used)) {
        // Skip one character (a surrogate pair counts as one) and mark it.
        const char16_t *u = reinterpret_cast<const char16_t *>(in);
        int units = (QChar::isHighSurrogate(u[0]) && inLeft >= 4 && QChar::isLowSurrogate(u[1])) ? 2 : 1;
        if (out.size() - used < 2)
            out.resize(out.size() * 2 + 16);
        unsigned char lead = 0, trail = 0;
        if (units == 1 && puaToEudc(u[0], lead, trail)) {
            out[used++] = char(lead);
            out[used++] = char(trail);
        } else {
            result.unmappable += QString(reinterpret_cast<const QChar *>(u), units);
            out[used++] = '?';
        }
        in += units * 2;
        inLeft -= size_t(units) * 2;
        cd = toBig5();
    }
    result.bytes = QByteArray(out.data(), qsizetype(used));
    return result;
}

namespace {

// Unicode's Default_Ignorable_Code_Point ranges (DerivedCoreProperties.txt).
struct CodeRange {
    char32_t first, last;
};
constexpr CodeRange kDrawNothing[] = {
    {0x00AD, 0x00AD},   {0x034F, 0x034F},   {0x061C, 0x061C},   {0x115F, 0x1160},   {0x17B4, 0x17B5},
    {0x180B, 0x180F},   {0x200B, 0x200F},   {0x202A, 0x202E},   {0x2060, 0x206F},   {0x3164, 0x3164},
    {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0},   {0xFFF0, 0xFFF8},   {0x1BCA0, 0x1BCA3},
    {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
};

} // namespace

bool Big5::drawsNothing(char32_t u)
{
    if (u < 0xAD)
        return false;
    const auto *end = std::end(kDrawNothing);
    const auto *it = std::upper_bound(std::begin(kDrawNothing), end, u,
                                      [](char32_t v, const CodeRange &r) { return v < r.first; });
    return it != std::begin(kDrawNothing) && u <= (it - 1)->last;
}

QString Big5::withoutInvisible(const QString &text)
{
    // Most texts hold none: they are kept as they are.
    qsizetype i = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0xAD && (drawsNothing(c) || QChar::isHighSurrogate(c)))
            break;
    }
    if (i == text.size())
        return text;
    QString kept = text.left(i);
    kept.reserve(text.size());
    for (; i < text.size(); ++i) {
        char32_t u = text[i].unicode();
        const bool pair = QChar::isHighSurrogate(u) && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        if (pair)
            u = QChar::surrogateToUcs4(text[i], text[i + 1]);
        if (!drawsNothing(u))
            kept += pair ? text.mid(i, 2) : QString(text[i]);
        if (pair)
            ++i;
    }
    return kept;
}

Big5Result Big5::encodeForFile(const QString &text) { return encodeChecked(withoutInvisible(text)); }

QList<Big5Miss> Big5::cellMisses(const QStringList &cells, const QStringList &heads, const QString &row)
{
    QList<Big5Miss> misses;
    for (qsizetype i = 0; i < cells.size(); ++i)
        if (const Big5Result cell = encodeForFile(cells[i]); !cell.ok())
            misses.append({row, heads.value(i), cell.unmappable});
    return misses;
}

QString Big5::codePoints(const QString &chars)
{
    QStringList codes;
    for (const char32_t u : chars.toUcs4()) {
        const QString code = QStringLiteral("U+%1").arg(uint(u), 4, 16, QLatin1Char('0')).toUpper();
        if (!codes.contains(code))
            codes << code;
    }
    return codes.join(u' ');
}

QString Big5::missMessage(const QString &file, const QList<Big5Miss> &misses)
{
    constexpr qsizetype kShown = 10;
    QStringList lines = {QStringLiteral("檔案沒有寫入: ") + file,
                         QStringLiteral("下列資料含有 Big5 沒有的字 (以字碼列出), 原有的檔案沒有變更; 請修改這些資料後再存一次.")};
    for (qsizetype i = 0; i < misses.size() && i < kShown; ++i) {
        const Big5Miss &m = misses[i];
        lines << QStringLiteral("  ") + m.row + (m.column.isEmpty() ? QString() : QStringLiteral(", ") + m.column)
                     + QStringLiteral(": ") + codePoints(m.chars);
    }
    if (misses.size() > kShown)
        lines << QStringLiteral("  另有 %1 處.").arg(misses.size() - kShown);
    return lines.join(QStringLiteral("\r\n"));
}

Big5Text Big5::decodeChecked(const QByteArray &bytes)
{
    Big5Text result;
    if (bytes.isEmpty())
        return result;
    bool ascii = true;
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) { ascii = false; break; }
    if (ascii) {
        result.text = QString::fromLatin1(bytes);
        return result;
    }

    iconv_t cd = fromBig5();
    char *in = const_cast<char *>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    std::vector<char> out(size_t(bytes.size()) * 2 + 16);
    size_t used = 0;
    auto putReplacement = [&] {
        if (out.size() - used < 2)
            out.resize(out.size() * 2 + 16);
        out[used++] = char(0xFD);
        out[used++] = char(0xFF);
    };
    while (!convertRun(cd, in, inLeft, out, used)) {
        // An invalid or truncated double-byte character: replace its lead
        // byte (and a trail byte that cannot stand alone) by U+FFFD.
        unsigned char b = static_cast<unsigned char>(*in);
        size_t skip = 1;
        char16_t pua = 0;
        if (isLeadByte(b) && inLeft >= 2) {
            unsigned char t = static_cast<unsigned char>(in[1]);
            if ((t >= 0x40 && t <= 0x7E) || (t >= 0xA1 && t <= 0xFE))
                skip = 2; // well-formed pair with no character in the code page
            pua = eudcToPua(b, t);
        }
        if (pua != 0) {
            if (out.size() - used < 2)
                out.resize(out.size() * 2 + 16);
            out[used++] = char(pua & 0xFF);
            out[used++] = char(pua >> 8);
        } else {
            putReplacement();
            ++result.invalidBytes;
        }
        in += skip;
        inLeft -= skip;
        cd = fromBig5();
    }
    result.text = QString(reinterpret_cast<const QChar *>(out.data()), qsizetype(used / 2));
    return result;
}

int Big5::byteLength(const QString &text)
{
    int n = 0;
    for (QChar c : text) {
        if (c.unicode() < 0x80)
            ++n;
        else
            return int(encode(text).size());
    }
    return n;
}

int Big5::completePrefix(const QByteArray &bytes)
{
    int i = 0;
    const int n = int(bytes.size());
    while (i < n) {
        if (isLeadByte(static_cast<unsigned char>(bytes[i]))) {
            if (i + 1 >= n)
                break;
            i += 2;
        } else {
            ++i;
        }
    }
    return i;
}

namespace {

// The bytes one character (a grapheme cluster) prints as.
int clusterBytes(QStringView cluster)
{
    if (cluster.size() == 1 && cluster[0].unicode() < 0x80)
        return 1;
    return int(Big5::encode(cluster.toString()).size());
}

bool isBlank(QChar c) { return c == u' '; }

// A break after these reads as the end of a part (a list item, a number of a
// list); after other places (a dash, beside a Chinese character) the text goes
// on more closely.
bool endsPart(QChar c)
{
    switch (c.unicode()) {
    case u',': case u'/': case u';': case u')': case u']': case u'>':
    case u'，': case u'、': case u'；': case u'。': case u'）': case u'】': case u'」':
        return true;
    default:
        return false;
    }
}

// One paragraph (no line end) into lines of out; the first starts with first.
void wrapParagraph(QStringView s, int width, const QString &first, const QString &next, qsizetype keep,
                   QStringList &out)
{
    const QList<qsizetype> bounds = graphemeBounds(s);
    QString prefix = first;
    qsizetype start = 0;
    qsizetype k = 0;
    int used = Big5::byteLength(prefix);
    struct Place {
        qsizetype at = -1, next = -1;
        int used = 0;
    } strong, weak, loose;
    while (k + 1 < bounds.size()) {
        const qsizetype i = bounds[k];
        const qsizetype len = bounds[k + 1] - i;
        const QChar c = s[i];
        // A break needs text before it on the line: leading blanks stay with what follows.
        const bool textBefore = std::any_of(s.begin() + start, s.begin() + i, [](QChar x) { return !isBlank(x); });
        if (i > start && i >= keep && textBefore) {
            if (isBlank(c))
                strong = {i, i + 1, used};
            else if (!isBlank(s[i - 1]) && canBreakBefore(s, i))
                (endsPart(s[i - 1]) ? strong : weak) = {i, i, used};
            else if (!cutsNumber(s, i))
                loose = {i, i, used};
        }
        const int cw = clusterBytes(s.mid(i, len));
        if (used + cw > width && i > start && i >= keep) {
            // The last end of a part when it leaves the line half full, else the
            // last place a line may end, else anywhere but in a number.
            Place at {i, i, used};
            if (isBlank(c))
                at = {i, i, used};
            else if (strong.at > start && (strong.used * 2 >= width || weak.at <= start))
                at = strong;
            else if (weak.at > start)
                at = weak;
            else if (loose.at > start)
                at = loose;
            qsizetype resume = at.next;
            while (resume < s.size() && isBlank(s[resume]))
                ++resume;
            qsizetype trimmed = at.at;
            while (trimmed > start && isBlank(s[trimmed - 1]))
                --trimmed;
            out << prefix + s.mid(start, trimmed - start).toString();
            if (resume >= s.size())
                return;
            start = resume;
            k = std::lower_bound(bounds.begin(), bounds.end(), start) - bounds.begin();
            prefix = next;
            used = Big5::byteLength(prefix);
            strong = weak = loose = Place {};
            continue;
        }
        used += cw;
        ++k;
    }
    out << prefix + s.mid(start).toString();
}

} // namespace

Big5::Split Big5::splitBytes(const QString &text, int n)
{
    Split s;
    const QList<qsizetype> bounds = graphemeBounds(text);
    qsizetype k = 0;
    for (; k + 1 < bounds.size(); ++k) {
        const int bytes = clusterBytes(QStringView(text).mid(bounds[k], bounds[k + 1] - bounds[k]));
        if (s.used + bytes > n)
            break;
        s.used += bytes;
    }
    s.head = text.left(bounds[k]);
    s.rest = text.mid(bounds[k]);
    return s;
}

Big5::Split Big5::splitChars(const QString &text, int n, int maxBytes)
{
    const QList<qsizetype> bounds = graphemeBounds(text);
    qsizetype i = bounds[qBound(qsizetype(0), qsizetype(n), bounds.size() - 1)];
    if (byteLength(text.left(i)) > maxBytes) {
        // Cut by the bytes instead, so no padding to maxBytes cuts a character off.
        const Split b = splitBytes(text, maxBytes);
        i = b.head.isEmpty() && n > 0 && bounds.size() > 1 ? bounds[1] : b.head.size();
    }
    Split s;
    s.head = text.left(i);
    s.rest = text.mid(i);
    s.used = byteLength(s.head);
    return s;
}

QStringList Big5::wrap(const QString &text, int width, int indent, qsizetype keep)
{
    width = qMax(1, width);
    // A continuation keeps at least half the width for the text.
    const QString next(qBound(0, indent, width / 2), u' ');
    QStringList out;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != u'\r' && text[i] != u'\n')
            continue;
        QString part = text.mid(start, i - start);
        for (QChar &c : part)
            if (c.unicode() < 0x20 || c.unicode() == 0x7F)
                c = u' ';
        // A line the text starts itself begins where the writer put it.
        wrapParagraph(part, width, QString(), next, out.isEmpty() ? keep : 0, out);
        if (i < text.size() && text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    return out;
}

QByteArray Big5::leftBytes(const QByteArray &bytes, int n)
{
    if (n <= 0)
        return {};
    if (n >= bytes.size())
        return bytes;
    return bytes.left(completePrefix(bytes.left(n)));
}

} // namespace qv
