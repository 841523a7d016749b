#include "CardNumbers.h"

#include <QStringView>

#include <algorithm>
#include <compare>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace qv {

bool IsLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'\n' || u == u'\r' || u == 0x0B || u == 0x0C || u == 0x85 || u == 0x2028 || u == 0x2029;
}

namespace {

// The character at i as a code point; either half of a surrogate pair gives the pair's.
char32_t codePointAt(const QString &text, qsizetype i)
{
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(c, text[i + 1]);
    if (c.isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate())
        return QChar::surrogateToUcs4(text[i - 1], c);
    return c.unicode();
}

// A sign parts a card from a figure beside it (a phone's "+886", a time's
// ":", an amount's "$"), never one group of a card from the next.
bool isSign(char32_t c)
{
    switch (c) {
    case u'+': case u':': case u'(': case u')': case u'#': case u'$':
    case 0xFF0B: case 0xFF1A: case 0xFF08: case 0xFF09: case 0xFF03: case 0xFF04:
        return true;
    default:
        return false;
    }
}

// What may stand between the groups of a card number, in a run of any length
// and mix: anything that is no letter, digit or sign (blanks, dashes, dots,
// slashes, commas, line breaks, characters that show nothing), as people type them.
bool isGroupMark(const QString &text, qsizetype i)
{
    const char32_t c = codePointAt(text, i);
    return !QChar::isLetter(c) && !QChar::isDigit(c) && !isSign(c);
}


// A run of digits, its neighbours not digits.
struct DigitRun {
    qsizetype start, end;
    bool afterLetter; // glued to a Latin letter on its left, as an invoice number's track is
    int size() const { return int(end - start); }
};

// Whether the digits pass the card check digit (Luhn).
bool passesCheckDigit(std::string_view digits)
{
    int sum = 0;
    for (size_t k = 0; k < digits.size(); ++k) {
        int d = digits[digits.size() - 1 - k] - '0';
        if (k % 2 == 1 && (d *= 2) > 9)
            d -= 9;
        sum += d;
    }
    return sum % 10 == 0;
}

// Whether a brand a store takes issues card numbers of this length that begin
// so (the card-type tables of payment libraries): Visa 4 in 13, 16 and 19
// digits; Mastercard 51-55 and 2221-2720 in 16; American Express 34 and 37 in
// 15; JCB 3528-3589 in 16-19; UnionPay 62 and 8100-8171 in 14-19; Diners
// 300-305, 36, 38 and 39 in 14-19; Discover 6011, 644-649 and 65 in 16-19.
bool isIssued(std::string_view digits)
{
    const int n = int(digits.size());
    const auto lead = [&](int k) {
        int v = 0;
        for (int i = 0; i < k; ++i)
            v = v * 10 + (digits[i] - '0');
        return v;
    };
    const int two = lead(2), three = lead(3), four = lead(4);
    if (two / 10 == 4)
        return n == 13 || n == 16 || n == 19;
    if ((two >= 51 && two <= 55) || (four >= 2221 && four <= 2720))
        return n == 16;
    if (two == 34 || two == 37)
        return n == 15;
    if (four >= 3528 && four <= 3589)
        return n >= 16 && n <= 19;
    if (two == 62 || (four >= 8100 && four <= 8171))
        return n >= 14 && n <= 19;
    if ((three >= 300 && three <= 305) || two == 36 || two == 38 || two == 39)
        return n >= 14 && n <= 19;
    if (four == 6011 || (three >= 644 && three <= 649) || two == 65)
        return n >= 16 && n <= 19;
    return false;
}

// The digit runs of a chain, each parted from the next by a run of group marks.
struct Chain {
    const QString &text;
    QList<DigitRun> runs;
    // For each run that a figure's own marks bind (a time's hour, a date's
    // parts, a count before its measure word), the first run of that figure; else -1.
    std::vector<qsizetype> figure;

