// quorvel correct: checks a project's forms against the property
// correction rules with the add-in's "Correct Property" window in the
// headless IDE, and prints one line per result row.  With --rules the rules
// come from a rule file, loaded through the rule editor (Load..., OK) and
// never written to the registry; otherwise the rules in the registry.
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "apps/quorvel/Commands.h"
#include "apps/quorvel/HostSession.h"
#include "host/HostModuleServices.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;

// Runs a dialog-driven add-in command as a batch job. SetupCorrect binds the arguments to a
// CorrectOptions, and RunCorrect checks them, starts a HostSession and installs CorrectDriver both
// as dialog driver and as file dialog handler. Dialogs raised by the menu clicks call back into
// the driver, which cannot end the run itself, so it stores a message that RunCorrect reads at set
// points. The rules are loaded before a form is opened, and the result window is looked up only
// after its menu command has been clicked. Rows are printed before a stored error is reported, and
// saving comes last.
struct CorrectOptions {
    std::string Rules, Form, Project;
    bool Save = false;
};

// Answers the configuration dialog and the rule editor: the rules are
// loaded from the file and confirmed, the configuration is cancelled so the
// registry keeps what it had.  Any other dialog, a question or an error is
// kept as the run's failure.
class CorrectDriver : public qv::IDialogDriver {
public:
    explicit CorrectDriver(std::string rules) : rules_(std::move(rules)) {}

    // Picks the answer by caption. The click on btnConfig is expected to bring up the rule editor,
    // so this method can be entered a second time while the first call is still waiting inside
    // Click.
    int ShowModal(qv::TCustomForm& form) override {
        if (form.Caption() == "Quorvel Configuration") {
            auto* list = dynamic_cast<qv::TListView*>(form.FindComponent("lvExperts"));
            for (int i = 0; list && i < list->ItemCount(); ++i)
                if (list->Item(i)->Caption == "CorrectPropExpert") list->SetSelected(list->Item(i));
            // An idle pass lets the form's actions react to the new selection, so that btnConfig
            // has its current enabled state when Click tests it.
            if (qv::Application()) qv::Application()->DoIdle();
            Click(form, "btnConfig");
            return qv::mrCancel;
        }
        if (form.Caption() == "Configure Correct Property") {
            Click(form, "btnLoad");
            // The load may have stored a failure through MessageBox or ShowException. Stopping
            // here keeps a partly loaded rule set from being confirmed.
            if (!error_.empty()) return qv::mrCancel;
            if (qv::Application()) qv::Application()->DoIdle();
            // OK is looked up here instead of through Click because a disabled button has a
            // meaning of its own at this point, and the message can then name the rule file.
            auto* ok = dynamic_cast<qv::TControl*>(form.FindComponent("btnOK"));
            if (!ok || !ok->Enabled()) {
                Fail(rules_ + ": a rule has a blank cell, which the rule editor does not confirm");
                return qv::mrCancel;
            }
            ok->Click();
            // The click on OK has set the form's result, which is passed on as if the modal loop
            // had ended with it.
            return form.ModalResult;
        }
        Fail("the dialog \"" + form.Caption() + "\" was shown");
        return qv::mrCancel;
    }
    int MessageBox(const std::string& text, const std::string& caption, unsigned) override {
        Fail(caption + ": " + text);
        return qv::IDCANCEL;
    }
    void ShowException(const std::string& message) override { Fail(message); }
    // Answers the Load... dialog with the rule file. A save dialog is also a TOpenDialog, so the
    // first cast alone would accept it and offer the rule file as a target; the second cast turns
    // it away. Returning false leaves FileName untouched.
    bool ExecuteFile(qv::TCommonDialog& dialog) {
        auto* open = dynamic_cast<qv::TOpenDialog*>(&dialog);
        if (!open || dynamic_cast<qv::TSaveDialog*>(&dialog)) return false;
        open->FileName = rules_;
        return true;
    }
    const std::string& Error() const { return error_; }

private:
    // FindComponent may give null, which the cast passes on, so a missing control, one of another
    // type and a disabled one all end in the same stored failure.
    void Click(qv::TCustomForm& form, const char* name) {
        if (auto* c = dynamic_cast<qv::TControl*>(form.FindComponent(name)); c && c->Enabled()) c->Click();
        else Fail("the dialog \"" + form.Caption() + "\" has no usable " + name);
    }
    // The first message wins, because later ones are often just consequences of it.
    void Fail(const std::string& message) {
        if (error_.empty()) error_ = message;
    }
    std::string rules_;
    std::string error_;
};

