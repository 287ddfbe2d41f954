// The host's code editor: a source editor per file (its text in an
// EditBuffer), readers and undoable writers on it, edit views with cursor,
// block and bookmarks, and the edit windows that show the views.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "host/NotifierList.h"
#include "host/EditBuffer.h"
#include "platform/vcl/Forms.h"
#include "platform/toolsapi/ToolsAPI.h"

namespace qv {

class THostModule;
class THostEditView;
class TTabControl;
class TPopupMenu;

// What the host asks of every file editor it saves or renames; the form
// editor implements it too.
class IHostFileEditor : public virtual IInterface {
public:
    static const TGUID IID;
    // Writes the file when it is modified (or always when Force), keeping
    // the previous content as the IDE's backup (".~pas", ".~dfm").
    virtual void SaveFile(bool force) = 0;
    virtual void RenameFile(const std::string& newFileName) = 0;
    // Called when the module closes: the editor lets go of its module.
    virtual void DetachFromModule() = 0;
};

// The backup name of a file: "Unit1.pas" -> "Unit1.~pas".
std::string BackupFileName(const std::string& fileName);
// Writes Content to FileName atomically, first keeping the old content (if
// any) in the backup file.
void SaveWithBackup(const std::string& fileName, const std::string& content);

// A window of the code editor: a form holding the IDE's named controls
// ("Editor", "TabControl", "Panel4", "ToolBar1") and the context menu
// "EditorLocalMenu", one tab per file shown in it.
class THostEditWindow : public TInterfacedObject, public virtual INTAEditWindow {
public:
    THostEditWindow(TComponent* owner, TCustomActionList* ideActions, int number);
    ~THostEditWindow() override;
    void* QueryInterface(const TGUID& iid) override;
    TCustomForm* GetForm() override { return form_; }

    TTabControl* TabControl() const { return tabs_; }
    TPopupMenu* LocalMenu() const { return localMenu_; }
    // The pages: one view per file, in tab order.
    void AddPage(THostEditView* view);
    void RemovePage(THostEditView* view);
    void ShowPage(THostEditView* view);
    THostEditView* TopView() const;
    int PageCount() const { return int(pages_.size()); }
    THostEditView* Page(int index) const { return pages_.at(size_t(index)); }

    // The tab control's own mouse-down handling, and what it saw.
    static constexpr int TabWidth = 100;
    void TabMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    int TabClicks() const { return tabClicks_; }
    int64_t LastTabClickTime() const { return lastTabClickTime_; }
    // A key pressed in the text area (the bookmark keys).
    void EditorKeyDown(TShortCut key);

private:
    static std::string TabName(THostEditView* view);
    void UpdateTabs(int index);
    TForm* form_ = nullptr;
    TTabControl* tabs_ = nullptr;
    TPopupMenu* localMenu_ = nullptr;
    std::vector<THostEditView*> pages_;
    int tabClicks_ = 0;
    int64_t lastTabClickTime_ = 0;
};

class THostEditWriter;

class THostSourceEditor : public TInterfacedObject, public virtual IOTASourceEditor, public virtual IHostFileEditor {
public:
    THostSourceEditor(THostModule* module, std::string fileName, std::string_view text);
    ~THostSourceEditor() override;
    void* QueryInterface(const TGUID& iid) override;

    // IOTANotifier: nothing to do for the editor itself.
    void AfterSave() override {}
    void BeforeSave() override {}
    void Destroyed() override {}
    void Modified() override {}

    // IOTAEditor
    int AddNotifier(const Intf<IOTANotifier>& notifier) override;
    void RemoveNotifier(int index) override;
    std::string GetFileName() override { return fileName_; }
    Intf<IOTAModule> GetModule() override;
    bool GetModified() override { return buffer_.Modified(); }
    bool MarkModified() override;
    void Show() override;

    // IOTASourceEditor
    Intf<IOTAEditReader> CreateReader() override;
    // No writer (nil) while another writer is open.
    Intf<IOTAEditWriter> CreateWriter() override;
    Intf<IOTAEditWriter> CreateUndoableWriter() override;
    int GetEditViewCount() override { return int(views_.size()); }
    Intf<IOTAEditView> GetEditView(int index) override;
    int GetLinesInBuffer() override { return buffer_.LineCount(); }
    TOTACharPos GetBlockStart() override;
    void SetBlockStart(const TOTACharPos& pos) override;
    TOTACharPos GetBlockAfter() override;
    void SetBlockAfter(const TOTACharPos& pos) override;
    TOTABlockType GetBlockType() override { return blockStyle_; }
    void SetBlockType(TOTABlockType type) override { blockStyle_ = type; }
    bool GetBlockVisible() override { return blockVisible_; }
    void SetBlockVisible(bool visible) override { blockVisible_ = visible; }

