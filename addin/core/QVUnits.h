// Start-up and shut-down of the add-in's units (see QVUnits.cpp).
#pragma once

#include <string>

namespace qv {

// The message of the exception that stopped the units' initialisation when
// the library was loaded; empty when all started.  The library's entry
// refuses to start when it is set.
const std::string& UnitInitializationError();

}  // namespace qv
