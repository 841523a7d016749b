#pragma once
// Uploads one file to an FTP server (libcurl): direct connection, login,
// optional passive mode, an optional folder change, binary store. The
// outcome names the step that failed, so callers can word their reason.

#include <QString>

namespace qv {

struct FtpRequest {
    QString host;              // name, IPv4 or IPv6 address
    int port = 21;             // 1..65535
    QString user;
    QString password;          // never logged, never put into any text
    QString remoteDir;         // empty: the login folder
    bool passive = false;
    // Active mode: the address the server connects back to; "-" is the local
    // address of the control connection.
    QString activeAddress = QStringLiteral("-");
    int connectTimeoutMs = 20000;
    int responseTimeoutMs = 30000; // a server reply that takes longer fails the step
    int stallSeconds = 60;         // a transfer that moves no byte this long fails
};

// Cancelled is no step: the program ended while the transfer ran (or before
// it began), and it was stopped where it stood.
enum class FtpStep { None, Session, Login, ChangeDir, Store, Cancelled };

struct FtpOutcome {
    FtpStep failed = FtpStep::None;
    QString detail; // the library's error text (holds no password)
    bool ok() const { return failed == FtpStep::None; }
};

class FtpClient {
public:
    // Stores localFile under remoteName (Big5 on the wire, as the servers
    // expect) in remoteDir. A local file that cannot be read stores nothing:
    // the server is still reached, logged into and the folder changed, so a
    // failure there is reported first.
    static FtpOutcome put(const FtpRequest &request, const QString &localFile, const QString &remoteName);
};

} // namespace qv
