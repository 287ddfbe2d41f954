// The configuration page "FormEditor Enhancements": the copy command's menu
// item and hot key, and the "Fast Align" submenu.
#pragma once

#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

namespace qv {

class TFormEnhCfg : public TForm {
    QV_CLASS(TFormEnhCfg)
public:
    explicit TFormEnhCfg(TComponent* owner = nullptr) : TForm(owner) {}
    // Reads the page from its form description, owned by Owner.
    static TFormEnhCfg* Create(TComponent* owner);

    bool GetCopyCompName() const { return ckbCompName->Checked(); }
    void SetCopyCompName(bool value) { ckbCompName->SetChecked(value); }
    TShortCut GetCopyShortCut() const { return hkCopyCompName->HotKey; }
    void SetCopyShortCut(TShortCut value) { hkCopyCompName->HotKey = value; }
    bool GetFastAlign() const { return chkFastAlign->Checked(); }
    void SetFastAlign(bool value) { chkFastAlign->SetChecked(value); }

    TBevel* Bevel1 = nullptr;
    TGroupBox* gbCopyComp = nullptr;
    TCheckBox* ckbCompName = nullptr;
    TLabel* Label1 = nullptr;
    THotKey* hkCopyCompName = nullptr;
    TCheckBox* chkFastAlign = nullptr;
};

}  // namespace qv
