#include "basBaseText.h"

#include "basBase.h"
#include "CardNumbers.h"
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
            out += kCardMaskHead;
            out += (card.fourHidden ? QStringLiteral("XXXX") : card.lastFour);
            // A line break typed inside the card still ends its line.
            const qsizetype fourEnd = card.tailFrom >= 0 ? card.tailFrom : card.end;
            for (qsizetype k = card.start; k < fourEnd; ++k)
                if (IsLineBreak(text[k]))
                    out += text[k];
            // A group a longer reading of the card goes on to, hidden with
            // it: a dash for the marks before it (a line break kept), each
            // of its digits an X.
            if (card.tailFrom >= 0) {
                qsizetype k = card.tailFrom;
                for (; k < card.end && !text[k].isDigit(); ++k)
                    if (IsLineBreak(text[k]))
                        out += text[k];
                out += u'-' + QString(card.end - k, u'X');
            }
        }
        kept = card.end;
    }
    return out + text.mid(kept);
}

// The cards of a text as it prints and as files hold it: without every
// psWord, and without the characters that draw nothing. printed gets that
// text; the cards are in order, none overlapping. The text is read with such
// characters as they were typed (marks between a card's groups, as people
// meant them), and again without them, so that one typed inside a card's
// digits hides nothing; and with the word's two sides once together (a card
// typed around it is one card) and once apart (the cards on either side of
// it, each its own).
QList<CardNumber> cardsAsPrinted(const QString &psText, const QString &psWord, QString &printed)
{
    // How psText is read: the characters that draw nothing kept or left out,
    // the word's sides together or kept apart by a blank where it stood
    // between two digits. Each character of the reading maps to its place in
    // printed (-1: a character that draws nothing, or a blank put in).
    const auto readAs = [&](bool keepInvisible, bool wordApart, QString &view, QList<qsizetype> &at) {
        view.clear();
        at.clear();
        qsizetype shown = 0;
        bool wordCut = false;
        for (qsizetype i = 0; i < psText.size();) {
            const bool pair = psText[i].isHighSurrogate() && i + 1 < psText.size() && psText[i + 1].isLowSurrogate();
            const char32_t u = pair ? QChar::surrogateToUcs4(psText[i], psText[i + 1]) : psText[i].unicode();
            if (!psWord.isEmpty() && QStringView(psText).sliced(i).startsWith(psWord)) {
                wordCut = true;
                i += psWord.size();
            } else if (Big5::drawsNothing(u)) {
                for (int k = 0; keepInvisible && k < (pair ? 2 : 1); ++k) {
                    view += psText[i + k];
                    at << -1;
                }
                i += pair ? 2 : 1;
            } else {
                if (wordCut && wordApart && psText[i].isDigit() && !view.isEmpty() && view.back().isDigit()) {
                    view += u' ';
                    at << -1;
                }
                wordCut = false;
                view += psText[i++];
                at << shown++;
            }
        }
    };
    // Nothing to take out: the text is read as it is.
    if ((psWord.isEmpty() || !psText.contains(psWord)) && Big5::withoutInvisible(psText).size() == psText.size()) {
        printed = psText;
        return CardNumbersIn(printed);
    }
    QString view;
    QList<qsizetype> at;
    readAs(false, false, printed, at);
    const QString &text = printed;
    const auto cardsIn = [](const QString &view, const QList<qsizetype> &at) {
        QList<CardNumber> found = CardNumbersIn(view);
        for (CardNumber &c : found) {
            c.start = at[c.start];
            c.end = at[c.end - 1] + 1;
            if (c.tailFrom >= 0)
                c.tailFrom = at[c.tailFrom - 1] + 1;
        }
        return found;
    };
    QStringList read;
    QList<CardNumber> cards;
    for (const auto &[keepInvisible, wordApart] : {std::pair(true, false), std::pair(true, true), std::pair(false, false), std::pair(false, true)}) {
        readAs(keepInvisible, wordApart, view, at);
        if (read.contains(view))
            continue;
        read << view;
        const QList<CardNumber> more = cardsIn(view, at);
        if (read.size() == 1) {
            cards = more;
            continue;
        }
        // What this reading finds that those before did not: a card no card
        // found covers is masked too; the digits of one that overlaps a card
        // are hidden beside it.
        QList<CardNumber> added;
        const auto covered = [&](qsizetype k) {
            return std::any_of(cards.cbegin(), cards.cend(), [&](const CardNumber &t) { return t.start <= k && k < t.end; });
        };
        for (const CardNumber &own : std::as_const(more)) {
            const bool overlaps = std::any_of(cards.cbegin(), cards.cend(),
                                              [&](const CardNumber &t) { return t.start < own.end && own.start < t.end; });
            if (!overlaps) {
                added << own;
                continue;
            }
            for (qsizetype k = own.start; k < own.end;) {
                if (covered(k) || !text[k].isDigit()) {
                    ++k;
                    continue;
                }
                qsizetype e = k;
                while (e < own.end && text[e].isDigit() && !covered(e))
                    ++e;
                added << CardNumber {k, e, QString()};
                k = e;
            }
        }
        cards << added;
        std::sort(cards.begin(), cards.end(), [](const CardNumber &a, const CardNumber &b) { return a.start < b.start; });
    }
    return cards;
}

} // namespace

QString MaskCardText(const QString &psText) { return MaskCardTextWithout(psText, QString()); }

QString MaskCardTextWithout(const QString &psText, const QString &psWord)
{
    QString text;
    const QList<CardNumber> cards = cardsAsPrinted(psText, psWord, text);
    return masked(text, cards);
}

QString CardLastFour(const QString &psText)
{
    // A card that passes the check digit before one typed with a slip.
    QString printed, slipped;
    for (const CardNumber &card : cardsAsPrinted(psText, QString(), printed)) {
        if (card.fourHidden || card.lastFour.isEmpty())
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
