// Script commands for the code editor's windows as a user meets them: the
// context menu (right click, choose an item), the file tabs (click, double
// click), breakpoints, the bookmark keys, the cursor, and the IDE's
// message view; and the dialog step that lets time pass while a dialog is
// shown.
#include <ostream>

#include "host/AutomationCommands.h"
#include "host/HostDebugger.h"
#include "host/HostEditor.h"
#include "host/HostModuleServices.h"
#include "host/HostServices.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Menus.h"

namespace qv {

namespace {

// The edit window later commands act on (1 = the main one), per host.
struct TChosenWindow {
    // Compared by address in Window(); a runner with another host puts the choice back to window
    // 1.
    const THostIDE* Host = nullptr;
    // Counted from 1, as the script writes it; Window() subtracts 1 when it indexes.
    int Number = 1;
};
// A global, so the choice made by "edit-window" lasts from one script line to the next until
// another is made or the host changes.
TChosenWindow gChosen;

// The chosen window, looked up afresh on each call, so a command does not keep a reference from an
// earlier script line. The other helpers here go through it and so share its host check and its
// failure message.
THostEditWindow& Window(TAutomationRunner& r, const TScriptLine& line) {
    if (gChosen.Host != &r.Host()) gChosen = {&r.Host(), 1};
    THostModuleServices& modules = r.Host().Modules();
    // The result is not used. The call comes before the count is read, and for window 1 alone; a
    // higher number is held against the count as it stands.
    if (gChosen.Number == 1) modules.MainEditWindow();
    // Fail must not return: the lookup below would otherwise index past the last window. The other
    // helpers lean on the same rule, and TabOf even ends with a Fail and no return.
    if (gChosen.Number > modules.EditWindowCount())
        r.Fail(line, "there is no edit window " + std::to_string(gChosen.Number));
    // Window numbers start at 1 and this index at 0, so "edit-window 2" reads index 1.
    return *modules.EditWindow(gChosen.Number - 1);
}

// The top view of the chosen window, with a file in it. Callers may use Editor() without testing
// it, as "expect-cursor" does.
THostEditView& WindowView(TAutomationRunner& r, const TScriptLine& line) {
    THostEditView* view = Window(r, line).TopView();
    if (!view || !view->Editor()) r.Fail(line, "edit window " + std::to_string(gChosen.Number) + " shows no file");
    return *view;
}

// Fetches the menu object without sending a click, so the checking commands can read it with no
// popup open.
TPopupMenu& LocalMenu(TAutomationRunner& r, const TScriptLine& line) {
    TPopupMenu* menu = Window(r, line).LocalMenu();
    if (!menu) r.Fail(line, "the edit window has no context menu");
    return *menu;
}

// Cuts at each slash and keeps empty parts: "A/B" gives A and B, "A/" gives A and an empty string.
// Even an empty path gives one part, so the result has at least one element.
std::vector<std::string> SplitPath(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t slash = path.find('/', start);
        // The last part has no slash after it and runs to the end. In "Open/File", the first pass
        // has start 0 and slash 4 and takes 4 characters; the second starts at 5 and finds no
        // slash.
        parts.push_back(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) return parts;
        start = slash + 1;
    }
}

// The visible item at a caption path below Root, captions compared without
// ampersands; nil when there is none.  A caption with a slash in it
// ("Find Function/Procedure Declaration") matches as a whole first.
TMenuItem* ItemAtPath(TMenuItem* root, const std::string& path) {
    // First pass: the whole path against the items directly below the root. It must come before
    // the splitting, which would look for a caption with a slash as two levels.
    for (int i = 0; i < root->Count(); ++i)
        if (root->Items(i)->Visible() && StripHotkey(root->Items(i)->Caption()) == StripHotkey(path)) return root->Items(i);
    TMenuItem* item = root;
    // Second pass: one level per part, each search starting in the item found for the part before.
    // The first visible match on a level is taken, without going back to try a later item of the
    // same caption.
    for (const std::string& caption : SplitPath(path)) {
        TMenuItem* next = nullptr;
        // Once a part has no match, item is nil, and this test lets the remaining parts pass
        // without touching it; the result is then nil.
        for (int i = 0; item && i < item->Count() && !next; ++i)
            if (item->Items(i)->Visible() && StripHotkey(item->Items(i)->Caption()) == StripHotkey(caption))
                next = item->Items(i);
        item = next;
    }
    return item == root ? nullptr : item;
}

// Index from 0 of the tab with exactly this name, upper and lower case told apart. With two tabs
// of one name, the first is taken.
int TabOf(TAutomationRunner& r, const TScriptLine& line, const std::string& name) {
    TTabControl* tabs = Window(r, line).TabControl();
    for (size_t i = 0; i < tabs->Tabs.size(); ++i)
        if (tabs->Tabs[i] == name) return int(i);
    r.Fail(line, "the edit window has no tab " + name);
}

// Presses the left button on a tab through the application's input, so the tab control's own mouse
// handling does the switching. The press runs inside app.Run, and the messages it leaves behind
// are handled before the command ends.
void PressTab(TAutomationRunner& r, const TScriptLine& line, int index) {
    TTabControl* tabs = Window(r, line).TabControl();
    TApplication& app = r.Host().App();
    r.RunCommand(line, [&] {
        app.Run([&] {
            // The point lies 10 pixels inside the tab's left edge, which takes tabs of equal width
            // laid out from 0: index 0 is pressed at x = 10, index 2 at 2 * TabWidth + 10.
            app.SendInput(tabs, WM_LBUTTONDOWN, 0, MakePointParam(index * THostEditWindow::TabWidth + 10, 8));
        });
        app.ProcessMessages();
    });
}

// Sends one key-down message to the edit control of the chosen window. The shortcut travels whole
// in the message's key parameter, modifier bits included; Ctrl and Shift are not sent as keys of
// their own.
void SendEditorKey(TAutomationRunner& r, const TScriptLine& line, TShortCut key) {
    auto* editor = dynamic_cast<TWinControl*>(Window(r, line).GetForm()->FindComponent("Editor"));
    TApplication& app = r.Host().App();
    r.RunCommand(line, [&] {
        app.Run([&] { app.SendInput(editor, WM_KEYDOWN, key, 0); });
        app.ProcessMessages();
    });
}

void CheckDigit(TArgumentCheck& check, size_t i) {
    // RequireNumber takes a lower bound and no upper one, so the test for 9 follows separately
    // with the same message: "10" passes here and is refused below.
    const int n = check.RequireNumber(i, 0, "'" + check.Arg(i) + "' is not a bookmark number (0 to 9)");
    if (n > 9) check.Fail("'" + check.Arg(i) + "' is not a bookmark number (0 to 9)");
}

}  // namespace

