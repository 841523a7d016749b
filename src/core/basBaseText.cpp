#include "basBaseText.h"

#include "basBase.h"
#include "Formats.h"
#include "platform/Big5.h"
#include "platform/Launcher.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <compare>
#include <tuple>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace qv {
namespace {

enum class Side { Left, Right };

// Cuts the text to at most width Big5 bytes by whole characters (one without
// a Big5 form counts as the '?' it prints as); half a double-byte character
// would not print, so a blank keeps the width.
QString cutToBytes(const QString &text, int width, int &used)
{
    const Big5::Split s = Big5::splitBytes(text, width);
    used = width;
    return s.head + QString(width - s.used, u' ');
}

QString padB(const QVariant &value, int width, QChar fill, Side fillSide)
{
    if (width < 0)
        return {};
    if (!value.isValid() || value.isNull())
        return QString(width, fill);
    QString text = ToText(value);
    int used = Big5::byteLength(text);
    if (used > width)
        text = cutToBytes(text, width, used);
    const QString pad(width - used, fill);
    return fillSide == Side::Right ? text + pad : pad + text;
}

qsizetype lastSep(const QString &path)
{
    return std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
}

QString localPath(const QString &path)
{
    QString p = path;
    p.replace(u'\\', u'/');
    return p;
}

// A start failure as the classic "file not found" moved into the object-error range.
constexpr int kStartFailed = int(errFileNotFound - 0x7ffc0000);

} // namespace

QString PadRightB(const QVariant &psText, int pnWidth) { return padB(psText, pnWidth, u' ', Side::Right); }
QString PadLeftB(const QVariant &psText, int pnWidth) { return padB(psText, pnWidth, u' ', Side::Left); }

