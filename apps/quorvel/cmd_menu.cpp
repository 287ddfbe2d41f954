// quorvel menu [MENU]: the IDE's main menu with the add-in loaded.
#include <ostream>

#include "apps/quorvel/Commands.h"
#include "apps/quorvel/HostSession.h"
#include "host/Automation.h"
#include "platform/vcl/Menus.h"
#include "platform/rtl/SysUtils.h"

namespace quorvel {
namespace {

int RunMenu(CommandContext& ctx) {
    static const char* usage = "menu [MENU]";
    if (ctx.Args.size() > 1) return UsageError(ctx, "too many arguments", usage);
    HostSession session(ctx);
    const qv::TMenuItem* top = session.Host().MainMenu()->Items();
    bool found = false;
    for (int i = 0; i < top->Count(); ++i) {
        const qv::TMenuItem* item = top->Items(i);
        if (!ctx.Args.empty() && !qv::SameText(qv::StripHotkey(item->Caption()), ctx.Args[0])) continue;
        qv::PrintMenuTree(*ctx.Out, item);
        found = true;
    }
    if (!found) {
        *ctx.Err << "quorvel: the main menu has no menu \"" << ctx.Args[0] << "\"\n";
        return 1;
    }
    return 0;
}

QV_COMMAND("menu", "menu [MENU]",
           "print the IDE's main menu (or one top-level MENU) with the add-in loaded", RunMenu);

}  // namespace
}  // namespace quorvel
