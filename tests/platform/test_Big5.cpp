#include "platform/Big5.h"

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
