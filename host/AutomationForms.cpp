// Script commands for designed forms and modeless windows: change, rename,
// delete and check the components of the current module's form; run steps
// at once on a window that stays open ("window CAPTION ... end"); and the
// steps for string grids (cells, check boxes, drop-down lists, rows), which
// work in dialog and window blocks alike.
#include <string>
#include <vector>

#include "host/AutomationCommands.h"
#include "host/HostFormEditor.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/ShortCuts.h"

namespace qv {

namespace {

using TArgs = std::vector<std::string>;

// --- the current module's form ----------------------------------------------------
Intf<IOTAFormEditor> CurrentForm(TAutomationRunner& r, const TScriptLine& line) {
    // The current module's form editor. A module can have several file editors, such as source and
    // form, so they are tried in turn and the first that supports IOTAFormEditor is taken.
    Intf<IOTAModule> module = r.ModuleServices(line)->CurrentModule();
    if (!module) r.Fail(line, "no module is open");
    for (int i = 0; i < module->GetModuleFileCount(); ++i)
        if (auto form = Supports<IOTAFormEditor>(module->GetModuleFileEditor(i))) return form;
    r.Fail(line, "the module " + module->GetFileName() + " has no form");
}

// The component named by "Name" (or the form by its own name).
Intf<IOTAComponent> FormComponent(TAutomationRunner& r, const TScriptLine& line, const std::string& name) {
    // Components come first and the form itself second, so a component that bears the form's name
    // would win. The result is not nil: a name that is neither fails the script line.
    Intf<IOTAFormEditor> form = CurrentForm(r, line);
    if (Intf<IOTAComponent> c = form->FindComponent(name)) return c;
    Intf<IOTAComponent> root = form->GetRootComponent();
    // The root's name is read from the native component behind it, which is reached through
    // INTAComponent; both steps can give nil and are tested.
    auto native = Supports<INTAComponent>(root);
    if (native && native->GetComponent() && native->GetComponent()->Name() == name) return root;
    r.Fail(line, "the form " + form->GetFileName() + " has no component " + name);
}

// "Button1.Font.Size" -> Button1 and Font.Size.
void SplitComponentPath(TAutomationRunner& r, const TScriptLine& line, std::string& name, std::string& path) {
    // Splits at the first dot, so the rest may hold dots of its own: in "Button1.Font.Size" the
    // dot is at 7, giving characters 0 to 6 and those from 8 on. "Button1", ".Caption" and
    // "Button1." are refused, so both parts have text.
    const size_t dot = line.Args[0].find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == line.Args[0].size())
        r.Fail(line, "write the property as COMPONENT.PROPERTY, not " + line.Args[0]);
    name = line.Args[0].substr(0, dot);
    path = line.Args[0].substr(dot + 1);
}

// --- modeless windows --------------------------------------------------------------
TCustomForm* OpenWindow(const std::string& caption) {
    // The first visible form that is not modal and has exactly this caption; "*" takes the first
    // such form whatever its caption. Nil when there is none or no application yet.
    if (!Application()) return nullptr;
    for (TCustomForm* form : Application()->Forms())
        if (form->Visible() && !form->IsModal() && (caption == "*" || form->Caption() == caption)) return form;
    return nullptr;
}

// --- grids -------------------------------------------------------------------------
TAdvStringGrid* FindGrid(TCustomForm& form, const std::string& key) {
    // Walks the components below the form with a stack instead of recursion. Children are pushed
    // in order and taken from the back, so the last one is looked into first; with two grids of
    // one name that decides which is found.
    std::vector<TComponent*> pending{&form};
    while (!pending.empty()) {
        TComponent* c = pending.back();
        pending.pop_back();
        if (auto* grid = dynamic_cast<TAdvStringGrid*>(c); grid && grid->Name() == key) {
            // Starts at the grid and climbs through its parents, since a grid on a hidden page or
            // a disabled panel is out of the user's reach too.
            for (TControl* up = grid; up; up = up->Parent())
                if (!up->Enabled() || !up->Visible())
                    throw EDialogStepFailed("the grid " + key + " of \"" + form.Caption() + "\" is disabled or hidden");
            return grid;
        }
        for (TComponent* child : c->ComponentList()) pending.push_back(child);
    }
    throw EDialogStepFailed("the window \"" + form.Caption() + "\" has no grid " + key);
}

// Takes text already checked by GridStep as a number from 0; std::stoi throws on anything that is
// not one.
int CellIndex(const std::string& text) { return std::stoi(text); }

// A grid's own refusal is the step failing, as a user could not do it.
template <class F>
void GridAction(TCustomForm& form, const std::string& key, F action) {
    // Looked up before the try, so a missing or disabled grid is reported in FindGrid's own words.
    // The two grid exceptions are turned into EDialogStepFailed with the grid and window named;
    // others pass through unchanged.
    TAdvStringGrid* grid = FindGrid(form, key);
    try {
        action(*grid);
    } catch (const EGridEditError& e) {
        throw EDialogStepFailed("the grid " + key + " of \"" + form.Caption() + "\": " + e.what());
    } catch (const EListError& e) {
        throw EDialogStepFailed("the grid " + key + " of \"" + form.Caption() + "\": " + e.what());
    }
}

// Builds the table entry for a step that runs on a form. It fills in Step and no action, so these
// entries are for dialog and window blocks. The parameter numbers says how many arguments after
// the first must be numbers: 2 for a column and a row, 1 for a row or a count, 0 for none.
TCommandInfo GridStep(std::string name, int minArgs, int maxArgs, std::string usage,
                      std::function<void(const TArgs&, TCustomForm&)> body, int numbers) {
    TCommandInfo info;
    info.Name = std::move(name);
    info.MinArgs = minArgs;
    info.MaxArgs = maxArgs;
    info.Usage = std::move(usage);
    info.Check = [numbers](TArgumentCheck& check) {
        // Starts at 1 because argument 0 names the control. With numbers = 2, "set-cell Grid 1 4
        // x" has "1" and "4" checked and "x" left alone.
        for (int i = 1; i <= numbers; ++i)
            check.RequireNumber(size_t(i), 0, "'" + check.Arg(size_t(i)) + "' is not a column or row number (from 0)");
    };
    // Two stages: the table keeps the outer function, and each script line gets an inner one from
    // it. The inner one copies the body and the arguments, so it can run later without the script
    // line.
    info.Step = [body = std::move(body)](const TScriptLine& step) -> TCommandInfo::TStep {
        return [body, a = step.Args](TCustomForm& form) { body(a, form); };
    };
    return info;
}

// KeyDown answers false when the grid does nothing with the key, which must not pass as success.
// It throws EGridEditError, so call it inside GridAction, which makes a failed step of it. With
// what = "add a row" the text reads "the grid does not add a row here".
void PressKey(TAdvStringGrid& grid, uint16_t key, unsigned shift, const char* what) {
    if (!grid.KeyDown(key, shift)) throw EGridEditError(std::string("the grid does not ") + what + " here");
}


// --- list views by row number, and popup menus ---------------------------------
TComponent* FindNamed(TCustomForm& form, const std::string& key) {
    // The same walk as in FindGrid, but for a component of whatever class, and without testing
    // whether it is enabled or visible; steps that care test that themselves.
    std::vector<TComponent*> pending{&form};
    while (!pending.empty()) {
        TComponent* c = pending.back();
        pending.pop_back();
        // The form is passed over, so a form named like one of its controls does not hide it.
        if (c != &form && c->Name() == key) return c;
        for (TComponent* child : c->ComponentList()) pending.push_back(child);
    }
    throw EDialogStepFailed("the window \"" + form.Caption() + "\" has no control " + key);
}

TListView* FindList(TCustomForm& form, const std::string& key) {
    // A name that exists with another class gets a message of its own, apart from the one for a
    // missing name.
    auto* list = dynamic_cast<TListView*>(FindNamed(form, key));
    if (!list) throw EDialogStepFailed("the control " + key + " of \"" + form.Caption() + "\" is not a list view");
    return list;
}

// Rows count from 0, with no header row among them, so a list of 3 items takes 0 to 2. An index
// outside fails with the actual count in the message, before Item() is called.
TListItem* ListItem(TCustomForm& form, const std::string& key, const std::string& index) {
    TListView* list = FindList(form, key);
    const int i = std::stoi(index);
    if (i < 0 || i >= list->ItemCount())
        throw EDialogStepFailed("the list " + key + " of \"" + form.Caption() + "\" has no row " + index + " (it has " +
                                std::to_string(list->ItemCount()) + ")");
    return list->Item(i);
}

// The item of a control's popup menu with that caption (without '&').
TMenuItem* PopupItem(TCustomForm& form, const std::string& key, const std::string& caption) {
    // The cast gives nil for a component that is not a control, which then gets the same message
    // as a control without a menu.
    auto* control = dynamic_cast<TControl*>(FindNamed(form, key));
    if (!control || !control->PopupMenu)
        throw EDialogStepFailed("the control " + key + " of \"" + form.Caption() + "\" has no popup menu");
    TMenuItem* items = control->PopupMenu->Items();
    // Searches the menu's top level and takes the first match. The ampersand is removed from the
    // item's caption alone, so the script must write it without one. Hidden and disabled items are
    // found as well, which "expect-popup" needs; "popup" refuses them itself.
    for (int i = 0; i < items->Count(); ++i)
        if (StripHotkey(items->Items(i)->Caption()) == caption) return items->Items(i);
    throw EDialogStepFailed("the popup menu of " + key + " has no item \"" + caption + "\"");
}

}  // namespace

