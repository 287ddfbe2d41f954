// The desktop front end against headless baselines, in the same run:
// opening the configuration dialog (all experts listed) rendered as Qt
// widgets against the same dialog opened headless; and typing into a
// 10,000-line unit in an editor coloured by the tokenizer against a plain
// QPlainTextEdit typing the same (goal: at most 2 times).  Runs on Qt's
// offscreen platform.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPlainTextEdit>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

#include "bench/Goal.h"
#include "frontend/QtFormRenderer.h"
#include "frontend/QtPascalHighlighter.h"
#include "host/Host.h"
#include "platform/rtl/Registry.h"

namespace {

// Answers every dialog with Cancel; renders it first when asked to.
class TBenchDriver : public qv::IDialogDriver {
public:
    qv::TQtFormRenderer* Renderer = nullptr;
    int ShowModal(qv::TCustomForm& form) override {
        if (Renderer) {
            Renderer->Render(form)->show();
            QApplication::processEvents();
            Renderer->Release(form);
        }
        return qv::mrCancel;
    }
    int MessageBox(const std::string&, const std::string&, unsigned) override { return qv::IDOK; }
    void ShowException(const std::string&) override {}
};

qv::THostIDE& Host(TBenchDriver& driver) {
    static std::unique_ptr<qv::THostIDE> host;
    if (!host) {
        qv::RegistryClose();
        qv::TRegistry reg;
        reg.OpenKey("Software\\Borland\\Delphi\\6.0\\Experts", true);
        reg.WriteString("Quorvel", QV_ADDIN_LIBRARY);
        host = std::make_unique<qv::THostIDE>();
        host->Startup();
    }
    host->App().SetDialogDriver(&driver);
    return *host;
}

void OpenConfiguration(benchmark::State& state, bool rendered) {
    TBenchDriver driver;
    qv::TQtFormRenderer renderer;
    if (rendered) driver.Renderer = &renderer;
    qv::THostIDE& host = Host(driver);
    for (auto _ : state) benchmark::DoNotOptimize(host.ClickMenu("Quorvel/Configuration..."));
    host.App().SetDialogDriver(nullptr);
}
void BM_ConfigurationHeadless(benchmark::State& state) { OpenConfiguration(state, false); }
void BM_ConfigurationRendered(benchmark::State& state) { OpenConfiguration(state, true); }

QString Unit(int lines) {
    QString text = "unit Big;\n\ninterface\n\nimplementation\n\n";
    for (int i = 0; text.count('\n') < lines; ++i)
        text += QString("procedure P%1; { a comment } begin Writeln('text', %1); end;\n").arg(i);
    return text + "end.\n";
}

// Types 100 characters in the middle of the unit, one keystroke each.
void Type(benchmark::State& state, bool coloured, int lines) {
    QPlainTextEdit edit;
    std::unique_ptr<qv::TQtPascalHighlighter> colours;
    if (coloured) colours = std::make_unique<qv::TQtPascalHighlighter>(edit.document());
    edit.setPlainText(Unit(lines));
    QTextCursor cursor(edit.document()->findBlockByNumber(lines / 2));
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) cursor.insertText(QString(QChar('a' + i % 26)));
        state.PauseTiming();
        for (int i = 0; i < 100; ++i) cursor.deletePreviousChar();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
void BM_TypePlain10k(benchmark::State& state) { Type(state, false, 10000); }
void BM_TypeColoured10k(benchmark::State& state) { Type(state, true, 10000); }

BENCHMARK(BM_ConfigurationHeadless)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ConfigurationRendered)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TypePlain10k)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TypeColoured10k)->Unit(benchmark::kMicrosecond);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) time_[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        if (time_["BM_ConfigurationHeadless"] > 0)
            std::printf("configuration dialog rendered / headless: %.2fx\n",
                        time_["BM_ConfigurationRendered"] / time_["BM_ConfigurationHeadless"]);
        if (time_["BM_TypePlain10k"] > 0)
            PrintGoal("typing, coloured / plain editor (10,000 lines)",
                      time_["BM_TypeColoured10k"] / time_["BM_TypePlain10k"], TGoalKind::AtMost, 2.0);
    }

private:
    std::map<std::string, double> time_;
};

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
