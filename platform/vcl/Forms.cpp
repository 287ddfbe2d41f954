/*
 * Runs forms, modal dialogs, timers, posted calls and shortcuts around one global application
 * object. Forms and timers enter themselves in its lists and leave them on destruction, because
 * the lists hold plain pointers. ProcessMessages is the pump: due timers when the clock is real,
 * then the queue, then an idle step; on the virtual clock AdvanceClock fires the timers and pumps
 * after each tick. Modal forms, message boxes and error reports all go through the driver that
 * DialogDriver returns.
 */
#include "platform/vcl/Forms.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "platform/vcl/ActnList.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Menus.h"
#include "platform/streaming/TypInfo.h"

namespace qv {

QV_CLASS_IMPL(TCustomForm, TWinControl)
QV_CLASS_IMPL(TForm, TCustomForm)
QV_CLASS_IMPL(TDataModule, TComponent)
QV_CLASS_IMPL(TApplication, TComponent)

static TApplication* gApplication = nullptr;
TApplication* Application() { return gApplication; }

// Created on the first call and shared by all callers, who must not delete it.
TScreen* Screen() {
    static TScreen screen;
    return &screen;
}
// Does not delete the previous application. Switch before creating forms or timers, since they
// register and unregister with whichever application is current at that moment.
void SetApplication(TApplication* app) { gApplication = app; }

// ---------------------------------------------------------------------------
TCustomForm::TCustomForm(TComponent* owner) : TWinControl(owner) {
    // Forms start hidden, in line with the published default of Visible below.
    SetVisible(false);
    if (gApplication) gApplication->forms_.push_back(this);
}

void TCustomForm::BeforeDestruction() {
    // Marks the form as going before the handler runs; the base call comes last so that OnDestroy
    // still finds the components.
    Destroying();
    if (!DestructionAnnounced() && OnDestroy) OnDestroy(this);
    TWinControl::BeforeDestruction();
}

TCustomForm::~TCustomForm() {
    // A form that was not freed with delete (one on the stack).
    if (!DestructionAnnounced() && OnDestroy) OnDestroy(this);
    // Drops each pointer the application holds to this form, or ActiveForm and IsShortCut would
    // follow a dead one.
    if (gApplication) {
        auto& v = gApplication->forms_;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
        auto& m = gApplication->modalForms_;
        m.erase(std::remove(m.begin(), m.end(), this), m.end());
        if (gApplication->MainForm == this) gApplication->MainForm = nullptr;
    }
}

int TCustomForm::ShowModal() {
    if (!gApplication) throw Exception("Cannot show a modal form without an application");
    // Clears the answer of an earlier showing, which would otherwise look like an answer to this
    // one.
    ModalResult = mrNone;
    // Makes Close record a result instead of hiding the form.
    modal_ = true;
    SetVisible(true);
    if (OnShow) OnShow(this);
    int result;
    auto& modals = gApplication->modalForms_;
    // Pushed after OnShow, so ActiveForm still gives the previous form while that handler runs.
    modals.push_back(this);
    try {
        result = gApplication->DialogDriver().ShowModal(*this);
    } catch (...) {
        // Restores the state before passing the exception on. The unattended driver always takes
        // this path, as its ShowModal throws.
        modals.erase(std::remove(modals.begin(), modals.end(), this), modals.end());
        modal_ = false;
        SetVisible(false);
        throw;
    }
    modals.erase(std::remove(modals.begin(), modals.end(), this), modals.end());
    modal_ = false;
    SetVisible(false);
    // The driver's return value wins over whatever the form's own field held.
    ModalResult = result;
    return result;
}

// Searches depth first in ControlList order, testing a container before its children, and returns
// the first match or null.
static TControl* FindFlaggedControl(TWinControl* parent, const char* flag) {
    for (TControl* c : parent->ControlList()) {
        // Skips the children too: a default button on a hidden or disabled panel is not found.
        if (!c->Visible() || !c->Enabled()) continue;
        // Looks the property up by name, so any control class that publishes it takes part, not
        // just buttons.
        const TPropInfo* p = GetPropInfo(c, flag);
        // A Boolean counts as an enumeration here; the kind test keeps GetOrd away from a property
        // of the same name but another type.
        if (p && p->Kind == TTypeKind::tkEnumeration && p->GetOrd(c) != 0) return c;
        if (c->Is<TWinControl>())
            if (TControl* inner = FindFlaggedControl(static_cast<TWinControl*>(c), flag)) return inner;
    }
    return nullptr;
}

bool TCustomForm::ClickDefaultButton() {
    TControl* c = FindFlaggedControl(this, "Default");
    // The handler may free the control, so afterwards the pointer is only compared with null.
    if (c) c->Click();
    return c != nullptr;
}

bool TCustomForm::ClickCancelButton() {
    TControl* c = FindFlaggedControl(this, "Cancel");
    if (c) c->Click();
    return c != nullptr;
}

// OnClose runs first and may set ModalResult; a modal form keeps that answer and gets mrCancel
// only if there is none. It stays visible until ShowModal hides it. A form that is not modal is
// hidden, not freed.
void TCustomForm::Close() {
    if (OnClose) OnClose(this);
    if (modal_) {
        if (ModalResult == mrNone) ModalResult = mrCancel;
    } else {
        SetVisible(false);
    }
}

// ---------------------------------------------------------------------------
TUnattendedDialogDriver::TUnattendedDialogDriver(std::function<void(const std::string&)> report)
    : report_(std::move(report)) {}

int TUnattendedDialogDriver::ShowModal(TCustomForm& form) {
    throw EDialogNotAnswered("The dialog \"" + form.Caption() + "\" (" + form.Name() +
                             ") was shown, but nobody is there to answer it");
}

int TUnattendedDialogDriver::MessageBox(const std::string& text, const std::string& caption, unsigned flags) {
    // The low four bits hold the buttons and the icon lies above them. MB_OK with MB_ICONERROR is
    // 0x10, which masks to 0 and is reported; MB_YESNO with MB_ICONQUESTION is 0x24, which masks
    // to 4 and throws.
    if ((flags & 0xF) != MB_OK)
        throw EDialogNotAnswered("The message box \"" + caption + "\" asks \"" + text +
                                 "\", but nobody is there to answer it");
    // Without a report function the text is dropped and the answer is still IDOK.
    if (report_) report_(caption.empty() ? text : caption + ": " + text);
    return IDOK;
}

void TUnattendedDialogDriver::ShowException(const std::string& message) {
    if (report_) report_(message);
}

// ---------------------------------------------------------------------------
static int64_t SteadyMs() {
    using namespace std::chrono;
    // The steady clock does not jump when the system time is changed. Its absolute value means
    // nothing, so Now subtracts a start point.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

TApplication::TApplication(TComponent* owner)
    : TComponent(owner), unattended_([](const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); }) {
    // The first application becomes the global one; a later one must be set with SetApplication.
    if (!gApplication) gApplication = this;
}

// The global pointer is cleared last because the destructors of owned forms and timers use it to
// leave the lists, which must still exist.
TApplication::~TApplication() {
    // Forms and other components go first, while the application exists.
    DestroyComponents();
    if (gApplication == this) gApplication = nullptr;
}

int64_t TApplication::Now() const { return realClock_ ? SteadyMs() - realStart_ : virtualNow_; }

void TApplication::UseRealClock(bool real) {
    if (real == realClock_) return;
    // Read before the flag changes, since Now depends on it. The clock then runs on without a
    // jump: at virtual 5000 and steady 90000 the start becomes 85000, so Now still gives 5000.
    int64_t now = Now();
    realClock_ = real;
    if (real) realStart_ = SteadyMs() - now;
    else virtualNow_ = now;
}

void TApplication::AddTimer(TTimer* t) { timers_.push_back(t); }

void TApplication::RemoveTimer(TTimer* t) { timers_.erase(std::remove(timers_.begin(), timers_.end(), t), timers_.end()); }

// Fires the earliest due timer until none is due at Now().
void TApplication::FireDueTimers() {
    // Scans afresh after each tick, as a handler may add, free or change timers. Overdue ticks are
    // made up one by one: due at 100 with interval 100 and Now at 350, a timer fires three times
    // and is next due at 400.
    for (;;) {
        TTimer* next = nullptr;
        for (TTimer* t : timers_)
            if (t->Enabled() && t->Interval() > 0 && (!next || t->NextDue() < next->NextDue())) next = t;
        if (!next || next->NextDue() > Now()) return;
        if (!realClock_) virtualNow_ = std::max(virtualNow_, next->NextDue());
        next->Tick();
    }
}

void TApplication::AdvanceClock(int64_t ms) {
    // The real clock cannot be pushed and the virtual one does not run backwards, so such calls do
    // nothing.
    if (realClock_ || ms < 0) return;
    // With timers of 300 and 500 started at 0, advancing by 1000 gives ticks at 300, 500, 600, 900
    // and 1000.
    int64_t target = virtualNow_ + ms;
    for (;;) {
        TTimer* next = nullptr;
        for (TTimer* t : timers_)
            if (t->Enabled() && t->Interval() > 0 && (!next || t->NextDue() < next->NextDue())) next = t;
        if (!next || next->NextDue() > target) break;
        // An overdue timer must not pull the clock back to its due time.
        virtualNow_ = std::max(virtualNow_, next->NextDue());
        next->Tick();
        // Runs what the handler posted at the time of its tick, before the clock moves on. On the
        // virtual clock this fires no timers itself.
        ProcessMessages();
    }
    virtualNow_ = target;
}

intptr_t TApplication::SendInput(TWinControl* control, unsigned msg, intptr_t wparam, intptr_t lparam) {
    if (!control) return 0;
    // Stamped before Perform, so that handlers calling GetMessageTime see this message's time.
    messageTime_ = Now();
    return control->Perform(msg, wparam, lparam);
}

TCustomForm* TApplication::ActiveForm() const { return modalForms_.empty() ? MainForm : modalForms_.back(); }

int64_t GetMessageTime() { return Application() ? Application()->MessageTime() : 0; }
unsigned GetDoubleClickTime() { return Application() ? Application()->DoubleClickTime : 500; }

void TApplication::PostCallback(TComponent* target, std::function<void()> call) {
    // Asks to be told when the target is freed; Notification then cancels its calls. A call
    // without a target cannot be cancelled this way.
    if (target) target->FreeNotification(this);
    queue_.push_back({target, std::move(call)});
}

void TApplication::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation != TOperation::opRemove) return;
    // Empties the calls but leaves the entries in place; ProcessMessages skips empty ones.
    for (Posted& p : queue_)
        if (p.Target == component) p.Call = nullptr;  // the target is gone: drop its messages
    if (focused_ == component) focused_ = nullptr;
    if (MainForm == component) MainForm = nullptr;
}

