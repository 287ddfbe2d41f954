/*
 * Adds menu items, closing by double click on a tab, and bookmarks that outlast a session to the
 * IDE's code editor. File and view notifications, a borrowed New Edit Window command and two
 * timers drive the work: the install timer retries until the current editor has views to fit, then
 * hooks their windows so that the items can be placed when the popup opens. Bookmark records live
 * in a unit-wide list that a desktop load fills, a closing file refreshes and a desktop save
 * writes out. Initialization must precede the notifications, and Uninstall must run before the
 * shared lists are deleted.
 */
#include "addin/enhancements/QVEditorEnh.h"

#include <algorithm>
#include <cstdio>

#include "addin/core/QVOTALib.h"
#include "addin/core/QVStrLib.h"
#include "addin/core/QVUILib.h"
#include "addin/enhancements/QVEditEnhCfg.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/Registry.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/RxHook.h"
#include "platform/vcl/StdCtrls.h"

namespace qv {

QV_CLASS_IMPL(TFreeNotifyComp, TComponent)
QV_CLASS_IMPL(TBookmarkObj, TPersistent)
QV_CLASS_IMPL(TModuleNotfier, TNotifierObject)
QV_CLASS_IMPL(TIDENotify, TNotifierObject)
QV_CLASS_IMPL(TQVEditorEnhExpert, TCustomQVEnhExpert)

namespace {

// The edit window controls that get a window hook, in hook order.
const char* const kHookedControls[] = {"Editor", "TabControl", "Panel4", "ToolBar1"};
// Ids run from 0 to 19: CollectBookmarks asks the view about each of them, and IsValid refuses a
// record with any other id.
constexpr int kBookmarkIds = 20;

// Two of these states steer the code. Saving keeps a closing file from refreshing its records, and
// Loading keeps a new view from restoring them early, because the load restores the open files
// itself at its end.
enum class TDesktopState { Loading, Loaded, Saving, Saved, Initial };

// A file and the index its AddNotifier call returned, without which the notifier cannot be removed
// again. ModuleRenamed updates the name, so the lookup still works after the file is saved under
// another one.
struct TRegistration {
    std::string FileName;
    int Index;
};

// The unit's state: the bookmark records, the file-notifier registrations
// and where a desktop load or save stands.
std::vector<std::unique_ptr<TBookmarkObj>>* gBookmarks = nullptr;
// Indexes in this list come from source editors, those in the next from modules. Each must go back
// to the kind of object that gave it out.
std::vector<TRegistration>* gEditorNotifiers = nullptr;
std::vector<TRegistration>* gModuleNotifiers = nullptr;
TDesktopState gDesktopState = TDesktopState::Initial;

// A plain pointer that holds no reference; finalization uses it to call Uninstall and then clears
// it.
TQVEditorEnhExpert* gExpert = nullptr;
Intf<TIDENotify> gIDENotify;
// -1 means that no notifier is registered; finalization removes one only for an index of 0 or
// more.
int gIDENotifyIndex = -1;

// Returns the first match as a pointer into the vector, usable only until the list grows or loses
// an entry. Of two entries for one file it finds the older.
TRegistration* FindRegistration(std::vector<TRegistration>& list, const std::string& fileName) {
    for (TRegistration& r : list)
        if (IsSameText(r.FileName, fileName)) return &r;
    return nullptr;
}

// Needs a pointer into this very list, as FindRegistration returns it: the distance from data() is
// the index, so the third entry yields 2 and begin() + 2 is erased. Null is not allowed.
void EraseRegistration(std::vector<TRegistration>& list, const TRegistration* r) {
    list.erase(list.begin() + (r - list.data()));
}

// Both services are asked for anew on each call and can come back null, so callers test the result
// before using it.
Intf<IOTADebuggerServices> DebuggerServices() { return Supports<IOTADebuggerServices>(BorlandIDEServices); }
Intf<IOTAModuleServices> ModuleServices() { return Supports<IOTAModuleServices>(BorlandIDEServices); }

// The form of the edit window that shows a view, or nil.
TCustomForm* EditWindowForm(const Intf<IOTAEditView>& view) {
    if (!view) return nullptr;
    Intf<INTAEditWindow> window = view->GetEditWindow();
    return window ? window->GetForm() : nullptr;
}

TTabControl* EditWindowTabControl(const Intf<IOTAEditView>& view) {
    // The tabs are reached by component name. A window without a "TabControl", or with one of
    // another class, gives nil and is passed over by the callers.
    TCustomForm* form = EditWindowForm(view);
    return form ? dynamic_cast<TTabControl*>(form->FindComponent("TabControl")) : nullptr;
}

// Moves an item to a place in its parent; a place past the end is the last.
void MoveMenuItem(TMenuItem* item, int index) {
    TMenuItem* parent = item ? item->Parent() : nullptr;
    if (!parent) return;
    // Removal comes first, so Count() no longer includes the item when the index is clamped: with
    // 12 others in the menu, a wish for 100 becomes 12, which appends it.
    parent->Remove(item);
    parent->Insert(std::clamp(index, 0, parent->Count()), item);
}

// Every edit view of the current source editor (none without one).
std::vector<Intf<IOTAEditView>> CurrentEditViews() {
    // The result is a snapshot of interface references. Null views are dropped, so a place in the
    // vector can differ from the editor's own view index.
    std::vector<Intf<IOTAEditView>> views;
    Intf<IOTASourceEditor> editor = CurrentSourceEditor();
    if (!editor) return views;
    for (int i = 0; i < editor->GetEditViewCount(); ++i)
        if (Intf<IOTAEditView> view = editor->GetEditView(i)) views.push_back(view);
    return views;
}

// Takes a snapshot, so a caller's work on one module cannot shift the index of the next. Without
// module services the list is empty.
std::vector<Intf<IOTAModule>> OpenModules() {
    std::vector<Intf<IOTAModule>> modules;
    Intf<IOTAModuleServices> services = ModuleServices();
    if (!services) return modules;
    for (int i = 0; i < services->GetModuleCount(); ++i)
        if (Intf<IOTAModule> m = services->GetModule(i)) modules.push_back(m);
    return modules;
}

// A menu item anywhere below Item, by component name.
TMenuItem* FindMenuItemByName(TMenuItem* item, const std::string& name) {
    if (!item) return nullptr;
    // Depth first: a child is tested before its sub-items, and those before its next sibling, so
    // the first of two equal names in menu order wins. Names must match exactly.
    for (int i = 0; i < item->Count(); ++i) {
        TMenuItem* child = item->Items(i);
        if (child->Name() == name) return child;
        if (TMenuItem* found = FindMenuItemByName(child, name)) return found;
    }
    return nullptr;
}

// Tells the user on the IDE's message view (never in a modal box).
void ReportOnMessageView(const std::string& text) {
    // Without message services the text is dropped silently.
    if (auto messages = Supports<IOTAMessageServices>(BorlandIDEServices)) messages->AddTitleMessage(text);
}

}  // namespace

// --- TFreeNotifyComp -----------------------------------------------------------------------
void TFreeNotifyComp::Notification(TComponent* component, TOperation operation) {
    // Components that were given FreeNotification with this object report their end here, and
    // ComponentFreed then drops the expert's pointers to them. Without this, hooks_, items_ and
    // tabHandlers_ would keep addresses of deleted objects.
    if (operation == TOperation::opRemove && expert_) expert_->ComponentFreed(component);
    TComponent::Notification(component, operation);
}

// --- TBookmarkObj -------------------------------------------------------------------------
std::string TBookmarkObj::GetText() const {
    std::string quoted;
    for (char c : FileName) {
        quoted += c;
        if (c == '"') quoted += '"';
    }
    return "\"" + quoted + "\", " + std::to_string(BookID) + ", " + std::to_string(CharIndex) + ", " +
           std::to_string(Line);
}

void TBookmarkObj::SetText(const std::string& text) {
    TStringList items;
    // Splits at the commas and strips the quotes around the name. A missing item or a number that
    // does not parse raises an exception and leaves the record half filled, so the caller has to
    // discard it, as LoadDesktopBookmarks does.
    items.SetCommaText(text);
    FileName = items.Strings(0);
    BookID = StrToInt(items.Strings(1));
    CharIndex = StrToInt(items.Strings(2));
    Line = StrToInt(items.Strings(3));
}

bool TBookmarkObj::IsValid() const {
    // CharIndex ends at 32767 because RestoreBookmarks narrows it to int16_t, where 32768 would
    // turn into -32768. Lines count from 1.
    return !FileName.empty() && BookID >= 0 && BookID < kBookmarkIds && CharIndex >= 0 && CharIndex <= 32767 &&
           Line >= 1;
}

// --- TModuleNotfier -----------------------------------------------------------------------
void* TModuleNotfier::QueryInterface(const TGUID& iid) {
    if (void* p = QueryOneOf<IOTAModuleNotifier>(this, iid)) return p;
    return TNotifierObject::QueryInterface(iid);
}

void TModuleNotfier::ModuleRenamed(const std::string& newName) {
    // Both lists are searched under the old name, so fileName_ may change only after the loop. The
    // null test covers a rename that arrives when the lists do not exist.
    for (auto* list : {gEditorNotifiers, gModuleNotifiers})
        if (list)
            for (TRegistration& r : *list)
                if (IsSameText(r.FileName, fileName_)) r.FileName = newName;
    fileName_ = newName;
}

// --- TIDENotify ---------------------------------------------------------------------------
void* TIDENotify::QueryInterface(const TGUID& iid) {
    if (void* p = QueryOneOf<IOTAIDENotifier>(this, iid)) return p;
    return TNotifierObject::QueryInterface(iid);
}

// Relays one IDE notification to the listeners in list order. They share the cancel flag by
// reference, so a later listener sees what an earlier one set.
void TIDENotify::FileNotification(TOTAFileNotification code, const std::string& fileName, bool& cancel) {
    const auto notifiers = Notifiers;  // a notifier may change the list
    for (const auto& n : notifiers) n->FileNotification(code, fileName, cancel);
}

// --- TQVEditorEnhExpert: life -------------------------------------------------------------
TQVEditorEnhExpert::TQVEditorEnhExpert() {
    Active = true;
    freeNotify_ = new TFreeNotifyComp(this);
    // Both timers are made switched off. An opened file, saved settings or a new edit window
    // starts the install timer; the host's options command starts the other.
    installTimer_ = new TTimer(nullptr);
    installTimer_->SetEnabled(false);
    installTimer_->SetInterval(100);
    installTimer_->OnTimer = Bind<&TQVEditorEnhExpert::InstallEditorEnhancements>(this);
    // Stands for no tab clicked yet; OnMouseDown returns to it after a double click.
    lastTabIndex_ = -1;
    optionsTimer_ = new TTimer(nullptr);
    optionsTimer_->SetEnabled(false);
    optionsTimer_->SetInterval(100);
    optionsTimer_->OnTimer = Bind<&TQVEditorEnhExpert::OptionsTimerTick>(this);
    // The old handler is saved before ours replaces it: OptionsCommandExecute calls it to open the
    // dialog, and Uninstall puts it back. If the action is not found, nothing is taken over.
    if (auto* action = FindAction(TOTA::GetActionList(), "ToolsOptionsCommand")) {
        optionsAction_.reset(action);
        savedOptionsHandler_ = action->OnExecute;
        action->OnExecute = Bind<&TQVEditorEnhExpert::OptionsCommandExecute>(this);
    }
}

TQVEditorEnhExpert::~TQVEditorEnhExpert() { Uninstall(); }

void* TQVEditorEnhExpert::QueryInterface(const TGUID& iid) {
    if (void* p = QueryOneOf<IOTAEditorNotifier, IOTAIDENotifier>(this, iid)) return p;
    return TCustomQVEnhExpert::QueryInterface(iid);
}

void TQVEditorEnhExpert::Uninstall() {
    // Finalization calls this and the destructor calls it again; the flag makes the second call
    // return at once. Once it is set, FileNotification ignores files and ComponentFreed puts no
    // items back.
    if (unloading_) return;
    // The file notifiers registered with open files go with the library.
    SwitchPersistBookmarkOff();
    unloading_ = true;
    delete installTimer_;
    installTimer_ = nullptr;
    delete optionsTimer_;
    optionsTimer_ = nullptr;
    // With a popup still in progress, the popup list would go on calling PopupListWndProc of an
    // expert that is going away.
    if (popupInProgress_) {
        PopupList().WindowProc = savedPopupListProc_;
        popupInProgress_ = false;
    }
    FreeWindowHooks();
    // Items first (their sub-items go with them), separators included.
    while (!items_.empty()) {
        // The item leaves items_ and its notice is cancelled before the delete, so ComponentFreed
        // does not work on the list while it is being emptied.
        TMenuItem* item = items_.back();
        items_.pop_back();
        item->RemoveFreeNotification(freeNotify_);
        delete item;
    }
    // A tab control gets its old handler back only if ours is still in place; one that was set
    // later by someone else stays.
    for (const TKeptTabHandler& kept : tabHandlers_) {
        kept.TabControl->RemoveFreeNotification(freeNotify_);
        if (kept.TabControl->OnMouseDown == Bind<&TQVEditorEnhExpert::OnMouseDown>(this))
            kept.TabControl->OnMouseDown = kept.Handler;
    }
    tabHandlers_.clear();
    // The same rule holds for the menu item, its action and the options action: the saved handler
    // returns only where ours is still found.
    const TNotifyEvent newView = Bind<&TQVEditorEnhExpert::OnNewView>(this);
    if (TMenuItem* item = newViewItem_.get(); item && item->OnClick == newView) item->OnClick = savedNewViewHandler_;
    if (TBasicAction* action = newViewAction_.get(); action && action->OnExecute == newView)
        action->OnExecute = savedNewViewActionHandler_;
    if (TBasicAction* action = optionsAction_.get();
        action && action->OnExecute == Bind<&TQVEditorEnhExpert::OptionsCommandExecute>(this))
        action->OnExecute = savedOptionsHandler_;
    newViewItem_.reset();
    newViewAction_.reset();
    optionsAction_.reset();
    // Goes last, because the steps above still need it to cancel the notices of the components it
    // watched.
    delete freeNotify_;
    freeNotify_ = nullptr;
}

// --- settings ----------------------------------------------------------------------------
void TQVEditorEnhExpert::LoadSettings() {
    // A missing entry reads as false, so nothing is switched on before the user has asked for it.
    TRegIniFile ini(GetSettingsKey());
    BreakpointMenu = ini.ReadBool(GetSectionName(), "BreakpointMenu", false);
    SelectAllMenu = ini.ReadBool(GetSectionName(), "SelectAllMenu", false);
    DblClickClose = ini.ReadBool(GetSectionName(), "DblClickClose", false);
    FindImplMenu = ini.ReadBool(GetSectionName(), "FindImplMenu", false);
    PersistBookmark = ini.ReadBool(GetSectionName(), "PersistBookmark", false);
}

void TQVEditorEnhExpert::SaveSettings() {
    // Without a page the switches keep their present values, which are then simply written out
    // again.
    if (TFormEditorCfg* page = configPage_.get()) {
        BreakpointMenu = page->ckbBreakpoint->Checked();
        SelectAllMenu = page->ckbSelectAll->Checked();
        DblClickClose = page->ckbDblClickClose->Checked();
        FindImplMenu = page->ckbImpl->Checked();
        // Needs the old value of PersistBookmark, so it must come before the assignment. It
        // removes the notifiers of the open files; new ones are added only as files are opened.
        if (!page->chkPersistBookmark->Checked() && PersistBookmark) SwitchPersistBookmarkOff();
        PersistBookmark = page->chkPersistBookmark->Checked();
    }
    // The timer brings in what was just switched on. Items already present are kept, as
    // AddMenuItems skips a menu that holds the tag.
    if (AnyMenuOrTabSwitch() && installTimer_) installTimer_->SetEnabled(true);
    if (!IsCodeRushInstalled()) {
        if (!SelectAllMenu) FreeItems(SelectAllMenuTag);
        if (!BreakpointMenu) FreeItems(BreakpointMenuTag);
        if (!FindImplMenu) FreeItems(FindImplMenuTag);
    }
    if (!DblClickClose) UnhookTabControls();
    TRegIniFile ini(GetSettingsKey());
    ini.WriteBool(GetSectionName(), "BreakpointMenu", BreakpointMenu);
    ini.WriteBool(GetSectionName(), "SelectAllMenu", SelectAllMenu);
    ini.WriteBool(GetSectionName(), "DblClickClose", DblClickClose);
    ini.WriteBool(GetSectionName(), "FindImplMenu", FindImplMenu);
    ini.WriteBool(GetSectionName(), "PersistBookmark", PersistBookmark);
}

TCustomForm* TQVEditorEnhExpert::GetConfigForm(TComponent* owner) {
    TFormEditorCfg* page = TFormEditorCfg::Create(owner);
    page->ckbSelectAll->SetChecked(SelectAllMenu);
    page->ckbBreakpoint->SetChecked(BreakpointMenu);
    page->ckbDblClickClose->SetChecked(DblClickClose);
    page->ckbImpl->SetChecked(FindImplMenu);
    page->chkPersistBookmark->SetChecked(PersistBookmark);
    // Remembered so that SaveSettings can read the boxes later; the page still belongs to the
    // given owner.
    configPage_.reset(page);
    return page;
}

// --- file notifications ------------------------------------------------------------------
void TQVEditorEnhExpert::FileNotification(TOTAFileNotification code, const std::string& fileName, bool&) {
    // After Uninstall the timers are deleted and the shared lists may follow, so nothing below may
    // run.
    if (unloading_) return;
    switch (code) {
        case ofnFileOpened:
            if (AnyMenuOrTabSwitch() && installTimer_) installTimer_->SetEnabled(true);
            if (PersistBookmark) {
                if (!gBookmarks->empty()) RestoreBookmarks(fileName);
                RegisterFileNotifiers(fileName);
            }
            break;
        case ofnFileClosing:
            if (PersistBookmark) {
                // The refresh comes while the module can still be found and its view asked for
                // bookmarks. During a desktop save it is left out, because SaveDesktopBookmarks
                // collects the open files itself.
                if (gDesktopState != TDesktopState::Saving) RefreshFileBookmarks(fileName);
                UnregisterFileNotifiers(fileName);
            }
            break;
        case ofnProjectDesktopLoad:
            if (PersistBookmark) {
                // The state brackets the call: a view that opens meanwhile makes ViewNotification
                // see Loading and leave the restoring to the end of LoadDesktopBookmarks.
                gDesktopState = TDesktopState::Loading;
                LoadDesktopBookmarks(fileName);
                gDesktopState = TDesktopState::Loaded;
            }
            break;
        case ofnProjectDesktopSave:
            if (PersistBookmark) {
                gDesktopState = TDesktopState::Saving;
                SaveDesktopBookmarks(fileName);
                gDesktopState = TDesktopState::Saved;
            }
            break;
        default:
            break;
    }
}

// --- context-menu items -------------------------------------------------------------------
TMenuItem* TQVEditorEnhExpert::AddLocalMenuItem(TPopupMenu* menu, long tag, const std::string& actionName) {
    // The menu owns the item and takes it along when it is destroyed; items_ and the free
    // notification let the expert delete it earlier or forget it in time. The tag is the item's
    // identity, by which FindMenuItemByTag finds it again and doubles are avoided.
    auto* item = new TMenuItem(menu);
    item->Tag = tag;
    item->FreeNotification(freeNotify_);
    items_.push_back(item);
    menu->Items()->Add(item);
    if (!actionName.empty())
        if (TContainedAction* action = FindAction(TOTA::GetActionList(), actionName)) {
            // A copy of the action's caption, shortcut, image, hint and
            // execute handler, with no link to the action.
            item->SetAction(action);
            item->SetAction(nullptr);
        }
    // The action may have been disabled at the moment its state was copied, and with the link cut
    // nothing would enable the item later.
    item->SetEnabled(true);
    return item;
}

void TQVEditorEnhExpert::AddBreakpointItems(TPopupMenu* menu) {
    TMenuItem* parent = AddLocalMenuItem(menu, BreakpointMenuTag, "");
    parent->SetCaption("Goto BreakPoints");
    // The tag carries the breakpoint index to GotoSourceBreakpoint, and the ampersand makes the
    // digit the access key: "SourceBreakPoint &3" has tag 3 and leads to the fourth breakpoint.
    // Sub-items are not entered in items_, since they are deleted with their parent.
    for (int i = 0; i < 10; ++i) {
        auto* sub = new TMenuItem(parent);
        sub->SetCaption("SourceBreakPoint &" + std::to_string(i));
        sub->Tag = i;
        sub->OnClick = Bind<&TQVEditorEnhExpert::GotoSourceBreakpoint>(this);
        parent->Add(sub);
    }
}

void TQVEditorEnhExpert::AddFindItem(TPopupMenu* menu) {
    TMenuItem* item = AddLocalMenuItem(menu, FindImplMenuTag, "");
    // A neutral caption, replaced in OnMenuPopup once it is known on which side of the pair the
    // cursor stands.
    item->SetCaption("Find Implementation");
    item->OnClick = Bind<&TQVEditorEnhExpert::FindDeclarationOrImplementation>(this);
}

void TQVEditorEnhExpert::AddMenuItems(long tag) {
    // Runs on each tick of the install timer, so a menu that already has the tag is skipped.
    // Without a view the flag stays false and the timer tries again. A tag that is neither of the
    // first two adds the find item.
    installComplete_ = false;
    const auto views = CurrentEditViews();
    for (const auto& view : views) {
        TPopupMenu* menu = GetViewLocalMenu(view);
        if (!menu || FindMenuItemByTag(menu, tag)) continue;
        if (tag == SelectAllMenuTag) AddLocalMenuItem(menu, SelectAllMenuTag, "EditSelectAllCommand");
        else if (tag == BreakpointMenuTag) AddBreakpointItems(menu);
        else AddFindItem(menu);
    }
    if (!views.empty()) installComplete_ = true;
}

void TQVEditorEnhExpert::FreeItems(long tag) {
    for (const auto& view : CurrentEditViews())
        if (TMenuItem* item = FindMenuItemByTag(GetViewLocalMenu(view), tag)) {
            if (std::find(items_.begin(), items_.end(), item) == items_.end()) continue;  // not ours
            // Taken off the list and its notice cancelled before the delete, so that
            // ComponentFreed is not told of a removal the expert makes itself.
            items_.erase(std::find(items_.begin(), items_.end(), item));
            item->RemoveFreeNotification(freeNotify_);
            delete item;
        }
}

void TQVEditorEnhExpert::InstallEditorEnhancements(TObject*) {
    // Each tick repeats the enabled steps, which skip what is already done. HookTabControls has to
    // be the last of them, because it decides installComplete_ anew: when it has just hooked a tab
    // control it clears the flag, which costs one more tick before the timer stops.
    HookNewEditWindow();
    if (BreakpointMenu) AddMenuItems(BreakpointMenuTag);
    if (SelectAllMenu) AddMenuItems(SelectAllMenuTag);
    if (FindImplMenu) AddMenuItems(FindImplMenuTag);
    if (DblClickClose) HookTabControls();
    if (installComplete_) {
        installTimer_->SetEnabled(false);
        RebuildWindowHooks();
    }
}

void TQVEditorEnhExpert::GotoSourceBreakpoint(TObject* sender) {
    auto* item = dynamic_cast<TMenuItem*>(sender);
    if (!item) return;
    // AddBreakpointItems gives tags 0 to 9. With three breakpoints set, items 0 to 2 jump and the
    // others do nothing.
    const int n = int(item->Tag);
    if (n >= TOTA::GetBreakpointCount()) return;
    Intf<IOTADebuggerServices> debugger = DebuggerServices();
    Intf<IOTASourceBreakpoint> breakpoint = debugger ? debugger->GetSourceBkpt(n) : nullptr;
    if (!breakpoint) return;
    Intf<IOTAModule> module = FindModuleByFileName(breakpoint->GetFileName());
    if (!module) return;
    Intf<IOTASourceEditor> editor = GetModuleSourceEditor(module);
    if (!editor) return;
    editor->Show();
    Intf<IOTAEditView> view = GetFirstEditView(editor);
    if (!view) return;
    Intf<IOTAEditPosition> position = view->GetPosition();
    position->Move(breakpoint->GetLineNumber(), 0);
    position->MoveBOL();
    // Setting the end of the block to its start leaves no text selected at the target.
    if (Intf<IOTASourceEditor> current = CurrentSourceEditor()) current->SetBlockAfter(current->GetBlockStart());
}

void TQVEditorEnhExpert::FindDeclarationOrImplementation(TObject*) {
    if (Intf<IOTAEditActions> actions = GetModuleEditActions(CurrentModule())) actions->ClassNavigate(0);
}

// --- window hooks and the popup -----------------------------------------------------------
void TQVEditorEnhExpert::FreeWindowHooks() {
    std::vector<TRxWindowHook*> hooks;
    // The member list is emptied before a hook is deleted, so nothing reached from the delete
    // finds a dead entry in it. Null entries are hooks that went with their window and were
    // cleared by ComponentFreed.
    hooks.swap(hooks_);
    for (TRxWindowHook* hook : hooks)
        if (hook) {
            hook->RemoveFreeNotification(freeNotify_);
            delete hook;
        }
}

void TQVEditorEnhExpert::RebuildWindowHooks() {
    // Starting over means that a later run does not hook a control a second time.
    FreeWindowHooks();
    for (const auto& view : CurrentEditViews()) {
        TCustomForm* form = EditWindowForm(view);
        if (!form) continue;
        for (const char* name : kHookedControls) {
            auto* control = dynamic_cast<TWinControl*>(form->FindComponent(name));
            if (!control) continue;
            // The form owns the hook, so the hook goes with its window, and the free notification
            // then clears its slot in hooks_. Both handlers are set before SetWinControl, so the
            // hook has them from its first message on.
            auto* hook = new TRxWindowHook(form);
            hook->FreeNotification(freeNotify_);
            hook->BeforeMessage = Bind<&TQVEditorEnhExpert::HookBeforeMessage>(this);
            hook->AfterMessage = Bind<&TQVEditorEnhExpert::HookAfterMessage>(this);
            hook->SetWinControl(control);
            hooks_.push_back(hook);
        }
    }
}

void TQVEditorEnhExpert::HookBeforeMessage(TObject* sender, TMessage& message, bool&) {
    // One popup at a time: a second hook (the message going on to a parent)
    // would keep our own procedure as the one to call.
    if (message.Msg != WM_CONTEXTMENU || popupInProgress_) return;
    auto* hook = static_cast<TRxWindowHook*>(sender);
    TComponent* form = hook->Owner();
    // RebuildWindowHooks made the form the hook's owner, so this finds the menu of the very window
    // that was clicked. It can be nil; the second pass of OnMenuPopup then returns at once.
    popupMenu_ = form ? dynamic_cast<TPopupMenu*>(form->FindComponent("EditorLocalMenu")) : nullptr;
    popupInProgress_ = true;
    popupHookOwner_ = hook;
    // Saved before ours goes in: PopupListWndProc passes each message on to it, and
    // HookAfterMessage restores it.
    savedPopupListProc_ = PopupList().WindowProc;
    PopupList().WindowProc = Bind<&TQVEditorEnhExpert::PopupListWndProc>(this);
    OnMenuPopup(popupMenu_, true);
}

void TQVEditorEnhExpert::HookAfterMessage(TObject* sender, TMessage& message, bool&) {
    // Only the hook that began the popup may end it. When the message travels on to a hooked
    // parent, the parent's hook finishes first, while the child's is still at work.
    if (message.Msg != WM_CONTEXTMENU || !popupInProgress_ || sender != popupHookOwner_) return;
    popupInProgress_ = false;
    popupHookOwner_ = nullptr;
    PopupList().WindowProc = savedPopupListProc_;
}

void TQVEditorEnhExpert::PopupListWndProc(TMessage& message) {
    // This message marks the start of the menu's own loop, so the items are arranged for the last
    // time before the user can choose one. The saved procedure gets the message afterwards.
    if (message.Msg == WM_ENTERMENULOOP && popupInProgress_) OnMenuPopup(popupMenu_, false);
    savedPopupListProc_(message);
}

void TQVEditorEnhExpert::OnMenuPopup(TPopupMenu* menu, bool beforePopup) {
    // Placing takes two passes. Before the popup our items go to the end of the menus of the
    // current editor's views; when the menu loop starts, they move next to their host items in the
    // menu that is opening.
    if (beforePopup) {
        for (const auto& view : CurrentEditViews()) {
            TPopupMenu* local = GetViewLocalMenu(view);
            // 100, 101 and 102 lie past the end of a shorter menu, so each item in turn becomes
            // the last and the three end up in this order.
            if (SelectAllMenu) MoveMenuItem(FindMenuItemByTag(local, SelectAllMenuTag), 100);
            if (BreakpointMenu) MoveMenuItem(FindMenuItemByTag(local, BreakpointMenuTag), 101);
            if (FindImplMenu) MoveMenuItem(FindMenuItemByTag(local, FindImplMenuTag), 102);
        }
        return;
    }
    if (!menu) return;
    auto moveAfter = [&](long tag, const char* hostItem) {
        TMenuItem* item = FindMenuItemByTag(menu, tag);
        TMenuItem* anchor = FindMenuItem(menu, hostItem);
        if (!item || !anchor) return;
        // Taken out first, so that the anchor's index already counts without the item: an item at
        // 2 and an anchor at 5 leave the anchor at 4, and the item goes to 5, right below it.
        menu->Items()->Remove(item);
        menu->Items()->Insert(anchor->MenuIndex() + 1, item);
    };
    if (SelectAllMenu) moveAfter(SelectAllMenuTag, "EditPasteItem");
    if (BreakpointMenu) moveAfter(BreakpointMenuTag, "GotoBookmarks");
    if (FindImplMenu) {
        TMenuItem* item = FindMenuItemByTag(menu, FindImplMenuTag);
        Intf<IOTASourceEditor> editor = CurrentSourceEditor();
        int offset = 0;
        // offset counts only when FindImplementation succeeds. With an offset of 400, a cursor at
        // 900 makes the item offer the declaration; a cursor at 400 or before makes it offer the
        // implementation.
        if (item && editor && FindImplementation(editor, offset)) {
            item->SetCaption(GetCursorOffset(nullptr) > offset ? "Find Function/Procedure Declaration"
                                                                : "Find Function/Procedure Implementation");
            MoveMenuItem(item, 0);
            TMenuItem* items = menu->Items();
            // A line at place 1 sets the item apart from the rest. One left from an earlier popup
            // is used again if it stands there, so separators do not pile up; a new one enters
            // items_ so that Uninstall deletes it.
            if (items->Count() < 2 || !items->Items(1)->IsLine()) {
                auto* separator = new TMenuItem(menu);
                separator->SetCaption("-");
                separator->FreeNotification(freeNotify_);
                items_.push_back(separator);
                items->Insert(1, separator);
            }
        }
    }
}

// --- double click on a tab ----------------------------------------------------------------
void TQVEditorEnhExpert::HookTabControls() {
    // Starts from success and withdraws it for each control hooked in this run; the next tick then
    // finds the tabs done and lets the timer stop.
    installComplete_ = true;
    const TMouseEvent mine = Bind<&TQVEditorEnhExpert::OnMouseDown>(this);
    for (const auto& view : CurrentEditViews()) {
        TTabControl* tabs = EditWindowTabControl(view);
        if (!tabs) continue;
        // Without this test our own handler would be kept as the old one, and OnMouseDown would
        // call itself without end.
        if (tabs->OnMouseDown == mine) continue;
        installComplete_ = false;
        tabHandlers_.push_back({tabs, tabs->OnMouseDown});
        tabs->FreeNotification(freeNotify_);
        tabs->OnMouseDown = mine;
    }
    if (CurrentEditViews().empty()) installComplete_ = false;
}

void TQVEditorEnhExpert::UnhookTabControls() {
    // Every tab control with a kept handler gets it back, whichever file
    // its window shows now.
    const TMouseEvent mine = Bind<&TQVEditorEnhExpert::OnMouseDown>(this);
    // Emptying the list afterwards lets a later HookTabControls keep whatever handler it finds
    // then.
    for (const TKeptTabHandler& kept : tabHandlers_) {
        kept.TabControl->RemoveFreeNotification(freeNotify_);
        if (kept.TabControl->OnMouseDown == mine) kept.TabControl->OnMouseDown = kept.Handler;
    }
    tabHandlers_.clear();
}

void TQVEditorEnhExpert::OnMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y) {
    auto* tabs = dynamic_cast<TTabControl*>(sender);
    // The kept handler may close the window and free the tab control. The pointer then turns null,
    // and tabs must not be read again; it is null from the start when the sender is no tab
    // control.
    TComponentPtr<TTabControl> alive(tabs);
    for (const TKeptTabHandler& kept : tabHandlers_)
        if (kept.TabControl == tabs) {
            if (kept.Handler) kept.Handler(sender, button, shift, x, y);
            break;
        }
    if (!alive) return;
    const int64_t now = GetMessageTime();
    // Two clicks on one tab within the system's double-click time close the page. At 500 ms,
    // clicks at 10000 and 10300 are a pair, while 10000 and 10500 are not, as the comparison is
    // strict. A time of 0 means that no first click is waiting.
    if (lastTabClickTime_ != 0 && now - lastTabClickTime_ < int64_t(GetDoubleClickTime()) &&
        tabs->TabIndex == lastTabIndex_) {
        // Forgotten before the page closes, so a third quick click starts a new pair instead of
        // closing the next page as well.
        lastTabClickTime_ = 0;
        lastTabIndex_ = -1;
        Intf<IOTAEditView> view = TOTA::GetEditView(0);
        if (auto actions = Supports<IOTAEditActions>(view)) actions->ClosePage();
        return;
    }
    lastTabClickTime_ = now;
    lastTabIndex_ = tabs->TabIndex;
}

