// The palette catalogue and live forms: classes with their ancestry and
// published properties, forms built from form files and written back,
// events bound by name, the run-time class of a form, and refused input.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/streaming/Catalogue.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/streaming/FormLoader.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/rtl/SysUtils.h"
#include "platform/streaming/TypInfo.h"
#include "tests/forms/FormTestSupport.h"

namespace qv {

// A form class of the program's own, with handlers its form file names.
class TEventForm : public TForm {
    QV_CLASS(TEventForm)
public:
    using TForm::TForm;
    // The cast is unchecked, so this handler may only be bound to events whose sender is a
    // component. It records the sender's name, which lets one handler shared by several buttons
    // show which of them fired.
    void Button1Click(TObject* sender) { Clicks.push_back(static_cast<TComponent*>(sender)->Name()); }
    void Edit1KeyPress(TObject*, char&) {}
    // Names in the order the clicks came; the event test compares the whole list, so an extra or a
    // missing call shows up as well.
    std::vector<std::string> Clicks;
};
QV_CLASS_IMPL(TEventForm, TForm)
QV_PUBLISHED(TEventForm) {
    p.Creatable();
    // The string is the name a form file uses for the handler. A handler not listed here cannot be
    // bound by name, and the event test relies on that for FormCreate and NotWrittenYet.
    p.Method<&TEventForm::Button1Click>("Button1Click");
}

namespace {

using formtest::Crlf;

// The list starts with the class itself, so index 0 is the class and index 1 its direct parent,
// which the root class test uses. A null class gives an empty list.
std::vector<std::string> Ancestry(TClass cls) {
    std::vector<std::string> names;
    for (; cls; cls = cls->Parent) names.push_back(cls->Name);
    return names;
}

// --- the catalogue ----------------------------------------------------------

TEST(Catalogue, PaletteClassesHaveTheirAncestryAndCanBeDropped) {
    struct TCase {
        const char* Class;
        const char* Page;
        std::vector<std::string> Ancestry;  // from the class up to the root
    };
    const std::vector<std::string> win{"TWinControl", "TControl", "TComponent", "TPersistent", "TObject"};
    const std::vector<std::string> graphic{"TGraphicControl", "TControl", "TComponent", "TPersistent", "TObject"};
    const std::vector<std::string> component{"TComponent", "TPersistent", "TObject"};
    // The head is taken by value so that it can be extended and returned while the shared tails
    // stay unchanged. For example, chain({"TBevel"}, graphic) gives six names, from TBevel through
    // TGraphicControl down to TObject.
    auto chain = [](std::vector<std::string> head, const std::vector<std::string>& tail) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    const std::vector<TCase> cases{
        {"TButton", "Standard", chain({"TButton", "TButtonControl"}, win)},
        {"TCheckBox", "Standard", chain({"TCheckBox", "TCustomCheckBox", "TButtonControl"}, win)},
        {"TRadioButton", "Standard", chain({"TRadioButton", "TButtonControl"}, win)},
        {"TLabel", "Standard", chain({"TLabel", "TCustomLabel"}, graphic)},
        {"TMemo", "Standard", chain({"TMemo", "TCustomMemo", "TCustomEdit"}, win)},
        {"TGroupBox", "Standard", chain({"TGroupBox", "TCustomGroupBox", "TCustomControl"}, win)},
        {"TRadioGroup", "Standard", chain({"TRadioGroup", "TCustomRadioGroup", "TCustomGroupBox", "TCustomControl"}, win)},
        {"TPanel", "Standard", chain({"TPanel", "TCustomPanel", "TCustomControl"}, win)},
        {"TMainMenu", "Standard", chain({"TMainMenu", "TMenu"}, component)},
        {"TActionList", "Standard", chain({"TActionList", "TCustomActionList"}, component)},
        {"TBitBtn", "Additional", chain({"TBitBtn", "TButton", "TButtonControl"}, win)},
        {"TSpeedButton", "Additional", chain({"TSpeedButton"}, graphic)},
        {"TMaskEdit", "Additional", chain({"TMaskEdit", "TCustomMaskEdit", "TCustomEdit"}, win)},
        {"TBevel", "Additional", chain({"TBevel"}, graphic)},
        {"TSplitter", "Additional", chain({"TSplitter"}, graphic)},
        {"TScrollBox", "Additional", chain({"TScrollBox", "TScrollingWinControl"}, win)},
        {"TApplicationEvents", "Additional", chain({"TApplicationEvents"}, component)},
        {"TRichEdit", "Win32", chain({"TRichEdit", "TCustomRichEdit", "TCustomMemo", "TCustomEdit"}, win)},
        {"TTreeView", "Win32", chain({"TTreeView", "TCustomTreeView"}, win)},
        {"TUpDown", "Win32", chain({"TUpDown", "TCustomUpDown"}, win)},
        {"TPageControl", "Win32", chain({"TPageControl"}, win)},
        {"TImageList", "Win32", chain({"TImageList", "TCustomImageList"}, component)},
        {"TTimer", "System", chain({"TTimer"}, component)},
        {"TPaintBox", "System", chain({"TPaintBox"}, graphic)},
        {"TMediaPlayer", "System", chain({"TMediaPlayer", "TCustomControl"}, win)},
        {"TOpenDialog", "Dialogs", chain({"TOpenDialog", "TCommonDialog"}, component)},
        {"TSavePictureDialog", "Dialogs",
         chain({"TSavePictureDialog", "TOpenPictureDialog", "TOpenDialog", "TCommonDialog"}, component)},
        {"TReplaceDialog", "Dialogs", chain({"TReplaceDialog", "TFindDialog", "TCommonDialog"}, component)},
    };
    // Chains end in TObject or in its name-less root; compare up to TObject.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Class);
        TClass cls = FindCatalogueClass(c.Class);
        ASSERT_TRUE(cls);
        std::vector<std::string> got = Ancestry(cls);
        // Taking the smaller size only ever cuts: a chain of seven names checked against six loses
        // its last one, while a chain that is too short stays short and fails the comparison.
        got.resize(std::min(got.size(), c.Ancestry.size()));
        EXPECT_EQ(got, c.Ancestry);
        // Begin and end come from separate calls, so PaletteClasses must hand out the same
        // container each time for the iterators to belong together.
        auto entry = std::find_if(PaletteClasses().begin(), PaletteClasses().end(),
                                  [&](const TPaletteEntry& e) { return e.ClassName == c.Class; });
        ASSERT_NE(entry, PaletteClasses().end());
        EXPECT_EQ(entry->Page, c.Page);
        EXPECT_EQ(FindCatalogueClass(UpperCase(c.Class)), cls) << "class names ignore case";
    }

