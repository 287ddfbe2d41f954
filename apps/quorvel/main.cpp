// quorvel: batch commands over Delphi projects and files, run with the
// add-in loaded into the headless IDE host.
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <sstream>

#include "apps/quorvel/Commands.h"
#include "apps/quorvel/HostSession.h"

#ifndef QV_VERSION
// Must be a string literal, since ManPage joins it to the literals around it at compile time.
#define QV_VERSION "0.0.0"
#endif

namespace quorvel {

namespace {

constexpr size_t kHelpWidth = 80;
constexpr size_t kOptionColumn = 24;

// A static inside a function is built on first use, so registrars in other sources can add
// commands during static initialization in whatever order the sources are initialized.
std::vector<Command>& Registry() {
    static std::vector<Command> commands;
    return commands;
}

// What an option needs, keyed by the option's address: NeedsValue fills it during a command's
// Setup, and TranslateParseError looks it up while the same CLI::App is still alive.
std::map<const CLI::Option*, std::string>& NeedsTexts() {
    static std::map<const CLI::Option*, std::string> texts;
    return texts;
}

// TEXT as lines of at most WIDTH columns, each starting with INDENT blanks.
// Each line of TEXT is wrapped on its own (a blank line stays); a line that
// starts with a word and two blanks ("1  failure") hangs its continuation
// lines below the text after the blanks.
std::string Wrap(const std::string& text, size_t indent, size_t width = kHelpWidth) {
    std::string out;
    std::istringstream lines(text);
    std::string source;
    while (std::getline(lines, source)) {
        if (source.empty()) {
            out += "\n";
            continue;
        }
        // The hang is the column where the text after the two blanks starts: "1  failure" has its
        // gap at 1, so the hang is 3. The first blank of the line must be the gap itself and lie
        // before column 12, so a sentence with two blanks after a full stop further on wraps
        // normally.
        size_t hang = 0;
        if (const size_t gap = source.find("  "); gap != std::string::npos && gap > 0 && source[0] != ' ' &&
                                                   source.find(' ') == gap && gap < 12)
            hang = gap + 2;
        std::string line, pad(indent, ' ');
        std::istringstream words(source);
        std::string word;
        bool first = true;
        while (words >> word) {
            // The stream swallowed the blanks after the first word, so they are put back here: "1"
            // with a hang of 3 becomes "1" and two blanks. The join below adds no further blank
            // after a line that ends in one.
            if (first && hang) word += std::string(hang - word.size(), ' ');
            // A word wider than the line is not split: with the line still empty it is taken whole
            // and sticks out past the width.
            if (!line.empty() && pad.size() + line.size() + 1 + word.size() > width) {
                out += pad + line + "\n";
                line.clear();
                pad = std::string(indent + hang, ' ');
            }
            line += (line.empty() || line.back() == ' ' ? "" : " ") + word;
            first = false;
        }
        if (!line.empty()) out += pad + line + "\n";
    }
    return out;
}

// One entry of an options or commands list: NAME, then TEXT from column 24
// (on the next line when NAME is too long).
std::string ListEntry(const std::string& name, const std::string& description) {
    const std::string head = "  " + name;
    std::string text = Wrap(description, kOptionColumn);
    if (text.empty()) return head + "\n";
    if (head.size() + 2 <= kOptionColumn) return text.replace(0, head.size(), head);
    return head + "\n" + text;
}

// Lists all names of the option, "-h,--help" as "-h, --help", and adds the type name only when the
// option takes a value; a flag has type size 0.
std::string OptionName(const CLI::Option& option) {
    std::string names = option.get_name(false, true);
    std::string out;
    for (char c : names) out += c == ',' ? std::string(", ") : std::string(1, c);
    if (option.get_type_size() != 0) out += " " + option.get_type_name();
    return out;
}

std::string OptionsHelp(const CLI::App& app) {
    std::string out;
    for (const CLI::Option* option : app.get_options()) {
        // Positional arguments such as FILE are left out here; the usage line and the description
        // cover them.
        if (!option->nonpositional()) continue;
        out += ListEntry(OptionName(*option), option->get_description());
    }
    return out;
}

const char* const kDefaultExitStatus =
    "0  success\n1  the command failed; the message names what was wrong\n2  a usage error";

}  // namespace

// AllCommands and CommandsByName hand out references and pointers into this vector, so commands
// have to be registered before those are used: a later push_back may move the elements.
CommandRegistrar::CommandRegistrar(const Command& c) { Registry().push_back(c); }

const std::vector<Command>& AllCommands() { return Registry(); }

// Returns 2, the usage error status, so callers can return its result directly. The usage lines
// need ctx.Current, which RunCommand sets before it parses.
int UsageError(CommandContext& ctx, const std::string& message) {
    *ctx.Err << "quorvel: " << message << "\n";
    if (ctx.Current)
        *ctx.Err << "usage: quorvel " << ctx.Current->Usage << "\n"
                 << "Try 'quorvel help " << ctx.Current->Name << "' for more.\n";
    return 2;
}

// Returns the option it was given so that calls such as type_name can be chained to it.
CLI::Option* NeedsValue(CLI::Option* option, const std::string& what) {
    NeedsTexts()[option] = what;
    return option;
}

// PROBLEM returns "" for a good value, else the text of the complaint. TranslateParseError puts
// that text straight after the option's name, so it should read on from there. The value is passed
// on as const, so the check cannot alter it.
CLI::Validator ValueCheck(std::function<std::string(const std::string&)> problem, const std::string& name) {
    CLI::Validator check([problem](std::string& value) { return problem(value); }, "", name);
    return check;
}

const std::vector<std::string>& PascalExtensions() {
    static const std::vector<std::string> extensions = {".pas", ".pp", ".p", ".lpr", ".dpr", ".dpk", ".inc"};
    return extensions;
}

// Judges by the name alone, ignoring case: "Unit1.PAS" passes. A dot in a folder's name does not
// count, so "src.pas/readme" has no extension.
bool IsPascalSourceName(const std::string& fileName) {
    const size_t slash = fileName.find_last_of('/');
    const size_t dot = fileName.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
    std::string ext = fileName.substr(dot);
    // The cast is needed because tolower is undefined for negative values, which a plain char may
    // hold for bytes above 127.
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    const auto& all = PascalExtensions();
    return std::find(all.begin(), all.end(), ext) != all.end();
}

std::string PascalExtensionList() {
    std::string out;
    for (const std::string& ext : PascalExtensions()) out += (out.empty() ? "" : ", ") + ext;
    return out;
}

// Runs the command's Setup on a throwaway CLI::App just to read its options back; nothing is
// parsed, and the run function that Setup returns is dropped.
std::string CommandHelp(const Command& command) {
    CLI::App app;
    app.set_help_flag("-h,--help", "show this help and exit");
    command.Setup(app);
    std::string out = "usage: quorvel " + std::string(command.Usage) + "\n\n";
    out += Wrap(command.Description, 0) + "\n";
    out += "Options:\n" + OptionsHelp(app) + "\n";
    out += "Exit status:\n" + Wrap(command.ExitStatus ? command.ExitStatus : kDefaultExitStatus, 2) + "\n";
    out += "Example:\n" + Wrap(command.Example, 2);
    return out;
}

namespace {

// --registry FILE, else $QUORVEL_REGISTRY, else $XDG_CONFIG_HOME/quorvel/registry.reg
// (~/.config/quorvel/registry.reg when XDG_CONFIG_HOME is unset).
std::string DefaultRegistryPath() {
    // A variable that is set but empty counts as unset, here and for the two below. main repeats
    // this test for RegistryFolderMade, so the two must agree.
    if (const char* env = std::getenv("QUORVEL_REGISTRY"); env && *env) return env;
    std::string base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home) base = std::string(home) + "/.config";
    else base = ".config";
    return base + "/quorvel/registry.reg";
}

std::string ProgramDir(const char* argv0) {
    char buf[PATH_MAX];
    // readlink writes no terminating NUL, so the string is built from the returned length. When
    // the link cannot be read, argv[0] is used.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    std::string path = n > 0 ? std::string(buf, size_t(n)) : std::string(argv0);
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

// The commands by name; an action of a command ("reg export") under its
// command's name.
std::map<std::string, std::vector<const Command*>> CommandsByName() {
    // The map sorts by first word, while the actions under one word keep the order of
    // registration. The pointers lead into the registry itself.
    std::map<std::string, std::vector<const Command*>> sorted;
    for (const Command& c : AllCommands()) {
        std::string name = c.Name;
        sorted[name.substr(0, name.find(' '))].push_back(&c);
    }
    return sorted;
}

const char* const kProgramUsage =
    "usage: quorvel [--registry FILE] COMMAND [OPTIONS] [ARGS...]\n"
    "       quorvel help COMMAND | --help | --version\n";

std::string ProgramHelp() {
    std::string out = std::string(kProgramUsage) + "\n" +
        Wrap("Quorvel runs its add-in inside a headless IDE host for batch work on Delphi projects and files.", 0) +
        "\nCommands:\n";
    // Actions are listed under their full names, each with its own summary, though they are
    // grouped by first word.
    for (auto& [name, commands] : CommandsByName())
        for (const Command* c : commands) out += ListEntry(c->Name, c->Summary);
    out += "\nOptions:\n" +
           ListEntry("--registry FILE",
                     "the registry file of the run; else $QUORVEL_REGISTRY, else "
                     "$XDG_CONFIG_HOME/quorvel/registry.reg (~/.config/quorvel/registry.reg)") +
           ListEntry("-h, --help", "show this help and exit") +
           ListEntry("--version", "print the version, the add-in library and the registry file in use") +
           "\nExit status:\n" + Wrap(kDefaultExitStatus, 2) +
           "\nRun 'quorvel help COMMAND' for a command's options and examples.\n";
    return out;
}

std::string GroupHelp(const std::vector<const Command*>& commands) {
    std::string out;
    for (const Command* c : commands) out += (out.empty() ? "" : "\n") + CommandHelp(*c);
    return out;
}

// The man page: the program's help and every command's, as roff.
std::string ManPage() {
    // Makes plain text literal for roff: a backslash becomes \e and a hyphen \-, and a line
    // starting with a dot or an apostrophe gets \& in front, as roff would otherwise read it as a
    // request. Each line comes back with a newline, which the .SS line and the closing .fi rely
    // on.
    auto escape = [](const std::string& text) {
        std::string out;
        std::istringstream lines(text);
        std::string line;
        while (std::getline(lines, line)) {
            std::string esc;
            for (char c : line) esc += c == '\\' ? std::string("\\e") : c == '-' ? std::string("\\-") : std::string(1, c);
            if (!esc.empty() && (esc[0] == '.' || esc[0] == '\'')) esc = "\\&" + esc;
            out += esc + "\n";
        }
        return out;
    };
    std::string out = ".TH QUORVEL 1 \"\" \"quorvel " QV_VERSION "\" \"User Commands\"\n"
                      ".SH NAME\nquorvel \\- batch commands over Delphi projects and files with the Quorvel add-in\n"
                      ".SH SYNOPSIS\n.nf\n" +
                      escape(ProgramHelp()) + ".fi\n.SH COMMANDS\n";
    for (auto& [name, commands] : CommandsByName())
        out += ".SS " + escape(name) + ".nf\n" + escape(GroupHelp(commands)) + ".fi\n";
    return out;
}

// Rewords the library's parse errors by their exception type and the layout of their text, "NAME:
// details" in most branches. Text that does not fit the expected layout falls through and is
// returned unchanged, so another wording in the library costs clarity but not the error itself.
std::string TranslateParseError(const CLI::ParseError& e, CLI::App& app) {
    const std::string what = e.what();
    const size_t colon = what.find(": ");
    const std::string name = colon == std::string::npos ? "" : what.substr(0, colon);
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&e) && !name.empty()) {
        if (what.find("missing") != std::string::npos) {
            // The text given to NeedsValue comes first, then the option's type name, then "a
            // value": for --project of strip this gives "--project needs a FILE".
            const CLI::Option* option = app.get_option_no_throw(name);
            auto it = option ? NeedsTexts().find(option) : NeedsTexts().end();
            return name + " needs " + (it != NeedsTexts().end() ? it->second : option ? option->get_type_name() : "a value");
        }
        return name + " is given twice";
    }
    if (dynamic_cast<const CLI::ValidationError*>(&e) && !name.empty()) return name + " " + what.substr(colon + 2);
    if (dynamic_cast<const CLI::ConversionError*>(&e)) {
        // "Could not convert: NAME = VALUE"
        const size_t eq = what.find(" = ");
        if (colon != std::string::npos && eq != std::string::npos) {
            const std::string option = what.substr(colon + 2, eq - colon - 2);
            return option + " takes " + app.get_option_no_throw(option)->get_type_name() + ", not '" +
                   what.substr(eq + 3) + "'";
        }
    }
    if (dynamic_cast<const CLI::ExtrasError*>(&e) && colon != std::string::npos) {
        // Several unexpected arguments may be listed after the colon; only the first, up to the
        // next blank, is named.
        std::string first = what.substr(colon + 2);
        first = first.substr(0, first.find(' '));
        // A lone "-" means standard input to the commands, so it is reported as an argument and
        // not as an option.
        if (first.size() > 1 && first[0] == '-') return "unknown option " + first;
        return "unexpected argument '" + first + "'";
    }
    return what;
}

