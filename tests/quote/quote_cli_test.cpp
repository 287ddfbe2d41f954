// quorvel quote: standard input quoted by the add-in's command, as a stream
// block or a column block, and the arguments and inputs it refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/QuorvelCliTest.h"

namespace fs = std::filesystem;

namespace {

// The base class is given the subcommand, so the rows below list only the arguments that follow
// "quote".
class QuoteCli : public qvtest::TQuorvelCliTest {
protected:
    QuoteCli() : TQuorvelCliTest("qvquotecli", {"quote"}) {}
};

TEST_F(QuoteCli, QuotesEveryLine) {
    struct Row {
        const char* what;
        std::vector<std::string> args;
        const char* input;
        const char* out;
    };
    // Columns count from 1 and include both ends. Thus 5-11 takes seven characters: "Button1" in
    // the first line, but "Edit3: " with its colon and blank in the second. In the last row 3-6 is
    // four wide and "ab" ends before it, so four quoted blanks are added.
    const Row rows[] = {
        {"CR LF lines", {}, "Hello\r\nit's\r\n  x\r\n", "'Hello'\r\n'it''s'\r\n'  x'\r\n"},
        {"LF lines and a blank one", {}, "abc\n\ndef\n", "'abc'\n''\n'def'\n"},
        {"no line end at the end", {}, "a'b", "'a''b'"},
        {"columns",
         {"--column", "5-11"},
         "    Button1: TButton;\n    Edit3: TEdit;\n",
         "    'Button1': TButton;\n    'Edit3: 'TEdit;\n"},
        {"columns written with =", {"--column=2-3"}, "abcd\r\nefgh", "a'bc'd\r\ne'fg'h"},
        {"a line too short for the columns", {"--column", "3-6"}, "abcdef\nab\n", "ab'cdef'\nab'    '\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        qvtest::TRunResult r = Run(row.args, row.input);
        EXPECT_EQ(r.ExitCode, 0) << r.Err;
        EXPECT_EQ(r.Out, row.out);
        EXPECT_EQ(r.Err, "");
    }
}

TEST_F(QuoteCli, RefusesWhatItCannotQuote) {
    struct Row {
        std::vector<std::string> args;
        const char* input;
        // 2 for arguments that cannot be used, 1 when the arguments are fine but the input gives
        // nothing to quote.
        int exit;
        const char* err;
    };
    // LAST must be greater than FIRST, so 3-3 is refused like 4-2, and 0-4 fails because columns
    // start at 1. In the last row columns 4-6 lie past the end of "abc" and hold only blanks in
    // the second line, so the command stays disabled.
    const Row rows[] = {
        {{"--column", "5"}, "abc\n", 2, "--column '5' is not FIRST-LAST"},
        {{"--column", "3-3"}, "abc\n", 2, "--column '3-3' is not FIRST-LAST"},
        {{"--column", "4-2"}, "abc\n", 2, "--column '4-2' is not FIRST-LAST"},
        {{"--column", "0-4"}, "abc\n", 2, "--column '0-4' is not FIRST-LAST"},
        {{"--column", "a-b"}, "abc\n", 2, "--column 'a-b' is not FIRST-LAST"},
        {{"--column", "-3"}, "abc\n", 2, "--column '-3' is not FIRST-LAST"},
        {{"--column", "1-40000"}, "abc\n", 2, "--column '1-40000' is not FIRST-LAST"},
        {{"--column=2-x"}, "abc\n", 2, "--column '2-x' is not FIRST-LAST"},
        {{"--column"}, "abc\n", 2, "--column needs FIRST-LAST"},
        {{"--column", "1-2", "--column", "1-3"}, "abc\n", 2, "--column is given twice"},
        {{"extra"}, "abc\n", 2, "unknown argument 'extra'"},
        {{}, "", 1, "nothing but blanks"},
        {{}, " \t\r\n\r\n", 1, "nothing but blanks"},
        {{"--column", "4-6"}, "abc\nxyz   q\n", 1, "\"QuotedStr Expert\" is disabled"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.err);
        qvtest::TRunResult r = Run(row.args, row.input);
        EXPECT_EQ(r.ExitCode, row.exit);
        EXPECT_NE(r.Err.find(row.err), std::string::npos) << r.Err;
        // A refused run writes nothing to standard output, so a caller never takes part of a
        // result for the whole.
        EXPECT_EQ(r.Out, "");
    }
}

TEST_F(QuoteCli, ASwitchedOffExpertIsReported) {
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the program starts and reads it.
    std::ofstream(registry_, std::ios::binary)
        << "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Borland\\Delphi\\6.0\\Quorvel\\QuotedStrExpert]\r\n"
           "\"Active\"=\"0\"\r\n";
    qvtest::TRunResult r = Run({}, "abc\n");
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_NE(r.Err.find("switched off"), std::string::npos) << r.Err;
    EXPECT_EQ(r.Out, "");
}

using qvtest::ReadFile;

// The automation script of the demo project: it selects, runs the command
// from the menu and checks the editor's lines; the units on disk stay as
// they were.
TEST_F(QuoteCli, TheDemoScriptPasses) {
    const fs::path examples = fs::path(QV_SOURCE_DIR) / "examples";
    const std::string unit = ReadFile(examples / "Notes" / "NotesMain.pas");
    // Calls the program directly because this is the "run" subcommand, while Run would put "quote"
    // in front.
    qvtest::TRunResult r =
        qvtest::RunProgram(QV_QUORVEL, {"--registry", registry_, "run", "--quiet", (examples / "quote.qvs").string()});
    EXPECT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    EXPECT_EQ(r.Err, "");
    // Compared with the text read before the run, which shows that the script's edits stayed in
    // the editor.
    EXPECT_EQ(ReadFile(examples / "Notes" / "NotesMain.pas"), unit);
}

}  // namespace
