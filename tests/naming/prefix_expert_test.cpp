// The prefix expert of the add-in loaded into the headless IDE: automatic
// renaming as components are dropped, renamed and pasted, the define-prefix
// question, the batch command with its rename file, and the configuration
// dialog with its prefix files.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "host/Host.h"
#include "host/HostEditor.h"
#include "host/HostFormEditor.h"
#include "host/HostModuleServices.h"
#include "host/HostPackages.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Registry.h"
#include "platform/streaming/TypInfo.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/support/AddinHostTest.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Each test runs a real headless IDE with the add-in loaded and drives it through the host's
// interfaces and menus. StartWith puts prefixes and switches into the registry and restarts the
// IDE; OpenForm or WriteProject then supplies forms in the test's own folder. Dialogs open inside
// the call that triggers them, so the answers must already be queued in driver_ when a component
// is dropped or a menu item is clicked. Afterwards the tests compare component names, source text,
// registry values and files, and look in driver_ for what was shown and which steps are left over.
const char* const kSection = "Software\\Borland\\Delphi\\6.0\\Quorvel\\PrefixExpert";
// One value per component class: the value name is the class, its data the prefix.
const char* const kPrefixes = "Software\\Borland\\Delphi\\6.0\\Quorvel\\PrefixExpert\\Prefixes";

// Answers each modal dialog with the next queued step for its caption and
// records everything shown; a dialog with nothing queued is cancelled and
// recorded as unanswered.
class TQueueDriver : public IDialogDriver {
public:
    using TStep = std::function<int(TCustomForm&)>;
    // Steps are matched by caption, so the queue order counts only between dialogs with the same
    // caption. Tests check that it ends empty to prove that the expected dialogs really came up.
    std::deque<std::pair<std::string, TStep>> Steps;
    std::deque<std::string> Files;  // answers of file dialogs; "" cancels
    // Entries have a fixed form per kind: "modal X", "unanswered X", "file X", "error: X" and
    // "caption: text" for a message box. Count compares whole entries, so expectations must spell
    // them out in full.
    std::vector<std::string> Shown;

    void Queue(const std::string& caption, TStep step) { Steps.emplace_back(caption, std::move(step)); }

    int ShowModal(TCustomForm& form) override {
        Shown.push_back("modal " + form.Caption());
        for (auto it = Steps.begin(); it != Steps.end(); ++it) {
            if (it->first != form.Caption()) continue;
            // The step leaves the queue before it runs because it may open another dialog and
            // re-enter ShowModal, which erases from the same deque and would invalidate the
            // iterator. The configuration dialog's step does this when it presses btnConfig.
            TStep step = std::move(it->second);
            Steps.erase(it);
            const int result = step(form);
            // The step's own result wins, then the form's ModalResult. A step that settles neither
            // counts as Cancel, so mrNone is not returned to the caller.
            return result != mrNone ? result : form.ModalResult != mrNone ? form.ModalResult : mrCancel;
        }
        // This comes on top of the "modal" entry, so one unanswered dialog leaves two entries.
        Shown.push_back("unanswered " + form.Caption());
        return mrCancel;
    }
    int MessageBox(const std::string& text, const std::string& caption, unsigned) override {
        Shown.push_back(caption + ": " + text);
        return IDOK;
    }
    void ShowException(const std::string& message) override { Shown.push_back("error: " + message); }
    bool File(TCommonDialog& dialog) {
        // Only dialogs derived from TOpenDialog carry a title and a file name; another kind is
        // recorded with an empty title and cancelled.
        auto* d = dynamic_cast<TOpenDialog*>(&dialog);
        Shown.push_back(std::string("file ") + (d ? d->Title : ""));
        if (!d || Files.empty()) return false;
        d->FileName = Files.front();
        Files.pop_front();
        // A queued "" is used up and cancels this one dialog, while an empty queue cancels every
        // file dialog.
        return !d->FileName.empty();
    }
    size_t Count(const std::string& entry) const { return size_t(std::count(Shown.begin(), Shown.end(), entry)); }
};

// Finds a component by name and class. If it is absent or of another class, the failure is
// recorded without ending the test and null comes back.
template <class C>
C* Get(TCustomForm& form, const std::string& name) {
    auto* c = dynamic_cast<C*>(form.FindComponent(name));
    if (!c) ADD_FAILURE() << form.Caption() << " has no " << C::StaticClass().Name << " " << name;
    return c;
}
// Lets the form's actions update their enabling, as between two user steps.
void Idle(TCustomForm& form) {
    for (TComponent* c : form.ComponentList())
        if (auto* a = dynamic_cast<TAction*>(c)) a->Update();
}
// The actions are updated first, so the answer takes in an edit made just before, such as SetText
// filling the prefix field.
bool Enabled(TCustomForm& form, const std::string& name) {
    Idle(form);
    TControl* c = Get<TControl>(form, name);
    return c && c->Enabled();
}
// Clicks like a user: actions are updated first, and a disabled control is reported instead of
// clicked. The form's ModalResult comes back so that a step can end with "return Press(...)";
// mrNone means that the click has not closed the dialog.
int Press(TCustomForm& form, const std::string& name) {
    Idle(form);
    TControl* c = Get<TControl>(form, name);
    if (!c) return mrNone;
    if (!c->Enabled()) {
        ADD_FAILURE() << name << " of " << form.Caption() << " is disabled";
        return mrNone;
    }
    c->Click();
    return form.ModalResult;
}
void SetText(TCustomForm& form, const std::string& name, const std::string& text) {
    // Going through the published property lets one helper serve edit controls of different
    // classes, as long as they publish Text.
    SetStrProp(Get<TControl>(form, name), "Text", text);
}
std::string Caption(TCustomForm& form, const std::string& name) { return Get<TControl>(form, name)->Caption(); }
// The caption must match exactly, case included; null means that there is no such row.
TListItem* Row(TListView* list, const std::string& caption) {
    for (int i = 0; i < list->ItemCount(); ++i)
        if (list->Item(i)->Caption == caption) return list->Item(i);
    return nullptr;
}
// The prefix is the row's first subitem. "<no row>" keeps a class that is not listed apart from a
// listed class without a prefix, which gives "".
std::string RowPrefix(TCustomForm& form, const std::string& caption) {
    TListItem* row = Row(Get<TListView>(form, "lvComp"), caption);
    if (!row) return "<no row>";
    return row->SubItems.Count() ? row->SubItems.Strings(0) : "";
}

