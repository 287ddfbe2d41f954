// "Modify Component Name": shows a component's old name and the proposed
// new one, the prefix fixed before an edit that holds the rest, for the
// user to confirm or change.
#pragma once

#include <string>

#include "addin/controls/QVActionControls.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

namespace qv {

class TFormSuggest : public TForm {
    QV_CLASS(TFormSuggest)
public:
    explicit TFormSuggest(TComponent* owner = nullptr);
    // Reads the dialog from its form description, owned by Owner.
    static TFormSuggest* Create(TComponent* owner);

    // The proposal before the dialog is shown; the confirmed name after OK.
    std::string NewName;
    void SetOldName(const std::string& name);
    void SetPrefix(const std::string& prefix) { prefix_ = prefix; }
    const std::string& Prefix() const { return prefix_; }
    void SetFileName(const std::string& fileName);

    // Published handlers, bound by name from the form description.
    void FormShow(TObject* sender);
    void ActionConfirmExecute(TObject* sender);

    TLabel* lblFileName = nullptr;
    TLabel* lblOldName = nullptr;
    TLabel* lblPrefix = nullptr;
    TEdit* edtName = nullptr;
    TAction* ActionConfirm = nullptr;

private:
    std::string prefix_;
    TActionControls actionControls_;
};

}  // namespace qv
