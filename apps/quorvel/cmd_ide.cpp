// quorvel ide [--screenshot DIR] [--script SCRIPT] [FILE...]: the IDE with
// the add-in in real windows.  The windows live in a program of their own
// (quorvel-ide, built where Qt 6 is found), so this one needs no display
// library; the command hands its run over to it.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <ostream>

#include "apps/quorvel/Commands.h"

namespace quorvel {
namespace {

// Hands the run over to a separate desktop program by replacing the current process with it.
// RunIde turns the context and the IdeOptions into a command line and calls execv, which does not
// return when it succeeds, so the exit code is then that of the new program. Every return from
// RunIde therefore reports a failure.
struct IdeOptions {
    std::string Screenshots, Script;
    std::vector<std::string> Files;
};

int RunIde(CommandContext& ctx, const IdeOptions& opt) {
    // The program is expected in the same folder as this one, and so is the add-in library passed
    // below.
    const std::string program = ctx.ProgramDir + "/quorvel-ide";
    if (!std::filesystem::exists(program)) {
        *ctx.Err << "quorvel: the desktop IDE is not built here (it needs Qt 6 Widgets: qt6-base-dev)\n";
        return 1;
    }
    // The first argument is the program's own path, as execv callers do by convention.
    std::vector<std::string> args = {program, "--registry", ctx.RegistryPath, "--addin",
                                     ctx.ProgramDir + "/QuorvelD6.so"};
    if (ctx.RegistryFolderMade) args.push_back("--registry-folder-made");
    if (!opt.Screenshots.empty()) args.insert(args.end(), {"--screenshot", opt.Screenshots});
    if (!opt.Script.empty()) args.insert(args.end(), {"--script", opt.Script});
    // Ends the options, so that a file whose name begins with a dash is still read as a file.
    if (!opt.Files.empty()) args.push_back("--");
    args.insert(args.end(), opt.Files.begin(), opt.Files.end());
    std::vector<char*> argv;
    // argv holds pointers into the strings of args, so args must not change from here on. execv
    // needs the null pointer at the end to know where the list stops.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // A successful execv discards this process's memory, and with it any output still waiting in
    // the stream buffers.
    ctx.Out->flush();
    ctx.Err->flush();
    execv(program.c_str(), argv.data());
    *ctx.Err << "quorvel: cannot start " << program << ": " << std::strerror(errno) << "\n";
    // Reached only when execv failed, for example because the file exists but may not be executed.
    return 1;
}

CommandRun SetupIde(CLI::App& app) {
    auto opt = std::make_shared<IdeOptions>();
    NeedsValue(app.add_option("--screenshot", opt->Screenshots,
                              "run the script, save a PNG of each dialog and of the main window in DIR, and end"),
               "a DIR")
        ->type_name("DIR");
    NeedsValue(app.add_option("--script", opt->Script, "an automation script to run in the windows"), "a SCRIPT")
        ->type_name("SCRIPT");
    app.add_option("FILE", opt->Files, "files to open (a unit, a form, a project, a project group)");
    return [opt](CommandContext& ctx) { return RunIde(ctx, *opt); };
}

}  // namespace

QV_COMMAND("ide", "ide [--screenshot DIR] [--script SCRIPT] [FILE...]",
           "open the IDE with the add-in in real windows (needs a display)",
           "Starts the IDE with the add-in loaded in real windows: the main menu with the Quorvel menu, a project "
           "tree, the code editor with syntax colouring, the form designer and the Object Inspector; the add-in's "
           "dialogs open as real dialogs.  Each FILE is opened first; a SCRIPT runs next, as \"quorvel run\" runs "
           "it.  With --screenshot the script runs, a PNG of every dialog it opens and of the main window at its "
           "end is saved in DIR, and the program ends.  Without a display (DISPLAY unset) the command says so.  "
           "See docs/ide.md.",
           "0  the IDE was closed, or every screenshot was saved\n1  no display, the desktop IDE is not built, "
           "the script failed or a file could not be written\n2  a usage error",
           "quorvel ide examples/Demo.bpg\nxvfb-run quorvel ide --screenshot shots --script examples/demo.qvs",
           SetupIde);

}  // namespace quorvel
