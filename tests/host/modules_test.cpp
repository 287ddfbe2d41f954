// The host's modules and code editor on a copy of the example project group:
// opening, module entries, notifications, views, blocks, bookmarks, undo,
// saving with backups and reopening.
#include <gtest/gtest.h>


#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/Host.h"
#include "host/HostDebugger.h"
#include "host/HostEditor.h"
#include "host/HostModuleServices.h"
#include "host/HostServices.h"
#include "platform/rtl/Clipbrd.h"
#include "platform/vcl/Menus.h"
#include "platform/rtl/Registry.h"
#include "tests/support/BareHostTest.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Stands in for an IDE notifier: it writes down each file notification as one string, so a test
// can compare a whole sequence at once, and it can veto one kind of notification through
// CancelCode.
class TRecordingNotifier : public TNotifierObject, public virtual IOTAIDENotifier {
public:
    // Answers for the one interface added here and leaves every other request to the base class.
    void* QueryInterface(const TGUID& iid) override {
        if (void* p = QueryOneOf<IOTAIDENotifier>(this, iid)) return p;
        return TNotifierObject::QueryInterface(iid);
    }
    void FileNotification(TOTAFileNotification code, const std::string& fileName, bool& cancel) override {
        // An entry is the number of the code, a space and the last part of the path, as in "0
        // Demo.bpg", so expected lists don't depend on the folder the test runs in.
        Events.push_back(std::to_string(int(code)) + " " + fs::path(fileName).filename().string());
        // The event is recorded before this check, so a vetoed notification still shows up in
        // Events. The flag is left alone otherwise, which keeps a veto that is already set.
        if (code == CancelCode) cancel = true;
    }
    void BeforeCompile(IOTAProject*, bool&) override {}
    void AfterCompile(bool) override {}
    std::vector<std::string> Events;
    // The value -1 means no veto; ClosingTellsTheNotifiersAndCanBeCancelled sets it back to this
    // to let the second close go through.
    int CancelCode = -1;
};

class Modules : public TBareHostTest {
protected:
    Modules() : TBareHostTest("qvmodules", fs::path(QV_SOURCE_DIR) / "examples") {}
    void SetUp() override {
        TBareHostTest::SetUp();
        // The fixture keeps a plain pointer that holds no reference. Once the temporary Intf in
        // the next statement is gone, the pointer is good only as long as the host's services hold
        // the notifier.
        notifier_ = new TRecordingNotifier;
        host_->Services().AddNotifier(Intf<IOTAIDENotifier>(notifier_));
    }
    THostModuleServices& M() { return host_->Modules(); }
    static std::string ReadFile(const std::string& path) { return qvtest::ReadFile(path); }

    TRecordingNotifier* notifier_ = nullptr;
};

