#pragma once
// Start-up of the program.

#include <functional>

class QWidget;

namespace qv {

// Runs the start-up steps and shows the main window. Returns false when the
// program should end at once (another instance runs).
bool Main();

// The main window instance (set by Main).
extern QWidget *gfmMain;

// Ends the program at once: no further handler runs and every window goes.
// Every place that ends the program goes through here, so tests can catch it.
[[noreturn]] void EndProgram(int code = 0);

// Tests install a handler that records the end and throws (it must not return
// normally); nullptr restores the real end.
using EndProgramHandler = std::function<void(int code)>;
void setEndProgramHandler(EndProgramHandler handler);

} // namespace qv
