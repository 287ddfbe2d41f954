/*
 * Tests a registry held in memory that can be backed by a REGEDIT4 text file. TRegIniFile and
 * TRegistry both work on the shared store behind Registry(), which RegistryOpen binds to a file
 * and RegistryClose empties. Once bound, a change is saved at once unless a TRegistryUpdate batch
 * is open, and a save takes in what other writers put in the file meanwhile. The tests compare
 * what the accessors read, what ExportAll gives and the file's bytes. Those about several writers
 * load their own TRegistryStore objects instead of using the shared one.
 */
#include "platform/rtl/Registry.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/rtl/Streams.h"
#include "tests/platform/Lines.h"
#include "tests/platform/TempDir.h"

using namespace qv;

using qvtest::Lines;
using V = std::vector<std::string>;

// Every test starts from an empty registry in memory and leaves one behind.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override { RegistryClose(); }
    // Runs before dir_ is destroyed, so the store has let go of its file by the time the folder
    // goes.
    void TearDown() override { RegistryClose(); }
    qvtest::TempDir dir_;
};

// Ends in a backslash, so joining a section name to it must not produce an empty key name in
// between.
static const char* const kSettings = "Software\\Borland\\Delphi\\6.0\\Quorvel\\";

TEST_F(RegistryTest, IniAccessorDefaultsAndNothingCreatedByReading) {
    TRegIniFile ini(kSettings);
    EXPECT_TRUE(ini.ReadBool("PrefixExpert", "Active", true));
    EXPECT_EQ(ini.ReadInteger("PrefixExpert", "ShortCut", 0), 0);
    EXPECT_EQ(ini.ReadString("PrefixExpert\\Prefixes", "TButton", "Error"), "Error");
    TStringList names;
    ini.ReadSection("PrefixExpert", names);
    EXPECT_EQ(names.Count(), 0);
    // Neither building the accessor nor a read that falls back to its default may create a key,
    // not even the first part of the path.
    EXPECT_FALSE(Registry().KeyExists(HKEY_CURRENT_USER, "Software"));
}

TEST_F(RegistryTest, IniAccessorWritesCreateKeysWithoutEmptyNames) {
    {
        TRegIniFile ini(kSettings);  // trailing backslash
        ini.WriteBool("PrefixExpert", "Active", false);
        // 'N' is 78, so the sum is 16384 + 32768 + 78 = 49230, the number expected back below.
        ini.WriteInteger("PrefixExpert", "ShortCut", 16384 + 32768 + 'N');
        ini.WriteString("PrefixExpert\\Prefixes", "TButton", "btn");
    }
    TRegIniFile again("Software\\\\borland\\Delphi\\6.0\\QUORVEL");  // doubled backslash, other case
    EXPECT_FALSE(again.ReadBool("prefixexpert", "active", true));
    EXPECT_EQ(again.ReadInteger("PrefixExpert", "ShortCut", 0), 49230);
    EXPECT_EQ(again.ReadString("PrefixExpert\\Prefixes\\", "tbutton", ""), "btn");
    // Integers and Booleans are decimal text.
    EXPECT_EQ(Registry().FindValue(HKEY_CURRENT_USER, "Software\\Borland\\Delphi\\6.0\\Quorvel\\PrefixExpert", "ShortCut")->Data,
              "49230");
    // An empty path part, from the trailing or the doubled backslash, would show up here as a
    // second name.
    EXPECT_EQ(Registry().KeyNames(HKEY_CURRENT_USER, "Software\\Borland\\Delphi\\6.0\\Quorvel"), V{"PrefixExpert"});
    EXPECT_EQ(Registry().KeyNames(HKEY_CURRENT_USER, "Software\\Borland\\Delphi\\6.0\\Quorvel\\PrefixExpert"), V{"Prefixes"});
    TStringList sections;
    again.ReadSections(sections);
    EXPECT_EQ(Lines(sections), V{"PrefixExpert"});
}

