// Steps inside a "dialog ... end" block: they act on the open dialog as a
// user would (press, set, check, choose a page or a row) and check what it
// shows.  A step that cannot be done throws EDialogStepFailed.
#include "host/AutomationCommands.h"
#include "platform/rtl/SysUtils.h"
#include "platform/streaming/TypInfo.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ShortCuts.h"
#include "platform/vcl/StdCtrls.h"

namespace qv {

namespace {

// Every component of the dialog: its own, and those of the forms embedded
// in it (a configuration page owns its own components), depth first.
void CollectComponents(const TComponent* c, std::vector<TComponent*>& out) {
    // A child is listed before the components it owns. If the form owns A and B, and A owns C, the
    // order is A, C, B, and this order decides which of two equal names is found first.
    for (TComponent* child : c->ComponentList()) {
        out.push_back(child);
        CollectComponents(child, out);
    }
}

// A control of the dialog by component name, else by caption (without the
// '&' marks); names win over captions.
TControl* FindDialogControl(TCustomForm& form, const std::string& key, const char* what = "control") {
    // Searches the whole list by name before looking at captions, so a deeply nested control named
    // OK wins over an earlier button captioned "&OK". Both comparisons are exact in case. The
    // function throws rather than returning null, and callers depend on that.
    std::vector<TComponent*> all;
    CollectComponents(&form, all);
    for (TComponent* c : all)
        if (auto* control = dynamic_cast<TControl*>(c); control && control->Name() == key) return control;
    for (TComponent* c : all)
        if (auto* control = dynamic_cast<TControl*>(c); control && StripHotkey(control->Caption()) == key)
            return control;
    throw EDialogStepFailed("the dialog \"" + form.Caption() + "\" has no " + what + " " + key);
}

// Enabled as a user meets it: the control and every parent enabled.
bool UsableEnabled(const TControl* c) {
    // The walk ends at the control without a parent, so a disabled panel or page makes everything
    // inside it unusable.
    for (; c; c = c->Parent())
        if (!c->Enabled()) return false;
    return true;
}

// Called before a step acts, so a script cannot do what a user could not. Enabled is tested
// through the parents, Visible on the control itself, and a control that is both disabled and
// hidden is reported as disabled.
void RequireUsable(TCustomForm& form, const TControl* c, const std::string& key) {
    if (!UsableEnabled(c)) throw EDialogStepFailed("the control " + key + " of \"" + form.Caption() + "\" is disabled");
    if (!c->Visible()) throw EDialogStepFailed("the control " + key + " of \"" + form.Caption() + "\" is hidden");
}

// A check box or radio button named by the script: the control itself, or
// the caption control of a group box whose caption is one (a component it
// owns).
template <class Button>
Button* CaptionButton(TCustomForm& form, TControl* c, const std::string& key, const char* what) {
    // The control itself is tried first. Otherwise the first matching component it owns directly
    // is taken, without searching deeper.
    if (auto* b = dynamic_cast<Button*>(c)) return b;
    for (TComponent* owned : c->ComponentList())
        if (auto* b = dynamic_cast<Button*>(owned)) return b;
    throw EDialogStepFailed("the control " + key + " of \"" + form.Caption() + "\" is not a " + what);
}

// The lookup throws if the name is unknown, so a null here can only mean a control of another
// type.
TListView* FindListView(TCustomForm& form, const std::string& key) {
    auto* list = dynamic_cast<TListView*>(FindDialogControl(form, key));
    if (!list) throw EDialogStepFailed("the control " + key + " of \"" + form.Caption() + "\" is not a list view");
    return list;
}

// Rows are found by the exact caption of their first column; if two rows share it, the upper one
// is used.
TListItem* FindRow(TCustomForm& form, TListView* list, const std::string& list_key, const std::string& row) {
    for (int i = 0; i < list->ItemCount(); ++i)
        if (list->Item(i)->Caption == row) return list->Item(i);
    throw EDialogStepFailed("the list " + list_key + " of \"" + form.Caption() + "\" has no row \"" + row + "\"");
}

// The text a property shows, for a check against the script's words.
std::string PropertyText(TCustomForm& form, TControl* c, const std::string& key, const std::string& prop) {
    // The property is looked up by name at run time, so a null means that the control does not
    // publish it.
    const TPropInfo* info = GetPropInfo(c, prop);
    if (!info) throw EDialogStepFailed("the control " + key + " of \"" + form.Caption() + "\" has no property " + prop);
    return GetPropText(c, *info);
}

using TArgs = std::vector<std::string>;
using TStepBody = std::function<void(const TArgs&, TCustomForm&)>;

// A row for a dialog step whose action needs only the step's arguments.
TCommandInfo StepRow(std::string name, int minArgs, int maxArgs, std::string usage, TStepBody body,
                     TCommandInfo::TCheck check = nullptr) {
    // Fills in Step and leaves the ordinary handler unset, so these rows are meant for the lines
    // of a dialog block.
    TCommandInfo info;
    info.Name = std::move(name);
    info.MinArgs = minArgs;
    info.MaxArgs = maxArgs;
    info.Usage = std::move(usage);
    info.Check = std::move(check);
    // Works in two stages. Step is called when the dialog command is read into an answer, and the
    // callable it returns runs once a form is open. Body and arguments are captured by value,
    // because the script line and the table row need not outlive the queued answer.
    info.Step = [body = std::move(body)](const TScriptLine& step) -> TCommandInfo::TStep {
        return [body, a = step.Args](TCustomForm& form) { body(a, form); };
    };
    return info;
}

// The component a reference names as `expect` shows it: a component of the
// dialog (or the dialog itself) by name; "nil" for none.
TComponent* DialogComponent(TCustomForm& form, const std::string& name) {
    // An empty text or "nil" clears the reference. Names are compared without regard to case here,
    // unlike in FindDialogControl.
    if (name.empty() || SameText(name, "nil")) return nullptr;
    if (SameText(form.Name(), name)) return &form;
    if (TComponent* found = FindNestedComponent(&form, name)) return found;
    throw EDialogStepFailed("the dialog \"" + form.Caption() + "\" has no component " + name);
}

void SetControl(const TArgs& a, TCustomForm& form) {
    // The first dot separates control and property: "Edit1.Text" gives the key "Edit1" and the
    // property "Text". Without a dot, substr takes the whole argument as the key.
    const size_t dot = a[0].find('.');
    const std::string key = a[0].substr(0, dot);
    TControl* target = FindDialogControl(form, key);
    RequireUsable(form, target, key);
    if (dot != std::string::npos) {
        const std::string prop = a[0].substr(dot + 1);
        const TPropInfo* info = GetPropInfo(target, prop);
        if (!info) throw EDialogStepFailed("the control " + key + " of \"" + form.Caption() + "\" has no property " + prop);
        try {
            // A property of class type holds a reference to an object, so its text must first be
            // resolved to a component of the dialog; other kinds are converted from text by
            // SetPropValue.
            if (info->Kind == TTypeKind::tkClass) SetObjectProp(target, prop, DialogComponent(form, a[1]));
            else SetPropValue(target, *info, a[1]);
        } catch (const EDialogStepFailed&) {
            // A failure from DialogComponent already names the dialog and the component, so it
            // passes on without the "refused" wording. Other exceptions are turned into
            // EDialogStepFailed below, so that a rejected value counts as a failed step.
            throw;
        } catch (const std::exception& e) {
            throw EDialogStepFailed("the control " + key + " of \"" + form.Caption() + "\" refused " + prop + " = " + a[1] +
                                    ": " + e.what());
        }
    } else if (auto* hotKey = dynamic_cast<THotKey*>(target)) {
        TShortCut shortCut = a[1] == "none" ? 0 : TextToShortCut(a[1]);
        // 0 stands both for "none" and for text that cannot be read, so the word itself has to be
        // tested to tell them apart.
        if (shortCut == 0 && a[1] != "none") throw EDialogStepFailed("'" + a[1] + "' is not a shortcut (or none)");
        hotKey->TypeHotKey(shortCut);
    } else if (auto* edit = dynamic_cast<TCustomEdit*>(target)) {
        edit->SetText(a[1]);
    } else if (auto* combo = dynamic_cast<TCustomComboBox*>(target)) {
        combo->SetText(a[1]);
    } else {
        throw EDialogStepFailed("the control " + key + " of \"" + form.Caption() + "\" takes no text");
    }
}

void ShowPage(const TArgs& a, TCustomForm& form) {
    // The cast gives null for a control that is no page, and a sheet without a page control has
    // nothing that could bring it to the front.
    auto* page = dynamic_cast<TTabSheet*>(FindDialogControl(form, a[0]));
    if (!page || !page->PageControl())
        throw EDialogStepFailed("the control " + a[0] + " of \"" + form.Caption() + "\" is not a page");
    // Choosing a page inside another page shows the outer one too.
    std::vector<TTabSheet*> chain;
    // Collects the sheets from the innermost outwards. For a page Inner inside a page Outer the
    // chain is Inner, Outer.
    for (TControl* p = page; p; p = p->Parent())
        if (auto* sheet = dynamic_cast<TTabSheet*>(p); sheet && sheet->PageControl()) chain.push_back(sheet);
    // Walked backwards so that the outer page is shown first and an inner page control is checked
    // once its surroundings are in front. The check is on the page control, not on the sheet about
    // to be shown.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        RequireUsable(form, (*it)->PageControl(), (*it)->PageControl()->Name());
        (*it)->PageControl()->SetActivePage(*it);
    }
}

// select-row, tick-row, untick-row
TStepBody RowAction(std::string command) {
    // One body serves three commands. The name is captured by value because the body is stored in
    // the table and runs long after RowAction has returned.
    return [command](const TArgs& a, TCustomForm& form) {
        TListView* list = FindListView(form, a[0]);
        RequireUsable(form, list, a[0]);
        TListItem* row = FindRow(form, list, a[0], a[1]);
        if (command == "select-row") {
            list->SetSelected(row);
            return;
        }
        // Tested after select-row has returned, since selecting a row needs no check boxes.
        if (!list->Checkboxes) throw EDialogStepFailed("the list " + a[0] + " of \"" + form.Caption() + "\" has no check boxes");
        // Sets the state instead of toggling it, so ticking a ticked row leaves it ticked.
        row->SetChecked(command == "tick-row");
    };
}

// Does not call RequireUsable, because a script must be able to check controls that are disabled
// or hidden.
void ExpectControl(const TArgs& a, TCustomForm& form) {
    TControl* target = FindDialogControl(form, a[0]);
    // Three arguments compare a property's text exactly; two name a state, which the row's check
    // has already limited to the six known words.
    if (a.size() == 3) {
        std::string found = PropertyText(form, target, a[0], a[1]);
        if (found != a[2])
            throw EDialogStepFailed("expected " + a[0] + "." + a[1] + " to be \"" + a[2] + "\", found \"" + found + "\"");
        return;
    }
    const std::string& state = a[1];
    bool actual;
    if (state == "enabled" || state == "disabled") {
        // Comparing two booleans covers both words: for "disabled" the right side is false, so the
        // step passes when the control or one of its parents is disabled.
        actual = UsableEnabled(target) == (state == "enabled");
    } else if (state == "visible" || state == "hidden") {
        actual = target->Visible() == (state == "visible");
    } else {
        bool checked;
        // A published Checked property is used if the control has one, which covers radio buttons
        // as well as check boxes. Otherwise the control may be a group box with a check box as its
        // caption.
        if (GetPropInfo(target, "Checked")) checked = GetOrdProp(target, "Checked") != 0;
        else checked = CaptionButton<TCustomCheckBox>(form, target, a[0], "check box")->Checked();
        actual = checked == (state == "checked");
    }
    if (!actual) throw EDialogStepFailed("expected " + a[0] + " of \"" + form.Caption() + "\" to be " + state);
}

void ExpectPages(const TArgs& a, TCustomForm& form) {
    auto* pages = dynamic_cast<TPageControl*>(FindDialogControl(form, a[0]));
    if (!pages) throw EDialogStepFailed("the control " + a[0] + " of \"" + form.Caption() + "\" is not a page control");
    std::string wanted, found;
    // Both lists are joined in the same way, so the order of the pages counts as well as their
    // captions. With no captions given, the step passes for a page control without pages.
    for (size_t i = 1; i < a.size(); ++i) wanted += (i > 1 ? ", " : "") + a[i];
    for (int i = 0; i < pages->PageCount(); ++i) found += (i ? ", " : "") + pages->Pages(i)->Caption();
    if (found != wanted)
        throw EDialogStepFailed("expected the pages of " + a[0] + " to be [" + wanted + "], found [" + found + "]");
}

void ExpectRow(const TArgs& a, TCustomForm& form) {
    TListView* list = FindListView(form, a[0]);
    TListItem* row = FindRow(form, list, a[0], a[1]);
    if (a.size() == 3) {
        const std::string& state = a[2];
        // The last case stands for "unselected"; the row's check lets no other word get this far.
        bool actual = state == "checked"     ? row->Checked()
                      : state == "unchecked" ? !row->Checked()
                      : state == "selected"  ? row->Selected()
                                             : !row->Selected();
        if (!actual) throw EDialogStepFailed("expected the row \"" + a[1] + "\" of " + a[0] + " to be " + state);
        return;
    }
    int column = -1;
    // The loop runs to the end, so if two columns share a caption the rightmost one is used.
    for (int i = 0; i < list->ColumnCount(); ++i)
        if (list->Column(i).Caption == a[2]) column = i;
    if (column < 0) throw EDialogStepFailed("the list " + a[0] + " of \"" + form.Caption() + "\" has no column " + a[2]);
    // Column 0 is the row's caption and the others are in SubItems, shifted by one: column 2 is
    // SubItems 1. A row with fewer subitems reads as empty text there, so expecting "" passes.
    std::string found = column == 0                              ? row->Caption
                        : column - 1 < row->SubItems.Count() ? row->SubItems.Strings(column - 1)
                                                               : std::string();
    if (found != a[3])
        throw EDialogStepFailed("expected \"" + a[3] + "\" in column " + a[2] + " of the row \"" + a[1] + "\", found \"" +
                                found + "\"");
}

}  // namespace

