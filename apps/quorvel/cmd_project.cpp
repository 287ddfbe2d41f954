// quorvel project FILE: opens a project group, project, package or unit in
// the headless IDE and prints what the project manager shows, one line per
// entry: Name<TAB>FullFileName, two blanks of indent per level, and
// " {FormName}" after a unit that has a form.
#include <ostream>
#include <cctype>
#include <sstream>
#include <string>

#include "apps/quorvel/Commands.h"
#include "apps/quorvel/HostSession.h"
#include "host/HostModuleServices.h"
#include "host/ProjectFiles.h"

namespace quorvel {
namespace {

std::string Indent(int level) { return std::string(size_t(level) * 2, ' '); }

std::string BaseName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// The name of the form in the unit's text form file (its first "object
// Name: TClass" or "inherited Name: TClass" line); "" when there is none.
std::string FormNameOf(const std::string& unitFile) {
    const std::string dfm = unitFile.substr(0, unitFile.rfind('.')) + ".dfm";
    std::string text;
    try {
        text = qv::ReadProjectFileText(dfm);
    } catch (const qv::Exception&) {
        return "";
    }
    std::istringstream first(text.substr(0, text.find_first_of("\r\n")));
    std::string keyword, name;
    first >> keyword >> name;
    for (char& c : keyword) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (keyword != "object" && keyword != "inherited" && keyword != "inline") return "";
    name = name.substr(0, name.find(':'));
    return name;
}

// The project's line, then its module entries (the project file itself is
// the project's line; required packages have no file and are not listed).
void PrintProject(std::ostream& out, qv::IOTAProject& project, int level) {
    auto self = project.GetModule(0);
    out << Indent(level) << (self ? self->GetName() : BaseName(project.GetFileName())) << '\t' << project.GetFileName()
        << '\n';
    for (int i = 1; i < project.GetModuleCount(); ++i) {
        auto entry = project.GetModule(i);
        if (!entry || entry->GetFileName().empty()) continue;
        out << Indent(level + 1) << entry->GetName() << '\t' << entry->GetFileName();
        if (!entry->GetFormName().empty()) out << " {" << entry->GetFormName() << '}';
        out << '\n';
    }
}

int RunProject(CommandContext& ctx, const std::vector<std::string>& files) {
    if (files.size() != 1) return UsageError(ctx, "project needs one FILE");
    HostSession session(ctx);
    qv::THostModuleServices& modules = session.Host().Modules();
    qv::Intf<qv::IOTAModule> module;
    try {
        module = modules.OpenModule(files[0]);
    } catch (const qv::Exception& e) {
        *ctx.Err << "quorvel: " << e.what() << "\n";
        return 1;
    }
    if (!module) {
        *ctx.Err << "quorvel: opening " << files[0] << " was cancelled\n";
        return 1;
    }
    std::ostream& out = *ctx.Out;
    if (auto group = qv::Supports<qv::IOTAProjectGroup>(module)) {
        out << BaseName(group->GetFileName()) << '\t' << group->GetFileName() << '\n';
        for (int i = 0; i < group->GetProjectCount(); ++i) PrintProject(out, *group->GetProject(i), 1);
    } else if (auto project = qv::Supports<qv::IOTAProject>(module)) {
        PrintProject(out, *project, 0);
    } else {
        out << BaseName(module->GetFileName()) << '\t' << module->GetFileName();
        const std::string form = FormNameOf(module->GetFileName());
        if (!form.empty()) out << " {" << form << '}';
        out << '\n';
    }
    return 0;
}

CommandRun SetupProject(CLI::App& app) {
    auto files = std::make_shared<std::vector<std::string>>();
    app.add_option("FILE", *files, "a project group, project, package or unit")->type_name("FILE");
    return [files](CommandContext& ctx) { return RunProject(ctx, *files); };
}

}  // namespace

QV_COMMAND("project", "project FILE", "list a project group, project, package or unit as the project manager shows it",
           "Opens FILE (.bpg, .dpr, .dpk or a unit) in the headless IDE and prints what the project manager "
           "shows, one entry a line: the name, a tab and the full file name, two blanks of indent per level, "
           "and {FormName} after a unit that has a form.  See docs/projects.md.",
           nullptr, "quorvel project examples/Demo.bpg", SetupProject);

}  // namespace quorvel
