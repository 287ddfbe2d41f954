// The command "QuotedStr Expert" of the add-in loaded into the headless IDE:
// when it may run, what it makes of stream and column blocks, and that it
// leaves nothing selected, also when the editor refuses a change.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "host/Host.h"
#include "host/HostEditor.h"
#include "host/HostModuleServices.h"
#include "host/HostModules.h"
#include "platform/rtl/Registry.h"
#include "platform/rtl/Shell.h"
#include "tests/support/AddinHostTest.h"
#include "tests/support/RecordingDialogDriver.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

const char* const kCommand = "Quorvel/QuotedStr Expert";

// A selection as the status bar counts it: lines and columns from 1, the
// end just past a stream block, the last column of a column block.
struct TSelection {
    int Line1, Col1, Line2, Col2;
    TOTABlockType Style = btNonInclusive;
};

struct TConversion {
    const char* what;
    const char* text;
    TSelection selection;
    const char* expected;
};

class QuoteCommand : public TAddinHostTest {
protected:
    QuoteCommand() : TAddinHostTest("qvquote", driver_) {}
    // Opens a unit holding Text, with a form file next to it when WithForm.
    THostSourceEditor& OpenUnit(const std::string& text, bool withForm = true, const std::string& name = "Unit1") {
        const fs::path unit = Write(name + ".pas", text);
        if (withForm) Write(name + ".dfm", "object Form1: TForm1\r\nend\r\n");
        host_->Modules().OpenModule(unit.string());
        THostModule* module = host_->Modules().FindHostModule(unit.string());
        if (!module || !module->SourceEditor()) throw std::runtime_error(unit.string() + " did not open");
        return *module->SourceEditor();
    }
    static void Select(THostSourceEditor& editor, const TSelection& s) {
        editor.SetBlockType(s.Style);
        editor.SetBlockBegin({int16_t(s.Col1), s.Line1});
        editor.SetBlockEnd({int16_t(s.Col2), s.Line2});
        editor.SetBlockVisible(true);
        editor.View(0)->SetCursorPos({int16_t(s.Col2), s.Line2});
    }
    // Whether the command is enabled, as the menu shows it once the IDE is idle.
    bool CommandEnabled() {
        host_->App().DoIdle();
        TMenuItem* item = host_->FindMenuItem(kCommand);
        if (!item) ADD_FAILURE() << "no menu item " << kCommand;
        return item && item->Enabled() && item->Visible();
    }
    void Run() {
        driver_.Shown.clear();
        ASSERT_TRUE(host_->ClickMenu(kCommand));
    }
    // Nothing is selected: the block's ends meet, it is hidden or marks
    // nothing, and the command is off until something is selected again.
    void ExpectCollapsed(THostSourceEditor& editor) {
        EXPECT_EQ(editor.GetBlockStart(), editor.GetBlockAfter());
        EXPECT_TRUE(!editor.GetBlockVisible() || editor.BlockText().empty()) << editor.BlockText();
        EXPECT_FALSE(CommandEnabled());
    }
    // Each row's text, alone in the IDE, quoted with its selection.
    template <size_t N>
    void ExpectConversions(const TConversion (&rows)[N]) {
        for (const TConversion& row : rows) {
            SCOPED_TRACE(row.what);
            host_->CloseModules();
            THostSourceEditor& editor = OpenUnit(row.text);
            Select(editor, row.selection);
            Run();
            EXPECT_EQ(driver_.Shown, std::vector<std::string>{});
            EXPECT_EQ(editor.Buffer().Text(), row.expected);
            ExpectCollapsed(editor);
        }
    }

    TRecordingDialogDriver driver_;
};

TEST_F(QuoteCommand, FirstInTheMenuWithItsIcon) {
    auto* action = dynamic_cast<TCustomAction*>(host_->AppBuilder()->FindComponent("QuotedStrAction"));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->Caption(), "QuotedStr Expert");
    EXPECT_EQ(action->Hint(), "QuotedStr Expert");
    EXPECT_EQ(action->Category, "Quorvel");
    EXPECT_GE(action->ImageIndex(), 0);
    TMenuItem* root = host_->FindMenuItem("Quorvel");
    ASSERT_NE(root, nullptr);
    ASSERT_GT(root->Count(), 0);
    EXPECT_EQ(root->Items(0)->Name(), "QuotedStrActionMenuItem");
    EXPECT_EQ(root->Items(0)->Action(), action);
}

