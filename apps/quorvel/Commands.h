// The quorvel program's commands.  Each command lives in its own cmd_*.cpp
// and registers itself with a static QV_COMMAND object.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace quorvel {

struct CommandContext {
    std::string RegistryPath;        // the registry file this run uses
    std::string ProgramDir;          // folder of the quorvel executable
    std::vector<std::string> Args;   // the command's own arguments
    std::ostream* Out;
    std::ostream* Err;
};

using CommandFunc = int (*)(CommandContext&);

struct Command {
    const char* Name;
    const char* Usage;    // one line: "tokens [--text] FILE"
    const char* Summary;  // one line of what it does
    CommandFunc Run;
};

// Registers a command; used through QV_COMMAND below.
struct CommandRegistrar {
    explicit CommandRegistrar(const Command& c);
};

const std::vector<Command>& AllCommands();

// A usage error: prints "quorvel: <message>" and the usage line; returns 2.
int UsageError(CommandContext& ctx, const std::string& message, const char* usage);

}  // namespace quorvel

#define QV_COMMAND_CAT2(a, b) a##b
#define QV_COMMAND_CAT(a, b) QV_COMMAND_CAT2(a, b)
#define QV_COMMAND(name, usage, summary, func) \
    static ::quorvel::CommandRegistrar QV_COMMAND_CAT(qvCommand_, __LINE__)({name, usage, summary, func})
