/*
 * Measures text for the page layout with one of two rules, each reached through a shared
 * TextMetrics that keeps one FontMeasure per distinct font under a mutex. width splits a string
 * into grapheme clusters and asks the measure for each one's advance. The fixed rule derives
 * advances from the em alone. The font rule asks Qt's metrics of the mapped font once per
 * character or cluster and caches the result. fontFamilies and qFontFor turn a report font into
 * the QFont that this rule and the drawing code share.
 */
#include "platform/TextMetrics.h"

#include "platform/LineBreak.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <vector>

namespace qv {

// The default rule sums the cluster's code points, counting a surrogate pair once, so "e" followed
// by a combining acute accent is advance('e') + advance(U+0301).
double FontMeasure::clusterAdvance(QStringView cluster) const
{
    double w = 0;
    for (qsizetype i = 0; i < cluster.size(); ++i) {
        QChar ch = cluster[i];
        char32_t c = ch.unicode();
        if (ch.isHighSurrogate() && i + 1 < cluster.size() && cluster[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(ch, cluster[i + 1]);
            ++i;
        }
        w += advance(c);
    }
    return w;
}

double FontMeasure::width(QStringView text) const
{
    double w = 0;
    // Below U+0300 every character stands alone (the common case: figures, Latin).
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x300; })) {
        for (QChar c : text)
            w += advance(c.unicode());
        return w;
    }
    const QList<qsizetype> b = graphemeBounds(text);
    // Each pair of neighbouring bounds encloses one cluster. One-unit clusters go to advance
    // directly, and longer ones go to clusterAdvance.
    for (qsizetype k = 0; k + 1 < b.size(); ++k) {
        const qsizetype len = b[k + 1] - b[k];
        if (text[b[k]] == u'\r')
            continue; // CR LF takes no room
        w += len == 1 ? advance(text[b[k]].unicode()) : clusterAdvance(text.mid(b[k], len));
    }
    return w;
}

namespace {

// Gives 0 for an empty view and returns a lone surrogate as its own value.
char32_t firstCodePoint(QStringView s)
{
    if (s.size() >= 2 && s[0].isHighSurrogate() && s[1].isLowSurrogate())
        return QChar::surrogateToUcs4(s[0], s[1]);
    return s.isEmpty() ? 0 : s[0].unicode();
}

} // namespace

namespace {

class FixedMeasure : public FontMeasure {
public:
    explicit FixedMeasure(const PrintFont &f) : m_em(f.em())
    {
        // At 10 points the em is 200 twips: ascent 160, height 200, a wide character 200 and any
        // other character 100.
        ascent = qRound(m_em * 0.8);
        height = m_em;
    }
    double advance(char32_t c) const override
    {
        if (c == '\n' || c == '\r')
            return 0;
        return isWideChar(c) ? m_em : m_em / 2.0;
    }
    // Under the fixed rule a cluster is as wide as its first code point.
    double clusterAdvance(QStringView cluster) const override { return advance(firstCodePoint(cluster)); }

private:
    int m_em;
};

class FixedMetrics : public TextMetrics {
public:
    const FontMeasure &measure(const PrintFont &font) const override
    {
        std::lock_guard lock(m_mutex);
        // Keyed by em alone because the fixed rule ignores name and style. Map nodes never move,
        // so the returned reference stays valid while the metrics lives.
        auto &slot = m_cache[font.em()];
        if (!slot)
            slot = std::make_unique<FixedMeasure>(font);
        return *slot;
    }
    QString name() const override { return QStringLiteral("fixed"); }

private:
    mutable std::mutex m_mutex;
    mutable std::map<int, std::unique_ptr<FixedMeasure>> m_cache;
};

// Advances come from the mapped font without kerning; each character is looked
// up once per font, which keeps a long report fast to lay out.
class RealMeasure : public FontMeasure {
public:
    // m_fm is built from m_font, which works only because m_font is declared first. m_bmp has one
    // slot per BMP code point, where -1 means not yet measured.
    explicit RealMeasure(const PrintFont &f) : m_font(qFontFor(f)), m_fm(m_font), m_bmp(0x10000, -1.0f)
    {
        ascent = qRound(m_fm.ascent());
        // The height is never less than one em, even when the font's ascent plus descent is
        // smaller.
        height = qMax(f.em(), qRound(m_fm.ascent() + m_fm.descent()));
    }
    double advance(char32_t c) const override
    {
        if (c == '\n' || c == '\r')
            return 0;
        if (c < 0x10000) {
            float &w = m_bmp[c];
            if (w < 0)
                w = float(m_fm.horizontalAdvance(QChar(char16_t(c))));
            return w;
        }
        // Code points above the BMP are cached in a hash instead.
        auto it = m_other.find(c);
        if (it != m_other.end())
            return it.value();
        double w = m_fm.horizontalAdvance(QString::fromUcs4(&c, 1));
        m_other.insert(c, w);
        return w;
    }
    double clusterAdvance(QStringView cluster) const override
    {
        // A whole cluster is measured as one string, so a joined sequence gets the width Qt draws
        // it with, not the sum of its parts.
        const QString key = cluster.toString();
        auto it = m_clusters.find(key);
        if (it != m_clusters.end())
            return it.value();
        const double w = m_fm.horizontalAdvance(key);
        m_clusters.insert(key, w);
        return w;
    }

private:
    QFont m_font;
    QFontMetricsF m_fm;
    mutable std::vector<float> m_bmp;
    mutable QHash<char32_t, double> m_other;
    mutable QHash<QString, double> m_clusters;
};

class FontMetrics : public TextMetrics {
public:
    const FontMeasure &measure(const PrintFont &font) const override
    {
        std::lock_guard lock(m_mutex);
        // Underline is not part of the key, so fonts that differ only in underline share one
        // measure. For example, 10-point bold Arial gives "Arial|200|10".
        const QString key = QStringLiteral("%1|%2|%3%4").arg(font.name).arg(font.em()).arg(int(font.bold)).arg(int(font.italic));
        auto &slot = m_cache[key];
        if (!slot)
            slot = std::make_unique<RealMeasure>(font);
        return *slot;
    }
    QString name() const override { return QStringLiteral("font"); }

private:
    mutable std::mutex m_mutex;
    mutable std::map<QString, std::unique_ptr<RealMeasure>> m_cache;
};

bool installed(const QString &family)
{
    // The family list is read once, at the first call, so a font installed after that is not seen.
    static const QStringList families = QFontDatabase::families();
    return families.contains(family, Qt::CaseInsensitive);
}

} // namespace

