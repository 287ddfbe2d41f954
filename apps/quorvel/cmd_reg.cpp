// quorvel reg export [KEY] | quorvel reg import FILE.reg
#include <ostream>

#include "apps/quorvel/Commands.h"
#include "platform/rtl/Registry.h"
#include "platform/rtl/Streams.h"

namespace quorvel {

static const char* const kRegUsage = "reg export [KEY] | reg import FILE.reg";

// A key given without a root name is taken below HKEY_CURRENT_USER.
static void ParseKey(const std::string& text, qv::HKEY& root, std::string& path) {
    if (!qv::TRegistryStore::SplitRootPath(text, root, path)) {
        root = qv::HKEY_CURRENT_USER;
        path = text;
    }
}

static int RunReg(CommandContext& ctx) {
    if (ctx.Args.empty()) return UsageError(ctx, "reg needs export or import", kRegUsage);
    const std::string& action = ctx.Args[0];
    if (action == "export") {
        if (ctx.Args.size() > 2) return UsageError(ctx, "reg export takes at most one key", kRegUsage);
        auto store = qv::TRegistryStore::Load(ctx.RegistryPath);
        if (ctx.Args.size() == 1) {
            *ctx.Out << store->ExportAll();
        } else {
            qv::HKEY root;
            std::string path;
            ParseKey(ctx.Args[1], root, path);
            *ctx.Out << store->Export(root, path);
        }
        return 0;
    }
    if (action == "import") {
        if (ctx.Args.size() != 2) return UsageError(ctx, "reg import needs one .reg file", kRegUsage);
        auto store = qv::TRegistryStore::Load(ctx.RegistryPath);
        std::string text = qv::ReadFileBytes(ctx.Args[1]);
        store->Import(text, ctx.Args[1]);
        return 0;
    }
    return UsageError(ctx, "unknown reg action '" + action + "'", kRegUsage);
}

QV_COMMAND("reg", kRegUsage, "print registry keys as a REGEDIT4 file, or merge one into the registry", RunReg);

}  // namespace quorvel