TEST_F(RegistryTest, IniAccessorSectionsValuesAndErasing) {
    TRegIniFile ini("Software\\Test");
    ini.WriteString("S", "b", "2");
    ini.WriteString("S", "a", "1");
    ini.WriteString("S", "B", "3");  // rewriting keeps the place and the first spelling
    ini.WriteString("S\\Sub", "x", "y");
    TStringList list;
    ini.ReadSection("s", list);
    EXPECT_EQ(Lines(list), (V{"b", "a"}));
    ini.ReadSectionValues("S", list);
    // The third write changed the data of "b" from 2 to 3 without adding a "B" entry, since names
    // are matched ignoring case.
    EXPECT_EQ(Lines(list), (V{"b=3", "a=1"}));
    EXPECT_TRUE(ini.ValueExists("S", "A"));
    ini.DeleteKey("S", "a");
    EXPECT_FALSE(ini.ValueExists("S", "A"));
    ini.WriteString("S", "n", "12x");
    EXPECT_EQ(ini.ReadInteger("S", "n", -1), -1);  // unreadable text gives the default
    ini.EraseSection("S");
    EXPECT_FALSE(ini.SectionExists("S"));
    // Erasing a section takes its subkeys with it, while the key the accessor was opened on stays.
    EXPECT_FALSE(ini.SectionExists("S\\Sub"));
    EXPECT_TRUE(Registry().KeyExists(HKEY_CURRENT_USER, "Software\\Test"));
}

TEST_F(RegistryTest, TRegistryKeysAndTypedValues) {
    TRegistry reg;
    // The second argument says whether a missing key may be created; without it, opening a missing
    // key just returns false.
    EXPECT_FALSE(reg.OpenKey("Software\\Tools", false));
    ASSERT_TRUE(reg.OpenKey("Software\\Tools", true));
    reg.WriteInteger("Count", 42);
    reg.WriteString("Title0", "Notepad");
    reg.WriteBinaryData("Blob", std::string("\x01\x00\xff", 3));
    EXPECT_EQ(reg.GetDataType("count"), rdInteger);
    EXPECT_EQ(reg.GetDataType("Title0"), rdString);
    EXPECT_EQ(reg.GetDataType("Blob"), rdBinary);
    EXPECT_EQ(reg.GetDataType("none"), rdUnknown);
    EXPECT_EQ(reg.ReadInteger("Count"), 42);
    // A missing string reads as empty, but a missing integer throws, as checked below: callers of
    // ReadInteger must know that the value exists.
    EXPECT_EQ(reg.ReadString("none"), "");
    EXPECT_EQ(reg.ReadBinaryData("blob"), std::string("\x01\x00\xff", 3));
    // Turns a call into the text of its registry error. If nothing is thrown, "no error" fails the
    // comparison; an exception of another kind is not caught and fails the test.
    auto message = [](auto&& f) {
        try {
            f();
        } catch (const ERegistryException& e) {
            return e.Message();
        }
        return std::string("no error");
    };
    EXPECT_EQ(message([&] { reg.ReadInteger("none"); }), "Failed to get data for 'none'");
    EXPECT_EQ(message([&] { reg.ReadInteger("Title0"); }), "Invalid data type for 'Title0'");
    EXPECT_EQ(message([&] { reg.ReadString("Count"); }), "Invalid data type for 'Count'");

    ASSERT_TRUE(reg.OpenKey("Sub\\Deeper", true));  // relative to the open key
    EXPECT_EQ(reg.CurrentPath(), "Software\\Tools\\Sub\\Deeper");
    // Without the leading backslash this would be looked up below the key opened just before.
    ASSERT_TRUE(reg.OpenKey("\\Software\\Tools", false));  // from the root
    TStringList list;
    reg.GetKeyNames(list);
    EXPECT_EQ(Lines(list), V{"Sub"});
    reg.GetValueNames(list);
    // Value names come back in the order they were written, not sorted.
    EXPECT_EQ(Lines(list), (V{"Count", "Title0", "Blob"}));
    EXPECT_TRUE(reg.DeleteValue("Blob"));
    EXPECT_FALSE(reg.DeleteValue("Blob"));
    // "Sub" still holds "Deeper", so deleting a key removes the whole branch below it.
    EXPECT_TRUE(reg.DeleteKey("Sub"));
    EXPECT_FALSE(reg.KeyExists("Sub"));

    TRegistry readOnly;
    ASSERT_TRUE(readOnly.OpenKeyReadOnly("Software\\Tools"));
    EXPECT_EQ(message([&] { readOnly.WriteString("x", "y"); }), "Failed to set data for 'x'");
    readOnly.CloseKey();
    // Writing with no key open gives the same error as writing through a read-only key.
    EXPECT_EQ(message([&] { readOnly.WriteString("x", "y"); }), "Failed to set data for 'x'");

    TRegistry classes;
    classes.SetRootKey(HKEY_CLASSES_ROOT);
    EXPECT_FALSE(classes.KeyExists("Software\\Tools"));  // the roots are separate
    EXPECT_THROW(classes.SetRootKey(0x80000002u), ERegistryException);
}