namespace {

// How a masked card begins; its last four digits follow.
const QString kMaskHead = QStringLiteral("XXXX-XXXX-XXXX-");

// A stretch of text the mask hides: a card number from its first digit to its
// last, shown as "XXXX-XXXX-XXXX-" and its last four digits; or, with no last
// four, a figure that might be the rest of a card, each of its digits an X.
struct CardNumber {
    qsizetype start = -1, end = -1;
    QString lastFour;
    bool passes = false;     // the card passes the check digit
    bool fourHidden = false; // its last four are not shown either (see cardNumbersIn)
};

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

bool isLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'\n' || u == u'\r' || u == 0x0B || u == 0x0C || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// A run of digits, its neighbours not digits.
struct DigitRun {
    qsizetype start, end;
    bool afterLetter; // glued to a Latin letter on its left, as an invoice number's track is
    int size() const { return int(end - start); }
};

// Whether the digits pass the card check digit (Luhn).
bool passesCheckDigit(const QString &digits)
{
    int sum = 0;
    for (qsizetype k = 0; k < digits.size(); ++k) {
        int d = digits[digits.size() - 1 - k].digitValue();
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
bool isIssued(const QString &digits)
{
    const int n = int(digits.size());
    const auto lead = [&](int k) {
        int v = 0;
        for (int i = 0; i < k; ++i)
            v = v * 10 + digits[i].digitValue();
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
            if (lineBreaksAside && std::any_of(mark.begin(), mark.end(), isLineBreak))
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
            breaks += std::ranges::any_of(markBefore(k), isLineBreak) ? 1 : 0;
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
        const int year = value(k);
        const QStringView mark = markBefore(k + 1);
        return ((runs[k].size() == 3 && year >= 100 && year <= 139) || (runs[k].size() == 4 && year >= 2000 && year <= 2099))
               && mark.size() == 1 && QStringView(u"/-.\uFF0F").contains(mark[0]) && markBefore(k + 2) == mark;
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
        const QString d = digits(k - 4, 5);
        return isIssued(d) && passesCheckDigit(d) && !passesCheckDigit(d.left(16));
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

// The readings of a chain as cards: the numbers an issuer could have issued.
QList<Reading> cardReadings(const Chain &c)
{
    QList<Reading> out;
    const QList<DigitRun> &runs = c.runs;
    for (qsizetype at = 0; at < runs.size(); ++at) {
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
            const QString digits = c.digits(at, m);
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

// Two cards side by side, each passing the check digit in its usual
// grouping, are read before a number that straddles them: that both pass by
// chance is far less likely than that it does ("2619-3607 7321 3514 2668-8113 5095 3195").
void dropStraddlers(QList<Reading> &readings, qsizetype runs)
{
    std::vector<std::vector<const Reading *>> endingAt(runs), startingAt(runs);
    for (const Reading &r : std::as_const(readings)) {
        if (r.passes && r.usual) {
            endingAt[r.last()].push_back(&r);
            startingAt[r.at].push_back(&r);
        }
    }
    std::vector<bool> straddles(readings.size(), false);
    for (qsizetype i = 0; i < readings.size(); ++i) {
        const Reading &t = readings[i];
        for (qsizetype k = t.at; k < t.last() && !straddles[i]; ++k) {
            const bool left = std::any_of(endingAt[k].begin(), endingAt[k].end(), [&](const Reading *a) { return a->at <= t.at; });
            const bool right = std::any_of(startingAt[k + 1].begin(), startingAt[k + 1].end(), [&](const Reading *b) { return b->last() >= t.last(); });
            straddles[i] = left && right;
        }
    }
    qsizetype i = 0;
    readings.removeIf([&](const Reading &) { return straddles[i++]; });
}

// The card numbers in the text, in order, and the figures hidden beside them.
// Digit runs parted by any run of group marks form a chain; a reading of it
// as a card is a number an issuer issues. Of overlapping readings the surer
// one is the card (Reading::rank), and the figures the others reach into print
// as written; but where one of them passes the check digit and is as sure as
// the card taken, or might be the card itself (mightBeTheCard), its digits
// beside that card are hidden, each an X: a figure hidden is the safe side.
QList<CardNumber> cardNumbersIn(const QString &text)
{
    QList<CardNumber> cards;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!text[i].isDigit())
            continue;
        // The four a mask shows are no figure of their own: a text masked
        // once reads the same when it is masked again.
        if (QStringView(text).first(i).endsWith(kMaskHead)) {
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
        chain.bindFigures();

        QList<Reading> readings = cardReadings(chain);
        if (readings.isEmpty())
            continue;
        dropStraddlers(readings, chain.runs.size());
        std::stable_sort(readings.begin(), readings.end(), [](const Reading &a, const Reading &b) { return a.rank() > b.rank(); });
        const qsizetype n = runs.size();
        std::vector<const Reading *> owner(n, nullptr);
        std::vector<bool> hidden(n, false);
        std::vector<bool> fourHidden(n, false); // by the card's last run
        for (const Reading &r : std::as_const(readings)) {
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
            // reads as well as the card taken and a figure after it: a 19-digit
            // card's last three ("6246-7904-7590-1101 999"), or the last four
            // of one typed with blanks and a dash ("2509 2423 8379 2827-8357").
            // That group is hidden, the four of the card taken shown.
            const Reading *before = r.runs > 2 ? owner[r.last() - 1] : nullptr;
            const QStringView firstMark = r.runs > 2 ? chain.markBefore(r.at + 1) : QStringView();
            const QStringView lastMark = r.runs > 2 ? chain.markBefore(r.last()) : QStringView();
            const auto blankOrDash = [](QStringView mark) { return mark == u" " || mark == u"-"; };
            const bool blankThenDash = r.runs == 4 && blankOrDash(firstMark) && blankOrDash(lastMark) && firstMark != lastMark;
            const bool tailInDoubt = dropped && r.usual && r.passes && before && before->last() == r.last() - 1 && before->at <= r.at
                                     && !owner[r.last()] && chain.sameMarks(r.at, r.runs - 1) && (r.runs == 5 || blankThenDash)
                                     && std::ranges::none_of(lastMark, isLineBreak);
            // A card in its usual grouping that goes on for two groups or more
            // past a card taken only for a line break might be the card itself.
            const bool pastALine = byLineBroken && r.usual && std::count(owner.begin() + r.at, owner.begin() + r.last() + 1, nullptr) >= 2;
            if (!r.passes || (dropped && !tailInDoubt && !pastALine && !mightBeTheCard(chain, r)))
                continue;
            for (qsizetype k = r.at; k <= r.last(); ++k) {
                hidden[k] = true;
                // A card taken that ends inside this reading shows no four: they
                // might be this one's middle. But after a card surer by its
                // marks, a line where this reading goes on starts another figure.
                const Reading *o = owner[k];
                if (o && o->last() == k && k < r.last() && !tailInDoubt) {
                    const QStringView mark = chain.markBefore(k + 1);
                    if (!(dropped || byMarks) || r.sameMarks || std::ranges::none_of(mark, isLineBreak))
                        fourHidden[k] = true;
                }
            }
        }
        for (qsizetype k = 0; k < n;) {
            if (const Reading *r = owner[k]) {
                cards.append({runs[k].start, runs[r->last()].end, chain.digits(k, r->runs).right(4), r->passes, fourHidden[r->last()]});
                k += r->runs;
                continue;
            }
            if (hidden[k])
                cards.append({runs[k].start, runs[k].end, QString()});
            ++k;
        }
    }
    return cards;
}

// The text with each stretch of the cards (in order, none overlapping) masked.
QString masked(const QString &text, const QList<CardNumber> &cards)
{
    QString out;
    qsizetype kept = 0;
    for (const CardNumber &card : cards) {
        out += text.mid(kept, card.start - kept);
        if (card.lastFour.isEmpty()) {
            out += QString(card.end - card.start, u'X');
        } else {
            out += kMaskHead + (card.fourHidden ? QStringLiteral("XXXX") : card.lastFour);
            // A line break typed inside the card still ends its line.
            for (qsizetype k = card.start; k < card.end; ++k)
                if (isLineBreak(text[k]))
                    out += text[k];
        }
        kept = card.end;
    }
    return out + text.mid(kept);
}

} // namespace

QString MaskCardText(const QString &psText) { return masked(psText, cardNumbersIn(psText)); }

QString MaskCardTextWithout(const QString &psText, const QString &psWord)
{
    // The text as it prints, and where the word stood in it.
    QString text;
    QList<qsizetype> cuts;
    for (qsizetype i = 0; i < psText.size();) {
        if (!psWord.isEmpty() && QStringView(psText).sliced(i).startsWith(psWord)) {
            cuts << text.size();
            i += psWord.size();
        } else {
            text += psText[i++];
        }
    }
    QList<CardNumber> cards = cardNumbersIn(text);
    if (cuts.isEmpty())
        return masked(text, cards);
    // The same text with its two sides kept apart where the word stood between
    // two digits: the cards typed on either side of the word, each its own.
    QString apart;
    QList<qsizetype> at; // where each character of apart stands in text; -1 for a blank put in
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (cuts.contains(i) && i > 0 && i < text.size() && text[i - 1].isDigit() && text[i].isDigit()) {
            apart += u' ';
            at << -1;
        }
        if (i < text.size()) {
            apart += text[i];
            at << i;
        }
    }
    // What the text read apart finds that the text as it prints does not: a
    // card no card of the text covers is masked too; the digits of one that
    // overlaps a card are hidden beside it.
    for (const CardNumber &c : cardNumbersIn(apart)) {
        CardNumber own = c;
        own.start = at[c.start];
        own.end = at[c.end - 1] + 1;
        const bool overlaps = std::any_of(cards.cbegin(), cards.cend(),
                                          [&](const CardNumber &t) { return t.start < own.end && own.start < t.end; });
        if (!overlaps) {
            cards << own;
            continue;
        }
        for (qsizetype k = own.start; k < own.end;) {
            const bool covered = std::any_of(cards.cbegin(), cards.cend(),
                                             [&](const CardNumber &t) { return t.start <= k && k < t.end; });
            if (covered || !text[k].isDigit()) {
                ++k;
                continue;
            }
            qsizetype e = k;
            while (e < own.end && text[e].isDigit())
                ++e;
            cards << CardNumber {k, e, QString()};
            k = e;
        }
    }
    std::sort(cards.begin(), cards.end(), [](const CardNumber &a, const CardNumber &b) { return a.start < b.start; });
    return masked(text, cards);
}

QString CardLastFour(const QString &psText)
{
    // A card that passes the check digit before one typed with a slip.
    QString slipped;
    for (const CardNumber &card : cardNumbersIn(psText)) {
        if (card.fourHidden)
            continue; // its four were not shown
        if (card.passes)
            return card.lastFour;
        if (slipped.isEmpty())
            slipped = card.lastFour;
    }
    return slipped;
}

QString UpperLatin(const QString &psText)
{
    QString t = psText;
    for (QChar &c : t)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    return t;
}
QString PadLeftZeroB(const QVariant &psText, int pnWidth) { return padB(psText, pnWidth, u'0', Side::Left); }

QString GetPath(const QString &psPath)
{
    const qsizetype i = lastSep(psPath);
    return i <= 0 ? QString() : psPath.left(i);
}

QString GetFileName(const QString &psPath)
{
    const qsizetype i = lastSep(psPath);
    return i < 0 ? psPath : psPath.mid(i + 1);
}

bool DirExists(const QString &psPath)
{
    if (psPath.isEmpty())
        return false;
    return QFileInfo(localPath(psPath)).isDir();
}

bool FileExists(const QString &psPath)
{
    if (psPath.isEmpty())
        return false;
    const QFileInfo fi(localPath(psPath));
    return fi.exists() && !fi.isDir();
}

QString AddPathSep(const QString &psPath, const QString &psSep)
{
    if (psPath.isEmpty())
        return {};
    return psPath.endsWith(psSep) ? psPath : psPath + psSep;
}

QString PortDevice(const QString &psPort)
{
    QString name = psPort.trimmed().toUpper();
    if (name.endsWith(u':'))
        name.chop(1);
    if (!name.startsWith(QLatin1String("LPT")) && !name.startsWith(QLatin1String("COM")))
        return {};
    const QString set = GetIni(gBase.gsIniFile, QStringLiteral("PARAM"), name);
    if (!set.isEmpty())
        return set;
    static const QRegularExpression re(QStringLiteral("^(LPT|COM)([1-9][0-9]?)$"));
    const auto m = re.match(name);
    if (!m.hasMatch())
        return {};
    const int n = m.captured(2).toInt() - 1;
    return (m.captured(1) == QLatin1String("LPT") ? QStringLiteral("/dev/lp") : QStringLiteral("/dev/ttyS"))
           + QString::number(n);
}

bool IsPortReady(const QString &psPort)
{
    const QString name = psPort.trimmed().toUpper();
    if (!name.startsWith(QLatin1String("LPT")) && !name.startsWith(QLatin1String("COM")))
        return true;
    const QString dev = PortDevice(name);
    if (dev.isEmpty())
        return false;
    // Non-blocking, so a printer that is off or a FIFO without reader answers at once.
    const int fd = ::open(QFile::encodeName(dev).constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

void Delay(float pnSeconds)
{
    // Round to the microsecond first, so that 0.7 (a float) means 700 ms, not 699.
    const double us = std::round(double(pnSeconds) * 1e6);
    if (!(us >= 1000.0))
        return;
    QThread::msleep(static_cast<unsigned long>(std::floor(us / 1000.0)));
}

int ShellWait(const QString &psCommandLine, int pnWindowStyle)
{
    const int style = pnWindowStyle < 0 || pnWindowStyle > 6 ? 6 : pnWindowStyle;
    QStringList args = QProcess::splitCommand(psCommandLine);
    if (args.isEmpty())
        return kStartFailed;
    const QString program = args.takeFirst();
    const int rc = Launcher::startAndWait(program, args, style);
    return rc == Launcher::StartFailed ? kStartFailed : rc;
}

} // namespace qv
