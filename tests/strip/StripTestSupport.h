// What the striper's oracle tests share: reading files as bytes, turning
// LF text into CR LF text, and a headless IDE without wizard libraries on a
// registry in a temporary folder of its own.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "host/Host.h"
#include "platform/rtl/Registry.h"
#include "tests/support/TestFolder.h"

namespace qv {

using qvtest::ReadFile;

inline std::string WithCrLf(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}

class TBareHost {
public:
    explicit TBareHost(const std::string& prefix)
        : dir_(std::filesystem::temp_directory_path() / (prefix + "-" + std::to_string(getpid()))) {
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        THostOptions options;
        options.RegistryPath = (dir_ / "registry.reg").string();
        options.LoadWizards = false;
        host_ = std::make_unique<THostIDE>(options);
    }
    ~TBareHost() {
        host_.reset();
        RegistryClose();
        std::filesystem::remove_all(dir_);
    }
    TBareHost(const TBareHost&) = delete;
    TBareHost& operator=(const TBareHost&) = delete;

    const std::filesystem::path& Dir() const { return dir_; }
    THostIDE& Host() { return *host_; }

private:
    std::filesystem::path dir_;
    std::unique_ptr<THostIDE> host_;
};

}  // namespace qv
