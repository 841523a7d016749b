#pragma once
// The end a signal asks for reaches the event loop from the program's signal
// thread, which may hand it over a moment after the waits it cut have ended.

#include "platform/ProgramEnd.h"

#include <QTest>

namespace qvtest {

// Runs the event loop until the end a signal asked for has arrived (false
// when it has not within ms), so that it cannot come after a reset.
inline bool takeSignalledEnd(int ms = 5000)
{
    return QTest::qWaitFor([] { return qv::ProgramEnd::requested(); }, ms);
}

} // namespace qvtest
