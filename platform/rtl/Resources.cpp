/*
 * Finds the resource table that a loaded library exports and serves its entries as raw pointers,
 * as a listing or as a read-only stream. FindResourceData and ListResources both get the table
 * from TableOf, which looks it up again on each call, so nothing is cached here. The resource
 * bytes are not copied: a TResourceStream reads straight from the address in the table entry, so
 * the library has to stay loaded while the stream is in use.
 */
#include "platform/rtl/Resources.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstring>

#include "platform/rtl/SysUtils.h"

namespace qv {

QV_CLASS_IMPL(TResourceStream, TStream)

HMODULE ModuleOfAddress(const void* address) {
    Dl_info info;
    if (!dladdr(address, &info) || !info.dli_fname) return nullptr;
    // RTLD_NOLOAD only finds the library already loaded; closing the extra
    // reference at once leaves the handle valid as long as the library stays.
    void* handle = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
    if (!handle) return nullptr;
    dlclose(handle);
    return handle;
}

namespace {
struct Table {
    const QVResourceEntry* Entries = nullptr;
    unsigned long Count = 0;
};
}  // namespace

static Table TableOf(HMODULE module) {
    void* handle = module;
    void* self = nullptr;
    if (!handle) handle = self = dlopen(nullptr, RTLD_LAZY);
    Table t;
    auto* entries = static_cast<const QVResourceEntry*>(dlsym(handle, "qv_resource_table"));
    auto* count = static_cast<const unsigned long*>(dlsym(handle, "qv_resource_count"));
    // dlsym also searches the library's dependencies; a table found in one
    // of them is not this library's.
    if (entries && module) {
        // dladdr names the file that holds the table and the link map names the file of the
        // module. If they differ, or either query fails, the result stays an empty table and
        // callers see no resources.
        Dl_info info;
        link_map* map = nullptr;
        if (!dladdr(entries, &info) || dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || !map ||
            std::strcmp(info.dli_fname, map->l_name) != 0)
            entries = nullptr;
    }
    if (entries && count) {
        t.Entries = entries;
        t.Count = *count;
    }
    if (self) dlclose(self);
    return t;
}

bool FindResourceData(HMODULE module, std::string_view name, std::string_view type, TResourceData& data) {
    Table t = TableOf(module);
    for (unsigned long i = 0; i < t.Count; ++i) {
        const QVResourceEntry& e = t.Entries[i];
        if (SameText(e.Name, name) && SameText(e.Type, type)) {
            data.Data = e.Data;
            data.Size = e.Size;
            return true;
        }
    }
    return false;
}

std::vector<TResourceInfo> ListResources(HMODULE module) {
    Table t = TableOf(module);
    std::vector<TResourceInfo> list;
    for (unsigned long i = 0; i < t.Count; ++i) list.push_back({t.Entries[i].Type, t.Entries[i].Name, t.Entries[i].Size});
    return list;
}

TResourceStream::TResourceStream(HMODULE module, const std::string& name, const std::string& type) {
    if (!FindResourceData(module, name, type, data_)) throw EResNotFound("Resource " + name + " not found");
}

int64_t TResourceStream::Read(void* buffer, int64_t count) {
    // Seek may leave the position past the end, which reads as 0 bytes. With Size 10 and pos_ 8, a
    // count of 5 copies 2 bytes.
    if (count <= 0 || pos_ >= int64_t(data_.Size)) return 0;
    int64_t n = std::min<int64_t>(count, int64_t(data_.Size) - pos_);
    std::memcpy(buffer, data_.Data + pos_, size_t(n));
    pos_ += n;
    return n;
}

int64_t TResourceStream::Write(const void*, int64_t) { throw EStreamError("Can't write to a read-only resource stream"); }

int64_t TResourceStream::Seek(int64_t offset, TSeekOrigin origin) {
    // With Size 10, an offset of -3 from the end gives 7. A rejected seek leaves pos_ unchanged.
    int64_t base = origin == soBeginning ? 0 : origin == soCurrent ? pos_ : int64_t(data_.Size);
    if (base + offset < 0) throw EStreamError("Stream seek before its start");
    pos_ = base + offset;
    return pos_;
}

}  // namespace qv
