/*
 * Reads project sources and project group make files into descriptions, and does the path work
 * both need. For a project, a scanner produces tokens and a parser with one token of lookahead
 * reads the header and unit list, or a package's sections up to its end. A group is first cut into
 * logical lines, then gathered into a project list and rules, and only then is each project looked
 * up through its rule. File names are expanded against the folder of the file that mentions them,
 * then matched to the disk. Syntax errors are thrown as EProjectFileError with file and line.
 */
#include "host/ProjectFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"

namespace qv {

namespace {

// A path as the project file writes it, found on disk: each part by its
// exact name first, else by the one entry of its folder whose name differs
// only in letter case.  A part no entry matches leaves the path as written;
// two entries that match raise an error naming both.
std::string FindOnDisk(const std::string& path) {
    namespace fs = std::filesystem;
    // With an error code the file system calls do not throw for a folder that cannot be read: it
    // simply yields no match, and the path comes back as written.
    std::error_code ec;
    if (fs::exists(path, ec)) return path;
    const fs::path written(path);
    // Starts as "/" for an absolute path and empty for a relative one, then grows by one matched
    // part per pass.
    fs::path found = written.root_path();
    for (const fs::path& part : written.relative_path()) {
        // An exact name wins without listing the folder, so Unit1.pas beside unit1.pas is no clash
        // when the project spells one of them exactly.
        if (fs::exists(found / part, ec)) {
            found /= part;
            continue;
        }
        std::vector<fs::path> matches;
        // An empty prefix means the current folder, which needs "." to be listed. Matches are
        // still built on the empty prefix, so no "./" enters the result.
        for (fs::directory_iterator it(found.empty() ? fs::path(".") : found, ec), end; !ec && it != end; it.increment(ec))
            if (SameText(it->path().filename().string(), part.string())) matches.push_back(found / it->path().filename());
        if (matches.empty()) return path;
        if (matches.size() > 1) {
            // Folder listings come in no fixed order; sorting makes the error name the same two
            // files each time.
            std::sort(matches.begin(), matches.end());
            throw Exception("'" + path + "' matches both " + matches[0].string() + " and " + matches[1].string());
        }
        found = matches[0];
    }
    return found.string();
}

std::string ErrorText(const std::string& fileName, int line, const std::string& what) {
    if (line <= 0) return fileName + ": " + what;
    return fileName + "(" + std::to_string(line) + "): " + what;
}

// The character functions are undefined for negative values, which a plain char above 127 may
// have, hence the cast.
bool IsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

bool IsIdentifier(std::string_view s) {
    if (s.empty() || !IsIdentStart(s[0])) return false;
    return std::all_of(s.begin(), s.end(), IsIdentChar);
}

bool EndsWithText(std::string_view s, std::string_view suffix) {
    // The size test must come first, since the subtraction would wrap for a text shorter than the
    // suffix. Case is ignored: "App.DPR" ends with ".dpr".
    return s.size() >= suffix.size() && SameText(s.substr(s.size() - suffix.size()), suffix);
}

// ---------------------------------------------------------------------------
// A small scanner for the part of Pascal that project files use.  Paren
// comments, line comments and compiler directives are skipped; brace comments
// come back as tokens, because {Form1} after a uses entry names its form.

enum class TokenKind { Identifier, String, Symbol, BraceComment, EndOfFile };

struct Token {
    TokenKind Kind = TokenKind::EndOfFile;
    std::string Text;  // identifier, decoded string, symbol, comment body
    int Line = 1;
};

// Keeps line_ equal to the line that pos_ is on. Text that may hold line ends must therefore be
// passed with StepOne or AdvanceTo; a bare ++pos_ is used only where the character is known not to
// be a line end.
class ProjectScanner {
public:
    // Both arguments are only referred to, not copied, so the text and the file name must outlive
    // the scanner.
    ProjectScanner(std::string_view text, const std::string& fileName) : text_(text), fileName_(fileName) {}

