// Correction rules: the operator and action texts and their parsing, the
// comparison modes of a rule, and rule files (what is saved comes back
// exactly; a damaged file is refused naming its line).
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "addin/correction/QVCorProp.h"
#include "addin/correction/QVFrmCorProp.h"

namespace qv {
namespace {

// The lenient parsers never fail: an unknown operator becomes coNotEqual and an unknown action
// paCorrect. Code that must refuse bad input has to ask IsCompareOperText or IsPropActionText
// first.
TEST(RuleTexts, ParsingIsExactAndEverythingElseFallsThrough) {
    // Position in CompareOperStr is the ordinal of the operator, so reordering either the table or
    // the enum alone breaks this round trip.
    for (int op = 0; op < 6; ++op) EXPECT_EQ(int(StrToCompareOper(CompareOperStr[op])), op) << CompareOperStr[op];
    // "<>" gets its result here by the same value as the junk texts, so the result alone can't
    // tell a real "<>" from a typing error.
    for (const char* other : {"<>", "", " =", "==", "=>"})
        EXPECT_EQ(StrToCompareOper(other), TCompareOper::coNotEqual) << "'" << other << "'";
    EXPECT_EQ(StrToPropAction("Warn"), TPropAction::paWarn);
    // Case and trailing spaces count: "warn" and "Warn " both turn into a correcting rule.
    for (const char* other : {"warn", "", "AutoCorrect", "Warn "}) EXPECT_EQ(StrToPropAction(other), TPropAction::paCorrect);
    // The strict checks the rule editor and rule files use.
    EXPECT_TRUE(IsCompareOperText("<>"));
    EXPECT_FALSE(IsCompareOperText("=="));
    EXPECT_FALSE(IsCompareOperText(""));
    EXPECT_TRUE(IsPropActionText("AutoCorrect"));
    EXPECT_FALSE(IsPropActionText("warn"));
    // An ordinal outside the tables has no text.
    EXPECT_EQ(CompareOperText(TCompareOper(9)), "");
    EXPECT_EQ(PropActionText(TPropAction(2)), "");
}

// Sets only the operator and the value, as the property's value is handed to RuleHolds directly
// and no component is looked up.
std::unique_ptr<TPropDef> Rule(TCompareOper op, const std::string& value) {
    auto rule = std::make_unique<TPropDef>();
    rule->SetCompare(op);
    rule->SetValue(value);
    return rule;
}

// The form of Value picks the comparison mode: "100" is compared as an integer, "1.50" as a float
// because of its point, and anything else as text.
struct HoldsCase {
    TCompareOper Op;
    const char* Value;
    Variant Property;
    bool Holds;
};

// The property stands on the left of the operator: coLarge with "100" holds for 120 because 120 >
// 100, and coLess with "1.50" holds for 1.25. In integer mode a property that is no number fails
// even coNotEqual, so "not equal" is not simply the opposite of "equal".
TEST(RuleHolds, IntegerFloatAndTextModes) {
    using O = TCompareOper;
    const HoldsCase cases[] = {
        {O::coLarge, "100", Variant::Int(120), true},
        {O::coLarge, "100", Variant::Int(100), false},
        {O::coLessEqual, "100", Variant::Text("100"), true},     // a text holding a number converts
        {O::coEqual, "10", Variant::Text("letters"), false},     // integer mode, no number: does not hold
        {O::coNotEqual, "10", Variant::Text("letters"), false},
        {O::coEqual, "1.50", Variant::Float(1.5), true},         // float mode compares the shortest texts
        {O::coNotEqual, "1.50", Variant::Float(1.5), false},
        {O::coLess, "1.50", Variant::Float(1.25), true},
        {O::coEqual, "1E2", Variant::Float(100), false},         // no '.': text mode, "100" <> "1E2"
        {O::coLess, "abc", Variant::Text("aaa"), false},         // order never holds on texts
        {O::coEqual, "True", Variant::Text("True"), true},
        {O::coEqual, "true", Variant::Text("True"), false},      // texts compare exactly
        {O::coNotEqual, "OK", Variant::Text("Ok"), true},
        {TCompareOper(6), "100", Variant::Int(120), false},      // an operator outside the table never holds
        {TCompareOper(200), "OK", Variant::Text("x"), false},
    };
    for (const HoldsCase& c : cases)
        EXPECT_EQ(RuleHolds(*Rule(c.Op, c.Value), c.Property), c.Holds)
            << "operator " << int(c.Op) << " value " << c.Value << " property " << c.Property.AsString();
}

// Fills all seven fields of a rule, so the comparison after a round trip has a chosen value in
// each of them.
std::unique_ptr<TPropDef> MakeRule(bool active, const std::string& comp, const std::string& prop, TCompareOper op,
                                   const std::string& value, TPropAction action, const std::string& to) {
    auto r = std::make_unique<TPropDef>();
    r->SetActive(active);
    r->SetCompName(comp);
    r->SetPropName(prop);
    r->SetCompare(op);
    r->SetValue(value);
    r->SetAction(action);
    r->SetToValue(to);
    return r;
}

TEST(RuleFiles, WhatIsSavedComesBackExactly) {
    std::vector<std::unique_ptr<TPropDef>> rules;
    // These characters would break a quoted, line-based format if written raw: a quote, a
    // backslash and a line break. The spaces at both ends of the target value must survive too.
    rules.push_back(MakeRule(true, "TButton", "Caption", TCompareOper::coEqual, "O\"K = \\ ;", TPropAction::paCorrect,
                             " two\tparts\r\nand a line "));
    // An empty value must come back as empty, and "[x]" must not be taken for a rule header.
    rules.push_back(MakeRule(false, "TLabel", "Font.Size", TCompareOper::coLessEqual, "", TPropAction::paWarn, "[x]"));
    // Here the target is a backslash followed by the letter n. Reading it back as a line feed
    // would mean that the backslash itself was not escaped.
    rules.push_back(MakeRule(true, "", "", TCompareOper::coNotEqual, "\"\"", TPropAction::paWarn, "\\n"));
    // The view holds bare pointers into rules, which keeps ownership and must outlive each use of
    // the view.
    std::vector<const TPropDef*> view;
    for (const auto& r : rules) view.push_back(r.get());
    const std::string text = RulesToText(view);
    const auto back = RulesFromText(text, "x.rul");
    ASSERT_EQ(back.size(), rules.size());
    for (size_t i = 0; i < rules.size(); ++i) EXPECT_TRUE(back[i]->SameRule(*rules[i])) << "rule " << i;
    // Bare LF line ends read the same.
    std::string lf = text;
    // Erasing one character at the match drops the CR and keeps the LF, and the search repeats
    // until no pair is left.
    for (size_t at; (at = lf.find("\r\n")) != std::string::npos;) lf.erase(at, 1);
    EXPECT_EQ(RulesFromText(lf, "x.rul").size(), rules.size());
    // A header with no rules is a valid, empty file, whereas an empty text is refused in the next
    // test.
    EXPECT_TRUE(RulesFromText("# Quorvel property correction rules\n", "x.rul").empty());

    // The process id keeps test runs going on at the same time out of each other's directory.
    const auto dir = std::filesystem::temp_directory_path() / ("qvrules-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "r.rul").string();
    SaveRuleFile(file, view);
    const auto loaded = LoadRuleFile(file);
    ASSERT_EQ(loaded.size(), rules.size());
    EXPECT_TRUE(loaded[0]->SameRule(*rules[0]));
    std::filesystem::remove_all(dir);
}

TEST(RuleFiles, DamagedFilesAreRefusedNamingTheLine) {
    // H is the header line, R a rule's first four lines.
    const std::string H = "# Quorvel property correction rules\n";
    const std::string R = "[Rule 1]\nActive=True\nCompName=\"TButton\"\nPropName=\"Width\"\n";
    const std::pair<std::string, std::string> cases[] = {
        {"", "f.rul:1: expected the first line"},
        {"[Rule 1]\n", "f.rul:1: expected the first line"},
        {H + "\nRule 1\n", "f.rul:3: expected a rule header"},
        {H + "[Rule 1]\nActive=yes\n", "f.rul:3: expected Active=True or Active=False"},
        {H + "[Rule 1]\nActive=True\nPropName=\"Width\"\n", "f.rul:4: expected CompName="},
        {H + "[Rule 1]\nActive=True\nCompName=TButton\n", "f.rul:4: expected CompName="},
        {H + "[Rule 1]\nActive=True\nCompName=\"TBu\"tton\"\n", "f.rul:4: expected CompName="},
        {H + "[Rule 1]\nActive=True\nCompName=\"a\\qb\"\n", "f.rul:4: expected CompName="},
        {H + R + "Compare=\"==\"\n", "f.rul:6: expected Compare= one of"},
        {H + R + "Compare=\">\"\nValue=\"1\"\nAction=\"warn\"\n", "f.rul:8: expected Action=\"Warn\" or"},
        {H + R + "Compare=\">\"\n", "f.rul:7: expected Value= (the rule is cut short)"},
    };
    for (const auto& [text, message] : cases) {
        try {
            // The call has to throw. If it returns, the failure is recorded with the accepted text
            // and the loop goes on to the remaining cases.
            RulesFromText(text, "f.rul");
            ADD_FAILURE() << "accepted: " << text;
        } catch (const ERuleFileError& e) {
            // Looks for a part of the message, since several of the expected texts are only its
            // beginning.
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what() << "\nfor: " << text;
        }
    }
}

}  // namespace
}  // namespace qv