// --- new edit windows ---------------------------------------------------------------------
void TQVEditorEnhExpert::HookNewEditWindow() {
    TCustomForm* appBuilder = GetAppBuilder();
    TMenuItem* item = FindMenuItemByName(appBuilder->Menu ? appBuilder->Menu->Items() : nullptr, "ViewNewEditorItem");
    const TNotifyEvent mine = Bind<&TQVEditorEnhExpert::OnNewView>(this);
    // The timer comes here repeatedly. Saving our own handler as the old one would make OnNewView
    // call itself, so a hooked item ends the call.
    if (!item || item->OnClick == mine) return;
    newViewItem_.reset(item);
    savedNewViewHandler_ = item->OnClick;
    item->OnClick = mine;
    // The command can also be started through its action, which has a handler of its own. Both are
    // taken over, and the two old handlers are kept apart.
    TComponent* lists = Application() ? Application()->FindComponent("EditorActionLists") : nullptr;
    auto* actionList = lists ? dynamic_cast<TCustomActionList*>(lists->FindComponent("BaseActionList")) : nullptr;
    if (TContainedAction* action = FindAction(actionList, "ecNewEditWindow"); action && action->OnExecute != mine) {
        newViewAction_.reset(action);
        savedNewViewActionHandler_ = action->OnExecute;
        action->OnExecute = mine;
    }
}

