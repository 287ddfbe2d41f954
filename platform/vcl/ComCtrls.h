// Tool bars and their buttons.
#pragma once

#include <string>
#include <memory>
#include <vector>

#include "platform/rtl/StringList.h"
#include "platform/vcl/ShortCuts.h"

#include "platform/vcl/ActnList.h"
#include "platform/vcl/Controls.h"

namespace qv {

class TCustomImageList;
class TToolButton;

class TToolButtonActionLink : public TActionLink {
public:
    explicit TToolButtonActionLink(TToolButton* client) : client_(client) {}
    void ActionChanged() override;
    TComponent* Client() const override;

private:
    TToolButton* client_;
};

class TToolButton : public TGraphicControl {
    QV_CLASS(TToolButton)
public:
    explicit TToolButton(TComponent* owner = nullptr);
    ~TToolButton() override;
    int ImageIndex = -1;
    bool Down = false;
    TBasicAction* Action() const { return link_ ? link_->Action() : nullptr; }
    void SetAction(TBasicAction* action);
    void Click() override;

private:
    TToolButtonActionLink* link_ = nullptr;
};

// A dockable window's question whether a client may dock on it here.
using TGetSiteInfoEvent = TEvent<TObject*, TControl*, bool&>;
using TStartDockEvent = TEvent<TObject*>;
using TEndDockEvent = TEvent<TObject*, TObject*, int, int>;

// The smallest and largest size a control may take (0: no limit).
struct TSizeConstraints {
    int MinHeight = 0, MinWidth = 0, MaxHeight = 0, MaxWidth = 0;
};

class TToolBar : public TWinControl {
    QV_CLASS(TToolBar)
public:
    using TWinControl::TWinControl;
    TComponentPtr<TCustomImageList> Images;
    bool ShowCaptions = false;
    bool DockSite = false;
    TSizeConstraints Constraints;
    TGetSiteInfoEvent OnGetSiteInfo;
    TStartDockEvent OnStartDock;
    TEndDockEvent OnEndDock;
    int ButtonCount() const;
    TToolButton* Buttons(int index) const;
};

// A row of tabs over one client area (the code editor's file tabs).
class TTabControl : public TWinControl {
    QV_CLASS(TTabControl)
public:
    using TWinControl::TWinControl;
    std::vector<std::string> Tabs;
    int TabIndex = -1;
    TNotifyEvent OnChange;
};

class TPageControl;

// One page of a page control.
class TTabSheet : public TWinControl {
    QV_CLASS(TTabSheet)
public:
    explicit TTabSheet(TComponent* owner = nullptr) : TWinControl(owner) {}
    ~TTabSheet() override;
    TPageControl* PageControl() const { return pageControl_; }
    void SetPageControl(TPageControl* control);
    int PageIndex() const;
    bool TabVisible = true;

private:
    TPageControl* pageControl_ = nullptr;
};

// Pages with tabs; a page belongs to the control and lies inside it.
class TPageControl : public TWinControl {
    QV_CLASS(TPageControl)
public:
    using TWinControl::TWinControl;
    ~TPageControl() override;
    int PageCount() const { return int(pages_.size()); }
    TTabSheet* Pages(int index) const { return pages_.at(size_t(index)); }
    TTabSheet* ActivePage() const { return active_; }
    void SetActivePage(TTabSheet* page);
    int ActivePageIndex() const;
    void SetActivePageIndex(int index);
    TNotifyEvent OnChange;

private:
    friend class TTabSheet;
    std::vector<TTabSheet*> pages_;
    TTabSheet* active_ = nullptr;
};

// ---------------------------------------------------------------------------
enum class TViewStyle : uint8_t { vsIcon, vsSmallIcon, vsList, vsReport };
QV_DECLARE_ENUM(TViewStyle)
enum class TProgressBarOrientation : uint8_t { pbHorizontal, pbVertical };
QV_DECLARE_ENUM(TProgressBarOrientation)
// How a list view orders its rows: stText and stBoth keep them sorted by
// caption (letter case ignored), new rows going to their place.
enum class TSortType : uint8_t { stNone, stData, stText, stBoth };
QV_DECLARE_ENUM(TSortType)
enum class THKModifier : uint8_t { hkShift, hkCtrl, hkAlt, hkExt };
QV_DECLARE_ENUM(THKModifier)
enum class THKInvalidKey : uint8_t { hcNone, hcShift, hcCtrl, hcAlt, hcShiftCtrl, hcShiftAlt, hcCtrlAlt, hcShiftCtrlAlt };
QV_DECLARE_ENUM(THKInvalidKey)

class TListView;

class TListColumn {
public:
    std::string Caption;
    int Width = 50;
    TAlignment Alignment = TAlignment::taLeftJustify;
};

// One row of a list view: its caption, the texts of the further columns,
// and its check and selection state.
class TListItem {
public:
    explicit TListItem(TListView* owner) : owner_(owner) {}
    std::string Caption;
    TStringList SubItems;
    int ImageIndex = -1;
    void* Data = nullptr;
    bool Checked() const { return checked_; }
    void SetChecked(bool v);
    bool Selected() const { return selected_; }
    void SetSelected(bool v);
    int Index() const;
    TListView* Owner() const { return owner_; }

private:
    friend class TListView;
    TListView* owner_;
    bool checked_ = false, selected_ = false;
};

class TListView : public TWinControl {
    QV_CLASS(TListView)
public:
    explicit TListView(TComponent* owner = nullptr);
    ~TListView() override;

