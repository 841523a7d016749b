#pragma once
// Remarks as clerks type them, generated: card numbers as issuers issue them
// (each brand's prefixes in the lengths it issues, passing the check digit),
// written in their usual grouping and in others, with every mark, line breaks
// and full-width digits, beside the figures clerks write next to a card
// (phones, +886, tax IDs, order and invoice numbers, times, instalments,
// expiry dates, amounts, dates, guest counts), and lines of those figures with
// no card. `measureCardMask` counts what a mask hides and what it takes from
// the reader on them. Header only, and free of the mask itself, so that any
// version of the mask can be measured on the same cases.

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <random>

namespace qvtest::realistic {

struct Brand {
    const char *name;
    QList<QPair<int, int>> prefixes; // first digits, as ranges of equal width: {51, 55}, {2221, 2720}
    QList<int> lengths;
    QList<int> weights; // how often each length is met
    int weight;         // how often the brand is met
};

// The brands a store here takes, with the prefixes and lengths they issue.
inline const QList<Brand> &brands()
{
    static const QList<Brand> list = {
        {"Visa", {{4, 4}}, {16, 13, 19}, {90, 4, 6}, 30},
        {"Mastercard", {{51, 55}, {2221, 2720}}, {16}, {1}, 25},
        {"JCB", {{3528, 3589}}, {16, 17, 18, 19}, {85, 4, 4, 7}, 15},
        {"UnionPay", {{62, 62}, {8100, 8171}}, {16, 19, 14, 15, 17, 18}, {65, 20, 4, 4, 3, 4}, 10},
        {"American Express", {{34, 34}, {37, 37}}, {15}, {1}, 8},
        {"Diners", {{300, 305}, {36, 36}, {38, 39}}, {14, 16, 15, 17, 18, 19}, {45, 35, 5, 5, 5, 5}, 5},
        {"Discover", {{6011, 6011}, {644, 649}, {65, 65}}, {16, 17, 18, 19}, {80, 5, 5, 10}, 7},
    };
    return list;
}

inline int pickWeighted(const QList<int> &weights, std::mt19937 &gen)
{
    int total = 0;
    for (int w : weights)
        total += w;
    int r = int(gen() % unsigned(total));
    for (qsizetype i = 0; i < weights.size(); ++i)
        if ((r -= weights[i]) < 0)
            return int(i);
    return 0;
}

inline QString randomDigits(int n, std::mt19937 &gen)
{
    QString s;
    for (int i = 0; i < n; ++i)
        s += QChar(u'0' + int(gen() % 10));
    return s;
}

inline int luhnSum(const QString &digits)
{
    int sum = 0;
    for (qsizetype k = 0; k < digits.size(); ++k) {
        int d = digits[digits.size() - 1 - k].digitValue();
        if (k % 2 == 1 && (d *= 2) > 9)
            d -= 9;
        sum += d;
    }
    return sum;
}

inline bool passesLuhn(const QString &digits) { return luhnSum(digits) % 10 == 0; }

// A card number of the brand, of the given length, passing the check digit.
inline QString issuedNumber(const Brand &b, int length, std::mt19937 &gen)
{
    const auto &range = b.prefixes[gen() % b.prefixes.size()];
    const int width = QString::number(range.first).size();
    QString d = QString::number(range.first + int(gen() % unsigned(range.second - range.first + 1))).rightJustified(width, u'0');
    d += randomDigits(length - 1 - int(d.size()), gen);
    for (int c = 0; c < 10; ++c)
        if (passesLuhn(d + QChar(u'0' + c)))
            return d + QChar(u'0' + c);
    return d + u'0';
}

// The grouping issuers print a number of that length in; unbroken where they have none.
inline QList<int> usualGrouping(int length)
{
    switch (length) {
    case 14: return {4, 6, 4};
    case 15: return {4, 6, 5};
    case 16: return {4, 4, 4, 4};
    case 19: return {4, 4, 4, 4, 3};
    default: return {length};
    }
}

// Another grouping people type a number of that length in.
inline QList<int> otherGrouping(int length, std::mt19937 &gen)
{
    QList<QList<int>> forms = {{length}, {4, 4, length - 8}, {4, length - 4}, {8, length - 8}, {6, length - 6}};
    if (length > 12)
        forms << QList<int> {4, 4, 4, length - 12};
    if (length > 16)
        forms << QList<int> {4, 4, 4, 4, length - 16};
    if (length == 13)
        forms << QList<int> {4, 3, 3, 3} << QList<int> {4, 4, 5};
    if (length == 15)
        forms << QList<int> {4, 4, 7} << QList<int> {5, 5, 5};
    if (length == 16)
        forms << QList<int> {8, 8} << QList<int> {4, 4, 8};
    if (length == 19)
        forms << QList<int> {6, 13} << QList<int> {4, 4, 4, 7};
    return forms[gen() % forms.size()];
}

inline QStringList cardMarks()
{
    return {QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" "), QStringLiteral("-"), QStringLiteral("-"),
            QStringLiteral("  "), QStringLiteral("\u3000"), QStringLiteral("\uFF0D"), QStringLiteral("\u2013"),
            QStringLiteral("."), QStringLiteral("/"), QStringLiteral(","), QStringLiteral(" - "), QStringLiteral("\t"),
            QStringLiteral("\u00A0"), QStringLiteral("\u200B"), QStringLiteral("\uFF0E")};
}

