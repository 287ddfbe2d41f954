#include "platform/SyncObjs.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qv {

// The abstract socket address of a name: a leading NUL, then a text that
// stays within the address size (long names are shortened with a hash).
static socklen_t MutexAddress(const std::string& name, sockaddr_un& addr) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    std::string text = "qv-mutex/" + std::to_string(getuid()) + "/";
    size_t room = sizeof addr.sun_path - 1 - text.size();
    if (name.size() <= room) {
        text += name;
    } else {
        uint64_t hash = 1469598103934665603ull;
        for (unsigned char c : name) hash = (hash ^ c) * 1099511628211ull;
        std::string tail = "#" + std::to_string(hash);
        text += name.substr(0, room - tail.size()) + tail;
    }
    std::memcpy(addr.sun_path + 1, text.data(), text.size());
    return socklen_t(offsetof(sockaddr_un, sun_path) + 1 + text.size());
}

THandle CreateNamedMutex(const std::string& name, bool* alreadyExists) {
    if (alreadyExists) *alreadyExists = false;
    sockaddr_un addr;
    socklen_t len = MutexAddress(name, addr);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), len) == 0) {
        listen(fd, 1);  // lets NamedMutexExists see it by connecting
        return fd;
    }
    if (errno == EADDRINUSE) {
        // It exists already; the handle refers to it by name only.
        if (alreadyExists) *alreadyExists = true;
        return fd;
    }
    int err = errno;
    close(fd);
    errno = err;
    return -1;
}

bool NamedMutexExists(const std::string& name) {
    sockaddr_un addr;
    socklen_t len = MutexAddress(name, addr);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    bool exists = connect(fd, reinterpret_cast<sockaddr*>(&addr), len) == 0 || errno == EAGAIN;
    close(fd);
    return exists;
}

void CloseHandle(THandle handle) {
    if (handle >= 0) close(handle);
}

}  // namespace qv
