#pragma once
// Sending the e-invoice log file: the server named in xxPARAM InvELogFTP
// ("IP,UserID,PWD"), through the one upload core of the upload tool.

#include <QString>
#include <QStringList>

namespace qv::inv {

// Uploads pvLocalFile as pvRemoteFile to the given server into the login
// folder; port and passive mode come from the upload tool's settings. False
// with the reason in *pvRtnMsg (when given) and in the event log; the
// password appears in no log, message or error text.
bool FTP_Put_InvELog(const QString &pvLocalFile, const QString &pvRemoteFile, const QString &pvHost,
                     const QString &pvUserName, const QString &pvPassword, QString *pvRtnMsg = nullptr);

// The InvELogFTP value split at every comma, untrimmed; true only for exactly three items.
bool splitInvELogFtp(const QString &value, QStringList &items);

// "發票檔" + remote name + "上傳" + server + "成功", or "失敗" + CR LF + reason.
QString uploadMessage(const QString &remoteName, const QString &host, bool ok, const QString &reason);

// The wrong-form message of InvELogFTP.
QString invELogFtpFormMessage();

// After the send button wrote the log file: reads InvELogFTP (empty: nothing
// more), checks its form, uploads and shows the outcome (Prompt seam).
void sendInvELog(const QString &localFile);

} // namespace qv::inv
