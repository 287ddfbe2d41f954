// quorvel: batch commands over Delphi projects and files, run with the
// add-in loaded into the headless IDE host.
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>

#include "apps/quorvel/Commands.h"

#ifndef QV_VERSION
#define QV_VERSION "0.0.0"
#endif

namespace quorvel {

static std::vector<Command>& Registry() {
    static std::vector<Command> commands;
    return commands;
}

CommandRegistrar::CommandRegistrar(const Command& c) { Registry().push_back(c); }

const std::vector<Command>& AllCommands() { return Registry(); }

int UsageError(CommandContext& ctx, const std::string& message, const char* usage) {
    *ctx.Err << "quorvel: " << message << "\nusage: quorvel " << usage << "\n";
    return 2;
}

// --registry FILE, else $QUORVEL_REGISTRY, else $XDG_CONFIG_HOME/quorvel/registry.reg
// (~/.config/quorvel/registry.reg when XDG_CONFIG_HOME is unset).
static std::string DefaultRegistryPath() {
    if (const char* env = std::getenv("QUORVEL_REGISTRY"); env && *env) return env;
    std::string base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home) base = std::string(home) + "/.config";
    else base = ".config";
    return base + "/quorvel/registry.reg";
}

static std::string ProgramDir(const char* argv0) {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    std::string path = n > 0 ? std::string(buf, size_t(n)) : std::string(argv0);
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

static void PrintHelp(std::ostream& out) {
    out << "usage: quorvel [--registry FILE] COMMAND [ARGS...]\n"
           "       quorvel --help | --version\n\n"
           "Quorvel runs its add-in inside a headless IDE host for batch work on\n"
           "Delphi projects and files.\n\n"
           "Commands:\n";
    std::map<std::string, const Command*> sorted;
    for (const Command& c : AllCommands()) sorted[c.Name] = &c;
    for (auto& [name, c] : sorted) out << "  " << c->Usage << "\n      " << c->Summary << "\n";
    out << "\nThe registry file: --registry FILE, else $QUORVEL_REGISTRY, else\n"
           "$XDG_CONFIG_HOME/quorvel/registry.reg (~/.config/quorvel/registry.reg).\n";
}

}  // namespace quorvel

int main(int argc, char** argv) {
    using namespace quorvel;
    CommandContext ctx;
    ctx.Out = &std::cout;
    ctx.Err = &std::cerr;
    ctx.ProgramDir = ProgramDir(argv[0]);
    std::string registry;
    int i = 1;
    for (; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") { PrintHelp(std::cout); return 0; }
        if (a == "--version") { std::cout << "quorvel " << QV_VERSION << "\n"; return 0; }
        if (a == "--registry") {
            if (i + 1 >= argc) { std::cerr << "quorvel: --registry needs a file name\n"; return 2; }
            registry = argv[++i];
            continue;
        }
        if (a.rfind("--registry=", 0) == 0) { registry = a.substr(11); continue; }
        if (!a.empty() && a[0] == '-') { std::cerr << "quorvel: unknown option " << a << "\n"; return 2; }
        break;
    }
    if (i >= argc) { PrintHelp(std::cerr); return 2; }
    ctx.RegistryPath = registry.empty() ? DefaultRegistryPath() : registry;
    std::string name = argv[i];
    for (++i; i < argc; ++i) ctx.Args.push_back(argv[i]);
    for (const Command& c : AllCommands()) {
        if (name == c.Name) {
            try {
                return c.Run(ctx);
            } catch (const std::exception& e) {
                std::cerr << "quorvel: " << e.what() << "\n";
                return 1;
            }
        }
    }
    std::cerr << "quorvel: unknown command '" << name << "' (see quorvel --help)\n";
    return 2;
}
