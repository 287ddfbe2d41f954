/*
 * Plays a script's queued answers back to modal forms, message boxes and file dialogs. Forms and
 * message boxes take the first queued answer whose caption matches, file dialogs take the oldest
 * one, and an answer leaves its queue before it is used. On failure the text is stored in
 * unanswered_ before EDialogNotAnswered is thrown, so the fault stays visible even if a handler in
 * between swallows the exception; ShowModal looks at that field after each step for this reason.
 * Until ResetUnanswered clears it, a leftover text makes the next dialog step fail.
 */
#include "host/ScriptDriver.h"

#include <algorithm>

#include "platform/rtl/SysUtils.h"

namespace qv {

namespace {

struct TAnswerName {
    const char* Name;
    int Id;
};
const TAnswerName kAnswers[] = {{"OK", IDOK},     {"Cancel", IDCANCEL}, {"Abort", IDABORT}, {"Retry", IDRETRY},
                                {"Ignore", IDIGNORE}, {"Yes", IDYES},    {"No", IDNO}};

// Which answers a message box with these flags offers.
std::vector<int> OfferedAnswers(unsigned flags) {
    // The low four bits hold the button set; icon and default-button flags sit above them and must
    // be masked off. MB_YESNO with MB_ICONQUESTION is 0x24, which masks to 4 and gives Yes and No.
    // MB_OK and unknown sets fall to OK alone.
    switch (flags & 0xF) {
        case MB_OKCANCEL: return {IDOK, IDCANCEL};
        case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
        case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
        case MB_YESNO: return {IDYES, IDNO};
        case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
        default: return {IDOK};
    }
}

// The wildcard counts only on the queued side; otherwise the match is exact, case included.
bool CaptionMatches(const std::string& wanted, const std::string& caption) {
    return wanted == "*" || wanted == caption;
}

}  // namespace

int MessageAnswerFromName(const std::string& name) {
    for (const TAnswerName& a : kAnswers)
        if (SameText(a.Name, name)) return a.Id;
    return 0;
}

const char* MessageAnswerName(int answer) {
    for (const TAnswerName& a : kAnswers)
        if (a.Id == answer) return a.Name;
    return "?";
}

// The show callback must be callable, since show_ is invoked without a test; stepEcho_ may stay
// empty.
TScriptDialogDriver::TScriptDialogDriver(std::function<void(const std::string&)> show) : show_(std::move(show)) {}

std::vector<std::pair<int, std::string>> TScriptDialogDriver::PendingAnswers() const {
    std::vector<std::pair<int, std::string>> pending;
    for (const auto& d : dialogs_) pending.emplace_back(d.ScriptLine, d.Caption);
    for (const auto& m : messages_) pending.emplace_back(m.ScriptLine, m.Caption);
    for (const auto& f : files_) pending.emplace_back(f.ScriptLine, f.Save ? "save file" : "open file");
    // Pairs order by script line first, then caption, which merges the three queues back into
    // script order.
    std::sort(pending.begin(), pending.end());
    return pending;
}

void TScriptDialogDriver::ClearAnswers() {
    dialogs_.clear();
    messages_.clear();
    files_.clear();
}

int TScriptDialogDriver::ShowModal(TCustomForm& form) {
    for (auto it = dialogs_.begin(); it != dialogs_.end(); ++it) {
        if (!CaptionMatches(it->Caption, form.Caption())) continue;
        TDialogAnswer answer = std::move(*it);
        // The answer has to be out of the queue before its steps run: a step may open another
        // dialog, which searches and erases in the same deque and must not find this answer again.
        dialogs_.erase(it);
        show_("dialog \"" + form.Caption() + "\" shown");
        for (auto& step : answer.Steps) {
            // Between two user actions the dialog is idle: action update
            // handlers enable and disable its buttons.
            if (TApplication* app = Application()) app->DoIdle();
            if (stepEcho_ && !step.Text.empty()) stepEcho_(step.Text);
            try {
                step.Run(form);
            } catch (const EDialogStepFailed& e) {
                unanswered_ = e.what();
                unansweredLine_ = step.ScriptLine;
                throw;
            } catch (const EDialogNotAnswered& e) {
                unanswered_ = e.what();
                unansweredLine_ = step.ScriptLine;
                throw;
            } catch (const std::exception& e) {
                // The dialog's handler failed: the IDE reports it and the
                // dialog stays open for the next step.
                if (!unanswered_.empty()) throw;
                // Reached only with unanswered_ empty, so the text is always shown. The next step
                // follows unless the form already has a result.
                ShowException(e.what());
            }
            // A dialog the step opened found no answer, though a handler
            // caught the failure.
            if (!unanswered_.empty()) {
                // A line already recorded by a nested dialog is kept.
                if (!unansweredLine_) unansweredLine_ = step.ScriptLine;
                throw EDialogNotAnswered(unanswered_);
            }
            // Once a result is set, the remaining steps are skipped without a report.
            if (form.ModalResult != mrNone) break;
        }
        if (form.ModalResult == mrNone) {
            unanswered_ = "the dialog \"" + form.Caption() + "\" was not closed by the answer queued on line " +
                          std::to_string(answer.ScriptLine);
            throw EDialogNotAnswered(unanswered_);
        }
        return form.ModalResult;
    }
    unanswered_ = "the dialog \"" + form.Caption() + "\" was shown, but the script queued no answer for it";
    throw EDialogNotAnswered(unanswered_);
}

// An earlier "*" entry wins over a later exact caption, and even a box with only OK uses up a
// matching answer: with Yes queued for "*", such a box offers {IDOK}, does not find IDYES there
// and fails.
int TScriptDialogDriver::MessageBox(const std::string& text, const std::string& caption, unsigned flags) {
    const std::vector<int> offered = OfferedAnswers(flags);
    for (auto it = messages_.begin(); it != messages_.end(); ++it) {
        if (!CaptionMatches(it->Caption, caption)) continue;
        int answer = it->Answer;
        int line = it->ScriptLine;
        messages_.erase(it);
        bool allowed = false;
        for (int id : offered) allowed = allowed || id == answer;
        if (!allowed) {
            unanswered_ = "the message \"" + caption + ": " + text + "\" has no button " + MessageAnswerName(answer) +
                          " (answer queued on line " + std::to_string(line) + ")";
            throw EDialogNotAnswered(unanswered_);
        }
        show_("message \"" + caption + ": " + text + "\" answered " + MessageAnswerName(answer));
        return answer;
    }
    if (offered.size() == 1) {  // a plain information box needs no answer
        show_("message \"" + caption + ": " + text + "\"");
        return IDOK;
    }
    unanswered_ = "the message \"" + caption + ": " + text + "\" asks a question, but the script queued no answer";
    throw EDialogNotAnswered(unanswered_);
}

bool TScriptDialogDriver::ExecuteFileDialog(TCommonDialog& dialog) {
    // Save dialogs must also be TOpenDialogs, as in the VCL, because a dialog failing this cast is
    // refused below.
    auto* open = dynamic_cast<TOpenDialog*>(&dialog);
    const bool save = dynamic_cast<TSaveDialog*>(&dialog) != nullptr;
    const std::string title = open && !open->Title.empty() ? open->Title : dialog.Name();
    const char* kind = save ? "save" : "open";
    if (!open) {
        unanswered_ = "the dialog " + title + " (" + dialog.ClassName() + ") cannot be answered by a script";
        throw EDialogNotAnswered(unanswered_);
    }
    if (files_.empty()) {
        unanswered_ = std::string("the ") + kind + " file dialog \"" + title +
                      "\" was shown, but the script queued no answer-file for it";
        throw EDialogNotAnswered(unanswered_);
    }
    TFileAnswer answer = std::move(files_.front());
    // Taken before the kind is checked, so an answer for the wrong kind is spent as well.
    files_.pop_front();
    if (!answer.Cancel && answer.Save != save) {  // a cancel answers either kind
        unanswered_ = std::string("the ") + kind + " file dialog \"" + title + "\" was shown, but line " +
                      std::to_string(answer.ScriptLine) + " answers a " + (answer.Save ? "save" : "open") +
                      " dialog";
        throw EDialogNotAnswered(unanswered_);
    }
    if (answer.Cancel) {
        show_(std::string(kind) + " file dialog \"" + title + "\" cancelled");
        return false;
    }
    open->FileName = answer.FileName;
    show_(std::string(kind) + " file dialog \"" + title + "\" answered " + answer.FileName);
    return true;
}

// Only the identical text is held back; a different error arriving while unanswered_ is set is
// still shown.
void TScriptDialogDriver::ShowException(const std::string& message) {
    // An unanswered dialog already has its own report.
    if (!unanswered_.empty() && message == unanswered_) return;
    show_("error: " + message);
}

}  // namespace qv
