#pragma once
// Text measurement for the page layout, in twips (1/1440 inch).
//
// Two rules exist. FontMetrics measures with the installed font that a report
// font name maps to (see fontFamilies) and is what the preview, the printers and
// PDF output lay out with. FixedMetrics ignores the installed fonts: an East-Asian
// or symbol character (two bytes in Big5) is one em wide, every other character
// half an em, the line height is one em and the ascent 0.8 em, where one em is the
// font size in points × 20 twips; a character of several code points (an emoji
// sequence, a letter with combining marks) is as wide as its first. Golden page dumps use FixedMetrics, so they do
// not change when a font package does.

#include <QString>
#include <QStringList>
#include <QStringView>

#include "platform/LineBreak.h"

#include <memory>

class QFont;

namespace qv {

// A report font as the builders name it ("標楷體", 10 points, bold).
struct PrintFont {
    QString name = QStringLiteral("標楷體");
    double size = 10;      // points
    bool bold = false;
    bool italic = false;
    bool underline = false;

    bool operator==(const PrintFont &o) const = default;
    int em() const { return qRound(size * 20); } // twips
};

// The installed families a report font name maps to, best first, ending with the
// CJK fallbacks (標楷體 -> AR PL UKai TW, 細明體/新細明體 -> AR PL UMing TW,
// Arial -> Liberation Sans, Courier New -> Liberation Mono ...).
QStringList fontFamilies(const QString &name);
// A QFont for drawing in a twip coordinate system (pixel size = points × 20).
QFont qFontFor(const PrintFont &font);

// Measures one font; obtained from TextMetrics::measure and valid as long as the
// TextMetrics lives.
class FontMeasure {
public:
    virtual ~FontMeasure() = default;
    virtual double advance(char32_t c) const = 0; // twips
    // The width of one character as a reader sees it (a grapheme cluster: an
    // emoji joined by zero-width joiners, a letter with its marks), drawn as one.
    virtual double clusterAdvance(QStringView cluster) const;
    int ascent = 0;                                // twips above the baseline
    int height = 0;                                // natural line height, twips
    // The sum of the text's characters (grapheme clusters).
    double width(QStringView text) const;
};

class TextMetrics {
public:
    virtual ~TextMetrics() = default;
    virtual const FontMeasure &measure(const PrintFont &font) const = 0;
    virtual QString name() const = 0; // "fixed" or "font", shown in page dumps

    static std::shared_ptr<const TextMetrics> fixed();
    // Needs a QGuiApplication (font database).
    static std::shared_ptr<const TextMetrics> fonts();
};

// isWideChar (characters the fixed rule counts one em wide) is in LineBreak.h.

} // namespace qv
