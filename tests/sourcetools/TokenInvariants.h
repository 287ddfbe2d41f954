// Checks that hold for the tokens of any text read with Next from offset 0.
// Shared by the tokenizer tests and its fuzz target.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "addin/sourcetools/QVPasParser.h"

namespace qv::test {

struct TokenRecord {
    TPasTokenKind Kind;
    int32_t Start;
    int32_t Length;
    int32_t Line;
};

// Reads the NUL-terminated `text` of `length` bytes (text[length] is the
// first NUL) with a new parser and checks every token:
//  - tokens lie back to back; the only bytes between two tokens are LFs
//    right after a CR; no token reaches past the end of the text;
//  - line ends and comment line ends are exactly CR LF, LF or a lone CR;
//    comment pieces hold no CR or LF; only a comment piece at the very end
//    of the text may be empty;
//  - Line and LineStart count the LF bytes consumed so far;
//  - tkEndOfText comes exactly once, at `length`, and again on later reads.
// Returns an empty string, or a description of the first violation.  The
// tokens read (tkEndOfText included) go to `tokens` when it is given.
std::string CheckTokenStream(const char* text, size_t length, std::vector<TokenRecord>* tokens = nullptr);

// Reads `lfText` (which holds no CR) and the same text with every LF turned
// into CR LF, and checks both streams and that they have the same shape:
// the same kinds in the same order, at offsets that correspond, with equal
// lengths (1 against 2 for line ends) and equal Line values.  Empty comment
// pieces at the end of a text are left out of the comparison.
std::string CheckLineEndShapes(std::string_view lfText);

// Removes every CR (gives a text CheckLineEndShapes accepts).
std::string WithoutCr(std::string_view text);
// Turns every LF into CR LF.
std::string WithCrLf(std::string_view lfText);

}  // namespace qv::test
