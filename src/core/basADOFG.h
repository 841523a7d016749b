#pragma once
// Grids and files: the grid-to-CSV writer and the status-panel message.
// The loaders from recordsets (FGLoad, FGLoadRST, FGLoadRow) live beside the
// database layer and fill grids through FlexGrid::appendRows.

#include "platform/FlexGrid.h"
#include "platform/StatusPanel.h"

#include <QString>

namespace qv {

// Writes the grid to a new comma-separated Big5 file (CR LF lines). Row 0 is the
// heading line as it stands; column 0 is left out when row 0, column 0 reads "RNo";
// cells of columns typed 8, 30 or 31 go out as SQL text literals (trimmed, quotes
// doubled, in apostrophes), all others as they stand; a card in a column of
// typed text is masked (TypedTextShown). An existing file is never
// touched: the "FileExist" message is shown and the result is false.
bool SaveFG2CSV(const FlexGrid &pFG, const QString &psFileName);

// Whether a column of that heading holds what a user typed at a till (a
// remark, a customer number): every file written from a grid shows its cells
// through MaskCardText (TypedTextShown), whatever the grid shows on screen.
bool HoldsTypedText(const QString &psHeading);
// The cell text for FlexGrid::saveGrid and delimitedText: the cells of the
// columns that row 0 heads as typed text masked, every other cell as it is.
FlexGrid::CellText TypedTextShown(const FlexGrid &pFG);

// Shows the message on the panel with a full progress bar, beeps pnBeep times,
// holds 0.2 seconds (events run, user input waits), then empties the bar.
// Without a panel only the beeps sound.
void DispElaMsg(StatusPanel *pEla, const QString &psMsg, int pnBeep = 2);

// The bytes SaveFG2CSV writes for a grid (for writers that replace files
// themselves), characters that draw nothing left out. Throws AppError naming
// every cell with a character without a Big5 form and the file (fileName) it
// was meant for (Big5::missMessage, said plainly).
QByteArray gridCsvBytes(const FlexGrid &pFG, const QString &fileName);

// Writes bytes to the file through a temporary file and a rename, so a failed
// write leaves the old file as it was. Throws AppError on failure.
void writeFileAtomic(const QString &fileName, const QByteArray &bytes);

} // namespace qv
