// quorvel strip: removes the comments of Pascal files, a project's modules
// or a project group's, through the add-in's own "Comment Striper" command
// in the headless IDE, its dialog answered from the options.  One FILE
// without --in-place: the stripped text goes to standard output and nothing
// is written.  --diff and --check tell what would change and write nothing.
// Otherwise every stripped file is saved in place, the IDE keeping its
// previous content as the backup (Unit1.~pas).
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "addin/sourcetools/QVPasParser.h"
#include "apps/quorvel/Commands.h"
#include "apps/quorvel/HostSession.h"
#include "apps/quorvel/Input.h"
#include "apps/quorvel/ScratchFolder.h"
#include "host/HostEditor.h"
#include "host/HostModuleServices.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/streaming/TypInfo.h"
#include "platform/rtl/ScopeGuard.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;

const char* const kDialogCaption = "Comment Striper";
const char* const kMenuPath = "Quorvel/Comment Striper";

struct StripOptions {
    bool KeepTodo = false;
    bool InPlace = false;
    bool Diff = false;
    bool Check = false;
    bool AssumePascal = false;
    bool SkipMissing = false;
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
        if (form.ModalResult != qv::mrOk) return Fail("Stripe is not available for this choice");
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

// Why a file cannot be stripped ("" when it can be read).  Nothing is read
// here: the content is read once, when the file opens.
std::string Unreadable(const std::string& file) {
    std::string reason;
    try {
        // A folder, a device, a pipe or an oversized file is refused here.
        if (qv::CheckFileReadable(file)) return "";
    } catch (const qv::EFOpenError& e) {
        reason = e.Reason;
    }
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(file, ec)) || !fs::exists(file, ec)) return "no such file";
    return reason.empty() ? "no such file" : "cannot be read: " + reason;
}

std::string FullName(const std::string& file) { return fs::absolute(file).lexically_normal().string(); }

// The comments of a source: each comment once, however many lines it spans.
size_t CountComments(const std::string& text) {
    qv::TQVPasParser parser;
    parser.SetText(text.c_str());
    size_t count = 0;
    qv::TPasTokenKind previous = qv::tkNone;
    do {
        parser.Next();
        const qv::TPasTokenKind kind = parser.Token().Kind;
        if (qv::IsCommentPiece(kind) && previous != qv::tkCommentLineEnd) ++count;
        previous = kind;
    } while (parser.Token().Kind != qv::tkEndOfText);
    return count;
}

