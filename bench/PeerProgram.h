// Runs one of the Pascal peer programs (bench/peers/*.pp, compiled with fpc
// when the benchmarks are built) on a list of files, in the same run as our
// own benchmark.  The peer keeps the files it handles without an error and
// reports its median time over them; our side then times exactly those.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

struct TPeerResult {
    bool Ran = false;
    std::string Why;                      // when it did not run
    std::vector<std::string> CleanFiles;  // the files the peer handled
    double Bytes = 0, Seconds = 0;
    std::map<std::string, std::string> Fields;  // "files", "bytes", "tokens", "median_ms"
    double Rate() const { return Seconds > 0 ? Bytes / Seconds : 0; }
};

// program: the peer's path ("" when fpc was not there at build time).
inline TPeerResult RunPeer(const std::string& program, const std::vector<std::string>& files, int repeats) {
    TPeerResult result;
    if (program.empty() || !std::filesystem::exists(program)) {
        result.Why = "peer not built (fpc was not found when the benchmarks were configured)";
        return result;
    }
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("qv-peer-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string list = (dir / "files").string(), clean = (dir / "clean").string(),
                      report = (dir / "report").string();
    {
        std::ofstream out(list);
        for (const std::string& f : files) out << f << '\n';
    }
    // No shell: the arguments go to the program as they are.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, report.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const std::string count = std::to_string(repeats);
    std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>(list.c_str()),
                               const_cast<char*>(clean.c_str()), const_cast<char*>(count.c_str()), nullptr};
    pid_t pid = 0;
    int status = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0 || waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        result.Why = "peer " + program + " failed";
        std::filesystem::remove_all(dir);
        return result;
    }
    std::ifstream in(report);
    std::string field;
    while (in >> field) {
        const auto eq = field.find('=');
        if (eq != std::string::npos) result.Fields[field.substr(0, eq)] = field.substr(eq + 1);
    }
    std::ifstream cleanIn(clean);
    for (std::string line; std::getline(cleanIn, line);)
        if (!line.empty()) result.CleanFiles.push_back(line);
    std::filesystem::remove_all(dir);
    result.Bytes = std::atof(result.Fields["bytes"].c_str());
    result.Seconds = std::atof(result.Fields["median_ms"].c_str()) / 1000.0;
    result.Ran = result.Seconds > 0;
    if (!result.Ran) result.Why = "peer " + program + " reported no timing";
    return result;
}