void TQVEditorEnhExpert::OnNewView(TObject* sender) {
    // The item's own handler, or (for an item bound to the action) the
    // action's: never the action itself, which runs this handler.
    if (savedNewViewHandler_) savedNewViewHandler_(sender);
    else if (savedNewViewActionHandler_) savedNewViewActionHandler_(sender);
    // Started only after the old handler has run, since the new window's views must exist before
    // they can be fitted.
    if (AnyMenuOrTabSwitch() && installTimer_) installTimer_->SetEnabled(true);
}

// --- removal notices -----------------------------------------------------------------------
void TQVEditorEnhExpert::ComponentFreed(TComponent* component) {
    // The component is part way through its destruction: it is compared by
    // address only, never asked what class it is.
    for (TRxWindowHook*& h : hooks_)
        if (static_cast<TComponent*>(h) == component) h = nullptr;
    if (static_cast<TComponent*>(popupHookOwner_) == component) popupHookOwner_ = nullptr;
    for (auto it = tabHandlers_.begin(); it != tabHandlers_.end();)
        it = static_cast<TComponent*>(it->TabControl) == component ? tabHandlers_.erase(it) : it + 1;
    auto found = std::find_if(items_.begin(), items_.end(),
                              [&](TMenuItem* item) { return static_cast<TComponent*>(item) == component; });
    if (found == items_.end()) return;
    // The entry goes before an item is put back, because AddLocalMenuItem adds to this same
    // vector.
    items_.erase(found);
    // Another add-in removing foreign items: put ours back, but never while
    // the menu or the add-in itself is going.
    if (unloading_ || !IsCodeRushInstalled()) return;
    // Goes up owner by owner: the item belongs to its menu, and the menu may belong to a form. One
    // owner in destruction is enough to stop.
    for (TComponent* owner = component->Owner(); owner; owner = owner->Owner())
        if (owner->IsDestroying()) return;
    TPopupMenu* menu = GetViewLocalMenu(GetTopEditView());
    const long tag = component->Tag;
    if (!menu || menu->IsDestroying() || FindMenuItemByTag(menu, tag)) return;
    if (tag == SelectAllMenuTag && SelectAllMenu) AddLocalMenuItem(menu, SelectAllMenuTag, "EditSelectAllCommand");
    else if (tag == BreakpointMenuTag && BreakpointMenu) AddBreakpointItems(menu);
    else if (tag == FindImplMenuTag && FindImplMenu) AddFindItem(menu);
}

