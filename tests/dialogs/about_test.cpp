// The About box of the real add-in, shown from its menu: the layout of its
// form description, the picture animating and the credits scrolling while
// it is open, the link opening the maker's web address.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "host/Host.h"
#include "platform/rtl/Registry.h"
#include "platform/vcl/RxCtrls.h"
#include "platform/vcl/RxGIFAnm.h"
#include "platform/rtl/Shell.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/streaming/TypInfo.h"

using namespace qv;
namespace fs = std::filesystem;

namespace {

// Looks at the About box while it is modal, lets the clock run, clicks
// the link and closes it with its OK button.
class TAboutDriver : public IDialogDriver {
public:
    // Stands in for the user while the form is modal. Everything the test checks is copied into
    // fields here, because the form is freed after it closes and the expectations run later still.
    int ShowModal(TCustomForm& form) override {
        Caption = form.Caption();
        ClientWidth = form.ClientWidth;
        ClientHeight = form.ClientHeight;
        auto* gif = dynamic_cast<TRxGIFAnimator*>(form.FindComponent("RxGIFAnimator1"));
        auto* panel = dynamic_cast<TSecretPanel*>(form.FindComponent("SecretPanel1"));
        auto* link = dynamic_cast<TLabel*>(form.FindComponent("Label1"));
        auto* ok = dynamic_cast<TButton*>(form.FindComponent("Button1"));
        // A missing name and a control of another class both end up null here, so the pointers
        // below can be used without further checks.
        if (!gif || !panel || !link || !ok) throw Exception("the About box lacks a control");
        GifTop = gif->Top;
        GifHeight = gif->Height;
        Frames = gif->Image().FrameCount();
        Stretch = gif->Stretch();
        PanelTop = panel->Top;
        PanelHeight = panel->Height;
        Cycled = panel->Cycled;
        for (int i = 0; i < panel->Lines().Count(); ++i) Lines.push_back(panel->Lines().Strings(i));
        LinkCaption = link->Caption();
        LinkColor = link->Font()->Color;
        LinkUnderlined = link->Font()->HasStyle(TFontStyle::fsUnderline);
        // Read through the type information as text, so the test can compare it with the name
        // "crHandPoint".
        LinkCursor = GetPropText(link, *GetPropInfo(link, "Cursor"));
        // Both positions are taken before the clock moves; after a full turn the frame index could
        // be back at its start and look as if nothing had moved.
        const int frame = gif->FrameIndex(), scroll = panel->ScrollPos();
        Application()->AdvanceClock(250);  // less than one turn of the picture
        Animated = gif->FrameIndex() != frame;
        Scrolled = panel->ScrollPos() > scroll;
        // The link comes first, while the form is still open; the OK click then sets the result
        // returned below.
        link->Click();
        ok->Click();
        return form.ModalResult;
    }
    int MessageBox(const std::string& text, const std::string&, unsigned) override {
        Messages.push_back(text);
        return IDOK;
    }
    // Shares the list with message boxes, so one check for an empty list covers both; the prefix
    // tells them apart.
    void ShowException(const std::string& message) override { Messages.push_back("error: " + message); }

    std::string Caption, LinkCaption, LinkCursor;
    // The tops start at -1 because 0 is an expected value: a driver that was never called must not
    // pass.
    int ClientWidth = 0, ClientHeight = 0, GifTop = -1, GifHeight = 0, Frames = 0, PanelTop = -1, PanelHeight = 0;
    bool Stretch = false, Cycled = false, Animated = false, Scrolled = false, LinkUnderlined = false;
    TColor LinkColor = clBlack;
    std::vector<std::string> Lines, Messages;
};

}  // namespace

TEST(AboutBox, ShownFromTheMenuAnimatedWithItsCreditsAndLink) {
    // The process id keeps test processes running at the same time out of each other's directory.
    const fs::path dir = fs::temp_directory_path() / ("qvabout-" + std::to_string(getpid()));
    fs::create_directories(dir);
    RegistryOpen((dir / "registry.reg").string());
    TRecordingLauncher launcher;
    IShellLauncher* previous = SetShellLauncher(&launcher);
    THostOptions options;
    options.AddinLibrary = QV_ADDIN_LIBRARY;
    TAboutDriver driver;
    {
        // The inner block destroys the host before the launcher is put back, the registry closed
        // and the directory removed.
        THostIDE host(options);
        host.Startup();
        host.App().SetDialogDriver(&driver);
        // A failed expectation does not leave the test, so the clean-up below still runs.
        EXPECT_TRUE(host.ClickMenu("Quorvel/Help.../About..."));
        host.App().SetDialogDriver(nullptr);
        // Freed after it closed.
        for (TCustomForm* f : host.App().Forms()) EXPECT_NE(f->Caption(), "About Quorvel");
    }
    // The recording launcher is a local, so it must not stay installed after the test returns.
    SetShellLauncher(previous);
    RegistryClose();
    fs::remove_all(dir);

    EXPECT_EQ(driver.Messages, std::vector<std::string>{});
    EXPECT_EQ(driver.Caption, "About Quorvel");
    EXPECT_EQ(driver.ClientWidth, 358);
    EXPECT_EQ(driver.ClientHeight, 297);
    EXPECT_EQ(driver.GifTop, 0);
    EXPECT_EQ(driver.GifHeight, 79);
    EXPECT_TRUE(driver.Stretch);
    EXPECT_GT(driver.Frames, 1);
    EXPECT_TRUE(driver.Animated);
    // The panel begins where the picture ends, 0 + 79 = 79, and reaches down to 79 + 177 = 256 of
    // the 297 pixels.
    EXPECT_EQ(driver.PanelTop, 79);
    EXPECT_EQ(driver.PanelHeight, 177);
    EXPECT_TRUE(driver.Cycled);
    EXPECT_TRUE(driver.Scrolled);
    // Stops the test on a wrong count, since the indexing below would otherwise run past the end.
    ASSERT_EQ(driver.Lines.size(), 5u);
    EXPECT_EQ(driver.Lines[0], "Quorvel for Delphi 6 ver 1.2 by The Quorvel developers");
    EXPECT_EQ(driver.Lines[1], "2001-2002 Quorvel Workshop");
    EXPECT_EQ(driver.Lines[2], "https://quorvel.dev/");
    EXPECT_EQ(driver.Lines[3], "");
    EXPECT_EQ(driver.Lines[4], "Support: support@quorvel.dev");
    EXPECT_EQ(driver.LinkCaption, "https://quorvel.dev/");
    EXPECT_EQ(driver.LinkColor, clBlue);
    EXPECT_TRUE(driver.LinkUnderlined);
    EXPECT_EQ(driver.LinkCursor, "crHandPoint");
    ASSERT_EQ(launcher.Calls.size(), 1u);
    EXPECT_EQ(launcher.Calls[0].Verb, "Open");
    EXPECT_EQ(launcher.Calls[0].File, "https://quorvel.dev/");
    EXPECT_EQ(launcher.Calls[0].ShowCmd, SW_SHOWNORMAL);
}
