/*
 * Judges the tokenizer by rules drawn from the text itself, not by expected listings.
 * CheckTokenStream walks one text read by read and stops at the first broken rule;
 * CheckLineEndShapes runs it on an LF text and on the CR LF form of that text, then compares the
 * two token lists pair by pair. Faults travel as strings, empty when there is none, so the code
 * needs no test framework.
 */
#include "tests/sourcetools/TokenInvariants.h"

#include <sstream>

namespace qv::test {

namespace {

std::string Describe(const TokenRecord& t) {
    std::ostringstream s;
    s << PasTokenKindName(t.Kind) << " at " << t.Start << " length " << t.Length << " line " << t.Line;
    return s.str();
}

bool IsLineEndKind(TPasTokenKind kind) { return kind == tkLineEnd || kind == tkCommentLineEnd; }

// What is wrong with one token's bytes, or "".
std::string CheckTokenBytes(const char* text, size_t length, const TokenRecord& t) {
    // The caller has already checked that Start and Length lie inside the text; this view depends
    // on it.
    const std::string_view bytes(text + t.Start, size_t(t.Length));
    if (t.Kind == tkEndOfText) {
        if (t.Length != 0) return "a tkEndOfText that is not empty";
    } else if (IsLineEndKind(t.Kind)) {
        // Looking one byte ahead stays in range even for a CR that ends the text, because
        // text[length] is the NUL.
        const bool loneCr = bytes == "\r" && size_t(t.Start) + 1 <= length && text[t.Start + 1] != '\n';
        if (bytes != "\r\n" && bytes != "\n" && !loneCr) return "a line end that is not CR LF, LF or a lone CR";
        // The LF of a CR LF must belong to the CR's token or be skipped between tokens; as a line
        // end of its own it would make two out of one.
        if (bytes == "\n" && t.Start > 0 && text[t.Start - 1] == '\r') return "an LF line end right after a CR";
    } else if (IsCommentPiece(t.Kind) || t.Kind == tkDirective) {
        if (bytes.find_first_of("\r\n") != std::string_view::npos) return "a comment piece holding a line end";
        if (t.Length == 0 && size_t(t.Start) != length) return "an empty comment piece before the end";
    } else if (t.Kind == tkUnterminatedString) {
        if (t.Length == 0) return "an empty string token";
        const size_t cut = bytes.find_first_of("\r\n");
        // The only CR or LF a broken string may hold is its last byte: 'abc and an LF make 5 bytes
        // with the cut at 4, and 4 + 1 equals the size.
        if (cut != std::string_view::npos && cut + 1 != bytes.size()) return "a string running past a line end";
    } else if (t.Length == 0) {
        return "an empty token";
    } else if (bytes.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) {
        return "a line end or NUL inside a token";
    }
    return "";
}

}  // namespace

std::string CheckTokenStream(const char* text, size_t length, std::vector<TokenRecord>* tokens) {
    TQVPasParser parser;
    parser.SetText(text);
    size_t prevEnd = 0;
    size_t consumed = 0;  // bytes whose LFs are counted in linesSeen
    int32_t linesSeen = 0;
    int32_t lastLineStart = 0;
    // Each read consumes at least one byte, but for the empty piece at the
    // end; bounding the reads turns a loop that never ends into a failure.
    const size_t maxReads = 2 * length + 4;
    for (size_t reads = 0;; ++reads) {
        if (reads > maxReads) return "no tkEndOfText after " + std::to_string(maxReads) + " reads";
        parser.Next();
        const TQVPasToken& tok = parser.Token();
        const TokenRecord t{tok.Kind, tok.Start, tok.Length, tok.Line};
        if (tokens) tokens->push_back(t);
        auto where = [&] { return " (" + Describe(t) + ", token " + std::to_string(reads) + ")"; };
        if (t.Kind == tkNone || t.Kind >= tkKindCount) return "an invalid kind" + where();
        if (t.Start < 0 || t.Length < 0 || size_t(t.Start) + size_t(t.Length) > length)
            return "a token outside the text" + where();
        if (size_t(t.Start) < prevEnd) return "a token overlapping the previous one" + where();
        // A string cut off at a CR LF leaves such a gap: for 'a CR LF the token takes bytes 0 to 2
        // with the CR, and the next token starts at 4, past the LF at 3.
        for (size_t i = prevEnd; i < size_t(t.Start); ++i)
            if (text[i] != '\n' || i == 0 || text[i - 1] != '\r')
                return "byte " + std::to_string(i) + " outside every token" + where();
        if (std::string fault = CheckTokenBytes(text, length, t); !fault.empty()) return fault + where();

        const size_t position = size_t(parser.Position());
        // A negative position becomes a huge size_t, so the upper bound catches it too.
        if (position < consumed || position > length) return "the read position moved back or out" + where();
        for (; consumed < position; ++consumed) {
            if (text[consumed] == '\n') {
                ++linesSeen;
                lastLineStart = int32_t(consumed + 1);
            }
        }
        if (t.Line != linesSeen || tok.LineStart != lastLineStart)
            return "Line " + std::to_string(t.Line) + " / LineStart " + std::to_string(tok.LineStart) +
                   " where " + std::to_string(linesSeen) + " / " + std::to_string(lastLineStart) +
                   " LFs were consumed" + where();

        if (t.Kind == tkEndOfText) {
            if (size_t(t.Start) != length) return "tkEndOfText before the end of the text" + where();
            for (int again = 0; again < 2; ++again) {
                parser.Next();
                if (parser.Token().Kind != tkEndOfText || parser.Token().Start != t.Start)
                    return "a read after the end that is not tkEndOfText at the same offset" + where();
            }
            return "";
        }
        prevEnd = size_t(t.Start) + size_t(t.Length);
    }
}

std::string WithoutCr(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '\r') out += c;
    return out;
}

