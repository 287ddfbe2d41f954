/*
 * Adds a name-copying command and an alignment submenu to the form designer's context menu as that
 * menu opens. Taking over the popup list's window procedure lets PopupWndProc see a menu loop
 * start, pick out the designer's menu by its content and have ChangeDesignerMenu fill it before
 * the message goes on to the previous procedure. The settings travel from the registry into fields
 * and the IDE action, and from the config page back through SaveSettings. At the end the hook goes
 * first and the items after it, so that no menu is filled again once cleared.
 */
#include "addin/enhancements/QVFormEnh.h"

#include <algorithm>
#include <vector>

#include "addin/core/QVOTALib.h"
#include "addin/enhancements/QVDataModule.h"
#include "addin/enhancements/QVFormEnhCfg.h"
#include "platform/rtl/Clipbrd.h"
#include "platform/rtl/Registry.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/ShortCuts.h"

namespace qv {

QV_CLASS_IMPL(TQVFormEnhExpert, TCustomQVEnhExpert)

TQVFormEnhExpert* FormEnhExpert = nullptr;

namespace {

constexpr const char* kCopyCaption = "Copy Component(s) Name(s}";
constexpr const char* kFastAlignCaption = "Fast Align";

// Our "Fast Align" item: its submenu runs the data module's actions.
bool IsFastAlignItem(const TMenuItem* item) {
    // The submenu is recognised by the action list of its first child, not by its caption, so an
    // empty submenu, or one looked at without the data module, does not count.
    if (!dmQV || item->Count() == 0) return false;
    auto* action = dynamic_cast<TContainedAction*>(item->Items(0)->Action());
    return action && action->ActionList() == dmQV->ActionListAign;
}

int IndexOfAction(const TMenuItem* root, const TBasicAction* action) {
    // Compares action pointers among the direct children only; -1 means the menu does not hold the
    // action yet.
    for (int i = 0; i < root->Count(); ++i)
        if (root->Items(i)->Action() == action) return i;
    return -1;
}

}  // namespace

TQVFormEnhExpert::TQVFormEnhExpert() {
    ActionList = new TActionList(nullptr);
    PopupAction = new TAction(nullptr);
    PopupAction->SetActionList(ActionList);
    PopupAction->SetCaption(kCopyCaption);
    PopupAction->OnExecute = Bind<&TQVFormEnhExpert::CopyComponentNames>(this);
    PopupAction->OnUpdate = Bind<&TQVFormEnhExpert::PopupActionUpdate>(this);

    // A second action with the same handler lives in the IDE's action list and carries the
    // shortcut; PopupAction serves the context menu items.
    auto* ideAction = new TAction(nullptr);
    ideAction->SetCaption(kCopyCaption);
    ideAction->Category = "Quorvel";
    ideAction->OnExecute = Bind<&TQVFormEnhExpert::CopyComponentNames>(this);
    ideAction->SetShortCut(TextToShortCut("Ctrl+A"));
    ideAction->SetActionList(TOTA::GetActionList());
    IDEAction.reset(ideAction);
}

TQVFormEnhExpert::~TQVFormEnhExpert() {
    // Runs while PopupAction still exists, because the menu items are found by comparing with it.
    RemoveIDEItems();
    PopupAction->SetActionList(nullptr);
    delete PopupAction;
    delete ActionList;
}

TCustomForm* TQVFormEnhExpert::GetConfigForm(TComponent* owner) {
    TFormEnhCfg* page = TFormEnhCfg::Create(owner);
    ConfigPage.reset(page);
    page->SetCopyCompName(CopyCompName);
    page->SetCopyShortCut(CopyShortCut);
    page->SetFastAlign(FastAlign);
    return page;
}

void TQVFormEnhExpert::LoadSettings() {
    TRegIniFile ini(GetSettingsKey());
    CopyCompName = ini.ReadBool(GetSectionName(), "CopyCompName", false);
    CopyShortCut = TextToShortCut(ini.ReadString(GetSectionName(), "CopyShortCut", "Ctrl+Alt+N"));
    FastAlign = ini.ReadBool(GetSectionName(), "FastAlign", false);
    if (IDEAction) IDEAction->SetShortCut(CopyShortCut);
}

void TQVFormEnhExpert::SaveSettings() {
    // The page's values win over the fields; with no page held, the fields are written back as
    // they are.
    if (TFormEnhCfg* page = ConfigPage.get()) {
        FastAlign = page->GetFastAlign();
        CopyCompName = page->GetCopyCompName();
        CopyShortCut = page->GetCopyShortCut();
    }
    if (IDEAction) IDEAction->SetShortCut(CopyShortCut);
    TRegIniFile ini(GetSettingsKey());
    ini.WriteBool(GetSectionName(), "FastAlign", FastAlign);
    ini.WriteBool(GetSectionName(), "CopyCompName", CopyCompName);
    ini.WriteString(GetSectionName(), "CopyShortCut", ShortCutToText(CopyShortCut));
}

void TQVFormEnhExpert::CopyComponentNames(TObject*) {
    Intf<IDesigner> designer = TOTA::GetFormDesigner();
    Intf<IDesignerSelections> selection = CreateSelectionList();
    designer->GetSelections(selection);
    std::vector<std::string> names;
    for (int i = 0; i < selection->Count(); ++i) {
        auto* component = dynamic_cast<TComponent*>(selection->Get(i));
        if (!component) throw EInvalidCast("Invalid class typecast");
        names.push_back(component->Name());
    }
    std::string text;
    // A single name is copied bare, ready to paste into code; two give "Button1\r\nButton2\r\n",
    // each with its line end. An empty selection puts empty text on the clipboard and stops at the
    // check below.
    if (names.size() == 1) {
        text = names.front();
    } else {
        for (const std::string& name : names) text += name + "\r\n";
    }
    Clipboard().SetAsText(text);
    if (Trim(text).empty() || !IsDfmFileName(GetCurrentFileName())) return;
    if (Intf<IOTAEditActions> actions = GetModuleEditActions(CurrentModule())) actions->ToggleFormUnit();
}

void TQVFormEnhExpert::InstallPopupHook() {
    TPopupList& list = PopupList();
    // The old procedure must be saved before it is replaced. A second call without a removal
    // between would save our own handler here, and PopupWndProc would then call itself without
    // end.
    OldWndProc = list.WindowProc;
    list.WindowProc = Bind<&TQVFormEnhExpert::PopupWndProc>(this);
    hooked_ = true;
}

void TQVFormEnhExpert::RemovePopupHook() {
    if (!hooked_) return;
    PopupList().WindowProc = OldWndProc;
    hooked_ = false;
}

void TQVFormEnhExpert::PopupWndProc(TMessage& message) {
    // CopyCompName governs the whole step: while it is off, ChangeDesignerMenu is not reached and
    // FastAlign has no effect.
    if (message.Msg == WM_ENTERMENULOOP && CopyCompName) {
        TPopupList& list = PopupList();
        for (int i = 0; i < list.Count(); ++i) {
            TPopupMenu* menu = list.Items(i);
            // The designer's menu is taken to be one without a component name that has a "Text
            // DFM" item; the hotkey mark is stripped before comparing.
            if (!Trim(menu->Name()).empty()) continue;
            const TMenuItem* items = menu->Items();
            bool designerMenu = false;
            for (int k = 0; k < items->Count() && !designerMenu; ++k)
                designerMenu = StripHotkey(items->Items(k)->Caption()) == "Text DFM";
            if (designerMenu) ChangeDesignerMenu(*menu);
        }
    }
    OldWndProc(message);
}

// Each addition goes in only when the menu does not hold it yet: a menu
// the IDE does not rebuild between two loops keeps what it got before.
void TQVFormEnhExpert::ChangeDesignerMenu(TPopupMenu& menu) {
    TMenuItem* root = menu.Items();
    int copyAt = IndexOfAction(root, PopupAction);
    if (copyAt < 0) {
        auto* separator = new TMenuItem(&menu);
        separator->SetCaption("-");
        // Both inserts go to index 0, the separator first, so the command ends up at 0, the
        // separator at 1 and the IDE's own items from 2 on.
        root->Insert(0, separator);
        auto* copy = new TMenuItem(&menu);
        copy->SetAction(PopupAction);
        copy->SetShortCut(CopyShortCut);
        root->Insert(0, copy);
        copyAt = 0;
    } else {
        // A kept item may still show an older shortcut, since the setting can change between two
        // openings.
        root->Items(copyAt)->SetShortCut(CopyShortCut);
    }
    if (!FastAlign || !GetAlignPalette()) return;
    TdmQV* module = DataModule();
    if (!module) return;
    for (int k = 0; k < root->Count(); ++k)
        if (IsFastAlignItem(root->Items(k))) return;
    auto* fastAlign = new TMenuItem(&menu);
    fastAlign->SetCaption(kFastAlignCaption);
    fastAlign->SubMenuImages = module->imlAlign;
    // Lands between the command and its separator: with copyAt 0 the order becomes command 0,
    // "Fast Align" 1, separator 2.
    root->Insert(copyAt + 1, fastAlign);
    const TMenuItem* source = module->pmAlign->Items();
    for (int k = 0; k < source->Count(); ++k) {
        const TMenuItem* from = source->Items(k);
        auto* item = new TMenuItem(&menu);
        // Entries without an action, such as separators, get their caption alone.
        if (from->Action()) item->SetAction(from->Action());
        item->SetCaption(from->Caption());
        fastAlign->Add(item);
    }
}

void TQVFormEnhExpert::RemoveIDEItems() {
    // Every item bound to one of our actions, or our "Fast Align", in any
    // popup menu; then the IDE action.
    TPopupList& list = PopupList();
    for (int i = 0; i < list.Count(); ++i) {
        TMenuItem* root = list.Items(i)->Items();
        // Counting down keeps the indexes still to be visited valid after a deletion. It also
        // removes "Fast Align" before the command is reached, so the separator has moved up from k
        // + 2 to k + 1 by the time it is looked for.
        for (int k = root->Count() - 1; k >= 0; --k) {
            TMenuItem* item = root->Items(k);
            if (item->Action() == PopupAction) {
                // The separator inserted with it follows it.
                if (k + 1 < root->Count() && root->Items(k + 1)->IsLine() && !root->Items(k + 1)->Action())
                    delete root->Items(k + 1);
                delete item;
            } else if (IsFastAlignItem(item)) {
                delete item;
            }
        }
    }
    if (TAction* action = IDEAction.get()) {
        action->SetActionList(nullptr);
        delete action;
    }
}

void QVFormEnh_Initialization() {
    auto* expert = new TQVFormEnhExpert;
    Intf<IInterface> ref(expert);
    FormEnhExpert = expert;
    RegisterIDEEnhancement(ref);
    expert->InstallPopupHook();
}

void QVFormEnh_Finalization() {
    if (!FormEnhExpert) return;
    // With the hook still in place, a menu opened after the removal would receive the items again.
    FormEnhExpert->RemovePopupHook();
    // The items run code of this library and of the alignment module, which
    // goes before the expert does.
    FormEnhExpert->RemoveIDEItems();
    FormEnhExpert = nullptr;
}

}  // namespace qv
