// The IDE access helpers against the real host: current module and editors,
// projects, reading and deleting text, the cursor, assertions and help.
#include <gtest/gtest.h>


#include <filesystem>
#include <fstream>
#include <memory>

#include "addin/core/QVOTALib.h"
#include "addin/core/QVStrLib.h"
#include "addin/core/QVUILib.h"
#include "host/Host.h"
#include "host/HostModuleServices.h"
#include "host/HostServices.h"
#include "platform/rtl/Clipbrd.h"
#include "platform/vcl/Menus.h"
#include "platform/rtl/Registry.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/StringList.h"
#include "tests/support/BareHostTest.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

TEST(StrLib, EdgeCases) {
    EXPECT_EQ(StripTrailingDigits("Button12"), "Button");
    EXPECT_EQ(StripTrailingDigits("12"), "");
    // Only the digits at the end are removed, so the 1 in the middle stays.
    EXPECT_EQ(StripTrailingDigits("A1B2"), "A1B");
    EXPECT_EQ(StripTrailingDigits(""), "");
    EXPECT_EQ(Spaces(-3), "");
    EXPECT_EQ(Spaces(3), "   ");
    EXPECT_EQ(RemoveText("aXbxcX", "x"), "abc");
    // The prefix is the first argument and case is ignored. In the next line the prefix is longer
    // than the text, which gives false.
    EXPECT_TRUE(StartsWithText("BTN", "btnOK"));
    EXPECT_FALSE(StartsWithText("btnX", "btn"));
    EXPECT_TRUE(IsSameText("TButton", "tbutton"));
    EXPECT_FALSE(IsSameText("TButton", "TButton1"));
    struct Row { const char* text; bool isInt, isFloat; };
    // No text counts as both: "15" is an integer and not a float, "1.0" the other way round.
    // "99999999999" does not fit in 32 bits and has no decimal point, so it is neither.
    const Row rows[] = {{"1.5", false, true}, {"15", true, false}, {"1.0", false, true}, {"-7", true, false},
                        {"1.5x", false, false}, {"", false, false}, {"99999999999", false, false}, {".", false, false}};
    for (const Row& r : rows) {
        EXPECT_EQ(IsIntegerText(r.text), r.isInt) << r.text;
        EXPECT_EQ(IsFloatText(r.text), r.isFloat) << r.text;
    }
    // Names are matched without regard to case and the source wins: b=9 replaces the value of B=2,
    // but the target's spelling and place stay. C is new and goes to the end. The result is a list
    // of its own that the caller must free.
    TStringList target, source;
    target.Add("A=1");
    target.Add("B=2");
    source.Add("b=9");
    source.Add("C=3");
    std::unique_ptr<TStringList> merged(MergeValues(target, source));
    EXPECT_EQ(merged->Text(), "A=1\r\nB=9\r\nC=3\r\n");
}

// A reader that records the piece sizes asked for.
class TCountingReader : public TInterfacedObject, public virtual IOTAEditReader {
public:
    explicit TCountingReader(std::string text) : text_(std::move(text)) {}
    // Answers for the reader interface first and leaves other ids to the base class.
    void* QueryInterface(const TGUID& iid) override {
        if (void* p = QueryOneOf<IOTAEditReader>(this, iid)) return p;
        return TInterfacedObject::QueryInterface(iid);
    }
    int GetText(int position, char* buffer, int count) override {
        // The request is stored before it is cut to the text length, so Calls shows what was asked
        // for and not what was returned.
        Calls.push_back({position, count});
        // At the end of the text nothing is left: position 24576 of 24576 gives min(24576, 0), so
        // 0 is returned.
        int n = std::max(0, std::min(count, int(text_.size()) - position));
        std::memcpy(buffer, text_.data() + position, size_t(n));
        return n;
    }
    std::vector<std::pair<int, int>> Calls;

private:
    std::string text_;
};

// The text is exactly one piece long. The first read comes back full, so the end is not yet known,
// and a second read that returns nothing is needed to stop. The stream then holds the two bytes it
// had before, the text and one closing zero byte.
TEST(OTALib, ReadEditorTextPieces) {
    // The plain pointer is kept for looking at Calls; the Intf below holds the reference that
    // keeps the reader alive.
    auto* reader = new TCountingReader(std::string(24576, 'x'));
    Intf<IOTAEditReader> ref(reader);
    TMemoryStream stream;
    stream.WriteString("ab");  // appended to
    ReadEditorText(ref, &stream);
    EXPECT_EQ(reader->Calls, (std::vector<std::pair<int, int>>{{0, 24576}, {24576, 24576}}));
    ASSERT_EQ(stream.Size(), 2 + 24576 + 1);
    EXPECT_EQ(stream.Memory()[stream.Size() - 1], '\0');
    try {
        ReadEditorText(nullptr, &stream);
        FAIL();
    } catch (const EAssertionFailed& e) {
        EXPECT_EQ(e.Unit, "QVOTALib");
        // Assertions report a fixed unit and line, and the tests compare both, so these numbers
        // must match what the helpers raise.
        EXPECT_EQ(e.Line, 656);
    }
    try {
        ReadEditorText(ref, nullptr);
        FAIL();
    } catch (const EAssertionFailed& e) {
        EXPECT_EQ(e.Line, 657);
    }
}

