/*
 * Builds the comment striper's two windows from form resources: the options dialog and the
 * progress display. Create loads the form and looks up its named controls, which the other methods
 * use without a null test, so forms have to be made through Create. In the options dialog,
 * FormShow enables the choices that fit what is open, ActionStripeUpdate lets the action follow
 * the checked choice, and executing the action closes the dialog with mrOk. The caller moves the
 * options in and out through the Get and Set methods.
 */
#include "sourcetools/QVFrmComment.h"

#include <algorithm>
#include <memory>

#include "controls/QVRadioGroupBox.h"
#include "core/QVExpert.h"
#include "core/QVOTALib.h"
#include "correction/QVRTTILib.h"
#include "platform/FormFile.h"
#include "platform/FormLoader.h"
#include "platform/Resources.h"
#include "platform/SysUtils.h"
#include "platform/TypInfo.h"

namespace qv {

QV_CLASS_IMPL(TFormComment, TForm)
QV_CLASS_IMPL(TFormProgress, TForm)

namespace {

// Reads the form description FORM:<ClassName> of the add-in into a new
// form of class F, owned by Owner.  A form of the same name that Owner
// already holds (the command started again while its windows are up) makes
// this one FormName_2, FormName_3, ...
template <class F>
F* ReadFormResource(TComponent* owner) {
    const std::string name = F::StaticClass().Name;
    TResourceStream stream(AddinModule(), name, "FORM");
    // The size is passed along because the data may hold zero bytes, which would otherwise end the
    // string early.
    const std::string bytes(reinterpret_cast<const char*>(stream.Memory()), size_t(stream.Size()));
    TFormLoadOptions options;
    options.RootClass = &F::StaticClass();
    std::unique_ptr<TLiveForm> live = TLiveForm::Load(ReadForm(bytes, name), name, options);
    // The cast relies on RootClass above, which asks the loader for a root of class F.
    std::unique_ptr<F> form(static_cast<F*>(live->ReleaseRoot()));
    live.reset();
    if (owner) {
        const std::string base = form->Name();
        // The name is settled before the form is inserted, or the search would find the form
        // itself. Each try starts from base, so the suffixes do not pile up.
        for (int n = 2; owner->FindComponent(form->Name()); ++n) form->SetName(base + "_" + std::to_string(n));
        owner->InsertComponent(form.get());
    }
    return form.release();
}

// The component of that name and class on the form; a form description
// that lacks it is an error naming both.
template <class C>
C* Named(TComponent* form, const char* name) {
    // A missing component and one of another class both give null here and so end in the same
    // error.
    auto* c = dynamic_cast<C*>(form->FindComponent(name));
    if (!c) throw Exception(std::string("The form ") + form->ClassType()->Name + " has no " + C::StaticClass().Name + " " + name);
    return c;
}

// The result includes the dot: "Main.pas" gives ".PAS". A dot in a folder name does not count, so
// "src.v1/Main" gives "".
std::string UpperExtension(const std::string& fileName) {
    const size_t dot = fileName.rfind('.'), sep = fileName.find_last_of("/\\");
    if (dot == std::string::npos || (sep != std::string::npos && dot < sep)) return "";
    return UpperCase(fileName.substr(dot));
}

}  // namespace

// --- TFormComment ----------------------------------------------------------------
TFormComment::TFormComment(TComponent* owner) : TForm(owner) {}

TFormComment* TFormComment::Create(TComponent* owner) {
    // The unique_ptr frees the form again if FindControls throws over a missing control.
    std::unique_ptr<TFormComment> form(ReadFormResource<TFormComment>(owner));
    form->FindControls();
    return form.release();
}

void TFormComment::FindControls() {
    gbWhere = Named<TGroupBox>(this, "gbWhere");
    rbCurrFile = Named<TRadioButton>(this, "rbCurrFile");
    rbAllProject = Named<TRadioButton>(this, "rbAllProject");
    rbAllGroup = Named<TRadioButton>(this, "rbAllGroup");
    rbDirectory = Named<TQVRadioGroupBox>(this, "rbDirectory");
    ckStripeTodo = Named<TCheckBox>(this, "ckStripeTodo");
    ckPrompt = Named<TCheckBox>(this, "ckPrompt");
    btnStripe = Named<TButton>(this, "btnStripe");
    btnHelp = Named<TButton>(this, "btnHelp");
    ActionStripe = Named<TAction>(this, "ActionStripe");
    // The button takes its caption from its action and runs it when clicked.
    btnStripe->SetCaption(ActionStripe->Caption());
    // A handler that the form description has already set is kept.
    if (!btnStripe->OnClick) btnStripe->OnClick = Bind<&TFormComment::btnStripeClick>(this);
}

void TFormComment::SetStripeTodo(bool value) { ckStripeTodo->SetChecked(value); }
bool TFormComment::GetStripeTodo() const { return ckStripeTodo->Checked(); }
void TFormComment::SetPrompt(bool value) { ckPrompt->SetChecked(value); }
bool TFormComment::GetPrompt() const { return ckPrompt->Checked(); }

// 0 is the current file, 1 the project, 2 the project group; other values, negative ones included,
// choose the directory.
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

// The directory box is not asked: 3 is the answer when none of the three plain buttons is checked.
int TFormComment::GetWhere() const {
    if (rbCurrFile->Checked()) return 0;
    if (rbAllProject->Checked()) return 1;
    if (rbAllGroup->Checked()) return 2;
    return 3;
}

void TFormComment::FormShow(TObject*) {
    rbAllProject->SetEnabled(GetCurrentProject() != nullptr);
    rbAllGroup->SetEnabled(GetProjectGroup() != nullptr);
    Intf<IOTASourceEditor> editor = CurrentSourceEditor();
    const std::string ext = editor ? UpperExtension(editor->GetFileName()) : "";
    // The extension is already in upper case, so "unit1.pas" passes as well.
    rbCurrFile->SetEnabled(editor && (ext == ".PAS" || ext == ".DPR"));
    // Has to come last, since the action's state depends on the choices enabled above.
    ActionStripe->Update();
}

void TFormComment::ActionStripeUpdate(TObject*) {
    bool enabled = false;
    for (TControl* child : gbWhere->ControlList()) {
        // Looks for the property by name because the choices are of different classes, radio
        // buttons and a TQVRadioGroupBox. The first checked child decides: if it is disabled, or
        // none is checked, the action is disabled.
        if (HasProperty(child, "Checked") && GetBooleanProperty(child, "Checked")) {
            enabled = child->Enabled();
            break;
        }
    }
    ActionStripe->SetEnabled(enabled);
    btnStripe->SetEnabled(enabled);
}

// Strips nothing itself; the result tells whoever showed the dialog to go ahead.
void TFormComment::ActionStripeExecute(TObject*) { ModalResult = mrOk; }

void TFormComment::btnHelpClick(TObject*) { ShowHelp(13); }

void TFormComment::btnStripeClick(TObject*) { ActionStripe->Execute(); }

QV_PUBLISHED(TFormComment) {
    // The names are those a form description uses for its handlers, so they must match it.
    // btnStripeClick is not listed because FindControls binds it in code.
    p.Method<&TFormComment::FormShow>("FormShow");
    p.Method<&TFormComment::ActionStripeUpdate>("ActionStripeUpdate");
    p.Method<&TFormComment::ActionStripeExecute>("ActionStripeExecute");
    p.Method<&TFormComment::btnHelpClick>("btnHelpClick");
    p.Creatable();
}

// --- TFormProgress ---------------------------------------------------------------
TFormProgress::TFormProgress(TComponent* owner) : TForm(owner) {}

TFormProgress* TFormProgress::Create(TComponent* owner) {
    std::unique_ptr<TFormProgress> form(ReadFormResource<TFormProgress>(owner));
    form->lblFile = Named<TLabel>(form.get(), "lblFile");
    form->ProgBar = Named<TProgressBar>(form.get(), "ProgBar");
    return form.release();
}

void TFormProgress::SetCurrentFile(const std::string& name) {
    currentFile_ = name;
    lblFile->SetCaption(name);
    // Lets the window repaint while the caller is busy with its files. Other waiting messages are
    // handled too, so event handlers can run inside this call.
    if (Application()) Application()->ProcessMessages();
}

void TFormProgress::SetFileCount(int count) {
    fileCount_ = count;
    // A negative count gives an empty bar with Max 0, while fileCount_ keeps the number as passed.
    ProgBar->Max = std::max(count, 0);
    ProgBar->Position = 0;
}

// Stops at the end of the bar: with Max 3, a fourth call leaves Position at 3.
void TFormProgress::FileDone() { ProgBar->Position = std::min(ProgBar->Position + 1, ProgBar->Max); }

QV_PUBLISHED(TFormProgress) { p.Creatable(); }

}  // namespace qv