void TApplication::ProcessMessages() {
    if (realClock_) FireDueTimers();
    while (!queue_.empty()) {
        // Taken off the queue before it runs, because the call may post more or pump messages
        // itself. If it throws, the later entries stay queued.
        Posted p = std::move(queue_.front());
        queue_.pop_front();
        if (p.Call) p.Call();
    }
    DoIdle();
}

void TApplication::DoIdle() {
    if (OnIdle) OnIdle(this);
    // Update handlers may create or free actions: walk a snapshot and skip
    // the ones that went away.
    auto actions = TBasicAction::AllActions();
    // Only pointers are compared until an action is found among the live ones. Actions created
    // during the walk wait for the next idle step.
    for (TBasicAction* a : actions) {
        const auto& live = TBasicAction::AllActions();
        if (std::find(live.begin(), live.end(), a) != live.end()) a->Update();
    }
}

bool TApplication::IsShortCut(uint16_t shortCut) {
    // Zero stands for no shortcut and must not match items that have none.
    if (shortCut == 0 || !MainForm) return false;
    if (MainForm->Menu) {
        if (TMenuItem* item = MainForm->Menu->FindItemByShortCut(shortCut)) {
            item->Click();
            return true;
        }
    }
    // The menu has precedence, then the action lists among the main form's components, in order.
    // True means that a command was found; what Execute returns is ignored.
    for (TComponent* c : MainForm->ComponentList()) {
        if (auto* list = dynamic_cast<TCustomActionList*>(c)) {
            if (TCustomAction* a = list->FindByShortCut(shortCut)) {
                a->Execute();
                return true;
            }
        }
    }
    return false;
}

