// The rules every quorvel command shares: its help (quorvel help COMMAND and
// COMMAND --help), "--" ending the options, --opt=value and --opt value,
// "-" for standard input, a bad option value as a usage error, --version.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "tests/support/QuorvelCliTest.h"

namespace fs = std::filesystem;

namespace {

// Checks the command line conventions the commands have in common by running the program and
// comparing its exit status, output and error text. Run takes the arguments and, optionally, the
// text for standard input, and works on the fixture's own registry. Write puts input files into
// the test folder and Read fetches files back from it. Several tests give the same content once
// through "-" and once as a file, or spell an option in both ways, and expect equal output.
class CommandLine : public qvtest::TQuorvelCliTest {
protected:
    CommandLine() : TQuorvelCliTest("qvcmdline") {}
    std::string Read(const std::string& name) { return qvtest::ReadFile(dir_ / name); }
};

// One property and one nested object: enough to show that a tree lists objects by depth and leaves
// properties out.
const char* const kForm = "object Form1: TForm1\r\n  Caption = 'Hello'\r\n  object Button1: TButton\r\n  end\r\nend\r\n";

TEST_F(CommandLine, EveryCommandHasItsHelpWithin80Columns) {
    const qvtest::TRunResult all = Run({"--help"});
    ASSERT_EQ(all.ExitCode, 0);
    // A name may be two words, as in "reg export"; it has to be split before it can be passed as
    // arguments.
    for (const char* name : {"dfm", "menu", "project", "quote", "reg export", "reg import", "run", "strip", "tokens"}) {
        SCOPED_TRACE(name);
        // The line break, the indent and the space behind the name tie the match to an entry of
        // the list, so "run" is not found inside some other word.
        EXPECT_NE(all.Out.find(std::string("\n  ") + name + " "), std::string::npos) << all.Out;
        std::vector<std::string> words;
        std::istringstream split(name);
        for (std::string w; split >> w;) words.push_back(w);
        // For "reg export" this ends as help = {help, reg, export} and flag = {reg, export,
        // --help}.
        std::vector<std::string> help = {"help"}, flag = words;
        help.insert(help.end(), words.begin(), words.end());
        flag.push_back("--help");
        const qvtest::TRunResult byHelp = Run(help), byFlag = Run(flag);
        ASSERT_EQ(byHelp.ExitCode, 0) << byHelp.Err;
        ASSERT_EQ(byFlag.ExitCode, 0) << byFlag.Err;
        EXPECT_EQ(byHelp.Out, byFlag.Out);
        const std::string& text = byHelp.Out;
        // rfind with position 0 can only match at the very start, so this is a prefix test.
        EXPECT_EQ(text.rfind(std::string("usage: quorvel ") + name, 0), 0u) << text;
        for (const char* section : {"\nOptions:\n  -h, --help", "\nExit status:\n  0  ", "\nExample:\n  quorvel "})
            EXPECT_NE(text.find(section), std::string::npos) << section << "\n" << text;
        std::istringstream lines(text);
        // The size counts bytes, so a character outside ASCII would use up more than one of the
        // 80.
        for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
    }
    // An unknown command is a usage error, as a bad option is.
    EXPECT_EQ(Run({"help", "frobnicate"}).ExitCode, 2);
}

TEST_F(CommandLine, ManPageHoldsEveryCommandsHelp) {
    const qvtest::TRunResult man = Run({"--man"});
    ASSERT_EQ(man.ExitCode, 0);
    EXPECT_EQ(man.Out.rfind(".TH QUORVEL 1", 0), 0u);
    // The man page is roff source, where the hyphens of an option are written as \-, so the plain
    // spelling would not be found.
    for (const char* section : {".SS strip", ".SS reg", "\\-\\-keep\\-todo", "\\-\\-in\\-place"})
        EXPECT_NE(man.Out.find(section), std::string::npos) << section;
}

TEST_F(CommandLine, StandardInputWhereAFileIsRead) {
    const std::string unit = "unit U; { c }\r\nend.\r\n";
    const std::string file = Write("U.pas", unit);
    EXPECT_EQ(Run({"tokens", "--text", "-"}, unit).Out, Run({"tokens", "--text", file}).Out);

    const std::string form = Write("F.dfm", kForm);
    const qvtest::TRunResult tree = Run({"dfm", "--tree", "-"}, kForm);
    EXPECT_EQ(tree.ExitCode, 0) << tree.Err;
    EXPECT_EQ(tree.Out, "Form1: TForm1\n  Button1: TButton\n");
    // One run uses "--to binary" and the other "--to=binary", so equal output covers both the two
    // spellings and the two input sources.
    EXPECT_EQ(Run({"dfm", "--to", "binary", "-"}, kForm).Out, Run({"dfm", "--to=binary", form}).Out);

    const qvtest::TRunResult imported =
        Run({"reg", "import", "-"}, "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Q]\r\n\"v\"=\"1\"\r\n");
    EXPECT_EQ(imported.ExitCode, 0) << imported.Err;
    // The import must have reached the registry file on disk, not just the memory of the process
    // that has ended.
    EXPECT_NE(Read("registry.reg").find("\"v\"=\"1\""), std::string::npos);

    const qvtest::TRunResult script = Run({"run", "-"}, "menu Quorvel/Help.../HomePage\n");
    EXPECT_EQ(script.ExitCode, 0) << script.Err;
    EXPECT_NE(script.Out.find("launched"), std::string::npos) << script.Out;
    // With no path to show, the error names its source as (standard input).
    EXPECT_NE(Run({"run", "-"}, "frobnicate\n").Err.find("(standard input)"), std::string::npos);

    const qvtest::TRunResult stripped = Run({"strip", "-"}, unit);
    EXPECT_EQ(stripped.ExitCode, 0) << stripped.Err;
    // Only the comment goes: the blank before it and the CRLF line ends stay.
    EXPECT_EQ(stripped.Out, "unit U; \r\nend.\r\n");
    const qvtest::TRunResult checked = Run({"strip", "--check", "-"}, unit);
    // Status 3 keeps "there is something to strip" apart from a failure (1) and a usage error (2).
    EXPECT_EQ(checked.ExitCode, 3);
    EXPECT_NE(checked.Err.find("(standard input) has comments to strip"), std::string::npos) << checked.Err;
    // Standard input has to be the only input of strip; together with a file it is a usage error.
    EXPECT_EQ(Run({"strip", "-", file}).ExitCode, 2);

    // quote reads standard input with or without the "-".
    for (std::vector<std::string> args : {std::vector<std::string>{"quote"}, {"quote", "-"}}) {
        const qvtest::TRunResult quoted = Run(args, "abc\n");
        EXPECT_EQ(quoted.ExitCode, 0) << quoted.Err;
        EXPECT_EQ(quoted.Out, "'abc'\n");
    }
}

TEST_F(CommandLine, DoubleDashEndsTheOptions) {
    const std::string file = Write("-odd.pas", "unit U;\r\nend.\r\n");
    const fs::path before = fs::current_path();
    // The argument has to begin with a dash, which a full path would not, so the child must start
    // in the folder that holds the file.
    fs::current_path(dir_);
    const qvtest::TRunResult r = Run({"tokens", "--", "-odd.pas"});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Out.rfind("tkUnit\t0\t4\t0\n", 0), 0u) << r.Out;
    const qvtest::TRunResult mixed = Run({"tokens", "--text", "--", "-odd.pas"});
    EXPECT_EQ(mixed.ExitCode, 0) << mixed.Err;
    // Without "--" the same name is read as options.
    EXPECT_EQ(Run({"tokens", "-odd.pas"}).ExitCode, 2);
    // The working directory belongs to the whole test process. The checks above are EXPECT and not
    // ASSERT, so a failed one still gets here and later tests keep their directory.
    fs::current_path(before);
}

