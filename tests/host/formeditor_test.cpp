// The host's form designer on a copy of the example project: a unit's form
// opened as its form editor, its components, dropping, renaming and deleting
// them with the notifications the IDE gives, the form class in the unit kept
// in step, saving with backups, and the installed packages.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "host/Host.h"
#include "host/HostDesigner.h"
#include "host/HostFormEditor.h"
#include "host/HostModuleServices.h"
#include "host/HostPackages.h"
#include "platform/streaming/Catalogue.h"
#include "platform/vcl/Controls.h"
#include "platform/streaming/FormFile.h"
#include "platform/rtl/Registry.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/streaming/TypInfo.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Records what the form and its module tell, one line per notice.
class TFormRecorder : public TNotifierObject, public virtual IOTAFormNotifier, public virtual IOTAModuleNotifier {
public:
    // The tag goes in front of every event, so that the lists of two recorders in one test can be
    // told apart.
    explicit TFormRecorder(std::string tag = "") : tag_(std::move(tag)) {}
    void* QueryInterface(const TGUID& iid) override {
        // The host gets the recorder as a plain notifier and asks it for the interfaces it
        // supports. Both must be answered here for the form and the module notices to arrive; the
        // base class handles the rest.
        if (void* p = QueryOneOf<IOTAFormNotifier, IOTAModuleNotifier>(this, iid)) return p;
        return TNotifierObject::QueryInterface(iid);
    }
    void Modified() override { Events.push_back(tag_ + "modified"); }
    void Destroyed() override { Events.push_back(tag_ + "destroyed"); }
    void FormActivated() override { Events.push_back(tag_ + "activated"); }
    void FormSaving() override { Events.push_back(tag_ + "saving"); }
    void ComponentRenamed(TOTAHandle handle, const std::string& oldName, const std::string& newName) override {
        // A drop has an empty old name and gives ">Button4"; a deletion has an empty new name and
        // gives "Button4>".
        Events.push_back(tag_ + oldName + ">" + newName);
        // Kept for comparing pointers only. The recorder does not own the components, and they may
        // be deleted later.
        Handles.push_back(static_cast<TComponent*>(handle));
    }
    bool CheckOverwrite() override { return true; }
    void ModuleRenamed(const std::string&) override {}
    std::vector<std::string> Events;
    std::vector<TComponent*> Handles;

private:
    std::string tag_;
};

// Opens Notes/NotesMain in a host of its own on a fresh copy of the examples and registers a
// recorder on its form. Each test starts with an unmodified form and an empty event list.
class FormEditor : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps parallel runs apart, the test name the tests of one run.
        dir_ = fs::temp_directory_path() / ("qvformeditor-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::copy(fs::path(QV_SOURCE_DIR) / "examples", dir_, fs::copy_options::recursive);
        // Chosen before the host exists, so that it is in place when the first module with a form
        // opens.
        UseHostFormDesigner();
        THostOptions options;
        // The registry file lies in the test's own directory, so no settings carry over from one
        // test to the next and it disappears with the directory.
        options.RegistryPath = (dir_ / "registry.reg").string();
        // No wizards run, so nothing but the test itself changes the form.
        options.LoadWizards = false;
        host_ = std::make_unique<THostIDE>(options);
        // Both files are read before the module opens. Later checks compare what was saved with
        // these, byte for byte.
        originalDfm_ = ReadFile(Path("Notes/NotesMain.dfm"));
        originalPas_ = ReadFile(Path("Notes/NotesMain.pas"));
        module_ = host_->Modules().OpenModule(Path("Notes/NotesMain.pas"));
        ASSERT_TRUE(module_);
        // Editor 0 is the unit's source and editor 1 its form; the tests use these indexes
        // throughout.
        ASSERT_EQ(module_->GetModuleFileCount(), 2);
        form_ = Supports<IOTAFormEditor>(module_->GetModuleFileEditor(1));
        ASSERT_TRUE(form_);
        // The raw pointer gives access to the recorded events, the counted reference below keeps
        // the object alive. Tests read Events even after the module has closed and reported
        // "destroyed".
        recorder_ = new TFormRecorder;
        recorderRef_ = Intf<IOTANotifier>(recorder_);  // outlives its registration
        form_->AddNotifier(recorderRef_);
    }
    void TearDown() override {
        // The fixture lets go of its interfaces before the host that made them. The registry is
        // closed after the host, and the directory goes last because the registry file lies in it.
        form_.reset();
        recorderRef_.reset();
        module_.reset();
        host_.reset();
        RegistryClose();
        fs::remove_all(dir_);
    }
    std::string Path(const std::string& rel) const { return (dir_ / rel).string(); }
    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string UnitText() {
        auto source = Supports<IOTASourceEditor>(module_->GetModuleFileEditor(0));
        // The text is fetched with one call of up to 65536 bytes and then cut to the length
        // GetText returns, which is enough as long as the unit stays below that size.
        std::string s(size_t(1) << 16, '\0');
        s.resize(size_t(source->CreateReader()->GetText(0, s.data(), int(s.size()))));
        return s;
    }
    // Lists the components owned by c, which differs from those lying on it: the form owns the
    // buttons on Panel1 as well.
    static std::vector<std::string> OwnedNames(const Intf<IOTAComponent>& c) {
        std::vector<std::string> names;
        for (int i = 0; i < c->GetComponentCount(); ++i)
            names.push_back(Supports<INTAComponent>(c->GetComponent(i))->GetComponent()->Name());
        return names;
    }
    // The component behind the interface, or null when there is none, as for an interface whose
    // component has been deleted.
    static TComponent* Native(const Intf<IOTAComponent>& c) {
        auto native = Supports<INTAComponent>(c);
        return native ? native->GetComponent() : nullptr;
    }
    Intf<IDesigner> Designer() { return Supports<INTAFormEditor>(form_)->GetFormDesigner(); }

    fs::path dir_;
    std::unique_ptr<THostIDE> host_;
    std::string originalDfm_, originalPas_;
    Intf<IOTAModule> module_;
    Intf<IOTAFormEditor> form_;
    TFormRecorder* recorder_ = nullptr;
    Intf<IOTANotifier> recorderRef_;
};

