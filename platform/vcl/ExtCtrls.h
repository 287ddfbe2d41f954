// Timers (message-driven: their ticks run between other events on the
// application's thread, on the application's clock) and simple panels.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/vcl/Controls.h"

namespace qv {

// Holds no thread or system timer of its own; it is a record that the application scans and fires.
class TTimer : public TComponent {
    QV_CLASS(TTimer)
public:
    explicit TTimer(TComponent* owner = nullptr);
    ~TTimer() override;

    unsigned Interval() const { return interval_; }
    // An interval of 0 keeps the timer from firing even when enabled, because the application's
    // scans skip it.
    void SetInterval(unsigned ms);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    TNotifyEvent OnTimer;

    // When the next tick is due on the application's clock.
    int64_t NextDue() const { return nextDue_; }

private:
    // Lets the application call Tick, which must go together with its choice of the earliest due
    // timer.
    friend class TApplication;
    void Restart();
    void Tick();
    unsigned interval_ = 1000;
    bool enabled_ = true;
    // An absolute time in ms, not a remaining wait. It is kept while the timer is disabled and may
    // then lie in the past, so test Enabled and Interval before relying on it.
    int64_t nextDue_ = 0;
};

// The name list in ExtCtrls.cpp follows this order; insert a new value at the same place in both.
enum class TBevelCut : uint8_t { bvNone, bvLowered, bvRaised, bvSpace };
QV_DECLARE_ENUM(TBevelCut)
enum class TBevelShape : uint8_t { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
QV_DECLARE_ENUM(TBevelShape)
enum class TBevelStyle : uint8_t { bsLowered, bsRaised };
QV_DECLARE_ENUM(TBevelStyle)
enum class TShapeType : uint8_t { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };
QV_DECLARE_ENUM(TShapeType)

class TCustomPanel : public TCustomControl {
    QV_CLASS(TCustomPanel)
public:
    using TCustomControl::TCustomControl;
    TBevelCut BevelInner = TBevelCut::bvNone;
    // The published default in ExtCtrls.cpp repeats this value, so change the two together.
    TBevelCut BevelOuter = TBevelCut::bvRaised;
    int BevelWidth = 1;
    TAlignment Alignment = TAlignment::taCenter;
};

class TBevel : public TGraphicControl {
    QV_CLASS(TBevel)
public:
    using TGraphicControl::TGraphicControl;
    TBevelShape Shape = TBevelShape::bsBox;
    TBevelStyle Style = TBevelStyle::bsLowered;
};

// A picture on a form.
class TImage : public TGraphicControl {
    QV_CLASS(TImage)
public:
    // The picture is made here and not replaced later, so Picture() is never null. The image owns
    // it and callers must not delete it.
    explicit TImage(TComponent* owner = nullptr) : TGraphicControl(owner), picture_(std::make_unique<TPicture>()) {}
    TPicture* Picture() const { return picture_.get(); }
    // Plain fields: assigning one runs no code in this class.
    bool AutoSize = false, Center = false, Stretch = false, Transparent = false;

private:
    std::unique_ptr<TPicture> picture_;
};

class TShape : public TGraphicControl {
    QV_CLASS(TShape)
public:
    using TGraphicControl::TGraphicControl;
    TShapeType Shape = TShapeType::stRectangle;
};

class TPaintBox : public TGraphicControl {
    QV_CLASS(TPaintBox)
public:
    using TGraphicControl::TGraphicControl;
    TNotifyEvent OnPaint;
};

// Adds no members. Publishing and creation are set up for this class, while TCustomPanel carries
// the fields for other panels to inherit.
class TPanel : public TCustomPanel {
    QV_CLASS(TPanel)
public:
    using TCustomPanel::TCustomPanel;
};

}  // namespace qv
