/*
 * Checks and holds icon files, works out font sizes, and keeps the tables that tie colour, charset
 * and cursor names to numbers. An icon from a stream or a file goes through LoadFromBytes, which
 * parses the image table into a local list and stores the bytes only once every entry has passed.
 * A font keeps Height as its real size and derives Size from it. Writes through its published
 * properties call OnChange; SetSize, Assign and plain field writes do not.
 */
#include "platform/vcl/Graphics.h"

#include "platform/rtl/Streams.h"

namespace qv {

QV_CLASS_IMPL(TIcon, TPersistent)

static uint32_t Le(const std::string& b, size_t at, int bytes) {
    uint32_t v = 0;
    // The lowest byte comes first, so the bytes 10 01 (hex) give 0x0110 = 272. The cast to
    // unsigned char keeps a byte of 0x80 or more from being sign-extended over the higher bits.
    // Callers must check first that the range lies inside the string.
    for (int i = 0; i < bytes; ++i) v |= uint32_t((unsigned char)b[at + size_t(i)]) << (8 * i);
    return v;
}

void TIcon::LoadFromBytes(const std::string& bytes) {
    // ICONDIR: reserved 0, type 1, image count; then 16 bytes per image.
    if (bytes.size() < 6) throw EInvalidGraphic("Invalid icon: the file is too short");
    if (Le(bytes, 0, 2) != 0 || Le(bytes, 2, 2) != 1) throw EInvalidGraphic("Invalid icon: not an icon file");
    uint32_t count = Le(bytes, 4, 2);
    if (count == 0) throw EInvalidGraphic("Invalid icon: it holds no image");
    // Two images need 6 + 2 * 16 = 38 bytes before any image data. This check is what lets the
    // loop read each entry without a bounds test.
    if (6 + uint64_t(count) * 16 > bytes.size()) throw EInvalidGraphic("Invalid icon: the image table is cut off");
    std::vector<TIconImage> images;
    for (uint32_t i = 0; i < count; ++i) {
        size_t e = 6 + size_t(i) * 16;
        TIconImage img;
        // The table has one byte for the size, so 256 does not fit and is written as 0.
        img.Width = Le(bytes, e, 1) == 0 ? 256 : int(Le(bytes, e, 1));
        img.Height = Le(bytes, e + 1, 1) == 0 ? 256 : int(Le(bytes, e + 1, 1));
        img.BitCount = int(Le(bytes, e + 6, 2));
        img.Size = Le(bytes, e + 8, 4);
        img.Offset = Le(bytes, e + 12, 4);
        // The sum is taken in 64 bits, as a large offset plus a large size would wrap round in 32
        // bits and pass. With two images the lowest offset allowed is 38, just past the table.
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

namespace qv {

QV_CLASS_IMPL(TFont, TPersistent)
QV_CLASS_IMPL(TPicture, TPersistent)

QV_DEFINE_ENUM(TFontStyle, "fsBold", "fsItalic", "fsUnderline", "fsStrikeOut")
QV_DEFINE_ENUM(TFontPitch, "fpDefault", "fpVariable", "fpFixed")

const TIdentMap& ColorIdents() {
    // System colours without a constant in the header are spelled as flag plus index, so
    // clInactiveCaption is 0x80000003.
    static const TIdentMap map{{
        {"clBlack", clBlack}, {"clMaroon", clMaroon}, {"clGreen", clGreen}, {"clOlive", clOlive},
        {"clNavy", clNavy}, {"clPurple", clPurple}, {"clTeal", clTeal}, {"clGray", clGray},
        {"clSilver", clSilver}, {"clRed", clRed}, {"clLime", clLime}, {"clYellow", clYellow},
        {"clBlue", clBlue}, {"clFuchsia", clFuchsia}, {"clAqua", clAqua}, {"clWhite", clWhite},
        {"clScrollBar", clScrollBar}, {"clBackground", clBackground}, {"clActiveCaption", clActiveCaption},
        {"clInactiveCaption", clSystemColor | 3}, {"clMenu", clSystemColor | 4}, {"clWindow", clWindow},
        {"clWindowFrame", clSystemColor | 6}, {"clMenuText", clSystemColor | 7}, {"clWindowText", clWindowText},
        {"clCaptionText", clSystemColor | 9}, {"clActiveBorder", clSystemColor | 10},
        {"clInactiveBorder", clSystemColor | 11}, {"clAppWorkSpace", clSystemColor | 12},
        {"clHighlight", clHighlight}, {"clHighlightText", clHighlightText}, {"clBtnFace", clBtnFace},
        {"clBtnShadow", clBtnShadow}, {"clGrayText", clGrayText}, {"clBtnText", clBtnText},
        {"clInactiveCaptionText", clSystemColor | 19}, {"clBtnHighlight", clSystemColor | 20},
        {"cl3DDkShadow", clSystemColor | 21}, {"cl3DLight", clSystemColor | 22}, {"clInfoText", clSystemColor | 23},
        {"clInfoBk", clInfoBk}, {"clNone", clNone}, {"clDefault", clDefault},
    }};
    return map;
}

const TIdentMap& CharsetIdents() {
    static const TIdentMap map{{
        {"ANSI_CHARSET", 0}, {"DEFAULT_CHARSET", 1}, {"SYMBOL_CHARSET", 2}, {"MAC_CHARSET", 77},
        {"SHIFTJIS_CHARSET", 128}, {"HANGEUL_CHARSET", 129}, {"JOHAB_CHARSET", 130}, {"GB2312_CHARSET", 134},
        {"CHINESEBIG5_CHARSET", 136}, {"GREEK_CHARSET", 161}, {"TURKISH_CHARSET", 162},
        {"VIETNAMESE_CHARSET", 163}, {"HEBREW_CHARSET", 177}, {"ARABIC_CHARSET", 178}, {"BALTIC_CHARSET", 186},
        {"RUSSIAN_CHARSET", 204}, {"THAI_CHARSET", 222}, {"EASTEUROPE_CHARSET", 238}, {"OEM_CHARSET", 255},
    }};
    return map;
}

const TIdentMap& CursorIdents() {
    // crSize and crSizeAll both stand for -22, so the number alone does not tell which name was
    // used.
    static const TIdentMap map{{
        {"crDefault", 0}, {"crNone", -1}, {"crArrow", -2}, {"crCross", -3}, {"crIBeam", -4}, {"crSize", -22},
        {"crSizeNESW", -6}, {"crSizeNS", -7}, {"crSizeNWSE", -8}, {"crSizeWE", -9}, {"crUpArrow", -10},
        {"crHourGlass", -11}, {"crDrag", -12}, {"crNoDrop", -13}, {"crHSplit", -14}, {"crVSplit", -15},
        {"crMultiDrag", -16}, {"crSQLWait", -17}, {"crNo", -18}, {"crAppStart", -19}, {"crHelp", -20},
        {"crHandPoint", -21}, {"crSizeAll", -22},
    }};
    return map;
}

// The 48, half the divisor, rounds to the nearest point: the default Height of -11 gives (792 +
// 48) / 96 = 8. A positive Height gives a negative Size, so 11 reads as -8.
int TFont::Size() const { return -(Height * 72 - (Height < 0 ? 48 : -48)) / 96; }
// 8 points give (768 + 36) / 72 = 11, stored as -11, which Size() reads back as 8.
void TFont::SetSize(int points) { Height = -((points * 96 + 36) / 72); }

// OnChange is neither copied nor called, so the target keeps its own listener, which does not hear
// of the new values.
void TFont::Assign(const TFont& o) {
    Name = o.Name;
    Height = o.Height;
    Color = o.Color;
    Style = o.Style;
    Charset = o.Charset;
    Pitch = o.Pitch;
}

bool TFont::operator==(const TFont& o) const {
    return Name == o.Name && Height == o.Height && Color == o.Color && Style == o.Style && Charset == o.Charset &&
           Pitch == o.Pitch;
}

QV_PUBLISHED(TFont) {
    auto changed = [](TFont* font) { font->OnChange(font); };
    p.Field("Charset", &TFont::Charset).Type("TFontCharset").Range(0, 255).Idents(CharsetIdents()).NoDefault();
    p.AfterWrite(changed);
    p.Field("Color", &TFont::Color).Type("TColor").Idents(ColorIdents()).NoDefault().AfterWrite(changed);
    p.Field("Height", &TFont::Height).NoDefault().AfterWrite(changed);
    p.Field("Name", &TFont::Name).AfterWrite(changed);
    p.Field("Pitch", &TFont::Pitch).AfterWrite(changed);
    // Height already carries the value, so Size is not stored beside it.
    p.Prop("Size", &TFont::Size, &TFont::SetSize).NotStored().AfterWrite(changed);
    p.SetField("Style", &TFont::Style, EnumTypeInfo<TFontStyle>(), "TFontStyles").NoDefault().AfterWrite(changed);
}

QV_PUBLISHED(TPicture) {}

}  // namespace qv
