/*
 * Runs the store simulator as a child process, with a log file and optional init SQL in a
 * temporary folder, and reads its standard output line by line. start clears what an earlier run
 * left, then waits up to 20 seconds for the PORT line. It also waits for the UDP or PORTS lines
 * when those options were given, and fails early if the process ends. output and command let a
 * test read later lines and write commands, and the destructor kills the process.
 */
#include "StoreSimProcess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qvtest {

StoreSimProcess::StoreSimProcess() = default;

StoreSimProcess::~StoreSimProcess() { stop(); }

QString StoreSimProcess::program()
{
    // QV71_STORESIM, when set and not empty, names the program directly and skips the folder
    // search.
    const QString env = qEnvironmentVariable("QV71_STORESIM");
    if (!env.isEmpty())
        return env;
    // Test and bench programs sit one or two folders below the build folder.
    QDir d(QCoreApplication::applicationDirPath());
    // Looks in the application folder and up to three of its parents; the bare name is the last
    // resort.
    for (int up = 0; up < 4; ++up) {
        const QString candidate = d.filePath(QStringLiteral("tools/storesim/qv71-storesim"));
        if (QFileInfo::exists(candidate))
            return candidate;
        if (!d.cdUp())
            break;
    }
    return QStringLiteral("qv71-storesim");
}

bool StoreSimProcess::start(const QStringList &args)
{
    // A service started again says its port anew: the lines of the one before
    // must not be taken for it.
    m_lines.clear();
    m_partial.clear();
    m_port = m_udpPort = 0;
    m_ports.clear();
    QStringList all{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--log"), logFile()};
    if (!m_initSql.isEmpty()) {
        const QString f = m_dir.filePath(QStringLiteral("init.sql"));
        QFile file(f);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(m_initSql.toUtf8());
        file.close();
        all << QStringLiteral("--init-sql") << f;
    }
    all << args;
    m_proc.setProgram(program());
    m_proc.setArguments(all);
    m_proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_proc.start();
    if (!m_proc.waitForStarted(10000))
        return false;
    const bool wantUdp = args.contains(QStringLiteral("--udp-port"));
    const bool wantPorts = args.contains(QStringLiteral("--ports"));
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        readLines();
        // Each pass rescans every line read so far, so the PORTS list is cleared before it is
        // refilled rather than holding the ports twice.
        for (const QString &l : m_lines) {
            if (l.startsWith(QLatin1String("PORT ")))
                m_port = quint16(l.mid(5).toUInt());
            if (l.startsWith(QLatin1String("PORTS "))) {
                m_ports.clear();
                for (const QString &n : l.mid(6).split(u' ', Qt::SkipEmptyParts))
                    m_ports << quint16(n.toUInt());
            }
            if (l.startsWith(QLatin1String("UDP ")))
                m_udpPort = quint16(l.mid(4).toUInt());
        }
        // Example: with --udp-port given, PORT 5000 alone is not enough; the loop goes on until a
        // UDP line has arrived too.
        if (m_port && (!wantUdp || m_udpPort) && (!wantPorts || !m_ports.isEmpty()))
            return true;
        if (m_proc.state() == QProcess::NotRunning)
            return false;
        m_proc.waitForReadyRead(100);
    }
    return false;
}

void StoreSimProcess::stop()
{
    if (m_proc.state() == QProcess::NotRunning)
        return;
    m_proc.kill();
    m_proc.waitForFinished(5000);
}

QByteArray StoreSimProcess::requestLog() const
{
    QFile f(logFile());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void StoreSimProcess::command(const QByteArray &line)
{
    m_proc.write(line + '\n');
    m_proc.waitForBytesWritten(5000);
}

void StoreSimProcess::readLines()
{
    m_partial += m_proc.readAllStandardOutput();
    // Bytes after the last newline stay in m_partial until the rest of their line arrives; e.g.
    // "PORT 50" and then "00\n" give the one line "PORT 5000".
    qsizetype nl;
    while ((nl = m_partial.indexOf('\n')) >= 0) {
        m_lines << QString::fromUtf8(m_partial.left(nl));
        m_partial.remove(0, nl + 1);
    }
}

QStringList StoreSimProcess::output(const QString &prefix, int waitMs)
{
    QDeadlineTimer deadline(waitMs);
    for (;;) {
        readLines();
        // An empty prefix counts as found at once, so output() then returns the lines read so far
        // without waiting.
        bool found = prefix.isEmpty();
        for (const QString &l : m_lines)
            found = found || l.startsWith(prefix);
        if (found || deadline.hasExpired())
            return m_lines;
        m_proc.waitForReadyRead(50);
    }
}

} // namespace qvtest
