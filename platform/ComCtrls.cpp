#include "platform/ComCtrls.h"

namespace qv {

QV_CLASS_IMPL(TToolButton, TGraphicControl)
QV_CLASS_IMPL(TToolBar, TWinControl)

void TToolButtonActionLink::ActionChanged() {
    auto* a = dynamic_cast<TCustomAction*>(Action());
    if (!a) return;
    client_->SetCaption(a->Caption());
    client_->Hint = a->Hint();
    client_->SetEnabled(a->Enabled());
    client_->SetVisible(a->Visible());
    client_->ImageIndex = a->ImageIndex();
    client_->Down = a->Checked();
}
TComponent* TToolButtonActionLink::Client() const { return client_; }

TToolButton::TToolButton(TComponent* owner) : TGraphicControl(owner) {}
TToolButton::~TToolButton() { delete link_; }

void TToolButton::SetAction(TBasicAction* action) {
    if (!action) {
        delete link_;
        link_ = nullptr;
        return;
    }
    if (!link_) link_ = new TToolButtonActionLink(this);
    link_->SetAction(action);
}

void TToolButton::Click() {
    if (!Enabled()) return;
    if (OnClick) OnClick(this);
    else if (link_) link_->Execute();
}

int TToolBar::ButtonCount() const {
    int n = 0;
    for (TControl* c : ControlList())
        if (dynamic_cast<TToolButton*>(c)) ++n;
    return n;
}

TToolButton* TToolBar::Buttons(int index) const {
    int n = 0;
    for (TControl* c : ControlList())
        if (auto* b = dynamic_cast<TToolButton*>(c)) {
            if (n == index) return b;
            ++n;
        }
    return nullptr;
}

}  // namespace qv
