#pragma once
// What the pick lists and list windows share: the list grid's look, the
// reported form of the pick-list loader, row marks in colour, save dialogs.

#include "platform/FlexGrid.h"

#include <QColor>
#include <QString>
#include <QVariant>

#include <exception>
#include <functional>

class QDialog;
class QKeyEvent;
class QWidget;

namespace qv {

class FlexGridView;
struct Failure;

namespace picklist {

// Light yellow of the pick lists' grids.
inline QColor listBackground() { return QColor(255, 255, 192); }
// Colour of a marked row in the zone, store and menu lists (&HFFFF80).
inline QColor markedColor() { return FlexGrid::fromBgr(0xFFFF80); }

// The pick lists' grid at design: heading row, 54 empty rows, 3 columns of
// 1140, 2040 and 1140 twips, read-only, sort by heading, search by typing.
void setupListGrid(FlexGridView *view, double fontPt, int rowHeightMinTwips, FlexGrid::SelectionMode mode);
// Every heading of the list shows whole: a shown column narrower than its
// heading (sized to its rows, or at a width of its own) widens to it.
void keepHeadingsWhole(FlexGridView *view);
// Every shown column of the list is at least as wide as the widest of its
// cells as the list draws them (a store name is never cut), whenever rows come,
// change or the grid lays out its widths again.
void keepContentsWhole(FlexGridView *view);
// A new pick list "fgCode" in parent, set up as setupListGrid does.
FlexGridView *makeCodeList(QWidget *parent, double fontPt, int rowHeightMinTwips, FlexGrid::SelectionMode mode);

// Heads "代碼" and "說明" of columns 0 and 1.
void setCodeHeads(FlexGrid &g);
// The caller's heads of columns 0 and 1; an absent one leaves its head as it is.
void setHeads(FlexGrid &g, const QVariant &head1, const QVariant &head2);
// Columns 0 and 1 of the current row into the "text" of txt1 and txt2 (either may be null).
void putRow(const FlexGrid &g, QWidget *txt1, QWidget *txt2);
// The pick lists' keys: Enter and Space pick, Esc hides the window; other keys go on to the list.
void listKeyDown(QKeyEvent *e, QDialog *window, const std::function<void()> &pick);

// The zone, store and menu lists: a tree list "fgList" filling page, its
// headings and cells whole (keepHeadingsWhole, keepContentsWhole). A click
// toggles the row's mark before onClick runs (onClick's rule decides the mark).
FlexGridView *makeTreeList(QWidget *page, QObject *context, const std::function<void()> &onClick);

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
