#pragma once
// The two stock reports of page 12 — "即時庫存報表" of the item grid and
// "單品即時產銷報表" of the store grid — built by one routine; what differs
// between them is data. The builder reads only the grid it is given.

#include <QList>
#include <QString>
#include <QStringList>

namespace qv {

class FlexGrid;
class PreviewWindow;

namespace StockReport {

struct Kind {
    int printedCols;    // columns 0 .. printedCols - 1 are printed
    QString title;      // fvHeader and the first mirrored line
    QString progSuffix; // after the program name in fvProgID
    QString errorName;  // name under which a failure is reported
};
Kind stockKind();   // cmdPrintPQ21: fgMenuItem, without its SortKey column
Kind productKind(); // cmdPrintPQ22: fgStoreProd, every column

// The table format: "<" for columns 0 and 1, ">" after them, each with its
// width in twips. Widths that together exceed the printable width all shrink
// in proportion, so the table stays on the page.
QString tableFormat(const QList<int> &widths, int printableWidth);
// Row r's printed cells joined by "|" and ended by ";" (cells made safe).
QString rowLine(const FlexGrid &g, int row, int printedCols);

// Draws the report of grid g (screen widths in twips per column, heading lines)
// on the preview window and ends its document. The caller shows the window.
void build(PreviewWindow &w, const FlexGrid &g, const QList<int> &widths, const QStringList &headings,
           const Kind &kind);

} // namespace StockReport
} // namespace qv