using qvtest::ReadFile;

// Builds a unit that agrees with FormText for the same arguments: "Main" gives unit MainUnit,
// class TMain and variable Main. The field lines have a fixed layout, which the source check after
// a rename searches for.
std::string UnitSource(const std::string& formName, const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string s = "unit " + formName + "Unit;\r\n\r\ninterface\r\n\r\nuses\r\n  Forms, StdCtrls, ExtCtrls;\r\n\r\ntype\r\n"
                    "  T" + formName + " = class(TForm)\r\n";
    for (auto& [name, type] : fields) s += "    " + name + ": " + type + ";\r\n";
    s += "    procedure Button1Click(Sender: TObject);\r\n  private\r\n  public\r\n  end;\r\n\r\nvar\r\n  " + formName +
         ": T" + formName + ";\r\n\r\nimplementation\r\n\r\n{$R *.dfm}\r\n\r\nprocedure T" + formName +
         ".Button1Click(Sender: TObject);\r\nbegin\r\nend;\r\n\r\nend.\r\n";
    return s;
}

std::string FormText(const std::string& formName, const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string s = "object " + formName + ": T" + formName + "\r\n  Left = 0\r\n  Top = 0\r\n  Caption = '" + formName +
                    "'\r\n  ClientHeight = 200\r\n  ClientWidth = 300\r\n";
    int top = 8;
    for (auto& [name, type] : fields) {
        s += "  object " + name + ": " + type + "\r\n    Left = 8\r\n    Top = " + std::to_string(top) + "\r\n";
        // Only Button1 is wired to the handler that UnitSource declares and implements in each
        // unit.
        if (name == "Button1") s += "    OnClick = Button1Click\r\n";
        s += "  end\r\n";
        // Components are stacked 30 apart, so three fields get the tops 8, 38 and 68.
        top += 30;
    }
    return s + "end\r\n";
}

class PrefixExpert : public TAddinHostTest {
protected:
    // driver_ is a member and is constructed after the base class, so the base constructor may
    // bind to it but not use it yet.
    PrefixExpert() : TAddinHostTest("qvprefix", driver_) {}
    void AdjustOptions(THostOptions& options) override { options.HelpControlLibrary = QV_HELP_LIBRARY; }
    void SetUp() override {
        TAddinHostTest::SetUp();
        // The handler belongs to the class TCommonDialog, not to one dialog, and captures this
        // fixture. TearDown therefore has to take it out before the fixture is destroyed.
        TCommonDialog::SetHandler([this](TCommonDialog& d) { return driver_.File(d); });
    }
    void TearDown() override {
        TCommonDialog::SetHandler(nullptr);
        TAddinHostTest::TearDown();
    }

    // Writes prefixes (and switches) into the registry and restarts the IDE
    // so that the add-in loads them.
    void StartWith(const std::vector<std::pair<std::string, std::string>>& prefixes,
                   const std::vector<std::pair<std::string, std::string>>& switches = {}) {
        // The order matters: the running IDE goes first, then the values are written, and Start
        // comes last. Values are added or overwritten, while others already in the two keys stay.
        host_.reset();
        TRegistry reg;
        reg.OpenKey(kPrefixes, true);
        for (auto& [cls, prefix] : prefixes) reg.WriteString(cls, prefix);
        reg.CloseKey();
        reg.OpenKey(kSection, true);
        for (auto& [name, value] : switches) reg.WriteString(name, value);
        reg.CloseKey();
        Start();
    }
    std::string Registry(const std::string& key, const std::string& name) {
        TRegistry reg;
        if (!reg.OpenKeyReadOnly(key) || !reg.ValueExists(name)) return "<none>";
        return reg.ReadString(name);
    }

