// `quorvel reg export` and `quorvel reg import`, run as a user runs them.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>

#include "platform/Streams.h"
#include "tests/platform/TempDir.h"

using namespace qv;

struct RunResult {
    int Exit;
    std::string Out, Err;
};

static RunResult Quorvel(const qvtest::TempDir& dir, const std::string& args) {
    std::string out = dir.File("stdout"), err = dir.File("stderr");
    std::string cmd = std::string(QV_QUORVEL) + " --registry '" + dir.File("registry.reg") + "' " + args + " >'" + out +
                      "' 2>'" + err + "'";
    int status = std::system(cmd.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFileBytes(out), ReadFileBytes(err)};
}

TEST(RegCommand, ExportOfAMissingRegistryIsEmpty) {
    qvtest::TempDir dir;
    RunResult r = Quorvel(dir, "reg export");
    EXPECT_EQ(r.Exit, 0) << r.Err;
    EXPECT_EQ(r.Out, "REGEDIT4\n\n");
    EXPECT_FALSE(std::filesystem::exists(dir.File("registry.reg")));
}

TEST(RegCommand, ImportThenExportOneKey) {
    qvtest::TempDir dir;
    WriteFileAtomic(dir.File("in.reg"),
                    "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Borland\\Delphi\\6.0\\Quorvel\\PrefixExpert]\r\n"
                    "\"Active\"=\"1\"\r\n\"ShortCut\"=dword:0000c04e\r\n\r\n[HKEY_CLASSES_ROOT\\x]\r\n@=\"y\"\r\n");
    RunResult imp = Quorvel(dir, "reg import '" + dir.File("in.reg") + "'");
    EXPECT_EQ(imp.Exit, 0) << imp.Err;
    RunResult exp = Quorvel(dir, "reg export 'HKEY_CURRENT_USER\\Software\\Borland\\Delphi\\6.0\\quorvel'");
    EXPECT_EQ(exp.Exit, 0) << exp.Err;
    EXPECT_EQ(exp.Out,
              "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Borland\\Delphi\\6.0\\Quorvel]\n\n"
              "[HKEY_CURRENT_USER\\Software\\Borland\\Delphi\\6.0\\Quorvel\\PrefixExpert]\n"
              "\"Active\"=\"1\"\n\"ShortCut\"=dword:0000c04e\n\n");
    EXPECT_EQ(Quorvel(dir, "reg export 'HKCR\\X'").Out, "REGEDIT4\n\n[HKEY_CLASSES_ROOT\\x]\n@=\"y\"\n\n");
    RunResult missing = Quorvel(dir, "reg export 'Software\\Nothing'");
    EXPECT_EQ(missing.Exit, 1);
    EXPECT_NE(missing.Err.find("HKEY_CURRENT_USER\\Software\\Nothing"), std::string::npos) << missing.Err;
}

TEST(RegCommand, DamagedFilesChangeNothing) {
    qvtest::TempDir dir;
    WriteFileAtomic(dir.File("ok.reg"), "REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"v\"=\"1\"\n");
    ASSERT_EQ(Quorvel(dir, "reg import '" + dir.File("ok.reg") + "'").Exit, 0);
    std::string before = ReadFileBytes(dir.File("registry.reg"));

    WriteFileAtomic(dir.File("bad.reg"), "REGEDIT4\n[-HKEY_CURRENT_USER\\A]\n[HKEY_CURRENT_USER\\B]\n\"v\"=\"x\\n\"\n");
    RunResult bad = Quorvel(dir, "reg import '" + dir.File("bad.reg") + "'");
    EXPECT_EQ(bad.Exit, 1);
    EXPECT_NE(bad.Err.find("bad.reg\", line 4: bad escape"), std::string::npos) << bad.Err;
    EXPECT_EQ(ReadFileBytes(dir.File("registry.reg")), before);

    const std::string damaged = "REGEDIT4\n[HKEY_CURRENT_USER\\A]\nnot a value\n";
    WriteFileAtomic(dir.File("registry.reg"), damaged);
    for (std::string args : {std::string("reg export"), "reg import '" + dir.File("ok.reg") + "'"}) {
        RunResult r = Quorvel(dir, args);
        EXPECT_EQ(r.Exit, 1) << args;
        EXPECT_NE(r.Err.find("registry.reg\", line 3:"), std::string::npos) << r.Err;
        EXPECT_EQ(ReadFileBytes(dir.File("registry.reg")), damaged);
    }
    EXPECT_EQ(Quorvel(dir, "reg").Exit, 2);
    EXPECT_EQ(Quorvel(dir, "reg frobnicate").Exit, 2);
}