    int ColumnCount() const { return int(columns_.size()); }
    TListColumn& Column(int index) const { return *columns_.at(size_t(index)); }
    TListColumn& AddColumn(const std::string& caption, int width = 50);

    int ItemCount() const { return int(items_.size()); }
    TListItem* Item(int index) const { return items_.at(size_t(index)).get(); }
    TListItem* AddItem(const std::string& caption);
    // Sorts the rows by caption, letter case ignored; equal ones keep their order.
    void AlphaSort();
    void DeleteItem(int index);
    void ClearItems();
    // The first selected item, or nil; selecting one item deselects the
    // others unless MultiSelect is set.
    TListItem* Selected() const;
    void SetSelected(TListItem* item);
    int ItemIndex() const;
    void SetItemIndex(int index);

    TViewStyle ViewStyle = TViewStyle::vsIcon;
    bool Checkboxes = false, MultiSelect = false, ReadOnly = false, RowSelect = false;
    bool HideSelection = true;
    TSortType SortType() const { return sortType_; }
    void SetSortType(TSortType value);
    TComponentPtr<TCustomImageList> SmallImages;
    TComponentPtr<TCustomImageList> LargeImages;
    TNotifyEvent OnChange;

private:
    friend class TListItem;
    std::vector<std::unique_ptr<TListColumn>> columns_;
    std::vector<std::unique_ptr<TListItem>> items_;
    TSortType sortType_ = TSortType::stNone;
};

// An edit that shows a key combination; HotKey is a shortcut value.
class THotKey : public TWinControl {
    QV_CLASS(THotKey)
public:
    explicit THotKey(TComponent* owner = nullptr);
    TShortCut HotKey = 0;
    uint32_t Modifiers = 1u << unsigned(THKModifier::hkAlt);
    uint32_t InvalidKeys = (1u << unsigned(THKInvalidKey::hcNone)) | (1u << unsigned(THKInvalidKey::hcShift));
    TNotifyEvent OnChange;
    // What typing a key combination into the edit does: a combination whose
    // modifiers InvalidKeys refuses gets the Modifiers instead (with the
    // defaults, a plain key or Shift+key becomes Alt+key); 0 clears it.
    void TypeHotKey(TShortCut key);
};

class TProgressBar : public TWinControl {
    QV_CLASS(TProgressBar)
public:
    explicit TProgressBar(TComponent* owner = nullptr);
    int Min = 0, Max = 100, Position = 0, Step = 10;
    bool Smooth = false;
    TProgressBarOrientation Orientation = TProgressBarOrientation::pbHorizontal;
    void StepIt();
};

}  // namespace qv
