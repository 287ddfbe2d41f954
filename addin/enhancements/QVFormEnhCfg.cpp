/*
 * Builds the settings page from its form resource and ties the control fields to the loaded
 * components by name.
 */
#include "addin/enhancements/QVFormEnhCfg.h"

#include <memory>

#include "addin/core/QVFormResource.h"

namespace qv {

QV_CLASS_IMPL(TFormEnhCfg, TForm)

TFormEnhCfg* TFormEnhCfg::Create(TComponent* owner) {
    // The unique_ptr frees the page if a lookup throws; on success release() hands the bare
    // pointer to the caller.
    std::unique_ptr<TFormEnhCfg> page(ReadFormResource<TFormEnhCfg>(owner));
    page->Bevel1 = NamedComponent<TBevel>(page.get(), "Bevel1");
    page->gbCopyComp = NamedComponent<TGroupBox>(page.get(), "gbCopyComp");
    page->ckbCompName = NamedComponent<TCheckBox>(page.get(), "ckbCompName");
    page->Label1 = NamedComponent<TLabel>(page.get(), "Label1");
    page->hkCopyCompName = NamedComponent<THotKey>(page.get(), "hkCopyCompName");
    page->chkFastAlign = NamedComponent<TCheckBox>(page.get(), "chkFastAlign");
    return page.release();
}

QV_PUBLISHED(TFormEnhCfg) { p.Creatable(); }

}  // namespace qv
