/*
 * Keeps a radio caption, its box and the siblings under the same parent in step. A click sets the
 * button's own flag, the base handler switches the box on, SwitchedOn turns the siblings off, and
 * painting writes the state back to the button. An idle handler chained into the application
 * covers focused siblings that became checked without telling this box.
 */
#include "addin/controls/QVRadioGroupBox.h"

#include "platform/vcl/Forms.h"

namespace qv {

QV_CLASS_IMPL(THackRadioButton, TRadioButton)
QV_CLASS_IMPL(TQVRadioGroupBox, TQVCaptionGroupBox)

// The standard button message that sets a button's check mark.
constexpr unsigned BM_SETCHECK = 0x00F1;

void THackRadioButton::SetOwnChecked(bool value) {
    if (!value || checked_) return;
    // Set before the message and the click: the click handler repaints the box, which calls back
    // here and must stop at the test above.
    checked_ = true;
    if (GetPropInfo(this, "TabStop")) SetOrdProp(this, "TabStop", 1);
    Perform(BM_SETCHECK, 1);
    Changed("Checked");
    if (!ClicksDisabled) TButtonControl::Click();
}

TQVRadioGroupBox::TQVRadioGroupBox(TComponent* owner) : TQVCaptionGroupBox(owner, new THackRadioButton(nullptr)) {
    // Written directly to match the base's initial Checked without raising a click during
    // construction.
    RadioButton()->checked_ = true;
    if (TApplication* app = Application()) {
        savedIdle_ = app->OnIdle;
        app->OnIdle = Bind<&TQVRadioGroupBox::AppIdle>(this);
    }
}

TQVRadioGroupBox::~TQVRadioGroupBox() {
    TApplication* app = Application();
    if (app && app->OnIdle.Func == Bind<&TQVRadioGroupBox::AppIdle>(this).Func) app->OnIdle = savedIdle_;
}

// Painting is the one place the caption's flag is cleared.
void TQVRadioGroupBox::ShowCaptionState(bool checked) {
    THackRadioButton* button = RadioButton();
    if (checked) {
        button->SetOwnChecked(true);
    } else if (button->checked_) {
        button->checked_ = false;
        button->Perform(BM_SETCHECK, 0);
        button->Changed("Checked");
    }
}

void TQVRadioGroupBox::SwitchedOn() {
    TWinControl* parent = Parent();
    if (!parent) return;
    const std::vector<TControl*> siblings = parent->ControlList();
    for (TControl* sibling : siblings) {
        if (sibling == this) continue;
        // Switching a box off does not call its SwitchedOn, so the boxes cannot bounce the change
        // back.
        if (auto* box = dynamic_cast<TQVRadioGroupBox*>(sibling)) box->SetChecked(false);
        else if (auto* radio = dynamic_cast<TRadioButton*>(sibling)) radio->SetChecked(false);
    }
}

void TQVRadioGroupBox::AppIdle(TObject* sender) {
    TControl* focused = Application() ? Application()->FocusedControl() : nullptr;
    // A control inside the box has the box as its parent, so focus there does not switch it off.
    if (focused && focused != this && focused->Parent() == Parent()) {
        auto* box = dynamic_cast<TQVRadioGroupBox*>(focused);
        auto* radio = dynamic_cast<TRadioButton*>(focused);
        if ((box && box->Checked()) || (radio && radio->Checked())) SetChecked(false);
    }
    // The handler that was there before runs whether or not a control has
    // the focus, so no other idle work is starved.
    if (savedIdle_) savedIdle_(sender);
}

QV_PUBLISHED(TQVRadioGroupBox) {
    PublishCaptionGroupBox(p);
    p.Prop("Checked", &TQVRadioGroupBox::Checked, &TQVRadioGroupBox::SetChecked).NoDefault();
    p.Field("OnRadioButtonClick", &TQVRadioGroupBox::OnRadioButtonClick);
}

}  // namespace qv
