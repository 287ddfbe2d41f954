#pragma once
// Readers of Delphi project files: programs and libraries (.dpr), packages
// (.dpk) and project groups (.bpg).  Each gives a plain description with full
// paths; a missing or malformed file raises EProjectFileError naming the file
// and the line.
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/System.h"

namespace qv {

// "<file>(<line>): <what was expected>"; line 0 when the file cannot be read.
class EProjectFileError : public Exception {
public:
    EProjectFileError(std::string fileName, int line, const std::string& what);
    std::string FileName;
    int Line;
    std::string What;
};

enum class ProjectKind { Program, Library, Package };

// One entry of a uses or contains list.
struct ProjectUnitEntry {
    std::string UnitName;
    // Full path: the `in '...'` path resolved from the project's folder, or
    // the unit name + ".pas" in the project's folder when there is no path.
    std::string FileName;
    bool HasInClause = false;  // units without one come from the library path
    std::string FormName;      // from {Form1} or {Form1: TForm1}; empty if none
    std::string FormClass;     // from {Form1: TForm1}; empty if not given
    int Line = 0;              // where the entry's unit name stands
};

struct ProjectDescription {
    std::string FileName;  // full path of the project file
    ProjectKind Kind = ProjectKind::Program;
    std::string Name;                     // the name after program/library/package
    std::vector<ProjectUnitEntry> Units;  // uses (program, library) or contains (package), in order
    std::vector<std::string> Requires;    // a package's requires list
};

struct ProjectGroupEntry {
    std::string Target;    // the make target, e.g. "Notes.exe"
    std::string FileName;  // full path of its .dpr or .dpk
};

struct ProjectGroupDescription {
    std::string FileName;
    std::vector<ProjectGroupEntry> Projects;  // in the order of the PROJECTS line
};

// Parses project text; FileName names the file in errors and gives the folder
// relative paths are resolved from.  The kind follows the text (program,
// library or package), not the extension.
ProjectDescription ParseProjectSource(std::string_view text, const std::string& fileName);
ProjectGroupDescription ParseProjectGroupSource(std::string_view text, const std::string& fileName);

// Read the file, then parse it; FileName may be relative to the current folder.
ProjectDescription ReadProjectFile(const std::string& fileName);
ProjectGroupDescription ReadProjectGroupFile(const std::string& fileName);

// Whole file as bytes; EProjectFileError (line 0) when it cannot be read.
std::string ReadProjectFileText(const std::string& fileName);

// Path helpers.  Backslashes count as separators and become '/'; "." and
// ".." segments are folded ("/.." stays at the root); repeated separators
// collapse; a trailing separator is dropped (except for the root).
std::string NormalizeProjectPath(std::string_view path);
// Name resolved against Folder unless it is absolute (starts with a
// separator); an empty Folder means the current folder.
std::string ExpandProjectPath(std::string_view name, std::string_view folder);
// The folder part of a path, without the trailing separator ("/" for the root).
std::string ProjectPathFolder(std::string_view path);

}  // namespace qv
