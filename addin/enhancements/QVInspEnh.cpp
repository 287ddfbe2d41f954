/*
 * Adds two groups of IDE commands to the Object Inspector's context menu and takes them out again,
 * as two stored switches say. LoadSettings reads the switches and installs what is on;
 * GetConfigForm shows them on a page, and SaveSettings takes them back from that page, adjusts the
 * menu and stores them. No item pointers are kept: the component names in the tables serve to
 * create, detect and delete the items, so installing twice adds nothing.
 */
#include "addin/enhancements/QVInspEnh.h"

#include "addin/core/QVOTALib.h"
#include "addin/core/QVUILib.h"
#include "addin/enhancements/QVInspCfg.h"
#include "platform/rtl/Registry.h"

namespace qv {

QV_CLASS_IMPL(TQVInspEnhExpert, TNotifierObject)

namespace {

constexpr const char* kSection = "ObjInspectorEnh";

// Name is the component name the item is found by later; Action names the IDE action that gives it
// caption and behaviour.
struct TInspectorItem {
    const char* Name;
    const char* Action;
};

const TInspectorItem kEditGroup[] = {{"ecCutItem", "EditCutCommand"},
                                     {"ecCopyItem", "EditCopyCommand"},
                                     {"ecPasteItem", "EditPasteCommand"},
                                     {"ecDeleteItem", "EditDeleteCommand"}};
const TInspectorItem kUndoGroup[] = {{"ecUndoItem", "EditUndoCommand"}, {"ecRedoItem", "EditRedoCommand"}};
// Each group's separator carries a name of its own, so it is found again
// when the group is removed.
constexpr const char* kEditSeparator = "ecEditSepItem";
constexpr const char* kUndoSeparator = "ecUndoSepItem";

TMenuItem* NewItem(TPopupMenu* menu, const char* name, const char* actionName) {
    auto* item = new TMenuItem(menu);
    item->SetName(name);
    if (actionName) {
        // An action the list lacks leaves a named item without an action, so the group keeps its
        // length and can still be found for removal.
        if (TContainedAction* action = FindAction(TOTA::GetActionList(), actionName)) item->SetAction(action);
    } else {
        item->SetCaption("-");
    }
    return item;
}

template <size_t N>
void InsertGroup(TPopupMenu* menu, int at, const TInspectorItem (&group)[N], const char* separator) {
    for (const TInspectorItem& entry : group) menu->Items()->Insert(at++, NewItem(menu, entry.Name, entry.Action));
    // By now at has moved past the group: four items from position 3 take 3 to 6, and the
    // separator gets 7.
    menu->Items()->Insert(at, NewItem(menu, separator, nullptr));
}

template <size_t N>
void FreeGroup(TPopupMenu* menu, const TInspectorItem (&group)[N], const char* separator) {
    for (const TInspectorItem& entry : group) delete FindMenuItem(menu, entry.Name);
    delete FindMenuItem(menu, separator);
}

}  // namespace

void* TQVInspEnhExpert::QueryInterface(const TGUID& iid) {
    if (void* p = QueryOneOf<IQVXWizard, IQVXIDEEnhConfigIntf>(this, iid)) return p;
    return TNotifierObject::QueryInterface(iid);
}

TPopupMenu* TQVInspEnhExpert::InspectorMenu() {
    TComponent* inspector = GetAppBuilder()->FindComponent("PropertyInspector");
    return inspector ? dynamic_cast<TPopupMenu*>(inspector->FindComponent("LocalPopupMenu")) : nullptr;
}

void TQVInspEnhExpert::InstallEditMenu() {
    TPopupMenu* menu = InspectorMenu();
    if (!menu || FindMenuItem(menu, "ecCopyItem")) return;
    int at = 0;
    // The edit group goes below the undo group when that is present. With Undo at 0, Redo at 1 and
    // the separator at 2, this gives 1 + 2 = 3, the first place after the separator.
    if (TMenuItem* redo = FindMenuItem(menu, "ecRedoItem")) at = redo->MenuIndex() + 2;
    InsertGroup(menu, at, kEditGroup, kEditSeparator);
}

void TQVInspEnhExpert::InstallUndoMenu() {
    TPopupMenu* menu = InspectorMenu();
    if (!menu || FindMenuItem(menu, "ecUndoItem")) return;
    // Position 0 pushes down an edit group already there, so the order is the same whichever group
    // came first.
    InsertGroup(menu, 0, kUndoGroup, kUndoSeparator);
}

void TQVInspEnhExpert::RemoveEditMenu() {
    TPopupMenu* menu = InspectorMenu();
    if (!menu || !FindMenuItem(menu, "ecCutItem")) return;
    FreeGroup(menu, kEditGroup, kEditSeparator);
}

void TQVInspEnhExpert::RemoveUndoMenu() {
    TPopupMenu* menu = InspectorMenu();
    if (!menu || !FindMenuItem(menu, "ecUndoItem")) return;
    FreeGroup(menu, kUndoGroup, kUndoSeparator);
}

void TQVInspEnhExpert::LoadSettings() {
    TRegIniFile ini(GetSettingsKey());
    InstallEdit = ini.ReadBool(kSection, "InstallEditMenu", false);
    InstallUndo = ini.ReadBool(kSection, "InstallUndoMenu", false);
    if (InstallEdit) InstallEditMenu();
    if (InstallUndo) InstallUndoMenu();
}

void TQVInspEnhExpert::SaveSettings() {
    // Without a page the switches keep their values and are merely applied and stored again.
    if (TFormInspCfg* page = configPage_.get()) {
        InstallEdit = page->ckbEditMenu->Checked();
        InstallUndo = page->ckbUndoMenu->Checked();
    }
    if (InstallEdit) InstallEditMenu();
    else RemoveEditMenu();
    if (InstallUndo) InstallUndoMenu();
    else RemoveUndoMenu();
    TRegIniFile ini(GetSettingsKey());
    ini.WriteBool(kSection, "InstallEditMenu", InstallEdit);
    ini.WriteBool(kSection, "InstallUndoMenu", InstallUndo);
}

TCustomForm* TQVInspEnhExpert::GetConfigForm(TComponent* owner) {
    TFormInspCfg* page = TFormInspCfg::Create(owner);
    page->ckbEditMenu->SetChecked(InstallEdit);
    page->ckbUndoMenu->SetChecked(InstallUndo);
    // Held so that SaveSettings can read the boxes.
    configPage_.reset(page);
    return page;
}

void QVInspEnh_Initialization() { RegisterIDEEnhancement(Intf<IInterface>(new TQVInspEnhExpert)); }

void QVInspEnh_Finalization() {}

}  // namespace qv
