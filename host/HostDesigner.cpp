/*
 * Passes designer calls on to the form editor, and once that editor is detached gives empty
 * answers or does nothing. The rest works on Pascal source text: it checks component names and
 * edits the form class's field lines. Each edit has ClassBody find the class as a list of line
 * offsets into the source, looks through those lines for fields, and then changes a copy of the
 * source at one place. Where the class or field is not found, the copy goes back as it was.
 */
#include "host/HostDesigner.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "host/HostFormEditor.h"
#include "platform/rtl/SysUtils.h"

namespace qv {

// --- THostDesigner -----------------------------------------------------------------
void* THostDesigner::QueryInterface(const TGUID& iid) {
    if (void* p = QueryOneOf<IDesigner>(this, iid)) return p;
    return TInterfacedObject::QueryInterface(iid);
}

void THostDesigner::Modified() {
    if (editor_) editor_->NotifyModified();
}

std::string THostDesigner::UniqueName(const std::string& baseName) {
    if (!editor_) return "";
    return editor_->UniqueName(baseName);
}

TComponent* THostDesigner::GetRoot() { return editor_ ? editor_->Root() : nullptr; }

void THostDesigner::GetSelections(const Intf<IDesignerSelections>& list) {
    if (!editor_ || !list) return;
    for (TComponent* c : editor_->Selection()) list->Add(c);
}

// A null list clears the selection: the loop does not run and the empty choice is still set.
// Objects that are no components, or that this form does not hold, are dropped.
void THostDesigner::SetSelections(const Intf<IDesignerSelections>& list) {
    if (!editor_) return;
    std::vector<TComponent*> chosen;
    for (int i = 0; list && i < list->Count(); ++i) {
        auto* c = dynamic_cast<TComponent*>(list->Get(i));
        if (c && editor_->HoldsComponent(c)) chosen.push_back(c);
    }
    editor_->SetSelection(chosen);
}

// An instance that is null, no component or not on this form clears the selection instead of
// leaving the old one.
void THostDesigner::SelectComponent(TPersistent* instance) {
    if (!editor_) return;
    auto* c = dynamic_cast<TComponent*>(instance);
    if (c && editor_->HoldsComponent(c)) editor_->Select(c, false);
    else editor_->SetSelection({});
}

// --- names ---------------------------------------------------------------------------
namespace {

// Words a field of a class cannot be named.
const char* const kReservedWords[] = {
    "AND", "ARRAY", "AS", "ASM", "BEGIN", "CASE", "CLASS", "CONST", "CONSTRUCTOR", "DESTRUCTOR",
    "DISPINTERFACE", "DIV", "DO", "DOWNTO", "ELSE", "END", "EXCEPT", "EXPORTS", "FILE", "FINALIZATION",
    "FINALLY", "FOR", "FUNCTION", "GOTO", "IF", "IMPLEMENTATION", "IN", "INHERITED", "INITIALIZATION",
    "INLINE", "INTERFACE", "IS", "LABEL", "LIBRARY", "MOD", "NIL", "NOT", "OBJECT", "OF", "OR", "OUT",
    "PACKED", "PROCEDURE", "PROGRAM", "PROPERTY", "RAISE", "RECORD", "REPEAT", "RESOURCESTRING", "SET",
    "SHL", "SHR", "STRING", "THEN", "THREADVAR", "TO", "TRY", "TYPE", "UNIT", "UNTIL", "USES", "VAR",
    "WHILE", "WITH", "XOR", "PRIVATE", "PROTECTED", "PUBLIC", "PUBLISHED", "AUTOMATED",
};

}  // namespace

bool IsValidComponentName(const std::string& name) {
    if (!IsValidIdent(name)) return false;
    // The table of reserved words is in upper case, so the name is raised before it is compared;
    // "begin" and "Begin" are both refused.
    const std::string upper = UpperCase(name);
    return std::none_of(std::begin(kReservedWords), std::end(kReservedWords),
                        [&](const char* w) { return upper == w; });
}

std::string ComponentBaseName(const std::string& className) {
    // The size test keeps a class named just "T" from ending up with an empty base name.
    if (className.size() > 1 && (className[0] == 'T' || className[0] == 't')) return className.substr(1);
    return className;
}

// --- the form class in the unit's source -----------------------------------------------
namespace {

// The cast matters: std::isalnum is undefined for negative values, which a plain char may hold for
// bytes above 127.
bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

struct TLine {
    size_t Start, End;  // [Start, End) without the line break
    size_t Next;        // where the next line starts
};

// The line that starts at At, S read up to To.
TLine LineAt(std::string_view s, size_t at, size_t to) {
    size_t nl = s.find('\n', at);
    // A line break at or after To counts as none, so the line then ends at To. For "ab\r\ncd" read
    // from 0, the break is at 3, Next is 4, and End is 3, then 2 once the carriage return is
    // dropped. Next lies past At whenever At is below To, which lets a caller's loop come to an
    // end.
    size_t next = nl == std::string_view::npos || nl >= to ? to : nl + 1;
    size_t end = nl == std::string_view::npos || nl >= to ? to : nl;
    if (end > at && s[end - 1] == '\r') --end;
    return {at, end, next};
}

// Gives an empty view for a blank line and for one whose first character cannot be part of a word.
std::string_view FirstWordOf(std::string_view line) {
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string_view::npos) return {};
    size_t j = i;
    while (j < line.size() && IsIdentChar(line[j])) ++j;
    return line.substr(i, j - i);
}

std::string FirstWord(std::string_view line) { return UpperCase(FirstWordOf(line)); }

// The line's first word is END, in any letter case.
bool StartsWithEnd(std::string_view line) {
    // The character after the three letters is checked too, so a field such as "EndDate:
    // TDateTime;" does not close the class.
    size_t i = line.find_first_not_of(" \t");
    return i != std::string_view::npos && line.size() - i >= 3 && SameText(line.substr(i, 3), "END") &&
           (line.size() - i == 3 || !IsIdentChar(line[i + 3]));
}

// The lines of the class body: from the line after "TForm1 = class(TForm)"
// up to (not including) the class's "end", which starts at EndAt.
struct TClassBody {
    std::vector<TLine> Lines;
    size_t EndAt = 0;
    const TLine* begin() const { return Lines.data(); }
    const TLine* end() const { return Lines.data() + Lines.size(); }
};

std::optional<TClassBody> ClassBody(std::string_view s, const std::string& formClass) {
    // Offsets found in the upper-case copy are used on S itself further down, so the two must have
    // the same length.
    const std::string upper = UpperCase(s);
    const std::string want = UpperCase(formClass);
    if (want.empty()) return std::nullopt;
    // Tries one occurrence of the name after another until one is a whole word followed by "=
    // class". A use such as "Form1: TForm1;" fails at the equals sign and the search goes on one
    // character later.
    for (size_t at = upper.find(want); at != std::string::npos; at = upper.find(want, at + 1)) {
        if (at > 0 && IsIdentChar(upper[at - 1])) continue;
        size_t i = at + want.size();
        if (i < upper.size() && IsIdentChar(upper[i])) continue;
        auto blanks = [&] { while (i < upper.size() && (upper[i] == ' ' || upper[i] == '\t')) ++i; };
        blanks();
        if (i >= upper.size() || upper[i] != '=') continue;
        ++i;
        blanks();
        if (upper.compare(i, 5, "CLASS") != 0 || (i + 5 < upper.size() && IsIdentChar(upper[i + 5]))) continue;
        i += 5;
        blanks();
        // Steps over the list of ancestors, as in "(TForm)".
        if (i < upper.size() && upper[i] == '(') {
            size_t close = upper.find(')', i);
            if (close == std::string::npos) return std::nullopt;
            i = close + 1;
        }
        blanks();
        if (i < upper.size() && upper[i] == '\r') ++i;
        if (i >= upper.size() || upper[i] != '\n') return std::nullopt;  // a body on the header's line
        TClassBody body;
        for (size_t from = i + 1; from < s.size();) {
            const TLine line = LineAt(s, from, s.size());
            if (StartsWithEnd(s.substr(line.Start, line.End - line.Start))) {
                body.EndAt = line.Start;
                return body;
            }
            body.Lines.push_back(line);
            from = line.Next;
        }
        // The source ran out before the class's end. Reporting no class makes the callers leave
        // such a half-typed unit alone.
        return std::nullopt;
    }
    return std::nullopt;
}

// The names a field line declares ("  Button1, Button2: TButton;"), with
// their offsets in the source; empty for lines that declare no field.
// Fills Names with them as views into S; false (Names emptied) for a line
// that declares no field.
bool FieldNameViews(std::string_view s, const TLine& line, std::vector<std::pair<std::string_view, size_t>>& names) {
    names.clear();
    size_t i = line.Start;
    // A name counts only once the colon is reached. "  Button1, Button2: TButton;" gives Button1
    // at offset 2 and Button2 at offset 11 of the line. "procedure FormCreate(Sender: TObject);"
    // collects "procedure", then meets another word instead of a comma or colon, and is refused.
    for (;;) {
        while (i < line.End && (s[i] == ' ' || s[i] == '\t')) ++i;
        size_t start = i;
        while (i < line.End && IsIdentChar(s[i])) ++i;
        if (i == start || std::isdigit(static_cast<unsigned char>(s[start]))) break;
        names.emplace_back(s.substr(start, i - start), start);
        while (i < line.End && (s[i] == ' ' || s[i] == '\t')) ++i;
        if (i < line.End && s[i] == ',') {
            ++i;
            continue;
        }
        if (i < line.End && s[i] == ':') return true;
        break;
    }
    names.clear();
    return false;
}

// Gives the names as strings of their own, with the same offsets; an empty result stands for a
// line that declares no field.
std::vector<std::pair<std::string, size_t>> FieldNames(std::string_view s, const TLine& line) {
    std::vector<std::pair<std::string_view, size_t>> views;
    FieldNameViews(s, line, views);
    std::vector<std::pair<std::string, size_t>> names;
    for (const auto& [name, at] : views) names.emplace_back(std::string(name), at);
    return names;
}

// Words that end the leading run of fields in a class. They are in upper case because FirstWord
// gives its word that way.
const std::vector<std::string>& SectionWords() {
    static const std::vector<std::string> words{"PRIVATE", "PROTECTED", "PUBLIC", "PUBLISHED", "PROCEDURE",
                                                "FUNCTION", "PROPERTY", "CONSTRUCTOR", "DESTRUCTOR", "CLASS"};
    return words;
}

}  // namespace

