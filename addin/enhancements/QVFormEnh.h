// Form designer enhancements: the command "Copy Component(s) Name(s}" (an IDE
// action with its own shortcut, and an item at the top of the designer's
// context menu) and the "Fast Align" submenu of alignment commands.  Both
// items are put into the designer's context menu when its menu loop starts,
// seen through the window of the popup-menu list.
#pragma once

#include "addin/core/QVExpert.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Menus.h"

namespace qv {

class TFormEnhCfg;

class TQVFormEnhExpert : public TCustomQVEnhExpert {
    QV_CLASS(TQVFormEnhExpert)
public:
    TQVFormEnhExpert();
    ~TQVFormEnhExpert() override;

    // IQVXWizard
    std::string GetIDString() override { return ""; }
    std::string GetName() override { return ""; }
    void Execute() override {}
    std::string GetSectionName() override { return "FormEnh"; }
    void LoadSettings() override;
    void SaveSettings() override;

    // IQVXIDEEnhConfigIntf
    TCustomForm* GetConfigForm(TComponent* owner) override;
    std::string GetConfigCaption() override { return "FormEditor Enhancements"; }

    // The names of the components selected in the designer go to the
    // clipboard; invoked from the form, the unit comes to the front.
    void CopyComponentNames(TObject* sender);
    void PopupActionUpdate(TObject*) {}

    void InstallPopupHook();
    void RemovePopupHook();
    void PopupWndProc(TMessage& message);
    // Takes the items this expert put into context menus out again and
    // frees them, and the IDE action with them (the add-in is unloading).
    void RemoveIDEItems();

    bool CopyCompName = false;
    bool FastAlign = false;
    TShortCut CopyShortCut = 0;
    TComponentPtr<TFormEnhCfg> ConfigPage;
    TAction* PopupAction = nullptr;
    TComponentPtr<TAction> IDEAction;
    TActionList* ActionList = nullptr;
    TWndMethod OldWndProc;

private:
    void ChangeDesignerMenu(TPopupMenu& menu);
    bool hooked_ = false;
};

// The expert the unit created (nil before its start and after its end).
extern TQVFormEnhExpert* FormEnhExpert;

void QVFormEnh_Initialization();
void QVFormEnh_Finalization();

}  // namespace qv