TEST_F(FormEditor, UnitFormOpensWithItsComponentsInFileOrder) {
    EXPECT_EQ(form_->GetFileName(), Path("Notes/NotesMain.dfm"));
    EXPECT_EQ(form_->GetModule().get(), module_.get());
    EXPECT_FALSE(form_->GetModified());
    Intf<IOTAComponent> root = form_->GetRootComponent();
    ASSERT_TRUE(root);
    // The class declared in the unit, not a class of the library, although the host knows only its
    // source text.
    EXPECT_EQ(root->GetComponentType(), "TNotesForm");
    EXPECT_FALSE(root->GetParent());
    EXPECT_TRUE(InheritsFromName(Native(root)->ClassType(), "TForm")) << "the class the unit declares it from";
    // One flat list in the order of the file: Label1 to Button3 lie on Panel1 but are owned by the
    // form like the rest.
    EXPECT_EQ(OwnedNames(root), (std::vector<std::string>{"Panel1", "Label1", "Edit1", "Button1", "Button2",
                                                          "Button3", "ListBox1", "Memo1", "CheckBox1"}));
    EXPECT_EQ(Designer()->GetRoot(), Native(root));

    // The odd spellings of button2 and EDIT1 are deliberate, as component names ignore case.
    // Values are read as text: an enumeration by its name, a reference to a component by that
    // component's name, and a nested property by a dotted path.
    struct {
        const char* Find;
        const char* Type;
        const char* Parent;
        const char* Property;
        const char* Value;
    } cases[] = {
        {"Label1", "TLabel", "Panel1", "Caption", "&Title:"},
        {"button2", "TButton", "Panel1", "Caption", "&Delete"},
        {"EDIT1", "TEdit", "Panel1", "MaxLength", "64"},
        {"Memo1", "TMemo", "NotesForm", "ScrollBars", "ssVertical"},
        {"CheckBox1", "TCheckBox", "NotesForm", "Checked", "True"},
        {"Button1", "TButton", "Panel1", "OnClick", "Button1Click"},
        {"Label1", "TLabel", "Panel1", "FocusControl", "Edit1"},
        {"Panel1", "TPanel", "NotesForm", "Font.Name", "MS Sans Serif"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.Find);
        Intf<IOTAComponent> found = form_->FindComponent(c.Find);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->GetComponentType(), c.Type);
        // The parent is the control that the component lies on, so Label1 gives Panel1 and not the
        // form that owns it.
        EXPECT_EQ(Native(found->GetParent())->Name(), c.Parent);
        EXPECT_TRUE(found->IsTControl());
        std::string value;
        EXPECT_TRUE(found->GetPropValueByName(c.Property, value));
        EXPECT_EQ(value, c.Value);
        // A handle must lead back to the same component it was taken from.
        EXPECT_EQ(Native(form_->GetComponentFromHandle(found->GetComponentHandle())), Native(found));
    }
    std::string value;
    // An unknown property is answered with false, not with an exception.
    EXPECT_FALSE(form_->FindComponent("Label1")->GetPropValueByName("Nonsense", value));
    EXPECT_FALSE(form_->FindComponent("Button9"));
    EXPECT_FALSE(form_->FindComponent(""));
    TButton stranger(nullptr);
    EXPECT_FALSE(form_->GetComponentFromHandle(&stranger)) << "a component of no form";
    // One component is selected although the test has selected nothing.
    EXPECT_EQ(form_->GetSelCount(), 1);
    EXPECT_EQ(Native(form_->GetSelComponent(0)), Native(root)) << "the form is selected when it opens";
}

TEST_F(FormEditor, UniqueNamesTakeTheSmallestFreeNumber) {
    Intf<IDesigner> designer = Designer();
    ASSERT_TRUE(designer);
    // Button1 to Button3 exist, so Button gives Button4. Names in use are compared without case,
    // but the result keeps the spelling asked for, as in button4. A base that matches nothing
    // still gets a number, hence btnButton1.
    struct {
        const char* Base;
        const char* Name;
    } cases[] = {
        {"Button", "Button4"}, {"Edit", "Edit2"}, {"button", "button4"},
        {"btnButton", "btnButton1"}, {"NotesForm", "NotesForm1"}, {"Memo", "Memo2"},
    };
    for (auto& c : cases) EXPECT_EQ(designer->UniqueName(c.Base), c.Name) << c.Base;
    ASSERT_TRUE(form_->FindComponent("Button2")->Delete());
    // Button1 and Button3 are left, so the gap at 2 is filled before 4 is used.
    EXPECT_EQ(designer->UniqueName("Button"), "Button2");
    // Numbering judges no name: the rename refuses what is no identifier.
    const std::string numbered = designer->UniqueName("a bButton");
    EXPECT_EQ(numbered, "a bButton1");
    try {
        // This must throw, so the line after it is reached only when the name was wrongly
        // accepted.
        form_->FindComponent("Button1")->SetPropByName("Name", numbered);
        ADD_FAILURE() << "a name with a blank was taken";
    } catch (const EComponentError& e) {
        EXPECT_STREQ(e.what(), "'a bButton1' is not a valid component name");
    }
    // The refused rename leaves the old name in place.
    EXPECT_TRUE(form_->FindComponent("Button1"));
}

