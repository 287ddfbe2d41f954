#include "addin/controls/QVCaptionGroupBox.h"
#include "platform/rtl/ScopeGuard.h"

#include <cstdlib>

namespace qv {

QV_CLASS_IMPL(TQVCaptionGroupBox, TCustomGroupBox)

// A font's character height in pixels (negative Height) gets two pixels
// of internal leading; a positive Height is the cell height already.
int TextCellHeight(const TFont& font) { return font.Height < 0 ? -font.Height + 2 : font.Height; }

// Every character takes the average width of the font: about half the
// character height, rounded.
int TextWidth(const TFont& font, const std::string& text) {
    const int charHeight = font.Height < 0 ? -font.Height : std::max(1, font.Height - 2);
    return int(text.size()) * ((charHeight + 1) / 2);
}

TQVCaptionGroupBox::TQVCaptionGroupBox(TComponent* owner, TButtonControl* captionControl)
    : TCustomGroupBox(owner), captionControl_(captionControl) {
    Width = 185;
    Height = 105;
    InsertComponent(captionControl_);
    captionControl_->SetParent(this);
    captionControl_->OnClick = Bind<&TQVCaptionGroupBox::CaptionClick>(this);
}

TQVCaptionGroupBox::~TQVCaptionGroupBox() = default;

void TQVCaptionGroupBox::CaptionClick(TObject* sender) {
    if (painting_) return;  // the box itself set the caption control's state
    SetChecked(CaptionControlChecked());
    RaiseClick(sender);
}

void TQVCaptionGroupBox::EnableInner(TWinControl* parent, bool value) {
    const std::vector<TControl*> children = parent->ControlList();
    for (TControl* child : children) {
        auto* windowed = dynamic_cast<TWinControl*>(child);
        if (windowed && windowed->ControlCount() > 0) EnableInner(windowed, value);
        child->SetEnabled(value);
    }
}

void TQVCaptionGroupBox::SetChecked(bool value) {
    if (value == checked_) return;
    checked_ = value;
    EnableInner(this, value);
    captionControl_->SetEnabled(true);
    if (value) SwitchedOn();
    Invalidate();
}

void TQVCaptionGroupBox::SetFrameVisible(bool value) {
    frameVisible_ = value;
    Invalidate();
}

void TQVCaptionGroupBox::SetBoxCaption(const std::string& caption) {
    SetCaption(caption);
    Invalidate();
}

// Headless, a repaint is done at once; realigning moves nothing here.
void TQVCaptionGroupBox::Invalidate() {
    if (ComponentState & (csLoading | csDestroying)) return;
    Paint();
    Changed("Paint");
}

void TQVCaptionGroupBox::Paint() {
    ++paintCount_;
    framePaint_.clear();
    const TFont& font = *Font();
    const int h = TextCellHeight(font);
    if (frameVisible_) {
        TPaintRect r{0, h / 2 - 1, Width, Height};
        const TPropInfo* ctl3D = GetPropInfo(this, "Ctl3D");
        if (!ctl3D || GetOrdProp(this, "Ctl3D")) {
            ++r.Left;
            ++r.Top;
            framePaint_.push_back({r, kColorBtnHighlight});
            r = {r.Left - 1, r.Top - 1, r.Right - 1, r.Bottom - 1};
            framePaint_.push_back({r, clBtnShadow});
        } else {
            framePaint_.push_back({r, kColorWindowFrame});
        }
    }
    if (Caption().empty()) return;
    // Measuring widens the rectangle to the text; it draws nothing.
    const std::string measured = std::string(MeasurePrefix()) + Caption();
    TPaintRect text{8, 0, 8 + TextWidth(font, measured), h};
    painting_ = true;
    TScopeGuard painted([this] { painting_ = false; });
    captionControl_->Font()->Assign(font);
    captionControl_->SetCaption(Caption());
    ShowCaptionState(checked_);
    captionControl_->SetBounds(text.Left, text.Top, text.Right - text.Left, text.Bottom - text.Top);
}

void TQVCaptionGroupBox::Loaded() {
    ComponentState &= ~unsigned(csLoading);
    const bool value = checked_;
    SetChecked(!value);
    SetChecked(value);
}

void TQVCaptionGroupBox::ValidateInsert(TComponent* component) {
    auto* control = dynamic_cast<TControl*>(component);
    if (control && control != captionControl_) control->SetEnabled(checked_);
}

void TQVCaptionGroupBox::Notification(TComponent* component, TOperation operation) {
    TCustomGroupBox::Notification(component, operation);
    // The owner passes on the insertions among its components too: only the
    // box's own components are checked.
    if (operation == TOperation::opInsert && component != this && component->Owner() == this) ValidateInsert(component);
    if (operation == TOperation::opRemove && component == captionControl_) captionControl_ = nullptr;
}

}  // namespace qv
