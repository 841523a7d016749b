#pragma once
// Card numbers as people type them, generated: 13-19 digits that pass the
// check digit, in every grouping cards are written in, parted by every kind
// of blank and dash and mixes of them, with texts before and after; and the
// figures that are no card (phone numbers, dates, invoice ranges, tax IDs,
// amounts) written with the same marks.

#include "core/basBaseText.h"
#include "platform/Big5.h"
#include "support/RealisticCards.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <random>

namespace qvtest {

struct WrittenCard {
    QString digits; // the card's digits
    QString text;   // as typed, with what stands before and after it
    QString before, after;
    QString lastFour() const { return digits.right(4); }
    // The mask the card shows in its text: its own last four, or none where a
    // figure beside it passes the check digit with the card's last groups (that
    // reading might be the card, its middle four the ones this card would show),
    // or for a card of 17-19 digits whose last group runs into the word after
    // it, the four of its first sixteen where they pass as well.
    QString shownMask() const
    {
        const QString four = qv::MaskCardText(text).mid(before.size() + 15, 4);
        const bool sixteen = digits.size() > 16 && four == digits.mid(12, 4) && realistic::passesLuhn(digits.left(16));
        return QStringLiteral("XXXX-XXXX-XXXX-") + (four == QLatin1String("XXXX") || sixteen ? four : lastFour());
    }
};

// Every mark that may part a card's groups, alone and in runs.
inline QStringList cardMarks()
{
    return {QStringLiteral(" "),     QStringLiteral("  "),       QStringLiteral("\u3000"), QStringLiteral("\u00A0"),
            QStringLiteral("\t"),    QStringLiteral("-"),        QStringLiteral("--"),     QStringLiteral(" - "),
            QStringLiteral("\uFF0D"), QStringLiteral("\u2013"), QStringLiteral(" \u3000"), QStringLiteral("\t-\t")};
}

// The other marks that part a card's groups as people type them: dots,
// slashes, commas, characters that show nothing, line breaks, and runs of them.
inline QStringList otherCardMarks()
{
    return {QStringLiteral("."),       QStringLiteral("/"),      QStringLiteral(","),      QStringLiteral("\u200B"),
            QStringLiteral("\u2060"),  QStringLiteral("\uFEFF"), QStringLiteral("\u00AD"), QStringLiteral("\r\n"),
            QStringLiteral("\n"),      QStringLiteral("\uFF0E"), QStringLiteral("\uFF0F"), QStringLiteral("_"),
            QStringLiteral(" / "),     QStringLiteral(".\u200B"), QStringLiteral("\u3001"), QStringLiteral(" \r\n")};
}

// The groupings of each length: one run, 4-4-4-(1..7), 4-6-4, 4-6-5, 8-8, 4-4-4-4-3.
inline QList<QList<int>> cardGroupings()
{
    QList<QList<int>> out;
    for (int n = 13; n <= 19; ++n)
        out << QList<int> {n} << QList<int> {4, 4, 4, n - 12};
    out << QList<int> {4, 6, 4} << QList<int> {4, 6, 5} << QList<int> {8, 8} << QList<int> {4, 4, 4, 4, 3};
    return out;
}

// What stands before and after a card in a remark. No figure stands right
// next to it that could read as one more group of it.
inline QList<QPair<QString, QString>> cardSurroundings()
{
    return {{QString(), QString()},
            {QStringLiteral("C/N:"), QString()},
            {QStringLiteral("C/N:"), QStringLiteral(" 12/28")},
            {QStringLiteral("卡號："), QStringLiteral(" 王先生")},
            {QStringLiteral("桌 12 刷卡 "), QStringLiteral(" 6期零利率")},
            {QStringLiteral("訂位 02-2345-6789 分機 123 卡號 "), QStringLiteral("刷卡")}};
}

// A card of n digits as an issuer issues it (a brand's prefix in a length
// that brand issues), passing the check digit, from the generator.
inline QString cardDigits(int n, std::mt19937 &gen)
{
    QList<const realistic::Brand *> issuers;
    for (const realistic::Brand &b : realistic::brands())
        if (b.lengths.contains(n))
            issuers << &b;
    return realistic::issuedNumber(*issuers[gen() % issuers.size()], n, gen);
}

// The digits in the groups, the i-th gap written with mark(i).
template <typename Mark>
QString groupedCard(const QString &digits, const QList<int> &groups, Mark mark)
{
    return realistic::grouped(digits, groups, mark);
}

// Every grouping with every mark throughout and with mixed marks, in every
// surrounding (all: every mark and mix in every surrounding; else each
// surrounding and mix taken in turn, a smaller set for slower outputs).
inline QList<WrittenCard> writtenCards(bool all = true)
{
    std::mt19937 gen(20261214);
    const QStringList marks = cardMarks();
    const auto around = cardSurroundings();
    QList<WrittenCard> out;
    int turn = 0;
    for (const QList<int> &groups : cardGroupings()) {
        int n = 0;
        for (int g : groups)
            n += g;
        QStringList forms;
        for (qsizetype m = 0; m < marks.size(); ++m) {
            forms << groupedCard(QString(n, u'0'), groups, [&](qsizetype) { return marks[m]; });
            // mixed: each gap another mark
            forms << groupedCard(QString(n, u'0'), groups, [&](qsizetype gap) { return marks[(m + 5 * gap) % marks.size()]; });
        }
        forms.removeDuplicates();
        for (qsizetype f = 0; f < forms.size(); ++f) {
            if (!all && f % 5 != turn % 5)
                continue;
            for (qsizetype a = 0; a < around.size(); ++a) {
                if (!all && a != turn % around.size())
                    continue;
                ++turn;
                WrittenCard c;
                c.digits = cardDigits(n, gen);
                QString typed = forms[f];
                for (qsizetype k = 0, d = 0; k < typed.size(); ++k)
                    if (typed[k] == u'0')
                        typed[k] = c.digits[d++];
                c.before = around[a].first;
                c.after = around[a].second;
                c.text = c.before + typed + c.after;
                out << c;
            }
        }
    }
    return out;
}

// Figures that are no card, with every mark between their parts: each prints as written.
inline QStringList noCardTexts(const QStringList &marks = cardMarks())
{
    QStringList out = {QStringLiteral("訂位 0912-345-678 2026/12/24"), QStringLiteral("統編 12345678 10000"),
                       QStringLiteral("發票號碼: AB12345678/AB12345679/AB12345680"), QStringLiteral("2026/11/05"),
                       QStringLiteral("1,200元 共 3 人"), QStringLiteral("123456789012"),
                       QStringLiteral("12345678901234567890"), QStringLiteral("C/N:4444")};
    for (const QString &m : marks) {
        out << QStringLiteral("電話 02") + m + QStringLiteral("2345") + m + QStringLiteral("6789 分機 123")
            << QStringLiteral("手機 0912") + m + QStringLiteral("345") + m + QStringLiteral("678")
            << QStringLiteral("2026") + m + QStringLiteral("11") + m + QStringLiteral("05") + m + QStringLiteral("2026") + m
                   + QStringLiteral("11") + m + QStringLiteral("06")
            << QStringLiteral("AB12345678") + m + QStringLiteral("AB12345680")
            << QStringLiteral("統編 12345678") + m + QStringLiteral("10000")
            << QStringLiteral("1234") + m + QStringLiteral("5678") + m + QStringLiteral("9012")
            << QStringLiteral("金額 1200") + m + QStringLiteral("350") + m + QStringLiteral("80");
    }
    return out;
}

// A split of n digits into groups of 3-10, drawn from the generator.
inline QList<int> randomGrouping(int n, std::mt19937 &gen)
{
    QList<int> groups;
    for (int left = n; left > 0;) {
        int g = 3 + int(gen() % 8);
        if (left - g < 3)
            g = left; // the rest is the last group
        groups << g;
        left -= g;
    }
    return groups;
}

// Every grouping of 13-19 digits: those cards are written in, 4-4-4-4-1 and
// 4-4-4-4-2, and groupings of their own in groups of three or more.
inline QList<QList<int>> everyCardGrouping(std::mt19937 &gen)
{
    QList<QList<int>> out = cardGroupings();
    out << QList<int> {4, 4, 4, 4, 1} << QList<int> {4, 4, 4, 4, 2};
    for (int n = 13; n <= 19; ++n) {
        for (int round = 0; round < 3; ++round) {
            const QList<int> groups = randomGrouping(n, gen);
            if (groups.size() > 1 && !out.contains(groups))
                out << groups;
        }
    }
    return out;
}

// A figure that stands beside a card in a remark, its digits drawn anew: a
// phone number, a tax ID, an order number, an amount, a date, a count, an
// expiry, a time.
inline QString besideFigure(int kind, std::mt19937 &gen)
{
    const auto d = [&](int n) {
        QString s;
        for (int i = 0; i < n; ++i)
            s += QChar(u'0' + int(gen() % 10));
        return s;
    };
    switch (kind % 13) {
    case 0: return QStringLiteral("09") + d(2) + u' ' + d(3) + u' ' + d(3);
    case 1: return QStringLiteral("09") + d(2) + u'-' + d(3) + u'-' + d(3);
    case 2: return QStringLiteral("0") + QChar(u'2' + int(gen() % 7)) + u'-' + d(4) + u'-' + d(4);
    case 3: return d(8);                                          // a tax ID
    case 4: return QStringLiteral("2024") + d(7);                 // an order number: 20241225001
    case 5: return QChar(u'1' + int(gen() % 9)) + QStringLiteral(",") + d(3); // 1,200
    case 6: return QChar(u'1' + int(gen() % 9)) + d(2) + QStringLiteral("元");
    case 7: return QStringLiteral("2026/") + d(2) + u'/' + d(2);
    case 8: return QStringLiteral("x") + QChar(u'1' + int(gen() % 9));
    case 9: return d(2) + u'/' + d(2);                            // an expiry
    case 10: return d(4);                                         // 1200
    case 11: return d(1 + int(gen() % 3));                        // a count
    default: return d(2) + u':' + d(2);                           // a time
    }
}

// The line breaks in a text, in order: what stays of a masked card's marks.
inline QString lineBreaksIn(const QString &text)
{
    QString out;
    for (const QChar c : text)
        if (c == u'\r' || c == u'\n')
            out += c;
    return out;
}

// The forms a card typed so prints in: "XXXX-XXXX-XXXX-" and its own last four
// (then the line breaks typed inside it); or, for a card of 17-19 digits, the
// four of its first sixteen and, after a dash, what it typed past them with
// each digit an X, as where those sixteen pass the check digit too and the
// last group is typed after another mark than theirs, or runs into a word.
inline QStringList maskedForms(const QString &digits, const QString &typed)
{
    QStringList forms {QStringLiteral("XXXX-XXXX-XXXX-") + digits.right(4) + lineBreaksIn(typed)};
    if (digits.size() <= 16)
        return forms;
    qsizetype end = 0;
    for (int seen = 0; end < typed.size() && seen < 16; ++end)
        seen += typed[end].isDigit() ? 1 : 0;
    forms << QStringLiteral("XXXX-XXXX-XXXX-") + digits.mid(12, 4) + lineBreaksIn(typed) + u'-' + QString(digits.size() - 16, u'X');
    return forms;
}

// The four a card's mask may show: its own last four, or for a card of 17-19
// digits the last four of its first sixteen (see maskedForms).
inline QStringList shownFoursOf(const QString &digits)
{
    QStringList fours {digits.right(4)};
    if (digits.size() > 16)
        fours << digits.mid(12, 4);
    return fours;
}

// A generated card beside generated figures: as typed, and as it should print.
struct CardBeside {
    QString digits, text, shown;
    QString before, typed, after;
    bool apart = false; // parted from its figures by a word
};

// Cards of 13-19 digits that pass the check digit, in every grouping, their
// groups parted by any mark or mix of marks, with a figure before, after or on
// both sides, parted from it by any mark, a line break or a word.
inline QList<CardBeside> cardsBesideFigures()
{
    std::mt19937 gen(20261215);
    const QStringList marks = cardMarks() + otherCardMarks();
    const QStringList words = {QStringLiteral(" 卡號 "), QStringLiteral("，卡號："), QStringLiteral("\r\n卡號 ")};
    const QStringList between = marks + words;
    QList<CardBeside> out;
    int kind = 0;
    for (int round = 0; round < 3; ++round) {
        for (const QList<int> &groups : everyCardGrouping(gen)) {
            int n = 0;
            for (int g : groups)
                n += g;
            for (const QString &sep : between) {
                for (int side = 0; side < 3; ++side) { // before, after, both
                    CardBeside c;
                    c.digits = cardDigits(n, gen);
                    const bool mixed = gen() % 2;
                    const qsizetype m = gen() % marks.size();
                    const QString typed = groupedCard(c.digits, groups, [&](qsizetype gap) {
                        return marks[mixed ? (m + 7 * gap) % marks.size() : m];
                    });
                    const QString before = side != 1 ? besideFigure(kind++, gen) + sep : QString();
                    const QString after = side != 0 ? sep + besideFigure(kind++, gen) : QString();
                    c.before = before;
                    c.typed = typed;
                    c.after = after;
                    c.text = before + typed + after;
                    c.shown = before + QStringLiteral("XXXX-XXXX-XXXX-") + c.digits.right(4) + lineBreaksIn(typed) + after;
                    c.apart = words.contains(sep);
                    out << c;
                }
            }
        }
    }
    return out;
}

// True when the output shows five or more of the card's digits in a row:
// digits parted by nothing but marks (no letter, such as the mask's X),
// whatever lays out or breaks the text.
inline bool showsFiveCardDigits(const QString &output, const QString &cardDigits)
{
    return realistic::showsFive(output, cardDigits);
}

inline QString digitsOnly(const QString &text)
{
    QString d;
    for (QChar c : text)
        if (c.isDigit())
            d += QChar(u'0' + c.digitValue());
    return d;
}

// True when the output holds eight of the card's digits in a row: more than
// its last four shown, however the output lays out or breaks its text.
inline bool showsCardDigits(const QString &output, const QString &cardDigits)
{
    const QString shown = digitsOnly(output);
    for (qsizetype k = 0; k + 8 <= cardDigits.size(); ++k)
        if (shown.contains(cardDigits.mid(k, 8)))
            return true;
    return false;
}

// Order remarks of joined tables ("桌數:") that end with a card, a card's
// first digits or other figures, and the names of the tables joined to them
// (figures, a letter and figures): printed together, the name must neither be
// read with the remark nor change how the remark is masked.
inline QList<QPair<QString, QString>> remarksBeforeJoinedTables()
{
    return {
        {QStringLiteral("桌數:2 卡號 4147 1696 1053 1781"), QStringLiteral("18")},
        {QStringLiteral("桌數:2 匯款帳號 812-1234-5678-9012"), QStringLiteral("18")},
        {QStringLiteral("桌數:2 卡號 3528 2222 3333 4447"), QStringLiteral("6")},
        {QStringLiteral("桌數:2 卡號 6212 3456 7890 1234 56"), QStringLiteral("7")},
        {QStringLiteral("桌數:2 訂金 4002 7974 8562 291"), QStringLiteral("5")},
        {QStringLiteral("桌數:3 0912-345-678"), QStringLiteral("18")},
        {QStringLiteral("桌數:2 C/N:4311-1111-2222-3333"), QStringLiteral("A5")},
        {QStringLiteral("桌數:2 4311111122223"), QStringLiteral("333")},
    };
}

} // namespace qvtest
