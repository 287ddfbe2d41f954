// Menus: a tree of menu items under a main menu or a popup menu.  An item
// bound to an action follows the action's caption, state and shortcut, and
// runs the action when clicked.
#pragma once

#include <string>
#include <vector>

#include "platform/vcl/ActnList.h"
#include "platform/rtl/Classes.h"
#include "platform/streaming/TypInfo.h"
#include "platform/vcl/ShortCuts.h"

namespace qv {

class TMenu;
class TMenuItem;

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
    TNotifyEvent OnClick;

    // The action the item is bound to (nil for none); binding copies the
    // action's properties and keeps following them.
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

private:
    friend class TMenu;
    friend class TMenuActionLink;
    void UpdateFromAction();
    std::string caption_;
    bool checked_ = false, enabled_ = true, visible_ = true;
    TShortCut shortCut_ = 0;
    int imageIndex_ = -1;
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
    TCustomImageList* Images = nullptr;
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
    using TMenu::TMenu;
    TNotifyEvent OnPopup;
    TComponent* PopupComponent = nullptr;
    // Runs OnPopup, as the menu does just before it shows.
    virtual void Popup(int x, int y);
    int PopupX = 0, PopupY = 0;
};

// Removes the ampersands that mark accelerator keys ("&File" -> "File";
// "&&" stays a single "&").
std::string StripHotkey(const std::string& caption);

}  // namespace qv
