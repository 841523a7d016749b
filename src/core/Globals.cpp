/*
 * Holds the one shared BaseSettings and restores its start values.
 */
#include "Globals.h"

namespace qv {

BaseSettings gBase;

void resetBaseSettings() { gBase = BaseSettings(); }

} // namespace qv
