#pragma once
// A loopback FTP server (pyftpdlib) for upload tests: one user, a temporary
// home folder, a free port chosen by the server itself.

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace qvtest {

class FtpTestServer {
public:
    FtpTestServer(const QString &user = QStringLiteral("qvuser"), const QString &password = QStringLiteral("qv-pass"));
    ~FtpTestServer();

    // From the first upload on, the server stores the file but answers
    // nothing any more (no 226, no answer to QUIT). Before start().
    void withholdTransferReply() { m_withhold = true; }
    // Starts the server; false (with the reason in error()) when it does not come up.
    bool start();
    void stop();

    int port() const { return m_port; }
    QString home() const { return m_home.path(); }
    QString error() const { return m_error; }
    // Names of the commands the server has received so far (USER, PASV, STOR ...).
    QStringList commands();

private:
    QString m_user, m_password, m_error;
    QTemporaryDir m_home;
    QProcess m_proc;
    int m_port = 0;
    bool m_withhold = false;
    QStringList m_commands;
};

} // namespace qvtest
