// Reading a project that lists many units (and a group of many projects)
// checks every entry against those before it.  This reads files of 5,000 and
// 50,000 entries in the same run: the counter "per_entry_x" is the cost of
// one entry of the large file over one of the small file, about 1 when the
// check grows with the number of entries and about 10 when it grows with
// their square.
//
//   build-*/bin/bench_projectfiles
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "host/ProjectFiles.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string ProjectText(int units) {
    std::string text = "program Big;\r\n\r\nuses\r\n";
    for (int i = 0; i < units; ++i)
        text += "  Unit" + std::to_string(i) + " in 'src\\Unit" + std::to_string(i) + ".pas'" + (i + 1 < units ? ",\r\n" : ";\r\n");
    return text + "\r\nbegin\r\nend.\r\n";
}

std::string GroupText(int projects) {
    std::string list, rules;
    for (int i = 0; i < projects; ++i) {
        list += " P" + std::to_string(i) + ".exe";
        rules += "P" + std::to_string(i) + ".exe: P" + std::to_string(i) + "\\P" + std::to_string(i) + ".dpr\r\n  $(DCC)\r\n\r\n";
    }
    return "VERSION = BWS.01\r\nPROJECTS =" + list + "\r\n\r\n" + rules;
}

template <class Read>
double SecondsPerEntry(int entries, const std::string& text, Read read) {
    const auto start = Clock::now();
    read(text);
    return std::chrono::duration<double>(Clock::now() - start).count() / entries;
}

void BM_ProjectUnits(benchmark::State& state) {
    const std::string small = ProjectText(5000), large = ProjectText(50000);
    auto read = [](const std::string& text) { benchmark::DoNotOptimize(qv::ParseProjectSource(text, "/tmp/Big.dpr")); };
    double smallSeconds = 0, largeSeconds = 0;
    for (auto _ : state) {
        smallSeconds += SecondsPerEntry(5000, small, read);
        largeSeconds += SecondsPerEntry(50000, large, read);
    }
    state.counters["per_entry_x"] = largeSeconds / smallSeconds;
}

void BM_GroupProjects(benchmark::State& state) {
    const std::string small = GroupText(5000), large = GroupText(50000);
    auto read = [](const std::string& text) {
        benchmark::DoNotOptimize(qv::ParseProjectGroupSource(text, "/tmp/Big.bpg"));
    };
    double smallSeconds = 0, largeSeconds = 0;
    for (auto _ : state) {
        smallSeconds += SecondsPerEntry(5000, small, read);
        largeSeconds += SecondsPerEntry(50000, large, read);
    }
    state.counters["per_entry_x"] = largeSeconds / smallSeconds;
}

}  // namespace

BENCHMARK(BM_ProjectUnits)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroupProjects)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
