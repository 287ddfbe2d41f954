// A wizard library of test experts, loaded by the host before the add-in.
// Its entry registers the experts described by QVTEST_EXPERTS with the
// add-in's registration lists; entries are separated by ';':
//   cmd:NAME:SECTION:ACTION[:ICON]  a command expert
//   dialog:NAME:SECTION:ACTION      a command expert whose command asks in a
//                                   dialog "Test Dialog" and a Yes/No message
//   controls:NAME:SECTION:ACTION    a command expert whose command shows a dialog
//                                   "Test Controls" with one control of each kind,
//                                   asks for a file to open and one to save, and
//                                   reports what the user chose
//   config:NAME:SECTION:ACTION      a command expert with its own settings dialog:
//                                   Configure shows the message "configure NAME",
//                                   followed by " (hourglass)" when the screen shows one
//   failconfig:NAME:SECTION:ACTION  the same, but Configure raises "Sorry, no settings for NAME"
//                                   (and the cursor note)
//   cursor:NAME:SECTION:ACTION      a command expert whose command shows "cursor N", N the
//                                   screen's cursor
//   failsave:NAME:SECTION:ACTION    a command expert whose SaveSettings raises
//                                   "Sorry, no registry for NAME"
//   noaction:NAME:SECTION           a command expert that has no action
//   enh:NAME:SECTION                an IDE enhancement; its configuration page holds
//                                   the check box ckbSECTION "NAME option", saved
//                                   as the value Option of its section
//   plain                           an object without IQVXWizard, as a command expert
//   plain-enh                       the same, as an IDE enhancement
//   wizard-enh:NAME                 IQVXWizard without the enhancement interface
// Registration errors are collected for QVTest_Errors.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "addin/controls/QVCheckGroupBox.h"
#include "addin/core/QVExpert.h"
#include "addin/core/QVUnits.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/rtl/Registry.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/rtl/SysUtils.h"

