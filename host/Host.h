// The simulated IDE: the main window "AppBuilder" with the IDE's menus,
// actions, images and tool bar, the IDE's services, and the loading of
// wizard libraries listed in the registry.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ActnList.h"
#include "platform/ComCtrls.h"
#include "platform/Forms.h"
#include "platform/ImgList.h"
#include "platform/Menus.h"
#include "platform/ToolsAPI.h"

namespace qv {

class THostServices;

struct THostOptions {
    // The registry file; empty keeps the registry that is already open.
    std::string RegistryPath;
    // The add-in library to register under the experts key when it is not
    // registered yet (or registered at a path that no longer exists).
    std::string AddinLibrary;
    // Load the wizard libraries listed in the registry at start-up.
    bool LoadWizards = true;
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
    THostServices& Services() { return *services_; }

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
    // Writes the add-in library under the experts key unless a value
    // already points at an existing file.
    void RegisterAddin(const std::string& path);

    // The menu item at a caption path ("Quorvel/Help.../About..."; captions
    // compared without ampersands), or nil.
    TMenuItem* FindMenuItem(const std::string& captionPath) const;
    // Opens each menu on the path and clicks the item, as a user would;
    // errors are shown the way the IDE shows them.  False when there is no
    // such item or it is disabled or hidden.
    bool ClickMenu(const std::string& captionPath);

    void Report(const std::string& message) const;

private:
    void BuildMainWindow();
    void UnloadLibrary(TWizardLibrary& lib);

    THostOptions options_;
    std::unique_ptr<TApplication> ownApp_;
    TApplication* app_ = nullptr;
    TForm* appBuilder_ = nullptr;
    TMainMenu* mainMenu_ = nullptr;
    TActionList* actionList_ = nullptr;
    TImageList* imageList_ = nullptr;
    TToolBar* standardToolBar_ = nullptr;
    Intf<IBorlandIDEServices> servicesRef_;
    THostServices* services_ = nullptr;
    std::vector<TWizardLibrary> libraries_;
    bool started_ = false;
};

}  // namespace qv
