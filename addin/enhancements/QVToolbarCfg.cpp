/*
 * Creates the settings page from its form resource and looks up its controls by name; the tool bar
 * expert sets and reads the check box through these pointers.
 */
#include "addin/enhancements/QVToolbarCfg.h"

#include <memory>

#include "addin/core/QVFormResource.h"

namespace qv {

QV_CLASS_IMPL(TFormToolbar, TForm)

TFormToolbar* TFormToolbar::Create(TComponent* owner) {
    std::unique_ptr<TFormToolbar> page(ReadFormResource<TFormToolbar>(owner));
    page->Bevel1 = NamedComponent<TBevel>(page.get(), "Bevel1");
    page->ckbActive = NamedComponent<TCheckBox>(page.get(), "ckbActive");
    return page.release();
}

QV_PUBLISHED(TFormToolbar) { p.Creatable(); }

}  // namespace qv
