// What the check and radio group boxes share: a group box whose caption is
// a live button control.  Switching the box on enables every control
// inside it, at every depth; switching it off disables them; the caption
// control stays enabled either way.
#pragma once

#include <string>
#include <vector>

#include "addin/core/QVExport.h"
#include "platform/vcl/StdCtrls.h"

namespace qv {

// A rectangle as painting uses it (right and bottom are just outside).
struct TPaintRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const TPaintRect&) const = default;
};
// One rectangle outline the box drew, in a colour.
struct TFrameStroke {
    TPaintRect Rect;
    TColor Color = clBlack;
    bool operator==(const TFrameStroke&) const = default;
};

// The system colours of a frame (button highlight, window frame).
constexpr TColor kColorBtnHighlight = clSystemColor | 20;
constexpr TColor kColorWindowFrame = clSystemColor | 6;

// Headless text metrics: the cell height of a line and the width of a text
// in a font, measured the same way everywhere the platform lays out text.
int TextCellHeight(const TFont& font);
int TextWidth(const TFont& font, const std::string& text);

class QV_EXPORT TQVCaptionGroupBox : public TCustomGroupBox {
    QV_CLASS(TQVCaptionGroupBox)
public:
    ~TQVCaptionGroupBox() override;

    bool Checked() const { return checked_; }
    void SetChecked(bool value);
    bool FrameVisible() const { return frameVisible_; }
    void SetFrameVisible(bool value);
    // The caption is the control's text; writing it repaints the box.
    void SetBoxCaption(const std::string& caption);

    TButtonControl* CaptionControl() const { return captionControl_; }

    // Lays out the box as it would be drawn: the frame strokes and the
    // caption control's font, text, check state and bounds.
    void Paint();
    const std::vector<TFrameStroke>& FramePaint() const { return framePaint_; }
    int PaintCount() const { return paintCount_; }

    // After the box was read from a form description: applies the enabling
    // rule to the inner controls that were read with it.
    virtual void Loaded();
    // A control inserted among the box's own components follows Checked.
    void ValidateInsert(TComponent* component);

protected:
    // captionControl is created by the derived class, owned by the box.
    TQVCaptionGroupBox(TComponent* owner, TButtonControl* captionControl);

    // Bound as the caption control's click handler.
    virtual void CaptionClick(TObject* sender);
    virtual bool CaptionControlChecked() const = 0;
    virtual void ShowCaptionState(bool checked) = 0;
    // The text put in front of the caption when measuring it.
    virtual const char* MeasurePrefix() const = 0;
    virtual void RaiseClick(TObject* sender) = 0;
    // Switching on: the radio box also switches off its siblings.
    virtual void SwitchedOn() {}

    void Notification(TComponent* component, TOperation operation) override;
    void Invalidate();
    bool Painting() const { return painting_; }

private:
    void EnableInner(TWinControl* parent, bool value);

    TButtonControl* captionControl_ = nullptr;
    bool checked_ = true;
    bool frameVisible_ = true;
    bool painting_ = false;
    std::vector<TFrameStroke> framePaint_;
    int paintCount_ = 0;
};

// The usual published set of both boxes (the click event and Checked are
// each box's own).
template <class C>
void PublishCaptionGroupBox(TPublisher<C>& p) {
    PublishControl(PropertyTable(C::StaticClass()), cpWindowed & ~unsigned(cpKeys), clBtnFace, false, false);
    p.Prop("Caption", &C::Caption, &C::SetBoxCaption);
    p.Prop("FrameVisible", &C::FrameVisible, &C::SetFrameVisible).Def(true);
    p.BagBool("DockSite", false);
    p.BagEvents({"OnDockDrop", "OnDockOver", "OnEnter", "OnExit", "OnGetSiteInfo", "OnUnDock"});
    p.Loaded([](C* box) { box->Loaded(); });
    p.Creatable();
}

}  // namespace qv
