// The comment striper's command: its dialog, its settings, and the walks
// over the current file, the current project and the project group.
#include <memory>

#include "addin/core/QVOTALib.h"
#include "platform/rtl/Registry.h"
#include "platform/rtl/SysUtils.h"
#include "addin/sourcetools/QVCommentStriper.h"

namespace qv {

QV_CLASS_IMPL(TQVCommentStriper, TCustomQVExpert)

TQVCommentStriper::TQVCommentStriper() {
    TCustomAction* action = GetAction();
    action->SetCaption("Comment Striper");
    action->SetName("CommentAction");
    action->SetHint("Comment Striper Expert");
    action->OnExecute = Bind<&TQVCommentStriper::StripComments>(this);
    action->OnUpdate = Bind<&TQVCommentStriper::CommentActionUpdate>(this);
    // Reads progress_ at each call instead of capturing a window, so it reports to whichever run
    // is current and does nothing when no window is up.
    OnCurrentFile = [this](const std::string& name) {
        if (progress_) progress_->SetCurrentFile(name);
    };
}

void TQVCommentStriper::LoadSettings() {
    TCustomQVExpert::LoadSettings();
    TRegIniFile ini(GetSettingsKey());
    const std::string section = GetSectionName();
    PromptOnStripe = ini.ReadBool(section, "PromptOnStripe", true);
    RemoveTodo = ini.ReadBool(section, "RemoveTodo", true);
    // Narrowed to eight bits but not checked against the known choices: a stored 7 stays 7 and
    // matches no case in StripComments' switch.
    Where = uint8_t(ini.ReadInteger(section, "Where", 0));
    Directory = ini.ReadString(section, "Directory", "");
    FileMask = ini.ReadString(section, "FileMask", "");
}

void TQVCommentStriper::SaveSettings() {
    // Opened ahead of the base class's save, so both sets of writes come before the one Commit; an
    // exception on the way leaves Commit uncalled.
    TRegistryUpdate settings;
    TCustomQVExpert::SaveSettings();
    TRegIniFile ini(GetSettingsKey());
    const std::string section = GetSectionName();
    ini.WriteBool(section, "PromptOnStripe", PromptOnStripe);
    ini.WriteBool(section, "RemoveTodo", RemoveTodo);
    ini.WriteInteger(section, "Where", Where);
    ini.WriteString(section, "Directory", Directory);
    ini.WriteString(section, "FileMask", FileMask);
    settings.Commit();
}

// Leaves the action's state alone, so having no project open does not disable the command; the
// null tests in the walks cover that case.
void TQVCommentStriper::CommentActionUpdate(TObject*) {}

void TQVCommentStriper::StripComments(TObject*) {
    std::unique_ptr<TFormComment> dialog(TFormComment::Create(Application()));
    dialog->SetStripeTodo(RemoveTodo);
    dialog->SetPrompt(PromptOnStripe);
    dialog->SetWhere(Where);
    // Any other way out of the dialog returns before the fields are touched, so neither the
    // settings nor the sources change.
    if (dialog->ShowModal() != mrOk) return;
    RemoveTodo = dialog->GetStripeTodo();
    PromptOnStripe = dialog->GetPrompt();
    Where = uint8_t(dialog->GetWhere());
    // Saved before the walk starts, so the choices are kept even if stripping ends in an
    // exception.
    SaveSettings();

    // Declared before restoreProgress and so destroyed after it: progress_ has stopped pointing at
    // this window by the time the window is deleted.
    std::unique_ptr<TFormProgress> progress(TFormProgress::Create(Application()));
    // The command can start again while the window lets messages through;
    // once that inner run ends, this run's window is the current one again.
    struct TRestoreProgress {
        TFormProgress*& Slot;
        TFormProgress* Previous;
        ~TRestoreProgress() { Slot = Previous; }
    } restoreProgress{progress_, progress_};
    progress_ = progress.get();
    progress->Show();
    switch (Where) {
        case 0:
            progress->SetFileCount(1);
            StripEditor(CurrentSourceEditor());
            progress->FileDone();
            break;
        case 1:
            StripProject(GetCurrentProject());
            break;
        case 2:
            // Without a project group nothing is stripped; with one, each project sets the file
            // count anew in StripProject.
            if (Intf<IOTAProjectGroup> group = GetProjectGroup())
                for (int i = 0; i < group->GetProjectCount(); ++i) StripProject(group->GetProject(i));
            break;
        default:
            break;
    }
}

void TQVCommentStriper::StripProject(const Intf<IOTAProject>& project) {
    if (!project) return;
    // Progress counts modules, not editors: a module with two source editors is still one step.
    const int count = project->GetModuleCount();
    if (progress_) progress_->SetFileCount(count);
    for (int i = 0; i < count; ++i) {
        Intf<IOTAModuleInfo> entry = project->GetModule(i);
        Intf<IOTAModule> module;
        if (entry && !Trim(entry->GetFileName()).empty()) {
            // A module that cannot be opened (its file gone or unreadable)
            // is passed over; the rest of the project is still stripped.
            try {
                module = entry->OpenModule();
            } catch (const Exception&) {
                module = nullptr;
            }
        }
        if (module) {
            // Editors that do not offer IOTASourceEditor come back null and are passed over.
            for (int j = 0; j < module->GetModuleFileCount(); ++j)
                if (Intf<IOTASourceEditor> editor = Supports<IOTASourceEditor>(module->GetModuleFileEditor(j)))
                    StripEditor(editor);
        }
        // Reached for skipped modules too, so the steps add up to the count set above.
        if (progress_) progress_->FileDone();
    }
}

void QVCommentStriper_Initialization() { RegisterExpert(Intf<IInterface>(new TQVCommentStriper)); }

}  // namespace qv
