/*
 * Uploads the e-invoice log file by FTP. putInvELog fills an FtpUploadTarget with the given server
 * and login, calls ftpUpload and passes the reason back only on failure. FTP_Put_InvELog reduces
 * the three outcomes to a bool. sendInvELog reads and checks InvELogFTP, uploads under the local
 * file's own name and shows the outcome.
 */
#include "InvELogUpload.h"

#include "core/basADODB.h"
#include "core/basBase.h"
#include "core/basWinInet.h"
#include "platform/Prompt.h"

namespace qv::inv {

namespace {
FtpSent putInvELog(const QString &pvLocalFile, const QString &pvRemoteFile, const QString &pvHost,
                   const QString &pvUserName, const QString &pvPassword, QString *pvRtnMsg)
{
    FtpUploadTarget t;
    t.host = pvHost;
    t.user = pvUserName;
    t.password = pvPassword;
    t.errorLogName = QStringLiteral("FTP_Put_InvELog-");
    QString msg;
    const FtpSent sent = ftpUpload(t, pvLocalFile, pvRemoteFile, msg);
    // The reason is copied out only on a failure with a non-empty message, so *pvRtnMsg stays
    // untouched on success or cancel.
    if (sent == FtpSent::Failed && pvRtnMsg && !msg.isEmpty())
        *pvRtnMsg = msg;
    return sent;
}
} // namespace

bool FTP_Put_InvELog(const QString &pvLocalFile, const QString &pvRemoteFile, const QString &pvHost,
                     const QString &pvUserName, const QString &pvPassword, QString *pvRtnMsg)
{
    // A cancelled upload counts as false here, the same as a failed one.
    return putInvELog(pvLocalFile, pvRemoteFile, pvHost, pvUserName, pvPassword, pvRtnMsg) == FtpSent::Sent;
}

bool splitInvELogFtp(const QString &value, QStringList &items)
{
    items = value.split(QLatin1Char(','));
    // Empty items are kept, so "a,,c" gives three items and passes, with an empty user ID; "a,b"
    // or "a,b,c,d" fail.
    return items.size() == 3;
}

QString uploadMessage(const QString &remoteName, const QString &host, bool ok, const QString &reason)
{
    const QString head = QStringLiteral("發票檔") + remoteName + QStringLiteral("上傳") + host;
    return ok ? head + QStringLiteral("成功") : head + QStringLiteral("失敗") + QStringLiteral("\r\n") + reason;
}

QString invELogFtpFormMessage() { return QStringLiteral("發票電子檔FTP傳送設定錯誤, 應設: IP,UserID,PWD"); }

void sendInvELog(const QString &localFile)
{
    // Not set: nothing to send. Not readable: said once, nothing sent or asked.
    QString ftp;
    // An absent parameter and a failed read both end here without a message from this function.
    if (readParam(QStringLiteral("InvELogFTP"), ftp) != ParamRead::Found)
        return;
    const QString title = QStringLiteral("訊息視窗");
    QStringList items;
    if (!splitInvELogFtp(ftp, items)) {
        Prompt::msgBox(invELogFtpFormMessage(), vbOKOnly, title);
        return;
    }
    const QString remote = GetFileName(localFile);
    QString reason;
    // The items are taken in order as host, user and password.
    const FtpSent sent = putInvELog(localFile, remote, items[0], items[1], items[2], &reason);
    if (sent == FtpSent::Cancelled)
        return; // the program ends: no outcome to show
    Prompt::msgBox(uploadMessage(remote, items[0], sent == FtpSent::Sent, reason), vbOKOnly, title);
}

} // namespace qv::inv
