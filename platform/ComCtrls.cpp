/*
 * Ties tool buttons to actions and pages to page controls. A button with an action holds a link
 * that copies the action's properties into it. A page changes its control through
 * TTabSheet::SetPageControl, which updates the page list, the active page and the parent together;
 * the destructors of both page and control go through it, so neither side keeps a dangling
 * pointer.
 */
#include "platform/ComCtrls.h"

#include <algorithm>

namespace qv {

QV_CLASS_IMPL(TToolButton, TGraphicControl)
QV_CLASS_IMPL(TToolBar, TWinControl)
QV_CLASS_IMPL(TTabControl, TWinControl)
QV_CLASS_IMPL(TTabSheet, TWinControl)
QV_CLASS_IMPL(TPageControl, TWinControl)

void TToolButtonActionLink::ActionChanged() {
    auto* a = dynamic_cast<TCustomAction*>(Action());
    // An action that is not a TCustomAction leaves the button as it is.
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
    // A button's own handler replaces the action; one click does not run both.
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

TTabSheet::~TTabSheet() { SetPageControl(nullptr); }

void TTabSheet::SetPageControl(TPageControl* control) {
    if (control == pageControl_) return;
    if (pageControl_) {
        auto& pages = pageControl_->pages_;
        pages.erase(std::remove(pages.begin(), pages.end(), this), pages.end());
        // The first remaining page takes over without OnChange, which only SetActivePage fires.
        if (pageControl_->active_ == this) pageControl_->active_ = pages.empty() ? nullptr : pages.front();
    }
    pageControl_ = control;
    if (control) {
        control->pages_.push_back(this);
        if (!control->active_) control->active_ = this;
    }
    SetParent(control);
}

int TTabSheet::PageIndex() const {
    if (!pageControl_) return -1;
    auto& pages = pageControl_->pages_;
    return int(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

// Runs before the base destructor, while pages_ still exists; each call shortens the list, which
// ends the loop.
TPageControl::~TPageControl() {
    while (!pages_.empty()) pages_.back()->SetPageControl(nullptr);
}

void TPageControl::SetActivePage(TTabSheet* page) {
    if (page && page->PageControl() != this) return;
    if (page == active_) return;
    active_ = page;
    if (OnChange) OnChange(this);
}

int TPageControl::ActivePageIndex() const { return active_ ? active_->PageIndex() : -1; }

void TPageControl::SetActivePageIndex(int index) {
    // An index out of range clears the active page: with three pages, 3 or -1 passes null on.
    SetActivePage(index >= 0 && index < PageCount() ? pages_[size_t(index)] : nullptr);
}

}  // namespace qv
