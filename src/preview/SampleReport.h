#pragma once
// A sample monthly revenue report on the report preview, for the demo: it pages,
// zooms, prints (a PDF file through the print dialog) and exports like any report.

class QWidget;

namespace qv {

class frmPrint;

// Draws the sample report of the given number of days on w and ends its document.
void BuildSampleReport(frmPrint &w, int days = 62);
// A new preview window holding the sample report, shown and left open.
frmPrint *ShowSampleReport(QWidget *parent = nullptr, int days = 62);

} // namespace qv