TEST_F(RegistryTest, ExportFormat) {
    TRegistry reg;
    reg.OpenKey("Software\\Q", true);
    reg.WriteString("", "default");
    reg.WriteString("path", "C:\\Tools\\\"x\".exe");
    reg.WriteInteger("n", 42);
    reg.WriteBinaryData("b", std::string("\x01\x02", 2));
    // A quoted string has to fit on one line, so text with a line break is exported as hex(1), its
    // bytes followed by a closing zero.
    reg.WriteString("lines", "a\r\nb");
    reg.OpenKey("Empty", true);
    // Changing the root also drops the open key: the next relative path starts at the new root,
    // not below Software\Q\Empty.
    reg.SetRootKey(HKEY_CLASSES_ROOT);
    reg.OpenKey("hhctrl.ocx\\CLSID", true);
    reg.WriteString("", "{ADB880A6}");
    // Every key gets its own heading, parents first, even when it holds no values. The unnamed
    // value is written as @, 42 as the eight hex digits 0000002a, and each quote or backslash in a
    // string gets a backslash before it.
    EXPECT_EQ(Registry().ExportAll(),
              "REGEDIT4\n\n"
              "[HKEY_CURRENT_USER\\Software]\n\n"
              "[HKEY_CURRENT_USER\\Software\\Q]\n"
              "@=\"default\"\n"
              "\"path\"=\"C:\\\\Tools\\\\\\\"x\\\".exe\"\n"
              "\"n\"=dword:0000002a\n"
              "\"b\"=hex:01,02\n"
              "\"lines\"=hex(1):61,0d,0a,62,00\n\n"
              "[HKEY_CURRENT_USER\\Software\\Q\\Empty]\n\n"
              "[HKEY_CLASSES_ROOT\\hhctrl.ocx]\n\n"
              "[HKEY_CLASSES_ROOT\\hhctrl.ocx\\CLSID]\n"
              "@=\"{ADB880A6}\"\n\n");
    // Exporting one key leaves out its parents and heads it with the stored spelling, not the
    // spelling asked for.
    EXPECT_EQ(Registry().Export(HKEY_CURRENT_USER, "software\\q\\empty"),
              "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Q\\Empty]\n\n");
    try {
        Registry().Export(HKEY_CURRENT_USER, "Software\\Missing");
        FAIL();
    } catch (const ERegistryException& e) {
        EXPECT_NE(e.Message().find("HKEY_CURRENT_USER\\Software\\Missing"), std::string::npos);
    }
}

TEST_F(RegistryTest, EverySavedChangeSurvivesReopening) {
    std::string file = dir_.File("config/quorvel/registry.reg");  // folders made on first save
    RegistryOpen(file);
    EXPECT_FALSE(std::filesystem::exists(file));  // nothing written before a change
    TRegistry reg;
    reg.OpenKey("Software\\Q", true);
    const std::string tricky = "quote\" back\\slash\ttab \x01 end\r\n";
    reg.WriteString("tricky", tricky);
    // The file holds a dword as eight hex digits, so -1 is stored as ffffffff and has to come back
    // signed.
    reg.WriteInteger("neg", -1);
    reg.WriteBinaryData("empty", "");
    reg.OpenKey("Kept Empty", true);
    // Taken after the last change and compared with ExportAll after reopening, so reading a file
    // and writing it again must give the same bytes.
    std::string saved = ReadFileBytes(file);
    RegistryClose();
    RegistryOpen(file);
    TRegistry back;
    ASSERT_TRUE(back.OpenKeyReadOnly("Software\\Q"));
    EXPECT_EQ(back.ReadString("tricky"), tricky);
    EXPECT_EQ(back.ReadInteger("neg"), -1);
    EXPECT_EQ(back.ReadBinaryData("empty"), "");
    EXPECT_TRUE(back.KeyExists("Kept Empty"));
    EXPECT_EQ(Registry().ExportAll(), saved);
}

