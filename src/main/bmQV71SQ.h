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

// Ends the program: the one way out. Marks the end first (every wait then
// ends as cancelled and every round over the stores stops before its next
// store), closes the databases, stops the store link and flushes the logs
// while Qt still runs, hides every window and leaves every event loop, so
// that the program ends with code. The single-instance lock is given up only
// by the end of the process. The caller returns at once after it; a second
// call does nothing. Every place that ends the program goes through here, so
// tests can catch it.
void EndProgram(int code = 0);

// Runs the event loop (not at all when the program ended during start-up),
// then closes what is still open; the program's exit status.
int RunProgram();

// Tests install a handler that records the end and throws (it must not return
// normally); nullptr restores the real end.
using EndProgramHandler = std::function<void(int code)>;
void setEndProgramHandler(EndProgramHandler handler);

} // namespace qv
