// Start-up and shut-down of the add-in's units (see QVUnits.cpp).
#pragma once

#include "addin/core/QVExport.h"

#include <string>

namespace qv {

// Starts the units in the order of the unit list, once per load of the
// library: the library's entry calls it, and so does a library built on
// the add-in before it registers experts of its own.  Runs only after
// every static object of the library exists.  When a unit fails, the units
// already started are finalised again and the exception is rethrown; the
// next call tries again.
QV_EXPORT void StartUnits();

}  // namespace qv
