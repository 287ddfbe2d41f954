/*
 * Builds the simulated IDE, runs wizard libraries inside it and takes it down again. The
 * constructor opens the registry, finds or makes the application, builds the main window from a
 * fixed menu table and then creates the services. It only writes library paths to the registry;
 * Startup reads them back and loads the libraries, so the registry is the link between the two.
 * Shutdown ends the wizards before their code is unmapped, and the destructor runs it while the
 * services still exist. Menu lookups walk the live menu tree by caption.
 */
#include "host/Host.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>

#include "host/HostDebugger.h"
#include "host/HostIDEWindows.h"
#include "host/HostEnvironmentDialog.h"
#include "host/HostFileMenu.h"
#include "host/HostModuleServices.h"
#include "host/HostPackages.h"
#include "host/HostServices.h"
#include "platform/rtl/Registry.h"
#include "platform/vcl/ShortCuts.h"

namespace qv {

namespace {

// One menu line. A "-" caption makes a separator; separators and submenu entries get no action, so
// their ShortCut goes unused.
struct TMenuEntry {
    const char* Caption;
    const char* Name;        // item name; the action is the name with "Item" -> "Command"
    TShortCut ShortCut;
    bool Submenu = false;    // an item whose items are made at run time, without an action
};

// One top-level menu. Its Name also becomes the Category of the actions made for its items.
struct TTopMenuEntry {
    const char* Caption;
    const char* Name;
    std::vector<TMenuEntry> Items;
};

// The IDE's main menu: the top-level menus and the commands of each.
const std::vector<TTopMenuEntry>& MainMenuLayout() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<TTopMenuEntry> layout = {
        {"&File", "FileMenu",
         {{"&New...", "FileNewItem", 0},
          {"&Open...", "FileOpenItem", TShortCut(scCtrl | VK_O)},
          {"&Reopen", "FileReopenItem", 0, true},
          {"&Save", "FileSaveItem", TShortCut(scCtrl | VK_S)},
          {"Save &As...", "FileSaveAsItem", 0},
          {"Save A&ll", "FileSaveAllItem", TShortCut(scShift | scCtrl | VK_S)},
          {"&Close", "FileCloseItem", 0},
          {"C&lose All", "FileCloseAllItem", 0},
          {"-", "FileSep1Item", 0},
          {"E&xit", "FileExitItem", 0}}},
        {"&Edit", "EditMenu",
         {{"&Undo", "EditUndoItem", TShortCut(scCtrl | VK_Z)},
          {"&Redo", "EditRedoItem", TShortCut(scShift | scCtrl | VK_Z)},
          {"-", "EditSep1Item", 0},
          {"Cu&t", "EditCutItem", TShortCut(scCtrl | VK_X)},
          {"&Copy", "EditCopyItem", TShortCut(scCtrl | VK_C)},
          {"&Paste", "EditPasteItem", TShortCut(scCtrl | VK_V)},
          {"&Delete", "EditDeleteItem", TShortCut(scCtrl | VK_DELETE)},
          {"Select &All", "EditSelectAllItem", TShortCut(scCtrl | VK_A)}}},
        {"&Search", "SearchMenu",
         {{"&Find...", "SearchFindItem", TShortCut(scCtrl | VK_F)},
          {"&Replace...", "SearchReplaceItem", TShortCut(scCtrl | VK_R)},
          {"&Go to Line Number...", "SearchGoToItem", TShortCut(scAlt | VK_G)}}},
        {"&View", "ViewsMenu",
         {{"&Project Manager", "ViewPrjMgrItem", TShortCut(scCtrl | scAlt | VK_F11)},
          {"&Object Inspector", "ViewObjInspItem", VK_F11},
          {"&Standard", "ViewStandardItem", 0},
          {"Toggle Form/&Unit", "ViewToggleFormItem", VK_F12}}},
        {"&Project", "ProjectMenu",
         {{"&Compile", "ProjectCompileItem", TShortCut(scCtrl | VK_F9)},
          {"&Build", "ProjectBuildItem", 0},
          {"&Options...", "ProjectOptionsItem", TShortCut(scShift | scCtrl | VK_F11)}}},
        {"&Run", "RunMenu",
         {{"&Run", "RunRunItem", VK_F9},
          {"Run &Without Debugging", "RunRunNoDebugItem", TShortCut(scShift | scCtrl | VK_F9)},
          {"&Parameters...", "RunParametersItem", 0},
          {"Program Re&set", "RunResetItem", TShortCut(scCtrl | VK_F2)}}},
        {"&Component", "ComponentMenu",
         {{"&New Component...", "ComponentNewItem", 0}, {"&Install Packages...", "ComponentInstallItem", 0}}},
        {"&Database", "DatabaseMenu", {{"&Explore", "DatabaseExploreItem", 0}}},
        {"&Tools", "ToolsMenu",
         {{"&Environment Options...", "ToolsOptionsItem", 0},
          {"&Editor Options...", "ToolsEditorOptionsItem", 0},
          {"&Configure Tools...", "ToolsToolsItem", 0}}},
        {"&Window", "WindowsMenu", {{"&Next Window", "WindowNextItem", TShortCut(scAlt | VK_END)}}},
        {"&Help", "HelpMenu",
         {{"&Delphi Help", "HelpContentsItem", 0}, {"&About...", "HelpAboutItem", 0}}},
    };
    return layout;
}

// Cuts four characters by length alone, so table names must end in "Item": "FileOpenItem" gives
// "FileOpenCommand". BuildMainWindow later finds actions by these results, so a renamed table
// entry also needs its lookups changed.
std::string CommandName(const std::string& itemName) {
    const std::string suffix = "Item";
    std::string base = itemName.size() > suffix.size() ? itemName.substr(0, itemName.size() - suffix.size()) : itemName;
    return base + "Command";
}

// stat follows symbolic links, so a link to a regular file counts, while a directory or an empty
// path does not.
bool FileExists(const std::string& path) {
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Returns at least one part: "File/Save" gives "File" and "Save", an empty path gives one empty
// part, and a trailing slash adds an empty last part.
std::vector<std::string> SplitPath(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t at = path.find('/', start);
        parts.push_back(path.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

}  // namespace

THostIDE::THostIDE(THostOptions options) : options_(std::move(options)) {
    // Comes first because the Register calls at the end of the constructor write to this registry.
    if (!options_.RegistryPath.empty()) RegistryOpen(options_.RegistryPath, options_.RegistryFolderMade);
    // An application that already exists is shared; ownApp_ is filled only when there was none, so
    // the destructor frees just what was made here.
    app_ = Application();
    if (!app_) {
        ownApp_ = std::make_unique<TApplication>();
        app_ = ownApp_.get();
    }
    app_->Title = "Quorvel";
    BuildMainWindow();
    services_ = new THostServices(*this);
    // The counted reference keeps the services alive; services_ is a plain pointer to the same
    // object for calls to its own type.
    servicesRef_ = Intf<IBorlandIDEServices>(services_);
    BorlandIDEServices = servicesRef_;
    // HasModuleServices stays false until the module, package and debugger services have all been
    // set, which tells callers that the host is still being built.
    modules_ = Intf<THostModuleServices>(new THostModuleServices(*this));
    fileMenu_ = std::make_unique<THostFileMenu>(*this);
    packages_ = Intf<THostPackageServices>(new THostPackageServices);
    debugger_ = Intf<THostDebuggerServices>(new THostDebuggerServices);
    toolServices_ = std::make_unique<THostToolServices>(*modules_);
    ToolServices = toolServices_.get();
    windows_ = std::make_unique<THostIDEWindows>(*this);
    if (!options_.AddinLibrary.empty()) RegisterAddin(options_.AddinLibrary);
    std::string help = options_.HelpControlLibrary;
    if (help.empty() && !options_.AddinLibrary.empty()) {
        // Keeps the slash when taking the folder: "/opt/qv/Addin.so" leads to
        // "/opt/qv/QVHtmlHelp.so", and a bare file name leads to "QVHtmlHelp.so".
        size_t slash = options_.AddinLibrary.find_last_of('/');
        help = (slash == std::string::npos ? std::string() : options_.AddinLibrary.substr(0, slash + 1)) + "QVHtmlHelp.so";
    }
    if (!help.empty()) RegisterHelpControl(help);
}

// The order matters: wizards end while the services are there, the services go before the main
// window, and the application goes last because the window and the editor action lists were
// created with it as owner.
THostIDE::~THostIDE() {
    Shutdown();
    // Shutdown closes the files only when libraries were loaded; this call covers a host without
    // any.
    CloseModules();
    fileMenu_.reset();
    // Cleared only if it still points at this host's object, so a value set by another owner is
    // kept. The test must come before the reset below.
    if (ToolServices == toolServices_.get()) ToolServices = nullptr;
    toolServices_.reset();
    modules_.reset();
    packages_.reset();
    debugger_.reset();
    if (BorlandIDEServices == servicesRef_) BorlandIDEServices.reset();
    services_ = nullptr;
    servicesRef_.reset();
    // Deleted here rather than left to its owner, because a shared application outlives this host.
    // The menus, actions and tool bar it owns go with it.
    delete appBuilder_;
    appBuilder_ = nullptr;
    windows_.reset();
    delete editorActionLists_;
    editorActionLists_ = nullptr;
    ownApp_.reset();
}

void THostIDE::Report(const std::string& message) const {
    if (options_.Report) options_.Report(message);
    else std::fprintf(stderr, "%s\n", message.c_str());
}

// Later steps find components by the names set earlier, so the table loop must run before the
// View, Tools and tool bar lookups.
void THostIDE::BuildMainWindow() {
    appBuilder_ = new TForm(app_);
    appBuilder_->SetName("AppBuilder");
    appBuilder_->SetCaption("Delphi 6 - Project1");
    app_->MainForm = appBuilder_;

    actionList_ = new TActionList(appBuilder_);
    actionList_->SetName("ActionList1");
    imageList_ = new TImageList(appBuilder_);
    imageList_->SetName("ImageList1");
    actionList_->Images = imageList_;

    mainMenu_ = new TMainMenu(appBuilder_);
    mainMenu_->SetName("MainMenu1");
    mainMenu_->Images = imageList_;
    appBuilder_->Menu = mainMenu_;

    for (const TTopMenuEntry& top : MainMenuLayout()) {
        auto* menu = new TMenuItem(appBuilder_);
        menu->SetName(top.Name);
        menu->SetCaption(top.Caption);
        mainMenu_->Items()->Add(menu);
        for (const TMenuEntry& entry : top.Items) {
            auto* item = new TMenuItem(appBuilder_);
            item->SetName(entry.Name);
            // These entries take their caption directly; the others get caption and shortcut
            // through an action.
            if (std::string(entry.Caption) == "-" || entry.Submenu) {
                item->SetCaption(entry.Caption);
            } else {
                auto* action = new TAction(appBuilder_);
                action->SetName(CommandName(entry.Name));
                action->SetCaption(entry.Caption);
                action->SetShortCut(entry.ShortCut);
                action->Category = top.Name;
                action->SetActionList(actionList_);
                // Linked last, when the action is complete. For "FileSaveItem" that is
                // FileSaveCommand with caption "&Save", Ctrl+S and category "FileMenu".
                item->SetAction(action);
            }
            menu->Add(item);
        }
    }

    // The code editor's own commands live in the application's component
    // "EditorActionLists"; View > New Edit Window runs one of them.
    editorActionLists_ = new TComponent(app_);
    editorActionLists_->SetName("EditorActionLists");
    // Owned by EditorActionLists and not by the main window, so a FindComponent call on the main
    // window does not find these actions.
    auto* baseActions = new TActionList(editorActionLists_);
    baseActions->SetName("BaseActionList");
    auto* newEditWindow = new TAction(editorActionLists_);
    newEditWindow->SetName("ecNewEditWindow");
    newEditWindow->SetCaption("New &Edit Window");
    newEditWindow->SetActionList(baseActions);
    if (auto* views = dynamic_cast<TMenuItem*>(appBuilder_->FindComponent("ViewsMenu"))) {
        auto* item = new TMenuItem(appBuilder_);
        item->SetName("ViewNewEditorItem");
        item->SetAction(newEditWindow);
        views->Add(item);
    }
    // The other commands from the table get no handler in this method.
    if (auto* options = dynamic_cast<TBasicAction*>(appBuilder_->FindComponent("ToolsOptionsCommand")))
        options->OnExecute = Bind<&THostIDE::ToolsOptionsExecute>(this);

    standardToolBar_ = new TToolBar(appBuilder_);
    standardToolBar_->SetName("StandardToolBar");
    standardToolBar_->SetCaption("Standard");
    standardToolBar_->Images = imageList_;
    standardToolBar_->SetParent(appBuilder_);
    // These must match names produced by CommandName; a name that is not found gives the button a
    // null action.
    for (const char* command : {"FileOpenCommand", "FileSaveCommand", "FileSaveAllCommand", "RunRunCommand"}) {
        auto* button = new TToolButton(appBuilder_);
        button->SetName(std::string("TB") + command);
        button->SetParent(standardToolBar_);
        button->SetAction(dynamic_cast<TBasicAction*>(appBuilder_->FindComponent(command)));
    }
}

// Reads services_ at the time of the click, since the window is built before the services exist.
void THostIDE::ToolsOptionsExecute(TObject*) {
    TPasEnvironmentDialog::Execute(services_->GetEnvironmentOptions());
}

namespace {

// Whether a registered library path names the file at path (the same file
// by another name counts).
bool NamesFile(const std::string& registered, const std::string& path) {
    std::error_code ec;
    // The text comparison comes first so that equal paths match even when the file is missing.
    // With an error code, equivalent returns false instead of throwing when a path cannot be
    // examined.
    return registered == path || std::filesystem::equivalent(registered, path, ec);
}

}  // namespace

// Checks through a read-only key first, so a registry that already names this file is not written.
// ReadString runs only once the value is known to exist.
void THostIDE::RegisterAddin(const std::string& path) {
    std::string key = std::string(BaseRegistryKey) + "\\Experts";
    TRegistry reg;
    if (reg.OpenKeyReadOnly(key) && reg.ValueExists(AddinValueName) && NamesFile(reg.ReadString(AddinValueName), path))
        return;
    reg.CloseKey();
    // The second argument lets the key be created when it is missing.
    reg.OpenKey(key, true);
    reg.WriteString(AddinValueName, path);
}

void THostIDE::RegisterHelpControl(const std::string& path) {
    TRegistry reg;
    // TRegistry starts at the current user's root, which RegisterAddin relies on; this key lives
    // under the classes root.
    reg.SetRootKey(HKEY_CLASSES_ROOT);
    if (reg.OpenKeyReadOnly(HelpControlKey) && reg.ValueExists("") && NamesFile(reg.ReadString(""), path)) return;
    reg.CloseKey();
    reg.OpenKey(HelpControlKey, true);
    reg.WriteString("", path);
}

// Tries an orderly close first, then drops the remaining modules from the end of the list. A
// standard exception is reported rather than passed on, because the destructor calls this too. The
// final loop relies on ForgetModule shrinking the count.
void THostIDE::CloseModules() {
    if (!modules_) return;
    try {
        modules_->CloseAll();
    } catch (const std::exception& e) {
        Report(std::string("Closing the open files failed: ") + e.what());
    }
    // What a notifier kept open goes anyway.
    while (modules_->GetModuleCount() > 0) modules_->ForgetModule(modules_->Module(modules_->GetModuleCount() - 1));
}

void THostIDE::Startup() {
    if (started_) return;
    // Set before the options are looked at, so a second call does nothing even when the first
    // loaded no library.
    started_ = true;
    if (!options_.LoadWizards) return;
    std::string key = std::string(BaseRegistryKey) + "\\Experts";
    // Names and paths are copied out and the registry object is gone before foreign code runs, so
    // a library may change the key without disturbing this loop.
    std::vector<std::pair<std::string, std::string>> listed;
    {
        TRegistry reg;
        if (!reg.OpenKeyReadOnly(key)) return;
        TStringList names;
        reg.GetValueNames(names);
        for (int i = 0; i < names.Count(); ++i) {
            const std::string name = names.Strings(i);
            if (reg.GetDataType(name) == rdString) listed.emplace_back(name, reg.ReadString(name));
            else Report("Wizard library \"" + name + "\" is not listed as a file name; skipped");
        }
    }
    // The splash window shows while the wizard libraries load (they may
    // decorate it), and goes when they are all loaded.
    struct TSplash {
        // The destructor removes the window on every way out of Startup, including an exception.
        TForm* Form;
        ~TSplash() {
            Form->Hide();
            delete Form;
        }
    } splash{new TForm(app_)};
    splash.Form->SetName("SplashScreen");
    splash.Form->BorderStyle = TFormBorderStyle::bsNone;
    splash.Form->Position = TPosition::poScreenCenter;
    splash.Form->SetBounds(0, 0, 420, 260);
    splash.Form->Show();
    // The result is ignored on purpose: a library that fails has been reported, and the next one
    // still gets its turn.
    for (auto& [name, path] : listed) LoadWizardLibrary(name, path);
    app_->ProcessMessages();
}

// Each failure path reports the library by name and path, and closes its handle if it had been
// opened. Only a library whose entry returned true joins libraries_.
bool THostIDE::LoadWizardLibrary(const std::string& name, const std::string& path) {
    const std::string who = "Wizard library \"" + name + "\" (" + path + ")";
    if (!FileExists(path)) {
        Report(who + " was not loaded: the file does not exist");
        return false;
    }
    // Clears an older error, so that the text read after a failed dlopen belongs to that call.
    dlerror();
    // RTLD_NOW makes an unresolved symbol fail here instead of in the middle of a later call;
    // RTLD_LOCAL keeps one library's symbols from serving those loaded after it.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        Report(who + " could not be loaded: " + (why ? why : "unknown error"));
        return false;
    }
    auto entry = reinterpret_cast<TInitWizardProc>(dlsym(handle, WizardEntryPoint));
    if (!entry) {
        Report(who + " was not loaded: it has no entry " + WizardEntryPoint);
        dlclose(handle);
        return false;
    }
    TWizardLibrary lib{name, path, handle, nullptr};
    bool ok = false;
    try {
        // The entry may fill in lib.Terminate even if it then refuses; UnloadLibrary calls it in
        // that case as well.
        ok = entry(servicesRef_.get(), nullptr, &lib.Terminate);
        if (!ok) Report(who + " refused to start");
    } catch (const std::exception& e) {
        Report(who + " failed to start: " + e.what());
    }
    // Unloading waits until the catch block has ended, because the exception object may depend on
    // code in the library.
    if (!ok) {
        UnloadLibrary(lib);
        return false;
    }
    libraries_.push_back(lib);
    return true;
}

// Clears both pointers as it goes, so a repeated call on the same entry does nothing. A terminate
// procedure that throws a standard exception does not stop the unload.
void THostIDE::UnloadLibrary(TWizardLibrary& lib) {
    if (lib.Terminate) {
        try {
            lib.Terminate();
        } catch (const std::exception& e) {
            Report("Wizard library \"" + lib.Name + "\" failed to terminate: " + e.what());
        }
        lib.Terminate = nullptr;
    }
    if (lib.Handle) dlclose(lib.Handle);
    lib.Handle = nullptr;
}

void THostIDE::Shutdown() {
    // The files close while the wizards that watch them are still there.
    if (!libraries_.empty()) CloseModules();
    // With no libraries there is nothing to end, and closing the files is left to the destructor.
    if (libraries_.empty()) return;
    // Terminate procedures first (each removes its wizard), newest first;
    // then wizards nobody removed are released while their code is still
    // there; then the libraries go, and with them their units.
    for (auto it = libraries_.rbegin(); it != libraries_.rend(); ++it) {
        if (!it->Terminate) continue;
        try {
            it->Terminate();
        } catch (const std::exception& e) {
            Report("Wizard library \"" + it->Name + "\" failed to terminate: " + e.what());
        }
        // Cleared so that UnloadLibrary below only closes the handle and does not terminate the
        // wizard twice.
        it->Terminate = nullptr;
    }
    services_->ReleaseWizards();
    for (auto it = libraries_.rbegin(); it != libraries_.rend(); ++it) UnloadLibrary(*it);
    libraries_.clear();
    services_->AbandonNotifiers();
    // Lets Startup run again and read the registry afresh.
    started_ = false;
}

// Goes down one level per caption and gives up at the first that is missing. The invisible root
// item is never returned.
TMenuItem* THostIDE::FindMenuItem(const std::string& captionPath) const {
    TMenuItem* item = mainMenu_->Items();
    for (const std::string& caption : SplitPath(captionPath)) {
        item = item->Find(caption);
        if (!item) return nullptr;
    }
    return item == mainMenu_->Items() ? nullptr : item;
}

bool THostIDE::ClickMenu(const std::string& captionPath) {
    TMenuItem* item = mainMenu_->Items();
    std::vector<TMenuItem*> path;
    // The whole path is resolved before any click, so an unknown caption returns false with
    // nothing opened.
    for (const std::string& caption : SplitPath(captionPath)) {
        item = item->Find(caption);
        if (!item) return false;
        path.push_back(item);
    }
    if (path.empty()) return false;
    // A return inside the lambda leaves only the lambda, so the outcome travels through this
    // variable. Only a hidden or disabled step makes it false.
    bool clicked = true;
    app_->Run([&] {
        // Opening each menu on the way is a click on it; then the command.
        for (TMenuItem* step : path) {
            // Idle processing is when actions refresh their state, so it runs before each step's
            // Visible and Enabled are read.
            app_->DoIdle();
            if (!step->Visible() || !step->Enabled()) {
                clicked = false;
                return;
            }
            // Earlier steps stay clicked when a later one is refused: with Save disabled,
            // "File/Save" still clicks File and then returns false.
            step->Click();
        }
    });
    app_->ProcessMessages();
    return clicked;
}

}  // namespace qv