TEST_F(RegistryTest, DamagedFilesAreRefusedNamedAndLeftUntouched) {
    struct Case {
        const char* Content;
        int Line;
        const char* What;
    };
    const Case cases[] = {
        {"Windows Registry Editor Version 5.00\n", 1, "bad header"},
        {"REGEDIT4\n\n[HKEY_CURRENT_USER\\A]\ngarbage\n", 4, "bad line"},
        {"REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"a\"=\"x\\q\"\n", 3, "bad escape"},
        {"REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"a\"=\"open\n", 3, "unterminated"},
        {"REGEDIT4\n\"a\"=\"x\"\n", 2, "before the first key"},
        {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n", 2, "unknown registry root"},
        {"REGEDIT4\n[HKEY_CURRENT_USER\\A\n", 2, "missing \"]\""},
        {"REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"n\"=dword:12345678a\n", 3, "bad dword"},
        {"REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"b\"=hex:01,zz\n", 3, "bad hex"},
        {"REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"b\"=hex:01,\\\n", 3, "past the end"},
        {"REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"a\"=\"x\" junk\n", 3, "after the closing quote"},
        {"REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"a\"=text\n", 3, "bad value data"},
    };
    std::string good = dir_.File("good.reg");
    RegistryOpen(good);
    TRegIniFile("Software\\Q").WriteString("S", "kept", "yes");
    std::string goodBytes = ReadFileBytes(good);
    for (const Case& c : cases) {
        std::string bad = dir_.File("bad.reg");
        WriteFileAtomic(bad, c.Content);
        try {
            // The file has to be read completely before it replaces the current store; otherwise a
            // failure here would leave the program with a half-loaded registry.
            RegistryOpen(bad);
            ADD_FAILURE() << "accepted: " << c.Content;
        } catch (const ERegistryException& e) {
            std::string m = e.Message();
            EXPECT_NE(m.find(bad), std::string::npos) << m;
            EXPECT_NE(m.find("line " + std::to_string(c.Line) + ":"), std::string::npos) << m;
            EXPECT_NE(m.find(c.What), std::string::npos) << m;
        }
        EXPECT_EQ(ReadFileBytes(bad), c.Content);
        // The store is still the good one, bound to its own file.
        EXPECT_EQ(Registry().FileName(), good);
        // Read through a new accessor, so this looks at the store in use now and not at something
        // remembered from before the failed open.
        EXPECT_EQ(TRegIniFile("Software\\Q").ReadString("S", "kept", ""), "yes");
    }
    EXPECT_EQ(ReadFileBytes(good), goodBytes);
}

TEST_F(RegistryTest, ImportMergesDeletesAndRefusesDamagedTextAsAWhole) {
    TRegIniFile ini("Software\\Q");
    ini.WriteString("Old", "x", "1");
    ini.WriteString("Keep", "a", "1");
    ini.WriteString("Keep", "b", "2");
    // A minus before the key path deletes the key, and a minus as data deletes one value. hex(4)
    // is a number with its low byte first, so 2a,00,00,00 is 42. A backslash at the end of a line
    // continues the hex bytes on the next.
    Registry().Import("REGEDIT4\r\n\r\n; a comment\r\n[-HKEY_CURRENT_USER\\Software\\Q\\Old]\r\n"
                      "[HKEY_CURRENT_USER\\Software\\Q\\Keep]\r\n\"a\"=-\r\n\"c\"=\"3\"\r\n\"d\"=hex(4):2a,00,00,00\r\n"
                      "[HKEY_CURRENT_USER\\Software\\Q\\Keep\\Bin]\r\n\"bin\"=hex:01,02,\\\r\n  03,04\r\n",
                      "merge.reg");
    EXPECT_FALSE(ini.SectionExists("Old"));
    TStringList list;
    ini.ReadSectionValues("Keep", list);
    // "b" is not mentioned in the imported text and survives: import merges into a key and does
    // not replace it.
    EXPECT_EQ(Lines(list), (V{"b=2", "c=3", "d=42"}));
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly("Software\\Q\\Keep\\Bin"));
    EXPECT_EQ(reg.ReadBinaryData("bin"), "\x01\x02\x03\x04");

    std::string before = Registry().ExportAll();
    // The first command is valid and would delete Software\Q; the fault comes only at the value on
    // the last line. The import must therefore take effect as a whole or not at all.
    EXPECT_THROW(Registry().Import("REGEDIT4\n[-HKEY_CURRENT_USER\\Software\\Q]\n[HKEY_CURRENT_USER\\X]\n\"v\"=bad\n",
                                   "broken.reg"),
                 ERegistryException);
    EXPECT_EQ(Registry().ExportAll(), before);  // not even the deletion before the fault
}

