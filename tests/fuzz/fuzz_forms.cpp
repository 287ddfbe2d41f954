// Fuzz target for the form-file readers, text and binary.  The first byte
// picks the reader (detected, text, or binary behind a "TPF0" signature).
// Besides not crashing, hanging or leaking, every accepted form must:
//  - write in the format it was read in and read back as the same tree;
//  - when read from text, also survive the binary format unchanged;
//  - give text that is stable: reading and writing it again gives it back.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/streaming/FormFile.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

std::vector<const qv::TFormNode*> Roots(const qv::TFormDocument& doc) {
    std::vector<const qv::TFormNode*> roots{&doc.Root};
    for (auto& more : doc.MoreRoots) roots.push_back(&more);
    return roots;
}

bool SameTrees(const qv::TFormDocument& a, const qv::TFormDocument& b) {
    return a.Root == b.Root && a.MoreRoots == b.MoreRoots;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
    qv::TFormDocument doc;
    try {
        switch (data[0] % 3) {
            case 0: doc = qv::ReadForm(input, "fuzz"); break;
            case 1: doc = qv::ReadTextForm(input, "fuzz"); break;
            default: doc = qv::ReadBinaryForm("TPF0" + input, "fuzz"); break;
        }
    } catch (const qv::EFormFileError&) {
        return 0;
    }

    // Its own format always holds it.
    std::string own = qv::WriteForm(doc);
    qv::TFormDocument again = qv::ReadForm(own, "again");
    Check(SameTrees(doc, again));
    Check(qv::WriteForm(again) == own || doc.Format == qv::TFormFormat::Binary);

    if (doc.Format == qv::TFormFormat::Text) {
        std::string binary = qv::WriteForm(doc, qv::TFormFormat::Binary);
        qv::TFormDocument fromBinary = qv::ReadForm(binary, "binary");
        Check(SameTrees(doc, fromBinary));
        Check(qv::WriteTextForm(Roots(fromBinary), doc.TextStyle) == own);
        return 0;
    }
    // From binary: the binary form is stable after one writing, and the
    // text form (when the tree has one) is stable too.
    Check(qv::WriteForm(again) == qv::WriteForm(qv::ReadForm(qv::WriteForm(again), "third")));
    std::string text;
    try {
        text = qv::WriteForm(doc, qv::TFormFormat::Text);
    } catch (const qv::EFormFileError&) {
        return 0;
    }
    qv::TFormDocument fromText = qv::ReadForm(text, "text");
    Check(qv::WriteTextForm(Roots(fromText), qv::TFormTextStyle{}) == text);
    return 0;
}