// What stands between a card and a figure beside it, or between two figures.
inline QStringList figureSeparators()
{
    return {QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(", "), QStringLiteral("，"), QStringLiteral(" / "),
            QStringLiteral("/"), QStringLiteral("\n"), QStringLiteral("\r\n"), QStringLiteral("、"), QStringLiteral(" - "),
            QStringLiteral("-"), QStringLiteral("  "), QStringLiteral("\u3000"), QStringLiteral(","), QStringLiteral(";"),
            QStringLiteral(" 、"), QStringLiteral(". ")};
}

// A figure a clerk writes in a remark, beside a card or alone.
inline QString clerkFigure(std::mt19937 &gen)
{
    const auto d = [&](int n) { return randomDigits(n, gen); };
    const auto nz = [&]() { return QString(QChar(u'1' + int(gen() % 9))); };
    const auto two = [&](int lo, int hi) { return QString::number(lo + int(gen() % unsigned(hi - lo + 1))).rightJustified(2, u'0'); };
    const QString mobile = QStringLiteral("09") + d(2);
    switch (gen() % 40) {
    case 0: return mobile + u'-' + d(3) + u'-' + d(3);
    case 1: return mobile + d(6);
    case 2: return mobile + u' ' + d(3) + u' ' + d(3);
    case 3: return mobile + u'-' + d(6);
    case 4: return QStringLiteral("+886 9") + d(2) + u' ' + d(3) + u' ' + d(3);
    case 5: return QStringLiteral("+886-9") + d(2) + u'-' + d(3) + u'-' + d(3);
    case 6: return QStringLiteral("+886 2 ") + d(4) + u' ' + d(4);
    case 7: return QStringLiteral("(0") + QChar(u'2' + int(gen() % 7)) + QStringLiteral(")") + nz() + d(3) + u'-' + d(4);
    case 8: return QStringLiteral("0") + QChar(u'2' + int(gen() % 7)) + u'-' + nz() + d(3) + u'-' + d(4);
    case 9: return QStringLiteral("02 ") + nz() + d(3) + u' ' + d(4);
    case 10: return QStringLiteral("統編 ") + d(8);
    case 11: return d(8); // a tax ID alone
    case 12: return QStringLiteral("2026") + two(1, 12) + two(1, 28) + d(3); // an order number
    case 13: return QStringLiteral("訂單") + d(6);
    case 14: return QString(QChar(u'A' + int(gen() % 26))) + QChar(u'A' + int(gen() % 26)) + d(8); // an invoice number
    case 15: return two(11, 21) + u':' + QString::number(gen() % 6) + u'0';
    case 16: return nz() + QStringLiteral("期");
    case 17: return QStringLiteral("12期");
    case 18: return two(1, 12) + u'/' + two(26, 31); // an expiry
    case 19: return nz() + u',' + d(3);
    case 20: return nz() + d(2) + QStringLiteral("元");
    case 21: return nz() + d(3);
    case 22: return QStringLiteral("NT$") + nz() + u',' + d(3);
    case 23: return QStringLiteral("$") + nz() + d(2);
    case 24: return QStringLiteral("2026/") + QString::number(1 + gen() % 12) + u'/' + QString::number(1 + gen() % 28);
    case 25: return QStringLiteral("2026/") + two(1, 12) + u'/' + two(1, 28);
    case 26: return QStringLiteral("2026-") + two(1, 12) + u'-' + two(1, 28);
    case 27: return QString::number(1 + gen() % 12) + u'/' + QString::number(1 + gen() % 28);
    case 28: return QStringLiteral("115/") + QString::number(1 + gen() % 12) + u'/' + QString::number(1 + gen() % 28);
    case 29: return QString::number(2 + gen() % 10) + QStringLiteral("位");
    case 30: return QString::number(1 + gen() % 8) + QStringLiteral("人");
    case 31: return QStringLiteral("x") + nz();
    case 32: return QStringLiteral("桌 ") + QString::number(1 + gen() % 40);
    case 33: return QStringLiteral("授權碼 ") + d(6);
    case 34: return d(6); // an approval code alone
    case 35: return nz() + d(2);
    case 36: return nz() + d(1 + int(gen() % 2)) + QStringLiteral("0");
    case 37: return two(11, 21) + QStringLiteral(":") + QString::number(gen() % 6) + QStringLiteral("0 ") + QString::number(2 + gen() % 10) + QStringLiteral("位");
    case 38: return QStringLiteral("#") + d(4);
    default: return QStringLiteral("分機 ") + d(3);
    }
}