// --- persistent bookmarks -----------------------------------------------------------------
void TQVEditorEnhExpert::CollectBookmarks(const Intf<IOTAModule>& module) {
    // Only appends, so the caller must first remove the file's old records; otherwise each
    // bookmark would be listed twice.
    Intf<IOTASourceEditor> editor = GetModuleSourceEditor(module, module->GetFileName());
    Intf<IOTAEditView> view = GetFirstEditView(editor);
    if (!view) return;
    for (int id = 0; id < kBookmarkIds; ++id) {
        const TOTACharPos pos = view->GetBookmarkPos(id);
        // 0, 0 marks an id that is not set, since the line of a real bookmark is at least 1.
        if (pos.CharIndex == 0 && pos.Line == 0) continue;
        auto record = std::make_unique<TBookmarkObj>();
        record->FileName = module->GetFileName();
        record->BookID = id;
        record->CharIndex = pos.CharIndex;
        record->Line = pos.Line;
        gBookmarks->push_back(std::move(record));
    }
}

void TQVEditorEnhExpert::RefreshFileBookmarks(const std::string& fileName) {
    // Records belong to the full file name: a file of the same name in
    // another folder has records of its own.
    std::erase_if(*gBookmarks, [&](const auto& r) { return IsSameText(r->FileName, fileName); });
    if (Intf<IOTAModule> module = FindModuleByFileName(fileName)) CollectBookmarks(module);
}