TEST_F(FormEditor, DroppingNamesTheComponentAndReportsItAsTheIDEDoes) {
    // Listens to the module rather than the form. The module's reference keeps it alive while the
    // raw pointer is used below.
    auto moduleRecorder = new TFormRecorder("module ");
    module_->AddNotifier(Intf<IOTAModuleNotifier>(moduleRecorder));
    Intf<IOTAComponent> panel = form_->FindComponent("Panel1");
    // After the parent and the class come left, top, width and height, two of which are read back
    // below.
    Intf<IOTAComponent> button = form_->CreateComponent(panel, "TButton", 10, 12, 80, 30);
    ASSERT_TRUE(button);
    TComponent* native = Native(button);
    EXPECT_EQ(native->Name(), "Button4");
    // The naming is reported before the change. A listener that acts on Modified can therefore
    // already know which component is new.
    EXPECT_EQ(recorder_->Events, (std::vector<std::string>{">Button4", "modified"}));
    EXPECT_EQ(recorder_->Handles, std::vector<TComponent*>{native});
    // The module hears of the change only; the naming is told to form notifiers.
    EXPECT_EQ(moduleRecorder->Events, std::vector<std::string>{"module modified"});
    EXPECT_EQ(static_cast<TControl*>(native)->Parent(), Native(panel));
    std::string value;
    EXPECT_TRUE(button->GetPropValueByName("Left", value));
    EXPECT_EQ(value, "10");
    EXPECT_TRUE(button->GetPropValueByName("Height", value));
    EXPECT_EQ(value, "30");
    EXPECT_TRUE(button->GetPropValueByName("Caption", value));
    // A new component's caption starts out as its name.
    EXPECT_EQ(value, "Button4");
    EXPECT_TRUE(form_->GetModified());
    // The drop replaces the selection: the form was selected before, now only the button is.
    EXPECT_EQ(form_->GetSelCount(), 1);
    EXPECT_EQ(Native(form_->GetSelComponent(0)), native);

    // Numbers run per class and go on from what exists, so the button becomes Button5 after
    // Button4, and the second timer Timer2. The spelling ttimer shows that class names ignore
    // case.
    struct {
        const char* Type;
        const char* Name;
        const char* Parent;  // "" for components that are no controls
    } drops[] = {
        {"TTimer", "Timer1", ""}, {"TLabel", "Label2", "NotesForm"}, {"TButton", "Button5", "NotesForm"},
        {"ttimer", "Timer2", ""}, {"TRadioGroup", "RadioGroup1", "NotesForm"},
    };
    for (auto& d : drops) {
        // Without a parent, controls land on the form. The -1 values leave position and size to
        // the designer.
        Intf<IOTAComponent> c = form_->CreateComponent(nullptr, d.Type, -1, -1, -1, -1);
        EXPECT_EQ(Native(c)->Name(), d.Name);
        auto* control = dynamic_cast<TControl*>(Native(c));
        // A timer is no control and a control may lack a parent; both give an empty name, so
        // neither is dereferenced.
        EXPECT_EQ(control && control->Parent() ? control->Parent()->Name() : "", d.Parent) << d.Name;
    }
    // Each drop adds its field to the form class, after the fields it had.
    const std::string unit = UnitText();
    // The new fields stand in the order of the drops, after Button3 and before the first method.
    // The class is spelled as TTimer even where ttimer was asked for.
    EXPECT_NE(unit.find("    Button3: TButton;\r\n    Button4: TButton;\r\n    Timer1: TTimer;\r\n    Label2: TLabel;\r\n"
                        "    Button5: TButton;\r\n    Timer2: TTimer;\r\n    RadioGroup1: TRadioGroup;\r\n"
                        "    procedure FormCreate(Sender: TObject);"),
              std::string::npos)
        << unit;

    const size_t before = recorder_->Events.size();
    // TWinControl is refused in the same words as a class that does not exist. TForm and
    // TDataModule are found, but may not be placed on a form.
    for (auto [type, message] : {std::pair{"TNoSuchThing", "Class TNoSuchThing not found"},
                                 {"TWinControl", "Class TWinControl not found"},
                                 {"TForm", "Cannot add a TForm to a form"},
                                 {"TDataModule", "Cannot add a TDataModule to a form"}}) {
        try {
            form_->CreateComponent(nullptr, type, 0, 0, 10, 10);
            ADD_FAILURE() << "no error for " << type;
        } catch (const EComponentError& e) {
            EXPECT_STREQ(e.what(), message);
        }
    }
    EXPECT_EQ(recorder_->Events.size(), before) << "nothing reported for a drop that failed";
    // Nine components from the file, Button4 and the five drops make 15. A failed drop that left
    // its component behind would raise the count.
    EXPECT_EQ(Supports<INTAComponent>(form_->GetRootComponent())->GetComponent()->ComponentCount(), 15);
}

