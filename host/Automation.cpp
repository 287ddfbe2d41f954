/*
 * Parses automation scripts and runs them against a host IDE. Parsing splits lines into words,
 * checks them against the command table and gathers dialog steps under the line that opened their
 * block, so a malformed script fails before anything runs. The runner then starts a host on
 * demand, executes the top-level lines in order and echoes commands and editor changes unless told
 * to be quiet. Dialogs are answered by a driver that is attached to the host before startup, and
 * answers left over at the end count as an error.
 */
#include "host/Automation.h"

#include <filesystem>
#include <ostream>

#include "host/AutomationCommands.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/ShortCuts.h"

namespace qv {

EScriptError::EScriptError(const std::string& file, int line, const std::string& message)
    : Exception(file + ":" + std::to_string(line) + ": " + message), File(file), Line(line), Text(message) {}

// ---------------------------------------------------------------------------
// Words of a line.
std::vector<std::string> SplitScriptLine(std::string_view line) {
    // Blanks separate words. A '#' begins a comment only where a word would start, so a#b is one
    // word. Quotes allow blanks inside a word and are the one way to write an empty argument.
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
                // An unknown escape keeps its backslash: "C:\dir" stays as written, while
                // "C:\temp" gets a tab after the colon, so such a path needs the backslash
                // doubled.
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
// The table of commands.
void TArgumentCheck::Fail(const std::string& message) const { throw EScriptError(File, Line.Line, message); }

void TArgumentCheck::Usage() const { Fail("usage: " + Info.Usage); }

void TArgumentCheck::MakeRelativeToScript(size_t i) {
    std::filesystem::path p(Line.Args[i]);
    if (p.is_absolute()) {
        Line.Args[i] = p.lexically_normal().string();
        return;
    }
    // Paths are taken from the script's folder, not the working directory: "../b.pas" in
    // /work/tests/a.txt becomes /work/b.pas.
    std::filesystem::path base = std::filesystem::absolute(std::filesystem::path(File)).parent_path();
    Line.Args[i] = (base / p).lexically_normal().string();
}

void TArgumentCheck::RequireOneOf(size_t i, std::initializer_list<const char*> words, const std::string& message) const {
    for (const char* w : words)
        if (Line.Args[i] == w) return;
    Fail(message);
}

int TArgumentCheck::RequireNumber(size_t i, int min, const std::string& message) const {
    int v;
    // Fail throws, so v is not returned unless it was parsed and is at least min.
    if (!TryStrToInt(Line.Args[i], v) || v < min) Fail(message);
    return v;
}

void TCommandTable::Add(TCommandInfo info) {
    // The two negations are equal when both functions are set or both are missing, and either case
    // is refused.
    if (!info.Run == !info.Step)
        throw Exception("the script command '" + info.Name + "' needs either a run or a dialog step");
    // A copy is needed because info is moved from in the next statement, while the name still
    // serves as the key and in the error text.
    std::string name = info.Name;
    if (!rows_.emplace(name, std::move(info)).second) throw Exception("the script command '" + name + "' is there twice");
}

const TCommandInfo* TCommandTable::Find(const std::string& name) const {
    auto it = rows_.find(name);
    return it == rows_.end() ? nullptr : &it->second;
}

const TCommandTable& AutomationCommands() {
    // Built on the first call and kept for the rest of the program, so pointers handed out by Find
    // stay valid. A name registered twice throws from that first call.
    static const TCommandTable table = [] {
        TCommandTable t;
        AddIDECommands(t);
        AddEditorCommands(t);
        AddEditWindowCommands(t);
        AddDialogSteps(t);
        AddFormCommands(t);
        AddDesignerCommands(t);
        return t;
    }();
    return table;
}

namespace {

// The line is not const because a command's check may rewrite its arguments, for instance into
// absolute paths. A negative MaxArgs means no upper limit.
const TCommandInfo& CheckArguments(TScriptLine& line, const std::string& file) {
    const TCommandInfo* info = AutomationCommands().Find(line.Command);
    if (!info) throw EScriptError(file, line.Line, "unknown command '" + line.Command + "'");
    TArgumentCheck check(line, file, *info);
    int n = int(line.Args.size());
    if (n < info->MinArgs || (info->MaxArgs >= 0 && n > info->MaxArgs)) check.Usage();
    if (info->Check) info->Check(check);
    return *info;
}

}  // namespace

TAutomationScript TAutomationScript::Parse(std::string_view text, const std::string& fileName) {
    TAutomationScript script;
    script.FileName = fileName;
    // Points into script.Lines. That holds because nothing is appended to Lines while a block is
    // open: steps go into the block itself, and a command that is not a step is refused.
    TScriptLine* block = nullptr;  // the open "dialog" block
    int lineNo = 0;
    size_t pos = 0;
    // The bound is inclusive so that a last line without a newline is read too. A text ending in a
    // newline gives one more empty line, which is skipped; pos then becomes size + 1 and ends the
    // loop.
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
        // Handled before the table lookup, since it closes a block and is not run as a command.
        if (line.Command == "end") {
            if (!block) throw EScriptError(fileName, lineNo, "'end' without 'dialog'");
            if (!line.Args.empty()) throw EScriptError(fileName, lineNo, "usage: end");
            block = nullptr;
            continue;
        }
        const TCommandInfo& info = CheckArguments(line, fileName);
        const bool step = info.InDialog();
        if (block) {
            if (!step)
                throw EScriptError(fileName, lineNo,
                                   "'" + line.Command + "' cannot be used inside the dialog block of line " +
                                       std::to_string(block->Line));
            block->Block.push_back(std::move(line));
        } else {
            if (step) throw EScriptError(fileName, lineNo, "'" + line.Command + "' belongs inside a dialog block");
            script.Lines.push_back(std::move(line));
            if (info.OpensBlock) block = &script.Lines.back();
        }
    }
    // Reported at the line that opened the block, as the end of the file would say little about
    // which one it was.
    if (block) throw EScriptError(fileName, block->Line, "the dialog block is not closed with 'end'");
    return script;
}

TAutomationScript TAutomationScript::Load(const std::string& fileName) {
    std::string text;
    if (!TryReadFileBytes(fileName, text)) throw Exception("cannot read the script " + fileName);
    return Parse(text, fileName);
}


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
    // The launcher and the common-dialog handler are set outside any host, so they stay in place
    // across restarts. The earlier launcher is kept for the destructor to put back.
    previousLauncher_ = SetShellLauncher(&launcher_);
    TCommonDialog::SetHandler([this](TCommonDialog& dialog) { return driver_.ExecuteFileDialog(dialog); });
}

