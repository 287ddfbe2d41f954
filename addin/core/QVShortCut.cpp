/*
 * Builds the key-capture dialog from its form description and runs it modally: Execute creates and
 * presets the form, btnOKClick ends the modal loop through ModalResult, and Execute then copies
 * the key out.
 */
#include "addin/core/QVShortCut.h"

#include <memory>

#include "addin/core/QVFormResource.h"

namespace qv {

QV_CLASS_IMPL(TFormShortCut, TForm)

TFormShortCut::TFormShortCut(TComponent* owner) : TForm(owner) {}

TFormShortCut* TFormShortCut::Create(TComponent* owner) {
    // The unique_ptr frees the form if a NamedComponent lookup below throws.
    std::unique_ptr<TFormShortCut> form(ReadFormResource<TFormShortCut>(owner));
    form->gbShortCut = NamedComponent<TGroupBox>(form.get(), "gbShortCut");
    form->hkHotKey = NamedComponent<THotKey>(form.get(), "hkHotKey");
    form->btnOK = NamedComponent<TButton>(form.get(), "btnOK");
    form->btnCancel = NamedComponent<TButton>(form.get(), "btnCancel");
    return form.release();
}

bool TFormShortCut::Execute(TShortCut& shortCut) {
    std::unique_ptr<TFormShortCut> form(Create(Application()));
    if (shortCut != 0) form->hkHotKey->HotKey = shortCut;
    // Leaving with another result keeps the caller's key unchanged.
    if (form->ShowModal() != mrOk) return false;
    shortCut = form->hkHotKey->HotKey;
    return true;
}

void TFormShortCut::btnOKClick(TObject*) { ModalResult = mrOk; }

QV_PUBLISHED(TFormShortCut) {
    p.Method<&TFormShortCut::btnOKClick>("btnOKClick");
    p.Creatable();
}

}  // namespace qv