    // Every palette class is a component one can drop on a form.
    TForm form(nullptr);
    std::vector<std::string> pages;
    for (const TPaletteEntry& e : PaletteClasses()) {
        SCOPED_TRACE(e.ClassName);
        TClass cls = FindCatalogueClass(e.ClassName);
        ASSERT_TRUE(cls);
        // The form owns each component made here and frees it when the test ends, so nothing is
        // deleted by hand.
        TComponent* c = CreateComponent(cls, &form);
        EXPECT_EQ(c->ClassType(), cls);
        EXPECT_TRUE(InheritsFromName(c->ClassType(), "TComponent"));
        EXPECT_FALSE(e.Package.empty());
        // A page is added only when it differs from the one before it. Entries of one page that
        // were scattered over the list would put the page in twice, so the comparison below checks
        // grouping and page order as well as the names.
        if (pages.empty() || pages.back() != e.Page) pages.push_back(e.Page);
    }
    EXPECT_EQ(pages, (std::vector<std::string>{"Standard", "Additional", "Win32", "System", "Dialogs"}));
    EXPECT_GE(PaletteClasses().size(), 40u);
    EXPECT_FALSE(FindCatalogueClass("TNoSuchWidget"));
}

// Each row is read, set and read again. The default is compared as text, so a set property such as
// Options reads as names joined by commas, without brackets.
TEST(Catalogue, DescribedClassesPublishFontsStringsAndTheirOwnProperties) {
    TForm form(nullptr);
    struct TCase {
        const char* Class;
        const char* Property;
        const char* Default;  // as GetPropValue gives it
        const char* Set;
    };
    const TCase cases[] = {
        {"TStaticText", "Font.Name", "MS Sans Serif", "Tahoma"},
        {"TStaticText", "BorderStyle", "sbsNone", "sbsSunken"},
        {"TTrackBar", "Max", "10", "50"},
        {"TTrackBar", "Font.Size", "8", "12"},
        {"TMaskEdit", "EditMask", "", "!99/99/00;1;_"},
        {"TRadioGroup", "Columns", "1", "3"},
        {"TFindDialog", "Options", "frDown", "frDown,frMatchCase"},
        {"TTreeView", "ShowLines", "True", "False"},
        {"TDateTimePicker", "Kind", "dtkDate", "dtkTime"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Class) + "." + c.Property);
        // Each row gets a fresh component, so a value set by an earlier row for the same class,
        // such as TTrackBar, cannot be taken for a default.
        TComponent* comp = CreateComponent(FindCatalogueClass(c.Class), &form);
        TObject* obj = comp;
        std::string path = c.Property;
        // Walks a dotted path down to the object that holds the last part. For "Font.Size" the dot
        // is at 4, obj becomes the font, and erasing five characters leaves "Size". A path without
        // a dot, such as "Max", skips the loop and stays on the component.
        for (size_t dot; (dot = path.find('.')) != std::string::npos; path.erase(0, dot + 1)) {
            obj = GetObjectProp(obj, path.substr(0, dot));
            ASSERT_TRUE(obj);
        }
        EXPECT_EQ(GetPropValue(obj, path).AsString(), c.Default);
        SetPropValue(obj, path, c.Set);
        EXPECT_EQ(GetPropValue(obj, path).AsString(), c.Set);
        EXPECT_THROW(SetPropValue(comp, "NoSuchProperty", "1"), EPropertyError);
    }
    TComponent* group = CreateComponent(FindCatalogueClass("TRadioGroup"), &form);
    TObject* items = GetObjectProp(group, "Items");
    // The type is checked with ASSERT because the casts to TStrings below are unchecked.
    ASSERT_TRUE(items && items->Is<TStrings>());
    static_cast<TStrings*>(items)->Add("One");
    EXPECT_EQ(static_cast<TStrings*>(items)->Count(), 1);
    EXPECT_TRUE(GetObjectProp(group, "Font")->Is<TFont>());
}

