// The expert contract: the interfaces through which the expert manager, the
// action manager and the configuration dialog talk to an expert, the three
// base classes, the two registration lists and the settings key.
#pragma once

#include <string>
#include <vector>

#include "addin/core/QVExport.h"
#include "platform/vcl/ActnList.h"
#include "platform/rtl/Classes.h"
#include "platform/vcl/Forms.h"
#include "platform/toolsapi/ToolsAPI.h"

namespace qv {

class TIcon;

class QV_EXPORT IQVXWizard : public virtual IInterface {
public:
    static const TGUID IID;
    virtual bool GetActive() = 0;
    virtual void SetActive(bool value) = 0;
    virtual std::string GetIDString() = 0;
    virtual std::string GetName() = 0;
    virtual bool GetState() = 0;
    virtual void LoadSettings() = 0;
    virtual void SaveSettings() = 0;
    virtual void Execute() = 0;
};

class QV_EXPORT IQVXActionIntf : public virtual IInterface {
public:
    static const TGUID IID;
    virtual void SetAction(TBasicAction* action) = 0;
    virtual TCustomAction* GetAction() = 0;
    // True and a new icon that the caller owns, or false and nil.
    virtual bool GetIcon(TIcon*& icon) = 0;
};

class QV_EXPORT IQVXIDEEnhConfigIntf : public virtual IInterface {
public:
    static const TGUID IID;
    virtual TCustomForm* GetConfigForm(TComponent* owner) = 0;
    virtual std::string GetConfigCaption() = 0;
};

class QV_EXPORT IQVXConfigIntf : public virtual IInterface {
public:
    static const TGUID IID;
    virtual void Configure() = 0;
};

// Base of every expert: the active switch and its "Active" setting.
class QV_EXPORT TCustomQVBaseExpert : public TNotifierObject, public virtual IQVXWizard {
    QV_CLASS(TCustomQVBaseExpert)
public:
    TCustomQVBaseExpert();
    void* QueryInterface(const TGUID& iid) override;

    // The expert's section under the settings key.
    virtual std::string GetSectionName() = 0;
    bool GetActive() override { return Active; }
    void SetActive(bool value) override;
    bool GetState() override { return true; }
    void LoadSettings() override;
    void SaveSettings() override;

protected:
    bool Active = true;
};

// Base of the command experts: one action, its shortcut setting and icon.
class QV_EXPORT TCustomQVExpert : public TCustomQVBaseExpert, public virtual IQVXActionIntf {
    QV_CLASS(TCustomQVExpert)
public:
    // Creates the expert's action, owned by the host's main window, in the
    // category "Quorvel".  Fails with "Can not Find AppBuilder Class" when
    // there is no main window.
    TCustomQVExpert();
    ~TCustomQVExpert() override;
    void* QueryInterface(const TGUID& iid) override;

    void SetActive(bool value) override;
    void LoadSettings() override;
    void SaveSettings() override;

    void SetAction(TBasicAction* action) override;
    TCustomAction* GetAction() override { return Action.get(); }
    bool GetIcon(TIcon*& icon) override;
    // The name of the icon resource (type "IMG"); empty for none.
    virtual std::string GetIconName() { return ""; }

protected:
    TComponentPtr<TCustomAction> Action;

private:
    TComponentPtr<TCustomAction> ownAction_;  // the action this expert created
    // The handlers a host action had when SetAction took it; they are put
    // back when the expert goes, so nothing of ours stays on it.
    TNotifyEvent hostOnExecute_, hostOnUpdate_;
    THintEvent hostOnHint_;
};

// Base of the IDE enhancements that keep their own settings.
class QV_EXPORT TCustomQVEnhExpert : public TCustomQVBaseExpert, public virtual IQVXIDEEnhConfigIntf {
    QV_CLASS(TCustomQVEnhExpert)
public:
    void* QueryInterface(const TGUID& iid) override;
};

// --- registration lists ------------------------------------------------------
QV_EXPORT void RegisterExpert(const Intf<IInterface>& expert);
QV_EXPORT void RegisterIDEEnhancement(const Intf<IInterface>& expert);
// The first command expert whose name equals `name` exactly, or nil.
QV_EXPORT Intf<IInterface> FindExpert(const std::string& name);
QV_EXPORT Intf<IInterface> GetExpert(int index);
QV_EXPORT Intf<IInterface> GetIDEEnhancement(int index);
QV_EXPORT int ExpertCount();
QV_EXPORT int IDEEnhancementCount();

// The registry key of the add-in's settings: the IDE's base key + "\Quorvel\".
QV_EXPORT std::string GetSettingsKey();
// The IDE's main window, the application's component "AppBuilder".
QV_EXPORT TCustomForm* GetAppBuilder();
// A handle of the add-in's own library, for its resources.
QV_EXPORT void* AddinModule();

// Unit start and end (StartUnits, and the unloading of the library).
void QVExpert_Initialization();
void QVExpert_Finalization();

}  // namespace qv
