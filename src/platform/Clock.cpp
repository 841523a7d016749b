/*
 * Serves the current time, or a fixed one while setFixed holds a valid time.
 */
#include "Clock.h"

namespace qv {
namespace {
QDateTime g_fixed;
}

QDateTime Clock::now() { return g_fixed.isValid() ? g_fixed : QDateTime::currentDateTime(); }
void Clock::setFixed(const QDateTime &t) { g_fixed = t; }

} // namespace qv
