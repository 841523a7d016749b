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

// A number of 13 digits or more in a text: where it starts, where its last digit
// ends, and its digits; start -1 when there is none.
struct CardNumber {
    qsizetype start = -1, end = -1;
    QString digits;
};

// The first card number in text from `from` on, its digits read over the blanks
// and dashes (of any width, as an input method types them) that group them.
CardNumber cardNumberIn(const QString &text, qsizetype from = 0)
{
    CardNumber run;
    for (qsizetype i = from; i <= text.size(); ++i) {
        if (i < text.size() && text[i].isDigit()) {
            if (run.digits.isEmpty())
                run.start = i;
            run.digits += text[i];
            run.end = i + 1;
        } else if (i == text.size() || !(text[i].isSpace() || text[i].category() == QChar::Punctuation_Dash)) {
            if (run.digits.size() >= 13)
                return run;
            run = CardNumber();
        }
    }
    return {};
}

QString masked(const CardNumber &card) { return QStringLiteral("XXXX-XXXX-XXXX-") + card.digits.right(4); }

} // namespace

QString MaskCardNo(const QString &psCardNo)
{
    const CardNumber card = cardNumberIn(psCardNo);
    return card.start < 0 ? psCardNo : masked(card);
}

QString MaskCardText(const QString &psText)
{
    QString out;
    qsizetype kept = 0;
    for (CardNumber card = cardNumberIn(psText); card.start >= 0; card = cardNumberIn(psText, card.end)) {
        out += psText.mid(kept, card.start - kept) + masked(card);
        kept = card.end;
    }
    return out + psText.mid(kept);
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
