#pragma once
// Report rows are handed to the print engine as cell texts joined by "|"
// (or "#") and ended by ";". A cell that holds one of those characters would
// split or end the row, so it prints the full-width form instead.

#include <QString>
#include <QStringList>

namespace qv {

// The cell with "#", "|" and ";" replaced by "＃", "｜" and "；".
QString ReportCell(const QString &psCell);

// The cells made safe by ReportCell and joined by the separator.
QString JoinReportCells(const QStringList &cells, QChar sep = QLatin1Char('|'));

} // namespace qv
