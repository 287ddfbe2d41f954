/*
 * Builds menus as trees of items, links items to actions, and runs popup menus through one shared
 * list. Each menu owns a hidden root item, and each item owns its sub-items, so deleting a root
 * frees the tree. Popup asks the list's chooser for an item and sends that item's command number
 * back as WM_COMMAND; the list then searches its registered menus for the number and clicks the
 * item found. An item with an action copies the action's values whenever the link reports a
 * change.
 */
#include "platform/vcl/Menus.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"
#include "platform/streaming/TypInfo.h"

#include <algorithm>

namespace qv {

QV_CLASS_IMPL(TMenuItem, TComponent)
QV_CLASS_IMPL(TMenu, TComponent)
QV_CLASS_IMPL(TMainMenu, TMenu)
QV_CLASS_IMPL(TPopupMenu, TMenu)

std::string StripHotkey(const std::string& caption) {
    std::string r;
    for (size_t i = 0; i < caption.size(); ++i) {
        // A single & marks the hotkey and is dropped, while a double one stands for a real &:
        // "&File" gives "File" and "A && B" gives "A & B". An & at the very end is dropped too.
        if (caption[i] == '&') {
            if (i + 1 < caption.size() && caption[i + 1] == '&') { r += '&'; ++i; }
            continue;
        }
        r += caption[i];
    }
    return r;
}

void TMenuActionLink::ActionChanged() { client_->UpdateFromAction(); }
TComponent* TMenuActionLink::Client() const { return client_; }

static unsigned gNextCommand = 0;

// The counter is raised before use, so the first item gets 1. Popup commands are matched by this
// number alone, so it must differ between items.
TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner), command_(++gNextCommand) {}

TMenuItem* TMenuItem::FindByCommand(unsigned command) {
    if (command_ == command) return this;
    for (TMenuItem* child : items_)
        if (TMenuItem* found = child->FindByCommand(command)) return found;
    return nullptr;
}

void TMenuItem::BeforeDestruction() {
    Destroying();
    // Remove clears parent_, so the destructor does not try again; a second Remove would raise
    // because the item is no longer listed.
    if (parent_ && !DestructionAnnounced()) parent_->Remove(this);
    TComponent::BeforeDestruction();
}

TMenuItem::~TMenuItem() {
    // An item takes its sub-items with it, as the menu tree owns them.
    while (!items_.empty()) {
        TMenuItem* child = items_.back();
        items_.pop_back();
        // The child is already off the list, so its parent link must be cleared before the delete.
        // Otherwise its destructor would call Remove here and raise.
        child->parent_ = nullptr;
        delete child;
    }
    if (parent_) parent_->Remove(this);
    delete actionLink_;
}

#define QV_ITEM_SETTER(Name, field, Type) \
    void TMenuItem::Set##Name(Type v) { field = v; }
// These setters store the value and tell nobody; on an item with a TCustomAction, the next
// UpdateFromAction overwrites it.
QV_ITEM_SETTER(Caption, caption_, const std::string&)
QV_ITEM_SETTER(Checked, checked_, bool)
QV_ITEM_SETTER(Enabled, enabled_, bool)
QV_ITEM_SETTER(Visible, visible_, bool)
QV_ITEM_SETTER(ShortCut, shortCut_, TShortCut)
QV_ITEM_SETTER(ImageIndex, imageIndex_, int)
#undef QV_ITEM_SETTER

TBasicAction* TMenuItem::Action() const { return actionLink_ ? actionLink_->Action() : nullptr; }

void TMenuItem::SetAction(TBasicAction* action) {
    if (!action) {
        // An item let go of its action keeps what it copied from it, the
        // action's execute handler included (as its click handler).
        if (!OnClick)
            if (TBasicAction* old = Action()) OnClick = old->OnExecute;
        // The link goes only after the handler has been read, since Action() reads through it.
        delete actionLink_;
        actionLink_ = nullptr;
        return;
    }
    if (!actionLink_) actionLink_ = new TMenuActionLink(this);
    actionLink_->SetAction(action);
}

