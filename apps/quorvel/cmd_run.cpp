// quorvel run [--quiet] SCRIPT: runs an automation script in the headless
// IDE with the add-in loaded.
#include <ostream>

#include "apps/quorvel/Commands.h"
#include "apps/quorvel/HostSession.h"
#include "host/Automation.h"

namespace quorvel {
namespace {

int RunScript(CommandContext& ctx) {
    static const char* usage = "run [--quiet] SCRIPT";
    bool quiet = false;
    std::vector<std::string> rest;
    for (const std::string& a : ctx.Args) {
        if (a == "--quiet") quiet = true;
        else if (!a.empty() && a[0] == '-') return UsageError(ctx, "unknown option " + a, usage);
        else rest.push_back(a);
    }
    if (rest.size() != 1) return UsageError(ctx, "one script is needed", usage);
    qv::TAutomationScript script;
    try {
        script = qv::TAutomationScript::Load(rest[0]);  // refused whole before anything runs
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

QV_COMMAND("run", "run [--quiet] SCRIPT",
           "run an automation script in the headless IDE with the add-in loaded (docs/automation.md)", RunScript);

}  // namespace
}  // namespace quorvel
