#include "platform/Big5.h"
#include "support/FileText.h"

#include <QSet>
#include <QStringList>

#include <random>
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
    // by characters: a surrogate pair is one; with a byte bound, fewer where they print wider
    const QString flags = QStringLiteral("🇹🇼🇯🇵🇹🇼ab");
    const struct {
        QString text;
        int n;
        QString head;
        int maxBytes = INT_MAX;
    } chars[] = {{fire, 1, QStringLiteral("🔥")}, {fire, 3, QStringLiteral("🔥麻辣")}, {meal, 6, QStringLiteral("阿嬤我们的🍗")},
                 {QStringLiteral("ab"), 5, QStringLiteral("ab")}, {fire, 3, QStringLiteral("🔥麻辣"), 5},
                 {fire, 3, QStringLiteral("🔥麻"), 4}, {flags, 3, QStringLiteral("🇹🇼🇯🇵"), 5},
                 {flags, 1, QStringLiteral("🇹🇼"), 1}, {flags, 0, QString(), 1}};
    for (const auto &c : chars) {
        const Big5::Split s = Big5::splitChars(c.text, c.n, c.maxBytes);
        EXPECT_EQ(s.head, c.head) << c.n << " " << c.maxBytes;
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

namespace {

// Characters as a reader sees them, each one whole: joined emoji, a letter with
// its combining mark, a flag, a skin tone, a heart with its variation selector,
// Chinese, Latin, digits, blanks and separators.
const QStringList kClusters = {
    QStringLiteral("👨‍👩‍👧"), QStringLiteral("❤️"), QStringLiteral("é"), QStringLiteral("🇹🇼"),
    QStringLiteral("👍🏽"), QStringLiteral("🔥"), QStringLiteral("訂"), QStringLiteral("位"), QStringLiteral("麵"),
    QStringLiteral("，"), QStringLiteral("a"), QStringLiteral("Z"), QStringLiteral("7"), QStringLiteral("0"),
    QStringLiteral(" "), QStringLiteral("/"), QStringLiteral(","), QStringLiteral("-"), QStringLiteral("("),
    QStringLiteral(":"), QStringLiteral("　"),
};

QStringList randomClusters(std::mt19937 &rng, int count)
{
    std::uniform_int_distribution<int> pick(0, int(kClusters.size()) - 1);
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << kClusters[pick(rng)];
    return out;
}

} // namespace

TEST(Big5, CutsOnlyBetweenCharactersAsAReaderSeesThem)
{
    std::mt19937 rng(64);
    for (int round = 0; round < 300; ++round) {
        const QStringList clusters = randomClusters(rng, 1 + round % 25);
        const QString text = clusters.join(QString());
        const int total = Big5::byteLength(text);
        for (int n = 0; n <= total + 1; ++n) {
            const Big5::Split s = Big5::splitBytes(text, n);
            // the head is the first whole characters that fit, and no more
            QString head;
            int j = 0;
            while (j < clusters.size() && Big5::byteLength(head + clusters[j]) <= n)
                head += clusters[j++];
            ASSERT_EQ(s.head, head) << n << " " << text.toStdString();
            ASSERT_EQ(s.head + s.rest, text);
            ASSERT_EQ(s.used, Big5::byteLength(head));
        }
        for (int n = 0; n <= clusters.size(); ++n)
            ASSERT_EQ(Big5::splitChars(text, n).head, clusters.mid(0, n).join(QString())) << n << " " << text.toStdString();
    }
    // a joined emoji counts as the bytes it prints as: a '?' for each code point without a Big5 form
    EXPECT_EQ(Big5::splitBytes(QStringLiteral("👨‍👩‍👧好"), 4).head, QString());
    EXPECT_EQ(Big5::splitBytes(QStringLiteral("👨‍👩‍👧好"), 5).head, QStringLiteral("👨‍👩‍👧"));
    // flags pair from the start of their run, behind an emoji too
    EXPECT_EQ(Big5::splitChars(QStringLiteral("🔥🇹🇼🇯🇵"), 2).head, QStringLiteral("🔥🇹🇼"));
    EXPECT_EQ(Big5::splitChars(QStringLiteral("👩🏻‍🍳🇹🇼🇯🇵"), 2).head, QStringLiteral("👩🏻‍🍳🇹🇼"));
}

namespace {

// Checks one wrapped text: every line within width (a kept head may make the
// first wider), lines that are whole characters of the text in order, only
// blanks dropped at the breaks, the continuation indented.
void expectWrapped(const QStringList &clusters, const QStringList &lines, int width, int indent, qsizetype keepChars,
                   const std::string &what)
{
    ASSERT_FALSE(lines.isEmpty()) << what;
    qsizetype c = 0;
    for (qsizetype l = 0; l < lines.size(); ++l) {
        QString line = lines[l];
        if (l > 0) {
            ASSERT_TRUE(line.startsWith(QString(indent, u' '))) << what << " line " << l;
            line = line.mid(indent);
            while (c < clusters.size() && clusters[c] == QLatin1String(" "))
                ++c; // the blanks at a break
        }
        const bool kept = l == 0 && keepChars > 0;
        if (!kept || Big5::byteLength(clusters.mid(0, keepChars).join(QString())) <= width)
            EXPECT_LE(Big5::byteLength(lines[l]), width) << what << " line " << l << ": " << lines[l].toStdString();
        QString rebuilt;
        while (c < clusters.size() && rebuilt.size() < line.size())
            rebuilt += clusters[c++];
        ASSERT_EQ(rebuilt.left(line.size()), line) << what << " line " << l;
        // a shorter line is its characters and the blanks dropped behind them
        ASSERT_TRUE(rebuilt.size() == line.size()) << what << " line " << l << " splits a character";
        if (kept)
            ASSERT_GE(c, keepChars) << what;
    }
    for (; c < clusters.size(); ++c)
        ASSERT_EQ(clusters[c], QLatin1String(" ")) << what << " lost " << clusters.mid(c).join(QString()).toStdString();
}

} // namespace

TEST(Big5, WrapsTypedTextInsideTheWidthAtWholeCharacters)
{
    std::mt19937 rng(5);
    for (int round = 0; round < 2000; ++round) {
        const int width = 20 + round % 20;
        const int indent = round % 5;
        const QStringList clusters = randomClusters(rng, round % 90);
        const QString text = clusters.join(QString());
        const std::string what = "width " + std::to_string(width) + ": " + text.toStdString();
        expectWrapped(clusters, Big5::wrap(text, width, indent), width, indent, 0, what);
        // the form's own caption in front, kept whole on the first line
        const QStringList captioned = QStringList {QStringLiteral("折"), QStringLiteral("扣"), QStringLiteral(":"),
                                                   QStringLiteral(" "), QStringLiteral("-"), QStringLiteral("1"),
                                                   QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("元")}
                                      + clusters;
        expectWrapped(captioned, Big5::wrap(captioned.join(QString()), width, indent, 9), width, indent, 9, what);
    }
}

TEST(Big5, WrapsTheFormsLines)
{
    const struct {
        const char *what;
        QString text;
        int width, indent;
        qsizetype keep;
        QStringList lines;
    } cases[] = {
        {"fits: as it is, the trailing blank too", QStringLiteral("折扣額:     -100元 "), 39, 2, 0,
         {QStringLiteral("折扣額:     -100元 ")}},
        {"empty: one empty line", QString(), 39, 2, 0, {QString()}},
        {"the discount note breaks at the blank before the remark", QStringLiteral("折扣額:     -100元  <訂位 02-2345-6789 分機 123>"),
         39, 2, 16, {QStringLiteral("折扣額:     -100元  <訂位 02-2345-6789"), QStringLiteral("  分機 123>")}},
        {"cards break behind the comma", QStringLiteral("[C/N:XXXX-XXXX-XXXX-4444,XXXX-XXXX-XXXX-1881]"), 39, 1, 0,
         {QStringLiteral("[C/N:XXXX-XXXX-XXXX-4444,"), QStringLiteral(" XXXX-XXXX-XXXX-1881]")}},
        {"invoice numbers break behind the slash, under the first", QStringLiteral("發票號碼: AB12345678/AB12345679/AB12345680"),
         39, 10, 6, {QStringLiteral("發票號碼: AB12345678/AB12345679/"), QStringLiteral("          AB12345680")}},
        {"the 32-column bill", QStringLiteral("發票號碼: AB12345678/AB12345679/AB12345680/AB12345681"), 32, 10, 6,
         {QStringLiteral("發票號碼: AB12345678/AB12345679/"), QStringLiteral("          AB12345680/AB12345681")}},
        {"a wide kept head stays whole, the text below", QStringLiteral("折扣額: -1,234,567,890,123,456,789,012元 <備註>"), 30,
         2, 36, {QStringLiteral("折扣額: -1,234,567,890,123,456,789,012元"), QStringLiteral("  <備註>")}},
        {"a long number is cut only when nothing else can be", QString(45, u'7'), 39, 0, 0,
         {QString(39, u'7'), QString(6, u'7')}},
        {"no break inside a number when there is another place", QStringLiteral("ab12345678901234567890123456789012345678"), 39,
         0, 0, {QStringLiteral("ab"), QStringLiteral("12345678901234567890123456789012345678")}},
        {"a joined emoji stays whole", QString(36, u'a') + QStringLiteral("👨‍👩‍👧"), 39, 0, 0,
         {QString(36, u'a'), QStringLiteral("👨‍👩‍👧")}},
        {"line ends in the text start lines, a tab prints as a blank", QStringLiteral("<第一行\r\n第二行\t!\r第三行>"), 39, 2, 0,
         {QStringLiteral("<第一行"), QStringLiteral("第二行 !"), QStringLiteral("第三行>")}},
        {"a line the text starts keeps its own blanks; a break indents",
         QStringLiteral("地址： _______ 路/街\r\n               號碼碼碼碼碼碼碼碼碼碼碼碼碼碼"), 21, 6, 3,
         {QStringLiteral("地址： _______ 路/街"), QStringLiteral("               號碼碼"), QStringLiteral("      碼碼碼碼碼碼碼"),
          QStringLiteral("      碼碼碼碼碼")}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Big5::wrap(c.text, c.width, c.indent, c.keep), c.lines) << c.what;
}

// --- Files ------------------------------------------------------------------------

// The characters a file leaves out are Unicode's default-ignorable ones, every
// one of them and no other: checked over the whole code space.
TEST(Big5, DrawsNothingIsTheDefaultIgnorableSetExactly)
{
    const QList<char32_t> &set = qvtest::invisibleCharacters();
    const QSet<char32_t> in(set.begin(), set.end());
    for (char32_t u = 0; u <= 0x10FFFF; ++u)
        ASSERT_EQ(Big5::drawsNothing(u), in.contains(u)) << std::hex << uint(u);
    for (char32_t u : {0x200B, 0x200C, 0x200D, 0x2060, 0xFEFF, 0xFE00, 0xFE0F, 0xE0100, 0xE01EF, 0x00AD})
        EXPECT_TRUE(in.contains(u)) << std::hex << uint(u);
    // Blanks that show as blanks are kept.
    for (char32_t u : {0x20, 0xA0, 0x3000, 0x2002, 0x2009})
        EXPECT_FALSE(Big5::drawsNothing(u)) << std::hex << uint(u);
}

// Each of them, anywhere in a text, is left out of a file's bytes and stops
// nothing; the bytes are those of the text without it.
TEST(Big5, AFileLeavesOutEveryCharacterThatDrawsNothing)
{
    const QString text = QStringLiteral("生日蛋糕 靠窗 A1");
    const QByteArray plain = Big5::encode(text);
    const QList<char32_t> &set = qvtest::invisibleCharacters();
    std::mt19937 rng(5);
    for (char32_t u : set) {
        QString t = text;
        const qsizetype at = qsizetype(rng() % quint32(t.size() + 1));
        t.insert(at, QString::fromUcs4(&u, 1));
        const qv::Big5Result r = Big5::encodeForFile(t);
        ASSERT_TRUE(r.ok()) << std::hex << uint(u);
        ASSERT_EQ(r.bytes, plain) << std::hex << uint(u);
    }
    // All of them at once, woven between the characters.
    const qv::Big5Result all = Big5::encodeForFile(qvtest::woven(text, set));
    EXPECT_TRUE(all.ok());
    EXPECT_EQ(all.bytes, plain);
    EXPECT_EQ(Big5::withoutInvisible(qvtest::woven(text, set)), text);
    // The printers keep their '?' for each.
    EXPECT_EQ(Big5::encodeChecked(QStringLiteral("A\u200BB")).bytes, QByteArray("A?B"));
}

// What Big5 cannot carry stays reported, named by code point: an emoji joined
// or with its variation selector is reported by what draws.
TEST(Big5, AFileReportsWhatItCannotCarryByCodePoint)
{
    const qv::Big5Result r = Big5::encodeForFile(QStringLiteral("生日蛋糕🎂 靠窗😀"));
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.unmappable, QStringLiteral("🎂😀"));
    EXPECT_EQ(Big5::codePoints(r.unmappable), QStringLiteral("U+1F382 U+1F600"));
    EXPECT_EQ(Big5::encodeForFile(QStringLiteral("👨\u200D👩\u200D👧")).unmappable, QStringLiteral("👨👩👧"));
    EXPECT_EQ(Big5::codePoints(Big5::encodeForFile(QStringLiteral("\u2764\uFE0F x2")).unmappable), QStringLiteral("U+2764"));
    EXPECT_EQ(Big5::codePoints(QStringLiteral("ก😀ก")), QStringLiteral("U+0E01 U+1F600"));
}

TEST(Big5, TheMissMessageNamesTheFirstTenPlacesAndCountsTheRest)
{
    QList<qv::Big5Miss> misses;
    for (int k = 1; k <= 13; ++k)
        misses.append({QStringLiteral("帳單號碼 A%1").arg(k), k == 2 ? QString() : QStringLiteral("備註"), QStringLiteral("🎂")});
    const QString m = Big5::missMessage(QStringLiteral("D:\\QV\\QVSQ_20261214帳單.CSV"), misses);
    EXPECT_TRUE(m.startsWith(QStringLiteral("檔案沒有寫入: D:\\QV\\QVSQ_20261214帳單.CSV\r\n")));
    EXPECT_TRUE(m.contains(QStringLiteral("原有的檔案沒有變更")));
    EXPECT_TRUE(m.contains(QStringLiteral("  帳單號碼 A1, 備註: U+1F382\r\n")));
    EXPECT_TRUE(m.contains(QStringLiteral("  帳單號碼 A2: U+1F382\r\n")));
    EXPECT_TRUE(m.contains(QStringLiteral("  帳單號碼 A10, 備註: U+1F382\r\n")));
    EXPECT_FALSE(m.contains(QStringLiteral("A11")));
    EXPECT_TRUE(m.endsWith(QStringLiteral("另有 3 處.")));
    EXPECT_FALSE(m.contains(QStringLiteral("🎂")));
}
