// The tokens command, run as a separate program on small files.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

struct RunResult {
    int ExitCode;
    std::string Out;
};

RunResult RunQuorvel(const std::string& args) {
    const std::string command = std::string("'") + QUORVEL_EXE + "' " + args + " 2>&1";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {-1, ""};
    std::string out;
    char chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) out.append(chunk, got);
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

class TokensCommand : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("qv_tokens_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Write(const std::string& name, const std::string& bytes) {
        const fs::path path = dir_ / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    fs::path dir_;
};

TEST_F(TokensCommand, PrintsOneLinePerToken) {
    const std::string file = Write("a.pas", std::string("unit A;\r\n{x\ny}'\\\x01\t") + std::string("\0tail", 5));
    const RunResult plain = RunQuorvel("tokens " + file);
    EXPECT_EQ(plain.ExitCode, 0) << plain.Out;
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

    const RunResult text = RunQuorvel("tokens --text " + file);
    EXPECT_EQ(text.ExitCode, 0) << text.Out;
    EXPECT_NE(text.Out.find("tkLineEnd\t7\t2\t0\t\\r\\n\n"), std::string::npos) << text.Out;
    EXPECT_NE(text.Out.find("tkCommentLineEnd\t11\t1\t2\t\\n\n"), std::string::npos) << text.Out;
    EXPECT_NE(text.Out.find("tkUnterminatedString\t14\t4\t2\t'\\\\\\x01\\t"), std::string::npos) << text.Out;
    EXPECT_NE(text.Out.find("tkEndOfText\t18\t0\t2\t\n"), std::string::npos) << text.Out;
}

TEST_F(TokensCommand, EmptyFileGivesEndOfTextOnly) {
    const RunResult r = RunQuorvel("tokens " + Write("empty.pas", ""));
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(r.Out, "tkEndOfText\t0\t0\t0\n");
}

TEST_F(TokensCommand, UnreadableFileIsAnErrorNamingIt) {
    const std::string missing = (dir_ / "missing.pas").string();
    const RunResult r = RunQuorvel("tokens " + missing);
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_NE(r.Out.find(missing), std::string::npos) << r.Out;

    const RunResult dir = RunQuorvel("tokens " + dir_.string());
    EXPECT_EQ(dir.ExitCode, 1);
    EXPECT_NE(dir.Out.find(dir_.string()), std::string::npos) << dir.Out;
}

TEST_F(TokensCommand, UsageErrors) {
    for (const char* args : {"tokens", "tokens --bogus x", "tokens a b"}) {
        const RunResult r = RunQuorvel(args);
        EXPECT_EQ(r.ExitCode, 2) << args;
        EXPECT_NE(r.Out.find("usage: quorvel tokens [--text] FILE"), std::string::npos) << r.Out;
    }
}

}  // namespace
