/*
 * Finds the IDE's menu item for running without debugging and hands its action to the expert, so
 * both work on the same action object. When settings load, a stored shortcut is put on that
 * action.
 */
#include "addin/enhancements/QVRunNoDebug.h"

#include "addin/core/QVOTALib.h"
#include "platform/rtl/Registry.h"
#include "platform/vcl/Menus.h"

namespace qv {

QV_CLASS_IMPL(TQVRunNoDebugExpert, TCustomQVExpert)

TQVRunNoDebugExpert::TQVRunNoDebugExpert() {
    TBasicAction* action = nullptr;
    Intf<INTAServices> services = Supports<INTAServices>(BorlandIDEServices);
    TMainMenu* menu = services ? services->GetMainMenu() : nullptr;
    if (TComponent* owner = menu ? menu->Owner() : nullptr)
        if (auto* item = dynamic_cast<TMenuItem*>(owner->FindComponent("RunRunNoDebugItem"))) action = item->Action();
    // Null when a step of the lookup fails, which is why LoadSettings tests the action before use.
    SetAction(action);
}

void TQVRunNoDebugExpert::LoadSettings() {
    TCustomQVBaseExpert::LoadSettings();
    TCustomAction* action = GetAction();
    if (!action) return;
    TRegIniFile ini(GetSettingsKey());
    action->SetShortCut(TShortCut(ini.ReadInteger(GetSectionName(), "ShortCut", action->ShortCut())));
}

void QVRunNoDebug_Initialization() { RegisterExpert(Intf<IInterface>(new TQVRunNoDebugExpert)); }

void QVRunNoDebug_Finalization() {}

}  // namespace qv
