// quorvel prefix: gives every component of a project's forms (or of one
// form) the prefix of its class, through the add-in's own "Prefix Expert"
// command in the headless IDE, its dialogs answered as a user who confirms
// every proposal would.  Prints one line per rename and saves the changed
// forms and units with the IDE's backups (docs/naming.md).
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "apps/quorvel/Commands.h"
#include "apps/quorvel/HostSession.h"
#include "host/HostFormEditor.h"
#include "host/HostModuleServices.h"
#include "platform/streaming/TypInfo.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/rtl/ScopeGuard.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;

// Runs an interactive renaming command without a user. RunPrefix checks the files, opens a
// HostSession and installs PrefixDriver for dialogs, message boxes and file dialogs; the click on
// the menu path then brings each proposal to the driver, which confirms it and records a Rename.
// Callbacks report trouble through a stored message that RunPrefix tests after each stage.
// Prefixes are loaded first, the project and form opened next, and the renames printed and saved
// only when no error is stored. A dry run takes the same path on a copy of the registry and stops
// before saving.
const char* const kMenuPath = "Quorvel/Prefix Expert";
// This caption is too general to identify the clash box, so MessageBox also looks at the text.
const char* const kTakenCaption = "Error";

struct PrefixOptions {
    std::string Prefixes, Form, Renames, Project;
    bool DryRun = false;
};

struct Rename {
    std::string FormFile, OldName, NewName;
};

// Resolves "." and ".." by text alone, without following links. Callers skip empty names, which
// mean an option that was not given.
std::string FullName(const std::string& file) { return fs::absolute(file).lexically_normal().string(); }

// "btnButton12" becomes "btnButton", and a string of digits alone becomes empty.
std::string StripTrailingDigits(std::string s) {
    while (!s.empty() && std::isdigit(static_cast<unsigned char>(s.back()))) s.pop_back();
    return s;
}

// Answers the dialogs of the prefix command (and of the configuration when
// a prefix file is loaded).  Anything it does not expect ends the run.
class PrefixDriver : public qv::IDialogDriver {
public:
    // Keeps references to the host and the options, so both must outlive the driver. An empty
    // renameFile means that no rename file is wanted.
    PrefixDriver(qv::THostIDE& host, const PrefixOptions& opt, std::string renameFile)
        : host_(host), opt_(opt), renameFile_(std::move(renameFile)) {}

    // True only while btnLoad is being pressed; at other times File refuses an open dialog.
    bool LoadingPrefixes = false;
    // In the order the proposals were confirmed, which is also the order of the output.
    std::vector<Rename> Renames;
    // Set when a save dialog is given the name, not when the file appears. RunPrefix uses it to
    // decide between moving and removing the file.
    bool RenameFileWritten = false;

    int ShowModal(qv::TCustomForm& form) override {
        const std::string caption = form.Caption();
        if (caption == "Quorvel Configuration") return Configuration(form);
        if (caption == "Configure Prefix Expert") return PrefixConfiguration(form);
        if (caption == "Prefix Expert") return Range(form);
        if (caption == "Modify Component Name") return Suggestion(form);
        return Fail("the dialog \"" + caption + "\" was shown");
    }
    int MessageBox(const std::string& text, const std::string& caption, unsigned) override {
        // The clash box: the suggestion that follows gets a free name.
        if (caption == kTakenCaption && text.find("same name component") != std::string::npos) return qv::IDOK;
        Fail(caption + ": " + text);
        return qv::IDCANCEL;
    }
    void ShowException(const std::string& message) override { Fail(message); }