class OTAHost : public TBareHostTest {
protected:
    OTAHost() : TBareHostTest("qvotalib", fs::path(QV_SOURCE_DIR) / "examples") {}
    Intf<IOTAModule> Open(const std::string& rel) { return host_->Modules().OpenModule(Path(rel)); }
    // Reads the whole editor through a stream and builds the string from its size, so it does not
    // depend on a closing zero byte.
    std::string Text(const Intf<IOTASourceEditor>& editor) {
        TMemoryStream stream;
        ReadSourceText(editor, &stream);
        return std::string(stream.Memory(), size_t(stream.Size()));
    }
};

// With nothing open, the plain functions return null, an empty name or a count of 0, while
// TOTA::GetCurrentModule raises an exception with a message for the user. The rows below cover
// calls that end in an assertion instead, each with its line and text.
TEST_F(OTAHost, NothingOpen) {
    EXPECT_FALSE(CurrentModule());
    EXPECT_FALSE(CurrentSourceEditor());
    EXPECT_FALSE(GetTopEditView());
    EXPECT_FALSE(GetCurrentProject());
    EXPECT_EQ(GetCurrentFileName(), "");
    EXPECT_EQ(GetModuleCount(), 0);
    try {
        TOTA::GetCurrentModule();
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Sorry, no Module available");
    }
    struct Row { std::function<void()> call; int line; const char* text; };
    const Row rows[] = {
        {[] { GetModuleFileEditor(nullptr, 0); }, 497, "Assertion failure"},
        {[] { int o; FindImplementation(nullptr, o); }, 317, "Can not get current source editor"},
        {[] { GotoEditPos({1, 1}); }, 902, "Assertion failure"},
        {[] { GetUndoableWriter(); }, 852, "Edit writer not available"},
    };
    for (const Row& row : rows) {
        try {
            row.call();
            ADD_FAILURE() << row.line;
        } catch (const EAssertionFailed& e) {
            EXPECT_EQ(e.Unit, "QVOTALib");
            EXPECT_EQ(e.Line, row.line);
            EXPECT_EQ(e.Text, row.text);
        }
    }
    EXPECT_THROW(GetCursorOffset(nullptr), Exception);
}

// A single loose project is the current one, but with two loose projects there is no answer. Once
// a group is open its active project decides, even though the loose projects were opened first.
TEST_F(OTAHost, CurrentProjectLooseAndInAGroup) {
    Open("Notes/Notes.dpr");
    ASSERT_TRUE(GetCurrentProject());
    EXPECT_EQ(GetCurrentProject()->GetFileName(), Path("Notes/Notes.dpr"));
    Open("Tools/DemoPkg.dpk");
    EXPECT_FALSE(GetCurrentProject()) << "two loose projects";
    Open("Demo.bpg");
    ASSERT_TRUE(GetProjectGroup());
    EXPECT_EQ(GetCurrentProject(), GetProjectGroup()->GetActiveProject());
    // Changing the active project of the group changes the current project at once.
    GetProjectGroup()->SetActiveProject(GetProjectGroup()->GetProject(1));
    EXPECT_EQ(GetCurrentProject()->GetFileName(), Path("Tools/Tools.dpr"));
    // A group has no file editors.
    host_->Modules().SetCurrent(host_->Modules().FindHostModule(Path("Demo.bpg")));
    try {
        TOTA::GetCurrentSourceEditor();
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Sorry, no file module available");
    }
}

