// A group box whose caption is a check box: ticking it enables every
// control inside the box, clearing it disables them.
#pragma once

#include "addin/core/QVExport.h"
#include "addin/controls/QVCaptionGroupBox.h"

namespace qv {

// The caption control: a check box the box can tell from any other.
class QV_EXPORT THackCheckBox : public TCheckBox {
    QV_CLASS(THackCheckBox)
public:
    using TCheckBox::TCheckBox;
};

class QV_EXPORT TQVCheckGroupBox : public TQVCaptionGroupBox {
    QV_CLASS(TQVCheckGroupBox)
public:
    explicit TQVCheckGroupBox(TComponent* owner = nullptr);
    THackCheckBox* CheckBox() const { return static_cast<THackCheckBox*>(CaptionControl()); }
    // Raised after the user clicked the caption check box.
    TNotifyEvent OnCheckBoxClick;

protected:
    bool CaptionControlChecked() const override { return CheckBox()->Checked(); }
    void ShowCaptionState(bool checked) override { CheckBox()->SetChecked(checked); }
    const char* MeasurePrefix() const override { return "yy   "; }
    void RaiseClick(TObject* sender) override { OnCheckBoxClick(sender); }
};

}  // namespace qv
