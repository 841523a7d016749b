#pragma once
// Texts for the file writers' tests: every character that draws nothing woven
// into remarks, and the checks of the one message a refused file gives.

#include <QList>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <utility>

namespace qvtest {

// Every code point a Big5 file leaves out, in order: Unicode's
// default-ignorable code points (DerivedCoreProperties.txt), among them the
// zero-width spaces and joiners U+200B-200D, the word joiner U+2060, the
// byte-order mark U+FEFF, the soft hyphen U+00AD and the variation selectors
// U+FE00-FE0F and U+E0100-E01EF.
inline const QList<char32_t> &invisibleCharacters()
{
    static const QList<char32_t> all = [] {
        const std::pair<char32_t, char32_t> ranges[] = {
            {0x00AD, 0x00AD}, {0x034F, 0x034F}, {0x061C, 0x061C}, {0x115F, 0x1160},   {0x17B4, 0x17B5},
            {0x180B, 0x180F}, {0x200B, 0x200F}, {0x202A, 0x202E}, {0x2060, 0x206F},   {0x3164, 0x3164},
            {0xFE00, 0xFE0F}, {0xFEFF, 0xFEFF}, {0xFFA0, 0xFFA0}, {0xFFF0, 0xFFF8},   {0x1BCA0, 0x1BCA3},
            {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF}};
        QList<char32_t> out;
        for (const auto &[first, last] : ranges)
            for (char32_t u = first; u <= last; ++u)
                out << u;
        return out;
    }();
    return all;
}

// The text with the characters woven in: some after each of its characters, the
// rest at its end (a surrogate pair is never parted).
inline QString woven(const QString &text, const QList<char32_t> &chars)
{
    QString out;
    qsizetype next = 0;
    const qsizetype each = text.isEmpty() ? 0 : chars.size() / text.size();
    for (qsizetype i = 0; i < text.size(); ++i) {
        out += text[i];
        if (text[i].isHighSurrogate())
            continue;
        for (qsizetype k = 0; k < each && next < chars.size(); ++k)
            out += QString::fromUcs4(&chars[next++], 1);
    }
    while (next < chars.size())
        out += QString::fromUcs4(&chars[next++], 1);
    return out;
}

// The set cut into n runs of about the same length, each to go into one text.
inline QList<QList<char32_t>> invisibleRuns(int n)
{
    const QList<char32_t> &all = invisibleCharacters();
    QList<QList<char32_t>> runs(n);
    for (qsizetype i = 0; i < all.size(); ++i)
        runs[i * n / all.size()] << all[i];
    return runs;
}

// Visible characters Big5 has no form for, one of each kind a user types or
// pastes: an emoji, an ideograph beyond the BMP, a BMP letter outside Big5.
struct Unmappable {
    const char *kind;
    QString text, code;
};
inline const QList<Unmappable> &unmappableCharacters()
{
    static const QList<Unmappable> all = {
        {"emoji", QStringLiteral("\U0001F382"), QStringLiteral("U+1F382")},
        {"supplementary ideograph", QStringLiteral("\U00020000"), QStringLiteral("U+20000")},
        {"BMP letter outside Big5", QStringLiteral("\u00E9"), QStringLiteral("U+00E9")},
    };
    return all;
}

// The one message of a file refused for characters Big5 has no form for: in
// Chinese, naming the file, each place (row and column) and the codes, without
// a procedure's name or the codec's English.
inline void expectRefusalNames(const QString &message, const QString &file, const QStringList &places,
                               const QStringList &codes)
{
    EXPECT_TRUE(message.contains(file)) << message.toStdString();
    for (const QString &p : places)
        EXPECT_TRUE(message.contains(p)) << p.toStdString() << " in " << message.toStdString();
    for (const QString &c : codes)
        EXPECT_TRUE(message.contains(c)) << c.toStdString() << " in " << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("Big5 沒有的字"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("原有的檔案沒有變更"))) << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral("has no form"))) << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral("處理程序"))) << message.toStdString();
}

} // namespace qvtest
