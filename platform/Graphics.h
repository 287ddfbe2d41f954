// Icons: a Windows icon file (.ico) held as its bytes, with the size of
// each image it contains.
#pragma once

#include <string>
#include <vector>

#include "platform/Classes.h"

namespace qv {

class TStream;

class EInvalidGraphic : public Exception { using Exception::Exception; };

class TIcon : public TPersistent {
    QV_CLASS(TIcon)
public:
    struct TIconImage {
        int Width = 0, Height = 0;
        int BitCount = 0;
        uint32_t Offset = 0, Size = 0;  // where the image's bytes lie in the file
    };

    TIcon() = default;

    // Reads an icon file from the stream's current position to its end.
    // Bad data raises EInvalidGraphic and leaves the icon as it was.
    void LoadFromStream(TStream& stream);
    void LoadFromFile(const std::string& fileName);
    void LoadFromBytes(const std::string& bytes);
    void SaveToStream(TStream& stream) const;
    void SaveToFile(const std::string& fileName) const;
    void Assign(const TIcon& source);

    bool Empty() const { return data_.empty(); }
    // The size of the first image; 0 for an empty icon.
    int Width() const { return images_.empty() ? 0 : images_[0].Width; }
    int Height() const { return images_.empty() ? 0 : images_[0].Height; }
    const std::vector<TIconImage>& Images() const { return images_; }
    // The whole icon file.
    const std::string& Data() const { return data_; }

private:
    std::string data_;
    std::vector<TIconImage> images_;
};

}  // namespace qv