void TMenuItem::UpdateFromAction() {
    auto* a = dynamic_cast<TCustomAction*>(Action());
    // Only a TCustomAction has these values; with another kind of action the item keeps its own.
    if (!a) return;
    caption_ = a->Caption();
    checked_ = a->Checked();
    enabled_ = a->Enabled();
    visible_ = a->Visible();
    shortCut_ = a->ShortCut();
    imageIndex_ = a->ImageIndex();
    Hint = a->Hint();
    HelpContext = a->HelpContext();
}

TMenuItem* TMenuItem::Items(int index) const {
    if (index < 0 || index >= Count()) throw EMenuError("Menu index out of range");
    return items_[size_t(index)];
}

int TMenuItem::IndexOf(const TMenuItem* item) const {
    auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : int(it - items_.begin());
}

int TMenuItem::MenuIndex() const { return parent_ ? parent_->IndexOf(this) : -1; }

void TMenuItem::Insert(int index, TMenuItem* item) {
    if (!item) return;
    if (item->parent_) throw EMenuError("Menu inserted twice");
    if (index < 0 || index > Count()) throw EMenuError("Menu index out of range");
    items_.insert(items_.begin() + index, item);
    // From here on this item owns the inserted one and deletes it in its destructor.
    item->parent_ = this;
}

// Detaches the item without freeing it, so the caller has to keep or delete it. Items() raises on
// a bad index before anything changes.
void TMenuItem::Delete(int index) {
    TMenuItem* item = Items(index);
    items_.erase(items_.begin() + index);
    item->parent_ = nullptr;
}

void TMenuItem::Remove(TMenuItem* item) {
    int i = IndexOf(item);
    if (i < 0) throw EMenuError("Sub-menu is not in menu");
    Delete(i);
}

// Each deleted item takes itself off items_ through its parent link, which is what shortens the
// list and ends the loop.
void TMenuItem::Clear() {
    while (!items_.empty()) delete items_.back();
}

TMenuItem* TMenuItem::Find(const std::string& caption) const {
    std::string want = StripHotkey(caption);
    for (TMenuItem* i : items_)
        if (StripHotkey(i->caption_) == want) return i;
    return nullptr;
}

TMenu* TMenuItem::GetParentMenu() const {
    const TMenuItem* i = this;
    while (i->parent_) i = i->parent_;
    // TMenu's constructor sets menu_ on its root item, so the walk up has to reach the root first.
    return i->menu_;
}

void TMenuItem::Click() {
    if (!enabled_) return;
    if (OnClick) OnClick(this);
    else if (actionLink_) actionLink_->Execute();
}

TMenu::TMenu(TComponent* owner) : TComponent(owner), items_(new TMenuItem(nullptr)) { items_->menu_ = this; }

TMenu::~TMenu() {
    // The items go first: whoever hears of them sees the menu going too.
    ComponentState |= csDestroying;
    delete items_;
}

static TMenuItem* FindShortCut(TMenuItem* root, TShortCut sc) {
    for (int i = 0; i < root->Count(); ++i) {
        TMenuItem* item = root->Items(i);
        // A hidden or disabled item is skipped with its whole branch, so shortcuts of its
        // sub-items do not work either.
        if (!item->Visible() || !item->Enabled()) continue;
        if (item->ShortCut() == sc) return item;
        if (TMenuItem* found = FindShortCut(item, sc)) return found;
    }
    return nullptr;
}

TMenuItem* TMenu::FindItemByShortCut(TShortCut shortCut) const {
    // 0 means no shortcut; searching for it would find the first item that has none.
    return shortCut == 0 ? nullptr : FindShortCut(items_, shortCut);
}

TPopupMenu::TPopupMenu(TComponent* owner) : TMenu(owner) { PopupList().menus_.push_back(this); }