// The ancestor is found in two steps: the unit's source gives a name, then a class is derived at
// run time from that name. An ancestor nobody knows must still end in TForm, and a unit prefix as
// in Forms.TFrame must not get in the way.
TEST(Catalogue, FormClassesDeriveFromTheUnitsDeclaredAncestor) {
    struct TCase {
        const char* FormClass;
        const char* UnitSource;
        const char* Parent;  // the class the form's class derives from
    };
    const TCase cases[] = {
        {"TMainWin", "type\r\n  TMainWin = class(TForm)\r\n    Button1: TButton;\r\n", "TForm"},
        {"TStoreModule", "type TStoreModule=class ( TDataModule ) end;", "TDataModule"},
        {"TFramePart", "type\n  TFramePart = class(Forms.TFrame)\n", "TFrame"},
        // Names inside longer identifiers or without a class clause do not count.
        {"TLoose", "type TLooseEnd = class(TDataModule);\n TLoose = record end;", "TForm"},
        {"TNoUnit", "", "TForm"},
        {"TOddBase", "type TOddBase = class(TSomethingUnknown)", "TForm"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.FormClass);
        // An empty name means that no ancestor was found in the source; it is replaced by TForm
        // before the class is derived.
        std::string parent = DeclaredParentClass(c.UnitSource, c.FormClass);
        TClass cls = DeriveFormClass(c.FormClass, parent.empty() ? "TForm" : parent);
        EXPECT_EQ(cls->Name, std::string(c.FormClass));
        ASSERT_TRUE(cls->Parent);
        EXPECT_EQ(cls->Parent->Name, std::string(c.Parent));
        EXPECT_TRUE(IsRunTimeClass(cls));
        EXPECT_EQ(DeriveFormClass(c.FormClass, parent.empty() ? "TForm" : parent), cls) << "one class per name and parent";
        // Without an owner nothing else frees the component, hence the delete below.
        TComponent* made = CreateComponent(cls, nullptr);
        EXPECT_EQ(made->ClassType(), cls);
        delete made;
    }
}

// --- live forms -------------------------------------------------------------

// A form in the IDE's own layout holding what a live form must keep as read:
// a class nobody knows (with a nested object, a collection and binary data),
// properties its known class does not publish, references to another form,
// strings, sets, fonts and a handler of a form class without code.
const char* const kKeepingForm =
    "object Form1: TForm1\n"
    "  Left = 192\n"
    "  Top = 107\n"
    "  Width = 400\n"
    "  Height = 300\n"
    "  Caption = 'Keeps '#39'all'#39\n"
    "  Color = clBtnFace\n"
    "  Font.Charset = DEFAULT_CHARSET\n"
    "  Font.Color = clWindowText\n"
    "  Font.Height = -11\n"
    "  Font.Name = 'MS Sans Serif'\n"
    "  Font.Style = [fsBold]\n"
    "  OldCreateOrder = False\n"
    "  OnCreate = FormCreate\n"
    "  PixelsPerInch = 96\n"
    "  TextHeight = 13\n"
    "  object Panel1: TPanel\n"
    "    Left = 8\n"
    "    Top = 8\n"
    "    Width = 185\n"
    "    Height = 41\n"
    "    Caption = 'Panel1'\n"
    "    TabOrder = 0\n"
    "    SpecialSauce = 42\n"
    "    object Button1: TButton\n"
    "      Left = 4\n"
    "      Top = 4\n"
    "      Width = 75\n"
    "      Height = 25\n"
    "      Caption = 'OK'\n"
    "      PopupMenu = OtherForm.Popup1\n"
    "      TabOrder = 0\n"
    "      OnClick = Button1Click\n"
    "    end\n"
    "  end\n"
    "  object Fancy1: TFancyWidget\n"
    "    Left = 20\n"
    "    Spin = 1.5\n"
    "    Mode = fmTurbo\n"
    "    Flags = [ffOne, ffTwo]\n"
    "    Lines.Strings = (\n"
    "      'first'\n"
    "      'second')\n"
    "    Columns = <\n"
    "      item\n"
    "        Width = 10\n"
    "      end\n"
    "      item\n"
    "        Caption = 'B'\n"
    "      end>\n"
    "    Data = {\n"
    "      0102030405}\n"
    "    OnSpin = Fancy1Spin\n"
    "  end\n"
    "  object ListBox1: TListBox\n"
    "    Left = 8\n"
    "    Top = 56\n"
    "    Width = 121\n"
    "    Height = 97\n"
    "    ItemHeight = 13\n"
    "    Items.Strings = (\n"
    "      'alpha'\n"
    "      'beta')\n"
    "    TabOrder = 1\n"
    "  end\n"
    "end\n";

