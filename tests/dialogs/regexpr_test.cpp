// The regular-expression engine: the prefix dialogs' two patterns, the
// engine's defaults, compile errors.
#include <gtest/gtest.h>

#include "addin/controls/RegExpr.h"

using namespace qv;

namespace {

const char* const kPrefixExpression = "^[a-z, A-Z,_]{1,}$";
const char* const kPrefixInput = "^[a-z, A-Z,_]*$";

bool Matches(const char* expression, std::string_view text) {
    TRegExpr re;
    re.SetExpression(expression);
    return re.Exec(text);
}

}  // namespace

TEST(RegExpr, PrefixPatternsKeepTheirMeaning) {
    struct Case {
        const char* text;
        bool valid, typable;
    };
    const Case cases[] = {
        {"btn", true, true},     {"Btn_", true, true},  {"a,b", true, true}, {"a b", true, true},
        {"_", true, true},       {"", false, true},     {"btn1", false, false}, {"b-n", false, false},
        {"b\tn", false, false},  {"b.n", false, false}, {"ä", false, false},
        // A line end is not a blank, even at the very end of the text.
        {"btn\n", false, false}, {"btn\r\n", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Matches(kPrefixExpression, c.text), c.valid) << '"' << c.text << '"';
        EXPECT_EQ(Matches(kPrefixInput, c.text), c.typable) << '"' << c.text << '"';
    }
}

TEST(RegExpr, DefaultsAndSearch) {
    EXPECT_TRUE(Matches("b", "abc"));         // somewhere in the text
    EXPECT_FALSE(Matches("^b", "abc"));
    EXPECT_FALSE(Matches("B", "abc"));        // letter case counts
    EXPECT_TRUE(Matches("a.c", "a\nc"));      // "." takes line ends too
    EXPECT_FALSE(Matches("c$", "abc\n"));     // "$" only at the very end
    EXPECT_TRUE(Matches("", "anything"));
    EXPECT_TRUE(Matches("x\\x00y", std::string_view("x\0y", 3)));  // text with a NUL
}

TEST(RegExpr, InvalidExpressionsRaiseAtCompileAndExec) {
    for (const char* bad : {"[a-z", "(ab", "a{2,1}", "*a", "\\"}) {
        TRegExpr re;
        re.SetExpression(bad);
        EXPECT_THROW(re.Compile(), ERegExpr) << bad;
        EXPECT_THROW(re.Exec("a"), ERegExpr) << bad;
    }
    TRegExpr re;
    re.SetExpression("[a-z");
    try {
        re.Compile();
        FAIL();
    } catch (const ERegExpr& e) {
        EXPECT_NE(std::string(e.what()).find("[a-z"), std::string::npos) << e.what();
    }
    // A new expression replaces the failed one.
    re.SetExpression("^a$");
    EXPECT_TRUE(re.Exec("a"));
    EXPECT_FALSE(re.Exec("b"));
}

TEST(RegExpr, RunawayMatchIsNoMatch) {
    // Nested repetition on a text that fails at its end: the engine gives up
    // at its step limit, and that counts as no match rather than an error.
    TRegExpr re;
    re.SetExpression("^(a+)+$");
    EXPECT_FALSE(re.Exec(std::string(40, 'a') + "b"));
    EXPECT_TRUE(re.Exec(std::string(40, 'a')));
}
