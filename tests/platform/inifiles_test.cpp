/*
 * Pins down how INI text is looked up, changed and written back, each test working in its own
 * temporary folder. TMemIniFile holds changes in memory until UpdateFile, while TIniFile puts each
 * one on disk at once. The tests therefore compare the lookups with the raw file bytes, or read
 * the file again through a fresh TMemIniFile.
 */
#include "platform/rtl/IniFiles.h"

#include <gtest/gtest.h>

#include "platform/rtl/Streams.h"
#include "tests/platform/Lines.h"
#include "tests/platform/TempDir.h"

using namespace qv;

using qvtest::Lines;
using V = std::vector<std::string>;

TEST(IniFiles, ReadsIgnoringCaseAndTrimsKeysAndValues) {
    qvtest::TempDir dir;
    std::string file = dir.File("a.ini");
    WriteFileAtomic(file, "; leading comment\r\n[Main]\r\n  Width = 42 \r\nName=Some Text\r\nnoise line\r\n\r\n"
                          "[Other]\r\nFlag=1\r\nBad=12x\r\nHex=$1F\r\n");
    TMemIniFile ini(file);
    EXPECT_EQ(ini.ReadString("MAIN", "width", "?"), "42");
    EXPECT_EQ(ini.ReadInteger("main", "Width", 0), 42);
    EXPECT_EQ(ini.ReadString("Main", "name", ""), "Some Text");
    EXPECT_EQ(ini.ReadString("Main", "missing", "def"), "def");
    EXPECT_EQ(ini.ReadString("Nope", "Width", "def"), "def");
    EXPECT_EQ(ini.ReadInteger("Other", "Bad", 7), 7);  // unreadable gives the default
    // A leading $ marks hexadecimal: 1F is 1 * 16 + 15 = 31.
    EXPECT_EQ(ini.ReadInteger("Other", "Hex", 0), 31);
    EXPECT_TRUE(ini.ReadBool("Other", "Flag", false));
    EXPECT_TRUE(ini.ReadBool("Other", "Missing", true));
    EXPECT_FALSE(ini.ReadBool("Other", "Bad", false));
    TStringList list;
    ini.ReadSection("main", list);
    EXPECT_EQ(Lines(list), (V{"Width", "Name"}));
    // The list still holds the keys from the call before, so each Read call has to replace its
    // contents, not append.
    ini.ReadSections(list);
    EXPECT_EQ(Lines(list), (V{"Main", "Other"}));
    ini.ReadSectionValues("Other", list);
    EXPECT_EQ(Lines(list), (V{"Flag=1", "Bad=12x", "Hex=$1F"}));
    EXPECT_TRUE(ini.SectionExists("OTHER"));
    EXPECT_TRUE(ini.ValueExists("other", "flag"));
    EXPECT_FALSE(ini.ValueExists("other", "noise line"));
}

TEST(IniFiles, MemIniFileWritesOnlyOnUpdateFileAndKeepsOtherLines) {
    qvtest::TempDir dir;
    std::string file = dir.File("m.ini");
    const char* original = "; keep me\r\n[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n";
    WriteFileAtomic(file, original);
    TMemIniFile ini(file);
    ini.WriteString("a", "z", "3");
    ini.WriteInteger("C", "n", -5);
    ini.WriteBool("C", "b", true);
    ini.DeleteKey("B", "y");
    EXPECT_EQ(ReadFileBytes(file), original);
    ini.UpdateFile();
    // A new key goes after its section's last key, ahead of the blank line. Deleting the only key
    // leaves the [B] header, and a new section is added at the end after a blank line.
    EXPECT_EQ(ReadFileBytes(file), "; keep me\r\n[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\n\r\n[C]\r\nn=-5\r\nb=1\r\n");
}

TEST(IniFiles, IniFileWritesAtEveryChange) {
    qvtest::TempDir dir;
    std::string file = dir.File("w.ini");
    TIniFile ini(file);
    ini.WriteString("S", "k", "v");
    EXPECT_EQ(TMemIniFile(file).ReadString("s", "K", ""), "v");
    ini.EraseSection("s");
    EXPECT_FALSE(TMemIniFile(file).SectionExists("S"));
    // Written out, a second = would shift where the key ends, and a line break in a value would
    // start a new line of the file.
    EXPECT_THROW(ini.WriteString("S", "bad=key", "v"), Exception);
    EXPECT_THROW(ini.WriteString("S", "k", "two\r\nlines"), Exception);
}

TEST(IniFiles, RenameFileLayout) {
    // Every old section erased, then one section per form file, old=new.
    qvtest::TempDir dir;
    std::string file = dir.File("renames.ini");
    WriteFileAtomic(file, "[Old.dfm]\r\nA=B\r\n");
    TIniFile ini(file);
    TStringList sections;
    ini.ReadSections(sections);
    // The names were copied into the list beforehand, so erasing sections does not shift the
    // index.
    for (int i = 0; i < sections.Count(); ++i) ini.EraseSection(sections[i]);
    ini.WriteString("C:\\Work\\Demo\\Main.dfm", "Button1", "btnButton1");
    ini.WriteString("C:\\Work\\Demo\\Main.dfm", "Button2", "btnOK");
    ini.WriteString("C:\\Work\\Demo\\Main.dfm", "Label1", "lblLabel1");
    EXPECT_EQ(ReadFileBytes(file), "[C:\\Work\\Demo\\Main.dfm]\r\nButton1=btnButton1\r\nButton2=btnOK\r\nLabel1=lblLabel1\r\n");
}

TEST(IniFiles, QuotedRecordValuesAreKeptAsWritten) {
    qvtest::TempDir dir;
    std::string file = dir.File("desk.dsk");
    WriteFileAtomic(file, "[Bookmarks]\nCount=1\nBookmark0=\"C:\\My Dir\\u.pas\", 1, 10, 20\n");
    TMemIniFile ini(file);
    // The quotes enclose only the first field of the record, so stripping them would damage it.
    EXPECT_EQ(ini.ReadString("Bookmarks", "Bookmark0", ""), "\"C:\\My Dir\\u.pas\", 1, 10, 20");
    ini.WriteString("Bookmarks", "Count", "2");
    EXPECT_EQ(ini.Text(), "[Bookmarks]\nCount=2\nBookmark0=\"C:\\My Dir\\u.pas\", 1, 10, 20\n");  // LF file stays LF
}
