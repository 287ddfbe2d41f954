// The example project group: its files agree with each other, and it survives
// being opened, edited, undone, saved and opened again.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "host/EditBuffer.h"
#include "host/ProjectFiles.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// The checked-in example tree. The plain tests read it in place, the fixture copies it, and the
// last test compares a copy with it, so nothing may write below this path.
const std::string kExamples = NormalizeProjectPath(std::string(QV_SOURCE_DIR) + "/examples");

std::string ChangeExtension(const std::string& fileName, const std::string& ext) {
    return fs::path(fileName).replace_extension(ext).string();
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Every project of the group, then the package.
std::vector<ProjectDescription> ExampleProjects(const std::string& root) {
    // A unit that two projects list comes back once under each of them, so a caller that changes
    // files has to skip repeats itself.
    std::vector<ProjectDescription> projects;
    for (const ProjectGroupEntry& entry : ReadProjectGroupFile(root + "/Demo.bpg").Projects)
        projects.push_back(ReadProjectFile(entry.FileName));
    // The package is read by its own path because the loop above yields just the projects that the
    // group file lists.
    projects.push_back(ReadProjectFile(root + "/Tools/DemoPkg.dpk"));
    return projects;
}

TEST(Examples, DelphiFilesUseCrLfOnly) {
    int checked = 0;
    for (const auto& item : fs::recursive_directory_iterator(kExamples)) {
        const std::string ext = item.path().extension().string();
        // The comparison is case-sensitive, so a file ending in .PAS would be skipped here and
        // would not count towards the total below.
        if (ext != ".pas" && ext != ".dfm" && ext != ".dpr" && ext != ".dpk" && ext != ".inc" && ext != ".bpg")
            continue;
        const std::string text = ReadProjectFileText(item.path().string());
        for (size_t i = 0; i < text.size(); ++i) {
            const bool lf = text[i] == '\n';
            const bool cr = text[i] == '\r';
            // A line feed needs a carriage return before it, and a carriage return needs a line
            // feed after it. The tests for the first and last index come first so that no
            // neighbour outside the text is read. "a\r\nb" passes, "a\nb" fails at offset 1 and a
            // text ending in "\r" fails at its last offset.
            if ((lf && (i == 0 || text[i - 1] != '\r')) || (cr && (i + 1 == text.size() || text[i + 1] != '\n'))) {
                ADD_FAILURE() << item.path() << " has a bare line end at offset " << i;
                // One report per file is enough; a file with bare line ends throughout would
                // otherwise flood the output.
                break;
            }
        }
        ++checked;
    }
    // The exact count keeps the test from passing on an empty walk. It has to change whenever a
    // file with one of these extensions joins or leaves the examples.
    EXPECT_EQ(checked, 13);
}

TEST(Examples, UnitsFormsAndProjectsAgree) {
    const std::regex unitHeading(R"(^unit\s+(\w+)\s*;)", std::regex::icase);
    const std::regex include(R"(\{\$I\s+([^}\s]+)\s*\})", std::regex::icase);
    // For "  object Button1: TButton" the captures are Button1 and TButton.
    const std::regex component(R"(^\s*object\s+(\w+)\s*:\s*(\w+)\s*$)");
    const std::regex event(R"(^\s*On\w+\s*=\s*(\w+)\s*$)");
    int forms = 0;
    bool defaultNames = false;
    for (const ProjectDescription& project : ExampleProjects(kExamples)) {
        const std::string projectText = ReadProjectFileText(project.FileName);
        for (const ProjectUnitEntry& unit : project.Units) {
            // Without an in clause the project gives no path for the unit, so there is no source
            // to compare.
            if (!unit.HasInClause) continue;
            SCOPED_TRACE(unit.FileName);
            const std::string source = ReadProjectFileText(unit.FileName);
            // The match refers to the string it was made from, so its captures must be used before
            // that string changes. This is why formClass below is a copy: line is overwritten on
            // each pass.
            std::smatch match;
            ASSERT_TRUE(std::regex_search(source, match, unitHeading));
            EXPECT_EQ(match[1].str(), unit.UnitName);
            // Include names are resolved against the folder of the unit that includes them, not
            // against the project's folder.
            for (auto it = std::sregex_iterator(source.begin(), source.end(), include); it != std::sregex_iterator(); ++it)
                EXPECT_TRUE(fs::exists(ProjectPathFolder(unit.FileName) + "/" + (*it)[1].str())) << (*it)[1];
            // A unit listed without a form must not link a form file either, and it has nothing
            // more to check.
            if (unit.FormName.empty()) {
                EXPECT_FALSE(Contains(source, "{$R *.dfm}"));
                continue;
            }

            ++forms;
            EXPECT_TRUE(Contains(source, "{$R *.dfm}"));
            // The form file is expected beside the unit under the same base name, which is what
            // {$R *.dfm} stands for.
            std::ifstream dfm(ChangeExtension(unit.FileName, ".dfm"), std::ios::binary);
            ASSERT_TRUE(dfm) << "no form file";
            std::string formClass;
            for (std::string line; std::getline(dfm, line);) {
                // The stream is binary, so getline leaves the carriage return of each CRLF on the
                // line.
                if (!line.empty() && line.back() == '\r') line.pop_back();
                if (std::regex_match(line, match, component)) {
                    // The first object in a form file is the form itself. It sets formClass, which
                    // the checks for later components and events build on.
                    if (formClass.empty()) {
                        formClass = match[2];
                        EXPECT_EQ(match[1].str(), unit.FormName) << "the form file's root object";
                        EXPECT_TRUE(Contains(source, formClass + " = class(TForm)"));
                        // For a form NotesForm of class TNotesForm the project must contain
                        // "CreateForm(TNotesForm, NotesForm)".
                        EXPECT_TRUE(Contains(projectText, "CreateForm(" + formClass + ", " + unit.FormName + ")"));
                    } else {
                        // Nested components are owned by the form too, so each one needs a field
                        // in the form class however deep it lies.
                        EXPECT_TRUE(Contains(source, "    " + match[1].str() + ": " + match[2].str() + ";"))
                            << "field for " << line;
                        // The flag collects over all forms of all projects; one Button1 anywhere
                        // is enough.
                        defaultNames |= match[1].str() == "Button1";
                    }
                } else if (std::regex_match(line, match, event)) {
                    // A handler must be both declared in the class and implemented under the class
                    // name. The declaration is matched with its parameter list, so the example
                    // forms may use only events that take just Sender.
                    EXPECT_TRUE(Contains(source, "procedure " + match[1].str() + "(Sender: TObject);")) << line;
                    EXPECT_TRUE(Contains(source, "procedure " + formClass + "." + match[1].str() + "(")) << line;
                }
            }
        }
    }
    EXPECT_EQ(forms, 3);
    EXPECT_TRUE(defaultNames) << "a form with the IDE's default component names";
}

std::string ReadAll(const std::string& fileName) { return ReadProjectFileText(fileName); }

// Binary mode keeps the CRLF line ends as given. The stream closes on return, so the file can be
// read back straight away. A failed assertion leaves this function only, not the test that called
// it.
void WriteAll(const std::string& fileName, const std::string& text) {
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    out << text;
    ASSERT_TRUE(out.good()) << fileName;
}

class ExampleCopy : public ::testing::Test {
protected:
    void SetUp() override {
        // The test name keeps the fixture's tests apart, while the seed alone is the same for all
        // tests of a run.
        root_ = fs::temp_directory_path() / ("qv-examples-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A directory left by an earlier run would make the copy fail, as fs::copy does not
        // overwrite files unless told to.
        fs::remove_all(root_);
        fs::copy(kExamples, root_, fs::copy_options::recursive);
    }
    void TearDown() override { fs::remove_all(root_); }
    // Normalised like kExamples, so that it can be compared as a string with the file names the
    // project reader returns.
    std::string Root() const { return NormalizeProjectPath(root_.string()); }
    fs::path root_;
};

// Deletes every brace comment that is not a directive, front to back, one
// writer (one undo step) per comment, as the comment striper does.
size_t DeleteBraceComments(EditBuffer& buffer) {
    size_t count = 0;
    for (size_t from = 0;;) {
        // The text is fetched again on each pass because the last deletion moved everything behind
        // it.
        const std::string text = buffer.Text();
        size_t open = text.find('{', from);
        // Skips directives such as {$R *.dfm}, which must survive.
        while (open != std::string::npos && open + 1 < text.size() && text[open + 1] == '$')
            open = text.find('{', open + 1);
        if (open == std::string::npos) return count;
        const size_t close = text.find('}', open);
        // The writer lives for one pass of the loop, which is what makes each comment its own undo
        // step.
        EditBufferWriter writer = buffer.CreateUndoableWriter();
        writer.CopyTo(open);
        // The end is exclusive, so close + 1 takes the closing brace along. In "a{x}b" open is 1
        // and close is 3; the characters 1 to 3 go and "ab" stays.
        writer.DeleteTo(close + 1);
        // What followed the comment now starts at open, so the search resumes there and also finds
        // a comment that touched the deleted one.
        from = open;
        ++count;
    }
}

TEST_F(ExampleCopy, EditUndoSaveAndReopen) {
    std::vector<std::string> done;
    for (const ProjectDescription& project : ExampleProjects(Root())) {
        for (const ProjectUnitEntry& unit : project.Units) {
            // A shared unit must not be edited twice: its file is already stripped after the first
            // time, so the step count would be zero and the assertion below would fail.
            if (!unit.HasInClause || std::find(done.begin(), done.end(), unit.FileName) != done.end()) continue;
            done.push_back(unit.FileName);
            SCOPED_TRACE(unit.FileName);
            const std::string original = ReadAll(unit.FileName);
            EditBuffer buffer(original);
            const int lines = buffer.LineCount();

            const size_t steps = DeleteBraceComments(buffer);
            ASSERT_GT(steps, 0u);
            const std::string stripped = buffer.Text();
            EXPECT_FALSE(Contains(stripped, "{ "));
            EXPECT_EQ(buffer.UndoCount(), steps);
            EXPECT_TRUE(buffer.Modified());

            // Undo returns false once no step is left. Going all the way back must also clear the
            // modified state, not just restore the text.
            while (buffer.Undo()) {}
            EXPECT_EQ(buffer.Text(), original);
            EXPECT_EQ(buffer.LineCount(), lines);
            EXPECT_FALSE(buffer.Modified());
            // Redo has to reach the stripped text again, since that is what gets written below.
            while (buffer.Redo()) {}
            ASSERT_EQ(buffer.Text(), stripped);

            WriteAll(unit.FileName, buffer.Text());
            buffer.MarkSaved();
            const std::string reopened = ReadAll(unit.FileName);
            EXPECT_EQ(reopened, stripped);
            EXPECT_EQ(EditBuffer(reopened).LineCount(), buffer.LineCount());
        }
    }
    EXPECT_EQ(done.size(), 5u) << "units shared by two projects are edited once";
}

TEST_F(ExampleCopy, AddedUnitShowsInTheReopenedProject) {
    const std::string dpr = Root() + "/Notes/Notes.dpr";
    EditBuffer buffer(ReadAll(dpr));
    // The anchor stops before the character that ends the entry, so that character ends the
    // inserted entry instead.
    const std::string anchor = "  NoteStore in 'NoteStore.pas'";
    const size_t at = buffer.Text().find(anchor);
    ASSERT_NE(at, std::string::npos);
    {
        // The block ends the writer, and with it the undo step, before the buffer is read for
        // saving.
        EditBufferWriter writer = buffer.CreateUndoableWriter();
        writer.CopyTo(at + anchor.size());
        // In the file the path has single backslashes. The name in braces after it is what the
        // reader reports as the form.
        writer.Insert(",\r\n  Extra in '..\\Shared\\Extra.pas' {ExtraForm}");
    }
    WriteAll(dpr, buffer.Text());

    const ProjectDescription project = ReadProjectFile(dpr);
    ASSERT_EQ(project.Units.size(), 5u);
    EXPECT_EQ(project.Units[4].UnitName, "Extra");
    // The path in the project is relative to the Notes folder, so "..\Shared\Extra.pas" becomes
    // Shared/Extra.pas below the root.
    EXPECT_EQ(project.Units[4].FileName, Root() + "/Shared/Extra.pas");
    EXPECT_EQ(project.Units[4].FormName, "ExtraForm");
    EXPECT_EQ(project.Units[4].Line, 11);

    // The two inserted lines' worth of text came from one writer, so a single undo removes it all.
    ASSERT_TRUE(buffer.Undo());
    WriteAll(dpr, buffer.Text());
    // Compared with the untouched example, which shows that reading, editing, undoing and writing
    // lose no byte.
    EXPECT_EQ(ReadAll(dpr), ReadAll(kExamples + "/Notes/Notes.dpr"));
    EXPECT_EQ(ReadProjectFile(dpr).Units.size(), 4u);
}

}  // namespace
}  // namespace qv
