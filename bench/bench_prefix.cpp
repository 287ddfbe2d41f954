// Batch prefixing: the Prefix Expert's command over a generated project of
// N forms with 50 components each, every proposal confirmed, in the
// headless IDE with the add-in loaded (opening the project and its forms
// included), against loading the same forms as live forms alone, in the
// same run.  Prints the ratio for each N and how the batch grows from one
// N to the next (linear growth doubles with N).
//
//   build-*/bin/bench_prefix
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/Goal.h"
#include "host/Host.h"
#include "host/HostModuleServices.h"
#include "platform/rtl/Registry.h"
#include "platform/streaming/FormLoader.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"

namespace {

namespace fs = std::filesystem;

// Spread evenly over the five classes of kClasses, ten of each per form.
constexpr int kComponents = 50;

// Class is the type written to the unit and the form file, Base the stem of the component names,
// Prefix the value stored for the class in the registry.
struct TClassUse {
    const char* Class;
    const char* Base;
    const char* Prefix;
};
// Feeds both the generated files and the registry, so each generated component has a prefix. The
// generated units use only Forms, StdCtrls and ExtCtrls; a class from another unit needs that unit
// added to their uses clause.
const TClassUse kClasses[] = {
    {"TButton", "Button", "btn"}, {"TLabel", "Label", "lbl"},       {"TEdit", "Edit", "edt"},
    {"TCheckBox", "CheckBox", "chk"}, {"TPanel", "Panel", "pnl"},
};

// A project folder of N form units, written once per N.
fs::path Project(int forms) {
    // The library may call a benchmark function several times while it looks for an iteration
    // count, and both benchmarks use the same N, so the folder is remembered.
    static std::map<int, fs::path> made;
    if (auto it = made.find(forms); it != made.end()) return it->second;
    // The process id keeps runs at the same time apart. main builds the same name again to delete
    // the folder, so the two must agree.
    const fs::path dir = fs::temp_directory_path() / ("qvbenchprefix-" + std::to_string(getpid()) + "-" + std::to_string(forms));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Starting the uses list with Forms lets each unit put its comma in front.
    std::string dpr = "program P;\r\n\r\nuses\r\n  Forms";
    for (int f = 1; f <= forms; ++f) {
        const std::string unit = "U" + std::to_string(f), form = "F" + std::to_string(f);
        dpr += ",\r\n  " + unit + " in '" + unit + ".pas' {" + form + "}";
        std::string pas = "unit " + unit + ";\r\n\r\ninterface\r\n\r\nuses\r\n  Forms, StdCtrls, ExtCtrls;\r\n\r\ntype\r\n  T" +
                          form + " = class(TForm)\r\n";
        std::string dfm = "object " + form + ": T" + form + "\r\n  Caption = '" + form + "'\r\n";
        int number[std::size(kClasses)] = {};
        for (int c = 0; c < kComponents; ++c) {
            // Classes take turns and number counts each one separately. For c = 7, k is 2, the
            // second TEdit of the form, so it is named Edit2 and gets Top 8 + 28 = 36.
            const size_t k = size_t(c) % std::size(kClasses);
            const std::string name = std::string(kClasses[k].Base) + std::to_string(++number[k]);
            pas += "    " + name + ": " + kClasses[k].Class + ";\r\n";
            dfm += "  object " + name + ": " + kClasses[k].Class + "\r\n    Left = 8\r\n    Top = " + std::to_string(8 + c * 4) +
                   "\r\n  end\r\n";
        }
        pas += "  end;\r\n\r\nvar\r\n  " + form + ": T" + form + ";\r\n\r\nimplementation\r\n\r\n{$R *.dfm}\r\n\r\nend.\r\n";
        dfm += "end\r\n";
        // The temporary streams close at the end of each statement, so the files are complete
        // before a benchmark opens them; binary mode keeps the CR LF ends as written.
        std::ofstream(dir / (unit + ".pas"), std::ios::binary) << pas;
        std::ofstream(dir / (unit + ".dfm"), std::ios::binary) << dfm;
    }
    dpr += ";\r\n\r\nbegin\r\nend.\r\n";
    std::ofstream(dir / "P.dpr", std::ios::binary) << dpr;
    made[forms] = dir;
    return dir;
}

std::string FileText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The baseline of the batch. Reading the .pas and .dfm files from disk falls inside the timing.
void BM_LoadForms(benchmark::State& state) {
    const int forms = int(state.range(0));
    const fs::path dir = Project(forms);
    for (auto _ : state) {
        for (int f = 1; f <= forms; ++f) {
            qv::TFormLoadOptions options;
            options.UnitSource = FileText(dir / ("U" + std::to_string(f) + ".pas"));
            options.KeepUnconvertible = true;
            auto live = qv::TLiveForm::LoadFile((dir / ("U" + std::to_string(f) + ".dfm")).string(), options);
            benchmark::DoNotOptimize(live.get());
        }
    }
    state.counters["components"] = double(forms * kComponents);
}

// Confirms the range and every proposal; nothing else is expected.
class TConfirmAll : public qv::IDialogDriver {
public:
    // Counts the "Modify Component Name" dialogs shown; set to zero before each iteration.
    int Renames = 0;
    // Chooses the button by the caption of the form, clicks it and returns the ModalResult the
    // form then holds. If the button is missing or not a control, the cast gives null, nothing is
    // clicked and ModalResult is returned as it stands.
    int ShowModal(qv::TCustomForm& form) override {
        const char* button = form.Caption() == "Prefix Expert" ? "btnPrefix" : "btnOk";
        if (form.Caption() == "Modify Component Name") ++Renames;
        if (auto* c = dynamic_cast<qv::TControl*>(form.FindComponent(button))) c->Click();
        return form.ModalResult;
    }
    int MessageBox(const std::string& text, const std::string&, unsigned) override {
        std::fprintf(stderr, "unexpected message: %s\n", text.c_str());
        return qv::IDOK;
    }
    void ShowException(const std::string& message) override { std::fprintf(stderr, "error: %s\n", message.c_str()); }
};

// Fills the registry first, as the host needs the add-in's entry at startup, then times only
// opening the project and running the menu command. Creating, starting and destroying the host
// happen while the timing is paused.
void BM_BatchPrefix(benchmark::State& state) {
    const int forms = int(state.range(0));
    const fs::path dir = Project(forms);
    qv::RegistryClose();  // an empty registry in memory
    {
        qv::TRegistry reg;
        reg.OpenKey("Software\\Borland\\Delphi\\6.0\\Experts", true);
        reg.WriteString("Quorvel", QV_ADDIN_LIBRARY);
        reg.CloseKey();
        reg.OpenKey("Software\\Borland\\Delphi\\6.0\\Quorvel\\PrefixExpert\\Prefixes", true);
        for (const TClassUse& c : kClasses) reg.WriteString(c.Class, c.Prefix);
    }
    qv::TCommonDialog::SetHandler([](qv::TCommonDialog&) { return false; });  // no rename file
    TConfirmAll driver;
    for (auto _ : state) {
        state.PauseTiming();
        auto host = std::make_unique<qv::THostIDE>();
        host->App().SetDialogDriver(&driver);
        host->Startup();
        driver.Renames = 0;
        state.ResumeTiming();
        host->Modules().OpenModule((dir / "P.dpr").string());
        host->ClickMenu("Quorvel/Prefix Expert");
        state.PauseTiming();
        // Each iteration must meet every component again: 200 forms need 10,000 dialogs. A smaller
        // or larger count marks the run as failed.
        if (driver.Renames != forms * kComponents) state.SkipWithError("not every component was renamed");
        // Detached first, so that nothing shown while the host is torn down reaches the driver.
        host->App().SetDialogDriver(nullptr);
        host.reset();
        state.ResumeTiming();
    }
    // The handler is set for the whole class, not for one host, so it has to be taken back here.
    qv::TCommonDialog::SetHandler(nullptr);
    state.counters["components"] = double(forms * kComponents);
}

// MinTime and UseRealTime add "/min_time:0.500/real_time" to the benchmark names, which Finalize
// spells out. Changing them, or the values of N, means changing the lookups there and, for N, the
// cleanup in main.
BENCHMARK(BM_LoadForms)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);
BENCHMARK(BM_BatchPrefix)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);

