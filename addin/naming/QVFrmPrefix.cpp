/*
 * Builds the dialog that picks the range of a batch command and opens its help topic. Create reads
 * the form resource and fills the control pointers that the other methods use.
 */
#include "addin/naming/QVFrmPrefix.h"

#include <memory>

#include "addin/core/QVFormResource.h"
#include "addin/core/QVOTALib.h"

namespace qv {

QV_CLASS_IMPL(TFormPrefix, TForm)

namespace {
constexpr int kHelpContext = 8;
}

TFormPrefix::TFormPrefix(TComponent* owner) : TForm(owner) {}

TFormPrefix* TFormPrefix::Create(TComponent* owner) {
    std::unique_ptr<TFormPrefix> form(ReadFormResource<TFormPrefix>(owner));
    form->rbAll = NamedComponent<TRadioButton>(form.get(), "rbAll");
    form->rbCurrent = NamedComponent<TRadioButton>(form.get(), "rbCurrent");
    form->btnPrefix = NamedComponent<TButton>(form.get(), "btnPrefix");
    form->btnHelp = NamedComponent<TButton>(form.get(), "btnHelp");
    // Decided once, when the dialog is made: a later change of the current file does not alter it.
    form->rbCurrent->SetEnabled(IsDfmFileName(GetCurrentFileName()));
    return form.release();
}

void TFormPrefix::btnHelpClick(TObject*) { ShowHelp(kHelpContext); }

QV_PUBLISHED(TFormPrefix) {
    p.Method<&TFormPrefix::btnHelpClick>("btnHelpClick");
    p.Creatable();
}

}  // namespace qv
