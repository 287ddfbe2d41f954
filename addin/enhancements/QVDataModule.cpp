/*
 * Runs the alignment commands by borrowing the handlers of buttons that live elsewhere in the IDE.
 * Create builds the module from its form resource and fills its image list; each published action
 * handler then passes a fixed button name to ClickAlignButton, which looks the button up anew and
 * fires its OnClick. DataModule returns nil until the initialization has run and again after the
 * finalization, which deletes the module and clears the shared pointer.
 */
#include "addin/enhancements/QVDataModule.h"

#include <memory>

#include "addin/core/QVExpert.h"
#include "addin/core/QVFormResource.h"
#include "addin/core/QVOTALib.h"
#include "platform/rtl/Resources.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/Graphics.h"

namespace qv {

QV_CLASS_IMPL(TdmQV, TDataModule)

TdmQV* dmQV = nullptr;

namespace {

// The images of imlAlign, in index order (resources of type "IMG").
const char* const kAlignImages[] = {"ALIGN_VWINCENTER", "ALIGN_BOTTOM",     "ALIGN_HCENTER", "ALIGN_HSPACE",
                                    "ALIGN_HWINCENTER", "ALIGN_LEFT",       "ALIGN_RIGHT",   "ALIGN_TOP",
                                    "ALIGN_VCENTER",    "ALIGN_VSPACE"};

}  // namespace

TdmQV* TdmQV::Create(TComponent* owner) {
    // The unique_ptr holds the half-built module, so an exception while an image loads frees it;
    // the caller gets it only when the image list is full.
    std::unique_ptr<TdmQV> module(ReadFormResource<TdmQV>(owner));
    module->ActionListAign = NamedComponent<TActionList>(module.get(), "ActionListAign");
    module->imlAlign = NamedComponent<TImageList>(module.get(), "imlAlign");
    module->pmAlign = NamedComponent<TPopupMenu>(module.get(), "pmAlign");
    // Images are appended in table order: ALIGN_LEFT lands at index 5 if the list starts out
    // empty. Reordering the table shifts the indexes.
    for (const char* name : kAlignImages) {
        TResourceStream stream(AddinModule(), name, "IMG");
        TIcon icon;
        icon.LoadFromStream(stream);
        module->imlAlign->AddIcon(icon);
    }
    return module.release();
}

void TdmQV::ClickAlignButton(const std::string& buttonName) {
    // The cast turns a missing button, or a component of another class, into null, so the command
    // then does nothing.
    auto* button = dynamic_cast<TSpeedButton*>(GetAlignButton(buttonName));
    if (button && button->OnClick) button->OnClick(button);
}

void TdmQV::ActionLeftExecute(TObject*) { ClickAlignButton("bnLeft"); }
void TdmQV::ActionHCenterExecute(TObject*) { ClickAlignButton("bnHCenter"); }
void TdmQV::ActionHWinCenterExecute(TObject*) { ClickAlignButton("bnHWinCenter"); }
void TdmQV::ActionHSpaceExecute(TObject*) { ClickAlignButton("bnHSpace"); }
void TdmQV::ActionRightExecute(TObject*) { ClickAlignButton("bnRight"); }
void TdmQV::ActionTopExecute(TObject*) { ClickAlignButton("bnTop"); }
void TdmQV::ActionVCenterExecute(TObject*) { ClickAlignButton("bnVCenter"); }
void TdmQV::ActionVWinCenterExecute(TObject*) { ClickAlignButton("bnVWinCenter"); }
void TdmQV::ActionVSpaceExecute(TObject*) { ClickAlignButton("bnVSpace"); }
void TdmQV::ActionBottomExecute(TObject*) { ClickAlignButton("bnBottom"); }

QV_PUBLISHED(TdmQV) {
    p.Method<&TdmQV::ActionLeftExecute>("ActionLeftExecute");
    p.Method<&TdmQV::ActionHCenterExecute>("ActionHCenterExecute");
    p.Method<&TdmQV::ActionHWinCenterExecute>("ActionHWinCenterExecute");
    p.Method<&TdmQV::ActionHSpaceExecute>("ActionHSpaceExecute");
    p.Method<&TdmQV::ActionRightExecute>("ActionRightExecute");
    p.Method<&TdmQV::ActionTopExecute>("ActionTopExecute");
    p.Method<&TdmQV::ActionVCenterExecute>("ActionVCenterExecute");
    p.Method<&TdmQV::ActionVWinCenterExecute>("ActionVWinCenterExecute");
    p.Method<&TdmQV::ActionVSpaceExecute>("ActionVSpaceExecute");
    p.Method<&TdmQV::ActionBottomExecute>("ActionBottomExecute");
    p.Creatable();
}

// The module belongs to no one: its handlers live in the add-in's code, so
// it goes with the add-in.
void QVDataModule_Initialization() {
    // A second call keeps the first module instead of leaking it.
    if (!dmQV) dmQV = TdmQV::Create(nullptr);
}

TdmQV* DataModule() { return dmQV; }

void QVDataModule_Finalization() {
    // Deleting null is allowed, so this also works when the initialization never ran.
    delete dmQV;
    dmQV = nullptr;
}

}  // namespace qv
