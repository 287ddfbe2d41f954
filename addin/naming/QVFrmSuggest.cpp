/*
 * Lets the user edit a proposed name behind a fixed prefix. prefix_ and NewName must be set before
 * the form is shown: FormShow splits the name for display, and ActionConfirmExecute joins it
 * again. Closing the dialog without confirming leaves NewName as it was.
 */
#include "addin/naming/QVFrmSuggest.h"

#include <memory>

#include "addin/core/QVFormResource.h"

namespace qv {

QV_CLASS_IMPL(TFormSuggest, TForm)

TFormSuggest::TFormSuggest(TComponent* owner) : TForm(owner) {}

TFormSuggest* TFormSuggest::Create(TComponent* owner) {
    std::unique_ptr<TFormSuggest> form(ReadFormResource<TFormSuggest>(owner));
    form->lblFileName = NamedComponent<TLabel>(form.get(), "lblFileName");
    form->lblOldName = NamedComponent<TLabel>(form.get(), "lblOldName");
    form->lblPrefix = NamedComponent<TLabel>(form.get(), "lblPrefix");
    form->edtName = NamedComponent<TEdit>(form.get(), "edtName");
    form->ActionConfirm = NamedComponent<TAction>(form.get(), "ActionConfirm");
    form->actionControls_.Link(form.get());
    return form.release();
}

void TFormSuggest::SetOldName(const std::string& name) { lblOldName->SetCaption(name); }
void TFormSuggest::SetFileName(const std::string& fileName) { lblFileName->SetCaption(fileName); }

void TFormSuggest::FormShow(TObject*) {
    // With prefix btn and NewName btnOk the edit shows Ok; a NewName no longer than the prefix
    // gives an empty edit. The cut goes by length alone, without comparing the text.
    lblPrefix->SetCaption(prefix_);
    // The prefix stands fixed in front of the edit: the edit holds the rest.
    edtName->SetText(NewName.size() > prefix_.size() ? NewName.substr(prefix_.size()) : std::string());
    ActiveControl = edtName;
}

void TFormSuggest::ActionConfirmExecute(TObject*) {
    NewName = prefix_ + edtName->Text();
    ModalResult = mrOk;
}

QV_PUBLISHED(TFormSuggest) {
    p.Method<&TFormSuggest::FormShow>("FormShow");
    p.Method<&TFormSuggest::ActionConfirmExecute>("ActionConfirmExecute");
    p.Creatable();
}

}  // namespace qv
