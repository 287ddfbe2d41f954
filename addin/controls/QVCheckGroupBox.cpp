/*
 * Makes a check box the caption of the shared group box and publishes the result.
 */
#include "addin/controls/QVCheckGroupBox.h"

namespace qv {

QV_CLASS_IMPL(THackCheckBox, TCheckBox)
QV_CLASS_IMPL(TQVCheckGroupBox, TQVCaptionGroupBox)

TQVCheckGroupBox::TQVCheckGroupBox(TComponent* owner) : TQVCaptionGroupBox(owner, new THackCheckBox(nullptr)) {
    // The base starts with Checked true, so the caption starts ticked to agree.
    CheckBox()->SetChecked(true);
}

QV_PUBLISHED(TQVCheckGroupBox) {
    PublishCaptionGroupBox(p);
    p.Prop("Checked", &TQVCheckGroupBox::Checked, &TQVCheckGroupBox::SetChecked).Def(true);
    p.Field("OnCheckBoxClick", &TQVCheckGroupBox::OnCheckBoxClick);
}

}  // namespace qv
