// The tokenizer over the Free Pascal sources: every file as it is (LF line
// ends) and converted to CR LF, each copy ending just before an unreadable
// page.  A sample runs with the normal suite; the whole tree is "long".
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/sourcetools/GuardedText.h"
#include "tests/sourcetools/TokenInvariants.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;

const char* const kFpcSourceRoot = "/usr/share/fpcsrc";

std::vector<fs::path> PascalFiles() {
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(kFpcSourceRoot, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        const std::string ext = it->path().extension().string();
        if (ext == ".pp" || ext == ".pas" || ext == ".inc") files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return bytes.substr(0, bytes.find('\0'));
}

std::string CheckFile(const fs::path& path) {
    const std::string original = ReadFile(path);
    const std::string lf = WithoutCr(original);
    for (const std::string& text : {original, WithCrLf(lf)}) {
        GuardedText guarded(text);
        if (std::string fault = CheckTokenStream(guarded.Data(), guarded.Size()); !fault.empty()) return fault;
    }
    return CheckLineEndShapes(lf);
}

// Checks every `step`-th file; returns how many were checked.
size_t CheckFiles(size_t step) {
    const std::vector<fs::path> files = PascalFiles();
    EXPECT_GT(files.size(), 1000u) << "the Free Pascal sources (package fpc-source) are not under "
                                   << kFpcSourceRoot;
    size_t checked = 0;
    for (size_t i = 0; i < files.size(); i += step) {
        const std::string fault = CheckFile(files[i]);
        EXPECT_EQ(fault, "") << files[i];
        ++checked;
    }
    return checked;
}

TEST(FpcSources, Sample) { EXPECT_GT(CheckFiles(40), 25u); }

TEST(FpcSourcesLong, WholeTree) { CheckFiles(1); }

}  // namespace
}  // namespace qv::test
