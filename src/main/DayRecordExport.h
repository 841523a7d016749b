#pragma once
// File names and writers of the day-record exports: the checks and invoice
// files in the program folder, the month-closing and income/expense files in
// the DAT folder and the stored-value card log, which can grow by appending.

#include "platform/FlexGrid.h"

#include <QDate>
#include <QString>

namespace qv::DayRecordExport {

// <program folder>/QVSQ_YYYYMMDD帳單.CSV and ...發票.CSV, by the computer's date.
QString checksFile(const QDate &today);
QString invoicesFile(const QDate &today);
// <DAT folder>/日結記錄檔_YYYYMM.CSV and 收支檔_YYYYMMDD.CSV (the folder is created).
QString monthFile(const QDate &day);
QString slipFile(const QDate &day);
// "ICLog_YYYYMMDD.csv"
QString cardLogName(const QDate &day);

// The whole grid, heading row first, as the grid saves itself, but a card
// number in a column of typed text ("客戶編號", "備註", "備註說明") masked
// (TypedTextShown); the grid is not changed. Throws AppError when the file
// cannot be written.
void saveGridFile(const FlexGrid &grid, const QString &file);

// The card log: with append and an existing file, the old content and the
// data rows; otherwise the heading line and the data rows, a card in its
// "備註" column masked (TypedTextShown). Written through a
// temporary file, so a failure leaves the old file. Throws AppError.
void writeCardLog(const FlexGrid &grid, const QString &file, bool append);

} // namespace qv::DayRecordExport
