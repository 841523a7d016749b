/*
 * Sets up the program's settings and reports failures and log lines. InitGlobal works out the
 * settings, log and error file paths from the program folder (or a given folder), trims oversized
 * logs and fills gBase from section PARAM of the settings file. The log writers and reporters then
 * append to the files whose paths it stored in gBase. Every report first passes sayOncePerAction,
 * which lets one failure per action through and drops the rest. Text is written Big5-encoded with
 * CR LF line ends.
 */
#include "basBase.h"

#include "Formats.h"
#include "platform/Big5.h"
#include "platform/Clock.h"
#include "platform/EventTurn.h"
#include "platform/IniFile.h"
#include "platform/ProgramInfo.h"
#include "platform/Prompt.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostInfo>

#include <pwd.h>
#include <unistd.h>

namespace qv {
namespace {

// Appended after the encoded text, so every line ends in CR LF on any platform.
const QByteArray kCRLF("\r\n");

// Appends bytes to a file, creating it; false on any failure.
bool appendBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    // A short write counts as failure; close() flushes, so its error is checked afterwards too.
    bool ok = f.write(bytes) == bytes.size();
    f.close();
    return ok && f.error() == QFileDevice::NoError;
}

void checkSize(const QString &path, const QVariant &maxKB)
{
    // The limit's text is read as a number the classic way ("100KB" is 100).
    const double limit = maxKB.isValid() && !maxKB.isNull() ? Val(maxKB) : 100;
    QFileInfo fi(path);
    if (path.isEmpty() || !fi.isFile())
        return;
    // With CheckLogSize(1000) the limit is 1000 * 1024 = 1,024,000 bytes; a larger file is deleted
    // whole, not shortened.
    if (double(fi.size()) > limit * 1024.0)
        QFile::remove(path);
}

QString joinPath(const QString &folder, const QString &name)
{
    // Adds one separator only when needed: "/opt/app" and "../DAT/X.INI" give
    // "/opt/app/../DAT/X.INI".
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

} // namespace

// --- Settings -----------------------------------------------------------

void InitGlobal(const QString &pvIniFile, const QString &pvPath)
{
    try {
        const QString folder = ProgramInfo::folder();
        // Relative paths used later in the program resolve against the program folder.
        QDir::setCurrent(folder);
        const QString iniName = pvIniFile.isEmpty() ? QStringLiteral("KXPARAM.INI") : pvIniFile;
        const QString prog = ProgramInfo::name();
        if (pvPath.isEmpty()) {
            gBase.gsIniFile = joinPath(folder, "../DAT/" + iniName);
            gBase.gsLogFile = joinPath(folder, "../LOG/" + prog + ".LOG");
            gBase.gsErrFile = joinPath(folder, "../LOG/" + prog + ".ERR");
        } else {
            gBase.gsIniFile = joinPath(pvPath, iniName);
            gBase.gsLogFile = joinPath(pvPath, prog + ".LOG");
            gBase.gsErrFile = joinPath(pvPath, prog + ".ERR");
        }
        // Runs after the paths are set, because checkSize reads gBase.gsLogFile and
        // gBase.gsErrFile.
        CheckLogSize(1000);
        CheckErrSize(1000);

        // An empty value is treated like a missing key, so it takes the default.
        auto key = [](const char *k, const QString &def = {}) {
            QString v = GetIni(gBase.gsIniFile, QStringLiteral("PARAM"), QString::fromLatin1(k));
            return v.isEmpty() ? def : v;
        };
        gBase.gsCustName = key("CustName");
        gBase.gsCorpName = key("CorpName");
        gBase.gsCalendar = key("Calendar", QStringLiteral("YYYY/MM/DD"));
        gBase.gsDateSep = key("DateSep", QStringLiteral("/"));
        gBase.gsLogoFile = key("LogoFile");
        gBase.gsPrintCheckLogo = key("PrintCheckLogo");
        if (!gBase.gsPrintCheckLogo.isEmpty())
            gBase.gsPrintCheckLogo = joinPath(folder, "../DAT/" + gBase.gsPrintCheckLogo);
        gBase.gsUserID = key("DefUserID", GetLoginUser().left(20));
        gBase.gsComputerName = GetComputer();
        gBase.gsAmtFmt = key("AmtFmt", QStringLiteral("#,##0"));
        // Needs gsIniFile, so it comes after the paths are set.
        LoadCipherSettings(gBase.gsIniFile);
        gBase.gsDateQuote = QStringLiteral("'");
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("InitGlobal"), e);
    }
}

