#pragma once
// Void-invoice files: one small Big5 file per voided invoice of a period,
// <InvE_Dir>/Void/<InvNo>.txt, written once and never touched again.

#include "platform/Database.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace qv {
class StatusPanel;
}

namespace qv::inv {

namespace InvEVoid {

// Invoice numbers become file names: letters and digits (ASCII) only.
bool isSafeInvNo(const QString &invNo);

// The backup folder with a separator added when missing, + "Void/" + InvNo + ".txt".
QString filePath(const QString &invEDir, const QString &invNo);

// "YYYY/MM/DD,YYYY/MM/DD,hh:mm:ss,BNo" (business date, date and time of UpdDate).
QString line(const QDateTime &opDate, const QDateTime &updDate, const QString &bNo);

// The period's voided invoices in invoice-number order; date literals in
// the shared database's own quoting.
QString selectStatement(const QDate &dateB, const QDate &dateE);

struct Result {
    bool noRows = false;
    int counted = 0;        // invoices whose file exists after the run (old or new)
    int written = 0;        // files written by this run
    int failed = 0;         // files that could not be written
    QString firstFailure;   // path and reason of the first failed write
    QStringList refused;    // invoice numbers that are no safe file name
    QStringList noUpdDate;  // voided invoices without UpdDate
};

// Writes the missing files of the period. A new file is written whole
// (temporary file, renamed without replacing); an existing one is left alone.
// Throws DbError when the statement fails.
Result writeFiles(Database &db, const QString &invEDir, const QDate &dateB, const QDate &dateE);

// The report of skipped and failed invoices, or "" when there is none.
QString problemReport(const Result &r);

// The void mode of the send button: InvE_Dir (QV3 / IP) check, files, the
// status text on the panel and the messages (Prompt seam). Failures of the
// database go to ShowError under "fmQV0214_cmdInvELog_Click".
void run(const QDate &dateB, const QDate &dateE, StatusPanel *elaMsg);

} // namespace InvEVoid
} // namespace qv::inv
