// Deleting many pieces front to back from a large editor buffer, each piece
// its own undoable writer (as the comment striper does), then undoing every
// step; both against one pass copying the same text, measured in the same
// run.  The ratios stay flat as the text grows when the edits are linear.
//
//   build-*/bin/bench_editbuffer
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/Goal.h"
#include "host/EditBuffer.h"

namespace {

// The figure of the goal from the last run of the 10 MB case; printed once
// all benchmarks have run.
double gGoalFigure = -1;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Real Pascal text: the Free Pascal sources, repeated until Size bytes.
std::string PascalText(size_t size) {
    static std::string sources;
    if (sources.empty()) {
        std::vector<fs::path> files;
        const fs::path root = "/usr/share/fpcsrc";
        if (fs::exists(root))
            for (const auto& item : fs::recursive_directory_iterator(root)) {
                const std::string ext = item.path().extension().string();
                if (item.is_regular_file() && (ext == ".pas" || ext == ".pp" || ext == ".inc")) files.push_back(item.path());
            }
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            std::ifstream in(file, std::ios::binary);
            std::ostringstream content;
            content << in.rdbuf();
            sources += content.str();
            if (sources.size() >= (16u << 20)) break;
        }
    }
    if (sources.empty()) return {};
    std::string text;
    text.reserve(size);
    while (text.size() < size) text.append(sources, 0, std::min(sources.size(), size - text.size()));
    return text;
}

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

void BM_DeletePiecesFrontToBack(benchmark::State& state) {
    const size_t size = static_cast<size_t>(state.range(0));
    const size_t pieces = static_cast<size_t>(state.range(1));
    const std::string text = PascalText(size);
    if (text.empty()) {
        state.SkipWithError("no Pascal sources under /usr/share/fpcsrc (package fpc-source)");
        return;
    }
    const size_t spacing = size / pieces;
    const size_t length = std::min<size_t>(12, spacing);

    double deleteSeconds = 0, undoSeconds = 0, copySeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        qv::EditBuffer buffer(text);
        state.ResumeTiming();

        auto start = Clock::now();
        size_t deleted = 0;
        for (size_t i = 0; i < pieces; ++i) {
            const size_t at = i * spacing - deleted;
            qv::EditBufferWriter writer = buffer.CreateUndoableWriter();
            writer.CopyTo(at);
            writer.DeleteTo(at + length);
            deleted += length;
        }
        deleteSeconds += Seconds(start);

        state.PauseTiming();
        if (buffer.Size() != size - pieces * length) state.SkipWithError("wrong size after the deletions");
        start = Clock::now();
        while (buffer.Undo()) {}
        undoSeconds += Seconds(start);
        if (buffer.Size() != size) state.SkipWithError("wrong size after undoing");

        // Baseline: one pass copying the same text (the best of a few, as a
        // single 10 MB copy is short enough to be noisy).
        double bestCopy = 1e9;
        for (int k = 0; k < 5; ++k) {
            start = Clock::now();
            std::string copy = text;
            benchmark::DoNotOptimize(copy.data());
            benchmark::ClobberMemory();
            bestCopy = std::min(bestCopy, Seconds(start));
        }
        copySeconds += bestCopy;
        state.ResumeTiming();
    }
    state.counters["delete_vs_copy"] = deleteSeconds / copySeconds;
    state.counters["undo_vs_copy"] = undoSeconds / copySeconds;
    if (size == (10u << 20) && pieces == 200000 && state.iterations() > 0)
        gGoalFigure = deleteSeconds / copySeconds;
    state.counters["ns_per_piece"] = deleteSeconds * 1e9 / (static_cast<double>(pieces) * state.iterations());
}

}  // namespace

// 10 MB with 200,000 pieces, and half and double of both, to show the cost
// stays linear.
BENCHMARK(BM_DeletePiecesFrontToBack)
    ->Args({5 << 20, 100000})
    ->Args({10 << 20, 200000})
    ->Args({20 << 20, 400000})
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (gGoalFigure >= 0)
        PrintGoal("200,000 undoable deletions in a 10 MB buffer / one copy", gGoalFigure, TGoalKind::AtMost, 5);
    return 0;
}
