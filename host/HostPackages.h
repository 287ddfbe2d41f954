// The installed packages and the component classes each registers
// (IOTAPackageServices).  The host starts with the classes of the palette
// catalogue; tests and add-ins may register more.
#pragma once

#include <string>
#include <vector>

#include "platform/toolsapi/ToolsAPI.h"

namespace qv {

class THostPackageServices : public TInterfacedObject, public virtual IOTAPackageServices {
public:
    THostPackageServices();
    void* QueryInterface(const TGUID& iid) override;

    int GetPackageCount() override { return int(packages_.size()); }
    std::string GetPackageName(int index) override;
    int GetComponentCount(int packageIndex) override;
    std::string GetComponentName(int packageIndex, int index) override;

    // Adds the package, or adds the classes it does not list yet to the
    // package of that name.
    void RegisterPackage(const std::string& name, const std::vector<std::string>& componentClasses);
    void Clear() { packages_.clear(); }

private:
    struct TPackage {
        std::string Name;
        std::vector<std::string> Classes;
    };
    std::vector<TPackage> packages_;
};

}  // namespace qv
