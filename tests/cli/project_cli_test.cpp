// quorvel project on the example group, a package, a unit and broken files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/QuorvelCliTest.h"

namespace fs = std::filesystem;

namespace {

// Runs the project command on a private copy of the examples and compares the printed tree or the
// error. SetUp calls the base first and then copies the examples to ex inside dir_, so a test can
// add broken files without touching the source tree. Ex gives the full path of a file in that
// copy, which is also how the program prints it.
class ProjectCommand : public qvtest::TQuorvelCliTest {
protected:
    ProjectCommand() : TQuorvelCliTest("qvprojectcli", {"project"}) {}
    void SetUp() override {
        TQuorvelCliTest::SetUp();
        fs::copy(fs::path(QV_SOURCE_DIR) / "examples", dir_ / "ex", fs::copy_options::recursive);
    }
    std::string Ex(const std::string& rel) const { return (dir_ / "ex" / rel).string(); }
};

TEST_F(ProjectCommand, GroupProjectsAndUnitsAsTheProjectManagerShowsThem) {
    qvtest::TRunResult r = Run({Ex("Demo.bpg")});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    // Two spaces per level, then name, tab and path, with the form in braces where the unit has
    // one. NoteStore appears under both projects with the same path.
    EXPECT_EQ(r.Out, "Demo\t" + Ex("Demo.bpg") + "\n" +
                         "  Notes\t" + Ex("Notes/Notes.dpr") + "\n" +
                         "    NotesMain\t" + Ex("Notes/NotesMain.pas") + " {NotesForm}\n" +
                         "    AboutDlg\t" + Ex("Notes/AboutDlg.pas") + " {AboutBox}\n" +
                         "    NoteStore\t" + Ex("Notes/NoteStore.pas") + "\n" +
                         "  Tools\t" + Ex("Tools/Tools.dpr") + "\n" +
                         "    ToolsMain\t" + Ex("Tools/ToolsMain.pas") + " {frmTools}\n" +
                         "    NoteStore\t" + Ex("Notes/NoteStore.pas") + "\n");
    // A package or a single unit can be the root as well, and then starts at the left margin.
    r = Run({Ex("Tools/DemoPkg.dpk")});
    EXPECT_EQ(r.Out, "DemoPkg\t" + Ex("Tools/DemoPkg.dpk") + "\n  DemoReg\t" + Ex("Tools/DemoReg.pas") + "\n");
    r = Run({Ex("Notes/AboutDlg.pas")});
    EXPECT_EQ(r.Out, "AboutDlg\t" + Ex("Notes/AboutDlg.pas") + " {AboutBox}\n");
}

TEST_F(ProjectCommand, MissingAndMalformedFilesNameTheFileAndLine) {
    qvtest::TRunResult r = Run({Ex("Nope.dpr")});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_NE(r.Err.find(Ex("Nope.dpr")), std::string::npos) << r.Err;
    EXPECT_TRUE(r.Out.empty());
    // The stray B stands on the fourth line, counting the blank one, hence the (4) expected below.
    std::ofstream(Ex("Bad.dpk"), std::ios::binary) << "package Bad;\r\n\r\ncontains\r\n  A in 'A.pas' B;\r\nend.\r\n";
    r = Run({Ex("Bad.dpk")});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_NE(r.Err.find(Ex("Bad.dpk") + "(4)"), std::string::npos) << r.Err;
}

}  // namespace