// Loads a form full of things the catalogue does not know and expects the written text to be
// identical. It then looks at how the live form divides the values between real properties and
// kept ones.
TEST(LiveForm, UnknownClassesAndPropertiesComeBackUnchanged) {
    const std::string original = Crlf(kKeepingForm);
    TFormDocument doc = ReadForm(original, "Keep.dfm");
    // Reading and writing without a live form must already give the same text. Only then does a
    // difference in the next comparison point to TLiveForm and not to the reader or the writer.
    ASSERT_EQ(WriteForm(doc), original) << "the fixture is in the writer's layout";
    auto form = TLiveForm::Load(doc, "Keep.dfm");
    EXPECT_EQ(WriteForm(form->WriteDocument()), original);

    TComponent* root = form->Root();
    EXPECT_EQ(root->ClassType()->Name, std::string("TForm1"));
    // TForm1 is known only by its name in the file; with no unit source and no root class given,
    // it is derived from TForm.
    EXPECT_TRUE(root->Is<TForm>());
    TComponent* fancy = root->FindComponent("Fancy1");
    ASSERT_TRUE(fancy);
    EXPECT_TRUE(IsGenericClass(fancy->ClassType()));
    // A generic class takes no value as its own, so even Left is kept. The names come in file
    // order, and a dotted one such as Lines.Strings stays whole.
    EXPECT_EQ(form->KeptProperties(fancy), (std::vector<std::string>{"Left", "Spin", "Mode", "Flags", "Lines.Strings",
                                                                     "Columns", "Data", "OnSpin"}));
    TComponent* panel = root->FindComponent("Panel1");
    ASSERT_TRUE(panel && panel->Is<TPanel>());
    // TPanel publishes the other values of Panel1, so they became real properties and only the
    // unknown one is kept.
    EXPECT_EQ(form->KeptProperties(panel), std::vector<std::string>{"SpecialSauce"});
    // Button1 is nested in Panel1 in the file, yet it is found from the root: the root owns every
    // component, while the nesting shows in Parent.
    auto* button = dynamic_cast<TButton*>(root->FindComponent("Button1"));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->Parent(), panel);
    EXPECT_EQ(GetPropValue(button, "Caption").AsString(), "OK");
    EXPECT_EQ(GetPropValue(GetObjectProp(root, "Font"), "Style").AsString(), "fsBold");
    EXPECT_EQ(static_cast<TStrings*>(GetObjectProp(root->FindComponent("ListBox1"), "Items"))->Count(), 2);

    std::vector<std::string> order;
    for (TComponent* c : form->ComponentsInOrder()) order.push_back(c->Name());
    // A component comes before its children and the children before the next sibling, so Button1
    // stands between Panel1 and Fancy1.
    EXPECT_EQ(order, (std::vector<std::string>{"Form1", "Panel1", "Button1", "Fancy1", "ListBox1"}));
}