    // A form unit with the given components; opened in the IDE.
    Intf<IOTAFormEditor> OpenForm(const std::string& formName,
                                  const std::vector<std::pair<std::string, std::string>>& fields) {
        // Both files must be on disk before the module is opened. The form editor is then picked
        // from the module's files by interface; null means that the module did not open or has no
        // form.
        Write(formName + "Unit.pas", UnitSource(formName, fields));
        Write(formName + "Unit.dfm", FormText(formName, fields));
        Intf<IOTAModule> module = host_->Modules().OpenModule((dir_ / (formName + "Unit.pas")).string());
        if (!module) return nullptr;
        for (int i = 0; i < module->GetModuleFileCount(); ++i)
            if (auto form = Supports<IOTAFormEditor>(module->GetModuleFileEditor(i))) return form;
        return nullptr;
    }
    // A project of two form units.
    fs::path WriteProject() {
        // btnOK already has its prefix, so a batch run asks nothing about it, but it holds the
        // name that Button1 would get from the answer "OK".
        Write("AUnit.pas", UnitSource("A", {{"Button1", "TButton"}, {"Label1", "TLabel"}, {"btnOK", "TButton"}}));
        Write("AUnit.dfm", FormText("A", {{"Button1", "TButton"}, {"Label1", "TLabel"}, {"btnOK", "TButton"}}));
        Write("BUnit.pas", UnitSource("B", {{"Button1", "TButton"}, {"Edit1", "TEdit"}}));
        Write("BUnit.dfm", FormText("B", {{"Button1", "TButton"}, {"Edit1", "TEdit"}}));
        return Write("Two.dpr",
                     "program Two;\r\n\r\nuses\r\n  Forms,\r\n  AUnit in 'AUnit.pas' {A},\r\n  BUnit in 'BUnit.pas' {B};\r\n\r\n"
                     "begin\r\n  Application.Initialize;\r\n  Application.Run;\r\nend.\r\n");
    }
    // A null module is accepted and gives null, since the loop condition tests it first.
    static Intf<IOTAFormEditor> GetFormEditor(const Intf<IOTAModule>& module) {
        for (int i = 0; module && i < module->GetModuleFileCount(); ++i)
            if (auto form = Supports<IOTAFormEditor>(module->GetModuleFileEditor(i))) return form;
        return nullptr;
    }
    static THostFormEditor* Host(const Intf<IOTAFormEditor>& form) { return dynamic_cast<THostFormEditor*>(form.get()); }
    // Names come in the order of the host's owned components, and the tests compare that order
    // too. The root form itself is the starting point, not an entry.
    static std::vector<std::string> Names(const Intf<IOTAFormEditor>& form) {
        std::vector<std::string> names;
        for (TComponent* c : Host(form)->OwnedComponents(Host(form)->Root())) names.push_back(c->Name());
        return names;
    }
    // Reads the editor's buffer rather than the file on disk, so changes show up before anything
    // is saved.
    static std::string Source(const Intf<IOTAFormEditor>& form) {
        auto* module = dynamic_cast<THostModule*>(form->GetModule().get());
        return module && module->SourceEditor() ? module->SourceEditor()->Buffer().Text() : "";
    }

    TQueueDriver driver_;
};

// "Modify Component Name" confirmed as proposed, after checking what it shows.
TQueueDriver::TStep ConfirmSuggestion(std::string* shownPrefix = nullptr, std::string* shownRest = nullptr) {
    // The pointers are copied into the step and written when the dialog opens, so the strings must
    // outlive the triggering call.
    return [=](TCustomForm& f) {
        if (shownPrefix) *shownPrefix = Caption(f, "lblPrefix");
        if (shownRest) *shownRest = GetStrProp(Get<TControl>(f, "edtName"), "Text");
        return Press(f, "btnOk");
    };
}
// The edit holds only the part after the prefix: "OK" under the prefix btn asks for btnOK.
TQueueDriver::TStep Suggest(const std::string& rest) {
    return [=](TCustomForm& f) {
        SetText(f, "edtName", rest);
        return Press(f, "btnOk");
    };
}
TQueueDriver::TStep CancelDialog() {
    return [](TCustomForm&) { return mrCancel; };
}
// Notes what "Modify Component Name" shows (form file, old name, prefix and
// the edit) before Step answers it.
TQueueDriver::TStep Noting(std::vector<std::string>& seen, TQueueDriver::TStep step) {
    // seen is held by reference and must outlive the queued step, while the wrapped step is
    // copied. A note looks like "AUnit.dfm Button1 btn|Button1".
    return [&seen, step](TCustomForm& f) {
        seen.push_back(fs::path(Caption(f, "lblFileName")).filename().string() + " " + Caption(f, "lblOldName") + " " +
                       Caption(f, "lblPrefix") + "|" + GetStrProp(Get<TControl>(f, "edtName"), "Text"));
        return step(f);
    };
}

// The expert's own dialog answered by Step, opened from the configuration
// dialog, which closes with OK (Confirm) or Cancel.
void OpenPrefixConfiguration(THostIDE& host, TQueueDriver& driver, TQueueDriver::TStep step, bool confirm = true) {
    // This dialog opens from within the other one's step, when btnConfig is pressed. Since steps
    // are found by caption, it does not matter that the inner one is queued first.
    driver.Queue("Configure Prefix Expert", std::move(step));
    driver.Queue("Quorvel Configuration", [confirm](TCustomForm& f) {
        // The row is selected before btnConfig is pressed, so that the button acts on this expert.
        Get<TListView>(f, "lvExperts")->SetSelected(Row(Get<TListView>(f, "lvExperts"), "Prefix Expert"));
        Press(f, "btnConfig");
        return Press(f, confirm ? "btnOK" : "btnCancel");
    });
    // A failed ASSERT only leaves this helper. Callers that cannot sensibly go on wrap the call in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(host.ClickMenu("Quorvel/Configuration..."));
}

