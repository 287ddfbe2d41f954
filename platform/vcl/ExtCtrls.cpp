/*
 * Schedules timers and publishes the properties of the timer, panel and graphic controls. A timer
 * enters the application's list when constructed and leaves it when destroyed; in between it only
 * keeps a due time, which the application compares with its clock before calling Tick. The
 * application must therefore exist before a timer is created, or no list ever holds it.
 */
#include "platform/vcl/ExtCtrls.h"

#include "platform/streaming/TypInfo.h"

#include "platform/vcl/Forms.h"

namespace qv {

QV_CLASS_IMPL(TTimer, TComponent)
QV_CLASS_IMPL(TCustomPanel, TCustomControl)
QV_CLASS_IMPL(TPanel, TCustomPanel)
QV_CLASS_IMPL(TBevel, TGraphicControl)
QV_CLASS_IMPL(TImage, TGraphicControl)
QV_CLASS_IMPL(TShape, TGraphicControl)
QV_CLASS_IMPL(TPaintBox, TGraphicControl)

QV_DEFINE_ENUM(TBevelCut, "bvNone", "bvLowered", "bvRaised", "bvSpace")
QV_DEFINE_ENUM(TBevelShape, "bsBox", "bsFrame", "bsTopLine", "bsBottomLine", "bsLeftLine", "bsRightLine", "bsSpacer")
QV_DEFINE_ENUM(TBevelStyle, "bsLowered", "bsRaised")
QV_DEFINE_ENUM(TShapeType, "stRectangle", "stSquare", "stRoundRect", "stRoundSquare", "stEllipse", "stCircle")

TTimer::TTimer(TComponent* owner) : TComponent(owner) {
    if (Application()) Application()->AddTimer(this);
    Restart();
}

TTimer::~TTimer() {
    if (Application()) Application()->RemoveTimer(this);
}

void TTimer::SetInterval(unsigned ms) {
    interval_ = ms;
    // Counts the whole new interval from now: setting 200 at time 300 makes the tick due at 500,
    // however much of the old interval had passed.
    Restart();
}

void TTimer::SetEnabled(bool enabled) {
    enabled_ = enabled;
    // Re-enabling waits a full interval, so ticks missed while disabled are not made up.
    Restart();
}

void TTimer::Restart() {
    int64_t now = Application() ? Application()->Now() : 0;
    nextDue_ = now + interval_;
}

void TTimer::Tick() {
    // Steps from the old due time, not from Now, so late ticks do not drift: due at 1000 and fired
    // at 1030, the next is due at 2000. This precedes the handler so that a new interval set there
    // has the last word.
    nextDue_ += interval_ ? interval_ : 1;
    if (OnTimer) OnTimer(this);
}


QV_PUBLISHED(TTimer) {
    p.Prop("Enabled", &TTimer::Enabled, &TTimer::SetEnabled).Def(true);
    p.Prop("Interval", &TTimer::Interval, &TTimer::SetInterval).Def(1000);
    p.Field("OnTimer", &TTimer::OnTimer);
    p.Creatable();
}

QV_PUBLISHED(TPanel) {
    PublishControl(PropertyTable(TPanel::StaticClass()), cpWindowed | cpCaption, clBtnFace, false);
    p.Field("Alignment", &TPanel::Alignment).Def(int64_t(TAlignment::taCenter));
    p.Field("BevelInner", &TPanel::BevelInner);
    p.Field("BevelOuter", &TPanel::BevelOuter).Def(int64_t(TBevelCut::bvRaised));
    p.Field("BevelWidth", &TPanel::BevelWidth).Def(1);
    // The Bag entries pass no member pointer, as the panel has no fields for these properties.
    p.BagEnum("BorderStyle", EnumTypeInfo<TBorderStyle>());
    p.BagInt("BorderWidth");
    p.BagBool("FullRepaint", true);
    p.BagBool("Locked", false);
    p.Creatable();
}

QV_PUBLISHED(TBevel) {
    PublishControl(PropertyTable(TBevel::StaticClass()), cpAlign | cpHint);
    p.Field("Shape", &TBevel::Shape);
    p.Field("Style", &TBevel::Style);
    p.Creatable();
}

QV_PUBLISHED(TImage) {
    PublishControl(PropertyTable(TImage::StaticClass()), cpAlign | cpHint | cpDrag | cpMouse);
    p.Field("AutoSize", &TImage::AutoSize);
    p.Field("Center", &TImage::Center);
    // There is no setter: the image keeps its own TPicture, and loading works on that object.
    p.Add<TPicture*>("Picture", [](TObject* o) { return static_cast<TImage*>(o)->Picture(); }, nullptr);
    p.Field("Stretch", &TImage::Stretch);
    p.Field("Transparent", &TImage::Transparent);
    p.Creatable();
}

QV_PUBLISHED(TShape) {
    PublishControl(PropertyTable(TShape::StaticClass()), cpAlign | cpHint | cpDrag | cpMouse);
    p.Field("Shape", &TShape::Shape);
    p.Creatable();
}

QV_PUBLISHED(TPaintBox) {
    PublishControl(PropertyTable(TPaintBox::StaticClass()), cpStandard);
    p.Field("OnPaint", &TPaintBox::OnPaint);
    p.Creatable();
}

}  // namespace qv