TAutomationRunner::~TAutomationRunner() {
    // The host goes first, so that anything it launches or asks while shutting down still meets
    // the runner's hooks.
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
    // Must come before Startup, so that dialogs raised while the IDE starts already have a driver.
    // When outer_ is set, it takes the place of the runner's own driver.
    host_->App().SetDialogDriver(outer_ ? outer_ : &driver_);
    host_->Startup();
}

void TAutomationRunner::Stop() {
    if (!host_) return;
    // The driver is detached after Shutdown, since closing the IDE may still ask something.
    // Calling Stop without a host does nothing.
    host_->Shutdown();
    host_->App().SetDialogDriver(nullptr);
    host_.reset();
}

void TAutomationRunner::Fail(const TScriptLine& line, const std::string& message) const {
    throw EScriptError(file_, line.Line, message);
}

void TAutomationRunner::RunCommand(const TScriptLine& line, const std::function<void()>& command) {
    // Clears what an earlier command left, so that the test after the call speaks of this command
    // alone.
    driver_.ResetUnanswered();
    command();
    // A dialog nobody answered fails the script, at the line the driver names if it has one, else
    // at the command's own line.
    if (!driver_.Unanswered().empty())
        throw EScriptError(file_, driver_.UnansweredLine() ? driver_.UnansweredLine() : line.Line, driver_.Unanswered());
    // Whatever the command started is reported as it happened.
    const auto& calls = launcher_.Calls;
    // launchedSeen_ outlives the call, so launches reported after an earlier command are passed
    // over.
    for (; launchedSeen_ < calls.size(); ++launchedSeen_)
        Show("launched \"" + calls[launchedSeen_].Verb + "\" " + calls[launchedSeen_].File);
}

std::string ScriptLineText(const TScriptLine& line) {
    std::string text = line.Command;
    for (const std::string& a : line.Args) text += a.find(' ') != std::string::npos || a.empty() ? " \"" + a + "\"" : " " + a;
    return text;
}

