// The quorvel program's commands.  Each command lives in its own cmd_*.cpp
// and registers itself with a static QV_COMMAND object: its help texts and
// a set-up function that declares its options on a CLI11 parser and gives
// back the function that runs it.  main.cpp parses, prints help and turns
// every parse error into one usage error (exit status 2).
#pragma once

#include <CLI/CLI.hpp>

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace quorvel {

struct Command;

struct CommandContext {
    std::string RegistryPath;        // the registry file this run uses
    bool RegistryFolderMade = false;  // its folders are made when missing (the default place only)
    std::string ProgramDir;          // folder of the quorvel executable
    std::ostream* Out;
    std::ostream* Err;
    const Command* Current = nullptr;  // the command being run
};

using CommandRun = std::function<int(CommandContext&)>;
// Declares the command's options on its parser; the returned function runs
// the command with the values parsed into them.
using CommandSetup = CommandRun (*)(CLI::App& app);

struct Command {
    const char* Name;         // "strip"; "reg export" for an action of reg
    const char* Usage;        // "strip [OPTIONS] [FILE...]"
    const char* Summary;      // one line of what it does
    const char* Description;  // paragraphs, blank-line separated, wrapped by the help
    const char* ExitStatus;   // "0  ...\n1  ...\n2  ...", one status a line
    const char* Example;      // command lines, one a line
    CommandSetup Setup;
};

// Registers a command; used through QV_COMMAND below.
struct CommandRegistrar {
    explicit CommandRegistrar(const Command& c);
};

const std::vector<Command>& AllCommands();

// A usage error: prints "quorvel: <message>" and the command's usage line;
// returns 2.
int UsageError(CommandContext& ctx, const std::string& message);

// What the usage error says when OPTION is given without its value
// ("--project needs a FILE"); the option's type name otherwise.
CLI::Option* NeedsValue(CLI::Option* option, const std::string& what);

// A value check whose failure reads "OPTION <message>" in the usage error.
CLI::Validator ValueCheck(std::function<std::string(const std::string&)> problem, const std::string& name);

// The extensions of Pascal sources that strip and tokens take, in the order
// the help lists them.
const std::vector<std::string>& PascalExtensions();
bool IsPascalSourceName(const std::string& fileName);
// ".pas, .pp, ..." for messages and help.
std::string PascalExtensionList();

// The help text of a command, within 80 columns; the man page is made from
// the same texts.
std::string CommandHelp(const Command& command);

}  // namespace quorvel

#define QV_COMMAND_CAT2(a, b) a##b
#define QV_COMMAND_CAT(a, b) QV_COMMAND_CAT2(a, b)
#define QV_COMMAND(...) \
    static ::quorvel::CommandRegistrar QV_COMMAND_CAT(qvCommand_, __LINE__)(::quorvel::Command{__VA_ARGS__})