TEST_F(FormEditor, RenamingChecksTheNameAndUpdatesTheFormClass) {
    Intf<IOTAComponent> button = form_->FindComponent("Button1");
    // Refused are a leading digit, a blank, an empty name, a reserved word in any case and a
    // hyphen. Names already in use are compared without case, and the form's own name counts as
    // one of them.
    struct {
        const char* Name;
        const char* Error;
    } refused[] = {
        {"1Button", "'1Button' is not a valid component name"},
        {"my button", "'my button' is not a valid component name"},
        {"", "'' is not a valid component name"},
        {"Begin", "'Begin' is not a valid component name"},
        {"Button-1", "'Button-1' is not a valid component name"},
        {"Button2", "A component named Button2 already exists"},
        {"EDIT1", "A component named EDIT1 already exists"},
        {"notesform", "A component named notesform already exists"},
    };
    for (auto& r : refused) {
        try {
            button->SetPropByName("Name", r.Name);
            ADD_FAILURE() << "no error for " << r.Name;
        } catch (const EComponentError& e) {
            EXPECT_STREQ(e.what(), r.Error);
        }
    }
    EXPECT_EQ(Native(button)->Name(), "Button1");
    // A refusal must come before any effect: no notice, no changed field and the old name still in
    // place.
    EXPECT_TRUE(recorder_->Events.empty());
    EXPECT_EQ(UnitText(), originalPas_);

    ASSERT_TRUE(button->SetPropByName("Name", "btnAdd"));
    EXPECT_EQ(recorder_->Events, (std::vector<std::string>{"Button1>btnAdd", "modified"}));
    EXPECT_FALSE(form_->FindComponent("Button1"));
    EXPECT_EQ(Native(form_->FindComponent("BTNADD")), Native(button));
    std::string caption;
    button->GetPropValueByName("Caption", caption);
    EXPECT_EQ(caption, "&Add") << "a caption other than the name stays";
    std::string expected = originalPas_;
    // The 21 characters are the length of "    Button1: TButton;", that is 4 blanks, 8 for the
    // name with its colon, 1 blank and 8 for the class with its semicolon.
    expected.replace(expected.find("    Button1: TButton;"), 21, "    btnAdd: TButton;");
    EXPECT_EQ(UnitText(), expected) << "only the field changes; the handler keeps its name";
    std::string handler;
    button->GetPropValueByName("OnClick", handler);
    // Handlers are tied to methods by name, so renaming the component must not touch the event or
    // the method in the unit.
    EXPECT_EQ(handler, "Button1Click");

    // A case-only rename is a rename; a caption showing the name follows it.
    Intf<IOTAComponent> dropped = form_->CreateComponent(nullptr, "TButton", 0, 0, 0, 0);
    // The check for names in use must leave out the component itself, or this rename would be
    // refused as a duplicate.
    ASSERT_TRUE(dropped->SetPropByName("Name", "BUTTON1"));
    dropped->GetPropValueByName("Caption", caption);
    EXPECT_EQ(caption, "BUTTON1");
    // The property name ignores case as well, and a rename under "name" has to update the unit
    // just as one under "Name" does.
    ASSERT_TRUE(dropped->SetPropByName("name", "Button1"));
    EXPECT_NE(UnitText().find("    Button1: TButton;\r\n    procedure FormCreate"), std::string::npos) << UnitText();
}

TEST_F(FormEditor, DeletingReportsEachComponentRenamedToNothing) {
    Intf<IOTAComponent> panel = form_->FindComponent("Panel1");
    // Kept across the deletion to see how an interface behaves once its component is gone.
    Intf<IOTAComponent> edit = form_->FindComponent("Edit1");
    EXPECT_FALSE(form_->GetRootComponent()->Delete()) << "the form itself stays";
    ASSERT_TRUE(panel->Delete());
    // The panel takes the controls on it along. Each one is reported by itself, the panel first,
    // and a single change notice closes the whole deletion.
    EXPECT_EQ(recorder_->Events, (std::vector<std::string>{"Panel1>", "Label1>", "Edit1>", "Button1>", "Button2>",
                                                           "Button3>", "modified"}));
    EXPECT_EQ(OwnedNames(form_->GetRootComponent()), (std::vector<std::string>{"ListBox1", "Memo1", "CheckBox1"}));
    // The interface outlives the component, so each call on it has to cope: the type is empty, the
    // native component null, and setting a property returns false.
    EXPECT_EQ(edit->GetComponentType(), "") << "a handed-out component answers as empty once deleted";
    EXPECT_FALSE(Native(edit));
    EXPECT_FALSE(edit->SetPropByName("Name", "Edit9"));
    const std::string unit = UnitText();
    // The colon limits the search to field declarations. Without it, a method such as
    // Button1Click, which stays in the unit, would be found too.
    for (const char* gone : {"Panel1:", "Label1:", "Edit1:", "Button1:", "Button2:", "Button3:"})
        EXPECT_EQ(unit.find(gone), std::string::npos) << gone;
    // The methods stay in the class even though the components that used them are gone.
    EXPECT_NE(unit.find("  TNotesForm = class(TForm)\r\n    ListBox1: TListBox;\r\n    Memo1: TMemo;\r\n"
                        "    CheckBox1: TCheckBox;\r\n    procedure FormCreate"),
              std::string::npos)
        << unit;
}

