/*
 * Checks and indexes the bytes of an icon file while keeping them whole, so an icon is saved byte
 * for byte as it was read. Both other loaders end in LoadFromBytes, which walks the image table
 * and stores the bytes and the index together. Saving writes the stored bytes back and does not
 * consult the index.
 */
#include "platform/Graphics.h"

#include "platform/Streams.h"

namespace qv {

QV_CLASS_IMPL(TIcon, TPersistent)

static uint32_t Le(const std::string& b, size_t at, int bytes) {
    uint32_t v = 0;
    // Lowest byte first: 20 01 gives 0x20 + 0x100 = 288. Callers check the length beforehand, as
    // nothing is checked here.
    for (int i = 0; i < bytes; ++i) v |= uint32_t((unsigned char)b[at + size_t(i)]) << (8 * i);
    return v;
}

void TIcon::LoadFromBytes(const std::string& bytes) {
    // ICONDIR: reserved 0, type 1, image count; then 16 bytes per image.
    if (bytes.size() < 6) throw EInvalidGraphic("Invalid icon: the file is too short");
    if (Le(bytes, 0, 2) != 0 || Le(bytes, 2, 2) != 1) throw EInvalidGraphic("Invalid icon: not an icon file");
    uint32_t count = Le(bytes, 4, 2);
    if (count == 0) throw EInvalidGraphic("Invalid icon: it holds no image");
    if (6 + uint64_t(count) * 16 > bytes.size()) throw EInvalidGraphic("Invalid icon: the image table is cut off");
    std::vector<TIconImage> images;
    for (uint32_t i = 0; i < count; ++i) {
        size_t e = 6 + size_t(i) * 16;
        TIconImage img;
        // One byte cannot hold 256, so the format stores that size as 0.
        img.Width = Le(bytes, e, 1) == 0 ? 256 : int(Le(bytes, e, 1));
        img.Height = Le(bytes, e + 1, 1) == 0 ? 256 : int(Le(bytes, e + 1, 1));
        img.BitCount = int(Le(bytes, e + 6, 2));
        img.Size = Le(bytes, e + 8, 4);
        img.Offset = Le(bytes, e + 12, 4);
        // The sum is taken in 64 bits, because a large offset plus a large size could wrap round
        // in 32 and pass.
        if (img.Size == 0 || img.Offset < 6 + count * 16 || uint64_t(img.Offset) + img.Size > bytes.size())
            throw EInvalidGraphic("Invalid icon: image " + std::to_string(i + 1) + " lies outside the file");
        images.push_back(img);
    }
    data_ = bytes;
    images_ = std::move(images);
}

void TIcon::LoadFromStream(TStream& stream) { LoadFromBytes(stream.ReadRest()); }

void TIcon::LoadFromFile(const std::string& fileName) { LoadFromBytes(ReadFileBytes(fileName)); }

void TIcon::SaveToStream(TStream& stream) const { stream.WriteString(data_); }

void TIcon::SaveToFile(const std::string& fileName) const { WriteFileAtomic(fileName, data_); }

void TIcon::Assign(const TIcon& source) {
    data_ = source.data_;
    images_ = source.images_;
}

}  // namespace qv
