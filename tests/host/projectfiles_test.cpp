/*
 * Checks the readers for project, package and project group files by comparing what they return
 * with expected values and exact error texts. Some tests read the example files through the Read
 * functions, while others hand literal text to the Parse functions together with the path that
 * text is supposed to come from. That path matters because relative names are resolved from its
 * folder and error messages start with it. The later tests feed malformed and damaged input and
 * require an EProjectFileError that names the file.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/ProjectFiles.h"

namespace qv {
namespace {

// Normalized once here because the tests compare paths as plain strings. A doubled slash or a ".."
// inside QV_SOURCE_DIR would otherwise make correct results look different.
const std::string kExamples = NormalizeProjectPath(std::string(QV_SOURCE_DIR) + "/examples");

TEST(ProjectFiles, ExampleGroupListsItsProjectsInOrder) {
    const ProjectGroupDescription group = ReadProjectGroupFile(kExamples + "/Demo.bpg");
    EXPECT_EQ(group.FileName, kExamples + "/Demo.bpg");
    // ASSERT rather than EXPECT, since the indexing below would run past the end of a shorter
    // list.
    ASSERT_EQ(group.Projects.size(), 2u);
    EXPECT_EQ(group.Projects[0].Target, "Notes.exe");
    // The project path comes back joined to the folder of the group file, not as the relative text
    // written in the rule.
    EXPECT_EQ(group.Projects[0].FileName, kExamples + "/Notes/Notes.dpr");
    EXPECT_EQ(group.Projects[1].Target, "Tools.exe");
    EXPECT_EQ(group.Projects[1].FileName, kExamples + "/Tools/Tools.dpr");
}

TEST(ProjectFiles, ExampleProjectsAndPackage) {
    const ProjectDescription notes = ReadProjectFile(kExamples + "/Notes/Notes.dpr");
    EXPECT_EQ(notes.Kind, ProjectKind::Program);
    EXPECT_EQ(notes.Name, "Notes");
    struct Expected {
        const char* Unit;
        std::string File;
        // Tells a path written in the source from one derived from the unit name. Forms has no
        // 'in' clause, yet still gets the file name Forms.pas in the project's folder, so a file
        // name alone doesn't show that the project named a file.
        bool In;
        const char* Form;
        // Counted from 1, and it is the line of the entry itself, not of the uses keyword.
        int Line;
    };
    const std::vector<Expected> expected = {
        {"Forms", kExamples + "/Notes/Forms.pas", false, "", 7},
        {"NotesMain", kExamples + "/Notes/NotesMain.pas", true, "NotesForm", 8},
        {"AboutDlg", kExamples + "/Notes/AboutDlg.pas", true, "AboutBox", 9},
        {"NoteStore", kExamples + "/Notes/NoteStore.pas", true, "", 10},
    };
    ASSERT_EQ(notes.Units.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].Unit);
        EXPECT_EQ(notes.Units[i].UnitName, expected[i].Unit);
        EXPECT_EQ(notes.Units[i].FileName, expected[i].File);
        EXPECT_EQ(notes.Units[i].HasInClause, expected[i].In);
        EXPECT_EQ(notes.Units[i].FormName, expected[i].Form);
        EXPECT_EQ(notes.Units[i].Line, expected[i].Line);
    }

    const ProjectDescription tools = ReadProjectFile(kExamples + "/Tools/Tools.dpr");
    ASSERT_EQ(tools.Units.size(), 3u);
    EXPECT_EQ(tools.Units[1].FormName, "frmTools");
    // The unit lies outside the project's folder: the path climbs from Tools to examples and then
    // down into Notes, and the result must hold no "..".
    EXPECT_EQ(tools.Units[2].FileName, kExamples + "/Notes/NoteStore.pas") << "..\\ resolved from Tools/";

    const ProjectDescription package = ReadProjectFile(kExamples + "/Tools/DemoPkg.dpk");
    EXPECT_EQ(package.Kind, ProjectKind::Package);
    EXPECT_EQ(package.Name, "DemoPkg");
    // Required packages are kept as bare names in source order, without a path or an extension.
    EXPECT_EQ(package.Requires, (std::vector<std::string>{"rtl", "vcl"}));
    ASSERT_EQ(package.Units.size(), 1u);
    EXPECT_EQ(package.Units[0].FileName, kExamples + "/Tools/DemoReg.pas");
}

TEST(ProjectFiles, ProjectSourceSyntax) {
    // The literals join into one text in which each doubled backslash is a single one. It mixes
    // the three comment styles, a directive, a doubled quote and both LF and CRLF line ends, so
    // one parse covers how these interact. Nothing needs to exist under /proj/main, because a path
    // without a matching file is kept as written.
    const ProjectDescription p = ParseProjectSource(
        "(* header *) library Shared.Tools; // a library\n"
        "{$IFDEF X} {$ENDIF}\n"
        "uses\n"
        "  Sys.Utils,  { plain comment, not a form }\n"
        "  Data in 'sub\\..\\data\\Data.pas' {DataModule1: TDataModule},\n"
        "  Frame in 'F''s frame.pas' { TODO : not a form either } {Frame1},\n"
        "  Abs in '/abs/Abs.pas'\r\n"
        "  , Dots in './a/./b//c.pas' (*$R x*) ;\n"
        "begin end.",
        "/proj/main/Shared.dpr");
    EXPECT_EQ(p.Kind, ProjectKind::Library);
    EXPECT_EQ(p.Name, "Shared.Tools");
    ASSERT_EQ(p.Units.size(), 5u);
    EXPECT_EQ(p.Units[0].UnitName, "Sys.Utils");
    // The dot belongs to the unit name, so only ".pas" is added and "Sys" is not treated as a
    // folder.
    EXPECT_EQ(p.Units[0].FileName, "/proj/main/Sys.Utils.pas");
    EXPECT_EQ(p.Units[0].FormName, "");
    // "sub" and the ".." after it cancel out, which turns sub\..\data\Data.pas into data/Data.pas
    // below the project's folder.
    EXPECT_EQ(p.Units[1].FileName, "/proj/main/data/Data.pas");
    EXPECT_EQ(p.Units[1].FormName, "DataModule1");
    EXPECT_EQ(p.Units[1].FormClass, "TDataModule");
    EXPECT_EQ(p.Units[2].FileName, "/proj/main/F's frame.pas");
    // Two comments follow this path. The first is not a bare name and is passed over, so the
    // second still supplies the form. A parser that looked at just the first comment would leave
    // this empty.
    EXPECT_EQ(p.Units[2].FormName, "Frame1");
    EXPECT_EQ(p.Units[2].FormClass, "");
    EXPECT_EQ(p.Units[3].FileName, "/abs/Abs.pas");
    EXPECT_EQ(p.Units[4].FileName, "/proj/main/a/b/c.pas");
    // The entry starts on the eighth line, after a CRLF that must count as one line end. Counting
    // CR and LF separately would give 9.
    EXPECT_EQ(p.Units[4].Line, 8);

    // Keywords match in any letter case, the parameter list after the name is skipped, and a
    // program without a uses clause is valid and has no units.
    const ProjectDescription bare = ParseProjectSource("PROGRAM Bare(Input, Output);\r\nBEGIN END.", "/p/Bare.dpr");
    EXPECT_EQ(bare.Name, "Bare");
    EXPECT_TRUE(bare.Units.empty());
}

// The comment after an entry's path names its form only when it is a name,
// or a name and a class, as the IDE writes it.
TEST(ProjectFiles, AFormCommentIsANameOrANameAndItsClass) {
    struct Row { const char* comment; const char* form; const char* formClass; };
    // Blanks just inside the braces, a second word, or a missing name or class disqualify the
    // comment, while the blank after the colon is optional. A rejected comment is no error: the
    // unit is still read, with form and class both empty.
    const Row rows[] = {
        {"{Form1}", "Form1", ""},          {"{DM: TDataModule}", "DM", "TDataModule"},
        {"{DM:TDM}", "DM", "TDM"},         {"{ TODO : later }", "", ""},
        {"{TODO: later fix}", "", ""},     {"{ Form1 }", "", ""},
        {"{Form1 TForm1}", "", ""},        {"{Form1: TForm1 }", "", ""},
        {"{: TForm1}", "", ""},            {"{Form1:}", "", ""},
    };
    for (const Row& r : rows) {
        const ProjectDescription p =
            ParseProjectSource(std::string("program P;\nuses U in 'U.pas' ") + r.comment + ";\nbegin end.", "/p/P.dpr");
        ASSERT_EQ(p.Units.size(), 1u) << r.comment;
        EXPECT_EQ(p.Units[0].FormName, r.form) << r.comment;
        EXPECT_EQ(p.Units[0].FormClass, r.formClass) << r.comment;
    }
}

// Paths written in another letter case than the files on disk: the exact
// name first, else the one entry of the folder that differs only in case.
TEST(ProjectFiles, PathsInAnotherLetterCaseFindTheirFiles) {
    namespace fs = std::filesystem;
    // The process id keeps test processes that run at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("qvprojcase-" + std::to_string(::getpid()));
    // Clears anything left under the same name, because a stray file could add a second candidate
    // and change the result of a lookup.
    fs::remove_all(dir);
    fs::create_directories(dir / "Proj");
    // Beta/beta and Gamma/GAMMA differ only in case, so the test relies on a file system that
    // keeps them as separate files.
    for (const char* name : {"alpha.pas", "Beta.pas", "beta.pas", "Gamma.pas", "GAMMA.pas", "Proj/q.dpr"})
        std::ofstream(dir / name) << "unit x;\n";
    const std::string folder = dir.string();
    const ProjectDescription p = ParseProjectSource(
        "program P;\nuses\n  Alpha in 'ALPHA.PAS',\n  Gamma in 'Gamma.pas',\n  Delta in 'Delta.pas',\n  alpha2 in 'proj\\Q.DPR';\n",
        folder + "/P.dpr");
    ASSERT_EQ(p.Units.size(), 4u);
    EXPECT_EQ(p.Units[0].FileName, folder + "/alpha.pas");
    EXPECT_EQ(p.Units[1].FileName, folder + "/Gamma.pas") << "the exact name wins";
    EXPECT_EQ(p.Units[2].FileName, folder + "/Delta.pas") << "a missing file stays as written";
    // The lookup applies to folders as well as to the file name: "proj" finds Proj, and then
    // "Q.DPR" finds q.dpr inside it.
    EXPECT_EQ(p.Units[3].FileName, folder + "/Proj/q.dpr");
    try {
        ParseProjectSource("program P;\nuses\n  Beta in 'BETA.PAS';\n", folder + "/P.dpr");
        ADD_FAILURE() << "two candidates were not refused";
    } catch (const EProjectFileError& e) {
        EXPECT_EQ(e.Line, 3);
        // The candidates are expected in this fixed order, whatever order the file system lists
        // the folder in.
        EXPECT_NE(std::string(e.what()).find(folder + "/Beta.pas and " + folder + "/beta.pas"), std::string::npos)
            << e.what();
    }
    // Group files go through the same lookup for the project named in a rule.
    const ProjectGroupDescription g =
        ParseProjectGroupSource("PROJECTS = Q.exe\n\nQ.exe: Proj\\Q.DPR\n  $(DCC)\n", folder + "/G.bpg");
    ASSERT_EQ(g.Projects.size(), 1u);
    EXPECT_EQ(g.Projects[0].FileName, folder + "/Proj/q.dpr");
    fs::remove_all(dir);
}

TEST(ProjectFiles, MalformedProjectSourcesNameFileAndLine) {
    struct Case {
        const char* Text;
        const char* Message;  // the whole message after the file name
    };
    const std::vector<Case> cases = {
        {"", "(1): expected 'program', 'library' or 'package' but found the end of the file"},
        {"unit X;", "(1): expected 'program', 'library' or 'package' but found 'unit'"},
        {"program ;", "(1): expected a project name but found ';'"},
        {"program P\r\nuses A;", "(2): expected ';' but found 'uses'"},
        {"program P;\nuses\n  A,\n  B\n  C;", "(5): expected ',' or ';' after unit 'B' but found 'C'"},
        {"program P;\nuses A in B;", "(2): expected a file name in quotes after 'in' but found 'B'"},
        {"program P;\nuses A in '';", "(2): expected a file name in quotes after 'in' but found a string"},
        {"program P;\nuses A in 'a.pas\n;", "(2): unterminated string: expected a closing quote on the same line"},
        {"program P;\n{ open\n\nuses A;", "(2): unterminated comment: expected '}'"},
        {"program P;\r\r(* open", "(3): unterminated comment: expected '*)'"},
        {"program P;\n{$R *.res", "(2): unterminated compiler directive: expected '}'"},
        {"program P;\nuses A,\n a;", "(3): unit 'a' is listed twice (first on line 2)"},
        {"program P;\nuses A, ;", "(2): expected a unit name but found ';'"},
        {"program P;\nuses A", "(2): expected ',' or ';' after unit 'A' but found the end of the file"},
        {"package K;\nrequires rtl vcl;", "(2): expected ',' or ';' after a required package but found 'vcl'"},
        {"package K;\ncontains A;\nbegin", "(3): expected 'requires', 'contains' or 'end' but found 'begin'"},
        {"package K;\ncontains A;", "(2): expected 'requires', 'contains' or 'end' but found the end of the file"},
        {"package K;\nend;", "(2): expected '.' but found ';'"},
        {"program P;\nuses A in #300;", "(2): expected a character code from #0 to #255"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        try {
            ParseProjectSource(c.Text, "/p/Bad.dpr");
            // ADD_FAILURE lets the loop go on to the remaining cases, where FAIL would return from
            // the test.
            ADD_FAILURE() << "no error";
        } catch (const EProjectFileError& e) {
            EXPECT_EQ(std::string(e.what()), std::string("/p/Bad.dpr") + c.Message);
            EXPECT_EQ(e.FileName, "/p/Bad.dpr");
        }
    }
}

TEST(ProjectFiles, ProjectGroupSyntax) {
    // PROJECTS sets the order of the result, although the rules come in reverse. Comment,
    // directive and command lines are skipped, a backslash continues a line before LF or CRLF, and
    // the "default" rule yields no project. From the Three.dll rule the .dpr is taken and
    // Extra.pas ignored.
    const ProjectGroupDescription g = ParseProjectGroupSource(
        "# comment\n"
        "!ifndef ROOT\nROOT = C:\\Delphi6\n!endif\n"
        "PROJECTS = One.exe \\\n   two.bpl \\\r\n   Three.dll\n"
        "default: $(PROJECTS)\n"
        "Three.dll: ..\\lib\\Three.dpr Extra.pas\n  $(DCC)\n"
        "TWO.BPL: pkg\\Two.DPK\n\t$(DCC)\n"
        "One.exe: /abs/One.dpr\n",
        "/g/sub/All.bpg");
    ASSERT_EQ(g.Projects.size(), 3u);
    EXPECT_EQ(g.Projects[0].Target, "One.exe");
    EXPECT_EQ(g.Projects[0].FileName, "/abs/One.dpr");
    // The rule spells it TWO.BPL. Targets match in any case, and the spelling in PROJECTS is the
    // one kept.
    EXPECT_EQ(g.Projects[1].Target, "two.bpl");
    EXPECT_EQ(g.Projects[1].FileName, "/g/sub/pkg/Two.DPK");
    // "..\lib" is resolved from /g/sub, the folder of the group file, which gives /g/lib.
    EXPECT_EQ(g.Projects[2].FileName, "/g/lib/Three.dpr");

    // An empty list is valid, whereas a file with no PROJECTS line at all is an error.
    EXPECT_TRUE(ParseProjectGroupSource("PROJECTS =\n", "/g/Empty.bpg").Projects.empty());
}

TEST(ProjectFiles, MalformedProjectGroupsNameFileAndLine) {
    struct Case {
        const char* Text;
        const char* Message;
    };
    const std::vector<Case> cases = {
        {"# nothing\n\n", "(3): expected a line 'PROJECTS = ...' listing the projects"},
        {"PROJECTS = a.exe\n", "(1): expected a rule 'a.exe: <project file>' for project 'a.exe'"},
        {"PROJECTS = a.exe \\\n b.exe\na.exe: a.dpr\n", "(1): expected a rule 'b.exe: <project file>' for project 'b.exe'"},
        {"PROJECTS = a.exe\n\na.exe: a.pas\n", "(3): expected a project file (.dpr or .dpk) after 'a.exe:'"},
        {"PROJECTS = a.exe\na.exe:\n", "(2): expected a project file (.dpr or .dpk) after 'a.exe:'"},
        {"PROJECTS = a.exe A.EXE\na.exe: a.dpr\n", "(1): project 'A.EXE' is listed twice"},
        {"  $(DCC)\nPROJECTS =\n", "(1): expected a rule before this command line"},
        {"PROJECTS =\njust words\n",
         "(2): expected an assignment (NAME = value), a rule (target: project file) or an indented command line"},
        {"PROJECTS =\n: a.dpr\n", "(2): expected a target before ':'"},
        {"PROJECTS =\n$(X) = 1\n", "(2): expected a variable name before '='"},
        {"PROJECTS = a.exe \\", "(1): expected a line after the line continuation '\\'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        try {
            ParseProjectGroupSource(c.Text, "/g/Bad.bpg");
            ADD_FAILURE() << "no error";
        } catch (const EProjectFileError& e) {
            EXPECT_EQ(std::string(e.what()), std::string("/g/Bad.bpg") + c.Message);
        }
    }
}

TEST(ProjectFiles, MissingFileIsAnErrorNamingIt) {
    const std::string missing = kExamples + "/NoSuch.dpr";
    try {
        ReadProjectFile(missing);
        FAIL() << "no error";
    } catch (const EProjectFileError& e) {
        EXPECT_EQ(e.FileName, missing);
        // rfind with position 0 tests for a prefix, so text after it may vary. No line number
        // follows the file name, because nothing was read.
        EXPECT_EQ(std::string(e.what()).rfind(missing + ": cannot open the file", 0), 0u) << e.what();
    }
    EXPECT_THROW(ReadProjectGroupFile(kExamples + "/NoSuch.bpg"), EProjectFileError);
}

TEST(ProjectFiles, PathHelpers) {
    struct Case {
        const char* Name;
        const char* Folder;
        const char* Expanded;
    };
    // Both slashes separate folders, and a leading one makes the name absolute, so the folder is
    // ignored. A ".." at the root is dropped: four of them from /p/q still give /x. An empty name
    // yields the folder itself.
    for (const Case& c : std::vector<Case>{
             {"Unit1.pas", "/p/q", "/p/q/Unit1.pas"},
             {"..\\Shared\\U.pas", "/p/q", "/p/Shared/U.pas"},
             {".\\a\\.\\b", "/p/", "/p/a/b"},
             {"../../../../x", "/p/q", "/x"},
             {"\\root\\x.pas", "/p", "/root/x.pas"},
             {"a//b/", "/p", "/p/a/b"},
             {"", "/p/q", "/p/q"},
             {"..", "/", "/"},
         }) {
        EXPECT_EQ(ExpandProjectPath(c.Name, c.Folder), c.Expanded) << c.Name << " in " << c.Folder;
    }
    // A relative path has no root to stop at, so a ".." with nothing left to cancel must stay.
    // Here "a" uses up the first one and the second remains.
    EXPECT_EQ(NormalizeProjectPath("a/../../b"), "../b");
    // A path that cancels out completely becomes ".", not an empty string.
    EXPECT_EQ(NormalizeProjectPath("a/.."), ".");
    EXPECT_EQ(ProjectPathFolder("/p/q/Unit1.pas"), "/p/q");
    EXPECT_EQ(ProjectPathFolder("/Unit1.pas"), "/");
    EXPECT_EQ(ProjectPathFolder("Unit1.pas"), ".");
    // An empty folder stands for the current directory of the process.
    EXPECT_EQ(ExpandProjectPath("x.dpr", ""), NormalizeProjectPath(std::filesystem::current_path().string() + "/x.dpr"));
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// Cut short or with one byte replaced, a project file either still reads or
// fails with EProjectFileError; nothing else may escape.
TEST(ProjectFiles, DamagedExampleFilesFailCleanly) {
    const char* files[] = {"/Demo.bpg", "/Notes/Notes.dpr", "/Tools/Tools.dpr", "/Tools/DemoPkg.dpk"};
    // These characters open, close or separate something in the two formats. The list is
    // brace-initialized, so it has no extra terminator, and the '\0' is a replacement in its own
    // right.
    const char replacements[] = {'\'', '{', '}', '(', '*', '#', '$', '\\', ':', '=', ';', '\0', '\r'};
    int failures = 0;
    for (const char* name : files) {
        const std::string fileName = kExamples + name;
        const std::string text = ReadProjectFileText(fileName);
        const bool group = fileName.ends_with(".bpg");
        // Only EProjectFileError is caught. Another exception type leaves the lambda and fails the
        // test. Parsing without an error is accepted too, since many changes leave the text
        // readable.
        auto parse = [&](const std::string& damaged) {
            try {
                if (group) ParseProjectGroupSource(damaged, fileName);
                else ParseProjectSource(damaged, fileName);
            } catch (const EProjectFileError& e) {
                ++failures;
                // The "(" after the name requires a line number in each of these errors.
                EXPECT_EQ(std::string(e.what()).rfind(fileName + "(", 0), 0u) << e.what();
            }
        };
        // Starts with the empty text and stops one byte short of the whole file.
        for (size_t cut = 0; cut < text.size(); ++cut) parse(text.substr(0, cut));
        for (size_t at = 0; at < text.size(); ++at)
            for (char c : replacements) {
                // Each try starts from a fresh copy, so exactly one position is replaced at a
                // time.
                std::string damaged = text;
                damaged[at] = c;
                parse(damaged);
            }
    }
    // Guards against a test that passes without testing: if the parsers accepted nearly
    // everything, the checks in the catch block would hardly run.
    EXPECT_GT(failures, 1000);
}

}  // namespace
}  // namespace qv
