/*
 * Builds the striper's dialog and progress window from their form descriptions and turns the
 * dialog's controls into plain values. Create reads a form, gives it to its owner and looks its
 * controls up by name; the accessors and handlers use those pointers unchecked, so a form made by
 * the constructor alone can't serve them. FormShow enables the choices the IDE's state allows, and
 * ActionStripeUpdate then enables the command according to the checked one. In the progress
 * window, SetFileCount sets the range before FileDone moves the bar.
 */
#include "addin/sourcetools/QVFrmComment.h"

#include <algorithm>
#include <memory>

#include "addin/controls/QVRadioGroupBox.h"
#include "addin/core/QVFormResource.h"
#include "addin/core/QVOTALib.h"
#include "addin/correction/QVRTTILib.h"
#include "platform/rtl/SysUtils.h"
#include "platform/streaming/TypInfo.h"

namespace qv {

QV_CLASS_IMPL(TFormComment, TForm)
QV_CLASS_IMPL(TFormProgress, TForm)

namespace {

// A new form of class F read from its form description and owned by Owner.
// A form of the same name that Owner already holds (the command started
// again while its windows are up) makes this one FormName_2, FormName_3, ...
template <class F>
F* ReadOwnForm(TComponent* owner) {
    // Read without an owner, so that the name can be made unique before the form joins Owner's
    // components.
    std::unique_ptr<F> form(ReadFormResource<F>(nullptr));
    if (owner) {
        const std::string base = form->Name();
        // Each try starts from the base name, so suffixes don't pile up: with X and X_2 taken, the
        // result is X_3.
        for (int n = 2; owner->FindComponent(form->Name()); ++n) form->SetName(base + "_" + std::to_string(n));
        owner->InsertComponent(form.get());
    }
    return form.release();
}

std::string UpperExtension(const std::string& fileName) {
    // A dot before the last separator belongs to a directory: "a.b/unit" gives "", while
    // "a.b/unit.pas" gives ".PAS".
    const size_t dot = fileName.rfind('.'), sep = fileName.find_last_of("/\\");
    if (dot == std::string::npos || (sep != std::string::npos && dot < sep)) return "";
    return UpperCase(fileName.substr(dot));
}

}  // namespace

// --- TFormComment ----------------------------------------------------------------
TFormComment::TFormComment(TComponent* owner) : TForm(owner) {}

TFormComment* TFormComment::Create(TComponent* owner) {
    // Held by the unique_ptr until the lookups are done, so an exception from FindControls
    // destroys the form.
    std::unique_ptr<TFormComment> form(ReadOwnForm<TFormComment>(owner));
    form->FindControls();
    return form.release();
}

void TFormComment::FindControls() {
    gbWhere = NamedComponent<TGroupBox>(this, "gbWhere");
    rbCurrFile = NamedComponent<TRadioButton>(this, "rbCurrFile");
    rbAllProject = NamedComponent<TRadioButton>(this, "rbAllProject");
    rbAllGroup = NamedComponent<TRadioButton>(this, "rbAllGroup");
    rbDirectory = NamedComponent<TQVRadioGroupBox>(this, "rbDirectory");
    ckStripeTodo = NamedComponent<TCheckBox>(this, "ckStripeTodo");
    ckPrompt = NamedComponent<TCheckBox>(this, "ckPrompt");
    btnStripe = NamedComponent<TButton>(this, "btnStripe");
    btnHelp = NamedComponent<TButton>(this, "btnHelp");
    ActionStripe = NamedComponent<TAction>(this, "ActionStripe");
    // Stripe shows its action's caption, follows its enabling and runs it.
    actionControls_.Link(this);
}

void TFormComment::SetStripeTodo(bool value) { ckStripeTodo->SetChecked(value); }
bool TFormComment::GetStripeTodo() const { return ckStripeTodo->Checked(); }
void TFormComment::SetPrompt(bool value) { ckPrompt->SetChecked(value); }
bool TFormComment::GetPrompt() const { return ckPrompt->Checked(); }

void TFormComment::SetWhere(int value) {
    // Exactly one choice ends up checked: the plain radio buttons do not
    // switch the directory box off by themselves.
    if (value < 0 || value > 2) {
        rbDirectory->SetChecked(true);
        return;
    }
    rbDirectory->SetChecked(false);
    TRadioButton* choice = value == 0 ? rbCurrFile : value == 1 ? rbAllProject : rbAllGroup;
    choice->SetChecked(true);
}

// 3 is also the answer when no choice is checked, and any out-of-range value given to SetWhere
// comes back as 3.
int TFormComment::GetWhere() const {
    if (rbCurrFile->Checked()) return 0;
    if (rbAllProject->Checked()) return 1;
    if (rbAllGroup->Checked()) return 2;
    return 3;
}

// Only enables or disables choices; a checked one that becomes disabled stays checked, and
// ActionStripeUpdate then turns the command off.
void TFormComment::FormShow(TObject*) {
    rbAllProject->SetEnabled(GetCurrentProject() != nullptr);
    rbAllGroup->SetEnabled(GetProjectGroup() != nullptr);
    Intf<IOTASourceEditor> editor = CurrentSourceEditor();
    const std::string ext = editor ? UpperExtension(editor->GetFileName()) : "";
    rbCurrFile->SetEnabled(editor && (ext == ".PAS" || ext == ".DPR"));
    ActionStripe->Update();
}

void TFormComment::ActionStripeUpdate(TObject*) {
    bool enabled = false;
    for (TControl* child : gbWhere->ControlList()) {
        // Checked is read by property name, so the children need no common class; HasProperty
        // comes first to pass over those without it. The first checked child decides, and with
        // none the action stays disabled.
        if (HasProperty(child, "Checked") && GetBooleanProperty(child, "Checked")) {
            enabled = child->Enabled();
            break;
        }
    }
    ActionStripe->SetEnabled(enabled);
}

void TFormComment::ActionStripeExecute(TObject*) { ModalResult = mrOk; }

void TFormComment::btnHelpClick(TObject*) { ShowHelp(13); }

// These strings must match the handler names in the form description, so a rename has to be made
// in both.
QV_PUBLISHED(TFormComment) {
    p.Method<&TFormComment::FormShow>("FormShow");
    p.Method<&TFormComment::ActionStripeUpdate>("ActionStripeUpdate");
    p.Method<&TFormComment::ActionStripeExecute>("ActionStripeExecute");
    p.Method<&TFormComment::btnHelpClick>("btnHelpClick");
    p.Creatable();
}

// --- TFormProgress ---------------------------------------------------------------
TFormProgress::TFormProgress(TComponent* owner) : TForm(owner) {}

TFormProgress* TFormProgress::Create(TComponent* owner) {
    std::unique_ptr<TFormProgress> form(ReadOwnForm<TFormProgress>(owner));
    form->lblFile = NamedComponent<TLabel>(form.get(), "lblFile");
    form->ProgBar = NamedComponent<TProgressBar>(form.get(), "ProgBar");
    return form.release();
}

void TFormProgress::SetCurrentFile(const std::string& name) {
    currentFile_ = name;
    lblFile->SetCaption(name);
    // Lets the window repaint during a long strip; other handlers may also run before this
    // returns.
    if (Application()) Application()->ProcessMessages();
}

void TFormProgress::SetFileCount(int count) {
    fileCount_ = count;
    // A negative count gives an empty bar, though FileCount() still returns it as passed.
    ProgBar->Max = std::max(count, 0);
    ProgBar->Position = 0;
}

// Capped at Max: after SetFileCount(3), a fourth call leaves the bar at 3.
void TFormProgress::FileDone() { ProgBar->Position = std::min(ProgBar->Position + 1, ProgBar->Max); }

QV_PUBLISHED(TFormProgress) { p.Creatable(); }

}  // namespace qv
