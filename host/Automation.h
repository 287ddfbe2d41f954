// Automation scripts: plain text, one command a line, "#" comments, that
// drive the headless IDE as a user would (menus, shortcuts, dialogs, the
// clock) and check what they see.  A script is read and checked whole
// before anything runs; a failed check stops it, naming the line.  The
// language is described in docs/automation.md.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/Host.h"
#include "host/ScriptDriver.h"
#include "platform/rtl/Shell.h"
#include "platform/toolsapi/ToolsAPI.h"

namespace qv {

// "<file>:<line>: <message>"
class EScriptError : public Exception {
public:
    EScriptError(const std::string& file, int line, const std::string& message);
    std::string File;
    int Line;
    std::string Text;
};

struct TScriptLine {
    int Line = 0;
    std::string Command;
    std::vector<std::string> Args;
    std::vector<TScriptLine> Block;  // the steps of a "dialog ... end" block
};

struct TAutomationScript {
    std::string FileName;
    std::vector<TScriptLine> Lines;

    // Reads and checks a whole script: syntax, known commands, their
    // arguments.  EScriptError names the first bad line.
    static TAutomationScript Parse(std::string_view text, const std::string& fileName);
    static TAutomationScript Load(const std::string& fileName);
};

// Splits one script line into words: blanks separate them, double quotes
// group them (\" and \\ inside quotes), "#" outside quotes starts a comment.
// Throws Exception with the fault for an unterminated quote.
std::vector<std::string> SplitScriptLine(std::string_view line);
// The line as the transcript echoes it: the command and its words, quoted
// where they hold blanks.
std::string ScriptLineText(const TScriptLine& line);

class TAutomationRunner {
public:
    using THostFactory = std::function<std::unique_ptr<THostIDE>()>;
    // makeHost starts a host (with the add-in); restart calls it again.
    TAutomationRunner(THostFactory makeHost, std::ostream& out);
    ~TAutomationRunner();

    // Runs the script; EScriptError when a check fails or a dialog is left
    // without an answer.  Echoes each command unless quiet.
    void Run(const TAutomationScript& script, bool quiet = false);

    THostIDE& Host() { return *host_; }
    TRecordingLauncher& Launcher() { return launcher_; }

    // What commands use (see AutomationCommands.h).
    std::ostream& Out() { return out_; }
    TScriptDialogDriver& Driver() { return driver_; }
    // A driver that sees each dialog before passing it on to Driver() (a
    // window showing it, say); nil: dialogs go to Driver() straight.
    void SetOuterDriver(IDialogDriver* driver) { outer_ = driver; }
    const std::string& ScriptFile() const { return file_; }
    // The messages the IDE showed since the last ClearShown.
    const std::vector<std::string>& Shown() const { return shown_; }
    void ClearShown() { shown_.clear(); }
    void Restart();
    [[noreturn]] void Fail(const TScriptLine& line, const std::string& message) const;
    // Runs a command that may show dialogs; stops the script when one found
    // no answer.
    void RunCommand(const TScriptLine& line, const std::function<void()>& command);
    Intf<IOTAModuleServices> ModuleServices(const TScriptLine& line) const;
    Intf<IOTAEditView> TopView(const TScriptLine& line) const;
    std::string EditorText(const TScriptLine& line) const;

private:
    void Start();
    void Stop();
    void Execute(const TScriptLine& line);
    void Show(const std::string& message);
    // The text of the editor in front, to show what a command changed in it.
    struct TEditorSnapshot {
        const void* Buffer = nullptr;
        std::string FileName, Text;
    };
    TEditorSnapshot TopEditorSnapshot() const;
    void ShowEdit(const TEditorSnapshot& before) const;

    THostFactory makeHost_;
    std::ostream& out_;
    std::unique_ptr<THostIDE> host_;
    TScriptDialogDriver driver_;
    IDialogDriver* outer_ = nullptr;
    TRecordingLauncher launcher_;
    IShellLauncher* previousLauncher_ = nullptr;
    std::string file_;
    std::vector<std::string> shown_;     // messages since the last command
    size_t launchedSeen_ = 0;
    bool quiet_ = false;
};

// Prints a menu item and everything below it, one item per line:
// "Caption [Name]", the shortcut, " (hidden)" when invisible; two blanks of
// indentation per level.
void PrintMenuTree(std::ostream& out, const TMenuItem* item, int depth = 0);

}  // namespace qv
