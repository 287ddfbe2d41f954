// quorvel project on the example group, a package, a unit and broken files.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int Status = -1;
    std::string Out, Err;
};

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class ProjectCommand : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("qvprojectcli-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        fs::copy(fs::path(QV_SOURCE_DIR) / "examples", dir_ / "ex", fs::copy_options::recursive);
    }
    void TearDown() override { fs::remove_all(dir_); }
    Outcome Run(const std::string& file) {
        fs::path out = dir_ / "stdout", err = dir_ / "stderr";
        const std::string registry = (dir_ / "registry.reg").string();
        pid_t pid = fork();
        if (pid == 0) {
            freopen(out.c_str(), "wb", stdout);
            freopen(err.c_str(), "wb", stderr);
            std::vector<std::string> args{QV_QUORVEL, "--registry", registry, "project", file};
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(QV_QUORVEL, argv.data());
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Slurp(out), Slurp(err)};
    }
    std::string Ex(const std::string& rel) const { return (dir_ / "ex" / rel).string(); }
    fs::path dir_;
};

TEST_F(ProjectCommand, GroupProjectsAndUnitsAsTheProjectManagerShowsThem) {
    Outcome r = Run(Ex("Demo.bpg"));
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, "Demo\t" + Ex("Demo.bpg") + "\n" +
                         "  Notes\t" + Ex("Notes/Notes.dpr") + "\n" +
                         "    NotesMain\t" + Ex("Notes/NotesMain.pas") + " {NotesForm}\n" +
                         "    AboutDlg\t" + Ex("Notes/AboutDlg.pas") + " {AboutBox}\n" +
                         "    NoteStore\t" + Ex("Notes/NoteStore.pas") + "\n" +
                         "  Tools\t" + Ex("Tools/Tools.dpr") + "\n" +
                         "    ToolsMain\t" + Ex("Tools/ToolsMain.pas") + " {frmTools}\n" +
                         "    NoteStore\t" + Ex("Notes/NoteStore.pas") + "\n");
    r = Run(Ex("Tools/DemoPkg.dpk"));
    EXPECT_EQ(r.Out, "DemoPkg\t" + Ex("Tools/DemoPkg.dpk") + "\n  DemoReg\t" + Ex("Tools/DemoReg.pas") + "\n");
    r = Run(Ex("Notes/AboutDlg.pas"));
    EXPECT_EQ(r.Out, "AboutDlg\t" + Ex("Notes/AboutDlg.pas") + " {AboutBox}\n");
}

TEST_F(ProjectCommand, MissingAndMalformedFilesNameTheFileAndLine) {
    Outcome r = Run(Ex("Nope.dpr"));
    EXPECT_EQ(r.Status, 1);
    EXPECT_NE(r.Err.find(Ex("Nope.dpr")), std::string::npos) << r.Err;
    EXPECT_TRUE(r.Out.empty());
    std::ofstream(Ex("Bad.dpk"), std::ios::binary) << "package Bad;\r\n\r\ncontains\r\n  A in 'A.pas' B;\r\nend.\r\n";
    r = Run(Ex("Bad.dpk"));
    EXPECT_EQ(r.Status, 1);
    EXPECT_NE(r.Err.find(Ex("Bad.dpk") + "(4)"), std::string::npos) << r.Err;
}

}  // namespace
