// The code editor of the IDE window: a QPlainTextEdit on the host's edit
// buffer, coloured by the add-in's tokenizer, with a row of file tabs above
// and a bookmark gutter at its left.
//
// Each change of the Qt document goes into the buffer as one undoable edit
// of just the changed range; a change made in the buffer by anyone else (a
// strip, Edit/Undo) shows here.  Bookmark keys, right clicks and presses on
// the tabs go to the host's edit window as the platform's own messages, so
// the add-in's hooks on them see a person as they see a script.
#pragma once

#include <QPlainTextEdit>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>

#include "platform/toolsapi/ToolsAPI.h"

class QTabBar;

namespace qv {

class THostIDE;
class EditBuffer;
class THostEditView;
class TMenuItem;
class TPopupMenu;
class TWinControl;
class TQtPascalHighlighter;

class TQtCodeEditor : public QPlainTextEdit {
public:
    explicit TQtCodeEditor(std::function<THostIDE*()> host, QWidget* parent = nullptr);
    ~TQtCodeEditor() override;

    // Shows the view's file with its window's tabs, the view's bookmarks
    // and its block (nil: nothing).  The text is read again only when the
    // buffer changed since this editor last wrote or read it.
    void ShowView(THostEditView* view);
    // Shows a buffer with no view behind it (no tabs, bookmarks or menu).
    void ShowBuffer(EditBuffer* buffer);
    EditBuffer* Buffer() const { return buffer_; }
    THostEditView* View() const { return view_; }
    TQtPascalHighlighter* Highlighter() const { return highlighter_; }
    QTabBar* Tabs() const { return tabs_; }
    QWidget* Gutter() const { return gutter_; }
    // Called after a key, click or menu choice here went to the host.
    std::function<void()> OnHostChanged;

    // The style the block (the selection) has: what it covers and how it
    // is drawn.  Ctrl+Alt+K, I, C or L choose it from the keyboard.
    TOTABlockType BlockStyle() const;
    void SetBlockStyle(TOTABlockType style);

    // Between positions in the Qt document (UTF-16 units) and byte offsets
    // in the buffer.
    int PositionOfOffset(size_t offset) const;
    size_t OffsetOfPosition(int position) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Load();
    // Lets go of a view the host no longer has (its file closed, the IDE
    // started again); true when one is shown.
    bool ViewAlive(bool clearText = true);
    void ContentsChange(int position, int removed, int added);
    void WriteWholeText();
    std::string DocumentText() const;
    void SyncCursorToView();
    void MoveCursorToView();
    void ShowTabs();
    void ShowBlock();
    void PaintGutter();
    void LayOutMargins();
    void BookmarkKey(int digit, bool toggle);
    void PressTab(int index, bool second);
    TMenuItem* ChooseFromMenu(TPopupMenu& menu, QPoint at);
    TWinControl* EditorControl() const;
    bool HostBlockStyled() const;
    struct TBlock {
        TOTAEditPos Begin, End;
        int Style = 0;
        bool Visible = false;
        bool operator==(const TBlock&) const = default;
    };
    TBlock HostBlock() const;
    void AdoptHostBlock();
    void HostChanged();

    std::function<THostIDE*()> host_;
    TQtPascalHighlighter* highlighter_;
    QTabBar* tabs_;
    QWidget* gutter_;
    EditBuffer* buffer_ = nullptr;
    // Used only while the host still shows it (see ViewAlive).
    THostEditView* view_ = nullptr;
    uint64_t bufferChange_ = 0;
    bool bufferCrLf_ = false;
    // The buffer holds UTF-8 that maps one to one onto the document, so a
    // change of the document can be applied to it range by range.
    bool exact_ = false;
    int documentUnits_ = 0;
    bool loading_ = false;
    int blockStyle_ = 0;
    TBlock shownBlock_;  // the host's block as this editor last saw it
    std::map<int, int> bookmarkLines_;  // line -> bookmark digit
};

}  // namespace qv
