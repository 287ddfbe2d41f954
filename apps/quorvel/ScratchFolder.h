// A folder of its own below the temporary folder for the files a command
// makes for the IDE to open (a scratch unit, a scratch project), removed
// with everything in it at the end.
#pragma once

#include <filesystem>
#include <string>

namespace quorvel {

class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    // Writes NAME in the folder; raises qv::Exception when it cannot.
    std::filesystem::path Write(const std::string& name, const std::string& text) const;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace quorvel
