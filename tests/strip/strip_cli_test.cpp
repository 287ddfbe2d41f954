// quorvel strip as a user runs it: one file to standard output, files,
// projects and groups stripped in place with backups, to-do comments kept on
// request, and bad input refused before anything is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "tests/support/QuorvelCliTest.h"

namespace fs = std::filesystem;

namespace {

using qvtest::ReadFile;

// Runs the strip command on files in a temporary folder and compares its output, exit code and the
// files left behind. The constructor hands the word strip to the base class, so the tests pass Run
// just the arguments after it. Many tests take a Snapshot before a run and compare it afterwards,
// which shows stray files as well as changed ones. Exit code 1 stands for refused or skipped
// input, 2 for wrong usage and 3 for a check that found comments.
class StripCli : public qvtest::TQuorvelCliTest {
protected:
    StripCli() : TQuorvelCliTest("qvstripcli", {"strip"}) {}
    // Works on a copy, because the tests strip in place and the examples in the source tree must
    // stay as they are.
    std::string Examples() {
        fs::copy(fs::path(QV_SOURCE_DIR) / "examples", dir_ / "ex", fs::copy_options::recursive);
        return (dir_ / "ex").string();
    }
};

// Four comments, one of them a to-do, each in a different position: after code, alone on a line,
// between two words and at the end of the text.
const char* const kUnit = "unit U; { c }\r\ninterface\r\n// TODO later\r\nimplementation\r\nbegin{x}end. // y\r\n";
// Blanks before a comment and the line ends stay, so the to-do line becomes an empty one.
// "begin{x}end" gets a space in place of the comment, as the two words would otherwise join into
// one.
const char* const kStripped = "unit U; \r\ninterface\r\n\r\nimplementation\r\nbegin end. \r\n";
const char* const kStrippedKeepTodo = "unit U; \r\ninterface\r\n// TODO later\r\nimplementation\r\nbegin end. \r\n";

TEST_F(StripCli, OneFileGoesToStandardOutputAndNothingIsWritten) {
    const std::string unit = Write("U.pas", kUnit);
    const auto before = Snapshot(dir_);
    qvtest::TRunResult r = Run({unit});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Out, kStripped);
    // A single file gives no summary, so standard error is empty.
    EXPECT_EQ(r.Err, "");
    r = Run({"--keep-todo", unit});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Out, kStrippedKeepTodo);
    EXPECT_EQ(Snapshot(dir_), before);
}

TEST_F(StripCli, FilesInPlaceKeepTheirBackups) {
    const std::string clean = "unit C;\r\nend.\r\n";
    const std::string u = Write("U.pas", kUnit), v = Write("sub/V.pas", kUnit), c = Write("C.pas", clean);
    // Several files are stripped in place even without --in-place, so nothing goes to standard
    // output.
    qvtest::TRunResult r = Run({"--keep-todo", u, v, c});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Out, "");
    // The to-do comments stay and are not counted as removed.
    EXPECT_EQ(r.Err, "3 files, 6 comments removed, 1 file unchanged\n");
    for (const char* name : {"U", "sub/V"}) {
        EXPECT_EQ(ReadFile(dir_ / (std::string(name) + ".pas")), kStrippedKeepTodo) << name;
        EXPECT_EQ(ReadFile(dir_ / (std::string(name) + ".~pas")), kUnit) << name;
    }
    // A file without comments is left alone, without a backup.
    EXPECT_EQ(ReadFile(c), clean);
    EXPECT_FALSE(fs::exists(dir_ / "C.~pas"));
    // One file with --in-place too.
    r = Run({"--in-place", u});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(ReadFile(u), kStripped);
    // The second strip replaces the backup: it now holds the text just before that run, and the
    // first original is gone.
    EXPECT_EQ(ReadFile(dir_ / "U.~pas"), kStrippedKeepTodo);
}