TEST_F(Modules, GroupOpensItsProjectsWithEntriesInFileOrder) {
    Intf<IOTAModule> module = M().OpenModule(Path("Demo.bpg"));
    auto group = Supports<IOTAProjectGroup>(module);
    ASSERT_TRUE(group);
    ASSERT_EQ(group->GetProjectCount(), 2);
    EXPECT_EQ(group->GetActiveProject(), group->GetProject(0));
    // The current module after opening a group is its active project, not the group file itself.
    EXPECT_EQ(M().CurrentModule()->GetFileName(), Path("Notes/Notes.dpr"));
    Intf<IOTAProject> notes = group->GetProject(0);
    struct Row { const char* name; const char* file; const char* form; TOTAModuleType type; };
    // Row i is entry i of the project. The project source is itself entry 0, and a unit without a
    // form has an empty form name.
    const Row rows[] = {{"Notes", "Notes/Notes.dpr", "", omtProjUnit},
                        {"NotesMain", "Notes/NotesMain.pas", "NotesForm", omtForm},
                        {"AboutDlg", "Notes/AboutDlg.pas", "AboutBox", omtForm},
                        {"NoteStore", "Notes/NoteStore.pas", "", omtUnit}};
    ASSERT_EQ(notes->GetModuleCount(), 4);
    for (int i = 0; i < 4; ++i) {
        Intf<IOTAModuleInfo> info = notes->GetModule(i);
        EXPECT_EQ(info->GetName(), rows[i].name);
        EXPECT_EQ(info->GetFileName(), Path(rows[i].file));
        EXPECT_EQ(info->GetFormName(), rows[i].form);
        EXPECT_EQ(info->GetModuleType(), rows[i].type);
    }
    // Tools shares NoteStore through a relative path that leaves its folder.
    EXPECT_EQ(group->GetProject(1)->GetModule(2)->GetFileName(), Path("Notes/NoteStore.pas"));
    // The group and its two projects are open. The units they list are not counted, because an
    // entry opens its module only when asked to.
    EXPECT_EQ(M().GetModuleCount(), 3);
    // Code 0 comes before a file is opened and 1 after. The group's pair is complete before the
    // first project starts, and the desktop file (5) comes last, when both projects are open.
    EXPECT_EQ(notifier_->Events, (std::vector<std::string>{"0 Demo.bpg", "1 Demo.bpg", "0 Notes.dpr", "1 Notes.dpr",
                                                           "0 Tools.dpr", "1 Tools.dpr", "5 Demo.dsk"}));

    // OpenModule opens a unit once; a second call gives the same module.
    Intf<IOTAModule> unit = notes->GetModule(3)->OpenModule();
    ASSERT_TRUE(unit);
    EXPECT_EQ(unit, notes->GetModule(3)->OpenModule());
    EXPECT_EQ(M().GetModuleCount(), 4);
    EXPECT_EQ(M().FindModule(Path("NOTES/notestore.PAS")), unit);
    // Both projects list this unit, so both count as owners even though it was opened through
    // Notes alone.
    EXPECT_EQ(unit->GetOwnerCount(), 2);
}

TEST_F(Modules, PackageListsContainsAndRequiresWithoutFiles) {
    auto project = Supports<IOTAProject>(M().OpenModule(Path("Tools/DemoPkg.dpk")));
    ASSERT_TRUE(project);
    EXPECT_EQ(project->GetProjectKind(), "package");
    ASSERT_EQ(project->GetModuleCount(), 4);
    EXPECT_EQ(project->GetModule(1)->GetFileName(), Path("Tools/DemoReg.pas"));
    // A required package is an entry like the contained units, but it has no file name, and
    // opening it gives null instead of an error.
    EXPECT_EQ(project->GetModule(2)->GetName(), "rtl.dcp");
    EXPECT_EQ(project->GetModule(2)->GetFileName(), "");
    EXPECT_FALSE(project->GetModule(2)->OpenModule());
}

TEST_F(Modules, MissingAndBrokenFilesNameTheFileAndOpenNothing) {
    EXPECT_THROW(M().OpenModule(Path("Notes/Missing.pas")), EProjectFileError);
    // A group whose second project is missing opens none of them.
    fs::remove(Path("Tools/Tools.dpr"));
    try {
        M().OpenModule(Path("Demo.bpg"));
        FAIL() << "no error";
    } catch (const EProjectFileError& e) {
        // The error must name the project that is missing, not the group that refers to it.
        EXPECT_EQ(e.FileName, Path("Tools/Tools.dpr"));
    }
    EXPECT_EQ(M().GetModuleCount(), 0);
    // The comma after 'A.pas' is left out. The mistake shows only when the reader meets B, so the
    // expected line is 4 and not 3.
    std::ofstream(Path("Bad.dpr"), std::ios::binary) << "program Bad;\r\nuses\r\n  A in 'A.pas'\r\n  B;\r\nbegin end.";
    try {
        M().OpenModule(Path("Bad.dpr"));
        FAIL() << "no error";
    } catch (const EProjectFileError& e) {
        EXPECT_EQ(e.Line, 4);
    }
}

