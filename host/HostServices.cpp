/*
 * Answers wizards' requests for IDE services and keeps the registered wizards, notifiers and
 * option values. Interfaces the services object implements are served directly, while module,
 * editor, package and debugger queries go on to objects the host owns. Wizards and notifiers are
 * known by slot index: removal empties a slot and shifts nothing, so the counting and telling
 * loops step over empty slots.
 */
#include "host/HostServices.h"

#include "host/Host.h"
#include "host/HostDebugger.h"
#include "host/HostModuleServices.h"
#include "host/HostPackages.h"

namespace qv {

void* THostEnvironmentOptions::QueryInterface(const TGUID& iid) {
    if (void* p = QueryOneOf<IOTAEnvironmentOptions>(this, iid)) return p;
    return TInterfacedObject::QueryInterface(iid);
}

std::string THostEnvironmentOptions::GetOptionValue(const std::string& name) {
    // Looking up with find keeps a read from adding an entry; an option that was not set reads the
    // same as one set to an empty string.
    auto it = values_.find(name);
    return it == values_.end() ? "" : it->second;
}

void THostEnvironmentOptions::SetOptionValue(const std::string& name, const std::string& value) {
    values_[name] = value;
}

THostServices::THostServices(THostIDE& host) : host_(host), options_(new THostEnvironmentOptions) {}

void* THostServices::QueryInterface(const TGUID& iid) {
    if (void* p = QueryOneOf<IBorlandIDEServices, IOTAServices, IOTAWizardServices, INTAServices, IOTAMessageServices>(this, iid))
        return p;
    // The other services are objects of their own, reached through this one.
    if (!host_.HasModuleServices()) return TInterfacedObject::QueryInterface(iid);
    // These host objects are reached only past the test above; until the host has module services,
    // their ids get the base class's answer.
    if (iid == IOTAModuleServices::IID || iid == IOTAEditorServices::IID) return host_.Modules().QueryInterface(iid);
    if (iid == IOTAPackageServices::IID) return host_.Packages().QueryInterface(iid);
    if (iid == IOTADebuggerServices::IID) return host_.Debugger().QueryInterface(iid);
    return TInterfacedObject::QueryInterface(iid);
}

std::string THostServices::GetBaseRegistryKey() { return THostIDE::BaseRegistryKey; }

int THostServices::AddNotifier(const Intf<IOTAIDENotifier>& notifier) { return notifiers_.Add(notifier); }

void THostServices::RemoveNotifier(int index) { notifiers_.Remove(index); }

int THostServices::AddWizard(const Intf<IOTAWizard>& wizard) {
    if (!wizard) return -1;
    wizards_.push_back(wizard);
    // Slots are not reused: after adding two wizards and removing index 0, the next one gets index
    // 2.
    return int(wizards_.size()) - 1;
}

void THostServices::RemoveWizard(int index) {
    if (index < 0 || index >= int(wizards_.size()) || !wizards_[size_t(index)]) return;
    // Take the reference out first: releasing it may run the wizard's
    // destructor, which may call back into the services.
    Intf<IOTAWizard> gone = std::move(wizards_[size_t(index)]);
    wizards_[size_t(index)].reset();
    // The local reference keeps the wizard alive during this call, and the slot is already empty,
    // so a nested removal of the same index returns at once.
    gone->Destroyed();
}

TMainMenu* THostServices::GetMainMenu() { return host_.MainMenu(); }
TCustomActionList* THostServices::GetActionList() { return host_.ActionList(); }
TCustomImageList* THostServices::GetImageList() { return host_.ImageList(); }

TToolBar* THostServices::GetToolBar(const std::string& name) {
    if (!host_.AppBuilder()) return nullptr;
    // A component of that name that is not a tool bar gives null as well.
    return dynamic_cast<TToolBar*>(host_.AppBuilder()->FindComponent(name));
}

int THostServices::WizardCount() const {
    int n = 0;
    for (auto& w : wizards_) n += w ? 1 : 0;
    return n;
}

// The index counts registered wizards, not slots: with slots {nil, A, B}, 0 gives A and 1 gives B.
// It is therefore not the index that AddWizard returned.
Intf<IOTAWizard> THostServices::Wizard(int index) const {
    int n = 0;
    for (auto& w : wizards_)
        if (w && n++ == index) return w;
    return nullptr;
}

int THostServices::NotifierCount() const {
    int n = 0;
    for (auto& w : notifiers_) n += w ? 1 : 0;
    return n;
}

bool THostServices::NotifyFile(TOTAFileNotification code, const std::string& fileName) {
    // One flag is handed to each notifier in turn; a cancel does not stop the remaining ones from
    // being told.
    bool cancel = false;
    auto snapshot = notifiers_;  // a notifier may remove itself
    for (auto& n : snapshot)
        if (n) n->FileNotification(code, fileName, cancel);
    return cancel;
}

void THostServices::ReleaseWizards() {
    // The size is read again on each pass, so a wizard added while another is being destroyed is
    // released too.
    for (size_t i = 0; i < wizards_.size(); ++i) RemoveWizard(int(i));
}

void THostServices::AbandonNotifiers() {
    // Kept for the life of the process and never released: their code may be
    // gone.  The list hangs off a static, so it is reachable, not leaked.
    static auto* abandoned = new std::vector<Intf<IOTAIDENotifier>>;
    for (auto& n : notifiers_)
        if (n) abandoned->push_back(std::move(n));
    notifiers_.clear();
}

}  // namespace qv
