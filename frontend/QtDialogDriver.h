// Modal dialogs and message boxes in real windows: a modal form runs a
// nested Qt event loop until the form has a modal result, the platform's
// clock following the real one and its queued messages handled meanwhile.
#pragma once

#include <functional>

#include "frontend/QtFormRenderer.h"
#include "platform/vcl/Forms.h"

namespace qv {

class TQtDialogDriver : public IDialogDriver {
public:
    explicit TQtDialogDriver(TQtFormRenderer& renderer) : renderer_(renderer) {}
    int ShowModal(TCustomForm& form) override;
    int MessageBox(const std::string& text, const std::string& caption, unsigned flags) override;
    void ShowException(const std::string& message) override;

    // Told each time a modal window has been laid out on the screen.
    std::function<void(TCustomForm&, QWidget&)> OnShown;

private:
    TQtFormRenderer& renderer_;
};

}  // namespace qv