TEST_F(Modules, FormFilesGoThroughTheFactory) {
    // Being static, the list can be used by the lambda without a capture. It also outlives the
    // test body, so it is cleared before use in case the test is run again in the same process.
    static std::vector<std::string> asked;
    asked.clear();
    SetFormEditorFactory([](THostModule&, const std::string& dfm) -> Intf<IOTAFormEditor> {
        asked.push_back(dfm);
        // A null form editor is an accepted answer: the unit still opens without an error.
        return nullptr;
    });
    M().OpenModule(Path("Notes/NotesMain.pas"));
    M().OpenModule(Path("Notes/NoteStore.pas"));
    // The factory is set through a free function rather than on this test's host, so it is taken
    // out again before other tests open forms.
    SetFormEditorFactory(nullptr);
    // NotesMain has a form file and is asked for once; NoteStore has none, so the factory doesn't
    // hear of it.
    EXPECT_EQ(asked, std::vector<std::string>{Path("Notes/NotesMain.dfm")});
}

// Lookups by file name: the exact name first, else the one name that differs
// only in letter case; renamed and closed modules are found by what they are now.
TEST_F(Modules, LookupByFileNameExactFirstThenIgnoringCase) {
    Intf<IOTAModule> store = M().OpenModule(Path("Notes/NoteStore.pas"));
    Intf<IOTAModule> about = M().OpenModule(Path("Notes/AboutDlg.pas"));
    ASSERT_TRUE(store && about);
    about->SetFileName(Path("Notes/notestore.pas"));  // another file of the same name but for case
    struct Row { const char* file; IOTAModule* found; };
    // With two names that differ only in case, each exact spelling finds its own module. The old
    // name AboutDlg.pas finds nothing after the rename, and a path with ".." is resolved before it
    // is compared.
    const Row rows[] = {{"Notes/NoteStore.pas", store.get()},
                        {"Notes/notestore.pas", about.get()},
                        {"Notes/AboutDlg.pas", nullptr},
                        {"Notes/../Notes/NoteStore.pas", store.get()},
                        {"Notes/NoteStore.dfm", nullptr}};
    for (const Row& row : rows) EXPECT_EQ(M().FindModule(Path(row.file)).get(), row.found) << row.file;
    try {
        // This spelling matches neither name exactly and both when case is ignored. The lookup
        // throws and names both candidates rather than picking one.
        M().FindModule(Path("NOTES/NOTESTORE.PAS"));
        FAIL() << "no error for two modules that differ only in case";
    } catch (const Exception& e) {
        EXPECT_NE(std::string(e.what()).find(Path("Notes/NoteStore.pas")), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find(Path("Notes/notestore.pas")), std::string::npos) << e.what();
    }
    about->SetFileName(Path("Notes/Renamed.pas"));
    // The same spelling that threw above now works, since the rename leaves a single match.
    EXPECT_EQ(M().FindModule(Path("NOTES/NOTESTORE.PAS")), store);
    EXPECT_EQ(M().FindModule(Path("notes/renamed.PAS")), about);
    ASSERT_TRUE(about->Close());
    EXPECT_FALSE(M().FindModule(Path("Notes/Renamed.pas")));
    EXPECT_EQ(M().OpenModule(Path("notes/notestore.pas")), store);  // open already: no second module
    EXPECT_EQ(M().GetModuleCount(), 1);
}

