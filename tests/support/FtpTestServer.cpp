/*
 * Runs a Python FTP script as a child process, passing it the temporary home, the user, the
 * password and, when replies are withheld, the flag "--no-226". start() waits for the script's
 * first line on standard output and reads the port from it. commands() then collects every later
 * line into m_commands. stop(), also called by the destructor, kills the process.
 */
#include "FtpTestServer.h"

#include <QDeadlineTimer>
#include <QFileInfo>

namespace qvtest {

FtpTestServer::FtpTestServer(const QString &user, const QString &password) : m_user(user), m_password(password) {}

FtpTestServer::~FtpTestServer() { stop(); }

bool FtpTestServer::start()
{
    // The system Python carries pyftpdlib; QV_PYTHON may name another one.
    QString python = qEnvironmentVariable("QV_PYTHON");
    if (python.isEmpty())
        python = QStringLiteral("/usr/bin/python3");
    const QString script = QStringLiteral(QV_SOURCE_DIR "/tests/support/ftpserver.py");
    m_proc.setProcessChannelMode(QProcess::SeparateChannels);
    QStringList args{script, m_home.path(), m_user, m_password};
    // withholdTransferReply() only takes effect if it is called before this point, since the flag
    // travels on the command line.
    if (m_withhold)
        args << QStringLiteral("--no-226");
    m_proc.start(python, args);
    if (!m_proc.waitForStarted(10000)) {
        m_error = QStringLiteral("cannot start ") + python;
        return false;
    }
    // Waits until a whole line is there, the process exits, or 20 s pass in total; the remaining
    // time keeps each wait inside that limit.
    QDeadlineTimer deadline(20000);
    while (!m_proc.canReadLine() && m_proc.state() == QProcess::Running && !deadline.hasExpired())
        m_proc.waitForReadyRead(int(deadline.remainingTime()));
    if (!m_proc.canReadLine()) {
        m_error = QString::fromLocal8Bit(m_proc.readAllStandardError());
        return false;
    }
    m_port = m_proc.readLine().trimmed().toInt();
    // A first line that is not a number parses as 0, so start() returns false.
    return m_port > 0;
}

void FtpTestServer::stop()
{
    if (m_proc.state() != QProcess::NotRunning) {
        m_proc.kill();
        m_proc.waitForFinished(10000);
    }
}

QStringList FtpTestServer::commands()
{
    // The server prints each command before it answers it, so everything of a
    // finished exchange is in the pipe already.
    while (m_proc.waitForReadyRead(50)) {
    }
    // m_commands keeps what earlier calls read, so each call appends only the new lines and
    // returns everything so far.
    while (m_proc.canReadLine())
        m_commands << QString::fromLatin1(m_proc.readLine().trimmed());
    return m_commands;
}

} // namespace qvtest
