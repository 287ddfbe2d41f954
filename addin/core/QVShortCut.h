// The "Define ShortCut" dialog: one hot-key edit in which the user presses
// the key combination for a command.
#pragma once

#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ShortCuts.h"
#include "platform/vcl/StdCtrls.h"

namespace qv {

class TFormShortCut : public TForm {
    QV_CLASS(TFormShortCut)
public:
    explicit TFormShortCut(TComponent* owner = nullptr);
    // Reads the dialog from its form description, owned by Owner.
    static TFormShortCut* Create(TComponent* owner);

    // Shows the dialog modally, preset with ShortCut unless that is 0 (the
    // edit then starts with its own key, Alt+A); true and the chosen key
    // in ShortCut when the user pressed OK.
    static bool Execute(TShortCut& shortCut);

    // Published handler, bound by name from the form description.
    void btnOKClick(TObject* sender);

    TGroupBox* gbShortCut = nullptr;
    THotKey* hkHotKey = nullptr;
    TButton* btnOK = nullptr;
    TButton* btnCancel = nullptr;
};

}  // namespace qv