// Edits a loaded form in each way that matters to the writer: a value changed, one moved off its
// default, one emptied, a component added and one deleted. The written tree is then checked for
// position as well as content.
TEST(LiveForm, ChangesAreWrittenWhereTheFileHadThemAndNewOnesAfter) {
    auto form = TLiveForm::Load(ReadForm(Crlf(kKeepingForm), "Keep.dfm"), "Keep.dfm");
    TComponent* root = form->Root();
    SetPropValue(root->FindComponent("Button1"), "Caption", "Cancel");  // changed in place
    SetPropValue(root->FindComponent("Button1"), "Enabled", "False");   // was the default
    SetPropValue(root->FindComponent("Panel1"), "Caption", "");          // back to nothing
    auto* extra = new TButton(root);
    extra->SetName("Button2");
    extra->SetParent(static_cast<TWinControl*>(root));
    // A component created by code is not part of what was loaded, so it is handed over explicitly,
    // after its owner, name and parent are set. It is then written as the last child of its
    // parent.
    form->Adopt(extra);
    // The live form was built with this component in it, so Write must notice that it is gone and
    // must not touch the freed object.
    delete root->FindComponent("ListBox1");

    TFormNode written = form->Write();
    const TFormNode* panel = written.FindChild("Panel1");
    ASSERT_TRUE(panel);
    const TFormNode* button = panel->FindChild("Button1");
    ASSERT_TRUE(button);
    EXPECT_EQ(button->FindProperty("Caption")->AsBytes(), "Cancel");
    ASSERT_TRUE(button->FindProperty("Enabled"));
    // True is the default for Enabled and was not in the file; False differs from it and so has to
    // be written.
    EXPECT_EQ(button->FindProperty("Enabled")->Kind, TFormValueKind::False);
    EXPECT_EQ(button->Properties.back().first, "Enabled") << "a property the file lacked comes after the others";
    // The file lists Left, Top, Width, Height and Caption first, so PopupMenu has index 5. It
    // stays there although Caption was changed before it and its own value refers to a form that
    // is not loaded.
    EXPECT_EQ(button->Properties[5].first, "PopupMenu") << "the file's order stays";
    // An empty caption equals the default, so the line disappears instead of being written as an
    // empty string.
    EXPECT_FALSE(panel->FindProperty("Caption"));
    EXPECT_TRUE(panel->FindProperty("SpecialSauce"));
    EXPECT_FALSE(written.FindChild("ListBox1"));
    // Panel1 and Fancy1 remain from the file, ListBox1 is gone and Button2 is new, which makes
    // three.
    ASSERT_EQ(written.Children.size(), 3u);
    EXPECT_EQ(written.Children.back().Name, "Button2");
    EXPECT_EQ(written.Children.back().ClassName, "TButton");
}

// Covers two kinds of root: a class with real handlers, where a name becomes a call, and a class
// known only by name, where the handler has an identity but no code.
TEST(LiveForm, EventsBindToTheFormClassesMethodsOrStayNames) {
    const std::string text = Crlf(
        "object EventForm: TEventForm\n"
        "  OnCreate = FormCreate\n"
        "  object Button1: TButton\n"
        "    OnClick = Button1Click\n"
        "  end\n"
        "  object Button2: TButton\n"
        "    OnClick = Button1Click\n"
        "    OnEnter = NotWrittenYet\n"
        "  end\n"
        "  object Edit1: TEdit\n"
        "    OnChange = Button1Click\n"
        "  end\n"
        "end\n");
    TFormLoadOptions options;
    // Giving the class directly makes the loader create a TEventForm, so handler names are looked
    // up among its published methods.
    options.RootClass = &TEventForm::StaticClass();
    auto form = TLiveForm::Load(ReadForm(text, "Events.dfm"), "Events.dfm", options);
    auto* root = dynamic_cast<TEventForm*>(form->Root());
    ASSERT_TRUE(root);
    static_cast<TButton*>(root->FindComponent("Button1"))->Click();
    static_cast<TButton*>(root->FindComponent("Button2"))->Click();
    EXPECT_EQ(root->Clicks, (std::vector<std::string>{"Button1", "Button2"}));
    // The handler is never fired here; turning the bound method back into its name is what lets
    // the writer put Button1Click into the file again.
    EXPECT_EQ(MethodName(root, GetMethodProp(root->FindComponent("Edit1"), "OnChange")), "Button1Click");
    // Handlers the class does not publish are kept by name and written back.
    EXPECT_EQ(form->KeptProperties(root), std::vector<std::string>{"OnCreate"});
    EXPECT_EQ(form->KeptProperties(root->FindComponent("Button2")), std::vector<std::string>{"OnEnter"});
    // A handler that is only kept by name leaves the event unassigned, so code that tests the
    // event sees nothing bound.
    EXPECT_FALSE(GetMethodProp(root->FindComponent("Button2"), "OnEnter"));
    // Bound and kept handlers are written together in the file's order: for Button2 the bound
    // OnClick comes first, then the kept OnEnter.
    EXPECT_EQ(WriteForm(form->WriteDocument()), text);

    // A form class known only by name: its handlers are names without code,
    // shared by every event that names them.
    const std::string unknown = Crlf(
        "object Form7: TForm7\n"
        "  object Button1: TButton\n"
        "    OnClick = Button1Click\n"
        "  end\n"
        "  object Button2: TButton\n"
        "    OnClick = Button1Click\n"
        "  end\n"
        "end\n");
    auto named = TLiveForm::Load(ReadForm(unknown, "Form7.dfm"), "Form7.dfm");
    TComponent* r = named->Root();
    TMethod m1 = GetMethodProp(r->FindComponent("Button1"), "OnClick");
    // The method must count as assigned even though there is no code behind it, or the event would
    // look empty and its name would be lost on writing.
    EXPECT_TRUE(m1);
    EXPECT_EQ(m1, GetMethodProp(r->FindComponent("Button2"), "OnClick"));
    EXPECT_EQ(MethodName(r, m1), "Button1Click");
    static_cast<TButton*>(r->FindComponent("Button1"))->Click();  // does nothing, and does not crash
    // Assigning an empty method unbinds the event. The name read from the file must not return
    // when the form is written, while Button1, which shares the handler, keeps its own.
    SetMethodProp(r->FindComponent("Button2"), "OnClick", TMethod{});
    TFormNode written = named->Write();
    EXPECT_TRUE(written.FindChild("Button1")->FindProperty("OnClick"));
    EXPECT_FALSE(written.FindChild("Button2")->FindProperty("OnClick"));
}

