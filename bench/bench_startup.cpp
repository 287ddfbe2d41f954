// Start-up of the headless IDE with the add-in loaded and its menu built,
// against starting the same host with no wizard library, in the same run;
// and the add-in's share of that (with minus without) against a plain
// dlopen (RTLD_NOW) and dlclose of the same library.  The goal: the add-in's
// load, start and menu at most 1.5 times the plain load.  The goal's figure
// comes from rounds that time the three one after the other, so that what
// else the machine does weighs on all three alike: the medians of the rounds.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <vector>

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

void StartAndStopOnce() {
    qv::THostIDE host;
    host.Startup();
    benchmark::DoNotOptimize(host.MainMenu()->Items()->Count());
}

void StartAndStop(benchmark::State& state, bool withAddin) {
    ListAddin(withAddin);
    for (auto _ : state) StartAndStopOnce();
}

bool PlainLoadOnce() {
    void* library = dlopen(QV_ADDIN_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return false;
    benchmark::DoNotOptimize(library);
    dlclose(library);
    return true;
}

void BM_HostWithoutAddin(benchmark::State& state) { StartAndStop(state, false); }
void BM_HostWithAddin(benchmark::State& state) { StartAndStop(state, true); }
void BM_PlainDlopen(benchmark::State& state) {
    for (auto _ : state)
        if (!PlainLoadOnce()) return state.SkipWithError(dlerror());
}

// Microseconds of each round's plain load, start without and start with the add-in.
struct TRounds {
    std::vector<double> Plain, Without, With;
};
TRounds gRounds;

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// Each round takes the three in turn, starting with another one each round,
// so that none always runs right after the same other.
void BM_Rounds(benchmark::State& state) {
    using TClock = std::chrono::steady_clock;
    std::vector<double>* times[] = {&gRounds.Plain, &gRounds.Without, &gRounds.With};
    size_t round = 0;
    for (auto _ : state) {
        for (size_t k = 0; k < 3; ++k) {
            const size_t which = (round + k) % 3;
            if (which > 0) {
                state.PauseTiming();
                ListAddin(which == 2);
                state.ResumeTiming();
            }
            const auto from = TClock::now();
            if (which == 0) {
                if (!PlainLoadOnce()) return state.SkipWithError(dlerror());
            } else {
                StartAndStopOnce();
            }
            times[which]->push_back(std::chrono::duration<double, std::micro>(TClock::now() - from).count());
        }
        ++round;
    }
}

BENCHMARK(BM_PlainDlopen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HostWithoutAddin)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HostWithAddin)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Rounds)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

// Prints the ratio of the two after the usual table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) perIteration_[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const double base = Median(gRounds.Without), with = Median(gRounds.With), plain = Median(gRounds.Plain);
        std::printf("medians of %zu rounds: plain load %.0f us, start without the add-in %.0f us, with it %.0f us\n",
                    gRounds.With.size(), plain, base, with);
        if (base > 0) std::printf("start-up with the add-in / without: %.2fx\n", with / base);
        // The same figure from the three loops above, each run on its own.
        const double loopBase = perIteration_["BM_HostWithoutAddin"], loopPlain = perIteration_["BM_PlainDlopen"];
        if (loopPlain > 0 && loopBase > 0)
            std::printf("add-in load, start and menu / plain dlopen+dlclose, from the separate loops: %.2f\n",
                        (perIteration_["BM_HostWithAddin"] - loopBase) / loopPlain);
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
