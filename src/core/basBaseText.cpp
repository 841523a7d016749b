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

// A stretch of text the mask hides: a card number from its first digit to its
// last, shown as "XXXX-XXXX-XXXX-" and its last four digits; or, with no last
// four, a figure that a card's reading covers too, each of its digits an X.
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

// What may stand between the groups of a card number, in a run of any length
// and mix: anything that is no letter or digit (blanks, dashes, dots, slashes,
// commas, line breaks, characters that show nothing), as people type them.
bool isGroupMark(const QString &text, qsizetype i)
{
    const char32_t c = codePointAt(text, i);
    return !QChar::isLetter(c) && !QChar::isDigit(c);
}

bool isLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'\n' || u == u'\r' || u == 0x0B || u == 0x0C || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// A run of digits, its neighbours not digits.
struct DigitRun {
    qsizetype start, end;
    bool afterLetter; // glued to a letter on its left, as an invoice number's track is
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

// The digit runs of a chain, each parted from the next by a run of group marks.
struct Chain {
    const QString &text;
    QList<DigitRun> runs;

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
    // Whether the n runs from run `at` on are parted by one and the same mark.
    bool sameMarks(qsizetype at, int n) const
    {
        for (qsizetype k = at + 2; k < at + n; ++k)
            if (markBefore(k) != markBefore(at + 1))
                return false;
        return true;
    }
};

// One way to read the runs from a run on as a card: how many runs, whether
// cards are written in that grouping, and whether its digits pass the check digit.
struct Reading {
    int runs;
    bool listed, passes;
    bool shortFigure = false; // sixteen and a short group read as a figure beside them
};

// The readings of the runs from run `at` on as a card: one run of 13-19,
// 4-4-4 and a last group of 1-7, 4-6-5, 4-6-4, 8-8 or 4-4-4-4-3 as cards are
// written; 4-4-4-4-1 and 4-4-4-4-2 when they pass the check digit or are
// parted by one mark throughout; any other grouping of 13-19 digits in
// groups of three or more only when it passes the check digit. Where only the
// first sixteen of 4-4-4-4-3 pass, those are the card and the three a figure of
// their own, as a reading that passes comes first.
QList<Reading> cardReadings(const Chain &c, qsizetype at)
{
    const QList<DigitRun> &runs = c.runs;
    const auto is = [&](std::initializer_list<int> sizes) {
        if (at + qsizetype(sizes.size()) > runs.size())
            return false;
        qsizetype k = at;
        for (const int n : sizes)
            if (runs[k++].size() != n)
                return false;
        return true;
    };
    QList<Reading> out;
    const auto add = [&](int m, bool listed) {
        const bool passes = passesCheckDigit(c.digits(at, m));
        if (listed || passes)
            out.append({m, listed, passes});
    };
    // Whether run k ends the figures: no more of them after it, no word glued to it.
    const auto endsFigures = [&](qsizetype k) {
        return k + 1 == runs.size() && !(runs[k].end < c.text.size() && c.text[runs[k].end].isLetter());
    };
    const auto has = [&](int m) { return std::any_of(out.cbegin(), out.cend(), [m](const Reading &r) { return r.runs == m; }); };
    const int first = runs[at].size();
    if (first >= 13 && first <= 19)
        add(1, true);
    // An invoice number's eight digits behind its track letters start no 8-8 card.
    if (is({8, 8}) && !runs[at].afterLetter)
        add(2, true);
    if (is({4, 6, 5}) || is({4, 6, 4}))
        add(3, true);
    if (is({4, 4, 4}) && at + 3 < runs.size() && runs[at + 3].size() <= 7)
        add(4, true);
    if (is({4, 4, 4, 4}) && at + 4 < runs.size() && runs[at + 4].size() == 3)
        add(5, true);
    if (is({4, 4, 4, 4}) && at + 4 < runs.size() && runs[at + 4].size() <= 2 && passesCheckDigit(c.digits(at, 5))) {
        // When the sixteen pass too and their marks are alike but for the one
        // before the short group, and a word or more figures follow that group,
        // it is rather a figure of its own ("6期", "12/28"): the sixteen are
        // taken first, the group hidden with them.
        const bool figureAfter = passesCheckDigit(c.digits(at, 4)) && c.sameMarks(at, 4)
                                 && c.markBefore(at + 4) != c.markBefore(at + 1) && !endsFigures(at + 4);
        out.append({5, !figureAfter, true, figureAfter});
    } else if (is({4, 4, 4, 4}) && at + 4 < runs.size() && runs[at + 4].size() <= 2 && c.sameMarks(at, 5)
               && endsFigures(at + 4)) {
        // Typed with a slip but with one mark throughout, a short group ending
        // the figures is the card's own end (4311 2222 3333 4444 5); after
        // another mark, or with a word or more figures behind it ("6期",
        // "12/28"), it stays a figure of its own.
        out.append({5, true, false});
    }
    // Any other grouping (4-4-8, 6-10, 5-5-6 ...): the grouping cannot tell, so the check digit does.
    if (!runs[at].afterLetter) {
        int total = 0;
        for (qsizetype m = 1; at + m <= runs.size(); ++m) {
            const int size = runs[at + m - 1].size();
            if (size < 3 || (total += size) > 19)
                break;
            if (m >= 2 && total >= 13 && !has(int(m)) && passesCheckDigit(c.digits(at, int(m))))
                out.append({int(m), false, true});
        }
    }
    return out;
}

// How well a choice of readings tells the cards among figures: first what a
// card is (the groupings cards are written in; a payment card's first digit,
// 2-6, where a phone number's is 0), then the digits it covers, then one and
// the same mark between all its groups.
struct Score {
    int listed = 0, issuerDigit = 0, digits = 0, sameMarks = 0;
    auto operator<=>(const Score &) const = default;
    Score operator+(const Score &o) const
    {
        return {listed + o.listed, issuerDigit + o.issuerDigit, digits + o.digits, sameMarks + o.sameMarks};
    }
};

// The card numbers in the text, in order, and the figures hidden beside them.
// Digit runs parted by any run of group marks form a chain. Every card issued
// passes the check digit, so readings that pass come first: where they
// overlap, every digit they cover is hidden, each card among them shown by its
// last four, the figures beside it as X. A reading that does not pass (a card
// typed with a slip) takes only runs no passing reading covers, as many digits
// as it can; a figure no reading covers keeps its digits.
QList<CardNumber> cardNumbersIn(const QString &text)
{
    QList<CardNumber> cards;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!text[i].isDigit())
            continue;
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

