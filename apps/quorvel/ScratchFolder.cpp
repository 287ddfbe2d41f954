/*
 * Makes a uniquely named temporary folder, writes files into it and deletes it with its contents
 * on destruction.
 */
#include "apps/quorvel/ScratchFolder.h"

#include <stdlib.h>

#include <fstream>

#include "platform/rtl/System.h"

namespace quorvel {

namespace fs = std::filesystem;

ScratchFolder::ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "quorvel-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern then holds the real name.
    if (!::mkdtemp(pattern.data()))
        throw qv::Exception("cannot make a scratch folder in " + fs::temp_directory_path().string());
    path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

fs::path ScratchFolder::Write(const std::string& name, const std::string& text) const {
    const fs::path file = path_ / name;
    std::ofstream out(file, std::ios::binary);
    out << text;
    // Closing flushes, so the test below also catches late write errors.
    out.close();
    if (!out) throw qv::Exception("cannot write " + file.string());
    return file;
}

}  // namespace quorvel
