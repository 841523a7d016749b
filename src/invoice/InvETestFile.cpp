/*
 * Runs the test-file button. run takes the selected row of fgTestFile, checks its start and end
 * texts with checkPeriod, and has InvELog::PrintInvElogTXT write the file under the row's file
 * name. When InvELogFTP is set and the user agrees, saveUploadSettings copies its three items into
 * the upload tool's settings. ftpUpload then sends the file to a target built by
 * ftpTargetFromSettings, so the save has to come before that read.
 */
#include "InvETestFile.h"

#include "InvELogUpload.h"
#include "core/basADODB.h"
#include "core/basBase.h"
#include "core/basWinInet.h"
#include "platform/FlexGrid.h"
#include "platform/Prompt.h"
#include "platform/UserSettings.h"

namespace qv::inv {
namespace InvETestFile {

QString checkPeriod(const QString &startText, const QString &endText, QDate &dateB, QDate &dateE)
{
    // InputDate parses each trimmed text. Only the dates are compared, so an equal start and end
    // pass.
    const QDateTime b = InputDate(startText.trimmed());
    const QDateTime e = InputDate(endText.trimmed());
    if (!b.isValid() || !e.isValid())
        return QStringLiteral("日期格式錯誤, 請檢查");
    if (e.date() < b.date())
        return QStringLiteral("結束日期比開始日期大, 請檢查");
    dateB = b.date();
    dateE = e.date();
    return {};
}

bool saveUploadSettings(const QStringList &items)
{
    const QString app = QStringLiteral("QVSendVHQ"), sec = QStringLiteral("FTP");
    // Each later save stands on the left of &&, so it runs even after an earlier one failed; ok
    // ends false if any save failed. items.value gives an empty string for a missing index.
    bool ok = SaveSetting(app, sec, QStringLiteral("FtpHostIP"), items.value(0));
    ok = SaveSetting(app, sec, QStringLiteral("FtpUserName"), items.value(1)) && ok;
    ok = SaveSetting(app, sec, QStringLiteral("FtpPassword"), items.value(2)) && ok;
    ok = SaveSetting(app, sec, QStringLiteral("SendDir"), QString()) && ok;
    return ok;
}

QString run(const FlexGrid &fgTestFile, const QString &posId, const KeypadAsk &keypad)
{
    const QString title = QStringLiteral("訊息視窗");
    try {
        // A grid with only its header row holds no test case: the function returns without a
        // message.
        if (fgTestFile.rows() <= 1)
            return {};
        const int row = fgTestFile.row();
        // A row below 1 means the header row or no selection.
        if (row < 1) {
            Prompt::msgBox(QStringLiteral("請先選擇設定條件"), vbOKOnly, QString());
            return {};
        }
        QDate b, e;
        const QString bad = checkPeriod(fgTestFile.textMatrix(row, 0), fgTestFile.textMatrix(row, 1), b, e);
        if (!bad.isEmpty()) {
            Prompt::msgBox(bad, vbOKOnly, QString());
            return {};
        }
        // Column 2 holds the file name, trimmed; when it is empty, PrintInvElogTXT falls back to
        // the save dialog.
        const QString path = InvELog::PrintInvElogTXT(b, e, fgTestFile.textMatrix(row, 2).trimmed(), posId, keypad);
        if (path.isEmpty())
            return {};
        // The file is written; an upload setting that cannot be read is said
        // once and nothing is sent or asked.
        QString ftp;
        if (readParam(QStringLiteral("InvELogFTP"), ftp) != ParamRead::Found)
            return path;
        // The question comes only after the file was written and InvELogFTP was found.
        if (Prompt::msgBox(QStringLiteral("是否要傳送FTP?"), vbOKCancel, title) != vbOK)
            return path;
        QStringList items;
        if (!splitInvELogFtp(ftp, items)) {
            Prompt::msgBox(invELogFtpFormMessage(), vbOKOnly, title);
            return path;
        }
        if (!saveUploadSettings(items)) {
            Prompt::msgBox(QStringLiteral("上傳設定無法寫入:") + UserSettings::filePath(), vbOKOnly, title);
            return path;
        }
        const QString remote = GetFileName(path);
        QString reason;
        const FtpSent sent = ftpUpload(ftpTargetFromSettings(), path, remote, reason);
        if (sent == FtpSent::Cancelled)
            return path; // the program ends: no outcome to show
        // The message names items[0], the host from InvELogFTP that saveUploadSettings stored as
        // FtpHostIP.
        Prompt::msgBox(uploadMessage(remote, items[0], sent == FtpSent::Sent, reason), vbOKOnly, title);
        return path;
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("fmQV0214_cmdGenELogFile_Click"), e);
        return {};
    }
}

} // namespace InvETestFile
} // namespace qv::inv
