#include "apps/quorvel/HostSession.h"

#include <ostream>

namespace quorvel {

HostSession::HostSession(CommandContext& ctx) {
    qv::THostOptions options;
    options.RegistryPath = ctx.RegistryPath;
    options.AddinLibrary = ctx.ProgramDir + "/QuorvelD6.so";
    std::ostream* err = ctx.Err;
    options.Report = [err](const std::string& message) { *err << "quorvel: " << message << "\n"; };
    host_ = std::make_unique<qv::THostIDE>(options);
    host_->Startup();
}

HostSession::~HostSession() { host_.reset(); }

}  // namespace quorvel
