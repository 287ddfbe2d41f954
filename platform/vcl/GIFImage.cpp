/*
 * Reads the block structure of a GIF and keeps the original bytes with a table of frames; no
 * pixels are decoded. LoadFromBytes walks the blocks with a bounds-checked reader that raises
 * EInvalidGraphic on bad data. Results gather in local variables and reach the object only after
 * the end block has been read.
 */
#include "platform/vcl/GIFImage.h"

#include "platform/rtl/Streams.h"

namespace qv {

QV_CLASS_IMPL(TGIFImage, TPersistent)

namespace {

// Walks the blocks of a GIF file; every read is checked against the end.
class TGIFReader {
public:
    // Keeps a reference, so the string must outlive the reader.
    explicit TGIFReader(const std::string& data) : d_(data) {}

    [[noreturn]] void Fail(const std::string& why) const {
        throw EInvalidGraphic("Invalid GIF image: " + why + " (at byte " + std::to_string(pos_) + ")");
    }
    uint8_t Byte() {
        if (pos_ >= d_.size()) Fail("the data ends too early");
        return uint8_t(d_[pos_++]);
    }
    int Word() {
        // Low byte first: 0x40 then 0x01 gives 0x140, or 320. A separate statement fixes the order
        // of the two reads.
        int lo = Byte();
        return lo | (Byte() << 8);
    }
    void Skip(size_t n) {
        // pos_ never passes the end, so the subtraction cannot wrap, whereas adding n to pos_
        // could.
        if (d_.size() - pos_ < n) Fail("the data ends too early");
        pos_ += n;
    }
    // Skips data sub-blocks up to their empty terminator.
    void SkipSubBlocks() {
        for (uint8_t n = Byte(); n != 0; n = Byte()) Skip(n);
    }
    std::string SubBlock() {
        // Reads one sub-block; an empty result means that the terminator itself was consumed.
        uint8_t n = Byte();
        size_t at = pos_;
        Skip(n);
        return d_.substr(at, n);
    }
    size_t Pos() const { return pos_; }

private:
    const std::string& d_;
    size_t pos_ = 0;
};

}  // namespace

void TGIFImage::LoadFromBytes(const std::string& bytes) {
    TGIFReader r(bytes);
    if (bytes.compare(0, 6, "GIF87a") != 0 && bytes.compare(0, 6, "GIF89a") != 0) r.Fail("no GIF signature");
    r.Skip(6);
    int width = r.Word(), height = r.Word();
    uint8_t flags = r.Byte();
    r.Skip(2);  // background colour, aspect ratio
    if (width == 0 || height == 0) r.Fail("the picture has no size");
    // Steps over the colour table of 3 bytes per entry: low bits of 7 give 3 << 8, or 768 bytes.
    if (flags & 0x80) r.Skip(3u << ((flags & 7) + 1));

    std::vector<TGIFFrame> frames;
    int delay = 0, loops = 0;
    bool looping = false;
    for (;;) {
        uint8_t block = r.Byte();
        if (block == 0x3B) break;
        if (block == 0x21) {
            uint8_t label = r.Byte();
            if (label == 0xF9) {
                std::string gce = r.SubBlock();
                if (gce.size() != 4) r.Fail("a graphic control block of the wrong size");
                // The file counts in hundredths of a second: bytes 0x0A and 0x00 give 10, so 100
                // ms.
                delay = (uint8_t(gce[1]) | (uint8_t(gce[2]) << 8)) * 10;
                r.SkipSubBlocks();
            } else if (label == 0xFF) {
                std::string app = r.SubBlock();
                if (app == "NETSCAPE2.0" || app == "ANIMEXTS1.0") {
                    std::string loop = r.SubBlock();
                    if (loop.size() == 3 && loop[0] == 1) {
                        // Tells a stored count of 0, which means for ever, from a file without a
                        // loop block.
                        looping = true;
                        loops = uint8_t(loop[1]) | (uint8_t(loop[2]) << 8);
                    }
                    // After an empty sub-block the terminator is already gone, and skipping again
                    // would eat the next block.
                    if (!loop.empty()) r.SkipSubBlocks();
                } else {
                    r.SkipSubBlocks();
                }
            } else {
                r.SkipSubBlocks();
            }
        } else if (block == 0x2C) {
            TGIFFrame f;
            f.Left = r.Word();
            f.Top = r.Word();
            f.Width = r.Word();
            f.Height = r.Word();
            uint8_t imageFlags = r.Byte();
            if (imageFlags & 0x80) r.Skip(3u << ((imageFlags & 7) + 1));
            uint8_t codeSize = r.Byte();
            if (codeSize < 2 || codeSize > 11) r.Fail("a frame with a bad code size");
            r.SkipSubBlocks();
            // Four 16-bit values cannot overflow int here. In a picture 100 wide, a frame at 60
            // with width 50 reaches 110 and is refused.
            if (f.Width == 0 || f.Height == 0 || f.Left + f.Width > width || f.Top + f.Height > height)
                r.Fail("a frame outside the picture");
            f.DelayMs = delay;
            // A delay applies to the next frame only; one without its own control block gets 0.
            delay = 0;
            frames.push_back(f);
        } else {
            r.Fail("an unknown block");
        }
    }
    if (frames.empty()) r.Fail("the picture has no frame");

    // Nothing can be refused from here on, so a failed load leaves the old picture whole.
    data_ = bytes;
    width_ = width;
    height_ = height;
    frames_ = std::move(frames);
    loops_ = loops;
    looping_ = looping;
}

void TGIFImage::LoadFromStream(TStream& stream) { LoadFromBytes(stream.ReadRest()); }

void TGIFImage::Assign(const TGIFImage& source) {
    data_ = source.data_;
    width_ = source.width_;
    height_ = source.height_;
    frames_ = source.frames_;
    loops_ = source.loops_;
    looping_ = source.looping_;
}

// Returns to the state of a new object; Empty() goes by the bytes alone.
void TGIFImage::Clear() {
    data_.clear();
    width_ = height_ = 0;
    frames_.clear();
    loops_ = 0;
    looping_ = false;
}

}  // namespace qv