std::string WithCrLf(std::string_view lfText) {
    std::string out;
    out.reserve(lfText.size() + lfText.size() / 16);
    for (char c : lfText) {
        // A CR already in the input stays, so CR LF would become CR CR LF; a text that may hold
        // CRs goes through WithoutCr first.
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

std::string CheckLineEndShapes(std::string_view lfText) {
    // Cuts the text at its first NUL, as CheckTokenStream requires; with no NUL, find gives npos
    // and substr keeps everything.
    const std::string lf(lfText.substr(0, lfText.find('\0')));
    const std::string crlf = WithCrLf(lf);
    std::vector<TokenRecord> lfTokens, crlfTokens;
    if (std::string fault = CheckTokenStream(lf.c_str(), lf.size(), &lfTokens); !fault.empty())
        return "LF text: " + fault;
    if (std::string fault = CheckTokenStream(crlf.c_str(), crlf.size(), &crlfTokens); !fault.empty())
        return "CR LF text: " + fault;
    auto dropEmptyPieces = [](std::vector<TokenRecord>& tokens) {
        std::erase_if(tokens, [](const TokenRecord& t) { return t.Length == 0 && t.Kind != tkEndOfText; });
    };
    // Done before the walk below, which pairs the tokens by index.
    dropEmptyPieces(lfTokens);
    dropEmptyPieces(crlfTokens);

    // lfsBefore[i]: the number of LFs in lf[0, i).
    std::vector<int32_t> lfsBefore(lf.size() + 1, 0);
    for (size_t i = 0; i < lf.size(); ++i) lfsBefore[i + 1] = lfsBefore[i] + (lf[i] == '\n');

    for (size_t i = 0; i < lfTokens.size() && i < crlfTokens.size(); ++i) {
        const TokenRecord& a = lfTokens[i];
        const TokenRecord& b = crlfTokens[i];
        auto where = [&] { return " at token " + std::to_string(i) + ": " + Describe(a) + " against " + Describe(b); };
        if (a.Kind != b.Kind) return "different kinds" + where();
        // Each LF before the token has gained a CR in the other text. In a LF b, b is at 2 with
        // one LF before it, so it must be at 3 in the CR LF text.
        if (b.Start != a.Start + lfsBefore[size_t(a.Start)]) return "offsets that do not correspond" + where();
        const bool lineEnd = IsLineEndKind(a.Kind);
        // A broken string keeps its length, since it ends with the LF in one text and with the CR
        // in the other.
        if (b.Length != (lineEnd ? 2 * a.Length : a.Length)) return "different lengths" + where();
        // Line ends and broken strings are exempt: a bare LF is counted within the token, the LF
        // of a CR LF only by the next read, so their Line values differ by one.
        if (!lineEnd && a.Kind != tkUnterminatedString && a.Line != b.Line) return "different lines" + where();
    }
    // Compared last, so that a token that differs is reported in preference to a bare difference
    // in counts.
    if (lfTokens.size() != crlfTokens.size())
        return "different token counts: " + std::to_string(lfTokens.size()) + " against " +
               std::to_string(crlfTokens.size());
    return "";
}

}  // namespace qv::test