// An entry gives a name, the least and greatest number of arguments (-1 for no limit), the usage,
// an optional check and the action. The actions convert arguments with StrToInt without testing
// them again, so a number an action reads needs its RequireNumber in the check.
void AddEditWindowCommands(TCommandTable& table) {
    table.Add({"edit-window", 1, 1, "edit-window NUMBER",
               [](TArgumentCheck& check) { check.RequireNumber(0, 1, "'" + check.Arg(0) + "' is not a window number (from 1)"); },
               [](TAutomationRunner& r, const TScriptLine& line) {
                   gChosen = {&r.Host(), StrToInt(line.Args[0])};
                   // Called for its check alone: a number above the count of open windows fails on
                   // this line, not at some later command.
                   Window(r, line);
               }});
    // Opens the menu by mouse and answers it through the popup list's chooser, which is called
    // with the menu that popped up. With no ITEM-PATH the chooser returns nil, so the menu opens
    // and nothing is picked.
    table.Add({"right-click", 0, 1, "right-click [ITEM-PATH]", nullptr,
               [](TAutomationRunner& r, const TScriptLine& line) {
                   THostEditWindow& window = Window(r, line);
                   auto* editor = dynamic_cast<TWinControl*>(window.GetForm()->FindComponent("Editor"));
                   // Set by the chooser while the menu is up and read after the command has
                   // finished, so the failure is not raised from inside the menu's handling.
                   std::string missing;
                   // The chooser holds references to locals of this action, so it has to be taken
                   // out again before the action returns.
                   PopupList().SetChooser([&](TPopupMenu& menu) -> TMenuItem* {
                       if (line.Args.empty()) return nullptr;
                       // Looked up in the menu that really popped up, not in the one LocalMenu()
                       // gives.
                       TMenuItem* item = ItemAtPath(menu.Items(), line.Args[0]);
                       if (!item || !item->Enabled()) missing = line.Args[0];
                       return item && item->Enabled() ? item : nullptr;
                   });
                   TApplication& app = r.Host().App();
                   r.ClearShown();
                   r.RunCommand(line, [&] {
                       app.Run([&] {
                           app.SendInput(editor, WM_RBUTTONDOWN, 0, MakePointParam(40, 40));
                           app.SendInput(editor, WM_RBUTTONUP, 0, MakePointParam(40, 40));
                       });
                       // Taken out before the pending messages run, so a popup opened by one of
                       // them is not answered with this command's item.
                       PopupList().SetChooser(nullptr);
                       app.ProcessMessages();
                   });
                   // Repeated for the case that RunCommand comes back without its block having
                   // reached the reset above.
                   PopupList().SetChooser(nullptr);
                   if (!missing.empty()) r.Fail(line, "the context menu has no enabled item \"" + missing + "\"");
               }});
    table.Add({"print-context-menu", 0, 0, "print-context-menu", nullptr,
               [](TAutomationRunner& r, const TScriptLine& line) {
                   const TMenuItem* items = LocalMenu(r, line).Items();
                   for (int i = 0; i < items->Count(); ++i) PrintMenuTree(r.Out(), items->Items(i));
               }});
    // Positions count hidden items too, unlike the paths of "right-click". The captions must
    // follow one another: "expect-context-menu 2 Cut Copy" compares Cut with item 2 and Copy with
    // item 3.
    table.Add({"expect-context-menu", 2, -1, "expect-context-menu POSITION CAPTION...",
               [](TArgumentCheck& check) { check.RequireNumber(0, 0, "'" + check.Arg(0) + "' is not a position (from 0)"); },
               [](TAutomationRunner& r, const TScriptLine& line) {
                   const TMenuItem* items = LocalMenu(r, line).Items();
                   const int first = StrToInt(line.Args[0]);
                   for (size_t k = 1; k < line.Args.size(); ++k) {
                       const int at = first + int(k) - 1;
                       // A position past the end reads as "(nothing)", so a menu that is too short
                       // fails with the ordinary message and Items() is not asked for a missing
                       // index.
                       const std::string found = at < items->Count() ? StripHotkey(items->Items(at)->Caption()) : "(nothing)";
                       if (found != StripHotkey(line.Args[k]))
                           r.Fail(line, "item " + std::to_string(at) + " of the context menu is \"" + found +
                                            "\", not \"" + line.Args[k] + "\"");
                   }
               }});
    // Counts the menu's top level, hidden items included and submenus left out. A COUNT of 0
    // checks that the caption is absent there.
    table.Add({"expect-context-menu-count", 2, 2, "expect-context-menu-count CAPTION COUNT",
               [](TArgumentCheck& check) { check.RequireNumber(1, 0, "'" + check.Arg(1) + "' is not a count"); },
               [](TAutomationRunner& r, const TScriptLine& line) {
                   const TMenuItem* items = LocalMenu(r, line).Items();
                   int count = 0;
                   for (int i = 0; i < items->Count(); ++i)
                       if (StripHotkey(items->Items(i)->Caption()) == StripHotkey(line.Args[0])) ++count;
                   if (count != StrToInt(line.Args[1]))
                       r.Fail(line, "the context menu has " + std::to_string(count) + " items \"" + line.Args[0] + "\"");
               }});
    table.Add({"click-tab", 1, 1, "click-tab FILE-NAME", nullptr,
               [](TAutomationRunner& r, const TScriptLine& line) { PressTab(r, line, TabOf(r, line, line.Args[0])); }});
    table.Add({"double-click-tab", 1, 1, "double-click-tab FILE-NAME", nullptr,
               [](TAutomationRunner& r, const TScriptLine& line) {
                   // Two presses 100 ms apart, well within the double-click time.
                   const int index = TabOf(r, line, line.Args[0]);
                   // The index is taken once, before the first press, so both presses land on the
                   // same spot whatever the first one does to the tabs.
                   PressTab(r, line, index);
                   TApplication& app = r.Host().App();
                   // Time passes by moving the application's clock, not by sleeping, so the gap
                   // does not depend on the speed of the machine.
                   r.RunCommand(line, [&] { app.Run([&] { app.AdvanceClock(100); }); });
                   PressTab(r, line, index);
               }});
    // Order counts, and a star marks the current tab: A.cpp and B.cpp with TabIndex 1 read "A.cpp
    // *B.cpp". With no arguments the command expects a window without tabs.
    table.Add({"expect-tabs", 0, -1, "expect-tabs [*]FILE-NAME...", nullptr,
               [](TAutomationRunner& r, const TScriptLine& line) {
                   TTabControl* tabs = Window(r, line).TabControl();
                   std::string found, wanted;
                   for (size_t i = 0; i < tabs->Tabs.size(); ++i)
                       found += (i ? " " : "") + std::string(int(i) == tabs->TabIndex ? "*" : "") + tabs->Tabs[i];
                   for (size_t i = 0; i < line.Args.size(); ++i) wanted += (i ? " " : "") + line.Args[i];
                   if (found != wanted) r.Fail(line, "expected the tabs [" + wanted + "], found [" + found + "]");
               }});
    table.Add({"expect-tab-clicks", 1, 1, "expect-tab-clicks COUNT",
               [](TArgumentCheck& check) { check.RequireNumber(0, 0, "'" + check.Arg(0) + "' is not a count"); },
               [](TAutomationRunner& r, const TScriptLine& line) {
                   // The window keeps this count and nothing here resets it, so COUNT is the total
                   // so far, not the clicks since the last check.
                   const int clicks = Window(r, line).TabClicks();
                   if (clicks != StrToInt(line.Args[0]))
                       r.Fail(line, "the tab control handled " + std::to_string(clicks) + " clicks");
               }});
    table.Add({"breakpoint", 3, 3, "breakpoint set|clear FILE LINE",
               [](TArgumentCheck& check) {
                   check.RequireOneOf(0, {"set", "clear"}, "usage: " + check.Info.Usage);
                   // Rewrites the argument in place, so the action below sees the resolved path in
                   // Args[1], both for setting and for comparing.
                   check.MakeRelativeToScript(1);
                   check.RequireNumber(2, 1, "'" + check.Arg(2) + "' is not a line number (from 1)");
               },
               [](TAutomationRunner& r, const TScriptLine& line) {
                   THostDebuggerServices& debugger = r.Host().Debugger();
                   const int number = StrToInt(line.Args[2]);
                   if (line.Args[0] == "set") {
                       debugger.NewSourceBreakpoint(line.Args[1], number);
                       return;
                   }
                   // Removes the first breakpoint that matches and returns at once, since the
                   // indices after a removed one no longer fit the loop.
                   for (int i = 0; i < debugger.GetSourceBkptCount(); ++i) {
                       Intf<IOTASourceBreakpoint> b = debugger.GetSourceBkpt(i);
                       // File names are compared without regard to case, line numbers exactly.
                       if (SameText(b->GetFileName(), line.Args[1]) && b->GetLineNumber() == number) {
                           debugger.RemoveSourceBreakpoint(i);
                           return;
                       }
                   }
                   r.Fail(line, "there is no breakpoint at line " + line.Args[2] + " of " + line.Args[1]);
               }});
    table.Add({"bookmark", 2, 2, "bookmark set|goto DIGIT",
               [](TArgumentCheck& check) {
                   check.RequireOneOf(0, {"set", "goto"}, "usage: " + check.Info.Usage);
                   CheckDigit(check, 1);
               },
               [](TAutomationRunner& r, const TScriptLine& line) {
                   // The IDE's keys: Ctrl+Shift+digit sets, Ctrl+digit jumps.
                   const TShortCut digit = TShortCut(VK_0 + StrToInt(line.Args[1]));
                   // "bookmark set 3" sends Ctrl+Shift with VK_0 + 3, "bookmark goto 3" the same
                   // key with Ctrl alone.
                   SendEditorKey(r, line, TShortCut(scCtrl | (line.Args[0] == "set" ? scShift : 0) | digit));
               }});
    table.Add({"expect-bookmark", 2, 3, "expect-bookmark NUMBER LINE COLUMN | expect-bookmark NUMBER none",
               [](TArgumentCheck& check) {
                   check.RequireNumber(0, 0, "'" + check.Arg(0) + "' is not a bookmark number");
                   // Two arguments are the "none" form; three are a line and a column, checked
                   // further down.
                   if (check.Count() == 2) {
                       if (check.Arg(1) != "none") check.Usage();
                       return;
                   }
                   check.RequireNumber(1, 1, "'" + check.Arg(1) + "' is not a line number (from 1)");
                   check.RequireNumber(2, 1, "'" + check.Arg(2) + "' is not a column number (from 1)");
               },
               [](TAutomationRunner& r, const TScriptLine& line) {
                   const TOTACharPos pos = WindowView(r, line).GetBookmarkPos(StrToInt(line.Args[0]));
                   const bool set = pos.Line != 0 || pos.CharIndex != 0;
                   const std::string found =
                       set ? "line " + std::to_string(pos.Line) + " column " + std::to_string(pos.CharIndex + 1) : "none";
                   const std::string wanted =
                       line.Args.size() == 2 ? "none" : "line " + line.Args[1] + " column " + line.Args[2];
                   if (found != wanted) r.Fail(line, "bookmark " + line.Args[0] + " is at " + found + ", not " + wanted);
               }});
    table.Add({"print-bookmarks", 0, 0, "print-bookmarks", nullptr,
               [](TAutomationRunner& r, const TScriptLine& line) {
                   THostEditView& view = WindowView(r, line);
                   // Goes through the numbers in order and leaves out the unset ones, so with no
                   // bookmarks set nothing is printed.
                   for (int id = 0; id < THostEditView::BookmarkCount; ++id) {
                       const TOTACharPos pos = view.GetBookmarkPos(id);
                       if (pos.Line != 0 || pos.CharIndex != 0)
                           r.Out() << "bookmark " << id << ": line " << pos.Line << " column " << pos.CharIndex + 1 << "\n";
                   }
               }});
    table.Add({"expect-cursor", 2, 2, "expect-cursor LINE COLUMN",
               [](TArgumentCheck& check) {
                   check.RequireNumber(0, 1, "'" + check.Arg(0) + "' is not a line number (from 1)");
                   check.RequireNumber(1, 1, "'" + check.Arg(1) + "' is not a column number (from 1)");
               },
               [](TAutomationRunner& r, const TScriptLine& line) {
                   THostEditView& view = WindowView(r, line);
                   // Col already counts from 1, so it is compared as it is, without the 1 that a
                   // bookmark's CharIndex needs.
                   const TOTAEditPos pos = view.GetCursorPos();
                   const std::string file = view.Editor()->GetFileName();
                   if (pos.Line != StrToInt(line.Args[0]) || pos.Col != StrToInt(line.Args[1]))
                       r.Fail(line, "the cursor of " + file + " is at line " + std::to_string(pos.Line) + " column " +
                                        std::to_string(pos.Col));
               }});
    // Searches the text inside each message, upper and lower case told apart. A line that holds
    // TEXT twice still counts once.
    table.Add({"expect-message", 1, 2, "expect-message TEXT [COUNT]",
               [](TArgumentCheck& check) {
                   if (check.Count() == 2) check.RequireNumber(1, 0, "'" + check.Arg(1) + "' is not a count");
               },
               [](TAutomationRunner& r, const TScriptLine& line) {
                   int count = 0;
                   for (const std::string& m : r.Host().Services().Messages())
                       if (m.find(line.Args[0]) != std::string::npos) ++count;
                   // With COUNT the number must match exactly, so 0 checks that no line contains
                   // the text; without it one line is enough.
                   if (line.Args.size() == 2 ? count != StrToInt(line.Args[1]) : count == 0)
                       r.Fail(line, "the message view has " + std::to_string(count) + " lines containing \"" +
                                        line.Args[0] + "\"");
               }});
    // A dialog step: it has no action of its own (nullptr) but a factory that turns the script
    // line into a function run on the shown form.
    table.Add({"wait", 1, 1, "wait MILLISECONDS",
               [](TArgumentCheck& check) { check.RequireNumber(0, 0, "'" + check.Arg(0) + "' is not a number of milliseconds"); },
               nullptr, [](const TScriptLine& line) -> TCommandInfo::TStep {
                   // Converted when the step is made, so the returned function holds a plain
                   // number and no reference to the script line.
                   const int ms = StrToInt(line.Args[0]);
                   // The dialog's modal loop runs while the time passes: timers tick.
                   return [ms](TCustomForm&) {
                       if (TApplication* app = Application()) app->AdvanceClock(ms);
                   };
               }});
}

}  // namespace qv