void TQVEditorEnhExpert::RestoreBookmarks(const std::string& fileName) {
    Intf<IOTAModule> module = FindModuleByFileName(fileName);
    if (!module) return;
    Intf<IOTAEditView> view = GetFirstEditView(GetModuleSourceEditor(module));
    if (!view) return;
    // A bookmark is recorded where the cursor stands, so each pass saves the position, moves to
    // the mark and records it. The guard restores the position at the end of the pass, also after
    // an exception, and the user's cursor stays where it was.
    for (auto it = gBookmarks->rbegin(); it != gBookmarks->rend(); ++it) {
        const TBookmarkObj& record = **it;
        if (!IsSameText(record.FileName, fileName)) continue;
        Intf<IOTAEditPosition> position = view->GetPosition();
        position->Save();
        TScopeGuard restore([&] { position->Restore(); });
        // The cast loses nothing: records read from a desktop file have passed IsValid, and the
        // collected ones came from a TOTACharPos.
        GotoCharPos(TOTACharPos{int16_t(record.CharIndex), record.Line}, view, true);
        view->BookmarkRecord(record.BookID);
    }
    RepaintEditViews();
}

void TQVEditorEnhExpert::RegisterFileNotifiers(const std::string& fileName) {
    // Two notifiers serve each file: the expert itself listens to the source editor and gets
    // ViewNotification, and a new TModuleNotfier listens to the module for renames. Their indexes
    // are kept under the file name for UnregisterFileNotifiers.
    if (!gModuleNotifiers || !gEditorNotifiers) return;
    Intf<IOTAModule> module = FindModuleByFileName(fileName);
    if (!module) return;
    Intf<IOTASourceEditor> editor = GetModuleSourceEditor(module);
    if (!editor) return;
    gEditorNotifiers->push_back({fileName, editor->AddNotifier(Intf<IOTANotifier>(static_cast<IOTAEditorNotifier*>(this)))});
    Intf<IOTAModule> editorModule = editor->GetModule();
    if (!editorModule) return;
    gModuleNotifiers->push_back({fileName, editorModule->AddNotifier(Intf<IOTAModuleNotifier>(new TModuleNotfier(fileName)))});
}

