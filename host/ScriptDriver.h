// The dialog driver of automation scripts: modal dialogs and message boxes
// are answered from answers the script queued beforehand, matched by the
// dialog's caption.  A dialog with no queued answer is an error that names
// it; the runner stops the script there.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"

namespace qv {

// One queued answer for a modal form: steps run in order against the form
// (setting controls, pressing a button), written where the script queued it.
struct TDialogStep {
    int ScriptLine = 0;
    std::function<void(TCustomForm&)> Run;  // throws EDialogStepFailed with the fault
    std::string Text;                       // the step as the script writes it
};

// A step the script asked for that cannot be done in the dialog (no such
// control, a disabled one, a failed check): it stops the script.  Any other
// exception of a step comes from the dialog's own handlers and is shown as
// the IDE shows it, leaving the dialog open.
class EDialogStepFailed : public Exception {
public:
    using Exception::Exception;
};

struct TDialogAnswer {
    std::string Caption;  // the dialog's caption; "*" matches any
    int ScriptLine = 0;
    std::vector<TDialogStep> Steps;
};

// The answer for the next file dialog: a file name, or Cancel.
struct TFileAnswer {
    bool Save = false;   // answers a save dialog (else an open dialog)
    bool Cancel = false;
    std::string FileName;
    int ScriptLine = 0;
};

struct TMessageAnswer {
    std::string Caption;  // "*" matches any
    int Answer = IDOK;    // IDOK, IDYES, ...
    int ScriptLine = 0;
};

class TScriptDialogDriver : public IDialogDriver {
public:
    // Each message the IDE shows the user (errors, information) goes here.
    explicit TScriptDialogDriver(std::function<void(const std::string&)> show);

    void QueueDialog(TDialogAnswer answer) { dialogs_.push_back(std::move(answer)); }
    void QueueMessage(TMessageAnswer answer) { messages_.push_back(std::move(answer)); }
    void QueueFile(TFileAnswer answer) { files_.push_back(std::move(answer)); }
    bool HasPendingAnswers() const { return !dialogs_.empty() || !messages_.empty() || !files_.empty(); }
    // The captions of answers nobody asked for, with their script lines.
    std::vector<std::pair<int, std::string>> PendingAnswers() const;
    void ClearAnswers();

    // Set when a dialog found no answer; the runner reports it and stops.
    const std::string& Unanswered() const { return unanswered_; }
    // The script line of the dialog step that failed; 0 when none did.
    int UnansweredLine() const { return unansweredLine_; }
    void ResetUnanswered() {
        unanswered_.clear();
        unansweredLine_ = 0;
    }

    int ShowModal(TCustomForm& form) override;
    int MessageBox(const std::string& text, const std::string& caption, unsigned flags) override;
    void ShowException(const std::string& message) override;
    // Answers an open or save dialog from the file answers (the handler of
    // TCommonDialog while a script runs).
    bool ExecuteFileDialog(TCommonDialog& dialog);

    // Told each dialog step as it is taken (the transcript shows it).
    void SetStepEcho(std::function<void(const std::string&)> echo) { stepEcho_ = std::move(echo); }

private:
    std::function<void(const std::string&)> show_;
    std::function<void(const std::string&)> stepEcho_;
    std::deque<TDialogAnswer> dialogs_;
    std::deque<TMessageAnswer> messages_;
    std::deque<TFileAnswer> files_;
    std::string unanswered_;
    int unansweredLine_ = 0;
};

// The name of a message-box answer ("OK", "Cancel", "Yes", "No", "Abort",
// "Retry", "Ignore") as its ID, ignoring case; 0 for none.
int MessageAnswerFromName(const std::string& name);
const char* MessageAnswerName(int answer);

}  // namespace qv