// Setup binds the options to APP, the parse fills them, and only then does the returned function
// run. APP has to outlive the handlers below, because TranslateParseError looks its options up.
int RunCommand(CommandContext& ctx, const Command& command, std::vector<std::string> args) {
    ctx.Current = &command;
    CLI::App app;
    app.set_help_flag("-h,--help", "show this help and exit");
    CommandRun run = command.Setup(app);
    // This overload of CLI::App::parse takes the arguments from the back of the vector, so they go
    // in reversed.
    std::reverse(args.begin(), args.end());
    try {
        app.parse(args);
    } catch (const CLI::CallForHelp&) {
        *ctx.Out << CommandHelp(command);
        return 0;
    } catch (const CLI::ParseError& e) {
        return UsageError(ctx, TranslateParseError(e, app));
    }
    try {
        return run(ctx);
    } catch (const std::exception& e) {
        // What the command printed before it failed is flushed first, so that on a terminal it
        // stands above the message.
        ctx.Out->flush();
        *ctx.Err << "quorvel: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace

}  // namespace quorvel

// Options ahead of the command's name are read by hand here, and the loop stops at the first word
// without a dash; everything after it belongs to the command and is parsed in RunCommand.
int main(int argc, char** argv) {
    using namespace quorvel;
    CommandContext ctx;
    ctx.Out = &std::cout;
    ctx.Err = &std::cerr;
    ctx.ProgramDir = ProgramDir(argv[0]);
    std::string registry;
    bool version = false, man = false;
    int i = 1;
    for (; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::cout << ProgramHelp();
            return 0;
        }
        // Only noted, not answered yet, so that a --registry after --version still counts for the
        // path it prints.
        if (a == "--version") version = true;
        else if (a == "--man") man = true;
        else if (a == "--registry") {
            if (i + 1 >= argc) {
                std::cerr << "quorvel: --registry needs a FILE\n" << kProgramUsage;
                return 2;
            }
            registry = argv[++i];
        } else if (a.rfind("--registry=", 0) == 0) {
            registry = a.substr(11);
        } else if (a == "--") {
            // The word after "--" is taken as the command even when it starts with a dash.
            ++i;
            break;
        } else if (!a.empty() && a[0] == '-') {
            std::cerr << "quorvel: unknown option " << a << "\n" << kProgramUsage;
            return 2;
        } else {
            break;
        }
    }
    // An empty value, as from "--registry=", falls back to the default path.
    ctx.RegistryPath = registry.empty() ? DefaultRegistryPath() : registry;
    // True when neither the option nor QUORVEL_REGISTRY named the file, so that the path is the
    // one built under the configuration folder.
    ctx.RegistryFolderMade = registry.empty() && !(std::getenv("QUORVEL_REGISTRY") && *std::getenv("QUORVEL_REGISTRY"));
    if (man) {
        std::cout << ManPage();
        return 0;
    }
    if (version) {
        std::cout << "quorvel " << QV_VERSION << "\n"
                  << "add-in library: " << HostOptionsFor(ctx).AddinLibrary << "\n"
                  << "registry file: " << ctx.RegistryPath << "\n";
        return 0;
    }
    if (i >= argc) {
        // With no command the help goes to standard error with status 2, while --help prints it to
        // standard output with status 0.
        std::cerr << ProgramHelp();
        return 2;
    }
    const auto commands = CommandsByName();
    std::string name = argv[i++];
    std::vector<std::string> rest(argv + i, argv + argc);
    if (name == "help") {
        if (rest.empty()) {
            std::cout << ProgramHelp();
            return 0;
        }
        // The words are joined to match an action's full name: "help reg export" looks for "reg
        // export" among the commands under "reg". When no full name matches, as with "help reg",
        // the help of the whole group is printed.
        std::string wanted = rest[0];
        for (size_t w = 1; w < rest.size(); ++w) wanted += " " + rest[w];
        auto it = commands.find(rest[0]);
        if (it == commands.end()) {
            std::cerr << "quorvel: unknown command '" << rest[0] << "'\n" << kProgramUsage;
            return 2;
        }
        for (const Command* c : it->second)
            if (wanted == c->Name) {
                std::cout << CommandHelp(*c);
                return 0;
            }
        std::cout << GroupHelp(it->second);
        return 0;
    }
    auto it = commands.find(name);
    if (it == commands.end()) {
        std::cerr << "quorvel: unknown command '" << name << "'\n" << kProgramUsage;
        return 2;
    }
    // The name is compared as well as the count, so a group with a single action still needs that
    // action to be typed.
    if (it->second.size() == 1 && it->second[0]->Name == name) return RunCommand(ctx, *it->second[0], rest);
    // A command with actions: the action is the next word.
    if (!rest.empty() && (rest[0] == "--help" || rest[0] == "-h")) {
        std::cout << GroupHelp(it->second);
        return 0;
    }
    std::string actions;
    for (const Command* c : it->second) {
        // Skips the group's word and the blank after it, so "reg export" gives "export"; each name
        // in a group of actions must have that form.
        const std::string action = std::string(c->Name).substr(name.size() + 1);
        // The names are collected while the action is looked for, so when none matches the list
        // for the message is complete, as in "reg needs export or import".
        actions += (actions.empty() ? "" : " or ") + action;
        if (!rest.empty() && rest[0] == action) return RunCommand(ctx, *c, {rest.begin() + 1, rest.end()});
    }
    std::cerr << "quorvel: " << name << " needs " << actions;
    if (!rest.empty()) std::cerr << ", not '" << rest[0] << "'";
    std::cerr << "\n";
    for (const Command* c : it->second) std::cerr << "usage: quorvel " << c->Usage << "\n";
    return 2;
}
