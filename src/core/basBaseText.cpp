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

// What may stand between the groups of a card number: a blank or a dash, of
// either width, as an input method types them.
bool isGroupMark(QChar c)
{
    return c == u' ' || c == QChar(0x3000) || c == QChar(0x00A0) || c.category() == QChar::Punctuation_Dash;
}

// How many of the digit groups (their lengths, in order) make a card number as
// cards are written: one run of 13-19, 4-4-4 and a last group of 1-7, 4-6-5 or
// 4-6-4; 0 when they make none. A grouping ends where it is complete, so the
// figures after it are text of their own.
int cardGroups(const QList<int> &groups)
{
    if (groups[0] >= 13 && groups[0] <= 19)
        return 1;
    if (groups.size() >= 3 && groups[0] == 4 && groups[1] == 6 && (groups[2] == 5 || groups[2] == 4))
        return 3;
    if (groups.size() >= 4 && groups[0] == 4 && groups[1] == 4 && groups[2] == 4 && groups[3] >= 1 && groups[3] <= 7)
        return 4;
    return 0;
}

// The first card number in text from `from` on. A digit run is read with the
// groups that follow it, each after one mark, the same mark throughout; a run
// that touches another digit is part of a longer number, never a card.
CardNumber cardNumberIn(const QString &text, qsizetype from = 0)
{
    const auto runEnd = [&text](qsizetype i) {
        while (i < text.size() && text[i].isDigit())
            ++i;
        return i;
    };
    for (qsizetype i = from; i < text.size(); ++i) {
        if (!text[i].isDigit() || (i > 0 && text[i - 1].isDigit()))
            continue;
        QList<int> groups;
        QList<qsizetype> ends;
        QChar mark;
        for (qsizetype at = i;;) {
            const qsizetype e = runEnd(at);
            groups << int(e - at);
            ends << e;
            const bool more = groups.size() < 4 && e + 1 < text.size() && isGroupMark(text[e])
                              && (mark.isNull() || text[e] == mark) && text[e + 1].isDigit();
            if (!more)
                break;
            mark = text[e];
            at = e + 1;
        }
        if (const int n = cardGroups(groups)) {
            CardNumber card;
            card.start = i;
            card.end = ends[n - 1];
            for (qsizetype k = card.end - 1; k >= i && card.lastFour.size() < 4; --k)
                if (text[k].isDigit())
                    card.lastFour.prepend(text[k]);
            return card;
        }
        i = ends[0]; // the next run starts after this one's end
    }
    return {};
}

} // namespace

QString MaskCardText(const QString &psText)
{
    QString out;
    qsizetype kept = 0;
    for (CardNumber card = cardNumberIn(psText); card.start >= 0; card = cardNumberIn(psText, card.end)) {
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
