// The form files of the installed Lazarus sources, the real input of the
// form benchmarks: their paths in a stable order, and a file's bytes.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

inline std::vector<std::filesystem::path> LazarusFormFiles() {
    std::vector<std::filesystem::path> files;
    for (const char* root : {"/usr/lib/lazarus", "/usr/share/lazarus"}) {
        std::error_code ec;
        for (std::filesystem::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
            std::string ext = it->path().extension().string();
            if (it->is_regular_file() && (ext == ".lfm" || ext == ".dfm")) files.push_back(it->path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

inline std::string FileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
