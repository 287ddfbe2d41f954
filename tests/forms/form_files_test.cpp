// Reading form files from disk and writing them atomically.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>

#include "platform/rtl/Streams.h"
#include "tests/forms/FormTestSupport.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using namespace formtest;

// Exercises reading and atomic writing on real files, each test in a temporary folder of its own
// that is removed afterwards. The tests write through WriteFormFileAtomic and then look at the
// target's bytes and mode, at the error text and at the number of entries in the folder. That
// count is how a forgotten temporary file is noticed.
class FormFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep parallel test runs out of each other's folder.
        Dir = fs::temp_directory_path() / ("qv_forms_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an aborted earlier run with the same process id may have left; a folder that
        // does not exist is no error.
        fs::remove_all(Dir);
        fs::create_directories(Dir);
    }
    void TearDown() override { fs::remove_all(Dir); }

    // Counts direct entries only, folders included, without descending into them.
    size_t FileCount() const { return size_t(std::distance(fs::directory_iterator(Dir), fs::directory_iterator())); }

    fs::path Dir;
};

TEST_F(FormFiles, AtomicWriteReplacesTheFileAndKeepsItsMode) {
    std::string path = (Dir / "Main.dfm").string();
    WriteFileAtomic(path, "old");
    ::chmod(path.c_str(), 0640);
    TFormDocument doc = ReadForm("object A: T\r\nend\r\n", "x");
    WriteFormFileAtomic(path, doc, TFormFormat::Binary);
    EXPECT_EQ(ReadBytes(path), WriteBinaryForm(doc.Root));
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // 0640 is neither the usual 0644 nor 0600, so a replacement that merely took a default mode
    // would be noticed.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(FileCount(), 1u);
    EXPECT_TRUE(ReadFormFile(path).Root == doc.Root);
}

TEST_F(FormFiles, FailedConversionLeavesTheTargetUntouched) {
    std::string path = (Dir / "Main.dfm").string();
    WriteFileAtomic(path, "previous content");
    TFormDocument doc;
    doc.Format = TFormFormat::Binary;
    doc.Root = FormWith(TFormValue::Extended(INFINITY));
    // The format argument decides, not doc.Format; infinity cannot be written as text, so the
    // conversion fails.
    EXPECT_THROW(WriteFormFileAtomic(path, doc, TFormFormat::Text), EFormFileError);
    EXPECT_EQ(ReadBytes(path), "previous content");
    EXPECT_EQ(FileCount(), 1u);
}

TEST_F(FormFiles, UnwritableTargetIsAnErrorNamingIt) {
    std::string path = (Dir / "missing" / "Main.dfm").string();
    TFormDocument doc = ReadForm("object A: T\r\nend\r\n", "x");
    try {
        WriteFormFileAtomic(path, doc, TFormFormat::Text);
        FAIL() << "no error";
    } catch (const EFormFileError& e) {
        // Only the path is looked for, which leaves the rest of the message free.
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
    // A folder in the target's place: the rename fails, no temporary file stays.
    fs::create_directories(Dir / "Taken.dfm" / "inner");
    EXPECT_THROW(WriteFormFileAtomic((Dir / "Taken.dfm").string(), doc, TFormFormat::Text), EFormFileError);
    // The one entry is Taken.dfm itself. The earlier attempt must not have created the folder
    // "missing" either.
    EXPECT_EQ(FileCount(), 1u);
}

TEST_F(FormFiles, ReadingAMissingOrMalformedFileNamesIt) {
    std::string missing = (Dir / "none.dfm").string();
    try {
        ReadFormFile(missing);
        FAIL() << "no error";
    } catch (const EFormFileError& e) {
        // rfind with position 0 tests for a prefix; whatever follows in the message is not
        // checked.
        EXPECT_EQ(std::string(e.what()).rfind(missing + ": cannot open file", 0), 0u) << e.what();
    }
    std::string bad = (Dir / "Bad.dfm").string();
    WriteFileAtomic(bad, "object A: T\n  X = 1\n");
    try {
        ReadFormFile(bad);
        FAIL() << "no error";
    } catch (const EFormFileError& e) {
        EXPECT_EQ(std::string(e.what()), bad + "(3): expected 'end', found end of file");
    }
}

}  // namespace
}  // namespace qv
