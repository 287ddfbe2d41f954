// Script commands for the IDE as a whole: menus, shortcuts, the clock,
// restarts, the registry, what was shown or launched, and the answers the
// script queues for dialogs, message boxes and file dialogs.
#include <ostream>

#include "host/AutomationCommands.h"
#include "platform/rtl/Registry.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/ShortCuts.h"

namespace qv {

namespace {

// Gives a registry value as the text a script would write for it, so that expectations compare
// plain strings. A REG_DWORD holding 5 becomes "5", and a value of another type gives its Data
// unchanged.
std::string RegistryText(const TRegValue& v) {
    if (v.Type == REG_DWORD) return std::to_string(v.AsDword());
    return v.Data;
}

// The argument check shared by the registry commands. Their handlers split the same key again and
// ignore the result, so a new command that takes a key must be registered with this check too, or
// root could be used without a value.
void CheckRegistryKey(TArgumentCheck& check) {
    HKEY root;
    std::string path;
    if (!TRegistryStore::SplitRootPath(check.Arg(0), root, path))
        check.Fail("'" + check.Arg(0) + "' does not start with HKEY_CURRENT_USER or HKEY_CLASSES_ROOT");
}

// Shared by expect-registry and expect-no-registry. Null means that no such value was found, which
// is a failure for the first command and the wanted outcome for the second. It relies on
// CheckRegistryKey having accepted the key.
const TRegValue* FindRegistryValue(const TScriptLine& line) {
    HKEY root;
    std::string path;
    TRegistryStore::SplitRootPath(line.Args[0], root, path);
    return Registry().FindValue(root, path, line.Args[1]);
}

// Callers use the result without testing it, so Fail must not return when the item is not found.
TMenuItem* RequireMenu(TAutomationRunner& r, const TScriptLine& line) {
    TMenuItem* item = r.Host().FindMenuItem(line.Args[0]);
    if (!item) r.Fail(line, "the main menu has no item \"" + line.Args[0] + "\"");
    return item;
}

// The script's second word selects what is compared. CheckExpectMenu limits that word and the
// number of arguments, which is why a[2] is read here without a test and the last branch needs no
// error case.
void ExpectMenu(TAutomationRunner& r, const TScriptLine& line) {
    const auto& a = line.Args;
    r.Host().App().DoIdle();  // the IDE updates its actions when idle, before a menu is seen
    TMenuItem* item = r.Host().FindMenuItem(a[0]);
    const std::string& what = a[1];
    // Handled ahead of the null test below, because here a null item is the success case.
    if (what == "missing") {
        if (item) r.Fail(line, "expected no menu item \"" + a[0] + "\"");
        return;
    }
    if (!item) r.Fail(line, "the main menu has no item \"" + a[0] + "\"");
    // Passes when the flag equals the wanted value. For "hidden" the wanted value is false, so an
    // item whose Visible() is true fails with "to be hidden".
    auto expectFlag = [&](bool actual, bool wanted) {
        if (actual != wanted) r.Fail(line, "expected \"" + a[0] + "\" to be " + what);
    };
    if (what == "caption") {
        if (item->Caption() != a[2]) r.Fail(line, "expected the caption \"" + a[2] + "\", found \"" + item->Caption() + "\"");
    } else if (what == "shortcut") {
        // A shortcut of 0 means that the item has none, and it is written as "none" to match the
        // script's word.
        std::string actual = item->ShortCut() ? ShortCutToText(item->ShortCut()) : "none";
        // The script's text is converted to a shortcut and back, so both sides are in the spelling
        // of ShortCutToText and a different way of writing the same keys does not fail the check.
        std::string wanted = a[2] == "none" ? "none" : ShortCutToText(TextToShortCut(a[2]));
        if (actual != wanted) r.Fail(line, "expected the shortcut " + wanted + ", found " + actual);
    } else if (what == "visible" || what == "hidden") {
        expectFlag(item->Visible(), what == "visible");
    } else if (what == "enabled" || what == "disabled") {
        expectFlag(item->Enabled(), what == "enabled");
    } else {
        expectFlag(item->Checked(), what == "checked");
    }
}

// Accepts two shapes: three arguments for caption and shortcut, two for the state words. The count
// is tested before Arg(2) is read, so keep that order.
void CheckExpectMenu(TArgumentCheck& check) {
    const std::string& what = check.Arg(1);
    if (what == "caption" || what == "shortcut") {
        if (check.Count() != 3) check.Fail("usage: expect-menu MENU-PATH " + what + " TEXT");
        // TextToShortCut gives 0 for text it cannot read, and "none" is let through first because
        // it stands for 0 on purpose.
        if (what == "shortcut" && check.Arg(2) != "none" && TextToShortCut(check.Arg(2)) == 0)
            check.Fail("'" + check.Arg(2) + "' is not a shortcut (or none)");
        return;
    }
    if (check.Count() != 2) check.Usage();
    check.RequireOneOf(1, {"visible", "hidden", "enabled", "disabled", "checked", "unchecked", "missing"},
                       "usage: " + check.Info.Usage);
}

}  // namespace

// A row holds the name, the least and greatest number of arguments, the usage text, an optional
// check and the handler. Handlers index line.Args directly on the strength of those counts, so
// lowering a minimum means adding a test in the handler. A maximum of -1 leaves the number open.
void AddIDECommands(TCommandTable& table) {
    table.Add({"print", 0, -1, "print TEXT...", nullptr,
               [](TAutomationRunner& r, const TScriptLine& line) {
                   std::string text;
                   // The space goes before each word but the first, so the words a and b print as
                   // "a b", and print without words gives an empty line.
                   for (size_t i = 0; i < line.Args.size(); ++i) text += (i ? " " : "") + line.Args[i];
                   r.Out() << text << "\n";
               }});
    table.Add({"print-menu", 0, 1, "print-menu [MENU-PATH]", nullptr,
               [](TAutomationRunner& r, const TScriptLine& line) {
                   if (!line.Args.empty()) {
                       PrintMenuTree(r.Out(), RequireMenu(r, line));
                       return;
                   }
                   // Without a path the top-level items are printed one after another, since the
                   // root item is just their container.
                   const TMenuItem* top = r.Host().MainMenu()->Items();
                   for (int i = 0; i < top->Count(); ++i) PrintMenuTree(r.Out(), top->Items(i));
               }});
    table.Add({"menu", 1, 1, "menu MENU-PATH", nullptr,
               [](TAutomationRunner& r, const TScriptLine& line) {
                   // Called for its failure alone: an unknown path is reported as such here, while
                   // the message after the run is left for an item that exists but could not be
                   // clicked.
                   RequireMenu(r, line);
                   bool clicked = false;
                   // Cleared before the command runs, so that a later expect-shown does not match
                   // text left from an earlier command.
                   r.ClearShown();
                   r.RunCommand(line, [&] {
                       // The idle pass lets the actions update their items first, so the click
                       // meets the enabled and visible states a user would see.
                       r.Host().App().DoIdle();
                       clicked = r.Host().ClickMenu(line.Args[0]);
                   });
                   if (!clicked) r.Fail(line, "the menu item \"" + line.Args[0] + "\" is hidden or disabled");
               }});
    table.Add({"shortcut", 1, 1, "shortcut SHORTCUT",
               [](TArgumentCheck& check) {
                   if (TextToShortCut(check.Arg(0)) == 0)
                       check.Fail("'" + check.Arg(0) + "' is not a shortcut (write it like Ctrl+Alt+N)");
               },
               [](TAutomationRunner& r, const TScriptLine& line) {
                   bool handled = false;
                   r.ClearShown();
                   TApplication& app = r.Host().App();
                   r.RunCommand(line, [&] {
                       app.DoIdle();
                       // The result is carried out of both lambdas by reference and tested after
                       // RunCommand returns. ProcessMessages then handles what the shortcut left
                       // in the queue, still inside the command.
                       app.Run([&] { handled = app.IsShortCut(TextToShortCut(line.Args[0])); });
                       app.ProcessMessages();
                   });
                   if (!handled) r.Fail(line, "no command has the shortcut " + line.Args[0]);
               }});
    table.Add({"advance", 1, 2, "advance MILLISECONDS [ms]",
               [](TArgumentCheck& check) {
                   // The unit is optional and changes nothing: "advance 500" and "advance 500 ms"
                   // move the clock by the same amount.
                   check.RequireNumber(0, 0, "'" + check.Arg(0) + "' is not a number of milliseconds");
                   if (check.Count() == 2 && check.Arg(1) != "ms") check.Usage();
               },
               [](TAutomationRunner& r, const TScriptLine& line) {
                   TApplication& app = r.Host().App();
                   r.RunCommand(line, [&] { app.Run([&] { app.AdvanceClock(StrToInt(line.Args[0])); }); });
               }});
    table.Add({"restart", 0, 0, "restart", nullptr, [](TAutomationRunner& r, const TScriptLine&) { r.Restart(); }});
    table.Add({"set-registry", 3, 3, "set-registry KEY NAME VALUE", CheckRegistryKey,
               [](TAutomationRunner&, const TScriptLine& line) {
                   HKEY root;
                   std::string path;
                   TRegistryStore::SplitRootPath(line.Args[0], root, path);
                   TRegValue v;
                   v.Name = line.Args[1];
                   // Values are written as REG_SZ even when they look like numbers.
                   // expect-registry still matches them, because RegistryText turns a REG_DWORD 1
                   // and the string "1" into the same text.
                   v.Type = REG_SZ;
                   v.Data = line.Args[2];
                   Registry().SetValue(root, path, v);
               }});
    table.Add({"expect-registry", 3, 3, "expect-registry KEY NAME VALUE", CheckRegistryKey,
               [](TAutomationRunner& r, const TScriptLine& line) {
                   const auto& a = line.Args;
                   const TRegValue* v = FindRegistryValue(line);
                   // Must not return, since the next test dereferences v.
                   if (!v) r.Fail(line, "expected " + a[1] + " = \"" + a[2] + "\" in " + a[0] + ", found no such value");
                   if (RegistryText(*v) != a[2])
                       r.Fail(line, "expected " + a[1] + " = \"" + a[2] + "\" in " + a[0] + ", found \"" + RegistryText(*v) + "\"");
               }});
    table.Add({"expect-no-registry", 2, 2, "expect-no-registry KEY NAME", CheckRegistryKey,
               [](TAutomationRunner& r, const TScriptLine& line) {
                   if (const TRegValue* v = FindRegistryValue(line))
                       r.Fail(line, "expected no value " + line.Args[1] + " in " + line.Args[0] + ", found \"" +
                                        RegistryText(*v) + "\"");
               }});
    table.Add({"expect-menu", 2, 3, "expect-menu MENU-PATH caption TEXT | shortcut TEXT | visible | hidden | ...",
               CheckExpectMenu, ExpectMenu});
    table.Add({"expect-shown", 1, 1, "expect-shown TEXT", nullptr,
               [](TAutomationRunner& r, const TScriptLine& line) {
                   // A case-sensitive search for a part of the text; one match among the shown
                   // texts is enough.
                   for (const std::string& m : r.Shown())
                       if (m.find(line.Args[0]) != std::string::npos) return;
                   r.Fail(line, "the last command showed nothing containing \"" + line.Args[0] + "\"");
               }});
    table.Add({"expect-launched", 1, 1, "expect-launched TARGET", nullptr,
               [](TAutomationRunner& r, const TScriptLine& line) {
                   // Unlike expect-shown, this compares the whole target, so the script must write
                   // File exactly as it was launched.
                   for (const TShellRequest& request : r.Launcher().Calls)
                       if (request.File == line.Args[0]) return;
                   r.Fail(line, "nothing launched " + line.Args[0]);
               }});
    table.Add({"reset-shortcut", 1, 1, "reset-shortcut ACTION", nullptr,
               [](TAutomationRunner& r, const TScriptLine& line) {
                   // What the IDE does to its actions' shortcuts when it reloads
                   // its key mapping: the action loses the shortcut the add-in
                   // gave it.
                   TCustomAction* action = nullptr;
                   // The list holds basic actions, and the cast picks out those that can carry a
                   // shortcut. The loop runs to the end, so if two actions share the name the last
                   // one is used.
                   for (TBasicAction* b : TBasicAction::AllActions())
                       if (auto* custom = dynamic_cast<TCustomAction*>(b); custom && custom->Name() == line.Args[0])
                           action = custom;
                   if (!action) r.Fail(line, "the IDE has no action " + line.Args[0]);
                   action->SetShortCut(0);
               }});
    table.Add({"answer-message", 2, 2, "answer-message CAPTION OK|Cancel|Yes|No|Abort|Retry|Ignore",
               [](TArgumentCheck& check) {
                   // MessageAnswerFromName gives 0 for an unknown name, so the handler below can
                   // convert the word again without a test.
                   if (MessageAnswerFromName(check.Arg(1)) == 0)
                       check.Fail("'" + check.Arg(1) + "' is not a message-box button");
               },
               [](TAutomationRunner& r, const TScriptLine& line) {
                   // The answer is queued rather than given now, so this line has to come before
                   // the command that opens the message box. The script line goes along with it.
                   r.Driver().QueueMessage({line.Args[0], MessageAnswerFromName(line.Args[1]), line.Line});
               }});
    table.Add({"answer-file", 1, 2, "answer-file open FILE | save FILE | cancel",
               [](TArgumentCheck& check) {
                   const std::string& kind = check.Arg(0);
                   const size_t n = check.Count();
                   // "cancel" must stand alone, and "open" or "save" needs exactly one file. Thus
                   // "cancel a.txt" and a bare "open" both end in the usage message.
                   if (kind == "cancel" ? n != 1 : !(kind == "open" || kind == "save") || n != 2) check.Usage();
                   // After the test above, two arguments mean open or save, so cancel does not
                   // reach for a second argument it lacks.
                   if (n == 2) check.MakeRelativeToScript(1);
               },
               [](TAutomationRunner& r, const TScriptLine& line) {
                   TFileAnswer answer;
                   answer.Save = line.Args[0] == "save";
                   answer.Cancel = line.Args[0] == "cancel";
                   // A cancelled answer has no second argument to read, so its FileName stays
                   // empty.
                   if (!answer.Cancel) answer.FileName = line.Args[1];
                   answer.ScriptLine = line.Line;
                   r.Driver().QueueFile(std::move(answer));
               }});
    TCommandInfo dialog{"dialog", 1, 1, "dialog CAPTION ... end", nullptr,
                        [](TAutomationRunner& r, const TScriptLine& line) {
                            TDialogAnswer answer;
                            answer.Caption = line.Args[0];
                            answer.ScriptLine = line.Line;
                            // The steps are turned into callables now and act later, when the
                            // dialog is open. The result of Find is used directly, so a command in
                            // the block must be in the table and have a Step, as the rows built by
                            // StepRow do.
                            for (const TScriptLine& step : line.Block)
                                answer.Steps.push_back(
                                    {step.Line, AutomationCommands().Find(step.Command)->Step(step), ScriptLineText(step)});
                            r.Driver().QueueDialog(std::move(answer));
                        }};
    // Set before the row is moved into the table; a change to the local variable after that would
    // not reach the stored row.
    dialog.OpensBlock = true;
    table.Add(std::move(dialog));
}

}  // namespace qv
