#include "core/basBase.h"
#include "platform/Big5.h"
#include "support/CardCases.h"
#include "support/ScriptedPrompt.h"
#include "support/TestFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTimer>

#include <random>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace qv;

namespace {

using PadFn = QString (*)(const QVariant &, int);

struct PadCase {
    const char *name;
    PadFn fn;
    QVariant text;
    int width;
    QString expected;
};

void PrintTo(const PadCase &c, std::ostream *os)
{
    *os << c.name << "(" << c.text.toString().toStdString() << ", " << c.width << ")";
}

const QString kZh = QStringLiteral("中文"); // 4 Big5 bytes
const QString kThai = QStringLiteral("ก");  // no Big5 form: counts as its '?'

// A text, how it prints masked, and the card's last four (CardLastFour).
struct MaskCase {
    const char *text, *shown, *lastFour;
};

template <std::size_t N>
void expectMasked(const MaskCase (&cases)[N])
{
    for (const MaskCase &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(MaskCardText(text), QString::fromUtf8(c.shown)) << c.text << " -> " << MaskCardText(text).toStdString();
        EXPECT_EQ(CardLastFour(text), QString::fromUtf8(c.lastFour)) << c.text;
    }
}

} // namespace

class PadTable : public ::testing::TestWithParam<PadCase> {};

TEST_P(PadTable, FillsAFieldOfExactlyWidthBytes)
{
    const PadCase &c = GetParam();
    const QString out = c.fn(c.text, c.width);
    EXPECT_EQ(out, c.expected);
    EXPECT_EQ(Big5::byteLength(out), std::max(c.width, 0));
}

INSTANTIATE_TEST_SUITE_P(Table, PadTable, ::testing::Values(
    PadCase{"PadRightB", PadRightB, "ab", 5, "ab   "},
    PadCase{"PadLeftB", PadLeftB, "ab", 5, "   ab"},
    PadCase{"PadLeftZeroB", PadLeftZeroB, "ab", 5, "000ab"},
    PadCase{"PadLeftZeroB", PadLeftZeroB, 42, 6, "000042"},
    PadCase{"PadLeftZeroB", PadLeftZeroB, 12.5, 6, "0012.5"},
    PadCase{"PadRightB", PadRightB, kZh, 6, kZh + "  "},
    PadCase{"PadLeftB", PadLeftB, kZh, 6, "  " + kZh},
    PadCase{"PadRightB", PadRightB, kZh, 4, kZh},
    PadCase{"PadLeftB", PadLeftB, kZh, 4, kZh},
    PadCase{"PadRightB", PadRightB, "abcdef", 4, "abcd"},
    PadCase{"PadLeftB", PadLeftB, "abcdef", 4, "abcd"},
    PadCase{"PadLeftZeroB", PadLeftZeroB, "abcdef", 4, "abcd"},
    // A cut inside a double-byte character leaves a blank in its place
    PadCase{"PadRightB", PadRightB, "a" + kZh, 4, QStringLiteral("a中 ")},
    PadCase{"PadLeftB", PadLeftB, "a" + kZh, 4, QStringLiteral("a中 ")},
    PadCase{"PadLeftZeroB", PadLeftZeroB, "a" + kZh, 4, QStringLiteral("a中 ")},
    PadCase{"PadRightB", PadRightB, kZh, 3, QStringLiteral("中 ")},
    PadCase{"PadLeftB", PadLeftB, kZh, 1, " "},
    PadCase{"PadRightB", PadRightB, QStringLiteral("人員:王小明"), 9, QStringLiteral("人員:王小")},
    PadCase{"PadLeftB", PadLeftB, QStringLiteral("人員:王小明"), 10, QStringLiteral("人員:王小 ")},
    PadCase{"PadRightB", PadRightB, kThai + "b", 4, kThai + "b  "},
    PadCase{"PadRightB", PadRightB, QVariant(), 3, "   "},
    PadCase{"PadLeftB", PadLeftB, QVariant(), 3, "   "},
    PadCase{"PadLeftZeroB", PadLeftZeroB, QVariant(), 3, "000"},
    PadCase{"PadRightB", PadRightB, "", 2, "  "},
    PadCase{"PadRightB", PadRightB, "ab", 0, ""},
    PadCase{"PadRightB", PadRightB, "ab", -1, ""},
    PadCase{"PadLeftZeroB", PadLeftZeroB, QVariant(), -3, ""}));