    // IHostFileEditor
    void SaveFile(bool force) override;
    void RenameFile(const std::string& newFileName) override;
    void DetachFromModule() override;

    // The host's side.
    EditBuffer& Buffer() { return buffer_; }
    THostModule* Module() const { return module_; }
    // Opens a view of this buffer in Window; editor notifiers hear of it.
    THostEditView* OpenView(const Intf<THostEditWindow>& window);
    void CloseView(THostEditView* view);
    void CloseViews();
    THostEditView* View(int index) const;

    // The block, shared by the buffer's views, as edit positions.  A column
    // block covers the columns from the begin's to the end's on every line
    // between them, both columns included; one whose ends share a column
    // covers nothing.  Its character positions (GetBlockStart/After) carry
    // the columns unchanged, counted from 1.
    TOTAEditPos BlockBegin() const { return blockBegin_; }
    TOTAEditPos BlockEnd() const { return blockEnd_; }
    void SetBlockBegin(const TOTAEditPos& pos) { blockBegin_ = pos; }
    void SetBlockEnd(const TOTAEditPos& pos) { blockEnd_ = pos; }
    // The block's text in its style; "" for an empty block.
    std::string BlockText();
    // The byte ranges [first, second) the block covers, ascending.
    std::vector<std::pair<size_t, size_t>> BlockRanges();
    bool BlockEmpty() const;

    size_t EditPosToOffset(const TOTAEditPos& pos) const;
    TOTAEditPos OffsetToEditPos(size_t offset) const;

private:
    friend class THostEditWriter;
    int16_t ColumnOfCharIndex(int16_t charIndex) const;
    int16_t CharIndexOfColumn(int16_t col) const;
    THostModule* module_;
    std::string fileName_;
    EditBuffer buffer_;
    // The last writer, finished, kept for the next edit.
    std::unique_ptr<THostEditWriter> spareWriter_;
    TNotifierList<IOTANotifier> notifiers_;
    std::vector<Intf<THostEditView>> views_;
    TOTAEditPos blockBegin_, blockEnd_;
    TOTABlockType blockStyle_ = btNonInclusive;
    bool blockVisible_ = false;
};

class THostEditView : public TInterfacedObject, public virtual IOTAEditView, public virtual IOTAEditActions {
public:
    static constexpr int BookmarkCount = 20;
    THostEditView(THostSourceEditor* editor, Intf<THostEditWindow> window);
    void* QueryInterface(const TGUID& iid) override;

    // IOTAEditView
    Intf<IOTASourceEditor> GetBuffer() override;
    TOTAEditPos GetCursorPos() override { return cursor_; }
    void SetCursorPos(const TOTAEditPos& pos) override;
    TOTAEditPos GetTopPos() override { return top_; }
    void SetTopPos(const TOTAEditPos& pos) override;
    TOTAViewSize GetViewSize() override { return size_; }
    Intf<IOTAEditPosition> GetPosition() override;
    Intf<IOTAEditBlock> GetBlock() override;
    Intf<INTAEditWindow> GetEditWindow() override { return window_; }
    void ConvertPos(bool editPosToCharPos, TOTAEditPos& editPos, TOTACharPos& charPos) override;
    int CharPosToPos(const TOTACharPos& pos) override;
    TOTACharPos PosToCharPos(int pos) override;
    TOTACharPos GetBookmarkPos(int id) override;
    void BookmarkRecord(int id) override;
    void BookmarkToggle(int id) override;
    bool BookmarkGoto(int id) override;
    void Paint() override { ++paintCount_; }
    void MoveViewToCursor() override;

    // IOTAEditActions
    void ClassNavigate(int reserved) override;
    void ClosePage() override;
    void ToggleFormUnit() override;

    // The host's side.
    THostSourceEditor* Editor() const { return editor_; }
    THostEditWindow* Window() const { return window_.get(); }
    void SetViewSize(TOTAViewSize size) { size_ = size; }
    int PaintCount() const { return paintCount_; }
    void Detach() { editor_ = nullptr; }
    // The editor; raises an exception once the view's file is closed.
    THostSourceEditor& LiveEditor() const;
    // Inserts Text at the cursor as one undo step, replacing a visible,
    // non-empty block; the cursor ends after the text.
    void InsertText(std::string_view text);

    // The position stacks of IOTAEditPosition.Save/Restore and
    // IOTAEditBlock.Save/Restore.
    struct TBlockState {
        TOTAEditPos Begin, End;
        TOTABlockType Style;
        bool Visible;
    };
    std::vector<TOTAEditPos> SavedPositions;
    std::vector<TBlockState> SavedBlocks;

private:
    THostSourceEditor* editor_;
    Intf<THostEditWindow> window_;
    TOTAEditPos cursor_, top_;
    TOTAViewSize size_{80, 30};
    std::array<TOTACharPos, BookmarkCount> bookmarks_{};
    int paintCount_ = 0;
};

}  // namespace qv