// The command runs only on a non-blank selection in the view of a unit with
// a form, while the form file is not the file in front.
TEST_F(QuoteCommand, WhenTheCommandIsEnabled) {
    struct Row {
        const char* what;
        bool withForm;
        const char* formExtension;
        TSelection selection;
        enum { Nothing, CloseViews, FormInFront, HideBlock } change;
        bool enabled;
    };
    const char* const text = "unit Unit1;\r\n  \t \r\nend.\r\n";
    const Row rows[] = {
        {"a word selected", true, ".dfm", {1, 6, 1, 11}, Row::Nothing, true},
        {"a column block", true, ".dfm", {1, 1, 3, 3, btColumn}, Row::Nothing, true},
        {"a whole line", true, ".dfm", {3, 1, 3, 1, btLine}, Row::Nothing, true},
        {"no form", false, "", {1, 6, 1, 11}, Row::Nothing, false},
        {"nothing selected", true, ".dfm", {1, 6, 1, 6}, Row::Nothing, false},
        {"blanks, a tab and line ends only", true, ".dfm", {1, 12, 3, 1}, Row::Nothing, false},
        {"a column block one column wide marks nothing", true, ".dfm", {1, 2, 3, 2, btColumn}, Row::Nothing, false},
        {"no edit view", true, ".dfm", {1, 6, 1, 11}, Row::CloseViews, false},
        {"the block hidden", true, ".dfm", {1, 6, 1, 11}, Row::HideBlock, false},
        {"the form shown as text", true, ".dfm", {1, 6, 1, 11}, Row::FormInFront, false},
        // The form file's extension is compared with ".dfm" letter by letter.
        {"a form file named .DFM in front", true, ".DFM", {1, 6, 1, 11}, Row::FormInFront, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        host_->CloseModules();
        fs::remove(dir_ / "Unit1.dfm");
        fs::remove(dir_ / "Unit1.DFM");
        if (row.withForm) Write(std::string("Unit1") + row.formExtension, "object Form1: TForm1\r\nend\r\n");
        THostSourceEditor& editor = OpenUnit(text, false);
        Select(editor, row.selection);
        if (row.change == Row::CloseViews) editor.CloseViews();
        if (row.change == Row::FormInFront) editor.Module()->SetCurrentEditor(1);
        if (row.change == Row::HideBlock) editor.SetBlockVisible(false);
        EXPECT_EQ(CommandEnabled(), row.enabled);
        EXPECT_EQ(editor.Buffer().Text(), text);
    }
    host_->CloseModules();
    EXPECT_FALSE(CommandEnabled()) << "nothing open";
}

TEST_F(QuoteCommand, AnInactiveExpertHidesItsCommand) {
    TRegIniFile("Software\\Borland\\Delphi\\6.0\\Quorvel\\").WriteBool("QuotedStrExpert", "Active", false);
    host_.reset();
    Start();
    Select(OpenUnit("unit Unit1;\r\n"), {1, 1, 1, 5});
    EXPECT_FALSE(CommandEnabled());
    EXPECT_FALSE(host_->ClickMenu(kCommand));
}

// Every line of a stream, inclusive or line block becomes one quoted string;
// the result's lines end as the buffer's lines do.
TEST_F(QuoteCommand, StreamBlocks) {
    const TConversion rows[] = {
        {"a word", "x := Hello;\r\n", {1, 6, 1, 11}, "x := 'Hello';\r\n"},
        {"quotes are doubled", "s := it's;\r\n", {1, 6, 1, 10}, "s := 'it''s';\r\n"},
        {"a quoted string is quoted again", "s := 'a';\r\n", {1, 6, 1, 9}, "s := '''a''';\r\n"},
        {"indentation moves inside the quotes", "abc\r\n  x\r\nend", {1, 1, 2, 4}, "'abc'\r\n'  x'\r\nend"},
        {"a line break at the end is lost", "abc\r\nnext\r\n", {1, 1, 2, 1}, "'abc'next\r\n"},
        {"a blank line in the middle", "a\r\n\r\nb\r\n", {1, 1, 3, 2}, "'a'\r\n''\r\n'b'\r\n"},
        {"trailing blanks stay inside", "ab  \r\n", {1, 1, 1, 5}, "'ab  '\r\n"},
        {"a LF buffer gains no CR", "abc\n  x\ny\n", {1, 1, 3, 2}, "'abc'\n'  x'\n'y'\n"},
        {"a CR buffer keeps its CR", "abc\r  x\r", {1, 1, 2, 4}, "'abc'\r'  x'\r"},
        {"a block marked backwards", "x := Hello;\r\n", {1, 11, 1, 6}, "x := 'Hello';\r\n"},
        {"an inclusive block", "x := Hello;\r\n", {1, 6, 1, 10, btInclusive}, "x := 'Hello';\r\n"},
        {"a line block", "a\r\nb c\r\nd\r\ne\r\n", {2, 2, 3, 1, btLine}, "a\r\n'b c'\r\n'd'e\r\n"},
        {"a line block on the last line", "a\r\nb", {2, 1, 2, 1, btLine}, "a\r\n'b'"},
    };
    ExpectConversions(rows);
}

// Each line's marked columns become a quoted string in place; a blank piece
// becomes as many blanks as the block is wide.
TEST_F(QuoteCommand, ColumnBlocks) {
    const TConversion rows[] = {
        {"a quote in the piece", "s := it's;\r\n", {1, 6, 1, 9, btColumn}, "s := 'it''s';\r\n"},
        {"three lines",
         "    Button1: TButton;\r\n    Button2: TButton;\r\n    Edit3: TEdit;\r\n",
         {1, 5, 3, 11, btColumn},
         "    'Button1': TButton;\r\n    'Button2': TButton;\r\n    'Edit3: 'TEdit;\r\n"},
        {"blanks and tabs make a run of blanks", "a\t\tb\r\nc  d\r\nexyz\r\n", {1, 2, 3, 3, btColumn},
         "a'  'b\r\nc'  'd\r\ne'xy'z\r\n"},
        {"a line ending inside the block", "abcdef\r\nab\r\n", {1, 2, 2, 4, btColumn}, "a'bcd'ef\r\na'b'\r\n"},
        {"a line ending before the block", "abcdef\r\nab\r\n", {1, 3, 2, 6, btColumn}, "ab'cdef'\r\nab'    '\r\n"},
        {"an empty line", "abc\r\n\r\nabc\r\n", {1, 2, 3, 3, btColumn}, "a'bc'\r\n'  '\r\na'bc'\r\n"},
        {"a block marked backwards", "abcd\r\nefgh\r\n", {2, 3, 1, 2, btColumn}, "a'bc'd\r\ne'fg'h\r\n"},
        {"a LF buffer gains no CR", "abcd\nefgh\n", {1, 2, 2, 3, btColumn}, "a'bc'd\ne'fg'h\n"},
        {"a block reaching past the last line", "abcd\r\nefgh", {1, 2, 4, 3, btColumn}, "a'bc'd\r\ne'fg'h"},
    };
    ExpectConversions(rows);
}

// The editor refuses the change (another writer holds the buffer): the
// command stops with the editor's error and nothing stays selected.
TEST_F(QuoteCommand, AnErrorInTheColumnLoopStillCollapsesTheBlock) {
    const std::string text = "abcd\r\nefgh\r\n";
    THostSourceEditor& editor = OpenUnit(text);
    Select(editor, {1, 2, 2, 3, btColumn});
    Intf<IOTAEditWriter> held = editor.CreateUndoableWriter();
    ASSERT_TRUE(held);
    Run();
    held.reset();
    ASSERT_EQ(driver_.Shown.size(), 1u);
    EXPECT_EQ(driver_.Shown[0].rfind("error: ", 0), 0u) << driver_.Shown[0];
    EXPECT_EQ(editor.Buffer().Text(), text);
    ExpectCollapsed(editor);
    // With the buffer free again the command works on a new selection.
    Select(editor, {1, 2, 2, 3, btColumn});
    Run();
    EXPECT_EQ(editor.Buffer().Text(), "a'bc'd\r\ne'fg'h\r\n");
}

// The command changes the text through the editor's undo: undoing its
// steps gives the text back.
TEST_F(QuoteCommand, UndoGivesTheTextBack) {
    const std::string text = "abcd\r\nefgh\r\nijkl\r\n";
    for (const TSelection& selection : {TSelection{1, 2, 3, 3, btColumn}, TSelection{1, 1, 3, 1}}) {
        SCOPED_TRACE(selection.Style);
        host_->CloseModules();
        THostSourceEditor& editor = OpenUnit(text);
        Select(editor, selection);
        Run();
        ASSERT_NE(editor.Buffer().Text(), text);
        while (editor.Buffer().CanUndo()) editor.Buffer().Undo();
        EXPECT_EQ(editor.Buffer().Text(), text);
    }
}

}  // namespace
}  // namespace qv
