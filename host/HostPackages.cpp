/*
 * Keeps packages in the order they were first registered and answers queries by index, giving an
 * empty string or zero when an index is out of range. The constructor feeds the palette through
 * the same merge by name that later registrations use, so palette entries sharing a package end up
 * in one list.
 */
#include "host/HostPackages.h"

#include <algorithm>

#include "platform/streaming/Catalogue.h"

namespace qv {

THostPackageServices::THostPackageServices() {
    // The palette's classes, package by package in palette order.
    for (const TPaletteEntry& entry : PaletteClasses()) RegisterPackage(entry.Package, {entry.ClassName});
}

void* THostPackageServices::QueryInterface(const TGUID& iid) {
    if (void* p = QueryOneOf<IOTAPackageServices>(this, iid)) return p;
    return TInterfacedObject::QueryInterface(iid);
}

std::string THostPackageServices::GetPackageName(int index) {
    return index >= 0 && index < int(packages_.size()) ? packages_[size_t(index)].Name : "";
}

int THostPackageServices::GetComponentCount(int packageIndex) {
    return packageIndex >= 0 && packageIndex < int(packages_.size()) ? int(packages_[size_t(packageIndex)].Classes.size())
                                                                     : 0;
}

std::string THostPackageServices::GetComponentName(int packageIndex, int index) {
    // An unknown package counts zero components, so this one test also rejects a bad packageIndex
    // before it is used as a subscript.
    if (index < 0 || index >= GetComponentCount(packageIndex)) return "";
    return packages_[size_t(packageIndex)].Classes[size_t(index)];
}

void THostPackageServices::RegisterPackage(const std::string& name, const std::vector<std::string>& componentClasses) {
    // Names are compared exactly: two spellings that differ in letter case make two packages.
    auto it = std::find_if(packages_.begin(), packages_.end(), [&](const TPackage& p) { return p.Name == name; });
    if (it == packages_.end()) {
        packages_.push_back({name, {}});
        // push_back may have moved the elements, so the iterator is taken anew.
        it = packages_.end() - 1;
    }
    for (const std::string& cls : componentClasses)
        if (std::find(it->Classes.begin(), it->Classes.end(), cls) == it->Classes.end()) it->Classes.push_back(cls);
}

}  // namespace qv
