// The IDE's File menu on the host's modules: Open..., Reopen, Save,
// Save As..., Save All, Close and Close All.  Saving keeps the backups of
// SaveWithBackup and raises its errors (the application shows them); closing
// a modified file asks whether to save it first.
#pragma once

#include <string>
#include <vector>

#include "platform/rtl/System.h"

namespace qv {

class THostIDE;
class THostModule;
class TMenuItem;

class THostFileMenu {
public:
    // Binds the handlers of the File menu's actions of host's main window.
    explicit THostFileMenu(THostIDE& host);
    ~THostFileMenu();
    THostFileMenu(const THostFileMenu&) = delete;
    THostFileMenu& operator=(const THostFileMenu&) = delete;

    // The files opened in this session, the latest first, as Reopen lists them.
    const std::vector<std::string>& RecentFiles() const { return recent_; }
    static constexpr size_t kMaxRecentFiles = 10;
    // Called by the module services for every file the host opens.
    void Opened(const std::string& fileName);

private:
    void OpenExecute(TObject* sender);
    void SaveExecute(TObject* sender);
    void SaveAsExecute(TObject* sender);
    void SaveAllExecute(TObject* sender);
    void CloseExecute(TObject* sender);
    void CloseAllExecute(TObject* sender);
    void ReopenClick(TObject* sender);
    void CurrentModuleUpdate(TObject* sender);  // enabled while a file is current
    void AnyModuleUpdate(TObject* sender);      // enabled while any file is open
    void RebuildReopen();
    THostModule* Current() const;
    // Closes module, asking first when it holds unsaved changes; false when
    // the user cancelled or a notifier kept it open.
    bool CloseAsking(THostModule* module);

    THostIDE& host_;
    std::vector<std::string> recent_;
    TMenuItem* reopen_ = nullptr;
};

}  // namespace qv