inline QString wordBefore(std::mt19937 &gen)
{
    static const char *const words[] = {"", "", "C/N:", "C/N:", "卡號", "卡號：", "卡號 ", "刷卡 ", "信用卡 ",
                                        "訂位 王先生 ", "王小姐 ", "CARD ", "付款 "};
    return QString::fromUtf8(words[gen() % (sizeof words / sizeof *words)]);
}

inline QString wordAfter(std::mt19937 &gen)
{
    static const char *const words[] = {"", "", "", " 謝謝", " 王先生", " 已付", "，訂金", " 刷卡"};
    return QString::fromUtf8(words[gen() % (sizeof words / sizeof *words)]);
}

inline QString fullWidth(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        if (c >= u'0' && c <= u'9')
            c = QChar(0xFF10 + (c.unicode() - u'0'));
    return out;
}

// One remark with a card: as typed, and the parts around the card.
struct Remark {
    QString digits; // the card's digits, as issued (or as mistyped, for a slip)
    QString before, typed, after;
    bool slip = false;
    QString text() const { return before + typed + after; }
};

// The digits in the groups, each gap written with mark(i).
template <typename Mark>
QString grouped(const QString &digits, const QList<int> &groups, Mark mark)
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

inline QString blankOrDash(std::mt19937 &gen) { return gen() % 2 ? QStringLiteral(" ") : QStringLiteral("-"); }

// The digits in the groups typed with blanks and dashes mixed, both at least
// once where there are two gaps or more: "2668-8113 5095 3195".
inline QString blanksAndDashes(const QString &digits, const QList<int> &groups, std::mt19937 &gen)
{
    QString typed;
    do
        typed = grouped(digits, groups, [&](qsizetype) { return blankOrDash(gen); });
    while (groups.size() > 2 && (!typed.contains(u' ') || !typed.contains(u'-')));
    return typed;
}

// How cards are typed, in percent: in a grouping other than their usual one
// or unbroken, and with mixed marks (of those, three in ten are one mark
// with a line break at one gap).
struct Typing {
    int otherGroupings = 8;
    int mixedMarks = 10;
    // Per mille, before the mixes above: one mark with a line break at one
    // gap, and blanks and dashes mixed (both at least once).
    int lineBreaksPerMille = 0;
    int blankDashPerMille = 0;
};

// A card number as typed: the usual grouping mostly, unbroken or another
// grouping sometimes; one mark throughout mostly, mixed marks or a line
// break sometimes; full-width digits now and then.
inline QString typedCard(const QString &digits, std::mt19937 &gen, const Typing &typing)
{
    const int n = int(digits.size());
    const int form = int(gen() % 100);
    const QList<int> groups = form < 86 - typing.otherGroupings  ? usualGrouping(n)
                              : form < 100 - typing.otherGroupings ? QList<int> {n}
                                                                   : otherGrouping(n, gen);
    const QStringList marks = cardMarks();
    if ((typing.lineBreaksPerMille || typing.blankDashPerMille) && groups.size() > 1) {
        const int kind = int(gen() % 1000);
        if (kind < typing.lineBreaksPerMille + typing.blankDashPerMille) {
            const QString mark = marks[gen() % marks.size()];
            const qsizetype breakAt = gen() % (groups.size() - 1);
            const bool breaks = kind < typing.lineBreaksPerMille;
            const QString typed = !breaks ? blanksAndDashes(digits, groups, gen) : grouped(digits, groups, [&](qsizetype gap) {
                return gap == breakAt ? (gen() % 4 ? QStringLiteral("\n") : QStringLiteral("\r\n")) : mark;
            });
            return gen() % 100 < 5 ? fullWidth(typed) : typed;
        }
    }
    const QString mark = marks[gen() % marks.size()];
    const int style = int(gen() % 100);
    const bool oneMark = int(gen() % 100) >= typing.mixedMarks;
    const qsizetype breakAt = groups.size() > 1 ? gen() % (groups.size() - 1) : -1;
    QString typed = grouped(digits, groups, [&](qsizetype gap) {
        if (oneMark)
            return mark;
        if (style < 70)
            return marks[gen() % marks.size()];
        return gap == breakAt ? QStringLiteral("\n") : mark;
    });
    return gen() % 100 < 5 ? fullWidth(typed) : typed;
}