TEST_F(FormEditor, DeletedComponentsAreNoLongerReferenced) {
    // Label1 names Edit1 as its FocusControl, so this deletion would leave a reference to a
    // missing component.
    ASSERT_TRUE(form_->FindComponent("Edit1")->Delete());
    std::string focus;
    ASSERT_TRUE(form_->FindComponent("Label1")->GetPropValueByName("FocusControl", focus));
    EXPECT_EQ(focus, "nil");
    ASSERT_TRUE(module_->Save(false, false));
    const std::string saved = ReadFile(Path("Notes/NotesMain.dfm"));
    EXPECT_EQ(saved.find("Edit1"), std::string::npos) << saved;
    // An empty reference is left out of the file rather than written as nil.
    EXPECT_EQ(saved.find("FocusControl"), std::string::npos) << saved;
}

// A notifier that renames what was dropped while it is told of the change,
// as the add-in's naming does: the host reports the inner rename in turn.
class TRenamingNotifier : public TFormRecorder {
public:
    // The form is held by a plain pointer. The form holds its notifiers, so a counted reference
    // back would keep both alive for good.
    explicit TRenamingNotifier(IOTAFormEditor* form) : form_(form) {}
    void ComponentRenamed(TOTAHandle handle, const std::string& oldName, const std::string& newName) override {
        TFormRecorder::ComponentRenamed(handle, oldName, newName);
        // Only a drop has an empty old name. The notice for the notifier's own rename carries one
        // and is not stored, so it does not start another rename.
        if (oldName.empty()) pending_ = newName;
    }
    void Modified() override {
        TFormRecorder::Modified();
        if (pending_.empty()) return;
        // The pending name is cleared before the rename, not after it. The rename calls Modified
        // again, and that inner call must find nothing to do or it would go on without end.
        std::string name = std::exchange(pending_, "");
        Intf<IDesigner> designer = Supports<INTAFormEditor>(Intf<IOTAFormEditor>(form_))->GetFormDesigner();
        // For Button4 the first six characters give "Button", so the base is btnButton and the
        // unique name btnButton1.
        form_->FindComponent(name)->SetPropByName("Name", designer->UniqueName("btn" + name.substr(0, 6)));
    }

private:
    IOTAFormEditor* form_;
    std::string pending_;
};

TEST_F(FormEditor, NotifiersMayRenameWhileTheyAreTold) {
    // Added after the fixture's recorder. It has no variable holding a reference, so it lives
    // through the one the form keeps.
    auto renaming = new TRenamingNotifier(form_.get());
    form_->AddNotifier(Intf<IOTANotifier>(renaming));
    Intf<IOTAComponent> dropped = form_->CreateComponent(nullptr, "TButton", 0, 0, 0, 0);
    // The first pair comes from the drop, the second from the rename made inside the first
    // "modified".
    EXPECT_EQ(renaming->Events, (std::vector<std::string>{">Button4", "modified", "Button4>btnButton1", "modified"}));
    // The interface returned by the drop follows the component, not the name it had at first.
    EXPECT_EQ(Native(dropped)->Name(), "btnButton1");
    EXPECT_NE(UnitText().find("    btnButton1: TButton;\r\n"), std::string::npos);
    // The field of the first name must be replaced; a second field beside it would leave the unit
    // out of step with the form.
    EXPECT_EQ(UnitText().find("Button4"), std::string::npos);
}

TEST_F(FormEditor, SavedUnderANewNameTheFormGoesWithTheUnit) {
    form_->FindComponent("Memo1")->SetPropByName("Width", "300");
    // Naming the unit renames the form file with it, and only the extension differs.
    module_->SetFileName(Path("Notes/MainWindow.pas"));
    EXPECT_EQ(form_->GetFileName(), Path("Notes/MainWindow.dfm"));
    ASSERT_TRUE(module_->Save(false, true));
    EXPECT_NE(ReadFile(Path("Notes/MainWindow.dfm")).find("Width = 300"), std::string::npos);
    // The edit went to the new file, so the old one still has the original width.
    EXPECT_EQ(ReadFile(Path("Notes/NotesMain.dfm")), originalDfm_);
    // A backup holds the previous content of a file, and this file did not exist before.
    EXPECT_FALSE(fs::exists(Path("Notes/MainWindow.~dfm")));
}

TEST_F(FormEditor, BinaryFormsAreSavedBinary) {
    // Closed first, so that opening it again reads the rewritten file and not the form still in
    // memory.
    ASSERT_TRUE(module_->Close());
    std::ofstream(Path("Notes/NotesMain.dfm"), std::ios::binary)
        << WriteForm(ReadForm(originalDfm_, "NotesMain.dfm"), TFormFormat::Binary);
    Intf<IOTAModule> module = host_->Modules().OpenModule(Path("Notes/NotesMain.pas"));
    auto form = Supports<IOTAFormEditor>(module->GetModuleFileEditor(1));
    ASSERT_TRUE(form);
    ASSERT_TRUE(form->FindComponent("Button2")->SetPropByName("Caption", "&Remove"));
    ASSERT_TRUE(module->Save(false, false));
    const std::string saved = ReadFile(Path("Notes/NotesMain.dfm"));
    // TPF0 is the signature that a binary form starts with; a text form starts with "object".
    ASSERT_EQ(saved.substr(0, 4), "TPF0");
    std::string expected = originalDfm_;
    // Nine characters: the seven of &Delete and its two quotes.
    expected.replace(expected.find("'&Delete'"), 9, "'&Remove'");
    // Turned back into text, the saved form must equal the original except for the caption, so the
    // binary round trip loses nothing.
    EXPECT_EQ(WriteForm(ReadForm(saved, "NotesMain.dfm"), TFormFormat::Text), expected);
}