TEST_F(Modules, EditUndoSaveWithBackupAndReopen) {
    const std::string file = Path("Notes/NoteStore.pas");
    const std::string original = ReadFile(file);
    Intf<IOTAModule> module = M().OpenModule(file);
    auto editor = Supports<IOTASourceEditor>(module->GetModuleFileEditor(0));
    ASSERT_TRUE(editor);
    const size_t unitAt = original.find("interface");
    ASSERT_NE(unitAt, std::string::npos);
    {
        // The inner braces matter: releasing the writer ends its undo step and lets the editor
        // hand out the next one. While this writer lives, a second request gives null.
        Intf<IOTAEditWriter> writer = editor->CreateUndoableWriter();
        EXPECT_FALSE(editor->CreateUndoableWriter()) << "one writer at a time";
        writer->CopyTo(int(unitAt));
        writer->Insert("{ edited }\r\n");
    }
    {
        Intf<IOTAEditWriter> writer = editor->CreateUndoableWriter();
        // CopyTo keeps text up to an offset and DeleteTo drops text up to one. Keeping nothing and
        // deleting up to unitAt removes all that stood before the inserted "{ edited }" line.
        writer->CopyTo(0);
        writer->DeleteTo(int(unitAt));
    }
    // Reads up to 65536 bytes and trims the string to the count GetText returns. A longer text
    // would come back cut short.
    auto text = [&] {
        std::string s(size_t(1) << 16, '\0');
        s.resize(size_t(editor->CreateReader()->GetText(0, s.data(), int(s.size()))));
        return s;
    };
    const std::string edited = "{ edited }\r\n" + original.substr(unitAt);
    EXPECT_EQ(text(), edited);
    // Edit > Undo walks back one writer at a time, Redo forward again.
    ASSERT_TRUE(host_->ClickMenu("Edit/Undo"));
    EXPECT_EQ(text(), original.substr(0, unitAt) + "{ edited }\r\n" + original.substr(unitAt));
    ASSERT_TRUE(host_->ClickMenu("Edit/Undo"));
    EXPECT_EQ(text(), original);
    // Undoing every step back to the text on disk also clears the modified flag, and redoing sets
    // it again below.
    EXPECT_FALSE(editor->GetModified());
    ASSERT_TRUE(host_->ClickMenu("Edit/Redo"));
    ASSERT_TRUE(host_->ClickMenu("Edit/Redo"));
    EXPECT_EQ(text(), edited);
    EXPECT_TRUE(editor->GetModified());

    ASSERT_TRUE(module->Save(false, false));
    EXPECT_EQ(ReadFile(file), edited);
    // The backup holds what was on disk before the save, under the extension with a tilde in
    // front.
    EXPECT_EQ(ReadFile(Path("Notes/NoteStore.~pas")), original);
    EXPECT_FALSE(editor->GetModified());
    ASSERT_TRUE(module->Close());
    EXPECT_EQ(M().GetModuleCount(), 0);
    EXPECT_FALSE(M().CurrentModule());
    auto reopened = Supports<IOTASourceEditor>(M().OpenModule(file)->GetModuleFileEditor(0));
    // The ten spare bytes let surplus text show up as a mismatch; a buffer of the exact size would
    // hide it.
    std::string again(edited.size() + 10, '\0');
    again.resize(size_t(reopened->CreateReader()->GetText(0, again.data(), int(again.size()))));
    EXPECT_EQ(again, edited);
}

// The editor hands out one writer object edit after edit: each session is
// still its own undo step, and a writer kept past its module's close ends
// its step and takes the editor with it when released.
TEST_F(Modules, WritersServeOneStepEachAndMayOutliveTheirModule) {
    const std::string file = Path("Notes/NoteStore.pas");
    const std::string original = ReadFile(file);
    Intf<IOTAModule> module = M().OpenModule(file);
    auto editor = Supports<IOTASourceEditor>(module->GetModuleFileEditor(0));
    ASSERT_TRUE(editor);
    // Each writer goes in after the first character, ahead of the earlier pieces, so the text ends
    // up with {c}{b}{a}. The writer is released at the end of each pass, which closes its step
    // before the next request.
    for (const char* piece : {"{a}", "{b}", "{c}"}) {
        Intf<IOTAEditWriter> writer = editor->CreateUndoableWriter();
        ASSERT_TRUE(writer);
        EXPECT_EQ(writer->GetCurrentPos(), 0) << "a reused writer starts afresh";
        writer->CopyTo(1);
        writer->Insert(piece);
    }
    // This reference borrows from the editor, so it must not be used after editor.reset() below.
    EditBuffer& buffer = dynamic_cast<THostSourceEditor*>(editor.get())->Buffer();
    EXPECT_EQ(buffer.Text(), original.substr(0, 1) + "{c}{b}{a}" + original.substr(1));
    EXPECT_EQ(buffer.UndoCount(), 3u);
    ASSERT_TRUE(buffer.Undo());
    EXPECT_EQ(buffer.Text(), original.substr(0, 1) + "{b}{a}" + original.substr(1));

    Intf<IOTAEditWriter> kept = editor->CreateUndoableWriter();
    ASSERT_TRUE(kept);
    editor.reset();
    ASSERT_TRUE(module->Close());
    module.reset();
    kept->CopyTo(0);
    kept->Insert("{kept}");
    // The position counts in the text the writer started from, so inserting six characters doesn't
    // move it.
    EXPECT_EQ(kept->GetCurrentPos(), 0);
    kept.reset();
}

