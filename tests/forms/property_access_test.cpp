// Property access by name, called directly on live objects: identifiers in
// any letter case, the edges of ranges, values of properties without a
// default, and a control's own font and colour, which must be written.
#include <gtest/gtest.h>

#include <memory>

#include "platform/streaming/FormFile.h"
#include "platform/streaming/FormLoader.h"
#include "platform/streaming/TypInfo.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/forms/FormTestSupport.h"

namespace qv {
namespace {

using formtest::Crlf;

// A form with a button and a panel, both using their parent's font and colour.
const char* const kForm =
    "object Form1: TForm\n"
    "  Left = 0\n"
    "  Top = 0\n"
    "  Width = 200\n"
    "  Height = 100\n"
    "  object Button1: TButton\n"
    "    Left = 8\n"
    "    Top = 8\n"
    "    Width = 75\n"
    "    Height = 25\n"
    "    Caption = 'OK'\n"
    "    TabOrder = 0\n"
    "  end\n"
    "  object Panel1: TPanel\n"
    "    Left = 8\n"
    "    Top = 40\n"
    "    Width = 75\n"
    "    Height = 25\n"
    "    TabOrder = 1\n"
    "  end\n"
    "end\n";

// Without an argument it loads the built-in form afresh, since a default argument is evaluated at
// each call; a test can therefore change its form without affecting the others. The caller owns
// the result, and the tests keep it in a local while they use raw pointers to its components.
std::unique_ptr<TLiveForm> LoadForm(const std::string& text = Crlf(kForm)) {
    return TLiveForm::LoadText(text, "Unit1.dfm");
}

// Goes from the live form to a document and from there to text, which LoadForm can read back as it
// stands.
std::string WrittenText(const TLiveForm& form) { return WriteForm(form.WriteDocument(), TFormFormat::Text); }

TEST(PropertyAccess, IdentifiersAreReadInAnyLetterCase) {
    auto form = LoadForm();
    TComponent* root = form->Root();
    auto* button = static_cast<TControl*>(root->FindComponent("Button1"));
    struct Row { TObject* object; const char* property; const char* text; const char* read; };
    // The rows run in order on one form. The second Style row follows the bold one and expects
    // only italic and underline, so setting a set property replaces the whole set instead of
    // adding to it. Brackets around a set are optional on input and absent from the text read
    // back.
    const Row rows[] = {
        {root, "BorderStyle", "BSDIALOG", "bsDialog"},
        {button, "Align", "alclient", "alClient"},
        {button->Font(), "Style", "[FSBOLD]", "fsBold"},
        {button->Font(), "Style", "fsitalic, FSUNDERLINE", "fsItalic,fsUnderline"},
        {button, "Enabled", "false", "False"},
        {button, "Visible", "TRUE", "True"},
    };
    for (const Row& r : rows) {
        SetPropValue(r.object, r.property, r.text);
        EXPECT_EQ(GetPropValue(r.object, r.property, true).AsString(), r.read) << r.text;
    }
}

TEST(PropertyAccess, RangesAcceptTheirEdgesAndRefuseOnePast) {
    auto form = LoadForm();
    TComponent* root = form->Root();
    auto* button = static_cast<TControl*>(root->FindComponent("Button1"));
    // The form text has no bitmap button, so one is created here with the root as its owner.
    auto* glyphs = new TBitBtn(root);
    struct Row { TObject* object; const char* property; const char* text; bool accepted; };
    // Each refused value comes after an accepted edge, which it must leave in place. For Charset,
    // 255 is set and 256 must not turn it into 0; then 0 is set and -1 must not turn it into 255.
    const Row rows[] = {
        {button, "Tag", "2147483647", true},      {button, "Tag", "-2147483648", true},
        {button, "Tag", "2147483648", false},     {button, "Tag", "-2147483649", false},
        {button->Font(), "Charset", "255", true}, {button->Font(), "Charset", "256", false},
        {button->Font(), "Charset", "0", true},   {button->Font(), "Charset", "-1", false},
        {glyphs, "NumGlyphs", "4", true},         {glyphs, "NumGlyphs", "5", false},
        {glyphs, "NumGlyphs", "1", true},         {glyphs, "NumGlyphs", "0", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.property) + " = " + r.text);
        // Taken as text, and compared below with the same kind of read, because a refused
        // assignment must throw and also leave the old value untouched.
        const std::string before = GetPropValue(r.object, r.property, true).AsString();
        if (r.accepted) {
            SetPropValue(r.object, r.property, r.text);
            // Passing false asks for the number and not a name, so that Charset too can be
            // compared with the digits in the row.
            EXPECT_EQ(GetPropValue(r.object, r.property, false).AsInteger(), std::stoll(r.text));
        } else {
            EXPECT_THROW(SetPropValue(r.object, r.property, r.text), EPropertyConvertError);
            EXPECT_EQ(GetPropValue(r.object, r.property, true).AsString(), before);
        }
    }
}

// Font.Color and Font.Charset have no default: 0 (clBlack, ANSI_CHARSET)
// is written like any other value.
TEST(PropertyAccess, ZeroIsWrittenWhereAPropertyHasNoDefault) {
    auto form = LoadForm();
    auto* button = static_cast<TControl*>(form->Root()->FindComponent("Button1"));
    // Values other than zero go in first, so that the zeros below are real changes and not repeats
    // of what the font may already hold.
    SetPropValue(button->Font(), "Color", "clRed");
    SetPropValue(button->Font(), "Charset", "SYMBOL_CHARSET");
    SetPropValue(button->Font(), "Color", "clBlack");
    SetPropValue(button->Font(), "Charset", "ANSI_CHARSET");
    // The default check is tested by itself before the written text, so a failure shows which of
    // the two steps went wrong.
    for (const char* name : {"Color", "Charset"})
        EXPECT_FALSE(IsDefaultPropValue(button->Font(), *GetPropInfo(button->Font(), name))) << name;
    const std::string text = WrittenText(*form);
    EXPECT_NE(text.find("Font.Color = clBlack"), std::string::npos) << text;
    EXPECT_NE(text.find("Font.Charset = ANSI_CHARSET"), std::string::npos) << text;
}

// A control that used its parent's font or colour and is given one of its
// own keeps it through writing and reading the form again.
TEST(PropertyAccess, AControlsOwnFontAndColourSurviveWriting) {
    auto form = LoadForm();
    auto* button = static_cast<TControl*>(form->Root()->FindComponent("Button1"));
    auto* panel = static_cast<TControl*>(form->Root()->FindComponent("Panel1"));
    // The starting state has to be confirmed, or the later check that ParentFont is off would
    // prove nothing.
    ASSERT_TRUE(button->ParentFont());
    // Only the font object is touched; the button's ParentFont must turn off as a consequence,
    // without being set by name.
    SetPropValue(button->Font(), "Color", "clRed");
    SetPropValue(button->Font(), "Style", "[fsBold]");
    SetPropValue(panel, "Color", "clYellow");
    EXPECT_FALSE(button->ParentFont());
    EXPECT_EQ(GetPropValue(panel, "ParentColor", true).AsString(), "False");

    const std::string text = WrittenText(*form);
    // The second form is built from the written text alone, so whatever it shows must have been
    // written. The text is passed on unchanged, with no line end conversion.
    auto again = LoadForm(text);
    auto* button2 = static_cast<TControl*>(again->Root()->FindComponent("Button1"));
    auto* panel2 = static_cast<TControl*>(again->Root()->FindComponent("Panel1"));
    EXPECT_FALSE(button2->ParentFont()) << text;
    EXPECT_EQ(button2->Font()->Color, clRed) << text;
    EXPECT_TRUE(button2->Font()->HasStyle(TFontStyle::fsBold)) << text;
    EXPECT_EQ(panel2->Color, clYellow) << text;
}

}  // namespace
}  // namespace qv
