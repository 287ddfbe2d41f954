// The desktop front end against headless baselines, in the same run:
// opening the configuration dialog (all experts listed) rendered as Qt
// widgets against the same dialog opened headless; and typing into a
// 10,000-line unit in the IDE's code editor (coloured by the tokenizer, each
// keystroke going into the edit buffer) against a plain QPlainTextEdit
// typing the same (goal: at most 2 times); and the same editor in a
// 100,000-line unit (goal: time per keystroke flat, at most 1.5 times).
// Runs on Qt's offscreen platform.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextBlock>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

#include "bench/Goal.h"
#include "frontend/QtFormRenderer.h"
#include "frontend/QtCodeEditor.h"
#include "host/EditBuffer.h"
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
    for (int i = 6; i < lines; ++i)
        text += QString("procedure P%1; { a comment } begin Writeln('text', %1); end;\n").arg(i);
    return text + "end.\n";
}

// What is typed: new lines of Pascal with a comment, a string and a
// number, each opened with Enter at the end of the line before, as code is
// added to a unit.
const QString kTyped = "\n  Writeln('typed', 42); { typed note }";
constexpr int kKeystrokes = 10000;

// Types 10,000 characters after the middle line of the unit, one key event
// each, into the editor shown on the screen; then takes them out again,
// untimed.
void TypeInto(benchmark::State& state, QPlainTextEdit& edit, int lines) {
    edit.resize(800, 600);
    edit.show();
    QApplication::processEvents();
    QTextCursor start(edit.document()->findBlockByNumber(lines / 2));
    start.movePosition(QTextCursor::EndOfBlock);
    for (auto _ : state) {
        edit.setTextCursor(start);
        const int from = edit.textCursor().position();
        for (int i = 0; i < kKeystrokes; ++i) {
            const QChar ch = kTyped[i % kTyped.size()];
            const bool enter = ch == '\n';
            QKeyEvent key(QEvent::KeyPress, enter ? int(Qt::Key_Return) : int(ch.toUpper().unicode()), Qt::NoModifier,
                          enter ? QString("\r") : QString(ch));
            QApplication::sendEvent(&edit, &key);
        }
        state.PauseTiming();
        QTextCursor typed = edit.textCursor();
        typed.setPosition(from, QTextCursor::KeepAnchor);
        typed.removeSelectedText();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kKeystrokes);
}

void TypePlain(benchmark::State& state, int lines) {
    QPlainTextEdit edit;
    edit.setLineWrapMode(QPlainTextEdit::NoWrap);
    edit.setPlainText(Unit(lines));
    TypeInto(state, edit, lines);
}
void BM_TypePlain10k(benchmark::State& state) { TypePlain(state, 10000); }
void BM_TypePlain100k(benchmark::State& state) { TypePlain(state, 100000); }

// The IDE's code editor: coloured by the tokenizer, each keystroke going
// into the edit buffer as an undoable edit.
void TypeEditor(benchmark::State& state, int lines) {
    const QByteArray text = Unit(lines).toUtf8();
    qv::EditBuffer buffer(std::string_view(text.constData(), size_t(text.size())));
    qv::TQtCodeEditor edit([] { return static_cast<qv::THostIDE*>(nullptr); });
    edit.ShowBuffer(&buffer);
    TypeInto(state, edit, lines);
    if (buffer.Size() != size_t(text.size())) state.SkipWithError("the edit buffer lost step with the editor");
}
void BM_TypeEditor10k(benchmark::State& state) { TypeEditor(state, 10000); }
void BM_TypeEditor100k(benchmark::State& state) { TypeEditor(state, 100000); }

BENCHMARK(BM_ConfigurationHeadless)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ConfigurationRendered)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TypePlain10k)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TypePlain100k)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TypeEditor10k)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TypeEditor100k)->Unit(benchmark::kMillisecond)->Iterations(3);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            const std::string name = r.benchmark_name();
            time_[name.substr(0, name.find('/'))] = r.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        if (time_["BM_ConfigurationHeadless"] > 0)
            std::printf("configuration dialog rendered / headless: %.2fx\n",
                        time_["BM_ConfigurationRendered"] / time_["BM_ConfigurationHeadless"]);
        if (time_["BM_TypePlain10k"] > 0)
            PrintGoal("typing, coloured / plain editor (10,000 lines)",
                      time_["BM_TypeEditor10k"] / time_["BM_TypePlain10k"], TGoalKind::AtMost, 2.0);
        if (time_["BM_TypeEditor10k"] > 0)
            PrintGoal("time per keystroke, 100,000 / 10,000 lines", time_["BM_TypeEditor100k"] / time_["BM_TypeEditor10k"],
                      TGoalKind::AtMost, 1.5);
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
