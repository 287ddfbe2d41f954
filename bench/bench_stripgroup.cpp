// The whole command, end to end: `quorvel strip --group` over a generated
// project group of 2,000 units whose texts are Free Pascal sources (about
// 83 MB), against one tokenizer pass over the same bytes in this process, in
// the same run.  Goals: at most 8 times the tokenizer pass, and a peak
// resident size of the command at most 3 times the group's text.
//
//   build-*/bin/bench_stripgroup
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "addin/sourcetools/QVPasParser.h"
#include "bench/Goal.h"

// POSIX leaves this declaration to the program. RunStrip passes it on, so the command runs with
// this process's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Each project gets 2000 / 20 = 100 units, so the division must leave no remainder or the last
// units would not be written. An odd number of runs gives the medians in main a true middle value.
constexpr int kUnits = 2000, kProjects = 20, kRuns = 3;

// Binary mode keeps the line ends as they are, so sizes and tokens match the bytes on disk. A file
// that cannot be opened gives an empty string.
std::string FileText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The unit texts: the 2,000 largest Free Pascal sources of at most 200 KB
// (without a NUL byte), largest first (about 83 MB).
std::vector<std::string> UnitTexts() {
    std::vector<std::pair<uintmax_t, fs::path>> files;
    std::error_code ec;
    // The error code makes a missing directory end the loop at once instead of throwing. The list
    // then stays empty and main reports too few sources.
    for (fs::recursive_directory_iterator it("/usr/share/fpcsrc", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string ext = it->path().extension().string();
        if (it->is_regular_file() && (ext == ".pp" || ext == ".pas") && it->file_size() <= 200000)
            files.emplace_back(it->file_size(), it->path());
    }
    // Equal sizes fall back to the path, so the choice of units does not depend on the order in
    // which the directory is walked.
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    std::vector<std::string> texts;
    for (const auto& [size, path] : files) {
        // The limit counts accepted texts, not files looked at, so a file dropped for a NUL byte
        // is replaced by the next largest one.
        if (int(texts.size()) == kUnits) break;
        std::string text = FileText(path);
        if (text.find('\0') == std::string::npos) texts.push_back(std::move(text));
    }
    return texts;
}

// Writes the group: kProjects programs of kUnits / kProjects units each.
void WriteGroup(const fs::path& dir, const std::vector<std::string>& units) {
    // Clears what an earlier run left, so units already stripped are not measured again.
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream group(dir / "Big.bpg", std::ios::binary);
    group << "VERSION = BWS.01\r\nPROJECTS =";
    for (int p = 0; p < kProjects; ++p) group << " P" << p << ".exe";
    group << "\r\n\r\n";
    // Runs on across the projects: P0 gets U0 to U99, P1 gets U100 to U199, and unit names stay
    // unique in the one directory.
    size_t next = 0;
    for (int p = 0; p < kProjects; ++p) {
        group << "P" << p << ".exe: P" << p << ".dpr\r\n  $(DCC)\r\n\r\n";
        std::ofstream project(dir / ("P" + std::to_string(p) + ".dpr"), std::ios::binary);
        project << "program P" << p << ";\r\n\r\nuses";
        const size_t count = units.size() / kProjects;
        for (size_t i = 0; i < count && next < units.size(); ++i, ++next) {
            const std::string name = "U" + std::to_string(next);
            std::ofstream(dir / (name + ".pas"), std::ios::binary) << units[next];
            // The separator comes before each name, so the last unit has no trailing comma and the
            // semicolon below closes the clause.
            project << (i == 0 ? "\r\n  " : ",\r\n  ") << name << " in '" << name << ".pas'";
        }
        project << ";\r\n\r\nbegin\r\nend.\r\n";
    }
}

// Status stays -1 when the command could not be started or did not exit normally. Main takes
// anything but 0 as a failure.
struct TRun {
    double Seconds = 0;
    double PeakBytes = 0;
    int Status = -1;
};

// Runs the command once as a child process and measures wall time from just before the spawn until
// the child has been waited for, so process start-up counts too.
TRun RunStrip(const fs::path& dir) {
    const std::string program = QV_QUORVEL, registry = (dir / "registry.reg").string(),
                      groupFile = (dir / "Big.bpg").string();
    // The pointers refer to the three strings above, which must outlive the spawn call. The null
    // entry ends the list.
    std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>("--registry"),
                               const_cast<char*>(registry.c_str()), const_cast<char*>("strip"),
                               const_cast<char*>("--group"), const_cast<char*>(groupFile.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    TRun run;
    pid_t pid = 0;
    const auto start = Clock::now();
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        rusage usage{};
        // wait4 reports the usage of this one child. A total over all children would carry the
        // largest peak of earlier runs into later ones.
        wait4(pid, &status, 0, &usage);
        run.Seconds = std::chrono::duration<double>(Clock::now() - start).count();
        // Linux gives ru_maxrss in kilobytes: 200000 becomes 204,800,000 bytes.
        run.PeakBytes = double(usage.ru_maxrss) * 1024;
        run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

// Takes the fastest of three passes, with a new parser for each unit, so a pass slowed by other
// work does not make the baseline look worse than it is.
double TokenizerPassSeconds(const std::vector<std::string>& units) {
    double best = 1e9;
    for (int k = 0; k < 3; ++k) {
        const auto start = Clock::now();
        size_t tokens = 0;
        for (const std::string& text : units) {
            qv::TQVPasParser parser;
            parser.SetText(text.c_str());
            do {
                parser.Next();
                ++tokens;
            } while (parser.Token().Kind != qv::tkEndOfText);
        }
        // Each unit yields at least its end token, so this prints only for an empty list. The test
        // also gives the count a use, which keeps the loop from being dropped as dead code.
        if (tokens == 0) std::printf("no tokens\n");
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

}  // namespace

int main() {
    const std::vector<std::string> units = UnitTexts();
    if (int(units.size()) < kUnits) {
        std::printf("not enough Free Pascal sources under /usr/share/fpcsrc (package fpc-source)\n");
        return 1;
    }
    double bytes = 0;
    for (const std::string& text : units) bytes += double(text.size());
    // The process id keeps two benchmarks running at the same time out of each other's directory.
    const fs::path dir = fs::temp_directory_path() / ("qvbench-group-" + std::to_string(getpid()));

    std::vector<double> strip, tokenize, peak;
    for (int r = 0; r < kRuns; ++r) {
        WriteGroup(dir, units);  // the strip rewrites the units: a fresh group each run
        const TRun run = RunStrip(dir);
        if (run.Status != 0) {
            std::printf("quorvel strip --group failed (status %d)\n", run.Status);
            fs::remove_all(dir);
            return 1;
        }
        strip.push_back(run.Seconds);
        peak.push_back(run.PeakBytes);
        // The baseline is timed right after each strip, so slow spells of the machine tend to
        // weigh on both figures.
        tokenize.push_back(TokenizerPassSeconds(units));
    }
    fs::remove_all(dir);
    std::sort(strip.begin(), strip.end());
    std::sort(tokenize.begin(), tokenize.end());
    std::sort(peak.begin(), peak.end());
    // Index 3 / 2 = 1 is the middle of three sorted values: times of 2.6, 2.0 and 2.1 s give 2.1
    // s. The three medians are taken separately and may come from different runs.
    const double s = strip[kRuns / 2], t = tokenize[kRuns / 2], m = peak[kRuns / 2];
    std::printf("group of %d units, %.1f MB: quorvel strip --group %.2f s, one tokenizer pass %.3f s, peak RSS %.0f MB\n",
                kUnits, bytes / 1e6, s, t, m / 1e6);
    PrintGoal("strip --group of 2,000 units / one tokenizer pass", s / t, TGoalKind::AtMost, 8);
    PrintGoal("strip --group peak resident size / the group's text", m / bytes, TGoalKind::AtMost, 3);
    return 0;
}
