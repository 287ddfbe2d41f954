#include "host/Automation.h"

#include <filesystem>
#include <map>
#include <ostream>

#include "platform/vcl/ActnList.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/rtl/Registry.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/toolsapi/ToolsAPI.h"
#include "platform/vcl/ShortCuts.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"

namespace qv {

EScriptError::EScriptError(const std::string& file, int line, const std::string& message)
    : Exception(file + ":" + std::to_string(line) + ": " + message), File(file), Line(line), Text(message) {}

// ---------------------------------------------------------------------------
// Words of a line.
std::vector<std::string> SplitScriptLine(std::string_view line) {
    std::vector<std::string> words;
    size_t i = 0, n = line.size();
    while (i < n) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        if (c == '#') break;
        std::string word;
        if (c == '"') {
            ++i;
            bool closed = false;
            while (i < n) {
                char d = line[i++];
                if (d == '"') {
                    closed = true;
                    break;
                }
                if (d == '\\' && i < n) {
                    switch (line[i]) {
                        case '"': case '\\': d = line[i++]; break;
                        case 'n': d = '\n'; ++i; break;
                        case 'r': d = '\r'; ++i; break;
                        case 't': d = '\t'; ++i; break;
                        default: break;
                    }
                }
                word += d;
            }
            if (!closed) throw Exception("the quoted text is not closed");
            if (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                throw Exception("a blank must follow the closing quote");
        } else {
            while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '\n') word += line[i++];
        }
        words.push_back(std::move(word));
    }
    return words;
}

