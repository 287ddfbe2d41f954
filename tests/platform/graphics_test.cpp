/*
 * Checks icon loading against one fixture file that holds two images. The first test reads it
 * through a stream and expects saving to give back the same bytes; the second damages copies of it
 * and expects each load to throw.
 */
#include "platform/vcl/Graphics.h"

#include <gtest/gtest.h>

#include "platform/rtl/Streams.h"

using namespace qv;

static std::string SampleIcon() { return ReadFileBytes(QV_PLATFORM_FIXTURES "/sample.ico"); }

TEST(Graphics, IconReadsEveryImageSizeAndKeepsTheBytes) {
    TIcon icon;
    EXPECT_TRUE(icon.Empty());
    TStringStream stream(SampleIcon());
    icon.LoadFromStream(stream);
    ASSERT_EQ(icon.Images().size(), 2u);
    EXPECT_EQ(icon.Width(), 16);
    EXPECT_EQ(icon.Height(), 16);
    EXPECT_EQ(icon.Images()[1].Width, 32);
    EXPECT_EQ(icon.Images()[1].BitCount, 32);
    TMemoryStream out;
    icon.SaveToStream(out);
    EXPECT_EQ(out.Bytes(), SampleIcon());
}

TEST(Graphics, BadIconDataIsRefusedAndTheIconKeepsItsImage) {
    std::string good = SampleIcon();
    // Overwrites as many bytes as it is given, so the length and later offsets stay put. The
    // header takes 6 bytes, so 6 + 8 is the first entry's size field and 6 + 12 its image offset.
    auto patched = [&](size_t at, std::string bytes) {
        std::string s = good;
        s.replace(at, bytes.size(), bytes);
        return s;
    };
    const std::string cases[] = {
        "",
        good.substr(0, 5),
        patched(2, std::string("\x02\x00", 2)),              // a cursor, not an icon
        patched(4, std::string("\x00\x00", 2)),              // no image
        patched(4, std::string("\xff\x00", 2)),              // table runs past the end
        patched(6 + 8, std::string("\xff\xff\x00\x00", 4)),  // image size past the end
        patched(6 + 12, std::string("\x02\x00\x00\x00", 4)), // image inside the header
        good.substr(0, good.size() - 1),                     // last image cut short
    };
    TIcon icon;
    icon.LoadFromBytes(good);
    for (const std::string& bad : cases) {
        TStringStream stream(bad);
        EXPECT_THROW(icon.LoadFromStream(stream), EInvalidGraphic) << bad.size();
        // The same icon serves all cases, so a refused load must leave nothing half replaced.
        EXPECT_EQ(icon.Data(), good);
        EXPECT_EQ(icon.Width(), 16);
    }
}
