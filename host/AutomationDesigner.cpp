// Script commands around the form designer: select components of the
// current form, open the designer's or the Object Inspector's context menu
// (choosing an item by its caption path, or checking what it lists), check
// the clipboard, the file in front and the IDE's actions, and click and
// check tool bars.
#include <ostream>
#include <string>
#include <vector>

#include "host/AutomationCommands.h"
#include "host/HostFormEditor.h"
#include "host/HostIDEWindows.h"
#include "platform/rtl/Clipbrd.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/ShortCuts.h"

namespace qv {

namespace {

// Fail does not return, so callers may use the reference without a nil test. A form editor that
// has no root component counts as no form, the same as having no editor in front.
THostFormEditor& CurrentDesigner(TAutomationRunner& r, const TScriptLine& line) {
    THostFormEditor* form = r.Host().Windows().CurrentFormEditor();
    if (!form || !form->Root()) r.Fail(line, "the module in front has no form");
    return *form;
}

// Gives at least one part even for an empty text, which SplitPlace relies on when it takes the
// front. "Edit/Copy" gives "Edit" and "Copy", "" gives one empty part. Each slash separates, as
// there is no way to quote one inside a caption.
std::vector<std::string> SplitCaptionPath(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at; (at = path.find('/', start)) != std::string::npos; start = at + 1)
        parts.push_back(path.substr(start, at - start));
    parts.push_back(path.substr(start));
    return parts;
}

// Goes down one level per caption and gives nil as soon as a level has no match. An empty path
// gives root itself, which is how expect-popup-menu looks at the top level. Hidden items are
// passed over and the first visible match wins. Whether the item is enabled is left to the caller.
// Hotkey marks are stripped on both sides, so a script may write a caption with or without them.
TMenuItem* ItemAt(TMenuItem* root, const std::vector<std::string>& path) {
    TMenuItem* item = root;
    for (const std::string& caption : path) {
        TMenuItem* next = nullptr;
        // Testing item here makes a nil root end as "not found" when the path has captions.
        for (int i = 0; item && i < item->Count() && !next; ++i)
            if (item->Items(i)->Visible() && StripHotkey(item->Items(i)->Caption()) == StripHotkey(caption))
                next = item->Items(i);
        if (!next) return nullptr;
        item = next;
    }
    return item;
}

// "designer" or "inspector", optionally followed by "/Submenu/...".
struct TMenuPlace {
    // The first part of the argument, still unchecked here; CheckPlace compares it with the two
    // known words.
    std::string Where;
    // Captions of the submenus to go down through, outermost first; empty means the menu's top
    // level.
    std::vector<std::string> Path;
};

// "designer/Edit/Copy" gives Where "designer" and Path "Edit", "Copy"; plain "inspector" gives an
// empty Path.
TMenuPlace SplitPlace(const std::string& text) {
    std::vector<std::string> parts = SplitCaptionPath(text);
    TMenuPlace place{parts.front(), {}};
    place.Path.assign(parts.begin() + 1, parts.end());
    return place;
}

// Runs while the script is being parsed, so a misspelt place stops it before any command has run.
// Only the first part can be judged then: the captions after it are looked up when the command
// runs and the menu is there.
void CheckPlace(TArgumentCheck& check) {
    const std::string where = SplitPlace(check.Arg(0)).Where;
    if (where != "designer" && where != "inspector")
        check.Fail("'" + where + "' is no context menu (designer or inspector)");
}

// Pops the menu up as a right click does, choosing the item at `choose`
// (none: the menu closes without a choice); gives the menu.
TPopupMenu* RunContextMenu(TAutomationRunner& r, const TScriptLine& line, const std::string& where,
                           const std::vector<std::string>& choose) {
    // Set before the popup, because the chooser compares the menu being shown with it.
    TPopupMenu* menu = nullptr;
    // Stays nil for the Object Inspector; the popup below uses this to tell which of the two ways
    // to open the menu.
    THostFormEditor* form = nullptr;
    if (where == "designer") {
        form = &CurrentDesigner(r, line);
        menu = form->DesignerMenu();
    } else {
        TForm* inspector = r.Host().Windows().PropertyInspector();
        // The cast turns both a missing component and one of another type into nil, so a single
        // test covers either case.
        menu = inspector ? dynamic_cast<TPopupMenu*>(inspector->FindComponent("LocalPopupMenu")) : nullptr;
        if (!menu) r.Fail(line, "the Object Inspector has no context menu");
    }
    // Carries the fault out of the chooser: it is reported by Fail only after the menu has closed
    // and the chooser is gone. Only whether it is empty matters, not the text.
    std::string missing;
    // Stands in for the user's pick while the menu is up; nil closes it without a choice. The
    // lambda holds references to this function's locals, so it must not stay set once the function
    // has returned.
    PopupList().SetChooser([&](TPopupMenu& shown) -> TMenuItem* {
        // Another menu that pops up meanwhile is closed without a choice and does not count as a
        // missing item.
        if (choose.empty() || &shown != menu) return nullptr;
        TMenuItem* item = ItemAt(shown.Items(), choose);
        // An absent item and a disabled one end the same way: nothing is chosen and the command
        // fails.
        if (!item || !item->Enabled()) missing = "missing";
        return item && item->Enabled() ? item : nullptr;
    });
    TApplication& app = r.Host().App();
    // Drops older messages first, so that Shown() afterwards holds only what this popup and the
    // chosen item caused.
    r.ClearShown();
    r.RunCommand(line, [&] {
        app.Run([&] {
            if (form) form->PopupDesignerMenu();
            else menu->Popup(40, 40);
        });
        // Removed before the waiting messages are handled, so that a menu opened by one of them
        // does not get this choice.
        PopupList().SetChooser(nullptr);
        // Done inside RunCommand, so that a dialog opened by a queued message is also covered by
        // its check for unanswered dialogs.
        app.ProcessMessages();
    });
    PopupList().SetChooser(nullptr);
    // The last argument is the item path here: missing is set only when choose is not empty, and
    // only popup-menu with its second argument passes such a path.
    if (!missing.empty()) r.Fail(line, "the context menu has no enabled item \"" + line.Args.back() + "\"");
    // A borrowed pointer. Callers that only inspect the menu pass an empty choose and read the
    // items after it has closed.
    return menu;
}

// For failure messages only; the checks compare the lists themselves. "Cut" and "Copy" give "[Cut,
// Copy]", no words give "[]".
std::string Joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& w : words) text += (text.empty() ? "" : ", ") + w;
    return "[" + text + "]";
}

