/*
 * Steps through a GIF's frames with a timer that is set anew for each frame. SetImage, SetAnimate
 * and Tick all end in Schedule, which alone decides whether the timer runs and how long the
 * current frame stays.
 */
#include "platform/vcl/RxGIFAnm.h"

#include "platform/vcl/ExtCtrls.h"

namespace qv {

QV_CLASS_IMPL(TRxGIFAnimator, TGraphicControl)

TRxGIFAnimator::TRxGIFAnimator(TComponent* owner) : TGraphicControl(owner) {
    Width = Height = 32;
    timer_ = new TTimer(this);
    timer_->SetEnabled(false);
    timer_->OnTimer = Bind<&TRxGIFAnimator::Tick>(this);
}

TRxGIFAnimator::~TRxGIFAnimator() = default;

void TRxGIFAnimator::SetImage(const TGIFImage& image) {
    image_.Assign(image);
    // Reset before Schedule, which uses the index to look up a delay in the new picture.
    frame_ = 0;
    Schedule();
    Changed("Image");
}

void TRxGIFAnimator::SetAnimate(bool animate) {
    if (animate_ == animate) return;
    animate_ = animate;
    Schedule();
    Changed("Animate");
}

void TRxGIFAnimator::SetStretch(bool stretch) {
    if (stretch_ == stretch) return;
    stretch_ = stretch;
    Changed("Stretch");
}

void TRxGIFAnimator::SetFrameIndex(int index) {
    // Out-of-range indexes are ignored, so the current frame stays valid for the lookup in
    // Schedule.
    if (index < 0 || index >= image_.FrameCount() || index == frame_) return;
    frame_ = index;
    Changed("FrameIndex");
}

// The timer runs only while there is something to animate, and is set to
// the delay of the frame now showing.
void TRxGIFAnimator::Schedule() {
    bool run = animate_ && image_.FrameCount() > 1;
    if (run) {
        int delay = image_.Frames()[size_t(frame_)].DelayMs;
        timer_->SetInterval(unsigned(delay > 0 ? delay : DefaultDelayMs));
    }
    timer_->SetEnabled(run);
}

void TRxGIFAnimator::Tick(TObject*) {
    int next = frame_ + 1;
    if (next >= image_.FrameCount()) {
        if (!Loop) {
            // Stops the timer through Schedule and leaves the last frame showing.
            SetAnimate(false);
            return;
        }
        next = 0;
    }
    SetFrameIndex(next);
    // Must follow the frame change, because the interval comes from the frame now current.
    Schedule();
}

QV_PUBLISHED(TRxGIFAnimator) {
    PublishControl(PropertyTable(TRxGIFAnimator::StaticClass()), cpAlign | cpHint | cpDrag | cpMouse);
    p.Prop("Animate", &TRxGIFAnimator::Animate, &TRxGIFAnimator::SetAnimate);
    p.Field("Loop", &TRxGIFAnimator::Loop).Def(true);
    p.Prop("Stretch", &TRxGIFAnimator::Stretch, &TRxGIFAnimator::SetStretch);
    p.Creatable();
}

}  // namespace qv
