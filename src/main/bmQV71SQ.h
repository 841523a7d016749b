#pragma once
// Start-up of the program.

class QWidget;

namespace qv {

// Runs the start-up steps and shows the main window. Returns false when the
// program should end at once (another instance runs).
bool Main();

// The main window instance (set by Main).
extern QWidget *gfmMain;

} // namespace qv