// 3402 as "3,402".
std::string Grouped(size_t n) {
    std::string digits = std::to_string(n), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

std::string Plural(size_t n, const char* one, const char* many) { return Grouped(n) + " " + (n == 1 ? one : many); }

// A unified diff of the file as it stands in BEFORE (the file itself, or
// the scratch copy of standard input) against its stripped text, printed by
// the system's diff (diffutils) to standard output.
void PrintDiff(CommandContext& ctx, const std::string& file, const std::string& before,
               const std::string& stripped) {
    ScratchFolder folder;
    const fs::path after = folder.Write("stripped", stripped);
    ctx.Out->flush();
    std::cout.flush();
    const pid_t pid = ::fork();
    if (pid < 0) throw qv::Exception("cannot start diff to show the changes of " + file);
    if (pid == 0) {
        const std::string label = file == "-" ? "(standard input)" : "a" + (file[0] == '/' ? file : "/" + file),
                          labelAfter = file == "-" ? label : "b" + label.substr(1);
        ::execlp("diff", "diff", "-u", "--label", label.c_str(), "--label", labelAfter.c_str(), "--", before.c_str(),
                 after.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1)
        throw qv::Exception("diff failed to show the changes of " + file + " (is diffutils installed?)");
}

// A line on standard error, rewritten in place, while a strip that runs
// for more than a second goes on; only when standard error is a terminal.
class ProgressLine {
public:
    explicit ProgressLine(size_t total) : total_(total), start_(std::chrono::steady_clock::now()) {
        shown_ = ::isatty(STDERR_FILENO) == 1;
        if (!shown_) return;
        current_ = this;
        previous_ = qv::GetUIObserver();
        qv::SetUIObserver(&Observe);
    }
    ~ProgressLine() {
        if (!shown_) return;
        qv::SetUIObserver(previous_);
        current_ = nullptr;
        if (printed_) std::cerr << "\r\033[K" << std::flush;
    }

private:
    static void Observe(qv::TComponent* component, const char* what) {
        if (previous_) previous_(component, what);
        if (!current_ || std::string(what) != "Caption" || component->Name() != "lblFile") return;
        auto* label = dynamic_cast<qv::TControl*>(component);
        if (label) current_->Show(qv::GetStrProp(label, "Caption"));
    }
    void Show(const std::string& file) {
        ++done_;
        if (std::chrono::steady_clock::now() - start_ < std::chrono::seconds(1)) return;
        std::string name = fs::path(file).filename().string();
        std::string line = "stripping " + std::to_string(done_) + (total_ ? "/" + std::to_string(total_) : "") +
                           ": " + name;
        if (line.size() > 79) line.resize(79);
        std::cerr << "\r\033[K" << line << std::flush;
        printed_ = true;
    }
    static inline ProgressLine* current_ = nullptr;
    static inline qv::TUIObserver previous_ = nullptr;
    size_t total_, done_ = 0;
    std::chrono::steady_clock::time_point start_;
    bool shown_ = false, printed_ = false;
};

// A module the run strips, named as it was given.  Its text before the
// strip is not kept: until the run saves it, its file holds that text.
struct Target {
    qv::THostModule* Module;
    std::string File;
};

// What the strip did to a module: computed once, also for a module listed
// under two names.
struct Outcome {
    bool Changed = false;
    size_t Removed = 0;  // comments
};

// The text of a module's source editor ("" when it has none).
std::string SourceText(qv::THostModule* module) {
    qv::THostSourceEditor* editor = module ? module->SourceEditor() : nullptr;
    return editor ? editor->Buffer().Text() : std::string();
}

// A scratch project listing FILES, so the striper's project walk takes
// them all: the dialog's own current-file choice takes only .pas and .dpr.
std::string ScratchProject(const std::vector<std::string>& files) {
    std::string text = "program QuorvelStrip;\r\n\r\nuses";
    for (size_t i = 0; i < files.size(); ++i) {
        std::string quoted;
        for (char c : files[i]) quoted += c == '\'' ? std::string("''") : std::string(1, c);
        text += std::string(i ? "," : "") + "\r\n  File" + std::to_string(i + 1) + " in '" + quoted + "'";
    }
    return text + ";\r\n\r\nbegin\r\nend.\r\n";
}

int RunStrip(CommandContext& ctx, const StripOptions& opt) {
    if (!opt.Project.empty() && !opt.Group.empty()) return UsageError(ctx, "only one of --project and --group, once");
    const std::string& project = opt.Project;
    const std::string& group = opt.Group;
    const bool whole = !project.empty() || !group.empty();
    if (whole && !opt.Files.empty()) return UsageError(ctx, "FILEs cannot go with --project or --group");
    if (!whole && opt.Files.empty()) return UsageError(ctx, "a FILE, --project or --group is needed");
    if (opt.InPlace && (opt.Diff || opt.Check)) return UsageError(ctx, "--diff and --check write nothing; --in-place does not apply");
    const bool writes = !opt.Diff && !opt.Check && (whole || opt.Files.size() > 1 || opt.InPlace);

    std::vector<std::string> inputs = whole ? std::vector<std::string>{project + group} : opt.Files;
    // Standard input is stripped as a scratch unit of its own and printed.
    const bool fromInput = !whole && std::find(inputs.begin(), inputs.end(), "-") != inputs.end();
    if (fromInput && (inputs.size() > 1 || opt.InPlace))
        return UsageError(ctx, "- (standard input) is stripped alone and printed; FILEs and --in-place do not apply");
    std::unique_ptr<ScratchFolder> scratch;
    if (fromInput) {
        std::string text;
        try {
            text = ReadInput("-");
        } catch (const std::exception& e) {
            *ctx.Err << "quorvel: " << e.what() << "\n";
            return 1;
        }
        scratch = std::make_unique<ScratchFolder>();
        inputs[0] = scratch->Write("Input.pas", text).string();
    }
    for (const std::string& f : inputs) {
        if (const std::string problem = Unreadable(f); !problem.empty()) {
            *ctx.Err << "quorvel: " << f << ": " << problem << "\n";
            return 1;
        }
        // Only Pascal sources are stripped: a form file would open (and
        // strip) its unit instead.
        if (!whole && !opt.AssumePascal && !IsPascalSourceName(f)) {
            *ctx.Err << "quorvel: " << f << ": not a Pascal unit or program (" << PascalExtensionList()
                     << "); --assume-pascal strips it anyway\n";
            return 1;
        }
    }
    // Each file once; messages and diffs name it as it was given.
    std::set<std::string> seen;
    std::vector<std::string> unique, given;
    for (const std::string& f : inputs)
        if (seen.insert(FullName(f)).second) {
            unique.push_back(FullName(f));
            given.push_back(fromInput ? "-" : f);
        }
    inputs = unique;

    const char* choice = !group.empty() ? "rbAllGroup" : "rbAllProject";
    StripDriver driver(choice, !opt.KeepTodo);
    HostSession session(ctx);
    qv::THostIDE& host = session.Host();
    qv::THostModuleServices& modules = host.Modules();
    host.App().SetDialogDriver(&driver);
    qv::TScopeGuard restore([&host] { host.App().SetDialogDriver(nullptr); });
    auto fail = [&](const std::string& message) {
        *ctx.Err << "quorvel: " << message << "\n";
        return 1;
    };

    std::vector<Target> targets;
    std::vector<std::string> skipped;
    qv::THostModule* walked = nullptr;
    if (whole) {
        qv::Intf<qv::IOTAModule> module;
        try {
            module = modules.OpenModule(inputs[0]);
        } catch (const std::exception& e) {
            return fail(e.what());
        }
        walked = modules.FindHostModule(inputs[0]);
        if (!module || !walked) return fail("opening " + inputs[0] + " was cancelled");
        std::vector<qv::Intf<qv::IOTAProject>> projects;
        if (!project.empty()) {
            auto p = qv::Supports<qv::IOTAProject>(module);
            if (!p) return fail(inputs[0] + " is not a project");
            projects.push_back(p);
        } else {
            auto g = qv::Supports<qv::IOTAProjectGroup>(module);
            if (!g) return fail(inputs[0] + " is not a project group");
            for (int i = 0; i < g->GetProjectCount(); ++i) projects.push_back(g->GetProject(i));
        }
        // Every module the walk will take: Pascal sources are opened here,
        // so a module that cannot be opened is reported with its reason;
        // anything else is passed over.
        std::set<std::string> listed;
        for (auto& p : projects) {
            for (int i = 0; i < p->GetModuleCount(); ++i) {
                auto entry = p->GetModule(i);
                const std::string file = entry ? qv::Trim(entry->GetFileName()) : "";
                if (file.empty() || !listed.insert(file).second) continue;
                if (!IsPascalSourceName(file)) {
                    *ctx.Err << "quorvel: warning: " << file << " is not a Pascal source (" << PascalExtensionList()
                             << "); passed over\n";
                    continue;
                }
                if (const std::string problem = Unreadable(file); !problem.empty()) {
                    skipped.push_back(file + ": " + problem);
                    continue;
                }
                qv::Intf<qv::IOTAModule> opened;
                try {
                    opened = modules.OpenModule(file);
                } catch (const std::exception& e) {
                    skipped.push_back(e.what());
                    continue;
                }
                if (auto* m = dynamic_cast<qv::THostModule*>(opened.get())) targets.push_back({m, file});
            }
        }
        modules.SetCurrent(walked);
    } else {
        for (size_t i = 0; i < inputs.size(); ++i) {
            const std::string& file = inputs[i];
            qv::Intf<qv::IOTAModule> opened;
            try {
                opened = modules.OpenSourceFile(file);
            } catch (const std::exception& e) {
                return fail(e.what());
            }
            auto* m = dynamic_cast<qv::THostModule*>(opened.get());
            if (!m) return fail("opening " + given[i] + " was cancelled");
            targets.push_back({m, given[i]});
        }
        if (!scratch) scratch = std::make_unique<ScratchFolder>();
        const std::string dpr = scratch->Write("QuorvelStrip.dpr", ScratchProject(inputs)).string();
        try {
            modules.OpenModule(dpr);
        } catch (const std::exception& e) {
            return fail(e.what());
        }
        walked = modules.FindHostModule(dpr);
        if (!walked) return fail("opening the list of files to strip was cancelled");
        modules.SetCurrent(walked);
    }

    {
        ProgressLine progress(targets.size());
        if (!host.ClickMenu(kMenuPath)) {
            qv::TMenuItem* item = host.FindMenuItem(kMenuPath);
            if (item && !item->Visible())
                return fail("the Comment Striper is switched off (its \"Active\" setting is False)");
            return fail("the add-in offers no " + std::string(kMenuPath) + " command");
        }
    }
    if (!driver.Error().empty()) return fail(inputs[0] + ": " + driver.Error());

    if (!whole && inputs.size() == 1 && !opt.InPlace && !opt.Diff && !opt.Check) {
        *ctx.Out << SourceText(targets[0].Module);
        return 0;
    }
    size_t changed = 0, removed = 0;
    std::map<qv::THostModule*, Outcome> outcomes;
    // The saved files reach the disk together, after the last one is
    // written; those before a failure are kept.
    std::optional<qv::TAtomicWriteBatch> batch;
    if (writes) batch.emplace();
    qv::TScopeGuard commit([&batch] {
        if (batch) batch->Commit();
    });
    for (const Target& t : targets) {
        const std::string after = SourceText(t.Module);
        auto [found, first] = outcomes.try_emplace(t.Module);
        Outcome& outcome = found->second;
        if (first) {
            // A buffer the striper did not edit holds the file's text; any
            // other is compared with the file, not yet saved.
            qv::THostSourceEditor* editor = t.Module->SourceEditor();
            if (editor && editor->Buffer().Modified()) {
                std::string before;
                bool read = false;
                try {
                    read = qv::TryReadFileBytes(t.Module->GetFileName(), before);
                } catch (const qv::EFOpenError&) {
                }
                // A file gone or unreadable since it was opened is written
                // again; its comments are not counted.
                outcome.Changed = !read || before != after;
                if (read && outcome.Changed && writes) {
                    const size_t comments = CountComments(before);
                    outcome.Removed = comments - std::min(comments, CountComments(after));
                }
            }
        }
        if (!outcome.Changed) continue;
        ++changed;
        if (opt.Diff) PrintDiff(ctx, t.File, t.File == "-" ? t.Module->GetFileName() : t.File, after);
        if (writes) {
            removed += outcome.Removed;
            if (!t.Module->Save(false, false)) return fail("saving " + t.Module->GetFileName() + " failed");
        } else if (opt.Check) {
            *ctx.Err << "quorvel: " << InputName(t.File) << " has comments to strip\n";
        }
    }
    if (batch) batch->Commit();
    ctx.Out->flush();
    if (writes && targets.size() > 1)
        *ctx.Err << Plural(targets.size(), "file", "files") << ", " << Plural(removed, "comment", "comments")
                 << " removed, " << Plural(targets.size() - changed, "file", "files") << " unchanged\n";
    for (const std::string& s : skipped) *ctx.Err << "quorvel: skipped " << s << "\n";
    if (opt.Check && changed) return 3;
    if (!skipped.empty() && !opt.SkipMissing) {
        *ctx.Err << "quorvel: " << Plural(skipped.size(), "listed module was", "listed modules were")
                 << " not stripped (--skip-missing allows that)\n";
        return 1;
    }
    return 0;
}

CommandRun SetupStrip(CLI::App& app) {
    auto opt = std::make_shared<StripOptions>();
    app.add_flag("--keep-todo", opt->KeepTodo, "keep the to-do comments ({ TODO ... }, // TODO ...)");
    NeedsValue(app.add_option("--project", opt->Project, "strip every Pascal module of the project FILE"), "a FILE")
        ->type_name("FILE");
    NeedsValue(app.add_option("--group", opt->Group, "strip every Pascal module of the project group FILE"),
               "a FILE")
        ->type_name("FILE");
    app.add_flag("--in-place", opt->InPlace, "save even one FILE in place instead of printing it");
    app.add_flag("--diff", opt->Diff, "print a unified diff of what would change; write nothing");
    app.add_flag("--check", opt->Check, "write nothing; exit with status 3 when anything would change");
    app.add_flag("--assume-pascal", opt->AssumePascal, "strip each FILE as Pascal whatever its extension");
    app.add_flag("--skip-missing", opt->SkipMissing, "exit with status 0 when listed modules had to be skipped");
    app.add_option("FILE", opt->Files, "Pascal sources to strip; - strips standard input to standard output")
        ->type_name("FILE...");
    return [opt](CommandContext& ctx) { return RunStrip(ctx, *opt); };
}

}  // namespace

QV_COMMAND("strip", "strip [OPTIONS] FILE... | --project FILE | --group FILE",
           "remove the comments of Pascal files, a project's or a project group's modules",
           "Removes the comments of Pascal sources with the add-in's Comment Striper in the headless IDE.  "
           "One FILE goes to standard output and nothing is written; several FILEs, --in-place, --project and "
           "--group save every file that changed in place, its previous content kept as the IDE's backup "
           "(Unit1.~pas); files without comments are not written.  After such a run a summary line goes to "
           "standard error (12 files, 3,402 comments removed, 2 files unchanged), and on a terminal a "
           "progress line while a long run goes on.\n\n"
           "FILE is a Pascal source: .pas, .pp, .p, .lpr, .dpr, .dpk or .inc (any file with --assume-pascal), "
           "or - for standard input, stripped to standard output; "
           "a program file is stripped as the source text it is.  A project's or group's modules that are no "
           "Pascal sources are passed over with a warning; modules that are missing, unreadable or have a "
           "damaged form are skipped and named.  See docs/strip.md.",
           "0  success\n1  a FILE or project could not be read, a listed module was skipped (unless "
           "--skip-missing), or the striper failed; nothing is written on a failure before the strip\n"
           "2  a usage error\n3  with --check: some file has comments to strip",
           "quorvel strip Unit1.pas > Unit1.stripped.pas\nquorvel strip --diff src/*.pas\n"
           "quorvel strip --check --group examples/Demo.bpg\nquorvel strip --keep-todo --project Project1.dpr",
           SetupStrip);

}  // namespace quorvel
