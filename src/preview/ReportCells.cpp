/*
 * Replaces the row characters "#", "|" and ";" in each cell with their full-width forms; other
 * characters pass through unchanged.
 */
#include "ReportCells.h"

namespace qv {

QString ReportCell(const QString &psCell)
{
    QString s = psCell;
    for (QChar &c : s) {
        if (c == u'#')
            c = QChar(0xFF03);
        else if (c == u'|')
            c = QChar(0xFF5C);
        else if (c == u';')
            c = QChar(0xFF1B);
    }
    return s;
}

QString JoinReportCells(const QStringList &cells, QChar sep)
{
    QString out;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        // The separator goes only between cells, with no ";" appended, and an empty list gives an
        // empty string.
        if (i)
            out += sep;
        out += ReportCell(cells[i]);
    }
    return out;
}

} // namespace qv