TEST(UpperLatin, OnlyTheLettersAToZ)
{
    const struct {
        QString in, out;
    } cases[] = {
        {"abc food co. 12", "ABC FOOD CO. 12"},
        {QStringLiteral("統一編號 xyz"), QStringLiteral("統一編號 XYZ")},
        {QStringLiteral("ａｂｃ"), QStringLiteral("ａｂｃ")}, // full-width letters keep their Big5 bytes
        {QStringLiteral("αβγ ß é"), QStringLiteral("αβγ ß é")},
        {QString(), QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(UpperLatin(c.in), c.out) << c.in.toStdString();
}

// A card number is read by the groupings cards are written in, so the figures
// after it (an expiry, instalments, a second card) and the figures of a text
// with no card are never glued to a number.
TEST(CardMask, EachCardIsMaskedAndEveryOtherFigureKept)
{
    const MaskCase cases[] = {
        // what follows a complete grouping is text of its own
        {"C/N:4311-2222-3333-4444 12/28", "C/N:XXXX-XXXX-XXXX-4444 12/28", "4444"},
        {"C/N:4563 1800 2468 1357 6期零利率", "C/N:XXXX-XXXX-XXXX-1357 6期零利率", "1357"},
        {"4311 1111 2222 3333 500元", "XXXX-XXXX-XXXX-3333 500元", "3333"},
        {"4311222233334444 12/28", "XXXX-XXXX-XXXX-4444 12/28", "4444"},
        // two cards, each masked on its own
        {"C/N:4311 1111 2222 3333 3568 8900 1111 5555", "C/N:XXXX-XXXX-XXXX-3333 XXXX-XXXX-XXXX-5555", "3333"},
        {"C/4311111122223333/4563180024681357", "C/XXXX-XXXX-XXXX-3333/XXXX-XXXX-XXXX-1357", "3333"},
        {"4311-2222-3333-4444 4563-1800-2468-1357", "XXXX-XXXX-XXXX-4444 XXXX-XXXX-XXXX-1357", "4444"},
        // the groupings: one run of 13-19, 4-4-4-(1..7), 4-6-5, 4-6-4
        {"4222222222222", "XXXX-XXXX-XXXX-2222", "2222"},
        {"4311222233334444567", "XXXX-XXXX-XXXX-4567", "4567"},
        {"4563-1800-2468-2", "XXXX-XXXX-XXXX-4682", "4682"},
        {"3782-8224-6310-005", "XXXX-XXXX-XXXX-0005", "0005"},
        {"6221 2345 6789 0123450", "XXXX-XXXX-XXXX-3450", "3450"},
        {"AMEX 3782 822463 10005 已付", "AMEX XXXX-XXXX-XXXX-0005 已付", "0005"},
        {"3056 930902 5904", "XXXX-XXXX-XXXX-5904", "5904"},
        {"４３１１－２２２２－３３３３－４４４４", "XXXX-XXXX-XXXX-４４４４", "４４４４"},
        {"卡號 4311–2222–3333–4444 王先生", "卡號 XXXX-XXXX-XXXX-4444 王先生", "4444"},
        {"4311\u30002222\u30003333\u30004444", "XXXX-XXXX-XXXX-4444", "4444"}, // ideographic blanks
        {"數量 2 4311222233334444", "數量 2 XXXX-XXXX-XXXX-4444", "4444"},
        // no card: every figure stays
        {"訂位 0912-345-678 2026/12/24", "訂位 0912-345-678 2026/12/24", ""},
        {"統編 12345678 10000", "統編 12345678 10000", ""},
        {"1234 5678 9012", "1234 5678 9012", ""},
        {"123456789012", "123456789012", ""},
        {"12345678901234567890", "12345678901234567890", ""},       // 20 digits
        // numbers no issuer issues: a 13-digit number starting 1, a 15-digit
        // Visa, a 16-digit American Express
        {"1234567890123", "1234567890123", ""},
        {"4563-1800-2468-135", "4563-1800-2468-135", ""},
        {"3709-0609-1155-9054", "3709-0609-1155-9054", ""},
        {"4311 2222 3333 44445555", "4311 2222 3333 44445555", ""}, // the last group runs on
        // any run of blanks and dashes, mixed, parts the groups
        {"4311-2222 3333-4444", "XXXX-XXXX-XXXX-4444", "4444"},
        {"4311--2222--3333--4444", "XXXX-XXXX-XXXX-4444", "4444"},
        {"C/N:4311　2222 3333 4444", "C/N:XXXX-XXXX-XXXX-4444", "4444"},
        {"C/N:4311  2222  3333  4444", "C/N:XXXX-XXXX-XXXX-4444", "4444"},
        {"卡號：4311 - 2222 - 3333 - 4444", "卡號：XXXX-XXXX-XXXX-4444", "4444"},
        {"4311\t2222\t3333\t4444 12/28", "XXXX-XXXX-XXXX-4444 12/28", "4444"},
        {"41111111 11111111", "XXXX-XXXX-XXXX-1111", "1111"},
        {"AMEX 3782 822463 10005 已付", "AMEX XXXX-XXXX-XXXX-0005 已付", "0005"},
        // 4-4-4-4-3 is one card of 19, its own last four shown...
        {"6212 3456 7890 1234 567", "XXXX-XXXX-XXXX-4567", "4567"},
        {"C/N:6212 3456 7890 1234 007 王", "C/N:XXXX-XXXX-XXXX-4007 王", "4007"},
        // ...unless only its first sixteen pass the check digit: then three figures follow a card
        {"4311 1111 2222 3333 567", "XXXX-XXXX-XXXX-3333 567", "3333"},
        // an amount glued to 元 is the amount's, not a longer card's last group
        {"4311 2222 3333 4444 500元", "XXXX-XXXX-XXXX-4444 500元", "4444"},
        // an amount before 元, typed apart from the card, is the amount's
        {"4311 2222 3333 4444, 500元", "XXXX-XXXX-XXXX-4444, 500元", "4444"},
        // a figure in front of a card: the reading that passes the check digit is the card
        {"1200 4311 1111 2222 3333", "1200 XXXX-XXXX-XXXX-3333", "3333"},
        // the eight figures of an invoice number start no 8-8 card
        {"AB12345678-12345680", "AB12345678-12345680", ""},
        {"C/N:4444", "C/N:4444", ""},
        {"", "", ""},
    };
    expectMasked(cases);
}

// A card beside other figures in one chain of digit groups: a reading that
// passes the check digit is the card, and where two that pass overlap, the
// digits of both are hidden (the figure's as X). A line break inside what is
// hidden is kept. Any mark that is no letter or digit parts the groups.
TEST(CardMask, ACardBesideOtherFiguresShowsOnlyItsOwnLastFour)
{
    const MaskCase cases[] = {
        // a phone, a tax ID, an order number before the card: a reading over
        // both is no number an issuer issues, and the figure prints as written
        {"訂位 0912 345 678 4002 7974 8562 2915", "訂位 0912 345 678 XXXX-XXXX-XXXX-2915", "2915"},
        {"訂位 0912 345 678\r\n4002 7974 8562 2915", "訂位 0912 345 678\r\nXXXX-XXXX-XXXX-2915", "2915"},
        {"統編 12345678 5172 5477 6669 3668", "統編 12345678 XXXX-XXXX-XXXX-3668", "3668"},
        {"訂單 20241225001 5198 9183 5815 8305", "訂單 20241225001 XXXX-XXXX-XXXX-8305", "8305"},
        // a phone after it
        {"C/N:4002-7974-8562-2915 0912-345-678", "C/N:XXXX-XXXX-XXXX-2915 0912-345-678", "2915"},
        // sixteen digits starting 37 are no card (American Express issues fifteen)
        {"訂位 0912 345 678 3709 0609 1155 9054", "訂位 0912 345 678 3709 0609 1155 9054", ""},
        {"C/N:3709-0609-1155-9054 0912-345-678", "C/N:3709-0609-1155-9054 0912-345-678", ""},
        // a line break inside the card ends its line still
        {"卡號 4311 1111\n2222 3333 王", "卡號 XXXX-XXXX-XXXX-3333\n 王", "3333"},
        // 17 and 18 digits typed 4-4-4-4-1 and 4-4-4-4-2
        {"3528 2222 3333 4444 3", "XXXX-XXXX-XXXX-4443", "4443"},
        {"C/N:3528-2222-3333-4444-52 謝", "C/N:XXXX-XXXX-XXXX-4452 謝", "4452"},
        // a Visa of 17 or 18 is none: its first sixteen, typed with a slip, are the card
        {"4311 2222 3333 4444 3", "XXXX-XXXX-XXXX-4444 3", "4444"},
        {"C/N:4311-2222-3333-4444-51 謝", "C/N:XXXX-XXXX-XXXX-4444-51 謝", "4444"},
        // typed with a slip, one mark throughout: the short group is still the card's end
        {"3528 2222 3333 4444 5", "XXXX-XXXX-XXXX-4445", "4445"},
        {"3528 2222 3333 4444 56", "XXXX-XXXX-XXXX-4456", "4456"},
        // a short group with a word or a figure behind it stays a figure of its own
        {"4311 2222 3333 4444 5期", "XXXX-XXXX-XXXX-4444 5期", "4444"},
        {"3528 2222 3333 4444 5期", "XXXX-XXXX-XXXX-4444 5期", "4444"},
        {"3528-2222-3333-4444-5 王", "XXXX-XXXX-XXXX-4445 王", "4445"},
        // dots, slashes, commas and characters that show nothing between the groups
        {"4311.2222.3333.4444", "XXXX-XXXX-XXXX-4444", "4444"},
        {"卡號 4002/7974/8562/2915 王", "卡號 XXXX-XXXX-XXXX-2915 王", "2915"},
        {"4002\u200B7974\u200B8562\u200B2915", "XXXX-XXXX-XXXX-2915", "2915"},
        {"4002,7974,8562,2915", "XXXX-XXXX-XXXX-2915", "2915"},
        {"4002\u200B 7974 \u20608562\uFF0E2915", "XXXX-XXXX-XXXX-2915", "2915"},
        // two cards with a figure between them: each shows its own, the figure as written
        {"4311 1111 2222 3333 / 7 / 4002 7974 8562 2915", "XXXX-XXXX-XXXX-3333 / 7 / XXXX-XXXX-XXXX-2915", "3333"},
        {"4311 1111 2222 3333 / 12 / 4002 7974 8562 2915", "XXXX-XXXX-XXXX-3333 / 12 / XXXX-XXXX-XXXX-2915", "3333"},
        // an order number of 13 digits starting 2 is no card
        {"訂單 2024122500123 C/N 4311111122223333", "訂單 2024122500123 C/N XXXX-XXXX-XXXX-3333", "3333"},
    };
    expectMasked(cases);
}

// Generated cards of every length and grouping beside generated figures
// (phones, tax IDs, order numbers, amounts, dates, counts), parted from them
// by every mark, a line break or a word: no output shows five of a card's
// digits in a row, and every line break stays.
TEST(CardMask, GeneratedCardsBesideGeneratedFiguresShowNoMoreThanTheirLastFour)
{
    int tried = 0, byChance = 0;
    for (const qvtest::CardBeside &c : qvtest::cardsBesideFigures()) {
        // a figure that happens to repeat five of the card's digits would show them as written
        if (qvtest::showsFiveCardDigits(c.shown, c.digits)) {
            ++byChance;
            continue;
        }
        ++tried;
        const QString shown = MaskCardText(c.text);
        EXPECT_FALSE(qvtest::showsFiveCardDigits(shown, c.digits)) << c.text.toStdString() << " -> " << shown.toStdString();
        EXPECT_EQ(shown.count(u'\n'), c.text.count(u'\n')) << c.text.toStdString();
        EXPECT_EQ(shown.count(u'\r'), c.text.count(u'\r')) << c.text.toStdString();
        // The four after a mask are never four of the card's but its last: a
        // reading over a figure and the card's first groups shows none of them.
        QString figureDigits;
        const QString figures = QString(c.shown).remove(QStringLiteral("XXXX-XXXX-XXXX-") + c.digits.right(4));
        for (const QChar d : figures)
            if (d.isDigit())
                figureDigits += QChar(u'0' + d.digitValue());
        static const QRegularExpression shownFour(QStringLiteral("XXXX-XXXX-XXXX-(\\d{4})"));
        for (const QRegularExpressionMatch &m : shownFour.globalMatch(shown)) {
            const QString four = m.captured(1);
            const qsizetype at = c.digits.indexOf(four);
            EXPECT_TRUE(at < 0 || qvtest::shownFoursOf(c.digits).contains(four) || figureDigits.contains(four))
                << c.text.toStdString() << " -> " << shown.toStdString() << " card " << c.digits.toStdString();
        }
        // parted from its figures by a word, the card is read alone
        if (c.apart) {
            const QStringList forms = qvtest::maskedForms(c.digits, c.typed);
            const qsizetype form = forms.indexOf(shown.mid(c.before.size(), shown.size() - c.before.size() - c.after.size()));
            EXPECT_TRUE(shown.startsWith(c.before) && shown.endsWith(c.after) && form >= 0) << c.text.toStdString() << " -> " << shown.toStdString();
            EXPECT_EQ(CardLastFour(c.text), qvtest::shownFoursOf(c.digits).value(form)) << c.text.toStdString();
        }
    }
    EXPECT_GT(tried, 10000);
    EXPECT_LT(byChance, tried / 100);
}

// Cards alone in every grouping, parted by every mark or a mix of them, each
// shows "XXXX-XXXX-XXXX-" and its own last four.
TEST(CardMask, GeneratedCardsAloneShowTheirOwnLastFour)
{
    std::mt19937 gen(1215);
    const QStringList marks = qvtest::cardMarks() + qvtest::otherCardMarks();
    int tried = 0;
    for (const QList<int> &groups : qvtest::everyCardGrouping(gen)) {
        int n = 0;
        for (int g : groups)
            n += g;
        for (qsizetype m = 0; m < marks.size(); ++m) {
            for (const bool mixed : {false, true}) {
                const QString digits = qvtest::cardDigits(n, gen);
                const QString typed = qvtest::groupedCard(digits, groups, [&](qsizetype gap) {
                    return marks[mixed ? (m + 5 * gap) % marks.size() : m];
                });
                const QString text = QStringLiteral("刷卡 ") + typed + QStringLiteral(" 謝謝");
                const QString shown = MaskCardText(text);
                const qsizetype form = qvtest::maskedForms(digits, typed).indexOf(shown.mid(3, shown.size() - 6));
                EXPECT_TRUE(shown.startsWith(QStringLiteral("刷卡 ")) && shown.endsWith(QStringLiteral(" 謝謝")) && form >= 0)
                    << text.toStdString() << " -> " << shown.toStdString();
                EXPECT_EQ(CardLastFour(text), qvtest::shownFoursOf(digits).value(form)) << text.toStdString();
                ++tried;
            }
        }
    }
    EXPECT_GT(tried, 1500);
}

// Cards as people type them: every grouping, every blank and dash, runs and
// mixes of them, with text before and after. Each shows only "XXXX-XXXX-XXXX-"
// and its own last four; what stands around it stays as written, but for a
// figure a reading that passes the check digit covers with the card: its
// digits show as X, and where that reading goes on past the card's last group
// (it might be the card) the card's four are not shown either.
TEST(CardMask, GeneratedCardsInEveryGroupingAndMarkAreMasked)
{
    const QList<qvtest::WrittenCard> cards = qvtest::writtenCards();
    ASSERT_GT(cards.size(), 1000);
    int tailsHidden = 0;
    int firstSixteen = 0;
    for (const qvtest::WrittenCard &c : cards) {
        const QString shown = MaskCardText(c.text);
        // a card of 17-19 digits whose last group runs into the word after
        // it, its first sixteen passing too: theirs is the four shown
        const QString typed = c.text.mid(c.before.size(), c.text.size() - c.before.size() - c.after.size());
        if (c.digits.size() > 16 && shown == c.before + qvtest::maskedForms(c.digits, typed).value(1) + c.after) {
            EXPECT_TRUE(qvtest::realistic::passesLuhn(c.digits.left(16))) << c.text.toStdString();
            EXPECT_EQ(CardLastFour(c.text), c.digits.mid(12, 4)) << c.text.toStdString();
            ++firstSixteen;
            continue;
        }
        const QString whole = c.before + QStringLiteral("XXXX-XXXX-XXXX-") + c.lastFour() + c.after;
        const bool tailHidden = shown.mid(c.before.size() + 15, 4) == QLatin1String("XXXX");
        tailsHidden += tailHidden;
        const qsizetype hiddenFrom = c.before.size() + (tailHidden ? 15 : 19);
        EXPECT_EQ(shown.size(), whole.size()) << c.text.toStdString();
        for (qsizetype k = 0; k < std::min(shown.size(), whole.size()); ++k)
            EXPECT_TRUE(shown[k] == whole[k] || (k >= hiddenFrom && whole[k].isDigit() && shown[k] == u'X'))
                << c.text.toStdString() << " -> " << shown.toStdString();
        EXPECT_FALSE(qvtest::showsCardDigits(shown, c.digits)) << c.text.toStdString();
        EXPECT_EQ(CardLastFour(c.text), tailHidden ? QString() : c.lastFour()) << c.text.toStdString();
        // masking is done once: the masked text reads as no card
        EXPECT_EQ(MaskCardText(shown), shown);
    }
    // only where a figure beside the card passes the check digit with its last groups
    EXPECT_LT(tailsHidden, cards.size() / 100);
    EXPECT_LT(firstSixteen, cards.size() / 100);
}

// A card typed in a grouping of its own (4-4-8, 6-10, 5-5-6, 3-3-3-4 ...):
// every split of 13-19 digits into groups of three or more, every mark.
TEST(CardMask, CardsInAnyOtherGroupingAreMasked)
{
    std::mt19937 gen(64);
    const QStringList marks = qvtest::cardMarks();
    int tried = 0;
    for (int n = 13; n <= 19; ++n) {
        for (int round = 0; round < 60; ++round) {
            const QList<int> groups = qvtest::randomGrouping(n, gen);
            if (groups.size() < 2)
                continue;
            const QString digits = qvtest::cardDigits(n, gen);
            const QString mark = marks[round % marks.size()];
            const QString text = QStringLiteral("刷卡 ") + qvtest::groupedCard(digits, groups, [&](qsizetype) { return mark; })
                                 + QStringLiteral(" 謝謝");
            const QString shown = MaskCardText(text);
            EXPECT_EQ(shown, QStringLiteral("刷卡 XXXX-XXXX-XXXX-") + digits.right(4) + QStringLiteral(" 謝謝"))
                << text.toStdString();
            EXPECT_FALSE(qvtest::showsCardDigits(shown, digits)) << text.toStdString();
            ++tried;
        }
    }
    EXPECT_GT(tried, 300);
}

// Two cards in one remark, parted by the same marks as their groups: each is a card of its own.
TEST(CardMask, TwoGeneratedCardsEachMaskedOnTheirOwn)
{
    const QList<qvtest::WrittenCard> cards = qvtest::writtenCards(false);
    for (qsizetype i = 0; i + 1 < cards.size(); i += 2) {
        const qvtest::WrittenCard &a = cards[i], &b = cards[i + 1];
        const QString text = a.text + QStringLiteral(" / ") + b.text;
        const QString shown = MaskCardText(text);
        EXPECT_FALSE(qvtest::showsCardDigits(shown, a.digits)) << text.toStdString();
        EXPECT_FALSE(qvtest::showsCardDigits(shown, b.digits)) << text.toStdString();
        EXPECT_EQ(shown.count(QStringLiteral("XXXX-XXXX-XXXX-")), 2) << text.toStdString();
    }
}

// Phone numbers, dates, invoice ranges, tax IDs and amounts, with every mark
// between their parts: each prints as written, less the characters that draw
// nothing (left out as every page and file leaves them out).
TEST(CardMask, FiguresThatAreNoCardPrintAsWritten)
{
    for (const QString &text : qvtest::noCardTexts() + qvtest::noCardTexts(qvtest::otherCardMarks())) {
        EXPECT_EQ(MaskCardText(text), Big5::withoutInvisible(text)) << text.toStdString();
        EXPECT_EQ(CardLastFour(text), QString()) << text.toStdString();
    }
}

// A card is a number an issuer issues: a brand's prefix in a length that
// brand issues. A figure beside it that no issuer could issue with it (a
// time, instalments, a phone, a date, "+886") prints as written, and the
// card shows its own last four.
TEST(CardMask, ACardIsReadAsIssuersIssueIt)
{
    const MaskCase cases[] = {
        // figures after a card
        {"C/N:4092 5926 8485 7748 18:30", "C/N:XXXX-XXXX-XXXX-7748 18:30", "7748"},
        {"C/N:4879 8512 5781 2152 6期", "C/N:XXXX-XXXX-XXXX-2152 6期", "2152"},
        {"訂位 王先生 4092-5926-8485-7748, 18:00 4位", "訂位 王先生 XXXX-XXXX-XXXX-7748, 18:00 4位", "7748"},
        {"C/N:3577 2727 8075 7300 0938-113-295", "C/N:XXXX-XXXX-XXXX-7300 0938-113-295", "7300"},
        {"C/N:5522-1611-7101-2287\n+886 951 572 445", "C/N:XXXX-XXXX-XXXX-2287\n+886 951 572 445", "2287"},
        {"C/N:5104 0777 5860 3858/115/5/7", "C/N:XXXX-XXXX-XXXX-3858/115/5/7", "3858"},
        {"卡號6292.2759.9701.8413, 2026/3/4", "卡號XXXX-XXXX-XXXX-8413, 2026/3/4", "8413"},
        {"C/N:4824 2250 3638 6851 2026-03-21", "C/N:XXXX-XXXX-XXXX-6851 2026-03-21", "6851"},
        // lines of figures with no card
        {"王小姐 0995-031-977, 47883586 謝謝", "王小姐 0995-031-977, 47883586 謝謝", ""},
        {"(02)5306-2352, 2026/11/16", "(02)5306-2352, 2026/11/16", ""},
        {"0912-345-678 / 0933-456-789", "0912-345-678 / 0933-456-789", ""},
        {"1498+491+350+1168=", "1498+491+350+1168=", ""},
        // a sign parts a card from a figure, never one group from the next
        {"4002:7974:8562:2915", "4002:7974:8562:2915", ""},
        {"$350 4002 7974 8562 2915", "$350 XXXX-XXXX-XXXX-2915", "2915"},
        {"#12 4002797485622915", "#12 XXXX-XXXX-XXXX-2915", "2915"},
        // numbers no issuer issues: a phone's 09, an 18-digit Visa, 16 digits starting 37 or 34
        {"0912345678901234", "0912345678901234", ""},
        {"431122223333444455", "431122223333444455", ""},
        {"3782 8224 6310 0052", "3782 8224 6310 0052", ""},
        // each brand at the edges of its prefixes, in a length it issues and one it does not
        {"2221 0000 0000 0009", "XXXX-XXXX-XXXX-0009", "0009"},
        {"2220 9999 9999 9996", "2220 9999 9999 9996", ""},
        {"2720 9999 9999 9995", "XXXX-XXXX-XXXX-9995", "9995"},
        {"2721 0000 0000 0006", "2721 0000 0000 0006", ""},
        {"5599 0000 0000 0008", "XXXX-XXXX-XXXX-0008", "0008"},
        {"5600 0000 0000 0003", "5600 0000 0000 0003", ""},
        {"3528 0000 0000 0007", "XXXX-XXXX-XXXX-0007", "0007"},
        {"3527 9999 9999 9994", "3527 9999 9999 9994", ""},
        {"3589 9999 9999 9998", "XXXX-XXXX-XXXX-9998", "9998"},
        {"3590 0000 0000 0002", "3590 0000 0000 0002", ""},
        {"3000 000000 0004", "XXXX-XXXX-XXXX-0004", "0004"},
        {"3060 000000 0007", "3060 000000 0007", ""},
        {"6011 0000 0000 0004", "XXXX-XXXX-XXXX-0004", "0004"},
        {"6440 0000 0000 0005", "XXXX-XXXX-XXXX-0005", "0005"},
        {"6430 0000 0000 0006", "6430 0000 0000 0006", ""},
        {"8171 0000 0000 0003", "XXXX-XXXX-XXXX-0003", "0003"},
        {"8172 0000 0000 0001", "8172 0000 0000 0001", ""},
        {"6200 0000 0000 0005", "XXXX-XXXX-XXXX-0005", "0005"},
        {"3400 000000 00009", "XXXX-XXXX-XXXX-0009", "0009"},
        {"3400 0000 0000 0007", "3400 0000 0000 0007", ""},
        // typed with a slip in its usual grouping, or unbroken: still masked whole
        {"C/N:4311 2222 3333 4445 12/28", "C/N:XXXX-XXXX-XXXX-4445 12/28", "4445"},
        {"5500000000000005", "XXXX-XXXX-XXXX-0005", "0005"},
        {"6212 3456 7890 1234 565", "XXXX-XXXX-XXXX-4565", "4565"},
    };
    expectMasked(cases);
}

// A group that a figure's own marks bind is that figure's: an hour before a
// colon and its minutes, a month before a slash and a day, a date's parts, a
// count before its measure word. Where the card reads whole without it, the
// card keeps its own four and the figure prints as typed.
TEST(CardMask, ACardBeforeATimeACountOrADateKeepsItsOwnFour)
{
    const MaskCase cases[] = {
        {"訂位 陳先生 4位 JCB 3548 3909 9603 0829 18:30", "訂位 陳先生 4位 JCB XXXX-XXXX-XXXX-0829 18:30", "0829"},
        {"刷卡 6228 5181 9093 7866 18:45 取餐", "刷卡 XXXX-XXXX-XXXX-7866 18:45 取餐", "7866"},
        {"3583 0573 1606 2511 5:15", "XXXX-XXXX-XXXX-2511 5:15", "2511"},
        {"3548 1619 4148 3342 26 人", "XXXX-XXXX-XXXX-3342 26 人", "3342"},
        {"4831  4146  5633  7201  7:45", "XXXX-XXXX-XXXX-7201  7:45", "7201"},
        {"5441 3893 4630 1602 04:45", "XXXX-XXXX-XXXX-1602 04:45", "1602"},
        {"3532 8147 9999 0861 09/27", "XXXX-XXXX-XXXX-0861 09/27", "0861"},
        // a line break before the hour
        {"3548 3909 9603 0829\n18:30", "XXXX-XXXX-XXXX-0829\n18:30", "0829"},
        {"3548 3909 9603 0829 12月24日", "XXXX-XXXX-XXXX-0829 12月24日", "0829"},
        {"3548 3909 9603 0829 2大1小", "XXXX-XXXX-XXXX-0829 2大1小", "0829"},
        // no card reads without the group: it may still end one
        {"4281 9299 2093 8/5", "XXXX-XXXX-XXXX-0938/5", "0938"},
    };
    expectMasked(cases);

    // Every brand in each length it issues, in its usual grouping with every
    // mark and unbroken, followed by every hour, counts, expiries and dates.
    namespace r = qvtest::realistic;
    std::mt19937 gen(1225);
    const auto two = [](int v) { return QString::number(v).rightJustified(2, u'0'); };
    QStringList figures;
    for (int h = 0; h < 24; ++h)
        figures << two(h) + u':' + two(int(gen() % 60));
    for (int h = 0; h < 10; ++h)
        figures << QString::number(h) + u':' + two(int(gen() % 60));
    for (const QChar word : QStringLiteral("位人期張份個大小")) {
        const QString count = QString::number(1 + gen() % 30);
        figures << count + word << count + u' ' + word;
    }
    QStringList expiries;
    for (int month = 1; month <= 12; ++month)
        expiries << two(month) + u'/' + two(26 + int(gen() % 8));
    figures << expiries << QStringLiteral("115/4/11") << QStringLiteral("115/12/3") << QStringLiteral("2026-03-21")
            << QStringLiteral("2026/3/4") << QStringLiteral("12月24日");
    const QStringList marks = qvtest::cardMarks() + qvtest::otherCardMarks() + QStringList {QString()};
    const QStringList seps = {QStringLiteral(" "), QStringLiteral("  "), QStringLiteral(","), QStringLiteral("/")};
    int tried = 0, wrong = 0;
    for (const r::Brand &b : r::brands()) {
        for (const int n : b.lengths) {
            for (const QString &mark : marks) {
                const QString digits = r::issuedNumber(b, n, gen);
                const QString typed = mark.isNull() ? digits : r::grouped(digits, r::usualGrouping(n), [&](qsizetype) { return mark; });
                for (const QString &figure : figures) {
                    for (const QString &sep : seps) {
                        // A 19-digit card whose last three could be a Republic
                        // year, typed before "/" and an expiry, whose first
                        // sixteen pass as well, reads as a card and a date.
                        const int tail = digits.right(3).toInt();
                        if (n == 19 && tail >= 100 && tail <= 139 && sep == u'/' && expiries.contains(figure)
                            && r::passesLuhn(digits.left(16)))
                            continue;
                        const QString text = QStringLiteral("訂位 ") + typed + sep + figure + QStringLiteral(" 謝謝");
                        const QString shown = QStringLiteral("訂位 XXXX-XXXX-XXXX-") + digits.right(4) + qvtest::lineBreaksIn(typed)
                                              + sep + figure + QStringLiteral(" 謝謝");
                        const bool ok = MaskCardText(text) == shown && CardLastFour(text) == digits.right(4);
                        EXPECT_TRUE(ok) << text.toStdString() << " -> " << MaskCardText(text).toStdString();
                        wrong += !ok;
                        ++tried;
                    }
                }
            }
        }
    }
    EXPECT_GT(tried, 100000);
    EXPECT_EQ(wrong, 0);
}

// The shapes the finder before this one hid and that came to show five of a
// card's digits or more: a 19-digit card with another mark before its last
// three, a 17- or 18-digit card whose short last group runs into a word, two
// cards side by side typed with blanks and dashes mixed, and cards typed in
// fours with a slip where their length's usual grouping is another.
TEST(CardMask, EveryShapeTheFinderBeforeHidStaysHidden)
{
    const MaskCase cases[] = {
        // where the 19-digit card's first sixteen pass as well, its last
        // three are hidden: they may as well be an amount after a 16-digit card
        {"卡號 6246-7904-7590-1101 999", "卡號 XXXX-XXXX-XXXX-1101-XXX", "1101"},
        // a short last group run into a word is the word's figure: the sixteen show their four
        {"卡號3550 9067 0881 8089 9已付訂金", "卡號XXXX-XXXX-XXXX-8089-X已付訂金", "8089"},
        {"C/N:2619-3607 7321 3514 2668-8113 5095 3195", "C/N:XXXX-XXXX-XXXX-3514 XXXX-XXXX-XXXX-3195", "3514"},
        {"3745-4479-6850-440", "XXXX-XXXX-XXXX-0440", "0440"},
        {"4281 9299 2093 8", "XXXX-XXXX-XXXX-0938", "0938"},
        {"6247 8480 5418 6455159", "XXXX-XXXX-XXXX-5159", "5159"},
        // two 8-digit figures, or 4-4-8, that fail the check digit are no card
        {"41111111 11111112", "41111111 11111112", ""},
        {"4111 1111 11111112", "4111 1111 11111112", ""},
    };
    expectMasked(cases);

    namespace r = qvtest::realistic;
    std::mt19937 gen(1226);
    int fourHidden = 0;
    const auto expected = [](const r::Remark &m) {
        return m.before + QStringLiteral("XXXX-XXXX-XXXX-") + m.digits.right(4) + qvtest::lineBreaksIn(m.typed) + m.after;
    };
    for (int i = 0; i < 5000; ++i) {
        const r::Remark nineteen = r::nineteenWithAnotherMarkBeforeItsLastThree(gen);
        const QString shown = MaskCardText(nineteen.text());
        EXPECT_FALSE(r::showsFive(shown, nineteen.digits)) << nineteen.text().toStdString() << " -> " << shown.toStdString();
        // its own four, or those of the first sixteen where they pass too
        if (!r::passesLuhn(nineteen.digits.left(16)))
            EXPECT_EQ(shown, expected(nineteen)) << nineteen.text().toStdString();

        // its own four, or where its first sixteen pass as well, theirs (none
        // where a reading from its second group on passes too: they might be its middle)
        const r::Remark intoAWord = r::shortLastGroupIntoAWord(gen);
        const int form = r::passesLuhn(intoAWord.digits.left(16)) ? 1 : 0;
        QString shownForm = qvtest::maskedForms(intoAWord.digits, intoAWord.typed).value(form);
        QString four = qvtest::shownFoursOf(intoAWord.digits).value(form);
        if (MaskCardText(intoAWord.text()).mid(intoAWord.before.size() + 15, 4) == QLatin1String("XXXX")) {
            shownForm.replace(15, 4, QStringLiteral("XXXX"));
            four.clear();
            ++fourHidden;
        }
        EXPECT_EQ(MaskCardText(intoAWord.text()), intoAWord.before + shownForm + intoAWord.after) << intoAWord.text().toStdString();
        EXPECT_EQ(CardLastFour(intoAWord.text()), four) << intoAWord.text().toStdString();

        const r::TwoCards pair = r::twoCardsSideBySide(gen);
        EXPECT_EQ(MaskCardText(pair.text()), pair.shown()) << pair.text().toStdString();

        const r::Remark slip = r::slipTypedInFours(gen);
        const QString slipShown = MaskCardText(slip.text());
        EXPECT_FALSE(r::showsFive(slipShown, slip.digits)) << slip.text().toStdString() << " -> " << slipShown.toStdString();

        // typed with blanks and a dash before its last four (or the other way
        // round), after four figures that read on into it with one mark
        const QString digits = r::issuedNumber(r::brandIssuing(16, gen), 16, gen);
        const QString mark = r::blankOrDash(gen), last = mark == u' ' ? QStringLiteral("-") : QStringLiteral(" ");
        const QString text = QStringLiteral("訂位 02 ") + r::randomDigits(4, gen) + mark
                             + r::grouped(digits, {4, 4, 4, 4}, [&](qsizetype gap) { return gap == 2 ? last : mark; });
        const QString typedShown = MaskCardText(text);
        EXPECT_FALSE(r::showsFive(typedShown, digits)) << text.toStdString() << " -> " << typedShown.toStdString();
    }
    EXPECT_EQ(MaskCardText(QStringLiteral("信用卡 2509 2423 8379 2827-8357 謝謝")), QStringLiteral("信用卡 XXXX-XXXX-XXXX-2827-XXXX 謝謝"));
    EXPECT_LT(fourHidden, 50);
}

// A reading that loses never shows a card: three cards in a row, a phone
// typed in fours before two cards (the readings straddling a card lose to
// the cards beside it, not it to them), a card over a line break with
// another mark before its last group, a date read inside a card.
TEST(CardMask, AReadingThatLosesNeverShowsACard)
{
    const MaskCase cases[] = {
        {"卡號 4537 9462 4910 2557、4895 8195 6198 2573、5329 7773 6953 1054",
         "卡號 XXXX-XXXX-XXXX-2557、XXXX-XXXX-XXXX-2573、XXXX-XXXX-XXXX-1054", "2557"},
        {"02 8472 4647，4817 8016 1082 3821，4882 2839 5123 3292", "02 8472 4647，XXXX-XXXX-XXXX-3821，XXXX-XXXX-XXXX-3292", "3821"},
        // the sixteen show their four, the nineteen's last group is hidden
        {"C/N:4422 3572\n5342 7518-408 請回電", "C/N:XXXX-XXXX-XXXX-7518\n-XXX 請回電", "7518"},
        // a date that would leave a card no reading is no date; a month is 1-12
        {"訂位 0912-345-678-4282-5511-2045-4-02 2345 6789", "訂位 0912-345-678-XXXX-XXXX-XXXX-0454-02 2345 6789", "0454"},
        {"訂位 350-3816-2061-2070-43-18:30", "訂位 350-XXXX-XXXX-XXXX-7043-18:30", "7043"},
        // a date typed with other marks than the figures before it stays a date
        {"(08)3953-9724\n2026/11/11 謝謝", "(08)3953-9724\n2026/11/11 謝謝", ""},
        // two cards side by side still beat the number straddling them
        {"C/N:2619-3607 7321 3514 2668-8113 5095 3195", "C/N:XXXX-XXXX-XXXX-3514 XXXX-XXXX-XXXX-3195", "3514"},
    };
    expectMasked(cases);

    // Three cards in a row with every separator, and a phone typed in fours
    // before one or two: each card shows its own four, or none.
    namespace r = qvtest::realistic;
    std::mt19937 gen(1230);
    int tried = 0, ownFour = 0;
    for (int round = 0; round < 40; ++round) {
        for (const QString &sep : r::cardSeparators()) {
            for (const bool phone : {false, true}) {
                r::Written w;
                if (phone)
                    w.figure(r::phoneInFours(gen) + sep);
                for (int k = 0; k < (phone ? 1 + round % 2 : 3); ++k) {
                    if (k)
                        w.figure(sep);
                    QString digits;
                    const QString typed = r::cardOfShape(gen, 16, false, &digits);
                    w.card(digits, typed);
                }
                const QString shown = MaskCardText(w.text);
                const QStringList fours = r::shownFours(shown);
                for (const QString &card : std::as_const(w.cards)) {
                    EXPECT_FALSE(r::showsFive(shown, card)) << w.text.toStdString() << " -> " << shown.toStdString();
                    ownFour += fours.contains(card.right(4));
                }
                for (const QString &four : fours)
                    EXPECT_TRUE(four == QLatin1String("XXXX") || std::ranges::any_of(w.cards, [&](const QString &c) { return c.right(4) == four; }))
                        << w.text.toStdString() << " -> " << shown.toStdString();
                tried += int(w.cards.size());
            }
        }
    }
    EXPECT_GT(ownFour, tried * 97 / 100);

    // A property over random chains of digit groups (1-8 digits) and marks
    // (one throughout, or each gap its own), with a card of every brand and
    // length the issuers' table holds placed among them in its usual grouping:
    // none shows five of its digits or more.
    int chains = 0;
    for (int round = 0; round < 300; ++round) {
        for (const r::Brand &b : r::brands()) {
            for (const int n : b.lengths) {
                for (const bool mixed : {false, true}) {
                    const r::Written w = r::cardAmongRandomGroups(gen, b, n, mixed, false);
                    if (r::showsFive(w.shown, w.cards.first()))
                        continue; // the groups beside it repeat five of its digits
                    const QString shown = MaskCardText(w.text);
                    EXPECT_FALSE(r::showsFive(shown, w.cards.first())) << w.text.toStdString() << " -> " << shown.toStdString();
                    ++chains;
                }
            }
        }
    }
    EXPECT_GT(chains, 14000);
}

// A card followed by a short figure keeps its own four, whatever word follows:
// a longer reading through the figure (17-19 digits) is the card only typed
// with one kind of mark and standing apart; a figure run into a word or
// heading an amount prints as typed, or as X where the longer reading passes
// too; one after another mark than the card's never takes the card's four.
TEST(CardMask, ACardBeforeATableNumberACountOrAnAmountKeepsItsOwnFour)
{
    const MaskCase cases[] = {
        {"刷卡 3540 3391 4435 1387 6桌", "刷卡 XXXX-XXXX-XXXX-1387-X桌", "1387"},
        {"刷卡 6221 5739 5836 6904 59,770元", "刷卡 XXXX-XXXX-XXXX-6904-XX,770元", "6904"},
        {"卡號 6246-7904-7590-1101 999", "卡號 XXXX-XXXX-XXXX-1101-XXX", "1101"},
        // one kind of mark, standing apart: the nineteen is the card
        {"6212 3456 7890 1234 567", "XXXX-XXXX-XXXX-4567", "4567"},
        // a longer reading that fails the check digit leaves the figure as typed
        {"4311 2222 3333 4444 500元", "XXXX-XXXX-XXXX-4444 500元", "4444"},
    };
    expectMasked(cases);

    // 16-digit cards of every brand, one kind of mark, before a count glued to
    // each word clerks write, an amount with a thousands comma or 元, after a
    // blank or the card's own mark.
    namespace r = qvtest::realistic;
    std::mt19937 gen(1231);
    QStringList figures;
    for (const QString &word : r::wordsAfterACount())
        for (const int count : {1, 6, 12, 59})
            figures << QString::number(count) + word;
    figures << QStringLiteral("59,770元") << QStringLiteral("9,864") << QStringLiteral("1,200元") << QStringLiteral("26元")
            << QStringLiteral("350元");
    int tried = 0, hidden = 0;
    for (const r::Brand &b : r::brands()) {
        if (!b.lengths.contains(16))
            continue;
        for (int round = 0; round < 8; ++round) {
            for (const QString &figure : figures) {
                const QString digits = r::issuedNumber(b, 16, gen);
                const QString mark = QStringList {QStringLiteral(" "), QStringLiteral("-"), QStringLiteral("  ")}[round % 3];
                const QString sep = round % 2 ? mark : QStringLiteral(" ");
                const QString text = QStringLiteral("刷卡 ") + r::grouped(digits, {4, 4, 4, 4}, [&](qsizetype) { return mark; }) + sep
                                     + figure + QStringLiteral(" 謝謝");
                const QString shown = MaskCardText(text);
                const QString head = QStringLiteral("刷卡 XXXX-XXXX-XXXX-") + digits.right(4);
                // the figure as typed, or its first digits hidden where a longer reading passes
                QString figureHidden = figure;
                for (qsizetype k = 0; k < figureHidden.size() && figureHidden[k].isDigit(); ++k)
                    figureHidden[k] = u'X';
                const bool asTyped = shown == head + sep + figure + QStringLiteral(" 謝謝");
                const bool asX = shown == head + u'-' + figureHidden + QStringLiteral(" 謝謝")
                                 || shown == head + sep + figureHidden + QStringLiteral(" 謝謝");
                EXPECT_TRUE(asTyped || asX) << text.toStdString() << " -> " << shown.toStdString();
                EXPECT_EQ(CardLastFour(text), digits.right(4)) << text.toStdString();
                hidden += asX;
                ++tried;
            }
        }
    }
    EXPECT_GT(tried, 3000);
    EXPECT_LT(hidden, tried / 5);

    // 17-19-digit cards whose first sixteen pass as well, typed over a line
    // break or with another mark before their last group: the sixteen's four
    // shows, the last group is hidden.
    int longer = 0;
    for (int round = 0; longer < 300 && round < 100000; ++round) {
        const int n = 17 + round % 3;
        const QString digits = r::issuedNumber(r::brandIssuing(n, gen), n, gen);
        if (!r::passesLuhn(digits.left(16)))
            continue;
        const QStringList marks = r::cardMarks();
        const QString mark = marks[gen() % marks.size()];
        QString last = marks[gen() % marks.size()];
        while (last == mark)
            last = marks[gen() % marks.size()];
        const bool breaks = round % 2;
        const QString typed = r::grouped(digits, {4, 4, 4, 4, n - 16}, [&](qsizetype gap) {
            return gap == 3 ? last : breaks && gap == 1 ? QStringLiteral("\n") : mark;
        });
        const QString text = QStringLiteral("C/N:") + typed + QStringLiteral(" 請回電");
        EXPECT_EQ(MaskCardText(text), QStringLiteral("C/N:") + qvtest::maskedForms(digits, typed).value(1) + QStringLiteral(" 請回電"))
            << text.toStdString();
        EXPECT_EQ(CardLastFour(text), digits.mid(12, 4)) << text.toStdString();
        ++longer;
    }
    EXPECT_EQ(longer, 300);
}

// A figure that a surer card overlaps prints as written: a tax ID or an
// 8-digit order number before a card in its usual grouping, which a reading
// of another grouping runs from into the card.
TEST(CardMask, AFigureASurerCardOverlapsPrintsAsWritten)
{
    const MaskCase cases[] = {
        {"統編 55428149 5260 4138 4528 0840 訂位8位", "統編 55428149 XXXX-XXXX-XXXX-0840 訂位8位", "0840"},
        // a card typed 4-4-5 after a phone typed in fours is still a card
        {"02 8472 4647 4222 2222 22222", "02 8472 4647 XXXX-XXXX-XXXX-2222", "2222"},
    };
    expectMasked(cases);

    namespace r = qvtest::realistic;
    std::mt19937 gen(1232);
    int tried = 0;
    for (const QString &head : {QStringLiteral("統編 "), QStringLiteral("訂單 "), QString()}) {
        for (const int n : {14, 15, 16}) {
            for (int round = 0; round < 700; ++round) {
                const QString digits = r::issuedNumber(r::brandIssuing(n, gen), n, gen);
                const QString mark = round % 3 ? QStringLiteral(" ") : QStringLiteral("-");
                const QString figure = head + r::randomDigits(8, gen);
                const QString text = figure + u' ' + r::grouped(digits, r::usualGrouping(n), [&](qsizetype) { return mark; })
                                     + QStringLiteral(" 訂位8位");
                EXPECT_EQ(MaskCardText(text), figure + QStringLiteral(" XXXX-XXXX-XXXX-") + digits.right(4) + QStringLiteral(" 訂位8位"))
                    << text.toStdString();
                ++tried;
            }
        }
    }
    EXPECT_EQ(tried, 3 * 3 * 700);
}

// A character that draws nothing typed or pasted inside a card's digits is
// no hiding place: the text is masked as it prints and as files hold it,
// those characters left out, so no page, grid or file shows the card.
TEST(CardMask, ACharacterThatDrawsNothingInsideACardHidesNothing)
{
    const MaskCase cases[] = {
        {"刷卡 4311 2222 3333 44\u200B44 18:30", "刷卡 XXXX-XXXX-XXXX-4444 18:30", "4444"},
        {"C/N:4311\u200B2222\u2060333\uFEFF3444\u00AD4", "C/N:XXXX-XXXX-XXXX-4444", "4444"},
        // as a mark between groups it parts them still
        {"4002\u200B7974\u200B8562\u200B2915", "XXXX-XXXX-XXXX-2915", "2915"},
    };
    expectMasked(cases);

    namespace r = qvtest::realistic;
    const QList<char32_t> invisible = {0x200B, 0x200C, 0x200D, 0x2060, 0xFEFF, 0x00AD, 0xFE0F, 0x200E, 0xE0100};
    std::mt19937 gen(1233);
    int tried = 0;
    for (int round = 0; round < 400; ++round) {
        const r::Remark m = r::remarkWithCard(gen, false);
        // the character at every place between two of the card's digits
        for (qsizetype at = 1; at < m.typed.size(); ++at) {
            if (!m.typed[at - 1].isDigit() || !m.typed[at].isDigit())
                continue;
            const char32_t u = invisible[(round + at) % invisible.size()];
            const QString text = m.before + m.typed.left(at) + QString::fromUcs4(&u, 1) + m.typed.mid(at) + m.after;
            const QString shown = MaskCardText(text);
            const QString asPrinted = r::showsFive(m.before + m.after, m.digits) ? QString() : shown;
            EXPECT_FALSE(r::showsFive(asPrinted, m.digits)) << text.toStdString() << " -> " << shown.toStdString();
            EXPECT_EQ(Big5::withoutInvisible(shown), shown) << text.toStdString();
            EXPECT_EQ(MaskCardTextWithout(text, QStringLiteral("外帶")), shown) << text.toStdString();
            ++tried;
        }
    }
    EXPECT_GT(tried, 4000);
}

// Remarks as clerks type them, generated: cards as issuers issue them, in
// their usual grouping and others, with every mark, line breaks and full-width
// digits, beside the figures clerks write on both sides, and lines of those
// figures with no card. The mask shows no card's digits beyond its last four
// and takes little from the reader.
// The same on a mix where one card in eight is typed over a line break and
// one in twenty with blanks and dashes mixed.
TEST(CardMask, RealisticRemarksHideEveryCardAndLittleElse)
{
    qvtest::realistic::Typing moreBreaks;
    moreBreaks.lineBreaksPerMille = 125;
    moreBreaks.blankDashPerMille = 50;
    // The shapes where one reading is easily taken for another (three cards in
    // a row, a phone in fours before cards, a count glued to a word or an
    // amount after a card, a 17-19-digit card over a line break with another
    // mark before its last group, a tax ID before a card): no card shows, and
    // what the rules give up there (the sixteen's four on such a longer card,
    // a glued count as X where a longer reading passes) stays small.
    {
        const qvtest::realistic::MaskRates m = qvtest::realistic::measureCardMaskOnHardShapes(MaskCardText, 200000);
        SCOPED_TRACE("shapes of one reading taken for another");
        ASSERT_GT(m.cards, 190000);
        EXPECT_EQ(m.fiveShown, 0);
        EXPECT_LE(m.share(m.otherFour, m.cards), 0.2);
        EXPECT_LE(m.share(m.ownFourHidden, m.cards), 0.3);
        EXPECT_LE(m.share(m.figureChanged, m.cards), 1.2);
        EXPECT_LE(m.share(m.lineMasked, m.lines), 3.0);
        EXPECT_LE(m.share(m.slipFiveShown, m.slips), 6.0);
    }
    for (const qvtest::realistic::Typing &typing : {qvtest::realistic::Typing {}, moreBreaks}) {
        const qvtest::realistic::MaskRates m = qvtest::realistic::measureCardMask(MaskCardText, 200000, 20261215, typing);
        SCOPED_TRACE(typing.lineBreaksPerMille ? "more line breaks and mixed marks" : "realistic");
        ASSERT_GT(m.cards, 190000);
        ASSERT_GT(m.slips, 45000);
        ASSERT_GT(m.lines, 90000);
        EXPECT_EQ(m.fiveShown, 0);                        // a run of 5 or more of a card's digits shown
        EXPECT_LE(m.share(m.otherFour, m.cards), 0.1);    // a four shown that is not the card's own
        EXPECT_LE(m.share(m.ownFourHidden, m.cards), 0.2); // the card's own four hidden
        EXPECT_LE(m.share(m.figureChanged, m.cards), 0.5); // a figure beside a card changed
        EXPECT_LE(m.share(m.lineMasked, m.lines), 3.0);   // lines of figures with no card, any digit masked
        EXPECT_LE(m.share(m.slipFiveShown, m.slips), 6.0); // cards typed with a slip, 5 or more digits shown
    }
}

// Masking is done once: a masked remark (a card's four followed by other
// figures included) reads the same when it is masked again.
TEST(CardMask, AMaskedTextReadsTheSameMaskedAgain)
{
    std::mt19937 gen(1220);
    for (int i = 0; i < 20000; ++i) {
        const QString text = i % 3 ? qvtest::realistic::remarkWithCard(gen, false).text() : qvtest::realistic::figuresLine(gen);
        const QString once = MaskCardText(text);
        EXPECT_EQ(MaskCardText(once), once) << text.toStdString();
    }
    EXPECT_EQ(MaskCardText(QStringLiteral("卡號 XXXX-XXXX-XXXX-8117 / 0915-895-612")),
              QStringLiteral("卡號 XXXX-XXXX-XXXX-8117 / 0915-895-612"));
}

// A number of a brand's prefix in a length that brand does not issue is no
// card, however it is grouped and whatever stands beside it; one in a length
// it issues, passing the check digit, is masked.
TEST(CardMask, OnlyTheLengthsABrandIssuesAreCards)
{
    std::mt19937 gen(1216);
    int tried = 0;
    for (const qvtest::realistic::Brand &b : qvtest::realistic::brands()) {
        for (int n = 13; n <= 19; ++n) {
            const bool issued = b.lengths.contains(n);
            for (int round = 0; round < 20; ++round) {
                qvtest::realistic::Brand one = b;
                one.lengths = {n};
                const QString digits = qvtest::realistic::issuedNumber(one, n, gen);
                const QString typed = round % 2 ? digits
                                                : qvtest::realistic::grouped(digits, qvtest::realistic::usualGrouping(n),
                                                                             [](qsizetype) { return QStringLiteral(" "); });
                const QString text = QStringLiteral("刷卡 ") + typed + QStringLiteral(" 謝謝");
                const QString shown = MaskCardText(text);
                const QString whole = QStringLiteral("刷卡 XXXX-XXXX-XXXX-") + digits.right(4) + QStringLiteral(" 謝謝");
                if (issued)
                    EXPECT_EQ(shown, whole) << b.name << " " << text.toStdString();
                else if (round % 2)
                    EXPECT_EQ(shown, text) << b.name << " " << text.toStdString();
                else // in groups, its first groups may still be a card of a length the brand issues
                    EXPECT_NE(shown, whole) << b.name << " " << text.toStdString();
                ++tried;
            }
        }
    }
    EXPECT_EQ(tried, 7 * 7 * 20);
}

// A card typed with a slip (a digit after the brand's prefix mistyped, so the
// check digit fails) in its length's usual grouping or unbroken, with every
// mark: masked whole, its typed last four shown (but where the first sixteen
// of a longer one pass the check digit: those are then read as the card).
TEST(CardMask, ACardTypedWithASlipInItsUsualGroupingIsMaskedWhole)
{
    std::mt19937 gen(1217);
    const QStringList marks = qvtest::cardMarks() + qvtest::otherCardMarks();
    int tried = 0;
    for (const qvtest::realistic::Brand &b : qvtest::realistic::brands()) {
        for (const int n : b.lengths) {
            for (qsizetype m = 0; m < marks.size(); ++m) {
                qvtest::realistic::Brand one = b;
                QString digits;
                do {
                    digits = qvtest::realistic::issuedNumber(one, n, gen);
                    digits[5] = QChar(u'0' + (digits[5].digitValue() + 1) % 10); // one digit off: the check digit fails
                    // (where the first sixteen of a longer one pass it by chance, they are the card read)
                } while (n > 16 && qvtest::realistic::passesLuhn(digits.left(16)));
                for (const bool unbroken : {false, true}) {
                    const QList<int> groups = unbroken ? QList<int> {n} : qvtest::realistic::usualGrouping(n);
                    const QString typed = qvtest::realistic::grouped(digits, groups, [&](qsizetype) { return marks[m]; });
                    const QString text = QStringLiteral("C/N:") + typed + QStringLiteral(" 王先生");
                    EXPECT_EQ(MaskCardText(text), QStringLiteral("C/N:XXXX-XXXX-XXXX-") + digits.right(4)
                                                      + qvtest::lineBreaksIn(typed) + QStringLiteral(" 王先生"))
                        << b.name << " " << text.toStdString();
                    ++tried;
                }
            }
        }
    }
    EXPECT_GT(tried, 500);
}

// A text with a word taken out of it (外帶 from an item's remark) is masked
// whole as it prints: a card typed around the word, at any place, is one card
// once the word is out; cards on both sides of it are each their own; a figure
// beside it prints as written.
TEST(CardMask, ATextWithAWordTakenOutIsMaskedWholeAsItPrints)
{
    const QString word = QStringLiteral("外帶");
    std::mt19937 gen(1218);
    int tried = 0;
    for (int round = 0; round < 300; ++round) {
        const qvtest::realistic::Remark r = qvtest::realistic::remarkWithCard(gen, false);
        const QString digits = r.digits;
        // the word at every place in the card as typed
        for (qsizetype at = 0; at <= r.typed.size(); ++at) {
            const QString text = r.before + r.typed.left(at) + word + r.typed.mid(at) + r.after;
            const QString shown = MaskCardTextWithout(text, word);
            EXPECT_FALSE(shown.contains(word)) << text.toStdString();
            // (but for a figure beside it that repeats five of its digits)
            const QString whole = r.before + QStringLiteral("XXXX-XXXX-XXXX-") + digits.right(4) + r.after;
            EXPECT_FALSE(qvtest::realistic::showsFive(shown, digits) && !qvtest::realistic::showsFive(whole, digits))
                << text.toStdString() << " -> " << shown.toStdString();
            ++tried;
        }
    }
    const struct {
        const char *text, *shown;
    } cases[] = {
        {"4988-1234-5670-01外帶27", "XXXX-XXXX-XXXX-0127"},
        {"4147169610531781外帶4147169610531781", "XXXX-XXXX-XXXX-1781XXXX-XXXX-XXXX-1781"},
        {"6212 3456 7890 1234 5外帶67", "XXXX-XXXX-XXXX-4567"},
        {"外帶 4311 1111 2222 3333 6期", " XXXX-XXXX-XXXX-3333 6期"},
        {"少辣外帶", "少辣"},
        {"外帶", ""},
        {"0912-345-678外帶", "0912-345-678"},
        {"桌 12外帶 3 位", "桌 12 3 位"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MaskCardTextWithout(QString::fromUtf8(c.text), word), QString::fromUtf8(c.shown)) << c.text;
    EXPECT_GT(tried, 5000);
}

TEST(PathParts, SplitAtTheLastSeparatorOfEitherKind)
{
    struct Case {
        QString path, folder, file;
    };
    const Case cases[] = {
        {"C:\\A\\B.TXT", "C:\\A", "B.TXT"},
        {"/home/a/b.txt", "/home/a", "b.txt"},
        {"a/b\\c", "a/b", "c"},
        {"a\\b/c", "a\\b", "c"},
        {"C:\\A\\", "C:\\A", ""},
        {"B.TXT", "", "B.TXT"},
        {"\\B.TXT", "", "B.TXT"},
        {"/B.TXT", "", "B.TXT"},
        {"", "", ""},
    };
    qvtest::ScriptedPrompt prompt;
    for (const Case &c : cases) {
        EXPECT_EQ(GetPath(c.path), c.folder) << c.path.toStdString();
        EXPECT_EQ(GetFileName(c.path), c.file) << c.path.toStdString();
    }
    EXPECT_TRUE(prompt.asked.isEmpty());
}

TEST(PathParts, AddPathSepAppendsOnlyWhatIsMissing)
{
    EXPECT_EQ(AddPathSep("C:\\A", "\\"), "C:\\A\\");
    EXPECT_EQ(AddPathSep("C:\\A\\", "\\"), "C:\\A\\");
    EXPECT_EQ(AddPathSep("", "\\"), "");
    EXPECT_EQ(AddPathSep("/tmp"), "/tmp/");
    EXPECT_EQ(AddPathSep("/tmp/"), "/tmp/");
    EXPECT_EQ(AddPathSep(""), "");
}

TEST(Existence, FoldersAndFilesAreToldApart)
{
    qvtest::TestFolder dir;
    QDir(dir.path()).mkdir("sub");
    dir.writeBytes("sub/f.txt", "x");
    const QString sub = dir.file("sub");
    const QString file = dir.file("sub/f.txt");
    EXPECT_TRUE(DirExists(sub));
    EXPECT_TRUE(DirExists(sub + "/"));
    EXPECT_FALSE(DirExists(file));
    EXPECT_TRUE(FileExists(file));
    EXPECT_FALSE(FileExists(sub));
    // A backslash counts as a separator
    EXPECT_TRUE(FileExists(dir.path() + "\\sub\\f.txt"));
    EXPECT_TRUE(DirExists(dir.path() + "\\sub"));
    for (const QString &bad : {dir.file("missing"), dir.file("missing/f.txt"), QString(), QString::fromLatin1("\0x", 2)}) {
        EXPECT_FALSE(DirExists(bad));
        EXPECT_FALSE(FileExists(bad));
    }
}

TEST(Ports, PortDeviceComesFromTheSettingsOrTheDefaults)
{
    qvtest::TestFolder dir;
    EXPECT_EQ(PortDevice("LPT1"), "/dev/lp0");
    EXPECT_EQ(PortDevice("lpt2:"), "/dev/lp1");
    EXPECT_EQ(PortDevice("COM1"), "/dev/ttyS0");
    EXPECT_EQ(PortDevice("com3"), "/dev/ttyS2");
    EXPECT_EQ(PortDevice("LPT0"), "");
    EXPECT_EQ(PortDevice("LPTX"), "");
    EXPECT_EQ(PortDevice("PRN"), "");
    dir.writeIni({"LPT1=/dev/usb/lp0", "COM3=/dev/ttyUSB0"});
    EXPECT_EQ(PortDevice("lpt1"), "/dev/usb/lp0");
    EXPECT_EQ(PortDevice("COM3"), "/dev/ttyUSB0");
    EXPECT_EQ(PortDevice("COM1"), "/dev/ttyS0");
}

TEST(Ports, IsPortReadyOpensTheMappedDevice)
{
    qvtest::TestFolder dir;
    dir.writeBytes("port", "");
    const QString fifo = dir.file("fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    dir.writeIni({"LPT1=" + dir.file("port"), "LPT2=" + fifo, "COM9=" + dir.file("missing")});
    EXPECT_TRUE(IsPortReady("lpt1"));
    EXPECT_TRUE(IsPortReady("LPT1:"));
    // Nobody reads the FIFO: not ready, and no wait
    EXPECT_FALSE(IsPortReady("LPT2"));
    EXPECT_FALSE(IsPortReady("COM9"));
    EXPECT_FALSE(IsPortReady("LPTX"));
    // Printer shares and files are taken as ready without a test
    EXPECT_TRUE(IsPortReady("\\\\server\\printer"));
    EXPECT_TRUE(IsPortReady(dir.file("missing")));
    // Opening for the test leaves the file as it was
    EXPECT_TRUE(QFile::exists(dir.file("port")));
    EXPECT_FALSE(QFile::exists(dir.file("missing")));
}

TEST(Delay, BlocksWithoutRunningEvents)
{
    bool ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    Delay(0.05f);
    EXPECT_FALSE(ran);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ran);
    Delay(0);
    Delay(-1);
}

TEST(ShellWait, ReturnsTheExitCode)
{
    EXPECT_EQ(ShellWait("/bin/true"), 0);
    EXPECT_EQ(ShellWait("/bin/false"), 1);
    EXPECT_EQ(ShellWait("/bin/sh -c \"exit 3\"", 1), 3);
    EXPECT_EQ(ShellWait("/bin/true", 99), 0);
}

TEST(ShellWait, ACommandThatCannotStartGivesANegativeNumber)
{
    EXPECT_LT(ShellWait("/nonexistent/program -w 3000"), 0);
    EXPECT_EQ(ShellWait("/nonexistent/program"), errFileNotFound - 0x7ffc0000);
    EXPECT_LT(ShellWait(""), 0);
    EXPECT_LT(ShellWait("   "), 0);
}

TEST(ShellWait, NoShellReadsTheCommandLine)
{
    qvtest::TestFolder dir;
    const QString marker = dir.file("marker");
    // A shell would run the second command and return 1
    EXPECT_EQ(ShellWait("/bin/echo hello; /bin/false"), 0);
    EXPECT_EQ(ShellWait("/bin/echo $(touch " + marker + ") && touch " + marker), 0);
    EXPECT_FALSE(QFile::exists(marker));
}

TEST(ShellWait, EventsRunWhileItWaits)
{
    bool ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    EXPECT_EQ(ShellWait("/bin/sleep 0.2"), 0);
    EXPECT_TRUE(ran);
}
