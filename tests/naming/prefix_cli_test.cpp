// quorvel prefix run as a user runs it, on a copy of the example projects.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/QuorvelCliTest.h"

namespace fs = std::filesystem;

namespace {

using qvtest::ReadFile;

// Runs the program on a private copy of the examples, because a prefix run rewrites forms and
// units and leaves backups beside them.
class PrefixCli : public qvtest::TQuorvelCliTest {
protected:
    // The tests pass only options and paths to Run, so the subcommand is given here.
    PrefixCli() : TQuorvelCliTest("qvprefixcli", {"prefix"}) {}
    // The base SetUp goes first, because the copy is placed under dir_, which belongs to the base
    // class.
    void SetUp() override {
        TQuorvelCliTest::SetUp();
        fs::copy(fs::path(QV_SOURCE_DIR) / "examples", dir_ / "ex", fs::copy_options::recursive);
        standard_ = (fs::path(QV_SOURCE_DIR) / "examples" / "prefixes" / "standard.pre").string();
    }
    std::string Ex(const std::string& rel) const { return (dir_ / "ex" / rel).string(); }
    // Calls the program directly, since this is the dfm command rather than prefix. It gives a
    // second reading of a saved form, independent of what the prefix run printed.
    qvtest::TRunResult Tree(const std::string& dfm) {
        return qvtest::RunProgram(QV_QUORVEL, {"--registry", registry_, "dfm", "--tree", dfm});
    }

    std::string standard_;
};

TEST_F(PrefixCli, AProjectIsPrefixedSavedWithBackupsAndReadsBackRenamed) {
    const std::string renames = (dir_ / "renames.txt").string();
    const std::string main = Ex("Notes/NotesMain.dfm"), about = Ex("Notes/AboutDlg.dfm");
    // Read before the run, which overwrites this file. It is compared with the backup later.
    const std::string originalPas = ReadFile(Ex("Notes/NotesMain.pas"));
    qvtest::TRunResult r = Run({"--prefixes", standard_, "--renames", renames, Ex("Notes/Notes.dpr")});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Err, "");
    std::istringstream lines(r.Out);
    std::vector<std::string> first;
    // Stops after two lines, as the check is about the start and order of the output.
    for (std::string line; std::getline(lines, line) && first.size() < 2;) first.push_back(line);
    ASSERT_EQ(first.size(), 2u) << r.Out;
    // Each rename is one line: form file, old name and new name, separated by tabs.
    EXPECT_EQ(first[0], main + "\tPanel1\tpnlPanel1");
    EXPECT_EQ(first[1], main + "\tLabel1\tlblLabel1");
    EXPECT_NE(r.Out.find(about + "\tButton1\tbtnButton1\n"), std::string::npos) << r.Out;
    const std::string file = ReadFile(renames);
    // The renames file has one section per form with CRLF line ends, and the next check shows a
    // blank line between sections.
    EXPECT_EQ(file.rfind("[" + main + "]\r\nPanel1=pnlPanel1\r\nLabel1=lblLabel1\r\n", 0), 0u) << file;
    EXPECT_NE(file.find("\r\n\r\n[" + about + "]\r\nBevel1=bvlBevel1\r\n"), std::string::npos) << file;

    EXPECT_EQ(ReadFile(Ex("Notes/NotesMain.~pas")), originalPas);
    EXPECT_TRUE(fs::exists(Ex("Notes/NotesMain.~dfm")));
    qvtest::TRunResult tree = Tree(main);
    ASSERT_EQ(tree.ExitCode, 0) << tree.Err;
    // The deeper indent shows that the label is still a child of the panel after both were
    // renamed.
    EXPECT_NE(tree.Out.find("\n  pnlPanel1: TPanel\n    lblLabel1: TLabel\n"), std::string::npos) << tree.Out;
    // The leading space matters: without it the search would also hit the end of "btnButton1:".
    EXPECT_EQ(tree.Out.find(" Button1:"), std::string::npos) << tree.Out;
    const std::string pas = ReadFile(Ex("Notes/NotesMain.pas"));
    // The component fields take their new names, but the handler Button1Click keeps its old one.
    for (const char* field : {"    pnlPanel1: TPanel;", "    btnButton1: TButton;", "    mmoMemo1: TMemo;",
                              "    procedure Button1Click(Sender: TObject);"})
        EXPECT_NE(pas.find(field), std::string::npos) << field;
    EXPECT_EQ(pas.find("    Button1: TButton;"), std::string::npos);

    // Everything carries its prefix now: a second run renames nothing; the
    // prefixes stayed in the registry.
    r = Run({Ex("Notes/Notes.dpr")});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Out, "");
    EXPECT_NE(ReadFile(dir_ / "registry.reg").find("\"TButton\"=\"btn\""), std::string::npos);
}

