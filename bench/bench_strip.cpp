// Stripping every comment of a large unit through the host's source editor
// (copy to the clipboard, read, find the comments, one undoable deletion
// each) against one tokenizer pass over the same text, in the same run.
// Three sizes with the same density of comments show whether the strip
// stays linear: its time per comment must not grow with the unit.  The
// bytes the strip holds at its peak, beyond what was live before it, are
// counted through the global allocator and given as a multiple of the
// text's size; the text the strip leaves on the clipboard counts too.
//
//   build-*/bin/bench_strip
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>

#include "host/Host.h"
#include "host/HostEditor.h"
#include "host/HostModuleServices.h"
#include "platform/rtl/Clipbrd.h"
#include "platform/rtl/Registry.h"
#include "addin/sourcetools/QVCommentStriper.h"
#include "addin/core/QVOTALib.h"
#include "addin/sourcetools/QVPasParser.h"
#include "bench/Goal.h"

// --- live and peak bytes of the process's allocations ----------------------------
namespace {

// The figure of the goal from the last run of the 10 MB case; printed once
// all benchmarks have run.
double gGoalFigure = -1;
std::atomic<int64_t> gLive{0};
std::atomic<int64_t> gPeak{0};
constexpr size_t kHeader = alignof(std::max_align_t);

void* CountedAlloc(size_t size) {
    void* block = std::malloc(size + kHeader);
    if (!block) throw std::bad_alloc();
    *static_cast<size_t*>(block) = size;
    const int64_t live = gLive.fetch_add(int64_t(size)) + int64_t(size);
    int64_t peak = gPeak.load();
    while (live > peak && !gPeak.compare_exchange_weak(peak, live)) {
    }
    return static_cast<char*>(block) + kHeader;
}
void CountedFree(void* p) {
    if (!p) return;
    void* block = static_cast<char*>(p) - kHeader;
    gLive.fetch_sub(int64_t(*static_cast<size_t*>(block)));
    std::free(block);
}
}  // namespace

void* operator new(size_t size) { return CountedAlloc(size); }
void* operator new[](size_t size) { return CountedAlloc(size); }
void operator delete(void* p) noexcept { CountedFree(p); }
void operator delete[](void* p) noexcept { CountedFree(p); }
void operator delete(void* p, size_t) noexcept { CountedFree(p); }
void operator delete[](void* p, size_t) noexcept { CountedFree(p); }

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// Pascal lines with CR LF ends, one comment each and about 54 bytes a
// line: brace, paren and line comments, a to-do comment, comments between
// tokens that would join, directives that stay.
std::string UnitText(size_t comments) {
    static const char* const kLines[] = {
        "  Total := Total + Items[I].Value; { running total }\r\n",
        "  if Count > 0 then Inc(Done); // one more done here\r\n",
        "  Result := Copy(Name, 1, Len) (* no trailing dot *);\r\n",
        "  {$IFDEF DEBUG} Check(Total); {$ENDIF} { TODO x }\r\n",
        "  Value:{ keep apart }=Value + 1; Total := Total - 1;\r\n",
        "  if Ready then begin{x}end else Total := Total - 1;\r\n",
    };
    std::string text = "unit Big;\r\n\r\ninterface\r\n\r\nimplementation\r\n\r\n";
    for (size_t i = 0; i < comments; ++i) text += kLines[i % 6];
    return text + "end.\r\n";
}

// The baseline: the best of three tokenizer passes over the text.
double TokenizerPassSeconds(const std::string& text) {
    double best = 1e9;
    for (int k = 0; k < 3; ++k) {
        auto start = Clock::now();
        qv::TQVPasParser parser;
        parser.SetText(text.c_str());
        size_t tokens = 0;
        do {
            parser.Next();
            ++tokens;
        } while (parser.Token().Kind != qv::tkEndOfText);
        benchmark::DoNotOptimize(tokens);
        best = std::min(best, Seconds(start));
    }
    return best;
}

