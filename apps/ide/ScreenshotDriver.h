// Shows each modal dialog of a script run in a real window, saves a PNG of
// it, then lets the script answer it.
#pragma once

#include <QString>

#include "frontend/QtFormRenderer.h"

namespace qv {

class TScreenshotDriver : public IDialogDriver {
public:
    TScreenshotDriver(IDialogDriver& answers, TQtFormRenderer& renderer, QString folder)
        : answers_(answers), renderer_(renderer), folder_(std::move(folder)) {}
    int ShowModal(TCustomForm& form) override;
    int MessageBox(const std::string& text, const std::string& caption, unsigned flags) override {
        return answers_.MessageBox(text, caption, flags);
    }
    void ShowException(const std::string& message) override { answers_.ShowException(message); }

    // Saves a window as the next numbered PNG named after `title`; false
    // when the file could not be written.
    bool Save(QWidget& window, const QString& title);
    int Saved() const { return count_; }

private:
    IDialogDriver& answers_;
    TQtFormRenderer& renderer_;
    QString folder_;
    int count_ = 0;
};

}  // namespace qv