    Token Next() {
        for (;;) {
            SkipBlanks();
            // The position stays at the end, so further calls keep returning EndOfFile.
            if (pos_ >= text_.size()) return Token{TokenKind::EndOfFile, "", line_};
            const char c = text_[pos_];
            // Taken before the token is consumed, so a comment over several lines is reported at
            // the line where it opens.
            const int startLine = line_;
            if (c == '{') {
                // Comments do not nest: the first '}' closes, whatever stands in between.
                const size_t close = text_.find('}', pos_ + 1);
                if (close == std::string_view::npos)
                    Fail(startLine, IsDirective(pos_ + 1) ? "unterminated compiler directive: expected '}'"
                                                          : "unterminated comment: expected '}'");
                const bool directive = IsDirective(pos_ + 1);
                std::string body(text_.substr(pos_ + 1, close - pos_ - 1));
                AdvanceTo(close + 1);
                // {$R *.res} is dropped here, while {Form1} goes back to the parser as a token.
                if (directive) continue;
                return Token{TokenKind::BraceComment, std::move(body), startLine};
            }
            if (c == '(' && Peek(1) == '*') {
                // The search starts after the '*', so that "(*)" opens a comment and does not also
                // close it.
                const size_t close = text_.find("*)", pos_ + 2);
                if (close == std::string_view::npos)
                    Fail(startLine, IsDirective(pos_ + 2) ? "unterminated compiler directive: expected '*)'"
                                                          : "unterminated comment: expected '*)'");
                AdvanceTo(close + 2);
                continue;
            }
            if (c == '/' && Peek(1) == '/') {
                while (pos_ < text_.size() && text_[pos_] != '\r' && text_[pos_] != '\n') ++pos_;
                continue;
            }
            if (c == '\'' || c == '#') return Token{TokenKind::String, ScanString(), startLine};
            if (IsIdentStart(c)) {
                const size_t start = pos_;
                while (pos_ < text_.size() && IsIdentChar(text_[pos_])) ++pos_;
                return Token{TokenKind::Identifier, std::string(text_.substr(start, pos_ - start)), startLine};
            }
            // Any other character becomes a symbol of its own. The parser rejects one it does not
            // expect, with the line at hand.
            ++pos_;
            return Token{TokenKind::Symbol, std::string(1, c), startLine};
        }
    }

    [[noreturn]] void Fail(int line, const std::string& what) const { throw EProjectFileError(fileName_, line, what); }

private:
    char Peek(size_t ahead) const { return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0'; }
    bool IsDirective(size_t at) const { return at < text_.size() && text_[at] == '$'; }

    // Moves to Target, counting the line ends passed over.
    void AdvanceTo(size_t target) {
        while (pos_ < target) StepOne();
    }
    void StepOne() {
        const char c = text_[pos_++];
        // A "\r\n" pair counts once, at its '\n'; a '\r' standing alone counts by itself. Files
        // with any of the three line ends thus get the same numbers.
        if (c == '\n' || (c == '\r' && (pos_ >= text_.size() || text_[pos_] != '\n'))) ++line_;
    }
    void SkipBlanks() {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) StepOne();
    }

    // A string constant: quoted pieces ('It''s') and character codes (#13)
    // written next to each other.
    std::string ScanString() {
        // Pieces are joined until something other than a quote or '#' follows: 'It''s'#33 gives
        // "It's!", because the doubled quote adds one quote and code 33 is '!'.
        std::string value;
        for (;;) {
            if (Peek(0) == '\'') {
                ++pos_;
                for (;;) {
                    if (pos_ >= text_.size() || text_[pos_] == '\r' || text_[pos_] == '\n')
                        Fail(line_, "unterminated string: expected a closing quote on the same line");
                    if (text_[pos_] == '\'') {
                        // Of two quotes in a row the first is stepped over and the second is added
                        // below; a single one ends the piece.
                        if (Peek(1) != '\'') break;
                        ++pos_;
                    }
                    value += text_[pos_++];
                }
                ++pos_;
            } else if (Peek(0) == '#') {
                ++pos_;
                const bool hex = Peek(0) == '$';
                if (hex) ++pos_;
                const size_t start = pos_;
                while (pos_ < text_.size() && (hex ? std::isxdigit(static_cast<unsigned char>(text_[pos_]))
                                                   : std::isdigit(static_cast<unsigned char>(text_[pos_]))))
                    ++pos_;
                const size_t digits = pos_ - start;
                // No digits, or more than three, give 256, which the next test rejects; the limit
                // also keeps stoi within its range. #255 and #$FF pass, #256 and #$100 fail.
                const int code = digits == 0 || digits > 3
                                     ? 256
                                     : std::stoi(std::string(text_.substr(start, digits)), nullptr, hex ? 16 : 10);
                if (code > 255) Fail(line_, "expected a character code from #0 to #255");
                value += static_cast<char>(code);
            } else {
                return value;
            }
        }
    }

