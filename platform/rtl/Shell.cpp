/*
 * Launches programs, documents and web addresses: ShellExecute packs its arguments into a request
 * for whichever launcher is current. The system launcher runs a file that FindProgram resolves,
 * with its split parameters, and hands anything else to xdg-open; SpawnDetached starts either one.
 * SetShellLauncher swaps the launcher for the whole process, for example for one that only records
 * requests.
 */
#include "platform/rtl/Shell.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/rtl/SysUtils.h"

namespace qv {

// Quotes group text and are dropped, even inside a word: a"b c"d gives the single argument ab cd,
// and "" gives an empty one. An unclosed quote runs to the end of the text.
std::vector<std::string> SplitParams(const std::string& params) {
    std::vector<std::string> args;
    size_t i = 0, n = params.size();
    while (i < n) {
        while (i < n && (unsigned char)params[i] <= ' ') ++i;
        if (i >= n) break;
        std::string arg;
        while (i < n && (unsigned char)params[i] > ' ') {
            if (params[i] == '"') {
                ++i;
                while (i < n && params[i] != '"') arg += params[i++];
                if (i < n) ++i;
            } else {
                arg += params[i++];
            }
        }
        args.push_back(arg);
    }
    return args;
}

static bool IsProgramFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The program file a name stands for: itself when it is a path, else the
// first match on PATH; "" when there is none.
static std::string FindProgram(const std::string& file) {
    if (file.find('/') != std::string::npos) return IsProgramFile(file) ? file : std::string();
    if (file.find(':') != std::string::npos) return "";  // a web address, not a program
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // The <= lets an empty last entry count: "/bin:" tries /bin, then the current directory.
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        std::string candidate = (dir.empty() ? "." : dir) + "/" + file;
        if (IsProgramFile(candidate)) return candidate;
        start = end + 1;
    }
    return "";
}

// Starts argv detached (double fork, new session).  Returns 0 when the
// program started, otherwise the errno of the failed start.
static int SpawnDetached(const std::vector<std::string>& argv, const std::string& dir) {
    int report[2];
    // Close-on-exec makes the pipe tell success from failure: a successful exec closes the write
    // end and the parent reads end of file, while a failed start writes its errno first.
    if (pipe2(report, O_CLOEXEC) != 0) return errno;
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t child = fork();
    if (child < 0) {
        int err = errno;
        close(report[0]);
        close(report[1]);
        return err;
    }
    if (child == 0) {
        setsid();
        pid_t grandchild = fork();
        if (grandchild == 0) {
            int null = open("/dev/null", O_RDONLY);
            if (null >= 0) dup2(null, 0);
            int err = 0;
            if (!dir.empty() && chdir(dir.c_str()) != 0) err = errno;
            if (err == 0) {
                execvp(args[0], args.data());
                err = errno;
            }
            ssize_t ignored = write(report[1], &err, sizeof err);
            (void)ignored;
            _exit(127);
        }
        if (grandchild < 0) {
            int err = errno;
            ssize_t ignored = write(report[1], &err, sizeof err);
            (void)ignored;
        }
        _exit(0);
    }
    // The parent's own write end must go first, or the read below would never reach end of file.
    close(report[1]);
    int status;
    // Reaps the intermediate child, which exits right after its fork; the program itself is no
    // longer a child of this process and leaves no zombie here.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int err = 0;
    ssize_t got;
    while ((got = read(report[0], &err, sizeof err)) < 0 && errno == EINTR) {
    }
    close(report[0]);
    return got == ssize_t(sizeof err) ? err : 0;
}

int TSystemLauncher::Launch(const TShellRequest& r) {
    if (r.File.empty()) return SE_ERR_FNF;
    bool open = r.Verb.empty() || SameText(r.Verb, "open");
    if (!open && !SameText(r.Verb, "explore")) return SE_ERR_NOASSOC;
    std::vector<std::string> argv;
    std::string program = open ? FindProgram(r.File) : std::string();
    if (!program.empty()) {
        argv.push_back(program);
        for (std::string& a : SplitParams(r.Params)) argv.push_back(std::move(a));
    } else {
        argv = {"xdg-open", r.File};
    }
    int err = SpawnDetached(argv, r.Dir);
    if (err == 0) return SE_OK;
    // ENOENT can also come from a missing start folder, since chdir reports through the same pipe.
    return err == ENOENT ? SE_ERR_FNF : SE_ERR_NOASSOC;
}

int TRecordingLauncher::Launch(const TShellRequest& request) {
    Calls.push_back(request);
    return Result;
}

static TSystemLauncher& SystemLauncher() {
    static TSystemLauncher launcher;
    return launcher;
}

static IShellLauncher*& CurrentLauncher() {
    static IShellLauncher* current = &SystemLauncher();
    return current;
}

IShellLauncher* SetShellLauncher(IShellLauncher* launcher) {
    IShellLauncher* previous = CurrentLauncher();
    // The launcher is not owned, so it must outlive its time as the current one. Passing the
    // returned pointer back restores the previous launcher; null selects the system one.
    CurrentLauncher() = launcher ? launcher : &SystemLauncher();
    return previous;
}

IShellLauncher& ShellLauncher() { return *CurrentLauncher(); }

int ShellExecute(const std::string& verb, const std::string& file, const std::string& params,
                 const std::string& dir, int showCmd) {
    return ShellLauncher().Launch({verb, file, params, dir, showCmd});
}

}  // namespace qv