// The existing Button1 does not block the proposal, because the host numbers the prefixed base:
// btnButton is first free as btnButton1, and without its prefix that is the "Button1" in the edit.
// The next drop finds btnButton1 taken and gets btnButton2.
TEST_F(PrefixExpert, DroppedComponentGetsItsPrefixWithOrWithoutTheSuggestion) {
    StartWith({{"TButton", "btn"}});
    Intf<IOTAFormEditor> form = OpenForm("Main", {{"Button1", "TButton"}});
    ASSERT_TRUE(form);
    std::string prefix, rest;
    driver_.Queue("Modify Component Name", ConfirmSuggestion(&prefix, &rest));
    form->CreateComponent(nullptr, "TButton", 10, 10, 75, 25);
    EXPECT_EQ(prefix, "btn");
    EXPECT_EQ(rest, "Button1") << "the rest of the host's unique name for btnButton";
    EXPECT_EQ(Names(form), (std::vector<std::string>{"Button1", "btnButton1"}));
    // The rename must reach the field declaration in the unit as well, or form and source would
    // disagree.
    EXPECT_NE(Source(form).find("    btnButton1: TButton;\r\n"), std::string::npos) << Source(form);
    EXPECT_EQ(driver_.Count("modal Modify Component Name"), 1u) << "the run's own rename starts no second run";

    // The configuration dialog switches the suggestion off: renamed at once.
    ASSERT_NO_FATAL_FAILURE(OpenPrefixConfiguration(*host_, driver_, [](TCustomForm& f) {
        Get<TCheckBox>(f, "ckbPopSuggestDlg")->SetChecked(false);
        return Press(f, "btnOK");
    }));
    EXPECT_EQ(Registry(kSection, "AutoPopSuggestDlg"), "0");
    // Cleared so that an empty list afterwards proves that the second drop opened no dialog. The
    // message with front() is evaluated only when the expectation fails.
    driver_.Shown.clear();
    form->CreateComponent(nullptr, "TButton", 10, 40, 75, 25);
    EXPECT_EQ(Names(form), (std::vector<std::string>{"Button1", "btnButton1", "btnButton2"}));
    EXPECT_TRUE(driver_.Shown.empty()) << driver_.Shown.front();
    EXPECT_TRUE(driver_.Steps.empty());
}

TEST_F(PrefixExpert, RenamesByHandFollowTheRulesOfTheAutomaticPath) {
    // The class is looked up without regard to case; an empty prefix is none.
    StartWith({{"tbutton", "btn"}, {"TEdit", ""}});
    Intf<IOTAFormEditor> form = OpenForm("Main", {{"Button1", "TButton"}, {"Button2", "TButton"}, {"Edit1", "TEdit"}});
    ASSERT_TRUE(form);
    // A name without the prefix is prefixed, the proposal built from it.
    std::string rest;
    // The next rename is traced so: OKButton12 loses its digits and becomes OKButton, the prefix
    // makes btnOKButton, the host numbers it btnOKButton1, and the edit shows the part after btn.
    driver_.Queue("Modify Component Name", ConfirmSuggestion(nullptr, &rest));
    form->FindComponent("Button1")->SetPropByName("Name", "OKButton12");
    EXPECT_EQ(rest, "OKButton1") << "the digits at the end go before the host numbers the base";
    // One that has it, in any case, and a class with an empty prefix: nothing.
    form->FindComponent("Button2")->SetPropByName("Name", "BTNCancel");
    form->FindComponent("Edit1")->SetPropByName("Name", "NameEdit");
    EXPECT_EQ(Names(form), (std::vector<std::string>{"btnOKButton1", "BTNCancel", "NameEdit"}));
    // A taken name is refused with the message box, then asked again.
    driver_.Queue("Modify Component Name", Suggest("Cancel"));
    // "Cancel" would give btnCancel, which counts as taken because BTNCancel differs only in case.
    // The second answer leads to btnClose.
    driver_.Queue("Modify Component Name", [](TCustomForm& f) {
        EXPECT_EQ(GetStrProp(Get<TControl>(f, "edtName"), "Text"), "Cancel") << "the rejected name shown again";
        SetText(f, "edtName", "Close");
        return Press(f, "btnOk");
    });
    // Both questions are asked inside this one call. The typed name Quit does not survive, since
    // the accepted proposal replaces it.
    form->FindComponent("btnOKButton1")->SetPropByName("Name", "Quit");
    EXPECT_EQ(driver_.Count("Error: Already have a same name component , please input a new name"), 1u);
    EXPECT_EQ(Names(form), (std::vector<std::string>{"btnClose", "BTNCancel", "NameEdit"}));
    // Cancel keeps the name the user gave; deleting records nothing.
    driver_.Queue("Modify Component Name", CancelDialog());
    form->FindComponent("btnClose")->SetPropByName("Name", "Again");
    EXPECT_EQ(Names(form)[0], "Again");
    driver_.Shown.clear();
    ASSERT_TRUE(form->FindComponent("BTNCancel")->Delete());
    EXPECT_TRUE(driver_.Shown.empty());
    EXPECT_TRUE(driver_.Steps.empty());
}

TEST_F(PrefixExpert, PastedComponentsAreEachHandledAndOnePrefixedNameEndsNothing) {
    StartWith({{"TButton", "btn"}, {"TLabel", "lbl"}}, {{"AutoPopSuggestDlg", "0"}});
    Intf<IOTAFormEditor> form = OpenForm("Main", {});
    ASSERT_TRUE(form);
    // The paste arrives as one batch with the already prefixed btnOK in front. If the run stopped
    // at it, Label1 and Button1 would keep their names.
    Host(form)->PasteComponents({{"TButton", "btnOK"}, {"TLabel", "Label1"}, {"TButton", "Button1"}});
    EXPECT_EQ(Names(form), (std::vector<std::string>{"btnOK", "lblLabel1", "btnButton1"}));
}

