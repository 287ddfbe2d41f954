// GIF pictures: the file's bytes with the size of the picture and the
// place, size and delay of each of its frames, read from the file's block
// structure.  The animated-picture control shows them frame by frame.
#pragma once

#include <string>
#include <vector>

#include "platform/vcl/Graphics.h"

namespace qv {

class TStream;

class TGIFImage : public TPersistent {
    QV_CLASS(TGIFImage)
public:
    struct TGIFFrame {
        int Left = 0, Top = 0, Width = 0, Height = 0;
        int DelayMs = 0;  // how long the frame shows, in ms; 0 when the file gives no delay
    };

    TGIFImage() = default;

    // Reads a GIF file from the stream's current position to its end.  Data
    // that is not a whole GIF raises EInvalidGraphic and leaves the picture
    // as it was.
    void LoadFromStream(TStream& stream);
    void LoadFromBytes(const std::string& bytes);
    void Assign(const TGIFImage& source);
    void Clear();

    bool Empty() const { return data_.empty(); }
    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::vector<TGIFFrame>& Frames() const { return frames_; }
    int FrameCount() const { return int(frames_.size()); }
    // How often the animation runs: 0 for ever (or when the file says nothing,
    // a single run).
    int LoopCount() const { return loops_; }
    bool Looping() const { return looping_; }
    const std::string& Data() const { return data_; }

private:
    std::string data_;
    int width_ = 0, height_ = 0;
    std::vector<TGIFFrame> frames_;
    int loops_ = 0;
    bool looping_ = false;
};

}  // namespace qv
