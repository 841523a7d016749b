/*
 * Turns a grid into a printed table on a preview window. tableFormat builds the column layout from
 * the screen widths, rowLine turns each grid row into one table line, and build runs the page from
 * the headings to the last row. The two Kind values differ only in data: the number of printed
 * columns, the title, the program-id suffix and the error name.
 */
#include "StockReport.h"

#include "platform/FlexGrid.h"
#include "platform/ProgramInfo.h"
#include "preview/PreviewWindow.h"
#include "preview/ReportCells.h"

#include <cmath>

namespace qv::StockReport {

Kind stockKind()
{
    return {9, QStringLiteral("即時庫存報表"), QStringLiteral("_PQ21"), QStringLiteral("fmQV71SQ_cmdPrintPQ21_Click")};
}

Kind productKind()
{
    return {10, QStringLiteral("單品即時產銷報表"), QStringLiteral("_PQ22"),
            QStringLiteral("fmQV71SQ_cmdPrintPQ22_Click")};
}

QString tableFormat(const QList<int> &widths, int printableWidth)
{
    qint64 total = 0;
    for (int w : widths)
        total += qMax(0, w);
    // Widths shrink only when the page width is known. A printable width of 0 or less keeps the
    // widths as given, and negative widths count as 0.
    const bool shrink = printableWidth > 0 && total > printableWidth;
    QStringList cols;
    for (qsizetype c = 0; c < widths.size(); ++c) {
        qint64 w = qMax(0, widths[c]);
        if (shrink)
            w = w * printableWidth / total; // rounded down, so the sum never passes the page
        cols << QString(c < 2 ? QLatin1Char('<') : QLatin1Char('>')) + QString::number(w);
    }
    return cols.join(QLatin1Char('|')) + QLatin1Char(';');
}

QString rowLine(const FlexGrid &g, int row, int printedCols)
{
    QStringList cells;
    for (int c = 0; c < printedCols; ++c)
        cells << g.textMatrix(row, c);
    return JoinReportCells(cells) + QLatin1Char(';');
}

void build(PreviewWindow &w, const FlexGrid &g, const QList<int> &widths, const QStringList &headings,
           const Kind &kind)
{
    w.ResetPage(g.cols());
    PrintDoc &v = w.vsp();
    const int printable = v.pageWidth() - v.marginLeft() - v.marginRight();
    const QString format = tableFormat(widths.mid(0, kind.printedCols), printable);
    const QString titles = rowLine(g, 0, kind.printedCols);
    w.fvHeader = kind.title;
    w.fvProgID = ProgramInfo::name() + kind.progSuffix;
    w.AddFGLine(kind.title);

    // These separators match rowLine's "|" between cells and ";" at the end of each line.
    v.setTableSeparators(QStringLiteral("|;"));
    v.setOrientation(PageOrientation::Portrait);
    v.startDoc();
    v.setTextAlign(6);
    v.setFontSize(12);
    for (const QString &h : headings) {
        v.paragraph(h);
        w.AddFGLine(ReportCell(h));
    }
    v.setCurrentY(v.currentY() + 200);
    v.setTextAlign(7);
    v.setFontSize(10);
    TableOptions opt;
    opt.append = true;
    v.addTable(format, QString(), titles, opt);
    w.AddFGLine(titles);
    // Row 0 was already printed as the titles. Each data row is added with those titles passed as
    // its header.
    for (int r = 1; r < g.rows(); ++r) {
        const QString line = rowLine(g, r, kind.printedCols);
        v.addTable(format, titles, line, opt);
        w.AddFGLine(line);
    }
    v.endDoc();
}

} // namespace qv::StockReport