// The same text is loaded with and without the unit's source. The file names only the class, so
// its ancestor has to come from the source, and without it the root becomes a form.
TEST(LiveForm, RootClassComesFromTheUnitOrIsAFormClass) {
    const std::string text = Crlf("object StoreModule: TStoreModule\n  Left = 10\nend\n");
    TFormLoadOptions options;
    options.UnitSource = "unit Store;\r\ninterface\r\ntype\r\n  TStoreModule = class(TDataModule)\r\n  end;\r\n";
    auto module = TLiveForm::Load(ReadForm(text, "Store.dfm"), "Store.dfm", options);
    // Index 0 is TStoreModule itself, so index 1 is the ancestor taken from the unit.
    EXPECT_EQ(Ancestry(module->Root()->ClassType())[1], "TDataModule");
    EXPECT_FALSE(module->Root()->Is<TCustomForm>());
    EXPECT_EQ(WriteForm(module->WriteDocument()), text);
    auto plain = TLiveForm::Load(ReadForm(text, "Store.dfm"), "Store.dfm");
    EXPECT_EQ(Ancestry(plain->Root()->ClassType())[1], "TForm");
    EXPECT_TRUE(plain->Root()->Is<TForm>());
    // A root that names a catalogue class is that class.
    auto panel = TLiveForm::Load(ReadForm(Crlf("object P: TPanel\nend\n"), "P.dfm"), "P.dfm");
    EXPECT_EQ(panel->Root()->ClassType(), FindCatalogueClass("TPanel"));
}

// Each text fails at a different point, from parsing to the conversion of a value. The error must
// carry the full path and line, and the owner must be left without components.
TEST(LiveForm, BadInputNamesTheFileLineAndPropertyAndBuildsNothing) {
    struct TCase {
        const char* Text;
        const char* Message;  // what the error must say
    };
    const TCase cases[] = {
        {"object F: TForm\n  object B: TButton\n    Left = 'wide'\n  end\nend\n", "Bad.dfm(3): B.Left"},
        {"object F: TForm\n  object B: TButton\n    Caption = 12\n  end\nend\n", "Bad.dfm(3): B.Caption"},
        {"object F: TForm\n  object C: TCheckBox\n    Checked = Maybe\n  end\nend\n", "Bad.dfm(3): C.Checked"},
        {"object F: TForm\n  Color = 1\n  object B: TButton\n    Visible = True\n    Cursor = 99999999999\n  end\nend\n",
         "Bad.dfm(5): B.Cursor"},
        {"object F: TForm\n  object B: TButton\n  end\n  object B: TButton\n  end\nend\n", "Bad.dfm(4): B"},
        {"object F: TForm\n  object B: TButton\n    Left = \nend\n", "Bad.dfm(4)"},
    };
    namespace fs = std::filesystem;
    // The process id in the directory name keeps test processes running at the same time from
    // overwriting each other's file.
    const fs::path file = fs::temp_directory_path() / ("qv_live_bad_" + std::to_string(::getpid())) / "Bad.dfm";
    fs::create_directories(file.parent_path());
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        // The stream is a temporary, destroyed at the end of this statement, so the file is
        // flushed and closed before LoadFile opens it. Opening it also empties what the previous
        // case left.
        std::ofstream(file, std::ios::binary) << c.Text;
        // A new owner for each case starts with a count of zero, so the check after the catch sees
        // only what this load left behind.
        TComponent owner(nullptr);
        TFormLoadOptions options;
        options.Owner = &owner;
        try {
            TLiveForm::LoadFile(file.string(), options);
            // Reached only when LoadFile returns normally, so a bad text that loads counts as a
            // failure.
            ADD_FAILURE() << "no error";
        } catch (const EFormFileError& e) {
            EXPECT_NE(std::string(e.what()).find(file.parent_path().string() + "/" + c.Message), std::string::npos)
                << e.what();
            EXPECT_EQ(e.FileName, file.string());
        }
        EXPECT_EQ(owner.ComponentCount(), 0) << "nothing of the form is left";
    }
    // With KeepUnconvertible the same values are kept as read instead.
    std::ofstream(file, std::ios::binary) << cases[0].Text;
    TFormLoadOptions keep;
    keep.KeepUnconvertible = true;
    auto form = TLiveForm::LoadFile(file.string(), keep);
    EXPECT_EQ(form->KeptProperties(form->Root()->FindComponent("B")), std::vector<std::string>{"Left"});
    // Left is an integer property, yet the written value is still the string from the file,
    // because it was never converted.
    EXPECT_EQ(form->Write().FindChild("B")->FindProperty("Left")->AsBytes(), "wide");
    fs::remove_all(file.parent_path());
}

