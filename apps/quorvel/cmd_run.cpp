// quorvel run [--quiet] SCRIPT [FILE...]: runs an automation script (from
// standard input for "-") in the headless IDE with the add-in loaded.
#include <filesystem>
#include <ostream>

#include "apps/quorvel/Commands.h"
#include "apps/quorvel/HostSession.h"
#include "apps/quorvel/Input.h"
#include "host/Automation.h"

namespace quorvel {
namespace {

// Runs an automation script in three stages: it parses the script, puts an "open" line in front
// for each extra file, then hands the combined lines to a runner that creates the IDE through a
// factory. A parse error therefore returns 1 before the runner exists. SetupRun binds these
// options to the parser and shares them with the closure that calls RunScript.
struct RunOptions {
    bool Quiet = false;
    std::vector<std::string> Args;  // the script, then files to open
};

int RunScript(CommandContext& ctx, const RunOptions& opt) {
    const bool quiet = opt.Quiet;
    const std::vector<std::string>& rest = opt.Args;
    if (rest.empty()) return UsageError(ctx, "a script is needed");
    qv::TAutomationScript script;
    try {
        // Refused whole before anything runs.
        if (IsStandardInput(rest[0])) script = qv::TAutomationScript::Parse(ReadInput(rest[0]), InputName(rest[0]));
        else script = qv::TAutomationScript::Load(rest[0]);
        // Files given after the script are opened first, as "open" lines would.
        std::string opens;
        // Starts at 1 because rest[0] is the script. Paths become absolute and normalised: with
        // /work as the current folder, src/../Unit1.pas is opened as /work/Unit1.pas.
        for (size_t i = 1; i < rest.size(); ++i) {
            std::string quoted;
            for (char c : std::filesystem::absolute(rest[i]).lexically_normal().string()) {
                // Escaped so that a quote in a file name does not end the quoted argument early:
                // a"b is written as a\"b.
                if (c == '"' || c == '\\') quoted += '\\';
                quoted += c;
            }
            opens += "open \"" + quoted + "\"\n";
        }
        if (!opens.empty()) {
            // Parsed apart from the script, under its own source name, so these lines do not shift
            // the script's numbering. Inserting the range at the front keeps its order: with A.pas
            // and B.pas, A opens, then B, then the script's first line runs.
            qv::TAutomationScript first = qv::TAutomationScript::Parse(opens, "(command line)");
            script.Lines.insert(script.Lines.begin(), first.Lines.begin(), first.Lines.end());
        }
    } catch (const std::exception& e) {
        *ctx.Err << "quorvel: " << e.what() << "\n";
        return 1;
    }
    qv::THostOptions options = HostOptionsFor(ctx);
    // The factory holds its own copy of the options, and each call builds a new THostIDE from
    // them.
    qv::TAutomationRunner runner([options] { return std::make_unique<qv::THostIDE>(options); }, *ctx.Out);
    try {
        runner.Run(script, quiet);
    } catch (const qv::EScriptError& e) {
        // Flushed first so that the output of the steps already run comes before the error message
        // when both streams go to the same place.
        ctx.Out->flush();
        *ctx.Err << "quorvel: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

CommandRun SetupRun(CLI::App& app) {
    auto opt = std::make_shared<RunOptions>();
    app.add_flag("--quiet", opt->Quiet, "do not echo each command with > in front");
    // One vector takes the script and the files, so RunScript itself has to check that the first
    // entry is there.
    app.add_option("SCRIPT", opt->Args, "the script (- for standard input), then files to open first")
        ->type_name("SCRIPT [FILE...]");
    return [opt](CommandContext& ctx) { return RunScript(ctx, *opt); };
}

}  // namespace

QV_COMMAND("run", "run [--quiet] SCRIPT [FILE...]",
           "run an automation script in the headless IDE with the add-in loaded",
           "Starts the headless IDE with the add-in loaded, opens each FILE as an \"open\" line would and runs "
           "the automation SCRIPT (- reads it from standard input): menu commands, shortcuts, dialog answers, "
           "editor edits and checks.  The whole script is read and checked before anything runs.  See "
           "docs/automation.md.",
           "0  every step ran and every check held\n1  the script was refused, a step failed or a check did not "
           "hold; the message names the line\n2  a usage error",
           "quorvel run examples/demo.qvs\necho 'menu Quorvel/Help.../HomePage' | quorvel run -", SetupRun);

}  // namespace quorvel
