#pragma once
// Checks that every figure of a laid-out report or a grid on screen can be read:
// nothing covers it, nothing cuts it, no line break splits it. Each function
// returns one readable line per fault (empty when the layout is sound).

#include <QStringList>

namespace qv {
class PrintDoc;
class FlexGridView;
} // namespace qv

namespace qvtest {

// Every page of a document, measured with the document's own metrics:
// - no two runs of text overlap, and no two filled table cells of different rows overlap;
// - no text runs out of its table cell;
// - no line break in a cell falls between two parts of a number.
QStringList layoutFaults(const qv::PrintDoc &doc);

// The grid as the view shows it now: every heading and every cell text of a
// visible row and column fits its column at the font the cell is drawn with.
QStringList gridFaults(const qv::FlexGridView &view);

} // namespace qvtest
