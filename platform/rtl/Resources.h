// Resources embedded in a shared library (or program): named byte blocks of
// a type ("IMG", "GIF", "FORM", ...), built into the library by the CMake
// function qv_add_resources (cmake/QVResources.cmake), which generates the
// library's exported resource table.  Names and types are looked up
// ignoring letter case.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Streams.h"

// The table the generated source defines in each library that carries
// resources.  Found at run time with dlsym on the library's handle.
extern "C" {
struct QVResourceEntry {
    const char* Type;
    const char* Name;
    const unsigned char* Data;
    unsigned long Size;
};
__attribute__((visibility("default"))) extern const QVResourceEntry qv_resource_table[];
__attribute__((visibility("default"))) extern const unsigned long qv_resource_count;
}

namespace qv {

// A loaded library: a handle from dlopen.  nullptr means the program itself.
using HMODULE = void*;

// The library that contains `address` (code or data of it), as a handle
// that stays valid while the library is loaded.
HMODULE ModuleOfAddress(const void* address);

struct TResourceData {
    const unsigned char* Data = nullptr;
    size_t Size = 0;
};

// The resource of that name and type in the module; false when the module
// has no resource table or no such resource.
bool FindResourceData(HMODULE module, std::string_view name, std::string_view type, TResourceData& data);

struct TResourceInfo {
    std::string Type, Name;
    size_t Size;
};
std::vector<TResourceInfo> ListResources(HMODULE module);

// A read-only stream over a resource.  EResNotFound "Resource <name> not
// found" when the module has none of that name and type.
class TResourceStream : public TStream {
    QV_CLASS(TResourceStream)
public:
    TResourceStream(HMODULE module, const std::string& name, const std::string& type);
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;  // EStreamError: read-only
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override { return int64_t(data_.Size); }
    const unsigned char* Memory() const { return data_.Data; }

private:
    TResourceData data_;
    int64_t pos_ = 0;
};

}  // namespace qv