QStringList fontFamilies(const QString &name)
{
    struct Map { const char16_t *names[8]; const char16_t *faces[4]; };
    static const Map maps[] = {
        {{u"標楷體", u"dfkai-sb", u"biaukai", u"標楷體-extb", u"kaiu"}, {u"AR PL UKai TW", u"Noto Serif CJK TC"}},
        {{u"細明體", u"新細明體", u"mingliu", u"pmingliu", u"細明體_hkscs", u"mingliu_hkscs", u"細明體-extb", u"新細明體-extb"},
         {u"AR PL UMing TW", u"Noto Serif CJK TC"}},
        {{u"微軟正黑體", u"microsoft jhenghei", u"正黑體"}, {u"Noto Sans CJK TC"}},
        {{u"arial", u"helvetica", u"tahoma", u"verdana", u"ms sans serif", u"microsoft sans serif", u"segoe ui"},
         {u"Liberation Sans", u"DejaVu Sans"}},
        {{u"times new roman", u"times", u"ms serif"}, {u"Liberation Serif", u"DejaVu Serif"}},
        {{u"courier new", u"courier", u"lucida console", u"fixedsys", u"consolas"}, {u"Liberation Mono", u"DejaVu Sans Mono"}},
    };
    // The table's Latin names are stored in lower case, so the lowered key matches them in any
    // casing.
    const QString key = name.trimmed().toLower();
    QStringList out;
    for (const Map &m : maps) {
        bool hit = false;
        // Unused slots in the fixed-size arrays are null and skipped.
        for (const char16_t *n : m.names)
            if (n && key == QStringView(n))
                hit = true;
        if (!hit)
            continue;
        for (const char16_t *f : m.faces)
            if (f && installed(QString::fromUtf16(f)))
                out << QString::fromUtf16(f);
        // Only the first table entry naming the font counts, and only its installed faces are
        // used.
        break;
    }
    // A name the table does not map is used as it stands when that family is installed.
    if (out.isEmpty() && !key.isEmpty() && installed(name.trimmed()))
        out << name.trimmed();
    // These three are appended whether installed or not. For example, "Courier New" with only
    // Liberation Mono installed gives Liberation Mono followed by these three.
    for (const char *f : {"AR PL UMing TW", "Noto Sans CJK TC", "Noto Serif CJK TC"})
        if (!out.contains(QLatin1String(f)))
            out << QLatin1String(f);
    return out;
}

QFont qFontFor(const PrintFont &f)
{
    QFont font;
    font.setFamilies(fontFamilies(f.name));
    // The pixel size is the em in twips, at least 1, so the font draws at the right size in twip
    // coordinates.
    font.setPixelSize(qMax(1, f.em()));
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    // Without hinting or kerning, drawn widths stay equal to the per-character advances the font
    // rule sums.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    return font;
}

std::shared_ptr<const TextMetrics> TextMetrics::fixed()
{
    // Made once, on the first call, and shared by every caller.
    static const auto m = std::make_shared<const FixedMetrics>();
    return m;
}

std::shared_ptr<const TextMetrics> TextMetrics::fonts()
{
    static const auto m = std::make_shared<const FontMetrics>();
    return m;
}

} // namespace qv
