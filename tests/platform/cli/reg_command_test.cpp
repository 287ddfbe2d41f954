// `quorvel reg export` and `quorvel reg import`, run as a user runs them.
#include <gtest/gtest.h>

#include <vector>

#include "platform/rtl/Streams.h"
#include "tests/platform/TempDir.h"
#include "tests/support/RunProgram.h"

using namespace qv;

using qvtest::TRunResult;

// quorvel --registry <the folder's registry.reg> ARGS...
static TRunResult Quorvel(const qvtest::TempDir& dir, std::vector<std::string> args) {
    // Each run gets a registry file in the test's own folder, so tests share no values. args is a
    // copy, and the caller's list stays as it was.
    args.insert(args.begin(), {"--registry", dir.File("registry.reg")});
    return qvtest::RunProgram(QV_QUORVEL, args);
}

TEST(RegCommand, ExportOfAMissingRegistryIsEmpty) {
    qvtest::TempDir dir;
    TRunResult r = Quorvel(dir, {"reg", "export"});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Out, "REGEDIT4\n\n");
    // Reading a registry that does not exist must not create it.
    EXPECT_FALSE(std::filesystem::exists(dir.File("registry.reg")));
}

TEST(RegCommand, ImportThenExportOneKey) {
    qvtest::TempDir dir;
    WriteFileAtomic(dir.File("in.reg"),
                    "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Borland\\Delphi\\6.0\\Quorvel\\PrefixExpert]\r\n"
                    "\"Active\"=\"1\"\r\n\"ShortCut\"=dword:0000c04e\r\n\r\n[HKEY_CLASSES_ROOT\\x]\r\n@=\"y\"\r\n");
    TRunResult imp = Quorvel(dir, {"reg", "import", dir.File("in.reg")});
    EXPECT_EQ(imp.ExitCode, 0) << imp.Err;
    // The key is asked for in lower case and comes back as it was stored. The Quorvel key has no
    // section in the imported file; it exists as the parent of PrefixExpert and is exported
    // without values.
    TRunResult exp = Quorvel(dir, {"reg", "export", "HKEY_CURRENT_USER\\Software\\Borland\\Delphi\\6.0\\quorvel"});
    EXPECT_EQ(exp.ExitCode, 0) << exp.Err;
    EXPECT_EQ(exp.Out,
              "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Borland\\Delphi\\6.0\\Quorvel]\n\n"
              "[HKEY_CURRENT_USER\\Software\\Borland\\Delphi\\6.0\\Quorvel\\PrefixExpert]\n"
              "\"Active\"=\"1\"\n\"ShortCut\"=dword:0000c04e\n\n");
    // The short root name HKCR is accepted, and X finds the key x.
    EXPECT_EQ(Quorvel(dir, {"reg", "export", "HKCR\\X"}).Out, "REGEDIT4\n\n[HKEY_CLASSES_ROOT\\x]\n@=\"y\"\n\n");
    // A path without a root is looked up under HKEY_CURRENT_USER, as the full name in the error
    // shows.
    TRunResult missing = Quorvel(dir, {"reg", "export", "Software\\Nothing"});
    EXPECT_EQ(missing.ExitCode, 1);
    EXPECT_NE(missing.Err.find("HKEY_CURRENT_USER\\Software\\Nothing"), std::string::npos) << missing.Err;
}