        const qsizetype n = runs.size();
        std::vector<QList<Reading>> readings(n);
        for (qsizetype k = 0; k < n; ++k)
            readings[k] = cardReadings(chain, k);
        const auto score = [&](qsizetype k, const Reading &r) {
            Score s;
            const int first = text[runs[k].start].digitValue();
            s.issuerDigit = first >= 2 && first <= 6;
            s.listed = r.listed;
            for (qsizetype t = k; t < k + r.runs; ++t)
                s.digits += runs[t].size();
            s.sameMarks = chain.sameMarks(k, r.runs);
            return s;
        };

        // chosen[k]: the reading taken at run k; hidden[k]: run k is a figure a passing reading covers too.
        std::vector<const Reading *> chosen(n, nullptr);
        std::vector<bool> hidden(n, false), inPassing(n, false);
        // Takes, among runs [a, b), the readings that pass (or those that do not)
        // scoring most, none overlapping; on a tie the later reading among those
        // that pass, else the earlier.
        const auto choose = [&](qsizetype a, qsizetype b, bool passing) {
            std::vector<Score> best(b - a + 1);
            std::vector<const Reading *> pick(b - a + 1, nullptr);
            for (qsizetype j = b - 1; j >= a; --j) {
                best[j - a] = best[j - a + 1];
                for (const Reading &r : std::as_const(readings[j])) {
                    if (r.passes != passing || j + r.runs > b)
                        continue;
                    const Score s = (passing ? score(j, r) : Score {0, 0, score(j, r).digits, 0}) + best[j - a + r.runs];
                    if (passing ? s > best[j - a] : s >= best[j - a]) {
                        best[j - a] = s;
                        pick[j - a] = &r;
                    }
                }
            }
            for (qsizetype j = a; j < b;) {
                if (pick[j - a]) {
                    chosen[j] = pick[j - a];
                    j += pick[j - a]->runs;
                } else {
                    hidden[j] = passing;
                    ++j;
                }
            }
        };
        // The stretches where passing readings overlap, each read on its own.
        for (qsizetype k = 0; k < n;) {
            qsizetype b = k;
            for (qsizetype j = k; j < n && (j == k || j < b); ++j)
                for (const Reading &r : std::as_const(readings[j]))
                    if (r.passes)
                        b = std::max(b, j + r.runs);
            if (b == k) {
                ++k;
                continue;
            }
            choose(k, b, true);
            for (; k < b; ++k)
                inPassing[k] = true;
        }
        // Whether another reading that passes covers the last run of the card
        // taken at run k and goes on past it: the card's last four may be the
        // middle of that one, so none are shown.
        const auto passingGoesOnPast = [&](qsizetype k, qsizetype last) {
            for (qsizetype j = std::max<qsizetype>(0, last - 19); j <= last; ++j)
                for (const Reading &r : std::as_const(readings[j]))
                    if (r.passes && !(r.shortFigure && j == k) && j + r.runs - 1 > last)
                        return true;
            return false;
        };
        // The runs left, read as before.
        for (qsizetype k = 0; k < n;) {
            qsizetype b = k;
            while (b < n && !inPassing[b])
                ++b;
            if (b > k)
                choose(k, b, false);
            k = b + 1;
        }
        for (qsizetype k = 0; k < n;) {
            if (const Reading *c = chosen[k]) {
                const qsizetype last = k + c->runs - 1;
                cards.append({runs[k].start, runs[last].end, chain.digits(k, c->runs).right(4), c->passes,
                              c->passes && passingGoesOnPast(k, last)});
                k += c->runs;
                continue;
            }
            if (hidden[k])
                cards.append({runs[k].start, runs[k].end, QString()});
            ++k;
        }
    }
    return cards;
}

} // namespace

QString MaskCardText(const QString &psText)
{
    QString out;
    qsizetype kept = 0;
    for (const CardNumber &card : cardNumbersIn(psText)) {
        out += psText.mid(kept, card.start - kept);
        if (card.lastFour.isEmpty()) {
            out += QString(card.end - card.start, u'X');
        } else {
            out += QStringLiteral("XXXX-XXXX-XXXX-") + (card.fourHidden ? QStringLiteral("XXXX") : card.lastFour);
            // A line break typed inside the card still ends its line.
            for (qsizetype k = card.start; k < card.end; ++k)
                if (isLineBreak(psText[k]))
                    out += psText[k];
        }
        kept = card.end;
    }
    return out + psText.mid(kept);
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
