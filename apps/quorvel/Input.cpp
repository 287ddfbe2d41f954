#include "apps/quorvel/Input.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"

namespace quorvel {

namespace {

constexpr size_t kMaxInputSize = size_t(256) << 20;

std::string ReadStandardInput() {
    std::string bytes;
    char chunk[65536];
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            throw qv::Exception("cannot read standard input: " + std::string(std::strerror(errno)));
        }
        if (bytes.size() + size_t(got) > kMaxInputSize)
            throw qv::Exception("standard input holds more than 256 MB; nothing was read");
        bytes.append(chunk, size_t(got));
    }
    return bytes;
}

}  // namespace

bool IsStandardInput(const std::string& file) { return file == "-"; }

std::string InputName(const std::string& file) { return IsStandardInput(file) ? "(standard input)" : file; }

std::string ReadInput(const std::string& file) {
    if (IsStandardInput(file)) return ReadStandardInput();
    struct stat st;
    if (::stat(file.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) throw qv::Exception(file + ": is a folder, not a file");
        if (!S_ISREG(st.st_mode)) throw qv::Exception(file + ": is not a regular file");
        if (size_t(st.st_size) > kMaxInputSize) throw qv::Exception(file + ": is larger than 256 MB");
    }
    return qv::ReadFileBytes(file);
}

}  // namespace quorvel