TEST_F(FormEditor, PropertiesSetByNameMarkTheFormModified) {
    Intf<IOTAComponent> memo = form_->FindComponent("Memo1");
    struct {
        const char* Property;
        const char* Value;
    } cases[] = {{"Width", "300"}, {"ScrollBars", "ssBoth"}, {"Font.Size", "12"}, {"ReadOnly", "True"}};
    for (auto& c : cases) {
        ASSERT_TRUE(memo->SetPropByName(c.Property, c.Value)) << c.Property;
        std::string value;
        memo->GetPropValueByName(c.Property, value);
        // The value reads back exactly as it was given, for numbers, enumerations, nested
        // properties and booleans alike.
        EXPECT_EQ(value, c.Value);
    }
    // One notice for each property set, and none for the reads between them.
    EXPECT_EQ(recorder_->Events, std::vector<std::string>(4, "modified"));
    EXPECT_FALSE(memo->SetPropByName("Colour", "1"));
    // An unknown property gives false, but a value that does not convert throws. Neither may
    // change the form or send a notice, which the lines below check.
    EXPECT_THROW(memo->SetPropByName("Width", "wide"), EConvertError);
    std::string width;
    memo->GetPropValueByName("Width", width);
    EXPECT_EQ(width, "300");
    EXPECT_EQ(recorder_->Events.size(), 4u);
}

