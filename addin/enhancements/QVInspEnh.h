// Object Inspector enhancements: the IDE's Cut, Copy, Paste and Delete
// commands and its Undo and Redo commands in the inspector's context menu,
// each group switched on and off on its configuration page.
#pragma once

#include "addin/core/QVExpert.h"
#include "platform/vcl/Menus.h"

namespace qv {

class TFormInspCfg;

class TQVInspEnhExpert : public TNotifierObject, public virtual IQVXWizard, public virtual IQVXIDEEnhConfigIntf {
    QV_CLASS(TQVInspEnhExpert)
public:
    void* QueryInterface(const TGUID& iid) override;

    // IQVXWizard
    bool GetActive() override { return active_; }
    void SetActive(bool value) override { active_ = value; }
    std::string GetIDString() override { return "Quorvel.InspectorEnh"; }
    std::string GetName() override { return "InspectorEnhExpert"; }
    bool GetState() override { return true; }
    void LoadSettings() override;
    void SaveSettings() override;
    void Execute() override {}

    // IQVXIDEEnhConfigIntf
    TCustomForm* GetConfigForm(TComponent* owner) override;
    std::string GetConfigCaption() override { return "Property Inspector"; }

    // The inspector's context menu: "LocalPopupMenu" of the main window's
    // "PropertyInspector", or nil.
    static TPopupMenu* InspectorMenu();
    void InstallEditMenu();
    void InstallUndoMenu();
    void RemoveEditMenu();
    void RemoveUndoMenu();

    bool InstallEdit = false;
    bool InstallUndo = false;

private:
    bool active_ = true;
    TComponentPtr<TFormInspCfg> configPage_;
};

void QVInspEnh_Initialization();
void QVInspEnh_Finalization();

}  // namespace qv