// The example group: every unit and program saved as stripping it alone
// gives, its backup the original; files that are no module of its projects
// (the include file, the form files, the package's unit) stay as they were.
TEST_F(StripCli, GroupAndProjectInPlace) {
    const fs::path ex = Examples();
    // Taken before any run, so that both the untouched files and the backups can be compared with
    // it.
    const auto original = Snapshot(ex);
    std::map<std::string, std::string> expected;
    // The group's programs and their units (the package's unit is no part of it).
    for (const char* name : {"Notes/Notes.dpr", "Notes/NotesMain.pas", "Notes/AboutDlg.pas", "Notes/NoteStore.pas",
                             "Tools/Tools.dpr", "Tools/ToolsMain.pas"}) {
        // Stripping one file prints the result and leaves the file alone, so the group run below
        // still starts from the original texts.
        qvtest::TRunResult r = Run({(ex / name).string()});
        ASSERT_EQ(r.ExitCode, 0) << name << ": " << r.Err;
        expected[name] = r.Out;
    }
    qvtest::TRunResult r = Run({"--group", (ex / "Demo.bpg").string()});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Out, "");
    const auto after = Snapshot(ex);
    // Goes over the original files, so a file lost in the strip fails at after.at. A name without
    // an expected text has to be unchanged.
    for (const auto& [name, text] : original) {
        const auto it = expected.find(name);
        if (it == expected.end()) {
            EXPECT_EQ(after.at(name), text) << name;
            continue;
        }
        EXPECT_EQ(after.at(name), it->second) << name;
        // The last letter tells the two extensions apart: "Notes/NotesMain.pas" ends in s and gets
        // .~pas, "Notes/Notes.dpr" gets .~dpr.
        const std::string backup = fs::path(name).replace_extension(name.back() == 's' ? ".~pas" : ".~dpr").string();
        // A file that had nothing to strip must not have a backup either.
        if (it->second != text) EXPECT_EQ(after.at(backup), text) << name;
        else EXPECT_EQ(after.count(backup), 0u) << name;
    }
    EXPECT_EQ(after.at("Notes/NoteStore.pas").find("TODO"), std::string::npos) << "the to-do comment stays";
    // The program keeps the comments that tie its units to their forms.
    const std::string& program = after.at("Notes/Notes.dpr");
    EXPECT_EQ(program.find("A small note keeper"), std::string::npos);
    EXPECT_NE(program.find("NotesMain in 'NotesMain.pas' {NotesForm},"), std::string::npos) << program;
    EXPECT_NE(program.find("AboutDlg in 'AboutDlg.pas' {AboutBox},"), std::string::npos) << program;

    // A project with --keep-todo: only its own units.
    const fs::path copy = dir_ / "again";
    // A fresh copy is needed, since the first one has already lost its comments.
    fs::copy(fs::path(QV_SOURCE_DIR) / "examples", copy, fs::copy_options::recursive);
    r = Run({"--keep-todo", "--project", (copy / "Notes/Notes.dpr").string()});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_NE(ReadFile(copy / "Notes/NoteStore.pas").find("// TODO"), std::string::npos);
    // The backup shows that the unit was rewritten, so its to-do comment did not stay merely
    // because the unit was passed over.
    EXPECT_TRUE(fs::exists(copy / "Notes/NoteStore.~pas"));
    // Snapshot names files relative to its folder, which lets two trees in different places
    // compare equal.
    EXPECT_EQ(Snapshot(copy / "Tools"), Snapshot(fs::path(QV_SOURCE_DIR) / "examples/Tools"));
}