void TQVEditorEnhExpert::UnregisterFileNotifiers(const std::string& fileName) {
    if (!gModuleNotifiers || !gEditorNotifiers) return;
    Intf<IOTAModule> module = FindModuleByFileName(fileName);
    if (!module) return;
    Intf<IOTASourceEditor> editor = GetModuleSourceEditor(module, fileName);
    if (!editor) return;
    TRegistration* moduleEntry = FindRegistration(*gModuleNotifiers, fileName);
    if (!moduleEntry) return;
    // The notifier is removed first, as it needs the index stored in the entry; after the erase
    // the pointer must not be used again.
    if (Intf<IOTAModule> editorModule = editor->GetModule()) editorModule->RemoveNotifier(moduleEntry->Index);
    EraseRegistration(*gModuleNotifiers, moduleEntry);
    if (TRegistration* editorEntry = FindRegistration(*gEditorNotifiers, fileName)) {
        editor->RemoveNotifier(editorEntry->Index);
        EraseRegistration(*gEditorNotifiers, editorEntry);
    }
}

void TQVEditorEnhExpert::ViewNotification(const Intf<IOTAEditView>& view, TOperation operation) {
    if (operation != TOperation::opInsert || !view) return;
    Intf<IOTASourceEditor> buffer = view->GetBuffer();
    if (!buffer) return;
    const std::string fileName = buffer->GetFileName();
    Intf<IOTAModule> module = FindModuleByFileName(fileName);
    Intf<IOTASourceEditor> editor = module ? GetModuleSourceEditor(module, fileName) : nullptr;
    // Only the first view of a file restores, as a second one would just set the same marks again.
    // While a desktop loads, this is left to LoadDesktopBookmarks, which replaces the records.
    if (editor && editor->GetEditViewCount() == 1 && gDesktopState != TDesktopState::Loading && !gBookmarks->empty())
        RestoreBookmarks(fileName);
}

