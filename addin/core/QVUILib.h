// Finders for host windows, menu items and actions by class, name or tag,
// and embedding a form in a tab sheet.
#pragma once

#include <string>

#include "platform/vcl/Controls.h"
#include "platform/rtl/System.h"

namespace qv {

class TCustomForm;
class TMenu;
class TMenuItem;
class TContainedAction;
class TCustomActionList;
class TTabSheet;

// The first form on the screen that is a FormClass (or derived), or nil.
TCustomForm* FindFormByClass(TClass formClass);
// Makes Form a borderless child of Sheet, aligned (or moved by the sheet's
// client origin when Align is alNone), shown when Visible.
void EmbedForm(TTabSheet* sheet, TCustomForm* form, TAlign align, bool visible);
// Among a menu's top-level items, the first with that component name (or
// Tag); nil for a nil menu or no match.  Names compare exactly.
TMenuItem* FindMenuItem(TMenu* menu, const std::string& name);
TMenuItem* FindMenuItemByTag(TMenu* menu, long tag);
// Among an item's direct children, the first with that component name.
TMenuItem* FindSubMenuItem(TMenuItem* item, const std::string& name);
// The first action of the list with that component name, or nil.
TContainedAction* FindAction(TCustomActionList* actionList, const std::string& name);

}  // namespace qv
