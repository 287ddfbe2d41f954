/*
 * Builds the settings page from its form resource and fills the control pointers by component
 * name, so the names here must match those in the form description.
 */
#include "addin/enhancements/QVInspCfg.h"

#include <memory>

#include "addin/core/QVFormResource.h"

namespace qv {

QV_CLASS_IMPL(TFormInspCfg, TForm)

TFormInspCfg* TFormInspCfg::Create(TComponent* owner) {
    std::unique_ptr<TFormInspCfg> page(ReadFormResource<TFormInspCfg>(owner));
    page->Bevel1 = NamedComponent<TBevel>(page.get(), "Bevel1");
    page->ckbEditMenu = NamedComponent<TCheckBox>(page.get(), "ckbEditMenu");
    page->ckbUndoMenu = NamedComponent<TCheckBox>(page.get(), "ckbUndoMenu");
    return page.release();
}

QV_PUBLISHED(TFormInspCfg) { p.Creatable(); }

}  // namespace qv