// A remark holding one card: a word, figures before it on some, figures
// after it on most, parted from it by what clerks type between them.
inline Remark remarkWithCard(std::mt19937 &gen, bool slip, Typing typing = {})
{
    const Brand &b = brands()[pickWeighted([] {
        QList<int> w;
        for (const Brand &b : brands())
            w << b.weight;
        return w;
    }(), gen)];
    const int length = b.lengths[pickWeighted(b.weights, gen)];
    Remark r;
    r.digits = issuedNumber(b, length, gen);
    if (slip) {
        // one digit after the brand's prefix mistyped, or two neighbours
        // swapped, so the check digit fails
        for (;;) {
            QString d = r.digits;
            const int at = 4 + int(gen() % unsigned(length - 4));
            if (gen() % 3 == 0 && at + 1 < length)
                std::swap(d[at], d[at + 1]);
            else
                d[at] = QChar(u'0' + int(gen() % 10));
            if (!passesLuhn(d)) {
                r.digits = d;
                break;
            }
        }
        r.slip = true;
    }
    // a card typed with a slip, as the mask can tell it: in its usual grouping or unbroken
    if (slip)
        typing.otherGroupings = 0;
    r.typed = typedCard(r.digits, gen, typing);
    const QStringList seps = figureSeparators();
    r.before = wordBefore(gen);
    const int side = int(gen() % 10); // 0-2 before, 3-8 after, 9 both
    if (side <= 2 || side == 9) {
        QString figs = clerkFigure(gen);
        if (gen() % 4 == 0)
            figs += seps[gen() % seps.size()] + clerkFigure(gen);
        r.before = (gen() % 2 ? r.before : QString()) + figs + seps[gen() % seps.size()];
    }
    if (side >= 3) {
        QString figs = seps[gen() % seps.size()] + clerkFigure(gen);
        if (gen() % 4 == 0)
            figs += seps[gen() % seps.size()] + clerkFigure(gen);
        r.after = figs;
    }
    r.after += wordAfter(gen);
    return r;
}

// A line of figures and no card.
inline QString figuresLine(std::mt19937 &gen)
{
    const QStringList seps = figureSeparators();
    QString line = gen() % 2 ? wordBefore(gen) : QString();
    line.remove(QStringLiteral("C/N:")).remove(QStringLiteral("卡號"));
    const int n = 2 + int(gen() % 3);
    for (int i = 0; i < n; ++i)
        line += (i ? seps[gen() % seps.size()] : QString()) + clerkFigure(gen);
    if (gen() % 10 == 0)
        line = fullWidth(line);
    return line + wordAfter(gen);
}

inline QString asciiDigits(const QString &text)
{
    QString d;
    for (QChar c : text)
        d += c.isDigit() ? QChar(u'0' + c.digitValue()) : c;
    return d;
}

// Whether the output shows five or more of the card's digits in a row:
// digits parted by nothing but marks (no letter, such as the mask's X).
inline bool showsFive(const QString &output, const QString &cardDigits)
{
    QString chain;
    const auto shows = [&] {
        for (qsizetype k = 0; k + 5 <= cardDigits.size(); ++k)
            if (chain.contains(cardDigits.mid(k, 5)))
                return true;
        return false;
    };
    for (const QChar c : output) {
        if (c.isDigit()) {
            chain += QChar(u'0' + c.digitValue());
        } else if (c.isLetter()) {
            if (shows())
                return true;
            chain.clear();
        }
    }
    return shows();
}

// The digits of a text as ASCII, each stretch of digits parted by nothing
// but marks (no letter, such as the mask's X) joined into one, the stretches
// parted by a blank.
inline QString digitChains(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        if (c.isDigit())
            out += QChar(u'0' + c.digitValue());
        else if (c.isLetter() && !out.endsWith(u' '))
            out += u' ';
    }
    return out;
}

// The six figures of a mask on realistic remarks, each a share of its cases.
struct MaskRates {
    int cards = 0, slips = 0, lines = 0;
    int fiveShown = 0, otherFour = 0, ownFourHidden = 0, figureChanged = 0, lineMasked = 0, slipFiveShown = 0;
    double share(int n, int of) const { return of ? 100.0 * n / of : 0.0; }
};

