/*
 * Shows the host's forms and message boxes as Qt windows and returns the platform's own result
 * codes. A form is drawn by the shared renderer and held in a nested event loop until its
 * ModalResult is set or the form is gone. Message boxes bypass the renderer: the flags are turned
 * into Qt buttons, and the pressed button back into an ID code.
 */
#include "frontend/QtDialogDriver.h"

#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace qv {

int TQtDialogDriver::ShowModal(TCustomForm& form) {
    QWidget* window = renderer_.Render(form);
    window->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    // Handlers run by the loop may free the form, so this pointer is tested before ModalResult is
    // read.
    TComponentPtr<TCustomForm> alive(&form);
    auto done = [&] { return !alive || alive->ModalResult != mrNone; };
    // The earlier handler is chained and put back afterwards, so an outer dialog still gets its
    // own check when dialogs nest.
    auto previous = renderer_.AfterUserEvent;
    renderer_.AfterUserEvent = [&] {
        if (previous) previous();
        if (done()) loop.quit();
    };
    // Timers and posted messages of the platform run while the dialog is open.
    QTimer tick;
    // Catches a result set by a timer or message, with no user event, within about 50 ms.
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (Application()) Application()->ProcessMessages();
        if (done()) loop.quit();
    });
    tick.start(50);
    window->show();
    QApplication::processEvents();
    if (OnShown) OnShown(form, *window);
    // quit() has no effect before exec(), so a dialog already finished by OnShown must not enter
    // the loop.
    if (!done()) loop.exec();
    renderer_.AfterUserEvent = previous;
    // The reference is dangling once the form is freed, so nothing below may touch it.
    if (!alive) return mrCancel;
    const int result = form.ModalResult;
    renderer_.Release(form);
    return result;
}

int TQtDialogDriver::MessageBox(const std::string& text, const std::string& caption, unsigned flags) {
    QMessageBox box;
    box.setWindowTitle(QString::fromStdString(caption));
    box.setText(QString::fromStdString(text));
    // The second hex digit picks the icon and the lowest the buttons: MB_YESNO | MB_ICONQUESTION
    // is 0x24, so 0x20 here and 4 below.
    switch (flags & 0xF0) {
        case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
        case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
        case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
        case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
        default: break;
    }
    struct TChoice {
        QMessageBox::StandardButton Button;
        int Answer;
    };
    std::vector<TChoice> choices;
    switch (flags & 0xF) {
        case MB_OKCANCEL: choices = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}}; break;
        case MB_ABORTRETRYIGNORE:
            choices = {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
            break;
        case MB_YESNOCANCEL:
            choices = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
            break;
        case MB_YESNO: choices = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}}; break;
        case MB_RETRYCANCEL: choices = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}}; break;
        default: choices = {{QMessageBox::Ok, IDOK}}; break;
    }
    QMessageBox::StandardButtons buttons;
    for (const TChoice& c : choices) buttons |= c.Button;
    box.setStandardButtons(buttons);
    const int pressed = box.exec();
    for (const TChoice& c : choices)
        if (c.Button == pressed) return c.Answer;
    // Reached only when exec() returns a button that is not among the choices.
    return (flags & 0xF) == MB_OK ? IDOK : IDCANCEL;
}

void TQtDialogDriver::ShowException(const std::string& message) {
    QMessageBox::critical(nullptr, QStringLiteral("Error"), QString::fromStdString(message));
}

}  // namespace qv
