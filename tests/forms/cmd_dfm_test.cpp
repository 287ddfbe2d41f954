// quorvel dfm on fixtures: conversions, the component tree, and failures
// that leave no half-written output.
#include <gtest/gtest.h>

#include <pty.h>
#include <sys/wait.h>

#include <filesystem>

#include "platform/rtl/Streams.h"
#include "tests/forms/FormTestSupport.h"
#include "tests/support/RunProgram.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using namespace formtest;

using TRun = qvtest::TRunResult;

// Runs the quorvel program's dfm command as a separate process and checks its exit code, its two
// output streams and the files it leaves. The expected codes are 0 for success, 1 for a form that
// cannot be read, converted or queried as asked, and 2 for a wrong command line. Input is either a
// fixture, which is only read, or a small form written into a directory that belongs to the
// running test. Run points the program at a registry file in that directory, while the terminal
// test starts its own child because it needs a pseudo-terminal.
class DfmCommand : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name together keep tests that run at the same time out of
        // each other's directories.
        Dir = fs::temp_directory_path() / ("qv_dfm_cmd_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, so a run that was cut short may have left files here that would
        // upset the Files checks.
        fs::remove_all(Dir);
        fs::create_directories(Dir);
    }
    void TearDown() override { fs::remove_all(Dir); }

    TRun Run(std::vector<std::string> args) {
        // The vector was passed by value, so the caller's arguments stay as they were.
        args.insert(args.begin(), "dfm");
        return qvtest::RunProgram(QV_QUORVEL_EXE, args, "", {{"QUORVEL_REGISTRY", (Dir / "registry.reg").string()}});
    }

    std::string Path(const char* name) const { return (Dir / name).string(); }

    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (auto& e : fs::directory_iterator(Dir)) names.push_back(e.path().filename().string());
        // A directory iterator gives no fixed order, and the tests compare the whole list.
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path Dir;
};

TEST_F(DfmCommand, TreePrintsOneComponentPerLine) {
    TRun r = Run({"--tree", Fixture("delphi_layout.dfm")});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    // Each level is indented by two spaces, and a component without a name is printed as its class
    // alone, like TUnnamedHelper.
    EXPECT_EQ(r.Out,
              "MainForm: TMainForm\n"
              "  Panel1: TPanel\n"
              "    Button1: TButton\n"
              "    Frame1: TFrame1\n"
              "  Label1: TLabel\n"
              "  TUnnamedHelper\n");
    EXPECT_EQ(r.Err, "");
}

TEST_F(DfmCommand, TextToBinaryAndBackGivesTheSameText) {
    std::string original = ReadBytes(Fixture("delphi_layout.dfm"));
    TRun toBinary = Run({Fixture("delphi_layout.dfm"), "--to", "binary", "-o", Path("Main.bin")});
    ASSERT_EQ(toBinary.ExitCode, 0) << toBinary.Err;
    EXPECT_EQ(toBinary.Out, "");
    // TPF0 is the signature that opens a binary form stream.
    EXPECT_EQ(ReadBytes(Path("Main.bin")).substr(0, 4), "TPF0");

    TRun tree = Run({"--tree", Path("Main.bin")});
    // The first line is 19 characters and a line feed, hence 20.
    EXPECT_EQ(tree.Out.substr(0, 20), "MainForm: TMainForm\n");

    TRun toText = Run({Path("Main.bin")});
    EXPECT_EQ(toText.ExitCode, 0) << toText.Err;
    // The comparison is byte for byte, so the fixture has to be laid out just as the writer prints
    // it, line ends included.
    EXPECT_EQ(toText.Out, original);

    // Covers the other spelling, --to=text, and an option placed before the file name.
    TRun explicitText = Run({"--to=text", Fixture("lazarus_layout.lfm")});
    EXPECT_EQ(explicitText.Out, ReadBytes(Fixture("lazarus_layout.lfm")));
    TRun binaryOut = Run({Fixture("lazarus_layout.lfm"), "--to", "binary"});
    // Without -o the binary goes to standard output, which is allowed here because the output is
    // captured and is not a terminal. The expected bytes come from the library called in this
    // process.
    EXPECT_EQ(binaryOut.Out, WriteForm(ReadFormFile(Fixture("lazarus_layout.lfm")), TFormFormat::Binary));
}

