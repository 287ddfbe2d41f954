#include "addin/core/QVUILib.h"

#include "platform/vcl/ActnList.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"

namespace qv {

TCustomForm* FindFormByClass(TClass formClass) {
    if (!Application() || !formClass) return nullptr;
    for (TCustomForm* form : Application()->Forms())
        if (form->InheritsFrom(formClass)) return form;
    return nullptr;
}

void EmbedForm(TTabSheet* sheet, TCustomForm* form, TAlign align, bool visible) {
    if (!sheet || !form) return;
    // The platform's forms have no window handle, border icons or scroll
    // state of their own to keep: hiding, the border and the parent are all.
    form->Hide();
    form->BorderStyle = TFormBorderStyle::bsNone;
    form->SetParent(sheet);
    if (align != TAlign::alNone) {
        form->Align = align;
    } else {
        // The sheet's client origin: its position within the parents' client areas.
        int left = 0, top = 0;
        for (TControl* c = sheet; c; c = c->Parent()) {
            left += c->Left;
            top += c->Top;
        }
        form->SetBounds(form->Left + left, form->Top + top, form->Width, form->Height);
    }
    form->SetVisible(visible);
}

TMenuItem* FindMenuItem(TMenu* menu, const std::string& name) {
    if (!menu) return nullptr;
    return FindSubMenuItem(menu->Items(), name);
}

TMenuItem* FindMenuItemByTag(TMenu* menu, long tag) {
    if (!menu) return nullptr;
    TMenuItem* items = menu->Items();
    for (int i = 0; i < items->Count(); ++i)
        if (items->Items(i)->Tag == tag) return items->Items(i);
    return nullptr;
}

TMenuItem* FindSubMenuItem(TMenuItem* item, const std::string& name) {
    if (!item) return nullptr;
    for (int i = 0; i < item->Count(); ++i)
        if (item->Items(i)->Name() == name) return item->Items(i);
    return nullptr;
}

TContainedAction* FindAction(TCustomActionList* actionList, const std::string& name) {
    if (!actionList) return nullptr;
    for (TContainedAction* action : actionList->ActionsList())
        if (action->Name() == name) return action;
    return nullptr;
}

}  // namespace qv