// Hex digits in either case, as other programs write them.
TEST_F(RegistryTest, ImportReadsUpperCaseHexDigits) {
    // 7fFfFfFf is 2147483647, the largest value a signed 32-bit integer holds.
    Registry().Import("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Q\\Hex]\r\n\"n\"=dword:0000FFFF\r\n"
                      "\"m\"=dword:7fFfFfFf\r\n\"b\"=hex:AB,CD,EF,0a\r\n",
                      "upper.reg");
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly("Software\\Q\\Hex"));
    EXPECT_EQ(reg.ReadInteger("n"), 65535);
    EXPECT_EQ(reg.ReadInteger("m"), 2147483647);
    EXPECT_EQ(reg.ReadBinaryData("b"), "\xAB\xCD\xEF\x0A");
}

TEST_F(RegistryTest, BatchesSaveOnceAtTheEndAndSaveFailuresAreReported) {
    std::string file = dir_.File("r.reg");
    RegistryOpen(file);
    {
        TRegistryUpdate batch;
        TRegIniFile ini("Software\\Q");
        ini.WriteString("S", "a", "1");
        ini.WriteString("S", "b", "2");
        // While the batch is open the writes stay in memory; Commit does the one save.
        EXPECT_FALSE(std::filesystem::exists(file));
        batch.Commit();
    }
    EXPECT_NE(ReadFileBytes(file).find("\"b\"=\"2\""), std::string::npos);
    const std::string saved = ReadFileBytes(file);
    try {
        // The exception leaves the block without a Commit, so destroying the batch has to put back
        // the store as it was when the batch began, including the erased section.
        TRegistryUpdate batch;
        TRegIniFile ini("Software\\Q");
        ini.WriteString("S", "a", "changed");
        ini.EraseSection("S");
        throw Exception("the user action fails half way");
    } catch (const Exception&) {
    }
    EXPECT_EQ(ReadFileBytes(file), saved);  // an abandoned batch saves nothing ...
    EXPECT_EQ(Registry().ExportAll(), saved);  // ... and is undone
    TRegIniFile("Software\\Q").WriteString("S", "c", "3");
    // The saved text ends with the last value's line and a blank line. Cutting the final newline
    // and adding the new value with two newlines gives the same text with "c" placed after "b".
    EXPECT_EQ(ReadFileBytes(file), saved.substr(0, saved.size() - 1) + "\"c\"=\"3\"\n\n");

    RegistryOpen(dir_.File("sub/registry.reg"));
    // Comes after RegistryOpen on purpose: the store is already bound to a path below "sub", and
    // the folder is only needed at the first save, which then fails.
    WriteFileAtomic(dir_.File("sub"), "x");  // a file where the folder should be made
    try {
        TRegIniFile("Software\\Q").WriteString("S", "a", "1");
        ADD_FAILURE() << "the failed save was not reported";
    } catch (const ERegistryException& e) {
        EXPECT_NE(e.Message().find("Cannot save registry file"), std::string::npos) << e.Message();
    }
}