TEST_F(CommandLine, BadOptionValuesAreUsageErrors) {
    const std::string form = Write("F.dfm", kForm), unit = Write("U.pas", "unit U;\r\nend.\r\n");
    struct Row {
        std::vector<std::string> Args;
        // A fragment to look for in the error text, not the whole message.
        const char* Message;
    } rows[] = {
        {{"dfm", "--to=xml", form}, "--to takes text or binary, not 'xml'"},
        {{"quote", "--column=9-2"}, "--column '9-2' is not FIRST-LAST"},
        {{"strip", "--keep-todo=maybe", unit}, "--keep-todo"},
        {{"strip", "--project"}, "--project needs a FILE"},
        {{"reg", "export", "--bogus"}, "unknown option --bogus"},
        {{"reg", "frobnicate"}, "reg needs export or import, not 'frobnicate'"},
        {{"--bogus", "menu"}, "unknown option --bogus"},
    };
    for (const Row& row : rows) {
        // All rows get some standard input; the quote row names no file and would read it if its
        // range were accepted.
        const qvtest::TRunResult r = Run(row.Args, "abc\n");
        EXPECT_EQ(r.ExitCode, 2) << row.Message;
        EXPECT_NE(r.Err.find(row.Message), std::string::npos) << r.Err;
        EXPECT_NE(r.Err.find("usage: quorvel"), std::string::npos) << r.Err;
        // A usage error must leave the output empty, so a pipe never receives half a result.
        EXPECT_EQ(r.Out, "");
    }
}

TEST_F(CommandLine, VersionNamesTheAddinBesideTheProgramAndTheRegistry) {
    const qvtest::TRunResult r = Run({"--version"});
    ASSERT_EQ(r.ExitCode, 0);
    // The expected path is derived from the program's own, since the add-in is looked for in the
    // same folder.
    const std::string addin = (fs::path(QV_QUORVEL).parent_path() / "QuorvelD6.so").string();
    // The line breaks on both sides make this a match of the whole line, so a longer path that
    // merely contains this one fails.
    EXPECT_NE(r.Out.find("\nadd-in library: " + addin + "\n"), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find("\nregistry file: " + registry_ + "\n"), std::string::npos) << r.Out;
}

// docs/registry.md's export and import, on a fresh registry, as written.
TEST_F(CommandLine, TheRegistryDocsExampleWorksOnAFreshRegistry) {
    // Running menu once makes the add-in register itself, which gives the export below its Experts
    // key.
    ASSERT_EQ(Run({"menu"}).ExitCode, 0);
    const qvtest::TRunResult exported = Run({"reg", "export", "HKCU\\Software\\Borland\\Delphi\\6.0"});
    ASSERT_EQ(exported.ExitCode, 0) << exported.Err;
    Write("delphi.reg", exported.Out);
    const std::string other = (dir_ / "test.reg").string();
    const qvtest::TRunResult imported =
        qvtest::RunProgram(QV_QUORVEL, {"--registry", other, "reg", "import", (dir_ / "delphi.reg").string()});
    ASSERT_EQ(imported.ExitCode, 0) << imported.Err;
    // The export was asked for with the short root HKCU, but the file holds the full root name.
    EXPECT_NE(Read("test.reg").find("[HKEY_CURRENT_USER\\Software\\Borland\\Delphi\\6.0\\Experts]\n\"Quorvel\"="),
              std::string::npos)
        << Read("test.reg");
}

}  // namespace
