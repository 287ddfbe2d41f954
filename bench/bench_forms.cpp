// Reading and writing all form files of the lazarus-src package (*.lfm and
// *.dfm below /usr/lib/lazarus and /usr/share/lazarus), in the text format
// they come in and in the binary format they convert to, each against a
// baseline in the same run: copying the same bytes, file by file, into new
// strings.  Prints MB/s and the ratio to the baseline.
//
// The peer: the Free Pascal RTL's ObjectTextToBinary (bench/peers/
// peer_formconvert.pp) converting the same text files to binary, against our
// reader and binary writer doing the same on the files both of us accept.
// The goal is at least 5 times the peer's rate.
//
//   build-*/bin/bench_forms
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/streaming/FormFile.h"
#include "bench/LazarusFormFiles.h"
#include "bench/Goal.h"
#include "bench/MedianRates.h"
#include "bench/PeerProgram.h"

namespace {

namespace fs = std::filesystem;

struct TCorpus {
    std::vector<std::string> Text, Binary;
    std::vector<qv::TFormDocument> Docs;
    size_t TextBytes = 0, BinaryBytes = 0;
};

const TCorpus& Corpus() {
    static const TCorpus corpus = [] {
        TCorpus c;
        for (const fs::path& file : LazarusFormFiles()) {
            std::string bytes = FileBytes(file);
            try {
                qv::TFormDocument doc = qv::ReadForm(bytes, file.string());
                if (doc.Format != qv::TFormFormat::Text) continue;
                c.Binary.push_back(qv::WriteForm(doc, qv::TFormFormat::Binary));
                c.Text.push_back(std::move(bytes));
                c.Docs.push_back(std::move(doc));
            } catch (const qv::EFormFileError&) {
                // damaged files take no part in the measurement
            }
        }
        for (auto& t : c.Text) c.TextBytes += t.size();
        for (auto& b : c.Binary) c.BinaryBytes += b.size();
        return c;
    }();
    return corpus;
}

// range(0): 0 the text files, 1 their binary form.
const std::vector<std::string>& Files(int64_t binary) { return binary ? Corpus().Binary : Corpus().Text; }
size_t Bytes(int64_t binary) { return binary ? Corpus().BinaryBytes : Corpus().TextBytes; }

void CopyBytes(benchmark::State& state) {
    const auto& files = Files(state.range(0));
    if (files.empty()) return state.SkipWithError("no Lazarus form files: install lazarus-src");
    for (auto _ : state) {
        for (const std::string& f : files) {
            std::string copy(f.data(), f.size());
            benchmark::DoNotOptimize(copy.data());
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Bytes(state.range(0))));
}

void Read(benchmark::State& state) {
    const auto& files = Files(state.range(0));
    if (files.empty()) return state.SkipWithError("no Lazarus form files: install lazarus-src");
    for (auto _ : state) {
        for (const std::string& f : files) {
            qv::TFormDocument doc = qv::ReadForm(f, "bench");
            benchmark::DoNotOptimize(doc.Root.Properties.data());
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Bytes(state.range(0))));
}

void Write(benchmark::State& state) {
    const auto& docs = Corpus().Docs;
    if (docs.empty()) return state.SkipWithError("no Lazarus form files: install lazarus-src");
    qv::TFormFormat format = state.range(0) ? qv::TFormFormat::Binary : qv::TFormFormat::Text;
    for (auto _ : state) {
        for (const qv::TFormDocument& doc : docs) {
            std::string out = qv::WriteForm(doc, format);
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Bytes(state.range(0))));
}

// The text files the peer converted (and our reader reads as text), and the
// peer's result.
std::vector<std::string> gPeerTexts;
size_t gPeerBytes = 0;
TPeerResult gPeer;

void TextToBinaryPeerFiles(benchmark::State& state) {
    if (gPeerTexts.empty()) return state.SkipWithError(gPeer.Why.c_str());
    for (auto _ : state) {
        for (const std::string& f : gPeerTexts) {
            std::string out = qv::WriteForm(qv::ReadForm(f, "bench"), qv::TFormFormat::Binary);
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(gPeerBytes));
}

// Repeated runs; the ratios use the medians.
BENCHMARK(CopyBytes)->ArgName("binary")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(Read)->ArgName("binary")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(Write)->ArgName("binary")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(TextToBinaryPeerFiles)->Unit(benchmark::kMillisecond)->Repetitions(5);

class RatioReporter : public TMedianRateReporter {
public:
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const char* format : {"binary:0", "binary:1"}) {
            const double base = Rate(std::string("CopyBytes/") + format);
            if (base <= 0) continue;
            for (const char* op : {"Read", "Write"}) {
                const double rate = Rate(std::string(op) + "/" + format);
                if (rate <= 0) continue;
                std::printf("%s %s: %.1f MB/s, copy baseline %.0f MB/s, ratio %.4f\n", op,
                            format[7] == '1' ? "binary" : "text", rate / 1e6, base / 1e6, rate / base);
            }
        }
        const double ours = Rate("TextToBinaryPeerFiles");
        if (gPeer.Ran && ours > 0) {
            std::printf("Text to binary, %zu files: %.1f MB/s, peer ObjectTextToBinary %.1f MB/s\n",
                        gPeerTexts.size(), ours / 1e6, gPeer.Rate() / 1e6);
            PrintGoal("form text to binary / RTL ObjectTextToBinary", ours / gPeer.Rate(), TGoalKind::AtLeast, 5);
        } else
            std::printf("Peer ObjectTextToBinary: %s\n", gPeer.Why.c_str());
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    const TCorpus& c = Corpus();
    std::printf("Lazarus form files: %zu, %zu bytes as text, %zu bytes as binary\n", c.Text.size(), c.TextBytes,
                c.BinaryBytes);
    std::vector<std::string> textFiles;
    for (const fs::path& file : LazarusFormFiles()) textFiles.push_back(file.string());
    gPeer = RunPeer(QV_PEER_FORMCONVERT, textFiles, 5);
    for (const std::string& file : gPeer.CleanFiles) {
        std::string bytes = FileBytes(file);
        try {
            if (qv::ReadForm(bytes, file).Format != qv::TFormFormat::Text) continue;
        } catch (const qv::EFormFileError&) {
            continue;
        }
        gPeerBytes += bytes.size();
        gPeerTexts.push_back(std::move(bytes));
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