TEST_F(StripCli, BadInputIsRefusedAndNothingIsWritten) {
    const std::string unit = Write("U.pas", kUnit);
    const std::string text = Write("Notes.txt", "{ x }\r\n");
    const std::string form = Write("U.dfm", "object F: TForm\r\nend\r\n");
    // The uses clause has no closing semicolon and the program no body, so it cannot be read as a
    // project.
    Write("Broken.dpr", "program Broken;\r\nuses\r\n  A in 'A.pas'\r\n");
    const std::string program = Write("Good.dpr", "program Good; { p }\r\nbegin\r\nend.\r\n");
    fs::create_directories(dir_ / "folder");
    // The NUL is added as a char, because a literal turned into a string would end at it. The text
    // before it, "unit Nul; { disabled:", is 21 characters long, hence offset 21 in the messages.
    const std::string nul = Write("Nul.pas", std::string("unit Nul; { disabled:") + '\0' + " x := 1; }\r\nend.\r\n");
    // The good unit is listed before the bad one, so a walk that wrote as it went would already
    // have changed U.pas.
    const std::string withNul =
        Write("WithNul.dpr", "program WithNul;\r\nuses\r\n  U in 'U.pas',\r\n  Nul in 'Nul.pas';\r\nbegin\r\nend.\r\n");
    struct Row {
        std::vector<std::string> args;
        int exit;
        const char* message;
    };
    const std::string missing = (dir_ / "Missing.pas").string();
    // Several rows pair a good file with a bad one, in either order, to show that the whole input
    // is checked before the first write.
    const Row rows[] = {
        {{unit, missing}, 1, "Missing.pas: no such file"},
        {{"--in-place", missing, unit}, 1, "Missing.pas: no such file"},
        {{"--project", missing}, 1, "Missing.pas: no such file"},
        {{"--group", (dir_ / "folder").string()}, 1, "is a folder"},
        {{unit, text}, 1, "Notes.txt: not a Pascal unit or program"},
        {{"--in-place", form}, 1, "U.dfm: not a Pascal unit or program"},
        {{"--project", unit}, 1, "is not a project"},
        {{"--group", program}, 1, "Good.dpr is not a project group"},
        {{"--project", (dir_ / "Broken.dpr").string()}, 1, "Broken.dpr"},
        {{nul}, 1, "Nul.pas holds a NUL byte at offset 21"},
        {{"--in-place", unit, nul}, 1, "Nul.pas holds a NUL byte at offset 21"},
        {{"--project", withNul}, 1, "Nul.pas holds a NUL byte at offset 21"},
        {{}, 2, "a FILE, --project or --group is needed"},
        {{"--project"}, 2, "--project needs a FILE"},
        {{"--project", unit, unit}, 2, "cannot go with"},
        {{"--project", unit, "--group", unit}, 2, "only one of"},
        {{"--strip-all", unit}, 2, "unknown option --strip-all"},
    };
    // One snapshot serves all rows, as each of them has to leave the folder unchanged.
    const auto before = Snapshot(dir_);
    for (const Row& row : rows) {
        std::string what;
        for (const std::string& a : row.args) what += a + " ";
        qvtest::TRunResult r = Run(row.args);
        EXPECT_EQ(r.ExitCode, row.exit) << what << r.Err;
        EXPECT_NE(r.Err.find(row.message), std::string::npos) << what << r.Err;
        // The text of the good file must not be printed before the bad one is found.
        EXPECT_EQ(r.Out.find("unit U"), std::string::npos) << what;
        EXPECT_EQ(Snapshot(dir_), before) << what;
    }
}

TEST_F(StripCli, ASwitchedOffStriperIsReported) {
    const std::string unit = Write("U.pas", kUnit);
    // The run has to pick up this registry file from the test folder, so it is written first.
    Write("registry.reg",
          "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Borland\\Delphi\\6.0\\Quorvel\\CommentStriper]\r\n"
          "\"Active\"=\"0\"\r\n");
    qvtest::TRunResult r = Run({"--in-place", unit});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_NE(r.Err.find("the Comment Striper is switched off"), std::string::npos) << r.Err;
    // The refusal comes before the file is touched: the text is the same and no backup appears.
    EXPECT_EQ(ReadFile(unit), kUnit);
    EXPECT_FALSE(fs::exists(dir_ / "U.~pas"));
}

// Every Pascal extension is stripped, --assume-pascal takes any file, and a
// program file that is no project is stripped as the text it is.
TEST_F(StripCli, PascalSourcesByTheirExtension) {
    // F.PAS shows that the case of the extension does not matter, and G.dpr holds the text of a
    // unit, which is fine as long as it is not taken as a project.
    for (const char* name : {"A.pp", "B.p", "C.lpr", "D.dpk", "E.inc", "F.PAS", "G.dpr"}) {
        const qvtest::TRunResult r = Run({Write(name, kUnit)});
        EXPECT_EQ(r.ExitCode, 0) << name << ": " << r.Err;
        EXPECT_EQ(r.Out, kStripped) << name;
    }
    const std::string text = Write("notes.txt", kUnit);
    // The same text under an extension that is not Pascal is refused until --assume-pascal is
    // given.
    EXPECT_EQ(Run({text}).ExitCode, 1);
    EXPECT_EQ(Run({"--assume-pascal", text}).Out, kStripped);
    // As an argument of --project a file like this is refused; given as a plain file it needs no
    // valid uses clause.
    const std::string broken = Write("Broken.dpr", "program Broken; { no end }\r\nuses\r\n  A in 'A.pas'\r\n");
    const qvtest::TRunResult r = Run({broken});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Out, "program Broken; \r\nuses\r\n  A in 'A.pas'\r\n");
}