TEST_F(OTAHost, EditorTextCursorAndClipboard) {
    Open("Notes/NoteStore.pas");
    Intf<IOTASourceEditor> editor = TOTA::GetCurrentSourceEditor();
    EXPECT_EQ(editor, CurrentSourceEditor());
    EXPECT_EQ(GetCurrentFileName(), Path("Notes/NoteStore.pas"));
    const std::string original = Text(editor);
    int offset = -1;
    ASSERT_TRUE(FindImplementation(nullptr, offset));
    // The word in the header comment is not the keyword.
    EXPECT_EQ(offset, int(original.find("\r\nimplementation\r\n") + 2));

    // Without an editor the call works on the current one, so five characters go twice. One undo
    // brings back only the second five, which shows that each call is an undo step of its own.
    DeleteEditorText(0, 5, nullptr);
    DeleteEditorText(0, 5, editor);
    EXPECT_EQ(Text(editor), original.substr(10));
    ASSERT_TRUE(host_->ClickMenu("Edit/Undo"));
    EXPECT_EQ(Text(editor), original.substr(5));

    Intf<IOTAEditView> view = TOTA::GetEditView(0);
    EXPECT_EQ(GetTopEditView(), view);
    struct Row { TOTAEditPos pos; bool center; int cursorLine, topLine; };
    const Row rows[] = {{{3, 0}, false, 1, 1}, {{1, 2}, true, 2, 1}, {{1, 100}, true, 100, 86}, {{1, 40}, false, 40, 40}};
    for (const Row& r : rows) {
        GotoEditPos(r.pos, nullptr, r.center);
        EXPECT_EQ(view->GetCursorPos().Line, r.cursorLine);
        EXPECT_EQ(view->GetTopPos().Line, r.topLine);
        EXPECT_EQ(view->GetTopPos().Col, 1);
    }
    GotoCharPos({4, 2}, view, false);
    // A character position counts from 0 and an edit position from 1, so index 4 is column 5.
    EXPECT_EQ(view->GetCursorPos(), (TOTAEditPos{5, 2}));
    EXPECT_EQ(GetCursorOffset(nullptr), view->CharPosToPos({4, 2}));

    // Copying keeps the cursor and the block as they were.
    view->GetBlock()->SetStyle(btColumn);
    // The block covers only part of one line, so the clipboard check below shows that the whole
    // text is copied and not the selection.
    TOTA::SetBlockStart({1, 3});
    TOTA::SetBlockAfter({2, 3});
    CopySourceToClipboard(editor);
    EXPECT_EQ(Clipboard().AsText(), Text(editor));
    EXPECT_EQ(view->GetCursorPos(), (TOTAEditPos{5, 2}));
    EXPECT_EQ(TOTA::GetBlockAfter(), (TOTACharPos{2, 3}));
    EXPECT_EQ(view->GetBlock()->GetStyle(), btColumn);

    TPopupMenu* menu = GetEditorLocalMenu(0);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu, GetViewLocalMenu(view));
    EXPECT_NE(FindMenuItem(menu, "GotoBookmarks"), nullptr);
    // Menu items are found by their exact name, including case.
    EXPECT_EQ(FindMenuItem(menu, "gotobookmarks"), nullptr);
    EXPECT_NE(FindSubMenuItem(FindMenuItem(menu, "GotoBookmarks"), "GotoBookmark9Item"), nullptr);
    // Only one editor view is open, so index 1 has no menu.
    EXPECT_EQ(GetEditorLocalMenu(1), nullptr);
    EXPECT_NE(FindAction(TOTA::GetActionList(), "EditPasteCommand"), nullptr);
    EXPECT_FALSE(GetModuleFormEditor(CurrentModule()));
    EXPECT_TRUE(GetModuleEditActions(CurrentModule()));
}

// Three separate checks of state: the desktop option, the installed packages in the registry and
// the list of component classes.
TEST_F(OTAHost, OptionsCodeRushAndComponentClasses) {
    EXPECT_FALSE(IsAutoSaveDesktop());
    SetAutoSaveDesktop();
    EXPECT_TRUE(IsAutoSaveDesktop());
    EXPECT_EQ(GetBaseRegistryKey(), "Software\\Borland\\Delphi\\6.0");
    EXPECT_FALSE(IsCodeRushInstalled());
    {
        // Each TRegistry lives in its own block, so its key is closed again before the next check.
        // The first package is there to show that a list without CodeRush still gives false.
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey("Software\\Borland\\Delphi\\6.0\\Known IDE Packages", true));
        reg.WriteString("$(DELPHI)\\Bin\\dclstd60.bpl", "Standard Components");
    }
    EXPECT_FALSE(IsCodeRushInstalled());
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey("Software\\Borland\\Delphi\\6.0\\Known IDE Packages", true));
        reg.WriteString("C:\\Tools\\CodeRush\\CodeRushD6.bpl", "CodeRush");
    }
    EXPECT_TRUE(IsCodeRushInstalled());
    std::unique_ptr<TStringList> classes(GetComponentClassNames());
    // Presence is checked first, because IndexOf gives -1 for a missing name and the comparison
    // below would then pass as well. That comparison also rules out alphabetical order, in which
    // TBitBtn would come before TButton.
    EXPECT_GE(classes->IndexOf("TButton"), 0);
    EXPECT_LT(classes->IndexOf("TButton"), classes->IndexOf("TBitBtn"));
}

}  // namespace
}  // namespace qv
