/*
 * Uploads one local file by FTP. The server, login and folder come from an FtpUploadTarget, and
 * the port and passive flag from the per-user settings read on every call. FTP_put builds the
 * target from the QVSendVHQ / FTP settings and hands it to ftpUpload. ftpUpload runs
 * FtpClient::put and turns the step that failed into a logged reason and a result.
 */
#include "basWinInet.h"

#include "Formats.h"
#include "basBase.h"
#include "platform/FtpClient.h"
#include "platform/UserSettings.h"

#include <cmath>

namespace qv {
int FtpPortFromSetting(const QString &value)
{
    const double n = Val(value);
    // Val gives a double; an infinite or NaN value cannot be a port.
    if (!std::isfinite(n))
        return -1;
    // Whole-number conversion rounds halves to even, as the classic one does.
    const double r = std::nearbyint(n);
    // Examples: "0" and "0.4" round to 0 and give 21; "21.5" rounds to 22; "70000" and "-3" give
    // -1.
    if (r == 0)
        return 21;
    if (r < 1 || r > 65535)
        return -1;
    return int(r);
}

FtpUploadTarget ftpTargetFromSettings()
{
    const QString app = QStringLiteral("QVSendVHQ"), sec = QStringLiteral("FTP");
    FtpUploadTarget t;
    t.host = GetSetting(app, sec, QStringLiteral("FtpHostIP"));
    t.user = GetSetting(app, sec, QStringLiteral("FtpUserName"));
    t.password = GetSetting(app, sec, QStringLiteral("FtpPassword"));
    t.remoteDir = GetSetting(app, sec, QStringLiteral("SendDir"));
    t.errorLogName = QStringLiteral("FTP_put-");
    return t;
}

FtpSent ftpUpload(const FtpUploadTarget &target, const QString &psLocalFile, const QString &psRemoteFile, QString &psMsg)
{
    try {
        // Read again on each call, so a changed setting is used by the next upload without a
        // restart.
        const QString passive = GetSetting(QStringLiteral("QV3"), QStringLiteral("QVSendVHQ"), QStringLiteral("chkPassiveMode"));
        FtpRequest rq;
        rq.host = target.host;
        rq.user = target.user;
        rq.password = target.password;
        rq.remoteDir = target.remoteDir;
        rq.port = FtpPortFromSetting(GetSetting(QStringLiteral("QVSendVHQ"), QStringLiteral("FTP"), QStringLiteral("FtpPort")));
        rq.passive = passive == QLatin1String("Y");

        const FtpOutcome out = FtpClient::put(rq, psLocalFile, psRemoteFile);
        QString reason;
        // Only a failed step sets a reason. Success and cancellation return before anything is
        // logged or psMsg is touched.
        switch (out.failed) {
        case FtpStep::None:
            return FtpSent::Sent;
        case FtpStep::Cancelled:
            return FtpSent::Cancelled;
        case FtpStep::Session:
            reason = QStringLiteral("無法開啟連線");
            break;
        case FtpStep::Login:
            reason = QStringLiteral("無法登入FTP");
            break;
        case FtpStep::ChangeDir:
            // The reason names the folder exactly as the target gave it.
            reason = QStringLiteral("無法CD到上傳目錄:") + rq.remoteDir;
            break;
        case FtpStep::Store:
            reason = QStringLiteral("無法存取檔案");
            break;
        }
        WriteLog(reason);
        psMsg = reason;
        return FtpSent::Failed;
    } catch (const std::exception &e) {
        // A thrown failure is logged under the target's log name followed by the remote file name,
        // and psMsg keeps its old text.
        LogError(target.errorLogName + psRemoteFile, e);
        return FtpSent::Failed;
    }
}

bool FTP_put(const QString &psLocalFile, const QString &psRemoteFile, QString &psMsg)
{
    return ftpUpload(ftpTargetFromSettings(), psLocalFile, psRemoteFile, psMsg) == FtpSent::Sent;
}

} // namespace qv
