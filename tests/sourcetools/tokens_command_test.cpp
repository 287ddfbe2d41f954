// The tokens command, run as a separate program on small files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/RunProgram.h"

namespace {

namespace fs = std::filesystem;

// Runs the built program's tokens command on files written to a temporary folder and checks its
// exit code and both output streams. The fixture makes the folder before a test and removes it
// afterwards; Write puts a file there and returns the path to pass on. Exit code 0 goes with a
// listing, 1 with an unreadable file and 2 with wrong usage.
qvtest::TRunResult RunQuorvel(const std::vector<std::string>& args) { return qvtest::RunProgram(QUORVEL_EXE, args); }

class TokensCommand : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs that run at the same time out of each other's folder.
        dir_ = fs::temp_directory_path() / ("qv_tokens_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Write(const std::string& name, const std::string& bytes) {
        const fs::path path = dir_ / name;
        // The temporary stream closes at the end of this statement, so the bytes are on file
        // before the program reads them; binary mode keeps CR LF as written.
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    fs::path dir_;
};

TEST_F(TokensCommand, PrintsOneLinePerToken) {
    // The tail is built with its length because it starts with a NUL, at offset 18, where the
    // listing ends.
    const std::string file = Write("a.pas", std::string("unit A;\r\n{x\ny}'\\\x01\t") + std::string("\0tail", 5));
    const qvtest::TRunResult plain = RunQuorvel({"tokens", file});
    EXPECT_EQ(plain.ExitCode, 0) << plain.Err;
    // The columns are kind, offset, length and line, counted from 0. tkLineEnd still has the line
    // it ends, while tkCommentLineEnd already has the next one.
    EXPECT_EQ(plain.Out,
              "tkUnit\t0\t4\t0\n"
              "tkBlank\t4\t1\t0\n"
              "tkIdentifier\t5\t1\t0\n"
              "tkSemicolon\t6\t1\t0\n"
              "tkLineEnd\t7\t2\t0\n"
              "tkBraceComment\t9\t2\t1\n"
              "tkCommentLineEnd\t11\t1\t2\n"
              "tkBraceComment\t12\t2\t2\n"
              "tkUnterminatedString\t14\t4\t2\n"
              "tkEndOfText\t18\t0\t2\n");

    const qvtest::TRunResult text = RunQuorvel({"tokens", "--text", file});
    EXPECT_EQ(text.ExitCode, 0) << text.Err;
    // With --text a fifth column shows the token escaped, so a line end inside a token cannot
    // break the row.
    EXPECT_NE(text.Out.find("tkLineEnd\t7\t2\t0\t\\r\\n\n"), std::string::npos) << text.Out;
    EXPECT_NE(text.Out.find("tkCommentLineEnd\t11\t1\t2\t\\n\n"), std::string::npos) << text.Out;
    EXPECT_NE(text.Out.find("tkUnterminatedString\t14\t4\t2\t'\\\\\\x01\\t"), std::string::npos) << text.Out;
    EXPECT_NE(text.Out.find("tkEndOfText\t18\t0\t2\t\n"), std::string::npos) << text.Out;
}

TEST_F(TokensCommand, EmptyFileGivesEndOfTextOnly) {
    const qvtest::TRunResult r = RunQuorvel({"tokens", Write("empty.pas", "")});
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(r.Out, "tkEndOfText\t0\t0\t0\n");
}

TEST_F(TokensCommand, UnreadableFileIsAnErrorNamingIt) {
    const std::string missing = (dir_ / "missing.pas").string();
    const qvtest::TRunResult r = RunQuorvel({"tokens", missing});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_NE(r.Err.find(missing), std::string::npos) << r.Err;
    EXPECT_EQ(r.Out, "");

    // A folder exists but cannot be read as a file, so it fails like a missing one.
    const qvtest::TRunResult dir = RunQuorvel({"tokens", dir_.string()});
    EXPECT_EQ(dir.ExitCode, 1);
    EXPECT_NE(dir.Err.find(dir_.string()), std::string::npos) << dir.Err;
}

TEST_F(TokensCommand, UsageErrors) {
    const std::vector<std::vector<std::string>> cases = {{"tokens"}, {"tokens", "--bogus", "x"}, {"tokens", "a", "b"}};
    for (const auto& args : cases) {
        const qvtest::TRunResult r = RunQuorvel(args);
        EXPECT_EQ(r.ExitCode, 2) << args.size();
        EXPECT_NE(r.Err.find("usage: quorvel tokens [--text] FILE"), std::string::npos) << r.Err;
    }
}

}  // namespace