// Returns an empty string when the file can be used. The error_code overloads do not throw, and a
// path that cannot be queried counts as missing.
std::string Problem(const std::string& file) {
    std::error_code ec;
    if (!fs::exists(file, ec)) return "no such file";
    if (fs::is_directory(file, ec)) return "is a folder, not a file";
    return "";
}

// The result keeps its dot and is lower case, so Project1.DPR gives ".dpr"; a name without an
// extension gives an empty string.
std::string LowerExtension(const std::string& file) { return qv::LowerCase(fs::path(file).extension().string()); }

// Looks through the application's forms for a visible one, passing over a hidden form with the
// same caption. Null means that no such window is open.
qv::TCustomForm* CheckWindow(qv::THostIDE& host) {
    for (qv::TCustomForm* form : host.App().Forms())
        if (form->Caption() == "Correct Property" && form->Visible()) return form;
    return nullptr;
}

// Extensions are checked first and files second, both before the session starts, so a mistyped
// argument costs no IDE start.
int RunCorrect(CommandContext& ctx, const CorrectOptions& opt) {
    const std::string ext = LowerExtension(opt.Project);
    if (ext != ".dpr" && ext != ".bpg") return UsageError(ctx, "PROJECT must be a project (.dpr) or a project group (.bpg)");
    if (!opt.Form.empty() && LowerExtension(opt.Form) != ".dfm") return UsageError(ctx, "--form takes a form file (.dfm)");
    if (!opt.Rules.empty() && LowerExtension(opt.Rules) != ".rul") return UsageError(ctx, "--rules takes a rule file (.rul)");
    for (const std::string* f : {&opt.Project, &opt.Form, &opt.Rules}) {
        if (f->empty()) continue;
        if (const std::string problem = Problem(*f); !problem.empty()) {
            *ctx.Err << "quorvel: " << *f << ": " << problem << "\n";
            return 1;
        }
    }
    // An empty path stays empty, because the code below reads emptiness as "option not given".
    // Otherwise a/../b.dpr becomes b.dpr in the current folder, with its full path.
    auto full = [](const std::string& f) { return f.empty() ? f : fs::absolute(f).lexically_normal().string(); };
    const std::string project = full(opt.Project), form = full(opt.Form), rules = full(opt.Rules);

    // The order of declaration matters. The driver comes before the session and is destroyed after
    // it, while Restore comes last and so detaches the driver and the handler first, with both
    // objects still alive on every way out.
    CorrectDriver driver(rules);
    HostSession session(ctx);
    qv::THostIDE& host = session.Host();
    host.App().SetDialogDriver(&driver);
    qv::TCommonDialog::SetHandler([&driver](qv::TCommonDialog& d) { return driver.ExecuteFile(d); });
    struct Restore {
        qv::THostIDE& Host;
        ~Restore() {
            Host.App().SetDialogDriver(nullptr);
            qv::TCommonDialog::SetHandler(nullptr);
        }
    } restore{host};
    auto fail = [&](const std::string& message) {
        *ctx.Err << "quorvel: " << message << "\n";
        return 1;
    };

    try {
        host.Modules().OpenModule(project);
        if (!rules.empty()) {
            if (!host.ClickMenu("Quorvel/Configuration...")) return fail("the add-in's configuration is not available");
            if (!driver.Error().empty()) return fail(driver.Error());
        }
        if (!form.empty()) {
            // The form's unit, opened, with its form as the current file.
            const std::string unit = form.substr(0, form.size() - 4) + ".pas";
            // The .dfm check above guarantees a four-character extension, so /p/Unit1.dfm has
            // become /p/Unit1.pas. A null module leaves the loop unentered.
            qv::Intf<qv::IOTAModule> module = host.Modules().OpenModule(unit);
            for (int i = 0; module && i < module->GetModuleFileCount(); ++i)
                if (auto editor = qv::Supports<qv::IOTAFormEditor>(module->GetModuleFileEditor(i))) editor->Show();
        }
        if (!host.ClickMenu("Quorvel/Correct Property")) return fail("\"Correct Property\" is switched off or missing");
        qv::TCustomForm* window = CheckWindow(host);
        if (!window) return fail("the \"Correct Property\" window did not open");
        auto* all = dynamic_cast<qv::TRadioButton*>(window->FindComponent("RadioButton1"));
        auto* current = dynamic_cast<qv::TRadioButton*>(window->FindComponent("rbCurrent"));
        auto* correct = dynamic_cast<qv::TControl*>(window->FindComponent("btnCorrect"));
        auto* list = dynamic_cast<qv::TListView*>(window->FindComponent("lvResult"));
        if (!all || !current || !correct || !list) return fail("the \"Correct Property\" window lacks its controls");
        (form.empty() ? all : current)->SetChecked(true);
        // Both buttons are set explicitly, one on and the other off, so the choice does not depend
        // on one radio button clearing the other.
        if (form.empty()) current->SetChecked(false);
        else all->SetChecked(false);
        host.App().DoIdle();
        // The rows are read only after Run has returned, with the click made inside it.
        host.App().Run([&] { correct->Click(); });

        bool warned = false;
        // A set, so a form with three corrected rows is saved once.
        std::set<std::string> corrected;
        for (int i = 0; i < list->ItemCount(); ++i) {
            const qv::TListItem* row = list->Item(i);
            *ctx.Out << row->Caption;
            for (int c = 0; c < row->SubItems.Count(); ++c) *ctx.Out << "\t" << row->SubItems.Strings(c);
            *ctx.Out << "\n";
            // Image 0 marks a row that is not a warning. Any other index turns the exit code into
            // 3 and keeps the row's file out of the set to save.
            if (row->ImageIndex != 0) warned = true;
            else if (row->SubItems.Count() > 0) corrected.insert(row->SubItems.Strings(0));
        }
        // Tested after the printing loop, so the rows gathered before a failure still reach the
        // output.
        if (!driver.Error().empty()) return fail(driver.Error());
        if (opt.Save) {
            for (const std::string& formFile : corrected) {
                const std::string unit = formFile.substr(0, formFile.size() - 4) + ".pas";
                // Only modules already open are searched, since a corrected form lives in one of
                // them. The name is made as above: Unit1.dfm leads to Unit1.pas.
                qv::Intf<qv::IOTAModule> module = host.Modules().FindModule(unit);
                if (!module || !module->Save(false, true)) return fail(formFile + ": could not be saved");
            }
        }
        return warned ? 3 : 0;
    } catch (const std::exception& e) {
        return fail(e.what());
    }
}

