// quorvel menu on fresh and damaged registries.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/QuorvelCliTest.h"

namespace fs = std::filesystem;

namespace {

using qvtest::ReadFile;

// Runs the menu command on registry files that are fresh, damaged or point at another add-in, and
// checks both what it prints and what it leaves in the registry. The fixture puts "menu" before
// the arguments of Run, so a test passes only the menu path, or nothing for the whole menu. Tests
// that need a particular registry write registry_ before Run and read it back afterwards.
class MenuCommand : public qvtest::TQuorvelCliTest {
protected:
    MenuCommand() : TQuorvelCliTest("qvcli", {"menu"}) {}
};

TEST_F(MenuCommand, QuorvelMenuOnAFreshRegistry) {
    qvtest::TRunResult r = Run({"Quorvel"});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    // The whole text is compared, so captions, component names, shortcuts, order and the two-space
    // indent per level are all fixed here; a change to the add-in's menu has to be made here too.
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
    std::string reg = ReadFile(registry_);
    EXPECT_NE(reg.find("[HKEY_CURRENT_USER\\Software\\Borland\\Delphi\\6.0\\Experts]"), std::string::npos) << reg;
    EXPECT_NE(reg.find("QuorvelD6.so"), std::string::npos);
}

TEST_F(MenuCommand, WholeMenuShowsShortCutsAndTheAddinBeforeWindowAndHelp) {
    qvtest::TRunResult r = Run({});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_NE(r.Out.find("File [FileMenu]\n"), std::string::npos);
    EXPECT_NE(r.Out.find("  Run Without Debugging [RunRunNoDebugItem] Shift+Ctrl+F9\n"), std::string::npos);
    // The offsets in the output stand for the order of the menus.
    size_t tools = r.Out.find("Tools [ToolsMenu]"), quorvel = r.Out.find("Quorvel [QuorvelMenu]"),
           window = r.Out.find("Window [WindowsMenu]");
    EXPECT_LT(tools, quorvel);
    EXPECT_LT(quorvel, window);
}

TEST_F(MenuCommand, UnknownMenuIsAnError) {
    qvtest::TRunResult r = Run({"Nope"});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_NE(r.Err.find("no menu \"Nope\""), std::string::npos) << r.Err;
}

TEST_F(MenuCommand, DamagedRegistryIsReportedAndLeftAsItWas) {
    // The damage lies at three depths: no header, a string that is never closed, and an escape the
    // format does not have.
    const std::string cases[] = {
        "not a registry file\r\n",
        "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\X]\r\n\"a\"=\"unterminated\r\n",
        "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\X]\r\n\"a\"=\"bad \\q escape\"\r\n",
    };
    for (const std::string& text : cases) {
        { std::ofstream(registry_, std::ios::binary) << text; }
        qvtest::TRunResult r = Run({"Quorvel"});
        EXPECT_EQ(r.ExitCode, 1) << text;
        EXPECT_NE(r.Err.find(registry_), std::string::npos) << r.Err;
        EXPECT_NE(r.Err.find("line"), std::string::npos) << r.Err;
        EXPECT_EQ(r.Out, "");
        // The add-in registers itself in a usable registry; here that must not overwrite the
        // user's damaged file, so the bytes have to be equal.
        EXPECT_EQ(ReadFile(registry_), text);
    }
}

// A registry last used by another build (another checkout's add-in, which
// exists) is pointed at the add-in beside this program before it loads.
TEST_F(MenuCommand, TheAddinBesideTheProgramIsTheOneThatRuns) {
    // The file name is the same as that of the real add-in, so only the folder tells the two
    // apart.
    const fs::path other = dir_ / "other" / "QuorvelD6.so";
    fs::create_directories(other.parent_path());
    { std::ofstream(other) << "not a library"; }
    {
        std::ofstream(registry_, std::ios::binary)
            << "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Borland\\Delphi\\6.0\\Experts]\r\n\"Quorvel\"=\""
            << other.string() << "\"\r\n";
    }
    // The path is made of captions joined by slashes, with their dots.
    qvtest::TRunResult r = Run({"Quorvel/Help.../About..."});
    // The other file is plain text that cannot be loaded as a library, so success also shows that
    // it was not used.
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Out, "About... [QVABOUTMenuItem]\n");
    const std::string ours = (fs::path(QV_QUORVEL).parent_path() / "QuorvelD6.so").string();
    const std::string reg = ReadFile(registry_);
    EXPECT_NE(reg.find("\"Quorvel\"=\"" + ours + "\""), std::string::npos) << reg;
    // The old path must be replaced, not kept beside the new one.
    EXPECT_EQ(reg.find(other.string()), std::string::npos) << reg;
}

}  // namespace