TEST_F(RegistryTest, AFileDamagedBySomeoneElseIsNotOverwritten) {
    std::string file = dir_.File("r.reg");
    RegistryOpen(file);
    TRegIniFile ini("Software\\Q");
    ini.WriteString("S", "a", "1");
    const std::string damaged = "REGEDIT4\n[HKEY_CURRENT_USER\\Q]\nhand-edited nonsense\n";
    WriteFileAtomic(file, damaged);
    // The save reads the file again before writing. As that text cannot be parsed, it throws and
    // leaves the file alone, so the hand edits are not lost.
    EXPECT_THROW(ini.WriteString("S", "b", "2"), ERegistryException);
    EXPECT_EQ(ReadFileBytes(file), damaged);
    // Mended by hand (still someone else's content): the next save goes through.
    WriteFileAtomic(file, "REGEDIT4\n");
    ini.WriteString("S", "c", "3");
    EXPECT_NE(ReadFileBytes(file).find("\"c\"=\"3\""), std::string::npos);
}

static std::string NestedKeyText(size_t levels) {
    std::string key = "HKEY_CURRENT_USER";
    for (size_t i = 0; i < levels; ++i) key += "\\k";
    return "REGEDIT4\n\n[" + key + "]\n\"v\"=\"deep\"\n";
}

// Keys nest as deep as on Windows and no deeper; deep trees are written,
// copied and freed without recursion.
TEST_F(RegistryTest, KeysDeeperThanTheLimitAreRefusedWithFileAndLine) {
    // One level too many tests the exact limit; 24000 tests that a far deeper key gets the same
    // error, with its full depth counted, and does not exhaust the stack.
    for (size_t levels : {kMaxRegistryKeyDepth + 1, size_t(24000)}) {
        const std::string file = dir_.File("deep.reg");
        WriteFileAtomic(file, NestedKeyText(levels));
        try {
            RegistryOpen(file);
            ADD_FAILURE() << levels << " levels accepted";
        } catch (const ERegistryException& e) {
            EXPECT_EQ(e.Message(), "Registry file \"" + file + "\", line 3: the key is nested " +
                                       std::to_string(levels) + " levels deep; a key may be at most 512");
        }
    }
    std::string path;
    // Runs up to and including the limit, so the path has one level too many.
    for (size_t i = 0; i <= kMaxRegistryKeyDepth; ++i) path += "k\\";
    EXPECT_THROW(Registry().CreateKey(HKEY_CURRENT_USER, path), ERegistryException);
    // The depth is checked before anything is created: not even the first level is left behind.
    EXPECT_FALSE(Registry().KeyExists(HKEY_CURRENT_USER, "k"));

    const std::string file = dir_.File("deepest.reg");
    WriteFileAtomic(file, NestedKeyText(kMaxRegistryKeyDepth));
    RegistryOpen(file);
    const std::string exported = Registry().ExportAll();
    // The header "REGEDIT4" and two newlines take 10 characters, so the first key starts at
    // position 10. The file names only the deepest key, but its parents are exported with headings
    // of their own.
    EXPECT_EQ(exported.find("[HKEY_CURRENT_USER\\k]\n\n[HKEY_CURRENT_USER\\k\\k]\n"), 10u);
    TRegIniFile("Software").WriteString("S", "x", "1");  // saved, copied by a batch, read again
    RegistryOpen(file);
    // Each level of path is two characters, "k" and a backslash. Dropping the last two leaves
    // exactly the deepest allowed key.
    EXPECT_NE(Registry().FindValue(HKEY_CURRENT_USER, path.substr(0, path.size() - 2), "v"), nullptr);
}

// Two stores on one file, as two processes have them: each save applies its
// own changes onto what the other saved meanwhile.
TEST_F(RegistryTest, ASaveKeepsWhatAnotherWriterSavedMeanwhile) {
    const std::string file = dir_.File("shared.reg");
    WriteFileAtomic(file, "REGEDIT4\n\n[HKEY_CURRENT_USER\\S]\n\"old\"=\"1\"\n\"gone\"=\"1\"\n");
    auto first = TRegistryStore::Load(file);
    // Both stores load the same text before either changes it, so from the first save on, the
    // other store's copy is out of date.
    auto second = TRegistryStore::Load(file);
    first->SetValue(HKEY_CURRENT_USER, "S", {"mine", REG_SZ, "first"});
    second->SetValue(HKEY_CURRENT_USER, "S", {"theirs", REG_SZ, "second"});
    second->DeleteValue(HKEY_CURRENT_USER, "S", "gone");
    // The second store has by now added "theirs" and deleted "gone". This save must keep both
    // changes and apply only its own, or "gone" would come back from the older copy in memory.
    first->SetValue(HKEY_CURRENT_USER, "S", {"old", REG_SZ, "2"});
    const std::string expected =
        "REGEDIT4\n\n[HKEY_CURRENT_USER\\S]\n\"old\"=\"2\"\n\"mine\"=\"first\"\n\"theirs\"=\"second\"\n\n";
    EXPECT_EQ(ReadFileBytes(file), expected);
    EXPECT_EQ(first->ExportAll(), expected);  // the store took on the other's values
    // The second store has not saved since "old" became 2, so this compares the names and not the
    // data.
    EXPECT_EQ(second->ValueNames(HKEY_CURRENT_USER, "S"), (V{"old", "mine", "theirs"}));
}