// ---------------------------------------------------------------------------
// The commands and how their arguments are checked.
namespace {

struct TCommandSpec {
    int MinArgs, MaxArgs;  // MaxArgs -1: any number
    const char* Usage;
    bool InDialog;         // a step of a "dialog ... end" block
};

const std::map<std::string, TCommandSpec>& Commands() {
    static const std::map<std::string, TCommandSpec> commands = {
        {"print", {0, -1, "print TEXT...", false}},
        {"print-menu", {0, 1, "print-menu [MENU-PATH]", false}},
        {"menu", {1, 1, "menu MENU-PATH", false}},
        {"shortcut", {1, 1, "shortcut SHORTCUT", false}},
        {"advance", {1, 2, "advance MILLISECONDS [ms]", false}},
        {"restart", {0, 0, "restart", false}},
        {"set-registry", {3, 3, "set-registry KEY NAME VALUE", false}},
        {"expect-registry", {3, 3, "expect-registry KEY NAME VALUE", false}},
        {"expect-no-registry", {2, 2, "expect-no-registry KEY NAME", false}},
        {"expect-menu", {2, 3, "expect-menu MENU-PATH caption TEXT | shortcut TEXT | visible | hidden | ...", false}},
        {"expect-shown", {1, 1, "expect-shown TEXT", false}},
        {"expect-launched", {1, 1, "expect-launched TARGET", false}},
        {"answer-message", {2, 2, "answer-message CAPTION OK|Cancel|Yes|No|Abort|Retry|Ignore", false}},
        {"dialog", {1, 1, "dialog CAPTION ... end", false}},
        {"open", {1, 1, "open FILE", false}},
        {"close", {0, 1, "close [FILE]", false}},
        {"save", {0, 1, "save [all]", false}},
        {"cursor", {2, 2, "cursor LINE COLUMN", false}},
        {"select", {4, 5, "select LINE COLUMN LINE COLUMN [stream|inclusive|line|column]", false}},
        {"type", {1, 1, "type TEXT", false}},
        {"print-text", {0, 0, "print-text", false}},
        {"expect-text", {1, 1, "expect-text TEXT", false}},
        {"expect-line", {2, 2, "expect-line LINE TEXT", false}},
        {"reset-shortcut", {1, 1, "reset-shortcut ACTION", false}},
        {"answer-file", {1, 2, "answer-file open FILE | save FILE | cancel", false}},
        {"press", {1, 1, "press BUTTON", true}},
        {"cancel", {0, 0, "cancel", true}},
        {"set", {2, 2, "set CONTROL[.PROPERTY] TEXT", true}},
        {"check", {1, 1, "check CHECKBOX", true}},
        {"uncheck", {1, 1, "uncheck CHECKBOX", true}},
        {"choose", {1, 1, "choose RADIOBUTTON", true}},
        {"page", {1, 1, "page PAGE", true}},
        {"select-row", {2, 2, "select-row LISTVIEW ROW", true}},
        {"tick-row", {2, 2, "tick-row LISTVIEW ROW", true}},
        {"untick-row", {2, 2, "untick-row LISTVIEW ROW", true}},
        {"double-click", {1, 1, "double-click CONTROL", true}},
        {"expect", {2, 3, "expect CONTROL enabled|disabled|visible|hidden|checked|unchecked | expect CONTROL PROPERTY VALUE", true}},
        {"expect-pages", {1, -1, "expect-pages PAGECONTROL [CAPTION...]", true}},
        {"expect-row", {3, 4, "expect-row LISTVIEW ROW checked|unchecked|selected|unselected | expect-row LISTVIEW ROW COLUMN TEXT", true}},
    };
    return commands;
}

const char* const kMenuStates[] = {"visible", "hidden", "enabled", "disabled", "checked", "unchecked", "missing"};

const char* const kControlStates[] = {"enabled", "disabled", "visible", "hidden", "checked", "unchecked"};
const char* const kRowStates[] = {"checked", "unchecked", "selected", "unselected"};

const char* const kBlockStyles[] = {"stream", "inclusive", "column", "line"};

TOTABlockType BlockStyleFromName(const std::string& name) {
    if (name == "inclusive") return btInclusive;
    if (name == "column") return btColumn;
    if (name == "line") return btLine;
    return btNonInclusive;
}

// A file named in a script is taken relative to the script's folder.
std::string ScriptRelative(const std::string& scriptFile, const std::string& name) {
    std::filesystem::path p(name);
    if (p.is_absolute()) return p.lexically_normal().string();
    std::filesystem::path base = std::filesystem::absolute(std::filesystem::path(scriptFile)).parent_path();
    return (base / p).lexically_normal().string();
}

void CheckArguments(TScriptLine& line, const std::string& file) {
    auto fail = [&](const std::string& m) { throw EScriptError(file, line.Line, m); };
    const auto& commands = Commands();
    auto it = commands.find(line.Command);
    if (it == commands.end()) fail("unknown command '" + line.Command + "'");
    const TCommandSpec& spec = it->second;
    int n = int(line.Args.size());
    if (n < spec.MinArgs || (spec.MaxArgs >= 0 && n > spec.MaxArgs)) fail("usage: " + std::string(spec.Usage));
    const std::string& c = line.Command;
    if (c == "shortcut" && TextToShortCut(line.Args[0]) == 0)
        fail("'" + line.Args[0] + "' is not a shortcut (write it like Ctrl+Alt+N)");
    if (c == "advance") {
        int ms;
        if (!TryStrToInt(line.Args[0], ms) || ms < 0) fail("'" + line.Args[0] + "' is not a number of milliseconds");
        if (n == 2 && line.Args[1] != "ms") fail("usage: " + std::string(spec.Usage));
    }
    if (c == "set-registry" || c == "expect-registry" || c == "expect-no-registry") {
        HKEY root;
        std::string path;
        if (!TRegistryStore::SplitRootPath(line.Args[0], root, path))
            fail("'" + line.Args[0] + "' does not start with HKEY_CURRENT_USER or HKEY_CLASSES_ROOT");
    }
    if (c == "expect-menu") {
        const std::string& what = line.Args[1];
        if (what == "caption" || what == "shortcut") {
            if (n != 3) fail("usage: expect-menu MENU-PATH " + what + " TEXT");
            if (what == "shortcut" && line.Args[2] != "none" && TextToShortCut(line.Args[2]) == 0)
                fail("'" + line.Args[2] + "' is not a shortcut (or none)");
        } else {
            bool known = false;
            for (const char* s : kMenuStates) known = known || what == s;
            if (!known || n != 2) fail("usage: " + std::string(spec.Usage));
        }
    }
    if (c == "answer-message" && MessageAnswerFromName(line.Args[1]) == 0)
        fail("'" + line.Args[1] + "' is not a message-box button");
    if (c == "open") {
        line.Args[0] = ScriptRelative(file, line.Args[0]);
        if (!std::filesystem::is_regular_file(line.Args[0])) fail("there is no file " + line.Args[0]);
    }
    if (c == "answer-file") {
        const std::string& kind = line.Args[0];
        if (kind == "cancel" ? n != 1 : !(kind == "open" || kind == "save") || n != 2)
            fail("usage: " + std::string(spec.Usage));
        if (n == 2) line.Args[1] = ScriptRelative(file, line.Args[1]);
    }
    if (c == "expect" && n == 2) {
        bool known = false;
        for (const char* s : kControlStates) known = known || line.Args[1] == s;
        if (!known) fail("'" + line.Args[1] + "' is not a control state (enabled, disabled, visible, hidden, checked or unchecked)");
    }
    if (c == "expect-row" && n == 3) {
        bool known = false;
        for (const char* s : kRowStates) known = known || line.Args[2] == s;
        if (!known) fail("'" + line.Args[2] + "' is not a row state (checked, unchecked, selected or unselected)");
    }
    if (c == "close" && n == 1) line.Args[0] = ScriptRelative(file, line.Args[0]);
    if (c == "save" && n == 1 && line.Args[0] != "all") fail("usage: " + std::string(spec.Usage));
    if (c == "cursor" || c == "select" || c == "expect-line") {
        int count = c == "cursor" ? 2 : c == "select" ? 4 : 1;
        for (int i = 0; i < count; ++i) {
            int v;
            if (!TryStrToInt(line.Args[size_t(i)], v) || v < 1)
                fail("'" + line.Args[size_t(i)] + "' is not a line or column number (counted from 1)");
        }
        if (c == "select" && n == 5) {
            bool known = false;
            for (const char* s : kBlockStyles) known = known || line.Args[4] == s;
            if (!known) fail("'" + line.Args[4] + "' is not a block style (stream, inclusive, line or column)");
        }
    }
}

}  // namespace