    bool File(qv::TCommonDialog& dialog) {
        auto* d = dynamic_cast<qv::TOpenDialog*>(&dialog);
        if (!d) return false;
        // A save dialog is also a TOpenDialog, so it has to be told apart before the open case.
        // Without a rename file, as in a dry run, it is refused and nothing is saved.
        if (dialog.Is<qv::TSaveDialog>()) {
            if (renameFile_.empty()) return false;
            d->FileName = renameFile_;
            RenameFileWritten = true;
            return true;
        }
        if (!LoadingPrefixes) return false;
        d->FileName = opt_.Prefixes;
        return true;
    }
    const std::string& Error() const { return error_; }

private:
    // Returns mrCancel so that a dialog handler can record the failure and close its dialog in one
    // statement. Only the first message is kept.
    int Fail(const std::string& message) {
        if (error_.empty()) error_ = message;
        return qv::mrCancel;
    }
    static qv::TControl* Control(qv::TCustomForm& form, const char* name) {
        return dynamic_cast<qv::TControl*>(form.FindComponent(name));
    }
    // Clicks a control after letting the form's actions update, as between
    // two steps of a user; an exception of the dialog's own handler ends the run.
    bool Press(qv::TCustomForm& form, const char* name) {
        // Updating the actions brings the Enabled state of their controls up to date before it is
        // tested below.
        for (qv::TComponent* c : form.ComponentList())
            if (auto* a = dynamic_cast<qv::TAction*>(c)) a->Update();
        qv::TControl* control = Control(form, name);
        if (!control || !control->Enabled()) {
            Fail("\"" + form.Caption() + "\" offers no " + name);
            return false;
        }
        try {
            control->Click();
        } catch (const std::exception& e) {
            Fail(e.what());
            return false;
        }
        return true;
    }

    int Configuration(qv::TCustomForm& form) {
        auto* list = dynamic_cast<qv::TListView*>(form.FindComponent("lvExperts"));
        qv::TListItem* row = nullptr;
        for (int i = 0; list && i < list->ItemCount(); ++i)
            if (list->Item(i)->Caption == "Prefix Expert") row = list->Item(i);
        if (!row) return Fail("the configuration lists no Prefix Expert");
        list->SetSelected(row);
        // Press reports only that the click went through. The dialog opened by that click may have
        // stored a failure of its own, so error_ is tested too; otherwise a failed load would
        // still be confirmed with OK.
        if (!Press(form, "btnConfig") || !error_.empty()) return qv::mrCancel;
        return Press(form, "btnOK") ? form.ModalResult : qv::mrCancel;
    }
    int PrefixConfiguration(qv::TCustomForm& form) {
        // The flag is raised for this one click and lowered whether or not it worked, so later
        // open dialogs are not answered with the prefix file.
        LoadingPrefixes = true;
        const bool loaded = Press(form, "btnLoad");
        LoadingPrefixes = false;
        if (!loaded) return qv::mrCancel;
        return Press(form, "btnOK") ? form.ModalResult : qv::mrCancel;
    }
    int Range(qv::TCustomForm& form) {
        const char* choice = opt_.Form.empty() ? "rbAll" : "rbCurrent";
        qv::TControl* radio = Control(form, choice);
        if (!radio || !radio->Enabled()) return Fail("\"Current Form\" is not available: the current file is no form");
        // The control is held as a plain TControl, so its published Checked property is set by
        // name; 1 is True.
        qv::SetOrdProp(radio, "Checked", 1);
        return Press(form, "btnPrefix") ? form.ModalResult : qv::mrCancel;
    }
    // Confirms the proposal; one that is taken gets the host's unique name
    // for it less its trailing digits, so a batch never loops.
    int Suggestion(qv::TCustomForm& form) {
        qv::TControl* file = Control(form, "lblFileName");
        qv::TControl* old = Control(form, "lblOldName");
        qv::TControl* prefix = Control(form, "lblPrefix");
        qv::TControl* edit = Control(form, "edtName");
        if (!file || !old || !prefix || !edit) return Fail("\"Modify Component Name\" lacks its controls");
        const std::string fileName = file->Caption();
        qv::THostFormEditor* editor = FormEditorOf(fileName);
        if (!editor) return Fail("no open form " + fileName);
        // The edit holds only the part after the prefix, so "btn" and "Button1" make btnButton1.
        // This full name is what must be unique in the form and what is recorded.
        std::string name = prefix->Caption() + qv::GetStrProp(edit, "Text");
        if (editor->FindByName(name)) {
            // If btnButton1 is taken, the digits go and the host is asked for a free name from
            // btnButton, such as btnButton2. The edit then gets "Button2", since the dialog puts
            // the prefix in front itself.
            name = editor->UniqueName(StripTrailingDigits(name));
            qv::SetStrProp(edit, "Text", name.substr(prefix->Caption().size()));
        }
        if (!Press(form, "btnOk")) return qv::mrCancel;
        // Recorded only after the press went through, so a click that could not be made or that
        // raised an exception leaves no line in the output.
        Renames.push_back({fileName, old->Caption(), name});
        return form.ModalResult;
    }
    // Walks every file of every open module and compares file names exactly, letter case included.
    // The pointer returned carries no reference of its own and relies on the module staying open.
    qv::THostFormEditor* FormEditorOf(const std::string& fileName) {
        qv::THostModuleServices& modules = host_.Modules();
        for (int i = 0; i < modules.GetModuleCount(); ++i) {
            qv::THostModule* module = modules.Module(i);
            for (int j = 0; module && j < module->GetModuleFileCount(); ++j) {
                qv::Intf<qv::IOTAEditor> e = module->GetModuleFileEditor(j);
                auto* form = dynamic_cast<qv::THostFormEditor*>(e.get());
                if (form && form->GetFileName() == fileName) return form;
            }
        }
        return nullptr;
    }

