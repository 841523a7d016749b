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

#include <cmath>
#include <functional>
#include <fcntl.h>
#include <unistd.h>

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

// A card number in a text: where it starts, where its last digit ends, and its
// last four digits; start -1 when there is none.
struct CardNumber {
    qsizetype start = -1, end = -1;
    QString lastFour;
};

// What may stand between the groups of a card number, in a run of any length
// and mix: blanks of any width (tabs too) and dashes, as an input method types them.
bool isGroupMark(QChar c)
{
    return c.isSpace() || c.category() == QChar::Punctuation_Dash || c == QChar(0x2212);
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

// The numbers of runs from run `at` on that make a card as cards are written:
// one run of 13-19, 4-4-4 and a last group of 1-7, 4-6-5, 4-6-4 or 8-8; or any
// other grouping of 13-19 digits that passes the check digit.
// 4-4-4-4-3 is one 19-digit card, unless only its first sixteen digits pass
// the check digit: then they are the card and the three a figure of their own.
QList<int> cardReadings(const QList<DigitRun> &runs, qsizetype at, const std::function<QString(qsizetype, int)> &digits)
{
    const auto is = [&](std::initializer_list<int> sizes) {
        if (at + qsizetype(sizes.size()) > runs.size())
            return false;
        qsizetype k = at;
        for (const int n : sizes)
            if (runs[k++].size() != n)
                return false;
        return true;
    };
    QList<int> out;
    const int first = runs[at].size();
    if (first >= 13 && first <= 19)
        out << 1;
    // An invoice number's eight digits behind its track letters start no card.
    if (is({8, 8}) && !runs[at].afterLetter)
        out << 2;
    if (is({4, 6, 5}) || is({4, 6, 4}))
        out << 3;
    if (is({4, 4, 4}) && at + 3 < runs.size() && runs[at + 3].size() <= 7)
        out << 4;
    if (is({4, 4, 4, 4, 3}) && (passesCheckDigit(digits(at, 5)) || !passesCheckDigit(digits(at, 4))))
        out << 5;
    // Any other grouping (4-4-8, 6-10, 5-5-6 ...) of 13-19 digits in groups of
    // three or more: the grouping cannot tell, so the check digit does.
    if (!runs[at].afterLetter) {
        int total = 0;
        for (qsizetype m = 1; at + m <= runs.size(); ++m) {
            const int size = runs[at + m - 1].size();
            if (size < 3 || (total += size) > 19)
                break;
            if (m >= 2 && total >= 13 && !out.contains(int(m)) && passesCheckDigit(digits(at, int(m))))
                out << int(m);
        }
    }
    return out;
}

// The card numbers in the text, in order. Digit runs parted by any run of
// group marks form a chain; the chain is read as the cards that cover most of
// its digits, then as the most that pass the check digit, a card taken as
// early as it can be. A figure next to a card may so be hidden with it: a
// figure hidden is the safe side, a card shown is not.
QList<CardNumber> cardNumbersIn(const QString &text)
{
    QList<CardNumber> cards;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!text[i].isDigit())
            continue;
        // The chain from this run on.
        QList<DigitRun> runs;
        for (qsizetype at = i;;) {
            qsizetype e = at;
            while (e < text.size() && text[e].isDigit())
                ++e;
            runs.append({at, e, at > 0 && text[at - 1].isLetter() && text[at - 1].script() == QChar::Script_Latin});
            qsizetype next = e;
            while (next < text.size() && isGroupMark(text[next]))
                ++next;
            if (next == e || next == text.size() || !text[next].isDigit())
                break;
            at = next;
        }
        i = runs.last().end;

        const auto digits = [&](qsizetype at, int n) {
            QString d;
            for (qsizetype k = at; k < at + n; ++k)
                d += text.mid(runs[k].start, runs[k].size());
            return d;
        };
        // best[k]: digits covered and cards passing the check digit from run k on; take[k]: runs of the card at k (0: none).
        const qsizetype n = runs.size();
        QList<std::pair<int, int>> best(n + 1, {0, 0});
        QList<int> take(n + 1, 0);
        for (qsizetype k = n - 1; k >= 0; --k) {
            best[k] = best[k + 1];
            for (const int m : cardReadings(runs, k, digits)) {
                const QString d = digits(k, m);
                const std::pair<int, int> score {int(d.size()) + best[k + m].first,
                                                 int(passesCheckDigit(d)) + best[k + m].second};
                if (score >= best[k]) {
                    best[k] = score;
                    take[k] = m;
                }
            }
        }
        for (qsizetype k = 0; k < n;) {
            if (!take[k]) {
                ++k;
                continue;
            }
            const QString d = digits(k, take[k]);
            cards.append({runs[k].start, runs[k + take[k] - 1].end, d.right(4)});
            k += take[k];
        }
    }
    return cards;
}

CardNumber cardNumberIn(const QString &text)
{
    const QList<CardNumber> cards = cardNumbersIn(text);
    return cards.isEmpty() ? CardNumber {} : cards.first();
}

} // namespace

QString MaskCardText(const QString &psText)
{
    QString out;
    qsizetype kept = 0;
    for (const CardNumber &card : cardNumbersIn(psText)) {
        out += psText.mid(kept, card.start - kept) + QStringLiteral("XXXX-XXXX-XXXX-") + card.lastFour;
        kept = card.end;
    }
    return out + psText.mid(kept);
}

QString CardLastFour(const QString &psText) { return cardNumberIn(psText).lastFour; }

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
