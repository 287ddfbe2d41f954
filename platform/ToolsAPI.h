// The IDE's open tools interfaces: what an add-in may ask of the IDE.  The
// host implements them; the add-in reaches the IDE only through them.
// Services are asked for at run time: Supports<IOTAServices>(BorlandIDEServices).
#pragma once

#include <string>

#include "platform/System.h"

namespace qv {

class TMainMenu;
class TCustomActionList;
class TCustomImageList;
class TToolBar;
class IOTAProject;

// --- notifiers -------------------------------------------------------------
class IOTANotifier : public virtual IInterface {
public:
    static const TGUID IID;
    virtual void AfterSave() = 0;
    virtual void BeforeSave() = 0;
    virtual void Destroyed() = 0;
    virtual void Modified() = 0;
};

enum TWizardStateFlag : unsigned { wsEnabled = 1u << 0, wsChecked = 1u << 1 };
using TWizardState = unsigned;

class IOTAWizard : public virtual IOTANotifier {
public:
    static const TGUID IID;
    virtual std::string GetIDString() = 0;
    virtual std::string GetName() = 0;
    virtual TWizardState GetState() = 0;
    virtual void Execute() = 0;
};

// File notification codes, numbered as the IDE numbers them.
enum TOTAFileNotification : int {
    ofnFileOpening = 0,
    ofnFileOpened = 1,
    ofnFileClosing = 2,
    ofnDefaultDesktopLoad = 3,
    ofnDefaultDesktopSave = 4,
    ofnProjectDesktopLoad = 5,
    ofnProjectDesktopSave = 6,
    ofnPackageInstalled = 7,
    ofnPackageUninstalled = 8,
    ofnActiveProjectChanged = 9,
};

class IOTAIDENotifier : public virtual IOTANotifier {
public:
    static const TGUID IID;
    virtual void FileNotification(TOTAFileNotification code, const std::string& fileName, bool& cancel) = 0;
    virtual void BeforeCompile(IOTAProject* project, bool& cancel) = 0;
    virtual void AfterCompile(bool succeeded) = 0;
};

// The notifier base every add-in object derives from: reference counted,
// its notifications do nothing.
class TNotifierObject : public TInterfacedObject, public virtual IOTANotifier {
    QV_CLASS(TNotifierObject)
public:
    void* QueryInterface(const TGUID& iid) override;
    void AfterSave() override {}
    void BeforeSave() override {}
    void Destroyed() override {}
    void Modified() override {}
};

// --- services --------------------------------------------------------------
class IBorlandIDEServices : public virtual IInterface {
public:
    static const TGUID IID;
};

class IOTAEnvironmentOptions : public virtual IInterface {
public:
    static const TGUID IID;
    // The option's value as text; empty for an unknown option.
    virtual std::string GetOptionValue(const std::string& name) = 0;
    virtual void SetOptionValue(const std::string& name, const std::string& value) = 0;
};

class IOTAServices : public virtual IInterface {
public:
    static const TGUID IID;
    // The key under the current user's root where the IDE keeps its settings.
    virtual std::string GetBaseRegistryKey() = 0;
    virtual int AddNotifier(const Intf<IOTAIDENotifier>& notifier) = 0;
    virtual void RemoveNotifier(int index) = 0;
    // nil when the IDE offers no options.
    virtual Intf<IOTAEnvironmentOptions> GetEnvironmentOptions() = 0;
};

class IOTAWizardServices : public virtual IInterface {
public:
    static const TGUID IID;
    // Returns an index that RemoveWizard accepts; -1 when refused.
    virtual int AddWizard(const Intf<IOTAWizard>& wizard) = 0;
    virtual void RemoveWizard(int index) = 0;
};

// Native services: the IDE's live menu, actions, images and tool bars.
class INTAServices : public virtual IInterface {
public:
    static const TGUID IID;
    virtual TMainMenu* GetMainMenu() = 0;
    virtual TCustomActionList* GetActionList() = 0;
    virtual TCustomImageList* GetImageList() = 0;
    virtual TToolBar* GetToolBar(const std::string& name) = 0;
};

// The IDE's services, set by the IDE (and by a wizard library's entry).
extern Intf<IBorlandIDEServices> BorlandIDEServices;

// --- wizard libraries --------------------------------------------------------
// A wizard library exports extern "C" INITWIZARD0001 with this signature.
using TWizardRegisterProc = bool (*)(IOTAWizard* wizard);
using TWizardTerminateProc = void (*)();
using TInitWizardProc = bool (*)(IBorlandIDEServices* services, TWizardRegisterProc registerProc,
                                 TWizardTerminateProc* terminate);
inline constexpr const char* WizardEntryPoint = "INITWIZARD0001";

}  // namespace qv