TEST_F(DfmCommand, MalformedInputFailsAndLeavesTheOutputAlone) {
    // The quote opened on the third line is not closed before that line ends, which is why the
    // message below says (3).
    WriteFileAtomic(Path("Bad.dfm"), "object F: TF\r\n  Left = 1\r\n  Caption = 'x\r\nend\r\n");
    // The output exists beforehand, so the test can tell a file left alone from one that was
    // emptied or replaced.
    WriteFileAtomic(Path("Out.dfm"), "keep me");
    TRun r = Run({Path("Bad.dfm"), "-o", Path("Out.dfm")});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Err, "quorvel: " + Path("Bad.dfm") + "(3): unterminated string\n");
    EXPECT_EQ(ReadBytes(Path("Out.dfm")), "keep me");
    // Listing the whole directory also rules out a leftover temporary file or a registry.reg
    // created by the run.
    EXPECT_EQ(Files(), (std::vector<std::string>{"Bad.dfm", "Out.dfm"}));

    TRun missing = Run({Path("None.dfm")});
    EXPECT_EQ(missing.ExitCode, 1);
    EXPECT_NE(missing.Err.find(Path("None.dfm") + ": cannot open file"), std::string::npos) << missing.Err;
}

TEST_F(DfmCommand, UnconvertibleFormLeavesNoHalfWrittenFile) {
    // A binary form with an infinite extended value has no text form.
    TFormNode form = FormWith(TFormValue::Extended(1.0L / 0.0L));
    // The form is built in memory and written as binary, since no text file could express this
    // value. Reading it therefore works, and the failure comes only when the text is written.
    WriteFileAtomic(Path("Inf.bin"), WriteBinaryForm(form));
    TRun r = Run({Path("Inf.bin"), "-o", Path("Inf.dfm")});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_NE(r.Err.find("cannot write the non-finite extended value in a text form file"), std::string::npos)
        << r.Err;
    EXPECT_EQ(Files(), (std::vector<std::string>{"Inf.bin"}));
}

TEST_F(DfmCommand, GetPrintsOneValueAsTheFormHasIt) {
    const std::string file = Fixture("delphi_layout.dfm");
    // A path that starts with a dot refers to the form itself, so .Caption belongs to MainForm;
    // otherwise the first part names a component, or the form by its own name.
    struct {
        const char* Path;
        const char* Value;
    } cases[] = {
        {".Caption", "Don't panic\r\nsecond line"},
        {"MainForm.Left", "192"},
        {"mainform.Top", "-107"},
        {".Font.Name", "MS Sans Serif"},
        {".font.style", "fsBold,fsItalic"},
        {".Position", "poScreenCenter"},
        {".Ratio", "0.5"},           // kept as read: the form class does not publish it
        {".OnCreate", "FormCreate"},  // a handler bound by name
        {".PopupMenu", "nil"},
        {".DataSource", "DataModule1.DataSource1"},
        {".Wide", "Omega \xCE\xA9 and Pi \xCF\x80"},
        {"Button1.Caption", "&OK"},
        {"Button1.Default", "True"},
        {"Button1.Enabled", "True"},  // a default the file leaves out
        {"Button1.Font.Size", "8"},
        {"Panel1.Align", "alTop"},
        {"Frame1.Left", "8"},
        {"Label1.Caption", "Inherited"},
    };
    for (auto& c : cases) {
        TRun r = Run({"--get", c.Path, file});
        EXPECT_EQ(r.ExitCode, 0) << c.Path << ": " << r.Err;
        // The command adds one line feed to the value: -107 is printed as "-107\n", and a caption
        // of two lines keeps its inner CR LF.
        EXPECT_EQ(r.Out, std::string(c.Value) + "\n") << c.Path;
    }
    // Lazarus' own properties, and values of classes unknown here, as read.
    const std::string lazarus = Fixture("lazarus_layout.lfm");
    // Only the first entry names std::pair; its deduced type, two const char pointers, is what the
    // other braces are converted to. The string list is printed one item to a line.
    for (auto [path, value] : {std::pair{"ListBox1.Items", "one\ntwo"}, {".LCLVersion", "2.2.6.0"},
                               {".Caption", "FPC's form \xE2\x80\x93 \xC2\xABUTF-8\xC2\xBB"},
                               {"Chart1.Extent.UseXMax", "True"}, {"Panel1.Left", "0"}}) {
        TRun r = Run({"--get", path, lazarus});
        EXPECT_EQ(r.Out, std::string(value) + "\n") << path << ": " << r.Err;
    }
    // The same from the binary form of the file.
    ASSERT_EQ(Run({file, "--to", "binary", "-o", Path("Main.bin")}).ExitCode, 0);
    EXPECT_EQ(Run({"--get", "Button1.Caption", Path("Main.bin")}).Out, "&OK\n");
}

