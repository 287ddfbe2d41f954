// An animated-picture control: shows a GIF picture frame by frame on the
// application's clock, each frame for the delay the picture gives it.
#pragma once

#include "platform/vcl/Controls.h"
#include "platform/vcl/GIFImage.h"

namespace qv {

class TTimer;

class TRxGIFAnimator : public TGraphicControl {
    QV_CLASS(TRxGIFAnimator)
public:
    explicit TRxGIFAnimator(TComponent* owner = nullptr);
    ~TRxGIFAnimator() override;

    const TGIFImage& Image() const { return image_; }
    // Takes a copy of the picture and shows its first frame.
    void SetImage(const TGIFImage& image);

    bool Animate() const { return animate_; }
    void SetAnimate(bool animate);
    bool Stretch() const { return stretch_; }
    void SetStretch(bool stretch);
    // Start again after the last frame; otherwise the animation stops there.
    bool Loop = true;

    int FrameIndex() const { return frame_; }
    void SetFrameIndex(int index);
    // How long a frame without a delay of its own is shown.
    static constexpr int DefaultDelayMs = 100;

private:
    void Tick(TObject* sender);
    void Schedule();

    TGIFImage image_;
    TTimer* timer_ = nullptr;
    bool animate_ = false;
    bool stretch_ = false;
    int frame_ = 0;
};

}  // namespace qv