    // The digits of the runs as ASCII, and where each run's begin in it (one more for the end).
    std::string ascii;
    std::vector<size_t> asciiAt;
    void readDigits()
    {
        for (const DigitRun &r : std::as_const(runs)) {
            asciiAt.push_back(ascii.size());
            for (qsizetype i = r.start; i < r.end; ++i) {
                const char16_t u = text[i].unicode();
                ascii += u >= u'0' && u <= u'9' ? char(u) : char('0' + text[i].digitValue());
            }
        }
        asciiAt.push_back(ascii.size());
    }
    // The digits of the n runs from run `at` on.
    std::string_view digitsOf(qsizetype at, int n) const
    {
        return std::string_view(ascii).substr(asciiAt[at], asciiAt[at + n] - asciiAt[at]);
    }
    QString digits(qsizetype at, int n) const
    {
        QString d;
        for (qsizetype k = at; k < at + n; ++k)
            d += text.mid(runs[k].start, runs[k].size());
        return d;
    }
    QStringView markBefore(qsizetype k) const
    {
        return QStringView(text).sliced(runs[k - 1].end, runs[k].start - runs[k - 1].end);
    }
    // Whether the n runs from run `at` on are parted by one and the same mark;
    // with lineBreaksAside, a line break between two groups matches any mark.
    bool sameMarks(qsizetype at, int n, bool lineBreaksAside = false) const
    {
        QStringView first;
        for (qsizetype k = at + 1; k < at + n; ++k) {
            const QStringView mark = markBefore(k);
            if (lineBreaksAside && std::any_of(mark.begin(), mark.end(), IsLineBreak))
                continue;
            if (first.isNull())
                first = mark;
            else if (mark != first)
                return false;
        }
        return true;
    }
    // How many of the gaps between the n runs from run `at` on hold a line break.
    int lineBreaks(qsizetype at, int n) const
    {
        int breaks = 0;
        for (qsizetype k = at + 1; k < at + n; ++k)
            breaks += std::ranges::any_of(markBefore(k), IsLineBreak) ? 1 : 0;
        return breaks;
    }
    // The run's digits as a number.
    int value(qsizetype k) const
    {
        int v = 0;
        for (qsizetype i = runs[k].start; i < runs[k].end; ++i)
            v = v * 10 + text[i].digitValue();
        return v;
    }
    // A year written before a month and a day, of the Republic or not
    // ("115/4/11", "2026-03-21"): a date beside a card, not a card's last group.
    bool isDateYear(qsizetype k) const
    {
        if (k + 2 >= runs.size() || runs[k + 1].size() > 2 || runs[k + 2].size() > 2)
            return false;
        const int year = value(k), month = value(k + 1), day = value(k + 2);
        const QStringView mark = markBefore(k + 1);
        return ((runs[k].size() == 3 && year >= 100 && year <= 139) || (runs[k].size() == 4 && year >= 2000 && year <= 2099))
               && month >= 1 && month <= 12 && day >= 1 && day <= 31 && mark.size() == 1 && QStringView(u"/-.\uFF0F").contains(mark[0]) && markBefore(k + 2) == mark;
    }
    // The short last group of a 17- to 19-digit card typed in fours, where
    // the number passes the check digit through it and its first sixteen do
    // not ("…/0353/128" before "/01/30", "…1287,4" before "/08"): the card's
    // own, no date's year or month.
    bool isCardsTail(qsizetype k) const
    {
        if (k < 4 || runs[k].size() > 3)
            return false;
        for (qsizetype i = k - 4; i < k; ++i)
            if (runs[i].size() != 4)
                return false;
        const std::string_view d = digitsOf(k - 4, 5);
        return isIssued(d) && passesCheckDigit(d) && !passesCheckDigit(d.substr(0, 16));
    }
    // A month before a slash and a day ("09/27", "4/11"). A day that runs on
    // into three digits or more without a blank ("5/06-7195-4223", "8/2,450")
    // or is a count ("9/7位") is none.
    bool isMonthDay(qsizetype k) const
    {
        if (k + 1 >= runs.size() || runs[k].size() > 2 || runs[k + 1].size() > 2)
            return false;
        const QStringView mark = markBefore(k + 1);
        // the day of a date, or the year of an expiry typed MM/YY ("06/32")
        const int month = value(k), day = value(k + 1);
        const bool expiry = runs[k].size() == 2 && runs[k + 1].size() == 2;
        if (month < 1 || month > 12 || ((day < 1 || day > 31) && !expiry) || mark.size() != 1 || (mark[0] != u'/' && mark[0] != u'\uFF0F'))
            return false;
        if (k + 2 == runs.size())
            return !endsInTimeOrCount();
        const QStringView after = markBefore(k + 2);
        return after != mark && (runs[k + 2].size() <= 2 || std::any_of(after.begin(), after.end(), [](QChar ch) { return ch.isSpace(); }));
    }
    // The chain's last run as an hour before a colon and two digits of minutes
    // ("18:30", "5:15"), or a count before its measure word, with or without a
    // blank ("4位", "26 人", "6期"), an amount before 元, or a date's part
    // before 年, 月 or 日 ("12月24日").
    bool endsInTimeOrCount() const
    {
        const DigitRun &r = runs.last();
        qsizetype i = r.end;
        if (r.size() <= 2 && value(runs.size() - 1) <= 23 && i < text.size() && (text[i] == u':' || text[i] == u'\uFF1A')) {
            qsizetype e = i + 1;
            while (e < text.size() && text[e].isDigit())
                ++e;
            return e - i - 1 == 2 && text[i + 1].digitValue() <= 5;
        }
        if (r.size() > 3)
            return false;
        while (i < text.size() && (text[i] == u' ' || text[i] == u'\u3000' || text[i] == u'\u00A0'))
            ++i;
        if (i < text.size() && text[i] == u'元') {
            // an amount, but for a group typed on as the groups before it, or
            // one that ends a card (isCardsTail)
            const qsizetype k = runs.size() - 1;
            return (k < 2 || markBefore(k) != markBefore(k - 1)) && !isCardsTail(k);
        }
        return i < text.size() && QStringView(u"位人期張份個大小年月日").contains(text[i]);
    }
    void bindFigures()
    {
        figure.assign(runs.size(), -1);
        const auto bind = [&](qsizetype from, qsizetype n) {
            for (qsizetype k = from; k < from + n; ++k)
                if (figure[k] < 0)
                    figure[k] = from;
        };
        for (qsizetype k = 0; k < runs.size(); ++k) {
            if (figure[k] >= 0)
                continue;
            if (isDateYear(k) && !isCardsTail(k))
                bind(k, 3);
            else if (isMonthDay(k) && !isCardsTail(k))
                bind(k, 2);
        }
        if (figure.back() < 0 && endsInTimeOrCount())
            figure.back() = runs.size() - 1;
    }
    // Whether run k starts a figure.
    bool startsFigure(qsizetype k) const { return k < runs.size() && figure[k] == k; }
};

// One way to read runs of a chain as a card.
struct Reading {
    qsizetype at;
    int runs;
    bool passes;    // the check digit
    bool usual;     // its length's usual grouping (4-4-4-4, 4-6-5 ...) or unbroken
    bool sameMarks; // one and the same mark between all its groups
    bool aligned;   // the same, a line break aside
    bool oneLine;   // typed over one line break at most
    bool boundTail; // its last group is one a figure's marks bind (an hour, a month, a count, a date's year)
    qsizetype under = -1;    // a shorter reading of the same card that is read first (readShorterFirst)
    bool tailByMarks = false; // its last group typed after another mark than the shorter's
    qsizetype last() const { return at + runs - 1; }
    // How sure: a number that passes the check digit in its usual grouping
    // with one kind of mark, one line break aside (3), one that passes in
    // another grouping or with mixed marks (2), one in its usual grouping
    // that fails it, typed with a slip (1).
    int evidence() const { return passes ? (usual && aligned && oneLine ? 3 : 2) : 1; }
    // The same, where a line break counts as another mark.
    int evidenceByMarks() const { return passes ? (usual && sameMarks ? 3 : 2) : 1; }
    // Which of two overlapping readings is the card: the surer one, then the
    // one in its usual grouping, with one kind of mark, whose last group is
    // bound to nothing after it, and the longer (a 19-digit card over its first sixteen).
    std::tuple<int, bool, bool, bool, int> rank() const { return {evidence(), usual, sameMarks, !boundTail, runs}; }
    // Whether this reading is surer than the other, so that the other is dropped.
    bool surerThan(const Reading &o) const { return std::pair(evidence(), !boundTail) > std::pair(o.evidence(), !o.boundTail); }
};

// The grouping issuers print a card of that length in; unbroken for the others.
bool isUsualGrouping(const Chain &c, qsizetype at, int m, int length)
{
    if (m == 1)
        return true;
    const auto is = [&](std::initializer_list<int> sizes) {
        if (qsizetype(sizes.size()) != m)
            return false;
        qsizetype k = at;
        for (const int n : sizes)
            if (c.runs[k++].size() != n)
                return false;
        return true;
    };
    switch (length) {
    case 14: return is({4, 6, 4});
    case 15: return is({4, 6, 5});
    case 16: return is({4, 4, 4, 4});
    case 19: return is({4, 4, 4, 4, 3});
    // 17 and 18 digits have no printed grouping; typed in fours, the short
    // group that ends the figures (or stands before a time, a count or a
    // date) is the card's own end
    case 17: return is({4, 4, 4, 4, 1}) && (at + m == c.runs.size() || c.startsFigure(at + m));
    case 18: return is({4, 4, 4, 4, 2}) && (at + m == c.runs.size() || c.startsFigure(at + m));
    default: return false;
    }
}

// Groups of four and a last one of any size, three fours at least (4-4-4-1,
// 4-4-4-3, 4-4-4-7, 4-4-4-4-2).
bool isInFours(const Chain &c, qsizetype at, int m)
{
    if (m < 4)
        return false;
    for (qsizetype k = at; k < at + m - 1; ++k)
        if (c.runs[k].size() != 4)
            return false;
    return true;
}

// Another grouping a card is typed in: groups of three digits or more (4-4-8,
// 6-10, 5-5-5), or in fours.
bool isTypedGrouping(const Chain &c, qsizetype at, int m)
{
    bool threes = true;
    for (qsizetype k = at; k < at + m; ++k)
        threes = threes && c.runs[k].size() >= 3;
    return threes || isInFours(c, at, m);
}

// The readings of a chain as cards: the numbers an issuer could have issued
// (where `from` is given, only those that begin at a run it marks).
QList<Reading> cardReadings(const Chain &c, const std::vector<bool> &from = {})
{
    QList<Reading> out;
    const QList<DigitRun> &runs = c.runs;
    for (qsizetype at = 0; at < runs.size(); ++at) {
        if (!from.empty() && !from[at])
            continue;
        int length = 0;
        for (int m = 1; at + m <= runs.size(); ++m) {
            if ((length += runs[at + m - 1].size()) > 19)
                break;
            // A figure's runs are the figure's own; one may only end a reading
            // with the group its marks bind (a month, an hour, a year, a count).
            const qsizetype last = at + m - 1;
            if ((c.figure[last] >= 0 && !c.startsFigure(last)) || (m > 1 && c.figure[last - 1] >= 0))
                break;
            if (length < 13)
                continue;
            const std::string_view digits = c.digitsOf(at, m);
            if (!isIssued(digits))
                continue;
            const bool usual = isUsualGrouping(c, at, m, length);
            // An invoice number's eight digits behind its track letters start no card of another grouping.
            if (!usual && (runs[at].afterLetter || !isTypedGrouping(c, at, m)))
                continue;
            const bool passes = passesCheckDigit(digits);
            // two groups have one mark between them whatever they are: no sign of a card's hand
            const bool sameMarks = m != 2 && c.sameMarks(at, m);
            // typed in fours with one mark, a number that fails the check digit is a card typed with a slip
            if (!passes && !usual && !(sameMarks && isInFours(c, at, m)))
                continue;
            out.append({at, m, passes, usual, sameMarks, c.sameMarks(at, m, true), c.lineBreaks(at, m) <= 1, c.startsFigure(last)});
        }
    }
    // Where a card reads whole without the group a figure's marks bind, that
    // group is no part of any card ("3548 3909 9603 0829 18:30"); where none
    // does, it may still end one (a 13-digit card typed 4-4-4-1 before "/5").
    std::vector<bool> cardEndsAt(runs.size(), false);
    for (const Reading &r : std::as_const(out))
        cardEndsAt[r.last()] = true;
    out.removeIf([&](const Reading &r) { return r.boundTail && r.last() > 0 && cardEndsAt[r.last() - 1]; });
    return out;
}

// Whether a reading that lost to a surer card might still be the card
// itself, typed as people type cards: three groups or more parted by one mark
// (a line break aside), or two long groups (8-8, 6-13); its last group no count
// or year.
bool mightBeTheCard(const Chain &c, const Reading &r)
{
    if (r.boundTail)
        return false;
    if (r.runs == 2)
        return c.runs[r.at].size() >= 6 && c.runs[r.at + 1].size() >= 6;
    return r.aligned;
}

// How a reading's groups are parted: one kind of mark (2), one kind with one
// line break (1), mixed (0).
int marksLevel(const Reading &r)
{
    return r.sameMarks ? 2 : r.aligned && r.oneLine ? 1 : 0;
}

// Whether the card, passing the check digit in its length's usual grouping
// typed with one kind of mark, is surer than the other reading by how it is
// grouped (the other in fours or another grouping).
bool groupedSurer(const Reading &card, const Reading &other)
{
    return card.passes && card.usual && card.sameMarks && !other.usual;
}

// Whether the last group of the reading stands apart from what follows it
// (a blank, a line's end, another mark, the text's end) rather than running
// straight into a word ("6桌", "26元") or heading an amount with a thousands
// comma ("59,770").
bool lastStandsApart(const Chain &c, const Reading &r)
{
    const qsizetype e = c.runs[r.last()].end;
    if (e == c.text.size())
        return true;
    if (QChar::isLetter(codePointAt(c.text, e)))
        return false;
    const qsizetype next = r.last() + 1;
    return !(c.text[e] == u',' && c.runs[r.last()].size() <= 2 && next < c.runs.size() && c.runs[next].start == e + 1
             && c.runs[next].size() == 3);
}

// Readings of one card from its first group that differ in how far they run
// (16 and 17-19 digits, 13 and 16): the longer is the card only where it is
// typed with one kind of mark, a line break aside, and its last group stands
// apart. A group that runs into a word or heads an amount is the figure's
// (unless the shorter fails the check digit and the longer passes it), and
// one typed after another mark is no reason to take the longer over a shorter
// that passes: the shorter is read first, and what the longer reaches past it
// is hidden where the longer passes too. Sets each such longer reading's `under`.
void readShorterFirst(const Chain &c, QList<Reading> &readings)
{
    // (the readings come by their first run, and of one first run the shorter first)
    for (qsizetype i = 1; i < readings.size(); ++i) {
        Reading &l = readings[i];
        const Reading &shorter = readings[i - 1];
        if (shorter.at != l.at)
            continue;
        // one short group past it ("…1387 6桌", "…6904 59,770", "…7518-408")
        int length = 0;
        for (qsizetype k = shorter.at; k <= shorter.last(); ++k)
            length += c.runs[k].size();
        if (l.runs != shorter.runs + 1 || c.runs[l.last()].size() > 3 || (length != 16 && length != 13))
            continue;
        const bool oneKind = l.aligned && l.oneLine;
        l.tailByMarks = shorter.passes && !oneKind && marksLevel(shorter) > marksLevel(l);
        // (a longer one that passes where the shorter fails is the card typed whole)
        const bool intoAFigure = !lastStandsApart(c, l) && (shorter.passes || !l.passes);
        if (l.tailByMarks || intoAFigure)
            l.under = i - 1;
    }
}

// A reading of three groups or more in a grouping of its own (neither its
// length's usual one nor fours) that starts before a card typed in its usual
// grouping with marks no worse, and runs into it, is no card: what it reaches
// into is a figure before the card ("統編 55428149 5260 4138 4528 0840").
void dropOddReadingsIntoACard(const Chain &c, QList<Reading> &readings)
{
    // the best marks of a reading in its usual grouping from each run on (-1: none)
    std::vector<int> usualFrom(c.runs.size(), -1);
    for (const Reading &r : std::as_const(readings))
        if (r.usual)
            usualFrom[r.at] = std::max(usualFrom[r.at], marksLevel(r));
    readings.removeIf([&](const Reading &r) {
        if (r.runs < 3 || r.usual || isInFours(c, r.at, r.runs))
            return false;
        for (qsizetype k = r.at + 1; k <= r.last(); ++k)
            if (usualFrom[k] >= marksLevel(r))
                return true;
        return false;
    });
}

// Two cards side by side, each passing the check digit in its usual
// grouping, are read before a number that straddles them: that both pass by
// chance is far less likely than that it does ("2619-3607 7321 3514 2668-8113
// 5095 3195"). For each reading, the pairs (by index) that straddle it.
std::vector<std::vector<std::pair<qsizetype, qsizetype>>> straddlingPairs(const QList<Reading> &readings, qsizetype runs)
{
    std::vector<std::vector<qsizetype>> endingAt(runs), startingAt(runs);
    for (qsizetype i = 0; i < readings.size(); ++i) {
        if (readings[i].passes && readings[i].usual) {
            endingAt[readings[i].last()].push_back(i);
            startingAt[readings[i].at].push_back(i);
        }
    }
    std::vector<std::vector<std::pair<qsizetype, qsizetype>>> pairs(readings.size());
    for (qsizetype i = 0; i < readings.size(); ++i) {
        const Reading &t = readings[i];
        for (qsizetype k = t.at; k < t.last(); ++k)
            for (const qsizetype a : endingAt[k])
                for (const qsizetype b : startingAt[k + 1])
                    if (readings[a].at <= t.at && readings[b].last() >= t.last())
                        pairs[i].emplace_back(a, b);
    }
    return pairs;
}

// Which runs the cards taken own, and which other runs are hidden beside them.
struct Choice {
    std::vector<const Reading *> owner;
    std::vector<bool> hidden;
    std::vector<bool> fourHidden; // by the card's last run
    std::vector<qsizetype> tailTo; // by the card's last run: the last run of a longer reading hidden with it, else -1
    bool taken(const Reading &r) const { return owner[r.at] == &r; }
};

// Takes the readings in order: each whose runs are still free is a card; of
// the others, one that passes the check digit and is as sure as the card that
// took its runs, or might be the card itself (mightBeTheCard), is hidden
// beside it, each of its digits an X. A reading left out is passed over.
Choice choose(const Chain &chain, const std::vector<const Reading *> &order, const std::vector<bool> &leftOut,
              const QList<Reading> &readings)
{
    const qsizetype n = chain.runs.size();
    Choice ch{std::vector<const Reading *>(n, nullptr), std::vector<bool>(n, false), std::vector<bool>(n, false),
              std::vector<qsizetype>(n, -1)};
    std::vector<const Reading *> &owner = ch.owner;
    for (const Reading *pr : order) {
        const Reading &r = *pr;
        if (leftOut[pr - readings.constData()])
            continue;
        // A longer reading of a card taken shorter: what it reaches past the
        // card is hidden where it passes, and the card keeps its four.
        if (r.under >= 0 && ch.taken(readings[r.under])) {
            const Reading &shorter = readings[r.under];
            if (r.passes && (r.usual || !shorter.surerThan(r) || mightBeTheCard(chain, r)) && !owner[r.last()])
                ch.tailTo[shorter.last()] = r.last();
            continue;
        }
        bool free = true, dropped = false, byLineBroken = false, byMarks = false;
        for (qsizetype k = r.at; k <= r.last(); ++k) {
            if (const Reading *o = owner[k]) {
                free = false;
                const bool d = o->surerThan(r);
                dropped = dropped || d;
                byLineBroken = byLineBroken || (d && !o->sameMarks);
                byMarks = byMarks || o->evidenceByMarks() > r.evidenceByMarks();
            }
        }
        if (free) {
            for (qsizetype k = r.at; k <= r.last(); ++k)
                owner[k] = &r;
            continue;
        }
        // A card typed with one mark and another before its last group
        // reads as well as the card taken and a figure after it: the last
        // four of one typed with blanks and a dash ("2509 2423 8379
        // 2827-8357"). That group is hidden, the four of the card taken shown.
        const Reading *before = r.runs > 2 ? owner[r.last() - 1] : nullptr;
        const QStringView firstMark = r.runs > 2 ? chain.markBefore(r.at + 1) : QStringView();
        const QStringView lastMark = r.runs > 2 ? chain.markBefore(r.last()) : QStringView();
        const auto blankOrDash = [](QStringView mark) { return mark == u" " || mark == u"-"; };
        const bool blankThenDash = r.runs == 4 && blankOrDash(firstMark) && blankOrDash(lastMark) && firstMark != lastMark;
        const bool tailInDoubt = dropped && r.usual && r.passes && before && before->last() == r.last() - 1 && before->at <= r.at
                                 && !owner[r.last()] && chain.sameMarks(r.at, r.runs - 1) && (r.runs == 5 || blankThenDash)
                                 && std::ranges::none_of(lastMark, IsLineBreak);
        // A card in its usual grouping that goes on for two groups or more
        // past a card taken only for a line break might be the card itself.
        const bool pastALine = byLineBroken && r.usual && std::count(owner.begin() + r.at, owner.begin() + r.last() + 1, nullptr) >= 2;
        if (!r.passes || (dropped && !tailInDoubt && !pastALine && !mightBeTheCard(chain, r)))
            continue;
        for (qsizetype k = r.at; k <= r.last(); ++k) {
            ch.hidden[k] = true;
            // A card taken that ends inside this reading shows no four: they
            // might be this one's middle. But after a card surer by its
            // marks, a line where this reading goes on starts another figure.
            // Nor where this one runs from inside a card surer by its grouping
            // into a figure after it ("4902 4857 1952 1704 6桌"): that four
            // shows, the figure's digits this one reaches are hidden.
            const Reading *o = owner[k];
            if (o && o->last() == k && k < r.last() && !tailInDoubt && !(o->at < r.at && groupedSurer(*o, r))) {
                const QStringView mark = chain.markBefore(k + 1);
                if (!(dropped || byMarks) || r.sameMarks || std::ranges::none_of(mark, IsLineBreak))
                    ch.fourHidden[k] = true;
            }
        }
    }
    return ch;
}

// The chain's readings as cards. A figure's bound groups that leave a card
// no reading at all are no figure: the card is read through them
// ("0912-345-678-4282-5511-2045-4-02": 2045-4-02 is no date).
QList<Reading> readingsThroughFigures(Chain &chain)
{
    QList<Reading> readings = cardReadings(chain);
    // (a figure of one group, an hour or a count, may end a reading already)
    bool blocks = false;
    for (qsizetype k = 0; k < qsizetype(chain.figure.size()) && !blocks; ++k)
        blocks = chain.figure[k] >= 0 && chain.figure[k] != k;
    if (!blocks)
        return readings;
    std::vector<int> read(chain.runs.size() + 1, 0); // how many readings cover each run, by its changes
    for (const Reading &o : std::as_const(readings)) {
        ++read[o.at];
        --read[o.last() + 1];
    }
    for (qsizetype k = 1; k < qsizetype(read.size()); ++k)
        read[k] += read[k - 1];
    // Such a card holds a group of a figure that no reading covers: it starts
    // at most 18 groups before it.
    std::vector<bool> from(chain.runs.size(), false);
    bool any = false;
    for (qsizetype k = 0; k < chain.runs.size(); ++k) {
        if (chain.figure[k] >= 0 && read[k] == 0) {
            for (qsizetype at = std::max<qsizetype>(0, k - 18); at <= k; ++at)
                from[at] = true;
            any = true;
        }
    }
    if (!any)
        return readings;
    Chain unbound = chain;
    unbound.figure.assign(chain.runs.size(), -1);
    bool unbind = false;
    for (const Reading &r : cardReadings(unbound, from)) {
        // a card typed with the figure's own marks throughout
        if (!r.passes || !r.sameMarks)
            continue;
        if (std::any_of(read.begin() + r.at, read.begin() + r.last() + 1, [](int n) { return n > 0; }))
            continue;
        for (qsizetype k = r.at; k <= r.last(); ++k) {
            if (const qsizetype f = chain.figure[k]; f >= 0) {
                std::ranges::replace(chain.figure, f, qsizetype(-1));
                unbind = true;
            }
        }
    }
    return unbind ? readingsThroughFigures(chain) : readings;
}

} // namespace

