// The project file readers on arbitrary bytes: a program or package text and
// a project group make file.  Either parses or raises EProjectFileError with
// a line inside the text; parsed entries have full paths.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/ProjectFiles.h"

namespace {

// Lines as the readers count them: LF, CR LF and a lone CR each end one.
int LineCount(std::string_view text) {
    int lines = 1;
    for (size_t i = 0; i < text.size(); ++i)
        lines += text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'));
    return lines;
}

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const int lines = LineCount(text) + 1;
    try {
        qv::ProjectDescription project = qv::ParseProjectSource(text, "/fuzz/P.dpr");
        for (const qv::ProjectUnitEntry& unit : project.Units) {
            Check(!unit.FileName.empty() && unit.FileName[0] == '/');
            Check(unit.Line >= 1 && unit.Line <= lines);
        }
    } catch (const qv::EProjectFileError& e) {
        Check(e.FileName == "/fuzz/P.dpr" && e.Line >= 0 && e.Line <= lines);
    }
    try {
        qv::ProjectGroupDescription group = qv::ParseProjectGroupSource(text, "/fuzz/G.bpg");
        for (const qv::ProjectGroupEntry& entry : group.Projects) Check(!entry.FileName.empty() && entry.FileName[0] == '/');
    } catch (const qv::EProjectFileError& e) {
        Check(e.FileName == "/fuzz/G.bpg" && e.Line >= 0 && e.Line <= lines);
    }
    return 0;
}
