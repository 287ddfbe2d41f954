// The configuration page "Property Inspector": which of the IDE's command
// groups go into the Object Inspector's context menu.
#pragma once

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

namespace qv {

class TFormInspCfg : public TForm {
    QV_CLASS(TFormInspCfg)
public:
    explicit TFormInspCfg(TComponent* owner = nullptr) : TForm(owner) {}
    static TFormInspCfg* Create(TComponent* owner);

    TBevel* Bevel1 = nullptr;
    TCheckBox* ckbEditMenu = nullptr;
    TCheckBox* ckbUndoMenu = nullptr;
};

}  // namespace qv