void TQVEditorEnhExpert::LoadDesktopBookmarks(const std::string& desktopFile) {
    // The records of the previous desktop go even when the new file has no section or cannot be
    // read.
    gBookmarks->clear();
    // A damaged section keeps every good record; the open files are still
    // restored, and the user hears once which entries were left out.
    std::vector<std::string> skipped;
    try {
        TMemIniFile ini(desktopFile);
        if (ini.SectionExists("Bookmarks")) {
            // A count of 3 reads Bookmark0 to Bookmark2; a missing or negative count reads none.
            const int count = ini.ReadInteger("Bookmarks", "Count", 0);
            for (int i = 0; i < count; ++i) {
                const std::string key = "Bookmark" + std::to_string(i);
                const std::string value = ini.ReadString("Bookmarks", key, "");
                if (value.empty()) {
                    // No record here: the count is wrong, and nothing after it counts.
                    skipped.push_back(key + " (No Bookmark record exists)");
                    break;
                }
                auto record = std::make_unique<TBookmarkObj>();
                try {
                    record->SetText(value);
                } catch (const Exception&) {
                    skipped.push_back(key);
                    continue;
                }
                if (!record->IsValid()) {
                    skipped.push_back(key);
                    continue;
                }
                gBookmarks->push_back(std::move(record));
            }
        }
    } catch (const std::exception& e) {
        // Records read before the failure stay in the list and are still restored below.
        ReportOnMessageView("Persistent Bookmarks: the desktop file " + desktopFile + " cannot be read: " + e.what());
    }
    if (!skipped.empty()) {
        std::string list;
        for (const std::string& s : skipped) list += (list.empty() ? "" : ", ") + s;
        ReportOnMessageView("Persistent Bookmarks: skipped bad entries of " + desktopFile + ": " + list);
    }
    for (const auto& module : OpenModules()) {
        // Each module has a try of its own, so a file that fails does not cost the others their
        // bookmarks.
        try {
            RestoreBookmarks(module->GetFileName());
        } catch (const std::exception& e) {
            ReportOnMessageView("Persistent Bookmarks: " + module->GetFileName() + ": " + e.what());
        }
    }
}

