/*
 * Implements tool bars, tabbed pages, list views, hot key fields and progress bars as in-memory
 * state, and publishes their properties. State changes are mostly reported through Changed, and
 * user-visible ones also through OnChange. Tool buttons take their look from an action through a
 * link and pass clicks back to it. Tab sheets and page controls point at each other, and
 * TTabSheet::SetPageControl is the place where both sides are edited. List items reach back into
 * their owning list to keep the selection consistent.
 */
#include "platform/vcl/ComCtrls.h"

#include "platform/rtl/SysUtils.h"
#include "platform/vcl/ImgList.h"
#include "platform/streaming/TypInfo.h"

#include <algorithm>

namespace qv {

QV_CLASS_IMPL(TToolButton, TGraphicControl)
QV_CLASS_IMPL(TToolBar, TWinControl)
QV_CLASS_IMPL(TTabControl, TWinControl)
QV_CLASS_IMPL(TTabSheet, TWinControl)
QV_CLASS_IMPL(TPageControl, TWinControl)
QV_CLASS_IMPL(TListView, TWinControl)
QV_CLASS_IMPL(THotKey, TWinControl)
QV_CLASS_IMPL(TProgressBar, TWinControl)

QV_DEFINE_ENUM(TViewStyle, "vsIcon", "vsSmallIcon", "vsList", "vsReport")
QV_DEFINE_ENUM(TSortType, "stNone", "stData", "stText", "stBoth")
QV_DEFINE_ENUM(TProgressBarOrientation, "pbHorizontal", "pbVertical")
QV_DEFINE_ENUM(THKModifier, "hkShift", "hkCtrl", "hkAlt", "hkExt")
QV_DEFINE_ENUM(THKInvalidKey, "hcNone", "hcShift", "hcCtrl", "hcAlt", "hcShiftCtrl", "hcShiftAlt", "hcCtrlAlt",
               "hcShiftCtrlAlt")

void TToolButtonActionLink::ActionChanged() {
    // Only TCustomAction and its descendants carry a caption and state; for a plainer action the
    // button keeps what it has.
    auto* a = dynamic_cast<TCustomAction*>(Action());
    if (!a) return;
    client_->SetCaption(a->Caption());
    client_->Hint = a->Hint();
    client_->SetEnabled(a->Enabled());
    client_->SetVisible(a->Visible());
    client_->ImageIndex = a->ImageIndex();
    client_->Down = a->Checked();
}
TComponent* TToolButtonActionLink::Client() const { return client_; }

TToolButton::TToolButton(TComponent* owner) : TGraphicControl(owner) {}
// The link's destructor takes it out of the action's client list, so the action holds no pointer
// to a dead button.
TToolButton::~TToolButton() { delete link_; }

// The link is created on the first action and reused for later ones; null deletes it. Binding
// copies the action's properties to the button at once, because TActionLink::SetAction calls
// ActionChanged. If the action dies first, the link stays but has no action, and its Execute
// returns false.
void TToolButton::SetAction(TBasicAction* action) {
    if (!action) {
        delete link_;
        link_ = nullptr;
        return;
    }
    if (!link_) link_ = new TToolButtonActionLink(this);
    link_->SetAction(action);
}

void TToolButton::Click() {
    if (!Enabled()) return;
    // The button's own handler takes precedence: when OnClick is set, the action isn't executed
    // from here.
    if (OnClick) OnClick(this);
    else if (link_) link_->Execute();
}

int TToolBar::ButtonCount() const {
    int n = 0;
    for (TControl* c : ControlList())
        if (dynamic_cast<TToolButton*>(c)) ++n;
    return n;
}

// The index counts tool buttons only. With children label, A, B, Buttons(1) is B. A negative or
// too large index gives null.
TToolButton* TToolBar::Buttons(int index) const {
    int n = 0;
    for (TControl* c : ControlList())
        if (auto* b = dynamic_cast<TToolButton*>(c)) {
            if (n == index) return b;
            ++n;
        }
    return nullptr;
}

// Leaves the page control while this object is still a TTabSheet, so pages_ and active_ don't keep
// a pointer to it.
TTabSheet::~TTabSheet() { SetPageControl(nullptr); }

void TTabSheet::SetPageControl(TPageControl* control) {
    if (control == pageControl_) return;
    if (pageControl_) {
        auto& pages = pageControl_->pages_;
        pages.erase(std::remove(pages.begin(), pages.end(), this), pages.end());
        // Removing the active page makes the first remaining one active, or none. active_ is
        // written directly, so OnChange isn't raised.
        if (pageControl_->active_ == this) pageControl_->active_ = pages.empty() ? nullptr : pages.front();
    }
    pageControl_ = control;
    if (control) {
        control->pages_.push_back(this);
        // The first page added becomes the active one, again without OnChange.
        if (!control->active_) control->active_ = this;
    }
    SetParent(control);
}

int TTabSheet::PageIndex() const {
    if (!pageControl_) return -1;
    auto& pages = pageControl_->pages_;
    return int(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

TPageControl::~TPageControl() {
    while (!pages_.empty()) pages_.back()->SetPageControl(nullptr);
}

void TPageControl::SetActivePage(TTabSheet* page) {
    // A page of another control is ignored; null is accepted and means no active page.
    if (page && page->PageControl() != this) return;
    if (page == active_) return;
    active_ = page;
    if (OnChange) OnChange(this);
}

int TPageControl::ActivePageIndex() const { return active_ ? active_->PageIndex() : -1; }

// An index outside 0 to PageCount() - 1 clears the active page, after which ActivePageIndex
// returns -1.
void TPageControl::SetActivePageIndex(int index) {
    SetActivePage(index >= 0 && index < PageCount() ? pages_[size_t(index)] : nullptr);
}


// --- list views.
void TListItem::SetChecked(bool v) {
    if (v == checked_) return;
    checked_ = v;
    owner_->Changed("Items");
}

void TListItem::SetSelected(bool v) {
    if (v == selected_) return;
    // Without MultiSelect at most one item stays selected. The others are cleared through the
    // field, not SetSelected, so moving the selection from one item to another raises Changed and
    // OnChange once, not twice.
    if (v && !owner_->MultiSelect)
        for (auto& other : owner_->items_) other->selected_ = false;
    selected_ = v;
    owner_->Changed("Selected");
    if (owner_->OnChange) owner_->OnChange(owner_);
}

int TListItem::Index() const {
    for (size_t i = 0; i < owner_->items_.size(); ++i)
        if (owner_->items_[i].get() == this) return int(i);
    return -1;
}

TListView::TListView(TComponent* owner) : TWinControl(owner) { Color = clWindow; }
TListView::~TListView() = default;

// Columns are held by pointer, so the returned reference stays valid when more columns are added.
TListColumn& TListView::AddColumn(const std::string& caption, int width) {
    columns_.push_back(std::make_unique<TListColumn>());
    columns_.back()->Caption = caption;
    columns_.back()->Width = width;
    Changed("Columns");
    return *columns_.back();
}

namespace {
// A strict "less than", as upper_bound and stable_sort require: equal captions give false in both
// directions.
bool CaptionBefore(const std::string& a, const std::string& b) { return CompareText(a, b) < 0; }
}  // namespace

// With stText or stBoth the item goes to its sorted place, after equal captions: adding "fig" to
// "apple", "pear" puts it at index 1. The binary search relies on items_ being in caption order
// already, so call AlphaSort after writing a Caption directly. With stNone or stData the item goes
// to the end.
TListItem* TListView::AddItem(const std::string& caption) {
    auto item = std::make_unique<TListItem>(this);
    item->Caption = caption;
    auto at = items_.end();
    if (sortType_ == TSortType::stText || sortType_ == TSortType::stBoth)
        at = std::upper_bound(items_.begin(), items_.end(), caption,
                              [](const std::string& c, const std::unique_ptr<TListItem>& i) {
                                  return CaptionBefore(c, i->Caption);
                              });
    TListItem* added = items_.insert(at, std::move(item))->get();
    Changed("Items");
    return added;
}

// Sorts whatever the sort type is; items with equal captions keep their relative order. Item
// pointers stay valid, but their Index() may change.
void TListView::AlphaSort() {
    std::stable_sort(items_.begin(), items_.end(),
                     [](const std::unique_ptr<TListItem>& a, const std::unique_ptr<TListItem>& b) {
                         return CaptionBefore(a->Caption, b->Caption);
                     });
    Changed("Items");
}

// Switching to stNone or stData leaves the present order alone. Setting a text sort again sorts
// again, since there is no test for an equal value.
void TListView::SetSortType(TSortType value) {
    sortType_ = value;
    if (value == TSortType::stText || value == TSortType::stBoth) AlphaSort();
}

void TListView::DeleteItem(int index) {
    // Checked before the erase, so a bad index leaves the list untouched. With 3 items, 0 to 2 are
    // accepted. The erase destroys the item, and pointers to it must not be used afterwards.
    if (index < 0 || index >= ItemCount()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    items_.erase(items_.begin() + index);
    Changed("Items");
}

void TListView::ClearItems() {
    items_.clear();
    Changed("Items");
}

// With several items selected, this is the first in list order.
TListItem* TListView::Selected() const {
    for (auto& item : items_)
        if (item->Selected()) return item.get();
    return nullptr;
}

// Null clears the whole selection and raises Changed but not OnChange. Otherwise the item's own
// SetSelected decides, so under MultiSelect the item is added to the selection instead of
// replacing it.
void TListView::SetSelected(TListItem* item) {
    if (!item) {
        for (auto& i : items_) i->selected_ = false;
        Changed("Selected");
        return;
    }
    item->SetSelected(true);
}

int TListView::ItemIndex() const {
    TListItem* s = Selected();
    return s ? s->Index() : -1;
}

void TListView::SetItemIndex(int index) { SetSelected(index < 0 ? nullptr : Item(index)); }

THotKey::THotKey(TComponent* owner) : TWinControl(owner) { Color = clWindow; }

// Replaces the modifiers of a disallowed combination. With InvalidKeys 0x3 (hcNone, hcShift) and
// Modifiers 0x4 (hkAlt), both A and Shift+A become Alt+A, while Ctrl+A is kept. Key 0 skips this
// step; otherwise it would count as hcNone and could turn into bare modifiers.
void THotKey::TypeHotKey(TShortCut key) {
    if (key != 0) {
        // THKInvalidKey in the order of the Shift, Ctrl and Alt bits.
        static const THKInvalidKey kCombination[8] = {
            THKInvalidKey::hcNone,      THKInvalidKey::hcShift,    THKInvalidKey::hcCtrl,
            THKInvalidKey::hcShiftCtrl, THKInvalidKey::hcAlt,      THKInvalidKey::hcShiftAlt,
            THKInvalidKey::hcCtrlAlt,   THKInvalidKey::hcShiftCtrlAlt};
        // The three bits form an index, not an enum value: Shift+Ctrl gives 3, while hcShiftCtrl
        // comes after hcAlt in the enum. The table translates between the two orders.
        const THKInvalidKey combination =
            kCombination[((key & scShift) ? 1 : 0) | ((key & scCtrl) ? 2 : 0) | ((key & scAlt) ? 4 : 0)];
        if (InvalidKeys & (1u << unsigned(combination))) {
            key = TShortCut(key & ~(scShift | scCtrl | scAlt));
            if (Modifiers & (1u << unsigned(THKModifier::hkShift))) key |= scShift;
            if (Modifiers & (1u << unsigned(THKModifier::hkCtrl))) key |= scCtrl;
            if (Modifiers & (1u << unsigned(THKModifier::hkAlt))) key |= scAlt;
        }
    }
    // Compared after the substitution, so typing A again when it has already become Alt+A reports
    // no change.
    if (key == HotKey) return;
    HotKey = key;
    Changed("HotKey");
    OnChange(this);
}

TProgressBar::TProgressBar(TComponent* owner) : TWinControl(owner) {}

void TProgressBar::StepIt() {
    Position += Step;
    // Passing Max wraps round and carries the excess: with Min 0, Max 100 and Step 10, 95 goes to
    // 105 and then 5. Exactly 100 is kept, and the next step gives 10.
    if (Position > Max) Position = Min + (Position - Max);
    Changed("Position");
}

// ---------------------------------------------------------------------------
QV_PUBLISHED(TToolButton) {
    PublishControl(PropertyTable(TToolButton::StaticClass()), cpCaption | cpHint | cpDrag | cpMouse);
    p.Prop("Action", &TToolButton::Action, &TToolButton::SetAction);
    p.Field("Down", &TToolButton::Down);
    p.Field("ImageIndex", &TToolButton::ImageIndex).Def(-1);
    p.BagBool("Grouped", false);
    p.BagInt("Style");
    p.Creatable();
}

QV_PUBLISHED(TToolBar) {
    PublishControl(PropertyTable(TToolBar::StaticClass()), cpWindowed | cpCaption);
    p.BagInt("ButtonHeight", 22);
    p.BagInt("ButtonWidth", 23);
    p.BagBool("Flat", false);
    p.Field("DockSite", &TToolBar::DockSite);
    p.Field("Images", &TToolBar::Images);
    p.Field("ShowCaptions", &TToolBar::ShowCaptions);
    p.Creatable();
}

QV_PUBLISHED(TTabControl) {
    PublishControl(PropertyTable(TTabControl::StaticClass()), cpWindowed, clBtnFace, true);
    p.Field("TabIndex", &TTabControl::TabIndex).Def(-1);
    p.Field("OnChange", &TTabControl::OnChange);
    p.Creatable();
}

QV_PUBLISHED(TTabSheet) {
    PublishControl(PropertyTable(TTabSheet::StaticClass()), cpCaption | cpFont | cpHint | cpDrag | cpMouse | cpKeys);
    p.BagInt("ImageIndex", 0);
    p.Field("TabVisible", &TTabSheet::TabVisible).Def(true);
    p.Creatable();
}

QV_PUBLISHED(TPageControl) {
    PublishControl(PropertyTable(TPageControl::StaticClass()), cpWindowed, clBtnFace, true);
    // Written through SetActivePage, which ignores a page not yet attached to this control, so the
    // sheets must be attached before this value is set.
    p.Prop("ActivePage", &TPageControl::ActivePage, &TPageControl::SetActivePage);
    p.BagRef("Images", &TCustomImageList::StaticClass());
    p.BagBool("MultiLine", false);
    p.Field("OnChange", &TPageControl::OnChange);
    p.Creatable();
}

QV_PUBLISHED(TListView) {
    PublishControl(PropertyTable(TListView::StaticClass()), cpWindowed, clWindow, true);
    p.Field("Checkboxes", &TListView::Checkboxes);
    p.BagBool("ColumnClick", true);
    p.BagBool("GridLines", false);
    p.Field("HideSelection", &TListView::HideSelection).Def(true);
    p.Field("LargeImages", &TListView::LargeImages);
    p.Field("MultiSelect", &TListView::MultiSelect);
    p.Field("ReadOnly", &TListView::ReadOnly);
    p.Field("RowSelect", &TListView::RowSelect);
    p.Field("SmallImages", &TListView::SmallImages);
    // The setter sorts the existing items when a text sort is written.
    p.Prop("SortType", &TListView::SortType, &TListView::SetSortType).Def(int64_t(TSortType::stNone));
    p.Field("ViewStyle", &TListView::ViewStyle);
    p.Field("OnChange", &TListView::OnChange);
    p.BagEvents({"OnColumnClick", "OnSelectItem"});
    p.Creatable();
}

QV_PUBLISHED(THotKey) {
    PublishControl(PropertyTable(THotKey::StaticClass()), cpWindowed, clWindow, true);
    // A plain field: a value written through the table bypasses TypeHotKey, so no modifiers are
    // substituted and OnChange isn't raised.
    p.Field("HotKey", &THotKey::HotKey).Type("TShortCut").Def(int64_t(scAlt | 'A'));
    // The defaults are bit sets by enum position: 0x3 is hcNone and hcShift, and 0x4 below is
    // hkAlt.
    p.SetField("InvalidKeys", &THotKey::InvalidKeys, EnumTypeInfo<THKInvalidKey>(), "THKInvalidKeys").Def(0x3);
    p.SetField("Modifiers", &THotKey::Modifiers, EnumTypeInfo<THKModifier>(), "THKModifiers").Def(0x4);
    p.Field("OnChange", &THotKey::OnChange);
    p.Creatable();
}

QV_PUBLISHED(TProgressBar) {
    PublishControl(PropertyTable(TProgressBar::StaticClass()), cpAlign | cpHint | cpDrag | cpMouse | cpTab);
    p.Field("Max", &TProgressBar::Max).Def(100);
    p.Field("Min", &TProgressBar::Min);
    p.Field("Orientation", &TProgressBar::Orientation);
    // Stored directly, without the wrap or the Changed call of StepIt.
    p.Field("Position", &TProgressBar::Position);
    p.Field("Smooth", &TProgressBar::Smooth);
    p.Field("Step", &TProgressBar::Step).Def(10);
    p.Creatable();
}

}  // namespace qv
