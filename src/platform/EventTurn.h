#pragma once
// One user action is what one turn of the event loop runs (a click and all it
// calls). Some state lasts for the rest of such an action only: a database
// found down, a change already stored, a failure already said.

#include <memory>

namespace qv {

// Sets flag until the event loop turns again (from any thread: it is lowered
// on the application's thread). Without an application it is lowered at once.
void raiseForThisTurn(const std::shared_ptr<bool> &flag);

} // namespace qv