TEST_F(StripCli, DiffAndCheckTellWhatWouldChangeAndWriteNothing) {
    const std::string u = Write("U.pas", kUnit), c = Write("C.pas", "unit C;\r\nend.\r\n");
    const auto before = Snapshot(dir_);
    qvtest::TRunResult r = Run({"--diff", u, c});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    // rfind with position 0 gives 0 just when the output begins with this text. The hunk has 5
    // lines on both sides because stripping keeps the line ends.
    EXPECT_EQ(r.Out.rfind("--- a" + u + "\n+++ b" + u + "\n@@ -1,5 +1,5 @@\n-unit U; { c }\r\n+unit U; \r\n", 0), 0u)
        << r.Out;
    EXPECT_NE(r.Out.find("-// TODO later\r\n+\r\n"), std::string::npos) << r.Out;
    EXPECT_EQ(r.Out.find("C.pas"), std::string::npos) << "a file without comments has no diff";

    r = Run({"--check", u, c});
    // Exit code 3 tells a script that something would change, apart from the 1 of a failure; the
    // clean file alone gives 0.
    EXPECT_EQ(r.ExitCode, 3);
    EXPECT_EQ(r.Out, "");
    EXPECT_NE(r.Err.find(u + " has comments to strip"), std::string::npos) << r.Err;
    EXPECT_EQ(r.Err.find("C.pas"), std::string::npos) << r.Err;
    r = Run({"--check", c});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    r = Run({"--check", "--diff", u});
    EXPECT_EQ(r.ExitCode, 3);
    EXPECT_NE(r.Out.find("+++ b" + u), std::string::npos);
    // Checking promises to write nothing, so together with --in-place it is a usage error.
    EXPECT_EQ(Run({"--check", "--in-place", u}).ExitCode, 2);
    EXPECT_EQ(Snapshot(dir_), before);
}

TEST_F(StripCli, AMultiFileStripEndsWithASummary) {
    const std::string u = Write("U.pas", kUnit), v = Write("V.pas", "unit V; (* one\r\ntwo *) { three }\r\nend.\r\n"),
                      c = Write("C.pas", "unit C;\r\nend.\r\n");
    const qvtest::TRunResult r = Run({u, v, c});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    // U.pas has 4 comments and V.pas 2, as the one over two lines counts once; C.pas is the
    // unchanged file.
    EXPECT_EQ(r.Err, "3 files, 6 comments removed, 1 file unchanged\n");
}

// A project walk strips only its Pascal modules, names what it passed over
// and what it skipped, and fails for a skipped module unless told not to.
TEST_F(StripCli, AProjectWalkSkipsWhatItCannotStrip) {
    Write("P/Good.pas", kUnit);
    Write("P/Bad.pas", kUnit);
    // The unit of this module is good Pascal, but its form has an unterminated string, and that is
    // enough to have the module skipped.
    Write("P/Bad.dfm", "object F: TForm\r\n  Caption = 'unterminated\r\nend\r\n");
    // The braces would be lost if this file were stripped as Pascal, so an unchanged text proves
    // it was passed over.
    const std::string shell = "# { not a comment }\nexport A=1\n";
    Write("P/profile", shell);
    const std::string dpr = Write("P/P.dpr",
                                  "program P;\r\n\r\nuses\r\n  Good in 'Good.pas',\r\n  Gone in 'Gone.pas',\r\n"
                                  "  Bad in 'Bad.pas' {F},\r\n  Shell in 'profile';\r\n\r\nbegin\r\nend.\r\n");
    const std::string copy = (dir_ / "P.copy").string();
    // Copied before the first run, which strips P in place; the second run needs the same starting
    // state.
    fs::copy(dir_ / "P", copy, fs::copy_options::recursive);

    qvtest::TRunResult r = Run({"--project", dpr});
    EXPECT_EQ(r.ExitCode, 1) << r.Err;
    EXPECT_EQ(ReadFile(dir_ / "P/Good.pas"), kStripped) << "the rest of the project is stripped";
    EXPECT_EQ(ReadFile(dir_ / "P/Bad.pas"), kUnit);
    EXPECT_EQ(ReadFile(dir_ / "P/profile"), shell);
    EXPECT_FALSE(fs::exists(dir_ / "P/profile.~"));
    // The 2 are Gone, which has no file, and Bad, with its broken form. The shell file gets a
    // warning but is not counted.
    for (const char* text : {"warning: ", "profile is not a Pascal source", "skipped ", "Gone.pas: no such file",
                             "Bad.dfm", "2 listed modules were not stripped"})
        EXPECT_NE(r.Err.find(text), std::string::npos) << text << "\n" << r.Err;

    r = Run({"--skip-missing", "--project", copy + "/P.dpr"});
    // The option turns the failure into success for the unreadable form too, not just for the
    // missing file, and the skipped modules are still named.
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_NE(r.Err.find("Gone.pas: no such file"), std::string::npos) << r.Err;
    EXPECT_EQ(ReadFile(fs::path(copy) / "Good.pas"), kStripped);
    EXPECT_EQ(ReadFile(fs::path(copy) / "profile"), shell);
}

}  // namespace