// Looks among the components of the IDE's main window; a component of that name that is not a tool
// bar is reported as missing too.
TToolBar* RequireToolBar(TAutomationRunner& r, const TScriptLine& line) {
    auto* bar = dynamic_cast<TToolBar*>(r.Host().AppBuilder()->FindComponent(line.Args[0]));
    if (!bar) r.Fail(line, "the IDE has no tool bar " + line.Args[0]);
    return bar;
}

// A button's name in scripts: its action's name, else its own.
std::string ButtonName(const TToolButton* button) {
    // click-toolbar and expect-toolbar both go through this, so a button has the same name in
    // either command.
    return button->Action() ? button->Action()->Name() : button->Name();
}

// Matches the name exactly among all registered actions and gives nil when there is none. The loop
// does not stop at a match, so of several actions with one name the last in the list is taken.
TCustomAction* FindIDEAction(const std::string& name) {
    TCustomAction* found = nullptr;
    for (TBasicAction* b : TBasicAction::AllActions())
        if (auto* a = dynamic_cast<TCustomAction*>(b); a && a->Name() == name) found = a;
    return found;
}

}  // namespace

// Each row gives name, least and most arguments, usage, check and run, in the order of
// TCommandInfo's fields. The step is left out, which makes these commands of the script and not
// steps of a dialog block. A nil check means that only the number of arguments is tested. Add
// throws when another family already has the name.
void AddDesignerCommands(TCommandTable& table) {
    table.Add({"select-components", 1, -1, "select-components NAME...", nullptr,
               [](TAutomationRunner& r, const TScriptLine& line) {
                   THostFormEditor& form = CurrentDesigner(r, line);
                   // Collected first and selected in one go, so an unknown name stops the script
                   // with the old selection still in place.
                   std::vector<TComponent*> chosen;
                   for (const std::string& name : line.Args) {
                       TComponent* c = form.FindByName(name);
                       if (!c) r.Fail(line, "the form " + form.GetFileName() + " has no component " + name);
                       chosen.push_back(c);
                   }
                   form.SetSelection(chosen);
               }});
    // With one argument the menu is opened and closed again without a choice.
    table.Add({"popup-menu", 1, 2, "popup-menu designer|inspector [ITEM-PATH]", CheckPlace,
               [](TAutomationRunner& r, const TScriptLine& line) {
                   RunContextMenu(r, line, line.Args[0],
                                  line.Args.size() > 1 ? SplitCaptionPath(line.Args[1]) : std::vector<std::string>{});
               }});
    table.Add({"print-popup-menu", 1, 1, "print-popup-menu designer|inspector", CheckPlace,
               [](TAutomationRunner& r, const TScriptLine& line) {
                   TPopupMenu* menu = RunContextMenu(r, line, line.Args[0], {});
                   // Starts at the root's children, so the nameless root is not printed and the
                   // top items get no indentation.
                   for (int i = 0; i < menu->Items()->Count(); ++i) PrintMenuTree(r.Out(), menu->Items()->Items(i));
               }});
    table.Add({"expect-popup-menu", 1, -1, "expect-popup-menu designer|inspector[/SUBMENU...] CAPTION...",
               CheckPlace,
               [](TAutomationRunner& r, const TScriptLine& line) {
                   const TMenuPlace place = SplitPlace(line.Args[0]);
                   TPopupMenu* menu = RunContextMenu(r, line, place.Where, {});
                   // For "designer" alone the path is empty and this is the menu's root, so the
                   // top level is compared.
                   TMenuItem* item = ItemAt(menu->Items(), place.Path);
                   if (!item) r.Fail(line, "the context menu has no item \"" + line.Args[0] + "\"");
                   // No captions after the place means that the menu is expected to be empty.
                   std::vector<std::string> found, wanted(line.Args.begin() + 1, line.Args.end());
                   // Takes in hidden items too, unlike ItemAt. Hotkey marks are stripped from the
                   // found captions but not from the wanted ones, so the script must write
                   // captions without them. Number and order have to match as well.
                   for (int i = 0; i < item->Count(); ++i) found.push_back(StripHotkey(item->Items(i)->Caption()));
                   if (found != wanted) r.Fail(line, "expected the items " + Joined(wanted) + ", found " + Joined(found));
               }});
    table.Add({"expect-popup-shortcut", 3, 3, "expect-popup-shortcut designer|inspector ITEM-PATH SHORTCUT|none",
               CheckPlace,
               [](TAutomationRunner& r, const TScriptLine& line) {
                   TPopupMenu* menu = RunContextMenu(r, line, line.Args[0], {});
                   TMenuItem* item = ItemAt(menu->Items(), SplitCaptionPath(line.Args[1]));
                   if (!item) r.Fail(line, "the context menu has no item \"" + line.Args[1] + "\"");
                   const std::string found = item->ShortCut() ? ShortCutToText(item->ShortCut()) : "none";
                   // Going through TextToShortCut and back gives both sides the same spelling, so
                   // the way the script writes the keys does not matter.
                   const std::string wanted = line.Args[2] == "none" ? "none" : ShortCutToText(TextToShortCut(line.Args[2]));
                   if (found != wanted) r.Fail(line, "expected the shortcut " + wanted + ", found " + found);
               }});
    table.Add({"expect-clipboard", 1, 1, "expect-clipboard TEXT", nullptr,
               [](TAutomationRunner& r, const TScriptLine& line) {
                   const std::string text = Clipboard().AsText();
                   if (text != line.Args[0])
                       r.Fail(line, "expected the clipboard to hold \"" + line.Args[0] + "\", found \"" + text + "\"");
               }});
    table.Add({"set-clipboard", 1, 1, "set-clipboard TEXT", nullptr,
               [](TAutomationRunner&, const TScriptLine& line) { Clipboard().SetAsText(line.Args[0]); }});
    table.Add({"expect-current-file", 1, 1, "expect-current-file FILE-NAME", nullptr,
               [](TAutomationRunner& r, const TScriptLine& line) {
                   const std::string file = ToolServices ? ToolServices->GetCurrentFile() : "";
                   // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so the
                   // whole name is kept. For "C:\Work\Unit1.pas" the last separator is at 7 and
                   // the name starts at 8.
                   const std::string name = file.substr(file.find_last_of("/\\") + 1);
                   if (name != line.Args[0]) r.Fail(line, "expected " + line.Args[0] + " in front, found " + name);
               }});
    table.Add({"run-action", 1, 1, "run-action ACTION", nullptr,
               [](TAutomationRunner& r, const TScriptLine& line) {
                   TCustomAction* action = FindIDEAction(line.Args[0]);
                   if (!action) r.Fail(line, "the IDE has no action " + line.Args[0]);
                   bool ran = false;
                   // Needed for the test below: a message left from an earlier command would hide
                   // that the action did not run.
                   r.ClearShown();
                   r.RunCommand(line, [&] { r.Host().App().Run([&] { ran = action->Execute(); }); });
                   // An action that reports false but showed a message did respond, so only
                   // silence is taken as disabled.
                   if (!ran && r.Shown().empty()) r.Fail(line, "the action " + line.Args[0] + " is disabled");
               }});
    table.Add({"expect-action", 2, 3, "expect-action ACTION checked|unchecked|enabled|disabled|visible|hidden|missing | shortcut TEXT | caption TEXT",
               [](TArgumentCheck& check) {
                   // The row's range of 2 to 3 arguments cannot say which words need a third one,
                   // so that is settled here: shortcut and caption need it, the state words must
                   // not have it.
                   if (check.Arg(1) == "shortcut" || check.Arg(1) == "caption") {
                       if (check.Count() != 3) check.Usage();
                       return;
                   }
                   if (check.Count() != 2) check.Usage();
                   check.RequireOneOf(1, {"checked", "unchecked", "enabled", "disabled", "visible", "hidden", "missing"},
                                      "usage: " + check.Info.Usage);
               },
               [](TAutomationRunner& r, const TScriptLine& line) {
                   r.Host().App().DoIdle();  // the actions' update handlers run
                   TCustomAction* action = FindIDEAction(line.Args[0]);
                   const std::string& what = line.Args[1];
                   // Comes before the nil test, since for this word finding no action is the
                   // success.
                   if (what == "missing") {
                       if (action) r.Fail(line, "expected no action " + line.Args[0]);
                       return;
                   }
                   if (!action) r.Fail(line, "the IDE has no action " + line.Args[0]);
                   bool ok = true;
                   if (what == "caption") {
                       // Both texts must equal the one argument; a hint that differs from the
                       // caption fails the check.
                       if (action->Caption() != line.Args[2] || action->Hint() != line.Args[2])
                           r.Fail(line, "expected the caption and hint \"" + line.Args[2] + "\", found \"" +
                                            action->Caption() + "\" and \"" + action->Hint() + "\"");
                       return;
                   }
                   if (what == "shortcut") {
                       const std::string found = action->ShortCut() ? ShortCutToText(action->ShortCut()) : "none";
                       const std::string wanted = line.Args[2] == "none" ? "none" : ShortCutToText(TextToShortCut(line.Args[2]));
                       if (found != wanted) r.Fail(line, "expected the shortcut " + wanted + ", found " + found);
                       return;
                   }
                   // Each pair shares one comparison: for "unchecked" the right side is false, so
                   // ok becomes true when Checked() is false. The argument check has let only
                   // these words through, so just one of the three lines applies.
                   if (what == "checked" || what == "unchecked") ok = action->Checked() == (what == "checked");
                   if (what == "enabled" || what == "disabled") ok = action->Enabled() == (what == "enabled");
                   if (what == "visible" || what == "hidden") ok = action->Visible() == (what == "visible");
                   if (!ok) r.Fail(line, "expected the action " + line.Args[0] + " to be " + what);
               }});
    table.Add({"expect-toolbar", 2, -1, "expect-toolbar TOOLBAR missing|visible|hidden|icons | buttons NAME...",
               [](TArgumentCheck& check) {
                   // Any number of names may follow, even none, which expects a tool bar without
                   // buttons.
                   if (check.Arg(1) == "buttons") return;
                   if (check.Count() != 2) check.Usage();
                   check.RequireOneOf(1, {"missing", "visible", "hidden", "icons"}, "usage: " + check.Info.Usage);
               },
               [](TAutomationRunner& r, const TScriptLine& line) {
                   // Looked up without RequireToolBar, because that would stop the script in the
                   // very case "missing" asks for.
                   auto* bar = dynamic_cast<TToolBar*>(r.Host().AppBuilder()->FindComponent(line.Args[0]));
                   const std::string& what = line.Args[1];
                   if (what == "missing") {
                       if (bar) r.Fail(line, "expected no tool bar " + line.Args[0]);
                       return;
                   }
                   bar = RequireToolBar(r, line);
                   if (what == "visible" || what == "hidden") {
                       if (bar->Visible() != (what == "visible")) r.Fail(line, "expected the tool bar to be " + what);
                   } else if (what == "icons") {
                       // Each button shows an image of the tool bar's image list.
                       for (int i = 0; i < bar->ButtonCount(); ++i) {
                           auto* action = dynamic_cast<TCustomAction*>(bar->Buttons(i)->Action());
                           // A button with an action takes the image index from the action, and
                           // its own is then ignored. Valid indexes run from 0 to Count() - 1; a
                           // tool bar without buttons passes.
                           const int image = action ? action->ImageIndex() : bar->Buttons(i)->ImageIndex;
                           if (!bar->Images || image < 0 || image >= bar->Images->Count())
                               r.Fail(line, "the button " + ButtonName(bar->Buttons(i)) + " shows no image");
                       }
                   } else {
                       // Skips the tool bar's name and the word "buttons". The names must match in
                       // number and in order.
                       std::vector<std::string> found, wanted(line.Args.begin() + 2, line.Args.end());
                       for (int i = 0; i < bar->ButtonCount(); ++i) found.push_back(ButtonName(bar->Buttons(i)));
                       if (found != wanted) r.Fail(line, "expected the buttons " + Joined(wanted) + ", found " + Joined(found));
                   }
               }});
    table.Add({"click-toolbar", 2, 2, "click-toolbar TOOLBAR BUTTON", nullptr,
               [](TAutomationRunner& r, const TScriptLine& line) {
                   TToolBar* bar = RequireToolBar(r, line);
                   TToolButton* button = nullptr;
                   for (int i = 0; i < bar->ButtonCount() && !button; ++i)
                       if (ButtonName(bar->Buttons(i)) == line.Args[1]) button = bar->Buttons(i);
                   if (!button) r.Fail(line, "the tool bar " + line.Args[0] + " has no button " + line.Args[1]);
                   TApplication& app = r.Host().App();
                   // Lets the update handlers of the actions run, so that the test below sees the
                   // present enabled state and not an outdated one.
                   app.DoIdle();
                   if (!button->Enabled() || (button->Action() && !dynamic_cast<TCustomAction*>(button->Action())->Enabled()))
                       r.Fail(line, "the button " + line.Args[1] + " is disabled");
                   r.ClearShown();
                   r.RunCommand(line, [&] { app.Run([&] { button->Click(); }); });
               }});
    table.Add({"close-toolbar", 1, 1, "close-toolbar TOOLBAR", nullptr,
               [](TAutomationRunner& r, const TScriptLine& line) { RequireToolBar(r, line)->Hide(); }});
    // The check rewrites arguments 0 and 2 in the parsed line, so the run below compares absolute
    // names. A name with a colon, such as "C:\Tools", is kept as it is. An empty one stays empty
    // and matches a launch without a folder. The parameters are never altered.
    table.Add({"expect-launch", 3, 3, "expect-launch FILE PARAMETERS FOLDER",
               [](TArgumentCheck& check) {
                   // Relative file and folder names are taken from the script's folder.
                   for (size_t i : {size_t(0), size_t(2)})
                       if (!check.Arg(i).empty() && check.Arg(i).find(':') == std::string::npos)
                           check.MakeRelativeToScript(i);
               },
               [](TAutomationRunner& r, const TScriptLine& line) {
                   // Searches every recorded launch, not just the latest, and does not remove the
                   // match, so one launch can satisfy the command more than once. File, parameters
                   // and folder must all be equal to the letter.
                   for (const TShellRequest& request : r.Launcher().Calls)
                       if (request.File == line.Args[0] && request.Params == line.Args[1] && request.Dir == line.Args[2])
                           return;
                   // Lists all recorded launches in the message, so that a difference in just one
                   // of the three parts can be seen.
                   std::string calls;
                   for (const TShellRequest& request : r.Launcher().Calls)
                       calls += " [" + request.File + " | " + request.Params + " | " + request.Dir + "]";
                   r.Fail(line, "nothing launched " + line.Args[0] + " with those parameters and folder; launched:" + calls);
               }});
}

}  // namespace qv
