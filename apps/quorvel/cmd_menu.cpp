// quorvel menu [MENU]: the IDE's main menu with the add-in loaded.
#include <ostream>

#include "apps/quorvel/Commands.h"
#include "apps/quorvel/HostSession.h"
#include "platform/Menus.h"
#include "platform/ShortCuts.h"
#include "platform/SysUtils.h"

namespace quorvel {
namespace {

void PrintItem(std::ostream& out, const qv::TMenuItem* item, int depth) {
    out << std::string(size_t(depth) * 2, ' ') << qv::StripHotkey(item->Caption()) << " [" << item->Name() << "]";
    if (item->ShortCut() != 0) out << " " << qv::ShortCutToText(item->ShortCut());
    if (!item->Visible()) out << " (hidden)";
    out << "\n";
    for (int i = 0; i < item->Count(); ++i) PrintItem(out, item->Items(i), depth + 1);
}

int RunMenu(CommandContext& ctx) {
    static const char* usage = "menu [MENU]";
    if (ctx.Args.size() > 1) return UsageError(ctx, "too many arguments", usage);
    HostSession session(ctx);
    const qv::TMenuItem* top = session.Host().MainMenu()->Items();
    bool found = false;
    for (int i = 0; i < top->Count(); ++i) {
        const qv::TMenuItem* item = top->Items(i);
        if (!ctx.Args.empty() && !qv::SameText(qv::StripHotkey(item->Caption()), ctx.Args[0])) continue;
        PrintItem(*ctx.Out, item, 0);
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