TAutomationScript TAutomationScript::Parse(std::string_view text, const std::string& fileName) {
    TAutomationScript script;
    script.FileName = fileName;
    TScriptLine* block = nullptr;  // the open "dialog" block
    int lineNo = 0;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        std::string_view raw = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        pos = end == std::string_view::npos ? text.size() + 1 : end + 1;
        ++lineNo;
        std::vector<std::string> words;
        try {
            words = SplitScriptLine(raw);
        } catch (const Exception& e) {
            throw EScriptError(fileName, lineNo, e.Message());
        }
        if (words.empty()) continue;
        TScriptLine line;
        line.Line = lineNo;
        line.Command = words[0];
        line.Args.assign(words.begin() + 1, words.end());
        if (line.Command == "end") {
            if (!block) throw EScriptError(fileName, lineNo, "'end' without 'dialog'");
            if (!line.Args.empty()) throw EScriptError(fileName, lineNo, "usage: end");
            block = nullptr;
            continue;
        }
        CheckArguments(line, fileName);
        bool step = Commands().at(line.Command).InDialog;
        if (block) {
            if (!step)
                throw EScriptError(fileName, lineNo,
                                   "'" + line.Command + "' cannot be used inside the dialog block of line " +
                                       std::to_string(block->Line));
            block->Block.push_back(std::move(line));
        } else {
            if (step) throw EScriptError(fileName, lineNo, "'" + line.Command + "' belongs inside a dialog block");
            script.Lines.push_back(std::move(line));
            if (script.Lines.back().Command == "dialog") block = &script.Lines.back();
        }
    }
    if (block) throw EScriptError(fileName, block->Line, "the dialog block is not closed with 'end'");
    return script;
}

TAutomationScript TAutomationScript::Load(const std::string& fileName) {
    std::string text;
    if (!TryReadFileBytes(fileName, text)) throw Exception("cannot read the script " + fileName);
    return Parse(text, fileName);
}


