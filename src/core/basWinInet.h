#pragma once
// FTP upload of one file with the settings of the shared upload tool.
//
// Per-user settings read at every call (an absent value reads as ""):
//   QV3 / QVSendVHQ / chkPassiveMode   "Y": passive mode
//   QVSendVHQ / FTP / FtpHostIP        server
//   QVSendVHQ / FTP / FtpUserName      login name
//   QVSendVHQ / FTP / FtpPassword      login password (plain text; never logged)
//   QVSendVHQ / FTP / SendDir          remote folder; empty: the login folder
//   QVSendVHQ / FTP / FtpPort          port; empty, 0 or no number: 21

#include <QString>

namespace qv {

// Where an upload takes its server, login and folder from, and the name its
// run-time failures are logged under: the one difference between the uploads.
struct FtpUploadTarget {
    QString host, user, password; // password: never logged, never shown
    QString remoteDir;            // empty: the login folder
    QString errorLogName;         // LogError name prefix, the remote name is appended
};

// The settings target of FTP_put: QVSendVHQ / FTP (host, user, password, SendDir).
FtpUploadTarget ftpTargetFromSettings();

enum class FtpSent {
    Sent,
    Failed,
    // The program ended while the transfer ran (or before it began): it was
    // stopped where it stood, and the remote file is left as the server has
    // it. Nothing is logged and nothing is to be shown.
    Cancelled,
};

// The one upload core: port (QVSendVHQ / FTP / FtpPort) and passive flag
// (QV3 / QVSendVHQ / chkPassiveMode, exactly "Y") from the settings, the rest
// from the target. Failed with the reason as FTP_put words it, in psMsg and as
// a line of the event log; psMsg is left alone when sent or cancelled. The
// events of the calling thread go on while the transfer runs, so the ways out
// of the program stay open.
FtpSent ftpUpload(const FtpUploadTarget &target, const QString &psLocalFile, const QString &psRemoteFile, QString &psMsg);

// Uploads psLocalFile as psRemoteFile. False on failure, with the reason in
// psMsg ("無法開啟連線", "無法登入FTP", "無法CD到上傳目錄:" + folder,
// "無法存取檔案") and as a line of the event log; psMsg is left alone on success
// and when the program's end cancelled the upload (false, nothing logged).
bool FTP_put(const QString &psLocalFile, const QString &psRemoteFile, QString &psMsg);

// The port of an FtpPort setting: its number rounded to a whole number, 21 for
// an empty, zero or non-numeric text, -1 for one outside 1..65535.
int FtpPortFromSetting(const QString &value);

} // namespace qv