IDialogDriver& TApplication::DialogDriver() { return driver_ ? *driver_ : unattended_; }

// The driver is not owned: the caller keeps it alive until another one, or nullptr, is set.
void TApplication::SetDialogDriver(IDialogDriver* driver) { driver_ = driver; }

int TApplication::MessageBox(const std::string& text, const std::string& caption, unsigned flags) {
    return DialogDriver().MessageBox(text, caption, flags);
}

void TApplication::ShowException(const std::exception& e) { DialogDriver().ShowException(e.what()); }

// Errors not derived from std::exception still pass through to the caller.
bool TApplication::Run(const std::function<void()>& command) {
    try {
        command();
        return true;
    } catch (const std::exception& e) {
        ShowException(e);
        return false;
    }
}

// Returns a copy, so a caller's loop is not upset when forms are created or freed; the pointers
// themselves may still go stale.
std::vector<TCustomForm*> TApplication::Forms() const { return forms_; }


QV_DEFINE_ENUM(TFormBorderStyle, "bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin")
QV_DEFINE_ENUM(TPosition, "poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly", "poScreenCenter",
               "poDesktopCenter", "poMainFormCenter", "poOwnerFormCenter")
QV_DEFINE_ENUM(TFormStyle, "fsNormal", "fsMDIChild", "fsMDIForm", "fsStayOnTop")
QV_DEFINE_ENUM(TWindowState, "wsNormal", "wsMinimized", "wsMaximized")
QV_DEFINE_ENUM(TBorderIcon, "biSystemMenu", "biMinimize", "biMaximize", "biHelp")

