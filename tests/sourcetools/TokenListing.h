// The tokens of a text as one line of "kind@start+length" items (with
// ":line" appended when asked), for tables of expected tokens.
#pragma once

#include <string>
#include <string_view>

#include "addin/sourcetools/QVPasParser.h"

namespace qv::test {

// Reads `text` from offset 0 with Next up to and including tkEndOfText.
std::string ListTokens(std::string_view text, bool withLines = false);

// Lists what `parser` reads with `read` (one of its Next variants) up to and
// including tkEndOfText.
std::string ListReads(TQVPasParser& parser, void (TQVPasParser::*read)(), bool withLines = false);

}  // namespace qv::test
