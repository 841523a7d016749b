#pragma once
// Checks that every figure of a laid-out report or a grid on screen can be read:
// nothing covers it, nothing cuts it, no line break splits it. Each function
// returns one readable line per fault (empty when the layout is sound).

#include <QRect>
#include <QStringList>

#include <functional>
#include <optional>

namespace qv {
class PrintDoc;
class FlexGridView;
} // namespace qv

namespace qvtest {

// Every page of a document, measured with the document's own metrics:
// - no two runs of text overlap, and no two filled table cells of different rows overlap;
// - no text runs out of its table cell;
// - no line break in a cell falls between two parts of a number, unless the
//   cell stands in a text column and the number's run of digits is wider than
//   a line of it (digits are kept whole where they fit; a figure widens its column).
QStringList layoutFaults(const qv::PrintDoc &doc);

// What else a page must keep to; each check can be left out.
struct LayoutOptions {
    // Nothing drawn past the paper's edges.
    bool paper = true;
    // No text and no table past the left and right margins; a table whose own
    // columns (as its format gave them) are wider than the margins may use them
    // down to 360 twips from the paper's edge.
    bool margins = true;
    // No table row below the bottom margin (what is drawn over a finished page,
    // such as its footer, stands in the margins by design).
    bool bottom = true;
    // A bill's frame: nothing drawn outside it.
    std::optional<QRect> frame;
    // No table row covers a text or another row; tables side by side keep
    // 100 twips apart.
    bool covered = true;
    // The rows of one block share one column grid (the same column widths at the
    // same x). A block is a run of table rows of one column count, each starting
    // where the one before ends, with nothing but rules between them.
    bool grid = true;
    // No text or table row drawn at a font smaller than this (a receipt on a roll).
    double leastFontSize = 0;

    // Only the checks of layoutFaults(doc).
    static LayoutOptions none()
    {
        LayoutOptions o;
        o.paper = o.margins = o.bottom = o.covered = o.grid = false;
        return o;
    }
};

// The checks of layoutFaults(doc) and those the options ask for.
QStringList layoutFaults(const qv::PrintDoc &doc, const LayoutOptions &options);

// Every page that carries a body row (isBody on its cells) shows each text of
// heads(page) (in a text run or a table cell, as part of it): what a report's
// page head must give every page of its rows, whoever began the page. One
// line per page and missing text.
QStringList pagesWithoutHead(const qv::PrintDoc &doc, const std::function<QStringList(int page)> &heads,
                             const std::function<bool(const QStringList &cells)> &isBody);

// The grid as the view shows it now: every heading and every cell text of a
// visible row and column fits its column at the font the cell is drawn with.
QStringList gridFaults(const qv::FlexGridView &view);

} // namespace qvtest
