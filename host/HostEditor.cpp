/*
 * Gives tools access to the source files open in the code editor: their text, cursor, marked
 * block, bookmarks and tabs. A source editor owns the text buffer and its views; each view is a
 * page of an edit window. Readers and writers hold a reference to the editor, cursor and block
 * objects one to the view, and all share its state. Text is changed through one undoable writer at
 * a time. Closing a view tells the notifiers, takes the page off its window, then detaches the
 * view, after which using its text raises an error.
 */
#include "host/HostEditor.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <optional>

#include "host/HostModuleServices.h"
#include "host/HostModules.h"
#include "host/ProjectFiles.h"
#include "platform/vcl/ActnList.h"
#include "platform/rtl/Clipbrd.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Menus.h"
#include "platform/rtl/Streams.h"

namespace qv {

const TGUID IHostFileEditor::IID = TGUID::Parse("{7C21E5A0-3D4B-4F6A-8E11-2B9C0D4E5F01}");

// Puts a tilde in front of the extension: "Unit1.pas" gives "Unit1.~pas". A name without an
// extension gets ".~" at its end.
std::string BackupFileName(const std::string& fileName) {
    std::filesystem::path path(fileName);
    std::string ext = path.extension().string();
    if (ext.empty()) return fileName + ".~";
    return path.replace_extension(".~" + ext.substr(1)).string();
}

void SaveWithBackup(const std::string& fileName, const std::string& content) {
    std::error_code ec;
    // The error code form gives false instead of throwing when the path cannot be examined. A file
    // that does not exist yet gets no backup.
    if (std::filesystem::is_regular_file(fileName, ec)) {
        // The file about to be replaced becomes the backup itself where it
        // can; otherwise its content is copied.
        const std::string backup = BackupFileName(fileName);
        if (!TryLinkFileAtomic(fileName, backup)) WriteFileAtomic(backup, ReadProjectFileText(fileName), wfReplaceLink);
    }
    // Comes after the backup, since from here on the file name stands for the new content.
    WriteFileAtomic(fileName, content);
}

namespace {

std::string FileNamePart(const std::string& path) {
    // Takes both kinds of slash, so the name part is found in paths written either way.
    size_t at = path.find_last_of("/\\");
    return at == std::string::npos ? path : path.substr(at + 1);
}

// --- reader and writers ------------------------------------------------------
class THostEditReader : public TInterfacedObject, public virtual IOTAEditReader {
public:
    explicit THostEditReader(THostSourceEditor* editor) : editor_(editor) {}
    void* QueryInterface(const TGUID& iid) override {
        if (void* p = QueryOneOf<IOTAEditReader>(this, iid)) return p;
        return TInterfacedObject::QueryInterface(iid);
    }
    int GetText(int position, char* buffer, int count) override {
        // Tested before the casts below, where a negative number would turn into a huge size.
        if (position < 0 || count <= 0 || !buffer) return 0;
        return int(editor_->Buffer().Read(size_t(position), size_t(count), buffer));
    }

private:
    Intf<THostSourceEditor> editor_;  // keeps the buffer while the reader lives
};

// --- the cursor and the block of a view -------------------------------------------
class THostEditPosition : public TInterfacedObject, public virtual IOTAEditPosition {
public:
    explicit THostEditPosition(THostEditView* view) : view_(view) {}
    void* QueryInterface(const TGUID& iid) override {
        if (void* p = QueryOneOf<IOTAEditPosition>(this, iid)) return p;
        return TInterfacedObject::QueryInterface(iid);
    }
    bool Move(int row, int col) override {
        // Starts from the present cursor, so a row or column of zero or less keeps that part as it
        // is. The column is held to 32767 because it is stored in 16 bits; SetCursorPos limits the
        // line.
        TOTAEditPos pos = view_->GetCursorPos();
        if (row > 0) pos.Line = row;
        if (col > 0) pos.Col = int16_t(std::min(col, 32767));
        view_->SetCursorPos(pos);
        return true;
    }
    bool MoveRelative(int rows, int cols) override {
        TOTAEditPos pos = view_->GetCursorPos();
        return Move(std::max(1, pos.Line + rows), std::max(1, pos.Col + cols));
    }
    bool MoveBOL() override { return Move(0, 1); }
    bool MoveEOL() override {
        THostSourceEditor& ed = view_->LiveEditor();
        int line = view_->GetCursorPos().Line;
        // The end of a line is the column after its last character: 11 for a line of ten.
        return Move(line, int(ed.Buffer().LineLength(line)) + 1);
    }
    bool MoveEOF() override {
        THostSourceEditor& ed = view_->LiveEditor();
        int last = ed.Buffer().LineCount();
        return Move(last, int(ed.Buffer().LineLength(last)) + 1);
    }
    bool MoveBOF() override { return Move(1, 1); }
    int GetRow() override { return view_->GetCursorPos().Line; }
    int GetColumn() override { return view_->GetCursorPos().Col; }
    int GetLastRow() override { return view_->LiveEditor().Buffer().LineCount(); }
    bool InsertText(std::string_view text) override {
        view_->InsertText(text);
        return true;
    }
    // The saved positions form a stack in the view and not in this object, so a position saved
    // through one object can be restored through another, the last saved first.
    void Save() override { view_->SavedPositions.push_back(view_->GetCursorPos()); }
    void Restore() override {
        if (view_->SavedPositions.empty()) return;
        view_->SetCursorPos(view_->SavedPositions.back());
        view_->SavedPositions.pop_back();
    }

private:
    Intf<THostEditView> view_;
};

class THostEditBlock : public TInterfacedObject, public virtual IOTAEditBlock {
public:
    explicit THostEditBlock(THostEditView* view) : view_(view) {}
    void* QueryInterface(const TGUID& iid) override {
        if (void* p = QueryOneOf<IOTAEditBlock>(this, iid)) return p;
        return TInterfacedObject::QueryInterface(iid);
    }
    // Starts an empty block at the cursor. EndBlock later moves just the end, so the cursor is to
    // be moved between the two calls.
    void BeginBlock() override {
        THostSourceEditor& ed = view_->LiveEditor();
        ed.SetBlockBegin(view_->GetCursorPos());
        ed.SetBlockEnd(view_->GetCursorPos());
        ed.SetBlockVisible(true);
    }
    void EndBlock() override {
        THostSourceEditor& ed = view_->LiveEditor();
        ed.SetBlockEnd(view_->GetCursorPos());
        ed.SetBlockVisible(true);
    }
    std::string GetText() override { return view_->LiveEditor().BlockText(); }
    // Builds the whole text to count it, so the CR LF added for each line of a column block is
    // included.
    int GetSize() override { return int(GetText().size()); }
    TOTABlockType GetStyle() override { return view_->LiveEditor().GetBlockType(); }
    void SetStyle(TOTABlockType style) override { view_->LiveEditor().SetBlockType(style); }
    bool GetVisible() override { return view_->LiveEditor().GetBlockVisible(); }
    void SetVisible(bool visible) override { view_->LiveEditor().SetBlockVisible(visible); }
    int GetStartingRow() override { return Ordered().first.Line; }
    int GetStartingColumn() override { return Ordered().first.Col; }
    int GetEndingRow() override { return Ordered().second.Line; }
    int GetEndingColumn() override { return Ordered().second.Col; }
    // When appending, the clipboard's text is read back and set again with the block's text behind
    // it.
    bool Copy(bool append) override {
        const std::string text = GetText();
        Clipboard().SetAsText(append ? Clipboard().AsText() + text : text);
        return true;
    }
    void Reset() override {
        THostSourceEditor& ed = view_->LiveEditor();
        ed.SetBlockBegin(view_->GetCursorPos());
        ed.SetBlockEnd(view_->GetCursorPos());
        ed.SetBlockVisible(false);
    }
    void Save() override {
        THostSourceEditor& ed = view_->LiveEditor();
        // Both ends are saved as they were set, not in text order, so Restore brings back the
        // direction of the block as well.
        view_->SavedBlocks.push_back({ed.BlockBegin(), ed.BlockEnd(), ed.GetBlockType(), ed.GetBlockVisible()});
    }
    void Restore() override {
        if (view_->SavedBlocks.empty()) return;
        // Copied, since a reference to the top of the stack would no longer be valid after the
        // pop.
        THostEditView::TBlockState state = view_->SavedBlocks.back();
        view_->SavedBlocks.pop_back();
        THostSourceEditor& ed = view_->LiveEditor();
        ed.SetBlockBegin(state.Begin);
        ed.SetBlockEnd(state.End);
        ed.SetBlockType(state.Style);
        ed.SetBlockVisible(state.Visible);
    }

private:
    // A block marked upwards has its end before its begin. The ends are compared by line and then
    // by column: begin (5, 3) and end (2, 8) come out as (2, 8), (5, 3).
    std::pair<TOTAEditPos, TOTAEditPos> Ordered() {
        THostSourceEditor& ed = view_->LiveEditor();
        TOTAEditPos a = ed.BlockBegin(), b = ed.BlockEnd();
        if (std::pair(b.Line, b.Col) < std::pair(a.Line, a.Col)) std::swap(a, b);
        return {a, b};
    }
    Intf<THostEditView> view_;
};

// The IDE's own items of the code editor's context menu.
struct TLocalMenuEntry {
    // The component name of the menu item.
    const char* Name;
    const char* Caption;
    const char* Command;  // the IDE action it runs, or nullptr
};

// A caption of "-" makes a separator line. The names ToggleBookmarks and GotoBookmarks are looked
// for in the window's constructor, which gives those two items their ten sub-items, so they must
// be changed in both places.
const TLocalMenuEntry kLocalMenu[] = {
    {"ClosePageItem", "&Close Page", nullptr},
    {"OpenFileAtCursorItem", "Open File at Cursor", nullptr},
    {"NewEditWindowItem", "New Edit Window", "ecNewEditWindow"},
    {"LocalSep1", "-", nullptr},
    {"TopicSearchItem", "Topic Search", nullptr},
    {"CompleteClassItem", "Complete Class at Cursor", nullptr},
    {"AddToDoItem", "Add To-Do Item...", nullptr},
    {"LocalSep2", "-", nullptr},
    {"EditCutItem", "Cu&t", "EditCutCommand"},
    {"EditCopyItem", "&Copy", "EditCopyCommand"},
    {"EditPasteItem", "&Paste", "EditPasteCommand"},
    {"LocalSep3", "-", nullptr},
    {"ToggleBookmarks", "&Toggle Bookmarks", nullptr},
    {"GotoBookmarks", "&Goto Bookmarks", nullptr},
    {"LocalSep4", "-", nullptr},
    {"DebugItem", "&Debug", nullptr},
    {"LocalSep5", "-", nullptr},
    {"ReadOnlyItem", "Read Only", nullptr},
    {"MessageViewItem", "Message View", nullptr},
    {"ViewAsFormItem", "View As Form", nullptr},
    {"LocalSep6", "-", nullptr},
    {"PropertiesItem", "&Properties", nullptr},
};

}  // namespace

// --- the writer -------------------------------------------------------------------
// One writer object serves edit after edit: when its last reference goes it
// ends its undo step and waits in its editor for the next
// CreateUndoableWriter, so that a long run of small edits (one undo step
// each) does not make and free an object per edit.
class THostEditWriter final : public virtual IOTAEditWriter {
public:
    // The count starts at zero; the first interface reference that takes the object raises it to
    // one.
    explicit THostEditWriter(THostSourceEditor* editor) { Open(editor); }
    ~THostEditWriter() override = default;