// A button that used the form's font and colour is given its own by name,
// as a correction rule does: the change is saved and opens again.
TEST_F(FormEditor, AFontOrColourSetByNameSurvivesSaving) {
    Intf<IOTAComponent> button = form_->FindComponent("Button1");
    ASSERT_TRUE(button->SetPropByName("Font.Color", "clRed"));
    // Property names ignore case along the whole path. A set may be given in brackets; it is read
    // back without them further down.
    ASSERT_TRUE(button->SetPropByName("font.style", "[fsBold]"));
    ASSERT_TRUE(form_->FindComponent("Memo1")->SetPropByName("Color", "clYellow"));
    ASSERT_TRUE(module_->Save(false, false));
    const std::string saved = ReadFile(Path("Notes/NotesMain.dfm"));
    // The indentation shows the depth. Button1 lies on Panel1, so its properties are indented by
    // six blanks, while those of Memo1, directly on the form, are indented by four.
    EXPECT_NE(saved.find("      Font.Color = clRed\r\n"), std::string::npos) << saved;
    // A font of its own must also switch ParentFont off in the file, or the button would take the
    // form's font again when it is opened.
    EXPECT_NE(saved.find("      ParentFont = False\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("    Color = clYellow\r\n"), std::string::npos) << saved;
    ASSERT_TRUE(module_->Close());
    Intf<IOTAModule> again = host_->Modules().OpenModule(Path("Notes/NotesMain.pas"));
    // The form is fetched from the newly opened module, as form_ belongs to the one just closed.
    auto reopened = Supports<IOTAFormEditor>(again->GetModuleFileEditor(1));
    ASSERT_TRUE(reopened);
    std::string color, style;
    reopened->FindComponent("Button1")->GetPropValueByName("Font.Color", color);
    reopened->FindComponent("Button1")->GetPropValueByName("Font.Style", style);
    EXPECT_EQ(color, "clRed");
    EXPECT_EQ(style, "fsBold");
}

TEST_F(FormEditor, SavingWritesTheFormAndTheUnitWithBackups) {
    form_->FindComponent("Button1")->SetPropByName("Name", "btnAdd");
    form_->FindComponent("Memo1")->SetPropByName("Width", "300");
    ASSERT_TRUE(module_->Save(false, false));
    // The rename and the width were reported earlier, so the last notice must be the one for
    // saving.
    EXPECT_EQ(recorder_->Events.back(), "saving");
    EXPECT_FALSE(form_->GetModified());
    std::string expectedDfm = originalDfm_;
    // The numbers are the lengths of the replaced texts: 23 for "object Button1: TButton" and 11
    // for "Width = 345".
    expectedDfm.replace(expectedDfm.find("object Button1: TButton"), 23, "object btnAdd: TButton");
    expectedDfm.replace(expectedDfm.find("Width = 345"), 11, "Width = 300");
    EXPECT_EQ(ReadFile(Path("Notes/NotesMain.dfm")), expectedDfm) << "the rest of the file as it was";
    EXPECT_EQ(ReadFile(Path("Notes/NotesMain.~dfm")), originalDfm_);
    EXPECT_NE(ReadFile(Path("Notes/NotesMain.pas")).find("    btnAdd: TButton;"), std::string::npos);
    // The rename changed the unit too, so both files get a backup of what they held before.
    EXPECT_EQ(ReadFile(Path("Notes/NotesMain.~pas")), originalPas_);

    // Saved again unchanged: nothing is written, the backup stays.
    ASSERT_TRUE(module_->Save(false, false));
    EXPECT_EQ(ReadFile(Path("Notes/NotesMain.~dfm")), originalDfm_);

    // What was saved opens again as the same form.
    ASSERT_TRUE(module_->Close());
    // The recorder is still alive here because the fixture holds its own reference to it.
    EXPECT_EQ(recorder_->Events.back(), "destroyed");
    Intf<IOTAModule> again = host_->Modules().OpenModule(Path("Notes/NotesMain.pas"));
    auto reopened = Supports<IOTAFormEditor>(again->GetModuleFileEditor(1));
    ASSERT_TRUE(reopened);
    std::string width;
    reopened->FindComponent("Memo1")->GetPropValueByName("Width", width);
    EXPECT_EQ(width, "300");
    EXPECT_TRUE(reopened->FindComponent("btnAdd"));
}

TEST_F(FormEditor, SelectionGoesThroughTheDesigner) {
    Intf<IDesigner> designer = Designer();
    Intf<IOTAComponent> edit = form_->FindComponent("Edit1");
    Intf<IOTAComponent> memo = form_->FindComponent("Memo1");
    // Select(false) replaces the selection, which held the form at first; Select(true) adds to it.
    ASSERT_TRUE(edit->Select(false));
    ASSERT_TRUE(memo->Select(true));
    Intf<IDesignerSelections> list = CreateSelectionList();
    designer->GetSelections(list);
    ASSERT_EQ(list->Count(), 2);
    // The order of selecting is kept. This matters for alignment, where the first component leads.
    EXPECT_EQ(list->Get(0), Native(edit));
    EXPECT_EQ(list->Get(1), Native(memo));

    Intf<IDesignerSelections> chosen = CreateSelectionList();
    TButton stranger(nullptr);
    chosen->Add(Native(form_->FindComponent("CheckBox1")));
    chosen->Add(&stranger);  // not on this form: left out
    // The list replaces the selection as a whole, so Edit1 and Memo1 are out and only CheckBox1
    // remains.
    designer->SetSelections(chosen);
    ASSERT_EQ(form_->GetSelCount(), 1);
    EXPECT_EQ(Native(form_->GetSelComponent(0))->Name(), "CheckBox1");
    designer->SelectComponent(Native(memo));
    ASSERT_EQ(form_->GetSelCount(), 1);
    EXPECT_EQ(Native(form_->GetSelComponent(0))->Name(), "Memo1");
    memo->Delete();
    EXPECT_EQ(form_->GetSelCount(), 0) << "a deleted component leaves the selection";

    recorder_->Events.clear();
    // Reports a change made past the form editor, for code that works on the native components
    // directly: it marks the form modified and tells the notifiers.
    designer->Modified();
    EXPECT_EQ(recorder_->Events, std::vector<std::string>{"modified"});
    EXPECT_TRUE(form_->GetModified());
}

TEST_F(FormEditor, NotifiersHearUntilTheyAreRemoved) {
    auto second = new TFormRecorder("second ");
    Intf<IOTANotifier> secondRef(second);
    // The index returned is the key for removing the notifier later; a null notifier gets -1
    // instead.
    const int index = form_->AddNotifier(secondRef);
    ASSERT_GE(index, 0);
    EXPECT_EQ(form_->AddNotifier(nullptr), -1);
    // Makes another module current, so that Show has something to change.
    host_->Modules().OpenModule(Path("Notes/NoteStore.pas"));
    form_->Show();
    EXPECT_EQ(host_->Modules().CurrentModule().get(), module_.get());
    // Both sides are compared as IOTAEditor pointers, since the form editor is reached here
    // through a different interface.
    EXPECT_EQ(module_->GetCurrentEditor().get(), static_cast<IOTAEditor*>(form_.get()));
    EXPECT_EQ(second->Events, std::vector<std::string>{"second activated"});
    form_->RemoveNotifier(index);
    form_->RemoveNotifier(index);  // twice does no harm
    form_->RemoveNotifier(99);
    // Made after the removal: the fixture's recorder hears of the rename, the removed one keeps
    // just its first event.
    form_->FindComponent("Edit1")->SetPropByName("Name", "edtTitle");
    EXPECT_EQ(second->Events, std::vector<std::string>{"second activated"});
    EXPECT_EQ(recorder_->Events, (std::vector<std::string>{"activated", "Edit1>edtTitle", "modified"}));
}

TEST_F(FormEditor, AlignmentMovesTheSelectedControlsOfOneParent) {
    // Aligning is not part of the interface in form_, so the test needs the host's own class.
    auto* editor = dynamic_cast<THostFormEditor*>(form_.get());
    ASSERT_TRUE(editor);
    auto control = [&](const char* name) { return static_cast<TControl*>(Native(form_->FindComponent(name))); };
    // Button2 (360, 8, 75 x 25) leads; Button1 (280, 8, 75 x 25) and Edit1
    // (40, 14, 233 x 21) follow; all three lie on Panel1 (552 x 41).
    // Memo1 lies on the form and the form itself is selected too: both stay.
    struct {
        // The leader sets the line: its right edge is 360 + 75 = 435, so Edit1 goes to 435 - 233 =
        // 202. Centring in the window moves the group as one block: it spans 40 to 435, and (552 -
        // 395) / 2 rounds down to 78, a shift of 38 for each. Spacing keeps the outer two: 395
        // less the widths 233, 75 and 75 leaves 12, so gaps of 6 put Button1 at 273 + 6 = 279.
        THostAlign Command;
        int Button1[2], Edit1[2], Button2[2];  // Left, Top afterwards
    } cases[] = {
        {THostAlign::LeftEdges, {360, 8}, {360, 14}, {360, 8}},
        {THostAlign::RightEdges, {360, 8}, {202, 14}, {360, 8}},
        {THostAlign::Tops, {280, 8}, {40, 8}, {360, 8}},
        {THostAlign::Bottoms, {280, 8}, {40, 12}, {360, 8}},
        {THostAlign::HorizontalCenters, {360, 8}, {281, 14}, {360, 8}},
        {THostAlign::VerticalCenters, {280, 8}, {40, 10}, {360, 8}},
        {THostAlign::CenterHorizontallyInWindow, {318, 8}, {78, 14}, {398, 8}},
        {THostAlign::CenterVerticallyInWindow, {280, 7}, {40, 13}, {360, 7}},
        {THostAlign::SpaceEquallyHorizontally, {279, 8}, {40, 14}, {360, 8}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(int(c.Command));
        // Every row starts from the same positions, as the command before it has moved the
        // controls.
        control("Button1")->SetBounds(280, 8, 75, 25);
        control("Edit1")->SetBounds(40, 14, 233, 21);
        control("Button2")->SetBounds(360, 8, 75, 25);
        // Button2 comes first and so leads. Memo1 and the form are mixed in to show that what does
        // not share the leader's parent is passed over, wherever it stands in the list.
        editor->SetSelection({control("Button2"), control("Memo1"), control("Button1"), editor->Root(), control("Edit1")});
        recorder_->Events.clear();
        EXPECT_TRUE(editor->AlignSelection(c.Command));
        // One command gives one notice, however many controls it moves.
        EXPECT_EQ(recorder_->Events, std::vector<std::string>{"modified"});
        for (auto [name, at] : {std::pair{"Button1", c.Button1}, {"Edit1", c.Edit1}, {"Button2", c.Button2}}) {
            EXPECT_EQ(control(name)->Left, at[0]) << name;
            EXPECT_EQ(control(name)->Top, at[1]) << name;
        }
        EXPECT_EQ(control("Memo1")->Left, 200);
        EXPECT_EQ(control("Edit1")->Width, 233) << "sizes stay";
    }
    // Nothing to move: spaced already, too few to space, nothing selected.
    recorder_->Events.clear();
    // The last row of the table has just spaced these controls, so the command finds nothing to
    // move and must return false without a notice.
    EXPECT_FALSE(editor->AlignSelection(THostAlign::SpaceEquallyHorizontally));
    editor->SetSelection({control("Button1"), control("Button2")});
    // With two controls there is none between the outer ones that could move.
    EXPECT_FALSE(editor->AlignSelection(THostAlign::SpaceEquallyVertically));
    editor->SetSelection({});
    EXPECT_FALSE(editor->AlignSelection(THostAlign::LeftEdges));
    EXPECT_TRUE(recorder_->Events.empty());
}

TEST_F(FormEditor, MalformedFormFileOpensNothingAndNamesTheFile) {
    std::ofstream(Path("Notes/AboutDlg.dfm"), std::ios::binary) << "object AboutBox: TAboutBox\r\n  Left = \r\nend\r\n";
    // The module opened by the fixture is already counted, so the check below compares with this
    // number and not with zero.
    const int open = host_->Modules().GetModuleCount();
    try {
        host_->Modules().OpenModule(Path("Notes/AboutDlg.pas"));
        ADD_FAILURE() << "no error";
    } catch (const EFormFileError& e) {
        EXPECT_EQ(e.FileName, Path("Notes/AboutDlg.dfm"));
        // With position 0, rfind matches only at the very start, so the message must begin with
        // the file name and the line.
        EXPECT_EQ(std::string(e.what()).rfind(Path("Notes/AboutDlg.dfm") + "(3)", 0), 0u) << e.what();
    }
    // The unit itself could be read, but a module without its form must not stay open.
    EXPECT_EQ(host_->Modules().GetModuleCount(), open);
}

TEST(HostPackages, ListTheCataloguesClassesPackageByPackage) {
    THostPackageServices packages;
    std::vector<std::string> listed;
    for (int p = 0; p < packages.GetPackageCount(); ++p) {
        EXPECT_FALSE(packages.GetPackageName(p).empty());
        // The names are collected across the packages into one list, so the comparison below
        // covers the order as well as the content.
        for (int i = 0; i < packages.GetComponentCount(p); ++i) listed.push_back(packages.GetComponentName(p, i));
    }
    std::vector<std::string> palette;
    for (const TPaletteEntry& e : PaletteClasses()) palette.push_back(e.ClassName);
    EXPECT_EQ(listed, palette);
    // The package count is one past the last valid index; it is answered with an empty name
    // instead of an error.
    EXPECT_EQ(packages.GetComponentName(packages.GetPackageCount(), 0), "");
}

}  // namespace
}  // namespace qv