TEST(RegCommand, DamagedFilesChangeNothing) {
    qvtest::TempDir dir;
    WriteFileAtomic(dir.File("ok.reg"), "REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"v\"=\"1\"\n");
    ASSERT_EQ(Quorvel(dir, {"reg", "import", dir.File("ok.reg")}).ExitCode, 0);
    std::string before = ReadFileBytes(dir.File("registry.reg"));

    // The error is on the last line, after a valid deletion of A and a valid new key B. The
    // unchanged bytes prove that neither was applied before the whole file had been read.
    WriteFileAtomic(dir.File("bad.reg"), "REGEDIT4\n[-HKEY_CURRENT_USER\\A]\n[HKEY_CURRENT_USER\\B]\n\"v\"=\"x\\n\"\n");
    TRunResult bad = Quorvel(dir, {"reg", "import", dir.File("bad.reg")});
    EXPECT_EQ(bad.ExitCode, 1);
    EXPECT_NE(bad.Err.find("bad.reg\", line 4: bad escape"), std::string::npos) << bad.Err;
    EXPECT_EQ(ReadFileBytes(dir.File("registry.reg")), before);

    // Now the registry file itself is damaged. Both commands must refuse it and leave its bytes
    // alone, since an import that wrote it anew would lose what it held.
    const std::string damaged = "REGEDIT4\n[HKEY_CURRENT_USER\\A]\nnot a value\n";
    WriteFileAtomic(dir.File("registry.reg"), damaged);
    const std::vector<std::vector<std::string>> cases = {{"reg", "export"}, {"reg", "import", dir.File("ok.reg")}};
    for (const auto& args : cases) {
        TRunResult r = Quorvel(dir, args);
        EXPECT_EQ(r.ExitCode, 1) << args[1];
        EXPECT_NE(r.Err.find("registry.reg\", line 3:"), std::string::npos) << r.Err;
        EXPECT_EQ(ReadFileBytes(dir.File("registry.reg")), damaged);
    }
    // Wrong usage ends with 2, which sets it apart from the 1 of a command that failed.
    EXPECT_EQ(Quorvel(dir, {"reg"}).ExitCode, 2);
    EXPECT_EQ(Quorvel(dir, {"reg", "frobnicate"}).ExitCode, 2);
}

// What regedit exports on Windows: version 5 files, in UTF-16LE with their
// byte-order mark or in 8-bit text; damage in either is refused with its line.
TEST(RegCommand, ImportReadsRegeditVersion5Files) {
    // Writes the byte-order mark and then each byte with a zero high byte. This is right for
    // characters up to U+00FF: E9 becomes E9 00.
    auto utf16 = [](const std::string& text) {
        std::string out = "\xFF\xFE";
        for (char c : text) out += std::string{c, '\0'};
        return out;
    };
    const std::string body =
        "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Win]\r\n\"Name\"=\"Caf\xE9\"\r\n"
        "\"Count\"=dword:0000002a\r\n\r\n";
    // Both encodings must lead to the same export, in which the accented letter is the single byte
    // E9 again.
    for (const std::string& bytes : {utf16(body), body}) {
        qvtest::TempDir dir;
        WriteFileAtomic(dir.File("win.reg"), bytes);
        TRunResult imp = Quorvel(dir, {"reg", "import", dir.File("win.reg")});
        ASSERT_EQ(imp.ExitCode, 0) << imp.Err;
        EXPECT_EQ(Quorvel(dir, {"reg", "export", "HKCU\\Software\\Win"}).Out,
                  "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Win]\n\"Name\"=\"Caf\xE9\"\n\"Count\"=dword:0000002a\n\n");
    }
    // The first case puts the bytes 3A 26, which are U+263A in little-endian order, between two
    // converted pieces; substr(2) drops the second byte-order mark. In the second, one extra byte
    // makes the length odd, and that is reported instead of the bad third line.
    struct {
        std::string Bytes;
        const char* Message;
    } damaged[] = {
        {utf16("Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\A]\r\n\"v\"=\"") + "\x3A\x26" +
             utf16("\"\r\n").substr(2),
         "win.reg\", line 4: the character U+263A"},
        {utf16("Windows Registry Editor Version 5.00\r\n[HKEY_CURRENT_USER\\A]\r\nnot a value\r\n") + "x",
         "in the middle of a UTF-16 character"},
        {utf16("Windows Registry Editor Version 5.00\r\n[HKEY_CURRENT_USER\\A]\r\nnot a value\r\n"),
         "win.reg\", line 3:"},
        {"Windows Registry Editor Version 5.00\r\n[HKEY_CURRENT_USER\\A]\r\n\"v\"=\"\\q\"\r\n", "win.reg\", line 3:"},
    };
    for (const auto& d : damaged) {
        qvtest::TempDir dir;
        WriteFileAtomic(dir.File("win.reg"), d.Bytes);
        TRunResult r = Quorvel(dir, {"reg", "import", dir.File("win.reg")});
        EXPECT_EQ(r.ExitCode, 1) << d.Message;
        EXPECT_NE(r.Err.find(d.Message), std::string::npos) << r.Err;
        // The folder is new for each case, so a refused import must leave no registry file behind.
        EXPECT_FALSE(std::filesystem::exists(dir.File("registry.reg")));
    }
}