    std::string_view text_;
    const std::string& fileName_;
    size_t pos_ = 0;
    int line_ = 1;
};

// ---------------------------------------------------------------------------
// Programs, libraries and packages.

class ProjectSourceParser {
public:
    // The folder comes from the project file's own name, so relative unit paths do not depend on
    // the current folder as long as that name is absolute. fileName is held by reference and must
    // outlive the parser.
    ProjectSourceParser(std::string_view text, const std::string& fileName)
        : scanner_(text, fileName), fileName_(fileName), folder_(ProjectPathFolder(fileName)) {}

    // Between steps token_ holds the first token not yet used. Each helper expects its first token
    // there and leaves the one after its construct, so an Advance too many or too few upsets
    // everything that follows.
    ProjectDescription Parse() {
        ProjectDescription project;
        project.FileName = fileName_;
        Advance();
        if (IsKeyword("program")) project.Kind = ProjectKind::Program;
        else if (IsKeyword("library")) project.Kind = ProjectKind::Library;
        else if (IsKeyword("package")) project.Kind = ProjectKind::Package;
        else Expected("'program', 'library' or 'package'");
        Advance();
        project.Name = DottedName("a project name");
        if (project.Kind == ProjectKind::Program && IsSymbol("(")) SkipProgramParameters();
        ExpectSymbol(";");

        if (project.Kind != ProjectKind::Package) {
            // Only a uses clause directly after the header is read; without one the unit list
            // stays empty.
            if (IsKeyword("uses")) {
                Advance();
                UnitList(project.Units);
            }
            return project;  // the program block itself is not read
        }
        // The sections of a package may come in any order and more than once, each adding to the
        // same lists. Whatever follows "end." is not looked at.
        for (;;) {
            if (IsKeyword("requires")) {
                Advance();
                for (;;) {
                    project.Requires.push_back(DottedName("a package name"));
                    if (IsSymbol(";")) break;
                    ExpectSymbol(",", "',' or ';' after a required package");
                }
                Advance();
            } else if (IsKeyword("contains")) {
                Advance();
                UnitList(project.Units);
            } else if (IsKeyword("end")) {
                Advance();
                ExpectSymbol(".");
                return project;
            } else {
                Expected("'requires', 'contains' or 'end'");
            }
        }
    }

private:
    // Brace comments matter only after a file name in a unit list; UnitList calls the scanner
    // directly there, and everywhere else they are passed over here.
    void Advance() {
        do token_ = scanner_.Next();
        while (token_.Kind == TokenKind::BraceComment);
    }

    bool IsKeyword(const char* word) const {
        // Case is ignored, so PROGRAM and Program are the same word.
        return token_.Kind == TokenKind::Identifier && SameText(token_.Text, word);
    }
    bool IsSymbol(const char* symbol) const { return token_.Kind == TokenKind::Symbol && token_.Text == symbol; }

    std::string Describe(const Token& token) const {
        switch (token.Kind) {
            case TokenKind::EndOfFile: return "the end of the file";
            case TokenKind::String: return "a string";
            default: return "'" + token.Text + "'";
        }
    }
    [[noreturn]] void Expected(const std::string& what) const {
        scanner_.Fail(token_.Line, "expected " + what + " but found " + Describe(token_));
    }
    void ExpectSymbol(const char* symbol, const std::string& what = "") {
        if (!IsSymbol(symbol)) Expected(what.empty() ? "'" + std::string(symbol) + "'" : what);
        Advance();
    }

    // The parts are joined again from tokens, so blanks or comments around a dot vanish: "A . B"
    // gives "A.B".
    std::string DottedName(const std::string& what) {
        if (token_.Kind != TokenKind::Identifier) Expected(what);
        std::string name = token_.Text;
        Advance();
        while (IsSymbol(".")) {
            Advance();
            if (token_.Kind != TokenKind::Identifier) Expected("a name after '.'");
            name += "." + token_.Text;
            Advance();
        }
        return name;
    }

    // Entered with '(' as the current token, as in "program App(Input, Output);". At least one
    // name is required, so "()" is an error.
    void SkipProgramParameters() {
        Advance();
        for (;;) {
            if (token_.Kind != TokenKind::Identifier) Expected("a program parameter");
            Advance();
            if (IsSymbol(")")) break;
            ExpectSymbol(",", "',' or ')' in the program parameters");
        }
        Advance();
    }