TEST_F(Modules, ABackupThatIsASymbolicLinkIsReplacedNotWrittenThrough) {
    const std::string file = Path("Notes/NoteStore.pas");
    const std::string important = Path("important.txt");
    std::ofstream(important) << "keep me";
    // The backup's name is already taken by a link to an unrelated file. Writing the backup
    // through it would replace "keep me" with the old unit text.
    fs::create_symlink(important, Path("Notes/NoteStore.~pas"));
    const std::string original = ReadFile(file);
    Intf<IOTAModule> module = M().OpenModule(file);
    auto editor = Supports<IOTASourceEditor>(module->GetModuleFileEditor(0));
    // The temporary writer is released at the end of this statement, so the edit is finished
    // before Save. With no CopyTo first, the text goes in at the very start.
    editor->CreateUndoableWriter()->Insert("{ edited }");
    ASSERT_TRUE(module->Save(false, false));
    EXPECT_EQ(ReadFile(important), "keep me");
    EXPECT_FALSE(fs::is_symlink(Path("Notes/NoteStore.~pas")));
    EXPECT_EQ(ReadFile(Path("Notes/NoteStore.~pas")), original);
}

TEST_F(Modules, ClosingTellsTheNotifiersAndCanBeCancelled) {
    host_->Services().GetEnvironmentOptions()->SetOptionValue("AutoSaveDesktop", "-1");
    Intf<IOTAModule> project = M().OpenModule(Path("Notes/Notes.dpr"));
    // Drops the entries made by opening the project, so that later comparisons see the close
    // alone.
    notifier_->Events.clear();
    notifier_->CancelCode = ofnFileClosing;
    // The veto makes Close return false and leaves the module open.
    EXPECT_FALSE(project->Close());
    EXPECT_EQ(M().GetModuleCount(), 1);
    notifier_->CancelCode = -1;
    notifier_->Events.clear();
    EXPECT_TRUE(project->Close());
    // The project's desktop (6) is handled before the closing notice (2) for the project itself.
    EXPECT_EQ(notifier_->Events, (std::vector<std::string>{"6 Notes.dsk", "2 Notes.dpr"}));
}

// Adds a small source file made by the test itself, with its module, editor and first view held
// open for the test body.
class Editor : public Modules {
protected:
    void Open(const std::string& text) {
        // Binary mode keeps the line ends exactly as given; the offsets and block texts checked
        // below depend on them.
        std::ofstream(Path("T.pas"), std::ios::binary) << text;
        module_ = M().OpenModule(Path("T.pas"));
        editor_ = Supports<IOTASourceEditor>(module_->GetModuleFileEditor(0));
        view_ = editor_->GetEditView(0);
    }
    std::string Text() {
        // Enough for the short texts used here; anything past 4096 bytes would be cut off.
        std::string s(4096, '\0');
        s.resize(size_t(editor_->CreateReader()->GetText(0, s.data(), int(s.size()))));
        return s;
    }
    Intf<IOTAModule> module_;
    Intf<IOTASourceEditor> editor_;
    Intf<IOTAEditView> view_;
};

