// "Prefix Expert": the range of the batch command, all forms of the project
// or the current form (offered only while the current file is a form file).
#pragma once

#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

namespace qv {

class TFormPrefix : public TForm {
    QV_CLASS(TFormPrefix)
public:
    explicit TFormPrefix(TComponent* owner = nullptr);
    // Reads the dialog and enables "Current Form" from the IDE's current file.
    static TFormPrefix* Create(TComponent* owner);

    bool CurrentFormChosen() const { return rbCurrent->Checked(); }

    // Published handlers, bound by name from the form description.
    void btnHelpClick(TObject* sender);

    TRadioButton* rbAll = nullptr;
    TRadioButton* rbCurrent = nullptr;
    TButton* btnPrefix = nullptr;
    TButton* btnHelp = nullptr;
};

}  // namespace qv
