// A string list's lines as a vector, for comparing in one expectation.
#pragma once

#include <string>
#include <vector>

#include "platform/rtl/StringList.h"

namespace qvtest {

inline std::vector<std::string> Lines(const qv::TStrings& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.Count(); ++i) out.push_back(list.Strings(i));
    return out;
}

}  // namespace qvtest
