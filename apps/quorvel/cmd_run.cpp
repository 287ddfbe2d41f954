// quorvel run [--quiet] SCRIPT: runs an automation script in the headless
// IDE with the add-in loaded.
#include <filesystem>
#include <ostream>

#include "apps/quorvel/Commands.h"
#include "apps/quorvel/HostSession.h"
#include "host/Automation.h"

namespace quorvel {
namespace {

int RunScript(CommandContext& ctx) {
    static const char* usage = "run [--quiet] SCRIPT [FILE...]";
    bool quiet = false;
    std::vector<std::string> rest;
    for (const std::string& a : ctx.Args) {
        if (a == "--quiet") quiet = true;
        else if (!a.empty() && a[0] == '-') return UsageError(ctx, "unknown option " + a, usage);
        else rest.push_back(a);
    }
    if (rest.empty()) return UsageError(ctx, "a script is needed", usage);
    qv::TAutomationScript script;
    try {
        script = qv::TAutomationScript::Load(rest[0]);  // refused whole before anything runs
        // Files given after the script are opened first, as "open" lines would.
        std::string opens;
        for (size_t i = 1; i < rest.size(); ++i) {
            std::string quoted;
            for (char c : std::filesystem::absolute(rest[i]).lexically_normal().string()) {
                if (c == '"' || c == '\\') quoted += '\\';
                quoted += c;
            }
            opens += "open \"" + quoted + "\"\n";
        }
        if (!opens.empty()) {
            qv::TAutomationScript first = qv::TAutomationScript::Parse(opens, "(command line)");
            script.Lines.insert(script.Lines.begin(), first.Lines.begin(), first.Lines.end());
        }
    } catch (const std::exception& e) {
        *ctx.Err << "quorvel: " << e.what() << "\n";
        return 1;
    }
    qv::THostOptions options = HostOptionsFor(ctx);
    qv::TAutomationRunner runner([options] { return std::make_unique<qv::THostIDE>(options); }, *ctx.Out);
    try {
        runner.Run(script, quiet);
    } catch (const qv::EScriptError& e) {
        ctx.Out->flush();
        *ctx.Err << "quorvel: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

QV_COMMAND("run", "run [--quiet] SCRIPT [FILE...]",
           "run an automation script in the headless IDE with the add-in loaded (docs/automation.md)", RunScript);

}  // namespace
}  // namespace quorvel