// The bodies index their arguments without a test, relying on the counts given in the row. Checks
// run on the script's words alone, so whether a control, property or column exists is found out
// when the step runs.
void AddDialogSteps(TCommandTable& table) {
    table.Add(StepRow("press", 1, 1, "press BUTTON", [](const TArgs& a, TCustomForm& form) {
        TControl* target = FindDialogControl(form, a[0], "button");
        RequireUsable(form, target, a[0]);
        target->Click();
    }));
    // Sets the modal result directly, which also closes a dialog that has no Cancel button.
    table.Add(StepRow("cancel", 0, 0, "cancel", [](const TArgs&, TCustomForm& form) { form.ModalResult = mrCancel; }));
    table.Add(StepRow("double-click", 1, 1, "double-click CONTROL", [](const TArgs& a, TCustomForm& form) {
        TControl* target = FindDialogControl(form, a[0]);
        RequireUsable(form, target, a[0]);
        // Calls the handler the control has; without one the step does nothing.
        if (target->OnDblClick) target->OnDblClick(target);
    }));
    table.Add(StepRow("set", 2, 2, "set CONTROL[.PROPERTY] TEXT", SetControl));
    // The flag is captured by value, because the loop variable is gone by the time the step runs.
    for (bool on : {true, false})
        table.Add(StepRow(on ? "check" : "uncheck", 1, 1, on ? "check CHECKBOX" : "uncheck CHECKBOX",
                          [on](const TArgs& a, TCustomForm& form) {
                              TCustomCheckBox* box =
                                  CaptionButton<TCustomCheckBox>(form, FindDialogControl(form, a[0]), a[0], "check box");
                              // Tests the box that was found, which may be the caption of the
                              // named group box. The loop below clicks instead of setting the
                              // state, so that the dialog's click handlers run, and its limit
                              // keeps a box that does not change from holding up the script.
                              RequireUsable(form, box, a[0]);
                              // A user clicks until the box shows the wanted state.
                              for (int clicks = 0; box->Checked() != on && clicks < 3; ++clicks) box->Click();
                          }));
    table.Add(StepRow("choose", 1, 1, "choose RADIOBUTTON", [](const TArgs& a, TCustomForm& form) {
        // A group box with a radio button as its caption can be named here as well, since the
        // lookup goes through CaptionButton.
        TRadioButton* radio = CaptionButton<TRadioButton>(form, FindDialogControl(form, a[0]), a[0], "radio button");
        RequireUsable(form, radio, a[0]);
        radio->Click();
    }));
    table.Add(StepRow("page", 1, 1, "page PAGE", ShowPage));
    for (const char* row : {"select-row", "tick-row", "untick-row"})
        table.Add(StepRow(row, 2, 2, std::string(row) + " LISTVIEW ROW", RowAction(row)));
    table.Add(StepRow("expect", 2, 3,
                      "expect CONTROL enabled|disabled|visible|hidden|checked|unchecked | expect CONTROL PROPERTY VALUE",
                      ExpectControl, [](TArgumentCheck& check) {
                          // The form with three arguments is not checked here, because its
                          // property can be looked up only on a real control.
                          if (check.Count() == 2)
                              check.RequireOneOf(1, {"enabled", "disabled", "visible", "hidden", "checked", "unchecked"},
                                                 "'" + check.Arg(1) +
                                                     "' is not a control state (enabled, disabled, visible, hidden, "
                                                     "checked or unchecked)");
                      }));
    table.Add(StepRow("expect-pages", 1, -1, "expect-pages PAGECONTROL [CAPTION...]", ExpectPages));
    table.Add(StepRow("expect-row", 3, 4,
                      "expect-row LISTVIEW ROW checked|unchecked|selected|unselected | expect-row LISTVIEW ROW COLUMN TEXT",
                      ExpectRow, [](TArgumentCheck& check) {
                          // With four arguments the third is a column caption, which is not known
                          // until the dialog is open, so just the state words are checked.
                          if (check.Count() == 3)
                              check.RequireOneOf(2, {"checked", "unchecked", "selected", "unselected"},
                                                 "'" + check.Arg(2) +
                                                     "' is not a row state (checked, unchecked, selected or unselected)");
                      }));
}

}  // namespace qv