// Two kinds of entries. The commands for designed forms act on the current module and run through
// RunCommand where they change something. Those made by GridStep are steps on a form, and "window"
// runs them at once by looking them up in the same table.
void AddFormCommands(TCommandTable& table) {
    // --- designed forms.
    table.Add({"set-property", 2, 2, "set-property COMPONENT.PROPERTY VALUE", nullptr,
               [](TAutomationRunner& r, const TScriptLine& line) {
                   std::string name, path;
                   SplitComponentPath(r, line, name, path);
                   Intf<IOTAComponent> c = FormComponent(r, line, name);
                   // Written from inside the run and read after it, so it must start as false.
                   bool done = false;
                   // Empties the list of what was shown, so the test below sees what this command
                   // brought up and nothing older.
                   r.ClearShown();
                   r.RunCommand(line, [&] { r.Host().App().Run([&] { done = c->SetPropByName(path, line.Args[1]); }); });
                   // A refusal fails here if nothing was shown. If a message came up, the property
                   // was there to answer, and the script can go on to check the message.
                   if (!done && r.Shown().empty()) r.Fail(line, "the component " + name + " has no property " + path);
               }});
    table.Add({"expect-property", 2, 2, "expect-property COMPONENT.PROPERTY VALUE", nullptr,
               [](TAutomationRunner& r, const TScriptLine& line) {
                   std::string name, path, value;
                   SplitComponentPath(r, line, name, path);
                   // The value comes back as text and is compared as text below, so the script
                   // must write it the way the property does.
                   if (!FormComponent(r, line, name)->GetPropValueByName(path, value))
                       r.Fail(line, "the component " + name + " has no property " + path);
                   if (value != line.Args[1])
                       r.Fail(line, "expected " + line.Args[0] + " to be \"" + line.Args[1] + "\", found \"" + value + "\"");
               }});
    table.Add({"rename-component", 2, 2, "rename-component NAME NEWNAME", nullptr,
               [](TAutomationRunner& r, const TScriptLine& line) {
                   Intf<IOTAComponent> c = FormComponent(r, line, line.Args[0]);
                   r.ClearShown();
                   // Renaming is setting the Name property, on the same path as "set-property", so
                   // whatever reacts to a changed name gets to run.
                   r.RunCommand(line, [&] { r.Host().App().Run([&] { c->SetPropByName("Name", line.Args[1]); }); });
               }});
    table.Add({"drop", 1, 2, "drop CLASS [CONTAINER]", nullptr,
               [](TAutomationRunner& r, const TScriptLine& line) {
                   Intf<IOTAFormEditor> form = CurrentForm(r, line);
                   Intf<IOTAComponent> container;
                   // Without CONTAINER the variable stays nil and is passed on like that.
                   if (line.Args.size() > 1) container = FormComponent(r, line, line.Args[1]);
                   r.ClearShown();
                   r.RunCommand(line, [&] {
                       r.Host().App().Run([&] { form->CreateComponent(container, line.Args[0], -1, -1, -1, -1); });
                   });
               }});
    table.Add({"paste", 2, -1, "paste CLASS NAME [CLASS NAME...]",
               [](TArgumentCheck& check) {
                   // Refuses an odd number of arguments, so the loop that builds the list below
                   // meets whole pairs.
                   if (check.Count() % 2 != 0) check.Fail("give each pasted component as CLASS NAME");
               },
               [](TAutomationRunner& r, const TScriptLine& line) {
                   // PasteComponents belongs to the host's own form editor and not to the
                   // IOTAFormEditor interface, hence the cast.
                   auto* form = dynamic_cast<THostFormEditor*>(CurrentForm(r, line).get());
                   if (!form) r.Fail(line, "the current form is not one of the host's designer");
                   std::vector<TPastedComponent> pasted;
                   // Steps by two: "paste TLabel Label1 TEdit Edit1" gives two entries,
                   // TLabel/Label1 and TEdit/Edit1. They are handed over in one call, as a single
                   // paste.
                   for (size_t i = 0; i + 1 < line.Args.size(); i += 2) pasted.push_back({line.Args[i], line.Args[i + 1]});
                   r.ClearShown();
                   r.RunCommand(line, [&] { r.Host().App().Run([&] { form->PasteComponents(pasted); }); });
               }});
    table.Add({"expect-components", 0, -1, "expect-components [NAME...]", nullptr,
               [](TAutomationRunner& r, const TScriptLine& line) {
                   auto* form = dynamic_cast<THostFormEditor*>(CurrentForm(r, line).get());
                   if (!form) r.Fail(line, "the current form is not one of the host's designer");
                   std::string found, wanted;
                   // The form's own component is in the list too and is left out. The names are
                   // joined in the form's order, so the script must give them in that order; with
                   // no names it expects an empty form.
                   for (TComponent* c : form->Components())
                       if (c != form->Root()) found += (found.empty() ? "" : " ") + c->Name();
                   for (const std::string& name : line.Args) wanted += (wanted.empty() ? "" : " ") + name;
                   if (found != wanted) r.Fail(line, "expected the components \"" + wanted + "\", found \"" + found + "\"");
               }});
    table.Add({"save-as", 1, 1, "save-as FILE",
               [](TArgumentCheck& check) { check.MakeRelativeToScript(0); },
               [](TAutomationRunner& r, const TScriptLine& line) {
                   Intf<IOTAModule> module = r.ModuleServices(line)->CurrentModule();
                   if (!module) r.Fail(line, "no module is open");
                   r.ClearShown();
                   r.RunCommand(line, [&] {
                       r.Host().App().Run([&] {
                           // The name has to change before the save, so that Save writes under the
                           // new one.
                           module->SetFileName(line.Args[0]);
                           module->Save(false, true);
                       });
                   });
               }});
    table.Add({"delete-component", 1, 1, "delete-component NAME", nullptr,
               [](TAutomationRunner& r, const TScriptLine& line) {
                   // Looked up before the run starts, so an unknown name fails with nothing
                   // deleted.
                   Intf<IOTAComponent> c = FormComponent(r, line, line.Args[0]);
                   r.ClearShown();
                   r.RunCommand(line, [&] { r.Host().App().Run([&] { c->Delete(); }); });
               }});
    table.Add({"show-form", 0, 0, "show-form", nullptr,
               [](TAutomationRunner& r, const TScriptLine& line) { CurrentForm(r, line)->Show(); }});
    table.Add({"expect-modified", 1, 1, "expect-modified yes|no",
               [](TArgumentCheck& check) { check.RequireOneOf(0, {"yes", "no"}, "write yes or no"); },
               [](TAutomationRunner& r, const TScriptLine& line) {
                   const bool modified = CurrentForm(r, line)->GetModified();
                   // The message names the opposite of what was found: with "yes" and an
                   // unmodified form it reads "expected the form to be modified".
                   if (modified != (line.Args[0] == "yes"))
                       r.Fail(line, std::string("expected the form to be ") + (modified ? "unmodified" : "modified"));
               }});

    // --- a window that stays open: its steps run at once.
    TCommandInfo window{"window", 1, 1, "window CAPTION ... end", nullptr,
                        [](TAutomationRunner& r, const TScriptLine& line) {
                            TCustomForm* form = OpenWindow(line.Args[0]);
                            if (!form) r.Fail(line, "no window \"" + line.Args[0] + "\" is open");
                            TApplication& app = r.Host().App();
                            // A step may close or even free the window, after which the plain
                            // pointer could not be tested. The loop therefore asks alive and does
                            // not use form again.
                            TComponentPtr<TCustomForm> alive(form);
                            r.ClearShown();
                            // The whole block is one command to the runner, with the steps run in
                            // order inside it.
                            r.RunCommand(line, [&] {
                                for (const TScriptLine& step : line.Block) {
                                    // Tested before each step, so it is the step after the closing
                                    // one that fails; a block may end with the step that closes
                                    // its window.
                                    if (!alive || !alive->Visible()) r.Fail(step, "the window \"" + line.Args[0] + "\" is closed");
                                    // Gives idle-time work, such as updating actions, a chance to
                                    // run, so the step meets controls brought up to date after the
                                    // step before.
                                    app.DoIdle();
                                    // Expects a command that is in the table and has a Step, as
                                    // the entries made by GridStep have.
                                    TCommandInfo::TStep run = AutomationCommands().Find(step.Command)->Step(step);
                                    try {
                                        run(*alive.get());
                                    } catch (const EDialogStepFailed& e) {
                                        // Reported at the step's own line, not at the line that
                                        // opened the block.
                                        r.Fail(step, e.what());
                                    } catch (const EDialogNotAnswered&) {
                                        // Has to stand before the general handler, which would
                                        // show it as an error of the window and carry on with the
                                        // next step.
                                        throw;
                                    } catch (const std::exception& e) {
                                        // The window's handler failed: the IDE reports it.
                                        app.ShowException(e);
                                    }
                                    // Messages left by the step are handled before the next one
                                    // looks at the window, also when the step ended in an
                                    // exception that was shown.
                                    app.ProcessMessages();
                                }
                            });
                        }};
    // Marks the command as one followed by steps up to "end"; they arrive in line.Block.
    window.OpensBlock = true;
    table.Add(std::move(window));

    // --- grid steps.
    table.Add(GridStep("set-cell", 4, 4, "set-cell GRID COL ROW TEXT", [](const TArgs& a, TCustomForm& form) {
        // Text put in as pasting would: past the cell's drop-down list.
        GridAction(form, a[0], [&](TAdvStringGrid& g) {
            const int col = CellIndex(a[1]), row = CellIndex(a[2]);
            // SetCell writes the text straight into the cell, so whether the cell may be edited is
            // asked here first. The exception becomes a failed step in GridAction.
            if (!g.CanEditCell(col, row)) throw EGridEditError("the cell cannot be edited");
            g.MoveTo(col, row);
            g.SetCell(col, row, a[3]);
        });
    }, 2));
    table.Add(GridStep("type-cell", 4, 4, "type-cell GRID COL ROW TEXT", [](const TArgs& a, TCustomForm& form) {
        // Goes through EditCell, so the grid decides what may be typed; "set-cell" is the way
        // round the drop-down list.
        GridAction(form, a[0], [&](TAdvStringGrid& g) { g.EditCell(CellIndex(a[1]), CellIndex(a[2]), a[3]); });
    }, 2));
    table.Add(GridStep("choose-cell", 4, 4, "choose-cell GRID COL ROW ITEM", [](const TArgs& a, TCustomForm& form) {
        // Leaves it to the grid to accept or refuse the item; a refusal by EGridEditError or
        // EListError fails the step.
        GridAction(form, a[0], [&](TAdvStringGrid& g) { g.ChooseCell(CellIndex(a[1]), CellIndex(a[2]), a[3]); });
    }, 2));
    // Registers "tick-cell" and "untick-cell" from one body. The flag is captured by value,
    // because the loop variable is gone by the time a step runs.
    for (bool on : {true, false})
        table.Add(GridStep(on ? "tick-cell" : "untick-cell", 3, 3,
                           on ? "tick-cell GRID COL ROW" : "untick-cell GRID COL ROW",
                           [on](const TArgs& a, TCustomForm& form) {
                               GridAction(form, a[0], [&](TAdvStringGrid& g) {
                                   const int col = CellIndex(a[1]), row = CellIndex(a[2]);
                                   // Toggles when the state differs, so ticking a ticked box
                                   // leaves it alone. A cell without a box is passed to
                                   // ToggleCheckBox as well, so the grid can refuse it; otherwise
                                   // "untick-cell" could pass on a cell that has no box.
                                   if (g.GetCheckBoxState(col, row) != on || !g.HasCheckBox(col, row))
                                       g.ToggleCheckBox(col, row);
                               });
                           }, 2));
    table.Add(GridStep("add-row", 1, 1, "add-row GRID", [](const TArgs& a, TCustomForm& form) {
        // Down on the last row.
        GridAction(form, a[0], [&](TAdvStringGrid& g) {
            // With header rows alone there is no data row to move to, so the key is pressed where
            // the grid stands. Otherwise, with 5 rows, the selection goes to row 4.
            if (g.RowCount() > g.FixedRows) g.MoveTo(g.Col, g.RowCount() - 1);
            PressKey(g, VK_DOWN, 0, "add a row");
        });
    }, 0));
    table.Add(GridStep("enter-row", 1, 1, "enter-row GRID", [](const TArgs& a, TCustomForm& form) {
        // Enter on the last cell of the last row.
        GridAction(form, a[0], [&](TAdvStringGrid& g) {
            // Indices count from 0: in a grid of 3 columns and 5 rows this is cell (2, 4).
            g.MoveTo(g.ColCount() - 1, g.RowCount() - 1);
            PressKey(g, VK_RETURN, 0, "add a row");
        });
    }, 0));
    table.Add(GridStep("insert-row", 2, 2, "insert-row GRID ROW", [](const TArgs& a, TCustomForm& form) {
        GridAction(form, a[0], [&](TAdvStringGrid& g) {
            const int row = CellIndex(a[1]);
            // The move decides which row is current when the key arrives; it is left out when the
            // grid holds nothing but header rows.
            if (g.RowCount() > g.FixedRows) g.MoveTo(g.Col, row);
            PressKey(g, VK_INSERT, 0, "insert a row");
        });
    }, 1));
    table.Add(GridStep("delete-row", 2, 2, "delete-row GRID ROW", [](const TArgs& a, TCustomForm& form) {
        GridAction(form, a[0], [&](TAdvStringGrid& g) {
            // Ctrl+Delete is sent to the grid as a whole and names no row, so the row must be made
            // current first. ROW counts the header rows too.
            g.MoveTo(g.Col, CellIndex(a[1]));
            PressKey(g, VK_DELETE, ssCtrl, "delete a row");
        });
    }, 1));
    table.Add(GridStep("expect-cell", 4, 4, "expect-cell GRID COL ROW TEXT", [](const TArgs& a, TCustomForm& form) {
        // Checks look the grid up directly and throw their own failure, as they change nothing; a
        // disabled or hidden grid still fails them.
        TAdvStringGrid* g = FindGrid(form, a[0]);
        const std::string found = g->Cell(CellIndex(a[1]), CellIndex(a[2]));
        if (found != a[3])
            throw EDialogStepFailed("expected \"" + a[3] + "\" in the cell (" + a[1] + ", " + a[2] + ") of " + a[0] +
                                    ", found \"" + found + "\"");
    }, 2));
    table.Add(GridStep("expect-box", 4, 4, "expect-box GRID COL ROW checked|unchecked|none",
                       [](const TArgs& a, TCustomForm& form) {
                           TAdvStringGrid* g = FindGrid(form, a[0]);
                           const int col = CellIndex(a[1]), row = CellIndex(a[2]);
                           // The box is asked for first, so a cell without one reads "none" and
                           // not "unchecked".
                           const std::string found = !g->HasCheckBox(col, row)      ? "none"
                                                     : g->GetCheckBoxState(col, row) ? "checked"
                                                                                     : "unchecked";
                           if (found != a[3])
                               throw EDialogStepFailed("expected the box of the cell (" + a[1] + ", " + a[2] + ") of " +
                                                       a[0] + " to be " + a[3] + ", found " + found);
                       }, 2));
    table.Add(GridStep("expect-rows", 2, 2, "expect-rows GRID COUNT", [](const TArgs& a, TCustomForm& form) {
        TAdvStringGrid* g = FindGrid(form, a[0]);
        // A grid with one header row and three rows of data needs a COUNT of 4.
        if (g->RowCount() != CellIndex(a[1]))
            throw EDialogStepFailed("expected " + a[1] + " rows in " + a[0] + " (the header row included), found " +
                                    std::to_string(g->RowCount()));
    }, 1));

    // --- list views by row number (from 0), popup menus.
    table.Add(GridStep("expect-items", 2, 2, "expect-items LISTVIEW COUNT", [](const TArgs& a, TCustomForm& form) {
        TListView* list = FindList(form, a[0]);
        // Counts items, without a header row: three rows of data need a COUNT of 3 here, where
        // "expect-rows" would want 4.
        if (list->ItemCount() != std::stoi(a[1]))
            throw EDialogStepFailed("expected " + a[1] + " rows in " + a[0] + ", found " + std::to_string(list->ItemCount()));
    }, 1));
    table.Add(GridStep("expect-item", 3, -1, "expect-item LISTVIEW ROW TEXT... (* for any text)",
                       [](const TArgs& a, TCustomForm& form) {
                           TListItem* item = ListItem(form, a[0], a[1]);
                           // Puts the caption and the sub-items in one list, so that column 0 is
                           // the caption and column 1 the first sub-item.
                           std::vector<std::string> found{item->Caption};
                           for (int i = 0; i < item->SubItems.Count(); ++i) found.push_back(item->SubItems.Strings(i));
                           // Texts start at argument 2, so argument i belongs to column i - 2:
                           // "expect-item List 0 A * C" compares A with the caption, skips column
                           // 1 and compares C with column 2. Columns after the last text are not
                           // looked at.
                           for (size_t i = 2; i < a.size(); ++i) {
                               // A column the row does not have reads as empty, so "" matches it
                               // and another text fails without reading past the list.
                               const std::string got = i - 2 < found.size() ? found[i - 2] : "";
                               if (a[i] != "*" && a[i] != got)
                                   throw EDialogStepFailed("expected \"" + a[i] + "\" in column " + std::to_string(i - 2) +
                                                           " of row " + a[1] + " of " + a[0] + ", found \"" + got + "\"");
                           }
                       }, 1));
    table.Add(GridStep("select-item", 2, 2, "select-item LISTVIEW ROW", [](const TArgs& a, TCustomForm& form) {
        TListItem* item = ListItem(form, a[0], a[1]);
        // The item knows its list view, so there is no second lookup by name.
        item->Owner()->SetSelected(item);
    }, 1));
    table.Add(GridStep("popup", 2, 2, "popup CONTROL ITEM", [](const TArgs& a, TCustomForm& form) {
        TMenuItem* item = PopupItem(form, a[0], a[1]);
        // A user could not click such an item, so the step fails before Click() is reached.
        if (!item->Enabled() || !item->Visible())
            throw EDialogStepFailed("the popup item \"" + a[1] + "\" of " + a[0] + " is disabled or hidden");
        // Clicks the item itself; the menu is not popped up, and no mouse messages are sent.
        item->Click();
    }, 0));
    table.Add(GridStep("expect-popup", 3, 3, "expect-popup CONTROL ITEM enabled|disabled",
                       [](const TArgs& a, TCustomForm& form) {
                           // Tells enabled from disabled and does not look at visibility, so a
                           // hidden item can still count as enabled.
                           const bool enabled = PopupItem(form, a[0], a[1])->Enabled();
                           if (enabled != (a[2] == "enabled"))
                               throw EDialogStepFailed("expected the popup item \"" + a[1] + "\" of " + a[0] + " to be " + a[2]);
                       }, 0));
}

}  // namespace qv
