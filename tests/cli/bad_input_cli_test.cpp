// quorvel pointed at inputs that never end or are not files at all: every
// command refuses them with a message naming the input, and nothing hangs.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/QuorvelCliTest.h"

namespace fs = std::filesystem;

namespace {

// Runs the program on device files, folders and a registry path whose folder is missing, and
// judges the result by exit status and error text. The shared fixture supplies the test folder
// dir_, the registry path registry_ and Run; File adds full paths inside that folder. Tests use
// Run where the fixture's registry will do, and call qvtest::RunProgram where they must choose the
// registry, the input or the environment themselves.
class BadInput : public qvtest::TQuorvelCliTest {
protected:
    BadInput() : TQuorvelCliTest("qvbadinput") {}
    std::string File(const std::string& name) const { return (dir_ / name).string(); }
};

TEST_F(BadInput, DevicesNamedAsFilesAreRefused) {
    struct Case {
        std::vector<std::string> Args;
    } cases[] = {
        {{"tokens", "/dev/zero"}},
        {{"strip", "/dev/zero"}},
        {{"project", "/dev/zero"}},
        {{"run", "/dev/zero"}},
        {{"dfm", "/dev/zero"}},
        {{"reg", "import", "/dev/zero"}},
    };
    for (const Case& c : cases) {
        qvtest::TRunResult r = Run(c.Args);
        // Status 1 means the input was refused; a mistake in the command line itself would give 2.
        EXPECT_EQ(r.ExitCode, 1) << c.Args[0] << ": " << r.Err;
        EXPECT_NE(r.Err.find("/dev/zero"), std::string::npos) << c.Args[0] << ": " << r.Err;
        EXPECT_NE(r.Err.find("character device"), std::string::npos) << c.Args[0] << ": " << r.Err;
    }
}

TEST_F(BadInput, ARegistryThatIsADeviceIsNeitherReadNorReplaced) {
    // The two devices fail differently when read: /dev/zero never ends, while /dev/null ends at
    // once and looks like an empty file.
    for (const char* device : {"/dev/zero", "/dev/null"}) {
        qvtest::TRunResult r = qvtest::RunProgram(QV_QUORVEL, {"--registry", device, "reg", "export"});
        EXPECT_NE(r.ExitCode, 0) << device;
        EXPECT_NE(r.Err.find(device), std::string::npos) << r.Err;
        // Saving by putting a new file in the device's place would leave a regular file at this
        // path.
        EXPECT_TRUE(fs::is_character_file(device)) << device;
    }
}

TEST_F(BadInput, EndlessStandardInputIsCapped) {
    // quote without a file argument reads standard input, which is this descriptor here.
    qvtest::TRunResult r = qvtest::RunProgramWithInput(QV_QUORVEL, {"--registry", registry_, "quote"},
                                                       ::open("/dev/zero", O_RDONLY | O_CLOEXEC));
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_NE(r.Err.find("standard input: it is longer than the 256 MB"), std::string::npos) << r.Err;
}

TEST_F(BadInput, AProjectListingADeviceDoesNotReadIt) {
    // The stream is a temporary, closed at the end of the statement, so the project is complete on
    // disk before Run.
    std::ofstream(File("P.dpr"), std::ios::binary)
        << "program P;\r\n\r\nuses\r\n  A in '\\dev\\zero';\r\n\r\nbegin\r\nend.\r\n";
    qvtest::TRunResult r = Run({"strip", "--project", File("P.dpr")});
    // Any status but -1 passes, success or failure: the test only asks that the run ends by
    // itself.
    EXPECT_NE(r.ExitCode, -1) << "killed while reading the device: " << r.Err;
    // The length is given explicitly because a literal of NULs would convert to an empty string,
    // which find always locates.
    EXPECT_EQ(r.Out.find(std::string(4096, '\0')), std::string::npos);
}

// A folder where a form, project or script should be: the message says so.
TEST_F(BadInput, FoldersNamedAsFilesAreCalledFolders) {
    fs::create_directories(File("Unit1.dfm"));
    fs::create_directories(File("Project1.dpr"));
    // The first element spells out its type because the bare braced lists give the loop nothing to
    // deduce it from.
    for (std::vector<std::string> args : {std::vector<std::string>{"dfm", File("Unit1.dfm")},
                                          {"dfm", "--tree", File("Unit1.dfm")},
                                          {"project", File("Project1.dpr")},
                                          {"tokens", File("Project1.dpr")},
                                          {"run", File("Project1.dpr")}}) {
        qvtest::TRunResult r = Run(args);
        EXPECT_EQ(r.ExitCode, 1) << args[0];
        EXPECT_NE(r.Err.find("It is a folder, not a regular file"), std::string::npos) << args[0] << ": " << r.Err;
    }
}

// A registry named by the user must be in a folder that exists; only the
// default place has its folders made.
TEST_F(BadInput, ANamedRegistryInAMissingFolderIsAnError) {
    const std::string named = File("missing/registry.reg");
    for (std::vector<std::string> args : {std::vector<std::string>{"--registry", named, "menu"},
                                          {"--registry", named, "reg", "export"}}) {
        qvtest::TRunResult r = qvtest::RunProgram(QV_QUORVEL, args);
        // The command stands at index 2, after --registry and its path.
        EXPECT_EQ(r.ExitCode, 1) << args[2];
        EXPECT_NE(r.Err.find("its folder \"" + File("missing") + "\" does not exist"), std::string::npos) << r.Err;
    }
    // A path from the environment variable counts as named by the user too.
    qvtest::TRunResult r = qvtest::RunProgram(QV_QUORVEL, {"menu"}, "", {{"QUORVEL_REGISTRY", named}});
    EXPECT_EQ(r.ExitCode, 1) << r.Err;
    // Checked after the three failing runs, so none of them may have made the folder.
    EXPECT_FALSE(fs::exists(File("missing")));
    std::ofstream(File("in.reg")) << "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\T]\n\"v\"=\"1\"\n";
    // No registry is named here, so the default place below XDG_CONFIG_HOME is used, and
    // config/quorvel has to be made.
    r = qvtest::RunProgram(QV_QUORVEL, {"reg", "import", File("in.reg")}, "", {{"XDG_CONFIG_HOME", File("config")}});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_TRUE(fs::is_regular_file(File("config/quorvel/registry.reg")));
}

}  // namespace