TPopupMenu::~TPopupMenu() {
    TPopupList& list = PopupList();
    list.menus_.erase(std::remove(list.menus_.begin(), list.menus_.end(), this), list.menus_.end());
    if (list.active_ == this) list.active_ = nullptr;
}

void TPopupMenu::Popup(int x, int y) {
    PopupX = x;
    PopupY = y;
    if (OnPopup) OnPopup(this);
    TPopupList& list = PopupList();
    TPopupMenu* outer = list.active_;
    list.active_ = this;
    // Message handlers and the chooser may free this menu, so self is tested after each of them
    // before the menu is used again.
    TComponentPtr<TPopupMenu> self(this);
    list.Perform(WM_ENTERMENULOOP, 1, 0);
    TMenuItem* chosen = nullptr;
    if (self) {
        list.Perform(WM_INITMENUPOPUP, reinterpret_cast<intptr_t>(Items()), 0);
        if (self && list.chooser_) chosen = list.chooser_(*this);
    }
    // Sent even if the menu is gone, so that each enter message has its exit.
    list.Perform(WM_EXITMENULOOP, 1, 0);
    list.active_ = outer;
    if (!self || !chosen) return;
    // Only the number is kept, not the item, because the posted callback runs later. If the item
    // has been freed by then, the search finds nothing and no click happens.
    const unsigned command = chosen->Command();
    if (Application()) Application()->PostCallback(this, [command] { PopupList().Perform(WM_COMMAND, command, 0); });
    else list.Perform(WM_COMMAND, command, 0);
}

TPopupList::TPopupList() { WindowProc = Bind<&TPopupList::WndProc>(this); }

TPopupList& PopupList() {
    // Never destroyed: menus freed late in the process's exit still find it.
    static TPopupList* list = new TPopupList;
    return *list;
}

intptr_t TPopupList::Perform(unsigned msg, intptr_t wparam, intptr_t lparam) {
    TMessage m{msg, wparam, lparam, 0};
    // The call goes through WindowProc, not straight to WndProc, so a handler assigned there sees
    // the messages too.
    WindowProc(m);
    return m.Result;
}

void TPopupList::WndProc(TMessage& message) {
    if (message.Msg != WM_COMMAND) return;
    for (TPopupMenu* menu : menus_)
        if (TMenuItem* item = menu->Items()->FindByCommand(unsigned(message.WParam))) {
            // The click handler may create or free popup menus and so change menus_, which is why
            // the loop is left right after it.
            item->Click();
            message.Result = 1;
            return;
        }
}


QV_PUBLISHED(TMenuItem) {
    p.Prop("Action", &TMenuItem::Action, &TMenuItem::SetAction);
    p.Prop("Caption", &TMenuItem::Caption, &TMenuItem::SetCaption);
    p.Prop("Checked", &TMenuItem::Checked, &TMenuItem::SetChecked);
    p.Prop("Enabled", &TMenuItem::Enabled, &TMenuItem::SetEnabled).Def(true);
    p.BagInt("GroupIndex", 0, "Byte").Range(0, 255);
    p.Field("HelpContext", &TMenuItem::HelpContext);
    p.Field("Hint", &TMenuItem::Hint);
    p.Prop("ImageIndex", &TMenuItem::ImageIndex, &TMenuItem::SetImageIndex).Def(-1);
    p.BagBool("RadioItem", false);
    p.Prop("ShortCut", &TMenuItem::ShortCut, &TMenuItem::SetShortCut).Type("TShortCut");
    p.Prop("Visible", &TMenuItem::Visible, &TMenuItem::SetVisible).Def(true);
    p.Field("OnClick", &TMenuItem::OnClick);
    p.Creatable();
}

QV_PUBLISHED(TMenu) { p.Field("Images", &TMenu::Images); }
QV_PUBLISHED(TMainMenu) { p.Creatable(); }
QV_PUBLISHED(TPopupMenu) {
    p.Field("OnPopup", &TPopupMenu::OnPopup);
    p.Creatable();
}

}  // namespace qv