// ---------------------------------------------------------------------------
// Steps that act on an open dialog, as a user would.
namespace {

// Every component of the dialog: its own, and those of the forms embedded
// in it (a configuration page owns its own components), depth first.
void CollectComponents(const TComponent* c, std::vector<TComponent*>& out) {
    for (TComponent* child : c->ComponentList()) {
        out.push_back(child);
        CollectComponents(child, out);
    }
}

// A control of the dialog by component name, else by caption (without the
// '&' marks); names win over captions.
TControl* FindDialogControl(TCustomForm& form, const std::string& key, const char* what = "control") {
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
    for (; c; c = c->Parent())
        if (!c->Enabled()) return false;
    return true;
}

void RequireUsable(TCustomForm& form, const TControl* c, const std::string& key) {
    if (!UsableEnabled(c)) throw EDialogStepFailed("the control " + key + " of \"" + form.Caption() + "\" is disabled");
    if (!c->Visible()) throw EDialogStepFailed("the control " + key + " of \"" + form.Caption() + "\" is hidden");
}

// A check box or radio button named by the script: the control itself, or
// the caption control of a group box whose caption is one (a component it
// owns).
template <class Button>
Button* CaptionButton(TCustomForm& form, TControl* c, const std::string& key, const char* what) {
    if (auto* b = dynamic_cast<Button*>(c)) return b;
    for (TComponent* owned : c->ComponentList())
        if (auto* b = dynamic_cast<Button*>(owned)) return b;
    throw EDialogStepFailed("the control " + key + " of \"" + form.Caption() + "\" is not a " + what);
}

TListView* FindListView(TCustomForm& form, const std::string& key) {
    auto* list = dynamic_cast<TListView*>(FindDialogControl(form, key));
    if (!list) throw EDialogStepFailed("the control " + key + " of \"" + form.Caption() + "\" is not a list view");
    return list;
}

TListItem* FindRow(TCustomForm& form, TListView* list, const std::string& list_key, const std::string& row) {
    for (int i = 0; i < list->ItemCount(); ++i)
        if (list->Item(i)->Caption == row) return list->Item(i);
    throw EDialogStepFailed("the list " + list_key + " of \"" + form.Caption() + "\" has no row \"" + row + "\"");
}

// The text a property shows, for a check against the script's words.
std::string PropertyText(TCustomForm& form, TControl* c, const std::string& key, const std::string& prop) {
    const TPropInfo* info = GetPropInfo(c, prop);
    if (!info) throw EDialogStepFailed("the control " + key + " of \"" + form.Caption() + "\" has no property " + prop);
    return GetPropText(c, *info);
}

using TStep = std::function<void(TCustomForm&)>;

TStep DialogStep(const TScriptLine& step) {
    const std::string c = step.Command;
    const std::vector<std::string> a = step.Args;
    if (c == "press")
        return [a](TCustomForm& form) {
            TControl* target = FindDialogControl(form, a[0], "button");
            RequireUsable(form, target, a[0]);
            target->Click();
        };
    if (c == "cancel") return [](TCustomForm& form) { form.ModalResult = mrCancel; };
    if (c == "double-click")
        return [a](TCustomForm& form) {
            TControl* target = FindDialogControl(form, a[0]);
            RequireUsable(form, target, a[0]);
            if (target->OnDblClick) target->OnDblClick(target);
        };
    if (c == "set")
        return [a](TCustomForm& form) {
            const size_t dot = a[0].find('.');
            const std::string key = a[0].substr(0, dot);
            TControl* target = FindDialogControl(form, key);
            RequireUsable(form, target, key);
            if (dot != std::string::npos) {
                const std::string prop = a[0].substr(dot + 1);
                const TPropInfo* info = GetPropInfo(target, prop);
                if (!info) throw EDialogStepFailed("the control " + key + " of \"" + form.Caption() + "\" has no property " + prop);
                try {
                    SetPropValue(target, *info, a[1]);
                } catch (const EDialogStepFailed&) {
                    throw;
                } catch (const std::exception& e) {
                    throw EDialogStepFailed("the control " + key + " of \"" + form.Caption() + "\" refused " + prop +
                                            " = " + a[1] + ": " + e.what());
                }
            } else if (auto* hotKey = dynamic_cast<THotKey*>(target)) {
                TShortCut key = a[1] == "none" ? 0 : TextToShortCut(a[1]);
                if (key == 0 && a[1] != "none") throw EDialogStepFailed("'" + a[1] + "' is not a shortcut (or none)");
                hotKey->TypeHotKey(key);
            } else if (auto* edit = dynamic_cast<TCustomEdit*>(target)) {
                edit->SetText(a[1]);
            } else if (auto* combo = dynamic_cast<TCustomComboBox*>(target)) {
                combo->SetText(a[1]);
            } else {
                throw EDialogStepFailed("the control " + key + " of \"" + form.Caption() + "\" takes no text");
            }
        };
    if (c == "check" || c == "uncheck")
        return [a, on = c == "check"](TCustomForm& form) {
            TCustomCheckBox* box = CaptionButton<TCustomCheckBox>(form, FindDialogControl(form, a[0]), a[0], "check box");
            RequireUsable(form, box, a[0]);
            // A user clicks until the box shows the wanted state.
            for (int clicks = 0; box->Checked() != on && clicks < 3; ++clicks) box->Click();
        };
    if (c == "choose")
        return [a](TCustomForm& form) {
            TRadioButton* radio = CaptionButton<TRadioButton>(form, FindDialogControl(form, a[0]), a[0], "radio button");
            RequireUsable(form, radio, a[0]);
            radio->Click();
        };
    if (c == "page")
        return [a](TCustomForm& form) {
            auto* page = dynamic_cast<TTabSheet*>(FindDialogControl(form, a[0]));
            if (!page || !page->PageControl())
                throw EDialogStepFailed("the control " + a[0] + " of \"" + form.Caption() + "\" is not a page");
            // Choosing a page inside another page shows the outer one too.
            std::vector<TTabSheet*> chain;
            for (TControl* p = page; p; p = p->Parent())
                if (auto* sheet = dynamic_cast<TTabSheet*>(p); sheet && sheet->PageControl()) chain.push_back(sheet);
            for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
                RequireUsable(form, (*it)->PageControl(), (*it)->PageControl()->Name());
                (*it)->PageControl()->SetActivePage(*it);
            }
        };
    if (c == "select-row" || c == "tick-row" || c == "untick-row")
        return [a, c](TCustomForm& form) {
            TListView* list = FindListView(form, a[0]);
            RequireUsable(form, list, a[0]);
            TListItem* row = FindRow(form, list, a[0], a[1]);
            if (c == "select-row") {
                list->SetSelected(row);
            } else {
                if (!list->Checkboxes) throw EDialogStepFailed("the list " + a[0] + " of \"" + form.Caption() + "\" has no check boxes");
                row->SetChecked(c == "tick-row");
            }
        };
    if (c == "expect")
        return [a](TCustomForm& form) {
            TControl* target = FindDialogControl(form, a[0]);
            std::string found, wanted;
            if (a.size() == 3) {
                found = PropertyText(form, target, a[0], a[1]);
                wanted = a[2];
                if (found != wanted)
                    throw EDialogStepFailed("expected " + a[0] + "." + a[1] + " to be \"" + wanted + "\", found \"" + found + "\"");
                return;
            }
            const std::string& state = a[1];
            bool actual;
            if (state == "enabled" || state == "disabled") {
                actual = UsableEnabled(target) == (state == "enabled");
            } else if (state == "visible" || state == "hidden") {
                actual = target->Visible() == (state == "visible");
            } else {
                bool checked;
                if (GetPropInfo(target, "Checked")) checked = GetOrdProp(target, "Checked") != 0;
                else checked = CaptionButton<TCustomCheckBox>(form, target, a[0], "check box")->Checked();
                actual = checked == (state == "checked");
            }
            if (!actual) throw EDialogStepFailed("expected " + a[0] + " of \"" + form.Caption() + "\" to be " + state);
        };
    if (c == "expect-pages")
        return [a](TCustomForm& form) {
            auto* pages = dynamic_cast<TPageControl*>(FindDialogControl(form, a[0]));
            if (!pages) throw EDialogStepFailed("the control " + a[0] + " of \"" + form.Caption() + "\" is not a page control");
            std::string wanted, found;
            for (size_t i = 1; i < a.size(); ++i) wanted += (i > 1 ? ", " : "") + a[i];
            for (int i = 0; i < pages->PageCount(); ++i) found += (i ? ", " : "") + pages->Pages(i)->Caption();
            if (found != wanted)
                throw EDialogStepFailed("expected the pages of " + a[0] + " to be [" + wanted + "], found [" + found + "]");
        };
    if (c == "expect-row")
        return [a](TCustomForm& form) {
            TListView* list = FindListView(form, a[0]);
            TListItem* row = FindRow(form, list, a[0], a[1]);
            if (a.size() == 3) {
                const std::string& state = a[2];
                bool actual = state == "checked"     ? row->Checked()
                              : state == "unchecked" ? !row->Checked()
                              : state == "selected"  ? row->Selected()
                                                     : !row->Selected();
                if (!actual) throw EDialogStepFailed("expected the row \"" + a[1] + "\" of " + a[0] + " to be " + state);
                return;
            }
            int column = -1;
            for (int i = 0; i < list->ColumnCount(); ++i)
                if (list->Column(i).Caption == a[2]) column = i;
            if (column < 0) throw EDialogStepFailed("the list " + a[0] + " of \"" + form.Caption() + "\" has no column " + a[2]);
            std::string found = column == 0 ? row->Caption
                                : column - 1 < row->SubItems.Count() ? row->SubItems.Strings(column - 1) : std::string();
            if (found != a[3])
                throw EDialogStepFailed("expected \"" + a[3] + "\" in column " + a[2] + " of the row \"" + a[1] + "\", found \"" +
                                found + "\"");
        };
    throw EDialogStepFailed("'" + c + "' is not a dialog step");
}

}  // namespace

