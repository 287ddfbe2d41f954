// The rule-file reader on arbitrary bytes: a text either reads or is
// refused with ERuleFileError naming the file and a line inside the text;
// what reads writes back to a text that reads to the same rules.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "addin/correction/QVCorProp.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    int lines = 1;
    for (char c : text) lines += c == '\n';
    try {
        const auto rules = qv::RulesFromText(text, "/fuzz/f.rul");
        std::vector<const qv::TPropDef*> view;
        for (const auto& r : rules) view.push_back(r.get());
        const auto back = qv::RulesFromText(qv::RulesToText(view), "/fuzz/g.rul");
        Check(back.size() == rules.size());
        for (size_t i = 0; i < rules.size(); ++i) Check(back[i]->SameRule(*rules[i]));
    } catch (const qv::ERuleFileError& e) {
        const std::string message = e.what();
        Check(message.rfind("/fuzz/f.rul:", 0) == 0);
        Check(std::atoi(message.c_str() + 12) >= 1 && std::atoi(message.c_str() + 12) <= lines + 1);
    }
    return 0;
}