// The masks shown in an output, with their four digits (as ASCII).
inline QStringList shownFours(const QString &output)
{
    static const QRegularExpression mask(QStringLiteral("XXXX-XXXX-XXXX-(\\d{4}|XXXX)"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    QStringList fours;
    for (const QRegularExpressionMatch &m : mask.globalMatch(output))
        fours << asciiDigits(m.captured(1));
    return fours;
}

// Runs the mask over n remarks with a card, n/4 with a card typed with a
// slip, and n/2 lines of figures, all drawn from the seed.
inline MaskRates measureCardMask(const std::function<QString(const QString &)> &mask, int n, unsigned seed = 20261215,
                                 const Typing &typing = {})
{
    std::mt19937 gen(seed);
    MaskRates m;
    for (int i = 0; i < n; ++i) {
        const Remark r = remarkWithCard(gen, false, typing);
        const QString out = mask(r.text());
        QString breaks;
        for (QChar c : r.typed)
            if (c == u'\n' || c == u'\r')
                breaks += c;
        const QString four = r.digits.right(4);
        const QString expected = r.before + QStringLiteral("XXXX-XXXX-XXXX-") + four + breaks + r.after;
        if (showsFive(expected, r.digits))
            continue; // a figure beside it repeats five of its digits: shown as written
        ++m.cards;
        m.fiveShown += showsFive(out, r.digits);
        const QStringList fours = shownFours(out);
        m.otherFour += std::any_of(fours.cbegin(), fours.cend(), [&](const QString &f) { return f != four && f != QLatin1String("XXXX"); });
        m.ownFourHidden += !digitChains(out).contains(four);
        m.figureChanged += !out.startsWith(r.before) || !out.endsWith(r.after);
    }
    for (int i = 0; i < n / 4; ++i) {
        const Remark r = remarkWithCard(gen, true, typing);
        const QString expected = r.before + QStringLiteral("XXXX-XXXX-XXXX-") + r.digits.right(4) + r.after;
        if (showsFive(expected, r.digits))
            continue;
        ++m.slips;
        m.slipFiveShown += showsFive(mask(r.text()), r.digits);
    }
    for (int i = 0; i < n / 2; ++i) {
        const QString line = figuresLine(gen);
        ++m.lines;
        m.lineMasked += mask(line) != line;
    }
    return m;
}

// Shapes in which a card is easy to misread, each drawn from the generator.

// A brand that issues numbers of that length, picked by how often it is met.
inline const Brand &brandIssuing(int length, std::mt19937 &gen)
{
    QList<const Brand *> issuers;
    QList<int> weights;
    for (const Brand &b : brands()) {
        if (b.lengths.contains(length)) {
            issuers << &b;
            weights << b.weight;
        }
    }
    return *issuers[pickWeighted(weights, gen)];
}


// A 19-digit card typed in fours with one mark, and another before its last
// three: "6246-7904-7590-1101 999".
inline Remark nineteenWithAnotherMarkBeforeItsLastThree(std::mt19937 &gen)
{
    Remark r;
    r.digits = issuedNumber(brandIssuing(19, gen), 19, gen);
    const QStringList marks = cardMarks();
    const QString mark = gen() % 2 ? blankOrDash(gen) : marks[gen() % marks.size()];
    QString last = gen() % 2 ? blankOrDash(gen) : marks[gen() % marks.size()];
    while (last == mark)
        last = marks[gen() % marks.size()];
    r.typed = grouped(r.digits, {4, 4, 4, 4, 3}, [&](qsizetype gap) { return gap == 3 ? last : mark; });
    r.before = wordBefore(gen);
    r.after = wordAfter(gen);
    return r;
}

// A 17- or 18-digit card typed in fours whose short last group runs into a
// word that is no measure word: "3550 9067 0881 8089 9已付訂金".
inline Remark shortLastGroupIntoAWord(std::mt19937 &gen)
{
    static const char *const words[] = {"已付訂金", "王先生", "謝謝", "刷卡", "已付", "訂金", "取餐", "OK", "到期"};
    const int length = gen() % 2 ? 17 : 18;
    Remark r;
    r.digits = issuedNumber(brandIssuing(length, gen), length, gen);
    const QStringList marks = cardMarks();
    const QString mark = marks[gen() % marks.size()];
    r.typed = grouped(r.digits, {4, 4, 4, 4, length - 16}, [&](qsizetype) { return mark; });
    r.before = wordBefore(gen);
    r.after = QString::fromUtf8(words[gen() % (sizeof words / sizeof *words)]);
    return r;
}


// Two cards side by side, each typed with blanks and dashes mixed, parted by
// what parts two cards: "2619-3607 7321 3514 2668-8113 5095 3195".
struct TwoCards {
    Remark first, second; // second.before is what stands between them
    QString text() const { return first.before + first.typed + second.before + second.typed + second.after; }
    QString shown() const
    {
        return first.before + QStringLiteral("XXXX-XXXX-XXXX-") + first.digits.right(4) + second.before
               + QStringLiteral("XXXX-XXXX-XXXX-") + second.digits.right(4) + second.after;
    }
};

inline TwoCards twoCardsSideBySide(std::mt19937 &gen)
{
    static const char *const between[] = {" ", "-", "  ", " / ", ", ", "、", "\n", " - "};
    TwoCards t;
    for (Remark *r : {&t.first, &t.second}) {
        r->digits = issuedNumber(brandIssuing(16, gen), 16, gen);
        r->typed = blanksAndDashes(r->digits, usualGrouping(16), gen);
    }
    t.first.before = gen() % 2 ? QStringLiteral("C/N:") : wordBefore(gen);
    t.second.before = QString::fromUtf8(between[gen() % (sizeof between / sizeof *between)]);
    t.second.after = wordAfter(gen);
    return t;
}

// A card typed in fours with a slip (so the check digit fails) where its
// length's usual grouping is another: an American Express typed 4-4-4-3, a
// 13-digit Visa 4-4-4-1, a 19-digit card 4-4-4-7, and the other lengths.
inline Remark slipTypedInFours(std::mt19937 &gen)
{
    static const int lengths[] = {13, 14, 15, 17, 18, 19};
    const int length = lengths[gen() % 6];
    Remark r;
    r.digits = issuedNumber(brandIssuing(length, gen), length, gen);
    for (;;) {
        QString d = r.digits;
        const int at = 4 + int(gen() % unsigned(length - 4));
        d[at] = QChar(u'0' + int(gen() % 10));
        if (!passesLuhn(d)) {
            r.digits = d;
            break;
        }
    }
    r.slip = true;
    const QStringList marks = cardMarks();
    const QString mark = marks[gen() % marks.size()];
    r.typed = grouped(r.digits, {4, 4, 4, length - 12}, [&](qsizetype) { return mark; });
    r.before = wordBefore(gen);
    r.after = wordAfter(gen);
    return r;
}

// Remarks of the shapes where one card is easily read as another: three
// cards in a row with each separator, a phone typed in fours before one or
// two cards, a card then a count glued to a word clerks write, an amount with
// a thousands comma or 元 after a card, a card typed over a line break with
// another mark before its last group, a tax ID or an 8-digit order number
// before a card; cards typed with a slip in the same shapes, and lines of
// those figures with no card.
struct Written {
    QString text, shown; // as typed, and as it should print (each card masked, every figure as typed)
    QStringList cards;   // each card's digits
    bool slip = false;
    void figure(const QString &t)
    {
        text += t;
        shown += t;
    }
    void card(const QString &digits, const QString &typed)
    {
        cards << digits;
        text += typed;
        shown += QStringLiteral("XXXX-XXXX-XXXX-") + digits.right(4);
        for (QChar c : typed)
            if (c == u'\n' || c == u'\r')
                shown += c;
    }
};

// Words clerks write right after a number.
inline QStringList wordsAfterACount()
{
    return {QStringLiteral("桌"), QStringLiteral("號"), QStringLiteral("號房"), QStringLiteral("座"), QStringLiteral("點"),
            QStringLiteral("點半"), QStringLiteral("折"), QStringLiteral("杯"), QStringLiteral("瓶"), QStringLiteral("支"),
            QStringLiteral("盒"), QStringLiteral("客"), QStringLiteral("組"), QStringLiteral("樓"), QStringLiteral("間"),
            QStringLiteral("包廂"), QStringLiteral("份"), QStringLiteral("位"), QStringLiteral("人"), QStringLiteral("期"),
            QStringLiteral("張"), QStringLiteral("個"), QStringLiteral("大"), QStringLiteral("小"), QStringLiteral("元"),
            QStringLiteral("分"), QStringLiteral("次"), QStringLiteral("碗"), QStringLiteral("盤"), QStringLiteral("道")};
}

// What parts two cards typed one after the other.
inline QStringList cardSeparators()
{
    return {QStringLiteral(" "),  QStringLiteral("、"), QStringLiteral("，"), QStringLiteral(", "), QStringLiteral(" / "),
            QStringLiteral("/"),  QStringLiteral("-"),  QStringLiteral("  "), QStringLiteral("\n"), QStringLiteral("\u3000"),
            QStringLiteral(";"),  QStringLiteral(" - "), QStringLiteral(","), QStringLiteral("\r\n")};
}

// A card of the brand and length as typed in its usual grouping with one
// mark (a blank mostly), its digits mistyped once where slip is set.
inline QString cardOfShape(std::mt19937 &gen, int length, bool slip, QString *digits)
{
    QString d = issuedNumber(brandIssuing(length, gen), length, gen);
    while (slip) {
        QString s = d;
        s[4 + int(gen() % unsigned(length - 4))] = QChar(u'0' + int(gen() % 10));
        if (!passesLuhn(s)) {
            d = s;
            break;
        }
    }
    *digits = d;
    static const QStringList marks = {QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" "), QStringLiteral("-"),
                                      QStringLiteral("-"), QStringLiteral("  "), QStringLiteral("\u3000"), QStringLiteral(".")};
    const QString mark = marks[gen() % marks.size()];
    return grouped(d, usualGrouping(length), [&](qsizetype) { return mark; });
}

// A card's length as the brands a store takes issue them, each as often as it is met.
inline int shapeLength(std::mt19937 &gen)
{
    QList<int> weights;
    for (const Brand &b : brands())
        weights << b.weight;
    const Brand &b = brands()[pickWeighted(weights, gen)];
    return b.lengths[pickWeighted(b.weights, gen)];
}

inline QString phoneInFours(std::mt19937 &gen)
{
    const QString area = QStringLiteral("0") + QChar(u'2' + int(gen() % 7));
    switch (gen() % 4) {
    case 0: return area + u' ' + QChar(u'2' + int(gen() % 8)) + randomDigits(3, gen) + u' ' + randomDigits(4, gen);
    case 1: return QStringLiteral("(") + area + QStringLiteral(") ") + QChar(u'2' + int(gen() % 8)) + randomDigits(3, gen) + u' ' + randomDigits(4, gen);
    case 2: return QStringLiteral("09") + randomDigits(2, gen) + u' ' + randomDigits(4, gen) + u' ' + randomDigits(2, gen);
    default: return area + u'-' + QChar(u'2' + int(gen() % 8)) + randomDigits(3, gen) + u'-' + randomDigits(4, gen);
    }
}

// A count glued to a word, or an amount with a thousands comma or 元.
inline QString countOrAmount(std::mt19937 &gen)
{
    const QStringList words = wordsAfterACount();
    switch (gen() % 6) {
    case 0:
    case 1:
    case 2: return QString::number(1 + gen() % (gen() % 3 ? 9 : 99)) + words[gen() % words.size()];
    case 3: return QString::number(1 + gen() % 99) + u',' + randomDigits(3, gen) + QStringLiteral("元");
    case 4: return QString::number(1 + gen() % 9) + u',' + randomDigits(3, gen);
    default: return QString::number(10 + gen() % 990) + QStringLiteral("元");
    }
}

inline Written hardShape(std::mt19937 &gen, bool slip)
{
    const QStringList seps = cardSeparators();
    Written w;
    w.slip = slip;
    w.figure(wordBefore(gen));
    QString digits;
    switch (gen() % 6) {
    case 0: { // three cards in a row, one separator
        const QString sep = seps[gen() % seps.size()];
        for (int i = 0; i < 3; ++i) {
            if (i)
                w.figure(sep);
            const QString typed = cardOfShape(gen, gen() % 4 ? 16 : shapeLength(gen), slip && i == 1, &digits);
            w.card(digits, typed);
        }
        break;
    }
    case 1: { // a phone typed in fours before one or two cards
        const QString sep = seps[gen() % seps.size()];
        w.figure(phoneInFours(gen) + sep);
        const QString typed = cardOfShape(gen, shapeLength(gen), slip, &digits);
        w.card(digits, typed);
        if (gen() % 2) {
            w.figure(sep);
            const QString typed = cardOfShape(gen, 16, false, &digits);
            w.card(digits, typed);
        }
        break;
    }
    case 2: { // a card, then a count glued to a word or an amount
        const QString typed = cardOfShape(gen, shapeLength(gen), slip, &digits);
        w.card(digits, typed);
        static const QStringList between = {QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" "), QStringLiteral("  "),
                                            QStringLiteral("，"), QStringLiteral(", "), QStringLiteral("\u3000"), QStringLiteral("-")};
        w.figure(between[gen() % between.size()] + countOrAmount(gen));
        break;
    }
    case 3: { // over a line break, another mark before its last group
        int length = shapeLength(gen);
        while (length < 16)
            length = shapeLength(gen);
        digits = issuedNumber(brandIssuing(length, gen), length, gen);
        if (slip)
            digits[5] = QChar(u'0' + (digits[5].digitValue() + 1) % 10);
        const QList<int> groups = length == 16 ? QList<int> {4, 4, 4, 4} : QList<int> {4, 4, 4, 4, length - 16};
        const QStringList marks = cardMarks();
        const QString mark = marks[gen() % marks.size()];
        QString last = marks[gen() % marks.size()];
        while (last == mark)
            last = marks[gen() % marks.size()];
        const qsizetype breakAt = gen() % (groups.size() - 2);
        w.card(digits, grouped(digits, groups, [&](qsizetype gap) {
                   return gap == breakAt ? QStringLiteral("\n") : gap == groups.size() - 2 ? last : mark;
               }));
        break;
    }
    case 4: { // a tax ID or an 8-digit order number before a card
        static const QStringList heads = {QStringLiteral("統編 "), QStringLiteral("統編:"), QStringLiteral("訂單 "), QString()};
        w.figure(heads[gen() % heads.size()] + randomDigits(8, gen) + seps[gen() % 3]);
        const QString typed = cardOfShape(gen, shapeLength(gen), slip, &digits);
        w.card(digits, typed);
        break;
    }
    default: { // a card between two figures
        w.figure(clerkFigure(gen) + seps[gen() % seps.size()]);
        const QString typed = cardOfShape(gen, shapeLength(gen), slip, &digits);
        w.card(digits, typed);
        w.figure(seps[gen() % seps.size()] + countOrAmount(gen));
        break;
    }
    }
    w.figure(wordAfter(gen));
    return w;
}