// ---------------------------------------------------------------------------
void PrintMenuTree(std::ostream& out, const TMenuItem* item, int depth) {
    out << std::string(size_t(depth) * 2, ' ') << StripHotkey(item->Caption()) << " [" << item->Name() << "]";
    if (item->ShortCut() != 0) out << " " << ShortCutToText(item->ShortCut());
    if (!item->Visible()) out << " (hidden)";
    out << "\n";
    for (int i = 0; i < item->Count(); ++i) PrintMenuTree(out, item->Items(i), depth + 1);
}

TAutomationRunner::TAutomationRunner(THostFactory makeHost, std::ostream& out)
    : makeHost_(std::move(makeHost)), out_(out), driver_([this](const std::string& m) { Show(m); }) {
    previousLauncher_ = SetShellLauncher(&launcher_);
    TCommonDialog::SetHandler([this](TCommonDialog& dialog) { return driver_.ExecuteFileDialog(dialog); });
}

TAutomationRunner::~TAutomationRunner() {
    Stop();
    SetShellLauncher(previousLauncher_);
    TCommonDialog::SetHandler(nullptr);
}

void TAutomationRunner::Show(const std::string& message) {
    shown_.push_back(message);
    out_ << "  " << message << "\n";
}

void TAutomationRunner::Start() {
    host_ = makeHost_();
    host_->App().SetDialogDriver(&driver_);
    host_->Startup();
}