void BM_StripAgainstOneTokenizerPass(benchmark::State& state) {
    const size_t wanted = size_t(state.range(0));
    const fs::path dir = fs::temp_directory_path() / ("qvbench-strip-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string text = UnitText(wanted);
    std::ofstream(dir / "Big.pas", std::ios::binary) << text;
    qv::THostOptions options;
    options.RegistryPath = (dir / "registry.reg").string();
    options.LoadWizards = false;
    auto host = std::make_unique<qv::THostIDE>(options);
    qv::TQVCommentStripEngine engine;

    double stripSeconds = 0, tokenSeconds = 0, peakBytes = 0;
    size_t comments = 0;
    for (auto _ : state) {
        state.PauseTiming();
        qv::Intf<qv::IOTAModule> module = host->Modules().OpenModule((dir / "Big.pas").string());
        auto editor = qv::Supports<qv::IOTASourceEditor>(module->GetModuleFileEditor(0));
        // The previous strip's text leaves the clipboard first, so that the
        // new text's arrival is not offset by the old one's release.
        qv::Clipboard().Clear();
        const int64_t liveBefore = gLive.load();
        gPeak.store(liveBefore);
        state.ResumeTiming();

        auto start = Clock::now();
        engine.StripEditor(editor);
        stripSeconds += Seconds(start);

        state.PauseTiming();
        peakBytes = std::max(peakBytes, double(gPeak.load() - liveBefore));
        comments = size_t(engine.CommentCount());
        const auto& buffer = dynamic_cast<qv::THostSourceEditor*>(editor.get())->Buffer();
        if (comments != wanted || buffer.UndoCount() < comments)
            state.SkipWithError("not every comment was its own undo step");
        tokenSeconds += TokenizerPassSeconds(text);
        editor.reset();
        module->Close();
        state.ResumeTiming();
    }
    state.counters["text_MB"] = double(text.size()) / (1 << 20);
    state.counters["comments"] = double(comments);
    state.counters["strip_vs_tokenizer"] = stripSeconds / tokenSeconds;
    state.counters["ns_per_comment"] = stripSeconds * 1e9 / (double(comments) * double(state.iterations()));
    state.counters["peak_vs_text"] = peakBytes / double(text.size());
    if (wanted == 200000 && state.iterations() > 0)
        gGoalFigure = stripSeconds / tokenSeconds;
    host.reset();
    qv::RegistryClose();
    fs::remove_all(dir);
}

// The strip's steps one by one, each against the same tokenizer pass: the
// copy to the clipboard and the deletions are the host's work, reading the
// text and listing its comments the striper's own.  Memory: what the
// striper itself holds (the text read and the list) and what the editor's
// undo steps add, each as a multiple of the text's size.
void BM_StripSteps(benchmark::State& state) {
    const size_t wanted = size_t(state.range(0));
    const fs::path dir = fs::temp_directory_path() / ("qvbench-steps-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string text = UnitText(wanted);
    std::ofstream(dir / "Big.pas", std::ios::binary) << text;
    qv::THostOptions options;
    options.RegistryPath = (dir / "registry.reg").string();
    options.LoadWizards = false;
    auto host = std::make_unique<qv::THostIDE>(options);

    double clipboard = 0, read = 0, find = 0, remove = 0, token = 0, ownPeak = 0, undoGrowth = 0;
    for (auto _ : state) {
        qv::Intf<qv::IOTAModule> module = host->Modules().OpenModule((dir / "Big.pas").string());
        auto editor = qv::Supports<qv::IOTASourceEditor>(module->GetModuleFileEditor(0));
        auto start = Clock::now();
        qv::CopySourceToClipboard(editor);
        clipboard += Seconds(start);

        const int64_t before = gLive.load();
        gPeak.store(before);
        start = Clock::now();
        qv::TQVCommentStripEngine engine;
        const int32_t length = engine.ReadText(editor);
        read += Seconds(start);
        start = Clock::now();
        engine.FindComments(engine.Text().data(), length);
        find += Seconds(start);
        ownPeak = std::max(ownPeak, double(gPeak.load() - before));

        const int64_t listed = gLive.load();
        start = Clock::now();
        engine.ApplyDeletions(editor);
        remove += Seconds(start);
        undoGrowth = std::max(undoGrowth, double(gLive.load() - listed));
        if (engine.CommentCount() != int(wanted)) state.SkipWithError("not every comment was found");

        token += TokenizerPassSeconds(text);
        editor.reset();
        module->Close();
    }
    state.counters["clipboard_vs_tokenizer"] = clipboard / token;
    state.counters["read_vs_tokenizer"] = read / token;
    state.counters["find_vs_tokenizer"] = find / token;
    state.counters["delete_vs_tokenizer"] = remove / token;
    state.counters["own_peak_vs_text"] = ownPeak / double(text.size());
    state.counters["undo_vs_text"] = undoGrowth / double(text.size());
    host.reset();
    qv::RegistryClose();
    fs::remove_all(dir);
}

}  // namespace

BENCHMARK(BM_StripSteps)->Arg(200000)->Unit(benchmark::kMillisecond);

// 200,000 comments make about 10 MB; half and twice that beside it.
BENCHMARK(BM_StripAgainstOneTokenizerPass)
    ->Arg(100000)
    ->Arg(200000)
    ->Arg(400000)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (gGoalFigure >= 0)
        PrintGoal("strip of a 10 MB unit with 200,000 comments / one tokenizer pass", gGoalFigure, TGoalKind::AtMost, 3);
    return 0;
}
