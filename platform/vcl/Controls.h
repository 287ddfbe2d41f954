// Controls: visual components with a parent, geometry, caption and state;
// windowed controls hold child controls and have a replaceable window
// procedure, so hooks can be chained in front of it and taken out again.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/ShortCuts.h"
#include "platform/streaming/TypInfo.h"

namespace qv {

struct TMessage {
    unsigned Msg = 0;
    intptr_t WParam = 0;
    intptr_t LParam = 0;
    intptr_t Result = 0;
};

// The message numbers the platform dispatches.
enum : unsigned {
    WM_NULL = 0x0000,
    WM_CLOSE = 0x0010,
    WM_KEYDOWN = 0x0100,
    WM_CHAR = 0x0102,
    WM_COMMAND = 0x0111,
    WM_TIMER = 0x0113,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_LBUTTONDBLCLK = 0x0203,
    WM_RBUTTONDOWN = 0x0204,
    WM_RBUTTONUP = 0x0205,
    WM_MBUTTONDOWN = 0x0207,
    WM_CONTEXTMENU = 0x007B,
    WM_USER = 0x0400,
};

using TWndMethod = TEvent<TMessage&>;

// Mouse messages carry the point in LParam: x in the low 16 bits, y in the
// high 16 bits, each signed.
inline intptr_t MakePointParam(int x, int y) { return intptr_t((uint32_t(uint16_t(x))) | (uint32_t(uint16_t(y)) << 16)); }
inline int PointParamX(intptr_t lparam) { return int16_t(uint16_t(lparam & 0xFFFF)); }
inline int PointParamY(intptr_t lparam) { return int16_t(uint16_t((lparam >> 16) & 0xFFFF)); }

enum class TMouseButton : uint8_t { mbLeft, mbRight, mbMiddle };
using TMouseEvent = TEvent<TObject*, TMouseButton, TShiftState, int, int>;

enum class TAlign : uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
QV_DECLARE_ENUM(TAlign)
enum class TAnchorKind : uint8_t { akLeft, akTop, akRight, akBottom };
QV_DECLARE_ENUM(TAnchorKind)
enum class TAlignment : uint8_t { taLeftJustify, taRightJustify, taCenter };
QV_DECLARE_ENUM(TAlignment)
enum class TBiDiMode : uint8_t { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };
QV_DECLARE_ENUM(TBiDiMode)
enum class TDragMode : uint8_t { dmManual, dmAutomatic };
QV_DECLARE_ENUM(TDragMode)
enum class TDragKind : uint8_t { dkDrag, dkDock };
QV_DECLARE_ENUM(TDragKind)
enum class TBorderStyle : uint8_t { bsNone, bsSingle };
QV_DECLARE_ENUM(TBorderStyle)
enum class TScrollStyle : uint8_t { ssNone, ssHorizontal, ssVertical, ssBoth };
QV_DECLARE_ENUM(TScrollStyle)

class TWinControl;
class TPopupMenu;

// Controls keep the published properties they do nothing with in their
// property bag (TPropertyBag).
class TControl : public TComponent, public TPropertyBag {
    QV_CLASS(TControl)
public:
    explicit TControl(TComponent* owner = nullptr);
    ~TControl() override;
    // Tells the UI observer "Destroying" while the control is whole.
    void BeforeDestruction() override;

    TWinControl* Parent() const { return parent_; }
    virtual void SetParent(TWinControl* parent);

    int Left = 0, Top = 0, Width = 0, Height = 0;
    void SetBounds(int left, int top, int width, int height);

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    std::string Hint;
    bool ShowHint = false;
    TAlign Align = TAlign::alNone;

    bool Visible() const { return visible_; }
    virtual void SetVisible(bool visible);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    bool Enabled() const { return enabled_; }
    virtual void SetEnabled(bool enabled);

