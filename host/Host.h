// The simulated IDE: the main window "AppBuilder" with the IDE's menus,
// actions, images and tool bar, the IDE's services, and the loading of
// wizard libraries listed in the registry.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/ActnList.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Menus.h"
#include "platform/toolsapi/ToolsAPI.h"

namespace qv {

class THostServices;
class THostModuleServices;
class THostPackageServices;
class THostDebuggerServices;
class THostToolServices;
class THostFileMenu;
class THostIDEWindows;

struct THostOptions {
    // The registry file; empty keeps the registry that is already open.
    std::string RegistryPath;
    // Whether the registry file's missing folders are made (on the first
    // save); otherwise a missing folder is an error at once.
    bool RegistryFolderMade = true;
    // The add-in library to register under the experts key when it is not
    // registered yet (or registered at a path that no longer exists).
    std::string AddinLibrary;
    // Load the wizard libraries listed in the registry at start-up.
    bool LoadWizards = true;
    // The help-control library to register under the classes root when no
    // existing one is registered; empty: "QVHtmlHelp.so" next to the add-in.
    std::string HelpControlLibrary;
    // Where the host tells the user about problems (stderr by default).
    std::function<void(const std::string&)> Report;
};

class THostIDE {
public:
    static constexpr const char* BaseRegistryKey = "Software\\Borland\\Delphi\\6.0";
    static constexpr const char* AddinValueName = "Quorvel";

    explicit THostIDE(THostOptions options = {});
    ~THostIDE();
    THostIDE(const THostIDE&) = delete;
    THostIDE& operator=(const THostIDE&) = delete;

    // Loads the wizard libraries (when the options ask for it).
    void Startup();
    // Calls each wizard library's terminate procedure, releases the wizards
    // and unloads the libraries, newest first.  Runs at destruction too.
    void Shutdown();

    TApplication& App() { return *app_; }
    TForm* AppBuilder() const { return appBuilder_; }
    TMainMenu* MainMenu() const { return mainMenu_; }
    TActionList* ActionList() const { return actionList_; }
    TImageList* ImageList() const { return imageList_; }
    TToolBar* StandardToolBar() const { return standardToolBar_; }
    // The application's component that owns the code editor's action lists.
    TComponent* EditorActionLists() const { return editorActionLists_; }
    THostServices& Services() { return *services_; }
    THostModuleServices& Modules() { return *modules_; }
    THostFileMenu* FileMenu() { return fileMenu_.get(); }  // nil while the host is made or goes
    THostPackageServices& Packages() { return *packages_; }
    THostDebuggerServices& Debugger() { return *debugger_; }
    // The Alignment Palette, the Object Inspector and the commands around
    // the form designer.
    THostIDEWindows& Windows() { return *windows_; }
    // False while the host is being built or torn down.
    bool HasModuleServices() const { return modules_ && packages_ && debugger_; }

    // Wizard libraries.
    struct TWizardLibrary {
        std::string Name, Path;
        void* Handle = nullptr;
        TWizardTerminateProc Terminate = nullptr;
    };
    // Loads one library and calls its entry; false (and a report naming it)
    // when it is missing, fails to load, lacks the entry or fails to start.
    bool LoadWizardLibrary(const std::string& name, const std::string& path);
    const std::vector<TWizardLibrary>& Libraries() const { return libraries_; }
    // Writes the add-in library under the experts key unless the value
    // there names it already: a registry last used by another build is
    // pointed at this one, so a checkout never runs another's add-in.
    void RegisterAddin(const std::string& path);
    // Writes the help-control library as the HTML Help control's in-process
    // server under the classes root unless it is the one registered.
    void RegisterHelpControl(const std::string& path);
    static constexpr const char* HelpControlKey =
        "CLSID\\{adb880a6-d8ff-11cf-9377-00aa003b7a11}\\InprocServer32";

    // The menu item at a caption path ("Quorvel/Help.../About..."; captions
    // compared without ampersands), or nil.
    TMenuItem* FindMenuItem(const std::string& captionPath) const;
    // Opens each menu on the path and clicks the item, as a user would;
    // errors are shown the way the IDE shows them.  False when there is no
    // such item or it is disabled or hidden.
    bool ClickMenu(const std::string& captionPath);

    void Report(const std::string& message) const;
    // Closes every open module (the IDE notifiers hear of it); modules a
    // notifier refused to close are dropped all the same.
    void CloseModules();

private:
    void BuildMainWindow();
    void ToolsOptionsExecute(TObject* sender);
    void UnloadLibrary(TWizardLibrary& lib);

    THostOptions options_;
    std::unique_ptr<TApplication> ownApp_;
    TApplication* app_ = nullptr;
    TForm* appBuilder_ = nullptr;
    TMainMenu* mainMenu_ = nullptr;
    TActionList* actionList_ = nullptr;
    TImageList* imageList_ = nullptr;
    TToolBar* standardToolBar_ = nullptr;
    TComponent* editorActionLists_ = nullptr;
    Intf<IBorlandIDEServices> servicesRef_;
    THostServices* services_ = nullptr;
    Intf<THostModuleServices> modules_;
    Intf<THostPackageServices> packages_;
    Intf<THostDebuggerServices> debugger_;
    std::unique_ptr<THostToolServices> toolServices_;
    std::unique_ptr<THostFileMenu> fileMenu_;
    std::unique_ptr<THostIDEWindows> windows_;
    std::vector<TWizardLibrary> libraries_;
    bool started_ = false;
};

}  // namespace qv