QV_PUBLISHED(TCustomForm) {
    PublishControl(PropertyTable(TCustomForm::StaticClass()), cpWindowed | cpCaption);
    p.Prop("Visible", &TCustomForm::Visible, &TCustomForm::SetVisible).Def(false);
    p.Field("ActiveControl", &TCustomForm::ActiveControl);
    p.BagSet("BorderIcons", EnumTypeInfo<TBorderIcon>(), "TBorderIcons", 0x7);
    p.Field("BorderStyle", &TCustomForm::BorderStyle).Def(int64_t(TFormBorderStyle::bsSizeable));
    p.Field("ClientHeight", &TCustomForm::ClientHeight).NotStored();
    p.Field("ClientWidth", &TCustomForm::ClientWidth).NotStored();
    p.BagEnum("FormStyle", EnumTypeInfo<TFormStyle>());
    p.BagBool("KeyPreview", false);
    p.Field("Menu", &TCustomForm::Menu);
    p.BagBool("OldCreateOrder", false).NoDefault();
    p.Field("Position", &TCustomForm::Position);
    p.BagInt("PixelsPerInch", 96).NoDefault();
    p.BagBool("Scaled", true);
    p.BagInt("TextHeight", 13).NoDefault();
    p.BagEnum("WindowState", EnumTypeInfo<TWindowState>());
    p.Field("OnCreate", &TCustomForm::OnCreate);
    p.Field("OnShow", &TCustomForm::OnShow);
    p.Field("OnClose", &TCustomForm::OnClose);
    p.Field("OnDestroy", &TCustomForm::OnDestroy);
    // These events have no field on the form, unlike the ones above.
    p.BagEvents({"OnActivate", "OnCloseQuery", "OnDeactivate", "OnHide", "OnPaint", "OnResize"});
}

// TCustomForm publishes the properties, but only the concrete classes are marked creatable.
QV_PUBLISHED(TForm) { p.Creatable(); }

QV_PUBLISHED(TDataModule) { p.Creatable(); }

}  // namespace qv
