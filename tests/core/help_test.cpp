// Help through the real add-in: "Contents..." opens context 1 of the help
// file next to the add-in's library, through the registered help control.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>

#include "host/Host.h"
#include "platform/vcl/Forms.h"
#include "platform/rtl/Registry.h"
#include "platform/rtl/Shell.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Dialog driver that answers at once, so no test waits for a user: modal forms are cancelled,
// message boxes get OK, and the texts are kept for the checks.
class TMessageRecorder : public IDialogDriver {
public:
    int ShowModal(TCustomForm&) override { return mrCancel; }
    int MessageBox(const std::string& text, const std::string& caption, unsigned) override {
        Shown.push_back(caption + ": " + text);
        // The answer is OK whatever buttons the flags ask for.
        return IDOK;
    }
    // The prefix keeps exceptions apart from message boxes, which start with their caption.
    void ShowException(const std::string& message) override { Shown.push_back("error: " + message); }
    std::vector<std::string> Shown;
};

// The fixture prepares the registry and the launcher, but the host is built by Start, because each
// test picks its own help library.
class Help : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("qvhelp-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        RegistryOpen((dir_ / "registry.reg").string());
        // The launcher is set globally and points to a member of this fixture, so TearDown must
        // clear it.
        SetShellLauncher(&launcher_);
        TRegistry reg;
        reg.OpenKey("Software\\Borland\\Delphi\\6.0\\Experts", true);
        reg.WriteString("Quorvel", QV_ADDIN_LIBRARY);
    }
    // The host goes first, while the launcher, the message driver and the registry still exist.
    // Left to the destructor it would outlive the first two, as members are destroyed in reverse
    // order.
    void TearDown() override {
        host_.reset();
        SetShellLauncher(nullptr);
        RegistryClose();
        fs::remove_all(dir_);
    }
    void Start(const std::string& helpControl) {
        THostOptions options;
        options.HelpControlLibrary = helpControl;
        options.Report = [](const std::string& m) { ADD_FAILURE() << m; };
        host_ = std::make_unique<THostIDE>(options);
        // Set before Startup, so that messages shown while starting are recorded too.
        host_->App().SetDialogDriver(&messages_);
        host_->Startup();
    }
    fs::path dir_;
    std::unique_ptr<THostIDE> host_;
    TRecordingLauncher launcher_;
    TMessageRecorder messages_;
};

TEST_F(Help, ContentsOpensContextOneNextToTheAddin) {
    Start(QV_HELP_LIBRARY);
    ASSERT_TRUE(host_->ClickMenu("Quorvel/Help.../Contents..."));
    ASSERT_EQ(launcher_.Calls.size(), 1u) << (messages_.Shown.empty() ? "" : messages_.Shown.front());
    const fs::path addinFolder = fs::path(QV_ADDIN_LIBRARY).parent_path();
    // QVHelp.chm is a folder here, with one page file for each context, as the next check
    // confirms.
    EXPECT_EQ(launcher_.Calls[0].File, (addinFolder / "Help/QVHelp.chm/context-1.html").string());
    EXPECT_TRUE(fs::is_regular_file(launcher_.Calls[0].File));
    EXPECT_TRUE(messages_.Shown.empty());
    // Registered once, under the classes root, at the library's path.
    TRegistry reg;
    // TRegistry starts at HKEY_CURRENT_USER, so the root has to be changed first.
    reg.SetRootKey(HKEY_CLASSES_ROOT);
    ASSERT_TRUE(reg.OpenKeyReadOnly(THostIDE::HelpControlKey));
    EXPECT_EQ(reg.ReadString(""), QV_HELP_LIBRARY);
}

// The click still counts as handled; the user gets one warning and nothing is launched.
TEST_F(Help, AControlWithoutTheEntriesIsNotCalled) {
    // A library that exists but exports neither entry.
    Start(QV_PLATFORM_LIBRARY);
    ASSERT_TRUE(host_->ClickMenu("Quorvel/Help.../Contents..."));
    EXPECT_TRUE(launcher_.Calls.empty());
    ASSERT_EQ(messages_.Shown.size(), 1u);
    // Finding the text at position 0 makes this a test of how the message starts.
    EXPECT_EQ(messages_.Shown[0].rfind("Warning: Sorry, no help", 0), 0u) << messages_.Shown[0];
}

}  // namespace
}  // namespace qv