TEST_F(PrefixExpert, APrefixDefinedWhileRenamingIsStoredUsedAndKept) {
    // With no prefixes at all, the first drop has to ask for one.
    StartWith({});
    Intf<IOTAFormEditor> form = OpenForm("Main", {});
    ASSERT_TRUE(form);
    driver_.Queue("Input Component Prefix", [](TCustomForm& f) {
        EXPECT_EQ(Caption(f, "lblPrompt"),
                  "Current Component does not have prefix, you can input\r\nprefix for TButton component");
        // OK follows the edit's content: disabled when empty, disabled for "btn2", enabled for
        // "btn". Enabled updates the actions before each look.
        EXPECT_FALSE(Enabled(f, "btnOK")) << "an empty prefix";
        SetText(f, "reePrefix", "btn2");
        EXPECT_FALSE(Enabled(f, "btnOK")) << "a digit is no prefix character";
        SetText(f, "reePrefix", "btn");
        return Press(f, "btnOK");
    });
    driver_.Queue("Modify Component Name", ConfirmSuggestion());
    // One drop runs both dialogs in turn: the prefix just entered is already used for the proposal
    // btnButton1.
    form->CreateComponent(nullptr, "TButton", 0, 0, 0, 0);
    EXPECT_EQ(Names(form), (std::vector<std::string>{"btnButton1"}));
    // The prefix is in the registry straight after the drop, without the configuration dialog
    // being confirmed.
    EXPECT_EQ(Registry(kPrefixes, "TButton"), "btn");
    EXPECT_EQ(Registry(kSection, "PopPrefixDefine"), "1");

    // "Do not show this dialog again": the next class without one is skipped.
    driver_.Queue("Input Component Prefix", [](TCustomForm& f) {
        // The check box works together with OK: lbl is still stored and used for this label, and
        // only the later TEdit goes without a question and stays Edit1.
        Get<TCheckBox>(f, "chkNoPrompt")->SetChecked(true);
        SetText(f, "reePrefix", "lbl");
        return Press(f, "btnOK");
    });
    driver_.Queue("Modify Component Name", ConfirmSuggestion());
    form->CreateComponent(nullptr, "TLabel", 0, 0, 0, 0);
    form->CreateComponent(nullptr, "TEdit", 0, 0, 0, 0);
    EXPECT_EQ(Names(form), (std::vector<std::string>{"btnButton1", "lblLabel1", "Edit1"}));
    EXPECT_EQ(Registry(kSection, "PopPrefixDefine"), "0");

    // The configuration shows both and its OK keeps them, in the table too.
    ASSERT_NO_FATAL_FAILURE(OpenPrefixConfiguration(*host_, driver_, [](TCustomForm& f) {
        EXPECT_EQ(RowPrefix(f, "TButton"), "btn");
        EXPECT_EQ(RowPrefix(f, "TLabel"), "lbl");
        return Press(f, "btnOK");
    }));
    // A further drop shows that the confirmed configuration did not lose the prefix in memory.
    // btnButton1 is taken, so the number goes up to 2.
    driver_.Queue("Modify Component Name", ConfirmSuggestion());
    form->CreateComponent(nullptr, "TButton", 0, 0, 0, 0);
    EXPECT_EQ(Names(form).back(), "btnButton2");
    EXPECT_TRUE(driver_.Steps.empty());
}

TEST_F(PrefixExpert, APrefixThatMakesNoNameIsRefusedByTheHost) {
    StartWith({}, {{"AutoPopSuggestDlg", "0"}});
    Intf<IOTAFormEditor> form = OpenForm("Main", {});
    ASSERT_TRUE(form);
    driver_.Queue("Input Component Prefix", [](TCustomForm& f) {
        // The dialog's edit accepts a blank, but a component name may not contain one, so it is
        // the host that refuses "a b" plus "Button1".
        SetText(f, "reePrefix", "a b");
        return Press(f, "btnOK");
    });
    try {
        // The exception from the rename passes out through CreateComponent. By then the component
        // exists, so it stays on the form under the host's name Button1.
        form->CreateComponent(nullptr, "TButton", 0, 0, 0, 0);
        ADD_FAILURE() << "the rename went through";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "'a bButton1' is not a valid component name");
    }
    EXPECT_EQ(Names(form), (std::vector<std::string>{"Button1"}));
    // The run's records went with it: the next change starts nothing for Button1.
    driver_.Shown.clear();
    // A change notification is what would start a run for a leftover record; no dialog may appear
    // here.
    Host(form)->NotifyModified();
    EXPECT_TRUE(driver_.Shown.empty());
}

