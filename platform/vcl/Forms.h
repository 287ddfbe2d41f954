// Forms and the application: the application owns the forms, the message
// queue, idle handling, the timers and the clock they run on, and the one
// driver through which modal dialogs and message boxes are shown.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/vcl/Controls.h"

namespace qv {

class TMainMenu;
class TTimer;

// Modal results.
enum : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7 };

// Message box buttons and icons (combine one of each); answers are the
// modal results above (IDOK = mrOk, ...).
enum : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_ABORTRETRYIGNORE = 0x2,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_RETRYCANCEL = 0x5,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

enum class TFormBorderStyle : uint8_t { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
QV_DECLARE_ENUM(TFormBorderStyle)
enum class TPosition : uint8_t { poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter,
                                 poDesktopCenter, poMainFormCenter, poOwnerFormCenter };
QV_DECLARE_ENUM(TPosition)
enum class TFormStyle : uint8_t { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
QV_DECLARE_ENUM(TFormStyle)
enum class TWindowState : uint8_t { wsNormal, wsMinimized, wsMaximized };
QV_DECLARE_ENUM(TWindowState)
enum class TBorderIcon : uint8_t { biSystemMenu, biMinimize, biMaximize, biHelp };
QV_DECLARE_ENUM(TBorderIcon)

class TCustomForm : public TWinControl {
    QV_CLASS(TCustomForm)
public:
    explicit TCustomForm(TComponent* owner = nullptr);
    ~TCustomForm() override;
    // OnDestroy runs here, while the form and its components are whole.
    void BeforeDestruction() override;

    TFormBorderStyle BorderStyle = TFormBorderStyle::bsSizeable;
    TPosition Position = TPosition::poDesigned;
    int ClientWidth = 0, ClientHeight = 0;
    TComponentPtr<TMainMenu> Menu;
    int ModalResult = mrNone;
    TComponentPtr<TControl> ActiveControl;

    // Shows the form modally through the application's dialog driver and
    // returns its modal result.
    virtual int ShowModal();
    bool IsModal() const { return modal_; }
    // What Enter and Escape do on the form: click the enabled, visible
    // control whose published Default (Enter) or Cancel (Escape) is True.
    // False when there is none.
    bool ClickDefaultButton();
    bool ClickCancelButton();
    void Close();

    TNotifyEvent OnCreate, OnShow, OnClose, OnDestroy;

private:
    friend class TApplication;
    bool modal_ = false;
};

class TForm : public TCustomForm {
    QV_CLASS(TForm)
public:
    using TCustomForm::TCustomForm;
};

// A container of non-visual components (actions, image lists, menus) that
// is read from a form description like a form but never shown.
class TDataModule : public TComponent {
    QV_CLASS(TDataModule)
public:
    using TComponent::TComponent;
};

// How modal dialogs and message boxes reach a user.  Headless, a script
// answers them; the desktop front end shows real windows.
class IDialogDriver {
public:
    virtual ~IDialogDriver() = default;
    // Runs the modal form until it has a modal result; returns it.
    virtual int ShowModal(TCustomForm& form) = 0;
    // Returns the answer (IDOK, IDYES, ...).
    virtual int MessageBox(const std::string& text, const std::string& caption, unsigned flags) = 0;
    // Tells the user about an error that ended a command.
    virtual void ShowException(const std::string& message) = 0;
};

// The driver used when nobody answers: a modal form or a question is an
// error naming the dialog (never a hang); a plain OK message box and an
// error report are written to the error output.
class TUnattendedDialogDriver : public IDialogDriver {
public:
    explicit TUnattendedDialogDriver(std::function<void(const std::string&)> report);
    int ShowModal(TCustomForm& form) override;
    int MessageBox(const std::string& text, const std::string& caption, unsigned flags) override;
    void ShowException(const std::string& message) override;

private:
    std::function<void(const std::string&)> report_;
};

class EDialogNotAnswered : public Exception { using Exception::Exception; };

class TApplication : public TComponent {
    QV_CLASS(TApplication)
public:
    explicit TApplication(TComponent* owner = nullptr);
    ~TApplication() override;

    std::string Title;  // the program's name, set by the program
    TCustomForm* MainForm = nullptr;

    // --- clock and timers.  The clock is virtual unless UseRealClock is
    // set: it only moves when AdvanceClock is called.
    int64_t Now() const;
    void UseRealClock(bool real);
    bool IsRealClock() const { return realClock_; }
    // Moves the virtual clock forward, firing every timer that falls due on
    // the way, in time order.
    void AdvanceClock(int64_t ms);

    // --- input.  A user's mouse or key message goes to a control through
    // SendInput, which stamps it with the clock's time; GetMessageTime gives
    // the stamp of the input message being handled (or the last one).
    intptr_t SendInput(TWinControl* control, unsigned msg, intptr_t wparam = 0, intptr_t lparam = 0);
    int64_t MessageTime() const { return messageTime_; }
    // Two clicks closer than this (ms) make a double click.
    unsigned DoubleClickTime = 500;

    // --- message queue and idle handling.
    void PostCallback(TComponent* target, std::function<void()> call);
    // Runs every queued message (and those they queue), then the idle step.
    void ProcessMessages();
    // One idle step: OnIdle, then every action's update handler.
    void DoIdle();
    TNotifyEvent OnIdle;

    // --- shortcuts: finds the command with this shortcut in the main
    // form's menu or action lists and runs it; false when none has it.
    bool IsShortCut(uint16_t shortCut);

    // --- dialogs.
    IDialogDriver& DialogDriver();
    void SetDialogDriver(IDialogDriver* driver);  // nullptr: the unattended one
    int MessageBox(const std::string& text, const std::string& caption, unsigned flags);
    // Reports an exception that ended a command, as the IDE does.
    void ShowException(const std::exception& e);
    // Runs `command`, reporting an exception instead of passing it on.
    bool Run(const std::function<void()>& command);

    TControl* FocusedControl() const { return focused_; }
    void SetFocusedControl(TControl* c) { focused_ = c; }

    // Forms on the screen, in creation order.
    std::vector<TCustomForm*> Forms() const;
    // The form the user works in: the innermost modal form being shown,
    // else the main form.
    TCustomForm* ActiveForm() const;

private:
    friend class TTimer;
    friend class TCustomForm;
    void AddTimer(TTimer* t);
    void RemoveTimer(TTimer* t);
    void FireDueTimers();
    void Notification(TComponent* component, TOperation operation) override;

    bool realClock_ = false;
    int64_t virtualNow_ = 0;
    int64_t messageTime_ = 0;
    int64_t realStart_ = 0;
    std::vector<TTimer*> timers_;
    struct Posted {
        TComponent* Target;
        std::function<void()> Call;
    };
    std::deque<Posted> queue_;
    IDialogDriver* driver_ = nullptr;
    TUnattendedDialogDriver unattended_;
    TControl* focused_ = nullptr;
    std::vector<TCustomForm*> forms_;
    std::vector<TCustomForm*> modalForms_;
};

// The process's application object; nil before one is created.
TApplication* Application();
void SetApplication(TApplication* app);

// The system's view of input timing, through the application: the time
// stamp of the current input message and the double-click time (ms).
int64_t GetMessageTime();
unsigned GetDoubleClickTime();

// The mouse cursor shown over every window of the process while a command
// works (crHourGlass), or crDefault to let each control show its own.
constexpr int crDefault = 0;
constexpr int crHourGlass = -11;
class TScreen {
public:
    int Cursor = crDefault;
};
TScreen* Screen();

}  // namespace qv