// The options are shared because the parser writes into them after this function has returned, and
// the returned callback reads them later still.
CommandRun SetupCorrect(CLI::App& app) {
    auto opt = std::make_shared<CorrectOptions>();
    NeedsValue(app.add_option("--rules", opt->Rules, "check with the rules of this rule file"), "FILE.rul")
        ->type_name("FILE.rul");
    NeedsValue(app.add_option("--form", opt->Form, "check only this form of the project"), "FORMFILE")
        ->type_name("FORMFILE");
    app.add_flag("--save", opt->Save, "save every form a correction changed (with the IDE's .~dfm backup)");
    app.add_option("PROJECT", opt->Project, "the project (.dpr) or project group (.bpg, its first project)")
        ->required()
        ->type_name("PROJECT");
    return [opt](CommandContext& ctx) { return RunCorrect(ctx, *opt); };
}

}  // namespace

// The exit codes described here are those of RunCorrect: 1 from its file checks and from fail, 3
// from a warning row. Keep the two in step.
QV_COMMAND("correct", "correct [--rules FILE.rul] [--form FORMFILE] [--save] PROJECT",
           "check a project's forms against the property correction rules",
           "Opens PROJECT in the headless IDE and runs the add-in's Correct Property window on it: \"Check All "
           "Modules\", or \"Check Current Form\" for the form given with --form.  Prints one line per result row: "
           "State, File, Component, Property Value and Correct Value, separated by tabs.  The rules are those in "
           "the registry, or with --rules those of a rule file, loaded through the rule editor and not written "
           "to the registry.  Nothing is written unless --save is given; then every form with a corrected row is "
           "saved, keeping its previous content as the IDE's backup (.~dfm), text forms as text and binary forms "
           "as binary.  See docs/correction.md.",
           "0  no row is a warning\n1  a missing or damaged file, or a rule that stopped the run (the rows "
           "gathered are printed first)\n2  a usage error\n3  at least one row is a warning",
           "quorvel correct --rules examples/rules/house.rul examples/Notes/Notes.dpr\n"
           "quorvel correct --rules house.rul --form Unit1.dfm --save Project1.dpr",
           SetupCorrect);

}  // namespace quorvel