TEST_F(PrefixExpert, SwitchedOffRenamingCatchesUpAtTheFirstChangeAfterwards) {
    StartWith({{"TButton", "btn"}}, {{"AutoPrefix", "0"}, {"AutoPopSuggestDlg", "0"}});
    Intf<IOTAFormEditor> form = OpenForm("Main", {});
    ASSERT_TRUE(form);
    form->CreateComponent(nullptr, "TButton", 0, 0, 0, 0);
    EXPECT_EQ(Names(form), (std::vector<std::string>{"Button1"}));
    ASSERT_NO_FATAL_FAILURE(OpenPrefixConfiguration(*host_, driver_, [](TCustomForm& f) {
        // The switch is reached through its published property, because FindComponent gives only a
        // TComponent.
        SetOrdProp(f.FindComponent("qvcgAutoPrefix"), "Checked", 1);
        return Press(f, "btnOK");
    }));
    // Nothing is dropped or renamed here. The bare change notification is enough for Button1,
    // dropped while the switch was off, to get its prefix.
    Host(form)->NotifyModified();
    EXPECT_EQ(Names(form), (std::vector<std::string>{"btnButton1"}));
}

TEST_F(PrefixExpert, AFormSavedUnderANewNameStaysWatchedAndLetsGoWhenClosed) {
    StartWith({{"TButton", "btn"}}, {{"AutoPopSuggestDlg", "0"}});
    Intf<IOTAFormEditor> form = OpenForm("Main", {});
    ASSERT_TRUE(form);
    Intf<IOTAModule> module = form->GetModule();
    const std::string renamed = (dir_ / "Renamed.pas").string();
    // The form changes its file name before the drop, so the rename below works only if the add-in
    // still watches it under the new name.
    module->SetFileName(renamed);
    form->CreateComponent(nullptr, "TButton", 0, 0, 0, 0);
    EXPECT_EQ(Names(form), (std::vector<std::string>{"btnButton1"}));
    auto* hostModule = dynamic_cast<THostModule*>(module.get());
    ASSERT_TRUE(hostModule);
    // Counted before closing. The module reference held by the test keeps the object readable
    // after Close, and exactly one notifier must be gone by then.
    const size_t before = hostModule->Notifiers().size();
    EXPECT_TRUE(module->Close());
    EXPECT_EQ(hostModule->Notifiers().size() + 1, before) << "the module notifier was withdrawn";
}

// --- the batch command ------------------------------------------------------------
TQueueDriver::TStep ChooseRange(const char* radio) {
    return [=](TCustomForm& f) {
        Get<TRadioButton>(f, radio)->SetChecked(true);
        return Press(f, "btnPrefix");
    };
}

TEST_F(PrefixExpert, BatchOverAProjectRenamesAsksAgainOnAClashAndSavesOnlyThisRun) {
    // Automatic renaming is off, so the naming questions come from the batch alone and its own
    // renames set off nothing else.
    StartWith({{"TButton", "btn"}, {"TLabel", "lbl"}, {"TEdit", "edt"}}, {{"AutoPrefix", "0"}});
    const fs::path project = WriteProject();
    ASSERT_TRUE(host_->Modules().OpenModule(project.string()));
    // The file starts with foreign content; the comparison further down shows that it is replaced,
    // not added to.
    const fs::path renames = Write("renames.txt", "[old section]\r\nX=Y\r\n");
    driver_.Queue("Prefix Expert", [](TCustomForm& f) {
        EXPECT_FALSE(Enabled(f, "rbCurrent")) << "the current file is no form file";
        EXPECT_TRUE(Get<TRadioButton>(f, "rbAll")->Checked());
        return Press(f, "btnPrefix");
    });
    std::string rest;
    std::vector<std::string> seen;
    // The answers are queued in the order of the questions: the units as the project lists them,
    // then the components in form order. A's btnOK is passed over because it has its prefix.
    driver_.Queue("Modify Component Name", Noting(seen, ConfirmSuggestion(nullptr, &rest)));  // A.Button1
    driver_.Queue("Modify Component Name", Noting(seen, Suggest("OK")));       // A.Label1 -> lblOK
    // A also has a btnButton1 by now, but names need to be unique only within one form, so this is
    // no clash.
    driver_.Queue("Modify Component Name", Noting(seen, Suggest("Button1")));  // B.Button1 -> btnButton1
    driver_.Queue("Modify Component Name", Noting(seen, CancelDialog()));      // B.Edit1 keeps its name
    driver_.Files = {renames.string()};
    ASSERT_TRUE(host_->ClickMenu("Quorvel/Prefix Expert"));
    EXPECT_EQ(rest, "Button1") << "no digits stripped in the batch";
    EXPECT_EQ(seen, (std::vector<std::string>{"AUnit.dfm Button1 btn|Button1", "AUnit.dfm Label1 lbl|Label1",
                                              "BUnit.dfm Button1 btn|Button1", "BUnit.dfm Edit1 edt|Edit1"}))
        << "each question shows its own component, whatever the one before was answered";
    EXPECT_TRUE(driver_.Steps.empty());
    EXPECT_EQ(driver_.Count("file Save Changed Components name to Text File"), 1u);
    const std::string a = (dir_ / "AUnit.dfm").string(), b = (dir_ / "BUnit.dfm").string();
    // The file has one section per form file, with old=new lines and a blank line between
    // sections. The cancelled Edit1 leaves no line.
    EXPECT_EQ(ReadFile(renames), "[" + a + "]\r\nButton1=btnButton1\r\nLabel1=lblOK\r\n\r\n[" + b +
                                     "]\r\nButton1=btnButton1\r\n");

    // Two components meeting on one name: the box, then the dialog again.
    driver_.Shown.clear();
    driver_.Queue("Prefix Expert", ChooseRange("rbAll"));
    // Only Edit1 of B still lacks its prefix after the first run, so one answer is enough.
    driver_.Queue("Modify Component Name", Suggest("Button1"));  // B.Edit1 -> edtButton1: free
    driver_.Files = {""};
    ASSERT_TRUE(host_->ClickMenu("Quorvel/Prefix Expert"));
    EXPECT_EQ(driver_.Count("file Save Changed Components name to Text File"), 1u);
    driver_.Shown.clear();
    // With no step queued, the driver cancels the range dialog and the run ends before anything is
    // renamed.
    ASSERT_TRUE(host_->ClickMenu("Quorvel/Prefix Expert"));
    EXPECT_EQ(driver_.Count("unanswered Prefix Expert"), 1u);
    EXPECT_EQ(driver_.Count("file Save Changed Components name to Text File"), 0u) << "cancelled: nothing offered";
}