    TComponentPtr<TPopupMenu> PopupMenu;
    TColor Color = clBtnFace;
    TFont* Font() const { return font_.get(); }
    // True while the control uses its parent's font (the font is not written).
    bool ParentFont() const;
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    virtual void Click();

    // Announces a change to whoever renders the UI (the desktop front end);
    // `what` names the property.
    void Changed(const char* what);

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    // A change to the control's own font (outside reading a form) ends its
    // use of the parent's font, so that the font is written.
    void FontChanged(TObject* font);
    TWinControl* parent_ = nullptr;
    std::string caption_;
    bool visible_ = true;
    bool enabled_ = true;
    std::unique_ptr<TFont> font_;
};

// The usual published properties of controls, in groups a class picks for
// its table (PublishControl(PropertyTable(TButton::StaticClass()), ...)).
enum TControlPropGroup : unsigned {
    cpCaption = 1u << 0,    // Caption
    cpAlign = 1u << 1,      // Align, Anchors, Constraints-free geometry helpers
    cpColor = 1u << 2,      // Color, ParentColor
    cpFont = 1u << 3,       // Font, ParentFont
    cpHint = 1u << 4,       // Hint, ShowHint, ParentShowHint
    cpTab = 1u << 5,        // TabOrder, TabStop
    cpDrag = 1u << 6,       // DragCursor, DragKind, DragMode, OnDragDrop, ...
    cpBiDi = 1u << 7,       // BiDiMode, ParentBiDiMode
    cpCtl3D = 1u << 8,      // Ctl3D, ParentCtl3D
    cpMouse = 1u << 9,      // OnClick, OnDblClick, OnMouseDown, OnMouseMove, OnMouseUp, OnContextPopup
    cpKeys = 1u << 10,      // OnEnter, OnExit, OnKeyDown, OnKeyPress, OnKeyUp
    cpStandard = cpAlign | cpColor | cpFont | cpHint | cpDrag | cpBiDi | cpMouse,
    cpWindowed = cpStandard | cpTab | cpCtl3D | cpKeys,
};
void PublishControl(TPropertyTable& table, unsigned groups, TColor colorDefault = clBtnFace,
                    bool tabStopDefault = false, bool parentColorDefault = false);

class TWinControl : public TControl {
    QV_CLASS(TWinControl)
public:
    explicit TWinControl(TComponent* owner = nullptr);
    ~TWinControl() override;

    int ControlCount() const { return int(controls_.size()); }
    TControl* Controls(int index) const { return controls_.at(size_t(index)); }
    const std::vector<TControl*>& ControlList() const { return controls_; }
    void InsertControl(TControl* c);
    void RemoveControl(TControl* c);

    // The window procedure: replace it to hook the control's messages, keep
    // the old value and call it, and put it back to unhook.
    TWndMethod WindowProc;
    // Sends a message through WindowProc and returns its result.
    intptr_t Perform(unsigned msg, intptr_t wparam = 0, intptr_t lparam = 0);
    // The control's own message handling (what WindowProc starts as).  A
    // button press runs OnMouseDown; a right button release asks for the
    // context menu (WM_CONTEXTMENU to this control), which pops up the
    // control's PopupMenu, or goes on to the parent when it has none.
    virtual void WndProc(TMessage& message);

    bool Focused() const;
    void SetFocus();

private:
    friend class TControl;
    std::vector<TControl*> controls_;
};

class TCustomControl : public TWinControl {
    QV_CLASS(TCustomControl)
public:
    using TWinControl::TWinControl;
};

class TGraphicControl : public TControl {
    QV_CLASS(TGraphicControl)
public:
    using TControl::TControl;
};

// A renderer's hook: one function told about every change of the UI model,
// and ("Destroying") of a control about to go, before any of it is torn down.
using TUIObserver = void (*)(TComponent* component, const char* what);
void SetUIObserver(TUIObserver observer);
TUIObserver GetUIObserver();

}  // namespace qv
