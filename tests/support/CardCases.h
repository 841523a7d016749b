#pragma once
// Card numbers as people type them, generated: 13-19 digits that pass the
// check digit, in every grouping cards are written in, parted by every kind
// of blank and dash and mixes of them, with texts before and after; and the
// figures that are no card (phone numbers, dates, invoice ranges, tax IDs,
// amounts) written with the same marks.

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
};

// Every mark that may part a card's groups, alone and in runs.
inline QStringList cardMarks()
{
    return {QStringLiteral(" "),     QStringLiteral("  "),       QStringLiteral("\u3000"), QStringLiteral("\u00A0"),
            QStringLiteral("\t"),    QStringLiteral("-"),        QStringLiteral("--"),     QStringLiteral(" - "),
            QStringLiteral("\uFF0D"), QStringLiteral("\u2013"), QStringLiteral(" \u3000"), QStringLiteral("\t-\t")};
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
            {QStringLiteral("訂位 02-2345-6789 分機 123 卡號 "), QStringLiteral("元")}};
}

// A card of n digits that passes the check digit, from the generator.
inline QString cardDigits(int n, std::mt19937 &gen)
{
    static const char *const issuers[] = {"4", "51", "37", "62", "35", "6011"};
    QString d = QString::fromLatin1(issuers[gen() % 6]);
    while (d.size() < n - 1)
        d += QChar(u'0' + int(gen() % 10));
    int sum = 0;
    for (qsizetype k = 0; k < d.size(); ++k) {
        int v = d[d.size() - 1 - k].digitValue();
        if (k % 2 == 0 && (v *= 2) > 9) // doubled: every second digit counting from the check digit
            v -= 9;
        sum += v;
    }
    return d + QChar(u'0' + (10 - sum % 10) % 10);
}

// The digits in the groups, the i-th gap written with mark(i).
template <typename Mark>
QString groupedCard(const QString &digits, const QList<int> &groups, Mark mark)
{
    QString out;
    qsizetype at = 0;
    for (qsizetype i = 0; i < groups.size(); ++i) {
        if (i > 0)
            out += mark(i - 1);
        out += digits.mid(at, groups[i]);
        at += groups[i];
    }
    return out;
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
inline QStringList noCardTexts()
{
    QStringList out = {QStringLiteral("訂位 0912-345-678 2026/12/24"), QStringLiteral("統編 12345678 10000"),
                       QStringLiteral("發票號碼: AB12345678/AB12345679/AB12345680"), QStringLiteral("2026/11/05"),
                       QStringLiteral("1,200元 共 3 人"), QStringLiteral("123456789012"),
                       QStringLiteral("12345678901234567890"), QStringLiteral("C/N:4444")};
    for (const QString &m : cardMarks()) {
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

} // namespace qvtest