// Names in any letter case, values kept as read, and the components of an
// inline frame reached through the frame.
TEST_F(DfmCommand, GetFindsNamesInAnyCaseKeptValuesAndFrameComponents) {
    // Edit1 occurs twice, on the form and in the frame, so a plain Edit1 must not find the
    // frame's. Left holds a string where a number belongs, which tests that such a value is still
    // printed as read.
    WriteFileAtomic(Path("Case.dfm"),
                    "object Form1: TForm\r\n"
                    "  ActiveControl = edit1\r\n"
                    "  object Button1: TButton\r\n"
                    "    Left = 'abc'\r\n"
                    "    Caption = 'OK'\r\n"
                    "  end\r\n"
                    "  object Edit1: TEdit\r\n"
                    "    Text = 'on the form'\r\n"
                    "  end\r\n"
                    "  inline Frame11: TFrame1\r\n"
                    "    Left = 8\r\n"
                    "    object Edit1: TEdit\r\n"
                    "      Text = 'in the frame'\r\n"
                    "    end\r\n"
                    "  end\r\n"
                    "end\r\n");
    // ActiveControl is written as edit1 in the file but printed as Edit1, the spelling of the
    // component it refers to.
    for (auto [path, value] : {std::pair{"button1.Caption", "OK"}, {"BUTTON1.caption", "OK"},
                               {".ActiveControl", "Edit1"}, {"Button1.Left", "abc"},
                               {"Edit1.Text", "on the form"}, {"Frame11.Edit1.Text", "in the frame"},
                               {"frame11.edit1.Text", "in the frame"}, {"Frame11.Left", "8"}}) {
        TRun r = Run({"--get", path, Path("Case.dfm")});
        EXPECT_EQ(r.ExitCode, 0) << path << ": " << r.Err;
        EXPECT_EQ(r.Out, std::string(value) + "\n") << path << ": " << r.Err;
    }
    TRun missing = Run({"--get", "Frame11.Edit2.Text", Path("Case.dfm")});
    EXPECT_EQ(missing.ExitCode, 1);
    // Frame11 itself is found, so the message names it and gives the whole unresolved rest,
    // Edit2.Text, as the missing property.
    EXPECT_NE(missing.Err.find("Frame11 has no property Edit2.Text"), std::string::npos) << missing.Err;
}

