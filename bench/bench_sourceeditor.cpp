// Deleting 200,000 pieces front to back from a 10 MB unit through the host's
// source editor, each piece one undoable writer taken and released through
// the IDE interfaces (as the comment striper does), against one pass copying
// the same text, measured in the same run.
//
//   build-*/bin/bench_sourceeditor
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/Host.h"
#include "host/HostModuleServices.h"
#include "platform/rtl/Registry.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The loop adds up deletions and copies separately, which the library's single timer cannot do.
double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// Pascal-looking lines with CR LF ends, Size bytes.
std::string UnitText(size_t size) {
    const std::string line = "  Result := Result + Items[I].Value; { running total }\r\n";
    std::string text = "unit Big;\r\n";
    while (text.size() < size) text += line;
    // Cuts the last line so the length is exactly size, on which the check after the deletions
    // relies.
    text.resize(size);
    return text;
}

void BM_SourceEditorDeletions(benchmark::State& state) {
    const size_t size = size_t(state.range(0)), pieces = size_t(state.range(1));
    const fs::path dir = fs::temp_directory_path() / ("qvbench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string text = UnitText(size);
    std::ofstream(dir / "Big.pas", std::ios::binary) << text;
    qv::THostOptions options;
    // The registry file lives in the temporary folder and goes away with it.
    options.RegistryPath = (dir / "registry.reg").string();
    options.LoadWizards = false;
    auto host = std::make_unique<qv::THostIDE>(options);
    // For 10 MB and 200,000 pieces, spacing is 10485760 / 200000 = 52 and length 12. The minimum
    // keeps a piece from reaching into the next.
    const size_t spacing = size / pieces, length = std::min<size_t>(12, spacing);

    double deleteSeconds = 0, copySeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Opened anew for each iteration, since the deletions before have changed the buffer.
        qv::Intf<qv::IOTAModule> module = host->Modules().OpenModule((dir / "Big.pas").string());
        auto editor = qv::Supports<qv::IOTASourceEditor>(module->GetModuleFileEditor(0));
        state.ResumeTiming();
        auto start = Clock::now();
        size_t deleted = 0;
        for (size_t i = 0; i < pieces; ++i) {
            // i * spacing is a position in the original text; taking off what is already deleted
            // gives the current one. For i = 3: 156 - 36 = 120.
            const int at = int(i * spacing - deleted);
            // Released at the end of each pass, before the next writer is taken, so each piece has
            // its own writer.
            qv::Intf<qv::IOTAEditWriter> writer = editor->CreateUndoableWriter();
            writer->CopyTo(at);
            writer->DeleteTo(at + int(length));
            deleted += length;
        }
        deleteSeconds += Seconds(start);
        state.PauseTiming();
        if (host->Modules().TopEditor()->Buffer().Size() != size - pieces * length)
            state.SkipWithError("wrong size after the deletions");
        // The shortest of five copies counts, to damp noise; the two library calls keep the
        // compiler from dropping the unused copy.
        double bestCopy = 1e9;
        for (int k = 0; k < 5; ++k) {
            start = Clock::now();
            std::string copy = text;
            benchmark::DoNotOptimize(copy.data());
            benchmark::ClobberMemory();
            bestCopy = std::min(bestCopy, Seconds(start));
        }
        copySeconds += bestCopy;
        // Let go before the module closes, so no reference to the editor is held across the close.
        editor.reset();
        module->Close();
        state.ResumeTiming();
    }
    state.counters["delete_vs_copy"] = deleteSeconds / copySeconds;
    state.counters["ns_per_piece"] = deleteSeconds * 1e9 / (double(pieces) * double(state.iterations()));
    // The host goes before the registry is closed, and both before the folder holding the registry
    // file is deleted.
    host.reset();
    qv::RegistryClose();
    fs::remove_all(dir);
}

}  // namespace

// Size and pieces double together, so spacing stays 52 and ns_per_piece can be compared between
// rows.
BENCHMARK(BM_SourceEditorDeletions)
    ->Args({5 << 20, 100000})
    ->Args({10 << 20, 200000})
    ->Args({20 << 20, 400000})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
