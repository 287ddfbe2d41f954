// Icons: a Windows icon file (.ico) held as its bytes, with the size of
// each image it contains.
#pragma once

#include <string>
#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/streaming/TypInfo.h"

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

// ---------------------------------------------------------------------------
// Colours: RGB values ($00BBGGRR) or system colours (high bit set plus the
// system colour index), with the identifiers form files use for them.
using TColor = int32_t;
constexpr TColor clBlack = 0x000000, clMaroon = 0x000080, clGreen = 0x008000, clOlive = 0x008080,
                 clNavy = 0x800000, clPurple = 0x800080, clTeal = 0x808000, clGray = 0x808080,
                 clSilver = 0xC0C0C0, clRed = 0x0000FF, clLime = 0x00FF00, clYellow = 0x00FFFF,
                 clBlue = 0xFF0000, clFuchsia = 0xFF00FF, clAqua = 0xFFFF00, clWhite = 0xFFFFFF;
constexpr TColor clSystemColor = TColor(0x80000000u);
constexpr TColor clScrollBar = clSystemColor | 0, clBackground = clSystemColor | 1,
                 clActiveCaption = clSystemColor | 2, clWindow = clSystemColor | 5,
                 clWindowText = clSystemColor | 8, clBtnFace = clSystemColor | 15,
                 clHighlight = clSystemColor | 13, clHighlightText = clSystemColor | 14,
                 clBtnShadow = clSystemColor | 16, clGrayText = clSystemColor | 17,
                 clBtnText = clSystemColor | 18, clInfoBk = clSystemColor | 24;
constexpr TColor clNone = 0x1FFFFFFF, clDefault = 0x20000000;
const TIdentMap& ColorIdents();
const TIdentMap& CharsetIdents();
const TIdentMap& CursorIdents();

enum class TFontStyle : uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };
QV_DECLARE_ENUM(TFontStyle)
enum class TFontPitch : uint8_t { fpDefault, fpVariable, fpFixed };
QV_DECLARE_ENUM(TFontPitch)

constexpr uint8_t DEFAULT_CHARSET = 1;

// A font: published as an object of the controls that show text.  Height
// is in pixels (negative: the character height), Size in points at 96
// pixels per inch.
class TFont : public TPersistent {
    QV_CLASS(TFont)
public:
    std::string Name = "MS Sans Serif";
    int Height = -11;
    TColor Color = clWindowText;
    uint32_t Style = 0;  // bits: 1 << TFontStyle
    uint8_t Charset = DEFAULT_CHARSET;
    TFontPitch Pitch = TFontPitch::fpDefault;
    int Size() const;
    void SetSize(int points);
    bool HasStyle(TFontStyle s) const { return Style & (1u << unsigned(s)); }
    void Assign(const TFont& other);
    bool operator==(const TFont& o) const;
    // Told after every change made through a published property.
    TNotifyEvent OnChange;
};

// A picture (bitmap, icon, ...): kept as the bytes the form file holds.
class TPicture : public TPersistent {
    QV_CLASS(TPicture)
public:
    std::string Data;
};

}  // namespace qv