// References held as read do not point to a component, so a rename has to be carried into them
// separately. Only identifiers whose first part is exactly the old name may change, and not those
// of events.
TEST(LiveForm, KeptReferencesFollowARenamedComponent) {
    const std::string text = Crlf(
        "object F: TForm\n"
        "  object Source1: TDataSource\n"
        "    DataSet = Table1\n"
        "  end\n"
        "  object Grid1: TDBGrid\n"
        "    DataSource = Source1\n"
        "    Hint = 'Source1'\n"
        "    Columns = <\n"
        "      item\n"
        "        Field = Source1.Name\n"
        "      end>\n"
        "    OnEnter = Source1\n"
        "    Other = Source12\n"
        "  end\n"
        "end\n");
    auto form = TLiveForm::Load(ReadForm(text, "Refs.dfm"), "Refs.dfm");
    form->Root()->FindComponent("Source1")->SetName("dsNames");
    // Runs after the component has its new name. Source1.Name becomes dsNames.Name, while Source12
    // stays, since it only begins with the old name.
    form->RenameKeptReferences("Source1", "dsNames");
    std::string expected = text;
    // Each search text includes its surroundings, so the replacement cannot hit the hint string or
    // the OnEnter handler, which also contain Source1. The 7 is the length of "Source1".
    for (const char* from : {"Source1: TDataSource", "DataSource = Source1", "Field = Source1.Name"}) {
        std::string to = from;
        to.replace(to.find("Source1"), 7, "dsNames");
        expected.replace(expected.find(from), std::string(from).size(), to);
    }
    EXPECT_EQ(WriteForm(form->WriteDocument()), expected) << "strings, handlers and other names stay";
}