QString DatFolder()
{
    QDir parent(ProgramInfo::folder());
    parent.cdUp();
    const QStringList entries = parent.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &e : entries)
        if (e.compare(QLatin1String("DAT"), Qt::CaseInsensitive) == 0)
            return parent.absoluteFilePath(e);
    parent.mkdir(QStringLiteral("DAT"));
    return parent.absoluteFilePath(QStringLiteral("DAT"));
}

QString GetIni(const QString &psIniFile, const QString &psSection, const QString &psKey)
{
    return IniFile::read(psIniFile, psSection, psKey);
}

void WriteIni(const QString &psIniFile, const QString &psSection, const QString &psKey, const QString &psValue)
{
    IniFile::write(psIniFile, psSection, psKey, psValue);
}

void CheckLogSize(const QVariant &pvMaxKB) { checkSize(gBase.gsLogFile, pvMaxKB); }
void CheckErrSize(const QVariant &pvMaxKB) { checkSize(gBase.gsErrFile, pvMaxKB); }

QString GetLoginUser()
{
    // The USER variable comes first; the password entry of the real user id is used only when it
    // is empty.
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty()) {
        if (const passwd *pw = getpwuid(getuid()))
            user = QString::fromLocal8Bit(pw->pw_name);
    }
    return user.left(255);
}

QString GetComputer() { return QHostInfo::localHostName().left(255); }

// --- Error reporting and logs -----------------------------------------

QString errorStampLine()
{
    return Clock::now().toString(QStringLiteral("'**記錄時間 - 'yy/MM/dd, HH:mm:ss' '"));
}

QString errorMessageText(const QString &procName, const Failure &err)
{
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("處理程序: (") + procName + ')' + crlf
         + QStringLiteral("執行錯誤, 代碼: ") + QString::number(err.number) + crlf
         + QStringLiteral("訊息: ") + crlf
         + QStringLiteral("     ") + err.description + crlf
         + crlf;
}

namespace {

void appendErrorBlock(const QString &procName, const Failure &err)
{
    const QString msg = errorMessageText(procName, err);
    appendBytes(gBase.gsErrFile, Big5::encode(errorStampLine()) + kCRLF + Big5::encode(msg));
}

const auto g_saidForAction = std::make_shared<bool>(false);

// A database that fails an action fails every statement of it, and most
// procedures report their own failure: the first report says it (one log
// block, one message, whichever reporter it reaches), the others of the same
// action are dropped. The action ends when the event loop turns again. A
// wait cut short by the program's end is no failure: nothing is said.
bool sayOncePerAction(const QString &procName, const Failure &err)
{
    // Returning true tells the caller the failure is dealt with and it should report nothing.
    if (err.ending)
        return true;
    if (!err.oncePerAction)
        return false;
    if (*g_saidForAction)
        return true;
    *g_saidForAction = true;
    appendErrorBlock(procName, err);
    Prompt::beep();
    Prompt::msgBox(err.description, vbExclamation, Prompt::appTitle());
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    // Lowered once the loop turns after the box: the box's own loop is still
    // the same action.
    raiseForThisTurn(g_saidForAction);
    return true;
}

} // namespace

void LogError(const QString &pvProcName, const Failure &err)
{
    if (sayOncePerAction(pvProcName, err))
        return;
    appendErrorBlock(pvProcName, err);
}

int ShowErrorRet(const QString &pvProcName, const Failure &err)
{
    // A dropped or once-per-action report returns vbOK without a second box.
    if (sayOncePerAction(pvProcName, err))
        return vbOK;
    Prompt::beep();
    LogError(pvProcName, err);
    // A plain failure shows only its description; otherwise the box shows the same text as the
    // error block.
    int answer = Prompt::msgBox(err.plain ? err.description : errorMessageText(pvProcName, err), vbExclamation,
                                Prompt::appTitle());
    // Back to the default pointer, however many wait pointers were stacked.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    return answer;
}

void ShowError(const QString &pvProcName, const Failure &err) { ShowErrorRet(pvProcName, err); }

void WriteLog(const QString &psMsg, const QString &pvLogFile)
{
    const QString file = pvLogFile.isEmpty() ? gBase.gsLogFile : pvLogFile;
    const QString line = Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss' => '")) + psMsg;
    if (!appendBytes(file, Big5::encode(line) + kCRLF))
        LogError(QStringLiteral("WriteLog"), {errFileIO, QStringLiteral("無法寫入檔案 ") + file});
}

void WriteTEXT(const QString &psText, const QString &psFileName)
{
    if (!appendBytes(psFileName, Big5::encode(psText) + kCRLF))
        ShowError(QStringLiteral("WriteTEXT"), {errFileIO, QStringLiteral("無法寫入檔案 ") + psFileName});
}

} // namespace qv
