// The alignment commands for the components selected in the form designer:
// ten actions with their images and the popup menu that lists them.  Each
// command runs the click handler of the matching button of the IDE's
// Alignment Palette, so the IDE aligns exactly as its palette does.
#pragma once

#include <string>

#include "platform/vcl/ActnList.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Menus.h"

namespace qv {

class TdmQV : public TDataModule {
    QV_CLASS(TdmQV)
public:
    explicit TdmQV(TComponent* owner = nullptr) : TDataModule(owner) {}
    // Reads the module from its form description and fills imlAlign with
    // the ten alignment images.
    static TdmQV* Create(TComponent* owner);

    void ActionLeftExecute(TObject* sender);
    void ActionHCenterExecute(TObject* sender);
    void ActionHWinCenterExecute(TObject* sender);
    void ActionHSpaceExecute(TObject* sender);
    void ActionRightExecute(TObject* sender);
    void ActionTopExecute(TObject* sender);
    void ActionVCenterExecute(TObject* sender);
    void ActionVWinCenterExecute(TObject* sender);
    void ActionVSpaceExecute(TObject* sender);
    void ActionBottomExecute(TObject* sender);

    // Runs the click handler of the palette button of that name, with the
    // button as sender; nothing when the palette, its panel or the button
    // is missing.
    void ClickAlignButton(const std::string& buttonName);

    TActionList* ActionListAign = nullptr;
    TImageList* imlAlign = nullptr;
    TPopupMenu* pmAlign = nullptr;
};

// The one data module, made when the unit starts (nil after the unit's end).
extern TdmQV* dmQV;
TdmQV* DataModule();

void QVDataModule_Initialization();
void QVDataModule_Finalization();

}  // namespace qv
