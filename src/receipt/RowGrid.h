#pragma once
// One column grid for a block of rows that the forms draw as tables of their
// own (a bill's item rows, its totals rows, a ticket's item rows). The engine
// fits each table to its own figures, so a long figure in one row would move
// that row's columns out of line with the rows around it; the rows of a block
// take one format worked out from all of them before the first is drawn.

#include <QList>
#include <QString>
#include <QStringList>

namespace qv {

class PrintDoc;
struct PrintFont;
struct TableOptions;

// The rows' format: every column as wide as format says, or as the widest
// figure that a row puts in it needs at font, whichever is wider. The room
// comes from the column wrap (the one holding names and remarks, which wrap),
// so the block keeps its total width as long as that column keeps minWrap
// twips; only past that does the block grow. Alignment marks are kept. The
// column wrap and the columns format marks '~' are text columns: what they
// hold never counts as a figure (a long run of digits in a remark breaks
// instead of widening the table); the format returned marks them.
QString gridFormat(const PrintDoc &vsp, const PrintFont &font, const QString &format, const QList<QStringList> &rows,
                   int wrap, int minWrap = 800);

// A heading drawn above the rows in a format of the same columns: each of its
// columns grows or shrinks as much as the rows' column did from base to grid,
// so the headings stay over their rows.
QString gridHeading(const QString &heading, const QString &base, const QString &grid);

// A heading row drawn directly on top of the rows (one block with them): it
// takes the rows' column widths and keeps its own alignment marks.
QString headingOn(const QString &heading, const QString &rows);

// The height of a row of cells in format at the document's font and line
// spacing. Counted generously (a cell that wraps is given a line more than
// its width needs), so a row never takes more.
int rowHeightAtMost(const PrintDoc &vsp, const QString &format, const QStringList &cells);
// Whether that row, drawn at the current Y, surely ends at or above limit;
// forms break the page before a row that does not.
bool rowFitsAbove(const PrintDoc &vsp, const QString &format, const QStringList &cells, int limit);

// Draws one row of cells as a table of format. The cells go to the engine as
// they are: a "|", ";" or "#" in a name or remark prints in its own cell and
// cannot split the row.
void addRow(PrintDoc &vsp, const QString &format, const QStringList &cells, const TableOptions &opt);
void addRow(PrintDoc &vsp, const QString &format, const QStringList &cells);

} // namespace qv
