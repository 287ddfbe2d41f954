// A group box whose caption is a radio button: one choice among the radio
// buttons and radio group boxes that share its parent.  Switching it on
// enables its inner controls and switches the siblings off; a sibling
// radio button that gets the focus checked switches it off at the next
// idle moment.
#pragma once

#include "addin/controls/QVCaptionGroupBox.h"

namespace qv {

// The caption control: a radio button with a checked flag of its own.
// Checking it never unchecks other radio buttons, and only the owning box
// can clear it.
class THackRadioButton : public TRadioButton {
    QV_CLASS(THackRadioButton)
public:
    using TRadioButton::TRadioButton;
    bool OwnChecked() const { return checked_; }
    // Setting true checks it and fires its click (unless clicks are
    // disabled); setting false from outside is ignored.
    void SetOwnChecked(bool value);
    bool ClicksDisabled = false;
    void Click() override { SetOwnChecked(true); }

private:
    friend class TQVRadioGroupBox;
    bool checked_ = false;
};

class TQVRadioGroupBox : public TQVCaptionGroupBox {
    QV_CLASS(TQVRadioGroupBox)
public:
    explicit TQVRadioGroupBox(TComponent* owner = nullptr);
    ~TQVRadioGroupBox() override;
    THackRadioButton* RadioButton() const { return static_cast<THackRadioButton*>(CaptionControl()); }
    // Raised after the user clicked the caption radio button.
    TNotifyEvent OnRadioButtonClick;

protected:
    bool CaptionControlChecked() const override { return RadioButton()->OwnChecked(); }
    void ShowCaptionState(bool checked) override;
    const char* MeasurePrefix() const override { return "yy "; }
    void RaiseClick(TObject* sender) override { OnRadioButtonClick(sender); }
    void SwitchedOn() override;

private:
    void AppIdle(TObject* sender);
    TNotifyEvent savedIdle_;
};

}  // namespace qv
