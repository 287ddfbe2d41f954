// A dialog driver for tests: records what was shown ("modal CAPTION", a
// message box as "CAPTION: TEXT", "error: MESSAGE") and answers message
// boxes with OK.  A modal form is answered by Answer when the test sets it
// (its result, else the form's own ModalResult, else Cancel), otherwise
// with Cancel.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/vcl/Forms.h"

namespace qv {

class TRecordingDialogDriver : public IDialogDriver {
public:
    std::function<int(TCustomForm&)> Answer;
    std::vector<std::string> Shown;

    int ShowModal(TCustomForm& form) override {
        Shown.push_back("modal " + form.Caption());
        if (!Answer) return mrCancel;
        const int result = Answer(form);
        return result != mrNone ? result : form.ModalResult != mrNone ? form.ModalResult : mrCancel;
    }
    int MessageBox(const std::string& text, const std::string& caption, unsigned) override {
        Shown.push_back(caption + ": " + text);
        return IDOK;
    }
    void ShowException(const std::string& message) override { Shown.push_back("error: " + message); }
};

}  // namespace qv