TEST_F(RegistryTest, ConcurrentProcessesLoseNoWrites) {
    const std::string file = dir_.File("shared.reg");
    constexpr int kWriters = 3, kWrites = 40;
    std::vector<pid_t> children;
    // All the writers are started before any is waited for, so that their saves can overlap.
    for (int w = 0; w < kWriters; ++w) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int failures = 0;
            try {
                auto store = TRegistryStore::Load(file);
                for (int i = 0; i < kWrites; ++i)
                    store->SetValue(HKEY_CURRENT_USER, "S", {"w" + std::to_string(w) + "-" + std::to_string(i), REG_SZ, "x"});
            } catch (...) {
                failures = 1;
            }
            // _exit ends the child at once, without running destructors. A normal return would let
            // it carry on with the test run and delete the folder the other processes still use.
            _exit(failures);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        // Each child must have finished before the file is counted below; its exit code is the
        // only way a failure in it reaches this process.
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // Each write uses a name of its own, such as "w1-7", so the file must hold 3 * 40 = 120
    // values. A save that overwrote another's work would leave fewer.
    EXPECT_EQ(TRegistryStore::Load(file)->ValueNames(HKEY_CURRENT_USER, "S").size(), size_t(kWriters * kWrites));
}

// A value of the wrong type reads as the default, is reported once naming the
// key and the file, and stays in the file until a new value is saved.
TEST_F(RegistryTest, AWronglyTypedValueReadsAsTheDefaultAndIsReportedOnce) {
    const std::string file = dir_.File("typed.reg");
    const std::string content = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Q\\Expert]\n\"Active\"=hex:00\n"
                                "\"ShortCut\"=hex:4e,40\n\"Name\"=hex(7):61,00,00\n";
    WriteFileAtomic(file, content);
    RegistryOpen(file);
    TRegIniFile ini("Software\\Q");
    // Must start before the first read, because a value is reported only the first time it is met.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(ini.ReadBool("Expert", "Active", true));
    // Asked again with the opposite default, to show that the answer is the default and not the
    // stored byte.
    EXPECT_FALSE(ini.ReadBool("Expert", "Active", false));
    EXPECT_EQ(ini.ReadInteger("Expert", "ShortCut", 7), 7);
    EXPECT_EQ(ini.ReadString("Expert", "Name", "none"), "none");
    TStringList values;
    ini.ReadSectionValues("Expert", values);
    // The listing keeps the names of such values but shows no data for them.
    EXPECT_EQ(Lines(values), (V{"Active=", "ShortCut=", "Name="}));
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string key = "HKEY_CURRENT_USER\\Software\\Q\\Expert";
    // "Active" was read twice and then listed, yet it appears once. The order is that of the first
    // reads.
    EXPECT_EQ(err, "Registry file \"" + file + "\": the value \"Active\" of key \"" + key +
                       "\" is binary data, not text or a number; it is ignored\n"
                       "Registry file \"" + file + "\": the value \"ShortCut\" of key \"" + key +
                       "\" is binary data, not text or a number; it is ignored\n"
                       "Registry file \"" + file + "\": the value \"Name\" of key \"" + key +
                       "\" is data of type 7, not text or a number; it is ignored\n");
    EXPECT_EQ(ReadFileBytes(file), content);
    // An ordinary write replaces the binary value with text, after which the stored false wins
    // over the default.
    ini.WriteBool("Expert", "Active", false);
    EXPECT_FALSE(ini.ReadBool("Expert", "Active", true));
}
