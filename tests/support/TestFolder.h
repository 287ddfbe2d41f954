// Files for tests: a fresh folder of the running test's own, and reading,
// writing and listing files as bytes.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace qvtest {

// PREFIX-PID-TEST below the temporary folder, emptied and made anew.
inline std::filesystem::path FreshTestFolder(const std::string& prefix) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / (prefix + "-" + std::to_string(::getpid()) + "-" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

inline std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Writes Text to File, making its folders first.
inline std::filesystem::path WriteFile(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
    return file;
}

// Every file below Dir (by its relative name) with its content, but LeaveOut.
inline std::map<std::string, std::string> Snapshot(const std::filesystem::path& dir,
                                                   const std::filesystem::path& leaveOut = {}) {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
        if (e.is_regular_file() && e.path() != leaveOut)
            files[std::filesystem::relative(e.path(), dir).string()] = ReadFile(e.path());
    return files;
}

}  // namespace qvtest