void TAutomationRunner::Stop() {
    if (!host_) return;
    host_->Shutdown();
    host_->App().SetDialogDriver(nullptr);
    host_.reset();
}

void TAutomationRunner::Fail(const TScriptLine& line, const std::string& message) const {
    throw EScriptError(file_, line.Line, message);
}

void TAutomationRunner::RunCommand(const TScriptLine& line, const std::function<void()>& command) {
    driver_.ResetUnanswered();
    command();
    if (!driver_.Unanswered().empty())
        throw EScriptError(file_, driver_.UnansweredLine() ? driver_.UnansweredLine() : line.Line, driver_.Unanswered());
    // Whatever the command started is reported as it happened.
    const auto& calls = launcher_.Calls;
    for (; launchedSeen_ < calls.size(); ++launchedSeen_)
        Show("launched \"" + calls[launchedSeen_].Verb + "\" " + calls[launchedSeen_].File);
}

void TAutomationRunner::Run(const TAutomationScript& script, bool quiet) {
    file_ = script.FileName;
    if (!host_) Start();
    for (const TScriptLine& line : script.Lines) {
        if (!quiet) {
            out_ << "> " << line.Command;
            for (const std::string& a : line.Args) out_ << (a.find(' ') != std::string::npos || a.empty() ? " \"" + a + "\"" : " " + a);
            out_ << "\n";
        }
        Execute(line);
    }
    if (driver_.HasPendingAnswers()) {
        auto pending = driver_.PendingAnswers();
        throw EScriptError(file_, pending.front().first,
                           "the answer for \"" + pending.front().second + "\" was never asked for");
    }
}

static TMenuItem* FindMenu(THostIDE& host, const std::string& path) { return host.FindMenuItem(path); }

Intf<IOTAModuleServices> TAutomationRunner::ModuleServices(const TScriptLine& line) const {
    Intf<IOTAModuleServices> services = Supports<IOTAModuleServices>(BorlandIDEServices);
    if (!services) Fail(line, "the IDE offers no module services");
    return services;
}

Intf<IOTAEditView> TAutomationRunner::TopView(const TScriptLine& line) const {
    Intf<IOTAEditorServices> editors = Supports<IOTAEditorServices>(BorlandIDEServices);
    Intf<IOTAEditView> view = editors ? editors->GetTopView() : nullptr;
    if (!view) Fail(line, "no editor is open");
    return view;
}

std::string TAutomationRunner::EditorText(const TScriptLine& line) const {
    Intf<IOTAEditReader> reader = TopView(line)->GetBuffer()->CreateReader();
    std::string text;
    char chunk[4096];
    for (int pos = 0;;) {
        int got = reader->GetText(pos, chunk, int(sizeof chunk));
        if (got <= 0) break;
        text.append(chunk, size_t(got));
        pos += got;
    }
    return text;
}

static std::string RegistryText(const TRegValue& v) {
    if (v.Type == REG_DWORD) return std::to_string(v.AsDword());
    return v.Data;
}