TEST_F(PrefixExpert, BatchClashMessageAndTheRenamesBeforeAnErrorAreOffered) {
    StartWith({{"TButton", "btn"}, {"TLabel", "lbl"}}, {{"AutoPrefix", "0"}});
    ASSERT_TRUE(host_->Modules().OpenModule(WriteProject().string()));
    Intf<IOTAModule> unit = host_->Modules().OpenModule((dir_ / "AUnit.pas").string());
    ASSERT_TRUE(unit);
    Intf<IOTAFormEditor> form = GetFormEditor(unit);
    // Showing the form makes it the current file. With only the project opened, as in the test
    // before, rbCurrent stays disabled.
    form->Show();
    driver_.Queue("Prefix Expert", [](TCustomForm& f) {
        EXPECT_TRUE(Enabled(f, "rbCurrent")) << "the current file is a form file";
        Get<TRadioButton>(f, "rbCurrent")->SetChecked(true);
        return Press(f, "btnPrefix");
    });
    // btnOK exists on the form, so this answer brings the message box and the same question again,
    // with "OK" still in the edit.
    driver_.Queue("Modify Component Name", Suggest("OK"));       // Button1 -> btnOK: taken
    driver_.Queue("Modify Component Name", [](TCustomForm& f) {  // shown again with the rejected name
        EXPECT_EQ(GetStrProp(Get<TControl>(f, "edtName"), "Text"), "OK");
        SetText(f, "edtName", "Cancel");
        return Press(f, "btnOk");
    });
    driver_.Queue("Modify Component Name", Suggest(" x"));  // Label1 -> "lbl x": refused by the host
    const fs::path renames = dir_ / "partial.txt";
    driver_.Files = {renames.string()};
    ASSERT_TRUE(host_->ClickMenu("Quorvel/Prefix Expert"));
    EXPECT_TRUE(driver_.Steps.empty());
    EXPECT_EQ(driver_.Count("Error: Alread have same name component, please input a new name"), 1u);
    EXPECT_EQ(driver_.Count("error: 'lbl x' is not a valid component name"), 1u);
    // The error ends the run at Label1, which keeps its name, but does not undo the finished
    // rename of Button1.
    EXPECT_EQ(Names(form), (std::vector<std::string>{"btnCancel", "Label1", "btnOK"}));
    EXPECT_EQ(ReadFile(renames), "[" + form->GetFileName() + "]\r\nButton1=btnCancel\r\n")
        << "the rename made before the error is offered";
}

// --- the configuration dialog --------------------------------------------------------
TEST_F(PrefixExpert, ConfigurationListsEveryClassSortedAndEnablesItsButtons) {
    StartWith({{"TButton", "btn"}, {"TGone", "gn"}});
    // The expected number of rows is summed over all packages of the host, so the test does not
    // depend on which components are installed.
    const size_t installed = [&] {
        size_t n = 0;
        for (int p = 0; p < host_->Packages().GetPackageCount(); ++p) n += size_t(host_->Packages().GetComponentCount(p));
        return n;
    }();
    OpenPrefixConfiguration(*host_, driver_, [&](TCustomForm& f) {
        TListView* list = Get<TListView>(f, "lvComp");
        EXPECT_EQ(size_t(list->ItemCount()), installed + 1) << "every installed class and the one that is not";
        // Strictly smaller neighbours prove two things at once: the order ignores case, and no
        // class is listed twice.
        for (int i = 1; i < list->ItemCount(); ++i)
            EXPECT_LT(CompareText(list->Item(i - 1)->Caption, list->Item(i)->Caption), 0) << i;
        EXPECT_EQ(RowPrefix(f, "TButton"), "btn");
        EXPECT_EQ(RowPrefix(f, "TGone"), "gn");
        EXPECT_EQ(RowPrefix(f, "TLabel"), "");
        EXPECT_TRUE(Get<TCheckBox>(f, "ckbPopSuggestDlg")->Checked());
        EXPECT_EQ(Caption(f, "ckbPopSuggestDlg"), "Popup Suggest Dialog");
        EXPECT_TRUE(Enabled(f, "btnSave"));
        SetText(f, "reePrefix", "lbl");
        EXPECT_FALSE(Enabled(f, "btnModify")) << "no row selected";
        // Selecting a row overwrites the edit with that row's prefix, here an empty one, so "lbl"
        // has to be typed again before btnModify is enabled.
        list->SetSelected(Row(list, "TLabel"));
        EXPECT_EQ(GetStrProp(Get<TControl>(f, "reePrefix"), "Text"), "") << "the row's prefix comes into the edit";
        EXPECT_FALSE(Enabled(f, "btnModify")) << "an empty edit";
        SetText(f, "reePrefix", "lbl");
        EXPECT_TRUE(Enabled(f, "btnModify"));
        Press(f, "btnModify");
        EXPECT_EQ(RowPrefix(f, "TLabel"), "lbl");
        // Switching AutoPrefix off greys its boxes; their checks stay.
        SetOrdProp(f.FindComponent("qvcgAutoPrefix"), "Checked", 0);
        EXPECT_FALSE(Enabled(f, "ckbPopSuggestDlg"));
        EXPECT_TRUE(Get<TCheckBox>(f, "ckbPopSuggestDlg")->Checked());
        // Only the expert's own dialog is cancelled; the outer one closes with OK. That alone must
        // not save the edits.
        return mrCancel;
    });
    EXPECT_TRUE(driver_.Steps.empty());
    EXPECT_EQ(Registry(kPrefixes, "TLabel"), "<none>") << "Cancel leaves everything";
    EXPECT_EQ(Registry(kSection, "AutoPrefix"), "1");
}

