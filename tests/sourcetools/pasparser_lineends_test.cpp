// Line ends: CR LF, bare LF, lone CR and text that mixes them; Line counts.
#include <gtest/gtest.h>

#include <sstream>

#include "addin/sourcetools/QVPasParser.h"
#include "tests/sourcetools/TokenInvariants.h"
#include "tests/sourcetools/TokenListing.h"

namespace qv::test {
namespace {

// Text is a C string, so a case cannot hold a NUL inside its text.
struct LineEndCase {
    const char* Text;
    const char* Expected;  // kind@start+length:line
};

// The number after the colon is Line as it stands once the token has been read. In x CR LF y LF z
// the first line end shows 0 and the second 2: the CR LF is counted only when y is read, which
// shows 1, while the bare LF is counted at once.
TEST(PasParserLineEnds, TokensAndLines) {
    const LineEndCase cases[] = {
        // CR LF: the line end takes 2 bytes, the LF is consumed by the next read.
        {"a\r\nb", "tkIdentifier@0+1:0 tkLineEnd@1+2:0 tkIdentifier@3+1:1 tkEndOfText@4+0:1"},
        {"\r\n\r\n", "tkLineEnd@0+2:0 tkLineEnd@2+2:1 tkEndOfText@4+0:2"},
        // Bare LF: a line end of one byte, consumed at once.
        {"a\nb", "tkIdentifier@0+1:0 tkLineEnd@1+1:1 tkIdentifier@2+1:1 tkEndOfText@3+0:1"},
        {"\n", "tkLineEnd@0+1:1 tkEndOfText@1+0:1"},
        {"\n\n", "tkLineEnd@0+1:1 tkLineEnd@1+1:2 tkEndOfText@2+0:2"},
        {"{a\nb}", "tkBraceComment@0+2:0 tkCommentLineEnd@2+1:1 tkBraceComment@3+2:1 tkEndOfText@5+0:1"},
        {"{a\n\nb}", "tkBraceComment@0+2:0 tkCommentLineEnd@2+1:1 tkCommentLineEnd@3+1:2 "
                     "tkBraceComment@4+2:2 tkEndOfText@6+0:2"},
        {"(*a\n  *)x", "tkParenComment@0+3:0 tkCommentLineEnd@3+1:1 tkParenComment@4+4:1 "
                       "tkIdentifier@8+1:1 tkEndOfText@9+0:1"},
        {"{$IFDEF X\nY}", "tkDirective@0+9:0 tkCommentLineEnd@9+1:1 tkBraceComment@10+2:1 tkEndOfText@12+0:1"},
        {"{a\n", "tkBraceComment@0+2:0 tkCommentLineEnd@2+1:1 tkEndOfText@3+0:1"},
        {"// note\nx", "tkLineComment@0+7:0 tkLineEnd@7+1:1 tkIdentifier@8+1:1 tkEndOfText@9+0:1"},
        {"//a\n//b", "tkLineComment@0+3:0 tkLineEnd@3+1:1 tkLineComment@4+3:1 tkEndOfText@7+0:1"},
        {"'abc\nx", "tkUnterminatedString@0+5:1 tkIdentifier@5+1:1 tkEndOfText@6+0:1"},
        // Mixed line ends, one line at a time.
        {"x\r\ny\nz", "tkIdentifier@0+1:0 tkLineEnd@1+2:0 tkIdentifier@3+1:1 tkLineEnd@4+1:2 "
                      "tkIdentifier@5+1:2 tkEndOfText@6+0:2"},
        {"{a\r\n\nb}", "tkBraceComment@0+2:0 tkCommentLineEnd@2+2:0 tkCommentLineEnd@4+1:2 "
                       "tkBraceComment@5+2:2 tkEndOfText@7+0:2"},
        {"{a\n\r\nb}", "tkBraceComment@0+2:0 tkCommentLineEnd@2+1:1 tkCommentLineEnd@3+2:1 "
                       "tkBraceComment@5+2:2 tkEndOfText@7+0:2"},
        {"'a\r\n'b\n", "tkUnterminatedString@0+3:0 tkUnterminatedString@4+3:2 tkEndOfText@7+0:2"},
        // A lone CR is a line end of one byte and counts no line.
        {"a\rb", "tkIdentifier@0+1:0 tkLineEnd@1+1:0 tkIdentifier@2+1:0 tkEndOfText@3+0:0"},
        {"a\r", "tkIdentifier@0+1:0 tkLineEnd@1+1:0 tkEndOfText@2+0:0"},
        {"\r\r\n", "tkLineEnd@0+1:0 tkLineEnd@1+2:0 tkEndOfText@3+0:1"},
        {"{a\rb}", "tkBraceComment@0+2:0 tkCommentLineEnd@2+1:0 tkBraceComment@3+2:0 tkEndOfText@5+0:0"},
        {"{\r", "tkBraceComment@0+1:0 tkCommentLineEnd@1+1:0 tkEndOfText@2+0:0"},
        {"// x\ry", "tkLineComment@0+4:0 tkLineEnd@4+1:0 tkIdentifier@5+1:0 tkEndOfText@6+0:0"},
    };
    for (const LineEndCase& c : cases) {
        const std::string text(c.Text);
        EXPECT_EQ(ListTokens(text, true), c.Expected) << "text: \"" << c.Text << "\"";
        // Also applies the general rules, which cover what the listing leaves out, such as
        // LineStart and the reads after the end.
        EXPECT_EQ(CheckTokenStream(text.c_str(), text.size()), "") << "text: \"" << c.Text << "\"";
    }
}

// The texts hold no CR, as CheckLineEndShapes requires. They put line ends in plain code, in all
// three comment styles, after a directive and in broken strings, and the last two end inside an
// open comment.
TEST(PasParserLineEnds, LfTextReadsLikeCrLfText) {
    const char* texts[] = {
        "unit A;\n{ one\n\n  two }\n(* three\n*)// four\n{$IFDEF X\n}'s\n'' x\n",
        "{\n}\n(*\n\n*)\n//\n\n{$R\n}",
        "x := 'abc\n'; y := 1.5e3;\n{ open\n",
        "\n\n{a}{b}\n// c\n(*d\n",
    };
    for (const char* text : texts) EXPECT_EQ(CheckLineEndShapes(text), "") << "text: \"" << text << "\"";
}

TEST(PasParserState, SetTextKeepsCommentStateAndLines) {
    struct Case {
        const char* First;
        const char* Second;
        const char* ExpectedSecond;
    };
    const Case cases[] = {
        {"{open", "still}x", "tkBraceComment@0+6:0 tkIdentifier@6+1:0 tkEndOfText@7+0:0"},
        {"(* open", "x *) y", "tkParenComment@0+4:0 tkBlank@4+1:0 tkIdentifier@5+1:0 tkEndOfText@6+0:0"},
        {"// open", "y\r\nz", "tkLineComment@0+1:0 tkLineEnd@1+2:0 tkIdentifier@3+1:1 tkEndOfText@4+0:1"},
        {"// open", "\nz", "tkLineComment@0+0:0 tkLineEnd@0+1:1 tkIdentifier@1+1:1 tkEndOfText@2+0:1"},
        {"{a\r\nb", "\nc}", "tkCommentLineEnd@0+1:2 tkBraceComment@1+2:2 tkEndOfText@3+0:2"},
        {"a\r\nb\nc", "d", "tkIdentifier@0+1:2 tkEndOfText@1+0:2"},
        {"{closed}", "{x", "tkBraceComment@0+2:0 tkEndOfText@2+0:0"},
    };
    for (const Case& c : cases) {
        TQVPasParser parser;
        parser.SetText(c.First);
        // The first text is read to its end, because the state carried over is the one reached by
        // reading, not one worked out from the text by SetText.
        do parser.Next();
        while (parser.Token().Kind != tkEndOfText);
        parser.SetText(c.Second);
        EXPECT_EQ(parser.Position(), 0);
        EXPECT_EQ(ListReads(parser, &TQVPasParser::Next, true), c.ExpectedSecond)
            << "after \"" << c.First << "\": \"" << c.Second << "\"";
    }
}

// Covers the edges of a parser's life: before it has a text, with a text but nothing read, at the
// end, and with a null text.
TEST(PasParserState, NewParserAndEndOfText) {
    TQVPasParser parser;
    EXPECT_EQ(parser.Token().Kind, tkNone);
    EXPECT_EQ(parser.Token().Line, 0);
    EXPECT_EQ(parser.Token().LineStart, 0);
    EXPECT_EQ(parser.Token().Start, 0);
    EXPECT_EQ(parser.Token().Length, 0);
    EXPECT_EQ(parser.CommentState(), cmNone);

    parser.SetText("x\r\n");
    EXPECT_EQ(parser.Token().Kind, tkNone) << "SetText reads nothing";
    // The text holds two tokens, an identifier and a line end, so the third read reaches the end
    // and the last two must stay there.
    for (int i = 0; i < 5; ++i) parser.Next();
    EXPECT_EQ(parser.Token().Kind, tkEndOfText);
    EXPECT_EQ(parser.Token().Start, 3);
    // None of the read methods may leave the end or move its offset, which is 3, the length of the
    // text.
    for (auto read : {&TQVPasParser::NextSkipComments, &TQVPasParser::NextSignificant,
                      &TQVPasParser::NextSkipBlanks, &TQVPasParser::Next}) {
        (parser.*read)();
        EXPECT_EQ(parser.Token().Kind, tkEndOfText);
        EXPECT_EQ(parser.Token().Start, 3);
    }

    parser.SetText(nullptr);  // read as an empty text
    parser.Next();
    EXPECT_EQ(parser.Token().Kind, tkEndOfText);
    EXPECT_EQ(parser.Token().Start, 0);
}

// StartAt reads a token itself, so Token can be used without a call to Next. It takes the given
// offset as the start of a token even inside a word: in "ab cd" offset 4 gives d, and going back
// to 1 gives b.
TEST(PasParserState, StartAt) {
    TQVPasParser parser;
    parser.SetText("ab cd");
    parser.StartAt(0);
    EXPECT_EQ(parser.Token().Kind, tkIdentifier);
    EXPECT_EQ(parser.Token().Text(), "ab");
    parser.StartAt(4);
    EXPECT_EQ(parser.Token().Text(), "d");
    parser.StartAt(1);
    EXPECT_EQ(parser.Token().Text(), "b");
    // Reading goes on from the token StartAt gave: after b at 1 comes the blank at 2.
    parser.Next();
    EXPECT_EQ(parser.Token().Kind, tkBlank);
    // Offset 5 is the length of the text, the last place to start from, and gives the end at once.
    parser.StartAt(5);
    EXPECT_EQ(parser.Token().Kind, tkEndOfText);
}

// Each skipping read gives exactly the tokens of Next without the kinds it skips.
TEST(PasParserState, SkippingReadsFilterNext) {
    const char* texts[] = {
        "a {c} (*d*) // e\r\n b{x\r\ny}\r\n\r\nc\t;",
        "{ TODO x }{ other }\n// ToDo\n(*\n*)z",
        "  \r\n{",
    };
    // Works out the expected listing from that of Next by dropping the items of the skipped kinds.
    // The @ makes a kind name match as a whole; without it, skipping tkIn would drop tkInline too.
    auto filtered = [](const std::string& listing, std::initializer_list<TPasTokenKind> skipped) {
        std::string out, item;
        std::istringstream items(listing);
        while (items >> item) {
            bool skip = false;
            for (TPasTokenKind k : skipped)
                skip = skip || item.rfind(std::string(PasTokenKindName(k)) + "@", 0) == 0;
            // Joins the items with one blank, the way ListReads does, so that the strings can be
            // compared directly.
            if (!skip) out += (out.empty() ? "" : " ") + item;
        }
        return out;
    };
    for (const char* text : texts) {
        const std::string all = ListTokens(text);
        // Each listing gets a new parser, because the comment state outlives SetText: the third
        // text ends in an open brace comment, which would spill into the next reading.
        auto read = [&](void (TQVPasParser::*next)()) {
            TQVPasParser parser;
            parser.SetText(text);
            return ListReads(parser, next);
        };
        // Only line ends inside comments go with them; a tkLineEnd, even the one that closes a //
        // comment, stays.
        EXPECT_EQ(read(&TQVPasParser::NextSkipComments),
                  filtered(all, {tkParenComment, tkBraceComment, tkLineComment, tkCommentLineEnd}))
            << text;
        EXPECT_EQ(read(&TQVPasParser::NextSignificant),
                  filtered(all, {tkParenComment, tkBraceComment, tkLineComment, tkCommentLineEnd, tkLineEnd,
                                 tkBlank}))
            << text;
        // The reverse case: comment pieces stay, but the line ends between them go along with the
        // blanks.
        EXPECT_EQ(read(&TQVPasParser::NextSkipBlanks), filtered(all, {tkLineEnd, tkCommentLineEnd, tkBlank}))
            << text;
    }
    // A fixed listing as well, since the comparisons above depend on what Next returns. In this
    // text b is at offset 19, after the CR LF at 16 and the blank at 18, and the length is 20.
    TQVPasParser parser;
    parser.SetText("a {c} (*d*) // e\r\n b");
    EXPECT_EQ(ListReads(parser, &TQVPasParser::NextSignificant), "tkIdentifier@0+1 tkIdentifier@19+1 tkEndOfText@20+0");
}

}  // namespace
}  // namespace qv::test
