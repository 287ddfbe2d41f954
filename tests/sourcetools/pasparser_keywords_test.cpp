// The keyword table and the kind names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <sstream>

#include "addin/sourcetools/QVPasParser.h"
#include "tests/sourcetools/TokenListing.h"

namespace qv::test {
namespace {

// The 105 words, as the product's documentation lists them.
const char* const kKeywordList =
    "ABSOLUTE ABSTRACT AND ARRAY AS ASM ASSEMBLER AUTOMATED BEGIN CASE CDECL CLASS CONST CONSTRUCTOR "
    "DEFAULT DESTRUCTOR DISPID DISPINTERFACE DIV DO DOWNTO DYNAMIC ELSE END EXCEPT EXPORT EXPORTS "
    "EXTERNAL FAR FILE FINALIZATION FINALLY FOR FORWARD FUNCTION GOTO IF IMPLEMENTATION IMPLEMENTS IN "
    "INDEX INHERITED INITIALIZATION INLINE INT64 INTERFACE IS LABEL LIBRARY LONGWORD MESSAGE MOD NAME "
    "NEAR NIL NODEFAULT NOT OBJECT OF OR OUT OVERLOAD OVERRIDE PACKED PASCAL PRIVATE PROCEDURE PROGRAM "
    "PROPERTY PROTECTED PUBLIC PUBLISHED RAISE READ READONLY RECORD REGISTER REINTRODUCE REPEAT RESIDENT "
    "RESOURCESTRING SAFECALL SET SHL SHR STDCALL STORED STRING STRINGRESOURCE THEN THREADVAR TO TODO TRY "
    "TYPE UNIT UNTIL USES VAR VIRTUAL WHILE WITH WRITE WRITEONLY XOR";

// The words come out in upper case, as listed; the tests compare them with names passed through
// Upper.
std::vector<std::string> Keywords() {
    std::vector<std::string> words;
    std::istringstream in(kKeywordList);
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

std::string Upper(std::string s) {
    // toupper is defined only for EOF and values that fit an unsigned char, so a plain char, which
    // may be negative, is converted first.
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

TPasTokenKind Lookup(const std::string& word) { return PasKeywordKind(word.data(), word.size()); }

// The kind the tokenizer gives the word standing alone in a text (its own
// keyword test, not PasKeywordKind); the word must be read as one token.
TPasTokenKind TokenizedKind(const std::string& word) {
    TQVPasParser parser;
    parser.SetText(word.c_str());
    parser.Next();
    // An ASSERT needs a function returning void, so a wrong length is only recorded here and the
    // kind is returned all the same.
    EXPECT_EQ(parser.Token().Length, int32_t(word.size())) << word;
    return parser.Token().Kind;
}

// Ties the lookup, the kind names and the tokenizer together for each word. The lookup runs in
// upper, lower and alternating case, and the kinds collected on the way show at the end that words
// and kinds match one to one.
TEST(PasParserKeywords, EveryWordHasItsOwnKindInAnyCase) {
    const std::vector<std::string> words = Keywords();
    ASSERT_EQ(words.size(), 105u);
    std::set<TPasTokenKind> kinds;
    for (const std::string& word : words) {
        const TPasTokenKind kind = Lookup(word);
        ASSERT_TRUE(IsKeywordKind(kind)) << word;
        EXPECT_EQ(Upper(PasTokenKindName(kind)), "TK" + word);
        // Named tk + the word with its first letter upper case, the rest lower case.
        std::string named = "tk" + Lower(word);
        // Index 2 is the first letter after the prefix: tkbegin becomes tkBegin.
        named[2] = char(std::toupper(static_cast<unsigned char>(named[2])));
        EXPECT_EQ(PasTokenKindName(kind), named);
        EXPECT_EQ(Lookup(Lower(word)), kind);
        std::string mixed = Lower(word);
        // Raises every other letter, starting with the first: begin becomes BeGiN.
        for (size_t i = 0; i < mixed.size(); i += 2) mixed[i] = char(std::toupper(static_cast<unsigned char>(mixed[i])));
        EXPECT_EQ(Lookup(mixed), kind) << mixed;
        // For BEGIN the expected listing is "tkBegin@0+5 tkEndOfText@5+0".
        EXPECT_EQ(ListTokens(mixed), std::string(PasTokenKindName(kind)) + "@0+" + std::to_string(word.size()) +
                                         " tkEndOfText@" + std::to_string(word.size()) + "+0");
        kinds.insert(kind);
    }
    // 105 words with 105 kinds leave no kind shared. The loop after it checks the other direction:
    // no kind from tkFirstKeyword to tkLastKeyword is without a word.
    EXPECT_EQ(kinds.size(), 105u) << "two words share a kind";
    for (unsigned k = tkFirstKeyword; k <= tkLastKeyword; ++k)
        EXPECT_TRUE(kinds.count(TPasTokenKind(k))) << PasTokenKindName(TPasTokenKind(k)) << " is no keyword";
}

// Near misses of every keyword (one letter changed, dropped or added, and
// the words whose code sums collide) against a plain set lookup.
TEST(PasParserKeywords, OnlyExactWordsMatch) {
    const std::vector<std::string> words = Keywords();
    const std::set<std::string> table(words.begin(), words.end());
    // Serves as the independent answer for each probe; the case is folded because the keyword
    // lookup ignores it.
    auto expected = [&](const std::string& w) { return table.count(Upper(w)) != 0; };
    // Words picked by hand join the generated ones. CEAS and REDA, for example, reorder the
    // letters of CASE and READ, so neither length nor code sum tells them apart from the keywords.
    std::vector<std::string> probes{"ON", "AT", "PACKAGE", "REQUIRES", "CONTAINS", "PLATFORM", "DEPRECATED",
                                    "CARDINAL", "TODOS", "", "A", "_", "BEGIN_", "INT6", "INT65",
                                    "RESOURCESTRINGS", "STRINGRESOURCEX", "CEAS", "REDA", "DYNAMICS"};
    for (const std::string& w : words) {
        for (size_t i = 0; i < w.size(); ++i) {
            std::string changed = w;
            // Z goes round to A so that the changed character remains a letter.
            changed[i] = char(changed[i] == 'Z' ? 'A' : changed[i] + 1);
            probes.push_back(changed);
            std::string swapped = changed;  // same code sum as the word
            if (i + 1 < w.size()) {
                // Raising one letter and lowering the next turns DO into EN. Lowering an A gives
                // @, as in D@SE from CASE; such probes reach the lookup but not the tokenizer.
                swapped[i + 1] = char(swapped[i + 1] - 1);
                probes.push_back(swapped);
            }
            // Drops character i, then puts an underscore in front of it: DO with i = 1 gives D and
            // D_O.
            probes.push_back(w.substr(0, i) + w.substr(i + 1));
            probes.push_back(w.substr(0, i) + "_" + w.substr(i));
        }
        probes.push_back(w + "1");
    }
    int keywordsFound = 0;
    for (const std::string& probe : probes) {
        const TPasTokenKind kind = Lookup(probe);
        EXPECT_EQ(IsKeywordKind(kind), expected(probe)) << probe;
        // TokenizedKind expects the probe to be read as one token, so the empty word, a leading
        // digit and characters such as @ are kept away from it.
        const bool oneWord = !probe.empty() && !std::isdigit(static_cast<unsigned char>(probe[0])) &&
                             std::all_of(probe.begin(), probe.end(), [](char c) {
                                 return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
                             });
        if (oneWord) {
            // The tokenizer has its own keyword test, and the two must agree on near misses as
            // well as on keywords.
            EXPECT_EQ(TokenizedKind(probe), kind) << probe;
            EXPECT_EQ(TokenizedKind(Lower(probe)), kind) << probe;
        }
        if (IsKeywordKind(kind)) {
            // Comparing the name catches a lookup that answers with the kind of a different
            // keyword.
            EXPECT_EQ(Upper(PasTokenKindName(kind)), "TK" + Upper(probe));
            ++keywordsFound;
        } else {
            // A word that is no keyword gives tkIdentifier, even the empty one and those holding
            // an @.
            EXPECT_EQ(kind, tkIdentifier) << probe;
        }
    }
    EXPECT_GT(keywordsFound, 0) << "near misses that are words themselves (DO from DOWNTO) are found";
}

// A lookup that went by the sum of the letter codes alone would confuse the words of a group: CASE
// and READ both add up to 284, DIV and NIL both to 227.
TEST(PasParserKeywords, WordsWithEqualCodeSums) {
    const std::vector<std::vector<std::string>> groups{
        {"CASE", "READ"}, {"DEFAULT", "DYNAMIC", "MESSAGE"}, {"DIV", "NIL"}, {"FOR", "SHL"},
        {"FORWARD", "LIBRARY"}, {"INLINE", "PUBLIC", "RECORD"}, {"READONLY", "RESIDENT"},
        {"RESOURCESTRING", "STRINGRESOURCE"}, {"UNIT", "USES"}};
    for (const auto& group : groups) {
        std::set<TPasTokenKind> kinds;
        for (const std::string& word : group) {
            // The sums are worked out here, so a word put in the wrong group fails the test
            // instead of weakening it.
            unsigned sum = 0;
            for (char c : word) sum += uint8_t(c);
            unsigned firstSum = 0;
            for (char c : group[0]) firstSum += uint8_t(c);
            EXPECT_EQ(sum, firstSum) << word;
            const TPasTokenKind kind = Lookup(word);
            EXPECT_EQ(Upper(PasTokenKindName(kind)), "TK" + word);
            kinds.insert(kind);
        }
        EXPECT_EQ(kinds.size(), group.size());
    }
}

TEST(PasParserKeywords, KindNamesAreUniqueAndRoundTrip) {
    std::set<std::string> names;
    for (unsigned k = 0; k < tkKindCount; ++k) {
        const std::string name = PasTokenKindName(TPasTokenKind(k));
        ASSERT_EQ(name.rfind("tk", 0), 0u) << name;
        // insert reports false in second when the name is already there, which means two kinds
        // share it.
        EXPECT_TRUE(names.insert(name).second) << name;
        TPasTokenKind back = tkNone;
        EXPECT_TRUE(PasTokenKindFromName(name, back)) << name;
        EXPECT_EQ(back, TPasTokenKind(k));
    }
    EXPECT_STREQ(PasTokenKindName(tkCommentLineEnd), "tkCommentLineEnd");
    EXPECT_STREQ(PasTokenKindName(tkStringresource), "tkStringresource");
    // The value just past the last kind must still give a printable name.
    EXPECT_STREQ(PasTokenKindName(TPasTokenKind(tkKindCount)), "tk?");
    // Kind names, unlike keywords, are matched with their exact case, and a search that fails must
    // leave the output argument as it was.
    TPasTokenKind kind = tkBegin;
    EXPECT_FALSE(PasTokenKindFromName("tkbegin", kind));
    EXPECT_EQ(kind, tkBegin);
}

}  // namespace
}  // namespace qv::test