TAutomationRunner::TEditorSnapshot TAutomationRunner::TopEditorSnapshot() const {
    TEditorSnapshot snapshot;
    Intf<IOTAEditorServices> editors = Supports<IOTAEditorServices>(BorlandIDEServices);
    Intf<IOTAEditView> view = editors ? editors->GetTopView() : nullptr;
    Intf<IOTASourceEditor> buffer = view ? view->GetBuffer() : nullptr;
    // Having no editor open is normal here and gives a null Buffer, which ShowEdit takes as
    // nothing to compare.
    if (!buffer) return snapshot;
    snapshot.Buffer = buffer.get();
    snapshot.FileName = buffer->GetFileName();
    Intf<IOTAEditReader> reader = buffer->CreateReader();
    char chunk[4096];
    // GetText may return less than asked, so the position moves by what came back, and a result of
    // zero or less ends the text.
    for (int pos = 0;;) {
        int got = reader->GetText(pos, chunk, int(sizeof chunk));
        if (got <= 0) break;
        snapshot.Text.append(chunk, size_t(got));
        pos += got;
    }
    return snapshot;
}

namespace {

std::vector<std::string> TextLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    // The carriage return of a CRLF pair is dropped, and a final newline adds no empty line:
    // "a\r\nb\r\n" gives a and b.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

}  // namespace

// What the command changed in the editor in front, as a short diff: the
// lines from the first changed one to the last, before (-) and after (+),
// a few of each.
void TAutomationRunner::ShowEdit(const TEditorSnapshot& before) const {
    if (!before.Buffer) return;
    const TEditorSnapshot after = TopEditorSnapshot();
    // If the command brought another buffer to the front or the file was renamed, the two texts
    // are not versions of one another, so no diff is shown.
    if (after.Buffer != before.Buffer || after.FileName != before.FileName || after.Text == before.Text) return;
    const std::vector<std::string> a = TextLines(before.Text), b = TextLines(after.Text);
    size_t first = 0;
    while (first < a.size() && first < b.size() && a[first] == b[first]) ++first;
    // Trims the common end without going back past first. From x, y, z to x, q, r, z, first is 1
    // and the tails stop at 2 and 3, which prints "- 2: y", "+ 2: q" and "+ 3: r". If only line
    // endings differ, nothing is printed.
    size_t tailA = a.size(), tailB = b.size();
    while (tailA > first && tailB > first && a[tailA - 1] == b[tailB - 1]) --tailA, --tailB;
    constexpr size_t kShown = 3;
    auto print = [&](const std::vector<std::string>& lines, size_t end, char mark) {
        for (size_t i = first; i < end && i < first + kShown; ++i)
            out_ << "  " << mark << ' ' << (i + 1) << ": " << lines[i] << "\n";
        // Ten changed lines print as three and then "7 more lines".
        if (end > first + kShown) out_ << "  " << mark << " ... " << (end - first - kShown) << " more lines\n";
    };
    print(a, tailA, '-');
    print(b, tailB, '+');
}

void TAutomationRunner::Run(const TAutomationScript& script, bool quiet) {
    file_ = script.FileName;
    quiet_ = quiet;
    // A host left by an earlier script is used again, with whatever state it has; Run does not
    // stop it at the end.
    if (!host_) Start();
    driver_.SetStepEcho(quiet ? std::function<void(const std::string&)>()
                              : [this](const std::string& step) { out_ << "    " << step << "\n"; });
    for (const TScriptLine& line : script.Lines) {
        if (quiet) {
            Execute(line);
            continue;
        }
        out_ << "> " << ScriptLineText(line) << "\n";
        // The snapshot copies the whole text of the front editor, a cost that quiet runs avoid.
        const TEditorSnapshot before = TopEditorSnapshot();
        Execute(line);
        ShowEdit(before);
    }
    // An answer still waiting means an expected dialog never came up, so the script fails even
    // though its commands went through.
    if (driver_.HasPendingAnswers()) {
        auto pending = driver_.PendingAnswers();
        throw EScriptError(file_, pending.front().first,
                           "the answer for \"" + pending.front().second + "\" was never asked for");
    }
}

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
    // TopView throws when no editor is open, so its result needs no test here; TopEditorSnapshot
    // accepts that case instead.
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

void TAutomationRunner::Restart() {
    Stop();
    Start();
}

void TAutomationRunner::Execute(const TScriptLine& line) {
    // Takes lines that have been through Parse, which refuses unknown names; that is why the
    // result of Find is used without a null test.
    AutomationCommands().Find(line.Command)->Run(*this, line);
}

}  // namespace qv