TEST_F(PrefixExpert, ConfirmedEditsAreShownAgainAndClearedPrefixesStayCleared) {
    StartWith({{"TButton", "btn"}, {"TLabel", "lbl"}});
    // Cleared to blanks and given a new one; the configuration dialog is
    // cancelled afterwards, so nothing is saved yet.
    OpenPrefixConfiguration(*host_, driver_, [](TCustomForm& f) {
        TListView* list = Get<TListView>(f, "lvComp");
        // Two blanks count as no prefix: the row shows "" at the next opening, and the value
        // disappears from the registry on saving.
        Row(list, "TButton")->SubItems.SetString(0, "  ");
        list->SetSelected(Row(list, "TEdit"));
        SetText(f, "reePrefix", "edt");
        Press(f, "btnModify");
        return Press(f, "btnOK");
    }, false);
    OpenPrefixConfiguration(*host_, driver_, [](TCustomForm& f) {
        EXPECT_EQ(RowPrefix(f, "TEdit"), "edt") << "the first OK's edits are shown";
        EXPECT_EQ(RowPrefix(f, "TButton"), "");
        return Press(f, "btnOK");
    });
    EXPECT_EQ(Registry(kPrefixes, "TEdit"), "edt");
    EXPECT_EQ(Registry(kPrefixes, "TButton"), "<none>") << "a cleared prefix does not come back";
    EXPECT_EQ(Registry(kPrefixes, "TLabel"), "lbl");
    // After a restart the add-in has only the registry to go by, which shows that the cleared
    // prefix is not merely hidden in memory.
    Restart();
    OpenPrefixConfiguration(*host_, driver_, [](TCustomForm& f) {
        EXPECT_EQ(RowPrefix(f, "TButton"), "");
        EXPECT_EQ(RowPrefix(f, "TEdit"), "edt");
        return mrCancel;
    });
}

TEST_F(PrefixExpert, PrefixFilesRoundTripAndABadOneChangesNothing) {
    StartWith({{"TButton", "btn"}});
    const fs::path saved = dir_ / "mine.pre";
    // The file mixes LF, CR LF and a lone CR as line ends and has a comment and an empty line, all
    // of which the loader must cope with.
    const fs::path loaded = Write("load.pre", "; mine\nTLabel=lbl\r\n\r\nTNotInstalled=ni\rTButton=b\n");
    const fs::path bad = Write("bad.pre", "TEdit=edt\r\nTMemo mmo\r\n");
    // The length is given because the text contains a zero byte, at which a plain literal would
    // end: 9 characters, 2 for the line end and 3 binary ones make 14.
    const fs::path binary = Write("binary.pre", std::string("TEdit=edt\r\n\0\1\2", 14));
    // The answers are used up in this order: one save, then three loads.
    driver_.Files = {saved.string(), loaded.string(), bad.string(), binary.string()};
    OpenPrefixConfiguration(*host_, driver_, [&](TCustomForm& f) {
        Press(f, "btnSave");
        const std::string text = ReadFile(saved);
        // The line breaks on both sides make sure that a whole line is matched. A class without a
        // prefix is written too, with nothing after the equals sign.
        EXPECT_NE(text.find("\r\nTButton=btn\r\n"), std::string::npos);
        EXPECT_NE(text.find("\r\nTLabel=\r\n"), std::string::npos);
        Press(f, "btnLoad");
        EXPECT_EQ(RowPrefix(f, "TLabel"), "lbl");
        EXPECT_EQ(RowPrefix(f, "TButton"), "b");
        EXPECT_EQ(RowPrefix(f, "TNotInstalled"), "ni") << "a class not installed gets a row";
        for (const fs::path& file : {bad, binary}) {
            try {
                Press(f, "btnLoad");
                ADD_FAILURE() << file << " was taken";
            } catch (const Exception& e) {
                EXPECT_EQ(std::string(e.what()).rfind(file.string() + ":2: ", 0), 0u) << e.what();
            }
        }
        // Both bad files have a valid TEdit=edt on their first line, so an empty row proves that a
        // file is read completely before anything is applied.
        EXPECT_EQ(RowPrefix(f, "TEdit"), "") << "a bad file changes nothing";
        return Press(f, "btnOK");
    });
    EXPECT_EQ(Registry(kPrefixes, "TNotInstalled"), "ni");
    EXPECT_EQ(Registry(kPrefixes, "TButton"), "b");
}

}  // namespace
}  // namespace qv
