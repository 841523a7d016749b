/*
 * Writes one void file for each cancelled invoice. writeFiles selects the period's invoice rows
 * whose delmark is 'X'. For each row it checks the invoice number with isSafeInvNo, needs a
 * readable UpdDate and skips a file that already exists; otherwise it writes one Big5 line through
 * writeNew into the Void folder under InvE_Dir. Every outcome is tallied in a Result, which
 * problemReport turns into one message that run shows after the count in the status panel.
 */
#include "InvEVoid.h"
#include "InvoiceKit.h"

#include "core/Formats.h"
#include "core/basADODB.h"
#include "core/basADOFG.h"
#include "core/basBase.h"
#include "platform/Big5.h"
#include "platform/Prompt.h"
#include "platform/UserSettings.h"

#include <QFile>
#include <QTemporaryFile>

namespace qv::inv {
namespace InvEVoid {

namespace {
// False with the reason when the file could not be created; an existing file
// is never replaced (the rename refuses to overwrite).
bool writeNew(const QString &path, const QByteArray &bytes, QString &reason)
{
    // The temporary file is made in the target's own folder, so the rename stays within one
    // directory; the XXXXXX part makes its name unique.
    QTemporaryFile tmp(GetPath(path) + QStringLiteral("/.void-XXXXXX.tmp"));
    if (!tmp.open()) {
        reason = tmp.errorString();
        return false;
    }
    // The flush before close makes a write error show up here, with its reason.
    if (tmp.write(bytes) != bytes.size() || !tmp.flush()) {
        reason = tmp.errorString();
        return false;
    }
    tmp.close();
    if (!tmp.rename(path)) {
        reason = tmp.errorString();
        return false;
    }
    // Auto-removal is switched off only after the rename succeeded, so a failure at any earlier
    // step leaves the temporary file to be deleted.
    tmp.setAutoRemove(false);
    return true;
}
} // namespace

bool isSafeInvNo(const QString &invNo)
{
    if (invNo.isEmpty())
        return false;
    for (const QChar c : invNo) {
        const ushort u = c.unicode();
        // Only ASCII letters and digits pass; anything else, non-ASCII letters included, refuses
        // the number, which is then used as a file name.
        if (!((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z')))
            return false;
    }
    return true;
}

QString filePath(const QString &invEDir, const QString &invNo)
{
    // The invoice number becomes the file name; writeFiles builds this path only for numbers that
    // isSafeInvNo accepted.
    return AddPathSep(invEDir, QStringLiteral("/")) + QStringLiteral("Void/") + invNo + QStringLiteral(".txt");
}

QString line(const QDateTime &opDate, const QDateTime &updDate, const QString &bNo)
{
    // Four comma-separated fields: the opdate day, the upddate day, the upddate time and bno, as
    // in "yyyy/MM/dd,yyyy/MM/dd,HH:mm:ss,bno".
    return opDate.toString(QStringLiteral("yyyy/MM/dd")) + QLatin1Char(',') +
           updDate.toString(QStringLiteral("yyyy/MM/dd")) + QLatin1Char(',') +
           updDate.toString(QStringLiteral("HH:mm:ss")) + QLatin1Char(',') + bNo;
}

QString selectStatement(const QDate &dateB, const QDate &dateE)
{
    return QStringLiteral("select opdate , invno , bno , upddate from invoice ") + QStringLiteral(" where opdate >= ") +
           QuotDateHQ(dateB) + QStringLiteral(" and   opdate <= ") + QuotDateHQ(dateE) +
           QStringLiteral(" and  delmark = 'X' ") + QStringLiteral(" order by invno ");
}

Result writeFiles(Database &db, const QString &invEDir, const QDate &dateB, const QDate &dateE)
{
    Result r;
    Recordset rs = db.query(selectStatement(dateB, dateE));
    // noRows reflects only an empty select; rows that are all refused or skipped still count as
    // rows.
    r.noRows = rs.eof();
    for (; !rs.eof(); rs.moveNext()) {
        const QString invNo = rs.text(QStringLiteral("invno"));
        if (!isSafeInvNo(invNo)) {
            r.refused << invNo;
            continue;
        }
        const QDateTime upd = ToDate(rs.value(QStringLiteral("upddate")));
        if (!upd.isValid()) {
            r.noUpdDate << invNo;
            continue;
        }
        const QString path = filePath(invEDir, invNo);
        // An existing file counts as produced but not written, so a rerun over the same period
        // keeps earlier files and still reports them in counted.
        if (FileExists(path)) {
            ++r.counted;
            continue;
        }
        const QString text =
            line(ToDate(rs.value(QStringLiteral("opdate"))), upd, rs.text(QStringLiteral("bno"))) + QStringLiteral("\r\n");
        QString reason;
        const Big5Result enc = Big5::encodeForFile(text);
        // The reason lists the code points Big5 could not take, and the line is then not written.
        if (!enc.ok())
            reason = QStringLiteral("買方統編含有 Big5 沒有的字: ") + Big5::codePoints(enc.unmappable);
        if (enc.ok() && writeNew(path, enc.bytes, reason)) {
            ++r.counted;
            ++r.written;
        } else if (++r.failed == 1) {
            r.firstFailure = path + QStringLiteral(" (") + reason + QLatin1Char(')');
        }
    }
    return r;
}

QString problemReport(const Result &r)
{
    QStringList parts;
    if (!r.refused.isEmpty())
        parts << QStringLiteral("發票號碼不合規則(只可英文字母及數字), 未產生作廢檔:") + QStringLiteral("\r\n") +
                     r.refused.join(QStringLiteral(", "));
    if (!r.noUpdDate.isEmpty())
        parts << QStringLiteral("作廢發票無異動日期(UpdDate), 未產生作廢檔:") + QStringLiteral("\r\n") +
                     r.noUpdDate.join(QStringLiteral(", "));
    if (r.failed > 0)
        parts << QStringLiteral("作廢發票檔寫入失敗共") + QString::number(r.failed) + QStringLiteral("筆:") +
                     QStringLiteral("\r\n") + r.firstFailure;
    // The sections are joined with CR LF; an empty string means there is nothing to report.
    return parts.join(QStringLiteral("\r\n"));
}

void run(const QDate &dateB, const QDate &dateE, StatusPanel *elaMsg)
{
    const QString title = QStringLiteral("訊息視窗");
    try {
        const QString dir = GetSetting(QStringLiteral("QV3"), QStringLiteral("IP"), QStringLiteral("InvE_Dir"));
        // An unset or missing backup folder ends with a message before any query runs.
        if (dir.isEmpty() || !DirExists(dir)) {
            Prompt::msgBox(QStringLiteral("電子發票備份路徑不存在"), vbOKOnly, title);
            return;
        }
        const Result r = writeFiles(gADO.gcnHQ, dir, dateB, dateE);
        if (r.noRows) {
            Prompt::msgBox(QStringLiteral("該日期區段內無作廢的發票"), vbOKOnly, title);
            return;
        }
        // counted includes files that already existed, not only those written in this run.
        DispElaMsg(elaMsg, QStringLiteral("產生作廢發票共") + QString::number(r.counted) + QStringLiteral("筆"));
        const QString report = problemReport(r);
        if (!report.isEmpty())
            Prompt::msgBox(report, vbOKOnly | vbExclamation, title);
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("fmQV0214_cmdInvELog_Click"), e);
    }
}

} // namespace InvEVoid
} // namespace qv::inv
