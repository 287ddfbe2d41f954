// quorvel menu [PATH]: the IDE's main menu with the add-in loaded, or the
// part of it below a menu path ("Quorvel", "Quorvel/Help...").
#include <ostream>

#include "apps/quorvel/Commands.h"
#include "apps/quorvel/HostSession.h"
#include "host/Automation.h"
#include "platform/vcl/Menus.h"
#include "platform/rtl/SysUtils.h"

namespace quorvel {
namespace {

// Prints the menu tree of a headless IDE session, whole or from one item down. RunMenu starts the
// session, takes either the main menu's top items or the one item found by its path, and leaves
// the layout to PrintMenuTree.
struct MenuOptions {
    std::vector<std::string> Paths;
};

int RunMenu(CommandContext& ctx, const MenuOptions& opt) {
    // The option is a list so that a second argument gets this message; the test comes before the
    // session is started.
    if (opt.Paths.size() > 1) return UsageError(ctx, "too many arguments");
    HostSession session(ctx);
    if (opt.Paths.empty()) {
        // The root item is only the container of the menu bar, so printing starts with its
        // children.
        const qv::TMenuItem* top = session.Host().MainMenu()->Items();
        for (int i = 0; i < top->Count(); ++i) qv::PrintMenuTree(*ctx.Out, top->Items(i));
        return 0;
    }
    const qv::TMenuItem* item = session.Host().FindMenuItem(opt.Paths[0]);
    // An unknown path is a failed run with exit code 1, not a usage error.
    if (!item) {
        *ctx.Err << "quorvel: the main menu has no menu \"" << opt.Paths[0] << "\"\n";
        return 1;
    }
    qv::PrintMenuTree(*ctx.Out, item);
    return 0;
}

CommandRun SetupMenu(CLI::App& app) {
    auto opt = std::make_shared<MenuOptions>();
    app.add_option("PATH", opt->Paths, "a menu path, captions joined by /")->type_name("PATH");
    return [opt](CommandContext& ctx) { return RunMenu(ctx, *opt); };
}

}  // namespace

QV_COMMAND("menu", "menu [PATH]", "print the IDE's main menu (or the menu at PATH) with the add-in loaded",
           "Starts the headless IDE with the add-in loaded and prints its main menu, one item a line: the "
           "caption without its hot-key mark, the component name in brackets, then the shortcut and "
           "(hidden) for an invisible item; two blanks of indent per level.\n\n"
           "PATH names one menu or item by its captions joined by / as automation scripts name them "
           "(Quorvel, Quorvel/Help...); the letter case and the & marks do not matter.",
           nullptr, "quorvel menu Quorvel\nquorvel menu 'Quorvel/Comment Striper'", SetupMenu);

}  // namespace quorvel