void TQVEditorEnhExpert::SaveDesktopBookmarks(const std::string& desktopFile) {
    // The records of the open files are their current bookmarks; those of
    // closed files stay as they were recorded.
    std::vector<std::unique_ptr<TBookmarkObj>> records;
    std::vector<std::string> openFiles;
    for (const auto& module : OpenModules()) {
        Intf<IOTASourceEditor> editor = GetModuleSourceEditor(module, module->GetFileName());
        // A file counts as open only with an edit view, because bookmarks are read from a view. A
        // module without one keeps the records it has.
        if (editor && editor->GetEditViewCount() > 0) openFiles.push_back(module->GetFileName());
    }
    auto isOpen = [&](const std::string& name) {
        return std::any_of(openFiles.begin(), openFiles.end(), [&](const std::string& f) { return IsSameText(f, name); });
    };
    // Must come before the collecting, or each save would add a second copy of the open files'
    // bookmarks.
    std::erase_if(*gBookmarks, [&](const auto& r) { return isOpen(r->FileName); });
    for (const auto& module : OpenModules())
        if (isOpen(module->GetFileName())) CollectBookmarks(module);
    try {
        TMemIniFile ini(desktopFile);
        // Old keys would otherwise outlive a shrinking list: after five records and now two,
        // Bookmark2 to Bookmark4 would remain.
        ini.EraseSection("Bookmarks");
        ini.WriteInteger("Bookmarks", "Count", int(gBookmarks->size()));
        for (size_t i = 0; i < gBookmarks->size(); ++i)
            ini.WriteString("Bookmarks", "Bookmark" + std::to_string(i), (*gBookmarks)[i]->GetText());
        // TMemIniFile works in memory; the changes reach the disk only here.
        ini.UpdateFile();
    } catch (const std::exception& e) {
        ReportOnMessageView("Persistent Bookmarks: the bookmarks cannot be written to " + desktopFile + ": " + e.what());
    }
}

void TQVEditorEnhExpert::SwitchPersistBookmarkOff() {
    // A file without a registration is passed over by UnregisterFileNotifiers, so this can be
    // called whatever the switch says. The records in gBookmarks are kept.
    for (const auto& module : OpenModules()) UnregisterFileNotifiers(module->GetFileName());
}

// --- the host's Environment Options dialog ---------------------------------------------------
void TQVEditorEnhExpert::OptionsCommandExecute(TObject* sender) {
    // Started before the old handler, because a modal dialog holds that call up until it closes,
    // and the ticks have to come while it is open.
    if (optionsTimer_) optionsTimer_->SetEnabled(true);
    if (savedOptionsHandler_) savedOptionsHandler_(sender);
}

namespace {
// Tests the parent itself, then its children depth first. Only windowed children are entered,
// since other controls cannot hold any. The parent must not be nil.
TControl* FindWindowedChild(TWinControl* parent, const std::string& name) {
    if (parent->Name() == name) return parent;
    for (TControl* c : parent->ControlList())
        if (auto* w = dynamic_cast<TWinControl*>(c))
            if (TControl* found = FindWindowedChild(w, name)) return found;
    return nullptr;
}
}  // namespace

void TQVEditorEnhExpert::OptionsTimerTick(TObject*) {
    if (!PersistBookmark) {
        optionsTimer_->SetEnabled(false);
        return;
    }
    TCustomForm* form = Application() ? Application()->ActiveForm() : nullptr;
    // The dialog takes a while to appear, so the timer runs on until it is the active form.
    if (!form || form->ClassName() != "TPasEnvironmentDialog") return;
    optionsTimer_->SetEnabled(false);
    // Persistent bookmarks depend on the desktop being saved, so the box is checked and locked
    // while the switch is on. If the box is not found, the dialog stays as it is.
    if (auto* box = dynamic_cast<TCustomCheckBox*>(FindWindowedChild(form, "cbASDesktop"))) {
        box->SetChecked(true);
        box->SetEnabled(false);
    }
}

// --- unit start and end ---------------------------------------------------------------------
void QVEditorEnh_Initialization() {
    // The lists come first: a notification may arrive as soon as the notifier is added, and
    // FileNotification reads gBookmarks without a null test.
    gBookmarks = new std::vector<std::unique_ptr<TBookmarkObj>>;
    gEditorNotifiers = new std::vector<TRegistration>;
    gModuleNotifiers = new std::vector<TRegistration>;
    gDesktopState = TDesktopState::Initial;
    auto* expert = new TQVEditorEnhExpert;
    // Holds a reference during the registration, so that references taken and dropped meanwhile
    // cannot bring the count to zero and delete the expert.
    Intf<IInterface> keep(static_cast<IQVXWizard*>(expert));
    gExpert = expert;
    RegisterIDEEnhancement(keep);
    gIDENotify = Intf<TIDENotify>(new TIDENotify);
    gIDENotifyIndex = TQVOTAServices::AddNotifier(Intf<IOTAIDENotifier>(gIDENotify.get()));
    // The expert gets its file notifications through gIDENotify, so clearing Notifiers at the end
    // cuts it off from them even if removing the notifier fails.
    gIDENotify->Notifiers.push_back(Intf<IOTAIDENotifier>(static_cast<IOTAIDENotifier*>(expert)));
}

void QVEditorEnh_Finalization() {
    // The order matters: the IDE's notifications are cut off first, then the expert uninstalls,
    // and the lists go last because Uninstall still needs them to remove the file notifiers.
    if (gIDENotifyIndex >= 0) {
        // An exception here must not keep the rest of the cleanup from running.
        try {
            TQVOTAServices::RemoveNotifier(gIDENotifyIndex);
        } catch (const std::exception&) {
        }
    }
    gIDENotifyIndex = -1;
    if (gIDENotify) gIDENotify->Notifiers.clear();
    gIDENotify.reset();
    // Called directly, because other references may keep the expert alive beyond this point; its
    // destructor then finds the work done.
    if (gExpert) gExpert->Uninstall();
    gExpert = nullptr;
    delete gBookmarks;
    gBookmarks = nullptr;
    delete gEditorNotifiers;
    gEditorNotifiers = nullptr;
    delete gModuleNotifiers;
    gModuleNotifiers = nullptr;
}

}  // namespace qv
