/*
 * Builds a modal options form in code and uses it to edit two autosave settings: Execute loads
 * them into the check boxes, shows the form, and stores them again only after OK.
 */
#include "host/HostEnvironmentDialog.h"

#include <memory>

namespace qv {

QV_CLASS_IMPL(TPasEnvironmentDialog, TForm)

TPasEnvironmentDialog::TPasEnvironmentDialog(TComponent* owner) : TForm(owner) {
    SetName("EnvironmentDialog");
    SetCaption("Environment Options");
    BorderStyle = TFormBorderStyle::bsDialog;
    // Passing the form as owner ties each control's lifetime to it, so nothing here is deleted by
    // hand; the parent set separately decides where the control appears.
    PageControl = new TPageControl(this);
    PageControl->SetName("PageControl");
    PageControl->SetParent(this);
    Preferences = new TTabSheet(this);
    Preferences->SetName("Preferences");
    Preferences->SetCaption("Preferences");
    Preferences->SetPageControl(PageControl);
    auto* autoSave = new TGroupBox(this);
    autoSave->SetName("gbAutoSave");
    autoSave->SetCaption("Autosave options");
    autoSave->SetParent(Preferences);
    cbASEditor = new TCheckBox(this);
    cbASEditor->SetName("cbASEditor");
    cbASEditor->SetCaption("Editor files");
    cbASEditor->SetParent(autoSave);
    cbASDesktop = new TCheckBox(this);
    cbASDesktop->SetName("cbASDesktop");
    cbASDesktop->SetCaption("Project desktop");
    cbASDesktop->SetParent(autoSave);
    auto* ok = new TButton(this);
    ok->SetName("OKButton");
    ok->SetCaption("OK");
    ok->Default = true;
    // A button's ModalResult closes the modal form and becomes ShowModal's return value, so
    // neither button needs a click handler.
    ok->ModalResult = mrOk;
    ok->SetParent(this);
    auto* cancel = new TButton(this);
    cancel->SetName("CancelButton");
    cancel->SetCaption("Cancel");
    cancel->Cancel = true;
    cancel->ModalResult = mrCancel;
    cancel->SetParent(this);
}

int TPasEnvironmentDialog::Execute(const Intf<IOTAEnvironmentOptions>& options) {
    auto dialog = std::make_unique<TPasEnvironmentDialog>(Application());
    // Only the exact text "-1" counts as checked; "0", an empty value or "1" all show as
    // unchecked.
    dialog->cbASEditor->SetChecked(options->GetOptionValue("AutoSaveEditor") == "-1");
    dialog->cbASDesktop->SetChecked(options->GetOptionValue("AutoSaveDesktop") == "-1");
    const int result = dialog->ShowModal();
    // Any other result leaves both options untouched.
    if (result == mrOk) {
        options->SetOptionValue("AutoSaveEditor", dialog->cbASEditor->Checked() ? "-1" : "0");
        options->SetOptionValue("AutoSaveDesktop", dialog->cbASDesktop->Checked() ? "-1" : "0");
    }
    return result;
}

}  // namespace qv
