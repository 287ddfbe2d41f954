/*
 * Keeps the source breakpoints in a list of counted objects, each with a file name and line that
 * are fixed once it is made. Setting one first searches the list for the same place, so a place is
 * listed at most once. The position in the list is the index that callers pass.
 */
#include "host/HostDebugger.h"

#include "platform/rtl/SysUtils.h"

namespace qv {

namespace {

class THostSourceBreakpoint : public TInterfacedObject, public virtual IOTASourceBreakpoint {
public:
    THostSourceBreakpoint(std::string fileName, int line) : fileName_(std::move(fileName)), line_(line) {}
    void* QueryInterface(const TGUID& iid) override {
        if (void* p = QueryOneOf<IOTASourceBreakpoint>(this, iid)) return p;
        return TInterfacedObject::QueryInterface(iid);
    }
    std::string GetFileName() override { return fileName_; }
    int GetLineNumber() override { return line_; }
    bool GetEnabled() override { return true; }

private:
    std::string fileName_;
    int line_;
};

}  // namespace

void* THostDebuggerServices::QueryInterface(const TGUID& iid) {
    if (void* p = QueryOneOf<IOTADebuggerServices>(this, iid)) return p;
    return TInterfacedObject::QueryInterface(iid);
}

Intf<IOTASourceBreakpoint> THostDebuggerServices::GetSourceBkpt(int index) {
    if (index < 0 || index >= int(breakpoints_.size())) return nullptr;
    return breakpoints_[size_t(index)];
}

Intf<IOTASourceBreakpoint> THostDebuggerServices::NewSourceBreakpoint(const std::string& fileName, int lineNumber) {
    // Letter case does not count in the file name: "unit1.pas" finds a breakpoint set in
    // "Unit1.pas".
    for (auto& bp : breakpoints_)
        if (SameText(bp->GetFileName(), fileName) && bp->GetLineNumber() == lineNumber) return bp;
    breakpoints_.emplace_back(new THostSourceBreakpoint(fileName, lineNumber));
    return breakpoints_.back();
}

// Removal moves the later breakpoints down: after index 1 goes, the old 2 is the new 1. Other
// indexes are ignored.
void THostDebuggerServices::RemoveSourceBreakpoint(int index) {
    if (index >= 0 && index < int(breakpoints_.size())) breakpoints_.erase(breakpoints_.begin() + index);
}

}  // namespace qv
