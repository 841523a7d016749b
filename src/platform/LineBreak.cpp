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

} // namespace qv