TEST_F(Editor, BlockTextInEachStyle) {
    Open("abcdef\r\nghijkl\r\nmnopqr\r\n");
    struct Row { TOTABlockType style; TOTAEditPos from, to; const char* text; };
    // Positions are {column, line}, counted from 1. From {3, 1} to {2, 2} the non-inclusive block
    // stops before column 2 and ends in "g"; the inclusive one takes that column too and ends in
    // "gh"; the line style ignores columns.
    const Row rows[] = {
        {btNonInclusive, {3, 1}, {2, 2}, "cdef\r\ng"},
        {btInclusive, {3, 1}, {2, 2}, "cdef\r\ngh"},
        {btLine, {3, 1}, {2, 2}, "abcdef\r\nghijkl\r\n"},
        {btLine, {1, 2}, {2, 3}, "ghijkl\r\nmnopqr\r\n"},  // ends on the last line
        {btColumn, {2, 1}, {4, 3}, "bcd\r\nhij\r\nnop\r\n"},  // both end columns included
        {btColumn, {2, 1}, {2, 3}, ""},                            // ends in one column
        {btNonInclusive, {2, 2}, {3, 1}, "cdef\r\ng"},  // ends given backwards
    };
    Intf<IOTAEditBlock> block = view_->GetBlock();
    Intf<IOTAEditPosition> pos = view_->GetPosition();
    for (const Row& row : rows) {
        block->SetStyle(row.style);
        // Move takes the line first, the reverse of the field order in TOTAEditPos. BeginBlock and
        // EndBlock mark wherever the cursor stands, so each needs its own Move before it.
        pos->Move(row.from.Line, row.from.Col);
        block->BeginBlock();
        pos->Move(row.to.Line, row.to.Col);
        block->EndBlock();
        EXPECT_EQ(block->GetText(), row.text) << int(row.style);
    }
}

// A line block that ends on the last line, which has no line end: the
// block takes the text up to the end of the buffer.
TEST_F(Editor, ALineBlockEndsWithTheBuffer) {
    Open("abcdef\r\nghijkl");
    Intf<IOTAEditBlock> block = view_->GetBlock();
    Intf<IOTAEditPosition> pos = view_->GetPosition();
    block->SetStyle(btLine);
    for (TOTAEditPos from : {TOTAEditPos{1, 1}, TOTAEditPos{3, 2}}) {
        pos->Move(from.Line, from.Col);
        block->BeginBlock();
        pos->Move(2, 4);
        block->EndBlock();
        EXPECT_EQ(block->GetText(), from.Line == 1 ? "abcdef\r\nghijkl" : "ghijkl") << from.Line;
    }
}

TEST_F(Editor, InsertTextReplacesTheBlockAsOneUndoStep) {
    Open("abcdef\r\nghijkl\r\n");
    Intf<IOTAEditBlock> block = view_->GetBlock();
    Intf<IOTAEditPosition> pos = view_->GetPosition();
    pos->Move(1, 2);
    block->BeginBlock();
    pos->Move(2, 3);
    block->EndBlock();
    // The block runs from "b" up to but not including "i", so "a" and "ijkl" remain and join
    // around the new text. The cursor ends up after "XY", in column 4, and the block is hidden.
    pos->InsertText("XY");
    EXPECT_EQ(Text(), "aXYijkl\r\n");
    EXPECT_EQ(view_->GetCursorPos(), (TOTAEditPos{4, 1}));
    EXPECT_FALSE(block->GetVisible());
    pos->InsertText("!");  // no block now: plain insertion at the cursor
    EXPECT_EQ(Text(), "aXY!ijkl\r\n");
    // Two undos cover both insertions: removing the block and putting in "XY" count as one step.
    ASSERT_TRUE(M().Undo());
    ASSERT_TRUE(M().Undo());
    EXPECT_EQ(Text(), "abcdef\r\nghijkl\r\n");

    // A column block is replaced line by line; the text goes in at the cursor.
    block->SetStyle(btColumn);
    pos->Move(1, 2);
    block->BeginBlock();
    pos->Move(2, 4);
    block->EndBlock();
    pos->Move(2, 2);
    pos->InsertText("''");
    EXPECT_EQ(Text(), "aef\r\ng''kl\r\n");
}

