/*
 * Ties the File menu's actions on the host's main window to the module services. The constructor
 * looks the actions up by component name and gives them execute handlers and, apart from opening,
 * update handlers that decide whether they are enabled. Commands on a single file start from
 * Current(), and both ways of closing pass through CloseAsking(). Opened() feeds the recent list,
 * and the Reopen submenu is rebuilt from that list at each change.
 */
#include "host/HostFileMenu.h"

#include <algorithm>

#include "host/Host.h"
#include "host/HostModuleServices.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"

namespace qv {

namespace {

const char* const kFileFilter =
    "Delphi files (*.pas;*.dpr;*.dpk;*.bpg;*.dfm)|*.pas;*.dpr;*.dpk;*.bpg;*.dfm|"
    "Delphi unit (*.pas)|*.pas|Delphi project (*.dpr)|*.dpr|Any file (*.*)|*.*";

std::string BaseName(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// One modified editor is enough, so a module of several files is asked about once, as a whole.
bool Modified(THostModule& module) {
    for (int i = 0; i < module.GetModuleFileCount(); ++i)
        if (Intf<IOTAEditor> editor = module.GetModuleFileEditor(i); editor && editor->GetModified()) return true;
    return false;
}

}  // namespace

THostFileMenu::THostFileMenu(THostIDE& host) : host_(host) {
    TForm* main = host_.AppBuilder();
    // A name that finds no action is passed over, so a main window without that command still
    // works.
    auto bind = [main](const char* name, TNotifyEvent execute, TNotifyEvent update) {
        if (auto* action = dynamic_cast<TBasicAction*>(main->FindComponent(name))) {
            action->OnExecute = std::move(execute);
            action->OnUpdate = std::move(update);
        }
    };
    bind("FileOpenCommand", Bind<&THostFileMenu::OpenExecute>(this), nullptr);
    bind("FileSaveCommand", Bind<&THostFileMenu::SaveExecute>(this), Bind<&THostFileMenu::CurrentModuleUpdate>(this));
    bind("FileSaveAsCommand", Bind<&THostFileMenu::SaveAsExecute>(this),
         Bind<&THostFileMenu::CurrentModuleUpdate>(this));
    bind("FileSaveAllCommand", Bind<&THostFileMenu::SaveAllExecute>(this), Bind<&THostFileMenu::AnyModuleUpdate>(this));
    bind("FileCloseCommand", Bind<&THostFileMenu::CloseExecute>(this), Bind<&THostFileMenu::CurrentModuleUpdate>(this));
    bind("FileCloseAllCommand", Bind<&THostFileMenu::CloseAllExecute>(this),
         Bind<&THostFileMenu::AnyModuleUpdate>(this));
    // Stays null when the main window has no such item; RebuildReopen() then does nothing.
    reopen_ = dynamic_cast<TMenuItem*>(main->FindComponent("FileReopenItem"));
    RebuildReopen();
}

THostFileMenu::~THostFileMenu() = default;

// Gives null before the module services exist as well as when no host module is current, so
// callers need one test. The pointer carries no reference of its own.
THostModule* THostFileMenu::Current() const {
    if (!host_.HasModuleServices()) return nullptr;
    return dynamic_cast<THostModule*>(host_.Modules().CurrentModule().get());
}

void THostFileMenu::CurrentModuleUpdate(TObject* sender) {
    if (auto* action = dynamic_cast<TCustomAction*>(sender)) action->SetEnabled(Current() != nullptr);
}

void THostFileMenu::AnyModuleUpdate(TObject* sender) {
    if (auto* action = dynamic_cast<TCustomAction*>(sender))
        action->SetEnabled(host_.HasModuleServices() && host_.Modules().GetModuleCount() > 0);
}

void THostFileMenu::OpenExecute(TObject*) {
    TOpenDialog dialog(host_.AppBuilder());
    dialog.SetName("OpenDialog");
    dialog.Title = "Open";
    dialog.Filter = kFileFilter;
    if (THostModule* current = Current()) dialog.FileName = current->GetFileName();
    if (!dialog.Execute()) return;
    host_.Modules().OpenModule(dialog.FileName);
}

void THostFileMenu::ReopenClick(TObject* sender) {
    auto* item = dynamic_cast<TMenuItem*>(sender);
    if (!item || item->Tag < 0 || size_t(item->Tag) >= recent_.size()) return;
    // Copied, because opening the file can lead to Opened(), which reorders recent_ and would pull
    // a reference away.
    const std::string fileName = recent_[size_t(item->Tag)];
    host_.Modules().OpenModule(fileName);
}

void THostFileMenu::SaveExecute(TObject*) {
    if (THostModule* module = Current()) module->Save(false, true);
}

void THostFileMenu::SaveAsExecute(TObject*) {
    THostModule* module = Current();
    if (!module) return;
    const std::string old = module->GetFileName();
    TSaveDialog dialog(host_.AppBuilder());
    dialog.SetName("SaveDialog");
    dialog.Title = "Save " + BaseName(old) + " As";
    dialog.Filter = kFileFilter;
    dialog.FileName = old;
    if (!dialog.Execute() || dialog.FileName.empty()) return;
    const std::string target = dialog.FileName;
    // Choosing the same name is a plain save; further on, the module could be found as the file
    // that is already open.
    if (target == old) {
        module->Save(false, true);
        return;
    }
    if (host_.Modules().FindHostModule(target))
        throw Exception("Cannot save as \"" + target + "\": that file is open in the IDE already");
    // Save() takes no path, so the module has to bear the new name before it is written.
    module->SetFileName(target);
    try {
        module->Save(false, true);
    } catch (...) {
        module->SetFileName(old);  // the module stays the file it was
        throw;
    }
}

void THostFileMenu::SaveAllExecute(TObject*) { host_.Modules().SaveAll(); }

bool THostFileMenu::CloseAsking(THostModule* module) {
    // Holds a reference, so that the module object survives its own Close() until this method
    // returns.
    Intf<IOTAModule> keep(module);
    if (Modified(*module)) {
        const int answer = host_.App().MessageBox("Save changes to " + module->GetFileName() + "?", "Confirm",
                                                  MB_YESNOCANCEL | MB_ICONQUESTION);
        // Yes saves and goes on to close, No closes without saving, and Cancel leaves before
        // Close(). An exception from Save() also leaves the module open.
        if (answer == IDYES) module->Save(false, false);
        else if (answer != IDNO) return false;
    }
    return module->Close();
}

void THostFileMenu::CloseExecute(TObject*) {
    if (THostModule* module = Current()) CloseAsking(module);
}

void THostFileMenu::CloseAllExecute(TObject*) {
    THostModuleServices& modules = host_.Modules();
    // Groups close their projects; what is left goes newest first.
    while (modules.GetModuleCount() > 0) {
        // The count is read anew in each round because closing a group can take several modules
        // with it. With a group, A and B open, the group goes first even though B is newest.
        THostModule* next = modules.Module(modules.GetModuleCount() - 1);
        for (int i = 0; i < modules.GetModuleCount(); ++i)
            if (modules.Module(i)->Kind() == THostModuleKind::ProjectGroup) next = modules.Module(i);
        // Stopping at the first refusal also keeps the loop from asking about the same module
        // forever.
        if (!CloseAsking(next)) return;
    }
}

void THostFileMenu::Opened(const std::string& fileName) {
    // Removing the name first keeps it unique: with a, b, c listed, opening b gives b, a, c. The
    // comparison is exact, so spellings that differ in case are separate entries.
    recent_.erase(std::remove(recent_.begin(), recent_.end(), fileName), recent_.end());
    recent_.insert(recent_.begin(), fileName);
    if (recent_.size() > kMaxRecentFiles) recent_.resize(kMaxRecentFiles);
    RebuildReopen();
}

void THostFileMenu::RebuildReopen() {
    if (!reopen_) return;
    while (reopen_->Count() > 0) delete reopen_->Items(reopen_->Count() - 1);
    for (size_t i = 0; i < recent_.size(); ++i) {
        auto* item = new TMenuItem(reopen_->Owner());
        item->SetCaption("&" + std::to_string(i) + " " + BaseName(recent_[i]));
        item->Hint = recent_[i];
        // Tag is the index into recent_ that ReopenClick() reads, so the list and the menu must
        // change together. The ten entries allowed get the hotkeys 0 to 9.
        item->Tag = long(i);
        item->OnClick = Bind<&THostFileMenu::ReopenClick>(this);
        reopen_->Add(item);
    }
    reopen_->SetEnabled(!recent_.empty());
}

}  // namespace qv
