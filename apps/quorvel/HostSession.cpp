/*
 * Builds a host from the command's context and starts it, tying its lifetime to the session
 * object.
 */
#include "apps/quorvel/HostSession.h"

#include <ostream>

namespace quorvel {

qv::THostOptions HostOptionsFor(CommandContext& ctx) {
    qv::THostOptions options;
    options.RegistryPath = ctx.RegistryPath;
    options.RegistryFolderMade = ctx.RegistryFolderMade;
    options.AddinLibrary = ctx.ProgramDir + "/QuorvelD6.so";
    // The callback keeps the stream pointer, not the context, so the stream must outlive the host.
    std::ostream* err = ctx.Err;
    options.Report = [err](const std::string& message) { *err << "quorvel: " << message << "\n"; };
    return options;
}

HostSession::HostSession(CommandContext& ctx) {
    host_ = std::make_unique<qv::THostIDE>(HostOptionsFor(ctx));
    host_->Startup();
}

HostSession::~HostSession() { host_.reset(); }

}  // namespace quorvel