std::string RenameFormField(std::string_view source, const std::string& formClass, const std::string& oldName,
                            const std::string& newName) {
    auto body = ClassBody(source, formClass);
    std::string out(source);
    if (!body) return out;
    // The views point into the source and not into the copy, so they stay valid while the copy is
    // changed. Offsets are the same in both until that one change.
    std::vector<std::pair<std::string_view, size_t>> names;
    for (const TLine& line : *body) {
        FieldNameViews(source, line, names);
        for (const auto& [name, at] : names)
            if (SameText(name, oldName)) return out.replace(at, name.size(), newName);
    }
    return out;
}

std::string AddFormField(std::string_view source, const std::string& formClass, const std::string& name,
                         const std::string& typeName) {
    auto body = ClassBody(source, formClass);
    std::string out(source);
    if (!body) return out;
    // The new line takes the unit's own kind of line break, CR LF if the source has one anywhere.
    const std::string lineBreak = source.find("\r\n") != std::string_view::npos ? "\r\n" : "\n";
    std::string indent = "    ";
    // Where the class has no leading field, the new one goes before the first line of the body, or
    // before "end" if the body is empty, indented by four blanks.
    size_t insertAt = body->Lines.empty() ? body->EndAt : body->Lines[0].Start;
    for (const TLine& line : *body) {
        std::string_view text = source.substr(line.Start, line.End - line.Start);
        std::string word = FirstWord(text);
        if (std::find(SectionWords().begin(), SectionWords().end(), word) != SectionWords().end()) break;
        // Blank lines and others that declare no field are passed without moving the insertion
        // point. With Button1, a blank line and then a procedure, the new field lands directly
        // below Button1, with the indent of that line.
        if (FieldNames(source, line).empty()) continue;
        indent = std::string(text.substr(0, text.find_first_not_of(" \t")));
        insertAt = line.Next;
    }
    return out.insert(insertAt, indent + name + ": " + typeName + ";" + lineBreak);
}

std::string RemoveFormField(std::string_view source, const std::string& formClass, const std::string& name) {
    auto body = ClassBody(source, formClass);
    std::string out(source);
    if (!body) return out;
    for (const TLine& line : *body) {
        auto names = FieldNames(source, line);
        for (size_t k = 0; k < names.size(); ++k) {
            if (!SameText(names[k].first, name)) continue;
            // The only name on its line takes the whole line with it, line break included.
            if (names.size() == 1) return out.erase(line.Start, line.Next - line.Start);
            // One of several names: take it out with its comma.
            size_t from = names[k].second;
            // In "A, B, C: TButton;" removing B erases from B up to C, and removing C erases from
            // the end of B to the end of C, giving "A, B: TButton;". The end must be worked out
            // before the next line moves the start.
            size_t to = k + 1 < names.size() ? names[k + 1].second : from + names[k].first.size();
            if (k + 1 == names.size()) from = names[k - 1].second + names[k - 1].first.size();
            return out.erase(from, to - from);
        }
    }
    return out;
}

}  // namespace qv