// A line of the figures of those shapes and no card.
inline QString hardFiguresLine(std::mt19937 &gen)
{
    const QStringList seps = cardSeparators();
    QString line;
    const int n = 2 + int(gen() % 3);
    for (int i = 0; i < n; ++i) {
        if (i)
            line += seps[gen() % seps.size()];
        switch (gen() % 4) {
        case 0: line += phoneInFours(gen); break;
        case 1: line += countOrAmount(gen); break;
        case 2: line += (gen() % 2 ? QStringLiteral("統編 ") : QString()) + randomDigits(8, gen); break;
        default: line += clerkFigure(gen); break;
        }
    }
    return line + wordAfter(gen);
}

// The masks in a text each as one mark, so that what stands around them compares.
inline QString masksAsOne(const QString &text)
{
    static const QRegularExpression mask(QStringLiteral("XXXX-XXXX-XXXX-(\\d{4}|XXXX)"), QRegularExpression::UseUnicodePropertiesOption);
    return QString(text).replace(mask, QStringLiteral("#"));
}

// The six figures of a mask on remarks of those shapes (n with cards, n/4 with
// a card typed with a slip, n/2 lines of figures).
inline MaskRates measureCardMaskOnHardShapes(const std::function<QString(const QString &)> &mask, int n, unsigned seed = 20261215)
{
    std::mt19937 gen(seed);
    MaskRates m;
    const auto showsAny = [](const QString &out, const QStringList &cards) {
        return std::any_of(cards.cbegin(), cards.cend(), [&](const QString &c) { return showsFive(out, c); });
    };
    for (int i = 0; i < n; ++i) {
        const Written w = hardShape(gen, false);
        if (showsAny(w.shown, w.cards))
            continue; // a figure beside a card repeats five of its digits
        const QString out = mask(w.text);
        ++m.cards;
        m.fiveShown += showsAny(out, w.cards);
        QStringList own;
        for (const QString &c : w.cards)
            own << c.right(4);
        const QStringList fours = shownFours(out);
        m.otherFour += std::any_of(fours.cbegin(), fours.cend(), [&](const QString &f) { return !own.contains(f) && f != QLatin1String("XXXX"); });
        const QString chains = digitChains(out);
        m.ownFourHidden += std::any_of(own.cbegin(), own.cend(), [&](const QString &f) { return !chains.contains(f); });
        m.figureChanged += masksAsOne(out) != masksAsOne(w.shown);
    }
    for (int i = 0; i < n / 4; ++i) {
        const Written w = hardShape(gen, true);
        if (showsAny(w.shown, w.cards))
            continue;
        ++m.slips;
        m.slipFiveShown += showsAny(mask(w.text), w.cards);
    }
    for (int i = 0; i < n / 2; ++i) {
        const QString line = hardFiguresLine(gen);
        ++m.lines;
        m.lineMasked += mask(line) != line;
    }
    return m;
}

