// Registry files and ini files from outside: whatever the bytes, reading
// either accepts them or raises its own error, and what it accepted writes
// back to a text that reads the same again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/rtl/IniFiles.h"
#include "platform/rtl/Registry.h"

using namespace qv;

static void Check(bool ok) {
    if (!ok) std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 1) {
        TRegistryStore store;
        try {
            store.Import(text, "fuzz.reg");
        } catch (const ERegistryException&) {
            return 0;
        }
        std::string exported = store.ExportAll();
        TRegistryStore again;
        again.Import(exported, "exported.reg");  // must not raise
        Check(again.ExportAll() == exported);
    } else {
        TMemIniFile ini("/nonexistent/fuzz.ini");
        ini.SetText(text);
        std::string written = ini.Text();
        TMemIniFile again("/nonexistent/fuzz.ini");
        again.SetText(written);
        Check(again.Text() == written);
        TStringList list;
        list.SetCommaText(text);
        TStringList back;
        back.SetCommaText(list.CommaText());
        Check(back.Equals(list));
    }
    return 0;
}
