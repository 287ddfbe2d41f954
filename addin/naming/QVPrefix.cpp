/*
 * Gives components names that start with their class's prefix, along two paths that share one
 * class-to-prefix table. On the automatic path an IDE notifier hooks a form notifier onto opened
 * forms; that one collects reported renames, and the next Modified call renames what lacks its
 * prefix. On the batch path the expert's action walks one form or the whole project, asks for each
 * new name and offers the changes as a file. The expert's own list is loaded from and saved to the
 * registry, and the shared table is refreshed from it. The tables and the expert pointer live
 * between initialization and finalization.
 */
#include "addin/naming/QVPrefix.h"

#include <cstdint>

#include "addin/controls/REEdit.h"
#include "addin/controls/QVCheckGroupBox.h"
#include "addin/core/QVOTALib.h"
#include "addin/core/QVStrLib.h"
#include "addin/naming/QVFrmInput.h"
#include "addin/naming/QVFrmPrefix.h"
#include "addin/naming/QVFrmSuggest.h"
#include "addin/naming/QVPrefixCfg.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/Registry.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/SysUtils.h"
#include "platform/streaming/TypInfo.h"
#include "platform/vcl/Dialogs.h"

namespace qv {

QV_CLASS_IMPL(TQVPrefixExpert, TCustomQVExpert)
QV_CLASS_IMPL(TRenameObj, TPersistent)
QV_CLASS_IMPL(TPreFFormNotifier, TNotifierObject)
QV_CLASS_IMPL(TPreFIdeNotifier, TNotifierObject)

namespace {

constexpr const char* kUnit = "QVPrefix";
constexpr const char* kSection = "PrefixExpert";
// The backslash makes this a subkey below PrefixExpert, so the class names stored as values there
// cannot collide with the switches in kSection.
constexpr const char* kPrefixSection = "PrefixExpert\\Prefixes";

// The unit owns the three tables: initialization creates them, finalization deletes them and sets
// the pointers back to null.
TStringList* gPrefixTable = nullptr;
TStringList* gFormTable = nullptr;
TStringList* gModuleTable = nullptr;
// A plain pointer that holds no reference; the reference handed to RegisterExpert is what stands
// for ownership.
TQVPrefixExpert* gExpert = nullptr;
// -1 means that no IDE notifier is registered, and finalization then skips its removal.
int gIdeNotifierIndex = -1;

// The tables must be sorted because the lookups use Find, which searches by order.
TStringList* NewIndexTable() {
    auto* table = new TStringList;
    table->SetSorted(true);
    return table;
}

// The notifier index itself is stored in the entry's object slot, as a number and not as an
// address: index 3 becomes pointer value 3. Index 0 becomes a null pointer, so whether an entry
// exists must be decided with Find, never by testing the object for null.
void* IndexObject(int index) { return reinterpret_cast<void*>(intptr_t(index)); }
int ObjectIndex(void* object) { return int(reinterpret_cast<intptr_t>(object)); }

// Asks again, with the rejected answer as proposal, while a component of the
// form already bears the answer; "" once the user cancels.
std::string AskForFreeName(TNewNameDialog& dialog, const Intf<IOTAFormEditor>& formEditor, const std::string& prefix,
                           const std::string& oldName, std::string answer, const char* takenMessage) {
    // The file name is only shown in the dialog; it stays the same for all retries and is read
    // once.
    const std::string fileName = formEditor->GetFileName();
    // The empty answer is tested first, so a cancelled dialog ends the loop without a lookup. The
    // loop has no retry limit: it ends with a free name or with "".
    while (!answer.empty() && formEditor->FindComponent(answer)) {
        Application()->MessageBox(takenMessage, "Error", MB_OK);
        answer = dialog.Ask(prefix, fileName, oldName, answer);
    }
    return answer;
}

}  // namespace

// --- the shared table and the naming rules ------------------------------------------
TStringList& PrefixTable() {
    Assert(gPrefixTable != nullptr, kUnit, __LINE__, "The prefix table is not created");
    return *gPrefixTable;
}

// Both index tables may be asked for only between initialization and finalization; outside that
// span the assertion fires.
TStringList& FormNotifierTable() {
    Assert(gFormTable != nullptr, kUnit, __LINE__);
    return *gFormTable;
}

TStringList& ModuleNotifierTable() {
    Assert(gModuleTable != nullptr, kUnit, __LINE__);
    return *gModuleTable;
}

// Unlike PrefixTable(), this tolerates a missing table and answers "", which callers treat as a
// class without a prefix.
std::string PrefixOfClass(std::string_view className) { return gPrefixTable ? gPrefixTable->Values(className) : ""; }

void SetPrefixOfClass(TStrings& list, const std::string& className, const std::string& prefix) {
    const int at = list.IndexOfName(className);
    // The class name is taken from the existing line, so its spelling there survives when the
    // caller writes it in another letter case.
    if (at >= 0) list.SetString(at, list.Names(at) + "=" + prefix);
    else list.Add(FormatSD("%s=%s", {className, prefix}));
}

// This compares text only, not word boundaries: with prefix "ed" the name "Edit1" counts as
// prefixed and is left alone. Both callers turn away an empty prefix before they ask.
bool NameHasPrefix(std::string_view prefix, std::string_view name) { return StartsWithText(prefix, name); }

// Prefix "btn" and name "Button12" join to "btnButton12" and come back as "btnButton". The result
// may already be in use on the form, so the caller passes it through UniqueName.
std::string AutoNameBase(std::string_view prefix, std::string_view name) {
    return StripTrailingDigits(std::string(prefix) + std::string(name));
}

// Changes the registry alone. A caller that defines a prefix at run time must also update the
// shared table and the expert's list, as RenameRecorded does.
void StorePrefix(const std::string& className, const std::string& prefix) {
    TRegIniFile ini(GetSettingsKey());
    ini.WriteString(kPrefixSection, className, prefix);
}

void StorePopPrefixDefine(bool value) {
    TRegIniFile ini(GetSettingsKey());
    ini.WriteBool(kSection, "PopPrefixDefine", value);
}

// Builds a dialog for this single question and destroys it afterwards; a run of questions should
// keep one TNewNameDialog instead.
std::string AskForNewName(const std::string& prefix, const std::string& fileName, const std::string& oldName,
                          const std::string& proposal) {
    return TNewNameDialog().Ask(prefix, fileName, oldName, proposal);
}

// Constructor and destructor are defined here because the header only forward-declares
// TFormSuggest, and the unique_ptr needs the complete type to delete the form.
TNewNameDialog::TNewNameDialog() = default;
TNewNameDialog::~TNewNameDialog() = default;

std::string TNewNameDialog::Ask(const std::string& prefix, const std::string& fileName, const std::string& oldName,
                                const std::string& proposal) {
    // The form is created at the first question, so a run that finds nothing to rename never loads
    // it.
    if (!form_) form_.reset(TFormSuggest::Create(Application()));
    // All four values are set again before each showing, since the reused form still holds those
    // of the previous question.
    form_->NewName = proposal;
    form_->SetOldName(oldName);
    form_->SetPrefix(prefix);
    form_->SetFileName(fileName);
    if (form_->ShowModal() != mrOk) return "";
    // Callers read "" as Cancel, so an empty name after OK would have the same effect.
    return form_->NewName;
}

// --- TQVPrefixExpert ---------------------------------------------------------------------
TQVPrefixExpert::TQVPrefixExpert()
    : prefixList_(std::make_unique<TStringList>()), renameList_(std::make_unique<TStringList>()) {
    // The action comes from the base class; here it gets its texts and is tied to the batch
    // command and its enabling rule.
    TCustomAction* action = GetAction();
    action->SetCaption("Prefix Expert");
    action->SetName("PrefixAction");
    action->SetHint("Prefix Expert");
    action->OnExecute = Bind<&TQVPrefixExpert::PrefixActionExecute>(this);
    action->OnUpdate = Bind<&TQVPrefixExpert::PrefixActionUpdate>(this);
}

TQVPrefixExpert::~TQVPrefixExpert() = default;

void* TQVPrefixExpert::QueryInterface(const TGUID& iid) {
    if (void* p = QueryOneOf<IQVXConfigIntf>(this, iid)) return p;
    return TCustomQVExpert::QueryInterface(iid);
}

// Switches that are not stored yet count as on. Prefixes are rebuilt as "Class=Prefix" lines, so a
// value btn named TButton becomes "TButton=btn", and the shared table then receives a copy of the
// finished list.
void TQVPrefixExpert::LoadSettings() {
    TCustomQVExpert::LoadSettings();
    TRegIniFile ini(GetSettingsKey());
    AutoPrefix = ini.ReadBool(kSection, "AutoPrefix", true);
    AutoPopSuggestDlg = ini.ReadBool(kSection, "AutoPopSuggestDlg", true);
    PopPrefixDefine = ini.ReadBool(kSection, "PopPrefixDefine", true);
    TStringList names;
    ini.ReadSection(kPrefixSection, names);
    prefixList_->Clear();
    for (int i = 0; i < names.Count(); ++i)
        prefixList_->Add(names.Strings(i) + "=" + ini.ReadString(kPrefixSection, names.Strings(i), "Error"));
    PrefixTable().Assign(*prefixList_);
}

void TQVPrefixExpert::SaveSettings() {
    // One write of the registry file for the whole save.
    TRegistryUpdate update;
    TCustomQVExpert::SaveSettings();
    // From here on the notifiers and the batch command see the list as the user confirmed it;
    // Configure itself leaves the shared table alone.
    PrefixTable().Assign(*prefixList_);
    TRegIniFile ini(GetSettingsKey());
    ini.WriteBool(kSection, "AutoPrefix", AutoPrefix);
    ini.WriteBool(kSection, "AutoPopSuggestDlg", AutoPopSuggestDlg);
    ini.WriteBool(kSection, "PopPrefixDefine", PopPrefixDefine);
    for (int i = 0; i < prefixList_->Count(); ++i)
        ini.WriteString(kPrefixSection, prefixList_->Names(i), prefixList_->ValueFromIndex(i));
    // A class without a line has no prefix any more: its stored value goes,
    // or it would come back at the next start.
    TStringList stored;
    // The stored names are read into a separate list first, so deleting values does not disturb
    // the loop over them.
    ini.ReadSection(kPrefixSection, stored);
    for (int i = 0; i < stored.Count(); ++i)
        if (prefixList_->IndexOfName(stored.Strings(i)) < 0) ini.DeleteKey(kPrefixSection, stored.Strings(i));
}

// Copies the settings into the dialog and takes them back on OK. It changes only the expert's
// fields and own list; the registry and the shared table follow in SaveSettings.
void TQVPrefixExpert::Configure() {
    std::unique_ptr<TFormConfigPrefix> form(TFormConfigPrefix::Create(Application()));
    form->qvcgAutoPrefix->SetChecked(AutoPrefix);
    form->ckbPopSuggestDlg->SetChecked(AutoPopSuggestDlg);
    form->chkShowPrefixdef->SetChecked(PopPrefixDefine);
    // The own list holds every prefix (those defined while renaming too), so
    // the dialog shows what its OK would keep.
    form->SetWorkingList(*prefixList_);
    const int result = form->ShowModal();
    // The dialog edits its rows, not its working list, so the rows must be collected before
    // WorkingList() is read below.
    form->CollectRows();
    if (result != mrOk) return;
    AutoPopSuggestDlg = form->ckbPopSuggestDlg->Checked();
    AutoPrefix = form->qvcgAutoPrefix->Checked();
    PopPrefixDefine = form->chkShowPrefixdef->Checked();
    prefixList_->Assign(form->WorkingList());
}

// The command needs an active expert and an open project, even when the user then picks only the
// current form.
void TQVPrefixExpert::PrefixActionUpdate(TObject*) {
    GetAction()->SetEnabled(GetActive() && GetCurrentProject() != nullptr);
}

void TQVPrefixExpert::PrefixActionExecute(TObject*) {
    std::unique_ptr<TFormPrefix> range(TFormPrefix::Create(nullptr));
    if (range->ShowModal() != mrOk) return;
    // Cleared only after OK, so cancelling the range dialog leaves the list of the previous run
    // intact.
    renameList_->Clear();
    // The renames made before an error are offered all the same; the error
    // that stopped the run is the one reported.
    TScopeGuard save([&] { SaveRenameList(); });
    // Declared after the guard and therefore destroyed before it runs: the name dialog is gone
    // when the save dialog appears. It is shared by all forms of the run.
    TNewNameDialog dialog;
    if (range->CurrentFormChosen()) {
        if (Intf<IOTAFormEditor> formEditor = CurrentFormEditor()) RenameFormComponents(formEditor, dialog);
    } else {
        RenameProjectComponents(dialog);
    }
}

// Walks the project's modules, opens each one that has a file name and passes its form editors on.
// Modules without a file name, or that yield no module when opened, are skipped.
void TQVPrefixExpert::RenameProjectComponents(TNewNameDialog& dialog) {
    Intf<IOTAProject> project = GetCurrentProject();
    Assert(project != nullptr, kUnit, __LINE__);
    for (int i = 0; i < project->GetModuleCount(); ++i) {
        Intf<IOTAModuleInfo> info = project->GetModule(i);
        Assert(info != nullptr, kUnit, __LINE__);
        if (Trim(info->GetFileName()).empty()) continue;
        Intf<IOTAModule> module = info->OpenModule();
        if (!module) continue;
        for (int j = 0; j < module->GetModuleFileCount(); ++j)
            if (auto formEditor = Supports<IOTAFormEditor>(module->GetModuleFileEditor(j)))
                RenameFormComponents(formEditor, dialog);
    }
}

// Asks about each component whose class has a prefix that its name lacks. The proposal keeps the
// whole old name, digits included: "Button1" with prefix "btn" is offered as "btnButton1", while
// the automatic path strips the digits and asks the designer for a unique name.
void TQVPrefixExpert::RenameFormComponents(const Intf<IOTAFormEditor>& formEditor, TNewNameDialog& dialog) {
    Intf<IOTAComponent> root = formEditor->GetRootComponent();
    if (!root) return;
    const std::string fileName = formEditor->GetFileName();
    for (int i = 0; i < root->GetComponentCount(); ++i) {
        Intf<IOTAComponent> component = root->GetComponent(i);
        if (!component) continue;
        const std::string prefix = PrefixOfClass(component->GetComponentType());
        // The batch run does not ask for missing prefixes; components of such classes are passed
        // over silently.
        if (prefix.empty()) continue;
        auto native = Supports<INTAComponent>(component);
        if (!native || !native->GetComponent()) return;
        const std::string name = native->GetComponent()->Name();
        if (NameHasPrefix(prefix, name)) continue;
        std::string answer = dialog.Ask(prefix, fileName, name, prefix + name);
        answer = AskForFreeName(dialog, formEditor, prefix, name, answer,
                                "Alread have same name component, please input a new name");
        // Cancel skips this one component and the walk goes on with the next.
        if (answer.empty()) continue;
        component->SetPropByName("Name", answer);
        // The three entries belong together and must stay in this order, because SaveRenameList
        // steps through the list in threes. They follow the rename, so one that throws leaves no
        // entry.
        renameList_->Add(fileName);
        renameList_->Add(name);
        renameList_->Add(answer);
    }
}

// Turns each triple into one ini value: form file as section, old name as key, new name as value.
// Main.dfm, Button1, btnButton1 becomes Button1=btnButton1 under [Main.dfm].
void TQVPrefixExpert::SaveRenameList() {
    if (renameList_->Count() == 0) return;
    TSaveDialog dialog(nullptr);
    dialog.DefaultExt = "txt";
    dialog.Filter = "Text files (*.txt)|*.TXT";
    dialog.Title = "Save Changed Components name to Text File";
    if (!dialog.Execute()) return;
    // Written once, complete, when every section is in place.
    TMemIniFile ini(dialog.FileName);
    // The chosen file may already exist; its old sections are erased so that the result holds this
    // run's renames alone.
    TStringList sections;
    ini.ReadSections(sections);
    for (int i = 0; i < sections.Count(); ++i) ini.EraseSection(sections.Strings(i));
    for (int k = 0; k + 2 < renameList_->Count(); k += 3)
        ini.WriteString(renameList_->Strings(k), renameList_->Strings(k + 1), renameList_->Strings(k + 2));
    ini.UpdateFile();
}

TQVPrefixExpert* PrefixExpert() { return gExpert; }

QV_PUBLISHED(TRenameObj) {
    p.Field("OldName", &TRenameObj::OldName);
    p.Field("NewName", &TRenameObj::NewName);
}

// --- TPreFFormNotifier ----------------------------------------------------------------------
void* TPreFFormNotifier::QueryInterface(const TGUID& iid) {
    // One object serves as both module and form notifier, so it must answer for both interfaces;
    // other requests go to the base class.
    if (void* p = QueryOneOf<IOTAModuleNotifier, IOTAFormNotifier>(this, iid)) return p;
    return TNotifierObject::QueryInterface(iid);
}

// Only takes notes; the renaming waits for Modified. Calls caused by the run's own renames land
// here too, and the guard in Modified discards those records at the end.
void TPreFFormNotifier::ComponentRenamed(TOTAHandle, const std::string& oldName, const std::string& newName) {
    if (newName.empty()) return;  // the component is being deleted
    pending_ = true;
    lastOldName_ = oldName;
    lastNewName_ = newName;
    records_.push_back(std::make_unique<TRenameObj>(oldName, newName));
}

// Moves the entries in both index tables to the new file name, keeping the stored notifier index,
// so that closing the file can still find and withdraw the notifiers. Deleting and adding again
// puts the entry at its sorted place.
void TPreFFormNotifier::ModuleRenamed(const std::string& newName) {
    for (TStringList* table : {gFormTable, gModuleTable}) {
        if (!table) continue;
        int at;
        if (!table->Find(fileName_, at)) continue;
        void* index = table->Objects(at);
        table->Delete(at);
        table->AddObject(newName, index);
    }
    // RenameRecorded finds the module by this name, so it has to follow the rename.
    fileName_ = newName;
}

void TPreFFormNotifier::Modified() {
    // The run's own renames come back here while it is in progress.
    if (running_) return;
    TQVPrefixExpert* expert = gExpert;
    // A run needs a recorded rename that changed the name, an active expert and its AutoPrefix
    // switch. Many modification notices have nothing to do with names and end here.
    if (lastOldName_ == lastNewName_ || !expert || !expert->AutoPrefix || !expert->GetActive() || !pending_) return;
    // The notifier must outlive the run even if the host lets it go meanwhile.
    Intf<IOTANotifier> self(this);
    running_ = true;
    // Declared after self, so it runs first at scope exit, while this object is still held. It
    // also runs when RenameRecorded returns early or throws, which keeps running_ from staying set
    // and blocking later runs.
    TScopeGuard done([&] {
        records_.clear();
        pending_ = false;
        running_ = false;
    });
    RenameRecorded();
}

// Handles the recorded renames in order: finds the component by its new name, gets its class's
// prefix, asking for one if allowed, then picks a free name and sets it.
void TPreFFormNotifier::RenameRecorded() {
    TQVPrefixExpert* expert = gExpert;
    Intf<IOTAModule> module = FindModuleByFileName(fileName_);
    Intf<IOTAFormEditor> formEditor = GetModuleFormEditor(module);
    if (!module || !formEditor) return;
    // Works on a copy because setting a name can call ComponentRenamed, which appends to records_
    // and could invalidate an iterator over it.
    std::vector<std::pair<std::string, std::string>> renames;
    for (const auto& r : records_) renames.emplace_back(r->OldName, r->NewName);
    for (const auto& [oldName, newName] : renames) {
        Intf<IOTAComponent> component = formEditor->FindComponent(newName);
        if (!component) return;
        const std::string className = component->GetComponentType();
        std::string prefix = PrefixOfClass(className);
        if (prefix.empty() && expert->PopPrefixDefine) {
            std::unique_ptr<TFormInput> input(TFormInput::Create(Application()));
            input->SetPrompt(PrefixPrompt(className));
            const bool confirmed = input->ShowModal() == mrOk;
            const std::string defined = confirmed ? input->Prefix() : "";
            // The user's wish not to be asked again counts even when the prefix dialog is
            // cancelled, and it is stored at once.
            expert->PopPrefixDefine = !input->NoPrompt();
            StorePopPrefixDefine(expert->PopPrefixDefine);
            if (!defined.empty()) {
                StorePrefix(className, defined);
                SetPrefixOfClass(PrefixTable(), className, defined);
                // Kept in the expert's own list too, or the next confirmed
                // configuration would drop it from the table.
                SetPrefixOfClass(expert->PrefixList(), className, defined);
                prefix = defined;
            }
        }
        if (prefix.empty()) continue;
        // Already prefixed: nothing to do for this one, the others still count.
        if (NameHasPrefix(prefix, newName)) continue;
        Intf<IDesigner> designer;
        if (auto native = Supports<INTAFormEditor>(formEditor)) designer = native->GetFormDesigner();
        if (!designer) return;
        // "Button1" with prefix "btn" gives the base "btnButton", which the designer turns into a
        // name not yet used. Without the suggestion dialog this name is set directly.
        std::string chosen = designer->UniqueName(AutoNameBase(prefix, newName));
        if (expert->AutoPopSuggestDlg) {
            TNewNameDialog dialog;
            chosen = dialog.Ask(prefix, formEditor->GetFileName(), newName, chosen);
            chosen = AskForFreeName(dialog, formEditor, prefix, newName, chosen,
                                    "Already have a same name component , please input a new name");
            // Cancel ends the whole run here, unlike in the batch command; the remaining records
            // are dropped by the guard in Modified.
            if (chosen.empty()) return;
        }
        lastNewName_ = chosen;
        component->SetPropByName("Name", chosen);
    }
}

// --- TPreFIdeNotifier ---------------------------------------------------------------------------
void* TPreFIdeNotifier::QueryInterface(const TGUID& iid) {
    if (void* p = QueryOneOf<IOTAIDENotifier>(this, iid)) return p;
    return TNotifierObject::QueryInterface(iid);
}

void TPreFIdeNotifier::FileNotification(TOTAFileNotification code, const std::string& fileName, bool&) {
    // Only opening and closing matter here; other codes are ignored, and the cancel flag is left
    // as it came, so this notifier does not veto a file operation.
    if (code == ofnFileOpened) FileOpened(fileName);
    else if (code == ofnFileClosing) FileClosing(fileName);
}

void TPreFIdeNotifier::FileOpened(const std::string& fileName) {
    if (Trim(fileName).empty()) return;
    Intf<IOTAModule> module = FindModuleByFileName(fileName);
    if (!module) return;
    for (int i = 0; i < module->GetModuleFileCount(); ++i) {
        auto formEditor = Supports<IOTAFormEditor>(module->GetModuleFileEditor(i));
        if (!formEditor) continue;
        // The same object is registered twice, with the form editor and with its module, and each
        // registration returns its own index for later removal.
        Intf<TPreFFormNotifier> notifier(new TPreFFormNotifier(fileName));
        const int formIndex = formEditor->AddNotifier(Intf<IOTANotifier>(notifier));
        Intf<IOTAModule> owner = formEditor->GetModule();
        // Without an owning module the index is -1, which the test below treats like a failed
        // registration.
        const int moduleIndex = owner ? owner->AddNotifier(Intf<IOTAModuleNotifier>(notifier)) : -1;
        // Both registrations or neither: the tables get an entry only when both indexes are valid,
        // otherwise the one that succeeded is withdrawn.
        if (formIndex >= 0 && moduleIndex >= 0) {
            FormNotifierTable().AddObject(fileName, IndexObject(formIndex));
            ModuleNotifierTable().AddObject(fileName, IndexObject(moduleIndex));
        } else {
            if (formIndex >= 0) formEditor->RemoveNotifier(formIndex);
            if (moduleIndex >= 0) owner->RemoveNotifier(moduleIndex);
        }
    }
}

// Withdraws the form notifiers of one watched file from its module.
static void DetachFormNotifiers(const Intf<IOTAModule>& module, const std::string& fileName) {
    // With a null module the loop does not run and the table entries stay, which finalization has
    // to allow for.
    for (int i = 0; module && i < module->GetModuleFileCount(); ++i) {
        auto formEditor = Supports<IOTAFormEditor>(module->GetModuleFileEditor(i));
        if (!formEditor) continue;
        int at;
        if (FormNotifierTable().Find(fileName, at)) {
            // The stored index is needed for the removal, so the table entry is deleted only
            // afterwards.
            formEditor->RemoveNotifier(ObjectIndex(FormNotifierTable().Objects(at)));
            FormNotifierTable().Delete(at);
        }
        if (ModuleNotifierTable().Find(fileName, at)) {
            if (Intf<IOTAModule> owner = formEditor->GetModule())
                owner->RemoveNotifier(ObjectIndex(ModuleNotifierTable().Objects(at)));
            ModuleNotifierTable().Delete(at);
        }
    }
}

void TPreFIdeNotifier::FileClosing(const std::string& fileName) {
    int at;
    // Files that were not watched have no entry and are turned away before the module lookup.
    if (Trim(fileName).empty() || !FormNotifierTable().Find(fileName, at)) return;
    DetachFormNotifiers(FindModuleByFileName(fileName), fileName);
}

// --- unit start and end -----------------------------------------------------------------------------
void QVPrefix_Initialization() {
    // The tables come before the notifier, because a file notification may use them as soon as it
    // is registered.
    gPrefixTable = new TStringList;
    gFormTable = NewIndexTable();
    gModuleTable = NewIndexTable();
    gIdeNotifierIndex = TQVOTAServices::AddNotifier(Intf<IOTAIDENotifier>(new TPreFIdeNotifier));
    auto* expert = new TQVPrefixExpert;
    // Holds a reference while the expert is being registered, so a passing reference cannot
    // destroy it when released.
    Intf<IInterface> ref(expert);
    gExpert = expert;
    RegisterExpert(ref);
}

void QVPrefix_Finalization() {
    // Forms still open keep no notifier of ours once the library is gone.
    if (gFormTable) {
        while (gFormTable->Count() > 0) {
            const std::string fileName = gFormTable->Strings(0);
            DetachFormNotifiers(FindModuleByFileName(fileName), fileName);
            int at;
            // If the module was no longer found, the entry is still there and is deleted here;
            // without this the loop would never end.
            if (gFormTable->Find(fileName, at)) gFormTable->Delete(at);
        }
    }
    if (gIdeNotifierIndex >= 0) TQVOTAServices::RemoveNotifier(gIdeNotifierIndex);
    gIdeNotifierIndex = -1;
    // Cleared before the tables go: Modified and PrefixExpert() then find no expert.
    gExpert = nullptr;
    delete gModuleTable;
    gModuleTable = nullptr;
    delete gFormTable;
    gFormTable = nullptr;
    delete gPrefixTable;
    gPrefixTable = nullptr;
}

}  // namespace qv
