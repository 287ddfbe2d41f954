/*
 * Asks for a prefix in a dialog read from a form resource. Create fills the control pointers,
 * which the accessors use without a test, so a form must come from there and not from the bare
 * constructor. The edit control decides whether the entry is valid, and the confirm action is
 * enabled to match.
 */
#include "addin/naming/QVFrmInput.h"

#include <memory>

#include "addin/controls/REEdit.h"
#include "addin/core/QVFormResource.h"
#include "platform/rtl/SysUtils.h"

namespace qv {

QV_CLASS_IMPL(TFormInput, TForm)

std::string PrefixPrompt(const std::string& className) {
    return FormatSD("Current Component does not have prefix, you can input\r\nprefix for %s component", {className});
}

TFormInput::TFormInput(TComponent* owner) : TForm(owner) {}

TFormInput* TFormInput::Create(TComponent* owner) {
    std::unique_ptr<TFormInput> form(ReadFormResource<TFormInput>(owner));
    form->lblPrompt = NamedComponent<TLabel>(form.get(), "lblPrompt");
    form->reePrefix = NamedComponent<TREEdit>(form.get(), "reePrefix");
    form->chkNoPrompt = NamedComponent<TCheckBox>(form.get(), "chkNoPrompt");
    form->ActionConfirm = NamedComponent<TAction>(form.get(), "ActionConfirm");
    form->actionControls_.Link(form.get());
    return form.release();
}

void TFormInput::SetPrompt(const std::string& prompt) { lblPrompt->SetCaption(prompt); }
std::string TFormInput::Prefix() const { return reePrefix->Text(); }
bool TFormInput::NoPrompt() const { return chkNoPrompt->Checked(); }

void TFormInput::FormShow(TObject*) {
    ActiveControl = reePrefix;
    // Sets the state of the confirm action at once; otherwise it would wait for the next round of
    // action updates.
    ActionConfirm->Update();
}

void TFormInput::ActionConfirmUpdate(TObject*) { ActionConfirm->SetEnabled(reePrefix->Valid()); }

// A modal form closes once ModalResult is set.
void TFormInput::ActionConfirmExecute(TObject*) { ModalResult = mrOk; }

QV_PUBLISHED(TFormInput) {
    p.Method<&TFormInput::FormShow>("FormShow");
    p.Method<&TFormInput::ActionConfirmUpdate>("ActionConfirmUpdate");
    p.Method<&TFormInput::ActionConfirmExecute>("ActionConfirmExecute");
    p.Creatable();
}

}  // namespace qv
