// The splash decoration of the real add-in: the host shows its splash
// window while it loads wizard libraries, and the add-in puts its animated
// picture on it; loaded later, with no splash window, the add-in adds none.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "host/Host.h"
#include "platform/rtl/Registry.h"
#include "platform/vcl/RxGIFAnm.h"

using namespace qv;
namespace fs = std::filesystem;

namespace {

struct TSeenPicture {
    std::string Owner, Parent;
    int Left = 0, Top = 0, Width = 0, Height = 0, Frames = 0;
    bool Animate = false, Visible = false;
};
std::vector<TSeenPicture> gSeen;

// The picture as the renderer is told about it once it animates.
void Observe(TComponent* c, const char* what) {
    auto* gif = dynamic_cast<TRxGIFAnimator*>(c);
    if (!gif || std::string(what) != "Animate") return;
    gSeen.push_back({gif->Owner() ? gif->Owner()->Name() : "", gif->Parent() ? gif->Parent()->Name() : "",
                     gif->Left, gif->Top, gif->Width, gif->Height, gif->Image().FrameCount(), gif->Animate(),
                     gif->Visible()});
}

class Splash : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("qvsplash-" + std::to_string(getpid()));
        fs::create_directories(dir_);
        RegistryOpen((dir_ / "registry.reg").string());
        gSeen.clear();
        SetUIObserver(&Observe);
    }
    void TearDown() override {
        SetUIObserver(nullptr);
        RegistryClose();
        fs::remove_all(dir_);
    }
    fs::path dir_;
};

}  // namespace

TEST_F(Splash, PictureCentredOnTheSplashWhileTheHostStarts) {
    THostOptions options;
    options.AddinLibrary = QV_ADDIN_LIBRARY;
    std::vector<std::string> reports;
    options.Report = [&](const std::string& m) { reports.push_back(m); };
    {
        THostIDE host(options);
        host.Startup();
        ASSERT_TRUE(reports.empty()) << reports.front();
        ASSERT_EQ(host.Libraries().size(), 1u);
        ASSERT_EQ(gSeen.size(), 1u);
        const TSeenPicture& p = gSeen[0];
        EXPECT_EQ(p.Owner, "SplashScreen");
        EXPECT_EQ(p.Parent, "SplashScreen");
        EXPECT_EQ(p.Left, (420 - 180) / 2);
        EXPECT_EQ(p.Top, 50);
        EXPECT_EQ(p.Width, 180);
        EXPECT_EQ(p.Height, 60);
        EXPECT_EQ(p.Frames, 8);
        EXPECT_TRUE(p.Animate);
        // The splash window and the picture on it are gone once the host runs.
        EXPECT_EQ(host.App().FindComponent("SplashScreen"), nullptr);
        for (TCustomForm* f : host.App().Forms()) EXPECT_NE(f->Name(), "SplashScreen");
    }
    ASSERT_EQ(gSeen.size(), 1u);
}

TEST_F(Splash, NoSplashWindowNoPicture) {
    THostOptions options;
    options.LoadWizards = false;
    THostIDE host(options);
    host.Startup();
    ASSERT_TRUE(host.LoadWizardLibrary("Quorvel", QV_ADDIN_LIBRARY));
    EXPECT_TRUE(gSeen.empty());
    // The add-in runs as usual.
    EXPECT_NE(host.FindMenuItem("Quorvel/Configuration..."), nullptr);
}
