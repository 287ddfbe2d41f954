// The "Editor" page of the configuration dialog: the five switches of the
// code editor enhancements.
#pragma once

#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

namespace qv {

class TFormEditorCfg : public TForm {
    QV_CLASS(TFormEditorCfg)
public:
    explicit TFormEditorCfg(TComponent* owner = nullptr);
    // Reads the page from its form description, owned by Owner.
    static TFormEditorCfg* Create(TComponent* owner);

    // The page becomes visible in the dialog: FormShow runs then.
    void SetVisible(bool visible) override;

    // Published handlers.
    void FormShow(TObject* sender);
    void chkPersistBookmarkClick(TObject* sender);

    TCheckBox* ckbSelectAll = nullptr;
    TCheckBox* ckbBreakpoint = nullptr;
    TCheckBox* ckbDblClickClose = nullptr;
    TCheckBox* ckbImpl = nullptr;
    TCheckBox* chkPersistBookmark = nullptr;

private:
    bool shown_ = false;
};

}  // namespace qv
