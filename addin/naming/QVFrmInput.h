// "Input Component Prefix": asks for the prefix of a class that has none,
// with a box that stops further questions.
#pragma once

#include <string>

#include "addin/controls/QVActionControls.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

namespace qv {

class TREEdit;

class TFormInput : public TForm {
    QV_CLASS(TFormInput)
public:
    explicit TFormInput(TComponent* owner = nullptr);
    static TFormInput* Create(TComponent* owner);

    void SetPrompt(const std::string& prompt);
    std::string Prefix() const;
    bool NoPrompt() const;

    // Published handlers, bound by name from the form description.
    void FormShow(TObject* sender);
    void ActionConfirmUpdate(TObject* sender);
    void ActionConfirmExecute(TObject* sender);

    TLabel* lblPrompt = nullptr;
    TREEdit* reePrefix = nullptr;
    TCheckBox* chkNoPrompt = nullptr;
    TAction* ActionConfirm = nullptr;

private:
    TActionControls actionControls_;
};

// The prompt for a class without a prefix.
std::string PrefixPrompt(const std::string& className);

}  // namespace qv
