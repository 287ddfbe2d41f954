// Tokenizing the whole Free Pascal tree (*.pp, *.pas, *.inc under
// /usr/share/fpcsrc, concatenated into one buffer), as it is (LF) and with
// CR LF line ends, each against a baseline over the same buffer in the same
// run: one pass counting the line ends with memchr.  Prints the ratio of
// tokenizer to baseline throughput; the goal is at least 0.25.
//
// The peer: Free Pascal's own scanner (fcl-passrc's TPascalScanner,
// bench/peers/peer_scanner.pp) fetching every token of the same files, one
// file at a time, against our tokenizer doing the same on the files the peer
// read without an error.  The goal is at least 20 times the peer's rate.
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
#include "bench/Goal.h"
#include "bench/MedianRates.h"
#include "bench/PeerProgram.h"

namespace {

namespace fs = std::filesystem;

std::string FileText(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The Pascal files of the tree in a stable order, without the few that hold
// a NUL byte (a NUL would end the text for our tokenizer).
const std::vector<std::string>& FpcFiles() {
    static const std::vector<std::string> files = [] {
        std::vector<std::string> found;
        std::error_code ec;
        for (fs::recursive_directory_iterator it("/usr/share/fpcsrc", ec), end; !ec && it != end; it.increment(ec)) {
            const std::string ext = it->path().extension().string();
            if (it->is_regular_file() && (ext == ".pp" || ext == ".pas" || ext == ".inc"))
                if (FileText(it->path().string()).find('\0') == std::string::npos) found.push_back(it->path().string());
        }
        std::sort(found.begin(), found.end());
        return found;
    }();
    return files;
}

const std::string& FpcTree() {
    static const std::string tree = [] {
        std::string all;
        for (const std::string& file : FpcFiles()) all += FileText(file);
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

// The files the peer scanned, each its own text, and the peer's result.
std::vector<std::string> gPeerTexts;
size_t gPeerBytes = 0;
TPeerResult gPeer;

void TokenizePeerFiles(benchmark::State& state) {
    if (gPeerTexts.empty()) return state.SkipWithError(gPeer.Why.c_str());
    for (auto _ : state) {
        size_t tokens = 0;
        for (const std::string& text : gPeerTexts) {
            qv::TQVPasParser parser;
            parser.SetText(text.c_str());
            do {
                parser.Next();
                ++tokens;
            } while (parser.Token().Kind != qv::tkEndOfText);
        }
        benchmark::DoNotOptimize(tokens);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(gPeerBytes));
}

// Each run is repeated; the ratio uses the medians, which shrug off the
// moments another process takes the machine.
constexpr int kRepeats = 7;
BENCHMARK(MemchrLineEnds)->ArgName("crlf")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(kRepeats);
BENCHMARK(Tokenize)->ArgName("crlf")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(kRepeats);
BENCHMARK(TokenizePeerFiles)->Unit(benchmark::kMillisecond)->Repetitions(kRepeats);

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
            std::printf("Tokenize%s/repeats:%d: %.0f MB/s, memchr baseline %.0f MB/s\n", buffer.c_str(), kRepeats,
                        rate / 1e6, base / 1e6);
            PrintGoal(("tokenizer / memchr pass" + buffer).c_str(), rate / base, TGoalKind::AtLeast, 0.25);
        }
        const double ours = Rate("TokenizePeerFiles");
        if (gPeer.Ran && ours > 0) {
            std::printf("Tokenize the peer's %zu files: %.0f MB/s, peer TPascalScanner %.1f MB/s\n",
                        gPeerTexts.size(), ours / 1e6, gPeer.Rate() / 1e6);
            PrintGoal("tokenizer / fcl-passrc TPascalScanner", ours / gPeer.Rate(), TGoalKind::AtLeast, 20);
        } else
            std::printf("Peer TPascalScanner: %s\n", gPeer.Why.c_str());
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::printf("Free Pascal tree: %zu bytes (LF), %zu bytes (CR LF)\n", FpcTree().size(), FpcTreeCrLf().size());
    gPeer = RunPeer(QV_PEER_SCANNER, FpcFiles(), 3);
    for (const std::string& file : gPeer.CleanFiles) gPeerTexts.push_back(FileText(file));
    for (const std::string& text : gPeerTexts) gPeerBytes += text.size();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
