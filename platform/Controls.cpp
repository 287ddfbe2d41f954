/*
 * Keeps the control tree and reports property changes to one process-wide observer. Inserting,
 * removing and destroying controls all lead to SetParent, which changes the child lists and the
 * parent pointer together. Setters call Changed after storing the new value, so the observer reads
 * the current state. Messages enter through Perform, which calls WindowProc, bound to WndProc by
 * the constructor.
 */
#include "platform/Controls.h"

#include <algorithm>

#include "platform/Forms.h"
#include "platform/Menus.h"

namespace qv {

QV_CLASS_IMPL(TControl, TComponent)
QV_CLASS_IMPL(TWinControl, TControl)
QV_CLASS_IMPL(TCustomControl, TWinControl)
QV_CLASS_IMPL(TGraphicControl, TControl)

static TUIObserver gObserver = nullptr;
void SetUIObserver(TUIObserver observer) { gObserver = observer; }
TUIObserver GetUIObserver() { return gObserver; }

TControl::TControl(TComponent* owner) : TComponent(owner) {}

TControl::~TControl() {
    if (parent_) parent_->RemoveControl(this);
}

void TControl::SetParent(TWinControl* parent) {
    if (parent == parent_) return;
    if (parent_) {
        auto& list = parent_->controls_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    parent_ = parent;
    if (parent_) parent_->controls_.push_back(this);
    Changed("Parent");
}

void TControl::SetBounds(int left, int top, int width, int height) {
    Left = left;
    Top = top;
    Width = width;
    Height = height;
    // Reported even when the bounds are the same, unlike the setters below, which return early.
    Changed("Bounds");
}

void TControl::SetCaption(const std::string& caption) {
    if (caption == caption_) return;
    caption_ = caption;
    Changed("Caption");
}

void TControl::SetVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    Changed("Visible");
}

void TControl::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    Changed("Enabled");
}

void TControl::Click() {
    if (OnClick) OnClick(this);
}

void TControl::Changed(const char* what) {
    // A control under destruction stays silent, since the observer would receive a partly
    // destroyed object.
    if (gObserver && !IsDestroying()) gObserver(this, what);
}

void TControl::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    // The menu can be destroyed before the control; forgetting it here avoids a dangling pointer.
    if (operation == TOperation::opRemove && component == static_cast<TComponent*>(PopupMenu)) PopupMenu = nullptr;
}

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {
    WindowProc = Bind<&TWinControl::WndProc>(this);
}

TWinControl::~TWinControl() {
    // Children that are owned elsewhere outlive us: detach them.
    while (!controls_.empty()) controls_.back()->SetParent(nullptr);
}

void TWinControl::InsertControl(TControl* c) { c->SetParent(this); }

void TWinControl::RemoveControl(TControl* c) {
    if (c->Parent() == this) c->SetParent(nullptr);
}

intptr_t TWinControl::Perform(unsigned msg, intptr_t wparam, intptr_t lparam) {
    TMessage m{msg, wparam, lparam, 0};
    // Goes through the field, not straight to WndProc, so a replaced WindowProc sees the message;
    // Result stays 0 unless a handler sets it.
    WindowProc(m);
    return m.Result;
}

void TWinControl::WndProc(TMessage& message) {
    switch (message.Msg) {
        case WM_LBUTTONDBLCLK:
            if (OnDblClick) OnDblClick(this);
            break;
        // Releasing the button is what clicks; no press has to come first.
        case WM_LBUTTONUP:
            Click();
            break;
        default:
            break;
    }
}

bool TWinControl::Focused() const { return Application() && Application()->FocusedControl() == this; }

void TWinControl::SetFocus() {
    if (Application()) Application()->SetFocusedControl(this);
}

}  // namespace qv
