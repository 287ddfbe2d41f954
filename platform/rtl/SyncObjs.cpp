#include "platform/rtl/SyncObjs.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace qv {

// A mutex is a listening socket bound to an abstract address made of the
// user and the name (long names are shortened with a hash).  The handle
// that creates it holds that address; every handle opened while it exists
// binds a holder address of its own (the mutex's address, "/h", the
// process and a counter), so the mutex outlives its creator as long as
// any holder is open.  Holders are found in the system's list of Unix
// sockets.
static const size_t kHolderRoom = 32;  // "/h" + process + "." + counter

static std::string MutexText(const std::string& name) {
    std::string text = "qv-mutex/" + std::to_string(getuid()) + "/";
    const size_t room = sizeof(sockaddr_un::sun_path) - 1 - kHolderRoom - text.size();
    if (name.size() <= room) return text + name;
    uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : name) hash = (hash ^ c) * 1099511628211ull;
    std::string tail = "#" + std::to_string(hash);
    return text + name.substr(0, room - tail.size()) + tail;
}

static socklen_t AbstractAddress(const std::string& text, sockaddr_un& addr) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path + 1, text.data(), text.size());
    return socklen_t(offsetof(sockaddr_un, sun_path) + 1 + text.size());
}

static bool Bind(int fd, const std::string& text) {
    sockaddr_un addr;
    socklen_t len = AbstractAddress(text, addr);
    return bind(fd, reinterpret_cast<sockaddr*>(&addr), len) == 0;
}

// Whether some process holds the mutex through a holder address.
static bool HolderExists(const std::string& text) {
    std::ifstream sockets("/proc/net/unix");
    const std::string prefix = "@" + text + "/h";
    std::string line;
    std::getline(sockets, line);  // the heading
    while (std::getline(sockets, line)) {
        // Num RefCount Protocol Flags Type St Inode Path: the path is the rest.
        std::istringstream fields(line);
        std::string field;
        for (int i = 0; i < 7 && fields >> field; ++i) {
        }
        fields >> std::ws;
        std::string path;
        std::getline(fields, path);
        if (path.compare(0, prefix.size(), prefix) == 0) return true;
    }
    return false;
}

THandle CreateNamedMutex(const std::string& name, bool* alreadyExists) {
    if (alreadyExists) *alreadyExists = false;
    const std::string text = MutexText(name);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (Bind(fd, text)) {
        listen(fd, 1);  // lets NamedMutexExists see it by connecting
        // Its creator may have gone while holders kept it.
        if (alreadyExists) *alreadyExists = HolderExists(text);
        return fd;
    }
    if (errno == EADDRINUSE) {
        static unsigned counter = 0;
        if (Bind(fd, text + "/h" + std::to_string(getpid()) + "." + std::to_string(++counter))) {
            if (alreadyExists) *alreadyExists = true;
            return fd;
        }
    }
    int err = errno;
    close(fd);
    errno = err;
    return -1;
}

bool NamedMutexExists(const std::string& name) {
    const std::string text = MutexText(name);
    sockaddr_un addr;
    socklen_t len = AbstractAddress(text, addr);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    bool exists = connect(fd, reinterpret_cast<sockaddr*>(&addr), len) == 0 || errno == EAGAIN;
    close(fd);
    return exists || HolderExists(text);
}

void CloseHandle(THandle handle) {
    if (handle >= 0) close(handle);
}

}  // namespace qv
