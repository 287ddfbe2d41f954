// The IDE's own "run without debugging" command in the add-in's menu: the
// expert takes over the host's action behind its main-menu item
// "RunRunNoDebugItem".
#pragma once

#include "addin/core/QVExpert.h"

namespace qv {

class TQVRunNoDebugExpert : public TCustomQVExpert {
    QV_CLASS(TQVRunNoDebugExpert)
public:
    TQVRunNoDebugExpert();

    std::string GetSectionName() override { return "RunNoDebugExpert"; }
    std::string GetIDString() override { return "Quorvel.RunNoDebugExpert"; }
    std::string GetName() override { return "RunNoDebug Expert"; }
    std::string GetIconName() override { return ""; }
    void Execute() override {}
    // With no stored shortcut the host action keeps the one it has.
    void LoadSettings() override;
};

void QVRunNoDebug_Initialization();
void QVRunNoDebug_Finalization();

}  // namespace qv
