/*
 * Keeps the state of an open module: its file name, its editors and its notifiers, with projects
 * adding entries read from a parsed description and groups adding a project list. Renaming,
 * closing and owner lookup go through the module services, which hold the open modules; saving is
 * done here by passing the call to the editors. The services pointer is the shared link, and
 * Detach clears it, so the module methods that use it test it for null first. Editors are asked
 * for IHostFileEditor before any file work, and those without it are passed over.
 */
#include "host/HostModules.h"

#include <algorithm>

#include "host/Host.h"
#include "host/HostFormEditor.h"
#include "host/HostModuleServices.h"
#include "host/HostServices.h"
#include "platform/rtl/SysUtils.h"

namespace qv {

namespace {
// Units with a form file open it in the host's designer unless another
// factory is set.
TFormEditorFactory gFormEditorFactory = &MakeHostFormEditor;
}  // namespace

void SetFormEditorFactory(TFormEditorFactory factory) { gFormEditorFactory = factory; }
TFormEditorFactory FormEditorFactory() { return gFormEditorFactory; }

// --- THostModule -----------------------------------------------------------------
THostModule::THostModule(THostModuleServices* services, THostModuleKind kind, std::string fileName)
    : services_(services), kind_(kind), fileName_(std::move(fileName)) {}

// Does not run Detach, so notifiers hear Destroyed only if Detach was called before the last
// reference went.
THostModule::~THostModule() = default;

void* THostModule::QueryInterface(const TGUID& iid) {
    if (void* p = QueryOneOf<IOTAModule, IOTANotifier>(this, iid)) return p;
    return TInterfacedObject::QueryInterface(iid);
}

int THostModule::AddNotifier(const Intf<IOTAModuleNotifier>& notifier) { return notifiers_.Add(notifier); }

void THostModule::RemoveNotifier(int index) { notifiers_.Remove(index); }

// Builds a separate list, so a callback that adds or removes notifiers cannot disturb the loops in
// SetFileName, Save and Detach. Empty slots are left out.
std::vector<Intf<IOTAModuleNotifier>> THostModule::Notifiers() const {
    std::vector<Intf<IOTAModuleNotifier>> live;
    for (auto& n : notifiers_)
        if (n) live.push_back(n);
    return live;
}

void THostModule::SetFileName(const std::string& fileName) {
    if (fileName == fileName_) return;
    const std::string oldName = fileName_;
    fileName_ = fileName;
    // The services index modules by file name and fileName_ already holds the new one, so the old
    // name has to be passed along for its entry to be found.
    if (services_) services_->ModuleRenamed(this, oldName);
    // The unit's files follow the new name: Unit1.pas/.dfm -> Unit2.pas/.dfm.
    for (auto& editor : editors_) {
        auto file = Supports<IHostFileEditor>(editor);
        if (!file) continue;
        // The extension comes from the editor's own file and the stem from the module's new name;
        // an editor file without a dot gets the bare stem.
        std::string name = editor->GetFileName();
        size_t dot = name.rfind('.');
        std::string ext = dot == std::string::npos ? "" : name.substr(dot);
        size_t newDot = fileName.rfind('.');
        file->RenameFile((newDot == std::string::npos ? fileName : fileName.substr(0, newDot)) + ext);
    }
    // Told last, when the services and the editors already go by the new name.
    for (auto& n : Notifiers()) n->ModuleRenamed(fileName);
}

Intf<IOTAEditor> THostModule::GetModuleFileEditor(int index) {
    if (index < 0 || index >= int(editors_.size())) return nullptr;
    return editors_[size_t(index)];
}

// SetCurrentEditor does not check its index; the range check in GetModuleFileEditor turns a bad
// one, or a module without editors, into nil.
Intf<IOTAEditor> THostModule::GetCurrentEditor() { return GetModuleFileEditor(currentEditor_); }

THostSourceEditor* THostModule::SourceEditor() const {
    for (auto& editor : editors_)
        if (auto* source = dynamic_cast<THostSourceEditor*>(editor.get())) return source;
    return nullptr;
}

// Owners are not stored but searched for among the open modules on each call, so the count changes
// as projects open and close. A project lists its own file as an entry and thus counts as its own
// owner.
int THostModule::GetOwnerCount() {
    if (!services_) return 0;
    int n = 0;
    for (int i = 0; i < services_->GetModuleCount(); ++i)
        if (auto* project = dynamic_cast<THostProject*>(services_->Module(i)); project && project->HoldsFile(fileName_))
            ++n;
    return n;
}

// Walks in the same order as GetOwnerCount. With index 1, the first match compares 0 and is passed
// over, the second compares 1 and is returned; a negative or too large index gives nil.
Intf<IOTAProject> THostModule::GetOwner(int index) {
    if (!services_) return nullptr;
    int n = 0;
    for (int i = 0; i < services_->GetModuleCount(); ++i)
        if (auto* project = dynamic_cast<THostProject*>(services_->Module(i)); project && project->HoldsFile(fileName_))
            if (n++ == index) return Intf<IOTAProject>(project);
    return nullptr;
}

bool THostModule::Save(bool, bool forceSave) {
    // One list serves both rounds, so whoever hears BeforeSave also hears AfterSave, even if it
    // unregisters in between.
    auto notifiers = Notifiers();
    for (auto& n : notifiers) n->BeforeSave();
    for (auto& editor : editors_)
        if (auto file = Supports<IHostFileEditor>(editor)) file->SaveFile(forceSave);
    for (auto& n : notifiers) n->AfterSave();
    return true;
}

bool THostModule::Close() { return services_ && services_->CloseModule(this); }

void THostModule::Show() {
    if (THostSourceEditor* source = SourceEditor()) source->Show();
    else if (services_) services_->SetCurrent(this);
}

// Notifiers are told while the editors and services are still in place. Afterwards GetOwnerCount
// gives 0, Close gives false and Show does nothing.
void THostModule::Detach() {
    for (auto& n : Notifiers()) n->Destroyed();
    notifiers_.clear();
    for (auto& editor : editors_)
        if (auto file = Supports<IHostFileEditor>(editor)) file->DetachFromModule();
    editors_.clear();
    services_ = nullptr;
}

// --- THostModuleInfo ------------------------------------------------------------------
THostModuleInfo::THostModuleInfo(THostModuleServices* services, TOTAModuleType type, std::string name,
                                 std::string fileName, std::string formName, std::string designClass)
    : services_(services),
      type_(type),
      name_(std::move(name)),
      fileName_(std::move(fileName)),
      formName_(std::move(formName)),
      designClass_(std::move(designClass)) {}

void* THostModuleInfo::QueryInterface(const TGUID& iid) {
    if (void* p = QueryOneOf<IOTAModuleInfo>(this, iid)) return p;
    return TInterfacedObject::QueryInterface(iid);
}

Intf<IOTAModule> THostModuleInfo::OpenModule() {
    // Required packages are entered without a file name, so opening such an entry gives nil.
    if (!services_ || Trim(fileName_).empty()) return nullptr;
    return services_->OpenModule(fileName_);
}

// --- THostProject -------------------------------------------------------------------------
THostProject::THostProject(THostModuleServices* services, const ProjectDescription& description)
    : THostModule(services, THostModuleKind::Project, description.FileName), description_(description) {
    // Entry 0 is the project file itself; units and required packages follow.
    entries_.emplace_back(new THostModuleInfo(services, omtProjUnit, description.Name, description.FileName, "", ""));
    const bool package = description.Kind == ProjectKind::Package;
    for (const ProjectUnitEntry& unit : description.Units) {
        // A program's units without an in clause come from the library path.
        if (!package && !unit.HasInClause) continue;
        // A unit with form name "Form1" and no form class becomes omtForm with design class
        // "TForm"; without a form name it is omtUnit and its design class stays empty.
        TOTAModuleType type = unit.FormName.empty() ? omtUnit
                              : unit.FormClass == "TDataModule" ? omtDataModule
                                                                : omtForm;
        std::string designClass = unit.FormName.empty() ? "" : unit.FormClass.empty() ? "TForm" : unit.FormClass;
        entries_.emplace_back(new THostModuleInfo(services, type, unit.UnitName, unit.FileName, unit.FormName, designClass));
    }
    for (const std::string& required : description.Requires)
        entries_.emplace_back(new THostModuleInfo(services, omtPackageImport, required + ".dcp", "", "", ""));
}

void* THostProject::QueryInterface(const TGUID& iid) {
    if (void* p = QueryOneOf<IOTAProject>(this, iid)) return p;
    return THostModule::QueryInterface(iid);
}

Intf<IOTAModuleInfo> THostProject::GetModule(int index) {
    if (index < 0 || index >= int(entries_.size())) return nullptr;
    return entries_[size_t(index)];
}

std::string THostProject::GetProjectKind() {
    switch (description_.Kind) {
        case ProjectKind::Library: return "library";
        case ProjectKind::Package: return "package";
        default: return "program";
    }
}

// Compares names as stored, ignoring letter case; paths are not expanded, so a relative name does
// not match a full one.
bool THostProject::HoldsFile(const std::string& fileName) const {
    for (auto& entry : entries_)
        if (SameText(entry->GetFileName(), fileName)) return true;
    return false;
}

// --- THostProjectGroup ------------------------------------------------------------------------
THostProjectGroup::THostProjectGroup(THostModuleServices* services, std::string fileName)
    : THostModule(services, THostModuleKind::ProjectGroup, std::move(fileName)) {}

void* THostProjectGroup::QueryInterface(const TGUID& iid) {
    if (void* p = QueryOneOf<IOTAProjectGroup>(this, iid)) return p;
    return THostModule::QueryInterface(iid);
}

Intf<IOTAProject> THostProjectGroup::GetProject(int index) {
    if (index < 0 || index >= int(projects_.size())) return nullptr;
    return projects_[size_t(index)];
}

void THostProjectGroup::SetActiveProject(const Intf<IOTAProject>& project) {
    // Only a project already in the group can become active; nil or a stranger leaves the choice
    // as it is.
    if (std::find(projects_.begin(), projects_.end(), project) == projects_.end()) return;
    if (active_ == project) return;
    // Set before the notification, so a listener asking for the active project gets the new one.
    active_ = project;
    if (Services()) Services()->Host().Services().NotifyFile(ofnActiveProjectChanged, project->GetFileName());
}

void THostProjectGroup::AddProject(const Intf<IOTAProject>& project) {
    projects_.push_back(project);
    // The first project added becomes active without a notification.
    if (!active_) active_ = project;
}

void THostProjectGroup::ClearProjects() {
    projects_.clear();
    // The active project is a second reference; kept, it would hold the project alive and stop the
    // next AddProject from choosing a new one.
    active_.reset();
}

}  // namespace qv
