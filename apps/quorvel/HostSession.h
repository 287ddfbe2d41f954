// The headless IDE for one command: opens the registry of the run,
// registers the add-in next to the program on first use and loads the
// wizard libraries; shuts everything down at the end.
#pragma once

#include <memory>

#include "apps/quorvel/Commands.h"
#include "host/Host.h"

namespace quorvel {

// The host options of a command's run: its registry, the add-in next to
// the program, problems reported on the error output.
qv::THostOptions HostOptionsFor(CommandContext& ctx);

class HostSession {
public:
    explicit HostSession(CommandContext& ctx);
    ~HostSession();
    qv::THostIDE& Host() { return *host_; }

private:
    std::unique_ptr<qv::THostIDE> host_;
};

}  // namespace quorvel
