// Start-up of the headless IDE with the add-in loaded and its menu built,
// against starting the same host with no wizard library, in the same run;
// and the add-in's share of that (with minus without) against a plain
// dlopen (RTLD_NOW) and dlclose of the same library.  The goal: the add-in's
// load, start and menu at most 1.5 times the plain load.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <cstdio>
#include <map>

#include "bench/Goal.h"

#include "host/Host.h"
#include "platform/rtl/Registry.h"

namespace {

void ListAddin(bool withAddin) {
    qv::RegistryClose();  // an empty registry in memory
    if (!withAddin) return;
    qv::TRegistry reg;
    reg.OpenKey("Software\\Borland\\Delphi\\6.0\\Experts", true);
    reg.WriteString("Quorvel", QV_ADDIN_LIBRARY);
}

void StartAndStop(benchmark::State& state, bool withAddin) {
    ListAddin(withAddin);
    for (auto _ : state) {
        qv::THostIDE host;
        host.Startup();
        benchmark::DoNotOptimize(host.MainMenu()->Items()->Count());
    }
}

void BM_HostWithoutAddin(benchmark::State& state) { StartAndStop(state, false); }
void BM_HostWithAddin(benchmark::State& state) { StartAndStop(state, true); }
void BM_PlainDlopen(benchmark::State& state) {
    for (auto _ : state) {
        void* library = dlopen(QV_ADDIN_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) return state.SkipWithError(dlerror());
        benchmark::DoNotOptimize(library);
        dlclose(library);
    }
}

BENCHMARK(BM_PlainDlopen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HostWithoutAddin)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HostWithAddin)->Unit(benchmark::kMicrosecond);

// Prints the ratio of the two after the usual table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) perIteration_[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const double base = perIteration_["BM_HostWithoutAddin"], with = perIteration_["BM_HostWithAddin"];
        const double plain = perIteration_["BM_PlainDlopen"];
        if (base > 0) std::printf("start-up with the add-in / without: %.2fx\n", with / base);
        if (plain > 0 && base > 0)
            PrintGoal("add-in load, start and menu / plain dlopen+dlclose", (with - base) / plain, TGoalKind::AtMost,
                      1.5);
    }

private:
    std::map<std::string, double> perIteration_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
