#pragma once
// The files a report preview saves from its mirror grid: comma-separated text,
// a new workbook, and rows appended to a copy of the workbook template.
//
// Workbooks are Office Open XML (.xlsx): no maintained Linux library writes the
// old binary Excel format. A new workbook has the sheet REPORT with the header
// row F0, F1, ... and one text row per grid row (cells trimmed). A template copy
// gets the grid rows appended below what its sheet REPORT holds, grid column c in
// sheet column c + 1 (A, B, ...), everything else in the file left as it was.

#include <QString>

namespace qv {

class FlexGrid;

namespace ReportExport {

// Why a save failed: the output could not be opened at all, or writing into it
// failed (no sheet REPORT, a refused cell, ...), or the text holds characters
// Big5 has no form for (error then names each and says the old file is kept).
// Callers report them differently.
enum class SaveFailure { None, CannotOpen, WriteError, TextRefused };

// Every row and column, cells joined by commas (the grid's own text save, Big5).
bool saveCsv(const FlexGrid &grid, const QString &path, QString *error = nullptr, SaveFailure *why = nullptr);
// A new workbook at path, replacing a file that is there; on failure the old file stays.
bool saveNewWorkbook(const FlexGrid &grid, const QString &path, QString *error = nullptr,
                     SaveFailure *why = nullptr);
// Appends the rows to the sheet REPORT of the workbook at path (a template copy).
bool appendToWorkbook(const FlexGrid &grid, const QString &path, QString *error = nullptr,
                      SaveFailure *why = nullptr);

// Column letters of a 0-based column number: 0 -> A, 25 -> Z, 26 -> AA.
QString columnName(int col);

} // namespace ReportExport
} // namespace qv
