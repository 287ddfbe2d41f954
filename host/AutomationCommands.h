// The commands of automation scripts, one row per command: its name, how
// many arguments it takes, how they are checked before the script runs, and
// what it does.  Commands come in families, each in its own source file with
// one function that adds its rows; AutomationCommands() gathers them all.
// Adding a command is adding a row; adding a family is adding a file and
// one line to the list in Automation.cpp.
#pragma once

#include <functional>
#include <initializer_list>
#include <map>
#include <string>

#include "host/Automation.h"

namespace qv {

struct TCommandInfo;

// What an argument check works on: the line (whose arguments it may
// rewrite, e.g. a file name made absolute) and the script it is in.
class TArgumentCheck {
public:
    TArgumentCheck(TScriptLine& line, const std::string& file, const TCommandInfo& info)
        : Line(line), File(file), Info(info) {}

    TScriptLine& Line;
    const std::string& File;
    const TCommandInfo& Info;

    size_t Count() const { return Line.Args.size(); }
    std::string& Arg(size_t i) { return Line.Args[i]; }
    [[noreturn]] void Fail(const std::string& message) const;
    [[noreturn]] void Usage() const;  // "usage: <the row's usage>"
    // Argument i made absolute, taken relative to the script's folder.
    void MakeRelativeToScript(size_t i);
    // Argument i is one of words, else Fail(message).
    void RequireOneOf(size_t i, std::initializer_list<const char*> words, const std::string& message) const;
    // Argument i is a whole number of at least min, else Fail(message).
    int RequireNumber(size_t i, int min, const std::string& message) const;
};

struct TCommandInfo {
    using TCheck = std::function<void(TArgumentCheck&)>;
    using TRun = std::function<void(TAutomationRunner&, const TScriptLine&)>;
    using TStep = std::function<void(TCustomForm&)>;
    using TMakeStep = std::function<TStep(const TScriptLine&)>;

    std::string Name;
    int MinArgs = 0, MaxArgs = 0;  // MaxArgs -1: any number
    std::string Usage{};
    TCheck Check{};   // optional: more than the count of arguments
    TRun Run{};       // a command of the script, or
    TMakeStep Step{}; // a step of a "dialog ... end" block (throws EDialogStepFailed)
    bool OpensBlock = false;  // the steps up to "end" are the line's Block

    bool InDialog() const { return bool(Step); }
};

class TCommandTable {
public:
    // Throws Exception when the name is taken or the row has neither Run nor Step.
    void Add(TCommandInfo info);
    const TCommandInfo* Find(const std::string& name) const;
    const std::map<std::string, TCommandInfo>& Rows() const { return rows_; }

private:
    std::map<std::string, TCommandInfo> rows_;
};

// Every command scripts know.
const TCommandTable& AutomationCommands();

// The families.
void AddIDECommands(TCommandTable& table);      // AutomationIDE.cpp: menus, clock, registry, messages
void AddEditorCommands(TCommandTable& table);   // AutomationEditor.cpp: files and the code editor
void AddDialogSteps(TCommandTable& table);      // AutomationSteps.cpp: steps inside "dialog ... end"
void AddEditWindowCommands(TCommandTable& table);  // AutomationEditWindow.cpp: context menu, tabs, bookmarks, breakpoints
void AddFormCommands(TCommandTable& table);     // AutomationForms.cpp: designed forms, windows, grids
void AddDesignerCommands(TCommandTable& table); // AutomationDesigner.cpp: selection, context menus, tool bars, actions

}  // namespace qv
