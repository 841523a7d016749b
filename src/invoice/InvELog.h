#pragma once
// The e-invoice log file: every InvELog row of a period as one fixed-layout
// Big5 line (CR LF), named after the store's e-invoice store and POS numbers
// and the half month of the period. The two numbers live in xxPARAM and are
// asked for on the keypad when missing.

#include "platform/Database.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

namespace qv::inv {

// Opens the letter keypad with an empty display; true when Enter confirmed the text.
using KeypadAsk = std::function<bool(QString &text)>;

// xxPARAM InvELogStoreNo (3 characters) and InvELogPosNo (5 characters).
struct InvELogIds {
    QString storeNo;
    QString posNo;
};

namespace InvELog {

// "01" when the period starts on the 1st or ends on or before the 15th, else "02".
QString halfMonthCode(const QDate &dateB, const QDate &dateE);

// "eInvoice_" + POS number + last character of posId + "_" + yymm of the start
// + half-month code + "." + store number.
QString fileName(const InvELogIds &ids, const QString &posId, const QDate &dateB, const QDate &dateE);

// One line without its CR LF; widths count Big5 bytes, a cut never splits a
// character. logDate is the column's value (date or text).
QString line(const InvELogIds &ids, const QVariant &logDate, const QString &checkNo, const QString &invNo,
             const QString &bNo, const QString &listNo, const QString &lineText);

// The statements that take line feeds and carriage returns out of every
// stored LineText, in the dialect of the database kind.
QStringList cleanStatements(DbKind kind);

// The period's rows, in file order; dates as "YYYY/MM/DD" text.
QString selectStatement(const QString &dateB, const QString &dateE);

// A plain file name: not empty, no "/", "\", "..", no control character.
bool isBareFileName(const QString &name);

// Reads both numbers, asks for a missing one on the keypad, refuses a wrong
// one with its message (through the Prompt seam) and stores a good one.
// True with both numbers valid. A POS number is stored only when it has
// 5 characters, so a wrong typed one is asked for again next time. A number
// that cannot be read is never asked for: false, its failure said once.
bool askIds(InvELogIds &ids, const KeypadAsk &keypad);

enum class WriteResult { Written, NoRows };
// Cleans the table, selects the period and writes the file through a
// temporary file beside it, renamed when the last line is written; with no
// rows nothing is created. Throws (DbError, AppError) on failure, the old file
// then stays as it was.
WriteResult writeFile(Database &db, const InvELogIds &ids, const QString &dateB, const QString &dateE,
                      const QString &path);

// The whole log-file step of the send and test-file buttons: numbers, output
// path (testFile in the DAT folder, else the save dialog), file, messages.
// Returns the written file's path, or "" when nothing was written.
QString PrintInvElogTXT(const QDate &dateB, const QDate &dateE, const QString &testFile, const QString &posId,
                        const KeypadAsk &keypad);

} // namespace InvELog
} // namespace qv::inv
