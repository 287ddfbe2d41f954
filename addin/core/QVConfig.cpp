/*
 * Builds the configuration dialog from its form resource, fills it from the lists behind
 * GlobalExperts, and writes the result back when OK is pressed. Row i of lvExperts stands for
 * expert i, and both reading the selection and saving depend on that match. A shortcut edited here
 * lives only as text in its row until SaveRows parses it. GlobalExperts must be set before the
 * form is created.
 */
#include "addin/core/QVConfig.h"

#include <memory>

#include "addin/core/QVExperts.h"
#include "addin/core/QVFormResource.h"
#include "addin/core/QVOTALib.h"
#include "addin/core/QVShortCut.h"
#include "addin/core/QVUILib.h"
#include "platform/rtl/Registry.h"
#include "platform/vcl/ShortCuts.h"
#include "platform/rtl/ScopeGuard.h"

namespace qv {

QV_CLASS_IMPL(TFormConfig, TForm)

namespace {

// The columns of lvExperts, in order.
enum { colName, colShortCut, colCategory };
// Marks a row whose expert has no action. It is not a shortcut text: SaveRows checks for the
// action before it parses the column, and ActionShortCutUpdate disables editing for such a row.
const char* const kNotSupported = "Not Supported";

// Help topics of the two pages.
constexpr int kHelpExperts = 5;
constexpr int kHelpIDEEnhancements = 6;

// The unit and line the filling's assertion reports.
constexpr const char* kUnit = "QVConfig";
constexpr int kAssertLine = 81;

}  // namespace

std::string ShortCutColumnText(TShortCut shortCut) { return shortCut ? ShortCutToText(shortCut) : "None"; }

TShortCut ShortCutFromColumnText(const std::string& text) {
    if (text.empty() || text == "None") return 0;
    return TextToShortCut(text);
}

TFormConfig::TFormConfig(TComponent* owner) : TForm(owner) {}
TFormConfig::~TFormConfig() = default;

// FindControls has to run before OnCreate, because FormCreate reaches the list and the page
// control through the fields it sets. The unique_ptr frees the form if either step throws.
TFormConfig* TFormConfig::Create(TComponent* owner) {
    std::unique_ptr<TFormConfig> form(ReadFormResource<TFormConfig>(owner));
    form->FindControls();
    if (form->OnCreate) form->OnCreate(form.get());
    return form.release();
}

int TFormConfig::ShowDialog() {
    std::unique_ptr<TFormConfig> form(Create(Application()));
    return form->ShowModal();
}

void TFormConfig::FindControls() {
    pgcConfig = NamedComponent<TPageControl>(this, "pgcConfig");
    tsExperts = NamedComponent<TTabSheet>(this, "tsExperts");
    tsIDE = NamedComponent<TTabSheet>(this, "tsIDE");
    gbExperts = NamedComponent<TGroupBox>(this, "gbExperts");
    lvExperts = NamedComponent<TListView>(this, "lvExperts");
    btnConfig = NamedComponent<TButton>(this, "btnConfig");
    btnShortCut = NamedComponent<TButton>(this, "btnShortCut");
    pcIDE = NamedComponent<TPageControl>(this, "pcIDE");
    btnOK = NamedComponent<TButton>(this, "btnOK");
    btnCancel = NamedComponent<TButton>(this, "btnCancel");
    btnHelp = NamedComponent<TButton>(this, "btnHelp");
    ActionShortCut = NamedComponent<TAction>(this, "ActionShortCut");
    ActionConfig = NamedComponent<TAction>(this, "ActionConfig");
    ActionHelp = NamedComponent<TAction>(this, "ActionHelp");
    // The columns the description declares, should the platform not have
    // read them from it.
    if (lvExperts->ColumnCount() == 0) {
        // The order follows the enum. The name is the row's own caption, so the other texts sit
        // one lower in SubItems: colShortCut is 1 and its text is SubItems 0.
        lvExperts->AddColumn("ExpertName", 150);
        lvExperts->AddColumn("ShortCut", 120);
        lvExperts->AddColumn("Category", 100);
    }
    actionControls_.Link(this);
}

void TFormConfig::FormCreate(TObject*) {
    Assert(GlobalExperts != nullptr, kUnit, kAssertLine, "GlobalExperts<>nil");
    for (int i = 0; i < GlobalExperts->ExpertCount(); ++i) {
        Intf<IInterface> expert = GlobalExperts->Experts(i);
        Intf<IQVXWizard> wizard = Supports<IQVXWizard>(expert);
        // An entry without IQVXWizard still gets a row, with an empty name and no check mark;
        // skipping it would shift the later rows away from their experts.
        TListItem* row = lvExperts->AddItem(wizard ? wizard->GetName() : std::string());
        row->SetChecked(wizard && wizard->GetActive());
        Intf<IQVXActionIntf> command = Supports<IQVXActionIntf>(expert);
        TCustomAction* action = command ? command->GetAction() : nullptr;
        // A command without an action (the host lacks what it would run)
        // has no shortcut to set either.
        row->SubItems.Add(action ? ShortCutColumnText(action->ShortCut()) : kNotSupported);
        row->SubItems.Add("");
    }
    for (int i = 0; i < GlobalExperts->EnhancementCount(); ++i) {
        Intf<IQVXIDEEnhConfigIntf> enhancement = Supports<IQVXIDEEnhConfigIntf>(GlobalExperts->Enhancements(i));
        if (!enhancement) continue;
        auto* page = new TTabSheet(pcIDE);
        page->SetPageControl(pcIDE);
        page->SetCaption(enhancement->GetConfigCaption());
        page->SetVisible(true);
        // The page is offered as owner, so an enhancement that uses it has its form freed together
        // with the page.
        TCustomForm* form = enhancement->GetConfigForm(page);
        EmbedForm(page, form, TAlign::alClient, true);
    }
    // Every page is shown once before the dialog is.
    if (pcIDE->PageCount() > 1) pcIDE->SetActivePageIndex(1);
    if (pcIDE->PageCount() > 0) pcIDE->SetActivePageIndex(0);
}

void TFormConfig::FormShow(TObject*) { pgcConfig->SetActivePage(tsExperts); }

// The index is checked here because Experts raises EListError past the end; the update handlers
// need a plain nil when nothing is selected.
Intf<IInterface> TFormConfig::SelectedExpert() const {
    TListItem* row = lvExperts->Selected();
    if (!row || !GlobalExperts || row->Index() >= GlobalExperts->ExpertCount()) return nullptr;
    return GlobalExperts->Experts(row->Index());
}

void TFormConfig::ActionShortCutUpdate(TObject*) {
    Intf<IQVXActionIntf> command = Supports<IQVXActionIntf>(SelectedExpert());
    ActionShortCut->SetEnabled(command && command->GetAction());
}

void TFormConfig::ActionShortCutExecute(TObject*) {
    TListItem* row = lvExperts->Selected();
    if (!row) return;
    TShortCut shortCut = ShortCutFromColumnText(row->SubItems.Strings(colShortCut - 1));
    // The shortcut dialog edits the local copy, and only a true result puts it into the row, for
    // example 0 as "None". The action itself is untouched until SaveRows, so leaving without OK
    // drops the edit.
    if (TFormShortCut::Execute(shortCut)) row->SubItems.SetString(colShortCut - 1, ShortCutColumnText(shortCut));
}

bool TFormConfig::CanConfigure() const { return bool(Supports<IQVXConfigIntf>(SelectedExpert())); }

void TFormConfig::ActionConfigUpdate(TObject*) { ActionConfig->SetEnabled(CanConfigure()); }

void TFormConfig::ActionConfigExecute(TObject*) {
    Intf<IQVXConfigIntf> config = Supports<IQVXConfigIntf>(SelectedExpert());
    if (!config) return;
    // The hourglass while the expert works, the default cursor afterwards
    // whatever happens.
    Screen()->Cursor = crHourGlass;
    TScopeGuard restore([] { Screen()->Cursor = crDefault; });
    config->Configure();
}

void TFormConfig::lvExpertsDblClick(TObject*) {
    // A double click does not pass through the enabled state of ActionConfig, so the same
    // condition is tested here.
    if (CanConfigure()) ActionConfigExecute(lvExperts);
}

void TFormConfig::btnOKClick(TObject*) {
    // Every expert's settings go to the registry file in one save.  An
    // expert's error stops the handler; the rows saved before it stay saved.
    {
        TRegistryUpdate settings;
        // Declared after settings, so it runs before settings is destroyed, also when SaveRows
        // throws.
        TScopeGuard commit([&] { settings.Commit(); });
        SaveRows();
    }
    // An exception from SaveRows skips this line, so the dialog does not close with mrOk after a
    // failed save.
    ModalResult = mrOk;
}

void TFormConfig::SaveRows() {
    for (int i = 0; i < lvExperts->ItemCount(); ++i) {
        TListItem* row = lvExperts->Item(i);
        Intf<IInterface> expert = GlobalExperts->Experts(i);
        Intf<IQVXWizard> wizard = Supports<IQVXWizard>(expert);
        // For a command expert this also shows or hides its action.
        if (wizard) wizard->SetActive(row->Checked());
        Intf<IQVXActionIntf> command = Supports<IQVXActionIntf>(expert);
        if (TCustomAction* action = command ? command->GetAction() : nullptr) {
            const TShortCut shortCut = ShortCutFromColumnText(row->SubItems.Strings(colShortCut - 1));
            // The recorded shortcut must change along with the action's. Otherwise the manager's
            // next RestoreShortCuts would put the old one back.
            GlobalExperts->ActionManager()->UpdateShortCut(action->Name(), shortCut);
            action->SetShortCut(shortCut);
        }
        // Comes after both assignments, because SaveSettings stores the expert's current switch
        // and the action's current shortcut, not the row's texts.
        if (wizard) wizard->SaveSettings();
    }
    // Enhancements have no row and so no switch to apply here; they only store their own state.
    for (int i = 0; i < GlobalExperts->EnhancementCount(); ++i)
        if (Intf<IQVXWizard> wizard = Supports<IQVXWizard>(GlobalExperts->Enhancements(i))) wizard->SaveSettings();
}

void TFormConfig::ActionHelpExecute(TObject*) {
    ShowHelp(pgcConfig->ActivePage() == tsIDE ? kHelpIDEEnhancements : kHelpExperts);
}

// The form description binds handlers by these strings, so a renamed method must keep its string
// or have the description changed with it.
QV_PUBLISHED(TFormConfig) {
    p.Method<&TFormConfig::FormCreate>("FormCreate");
    p.Method<&TFormConfig::FormShow>("FormShow");
    p.Method<&TFormConfig::ActionShortCutUpdate>("ActionShortCutUpdate");
    p.Method<&TFormConfig::ActionShortCutExecute>("ActionShortCutExecute");
    p.Method<&TFormConfig::ActionConfigUpdate>("ActionConfigUpdate");
    p.Method<&TFormConfig::ActionConfigExecute>("ActionConfigExecute");
    p.Method<&TFormConfig::lvExpertsDblClick>("lvExpertsDblClick");
    p.Method<&TFormConfig::btnOKClick>("btnOKClick");
    p.Method<&TFormConfig::ActionHelpExecute>("ActionHelpExecute");
    p.Creatable();
}

}  // namespace qv
