// The registry saves its file at every change.  This measures what that
// costs when an add-in saves all its settings at once (Writes values through
// the ini-style accessor, into a registry that already holds Keys other
// values), against the same writes saved once at the end of one batch,
// measured in the same run: the ratio "each_write_x" is the price of the
// per-write policy.
//
//   build-*/bin/bench_registry
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "platform/rtl/Registry.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }


void BM_SaveSettings(benchmark::State& state) {
    const int writes = int(state.range(0));
    const int keys = int(state.range(1));
    std::string tmpl = (std::filesystem::temp_directory_path() / "qvbench-XXXXXX").string();
    const std::string dir = mkdtemp(tmpl.data());
    const std::string file = dir + "/registry.reg";
    qv::RegistryOpen(file);
    {
        qv::TRegistryUpdate batch;
        qv::TRegIniFile other("Software\\Other");
        for (int i = 0; i < keys; ++i) other.WriteString("Key" + std::to_string(i), "Name", "some value " + std::to_string(i));
        batch.Commit();
    }
    double eachSeconds = 0, batchSeconds = 0;
    int round = 0;
    for (auto _ : state) {
        ++round;  // new values each round, so every write really changes the store
        auto start = Clock::now();
        {
            qv::TRegIniFile ini("Software\\Borland\\Delphi\\6.0\\Quorvel\\");
            for (int i = 0; i < writes; ++i) ini.WriteInteger("Expert" + std::to_string(i % 10), "Value" + std::to_string(i), i + round);
        }
        eachSeconds += Seconds(start);
        start = Clock::now();
        {
            qv::TRegistryUpdate batch;
            qv::TRegIniFile ini("Software\\Borland\\Delphi\\6.0\\Quorvel\\");
            for (int i = 0; i < writes; ++i) ini.WriteInteger("Expert" + std::to_string(i % 10), "Value" + std::to_string(i), -i - round);
            batch.Commit();
        }
        batchSeconds += Seconds(start);
    }
    qv::RegistryClose();
    std::filesystem::remove_all(dir);
    state.counters["each_write_x"] = eachSeconds / batchSeconds;
    state.counters["each_write_ms"] = 1000 * eachSeconds / double(state.iterations());
}

}  // namespace

BENCHMARK(BM_SaveSettings)->Args({20, 0})->Args({100, 0})->Args({100, 1000})->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
