/*
 * Implements the standard controls' state changes and publishes their properties to the form
 * loader. A setter stores the new value first and then notifies, so handlers see the finished
 * state. While csLoading is set, values are stored but OnChange and clicks are held back, and a
 * list index waits unchecked until ApplyLoaded runs from the Loaded hook. User actions enter
 * through Click or SelectItem, which use the same setters as program code.
 */
#include "platform/vcl/StdCtrls.h"

#include <algorithm>

#include "platform/vcl/Forms.h"

namespace qv {

QV_CLASS_IMPL(TCustomLabel, TGraphicControl)
QV_CLASS_IMPL(TLabel, TCustomLabel)
QV_CLASS_IMPL(TCustomEdit, TWinControl)
QV_CLASS_IMPL(TEdit, TCustomEdit)
QV_CLASS_IMPL(TCustomMemo, TCustomEdit)
QV_CLASS_IMPL(TMemo, TCustomMemo)
QV_CLASS_IMPL(TButtonControl, TWinControl)
QV_CLASS_IMPL(TButton, TButtonControl)
QV_CLASS_IMPL(TCustomCheckBox, TButtonControl)
QV_CLASS_IMPL(TCheckBox, TCustomCheckBox)
QV_CLASS_IMPL(TRadioButton, TButtonControl)
QV_CLASS_IMPL(TCustomGroupBox, TCustomControl)
QV_CLASS_IMPL(TGroupBox, TCustomGroupBox)
QV_CLASS_IMPL(TCustomListControl, TWinControl)
QV_CLASS_IMPL(TCustomComboBox, TCustomListControl)
QV_CLASS_IMPL(TComboBox, TCustomComboBox)
QV_CLASS_IMPL(TCustomListBox, TCustomListControl)
QV_CLASS_IMPL(TListBox, TCustomListBox)
QV_CLASS_IMPL(TScrollBar, TWinControl)

QV_DEFINE_ENUM(TCheckBoxState, "cbUnchecked", "cbChecked", "cbGrayed")
QV_DEFINE_ENUM(TEditCharCase, "ecNormal", "ecUpperCase", "ecLowerCase")
QV_DEFINE_ENUM(TComboBoxStyle, "csDropDown", "csSimple", "csDropDownList", "csOwnerDrawFixed", "csOwnerDrawVariable")
QV_DEFINE_ENUM(TTextLayout, "tlTop", "tlCenter", "tlBottom")
QV_DEFINE_ENUM(TScrollBarKind, "sbHorizontal", "sbVertical")

TCustomForm* GetParentForm(TControl* control) {
    // The walk starts at the control itself, so a form passed in is its own answer; null gives
    // null.
    for (TControl* c = control; c; c = c->Parent())
        if (c->Is<TCustomForm>()) return static_cast<TCustomForm*>(c);
    return nullptr;
}

static bool Reading(const TComponent* c) { return c->ComponentState & csLoading; }

// --- edits.
TCustomEdit::TCustomEdit(TComponent* owner) : TWinControl(owner) { Color = clWindow; }

// Assigning the text already shown does nothing, which also stops an OnChange handler that sets
// the same text again from looping.
void TCustomEdit::SetText(const std::string& text) {
    if (text == Caption()) return;
    SetCaption(text);
    Change();
}

void TCustomEdit::Change() {
    if (!Reading(this) && OnChange) OnChange(this);
}

TCustomMemo::TCustomMemo(TComponent* owner) : TCustomEdit(owner), lines_(std::make_unique<TStringList>()) {}

// A memo keeps its text in lines_, not in Caption, so both the comparison and the store go to the
// list.
void TCustomMemo::SetText(const std::string& text) {
    if (text == lines_->Text()) return;
    lines_->SetText(text);
    Change();
}

// --- buttons.
TButton::TButton(TComponent* owner) : TButtonControl(owner) {}

void TButton::Click() {
    TCustomForm* form = GetParentForm(this);
    // The form gets its result before the inherited click runs, so code run by the click can still
    // replace it.
    if (form && ModalResult != mrNone) form->ModalResult = ModalResult;
    TButtonControl::Click();
}

TCustomCheckBox::TCustomCheckBox(TComponent* owner) : TButtonControl(owner) {}

void TCustomCheckBox::SetState(TCheckBoxState state) {
    if (state == state_) return;
    state_ = state;
    Changed("State");
    // Calls the base class's Click by name: the virtual Click would enter TCustomCheckBox::Click,
    // move to the next state and come back here without end.
    if (!Reading(this)) TButtonControl::Click();
}

// A grayed box already reads as not checked, yet SetChecked(false) still moves it to cbUnchecked
// and counts as a change.
void TCustomCheckBox::SetChecked(bool checked) {
    SetState(checked ? TCheckBoxState::cbChecked : TCheckBoxState::cbUnchecked);
}

// Advances one step through SetState, which does the notifying. With AllowGrayed three clicks lead
// from unchecked back to unchecked, without it two do.
void TCustomCheckBox::Click() {
    switch (state_) {
        case TCheckBoxState::cbUnchecked: SetState(TCheckBoxState::cbChecked); break;
        case TCheckBoxState::cbChecked:
            SetState(AllowGrayed ? TCheckBoxState::cbGrayed : TCheckBoxState::cbUnchecked);
            break;
        case TCheckBoxState::cbGrayed: SetState(TCheckBoxState::cbUnchecked); break;
    }
}

TRadioButton::TRadioButton(TComponent* owner) : TButtonControl(owner) {}

// Clicking a button that is already checked ends at the first test, so it runs no second click.
// The siblings are cleared through this same method with false, which returns before the sibling
// loop: they report the change but neither recurse further nor click.
void TRadioButton::SetChecked(bool checked) {
    if (checked == checked_) return;
    checked_ = checked;
    Changed("Checked");
    if (!checked) return;
    if (Parent())
        for (TControl* sibling : Parent()->ControlList())
            if (sibling != this && sibling->Is<TRadioButton>()) static_cast<TRadioButton*>(sibling)->SetChecked(false);
    // Comes after the loop, so a click handler finds the siblings already unchecked. During
    // loading the siblings are still cleared and just the click is left out.
    if (!Reading(this)) TButtonControl::Click();
}

// --- lists.
TCustomListControl::TCustomListControl(TComponent* owner)
    : TWinControl(owner), items_(std::make_unique<TStringList>()) {
    Color = clWindow;
}

// The list can shrink after an index was set. With 4 stored and 3 items left this reports -1,
// while itemIndex_ itself stays 4.
int TCustomListControl::ItemIndex() const { return itemIndex_ < items_->Count() ? itemIndex_ : -1; }

void TCustomListControl::SetItemIndex(int index) {
    // The items may not have been read yet, so the index is kept as it comes and checked in
    // ApplyLoaded.
    if (Reading(this)) {
        itemIndex_ = index;
        return;
    }
    // With 3 items, -1 to 2 are accepted, -1 meaning no selection; 3 throws and leaves the old
    // index in place.
    if (index < -1 || index >= items_->Count())
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    itemIndex_ = index;
    Changed("ItemIndex");
}

// Unlike SetItemIndex, an index that does not fit the loaded items is dropped to -1 without an
// exception, so the form still loads.
void TCustomListControl::ApplyLoaded() {
    if (itemIndex_ < -1 || itemIndex_ >= items_->Count()) itemIndex_ = -1;
}

TCustomComboBox::TCustomComboBox(TComponent* owner) : TCustomListControl(owner) {}

void TCustomComboBox::SetText(const std::string& text) {
    if (text == Caption()) return;
    SetCaption(text);
    // Keeps the selection in step with the text. During loading the index is left alone, so that
    // reading Text cannot overwrite an ItemIndex already read.
    if (!Reading(this)) {
        int found = items_->IndexOf(text);
        itemIndex_ = found;
    }
}

void TCustomComboBox::SetItemIndex(int index) {
    // The base call goes first because it throws on a bad index, before the caption is touched. An
    // index of -1 clears the text.
    TCustomListControl::SetItemIndex(index);
    if (!Reading(this)) SetCaption(index >= 0 ? items_->Strings(index) : std::string());
}

// SetItemIndex runs no OnChange, so selection by program stays silent; this method adds it, even
// when the same item is chosen again.
void TCustomComboBox::SelectItem(int index) {
    SetItemIndex(index);
    if (OnChange) OnChange(this);
}

void TCustomComboBox::ApplyLoaded() {
    TCustomListControl::ApplyLoaded();
    // Relies on the base call having made the index valid. In the csDropDownList style the
    // selected item decides the text; the other styles keep the text that was read.
    if (itemIndex_ >= 0 && Style == TComboBoxStyle::csDropDownList) SetCaption(items_->Strings(itemIndex_));
}

TCustomListBox::TCustomListBox(TComponent* owner) : TCustomListControl(owner) {}

TScrollBar::TScrollBar(TComponent* owner) : TWinControl(owner) {}

// ---------------------------------------------------------------------------
QV_PUBLISHED(TLabel) {
    // Field entries are bound to a member of the class, while Bag entries name properties that the
    // label classes have no member for. A Def value repeats the member's initial value in the
    // header, so change the two together.
    PublishControl(PropertyTable(TLabel::StaticClass()), cpStandard | cpCaption, clBtnFace, false, true);
    p.Field("Alignment", &TLabel::Alignment);
    p.Field("AutoSize", &TLabel::AutoSize).Def(true);
    p.Field("FocusControl", &TLabel::FocusControl);
    p.BagEnum("Layout", EnumTypeInfo<TTextLayout>());
    p.BagBool("ShowAccelChar", true);
    p.BagBool("Transparent", false);
    p.Field("WordWrap", &TLabel::WordWrap);
    p.Creatable();
}

template <class C>
static void PublishEdit(TPublisher<C>& p) {
    // Holds what TEdit and TMemo publish alike. The text is left to each: TEdit publishes Text,
    // TMemo publishes Lines.
    PublishControl(PropertyTable(C::StaticClass()), cpWindowed, clWindow, true, false);
    p.BagBool("AutoSelect", true);
    p.BagBool("AutoSize", true);
    p.BagEnum("BorderStyle", EnumTypeInfo<TBorderStyle>(), 1);
    p.Field("CharCase", &C::CharCase);
    p.BagBool("HideSelection", true);
    p.BagStr("ImeName");
    p.Field("MaxLength", &C::MaxLength);
    p.BagBool("OEMConvert", false);
    p.Field("ReadOnly", &C::ReadOnly);
    p.Field("OnChange", &C::OnChange);
    p.Creatable();
}

QV_PUBLISHED(TEdit) {
    PublishEdit(p);
    p.Field("PasswordChar", &TEdit::PasswordChar);
    p.Prop("Text", &TEdit::Text, &TEdit::SetText);
}

QV_PUBLISHED(TMemo) {
    PublishEdit(p);
    // There is no setter because the memo owns its list: the list can be filled but not exchanged.
    p.Add<TStrings*>("Lines", [](TObject* o) -> TStrings* { return static_cast<TMemo*>(o)->Lines(); }, nullptr);
    p.Field("ScrollBars", &TMemo::ScrollBars);
    p.BagBool("WantReturns", true);
    p.BagBool("WantTabs", false);
    p.Field("WordWrap", &TMemo::WordWrap).Def(true);
    p.Field("Alignment", &TMemo::Alignment);
}

QV_PUBLISHED(TButton) {
    PublishControl(PropertyTable(TButton::StaticClass()), cpWindowed | cpCaption, clBtnFace, true);
    p.Field("Cancel", &TButton::Cancel);
    p.Field("Default", &TButton::Default);
    // The member is a plain int, so its published type name is given by hand.
    p.Field("ModalResult", &TButton::ModalResult).Type("TModalResult");
    p.Creatable();
}

QV_PUBLISHED(TCheckBox) {
    PublishControl(PropertyTable(TCheckBox::StaticClass()), cpWindowed | cpCaption, clBtnFace, true);
    p.Field("Alignment", &TCheckBox::Alignment).Def(int64_t(TAlignment::taRightJustify));
    p.Field("AllowGrayed", &TCheckBox::AllowGrayed);
    // Checked and State both work on state_, but Checked cannot express cbGrayed; just State
    // carries it.
    p.Prop("Checked", &TCheckBox::Checked, &TCheckBox::SetChecked);
    p.Prop("State", &TCheckBox::State, &TCheckBox::SetState);
    p.Creatable();
}

QV_PUBLISHED(TRadioButton) {
    PublishControl(PropertyTable(TRadioButton::StaticClass()), cpWindowed | cpCaption, clBtnFace, false);
    p.Field("Alignment", &TRadioButton::Alignment).Def(int64_t(TAlignment::taRightJustify));
    p.Prop("Checked", &TRadioButton::Checked, &TRadioButton::SetChecked);
    p.Creatable();
}

QV_PUBLISHED(TGroupBox) {
    PublishControl(PropertyTable(TGroupBox::StaticClass()), cpWindowed | cpCaption);
    p.Creatable();
}

template <class C>
static void PublishList(TPublisher<C>& p) {
    PublishControl(PropertyTable(C::StaticClass()), cpWindowed, clWindow, true, false);
    p.template Add<TStrings*>("Items", [](TObject* o) -> TStrings* { return static_cast<C*>(o)->Items(); }, nullptr);
    // Goes through the virtual SetItemIndex, so a combo box uses its own override. The range has
    // no real upper limit here, since that depends on the items and is tested by the control.
    p.template Add<int>("ItemIndex", [](TObject* o) { return static_cast<C*>(o)->ItemIndex(); },
               [](TObject* o, int v) { static_cast<C*>(o)->SetItemIndex(v); })
        .Def(-1).Range(-1, INT32_MAX);
    p.Field("Sorted", &C::Sorted);
    p.Creatable();
}

QV_PUBLISHED(TComboBox) {
    PublishList(p);
    p.Field("DropDownCount", &TComboBox::DropDownCount).Def(8);
    p.Field("Style", &TComboBox::Style);
    p.Prop("Text", &TComboBox::Text, &TComboBox::SetText);
    p.Field("OnChange", &TComboBox::OnChange);
    // Runs the virtual ApplyLoaded after reading, which settles the index that SetItemIndex stored
    // untested.
    p.Loaded([](TComboBox* c) { c->ApplyLoaded(); });
}

QV_PUBLISHED(TListBox) {
    PublishList(p);
    p.Field("Columns", &TListBox::Columns);
    p.Field("ItemHeight", &TListBox::ItemHeight).Def(13);
    p.Field("MultiSelect", &TListBox::MultiSelect);
    p.BagBool("IntegralHeight", false);
    p.Loaded([](TListBox* c) { c->ApplyLoaded(); });
}

QV_PUBLISHED(TScrollBar) {
    PublishControl(PropertyTable(TScrollBar::StaticClass()), cpWindowed, clBtnFace, true);
    p.Field("Kind", &TScrollBar::Kind);
    // The Def values match the members: Max 100 and both steps 1. Min and Position start at 0 and
    // need none.
    p.Field("LargeChange", &TScrollBar::LargeChange).Def(1);
    p.Field("Max", &TScrollBar::Max).Def(100);
    p.Field("Min", &TScrollBar::Min);
    p.Field("Position", &TScrollBar::Position);
    p.Field("SmallChange", &TScrollBar::SmallChange).Def(1);
    p.Field("OnChange", &TScrollBar::OnChange);
    p.Creatable();
}

}  // namespace qv
