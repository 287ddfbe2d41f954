// quorvel menu on fresh and damaged registries.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/RunProgram.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

qvtest::TRunResult RunQuorvel(std::vector<std::string> args) { return qvtest::RunProgram(QV_QUORVEL, args); }

class MenuCommand : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("qvcli-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        registry_ = (dir_ / "registry.reg").string();
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
    std::string registry_;
};

TEST_F(MenuCommand, QuorvelMenuOnAFreshRegistry) {
    qvtest::TRunResult r = RunQuorvel({"--registry", registry_, "menu", "Quorvel"});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Out,
              "Quorvel [QuorvelMenu]\n"
              "  QuotedStr Expert [QuotedStrActionMenuItem]\n"
              "  Prefix Expert [PrefixActionMenuItem]\n"
              "  Correct Property [CorPropActionMenuItem]\n"
              "  Run Without Debugging [RunRunNoDebugCommandMenuItem] Shift+Ctrl+F9\n"
              "  Comment Striper [CommentActionMenuItem]\n"
              "  - [QVSeparator]\n"
              "  Configuration... [QVCONFIGMenuItem]\n"
              "  Help... [QVHELP]\n"
              "    Contents... [QVCONTENTSMenuItem]\n"
              "    HomePage [QVHOMEPAGEMenuItem]\n"
              "    - [QVSeparator2]\n"
              "    About... [QVABOUTMenuItem]\n");
    EXPECT_EQ(r.Err, "");
    // The add-in registered itself on first use.
    std::string reg = ReadAll(registry_);
    EXPECT_NE(reg.find("[HKEY_CURRENT_USER\\Software\\Borland\\Delphi\\6.0\\Experts]"), std::string::npos) << reg;
    EXPECT_NE(reg.find("QuorvelD6.so"), std::string::npos);
}

TEST_F(MenuCommand, WholeMenuShowsShortCutsAndTheAddinBeforeWindowAndHelp) {
    qvtest::TRunResult r = RunQuorvel({"--registry", registry_, "menu"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_NE(r.Out.find("File [FileMenu]\n"), std::string::npos);
    EXPECT_NE(r.Out.find("  Run Without Debugging [RunRunNoDebugItem] Shift+Ctrl+F9\n"), std::string::npos);
    size_t tools = r.Out.find("Tools [ToolsMenu]"), quorvel = r.Out.find("Quorvel [QuorvelMenu]"),
           window = r.Out.find("Window [WindowsMenu]");
    EXPECT_LT(tools, quorvel);
    EXPECT_LT(quorvel, window);
}

TEST_F(MenuCommand, UnknownMenuIsAnError) {
    qvtest::TRunResult r = RunQuorvel({"--registry", registry_, "menu", "Nope"});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_NE(r.Err.find("no menu \"Nope\""), std::string::npos) << r.Err;
}

TEST_F(MenuCommand, DamagedRegistryIsReportedAndLeftAsItWas) {
    const std::string cases[] = {
        "not a registry file\r\n",
        "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\X]\r\n\"a\"=\"unterminated\r\n",
        "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\X]\r\n\"a\"=\"bad \\q escape\"\r\n",
    };
    for (const std::string& text : cases) {
        { std::ofstream(registry_, std::ios::binary) << text; }
        qvtest::TRunResult r = RunQuorvel({"--registry", registry_, "menu", "Quorvel"});
        EXPECT_EQ(r.ExitCode, 1) << text;
        EXPECT_NE(r.Err.find(registry_), std::string::npos) << r.Err;
        EXPECT_NE(r.Err.find("line"), std::string::npos) << r.Err;
        EXPECT_EQ(r.Out, "");
        EXPECT_EQ(ReadAll(registry_), text);
    }
}

// A registry last used by another build (another checkout's add-in, which
// exists) is pointed at the add-in beside this program before it loads.
TEST_F(MenuCommand, TheAddinBesideTheProgramIsTheOneThatRuns) {
    const fs::path other = dir_ / "other" / "QuorvelD6.so";
    fs::create_directories(other.parent_path());
    { std::ofstream(other) << "not a library"; }
    {
        std::ofstream(registry_, std::ios::binary)
            << "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Borland\\Delphi\\6.0\\Experts]\r\n\"Quorvel\"=\""
            << other.string() << "\"\r\n";
    }
    qvtest::TRunResult r = RunQuorvel({"--registry", registry_, "menu", "Quorvel/Help.../About..."});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Out, "About... [QVABOUTMenuItem]\n");
    const std::string ours = (fs::path(QV_QUORVEL).parent_path() / "QuorvelD6.so").string();
    const std::string reg = ReadAll(registry_);
    EXPECT_NE(reg.find("\"Quorvel\"=\"" + ours + "\""), std::string::npos) << reg;
    EXPECT_EQ(reg.find(other.string()), std::string::npos) << reg;
}

}  // namespace
