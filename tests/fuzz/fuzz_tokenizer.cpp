// libFuzzer target for the Pascal tokenizer.  The input, cut at its first
// NUL, is read from a heap copy of exactly its size plus the NUL (so the
// address sanitizer sees any read past it) and must keep the invariants of
// the tokenizer tests; its CR-free form must read like its CR LF form.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "tests/sourcetools/TokenInvariants.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* bytes = reinterpret_cast<const char*>(data);
    const size_t length = strnlen(bytes, size);
    std::unique_ptr<char[]> text(new char[length + 1]);
    std::memcpy(text.get(), bytes, length);
    text[length] = '\0';

    std::string fault = qv::test::CheckTokenStream(text.get(), length);
    if (fault.empty()) fault = qv::test::CheckLineEndShapes(qv::test::WithoutCr(std::string_view(bytes, length)));
    if (!fault.empty()) {
        std::fprintf(stderr, "tokenizer invariant broken: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
