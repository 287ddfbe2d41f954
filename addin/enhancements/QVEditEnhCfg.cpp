/*
 * Builds the options page and guards the one check box that depends on an IDE setting. Create
 * finds the boxes by name, SetVisible fires OnShow the first time the page appears, and FormShow
 * then attaches the click handler that asks about desktop auto save. Stored values therefore have
 * to be set before the page is first shown.
 */
#include "addin/enhancements/QVEditEnhCfg.h"

#include <memory>

#include "addin/core/QVFormResource.h"
#include "addin/core/QVOTALib.h"

namespace qv {

QV_CLASS_IMPL(TFormEditorCfg, TForm)

TFormEditorCfg::TFormEditorCfg(TComponent* owner) : TForm(owner) {}

TFormEditorCfg* TFormEditorCfg::Create(TComponent* owner) {
    std::unique_ptr<TFormEditorCfg> form(ReadFormResource<TFormEditorCfg>(owner));
    form->ckbSelectAll = NamedComponent<TCheckBox>(form.get(), "ckbSelectAll");
    form->ckbBreakpoint = NamedComponent<TCheckBox>(form.get(), "ckbBreakpoint");
    form->ckbDblClickClose = NamedComponent<TCheckBox>(form.get(), "ckbDblClickClose");
    form->ckbImpl = NamedComponent<TCheckBox>(form.get(), "ckbImpl");
    form->chkPersistBookmark = NamedComponent<TCheckBox>(form.get(), "chkPersistBookmark");
    return form.release();
}

void TFormEditorCfg::SetVisible(bool visible) {
    // Read before the base call, because afterwards Visible() no longer tells a change from a
    // repeat. shown_ limits OnShow to once per page object.
    const bool showing = visible && !Visible();
    TForm::SetVisible(visible);
    if (showing && !shown_ && !IsDestroying()) {
        shown_ = true;
        if (OnShow) OnShow(this);
    }
}

// Attached only now, so that filling the box from the stored switch asks
// nothing.
void TFormEditorCfg::FormShow(TObject*) {
    chkPersistBookmark->OnClick = Bind<&TFormEditorCfg::chkPersistBookmarkClick>(this);
}

void TFormEditorCfg::chkPersistBookmarkClick(TObject*) {
    // Nothing to ask when the option is on already or the box was just cleared. If clearing it
    // below raises the click again, that call ends here too.
    if (IsAutoSaveDesktop() || !chkPersistBookmark->Checked()) return;
    const int answer = Application()->MessageBox(
        "Persistent Bookmarks need turn on  Tools | Environment Options... | Preferences | Auto Save Options | "
        "Project Desktop Option, do you want to turn on auto save desktop option?",
        "Warning", MB_OKCANCEL | MB_ICONWARNING);
    if (answer == IDOK) SetAutoSaveDesktop();
    else chkPersistBookmark->SetChecked(false);
}

QV_PUBLISHED(TFormEditorCfg) {
    p.Method<&TFormEditorCfg::FormShow>("FormShow");
    p.Method<&TFormEditorCfg::chkPersistBookmarkClick>("chkPersistBookmarkClick");
    p.Creatable();
}

}  // namespace qv
