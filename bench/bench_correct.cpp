// Checking a generated project (N forms of 50 components each) against 20
// correction rules with the add-in's "Correct Property" window, against
// loading the same forms as live forms alone (opening every unit with its
// form in the host), in the same run.  The rates are forms per second; the
// ratio is the check's time over the loading's, for 50, 100 and 200 forms,
// so it also shows whether the check stays linear in the number of forms.
//
//   build-*/bin/bench_correct
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/Goal.h"
#include "bench/MedianRates.h"
#include "host/Host.h"
#include "host/HostModuleServices.h"
#include "platform/rtl/Registry.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

namespace fs = std::filesystem;

namespace {

constexpr int kComponents = 50;

// The process id keeps two concurrent runs apart, and the form count keeps the project sizes
// apart. Session calls this again to place the registry file, so within one process the same count
// must give the same path.
fs::path ProjectDir(int forms) {
    return fs::temp_directory_path() / ("qvbench-correct-" + std::to_string(getpid()) + "-" + std::to_string(forms));
}

// Unit<i>.pas/.dfm with buttons, edits and labels, and the project.
std::string MakeProject(int forms) {
    const fs::path dir = ProjectDir(forms);
    // Starts from an empty directory, because OpenAll opens whatever .pas files it finds there and
    // a leftover unit would change the number of forms.
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string uses;
    for (int f = 1; f <= forms; ++f) {
        const std::string unit = "Unit" + std::to_string(f), cls = "TForm" + std::to_string(f);
        std::string fields, dfm = "object Form" + std::to_string(f) + ": " + cls +
                                  "\r\n  Left = 0\r\n  Top = 0\r\n  Width = 640\r\n  Height = 480\r\n  Caption = 'Form'\r\n"
                                  "  Font.Name = 'MS Sans Serif'\r\n";
        // The class field and the form object come from the same name and kind, so the unit and
        // its form file agree. The kind follows c % 3 and the numbers follow c: c = 10 gives a
        // TEdit named Edit10 at Left 30, Top 70, Width 70, Height 21, with the text 'text10'.
        for (int c = 1; c <= kComponents; ++c) {
            const char* kind = c % 3 == 0 ? "TButton" : c % 3 == 1 ? "TEdit" : "TLabel";
            const std::string name = std::string(kind + 1) + std::to_string(c);
            fields += "    " + name + ": " + kind + ";\r\n";
            dfm += "  object " + name + ": " + kind + "\r\n    Left = " + std::to_string(c * 3) + "\r\n    Top = " +
                   std::to_string(c * 7) + "\r\n    Width = " + std::to_string(60 + c) + "\r\n    Height = " +
                   std::to_string(20 + c % 9) + "\r\n";
            if (std::string(kind) == "TEdit") dfm += "    Text = 'text" + std::to_string(c) + "'\r\n";
            else dfm += "    Caption = 'OK'\r\n";
            dfm += "  end\r\n";
        }
        dfm += "end\r\n";
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before the next step. Binary mode keeps the \r\n line ends as written.
        std::ofstream(dir / (unit + ".dfm"), std::ios::binary) << dfm;
        std::ofstream(dir / (unit + ".pas"), std::ios::binary)
            << "unit " << unit << ";\r\n\r\ninterface\r\n\r\nuses Forms, StdCtrls;\r\n\r\ntype\r\n  " << cls
            << " = class(TForm)\r\n" << fields << "  end;\r\n\r\nimplementation\r\n\r\n{$R *.dfm}\r\n\r\nend.\r\n";
        // The comma goes before every entry but the first, so the list needs no trimming before
        // the semicolon: two forms give Unit1 in 'Unit1.pas', then a comma, a line break and Unit2
        // in 'Unit2.pas'.
        uses += std::string(f > 1 ? ",\r\n  " : "\r\n  ") + unit + " in '" + unit + ".pas'";
    }
    const fs::path dpr = dir / "Big.dpr";
    std::ofstream(dpr, std::ios::binary) << "program Big;\r\n\r\nuses" << uses << ";\r\n\r\nbegin\r\nend.\r\n";
    return dpr.string();
}

// 20 warning rules over the three classes and their ancestors, in the
// three comparison modes, some with dotted paths.
void WriteRules(const std::string& registry) {
    // The inner block ends the life of reg before RegistryClose runs. The host is later given the
    // same path in its options.
    qv::RegistryOpen(registry);
    {
        qv::TRegistry reg;
        reg.OpenKey("Software\\Borland\\Delphi\\6.0\\Experts", true);
        reg.WriteString("Quorvel", QV_ADDIN_LIBRARY);
        reg.CloseKey();
        reg.OpenKey("Software\\Borland\\Delphi\\6.0\\Quorvel\\CorrectProperty", true);
        struct Rule {
            const char *Class, *Prop, *Compare, *Value;
        };
        // The count of 20 stands in three places that must change together: this array, DefCount
        // and the loop bound. A shorter initializer list would leave null pointers in the last
        // rules.
        const Rule rules[20] = {
            {"TButton", "Width", "0", "100"},         {"TButton", "Height", "5", "25"},
            {"TButton", "Caption", "4", "OK"},        {"TButton", "Font.Name", "5", "Tahoma"},
            {"TButton", "Left", "1", "10"},           {"TEdit", "Text", "4", "text5"},
            {"TEdit", "Width", "2", "80"},            {"TEdit", "Font.Height", "3", "-11"},
            {"TEdit", "Top", "0", "100"},             {"TEdit", "Height", "4", "22"},
            {"TLabel", "Caption", "5", "OK"},         {"TLabel", "Width", "0", "70"},
            {"TLabel", "Font.Name", "4", "MS Sans Serif"}, {"TLabel", "Left", "2", "50"},
            {"TWinControl", "Width", "0", "500"},     {"TWinControl", "Height", "1", "30"},
            {"TControl", "Top", "2", "0"},            {"TControl", "Left", "4", "1.5"},
            {"TControl", "Font.Size", "0", "8"},      {"TControl", "Width", "5", "0"},
        };
        reg.WriteString("DefCount", "20");
        // The value names are numbered from 0, so the last rule is stored under CompName19,
        // PropName19 and so on. The compared value is also written as ToValue.
        for (int i = 0; i < 20; ++i) {
            const std::string n = std::to_string(i);
            reg.WriteString("CompName" + n, rules[i].Class);
            reg.WriteString("PropName" + n, rules[i].Prop);
            reg.WriteString("Active" + n, "1");
            reg.WriteString("Compare" + n, rules[i].Compare);
            reg.WriteString("Value" + n, rules[i].Value);
            reg.WriteString("Action" + n, "0");
            reg.WriteString("ToValue" + n, rules[i].Value);
        }
    }
    qv::RegistryClose();
}

// Owns one generated project, its registry file and a started host. The rules are written before
// Startup, so the host starts with them in place.
struct Session {
    explicit Session(int forms) {
        project = MakeProject(forms);
        registry = (ProjectDir(forms) / "registry.reg").string();
        WriteRules(registry);
        qv::THostOptions options;
        options.RegistryPath = registry;
        host = std::make_unique<qv::THostIDE>(options);
        host->Startup();
    }
    ~Session() {
        // Members are destroyed only after this body, so without the explicit reset the host would
        // outlive the files it has open.
        host.reset();
        fs::remove_all(fs::path(project).parent_path());
    }
    void OpenAll() {
        host->Modules().OpenModule(project);
        for (const auto& entry : fs::directory_iterator(fs::path(project).parent_path()))
            if (entry.path().extension() == ".pas") host->Modules().OpenModule(entry.path().string());
    }
    std::string project, registry;
    std::unique_ptr<qv::THostIDE> host;
};

// Each iteration gets a new session, since a host that already has the forms open would not load
// them again. Building and destroying it happen with the clock paused, leaving only OpenAll timed.
void BM_LoadForms(benchmark::State& state) {
    const int forms = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto session = std::make_unique<Session>(forms);
        state.ResumeTiming();
        session->OpenAll();
        state.PauseTiming();
        session.reset();
        state.ResumeTiming();
    }
    // Forms are counted as bytes so that bytes_per_second, the counter the reporter keeps, reads
    // as forms per second: 2 iterations of 50 forms count as 100.
    state.SetBytesProcessed(int64_t(state.iterations()) * forms);
}

