#include "platform/Big5.h"

#include <QSet>
#include <gtest/gtest.h>

using qv::Big5;

TEST(Big5, EncodesAndDecodesChineseAndAscii)
{
    const QString text = QStringLiteral("總計 ABC 分店");
    QByteArray b = Big5::encode(text);
    EXPECT_EQ(b.toHex(), QByteArray("c160ad702041424320a4c0a9b1"));
    EXPECT_EQ(Big5::decode(b), text);
    EXPECT_EQ(Big5::byteLength(text), 13);
}

TEST(Big5, ReportsCharactersWithoutBig5Form)
{
    auto r = Big5::encodeChecked(QStringLiteral("A😀B한"));
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.unmappable, QStringLiteral("😀한"));
    EXPECT_EQ(r.bytes, QByteArray("A?B?"));
}

TEST(Big5, DecodeMarksInvalidAndTruncatedSequences)
{
    // 0xA4 alone at the end is half a character.
    auto t = Big5::decodeChecked(QByteArray("A\xa4\xa4\xa4", 4));
    EXPECT_EQ(t.invalidBytes, 1);
    EXPECT_EQ(t.text, QStringLiteral("A中\uFFFD"));
}

TEST(Big5, LeftBytesNeverSplitsADoubleByteCharacter)
{
    const QByteArray b = Big5::encode(QStringLiteral("A中文B"));
    struct Case { int n; QString expect; };
    const Case cases[] = {{0, ""}, {1, "A"}, {2, "A"}, {3, "A中"}, {4, "A中"}, {5, "A中文"}, {6, "A中文B"}, {99, "A中文B"}};
    for (const Case &c : cases)
        EXPECT_EQ(Big5::decode(Big5::leftBytes(b, c.n)), c.expect) << c.n;
}

TEST(Big5, SplitsATextByItsPrintedWidthAtWholeCharacters)
{
    // An emoji or a simplified-only character prints as one '?' byte; an emoji
    // takes two positions in the text, and its halves never part.
    const QString fire = QStringLiteral("🔥麻辣鴨血臭豆腐煲加大份加王子麵");
    const QString meal = QStringLiteral("阿嬤我们的🍗炸雞分享餐加大薯條可樂");
    struct Case {
        QString text;
        int n;
        QString head;
        int used;
    };
    const Case cases[] = {
        {fire, 30, QStringLiteral("🔥麻辣鴨血臭豆腐煲加大份加王子"), 29},
        {fire, 24, QStringLiteral("🔥麻辣鴨血臭豆腐煲加大份"), 23},
        {fire, 1, QStringLiteral("🔥"), 1},
        {fire, 0, QString(), 0},
        {meal, 30, QStringLiteral("阿嬤我们的🍗炸雞分享餐加大薯條可"), 30},
        {meal, 24, QStringLiteral("阿嬤我们的🍗炸雞分享餐加大"), 24},
        {meal, 8, QStringLiteral("阿嬤我们"), 7},
        {meal, 10, QStringLiteral("阿嬤我们的🍗"), 10},
        {QStringLiteral("A中文B"), 2, QStringLiteral("A"), 1},
        {QStringLiteral("A中文B"), 99, QStringLiteral("A中文B"), 6},
        {QStringLiteral("王") + QChar(0xE001) + QStringLiteral("明"), 3, QStringLiteral("王"), 2},
    };
    for (const Case &c : cases) {
        const Big5::Split s = Big5::splitBytes(c.text, c.n);
        EXPECT_EQ(s.head, c.head) << c.n << " " << c.text.toStdString();
        EXPECT_EQ(s.used, c.used) << c.n;
        EXPECT_EQ(s.head + s.rest, c.text) << c.n;
        // what is printed: every character once, each one Big5 cannot carry as one '?'
        EXPECT_EQ(Big5::encode(s.head) + Big5::encode(s.rest), Big5::encode(c.text)) << c.n;
        EXPECT_EQ(Big5::encode(s.head).size(), c.used) << c.n;
        EXPECT_EQ(Big5::leftBytes(c.text, c.n), c.head) << c.n;
    }
    // by characters: a surrogate pair is one
    const struct {
        QString text;
        int n;
        QString head;
    } chars[] = {{fire, 1, QStringLiteral("🔥")}, {fire, 3, QStringLiteral("🔥麻辣")}, {meal, 6, QStringLiteral("阿嬤我们的🍗")},
                 {QStringLiteral("ab"), 5, QStringLiteral("ab")}};
    for (const auto &c : chars) {
        const Big5::Split s = Big5::splitChars(c.text, c.n);
        EXPECT_EQ(s.head, c.head) << c.n;
        EXPECT_EQ(s.head + s.rest, c.text) << c.n;
    }
}

TEST(Big5, UserDefinedCharactersRoundTripThroughPrivateUseCodePoints)
{
    // The corners of each user-defined block and the code points they take.
    struct Case { const char *bytes; char16_t pua; };
    const Case corners[] = {{"\xfa\x40", 0xE000}, {"\xfe\xfe", 0xE310}, {"\x8e\x40", 0xE311}, {"\xa0\xfe", 0xEEB7},
                            {"\x81\x40", 0xEEB8}, {"\x8d\xfe", 0xF6B0}, {"\xc6\xa1", 0xF6B1}, {"\xc8\xfe", 0xF848},
                            {"\xfa\xa1", 0xE000 + 63}};
    for (const Case &c : corners) {
        const QByteArray b(c.bytes, 2);
        const auto t = Big5::decodeChecked(b);
        EXPECT_TRUE(t.ok()) << c.bytes;
        EXPECT_EQ(t.text, QString(QChar(c.pua))) << std::hex << int(c.pua);
        EXPECT_EQ(Big5::encode(QString(QChar(c.pua))), b) << std::hex << int(c.pua);
    }
    // Every user-defined pair comes back as the same bytes, each to its own code point.
    QByteArray all;
    auto addLeads = [&](int first, int last, int firstTrail) {
        for (int lead = first; lead <= last; ++lead)
            for (int trail = firstTrail; trail <= 0xFE; ++trail)
                if ((trail >= 0x40 && trail <= 0x7E) || trail >= 0xA1) {
                    all += char(lead);
                    all += char(trail);
                }
    };
    addLeads(0x81, 0xA0, 0x40);
    addLeads(0xC6, 0xC6, 0xA1);
    addLeads(0xC7, 0xC8, 0x40);
    addLeads(0xFA, 0xFE, 0x40);
    const auto text = Big5::decodeChecked("A" + all + "B");
    EXPECT_TRUE(text.ok());
    ASSERT_EQ(text.text.size(), all.size() / 2 + 2);
    EXPECT_EQ(QSet<QChar>(text.text.begin(), text.text.end()).size(), text.text.size());
    const auto back = Big5::encodeChecked(text.text);
    EXPECT_TRUE(back.ok());
    EXPECT_EQ(back.bytes, "A" + all + "B");
    // A name with one such character keeps it beside ordinary ones.
    const QString name = QStringLiteral("王") + QChar(0xE001) + QStringLiteral("明");
    EXPECT_EQ(Big5::decode(Big5::encode(name)), name);
    // A private-use code point outside the blocks has no Big5 form.
    EXPECT_EQ(Big5::encodeChecked(QString(QChar(0xF849))).unmappable, QString(QChar(0xF849)));
}
