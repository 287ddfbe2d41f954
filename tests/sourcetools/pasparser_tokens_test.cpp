// Token kinds and offsets of small texts with CR LF line ends.
#include <gtest/gtest.h>

#include "addin/sourcetools/QVPasParser.h"
#include "tests/sourcetools/GuardedText.h"
#include "tests/sourcetools/TokenInvariants.h"
#include "tests/sourcetools/TokenListing.h"

namespace qv::test {
namespace {

// Feeds short Pascal texts to the parser and compares the tokens it yields with a written listing.
// The table tests hand their rows to ExpectTokens, which lists a row's tokens and then runs the
// invariant check on the same text as a plain C string. The last test drives a parser by hand, to
// see token texts and the buffer they refer to.
struct TokensCase {
    std::string_view Text;
    // Tokens parted by one space, each as kind@offset+length, counted in bytes; the end of text is
    // listed too, with length 0.
    const char* Expected;
};

void ExpectTokens(const std::vector<TokensCase>& cases) {
    for (const TokensCase& c : cases) {
        EXPECT_EQ(ListTokens(c.Text), c.Expected) << "text: \"" << c.Text << "\"";
        // The parser stops at the first NUL, so the invariant check gets the text up to there:
        // "x\0y" is cut to "x". Without a NUL, find gives npos and substr keeps the whole text.
        const std::string text(c.Text.substr(0, c.Text.find('\0')));
        EXPECT_EQ(CheckTokenStream(text.c_str(), text.size()), "") << "text: \"" << c.Text << "\"";
    }
}

// A comment over several lines comes in pieces with tkCommentLineEnd between them, and a blank
// line inside adds no empty piece. "{$" opens a directive when a letter follows; in "{$IFDEF X\r\n
// Y}" the second piece is an ordinary brace comment.
TEST(PasParserTokens, CommentsAndDirectives) {
    ExpectTokens({
        {"", "tkEndOfText@0+0"},
        {"{$R *.res}", "tkDirective@0+10 tkEndOfText@10+0"},
        {"{$ R}", "tkBraceComment@0+5 tkEndOfText@5+0"},
        {"{$1}", "tkBraceComment@0+4 tkEndOfText@4+0"},
        {"(*$R+*)", "tkParenComment@0+7 tkEndOfText@7+0"},
        {"{a\r\nb}", "tkBraceComment@0+2 tkCommentLineEnd@2+2 tkBraceComment@4+2 tkEndOfText@6+0"},
        {"{a\r\n\r\nb}",
         "tkBraceComment@0+2 tkCommentLineEnd@2+2 tkCommentLineEnd@4+2 tkBraceComment@6+2 tkEndOfText@8+0"},
        {"(*a\r\n  b*)x",
         "tkParenComment@0+3 tkCommentLineEnd@3+2 tkParenComment@5+5 tkIdentifier@10+1 tkEndOfText@11+0"},
        {"{$IFDEF X\r\n Y}", "tkDirective@0+9 tkCommentLineEnd@9+2 tkBraceComment@11+3 tkEndOfText@14+0"},
        {"{$IFDEF X}{ note }", "tkDirective@0+10 tkBraceComment@10+8 tkEndOfText@18+0"},
        {"// note\r\nx", "tkLineComment@0+7 tkLineEnd@7+2 tkIdentifier@9+1 tkEndOfText@10+0"},
        {"// {x} (*", "tkLineComment@0+9 tkEndOfText@9+0"},
        // the "*" of "(*" cannot also close it: "(*)" opens a comment that a later "*)" ends
        {"(*)", "tkParenComment@0+3 tkEndOfText@3+0"},
        {"(*)x*)y", "tkParenComment@0+6 tkIdentifier@6+1 tkEndOfText@7+0"},
        {"(*)\r\n*)y", "tkParenComment@0+3 tkCommentLineEnd@3+2 tkParenComment@5+2 tkIdentifier@7+1 tkEndOfText@8+0"},
        {"(**)x", "tkParenComment@0+4 tkIdentifier@4+1 tkEndOfText@5+0"},
        {"(* } *)", "tkParenComment@0+7 tkEndOfText@7+0"},
        {"{ *) }", "tkBraceComment@0+6 tkEndOfText@6+0"},
        {"{a}{b}(*c*)", "tkBraceComment@0+3 tkBraceComment@3+3 tkParenComment@6+5 tkEndOfText@11+0"},
        {"{open", "tkBraceComment@0+5 tkEndOfText@5+0"},
        {"(*open\r\n",  // the piece after the last line end is empty
         "tkParenComment@0+6 tkCommentLineEnd@6+2 tkParenComment@8+0 tkEndOfText@8+0"},
        {"x //", "tkIdentifier@0+1 tkBlank@1+1 tkLineComment@2+2 tkEndOfText@4+0"},
    });
}

// A doubled quote after other characters ends one literal and starts the next, so 'a''b' gives 0+3
// and 3+3, while four quotes in a row are one literal. An unterminated string takes the CR but not
// the LF: in "'abc\r\nx" it covers offsets 0 to 4, offset 5 is in no token and x is at 6.
TEST(PasParserTokens, Strings) {
    ExpectTokens({
        {"''", "tkStringLiteral@0+2 tkEndOfText@2+0"},
        {"''''", "tkStringLiteral@0+4 tkEndOfText@4+0"},
        {"'a''b'", "tkStringLiteral@0+3 tkStringLiteral@3+3 tkEndOfText@6+0"},
        {"'it''s'", "tkStringLiteral@0+4 tkStringLiteral@4+3 tkEndOfText@7+0"},
        {"'{no comment}'", "tkStringLiteral@0+14 tkEndOfText@14+0"},
        {"'abc\r\nx", "tkUnterminatedString@0+5 tkIdentifier@6+1 tkEndOfText@7+0"},
        {"'abc", "tkUnterminatedString@0+4 tkEndOfText@4+0"},
        {"'", "tkUnterminatedString@0+1 tkEndOfText@1+0"},
        {"'''", "tkUnterminatedString@0+3 tkEndOfText@3+0"},
        {"x'\r\n", "tkIdentifier@0+1 tkUnterminatedString@1+2 tkEndOfText@4+0"},
    });
}

// A dot joins the number before it unless a second dot follows, so "1..10" stays a range and "3.x"
// starts with the real "3.". An exponent alone leaves an integer, and its sign is a token of its
// own.
TEST(PasParserTokens, Numbers) {
    ExpectTokens({
        {"42", "tkIntegerLiteral@0+2 tkEndOfText@2+0"},
        {"1..10", "tkIntegerLiteral@0+1 tkDot@1+1 tkDot@2+1 tkIntegerLiteral@3+2 tkEndOfText@5+0"},
        {"1.5e3", "tkRealLiteral@0+5 tkEndOfText@5+0"},
        {"1.2.3", "tkRealLiteral@0+5 tkEndOfText@5+0"},
        {"1e5", "tkIntegerLiteral@0+3 tkEndOfText@3+0"},
        {"1E-5", "tkIntegerLiteral@0+2 tkMinus@2+1 tkIntegerLiteral@3+1 tkEndOfText@4+0"},
        {"3.x", "tkRealLiteral@0+2 tkIdentifier@2+1 tkEndOfText@3+0"},
        {"$", "tkHexLiteral@0+1 tkEndOfText@1+0"},
        {"$FFaz", "tkHexLiteral@0+4 tkIdentifier@4+1 tkEndOfText@5+0"},
        {"#13#10", "tkCharCode@0+3 tkCharCode@3+3 tkEndOfText@6+0"},
        {"#$0D", "tkCharCode@0+1 tkHexLiteral@1+3 tkEndOfText@4+0"},
    });
}

// The longest symbol wins from left to right: "<=<>>=<" splits into <=, <>, >= and <. Control
// characters join a run of blanks, and the row with a NUL needs its explicit length 3 to hold the
// "y".
TEST(PasParserTokens, Symbols) {
    ExpectTokens({
        {"<>", "tkNotEqual@0+2 tkEndOfText@2+0"},
        {":=", "tkColonEqual@0+2 tkEndOfText@2+0"},
        {"(.", "tkOpenBracket@0+2 tkEndOfText@2+0"},
        {".)", "tkCloseBracket@0+2 tkEndOfText@2+0"},
        {"([])", "tkOpenParen@0+1 tkOpenBracket@1+1 tkCloseBracket@2+1 tkCloseParen@3+1 tkEndOfText@4+0"},
        {"..", "tkDot@0+1 tkDot@1+1 tkEndOfText@2+0"},
        {"<=<>>=<", "tkLessEqual@0+2 tkNotEqual@2+2 tkGreaterEqual@4+2 tkLess@6+1 tkEndOfText@7+0"},
        {":;,+-*=>", "tkColon@0+1 tkSemicolon@1+1 tkComma@2+1 tkPlus@3+1 tkMinus@4+1 tkStar@5+1 tkEqual@6+1 "
                     "tkGreater@7+1 tkEndOfText@8+0"},
        {"!\"%&?@\\^`~/",
         "tkOtherSymbol@0+1 tkOtherSymbol@1+1 tkOtherSymbol@2+1 tkOtherSymbol@3+1 tkOtherSymbol@4+1 "
         "tkOtherSymbol@5+1 tkOtherSymbol@6+1 tkOtherSymbol@7+1 tkOtherSymbol@8+1 tkOtherSymbol@9+1 "
         "tkOtherSymbol@10+1 tkEndOfText@11+0"},
        {"|}\x7f\x80\xff", "tkUnknown@0+1 tkUnknown@1+1 tkUnknown@2+1 tkUnknown@3+1 tkUnknown@4+1 tkEndOfText@5+0"},
        {"a \x01\x1f\tb", "tkIdentifier@0+1 tkBlank@1+4 tkIdentifier@5+1 tkEndOfText@6+0"},
        {std::string_view("x\0y", 3), "tkIdentifier@0+1 tkEndOfText@1+0"},
    });
}

TEST(PasParserTokens, Words) {
    ExpectTokens({
        {"Index name todo", "tkIndex@0+5 tkBlank@5+1 tkName@6+4 tkBlank@10+1 tkTodo@11+4 tkEndOfText@15+0"},
        {"ToDos on", "tkIdentifier@0+5 tkBlank@5+1 tkIdentifier@6+2 tkEndOfText@8+0"},
        {"BEGIN end_ _a1 Int64", "tkBegin@0+5 tkBlank@5+1 tkIdentifier@6+4 tkBlank@10+1 tkIdentifier@11+3 "
                                 "tkBlank@14+1 tkInt64@15+5 tkEndOfText@20+0"},
        {"a.b", "tkIdentifier@0+1 tkDot@1+1 tkIdentifier@2+1 tkEndOfText@3+0"},
        {"unit X;\r\ninterface",
         "tkUnit@0+4 tkBlank@4+1 tkIdentifier@5+1 tkSemicolon@6+1 tkLineEnd@7+2 tkInterface@9+9 "
         "tkEndOfText@18+0"},
    });
}

TEST(PasParserTokens, TextIsMadeOnRequest) {
    GuardedText text("x := 'a';{ c }");
    TQVPasParser parser;
    parser.SetText(text.Data());
    // The last entry is the end of text, whose token has an empty text.
    const std::vector<std::string> expected{"x", " ", ":=", " ", "'a'", ";", "{ c }", ""};
    for (const std::string& want : expected) {
        // Next comes before the first Token, since it is what moves onto "x".
        parser.Next();
        EXPECT_EQ(parser.Token().Text(), want);
        // Buffer is the start of the whole text, not of the token, so the text has to outlive the
        // tokens read from it.
        EXPECT_EQ(parser.Token().Buffer, text.Data());
    }
}

}  // namespace
}  // namespace qv::test
