// Menus: a tree of menu items under a main menu or a popup menu.  An item
// bound to an action follows the action's caption, state and shortcut, and
// runs the action when clicked.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/vcl/ActnList.h"
#include "platform/vcl/Controls.h"
#include "platform/rtl/Classes.h"
#include "platform/streaming/TypInfo.h"
#include "platform/vcl/ShortCuts.h"

namespace qv {

class TMenu;
class TMenuItem;
class TPopupMenu;
class TCustomImageList;

// The messages of a menu loop.
enum : unsigned {
    WM_INITMENUPOPUP = 0x0117,
    WM_ENTERMENULOOP = 0x0211,
    WM_EXITMENULOOP = 0x0212,
};

// Keeps a menu item in step with its action.
class TMenuActionLink : public TActionLink {
public:
    explicit TMenuActionLink(TMenuItem* client) : client_(client) {}
    void ActionChanged() override;
    TComponent* Client() const override;

private:
    TMenuItem* client_;
};

// Published values without a field of their own (GroupIndex, RadioItem)
// live in the item's property bag.
class TMenuItem : public TComponent, public TPropertyBag {
    QV_CLASS(TMenuItem)
public:
    explicit TMenuItem(TComponent* owner = nullptr);
    ~TMenuItem() override;
    // Leaves its parent item first, so whoever hears of its going finds it
    // whole and no longer in the menu.
    void BeforeDestruction() override;

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    bool IsLine() const { return caption_ == "-"; }
    bool Checked() const { return checked_; }
    void SetChecked(bool v);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool v);
    bool Visible() const { return visible_; }
    void SetVisible(bool v);
    TShortCut ShortCut() const { return shortCut_; }
    void SetShortCut(TShortCut v);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int v);
    std::string Hint;
    int HelpContext = 0;
    // The images of this item's submenu (nil: the menu's).
    TCustomImageList* SubMenuImages = nullptr;
    TNotifyEvent OnClick;

    // The action the item is bound to (nil for none); binding copies the
    // action's properties and keeps following them.  Unbinding keeps the
    // copies, and an item without a click handler of its own takes the
    // action's execute handler as its click handler.
    TBasicAction* Action() const;
    void SetAction(TBasicAction* action);

    // Children.
    int Count() const { return int(items_.size()); }
    TMenuItem* Items(int index) const;
    TMenuItem* Parent() const { return parent_; }
    int MenuIndex() const;
    int IndexOf(const TMenuItem* item) const;
    // Inserts item at index (0..Count); the item must not be in a menu yet.
    void Insert(int index, TMenuItem* item);
    void Add(TMenuItem* item) { Insert(Count(), item); }
    // Takes the child at index out of the menu (it is not freed).
    void Delete(int index);
    void Remove(TMenuItem* item);
    void Clear();  // frees every child
    TMenuItem* Find(const std::string& caption) const;  // by caption, ampersands ignored

    // The menu (main or popup) this item belongs to, through its parents.
    TMenu* GetParentMenu() const;

    // What a click does: OnClick when set, else the bound action's Execute.
    virtual void Click();

    // The item's command number, unique in the process: what a menu loop
    // sends back (WM_COMMAND) when the user chooses the item.
    unsigned Command() const { return command_; }
    // The item with this command number here or below, or nil.
    TMenuItem* FindByCommand(unsigned command);

private:
    friend class TMenu;
    friend class TMenuActionLink;
    void UpdateFromAction();
    std::string caption_;
    bool checked_ = false, enabled_ = true, visible_ = true;
    TShortCut shortCut_ = 0;
    int imageIndex_ = -1;
    unsigned command_ = 0;
    TMenuItem* parent_ = nullptr;
    TMenu* menu_ = nullptr;  // set on a menu's root item
    std::vector<TMenuItem*> items_;
    TMenuActionLink* actionLink_ = nullptr;
};

class TCustomImageList;

class TMenu : public TComponent {
    QV_CLASS(TMenu)
public:
    explicit TMenu(TComponent* owner = nullptr);
    ~TMenu() override;
    // The invisible root whose children are the menu's top-level items.
    TMenuItem* Items() const { return items_; }
    TComponentPtr<TCustomImageList> Images;
    // The enabled, visible item with this shortcut anywhere in the menu, or nil.
    TMenuItem* FindItemByShortCut(TShortCut shortCut) const;

private:
    TMenuItem* items_;
};

class TMainMenu : public TMenu {
    QV_CLASS(TMainMenu)
public:
    using TMenu::TMenu;
};

class TPopupMenu : public TMenu {
    QV_CLASS(TPopupMenu)
public:
    explicit TPopupMenu(TComponent* owner = nullptr);
    ~TPopupMenu() override;
    TNotifyEvent OnPopup;
    TComponentPtr<TComponent> PopupComponent;
    // Shows the menu at (x, y): runs OnPopup, then the menu loop through
    // the popup list's window (WM_ENTERMENULOOP, WM_INITMENUPOPUP, the
    // user's choice, WM_EXITMENULOOP).  The chosen item comes back to that
    // window as a posted WM_COMMAND, which clicks it.
    virtual void Popup(int x, int y);
    int PopupX = 0, PopupY = 0;
};

// The process's popup menus, in creation order, and the hidden window
// through which every popup menu runs its menu loop.  The window's procedure
// can be replaced (keep the old one, pass messages on to it, put it back)
// to watch the loop of any popup menu.
class TPopupList {
public:
    TPopupList();
    TPopupList(const TPopupList&) = delete;
    TPopupList& operator=(const TPopupList&) = delete;

    int Count() const { return int(menus_.size()); }
    TPopupMenu* Items(int index) const { return menus_.at(size_t(index)); }

    TWndMethod WindowProc;
    intptr_t Perform(unsigned msg, intptr_t wparam = 0, intptr_t lparam = 0);
    // The window's own handling: WM_COMMAND clicks the item with the
    // command number WParam in any listed menu.
    void WndProc(TMessage& message);

    // The menu whose loop runs at the moment, or nil.
    TPopupMenu* ActiveMenu() const { return active_; }

    // Who chooses an item while a menu is open (the desktop front end shows
    // the menu; a script names the item).  Returns nil to close the menu
    // with no choice, which is also what happens when nobody chooses.
    using TMenuChooser = std::function<TMenuItem*(TPopupMenu& menu)>;
    void SetChooser(TMenuChooser chooser) { chooser_ = std::move(chooser); }
    const TMenuChooser& Chooser() const { return chooser_; }

private:
    friend class TPopupMenu;
    std::vector<TPopupMenu*> menus_;
    TPopupMenu* active_ = nullptr;
    TMenuChooser chooser_;
};
TPopupList& PopupList();

// Removes the ampersands that mark accelerator keys ("&File" -> "File";
// "&&" stays a single "&").
std::string StripHotkey(const std::string& caption);

}  // namespace qv
