/*
 * Checks addresses and ports, builds the viewer and ping argument lists and starts both programs.
 * startViewer checks its input again, may write the password to a private file, starts the viewer
 * without waiting and may feed the password on standard input; the process belongs to the
 * application object and deletes itself when it finishes or fails to start. runPing waits in a
 * local event loop ended by the process, a failed start or a timer, then kills a ping still
 * running. The address always goes in as an argument of its own.
 */
#include "RemoteTools.h"

#include "core/basBase.h"
#include "platform/Big5.h"
#include "platform/ProgramEnd.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

namespace qv::RemoteTools {

bool isHostOrAddress(const QString &text)
{
    // 253 characters is the longest host name DNS allows.
    if (text.isEmpty() || text.size() > 253)
        return false;
    QHostAddress a;
    // IPv4 and IPv6 literals are accepted here before the label check.
    if (a.setAddress(text))
        return true;
    static const QRegularExpression label(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?$"));
    // Each dot-separated label must match; an empty label, as in "a..b" or a trailing dot, fails.
    const QStringList parts = text.split(u'.');
    for (const QString &p : parts)
        if (!label.match(p).hasMatch())
            return false;
    // All-digit dotted text that is no valid address is a mistyped address.
    static const QRegularExpression digitsAndDots(QStringLiteral("^[0-9.]+$"));
    // Dotted digits such as 999.1 pass the label check but are refused here.
    return !digitsAndDots.match(text).hasMatch();
}

bool isPortNumber(const QString &text)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
    if (!digits.match(text).hasMatch())
        return false;
    // At most five digits, so toInt cannot overflow; "0" and "65536" are refused by the range
    // check.
    const int n = text.toInt();
    return n >= 1 && n <= 65535;
}

ViewerSettings ViewerSettings::fromIni(const QString &iniFile)
{
    ViewerSettings s;
    const QString p = GetIni(iniFile, QStringLiteral("PARAM"), QStringLiteral("VNCViewer")).trimmed();
    const QString a = GetIni(iniFile, QStringLiteral("PARAM"), QStringLiteral("VNCViewerArgs")).trimmed();
    // An empty or missing setting keeps the default.
    if (!p.isEmpty())
        s.program = p;
    if (!a.isEmpty())
        s.args = a;
    return s;
}

QStringList viewerArguments(const ViewerSettings &s, const QString &host, const QString &port,
                            const QString &passwordFile)
{
    QStringList out;
    // Only spaces separate words and empty words are dropped; "{host}::{port}" stays one argument
    // after replacement.
    for (QString w : s.args.split(u' ', Qt::SkipEmptyParts)) {
        w.replace(QStringLiteral("{host}"), host);
        w.replace(QStringLiteral("{port}"), port);
        w.replace(QStringLiteral("{pwfile}"), passwordFile);
        out << w;
    }
    return out;
}

bool passwordOnStdin(const ViewerSettings &s)
{
    // Only the whole word counts; "-autopass=1" would not.
    return s.args.split(u' ', Qt::SkipEmptyParts).contains(QStringLiteral("-autopass"));
}

// Any occurrence counts, even inside a longer word.
bool passwordInFile(const ViewerSettings &s) { return s.args.contains(QStringLiteral("{pwfile}")); }

bool startViewer(const ViewerSettings &s, const QString &host, const QString &port, const QString &password,
                 QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (!isHostOrAddress(host))
        return fail(QStringLiteral("位址不正確: ") + host);
    if (!isPortNumber(port))
        return fail(QStringLiteral("連接埠號碼不正確: ") + port);

    // The password file lives in a folder only the owner can enter; the folder
    // goes when the viewer ends.
    std::shared_ptr<QTemporaryDir> dir;
    QString pwFile;
    if (passwordInFile(s)) {
        // QTemporaryDir fills XXXXXX with a unique suffix and removes the folder when destroyed.
        dir = std::make_shared<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/qv71vnc-XXXXXX"));
        if (!dir->isValid())
            return fail(QStringLiteral("無法建立暫存資料夾"));
        // Owner-only read, write and enter on the folder.
        QFile::setPermissions(dir->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        pwFile = dir->filePath(QStringLiteral("passwd"));
        QFile f(pwFile);
        // NewOnly fails if the file already exists instead of writing into it.
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return fail(f.errorString());
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // Written as Big5 bytes with no newline, unlike the standard input hand-over.
        const QByteArray bytes = Big5::encode(password);
        const bool written = f.write(bytes) == bytes.size();
        f.close();
        // A viewer started without its password would only ask the operator again;
        // say why instead.
        if (!written || f.error() != QFileDevice::NoError)
            return fail(QStringLiteral("無法寫入密碼檔: ") + f.errorString());
    }

    // Parented to the application object so it outlives this call.
    auto *proc = new QProcess(QCoreApplication::instance());
    proc->setProgram(s.program);
    proc->setArguments(viewerArguments(s, host, port, pwFile));
    proc->setProcessChannelMode(QProcess::ForwardedChannels);
    // Both lambdas hold a copy of dir, so the temporary folder lives until the connections go away
    // with the process object.
    QObject::connect(proc, &QProcess::finished, proc, [proc, dir] { proc->deleteLater(); });
    QObject::connect(proc, &QProcess::errorOccurred, proc, [proc, dir](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            proc->deleteLater();
    });
    proc->start();
    // Waits at most 10 seconds for the viewer to start.
    if (!proc->waitForStarted(10000)) {
        const QString why = proc->errorString();
        proc->deleteLater();
        return fail(why);
    }
    if (passwordOnStdin(s)) {
        if (!password.isEmpty())
            proc->write(Big5::encode(password) + '\n');
        proc->closeWriteChannel();
    }
    return true;
}

QString pingProgram() { return QStringLiteral("ping"); }

QStringList pingArguments(const QString &address)
{
    // -c 4 sends four requests and -W 3 waits three seconds for each reply.
    return {QStringLiteral("-c"), QStringLiteral("4"), QStringLiteral("-W"), QStringLiteral("3"), address};
}

int runPing(const QString &address, QString *output, int timeoutMs)
{
    // An invalid address gives -1 before anything starts, and output is left untouched.
    if (!isHostOrAddress(address))
        return -1;
    QProcess proc;
    proc.setProgram(pingProgram());
    proc.setArguments(pingArguments(address));
    proc.setProcessChannelMode(QProcess::MergedChannels);
    // Checked before the start, so nothing is started while the program ends.
    if (ProgramEnd::ending())
        return -3;
    QEventLoop loop;
    ProgramEnd::wakeOnEnd(loop);
    QObject::connect(&proc, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&proc, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            loop.quit();
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    proc.start();
    deadline.start(timeoutMs);
    // A start that failed at once skips the loop; otherwise it runs until ping finishes, fails or
    // the deadline passes.
    if (proc.state() != QProcess::NotRunning || proc.error() != QProcess::FailedToStart)
        loop.exec();
    // Still running after the loop (deadline or ending): killed and given up to 3 seconds to
    // finish.
    if (proc.state() != QProcess::NotRunning) {
        proc.kill();
        proc.waitForFinished(3000);
    }
    if (ProgramEnd::ending())
        return -3; // this program ends: the ping was stopped, its output is no answer
    // The merged output is read even after a kill, so a timed-out ping still shows what it
    // printed.
    if (output)
        *output = QString::fromLocal8Bit(proc.readAll());
    if (proc.error() == QProcess::FailedToStart)
        return -1;
    // A failed start gives -1 before the deadline and crash checks are reached.
    if (timedOut || proc.exitStatus() != QProcess::NormalExit)
        return -2;
    // ping's own exit code: 0 when replies came back.
    return proc.exitCode();
}

} // namespace qv::RemoteTools