void TAutomationRunner::Execute(const TScriptLine& line) {
    const std::string& c = line.Command;
    const auto& a = line.Args;
    if (c == "print") {
        std::string text;
        for (size_t i = 0; i < a.size(); ++i) text += (i ? " " : "") + a[i];
        out_ << text << "\n";
    } else if (c == "print-menu") {
        if (a.empty()) {
            const TMenuItem* top = host_->MainMenu()->Items();
            for (int i = 0; i < top->Count(); ++i) PrintMenuTree(out_, top->Items(i));
        } else {
            TMenuItem* item = FindMenu(*host_, a[0]);
            if (!item) Fail(line, "the main menu has no item \"" + a[0] + "\"");
            PrintMenuTree(out_, item);
        }
    } else if (c == "menu") {
        if (!FindMenu(*host_, a[0])) Fail(line, "the main menu has no item \"" + a[0] + "\"");
        bool clicked = false;
        shown_.clear();
        RunCommand(line, [&] { clicked = host_->ClickMenu(a[0]); });
        if (!clicked) Fail(line, "the menu item \"" + a[0] + "\" is hidden or disabled");
    } else if (c == "shortcut") {
        bool handled = false;
        shown_.clear();
        RunCommand(line, [&] {
            host_->App().DoIdle();
            host_->App().Run([&] { handled = host_->App().IsShortCut(TextToShortCut(a[0])); });
            host_->App().ProcessMessages();
        });
        if (!handled) Fail(line, "no command has the shortcut " + a[0]);
    } else if (c == "advance") {
        RunCommand(line, [&] { host_->App().Run([&] { host_->App().AdvanceClock(StrToInt(a[0])); }); });
    } else if (c == "restart") {
        Stop();
        Start();
    } else if (c == "set-registry" || c == "expect-registry" || c == "expect-no-registry") {
        HKEY root;
        std::string path;
        TRegistryStore::SplitRootPath(a[0], root, path);
        if (c == "set-registry") {
            TRegValue v;
            v.Name = a[1];
            v.Type = REG_SZ;
            v.Data = a[2];
            Registry().SetValue(root, path, v);
            return;
        }
        const TRegValue* v = Registry().FindValue(root, path, a[1]);
        if (c == "expect-no-registry") {
            if (v) Fail(line, "expected no value " + a[1] + " in " + a[0] + ", found \"" + RegistryText(*v) + "\"");
        } else if (!v) {
            Fail(line, "expected " + a[1] + " = \"" + a[2] + "\" in " + a[0] + ", found no such value");
        } else if (RegistryText(*v) != a[2]) {
            Fail(line, "expected " + a[1] + " = \"" + a[2] + "\" in " + a[0] + ", found \"" + RegistryText(*v) + "\"");
        }
    } else if (c == "expect-menu") {
        TMenuItem* item = FindMenu(*host_, a[0]);
        const std::string& what = a[1];
        if (what == "missing") {
            if (item) Fail(line, "expected no menu item \"" + a[0] + "\"");
            return;
        }
        if (!item) Fail(line, "the main menu has no item \"" + a[0] + "\"");
        auto expectFlag = [&](bool actual, bool wanted) {
            if (actual != wanted) Fail(line, "expected \"" + a[0] + "\" to be " + what);
        };
        if (what == "caption") {
            if (item->Caption() != a[2])
                Fail(line, "expected the caption \"" + a[2] + "\", found \"" + item->Caption() + "\"");
        } else if (what == "shortcut") {
            std::string actual = item->ShortCut() ? ShortCutToText(item->ShortCut()) : "none";
            std::string wanted = a[2] == "none" ? "none" : ShortCutToText(TextToShortCut(a[2]));
            if (actual != wanted) Fail(line, "expected the shortcut " + wanted + ", found " + actual);
        } else if (what == "visible" || what == "hidden") {
            expectFlag(item->Visible(), what == "visible");
        } else if (what == "enabled" || what == "disabled") {
            expectFlag(item->Enabled(), what == "enabled");
        } else {
            expectFlag(item->Checked(), what == "checked");
        }
    } else if (c == "expect-shown") {
        for (const std::string& m : shown_)
            if (m.find(a[0]) != std::string::npos) return;
        Fail(line, "the last command showed nothing containing \"" + a[0] + "\"");
    } else if (c == "expect-launched") {
        for (const TShellRequest& r : launcher_.Calls)
            if (r.File == a[0]) return;
        Fail(line, "nothing launched " + a[0]);
    } else if (c == "open") {
        RunCommand(line, [&] {
            try {
                ModuleServices(line)->OpenModule(a[0]);
            } catch (const std::exception& e) {
                Fail(line, e.what());
            }
            host_->App().ProcessMessages();
        });
    } else if (c == "close") {
        Intf<IOTAModule> module = a.empty() ? ModuleServices(line)->CurrentModule() : ModuleServices(line)->FindModule(a[0]);
        if (!module) Fail(line, a.empty() ? "no file is open" : "the file " + a[0] + " is not open");
        bool closed = false;
        RunCommand(line, [&] { host_->App().Run([&] { closed = module->Close(); }); });
        if (!closed) Fail(line, "the file " + module->GetFileName() + " stayed open");
    } else if (c == "save") {
        bool saved = false;
        RunCommand(line, [&] {
            host_->App().Run([&] {
                if (!a.empty()) {
                    saved = ModuleServices(line)->SaveAll();
                } else if (Intf<IOTAModule> module = ModuleServices(line)->CurrentModule()) {
                    saved = module->Save(false, true);
                }
            });
        });
        if (!saved) Fail(line, "saving failed");
    } else if (c == "cursor") {
        Intf<IOTAEditView> view = TopView(line);
        view->SetCursorPos({int16_t(StrToInt(a[1])), StrToInt(a[0])});
        view->MoveViewToCursor();
    } else if (c == "select") {
        Intf<IOTAEditView> view = TopView(line);
        Intf<IOTASourceEditor> buffer = view->GetBuffer();
        const TOTABlockType style = a.size() == 5 ? BlockStyleFromName(a[4]) : btNonInclusive;
        buffer->SetBlockType(style);
        // A column block's character positions are its columns; the others
        // count the character index from 0.
        const int shift = style == btColumn ? 0 : 1;
        buffer->SetBlockStart({int16_t(StrToInt(a[1]) - shift), StrToInt(a[0])});
        buffer->SetBlockAfter({int16_t(StrToInt(a[3]) - shift), StrToInt(a[2])});
        buffer->SetBlockVisible(true);
        view->SetCursorPos({int16_t(StrToInt(a[3])), StrToInt(a[2])});
    } else if (c == "type") {
        Intf<IOTAEditView> view = TopView(line);
        RunCommand(line, [&] { host_->App().Run([&] { view->GetPosition()->InsertText(a[0]); }); });
    } else if (c == "print-text" || c == "expect-text" || c == "expect-line") {
        std::string text = EditorText(line);
        if (c == "print-text") {
            out_ << text;
            if (!text.empty() && text.back() != '\n') out_ << "\n";
        } else if (c == "expect-text") {
            if (text != a[0]) Fail(line, "the editor's text differs: found \"" + text + "\"");
        } else {
            int wanted = StrToInt(a[0]), number = 1;
            size_t start = 0;
            while (number < wanted && start < text.size()) {
                size_t lf = text.find('\n', start);
                if (lf == std::string::npos) { start = text.size() + 1; break; }
                start = lf + 1;
                ++number;
            }
            if (number < wanted || start > text.size()) Fail(line, "the editor's text has no line " + a[0]);
            size_t end = text.find('\n', start);
            std::string got = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (!got.empty() && got.back() == '\r') got.pop_back();
            if (got != a[1]) Fail(line, "line " + a[0] + " reads \"" + got + "\"");
        }
    } else if (c == "reset-shortcut") {
        // What the IDE does to its actions' shortcuts when it reloads its key
        // mapping: the action loses the shortcut the add-in gave it.
        TCustomAction* action = nullptr;
        for (TBasicAction* b : TBasicAction::AllActions())
            if (auto* custom = dynamic_cast<TCustomAction*>(b); custom && custom->Name() == a[0]) action = custom;
        if (!action) Fail(line, "the IDE has no action " + a[0]);
        action->SetShortCut(0);
    } else if (c == "answer-file") {
        TFileAnswer answer;
        answer.Save = a[0] == "save";
        answer.Cancel = a[0] == "cancel";
        if (!answer.Cancel) answer.FileName = a[1];
        answer.ScriptLine = line.Line;
        driver_.QueueFile(std::move(answer));
    } else if (c == "answer-message") {
        driver_.QueueMessage({a[0], MessageAnswerFromName(a[1]), line.Line});
    } else if (c == "dialog") {
        TDialogAnswer answer;
        answer.Caption = a[0];
        answer.ScriptLine = line.Line;
        for (const TScriptLine& step : line.Block) answer.Steps.push_back({step.Line, DialogStep(step)});
        driver_.QueueDialog(std::move(answer));
    }
}

}  // namespace qv
