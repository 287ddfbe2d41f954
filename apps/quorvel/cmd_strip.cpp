// quorvel strip: removes the comments of Pascal files, a project's modules
// or a project group's, through the add-in's own "Comment Striper" command
// in the headless IDE, its dialog answered from the options.  One FILE
// without --in-place: the stripped text goes to standard output and nothing
// is written.  Otherwise every stripped file is saved in place, the IDE
// keeping its previous content as the backup (Unit1.~pas).
#include <cctype>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "apps/quorvel/Commands.h"
#include "platform/rtl/Streams.h"
#include "apps/quorvel/HostSession.h"
#include "host/HostEditor.h"
#include "host/HostModuleServices.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/streaming/TypInfo.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;

const char* const kUsage = "strip [--keep-todo] [--project FILE | --group FILE] [--in-place] [FILE...]";
const char* const kDialogCaption = "Comment Striper";
const char* const kMenuPath = "Quorvel/Comment Striper";

struct StripOptions {
    bool KeepTodo = false;
    bool InPlace = false;
    std::string Project, Group;
    std::vector<std::string> Files;
};

// Answers the striper's dialog with the options: the place to strip, the
// to-do box, then Stripe.  Any other dialog, a question or an error ends
// the run with its text.
class StripDriver : public qv::IDialogDriver {
public:
    StripDriver(const char* choice, bool removeTodo) : choice_(choice), removeTodo_(removeTodo) {}

    int ShowModal(qv::TCustomForm& form) override {
        if (form.Caption() != kDialogCaption) return Fail("the dialog \"" + form.Caption() + "\" was shown");
        qv::TComponent* choice = form.FindComponent(choice_);
        qv::TComponent* todo = form.FindComponent("ckStripeTodo");
        auto* stripe = dynamic_cast<qv::TControl*>(form.FindComponent("btnStripe"));
        if (!choice || !todo || !stripe) return Fail("the dialog \"" + form.Caption() + "\" lacks its controls");
        qv::SetOrdProp(choice, "Checked", 1);
        qv::SetOrdProp(todo, "Checked", removeTodo_ ? 1 : 0);
        stripe->Click();
        if (form.ModalResult != qv::mrOk) {
            // Stripe stays disabled while the chosen place is unavailable.
            return Fail(std::string(choice_) == "rbCurrFile" ? "the file is not a Pascal unit or program (.pas, .dpr)"
                                                              : "Stripe is not available for this choice");
        }
        return form.ModalResult;
    }
    int MessageBox(const std::string& text, const std::string& caption, unsigned) override {
        Fail(caption + ": " + text);
        return qv::IDCANCEL;
    }
    void ShowException(const std::string& message) override {
        if (error_.empty()) error_ = message;
    }
    const std::string& Error() const { return error_; }

private:
    int Fail(const std::string& message) {
        if (error_.empty()) error_ = message;
        return qv::mrCancel;
    }
    const char* choice_;
    bool removeTodo_;
    std::string error_;
};

// Refuses a file that is missing or cannot be read, before anything runs.
bool Readable(CommandContext& ctx, const std::string& file) {
    std::error_code ec;
    if (!fs::exists(file, ec)) {
        *ctx.Err << "quorvel: " << file << ": no such file\n";
        return false;
    }
    try {
        qv::ReadFileBytes(file);  // a folder, a device, a pipe or an oversized file is refused here
    } catch (const qv::EFOpenError& e) {
        *ctx.Err << "quorvel: " << file << ": cannot be read: " << e.Reason << "\n";
        return false;
    }
    return true;
}

bool IsPascalSource(const std::string& file) {
    std::string ext = fs::path(file).extension().string();
    for (char& c : ext) c = char(std::toupper(static_cast<unsigned char>(c)));
    return ext == ".PAS" || ext == ".DPR";
}

std::string FullName(const std::string& file) { return fs::absolute(file).lexically_normal().string(); }