namespace qv {
namespace {

// Provides experts with known behaviour and a set of C functions through which tests drive and
// inspect the add-in. INITWIZARD0001 starts the add-in's units, splits QVTEST_EXPERTS and lets
// RegisterFromEntry put one object per entry into the expert or the enhancement list. The objects
// report what happened to them in message boxes, exceptions or saved settings. This counter goes
// up in their constructors and down in their destructors, so a test can see whether they were
// freed. Functions that may fail go through Capture, which hands the error back as text.
int gLive = 0;
// One message per line, for the entries that could not be registered; emptied whenever the
// library's entry runs.
std::string gErrors;

// Empty parts are kept: "cmd:A::B" gives "cmd", "A", "" and "B", so later fields keep their index.
// An empty string gives one empty part, so the result always has an element 0.
std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t at = s.find(sep, start);
        parts.push_back(s.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

// The base of the other command experts. It owns the count in gLive for them, so derived classes
// must not count themselves again.
class TTestCommandExpert : public TCustomQVExpert {
public:
    // The name is moved into name_ first, so the body has to use name_, as the parameter no longer
    // holds the text. With withAction false the expert is left without an action, and a derived
    // constructor must set one before it uses GetAction.
    TTestCommandExpert(std::string name, std::string section, const std::string& actionName, std::string icon,
                       bool withAction)
        : name_(std::move(name)), section_(std::move(section)), icon_(std::move(icon)) {
        ++gLive;
        if (withAction) {
            GetAction()->SetName(actionName);
            GetAction()->SetCaption(name_);
            GetAction()->SetHint(name_);
            // The command's work hangs on the action, not on Execute, which is empty. Derived
            // experts assign OnExecute again in their own constructors, and that replaces this
            // handler.
            GetAction()->OnExecute = Bind<&TTestCommandExpert::Run>(this);
        } else {
            SetAction(nullptr);
        }
    }
    ~TTestCommandExpert() override { --gLive; }
    std::string GetSectionName() override { return section_; }
    // Built from the section, not the name: the section "Foo" gives "Quorvel.Foo".
    std::string GetIDString() override { return "Quorvel." + section_; }
    std::string GetName() override { return name_; }
    std::string GetIconName() override { return icon_; }
    void Execute() override {}

private:
    void Run(TObject*) { Application()->MessageBox("ran " + name_, "Test", MB_OK); }
    std::string name_, section_, icon_;
};

// An expert that takes one of the host's actions (by component name) and
// puts a handler of its own on it.
class TTestHostActionExpert : public TTestCommandExpert {
public:
    // The base is built without an action of its own, because the host's action takes that place.
    TTestHostActionExpert(std::string name, std::string section, const std::string& hostAction)
        : TTestCommandExpert(std::move(name), std::move(section), "", "", false) {
        // The result is null both when no component has this name and when it is not an action.
        auto* action = dynamic_cast<TCustomAction*>(GetAppBuilder()->FindComponent(hostAction));
        // The base part is complete at this point, so its destructor runs during the throw and
        // gLive returns to its former value.
        if (!action) throw Exception("the host has no action " + hostAction);
        SetAction(action);
        // The empty Take goes on both events, so whatever handlers the host had there no longer
        // run.
        action->OnExecute = Bind<&TTestHostActionExpert::Take>(this);
        action->OnUpdate = Bind<&TTestHostActionExpert::Take>(this);
    }

private:
    void Take(TObject*) {}
};

// A button that closes its form with a modal result when clicked.
class TTestButton : public TControl {
public:
    // The form is both owner and parent: as owner it frees the button, which is why the callers
    // keep no pointer and why form_ stays valid.
    TTestButton(TCustomForm* form, const std::string& name, const std::string& caption, int result)
        : TControl(form), form_(form), result_(result) {
        SetName(name);
        SetCaption(caption);
        SetParent(form);
    }
    // A modal result other than zero is what ends the form's ShowModal.
    void Click() override { form_->ModalResult = result_; }

private:
    TCustomForm* form_;
    int result_;
};

class TTestDialogExpert : public TTestCommandExpert {
public:
    TTestDialogExpert(std::string name, std::string section, const std::string& actionName)
        : TTestCommandExpert(std::move(name), std::move(section), actionName, "", true) {
        // Takes the place of the base's handler; this needs the action that the base made because
        // it was passed true.
        GetAction()->OnExecute = Bind<&TTestDialogExpert::Ask>(this);
    }

private:
    void Ask(TObject*) {
        // The form has no owner, so the pointer frees it on every way out, and its buttons with
        // it.
        std::unique_ptr<TForm> form(new TForm(nullptr));
        form->SetName("TestDialog");
        form->SetCaption("Test Dialog");
        new TTestButton(form.get(), "btnOK", "&OK", mrOk);
        new TTestButton(form.get(), "btnCancel", "Cancel", mrCancel);
        // Any result but OK ends the command with no further message.
        if (form->ShowModal() != mrOk) return;
        int answer = Application()->MessageBox("Really?", "Confirm", MB_YESNO);
        // Anything but Yes counts as No, closing the box included.
        Application()->MessageBox(answer == IDYES ? "answered Yes" : "answered No", "Test", MB_OK);
    }
};

// Shows one dialog with many kinds of controls, then the file dialogs, and puts the final state
// into one line of text. A test can work the controls and check the result without access to the
// objects.
class TTestControlsExpert : public TTestCommandExpert {
public:
    TTestControlsExpert(std::string name, std::string section, const std::string& actionName)
        : TTestCommandExpert(std::move(name), std::move(section), actionName, "", true) {
        GetAction()->OnExecute = Bind<&TTestControlsExpert::Ask>(this);
    }

private:
    void Ask(TObject*) {
        std::unique_ptr<TForm> form(new TForm(nullptr));
        form->SetName("TestControls");
        form->SetCaption("Test Controls");
        // The owner is given at construction and is the form throughout; the parent passed here
        // decides where a control sits. The names are what a test finds the controls by.
        auto place = [&](TControl* c, TWinControl* parent, const std::string& name, const std::string& caption) {
            c->SetName(name);
            c->SetCaption(caption);
            c->SetParent(parent);
        };
        auto* edit = new TEdit(form.get());
        place(edit, form.get(), "edName", "");
        auto* check = new TCheckBox(form.get());
        place(check, form.get(), "ckbLoud", "&Loud");
        auto* group = new TGroupBox(form.get());
        place(group, form.get(), "gbWhere", "Where");
        auto* rbHere = new TRadioButton(form.get());
        place(rbHere, group, "rbHere", "Here");
        // One button of the pair starts chosen, so the report has a defined "where" even if the
        // test touches neither.
        rbHere->SetChecked(true);
        auto* rbThere = new TRadioButton(form.get());
        // The parent is the group, as for rbHere, which makes the two exclude each other.
        place(rbThere, group, "rbThere", "There");
        auto* pages = new TPageControl(form.get());
        place(pages, form.get(), "pcPages", "");
        auto* first = new TTabSheet(form.get());
        place(first, pages, "tsFirst", "First");
        // A parent alone does not make a sheet one of the pages; in the VCL it is the page control
        // property that adds it to the tabs.
        first->SetPageControl(pages);
        auto* second = new TTabSheet(form.get());
        place(second, pages, "tsSecond", "Second");
        second->SetPageControl(pages);
        auto* list = new TListView(form.get());
        // The list sits on the second page, so a test has to deal with a control that is not on
        // the first tab.
        place(list, second, "lvRows", "");
        // Gives the rows the ticks that are read back after the dialog closes.
        list->Checkboxes = true;
        list->AddColumn("Name");
        list->AddColumn("Value");
        list->AddItem("alpha")->SubItems.Add("1");
        list->AddItem("beta")->SubItems.Add("2");
        auto* autoBox = new TQVCheckGroupBox(form.get());
        place(autoBox, form.get(), "gbAuto", "");
        // This box is given its title through its own setter; the caption passed to place is
        // empty.
        autoBox->SetBoxCaption("Auto");
        auto* inner = new TEdit(form.get());
        place(inner, autoBox, "edInner", "");
        auto* hotKey = new THotKey(form.get());
        place(hotKey, form.get(), "hkKey", "");
        auto* locked = new TButton(form.get());
        place(locked, form.get(), "btnLocked", "Locked");
        // Stays disabled throughout, so a test can see how a control that cannot be used is
        // treated.
        locked->SetEnabled(false);
        auto* ok = new TButton(form.get());
        place(ok, form.get(), "btnOK", "OK");
        // A standard button with a modal result closes the form when clicked, so it needs no
        // handler, unlike TTestButton.
        ok->ModalResult = mrOk;
        if (form->ShowModal() != mrOk) return;
        // A blank follows each ticked caption and the report adds none before "key=". With both
        // rows ticked it reads "ticked=alpha beta key=", with none "ticked=key=".
        std::string ticked;
        for (int i = 0; i < list->ItemCount(); ++i)
            if (list->Item(i)->Checked()) ticked += list->Item(i)->Caption + " ";
        // The controls are read while the form still exists, though hidden; it is freed only when
        // Ask returns. With no row selected, "-" stands in for the caption.
        std::string report = "name=" + edit->Text() + " loud=" + (check->Checked() ? "yes" : "no") +
                             " where=" + (rbThere->Checked() ? "there" : "here") +
                             " page=" + pages->ActivePage()->Caption() +
                             " row=" + (list->Selected() ? list->Selected()->Caption : std::string("-")) +
                             " ticked=" + ticked + "key=" + ShortCutToText(hotKey->HotKey) +
                             " auto=" + (autoBox->Checked() ? "on" : "off");
        Application()->MessageBox(report, "Test", MB_OK);
        // The file dialogs come only after OK in the first one. Each is run on its own, so a
        // cancelled open still leads to the save dialog, and the report shows "(cancelled)" for
        // it.
        TOpenDialog open(nullptr);
        open.Title = "Open Something";
        std::string opened = open.Execute() ? open.FileName : "(cancelled)";
        TSaveDialog save(nullptr);
        save.Title = "Save Something";
        std::string saved = save.Execute() ? save.FileName : "(cancelled)";
        Application()->MessageBox("opened " + opened + " saved " + saved, "Test", MB_OK);
    }
};

// Adds a settings dialog to the command expert through a second interface, which callers can reach
// only by way of QueryInterface below.
class TTestConfigExpert : public TTestCommandExpert, public virtual IQVXConfigIntf {
public:
    // The base is initialised before the members, so it gets a copy of the name and only label_
    // may take the original by move. The label is kept again because the base's name_ is private.
    TTestConfigExpert(std::string name, std::string section, const std::string& actionName, bool fails)
        : TTestCommandExpert(name, std::move(section), actionName, "", true), label_(std::move(name)), fails_(fails) {}
    // The added interface is tried first and the rest is left to the base; without this override a
    // query for IQVXConfigIntf would not be answered by this class.
    void* QueryInterface(const TGUID& iid) override {
        if (void* p = QueryOneOf<IQVXConfigIntf>(this, iid)) return p;
        return TTestCommandExpert::QueryInterface(iid);
    }
    void Configure() override {
        // The cursor is read before the message box opens or the exception is thrown, so the text
        // tells what it was when Configure was called.
        const std::string cursor = Screen()->Cursor == crHourGlass ? " (hourglass)" : "";
        if (fails_) throw Exception("Sorry, no settings for " + label_ + cursor);
        Application()->MessageBox("configure " + label_ + cursor, "Test", MB_OK);
    }

private:
    std::string label_;
    bool fails_;
};

class TTestCursorExpert : public TTestCommandExpert {
public:
    TTestCursorExpert(std::string name, std::string section, const std::string& actionName)
        : TTestCommandExpert(std::move(name), std::move(section), actionName, "", true) {
        GetAction()->OnExecute = Bind<&TTestCursorExpert::Show>(this);
    }

private:
    // Shows the cursor as its number, so a test can compare any cursor and not only the hourglass.
    void Show(TObject*) { Application()->MessageBox("cursor " + std::to_string(Screen()->Cursor), "Test", MB_OK); }
};

class TTestFailingSaveExpert : public TTestCommandExpert {
public:
    // As in TTestConfigExpert, the name is copied to the base first and moved into label_ after
    // that.
    TTestFailingSaveExpert(std::string name, std::string section, const std::string& actionName)
        : TTestCommandExpert(name, std::move(section), actionName, "", true), label_(std::move(name)) {}
    // Throws before anything is saved; the base version is not called.
    void SaveSettings() override { throw Exception("Sorry, no registry for " + label_); }

private:
    std::string label_;
};

// An enhancement with one Boolean option that goes from the registry to the page and back:
// LoadSettings fills option_, GetConfigForm shows it, and SaveSettings takes it from the check
// box. It does not descend from TTestCommandExpert, so it keeps the count in gLive itself.
class TTestEnhExpert : public TCustomQVEnhExpert {
public:
    TTestEnhExpert(std::string name, std::string section) : name_(std::move(name)), section_(std::move(section)) {
        ++gLive;
    }
    ~TTestEnhExpert() override { --gLive; }
    std::string GetSectionName() override { return section_; }
    std::string GetIDString() override { return "Quorvel." + section_; }
    std::string GetName() override { return name_; }
    void Execute() override {}
    // The caller's owner owns the form and the form owns the check box, so nothing is freed here.
    // For the section "Foo" the box is called "ckbFoo".
    TCustomForm* GetConfigForm(TComponent* owner) override {
        auto* form = new TForm(owner);
        auto* check = new TCheckBox(form);
        check->SetName("ckb" + section_);
        check->SetCaption(name_ + " option");
        check->SetParent(form);
        check->SetChecked(option_);
        // Kept so that SaveSettings can read the tick after this method has returned the form.
        optionBox_.reset(check);
        return form;
    }
    std::string GetConfigCaption() override { return name_; }
    void LoadSettings() override {
        TCustomQVEnhExpert::LoadSettings();
        // With no value stored yet the option is off.
        option_ = TRegIniFile(GetSettingsKey()).ReadBool(section_, "Option", false);
    }
    void SaveSettings() override {
        TCustomQVEnhExpert::SaveSettings();
        if (!optionBox_) return;  // no page was shown
        // option_ is updated along with the registry, so a page made later starts from the saved
        // state without another load.
        option_ = optionBox_->Checked();
        TRegIniFile(GetSettingsKey()).WriteBool(section_, "Option", option_);
    }

private:
    std::string name_, section_;
    bool option_ = false;
    TComponentPtr<TCheckBox> optionBox_;
};

// Only IQVXWizard: refused as an IDE enhancement.
class TTestWizardOnly : public TCustomQVBaseExpert {
public:
    // The one name serves as section, ID and name alike.
    explicit TTestWizardOnly(std::string name) : name_(std::move(name)) { ++gLive; }
    ~TTestWizardOnly() override { --gLive; }
    std::string GetSectionName() override { return name_; }
    std::string GetIDString() override { return name_; }
    std::string GetName() override { return name_; }
    void Execute() override {}

private:
    std::string name_;
};

// Has nothing beyond the reference-counted base, so a query for the wizard interface finds none.
// It is counted all the same, which shows whether a refused object is freed.
class TTestPlain : public TInterfacedObject {
public:
    TTestPlain() { ++gLive; }
    ~TTestPlain() override { --gLive; }
};

// Turns one entry into an object and registers it; an unknown kind or a refused registration
// leaves as an exception for the caller to collect. Besides the kinds listed at the top it takes
// hostaction:NAME:SECTION:COMPONENT, where COMPONENT is the name of an action in the host.
void RegisterFromEntry(const std::string& entry) {
    std::vector<std::string> f = Split(entry, ':');
    const std::string& kind = f[0];
    // A field that was left out reads as empty, so "cmd:A:B" gives an expert with an empty action
    // name and no icon instead of an access past the end.
    auto field = [&](size_t i) { return i < f.size() ? f[i] : std::string(); };
    if (kind == "cmd")
        RegisterExpert(Intf<IInterface>(new TTestCommandExpert(field(1), field(2), field(3), field(4), true)));
    else if (kind == "dialog")
        RegisterExpert(Intf<IInterface>(new TTestDialogExpert(field(1), field(2), field(3))));
    else if (kind == "controls")
        RegisterExpert(Intf<IInterface>(new TTestControlsExpert(field(1), field(2), field(3))));
    else if (kind == "config")
        RegisterExpert(Intf<IInterface>(new TTestConfigExpert(field(1), field(2), field(3), false)));
    else if (kind == "failconfig")
        RegisterExpert(Intf<IInterface>(new TTestConfigExpert(field(1), field(2), field(3), true)));
    else if (kind == "cursor")
        RegisterExpert(Intf<IInterface>(new TTestCursorExpert(field(1), field(2), field(3))));
    else if (kind == "failsave")
        RegisterExpert(Intf<IInterface>(new TTestFailingSaveExpert(field(1), field(2), field(3))));
    else if (kind == "hostaction")
        RegisterExpert(Intf<IInterface>(new TTestHostActionExpert(field(1), field(2), field(3))));
    else if (kind == "noaction")
        RegisterExpert(Intf<IInterface>(new TTestCommandExpert(field(1), field(2), "", "", false)));
    else if (kind == "enh")
        RegisterIDEEnhancement(Intf<IInterface>(new TTestEnhExpert(field(1), field(2))));
    else if (kind == "plain")
        RegisterExpert(Intf<IInterface>(new TTestPlain));
    else if (kind == "plain-enh")
        RegisterIDEEnhancement(Intf<IInterface>(new TTestPlain));
    else if (kind == "wizard-enh")
        RegisterIDEEnhancement(Intf<IInterface>(new TTestWizardOnly(field(1))));
    else
        throw Exception("unknown test expert kind '" + kind + "'");
}

}  // namespace
}  // namespace qv

// Counts the library's own test objects, not the experts registered by the add-in.
extern "C" int QVTest_LiveExperts() { return qv::gLive; }
// The pointer stays valid until the library's entry runs again and changes the text.
extern "C" const char* QVTest_Errors() { return qv::gErrors.c_str(); }

// Returns true even when entries fail; a test learns of those only through QVTest_Errors.
extern "C" bool INITWIZARD0001(qv::IBorlandIDEServices*, qv::TWizardRegisterProc, qv::TWizardTerminateProc*) {
    using namespace qv;
    gErrors.clear();
    // The add-in's units start before experts built on it register.
    StartUnits();
    const char* entries = std::getenv("QVTEST_EXPERTS");
    // Without the variable the library still loads and simply adds no experts.
    if (!entries || !*entries) return true;
    for (const std::string& entry : Split(entries, ';')) {
        // Allows for a trailing ';' or two in a row.
        if (entry.empty()) continue;
        // The try is inside the loop, so one bad entry does not keep the ones after it from being
        // registered.
        try {
            RegisterFromEntry(entry);
        } catch (const std::exception& e) {
            gErrors += e.what();
            gErrors += "\n";
        }
    }
    return true;
}

// --- calls into the add-in for the tests -----------------------------------
#include "addin/core/QVExperts.h"

namespace {
// Separate from gErrors, so a call made by a test does not disturb the registration errors.
std::string gLastError;

// Runs f and returns the message of its exception, or an empty string when it succeeds. The text
// lives in gLastError, so the pointer serves only until the next Capture; a caller that needs two
// results must copy the first.
template <class F>
const char* Capture(F f) {
    gLastError.clear();
    try {
        f();
    } catch (const std::exception& e) {
        gLastError = e.what();
    }
    return gLastError.c_str();
}
}  // namespace

extern "C" bool QVTest_FindExpert(const char* name) { return bool(qv::FindExpert(name)); }
extern "C" bool QVTest_HasExpert(int index) { return bool(qv::GetExpert(index)); }
extern "C" bool QVTest_HasEnhancement(int index) { return bool(qv::GetIDEEnhancement(index)); }
extern "C" const char* QVTest_UpdateShortCut(const char* actionName, int shortCut) {
    return Capture([&] { qv::GlobalExperts->ActionManager()->UpdateShortCut(actionName, qv::TShortCut(shortCut)); });
}
extern "C" const char* QVTest_RemoveExpertAction(const char* name) {
    return Capture([&] {
        // The manager is given the action interface of the expert found under this name, not the
        // expert itself.
        qv::GlobalExperts->ActionManager()->RemoveExpertAction(qv::Supports<qv::IQVXActionIntf>(qv::FindExpert(name)));
    });
}
extern "C" int QVTest_ExpertCount() { return qv::ExpertCount(); }
extern "C" int QVTest_EnhancementCount() { return qv::IDEEnhancementCount(); }
// Needs at least one registered expert, since it reads the entry at count minus 1. The static
// string keeps the text alive after the return, until the next call replaces it.
extern "C" const char* QVTest_LastExpertName() {
    static std::string name;
    name = qv::Supports<qv::IQVXWizard>(qv::GetExpert(qv::ExpertCount() - 1))->GetName();
    return name.c_str();
}
// Reports only whether the index is accepted: the expert itself is dropped, and an empty string
// means no error.
extern "C" const char* QVTest_ExpertAt(int index) {
    return Capture([&] { qv::GlobalExperts->Experts(index); });
}
// The list's text is copied into a static string, because a pointer into a temporary would be dead
// on return.
extern "C" const char* QVTest_ShortCutList() {
    static std::string text;
    text = qv::GlobalExperts->ActionManager()->ShortCutList().Text();
    return text.c_str();
}
// For a failsave expert this returns its "Sorry, no registry for NAME" text. The name has to be
// that of a registered wizard.
extern "C" const char* QVTest_SaveSettings(const char* name) {
    return Capture([&] { qv::Supports<qv::IQVXWizard>(qv::FindExpert(name))->SaveSettings(); });
}
extern "C" bool QVTest_GlobalExpertsSet() { return qv::GlobalExperts != nullptr; }
// A second action manager made while the IDE's main window cannot be found:
// its constructor fails; the error, and nothing of it stays in the menu.
extern "C" const char* QVTest_ManagerWithoutMainWindow() {
    // Fetched before the renaming, as the window cannot be looked up while it has the other name,
    // and the pointer is needed to name it back.
    qv::TCustomForm* appBuilder = qv::GetAppBuilder();
    appBuilder->SetName("AppBuilderAway");
    // Capture holds the constructor's exception back, so the next line always gets to restore the
    // name. Should the constructor succeed, the delete frees the second manager.
    const char* error = Capture([] { delete new qv::TQVActionManager(); });
    appBuilder->SetName("AppBuilder");
    return error;
}
// The configuration dialog read while the wizard object is not there: its
// filling refuses to run.
#include "addin/core/QVConfig.h"

extern "C" const char* QVTest_ConfigWithoutExperts() {
    // Kept aside so that the same object can be put back; clearing the global pointer does not
    // free it.
    qv::TQVExperts* experts = qv::GlobalExperts;
    qv::GlobalExperts = nullptr;
    // The form has no owner, so it is deleted here if it does get made. Its error ends in Capture,
    // which lets the pointer be restored before the function returns.
    const char* error = Capture([] { delete qv::TFormConfig::Create(nullptr); });
    qv::GlobalExperts = experts;
    return error;
}
