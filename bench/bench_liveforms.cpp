// Live forms of all form files of the lazarus-src package: building the
// components of each file (values that do not fit kept as read) and
// writing the form back, each against a baseline in the same run that does
// the same on the form-file tree alone (reading the text, writing it back).
// Prints MB/s of form text and the ratio to the baseline.
//
//   build-*/bin/bench_liveforms
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/streaming/FormFile.h"
#include "platform/streaming/FormLoader.h"
#include "bench/LazarusFormFiles.h"
#include "bench/MedianRates.h"

namespace {

namespace fs = std::filesystem;

// Text, Docs and Forms run in parallel: index i stands for the same file in each, and Bytes is the
// sum of the Text sizes. The read benchmarks start from Text, the write ones from Docs or Forms.
struct TCorpus {
    std::vector<std::string> Text;
    std::vector<qv::TFormDocument> Docs;
    std::vector<std::unique_ptr<qv::TLiveForm>> Forms;
    size_t Bytes = 0;
};

// Shared by the corpus and LoadLive, so the forms that are timed load under the same rules as the
// forms that were accepted.
qv::TFormLoadOptions Options() {
    qv::TFormLoadOptions options;
    options.KeepUnconvertible = true;
    return options;
}

// Built on the first call and kept in a static, so later calls cost only the lookup.
const TCorpus& Corpus() {
    static const TCorpus corpus = [] {
        TCorpus c;
        for (const fs::path& file : LazarusFormFiles()) {
            std::string bytes = FileBytes(file);
            try {
                qv::TFormDocument doc = qv::ReadForm(bytes, file.string());
                if (doc.Format != qv::TFormFormat::Text) continue;
                // Load comes before the other two pushes: if it throws, none of the vectors has
                // grown and they stay in step. It also has to see doc before the move below
                // empties it.
                c.Forms.push_back(qv::TLiveForm::Load(doc, file.string(), Options()));
                c.Text.push_back(std::move(bytes));
                c.Docs.push_back(std::move(doc));
            } catch (const qv::EFormFileError&) {
                // damaged files take no part in the measurement
            }
        }
        for (auto& t : c.Text) c.Bytes += t.size();
        return c;
    }();
    return corpus;
}

void ReadTree(benchmark::State& state) {
    const auto& files = Corpus().Text;
    if (files.empty()) return state.SkipWithError("no Lazarus form files: install lazarus-src");
    for (auto _ : state)
        for (const std::string& f : files) {
            qv::TFormDocument doc = qv::ReadForm(f, "bench");
            benchmark::DoNotOptimize(doc.Root.Properties.data());
        }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Corpus().Bytes));
}

// Starts from the same raw text as ReadTree, so the reading of the text is part of its time and
// the ratio shows what building the components adds.
void LoadLive(benchmark::State& state) {
    const auto& files = Corpus().Text;
    if (files.empty()) return state.SkipWithError("no Lazarus form files: install lazarus-src");
    for (auto _ : state)
        for (const std::string& f : files) {
            auto form = qv::TLiveForm::LoadText(f, "bench", Options());
            benchmark::DoNotOptimize(form->Root());
        }
    // Each of the four benchmarks counts the bytes of form text, the writers too, so a ratio of
    // two rates is a plain ratio of times.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Corpus().Bytes));
}

void WriteTree(benchmark::State& state) {
    const auto& docs = Corpus().Docs;
    if (docs.empty()) return state.SkipWithError("no Lazarus form files: install lazarus-src");
    for (auto _ : state)
        for (const qv::TFormDocument& doc : docs) {
            std::string out = qv::WriteForm(doc);
            benchmark::DoNotOptimize(out.data());
        }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Corpus().Bytes));
}

// Times two steps, turning the live form into a tree and the tree into text; WriteTree does only
// the second.
void WriteLive(benchmark::State& state) {
    const auto& forms = Corpus().Forms;
    if (forms.empty()) return state.SkipWithError("no Lazarus form files: install lazarus-src");
    for (auto _ : state)
        for (const auto& form : forms) {
            std::string out = qv::WriteForm(form->WriteDocument());
            benchmark::DoNotOptimize(out.data());
        }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Corpus().Bytes));
}

// Repeated runs; the ratios use the medians.
BENCHMARK(ReadTree)->Unit(benchmark::kMillisecond)->Repetitions(5);
// Finalize finds the results by these function names; a renamed benchmark must be renamed there
// too.
BENCHMARK(LoadLive)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(WriteTree)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(WriteLive)->Unit(benchmark::kMillisecond)->Repetitions(5);

class RatioReporter : public TMedianRateReporter {
public:
    void Finalize() override {
        ConsoleReporter::Finalize();
        // The first pair spells out its type, which settles the type of the second. A pair lacking
        // a rate, as when a filter leaves one benchmark out, is skipped, which also avoids
        // dividing by zero. Example: 20 MB/s live against 80 MB/s for the tree prints 0.2500.
        for (auto [live, tree] : {std::pair{"LoadLive", "ReadTree"}, {"WriteLive", "WriteTree"}}) {
            const double l = Rate(live), t = Rate(tree);
            if (l <= 0 || t <= 0) continue;
            std::printf("%s: %.1f MB/s, %s baseline %.1f MB/s, ratio %.4f\n", live, l / 1e6, tree, t / 1e6, l / t);
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Loading the corpus here keeps its cost out of the first benchmark that asks for it.
    const TCorpus& c = Corpus();
    std::printf("Lazarus form files: %zu, %zu bytes of text\n", c.Text.size(), c.Bytes);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