TEST_F(PrefixCli, TakenProposalsAreNumberedDryRunWritesNothingAndFormLimitsTheRun) {
    // Defines just the two classes that the forms below use.
    const std::string pre = Write("mine.pre", "TButton=btn\nTLabel=lbl\n");
    Write("P/P.dpr", "program P;\r\n\r\nuses\r\n  Forms,\r\n  U in 'U.pas' {F},\r\n  V in 'V.pas' {G};\r\n\r\nbegin\r\nend.\r\n");
    Write("P/U.pas", "unit U;\r\n\r\ninterface\r\n\r\nuses\r\n  Forms, StdCtrls;\r\n\r\ntype\r\n  TF = class(TForm)\r\n"
                     "    Button1: TButton;\r\n    btnButton1: TButton;\r\n  end;\r\n\r\nvar\r\n  F: TF;\r\n\r\n"
                     "implementation\r\n\r\n{$R *.dfm}\r\n\r\nend.\r\n");
    // The form already holds a btnButton1, which is the very name that Button1 would otherwise
    // get.
    Write("P/U.dfm", "object F: TF\r\n  object Button1: TButton\r\n  end\r\n  object btnButton1: TButton\r\n  end\r\nend\r\n");
    Write("P/V.pas", "unit V;\r\n\r\ninterface\r\n\r\nuses\r\n  Forms, StdCtrls;\r\n\r\ntype\r\n  TG = class(TForm)\r\n"
                     "    Label1: TLabel;\r\n  end;\r\n\r\nvar\r\n  G: TG;\r\n\r\nimplementation\r\n\r\n{$R *.dfm}\r\n\r\nend.\r\n");
    Write("P/V.dfm", "object G: TG\r\n  object Label1: TLabel\r\n  end\r\nend\r\n");
    // Taken after the last Write, so that any later difference comes from the program.
    const auto before = Snapshot(dir_ / "P");
    const std::string u = (dir_ / "P" / "U.dfm").string(), v = (dir_ / "P" / "V.dfm").string();
    qvtest::TRunResult r = Run({"--dry-run", "--prefixes", pre, "--renames", (dir_ / "r.txt").string(),
                                (dir_ / "P" / "P.dpr").string()});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    // btnButton1 is taken, so the number is raised and Button1 becomes btnButton2. The existing
    // btnButton1 already carries its prefix and is not listed.
    EXPECT_EQ(r.Out, u + "\tButton1\tbtnButton2\n" + v + "\tLabel1\tlblLabel1\n");
    EXPECT_EQ(Snapshot(dir_ / "P"), before) << "a dry run writes nothing";
    EXPECT_FALSE(fs::exists(dir_ / "r.txt"));
    EXPECT_FALSE(fs::exists(dir_ / "registry.reg")) << "not even the prefixes";

    // The prefixes are passed again because the dry run stored none. This run does write, but is
    // limited to the form in V.dfm.
    r = Run({"--prefixes", pre, "--form", v, (dir_ / "P" / "P.dpr").string()});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Out, v + "\tLabel1\tlblLabel1\n");
    EXPECT_EQ(ReadFile(u), before.at("U.dfm")) << "only the current form";
}

TEST_F(PrefixCli, BadInputIsRefusedAndWritesNothing) {
    const std::string project = Ex("Notes/Notes.dpr");
    const std::string badPre = Write("bad.pre", "TButton=btn\r\nTLabel lbl\r\n");
    const auto before = Snapshot(dir_ / "ex");
    // Exit code 2 marks a wrong command line, including a project with the wrong extension. Code 1
    // marks arguments that are well formed but name a missing file, a bad prefix file or something
    // that is not a form.
    struct {
        std::vector<std::string> Args;
        int ExitCode;
        std::string Message;
    } cases[] = {
        {{}, 2, "a PROJECT"},
        {{"--frobnicate", project}, 2, "unknown option --frobnicate"},
        {{Ex("Notes/NotesMain.pas")}, 2, "must be a .dpr or a .bpg"},
        {{project, project}, 2, "unexpected argument"},
        {{"--prefixes"}, 2, "--prefixes needs a FILE"},
        {{(dir_ / "none.dpr").string()}, 1, "none.dpr: no such file"},
        {{"--prefixes", (dir_ / "none.pre").string(), project}, 1, "none.pre: no such file"},
        {{"--prefixes", badPre, project}, 1, badPre + ":2: "},
        {{"--form", Ex("Notes/NoteStore.pas"), project}, 1, "is not a form of a unit"},
    };
    for (const auto& c : cases) {
        qvtest::TRunResult r = Run(c.Args);
        EXPECT_EQ(r.ExitCode, c.ExitCode) << c.Message << "\n" << r.Err;
        EXPECT_NE(r.Err.find(c.Message), std::string::npos) << r.Err;
        // Errors go to the error stream alone, so a script reading the renames gets no partial
        // list.
        EXPECT_EQ(r.Out, "") << c.Message;
    }
    EXPECT_EQ(Snapshot(dir_ / "ex"), before);
    // The valid TButton line ahead of the bad one must not be stored either: a prefix file is
    // taken whole or not at all.
    EXPECT_EQ(ReadFile(dir_ / "registry.reg").find("TButton"), std::string::npos) << "the bad file set no prefix";
}

// Demo.bpg lists Notes before Tools, so renames must appear for Notes and no path below Tools may
// show up in the output.
TEST_F(PrefixCli, AProjectGroupRunsOverItsFirstProject) {
    qvtest::TRunResult r = Run({"--prefixes", standard_, Ex("Demo.bpg")});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_NE(r.Out.find(Ex("Notes/NotesMain.dfm") + "\tPanel1\tpnlPanel1\n"), std::string::npos) << r.Out;
    EXPECT_EQ(r.Out.find(Ex("Tools/")), std::string::npos) << r.Out;
}

}  // namespace
