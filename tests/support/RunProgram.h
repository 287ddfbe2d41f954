// Runs a program the way a user's shell would, but without a shell: the
// arguments go to it as they are, standard input comes from a text, and
// standard output and error are captured.  For the tests that run quorvel.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qvtest {

struct TRunResult {
    int ExitCode = -1;  // -1 when the program did not exit normally
    std::string Out, Err;
};

// One change to the program's environment: a value to set, or nullopt to
// remove the variable.
using TEnvChange = std::pair<std::string, std::optional<std::string>>;

namespace detail {

inline int TempFile(const std::string& content) {
    char name[] = "/tmp/qvtest-run-XXXXXX";
    int fd = ::mkstemp(name);
    if (fd < 0) return -1;
    ::unlink(name);
    size_t done = 0;
    while (done < content.size()) {
        ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n <= 0) break;
        done += size_t(n);
    }
    ::lseek(fd, 0, SEEK_SET);
    return fd;
}

inline std::string ReadAll(int fd) {
    std::string text;
    ::lseek(fd, 0, SEEK_SET);
    char chunk[4096];
    ssize_t n;
    while ((n = ::read(fd, chunk, sizeof chunk)) > 0) text.append(chunk, size_t(n));
    ::close(fd);
    return text;
}

}  // namespace detail

// The registry variable is always removed unless `env` sets it, so a test
// never touches the user's own registry by accident.  Standard input is the
// descriptor `in`, which this closes.
inline TRunResult RunProgramWithInput(const std::string& program, const std::vector<std::string>& args, int in,
                                      const std::vector<TEnvChange>& env = {}) {
    int out = detail::TempFile(""), err = detail::TempFile("");
    TRunResult result;
    if (in < 0 || out < 0 || err < 0) return result;
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::unsetenv("QUORVEL_REGISTRY");
        for (const TEnvChange& change : env) {
            if (change.second) ::setenv(change.first.c_str(), change.second->c_str(), 1);
            else ::unsetenv(change.first.c_str());
        }
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        _exit(127);
    }
    ::close(in);
    int status = 0;
    if (pid > 0) ::waitpid(pid, &status, 0);
    result.ExitCode = pid > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.Out = detail::ReadAll(out);
    result.Err = detail::ReadAll(err);
    return result;
}

inline TRunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                             const std::string& input = "", const std::vector<TEnvChange>& env = {}) {
    return RunProgramWithInput(program, args, detail::TempFile(input), env);
}

}  // namespace qvtest