    // Entries up to and including the closing ';'.
    void UnitList(std::vector<ProjectUnitEntry>& units) {
        std::unordered_map<std::string, int> firstLines;  // upper-cased unit name -> its line
        // Seeding with the units already listed catches a unit repeated in a second contains
        // section.
        for (const ProjectUnitEntry& listed : units) firstLines.emplace(UpperCase(listed.UnitName), listed.Line);
        for (;;) {
            ProjectUnitEntry entry;
            entry.Line = token_.Line;
            entry.UnitName = DottedName("a unit name");
            // emplace leaves an existing entry alone, so on a repeat at->second is still the line
            // of the first listing. With upper-cased keys, Main and MAIN are the same unit.
            if (auto [at, added] = firstLines.emplace(UpperCase(entry.UnitName), entry.Line); !added)
                scanner_.Fail(entry.Line, "unit '" + entry.UnitName + "' is listed twice (first on line " +
                                              std::to_string(at->second) + ")");
            if (IsKeyword("in")) {
                // Read without skipping comments: the string must follow "in" directly, and a
                // brace comment between them is an error.
                token_ = scanner_.Next();
                if (token_.Kind != TokenKind::String || token_.Text.empty())
                    Expected("a file name in quotes after 'in'");
                entry.HasInClause = true;
                // In a project in /p, 'sub\Unit1.pas' becomes /p/sub/Unit1.pas, whose letter case
                // is then corrected from the disk.
                entry.FileName = Resolve(ExpandProjectPath(token_.Text, folder_), entry.Line);
                // Keep brace comments here: the first that reads as a form
                // name ({Form1} or {Form1: TForm1}) belongs to the entry.
                for (token_ = scanner_.Next(); token_.Kind == TokenKind::BraceComment; token_ = scanner_.Next())
                    if (entry.FormName.empty()) ReadFormComment(token_.Text, entry);
            } else {
                // A unit without an "in" clause is looked for beside the project file, a dotted
                // A.B as A.B.pas. If it is not there the entry still keeps this path, since
                // FindOnDisk returns an unmatched path as it got it.
                entry.FileName = Resolve(ExpandProjectPath(entry.UnitName + ".pas", folder_), entry.Line);
            }
            // The entry is moved from here, so the message below takes the unit name from
            // units.back().
            units.push_back(std::move(entry));
            if (IsSymbol(";")) break;
            ExpectSymbol(",", "',' or ';' after unit '" + units.back().UnitName + "'");
        }
        Advance();
    }

    std::string Resolve(const std::string& path, int line) const {
        try {
            return FindOnDisk(path);
        } catch (const Exception& e) {
            // FindOnDisk knows no line; its complaint about two matching names is thrown again at
            // the line of the unit's entry.
            scanner_.Fail(line, e.what());
        }
    }

    // A form comment is exactly "Name" or "Name: TClass", as the IDE writes
    // it; "{ TODO : later }" and other notes name no form.
    static void ReadFormComment(const std::string& body, ProjectUnitEntry& entry) {
        const size_t colon = body.find(':');
        // Without a colon this is the whole body, since substr stops at the end of the text.
        const std::string name = body.substr(0, colon);
        std::string formClass;
        if (colon != std::string::npos) {
            const size_t start = body.find_first_not_of(' ', colon + 1);
            formClass = start == std::string::npos ? "" : body.substr(start);
        }
        // The name is not trimmed, so a blank after the brace already rules a comment out. Blanks
        // are allowed only between colon and class, and a colon with nothing after it names no
        // form either.
        if (!IsIdentifier(name) || (colon != std::string::npos && !IsIdentifier(formClass))) return;
        entry.FormName = name;
        entry.FormClass = formClass;
    }