// The marks of a chain of random digit groups.
inline QStringList chainMarks()
{
    return {QStringLiteral(" "), QStringLiteral("-"), QStringLiteral("  "), QStringLiteral("\u3000"), QStringLiteral(","),
            QStringLiteral("\uFF0C"), QStringLiteral("\u3001"), QStringLiteral("/"), QStringLiteral("\n")};
}

// A card of the brand in that length, in its usual grouping, placed among
// random digit groups of 1-8 digits: one mark throughout, or each gap its
// own (the card's gaps too, where cardMixed).
inline Written cardAmongRandomGroups(std::mt19937 &gen, const Brand &b, int length, bool mixed, bool cardMixed)
{
    const QStringList marks = chainMarks();
    const QString one = marks[gen() % marks.size()];
    const auto mark = [&] { return mixed ? marks[gen() % marks.size()] : one; };
    Written w;
    const int before = int(gen() % 4), after = int(gen() % 4);
    for (int i = 0; i < before; ++i)
        w.figure(randomDigits(1 + int(gen() % 8), gen) + mark());
    const QString digits = issuedNumber(b, length, gen);
    const QString cardMark = mark();
    w.card(digits, grouped(digits, usualGrouping(length), [&](qsizetype) { return cardMixed ? mark() : cardMark; }));
    for (int i = 0; i < after; ++i)
        w.figure(mark() + randomDigits(1 + int(gen() % 8), gen));
    return w;
}

} // namespace qvtest::realistic
