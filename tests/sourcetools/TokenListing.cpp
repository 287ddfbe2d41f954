/*
 * Turns what a parser reads into one string that a test can compare. ListTokens puts a new parser
 * on a guarded copy of the text and hands it to ListReads, which works with any of the parser's
 * read methods.
 */
#include "tests/sourcetools/TokenListing.h"

#include "tests/sourcetools/GuardedText.h"

namespace qv::test {

std::string ListReads(TQVPasParser& parser, void (TQVPasParser::*read)(), bool withLines) {
    std::string out;
    // Bounds a parser that never reaches the end; the listing then closes with dots instead of
    // tkEndOfText.
    for (int reads = 0; reads < 10000; ++reads) {
        (parser.*read)();
        const TQVPasToken& t = parser.Token();
        if (!out.empty()) out += ' ';
        out += PasTokenKindName(t.Kind);
        out += '@' + std::to_string(t.Start) + '+' + std::to_string(t.Length);
        if (withLines) out += ':' + std::to_string(t.Line);
        if (t.Kind == tkEndOfText) return out;
    }
    return out + " ...";
}

std::string ListTokens(std::string_view text, bool withLines) {
    GuardedText guarded(text);
    TQVPasParser parser;
    parser.SetText(guarded.Data());
    return ListReads(parser, &TQVPasParser::Next, withLines);
}

}  // namespace qv::test
