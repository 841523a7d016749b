#pragma once
// What the pick lists and list windows share: the list grid's look, the
// reported form of the pick-list loader, row marks in colour, save dialogs.

#include "platform/FlexGrid.h"

#include <QColor>
#include <QString>

namespace qv {

class FlexGridView;

namespace picklist {

// Light yellow of the pick lists' grids.
inline QColor listBackground() { return QColor(255, 255, 192); }
// Colour of a marked row in the zone, store and menu lists (&HFFFF80).
inline QColor markedColor() { return FlexGrid::fromBgr(0xFFFF80); }

// The pick lists' grid at design: heading row, 54 empty rows, 3 columns of
// 1140, 2040 and 1140 twips, read-only, sort by heading, search by typing.
void setupListGrid(FlexGridView *view, double fontPt, int rowHeightMinTwips, FlexGrid::SelectionMode mode);

// Runs the statement on the shared connection into the grid (one heading row
// kept, three columns unchanged). A failure is reported under
// "FGLoad_NoRedraw" with the statement and gives false, the list emptied to its
// heading row and drawing back on.
bool loadNoRedraw(FlexGrid &pFG, const QString &pvSQL, int *pvRecCount);

// Marks or unmarks a row and paints its cells (marked colour, or the grid's own).
void paintMark(FlexGrid &g, int row, bool marked, const QColor &markColor);

// A Windows file-dialog filter "text|pattern|..." in the form the file dialog reads.
QString dialogFilter(const QString &winFilter);


} // namespace picklist
} // namespace qv