TEST_F(DfmCommand, GetTakesTheFormsAncestorFromTheUnitBesideIt) {
    // The form file has to be queried once before the unit is written; the same file then gives
    // two different answers.
    WriteFileAtomic(Path("Store.dfm"), "object Store: TStore\r\n  Height = 150\r\n  Width = 215\r\nend\r\n");
    // Without its unit the form is a TForm, which has a caption.
    EXPECT_EQ(Run({"--get", ".Caption", Path("Store.dfm")}).Out, "\n");
    // The unit has the form file's base name and declares TStore as a data module, a class with no
    // caption, so the query that printed an empty line now fails.
    WriteFileAtomic(Path("Store.pas"), "unit Store;\r\ninterface\r\ntype\r\n  TStore = class(TDataModule)\r\n  end;\r\n");
    TRun module = Run({"--get", ".Caption", Path("Store.dfm")});
    EXPECT_EQ(module.ExitCode, 1);
    EXPECT_EQ(module.Err, "quorvel: " + Path("Store.dfm") + ": Store has no property Caption\n");
    // Height is stored in the form file and can still be read when the form is a data module.
    EXPECT_EQ(Run({"--get", "Store.Height", Path("Store.dfm")}).Out, "150\n");
}

TEST_F(DfmCommand, GetNamesWhatItCannotFind) {
    const std::string file = Fixture("delphi_layout.dfm");
    // The cases run from an unknown component through unknown properties to properties that exist
    // but have no single value to print. A path that began with a dot is reported under the form's
    // name, and a nested one such as Font.Weight is reported whole.
    struct {
        const char* Path;
        std::string Message;
    } cases[] = {
        {"Button9.Caption", file + ": the form has no component named Button9"},
        {"Button1.Colour", file + ": Button1 has no property Colour"},
        {".Font.Weight", file + ": MainForm has no property Font.Weight"},
        {"Button1.Font", file + ": Button1.Font is an object (TFont): name one of its properties, such as Button1.Font.Name"},
        {".Columns", file + ": MainForm.Columns holds collection data that has no one-line value"},
        {".Items", file + ": MainForm.Items is no list of strings"},
    };
    for (auto& c : cases) {
        TRun r = Run({"--get", c.Path, file});
        EXPECT_EQ(r.ExitCode, 1) << c.Path;
        // A failed query prints nothing on standard output, so an error cannot be mistaken for a
        // value.
        EXPECT_EQ(r.Out, "");
        EXPECT_EQ(r.Err, "quorvel: " + c.Message + "\n");
    }
    TRun missing = Run({"--get", ".Caption", Path("None.dfm")});
    EXPECT_EQ(missing.ExitCode, 1);
    EXPECT_NE(missing.Err.find(Path("None.dfm")), std::string::npos) << missing.Err;
}

TEST_F(DfmCommand, UsageErrors) {
    // The test creates none of the files named here: a wrong command line has to be reported with
    // code 2 before a missing file could give code 1.
    struct {
        std::vector<std::string> Args;
        const char* Message;
    } cases[] = {
        {{}, "no form file given"},
        {{"a.dfm", "--to", "xml"}, "--to takes text or binary, not 'xml'"},
        {{"a.dfm", "--to"}, "--to needs text or binary"},
        {{"a.dfm", "-o"}, "-o needs a file name"},
        {{"a.dfm", "b.dfm"}, "more than one input file"},
        {{"a.dfm", "--frobnicate"}, "unknown option --frobnicate"},
        {{"--tree", "a.dfm", "-o", "x"}, "--tree prints to standard output; -o does not apply"},
        {{"a.dfm", "--get"}, "--get needs a property path"},
        {{"--get", ".Caption", "a.dfm", "-o", "x"}, "--get prints one value; --tree and -o do not apply"},
        {{"--get", "Caption", "a.dfm"}, "'Caption' is not a property path: write Component.Property, or .Property for the form"},
        {{"--get", "Button1.", "a.dfm"}, "'Button1.' is not a property path: write Component.Property, or .Property for the form"},
    };
    for (auto& c : cases) {
        TRun r = Run(c.Args);
        EXPECT_EQ(r.ExitCode, 2) << c.Message;
        // Only the first line is compared in full, because the usage text follows it on the same
        // stream.
        EXPECT_EQ(r.Err.substr(0, r.Err.find('\n')), std::string("quorvel: ") + c.Message);
        EXPECT_NE(r.Err.find("usage: quorvel dfm FILE"), std::string::npos);
    }
}

