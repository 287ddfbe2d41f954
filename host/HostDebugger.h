// The debugger's source breakpoints (IOTADebuggerServices): file name and
// line of each, in the order they were set.
#pragma once

#include <string>
#include <vector>

#include "platform/toolsapi/ToolsAPI.h"

namespace qv {

class THostDebuggerServices : public TInterfacedObject, public virtual IOTADebuggerServices {
public:
    void* QueryInterface(const TGUID& iid) override;
    int GetSourceBkptCount() override { return int(breakpoints_.size()); }
    Intf<IOTASourceBreakpoint> GetSourceBkpt(int index) override;
    // Setting a breakpoint where one is gives the one that is there.
    Intf<IOTASourceBreakpoint> NewSourceBreakpoint(const std::string& fileName, int lineNumber) override;
    void RemoveSourceBreakpoint(int index) override;

private:
    std::vector<Intf<IOTASourceBreakpoint>> breakpoints_;
};

}  // namespace qv
