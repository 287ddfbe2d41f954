// A dialog driver for tests in which no dialog, message box or error may
// appear: each one is a test failure naming it, and is answered with Cancel.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/vcl/Forms.h"

namespace qv {

class TSilentDialogDriver : public IDialogDriver {
public:
    int ShowModal(TCustomForm& form) override {
        ADD_FAILURE() << "unexpected dialog " << form.Caption();
        return mrCancel;
    }
    int MessageBox(const std::string& text, const std::string&, unsigned) override {
        ADD_FAILURE() << "unexpected message " << text;
        return IDCANCEL;
    }
    void ShowException(const std::string& message) override { ADD_FAILURE() << message; }
};

}  // namespace qv