    // Starts the next session on Editor's buffer (no writer may be open).
    void Open(THostSourceEditor* editor) {
        // The buffer's writer sits in an optional, so that one object can hold a new writer in
        // each session.
        writer_.emplace(editor->Buffer().CreateUndoableWriter());
        editor_ = Intf<THostSourceEditor>(editor);
    }

    // This class does not derive from TInterfacedObject, so it answers for IInterface itself and
    // gives null for interfaces it does not know.
    void* QueryInterface(const TGUID& iid) override {
        if (void* p = QueryOneOf<IOTAEditWriter>(this, iid)) return p;
        if (void* p = QueryOneOf<IInterface>(this, iid)) return p;
        return nullptr;
    }
    int _AddRef() override { return ++refCount_; }
    // Zero references do not simply delete the object: Finish decides whether it is kept. The
    // count is returned from a local because the object may be gone by then.
    int _Release() override {
        const int left = --refCount_;
        if (left == 0) Finish();
        return left;
    }

    void CopyTo(int position) override { writer_->CopyTo(Checked(position)); }
    void DeleteTo(int position) override { writer_->DeleteTo(Checked(position)); }
    void Insert(std::string_view text) override { writer_->Insert(text); }
    // Counts in the text as it was when the writer was opened, not in the text with the edits made
    // so far.
    int GetCurrentPos() override { return int(writer_->CurrentPos()); }
    TOTACharPos GetCurrentCharPos() override {
        // The position counts in the original text; so does the line index
        // up to the current position, which the writer has not passed yet
        // only in part: convert from the text as it is now.
        return ToCharPos(editor_->OffsetToEditPos(writer_->CurrentPos()));
    }

private:
    // Releasing the writer ends its undo step; the object then waits as its
    // editor's spare, or goes when the editor has one.
    void Finish() {
        // Ends the undo step first, while the editor, and with it the buffer, is still held.
        writer_.reset();
        // The reference leaves the member before the object is stored as the spare. Otherwise the
        // editor would own the spare and the spare would hold the editor, and neither would be
        // freed.
        Intf<THostSourceEditor> editor = std::move(editor_);
        if (editor && !editor->spareWriter_) {
            editor->spareWriter_.reset(this);
            return;  // releasing Editor may delete the editor, and this with it
        }
        delete this;
    }
    // A negative position would become a huge offset when cast, so it is raised as an error here.
    static size_t Checked(int position) {
        if (position < 0) throw EEditBufferError("Edit writer: negative position " + std::to_string(position));
        return size_t(position);
    }
    // Columns count from 1 and character indexes from 0, so column 1 is index 0.
    static TOTACharPos ToCharPos(const TOTAEditPos& pos) { return {int16_t(pos.Col - 1), pos.Line}; }
    std::atomic<int> refCount_{0};
    Intf<THostSourceEditor> editor_;  // keeps the buffer while a session is open
    // Filled while a session is open, empty while the object waits as a spare.
    std::optional<EditBufferWriter> writer_;
};

// The text area of an edit window: Ctrl+Shift+digit sets (or clears)
// that bookmark at the cursor, Ctrl+digit jumps to it.  WM_KEYDOWN carries
// the key with its modifiers as a shortcut value in WParam.
class THostEditorControl : public TCustomControl {
public:
    THostEditorControl(TComponent* owner, THostEditWindow* window) : TCustomControl(owner), window_(window) {}
    void WndProc(TMessage& message) override {
        // Key messages end here with a result of 1, whether or not the key was one for a bookmark.
        // Other messages take the usual way.
        if (message.Msg == WM_KEYDOWN) {
            window_->EditorKeyDown(TShortCut(message.WParam));
            message.Result = 1;
            return;
        }
        TCustomControl::WndProc(message);
    }

private:
    THostEditWindow* window_;
};

// --- THostEditWindow -----------------------------------------------------------------
THostEditWindow::THostEditWindow(TComponent* owner, TCustomActionList* ideActions, int number) {
    // The controls and menu items made below are owned by this form, so deleting it in the
    // destructor frees them too.
    form_ = new TForm(owner);
    form_->SetName("EditWindow_" + std::to_string(number));
    form_->SetCaption("Unit1.pas");
    auto* toolBar = new TToolBar(form_);
    toolBar->SetName("ToolBar1");
    toolBar->SetParent(form_);
    auto* panel = new TPanel(form_);
    panel->SetName("Panel4");
    panel->SetParent(form_);
    tabs_ = new TTabControl(form_);
    tabs_->SetName("TabControl");
    tabs_->SetParent(panel);
    tabs_->OnMouseDown = Bind<&THostEditWindow::TabMouseDown>(this);
    auto* editor = new THostEditorControl(form_, this);
    editor->SetName("Editor");
    editor->SetParent(tabs_);
    editor->Align = TAlign::alClient;

    localMenu_ = new TPopupMenu(form_);
    localMenu_->SetName("EditorLocalMenu");
    editor->PopupMenu = localMenu_;
    // The action list's owner is the first place where the menu's commands are looked up by name.
    TComponent* actionsOwner = ideActions ? ideActions->Owner() : nullptr;
    for (const TLocalMenuEntry& entry : kLocalMenu) {
        auto* item = new TMenuItem(form_);
        item->SetName(entry.Name);
        item->SetCaption(entry.Caption);
        if (entry.Command) {
            // Looks for the command next to the IDE's action list first, then in the application's
            // "EditorActionLists" component. Where neither has it, the item keeps its caption and
            // gets no action.
            TBasicAction* action =
                actionsOwner ? dynamic_cast<TBasicAction*>(actionsOwner->FindComponent(entry.Command)) : nullptr;
            TComponent* editorActions = Application() ? Application()->FindComponent("EditorActionLists") : nullptr;
            if (!action && editorActions)
                action = dynamic_cast<TBasicAction*>(editorActions->FindComponent(entry.Command));
            if (action) item->SetAction(action);
        }
        localMenu_->Items()->Add(item);
        const std::string name = entry.Name;
        // These two get a sub-item for each digit. Dropping the last letter of the name gives
        // "ToggleBookmark0Item" to "ToggleBookmark9Item", and the Tag carries the bookmark's
        // number.
        if (name == "ToggleBookmarks" || name == "GotoBookmarks") {
            for (int i = 0; i < 10; ++i) {
                auto* sub = new TMenuItem(form_);
                sub->SetName(name.substr(0, name.size() - 1) + std::to_string(i) + "Item");
                sub->SetCaption("Bookmark &" + std::to_string(i));
                sub->Tag = i;
                item->Add(sub);
            }
        }
    }
}

THostEditWindow::~THostEditWindow() { delete form_; }

// The host's own tab handling: a press on a tab brings its page (and its
// file) to the front.  Tabs are TabWidth pixels wide, from x = 0.
void THostEditWindow::TabMouseDown(TObject*, TMouseButton, TShiftState, int x, int) {
    // Counted, and its time kept, before the position is looked at, so a press beside the tabs is
    // recorded as well.
    ++tabClicks_;
    lastTabClickTime_ = GetMessageTime();
    // Negative positions are sorted out first because integer division rounds towards zero: a
    // press just left of the row would otherwise count as tab 0.
    const int index = x < 0 ? -1 : x / TabWidth;
    if (index < 0 || index >= int(pages_.size())) return;
    THostEditView* view = pages_[size_t(index)];
    ShowPage(view);
    // Besides showing the page, the press makes its file's module the current one. A view without
    // an editor or module skips this.
    if (THostSourceEditor* editor = view->Editor())
        if (THostModule* module = editor->Module(); module && module->Services()) module->Services()->SetCurrent(module);
}

void THostEditWindow::EditorKeyDown(TShortCut key) {
    THostEditView* view = TopView();
    // The low byte of the shortcut is the key and the higher bits are the modifiers. The digit
    // keys have consecutive codes, so the difference is the bookmark's number; other keys fall
    // outside 0 to 9 and are dropped by the next line.
    const int digit = (key & 0xFF) - VK_0;
    if (!view || !view->Editor() || digit < 0 || digit > 9 || !(key & scCtrl) || (key & scAlt)) return;
    if (key & scShift) view->BookmarkToggle(digit);
    else view->BookmarkGoto(digit);
}

void* THostEditWindow::QueryInterface(const TGUID& iid) {
    if (void* p = QueryOneOf<INTAEditWindow>(this, iid)) return p;
    return TInterfacedObject::QueryInterface(iid);
}

void THostEditWindow::AddPage(THostEditView* view) {
    // Pages and tabs run in parallel: the tab at an index names the page at that index. The page
    // list holds plain pointers, so a view must be removed here before it goes away.
    pages_.push_back(view);
    tabs_->Tabs.push_back(TabName(view));
    ShowPage(view);
}

void THostEditWindow::RemovePage(THostEditView* view) {
    auto it = std::find(pages_.begin(), pages_.end(), view);
    if (it == pages_.end()) return;
    // Has to be settled before the page is erased, while the indexes still fit the tabs.
    const bool wasTop = tabs_->TabIndex == int(it - pages_.begin());
    const int index = int(it - pages_.begin());
    pages_.erase(it);
    // The tab is erased only if the row matched the pages until now; a row out of step is rebuilt
    // by UpdateTabs below.
    if (tabs_->Tabs.size() == pages_.size() + 1) tabs_->Tabs.erase(tabs_->Tabs.begin() + index);
    // When the front page goes, the one after it moves into its place, or the new last one if
    // there is none: closing index 2 of three pages shows index 1. When a page before the front
    // one goes, the front index drops by one so that the same page stays in front.
    if (wasTop) tabs_->TabIndex = pages_.empty() ? -1 : std::min(index, int(pages_.size()) - 1);
    else if (tabs_->TabIndex > index) --tabs_->TabIndex;
    UpdateTabs(-1);
}

void THostEditWindow::ShowPage(THostEditView* view) {
    // A view that is not in this window leaves the front tab as it is; the caption is still
    // refreshed.
    auto it = std::find(pages_.begin(), pages_.end(), view);
    const int index = it == pages_.end() ? -1 : int(it - pages_.begin());
    if (index >= 0) tabs_->TabIndex = index;
    UpdateTabs(index);
}

THostEditView* THostEditWindow::TopView() const {
    // The index is -1 while there are no pages, so the answer is null then.
    if (tabs_->TabIndex < 0 || tabs_->TabIndex >= int(pages_.size())) return nullptr;
    return pages_[size_t(tabs_->TabIndex)];
}

std::string THostEditWindow::TabName(THostEditView* view) {
    return view->Editor() ? FileNamePart(view->Editor()->GetFileName()) : "";
}

// Refreshes the tab of the page at `index` (its file may have been renamed)
// and the window's caption; the whole row only when it is out of step with
// the pages, so opening many files does not rename every tab each time.
void THostEditWindow::UpdateTabs(int index) {
    if (tabs_->Tabs.size() != pages_.size()) {
        tabs_->Tabs.clear();
        for (THostEditView* view : pages_) tabs_->Tabs.push_back(TabName(view));
    } else if (index >= 0 && size_t(index) < pages_.size()) {
        tabs_->Tabs[size_t(index)] = TabName(pages_[size_t(index)]);
    }
    // Without a page in front the caption keeps its last text.
    if (THostEditView* top = TopView(); top && top->Editor()) form_->SetCaption(top->Editor()->GetFileName());
    tabs_->Changed("Tabs");
}

// --- THostSourceEditor -----------------------------------------------------------------
THostSourceEditor::THostSourceEditor(THostModule* module, std::string fileName, std::string_view text)
    : module_(module), fileName_(std::move(fileName)), buffer_(text) {}

THostSourceEditor::~THostSourceEditor() {
    // Others may still hold references to the views. Detaching them here makes later calls raise
    // an error instead of reaching a deleted editor.
    for (auto& view : views_) view->Detach();
}

void* THostSourceEditor::QueryInterface(const TGUID& iid) {
    if (void* p = QueryOneOf<IOTASourceEditor, IOTAEditor, IOTANotifier, IHostFileEditor>(this, iid)) return p;
    return TInterfacedObject::QueryInterface(iid);
}

int THostSourceEditor::AddNotifier(const Intf<IOTANotifier>& notifier) { return notifiers_.Add(notifier); }

void THostSourceEditor::RemoveNotifier(int index) { notifiers_.Remove(index); }

Intf<IOTAModule> THostSourceEditor::GetModule() { return Intf<IOTAModule>(module_); }

bool THostSourceEditor::MarkModified() {
    buffer_.MarkModified();
    return true;
}

void THostSourceEditor::Show() {
    // An editor detached from its module has no place to be shown.
    if (!module_) return;
    THostModuleServices* services = module_->Services();
    // A file without a view gets its first one in the main edit window; otherwise the first view
    // it has comes to the front.
    if (views_.empty() && services) OpenView(services->MainEditWindow());
    if (!views_.empty()) views_.front()->Window()->ShowPage(views_.front().get());
    // Finds this editor's own index in the module. The cast is needed because the class has
    // several interface bases, and the pointers must be of the same one to be equal.
    for (int i = 0; i < module_->GetModuleFileCount(); ++i)
        if (module_->GetModuleFileEditor(i).get() == static_cast<IOTAEditor*>(this)) module_->SetCurrentEditor(i);
    if (services) services->SetCurrent(module_);
}

Intf<IOTAEditReader> THostSourceEditor::CreateReader() { return Intf<IOTAEditReader>(new THostEditReader(this)); }

// There is no separate writer without undo: both calls give the same kind.
Intf<IOTAEditWriter> THostSourceEditor::CreateWriter() { return CreateUndoableWriter(); }

Intf<IOTAEditWriter> THostSourceEditor::CreateUndoableWriter() {
    // One writer at a time: while another is open the caller gets null and must check for it.
    if (buffer_.WriterOpen()) return nullptr;
    if (spareWriter_) {
        // Opened before it is released, so that the editor still owns the spare if opening throws.
        spareWriter_->Open(this);
        return Intf<IOTAEditWriter>(spareWriter_.release());
    }
    return Intf<IOTAEditWriter>(new THostEditWriter(this));
}

Intf<IOTAEditView> THostSourceEditor::GetEditView(int index) {
    if (index < 0 || index >= int(views_.size())) return nullptr;
    return Intf<IOTAEditView>(views_[size_t(index)].get());
}

THostEditView* THostSourceEditor::View(int index) const {
    return index >= 0 && index < int(views_.size()) ? views_[size_t(index)].get() : nullptr;
}

// A column block's character positions name its columns as the cursor
// counts them (from 1): CharIndex is the first column of the start and the
// last column of the end, both in the block.  Other blocks count the
// character index from 0.
int16_t THostSourceEditor::ColumnOfCharIndex(int16_t charIndex) const {
    // Column 5 is character index 5 in a column block and index 4 in other blocks.
    return blockStyle_ == btColumn ? charIndex : int16_t(charIndex + 1);
}
int16_t THostSourceEditor::CharIndexOfColumn(int16_t col) const {
    return blockStyle_ == btColumn ? col : int16_t(col - 1);
}
TOTACharPos THostSourceEditor::GetBlockStart() { return {CharIndexOfColumn(blockBegin_.Col), blockBegin_.Line}; }
// The index is converted by the style in force now, so the style should be set first. Index 4 set
// in a non-column block is stored as column 5, and reads back as 5 once the style is changed to
// column.
void THostSourceEditor::SetBlockStart(const TOTACharPos& pos) { blockBegin_ = {ColumnOfCharIndex(pos.CharIndex), pos.Line}; }
TOTACharPos THostSourceEditor::GetBlockAfter() { return {CharIndexOfColumn(blockEnd_.Col), blockEnd_.Line}; }
void THostSourceEditor::SetBlockAfter(const TOTACharPos& pos) { blockEnd_ = {ColumnOfCharIndex(pos.CharIndex), pos.Line}; }

size_t THostSourceEditor::EditPosToOffset(const TOTAEditPos& pos) const {
    // Columns and lines below 1 are raised to 1 before the buffer sees them.
    return buffer_.EditPosToOffset({std::max<int>(1, pos.Col), std::max(1, pos.Line)});
}

TOTAEditPos THostSourceEditor::OffsetToEditPos(size_t offset) const {
    BufferEditPos pos = buffer_.OffsetToEditPos(offset);
    // The buffer counts in wider numbers; a column above 32767 is held there to fit its 16 bits.
    return {int16_t(std::min(pos.Col, 32767)), pos.Line};
}

// A line block covers at least the line it is on, and an inclusive block at least the character at
// its end, so neither is empty. A column block is empty when both ends are in one column, however
// many lines apart they are.
bool THostSourceEditor::BlockEmpty() const {
    TOTAEditPos a = blockBegin_, b = blockEnd_;
    if (blockStyle_ == btLine) return false;
    if (blockStyle_ == btColumn) return a.Col == b.Col;
    return EditPosToOffset(a) == EditPosToOffset(b) && blockStyle_ != btInclusive;
}

std::vector<std::pair<size_t, size_t>> THostSourceEditor::BlockRanges() {
    TOTAEditPos a = blockBegin_, b = blockEnd_;
    // Puts the ends in text order, so every style below can rely on the first coming before the
    // second.
    if (std::pair(b.Line, b.Col) < std::pair(a.Line, a.Col)) std::swap(a, b);
    std::vector<std::pair<size_t, size_t>> ranges;
    const size_t size = buffer_.Size();
    switch (blockStyle_) {
        case btColumn: {
            // Columns c1 to c2 of every line, both included; nothing when
            // the two ends are in the same column.
            const int c1 = std::min(a.Col, b.Col), c2 = std::max(a.Col, b.Col);
            if (c1 == c2) break;
            // Gives one range per line, in rising order, and stops at the last line of the text if
            // the block reaches further.
            for (int line = a.Line; line <= b.Line && line <= buffer_.LineCount(); ++line) {
                // The offset of a column lies before its character, so one more column takes in
                // the last one: columns 3 to 5 run from the offset of 3 to that of 6, three
                // characters.
                size_t from = buffer_.EditPosToOffset({c1, line}), to = buffer_.EditPosToOffset({c2 + 1, line});
                ranges.emplace_back(from, to);
            }
            break;
        }
        case btLine: {
            size_t from = buffer_.LineStart(a.Line);
            size_t to = b.Line >= buffer_.LineCount() ? size : buffer_.LineStart(b.Line + 1);
            ranges.emplace_back(from, to);
            break;
        }
        case btInclusive: {
            // One more than the end's offset takes in the character under it, unless the text
            // stops there.
            size_t from = EditPosToOffset(a), to = std::min(size, EditPosToOffset(b) + 1);
            // A CR LF pair is one character.
            if (to < size && to > 0 && buffer_.At(to - 1) == '\r' && buffer_.At(to) == '\n') ++to;
            ranges.emplace_back(from, to);
            break;
        }
        default:
            // The character at the end position is not part of the block.
            ranges.emplace_back(EditPosToOffset(a), EditPosToOffset(b));
            break;
    }
    return ranges;
}

std::string THostSourceEditor::BlockText() {
    std::string text;
    for (auto [from, to] : BlockRanges()) {
        std::string piece(to - from, '\0');
        buffer_.Read(from, to - from, piece.data());
        text += piece;
        // Each line of a column block ends in CR LF, the last one too. Two columns over three long
        // enough lines give 12 characters.
        if (blockStyle_ == btColumn) text += "\r\n";
    }
    return text;
}

void THostSourceEditor::SaveFile(bool force) {
    // Unchanged text is not written again unless the caller insists.
    if (!force && !buffer_.Modified()) return;
    SaveWithBackup(fileName_, buffer_.Text());
    // Reached only when the write did not throw, so a failed save leaves the buffer marked as
    // modified.
    buffer_.MarkSaved();
}

// Changes the name the editor goes by and nothing on disk. Showing the page again refreshes the
// tab and the caption, and also brings the page to the front of its window.
void THostSourceEditor::RenameFile(const std::string& newFileName) {
    fileName_ = newFileName;
    for (auto& view : views_) view->Window()->ShowPage(view.get());
}

THostEditView* THostSourceEditor::OpenView(const Intf<THostEditWindow>& window) {
    Intf<THostEditView> view(new THostEditView(this, window));
    // The list holds the view from here on, and the plain pointer returned below relies on that.
    // The page is added before the notifiers run, so they find the view in its window.
    views_.push_back(view);
    window->AddPage(view.get());
    // A notifier may add or remove notifiers during its call, so the loop runs over a copy.
    auto snapshot = notifiers_;
    for (auto& n : snapshot)
        if (auto en = Supports<IOTAEditorNotifier>(n)) en->ViewNotification(Intf<IOTAEditView>(view.get()), TOperation::opInsert);
    return view.get();
}

void THostSourceEditor::CloseView(THostEditView* view) {
    auto it = std::find_if(views_.begin(), views_.end(), [&](const Intf<THostEditView>& v) { return v.get() == view; });
    if (it == views_.end()) return;
    // Keeps the view alive through the notifiers and after its removal from the list, up to the
    // Detach at the end.
    Intf<THostEditView> keep = *it;
    auto snapshot = notifiers_;
    // The notifiers are told first, while the view still has its editor and its page and can be
    // asked about both.
    for (auto& n : snapshot)
        if (auto en = Supports<IOTAEditorNotifier>(n)) en->ViewNotification(Intf<IOTAEditView>(view), TOperation::opRemove);
    view->Window()->RemovePage(view);
    // Searched anew, because a notifier may have opened another view, and that can make the
    // earlier iterator invalid.
    views_.erase(std::find(views_.begin(), views_.end(), keep));
    view->Detach();
}

void THostSourceEditor::CloseViews() {
    while (!views_.empty()) CloseView(views_.back().get());
}

// The views close while the module is still set, then the notifiers hear that the editor is gone.
// The object may live on through references held elsewhere, so methods that use the module test it
// for null.
void THostSourceEditor::DetachFromModule() {
    CloseViews();
    auto snapshot = notifiers_;
    for (auto& n : snapshot)
        if (n) n->Destroyed();
    notifiers_.clear();
    module_ = nullptr;
}

// --- THostEditView -----------------------------------------------------------------------
THostEditView::THostEditView(THostSourceEditor* editor, Intf<THostEditWindow> window)
    : editor_(editor), window_(std::move(window)) {
    bookmarks_.fill(TOTACharPos{0, 0});
}

void* THostEditView::QueryInterface(const TGUID& iid) {
    if (void* p = QueryOneOf<IOTAEditView, IOTAEditActions>(this, iid)) return p;
    return TInterfacedObject::QueryInterface(iid);
}

THostSourceEditor& THostEditView::LiveEditor() const {
    // Methods that need the text come through here, so a view kept after its file was closed
    // raises this error instead of following a null pointer.
    if (!editor_) throw Exception("The edit view's file is closed");
    return *editor_;
}

Intf<IOTASourceEditor> THostEditView::GetBuffer() { return Intf<IOTASourceEditor>(editor_); }

void THostEditView::SetCursorPos(const TOTAEditPos& pos) {
    const int lines = LiveEditor().Buffer().LineCount();
    // The line is kept within the text. The column has only a lower limit, so the cursor may stand
    // beyond the end of its line.
    cursor_.Line = std::clamp(pos.Line, 1, lines);
    cursor_.Col = std::max<int16_t>(1, pos.Col);
}

void THostEditView::SetTopPos(const TOTAEditPos& pos) {
    const int lines = LiveEditor().Buffer().LineCount();
    top_.Line = std::clamp(pos.Line, 1, lines);
    top_.Col = std::max<int16_t>(1, pos.Col);
}

Intf<IOTAEditPosition> THostEditView::GetPosition() { return Intf<IOTAEditPosition>(new THostEditPosition(this)); }
Intf<IOTAEditBlock> THostEditView::GetBlock() { return Intf<IOTAEditBlock>(new THostEditBlock(this)); }

// The flag picks the direction; the other argument is the one filled in. It is plain arithmetic on
// the column and needs no open file.
void THostEditView::ConvertPos(bool editPosToCharPos, TOTAEditPos& editPos, TOTACharPos& charPos) {
    if (editPosToCharPos) charPos = {int16_t(editPos.Col - 1), editPos.Line};
    else editPos = {int16_t(charPos.CharIndex + 1), charPos.Line};
}

int THostEditView::CharPosToPos(const TOTACharPos& pos) {
    return int(LiveEditor().Buffer().CharPosToOffset({std::max<int>(0, pos.CharIndex), std::max(1, pos.Line)}));
}

TOTACharPos THostEditView::PosToCharPos(int pos) {
    BufferCharPos p = LiveEditor().Buffer().OffsetToCharPos(size_t(std::max(0, pos)));
    // Held to the 16 bits of a character index, as the columns are.
    return {int16_t(std::min(p.CharIndex, 32767)), p.Line};
}

TOTACharPos THostEditView::GetBookmarkPos(int id) {
    if (id < 0 || id >= BookmarkCount) return {0, 0};
    return bookmarks_[size_t(id)];
}

void THostEditView::BookmarkRecord(int id) {
    if (id < 0 || id >= BookmarkCount) return;
    // Stored as a character index: column 8 is kept as 7, and BookmarkGoto adds the one back.
    bookmarks_[size_t(id)] = {int16_t(cursor_.Col - 1), cursor_.Line};
}

void THostEditView::BookmarkToggle(int id) {
    if (id < 0 || id >= BookmarkCount) return;
    TOTACharPos here{int16_t(cursor_.Col - 1), cursor_.Line};
    // Clears the bookmark only if it is set at this very place; set elsewhere, it moves here.
    bookmarks_[size_t(id)] = bookmarks_[size_t(id)] == here ? TOTACharPos{0, 0} : here;
}

bool THostEditView::BookmarkGoto(int id) {
    TOTACharPos pos = GetBookmarkPos(id);
    if (pos.Line == 0) return false;
    // SetCursorPos brings the line back into the text if that has become shorter since the
    // bookmark was set.
    SetCursorPos({int16_t(pos.CharIndex + 1), pos.Line});
    MoveViewToCursor();
    return true;
}

void THostEditView::MoveViewToCursor() {
    if (cursor_.Line < top_.Line || cursor_.Line >= top_.Line + size_.Lines)
        SetTopPos({1, std::max(1, cursor_.Line - size_.Lines / 2)});
}

void THostEditView::InsertText(std::string_view text) {
    THostSourceEditor& ed = LiveEditor();
    EditBuffer& buffer = ed.Buffer();
    std::vector<std::pair<size_t, size_t>> ranges;
    // A visible block that is not empty is replaced by the text; a hidden one is left out of
    // account and its text stays.
    if (ed.GetBlockVisible() && !ed.BlockEmpty()) ranges = ed.BlockRanges();
    size_t at = ed.EditPosToOffset(cursor_);
    // A cursor inside text about to be deleted moves to the start of that piece, the nearest place
    // that remains.
    for (auto [from, to] : ranges)
        if (at > from && at < to) at = from;
    // In every style but column the text takes the block's place, even if the cursor is somewhere
    // else.
    if (ed.GetBlockType() != btColumn && !ranges.empty()) at = ranges.front().first;
    {
        // The writer runs from front to back and counts in the original text, so the insertion has
        // to be fitted in among the deletions in order. One writer makes them a single undo step.
        EditBufferWriter writer = buffer.CreateUndoableWriter();
        bool inserted = false;
        size_t deletedBefore = 0;
        for (auto [from, to] : ranges) {
            // The insertion point comes before this piece, so the text must go in now; after the
            // deletion the writer would be past it.
            if (!inserted && at <= from) {
                writer.CopyTo(at);
                writer.Insert(text);
                inserted = true;
            }
            writer.CopyTo(from);
            writer.DeleteTo(to);
            // Counts what is deleted in front of the insertion point, which shifts the final
            // cursor. Pieces deleted after the insertion do not affect it.
            if (!inserted) deletedBefore += to - from;
        }
        if (!inserted) {
            writer.CopyTo(at);
            writer.Insert(text);
        }
        writer.Commit();
        // Turns the old offset into one in the new text, behind what was inserted. At 30, with
        // pieces 5 to 8 and 15 to 18 deleted and two characters inserted, it is 30 - 6 + 2 = 26.
        at = at - deletedBefore + text.size();
    }
    // The writer has ended with its scope, so the offset is looked up in the changed text. The
    // block then shrinks to the cursor and is hidden, so the next insertion deletes nothing.
    cursor_ = ed.OffsetToEditPos(at);
    ed.SetBlockBegin(cursor_);
    ed.SetBlockEnd(cursor_);
    ed.SetBlockVisible(false);
}

namespace {

// The text of line Line (without its line end).
std::string LineText(const EditBuffer& buffer, int line) {
    std::string text(buffer.LineLength(line), '\0');
    buffer.Read(buffer.LineStart(line), text.size(), text.data());
    return text;
}

// The words (lower-cased) and other characters of a line, blanks dropped.
std::vector<std::string> Tokens(const std::string& line) {
    // "procedure TFoo.Bar;" gives "procedure", "tfoo", ".", "bar" and ";". Lower case makes later
    // comparisons ignore case, as Pascal does.
    std::vector<std::string> tokens;
    for (size_t i = 0; i < line.size();) {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        if (std::isspace(c)) {
            ++i;
        } else if (std::isalpha(c) || c == '_') {
            size_t j = i;
            std::string word;
            while (j < line.size() && (std::isalnum(static_cast<unsigned char>(line[j])) || line[j] == '_'))
                word += char(std::tolower(static_cast<unsigned char>(line[j++])));
            tokens.push_back(word);
            i = j;
        } else {
            // Anything that does not start a word becomes a token of its own, so a number comes
            // out digit by digit; digits within a word stay in it.
            tokens.emplace_back(1, line[i++]);
        }
    }
    return tokens;
}

bool IsRoutineWord(const std::string& w) {
    return w == "procedure" || w == "function" || w == "constructor" || w == "destructor";
}

// "procedure TFoo.Bar": the class and the method; false for other lines.
bool ImplementationHead(const std::vector<std::string>& t, std::string& cls, std::string& method) {
    // A leading "class", as in "class procedure TFoo.Bar", is stepped over and the rest is read as
    // usual.
    size_t i = !t.empty() && t[0] == "class" ? 1 : 0;
    if (t.size() < i + 4 || !IsRoutineWord(t[i]) || t[i + 2] != ".") return false;
    cls = t[i + 1];
    method = t[i + 3];
    return true;
}

// "procedure Bar" (no class in front of the name): the method.
bool DeclarationHead(const std::vector<std::string>& t, std::string& method) {
    size_t i = !t.empty() && t[0] == "class" ? 1 : 0;
    // The dot is refused so that an implementation's head does not pass for a declaration.
    if (t.size() < i + 2 || !IsRoutineWord(t[i]) || (t.size() > i + 2 && t[i + 2] == ".")) return false;
    method = t[i + 1];
    return true;
}

// "TFoo = class": the class.
bool ClassHead(const std::vector<std::string>& t, std::string& cls) {
    // Brackets are separate tokens, so "TFoo = class(TBar)" fits as well.
    if (t.size() < 3 || t[1] != "=" || t[2] != "class") return false;
    cls = t[0];
    return true;
}

}  // namespace

// Between a method's declaration in a class and its implementation: on a
// line "procedure TFoo.Bar" the cursor goes to "procedure Bar" inside
// "TFoo = class"; on a declaration inside a class, to the implementation.
void THostEditView::ClassNavigate(int) {
    THostSourceEditor& ed = LiveEditor();
    const EditBuffer& buffer = ed.Buffer();
    const int lines = buffer.LineCount();
    // Puts the cursor on the line's first character that is not blank, or in column 1 of a blank
    // line, and scrolls there.
    auto goTo = [&](int line) {
        const std::string text = LineText(buffer, line);
        size_t first = text.find_first_not_of(" \t");
        SetCursorPos({int16_t(first == std::string::npos ? 1 : first + 1), line});
        MoveViewToCursor();
    };
    std::string cls, method;
    const std::vector<std::string> here = Tokens(LineText(buffer, cursor_.Line));
    // The cursor's own line decides the direction. This half goes from the implementation up to
    // the declaration.
    if (ImplementationHead(here, cls, method)) {
        // Current is the class whose head was passed last, so a method of the same name in another
        // class is not taken. The search ends at the "implementation" line; without a match the
        // cursor stays.
        std::string current, c, m;
        for (int line = 1; line <= lines; ++line) {
            const std::vector<std::string> t = Tokens(LineText(buffer, line));
            if (ClassHead(t, c)) current = c;
            else if (!t.empty() && t[0] == "implementation") break;
            else if (current == cls && DeclarationHead(t, m) && m == method) return goTo(line);
        }
        return;
    }
    if (!DeclarationHead(here, method)) return;
    // Walks up from the cursor to the nearest class head, which names the class this declaration
    // belongs to. With no head above, nothing happens.
    for (int line = cursor_.Line; line >= 1 && cls.empty(); --line) ClassHead(Tokens(LineText(buffer, line)), cls);
    if (cls.empty()) return;
    for (int line = 1; line <= lines; ++line) {
        std::string c, m;
        // Class and method names are compared, not the parameters; the first head that fits is
        // taken.
        if (ImplementationHead(Tokens(LineText(buffer, line)), c, m) && c == cls && m == method) return goTo(line);
    }
}

// Closes the whole module through the module services, not just this view.
void THostEditView::ClosePage() {
    THostModule* module = LiveEditor().Module();
    if (module && module->Services()) module->Services()->CloseModule(module);
}

void THostEditView::ToggleFormUnit() {
    THostModule* module = LiveEditor().Module();
    // There is nothing to switch to unless the module has a second file. From file 0 it goes to 1,
    // and from any other back to 0.
    if (!module || module->GetModuleFileCount() < 2) return;
    module->SetCurrentEditor(module->CurrentEditorIndex() == 0 ? 1 : 0);
}

}  // namespace qv
