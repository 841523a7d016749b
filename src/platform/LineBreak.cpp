#include "platform/LineBreak.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace qv {

namespace {

// Below U+0300 no character joins its neighbour, save CR LF.
bool simpleText(QStringView s)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t u = s[i].unicode();
        if (u >= 0x300 || (u == u'\r' && i + 1 < s.size() && s[i + 1] == u'\n'))
            return false;
    }
    return true;
}

bool regionalAt(QStringView s, qsizetype i)
{
    if (i + 1 >= s.size() || !s[i].isHighSurrogate() || !s[i + 1].isLowSurrogate())
        return false;
    const char32_t c = QChar::surrogateToUcs4(s[i], s[i + 1]);
    return c >= 0x1F1E6 && c <= 0x1F1FF;
}

// Regional indicators pair into flags counted from the start of their run;
// the finder loses count after an emoji, so the pairs are set here.
void pairFlags(QStringView s, QList<qsizetype> &bounds)
{
    for (qsizetype i = 0; i < s.size();) {
        if (!regionalAt(s, i)) {
            ++i;
            continue;
        }
        const qsizetype start = i;
        while (regionalAt(s, i))
            i += 2;
        bounds.removeIf([&](qsizetype b) { return b > start && b < i; });
        for (qsizetype b = start + 4; b < i; b += 4)
            bounds.insert(std::lower_bound(bounds.begin(), bounds.end(), b), b);
    }
}

} // namespace

QList<qsizetype> graphemeBounds(QStringView s)
{
    QList<qsizetype> out;
    out.reserve(s.size() + 1);
    if (simpleText(s)) {
        for (qsizetype i = 0; i <= s.size(); ++i)
            out << i;
        return out;
    }
    QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, s);
    out << 0;
    for (qsizetype p = f.toNextBoundary(); p != -1; p = f.toNextBoundary())
        if (p > out.last())
            out << p;
    if (out.last() != s.size())
        out << s.size();
    pairFlags(s, out);
    return out;
}

qsizetype graphemeEnd(QStringView s, qsizetype i)
{
    if (i >= s.size())
        return s.size();
    const char16_t u = s[i].unicode();
    const bool nextSimple = i + 1 >= s.size() || s[i + 1].unicode() < 0x300;
    if (u < 0x300 && u != u'\r' && nextSimple)
        return i + 1;
    const QList<qsizetype> bounds = graphemeBounds(s);
    return *std::upper_bound(bounds.begin(), bounds.end(), i);
}

qsizetype graphemeCount(QStringView s) { return graphemeBounds(s).size() - 1; }

QString chopGrapheme(const QString &s)
{
    if (s.isEmpty())
        return s;
    const QList<qsizetype> b = graphemeBounds(s);
    return s.left(b[b.size() - 2]);
}

qsizetype GraphemeWalk::endOf(qsizetype i)
{
    while (m_k < m_bounds.size() && m_bounds[m_k] < i)
        ++m_k;
    if (m_k + 1 < m_bounds.size() && m_bounds[m_k] == i)
        return m_bounds[m_k + 1];
    if (i >= m_s.size())
        return m_s.size();
    // Whether a character ends at a place depends only on what stands before it
    // and the character after, and the text reads alike from any bound on, so a
    // piece from i gives the text's own bounds up to the piece's last character.
    for (;;) {
        qsizetype end = qMin(m_s.size(), i + m_piece);
        if (end < m_s.size() && m_s[end - 1].isHighSurrogate())
            ++end;
        QList<qsizetype> b = graphemeBounds(m_s.mid(i, end - i));
        if (end < m_s.size())
            b.removeLast(); // the piece's end, not the text's
        if (b.size() >= 2) {
            for (qsizetype &x : b)
                x += i;
            m_bounds = std::move(b);
            m_k = 0;
            return m_bounds[1];
        }
        m_piece *= 2; // one character longer than the piece
    }
}

namespace {

bool isAsciiDigit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }

// A digit or a letter, half- or full-width: runs of these are words that stay whole.
bool isWordChar(char32_t c)
{
    if (c >= 0xFF10 && c <= 0xFF19)
        return true;
    if ((c >= 0xFF21 && c <= 0xFF3A) || (c >= 0xFF41 && c <= 0xFF5A))
        return true;
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// How many characters from i on are of the kind is tells.
qsizetype runAt(QStringView s, qsizetype i, bool (*is)(QChar))
{
    qsizetype n = 0;
    while (i + n < s.size() && is(s[i + n]))
        ++n;
    return n;
}

// The character ending just before position i, surrogate pairs joined.
char32_t charBefore(QStringView s, qsizetype i)
{
    if (i >= 2 && s[i - 1].isLowSurrogate() && s[i - 2].isHighSurrogate())
        return QChar::surrogateToUcs4(s[i - 2], s[i - 1]);
    return s[i - 1].unicode();
}

// A comma between digits that groups thousands: 1 to 3 digits before it (after a
// non-digit or another group) and exactly three after it.
bool thousandsComma(QStringView s, qsizetype comma)
{
    if (comma < 1 || comma + 1 >= s.size() || !isDigitChar(s[comma - 1]))
        return false;
    qsizetype before = 0;
    while (comma - 1 - before >= 0 && isDigitChar(s[comma - 1 - before]))
        ++before;
    return before <= 3 && runAt(s, comma + 1, isDigitChar) == 3;
}

} // namespace

bool isDigitChar(QChar c) { return isAsciiDigit(c) || (c.unicode() >= 0xFF10 && c.unicode() <= 0xFF19); }

char32_t charAt(QStringView s, qsizetype i)
{
    if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(s[i], s[i + 1]);
    return s[i].unicode();
}

bool isWideChar(char32_t c)
{
    if (c < 0x1100)
        return false;
    if (c >= 0xFF61 && c <= 0xFFDC) // half-width forms
        return false;
    if (c >= 0x1100 && c <= 0x115F)
        return true;
    // General punctuation, symbols, box drawing and everything East-Asian:
    // double-byte in Big5.
    return c >= 0x2000;
}

bool cutsNumber(QStringView s, qsizetype i)
{
    const QChar prev = s[i - 1], cur = s[i];
    if (isDigitChar(prev) && isDigitChar(cur))
        return true;
    const auto joiner = [](QChar c) { return c == u',' || c == u'.' || c == u'/' || c == u':'; };
    if (isDigitChar(prev) && joiner(cur) && i + 1 < s.size() && isDigitChar(s[i + 1]))
        return true;
    if (isDigitChar(cur) && joiner(prev) && i >= 2 && isDigitChar(s[i - 2]))
        return !(prev == u',' && !thousandsComma(s, i - 1)); // a list comma may end a line
    if (isDigitChar(prev) && (cur == u'%' || cur == u'元'))
        return true;
    if (isDigitChar(cur) && (prev == u'-' || prev == u'+' || prev == u'$')
        && (i < 2 || s[i - 2] == u' ' || s[i - 2] == u'(' || s[i - 2] == u'[' || s[i - 2] == u'$'))
        return true; // a sign
    return false;
}

bool canBreakBefore(QStringView s, qsizetype i)
{
    if (i <= 0 || i >= s.size())
        return false;
    const char32_t prev = charBefore(s, i), cur = charAt(s, i);
    if (prev == ' ')
        return true;
    if (cur == ' ')
        return false; // the blank ends the line instead
    if (cutsNumber(s, i))
        return false;
    if (isWordChar(prev) && isWordChar(cur))
        return false; // full-width digits and letters are wide, but a word all the same
    if (isWideChar(cur) || isWideChar(prev))
        return true;
    switch (prev) {
    case '-': case '/': case ',': case ':': case ';': case '|': case '~': case ')': case ']':
        return true;
    default:
        break;
    }
    return cur == '(' || cur == '[';
}

} // namespace qv