// Prints the ratio of the batch to the loading for each N, and the growth
// of each from one N to the next, after the usual table.
class TRatioReporter : public benchmark::ConsoleReporter {
public:
    // Keeps the real time per iteration under the full benchmark name for Finalize.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) times_[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        double lastLoad = 0, lastBatch = 0;
        for (int n : {100, 200, 400}) {
            // A name that was not run yields 0 from the map, and that N is then skipped.
            const double load = times_["BM_LoadForms/" + std::to_string(n) + "/min_time:0.500/real_time"];
            const double batch = times_["BM_BatchPrefix/" + std::to_string(n) + "/min_time:0.500/real_time"];
            if (load <= 0 || batch <= 0) continue;
            // No growth for the first N, which has nothing before it. Loading times of 100 ms and
            // then 210 ms print 2.10x.
            if (lastLoad > 0)
                std::printf("%d forms: growth from half as many forms: batch %.2fx, loading %.2fx\n", n,
                            batch / lastBatch, load / lastLoad);
            PrintGoal(("batch prefixing " + std::to_string(n) + " forms / loading them").c_str(), batch / load,
                      TGoalKind::AtMost, 3);
            lastLoad = load;
            lastBatch = batch;
        }
    }

private:
    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (int n : {100, 200, 400}) {
        std::error_code ec;
        // With the error code, a folder that cannot be removed does not end the program with an
        // exception.
        fs::remove_all(fs::temp_directory_path() / ("qvbenchprefix-" + std::to_string(getpid()) + "-" + std::to_string(n)), ec);
    }
    return 0;
}
