// The form editor a unit's form file gets while no form designer has
// registered its factory: it names the form file and belongs to the unit's
// module, but holds no components.  Enough for what asks only whether a
// unit has a form.
#pragma once

#include <string>

#include "host/HostModules.h"

namespace qv {

// A form editor for DfmPath that designs nothing.
Intf<IOTAFormEditor> MakePlainFormEditor(THostModule& module, const std::string& dfmPath);

// Installs MakePlainFormEditor as the form editor factory unless one is
// registered already.
void UsePlainFormEditorsUnlessDesigned();

}  // namespace qv