    qv::THostIDE& host_;
    const PrefixOptions& opt_;
    std::string renameFile_;
    std::string error_;
};

// Refuses a file that is missing or cannot be read, before anything runs.
bool Readable(CommandContext& ctx, const std::string& file) {
    // With an error_code these queries do not throw; a path that cannot be looked up is reported
    // as missing.
    std::error_code ec;
    if (!fs::exists(file, ec)) {
        *ctx.Err << "quorvel: " << file << ": no such file\n";
        return false;
    }
    if (fs::is_directory(file, ec)) {
        *ctx.Err << "quorvel: " << file << ": is a folder, not a file\n";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    char c;
    // Opening alone does not prove that reading works, so one character is read. An empty file
    // passes, because the failed read then leaves the end-of-file state set.
    if (!in || (!in.get(c) && !in.eof())) {
        *ctx.Err << "quorvel: " << file << ": cannot be read\n";
        return false;
    }
    return true;
}

std::string UpperExtension(const std::string& file) {
    std::string ext = fs::path(file).extension().string();
    // The cast keeps toupper defined for characters with a negative value.
    for (char& c : ext) c = char(std::toupper(static_cast<unsigned char>(c)));
    return ext;
}

// A copy of the registry for a dry run, removed at the end.
class ScratchRegistry {
public:
    explicit ScratchRegistry(const std::string& original) {
        // The process id in the name keeps two runs at the same time from sharing one copy.
        path_ = (fs::temp_directory_path() / ("quorvel-prefix-" + std::to_string(getpid()) + ".reg")).string();
        std::error_code ec;
        // copy_file does not replace an existing target by default, so a leftover of the same name
        // has to go first. When there is no original, no file is made and the path simply names a
        // missing one.
        fs::remove(path_, ec);
        if (fs::exists(original, ec)) fs::copy_file(original, path_, ec);
    }
    ~ScratchRegistry() {
        std::error_code ec;
        fs::remove(path_, ec);
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// The options are taken by value because their paths are rewritten below.
int RunPrefix(CommandContext& ctx, PrefixOptions opt) {
    if (opt.Project.empty()) return UsageError(ctx, "a PROJECT (.dpr or .bpg) is needed");
    const std::string ext = UpperExtension(opt.Project);
    if (ext != ".DPR" && ext != ".BPG") return UsageError(ctx, "PROJECT must be a .dpr or a .bpg");
    for (const std::string* f : {&opt.Project, &opt.Prefixes, &opt.Form})
        if (!f->empty() && !Readable(ctx, *f)) return 1;
    // The paths are completed before the driver is made, which reads them through its reference.
    // Empty ones stay empty, since Range and the steps below take that as "not given".
    opt.Project = FullName(opt.Project);
    if (!opt.Prefixes.empty()) opt.Prefixes = FullName(opt.Prefixes);
    if (!opt.Form.empty()) opt.Form = FullName(opt.Form);
    if (!opt.Renames.empty()) opt.Renames = FullName(opt.Renames);

    // Declared before the session, so that the copy of the registry is removed only after the
    // session has ended.
    std::unique_ptr<ScratchRegistry> scratch;
    // Only the registry path is redirected; output and errors still go to the caller's streams.
    CommandContext runCtx = ctx;
    if (opt.DryRun) {
        scratch = std::make_unique<ScratchRegistry>(ctx.RegistryPath);
        runCtx.RegistryPath = scratch->Path();
    }
    // The rename file is written next to its place and moved there only
    // when the whole run succeeded.
    const std::string pendingRenames = opt.Renames.empty() || opt.DryRun ? "" : opt.Renames + ".quorvel-tmp";

    HostSession session(runCtx);
    qv::THostIDE& host = session.Host();
    qv::THostModuleServices& modules = host.Modules();
    PrefixDriver driver(host, opt, pendingRenames);
    host.App().SetDialogDriver(&driver);
    qv::TCommonDialog::SetHandler([&driver](qv::TCommonDialog& d) { return driver.File(d); });
    // Declared after the session and the driver, so it runs before either is destroyed. It also
    // removes a rename file that was never moved to its place.
    qv::TScopeGuard cleanup([&] {
        qv::TCommonDialog::SetHandler(nullptr);
        host.App().SetDialogDriver(nullptr);
        std::error_code ec;
        if (driver.RenameFileWritten) fs::remove(pendingRenames, ec);
    });
    auto fail = [&](const std::string& message) {
        *ctx.Err << "quorvel: " << message << "\n";
        return 1;
    };

    // The configuration is confirmed before the project is opened, so the prefixes are already in
    // the run's registry when the command starts. In a dry run that is the scratch copy.
    if (!opt.Prefixes.empty()) {
        if (!host.ClickMenu("Quorvel/Configuration...")) return fail("the add-in offers no configuration dialog");
        if (!driver.Error().empty()) return fail(driver.Error());
    }
    try {
        if (!modules.OpenModule(opt.Project)) return fail("opening " + opt.Project + " was cancelled");
        if (!opt.Form.empty()) {
            // The form's unit is opened and its form made the current file.
            fs::path unit = fs::path(opt.Form).replace_extension(".pas");
            // A form without a unit beside it is opened by its own name; the search below then
            // decides whether the module has a form editor.
            qv::Intf<qv::IOTAModule> module = modules.OpenModule(fs::exists(unit) ? unit.string() : opt.Form);
            qv::THostModule* hostModule = module ? modules.FindHostModule(module->GetFileName()) : nullptr;
            // A plain pointer; the module, still open, keeps the editor alive until Show is
            // called.
            qv::IOTAEditor* formEditor = nullptr;
            for (int i = 0; hostModule && i < hostModule->GetModuleFileCount(); ++i)
                if (qv::Supports<qv::IOTAFormEditor>(hostModule->GetModuleFileEditor(i)))
                    formEditor = hostModule->GetModuleFileEditor(i).get();
            if (!formEditor) return fail(opt.Form + " is not a form of a unit");
            // Being the current file is what makes the "Current Form" choice in Range available.
            formEditor->Show();
        }
    } catch (const std::exception& e) {
        return fail(e.what());
    }
    if (!driver.Error().empty()) return fail(driver.Error());
    if (!host.ClickMenu(kMenuPath)) {
        // The item is looked up again only to explain the refusal: a hidden item means the expert
        // is switched off, otherwise it is unavailable.
        qv::TMenuItem* item = host.FindMenuItem(kMenuPath);
        if (item && !item->Visible()) return fail("the Prefix Expert is switched off (its \"Active\" setting is False)");
        return fail("the Prefix Expert is not available (no active project)");
    }
    // Tested before anything is printed or saved, so a run stopped by a refused rename leaves the
    // files on disk alone.
    if (!driver.Error().empty()) return fail(driver.Error());

    for (const Rename& r : driver.Renames) *ctx.Out << r.FormFile << '\t' << r.OldName << '\t' << r.NewName << '\n';
    // In a dry run the renames exist only in the open modules and are dropped with the session.
    if (!opt.DryRun) {
        for (int i = 0; i < modules.GetModuleCount(); ++i) {
            qv::THostModule* module = modules.Module(i);
            if (!module) continue;
            try {
                if (!module->Save(false, false)) return fail("saving " + module->GetFileName() + " failed");
            } catch (const std::exception& e) {
                return fail(e.what());
            }
        }
        if (driver.RenameFileWritten && !pendingRenames.empty()) {
            std::error_code ec;
            // Source and target are in the same folder, so the move replaces an older rename file
            // in one step instead of writing over it.
            fs::rename(pendingRenames, opt.Renames, ec);
            if (ec) return fail("cannot write " + opt.Renames + ": " + ec.message());
            // Tells the cleanup that there is no temporary file left to remove.
            driver.RenameFileWritten = false;
        }
    }
    return 0;
}

CommandRun SetupPrefix(CLI::App& app) {
    auto opt = std::make_shared<PrefixOptions>();
    NeedsValue(app.add_option("--prefixes", opt->Prefixes,
                              "load the prefix definition FILE.pre through the expert's configuration first"),
               "a FILE")
        ->type_name("FILE.pre");
    NeedsValue(app.add_option("--form", opt->Form, "prefix only this form file, made the current file"), "a FILE")
        ->type_name("FORMFILE");
    NeedsValue(app.add_option("--renames", opt->Renames, "save the renames made as an ini file OUT"), "a FILE")
        ->type_name("OUT");
    app.add_flag("--dry-run", opt->DryRun, "print the renames; write nothing");
    // Not marked as required, so a missing project gets the message from RunPrefix.
    app.add_option("PROJECT", opt->Project, "the project (.dpr) or project group (.bpg, its first project)")
        ->type_name("PROJECT");
    // Each call passes the options by value, so the shared ones keep what the user typed.
    return [opt](CommandContext& ctx) { return RunPrefix(ctx, *opt); };
}

}  // namespace

QV_COMMAND("prefix", "prefix [--prefixes FILE.pre] [--form FORMFILE] [--renames OUT] [--dry-run] PROJECT",
           "give the components of a project's forms the prefixes of their classes",
           "Runs the add-in's Prefix Expert command in the headless IDE over every form of PROJECT (a .dpr, or a "
           ".bpg whose first project is taken), or over one form with --form.  Every proposed name is confirmed; "
           "a proposal that is taken gets the host's unique name for it less its trailing digits (btnButton1 "
           "taken gives btnButton2).  --prefixes loads a prefix definition file in \"Configure Prefix Expert\" "
           "and confirms the configuration, so its prefixes are saved in the run's registry first.\n\n"
           "One line per rename goes to standard output, FormFile<TAB>OldName<TAB>NewName, in the order made.  "
           "The changed forms and units are saved with the IDE's backups (.~dfm, .~pas) only when every rename "
           "succeeded; --renames writes the rename file (one section per form file) too.  --dry-run prints the "
           "same lines and writes nothing, not even the prefixes.  See docs/naming.md.",
           "0  success\n1  a missing or damaged project, form or prefix file, or a rename refused; nothing is "
           "written\n2  a usage error",
           "quorvel prefix --prefixes examples/prefixes/standard.pre Project1.dpr\n"
           "quorvel prefix --dry-run --form Unit1.dfm Project1.dpr\n"
           "quorvel prefix --renames renames.txt examples/Demo.bpg",
           SetupPrefix);

}  // namespace quorvel
