// Tokenizing the whole Free Pascal tree (*.pp, *.pas, *.inc under
// /usr/share/fpcsrc, concatenated into one buffer), as it is (LF) and with
// CR LF line ends, each against a baseline over the same buffer in the same
// run: one pass counting the line ends with memchr.  Prints the ratio of
// tokenizer to baseline throughput; the goal is at least 0.10.
//
//   build-*/bin/bench_tokenizer
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "addin/sourcetools/QVPasParser.h"
#include "bench/MedianRates.h"

namespace {

namespace fs = std::filesystem;

const std::string& FpcTree() {
    static const std::string tree = [] {
        std::vector<fs::path> files;
        std::error_code ec;
        for (fs::recursive_directory_iterator it("/usr/share/fpcsrc", ec), end; !ec && it != end; it.increment(ec)) {
            const std::string ext = it->path().extension().string();
            if (it->is_regular_file() && (ext == ".pp" || ext == ".pas" || ext == ".inc")) files.push_back(it->path());
        }
        std::sort(files.begin(), files.end());
        std::string all;
        for (const fs::path& file : files) {
            std::ifstream in(file, std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            all.append(bytes, 0, bytes.find('\0'));  // a NUL would end the text
        }
        return all;
    }();
    return tree;
}

const std::string& FpcTreeCrLf() {
    static const std::string tree = [] {
        std::string out;
        out.reserve(FpcTree().size() * 105 / 100);
        for (char c : FpcTree()) {
            if (c == '\n' && (out.empty() || out.back() != '\r')) out += '\r';
            out += c;
        }
        return out;
    }();
    return tree;
}

const std::string& Buffer(int64_t which) { return which == 0 ? FpcTree() : FpcTreeCrLf(); }

void MemchrLineEnds(benchmark::State& state) {
    const std::string& text = Buffer(state.range(0));
    if (text.empty()) return state.SkipWithError("no Free Pascal sources under /usr/share/fpcsrc");
    for (auto _ : state) {
        size_t lines = 0;
        const char* p = text.data();
        const char* end = p + text.size();
        while ((p = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p))))) {
            ++lines;
            ++p;
        }
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void Tokenize(benchmark::State& state) {
    const std::string& text = Buffer(state.range(0));
    if (text.empty()) return state.SkipWithError("no Free Pascal sources under /usr/share/fpcsrc");
    size_t tokens = 0;
    for (auto _ : state) {
        qv::TQVPasParser parser;
        parser.SetText(text.c_str());
        tokens = 0;
        do {
            parser.Next();
            ++tokens;
        } while (parser.Token().Kind != qv::tkEndOfText);
        benchmark::DoNotOptimize(tokens);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    state.counters["tokens"] = double(tokens);
}

// Each run is repeated; the ratio uses the medians, which shrug off the
// moments another process takes the machine.
constexpr int kRepeats = 7;
BENCHMARK(MemchrLineEnds)->ArgName("crlf")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(kRepeats);
BENCHMARK(Tokenize)->ArgName("crlf")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(kRepeats);

// Prints the runs as usual, then the ratio of the median throughputs,
// tokenizer / baseline, per buffer.
class RatioReporter : public TMedianRateReporter {
public:
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const auto& [name, rate] : Rates()) {
            if (name.rfind("Tokenize/", 0) != 0) continue;
            const std::string buffer = name.substr(name.find('/'));  // "/crlf:0"
            const double base = Rate("MemchrLineEnds" + buffer);
            if (base <= 0) continue;
            std::printf("Tokenize%s/repeats:%d: %.0f MB/s, memchr baseline %.0f MB/s, ratio %.3f (goal >= 0.10)\n",
                        buffer.c_str(), kRepeats, rate / 1e6, base / 1e6, rate / base);
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::printf("Free Pascal tree: %zu bytes (LF), %zu bytes (CR LF)\n", FpcTree().size(), FpcTreeCrLf().size());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
