// Script commands for files and the code editor: open, close and save
// modules; place the cursor, select, type; read and check the text.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>

#include "host/AutomationCommands.h"
#include "platform/rtl/SysUtils.h"

namespace qv {

namespace {

// "line 3" of the editor's text, without its line end; false when there is
// no such line.
bool EditorLine(const std::string& text, int wanted, std::string& got) {
    // Lines count from 1, and number is the line that begins at start.
    int number = 1;
    size_t start = 0;
    while (number < wanted && start < text.size()) {
        size_t lf = text.find('\n', start);
        if (lf == std::string::npos) return false;
        start = lf + 1;
        ++number;
    }
    if (number < wanted) return false;
    size_t end = text.find('\n', start);
    got = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // The cut is made at the line feed, so with CR LF line ends the carriage return is still there
    // and is dropped here.
    if (!got.empty() && got.back() == '\r') got.pop_back();
    return true;
}

// Arguments 0..count-1 are line or column numbers.
TCommandInfo::TCheck Positions(size_t count) {
    // Builds a check for the table; count is copied into it because the check runs long after this
    // function has returned. "select" also calls one directly inside its own check.
    return [count](TArgumentCheck& check) {
        for (size_t i = 0; i < count; ++i)
            check.RequireNumber(i, 1, "'" + check.Arg(i) + "' is not a line or column number (counted from 1)");
    };
}

// "stream" has no line of its own: it falls through to btNonInclusive, as would an unknown name,
// which the check of "select" has refused before.
TOTABlockType BlockStyleFromName(const std::string& name) {
    if (name == "inclusive") return btInclusive;
    if (name == "column") return btColumn;
    if (name == "line") return btLine;
    return btNonInclusive;
}

}  // namespace

// Opening, closing, saving and typing go through RunCommand; placing the cursor, selecting and the
// reading commands call the view or the text directly.
void AddEditorCommands(TCommandTable& table) {
    table.Add({"open", 1, 1, "open FILE",
               [](TArgumentCheck& check) {
                   check.MakeRelativeToScript(0);
                   // Tests the path already resolved against the script's folder; a directory is
                   // refused as well as a missing file.
                   if (!std::filesystem::is_regular_file(check.Arg(0))) check.Fail("there is no file " + check.Arg(0));
               },
               [](TAutomationRunner& r, const TScriptLine& line) {
                   r.RunCommand(line, [&] {
                       try {
                           // An exception from opening becomes a failure of this script line, with
                           // its text as the reason.
                           r.ModuleServices(line)->OpenModule(line.Args[0]);
                       } catch (const std::exception& e) {
                           r.Fail(line, e.what());
                       }
                       r.Host().App().ProcessMessages();
                   });
               }});
    table.Add({"close", 0, 1, "close [FILE]",
               [](TArgumentCheck& check) {
                   if (check.Count() == 1) check.MakeRelativeToScript(0);
               },
               [](TAutomationRunner& r, const TScriptLine& line) {
                   const auto& a = line.Args;
                   Intf<IOTAModule> module =
                       a.empty() ? r.ModuleServices(line)->CurrentModule() : r.ModuleServices(line)->FindModule(a[0]);
                   if (!module) r.Fail(line, a.empty() ? "no file is open" : "the file " + a[0] + " is not open");
                   // Filled in from inside the run. Close() answers false when the module stays
                   // open, for which the command fails; the module is then still there to give its
                   // name.
                   bool closed = false;
                   r.RunCommand(line, [&] { r.Host().App().Run([&] { closed = module->Close(); }); });
                   if (!closed) r.Fail(line, "the file " + module->GetFileName() + " stayed open");
               }});
    table.Add({"save", 0, 1, "save [all]",
               [](TArgumentCheck& check) {
                   if (check.Count() == 1 && check.Arg(0) != "all") check.Usage();
               },
               [](TAutomationRunner& r, const TScriptLine& line) {
                   // Stays false when no module is open, so a plain "save" with nothing to save
                   // fails too.
                   bool saved = false;
                   r.RunCommand(line, [&] {
                       r.Host().App().Run([&] {
                           if (!line.Args.empty()) {
                               saved = r.ModuleServices(line)->SaveAll();
                           } else if (Intf<IOTAModule> module = r.ModuleServices(line)->CurrentModule()) {
                               saved = module->Save(false, true);
                           }
                       });
                   });
                   if (!saved) r.Fail(line, "saving failed");
               }});
    table.Add({"expect-file", 2, 2, "expect-file FILE TEXT",
               [](TArgumentCheck& check) {
                   check.MakeRelativeToScript(0);
                   // $DIR in the text stands for the script's folder (files name their paths).
                   const std::string dir =
                       std::filesystem::absolute(std::filesystem::path(check.File)).parent_path().lexically_normal().string();
                   // A reference, so the replacement below changes the argument the action will
                   // compare with.
                   std::string& text = check.Arg(1);
                   // Replaces one $DIR per round until none is left: for a script in /t/a,
                   // "$DIR/x.cpp" becomes "/t/a/x.cpp".
                   for (size_t at; (at = text.find("$DIR")) != std::string::npos;) text.replace(at, 4, dir);
               },
               [](TAutomationRunner& r, const TScriptLine& line) {
                   // Binary, so line ends are compared as they stand in the file and not
                   // translated on the way in.
                   std::ifstream in(line.Args[0], std::ios::binary);
                   if (!in) r.Fail(line, "there is no file " + line.Args[0]);
                   // The extra parentheses around the first iterator keep the compiler from
                   // reading this as a function declaration.
                   const std::string found((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                   if (found != line.Args[1])
                       r.Fail(line, "expected the file " + line.Args[0] + " to read \"" + line.Args[1] + "\", found \"" +
                                        found + "\"");
               }});
    table.Add({"cursor", 2, 2, "cursor LINE COLUMN", Positions(2),
               [](TAutomationRunner& r, const TScriptLine& line) {
                   Intf<IOTAEditView> view = r.TopView(line);
                   // The position takes the column first, the script the line first: "cursor 10 5"
                   // gives {5, 10}.
                   view->SetCursorPos({int16_t(StrToInt(line.Args[1])), StrToInt(line.Args[0])});
                   view->MoveViewToCursor();
               }});
    table.Add({"select", 4, 5, "select LINE COLUMN LINE COLUMN [stream|inclusive|line|column]",
               [](TArgumentCheck& check) {
                   Positions(4)(check);
                   if (check.Count() == 5)
                       check.RequireOneOf(4, {"stream", "inclusive", "column", "line"},
                                          "'" + check.Arg(4) + "' is not a block style (stream, inclusive, line or column)");
               },
               [](TAutomationRunner& r, const TScriptLine& line) {
                   const auto& a = line.Args;
                   Intf<IOTAEditView> view = r.TopView(line);
                   Intf<IOTASourceEditor> buffer = view->GetBuffer();
                   const TOTABlockType style = a.size() == 5 ? BlockStyleFromName(a[4]) : btNonInclusive;
                   // The style is set before the ends, since the meaning of the character
                   // positions below depends on it.
                   buffer->SetBlockType(style);
                   // A column block's character positions are its columns; the
                   // others count the character index from 0.
                   const int shift = style == btColumn ? 0 : 1;
                   buffer->SetBlockStart({int16_t(StrToInt(a[1]) - shift), StrToInt(a[0])});
                   buffer->SetBlockAfter({int16_t(StrToInt(a[3]) - shift), StrToInt(a[2])});
                   buffer->SetBlockVisible(true);
                   // The cursor goes to the end of the block. Its column counts from 1 in each
                   // style, so no shift is taken off.
                   view->SetCursorPos({int16_t(StrToInt(a[3])), StrToInt(a[2])});
               }});
    table.Add({"type", 1, 1, "type TEXT", nullptr,
               [](TAutomationRunner& r, const TScriptLine& line) {
                   Intf<IOTAEditView> view = r.TopView(line);
                   // The text goes in whole at the view's position; no key messages are sent.
                   r.RunCommand(line, [&] { r.Host().App().Run([&] { view->GetPosition()->InsertText(line.Args[0]); }); });
               }});
    table.Add({"print-text", 0, 0, "print-text", nullptr,
               [](TAutomationRunner& r, const TScriptLine& line) {
                   std::string text = r.EditorText(line);
                   r.Out() << text;
                   // Ends an unfinished last line, so the next output starts on a line of its own;
                   // an empty text prints nothing.
                   if (!text.empty() && text.back() != '\n') r.Out() << "\n";
               }});
    table.Add({"expect-text", 1, 1, "expect-text TEXT", nullptr,
               [](TAutomationRunner& r, const TScriptLine& line) {
                   std::string text = r.EditorText(line);
                   // Compares the whole text, line ends included; "expect-line" is the one that
                   // leaves them out.
                   if (text != line.Args[0]) r.Fail(line, "the editor's text differs: found \"" + text + "\"");
               }});
    table.Add({"expect-line", 2, 2, "expect-line LINE TEXT", Positions(1),
               [](TAutomationRunner& r, const TScriptLine& line) {
                   std::string got;
                   // A line that does not exist fails differently from one that is empty, which is
                   // found and compared as "".
                   if (!EditorLine(r.EditorText(line), StrToInt(line.Args[0]), got))
                       r.Fail(line, "the editor's text has no line " + line.Args[0]);
                   if (got != line.Args[1]) r.Fail(line, "line " + line.Args[0] + " reads \"" + got + "\"");
               }});
}

}  // namespace qv
