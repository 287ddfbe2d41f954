// The configuration page "Toolsbar": the switch that installs the tool bar.
#pragma once

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

namespace qv {

class TFormToolbar : public TForm {
    QV_CLASS(TFormToolbar)
public:
    explicit TFormToolbar(TComponent* owner = nullptr) : TForm(owner) {}
    static TFormToolbar* Create(TComponent* owner);

    TBevel* Bevel1 = nullptr;
    TCheckBox* ckbActive = nullptr;
};

}  // namespace qv