TEST_F(Editor, PositionsBookmarksAndLocalMenu) {
    Open("one\r\ntwo\nthree");  // CR LF and a bare LF
    EXPECT_EQ(view_->CharPosToPos({1, 2}), 6);
    EXPECT_EQ(view_->CharPosToPos({0, 3}), 9);
    EXPECT_EQ(view_->PosToCharPos(10), (TOTACharPos{1, 3}));
    TOTAEditPos edit{3, 2};
    TOTACharPos chr;
    // With true the conversion goes from edit to character position: column 3, counted from 1,
    // becomes index 2, counted from 0.
    view_->ConvertPos(true, edit, chr);
    EXPECT_EQ(chr, (TOTACharPos{2, 2}));
    // An unset bookmark reads as {0, 0}, which can't be mistaken for a real place since lines
    // start at 1. Id 20 below gets the same answer instead of an error.
    for (int id = 0; id < THostEditView::BookmarkCount; ++id) EXPECT_EQ(view_->GetBookmarkPos(id), (TOTACharPos{0, 0}));
    view_->SetCursorPos({3, 2});
    view_->BookmarkRecord(19);
    view_->SetCursorPos({1, 1});
    EXPECT_EQ(view_->GetBookmarkPos(19), (TOTACharPos{2, 2}));
    EXPECT_TRUE(view_->BookmarkGoto(19));
    EXPECT_EQ(view_->GetCursorPos(), (TOTAEditPos{3, 2}));
    EXPECT_EQ(view_->GetBookmarkPos(20), (TOTACharPos{0, 0}));
    // Line numbers past the end clamp to the last line.
    view_->SetCursorPos({1, 99});
    EXPECT_EQ(view_->GetCursorPos().Line, 3);

    TCustomForm* form = view_->GetEditWindow()->GetForm();
    for (const char* name : {"Editor", "TabControl", "Panel4", "ToolBar1"}) EXPECT_NE(form->FindComponent(name), nullptr) << name;
    auto* menu = dynamic_cast<TPopupMenu*>(form->FindComponent("EditorLocalMenu"));
    ASSERT_NE(menu, nullptr);
    TMenuItem* paste = nullptr;
    for (int i = 0; i < menu->Items()->Count(); ++i)
        if (menu->Items()->Items(i)->Name() == "EditPasteItem") paste = menu->Items()->Items(i);
    ASSERT_NE(paste, nullptr);
    // The local menu's item must share the action object of the main window, not have a copy of
    // its own.
    EXPECT_EQ(paste->Action(), host_->AppBuilder()->FindComponent("EditPasteCommand"));
}

TEST_F(Editor, ClosePageClassNavigateAndBreakpoints) {
    Open("unit T;\r\ninterface\r\ntype\r\n  TFoo = class\r\n    procedure Bar;\r\n  end;\r\n"
         "implementation\r\n\r\nprocedure TFoo.Bar;\r\nbegin\r\nend;\r\n\r\nend.\r\n");
    auto actions = Supports<IOTAEditActions>(view_);
    ASSERT_TRUE(actions);
    view_->SetCursorPos({5, 5});
    actions->ClassNavigate(0);
    EXPECT_EQ(view_->GetCursorPos(), (TOTAEditPos{1, 9}));
    actions->ClassNavigate(0);
    EXPECT_EQ(view_->GetCursorPos(), (TOTAEditPos{5, 5}));

    auto debugger = Supports<IOTADebuggerServices>(BorlandIDEServices);
    ASSERT_TRUE(debugger);
    debugger->NewSourceBreakpoint(Path("T.pas"), 9);
    // Asking twice for the same file and line still leaves one breakpoint. An index past the end
    // gives null.
    debugger->NewSourceBreakpoint(Path("T.pas"), 9);
    EXPECT_EQ(debugger->GetSourceBkptCount(), 1);
    EXPECT_EQ(debugger->GetSourceBkpt(0)->GetLineNumber(), 9);
    EXPECT_FALSE(debugger->GetSourceBkpt(1));

    // Closing the page closes the module too, although the fixture still holds references to the
    // module, editor and view.
    actions->ClosePage();
    EXPECT_EQ(M().GetModuleCount(), 0);
    EXPECT_FALSE(Supports<IOTAEditorServices>(BorlandIDEServices)->GetTopView());
    EXPECT_THROW(view_->GetPosition()->MoveEOL(), Exception);  // the view outlived its file
}

}  // namespace
}  // namespace qv
