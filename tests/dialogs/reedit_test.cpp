// The regular-expression edit: validity, the setters' errors, the typed-
// character filter, alignment, and the properties by name.
#include <gtest/gtest.h>

#include "addin/controls/REEdit.h"
#include "platform/rtl/Clipbrd.h"
#include "platform/streaming/FormFile.h"
#include "platform/streaming/FormLoader.h"
#include "platform/vcl/Forms.h"
#include "platform/streaming/TypInfo.h"

using namespace qv;

namespace {

const char* const kPrefixExpression = "^[a-z, A-Z,_]{1,}$";
const char* const kPrefixInput = "^[a-z, A-Z,_]*$";

void Type(TREEdit& edit, const std::string& keys) {
    for (char c : keys) edit.Perform(WM_CHAR, intptr_t(uint8_t(c)));
}

std::string Message(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

}  // namespace

TEST(REEdit, ValidityFollowsExpressionAndCanEmpty) {
    TREEdit edit;
    EXPECT_TRUE(edit.Valid());
    EXPECT_TRUE(edit.Empty());
    edit.CanEmpty = false;
    EXPECT_FALSE(edit.Valid());  // empty text, no expression
    edit.SetText("x");
    EXPECT_TRUE(edit.Valid());
    EXPECT_FALSE(edit.Empty());

    // The prefix dialogs' setting: the empty text is not valid although
    // CanEmpty is true, since the expression asks for one character.
    edit.CanEmpty = true;
    edit.SetExpression(kPrefixExpression);
    struct Case { const char* text; bool valid; };
    for (Case c : {Case{"", false}, Case{"btn", true}, Case{"a, b_", true}, Case{"btn1", false}}) {
        edit.SetText(c.text);
        EXPECT_EQ(edit.Valid(), c.valid) << c.text;
    }
}

TEST(REEdit, SettersRefuseBadExpressionsAndKeepTheOldOne) {
    TREEdit edit;
    edit.SetExpression("^a$");
    edit.SetInputExpression("^a*$");
    for (int attempt = 0; attempt < 2; ++attempt) {  // the same bad string raises each time
        EXPECT_EQ(Message([&] { edit.SetExpression("[a-"); }), "Invalid regular expression");
        EXPECT_EQ(Message([&] { edit.SetInputExpression("(a"); }), "Invalid input regular expression");
    }
    EXPECT_EQ(edit.Expression(), "^a$");
    EXPECT_EQ(edit.InputExpression(), "^a*$");
    EXPECT_EQ(Message([&] { edit.SetExpression("^a$"); }), "");  // the current value
    edit.SetText("a");
    EXPECT_TRUE(edit.Valid());
    // Empty switches either check off.
    edit.SetExpression("");
    edit.SetInputExpression("");
    edit.SetText("zz9");
    EXPECT_TRUE(edit.Valid());
    edit.SetSelection(3, 0);
    Type(edit, "1");
    EXPECT_EQ(edit.Text(), "zz91");
}

TEST(REEdit, TypedCharactersAreFilteredAgainstTheTextWithTheCharacterAppended) {
    TREEdit edit;
    edit.SetExpression(kPrefixExpression);
    edit.SetInputExpression(kPrefixInput);
    Type(edit, "ab1_ c,2.");
    EXPECT_EQ(edit.Text(), "ab_ c,");
    EXPECT_TRUE(edit.Valid());
    // Where the caret is does not matter for a character class.
    edit.SetSelection(0, 0);
    Type(edit, "x9");
    EXPECT_EQ(edit.Text(), "xab_ c,");
    // A selection is replaced by what is typed.
    edit.SetSelection(1, 2);
    Type(edit, "Q");
    EXPECT_EQ(edit.Text(), "xQ_ c,");
    // Backspace always passes.
    edit.SetSelection(2, 0);
    Type(edit, "\b");
    EXPECT_EQ(edit.Text(), "x_ c,");

    // A position-dependent expression judges the character at the end.
    TREEdit ordered;
    ordered.SetInputExpression("^a*b?$");
    ordered.SetText("b");
    ordered.SetSelection(0, 0);
    Type(ordered, "a");  // "ba" does not match, although "ab" would
    EXPECT_EQ(ordered.Text(), "b");
    ordered.SetText("a");
    ordered.SetSelection(0, 0);
    Type(ordered, "b");  // "ab" matches, so it goes in at the caret
    EXPECT_EQ(ordered.Text(), "ba");
}

TEST(REEdit, ClipboardKeysAreDroppedWhenRejectedAndPasteIsNotFiltered) {
    Clipboard().SetAsText("12");
    TREEdit edit;
    edit.SetExpression(kPrefixExpression);
    edit.SetInputExpression(kPrefixInput);
    edit.SetText("ab");
    edit.SetSelection(2, 0);
    Type(edit, "\x16");  // Ctrl+V
    EXPECT_EQ(edit.Text(), "ab");
    edit.SetSelection(0, 2);
    Type(edit, "\x03");  // Ctrl+C
    EXPECT_EQ(Clipboard().AsText(), "12");

    // Without an input expression the keys work, and nothing filters a paste:
    // Valid is the check that still holds.
    edit.SetInputExpression("");
    edit.SetSelection(2, 0);
    Type(edit, "\x16");
    EXPECT_EQ(edit.Text(), "ab12");
    EXPECT_FALSE(edit.Valid());
    edit.SetSelection(0, 2);
    Type(edit, "\x18");  // Ctrl+X
    EXPECT_EQ(Clipboard().AsText(), "ab");
    EXPECT_EQ(edit.Text(), "12");
}

TEST(REEdit, AlignmentRecreatesTheWindowAndKeepsTheText) {
    TREEdit edit;
    edit.SetText("abc");
    EXPECT_EQ(edit.WindowStyle() & ES_RIGHT, 0u);
    edit.SetEditAlign(TEditAlign::eaRight);
    EXPECT_EQ(edit.WindowStyle() & ES_RIGHT, ES_RIGHT);
    EXPECT_EQ(edit.WindowGeneration(), 1);
    edit.SetEditAlign(TEditAlign::eaRight);
    EXPECT_EQ(edit.WindowGeneration(), 1);
    edit.SetEditAlign(TEditAlign::eaLeft);
    EXPECT_EQ(edit.WindowStyle() & ES_RIGHT, 0u);
    EXPECT_EQ(edit.WindowGeneration(), 2);
    EXPECT_EQ(edit.Text(), "abc");
}

TEST(REEdit, PropertiesByName) {
    TREEdit edit;
    SetPropValue(&edit, "Expression", kPrefixExpression);
    SetPropValue(&edit, "EditAlign", "eaRight");
    SetPropValue(&edit, "Text", "btn");
    EXPECT_EQ(GetPropValue(&edit, "Valid").AsString(), "True");
    EXPECT_EQ(edit.EditAlign(), TEditAlign::eaRight);
    EXPECT_EQ(Message([&] { SetPropValue(&edit, "InputExpression", "[z"); }), "Invalid input regular expression");
    EXPECT_EQ(GetPropValue(&edit, "CanEmpty").AsString(), "True");
    EXPECT_FALSE(GetPropInfo(&edit, "Valid")->Writable());
}

TEST(REEdit, ReadFromAFormDescription) {
    auto load = [](const std::string& expression) {
        const std::string text = "object Form1: TForm\n"
                                 "  object reePrefix: TREEdit\n"
                                 "    Expression = '" + expression + "'\n"
                                 "    InputExpression = '^[a-z, A-Z,_]*$'\n"
                                 "  end\n"
                                 "end\n";
        return TLiveForm::Load(ReadTextForm(text, "Form1.dfm"), "Form1.dfm");
    };
    std::unique_ptr<TLiveForm> live = load(kPrefixExpression);
    auto* edit = dynamic_cast<TREEdit*>(live->Root()->FindComponent("reePrefix"));
    ASSERT_NE(edit, nullptr);
    Type(*edit, "a 1,_");
    EXPECT_EQ(edit->Text(), "a ,_");
    EXPECT_TRUE(edit->Valid());
    // A bad expression in the description is the edit's own error.
    const std::string error = Message([&] { load("[a-"); });
    EXPECT_NE(error.find("Invalid regular expression"), std::string::npos) << error;
}