// The card numbers in the text, in order, and the figures hidden beside them.
// Digit runs parted by any run of group marks form a chain; a reading of it
// as a card is a number an issuer issues. Of overlapping readings the surer
// one is the card (Reading::rank), and the figures the others reach into print
// as written; but where one of them passes the check digit and is as sure as
// the card taken, or might be the card itself (mightBeTheCard), its digits
// beside that card are hidden, each an X: a figure hidden is the safe side.
QList<CardNumber> CardNumbersIn(const QString &text)
{
    QList<CardNumber> cards;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!text[i].isDigit())
            continue;
        // The four a mask shows are no figure of their own: a text masked
        // once reads the same when it is masked again.
        if (QStringView(text).first(i).endsWith(kCardMaskHead)) {
            while (i < text.size() && text[i].isDigit())
                ++i;
            continue;
        }
        // The chain from this run on.
        Chain chain {text, {}};
        QList<DigitRun> &runs = chain.runs;
        for (qsizetype at = i;;) {
            qsizetype e = at;
            while (e < text.size() && text[e].isDigit())
                ++e;
            runs.append({at, e, at > 0 && text[at - 1].isLetter() && text[at - 1].script() == QChar::Script_Latin});
            qsizetype next = e;
            while (next < text.size() && isGroupMark(text, next))
                ++next;
            if (next == e || next == text.size() || !text[next].isDigit())
                break;
            at = next;
        }
        i = runs.last().end;
        chain.readDigits();
        chain.bindFigures();

        QList<Reading> readings = readingsThroughFigures(chain);
        if (readings.isEmpty())
            continue;
        dropOddReadingsIntoACard(chain, readings);
        readShorterFirst(chain, readings);
        // The surer first; a longer reading of a card after the shorter.
        std::vector<const Reading *> order;
        for (const Reading &r : std::as_const(readings))
            order.push_back(&r);
        std::ranges::stable_sort(order, [](const Reading *a, const Reading *b) {
            return std::pair(a->under < 0, a->rank()) > std::pair(b->under < 0, b->rank());
        });
        // A number that straddles two cards is passed over while both are
        // taken; one whose pair is not both taken is read as any other.
        const auto pairs = straddlingPairs(readings, runs.size());
        std::vector<bool> leftOut(readings.size());
        for (qsizetype k = 0; k < readings.size(); ++k)
            leftOut[k] = !pairs[k].empty();
        Choice ch = choose(chain, order, leftOut, readings);
        for (bool again = true; again;) {
            again = false;
            for (qsizetype k = 0; k < readings.size(); ++k) {
                if (leftOut[k] && std::ranges::none_of(pairs[k], [&](const auto &p) {
                        return ch.taken(readings[p.first]) && ch.taken(readings[p.second]);
                    })) {
                    leftOut[k] = false;
                    again = true;
                }
            }
            if (again)
                ch = choose(chain, order, leftOut, readings);
        }
        const qsizetype n = runs.size();
        for (qsizetype k = 0; k < n;) {
            if (const Reading *r = ch.owner[k]) {
                CardNumber card{runs[k].start, runs[r->last()].end, chain.digits(k, r->runs).right(4), r->passes, ch.fourHidden[r->last()]};
                k += r->runs;
                if (const qsizetype to = ch.tailTo[r->last()]; to >= 0 && !ch.owner[to]) {
                    card.tailFrom = card.end;
                    card.end = runs[to].end;
                    k = to + 1;
                }
                cards.append(card);
                continue;
            }
            if (ch.hidden[k])
                cards.append({runs[k].start, runs[k].end, QString()});
            ++k;
        }
    }
    return cards;
}

} // namespace qv
