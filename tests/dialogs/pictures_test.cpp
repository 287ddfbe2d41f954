// GIF pictures, the animated-picture control and the scrolling panel, on
// the application's virtual clock.
#include <gtest/gtest.h>

#include "platform/vcl/Forms.h"
#include "platform/vcl/GIFImage.h"
#include "platform/vcl/RxCtrls.h"
#include "platform/vcl/RxGIFAnm.h"
#include "platform/rtl/Streams.h"

using namespace qv;

namespace {

std::string Logo() { return ReadFileBytes(std::string(QV_SOURCE_DIR) + "/addin/resources/Logo1.gif"); }

// A GIF of w x h with one 1x1 frame per entry of `frames` at that place and
// delay (hundredths of a second).
std::string TinyGIF(int w, int h, std::vector<std::pair<int, int>> frames, bool loop = true) {
    auto word = [](int v) { return std::string{char(v & 0xFF), char(v >> 8)}; };
    std::string g = "GIF89a" + word(w) + word(h) + std::string("\x80\0\0", 3) + std::string(6, '\0');
    if (loop) g += std::string("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    for (auto [x, delay] : frames) {
        g += std::string("\x21\xF9\x04\x00", 4) + word(delay) + std::string("\0\0", 2);
        g += "\x2C" + word(x) + word(0) + word(1) + word(1) + std::string(1, '\0');
        g += std::string("\x02\x02\x44\x01\x00", 5);  // clear, 0, end
    }
    return g + "\x3B";
}

}  // namespace

TEST(GIFImage, ReadsTheLogo) {
    TGIFImage image;
    image.LoadFromBytes(Logo());
    EXPECT_EQ(image.Width(), 180);
    EXPECT_EQ(image.Height(), 60);
    ASSERT_EQ(image.FrameCount(), 8);
    for (const auto& f : image.Frames()) {
        EXPECT_EQ(f.Width, 180);
        EXPECT_EQ(f.Height, 60);
        EXPECT_EQ(f.DelayMs, 120);
    }
    EXPECT_TRUE(image.Looping());
    EXPECT_EQ(image.LoopCount(), 0);
}

TEST(GIFImage, BadDataIsRefusedAndKeepsThePicture) {
    const std::string good = TinyGIF(4, 2, {{0, 5}, {3, 0}});
    TGIFImage image;
    image.LoadFromBytes(good);
    ASSERT_EQ(image.FrameCount(), 2);
    EXPECT_EQ(image.Frames()[0].DelayMs, 50);
    EXPECT_EQ(image.Frames()[1].DelayMs, 0);
    EXPECT_EQ(image.Frames()[1].Left, 3);

    std::vector<std::string> bad = {
        "", "GIF", "PNG89a" + good.substr(6), TinyGIF(4, 2, {}), TinyGIF(4, 2, {{4, 0}}), TinyGIF(0, 2, {{0, 0}}),
        good.substr(0, good.size() - 1) + "\x99",
    };
    // Every cut of a good file before its trailer.
    for (size_t n = 0; n + 1 < good.size(); ++n) bad.push_back(good.substr(0, n));
    for (const std::string& data : bad) {
        EXPECT_THROW(image.LoadFromBytes(data), EInvalidGraphic) << data.size();
        EXPECT_EQ(image.Data(), good);
        EXPECT_EQ(image.FrameCount(), 2);
    }
}

TEST(RxGIFAnimator, ShowsEachFrameForItsDelayAndLoops) {
    TApplication app;
    TGIFImage image;
    image.LoadFromBytes(TinyGIF(4, 2, {{0, 5}, {1, 0}, {2, 2}}));
    auto* gif = new TRxGIFAnimator(&app);
    gif->SetImage(image);
    gif->SetAnimate(true);
    struct Step { int ms, frame; };
    // 50 ms, then the default 100 ms for the frame without a delay, then 20 ms.
    const Step steps[] = {{49, 0}, {1, 1}, {99, 1}, {1, 2}, {19, 2}, {1, 0}, {50, 1}};
    for (const Step& s : steps) {
        app.AdvanceClock(s.ms);
        EXPECT_EQ(gif->FrameIndex(), s.frame) << s.ms;
    }
    gif->SetAnimate(false);
    app.AdvanceClock(1000);
    EXPECT_EQ(gif->FrameIndex(), 1);

    gif->Loop = false;
    gif->SetImage(image);
    gif->SetAnimate(true);
    app.AdvanceClock(50 + 100 + 20 + 500);
    EXPECT_EQ(gif->FrameIndex(), 2);  // stopped on the last frame
    EXPECT_FALSE(gif->Animate());

    TGIFImage still;
    still.LoadFromBytes(TinyGIF(1, 1, {{0, 1}}));
    gif->SetImage(still);
    gif->SetAnimate(true);
    app.AdvanceClock(1000);
    EXPECT_EQ(gif->FrameIndex(), 0);
}

TEST(SecretPanel, ScrollsItsLinesThroughAndCyclesOrStops) {
    TApplication app;
    auto* panel = new TSecretPanel(&app);
    panel->Height = 100;
    panel->LineHeight = 10;
    panel->SetInterval(30);
    TStringList lines;
    for (const char* s : {"one", "two", "", "four"}) lines.Add(s);
    panel->SetLines(lines);
    EXPECT_EQ(panel->LineTop(0), 100);  // starts just below the panel
    panel->SetActive(true);
    app.AdvanceClock(30 * 10);
    EXPECT_EQ(panel->ScrollPos(), 10);
    EXPECT_EQ(panel->LineTop(1), 100);
    // 140 pixels to go until the last line has left the top.
    app.AdvanceClock(30 * 129);
    EXPECT_TRUE(panel->Active());
    app.AdvanceClock(30);
    EXPECT_FALSE(panel->Active());
    EXPECT_EQ(panel->ScrollPos(), 140);

    panel->Cycled = true;
    panel->SetActive(true);
    app.AdvanceClock(30 * 141);
    EXPECT_TRUE(panel->Active());
    EXPECT_EQ(panel->ScrollPos(), 1);
}
