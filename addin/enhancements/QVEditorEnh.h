// The code editor enhancements: a Select All item, a "Goto BreakPoints"
// submenu and a find declaration/implementation item in the editor's
// context menu, closing a page by double-clicking its file tab, and
// bookmarks that survive closing a file and come back from the project
// desktop.  Everything is installed into the host's edit windows and taken
// out again when the add-in unloads.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "addin/core/QVExpert.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Menus.h"

namespace qv {

class TQVEditorEnhExpert;
class TFormEditorCfg;
class TRxWindowHook;
class TTabControl;

// Context-menu items of the add-in, found again by their Tag.
inline constexpr long SelectAllMenuTag = 333;
inline constexpr long BreakpointMenuTag = 444;
inline constexpr long FindImplMenuTag = 555;

// Hears of the removal of the add-in's menu items and window hooks.
class TFreeNotifyComp : public TComponent {
    QV_CLASS(TFreeNotifyComp)
public:
    explicit TFreeNotifyComp(TQVEditorEnhExpert* expert) : expert_(expert) {}

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    TQVEditorEnhExpert* expert_;
};

// One bookmark of a file.
class TBookmarkObj : public TPersistent {
    QV_CLASS(TBookmarkObj)
public:
    std::string FileName;
    int BookID = 0;
    int CharIndex = 0;
    int Line = 0;
    // "FileName", BookID, CharIndex, Line: the file name in double quotes
    // (its own quotes doubled), then the numbers in decimal.
    std::string GetText() const;
    // Parses such a text; EConvertError for a number that does not
    // convert, EListError for fewer than four items.
    void SetText(const std::string& text);
    // True when the values can be a bookmark of the editor: number 0 to
    // 19, character index 0 to 32767, line from 1.
    bool IsValid() const;
};

// Keeps the file-notifier registrations in step when the module is saved
// under another name.
class TModuleNotfier : public TNotifierObject, public virtual IOTAModuleNotifier {
    QV_CLASS(TModuleNotfier)
public:
    explicit TModuleNotfier(std::string fileName) : fileName_(std::move(fileName)) {}
    void* QueryInterface(const TGUID& iid) override;
    bool CheckOverwrite() override { return true; }
    void ModuleRenamed(const std::string& newName) override;

private:
    std::string fileName_;
};

// One registration with the IDE that hands every file notification on to
// the notifiers in its list, in order.
class TIDENotify : public TNotifierObject, public virtual IOTAIDENotifier {
    QV_CLASS(TIDENotify)
public:
    void* QueryInterface(const TGUID& iid) override;
    void FileNotification(TOTAFileNotification code, const std::string& fileName, bool& cancel) override;
    void BeforeCompile(IOTAProject*, bool&) override {}
    void AfterCompile(bool) override {}
    std::vector<Intf<IOTAIDENotifier>> Notifiers;
};

class TQVEditorEnhExpert : public TCustomQVEnhExpert,
                           public virtual IOTAEditorNotifier,
                           public virtual IOTAIDENotifier {
    QV_CLASS(TQVEditorEnhExpert)
public:
    TQVEditorEnhExpert();
    ~TQVEditorEnhExpert() override;
    void* QueryInterface(const TGUID& iid) override;

    // IQVXWizard
    std::string GetSectionName() override { return "EditorEnh"; }
    std::string GetIDString() override { return "Quorvel.EditorEnhExpert"; }
    std::string GetName() override { return "EditorEnh Expert"; }
    void LoadSettings() override;
    void SaveSettings() override;
    void Execute() override {}

    // IQVXIDEEnhConfigIntf
    TCustomForm* GetConfigForm(TComponent* owner) override;
    std::string GetConfigCaption() override { return "Editor"; }

    // IOTAIDENotifier
    void FileNotification(TOTAFileNotification code, const std::string& fileName, bool& cancel) override;
    void BeforeCompile(IOTAProject*, bool&) override {}
    void AfterCompile(bool) override {}

    // IOTAEditorNotifier
    void ViewNotification(const Intf<IOTAEditView>& view, TOperation operation) override;
    void ViewActivated(const Intf<IOTAEditView>&) override {}

    // Handlers installed on host objects.
    void OnNewView(TObject* sender);
    void OnMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    void OnMenuPopup(TPopupMenu* menu, bool beforePopup);
    void InstallEditorEnhancements(TObject* sender);
    void GotoSourceBreakpoint(TObject* sender);
    void FindDeclarationOrImplementation(TObject* sender);

    // The switches.
    bool BreakpointMenu = false, SelectAllMenu = false, FindImplMenu = false, DblClickClose = false,
         PersistBookmark = false;
    TTimer* InstallTimer() const { return installTimer_; }
    TTimer* OptionsTimer() const { return optionsTimer_; }

    // Takes everything the expert put into host objects out again and puts
    // the host's handlers back (the library is about to go).
    void Uninstall();

    // Called by the free-notification component.
    void ComponentFreed(TComponent* component);

private:
    friend class TFormEditorCfg;
    bool AnyMenuOrTabSwitch() const { return BreakpointMenu || SelectAllMenu || FindImplMenu || DblClickClose; }
    TMenuItem* AddLocalMenuItem(TPopupMenu* menu, long tag, const std::string& actionName);
    void AddBreakpointItems(TPopupMenu* menu);
    void AddFindItem(TPopupMenu* menu);
    void AddMenuItems(long tag);
    void HookTabControls();
    void UnhookTabControls();
    void HookNewEditWindow();
    void RebuildWindowHooks();
    void FreeWindowHooks();
    void FreeItems(long tag);
    void HookBeforeMessage(TObject* sender, TMessage& message, bool& handled);
    void HookAfterMessage(TObject* sender, TMessage& message, bool& handled);
    void PopupListWndProc(TMessage& message);
    void OptionsCommandExecute(TObject* sender);
    void OptionsTimerTick(TObject* sender);

    // Persistent bookmarks.
    void CollectBookmarks(const Intf<IOTAModule>& module);
    void RefreshFileBookmarks(const std::string& fileName);
    void RestoreBookmarks(const std::string& fileName);
    void RegisterFileNotifiers(const std::string& fileName);
    void UnregisterFileNotifiers(const std::string& fileName);
    void LoadDesktopBookmarks(const std::string& desktopFile);
    void SaveDesktopBookmarks(const std::string& desktopFile);
    void SwitchPersistBookmarkOff();

    TFreeNotifyComp* freeNotify_ = nullptr;
    TTimer* installTimer_ = nullptr;
    TTimer* optionsTimer_ = nullptr;
    std::vector<TRxWindowHook*> hooks_;  // nil where a hook was freed
    bool installComplete_ = false;
    bool unloading_ = false;

    TPopupMenu* popupMenu_ = nullptr;
    bool popupInProgress_ = false;
    TRxWindowHook* popupHookOwner_ = nullptr;
    TWndMethod savedPopupListProc_;

    struct TKeptTabHandler {
        TTabControl* TabControl;
        TMouseEvent Handler;
    };
    std::vector<TKeptTabHandler> tabHandlers_;
    int64_t lastTabClickTime_ = 0;
    int lastTabIndex_ = -1;

    TComponentPtr<TMenuItem> newViewItem_;
    TNotifyEvent savedNewViewHandler_;
    TComponentPtr<TBasicAction> newViewAction_;
    TNotifyEvent savedNewViewActionHandler_;
    TComponentPtr<TBasicAction> optionsAction_;
    TNotifyEvent savedOptionsHandler_;

    std::vector<TMenuItem*> items_;  // every menu item the expert made and that still exists
    TComponentPtr<TFormEditorCfg> configPage_;
};

// Unit start and end (the lists of the persistent bookmarks, the expert,
// its notifier registration).
void QVEditorEnh_Initialization();
void QVEditorEnh_Finalization();

}  // namespace qv
