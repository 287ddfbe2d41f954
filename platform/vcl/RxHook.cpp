/*
 * Puts a component's handler in front of a control's window procedure and takes it out again. Hook
 * saves the procedure it replaces, HookProc passes messages on to it, and Unhook relinks the
 * chain, using the shared list when a later hook sits on top.
 */
#include "platform/vcl/RxHook.h"

#include <algorithm>
#include <vector>

namespace qv {

QV_CLASS_IMPL(TRxWindowHook, TComponent)

namespace {
// Every installed hook, so that one taken out of the middle of a chain can
// hand its predecessor to the hook installed after it.
std::vector<TRxWindowHook*>& InstalledHooks() {
    // Never freed, so hooks destroyed late in program exit can still use the list.
    static auto* hooks = new std::vector<TRxWindowHook*>;
    return *hooks;
}
}  // namespace

TRxWindowHook::TRxWindowHook(TComponent* owner) : TComponent(owner) {}

TRxWindowHook::~TRxWindowHook() { Unhook(); }

void TRxWindowHook::SetWinControl(TWinControl* control) {
    if (control == control_) return;
    // Has to run while control_ still names the old control, whose procedure it restores.
    Unhook();
    if (control_) control_->RemoveFreeNotification(this);
    control_ = control;
    if (control_) control_->FreeNotification(this);
    if (active_) Hook();
}

// Without a control only the wish is recorded; SetWinControl hooks once one is set.
void TRxWindowHook::SetActive(bool active) {
    active_ = active;
    if (active) Hook();
    else Unhook();
}

void TRxWindowHook::Hook() {
    if (hooked_ || !control_ || IsDestroying()) return;
    previous_ = control_->WindowProc;
    control_->WindowProc = Bind<&TRxWindowHook::HookProc>(this);
    hooked_ = true;
    InstalledHooks().push_back(this);
}

void TRxWindowHook::Unhook() {
    if (!hooked_) return;
    hooked_ = false;
    auto& hooks = InstalledHooks();
    hooks.erase(std::remove(hooks.begin(), hooks.end(), this), hooks.end());
    const TWndMethod mine = Bind<&TRxWindowHook::HookProc>(this);
    if (control_->WindowProc == mine) {
        control_->WindowProc = previous_;
        return;
    }
    // If A was hooked before B, messages go B, A, original. Removing A hands the original to B, so
    // B does not call into a removed hook.
    for (TRxWindowHook* later : hooks)
        if (later->control_ == control_ && later->previous_ == mine) later->previous_ = previous_;
}

void TRxWindowHook::HookProc(TMessage& message) {
    bool handled = false;
    if (BeforeMessage) BeforeMessage(this, message, handled);
    // A message marked handled stops here, but AfterMessage still runs and sees the flag.
    if (!handled && previous_) previous_(message);
    if (AfterMessage) AfterMessage(this, message, handled);
}

void TRxWindowHook::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation == TOperation::opRemove && component == control_) {
        // The control is going with its window procedure: nothing to put back.
        hooked_ = false;
        auto& hooks = InstalledHooks();
        hooks.erase(std::remove(hooks.begin(), hooks.end(), this), hooks.end());
        control_ = nullptr;
    }
}

}  // namespace qv