// Several files converted in place, each keeping its backup; one that does
// not read stops all before any is written.
TEST_F(DfmCommand, InPlaceConvertsSeveralFilesKeepingBackups) {
    const std::string text = ReadBytes(Fixture("delphi_layout.dfm"));
    WriteFileAtomic(Path("A.dfm"), text);
    WriteFileAtomic(Path("B.dfm"), text);
    TRun r = Run({"--to", "binary", "--in-place", Path("A.dfm"), Path("B.dfm")});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    // The expected bytes come from converting the same fixture to standard output, so both ways of
    // writing must agree.
    const std::string binary = Run({"--to=binary", Fixture("delphi_layout.dfm")}).Out;
    for (const char* name : {"A", "B"}) {
        EXPECT_EQ(ReadBytes(Path((std::string(name) + ".dfm").c_str())), binary) << name;
        // The backup puts a tilde before the extension, so A.dfm is kept as A.~dfm.
        EXPECT_EQ(ReadBytes(Path((std::string(name) + ".~dfm").c_str())), text) << name;
    }
    WriteFileAtomic(Path("Bad.dfm"), "object X: TForm\r\n  Caption = 'open\r\nend\r\n");
    // The good file comes first on purpose: if files were written as they were read, A.dfm would
    // already be text when Bad.dfm fails.
    r = Run({"--to", "text", "--in-place", Path("A.dfm"), Path("Bad.dfm")});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_NE(r.Err.find("Bad.dfm"), std::string::npos) << r.Err;
    EXPECT_EQ(ReadBytes(Path("A.dfm")), binary);
    EXPECT_EQ(Run({"--in-place", Path("A.dfm")}).ExitCode, 2) << "--in-place needs --to";

    // -o onto the input file keeps the same backup.
    r = Run({Path("A.dfm"), "--to", "text", "-o", Path("A.dfm")});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    // This backup held the text after the first conversion and now holds the binary, so there is
    // one backup and each successful write replaces it.
    EXPECT_EQ(ReadBytes(Path("A.~dfm")), binary);
    EXPECT_EQ(ReadBytes(Path("A.dfm")), text);
}

TEST_F(DfmCommand, BinaryIsNotWrittenToATerminal) {
    int terminal = -1;
    // The child's standard streams are all attached to the new terminal, which Run's captured
    // output cannot offer.
    const pid_t pid = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    // The child must not return into the test framework, or the remaining tests would run twice.
    // If the program cannot be started, the child ends with 127 and the status check below fails.
    if (pid == 0) {
        const std::string fixture = Fixture("delphi_layout.dfm");
        ::execl(QV_QUORVEL_EXE, QV_QUORVEL_EXE, "--registry", Path("registry.reg").c_str(), "dfm", "--to", "binary",
                fixture.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    std::string seen;
    char chunk[4096];
    // Reading comes before waiting, since a child that fills the terminal's buffer would block and
    // not exit. On Linux the read fails once the child has closed its side, and that ends the loop
    // just as a result of 0 does.
    for (ssize_t n; (n = ::read(terminal, chunk, sizeof chunk)) > 0;) seen.append(chunk, size_t(n));
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(terminal);
    // Refusing a terminal counts as a failed conversion with code 1, not as a usage error with
    // code 2.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << seen;
    EXPECT_NE(seen.find("not written to a terminal"), std::string::npos) << seen;
    // Both output streams of the child end up in seen, so a missing signature shows that the form
    // did not get out before the refusal.
    EXPECT_EQ(seen.find("TPF0"), std::string::npos);
}

}  // namespace
}  // namespace qv
