#pragma once
// The monthly revenue report's opening, shared by the real report and the demo's sample.

#include <QString>

namespace qv {

class PreviewWindow;

// Starts w's document: the report's header and program, the page set-up and
// the store line (printed and kept for the export); text then right-aligned.
void StartMonthReport(PreviewWindow &w, const QString &storeName);

} // namespace qv
