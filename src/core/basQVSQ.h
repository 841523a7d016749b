#pragma once
// The store list file ip.txt (program folder; Big5; CR LF; heading line first;
// cells comma-separated as they stand, no quoting) and its reader LoadCSV2FG.

#include "platform/FlexGrid.h"

#include <QString>

namespace qv {

// Reads a comma-separated text file into the grid, one row per line (every ","
// becomes a cell break; the column count stays), then gives it pnFixedRows fixed
// rows. A missing file shows "File Not Found:" and the name and leaves the grid
// alone; false when the file is missing or could not be read.
bool LoadCSV2FG(const QString &psFileName, FlexGrid &pFG, int pnFixedRows);

// The store row's heading, as the file's first line holds it.
QString storeListHeader(); // "店名|IP Address|密碼|TEL|ADSL|Remark"

// The store list file of a folder: an existing file named ip.txt in any letter
// case, else folder + "/ip.txt".
QString storeListPath(const QString &folder);

// Loads the store list of the folder into the grid with one fixed row.
bool LoadStoreList(FlexGrid &pFG, const QString &folder);

// Replaces the store list of the folder with the grid's rows (SaveFG2CSV's
// format), atomically. A cell holding a comma or a line break, which the file
// cannot hold, or a character without a Big5 form refuses the save with an
// AppError naming the cell; the old file then stays as it was. Returns the path.
QString SaveStoreList(const FlexGrid &pFG, const QString &folder);

} // namespace qv