    ProjectScanner scanner_;
    const std::string& fileName_;
    std::string folder_;
    Token token_;
};

// ---------------------------------------------------------------------------
// Project groups: a make file with a PROJECTS list and one rule per project.

struct MakeLine {
    std::string Text;
    // The first physical line of the joined text, which is where errors point.
    int Line;
};

std::vector<MakeLine> LogicalLines(std::string_view text, const std::string& fileName) {
    std::vector<MakeLine> lines;
    std::string pending;
    int pendingLine = 0;
    int line = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        ++line;
        size_t end = pos;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
        std::string_view physical = text.substr(pos, end - pos);
        // Steps over "\r\n" as one line end. At the end of the text this passes the size, which
        // ends the loop.
        pos = end + (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n' ? 2 : 1);

        // Zero means that no line is being collected; real lines count from 1.
        if (pendingLine == 0) pendingLine = line;
        while (!physical.empty() && (physical.back() == ' ' || physical.back() == '\t')) physical.remove_suffix(1);
        // Trailing blanks are already gone, so a backslash followed by spaces still continues the
        // line.
        const bool continues = !physical.empty() && physical.back() == '\\';
        if (continues) physical.remove_suffix(1);
        pending += physical;
        if (continues) {
            pending += ' ';
            continue;
        }
        lines.push_back(MakeLine{std::move(pending), pendingLine});
        // A moved-from string has no defined content, so it is cleared before the next line is
        // collected.
        pending.clear();
        pendingLine = 0;
    }
    // Still set only when the text ran out right after a continued line.
    if (pendingLine != 0)
        throw EProjectFileError(fileName, pendingLine, "expected a line after the line continuation '\\'");
    return lines;
}

std::vector<std::string> SplitWords(std::string_view text) {
    std::vector<std::string> words;
    std::istringstream in{std::string(text)};
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

}  // namespace

// The base class is initialised before the members, so the message is built from fileName before
// it is moved. What keeps the bare reason, without the file and line that the full message
// carries.
EProjectFileError::EProjectFileError(std::string fileName, int line, const std::string& what)
    : Exception(ErrorText(fileName, line, what)), FileName(std::move(fileName)), Line(line), What(what) {}

ProjectDescription ParseProjectSource(std::string_view text, const std::string& fileName) {
    return ProjectSourceParser(text, fileName).Parse();
}

ProjectGroupDescription ParseProjectGroupSource(std::string_view text, const std::string& fileName) {
    struct Rule {
        std::string Target;
        std::vector<std::string> Dependencies;
        int Line;
    };
    // Everything is collected first and resolved after the loop, so a rule may stand before or
    // after the PROJECTS line.
    std::vector<std::string> projects;
    int projectsLine = 0;
    std::vector<Rule> rules;

    for (const MakeLine& line : LogicalLines(text, fileName)) {
        const std::string& s = line.Text;
        const std::string trimmed = Trim(s);
        // The trimmed text is tested before the indent, so blank lines and those starting with '#'
        // or '!' are skipped even when indented or ahead of the first rule.
        if (trimmed.empty() || trimmed[0] == '#' || trimmed[0] == '!') continue;
        // An indented line is a command of the rule above it. Commands are not kept; the only
        // demand is that some rule came before.
        if (s[0] == ' ' || s[0] == '\t') {
            if (rules.empty()) throw EProjectFileError(fileName, line.Line, "expected a rule before this command line");
            continue;
        }
        const size_t equals = s.find('=');
        const size_t colon = s.find(':');
        // Whichever sign comes first decides: "X = a:b" is an assignment, "a: b=c" is a rule.
        if (equals != std::string::npos && (colon == std::string::npos || equals < colon)) {
            const std::string name = Trim(s.substr(0, equals));
            if (!IsIdentifier(name))
                throw EProjectFileError(fileName, line.Line, "expected a variable name before '='");
            // The name must match in exact case, and a later PROJECTS line replaces an earlier
            // one. Values of other variables are not stored.
            if (name == "PROJECTS") {
                projects = SplitWords(s.substr(equals + 1));
                projectsLine = line.Line;
            }
        } else if (colon != std::string::npos) {
            Rule rule{Trim(s.substr(0, colon)), SplitWords(s.substr(colon + 1)), line.Line};
            if (rule.Target.empty()) throw EProjectFileError(fileName, line.Line, "expected a target before ':'");
            rules.push_back(std::move(rule));
        } else {
            throw EProjectFileError(fileName, line.Line,
                                    "expected an assignment (NAME = value), a rule (target: project file) "
                                    "or an indented command line");
        }
    }
    // An empty "PROJECTS =" does set the line, and gives a group without projects; only a missing
    // one is an error.
    if (projectsLine == 0) {
        const int lastLine = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
        throw EProjectFileError(fileName, lastLine, "expected a line 'PROJECTS = ...' listing the projects");
    }

    ProjectGroupDescription group;
    group.FileName = fileName;
    const std::string folder = ProjectPathFolder(fileName);
    std::unordered_map<std::string, const Rule*> ruleOf;  // upper-cased target -> its first rule
    // The map points into rules, which must not grow from here on, or the pointers would dangle.
    // With two rules for one target emplace keeps the first.
    for (const Rule& r : rules) ruleOf.emplace(UpperCase(r.Target), &r);
    std::unordered_set<std::string> listed;
    for (const std::string& target : projects) {
        if (!listed.insert(UpperCase(target)).second)
            throw EProjectFileError(fileName, projectsLine, "project '" + target + "' is listed twice");
        auto found = ruleOf.find(UpperCase(target));
        const Rule* rule = found == ruleOf.end() ? nullptr : found->second;
        if (!rule)
            throw EProjectFileError(fileName, projectsLine,
                                    "expected a rule '" + target + ": <project file>' for project '" + target + "'");
        // The empty test has to come first, as the others read element 0. Only this first
        // dependency is used, and its extension may be in any case.
        if (rule->Dependencies.empty() ||
            !(EndsWithText(rule->Dependencies[0], ".dpr") || EndsWithText(rule->Dependencies[0], ".dpk")))
            throw EProjectFileError(fileName, rule->Line,
                                    "expected a project file (.dpr or .dpk) after '" + rule->Target + ":'");
        std::string project;
        try {
            // Relative to the group file's folder, not the current one. A file that is not on disk
            // is still listed under its expanded path; only a clash of two names throws.
            project = FindOnDisk(ExpandProjectPath(rule->Dependencies[0], folder));
        } catch (const Exception& e) {
            throw EProjectFileError(fileName, rule->Line, e.what());
        }
        group.Projects.push_back(ProjectGroupEntry{target, project});
    }
    return group;
}

std::string ReadProjectFileText(const std::string& fileName) {
    try {
        return ReadFileBytes(fileName);
    } catch (const EFOpenError& e) {
        throw EProjectFileError(fileName, 0, "cannot open the file (" + e.Reason + ")");
    }
}

namespace {
// Fixes the name against the current folder once, so the paths derived from it stay right if the
// current folder changes later.
std::string FullPath(const std::string& fileName) {
    return ExpandProjectPath(fileName, std::filesystem::current_path().string());
}
}  // namespace

ProjectDescription ReadProjectFile(const std::string& fileName) {
    const std::string full = FullPath(fileName);
    // The full name serves twice: to open the file, and as the base from which the parser takes
    // the folder of the units.
    return ParseProjectSource(ReadProjectFileText(full), full);
}

ProjectGroupDescription ReadProjectGroupFile(const std::string& fileName) {
    const std::string full = FullPath(fileName);
    return ParseProjectGroupSource(ReadProjectFileText(full), full);
}

// ---------------------------------------------------------------------------
// Paths

std::string NormalizeProjectPath(std::string_view path) {
    // Either slash is accepted on input, while the result uses '/' alone.
    const bool absolute = !path.empty() && (path[0] == '/' || path[0] == '\\');
    std::vector<std::string> segments;
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t end = path.find_first_of("/\\", pos);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view segment = path.substr(pos, end - pos);
        // After the last segment this is size + 1, which ends the loop; a trailing slash gives one
        // more pass with an empty segment, which is skipped.
        pos = end + 1;
        if (segment.empty() || segment == ".") continue;
        if (segment == "..") {
            // A ".." removes the segment before it. With none left, a relative path keeps it and
            // an absolute one drops it: "a/../../b" gives "../b", "/a/../../b" gives "/b". A kept
            // ".." must not be removed by the next one, hence the second test.
            if (!segments.empty() && segments.back() != "..") segments.pop_back();
            else if (!absolute) segments.emplace_back("..");
            continue;
        }
        segments.emplace_back(segment);
    }
    std::string result = absolute ? "/" : "";
    for (size_t i = 0; i < segments.size(); ++i) {
        if (i > 0) result += '/';
        result += segments[i];
    }
    // "a/.." and an empty path both come out as "."; an absolute path has at least its "/".
    if (result.empty()) result = ".";
    return result;
}

std::string ExpandProjectPath(std::string_view name, std::string_view folder) {
    // An absolute name ignores the folder.
    if (!name.empty() && (name[0] == '/' || name[0] == '\\')) return NormalizeProjectPath(name);
    // An empty folder stands for the current one. With folder "/p/src", "..\lib\A.pas" is joined
    // to "/p/src/..\lib\A.pas" and normalised to "/p/lib/A.pas".
    std::string joined = folder.empty() ? std::filesystem::current_path().string() : std::string(folder);
    joined += '/';
    joined += name;
    return NormalizeProjectPath(joined);
}

std::string ProjectPathFolder(std::string_view path) {
    const std::string normal = NormalizeProjectPath(path);
    // Normalising first leaves '/' as the one separator to look for. "App.dpr" then gives ".",
    // "/App.dpr" gives "/" and "/p/App.dpr" gives "/p"; the root needs its own case, since cutting
    // at position 0 would leave nothing.
    const size_t slash = normal.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return normal.substr(0, slash);
}

}  // namespace qv
