// Standard controls: labels, edits, memos, buttons, check boxes, radio
// buttons, group boxes, combo boxes, list boxes and scroll bars.
#pragma once

#include <memory>
#include <string>

#include "platform/vcl/Controls.h"
#include "platform/rtl/StringList.h"

namespace qv {

enum class TCheckBoxState : uint8_t { cbUnchecked, cbChecked, cbGrayed };
QV_DECLARE_ENUM(TCheckBoxState)
enum class TEditCharCase : uint8_t { ecNormal, ecUpperCase, ecLowerCase };
QV_DECLARE_ENUM(TEditCharCase)
enum class TComboBoxStyle : uint8_t { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };
QV_DECLARE_ENUM(TComboBoxStyle)
enum class TTextLayout : uint8_t { tlTop, tlCenter, tlBottom };
QV_DECLARE_ENUM(TTextLayout)
enum class TScrollBarKind : uint8_t { sbHorizontal, sbVertical };
QV_DECLARE_ENUM(TScrollBarKind)

class TCustomLabel : public TGraphicControl {
    QV_CLASS(TCustomLabel)
public:
    explicit TCustomLabel(TComponent* owner = nullptr) : TGraphicControl(owner) {}
    TComponentPtr<TWinControl> FocusControl;
    bool AutoSize = true;
    bool WordWrap = false;
    TAlignment Alignment = TAlignment::taLeftJustify;
};

class TLabel : public TCustomLabel {
    QV_CLASS(TLabel)
public:
    using TCustomLabel::TCustomLabel;
};

class TCustomEdit : public TWinControl {
    QV_CLASS(TCustomEdit)
public:
    explicit TCustomEdit(TComponent* owner = nullptr);
    // The edit's text (the control's text, shared with Caption).  Setting a
    // different text runs OnChange, except while the form is being read.
    virtual std::string Text() const { return Caption(); }
    virtual void SetText(const std::string& text);
    int MaxLength = 0;
    bool ReadOnly = false;
    char PasswordChar = 0;
    TEditCharCase CharCase = TEditCharCase::ecNormal;
    TNotifyEvent OnChange;
    // Whether a character typed into the edit reaches it (an edit that
    // filters what is typed says no to what it would drop).
    virtual bool TakesTypedChar(char) const { return true; }

protected:
    void Change();
};

class TEdit : public TCustomEdit {
    QV_CLASS(TEdit)
public:
    using TCustomEdit::TCustomEdit;
};

class TCustomMemo : public TCustomEdit {
    QV_CLASS(TCustomMemo)
public:
    explicit TCustomMemo(TComponent* owner = nullptr);
    TStringList* Lines() const { return lines_.get(); }
    std::string Text() const override { return lines_->Text(); }
    void SetText(const std::string& text) override;
    TScrollStyle ScrollBars = TScrollStyle::ssNone;
    bool WordWrap = true;
    TAlignment Alignment = TAlignment::taLeftJustify;

private:
    std::unique_ptr<TStringList> lines_;
};

class TMemo : public TCustomMemo {
    QV_CLASS(TMemo)
public:
    using TCustomMemo::TCustomMemo;
};

class TButtonControl : public TWinControl {
    QV_CLASS(TButtonControl)
public:
    using TWinControl::TWinControl;
};

// A push button.  Clicking one with a ModalResult ends the modal form it is
// on with that result; the form's Default button answers Enter and its
// Cancel button Escape.
class TButton : public TButtonControl {
    QV_CLASS(TButton)
public:
    explicit TButton(TComponent* owner = nullptr);
    int ModalResult = 0;
    bool Default = false;
    bool Cancel = false;
    void Click() override;
};

// A check box: unchecked, checked or (with AllowGrayed) grayed.  A change of
// state runs OnClick, except while the form is being read.
class TCustomCheckBox : public TButtonControl {
    QV_CLASS(TCustomCheckBox)
public:
    explicit TCustomCheckBox(TComponent* owner = nullptr);
    TCheckBoxState State() const { return state_; }
    void SetState(TCheckBoxState state);
    bool Checked() const { return state_ == TCheckBoxState::cbChecked; }
    void SetChecked(bool checked);
    bool AllowGrayed = false;
    TAlignment Alignment = TAlignment::taRightJustify;
    // What a user's click does: the next state (unchecked, checked, grayed).
    void Click() override;

private:
    TCheckBoxState state_ = TCheckBoxState::cbUnchecked;
};

class TCheckBox : public TCustomCheckBox {
    QV_CLASS(TCheckBox)
public:
    using TCustomCheckBox::TCustomCheckBox;
};

// A radio button: checking one unchecks the radio buttons that share its
// parent.
class TRadioButton : public TButtonControl {
    QV_CLASS(TRadioButton)
public:
    explicit TRadioButton(TComponent* owner = nullptr);
    bool Checked() const { return checked_; }
    void SetChecked(bool checked);
    TAlignment Alignment = TAlignment::taRightJustify;
    void Click() override { SetChecked(true); }

private:
    bool checked_ = false;
};

class TCustomGroupBox : public TCustomControl {
    QV_CLASS(TCustomGroupBox)
public:
    using TCustomControl::TCustomControl;
};

class TGroupBox : public TCustomGroupBox {
    QV_CLASS(TGroupBox)
public:
    using TCustomGroupBox::TCustomGroupBox;
};

// Shared by combo boxes and list boxes: the items and the selected index.
// An index set while the form is being read is applied once it is read.
class TCustomListControl : public TWinControl {
    QV_CLASS(TCustomListControl)
public:
    explicit TCustomListControl(TComponent* owner = nullptr);
    TStringList* Items() const { return items_.get(); }
    int ItemIndex() const;
    virtual void SetItemIndex(int index);
    bool Sorted = false;
    // Applies an index read from the form file.
    virtual void ApplyLoaded();

protected:
    int itemIndex_ = -1;
    std::unique_ptr<TStringList> items_;
};

class TCustomComboBox : public TCustomListControl {
    QV_CLASS(TCustomComboBox)
public:
    explicit TCustomComboBox(TComponent* owner = nullptr);
    std::string Text() const { return Caption(); }
    void SetText(const std::string& text);
    // Selecting an item shows its text.
    void SetItemIndex(int index) override;
    // What a user's choice does: select the item, then OnChange.
    void SelectItem(int index);
    TComboBoxStyle Style = TComboBoxStyle::csDropDown;
    int DropDownCount = 8;
    TNotifyEvent OnChange;
    void ApplyLoaded() override;
};

class TComboBox : public TCustomComboBox {
    QV_CLASS(TComboBox)
public:
    using TCustomComboBox::TCustomComboBox;
};

class TCustomListBox : public TCustomListControl {
    QV_CLASS(TCustomListBox)
public:
    explicit TCustomListBox(TComponent* owner = nullptr);
    bool MultiSelect = false;
    int Columns = 0;
    int ItemHeight = 13;
};

class TListBox : public TCustomListBox {
    QV_CLASS(TListBox)
public:
    using TCustomListBox::TCustomListBox;
};

class TScrollBar : public TWinControl {
    QV_CLASS(TScrollBar)
public:
    explicit TScrollBar(TComponent* owner = nullptr);
    TScrollBarKind Kind = TScrollBarKind::sbHorizontal;
    int Min = 0, Max = 100, Position = 0, SmallChange = 1, LargeChange = 1;
    TNotifyEvent OnChange;
};

// The form a control lies on (through its parents), or nil.
class TCustomForm;
TCustomForm* GetParentForm(TControl* control);

}  // namespace qv