// A value that could not be converted is held beside the real property. Once the property is set,
// the new value must win, in the same place in the file, while values nobody touched are still
// written as read.
TEST(LiveForm, ValuesKeptAsReadGiveWayToValuesSetSince) {
    const std::string text = Crlf(
        "object F: TForm\n"
        "  object Popup1: TPopupMenu\n"
        "  end\n"
        "  object B: TButton\n"
        "    Left = 'wide'\n"
        "    Top = 'high'\n"
        "    PopupMenu = Other.Popup1\n"
        "    OnEnter = Elsewhere.Handler\n"
        "  end\n"
        "end\n");
    TFormLoadOptions keep;
    keep.KeepUnconvertible = true;
    auto form = TLiveForm::Load(ReadForm(text, "Kept.dfm"), "Kept.dfm", keep);
    // Confirms that all four kept values are written back before any is changed, so later
    // differences come from the two assignments.
    EXPECT_EQ(WriteForm(form->WriteDocument()), text);
    TComponent* button = form->Root()->FindComponent("B");
    SetPropValue(button, "Left", "5");
    // The kept value pointed into another form; the new target belongs to this one and is
    // therefore written as plain Popup1, without a form name.
    SetObjectProp(button, "PopupMenu", form->Root()->FindComponent("Popup1"));
    const TFormNode written = form->Write();
    const TFormNode* b = written.FindChild("B");
    ASSERT_TRUE(b);
    // Still four: a new value replaces the kept one and is not written in addition to it.
    ASSERT_EQ(b->Properties.size(), 4u);
    EXPECT_EQ(b->Properties[0], (TFormProperty{"Left", TFormValue::Integer(5)}));
    EXPECT_EQ(b->Properties[1], (TFormProperty{"Top", TFormValue::String("high")})) << "untouched, still as read";
    EXPECT_EQ(b->Properties[2], (TFormProperty{"PopupMenu", TFormValue::Ident("Popup1")}));
    EXPECT_EQ(b->Properties[3], (TFormProperty{"OnEnter", TFormValue::Ident("Elsewhere.Handler")}));
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// Every class known by name that can be created reads and writes each of
// its published properties (those kept in a property bag included).
TEST(Catalogue, EveryCreatableClassReadsAndWritesItsProperties) {
    // The result is dropped; the call counts only for what the lookup sets up, so it has to stay
    // ahead of the walk over RegisteredClasses.
    FindCatalogueClass("TForm");
    for (TClass cls : RegisteredClasses()) {
        if (!IsCreatableClass(cls)) continue;
        SCOPED_TRACE(cls->Name);
        TForm form(nullptr);
        TComponent* c = CreateComponent(cls, &form);
        for (const TPropInfo* p : GetPropList(cls)) {
            SCOPED_TRACE(p->Name);
            // Events have no text form to write back here, so they are only read.
            if (p->Kind == TTypeKind::tkMethod) {
                EXPECT_NO_THROW(GetMethodProp(c, p->Name));
                continue;
            }
            std::string text;
            EXPECT_NO_THROW(text = GetPropText(c, *p));
            // Writes back the very text that was just read, so each setter must accept what its
            // getter gives. Read-only properties and those holding objects are left out, since
            // they cannot be assigned this way.
            if (p->Writable() && p->Kind != TTypeKind::tkClass) EXPECT_NO_THROW(SetPropValue(c, *p, text));
        }
        // After all the assignments the component must still encode as a whole, with the form as
        // the root for its references.
        EXPECT_NO_THROW(EncodeProperties(c, &form));
    }
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// A creatable class that is cls or derives from it; nil when there is none.
TClass CreatableClassOf(TClass cls) {
    if (IsCreatableClass(cls)) return cls;
    // When the class itself cannot be created, the first registered descendant that can be stands
    // in for it. The caller skips the property if there is none.
    for (TClass c : RegisteredClasses())
        if (IsCreatableClass(c) && c->InheritsFrom(cls)) return c;
    return nullptr;
}

// Every published reference to another component turns nil when that
// component is freed, whether it belongs to the same form or another one,
// and the form can be written afterwards.
TEST(Catalogue, EveryObjectReferenceClearsWhenItsTargetIsFreed) {
    FindCatalogueClass("TForm");
    int checked = 0;
    // The second pass puts the target on another form, where holder and target share no owner, so
    // the reference can be cleared only if the holder is told across forms.
    for (bool sameOwner : {true, false}) {
        for (TClass cls : RegisteredClasses()) {
            if (!IsCreatableClass(cls) || cls->InheritsFrom(&TCustomForm::StaticClass())) continue;
            for (const TPropInfo* p : GetPropList(cls)) {
                // The kind is tested first because PropClass is only used for object properties.
                // Objects that are not components, such as fonts and string lists, are left out by
                // the last test.
                if (p->Kind != TTypeKind::tkClass || !p->Writable() || !p->PropClass->InheritsFrom(&TComponent::StaticClass()))
                    continue;
                TClass targetClass = CreatableClassOf(p->PropClass);
                if (!targetClass) continue;
                SCOPED_TRACE(std::string(cls->Name) + "." + p->Name + (sameOwner ? " (same form)" : " (other form)"));
                TForm form(nullptr), other(nullptr);
                TComponent* c = CreateComponent(cls, &form);
                c->SetName("Holder");
                // The cast gives null for components that are not controls, such as a timer; those
                // have an owner but no parent.
                if (auto* control = dynamic_cast<TControl*>(c)) control->SetParent(&form);
                TComponent* target = CreateComponent(targetClass, sameOwner ? &form : &other);
                target->SetName("Target");
                if (auto* control = dynamic_cast<TControl*>(target)) control->SetParent(sameOwner ? &form : &other);
                SetObjectProp(c, p->Name, target);
                if (GetObjectProp(c, p->Name) != target) {
                    // A property that takes only a part of the holder (a page
                    // control's active page).
                    if (auto* sheet = dynamic_cast<TTabSheet*>(target)) sheet->SetPageControl(dynamic_cast<TPageControl*>(c));
                    // The first assignment had no effect while the sheet did not belong to the
                    // page control, so it is repeated now that it does.
                    SetObjectProp(c, p->Name, target);
                }
                // Must stop the test here: if the reference had never been set, the null check
                // after the delete would pass without proving anything.
                ASSERT_EQ(GetObjectProp(c, p->Name), target);
                // The target is freed while its owner still lives, so the owner must drop it too,
                // or it would be freed again when the form goes.
                delete target;
                EXPECT_EQ(GetObjectProp(c, p->Name), nullptr);
                // Encoding reads the references again, so a pointer to the freed target left
                // anywhere on the form would be followed here.
                EXPECT_NO_THROW(EncodeProperties(&form, &form));
                EXPECT_NO_THROW(EncodeProperties(c, &form));
                ++checked;
            }
        }
    }
    // The filters above skip many properties without a word; this bound keeps the test from
    // passing when they skip nearly all of them.
    EXPECT_GT(checked, 20);
}

// A component hears of the removal of every component of its owner, not
// only of those it asked to watch.
TEST(Catalogue, SiblingsHearOfARemoval) {
    struct TListener : TComponent {
        using TComponent::TComponent;
        std::vector<TComponent*> Removed;
        void Notification(TComponent* component, TOperation operation) override {
            // The inherited handling runs first, so the listener adds to the normal clearing of
            // references and does not replace it.
            TComponent::Notification(component, operation);
            // Only the address is stored, because the component is being destroyed and must not be
            // used later.
            if (operation == TOperation::opRemove) Removed.push_back(component);
        }
    };
    TForm form(nullptr);
    auto* listener = new TListener(&form);
    auto* sibling = new TComponent(&form);
    delete sibling;
    // Expects exactly one entry, so a missed and a doubled notice both fail. The freed sibling is
    // compared by address only.
    EXPECT_EQ(listener->Removed, std::vector<TComponent*>{sibling});
}

}  // namespace
}  // namespace qv