// Opening the project and the window is untimed setup before the loop; one session serves all
// iterations, and each of them clicks the same button again.
void BM_CheckForms(benchmark::State& state) {
    const int forms = int(state.range(0));
    Session session(forms);
    session.OpenAll();
    if (!session.host->ClickMenu("Quorvel/Correct Property")) {
        state.SkipWithError("no Correct Property command");
        return;
    }
    qv::TCustomForm* window = nullptr;
    for (qv::TCustomForm* f : session.host->App().Forms())
        if (f->Caption() == "Correct Property") window = f;
    auto* correct = window ? dynamic_cast<qv::TControl*>(window->FindComponent("btnCorrect")) : nullptr;
    auto* list = window ? dynamic_cast<qv::TListView*>(window->FindComponent("lvResult")) : nullptr;
    // A missing window, a missing component and one of another type all end up as null here.
    if (!correct || !list) {
        state.SkipWithError("no check window");
        return;
    }
    for (auto _ : state) correct->Click();
    state.counters["rows"] = double(list->ItemCount());
    state.SetBytesProcessed(int64_t(state.iterations()) * forms);
}

// The name becomes BM_LoadForms/50/iterations:2/repeats:3, and the reporter cuts it at /repeats.
// Finalize looks up the rest, so another iteration count must be changed there too, or Rate
// returns 0 and no goal is printed.
BENCHMARK(BM_LoadForms)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond)->Repetitions(3)
    ->ReportAggregatesOnly(true)->Iterations(2);
BENCHMARK(BM_CheckForms)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond)->Repetitions(3)
    ->ReportAggregatesOnly(true)->Iterations(2);

class TRatioReporter : public TMedianRateReporter {
public:
    void Finalize() override {
        TMedianRateReporter::Finalize();
        for (int forms : {50, 100, 200}) {
            const double load = Rate("BM_LoadForms/" + std::to_string(forms) + "/iterations:2");
            const double check = Rate("BM_CheckForms/" + std::to_string(forms) + "/iterations:2");
            // A rate is 0 when a filter left that benchmark out or it was skipped with an error;
            // the size is then passed over, which also avoids dividing by zero.
            if (load > 0 && check > 0) {
                std::printf("%d forms: check %.0f forms/s, load %.0f forms/s\n", forms, check, load);
                // Time is the inverse of rate, so load over check is the check's time over the
                // loading's: 100 forms/s loaded and 50 checked give 2, which just holds.
                PrintGoal(("correcting " + std::to_string(forms) + " forms / loading them").c_str(), load / check,
                          TGoalKind::AtMost, 2);
            }
        }
    }
};

}  // namespace

// A missed goal shows only in the printed line; the exit status stays 0.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