int RunStrip(CommandContext& ctx) {
    StripOptions opt;
    const std::vector<std::string>& args = ctx.Args;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--keep-todo") {
            opt.KeepTodo = true;
        } else if (a == "--in-place") {
            opt.InPlace = true;
        } else if (a == "--project" || a == "--group") {
            if (i + 1 >= args.size()) return UsageError(ctx, a + " needs a FILE", kUsage);
            if (!opt.Project.empty() || !opt.Group.empty())
                return UsageError(ctx, "only one of --project and --group, once", kUsage);
            (a == "--project" ? opt.Project : opt.Group) = args[++i];
        } else if (!a.empty() && a[0] == '-') {
            return UsageError(ctx, "unknown option " + a, kUsage);
        } else {
            opt.Files.push_back(a);
        }
    }
    const bool whole = !opt.Project.empty() || !opt.Group.empty();
    if (whole && !opt.Files.empty()) return UsageError(ctx, "FILEs cannot go with --project or --group", kUsage);
    if (!whole && opt.Files.empty()) return UsageError(ctx, "a FILE, --project or --group is needed", kUsage);

    std::vector<std::string> inputs = whole ? std::vector<std::string>{opt.Project + opt.Group} : opt.Files;
    for (const std::string& f : inputs) {
        if (!Readable(ctx, f)) return 1;
        // Only the unit or program named is stripped: a form file would open
        // (and strip) its unit instead.
        if (!whole && !IsPascalSource(f)) {
            *ctx.Err << "quorvel: " << f << ": not a Pascal unit or program (.pas, .dpr)\n";
            return 1;
        }
    }
    for (std::string& f : inputs) f = FullName(f);

    const char* choice = !opt.Project.empty() ? "rbAllProject" : !opt.Group.empty() ? "rbAllGroup" : "rbCurrFile";
    StripDriver driver(choice, !opt.KeepTodo);
    HostSession session(ctx);
    qv::THostIDE& host = session.Host();
    qv::THostModuleServices& modules = host.Modules();
    host.App().SetDialogDriver(&driver);
    auto fail = [&](const std::string& message) {
        host.App().SetDialogDriver(nullptr);
        *ctx.Err << "quorvel: " << message << "\n";
        return 1;
    };

    // Everything is stripped in the IDE first; files are written only when
    // every strip succeeded.
    std::vector<qv::THostModule*> stripped;
    for (const std::string& file : inputs) {
        qv::Intf<qv::IOTAModule> module;
        try {
            module = modules.OpenModule(file);
        } catch (const std::exception& e) {
            return fail(e.what());
        }
        qv::THostModule* hostModule = modules.FindHostModule(file);
        if (!module || !hostModule) return fail("opening " + file + " was cancelled");
        if (!opt.Project.empty() && !qv::Supports<qv::IOTAProject>(module)) return fail(file + " is not a project");
        if (!opt.Group.empty() && !qv::Supports<qv::IOTAProjectGroup>(module))
            return fail(file + " is not a project group");
        modules.SetCurrent(hostModule);
        if (!host.ClickMenu(kMenuPath)) {
            qv::TMenuItem* item = host.FindMenuItem(kMenuPath);
            if (item && !item->Visible())
                return fail("the Comment Striper is switched off (its \"Active\" setting is False)");
            return fail("the add-in offers no " + std::string(kMenuPath) + " command");
        }
        if (!driver.Error().empty()) return fail(file + ": " + driver.Error());
        stripped.push_back(hostModule);
    }

    if (!whole && inputs.size() == 1 && !opt.InPlace) {
        qv::THostSourceEditor* editor = stripped[0]->SourceEditor();
        if (!editor) return fail(inputs[0] + " has no source text");
        *ctx.Out << editor->Buffer().Text();
        host.App().SetDialogDriver(nullptr);
        return 0;
    }
    // A project's or group's strip opens its modules: every module the IDE
    // holds with changes is saved.
    for (int i = 0; i < modules.GetModuleCount(); ++i) {
        qv::THostModule* module = modules.Module(i);
        qv::THostSourceEditor* editor = module ? module->SourceEditor() : nullptr;
        if (!editor || !editor->GetModified()) continue;
        if (!module->Save(false, false)) return fail("saving " + module->GetFileName() + " failed");
    }
    host.App().SetDialogDriver(nullptr);
    return 0;
}

}  // namespace

QV_COMMAND("strip", kUsage,
           "remove the comments of Pascal files, a project's or a project group's units (docs/strip.md)", RunStrip);

}  // namespace quorvel
