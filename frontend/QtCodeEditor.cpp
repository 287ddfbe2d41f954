/*
 * Shows one edit view of the host in a Qt text widget and keeps the Qt document and the host's
 * edit buffer in step. From the host's side ShowView reloads the text when the buffer has changed,
 * then takes over tabs, cursor, block and bookmarks. From the user's side ContentsChange writes
 * each edit to the buffer as an undoable step, and SyncCursorToView passes on cursor and
 * selection. The document counts UTF-16 units and the buffer bytes, so positions are converted at
 * each crossing. While loading_ is set, both handlers ignore the signals that the editor's own
 * changes raise.
 */
#include "frontend/QtCodeEditor.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTabBar>
#include <QTextBlock>

#include <algorithm>

#include "frontend/QtKeys.h"
#include "frontend/QtPascalHighlighter.h"
#include "host/EditBuffer.h"
#include "host/Host.h"
#include "host/HostEditor.h"
#include "host/HostModuleServices.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Menus.h"

namespace qv {
namespace {

// In pixels: the left viewport margin and the width of the gutter that fills it.
constexpr int kGutterWidth = 22;
constexpr int kShownBookmarks = 10;

// UTF-8 bytes of the first Count UTF-16 units of Text.
size_t Utf8Length(const QChar* text, int count) {
    // A surrogate pair is one character of 4 bytes, so the loop steps over its second half. For
    // "a", "é" and an emoji, four units, the sum is 1 + 2 + 4 = 7. If Count cuts a pair in two,
    // the lone half counts as 3.
    size_t bytes = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) bytes += 1;
        else if (c < 0x800) bytes += 2;
        else if (QChar::isHighSurrogate(c) && i + 1 < count && QChar::isLowSurrogate(text[i + 1].unicode())) bytes += 4, ++i;
        else bytes += 3;
    }
    return bytes;
}

// UTF-16 units of Count bytes of valid UTF-8 at Text.
int Utf16Length(const char* text, size_t count) {
    // Continuation bytes (10xxxxxx) add nothing and each lead byte adds its character's units. The
    // bytes C3 A9 give 1; F0 9F 98 80 give 2, a surrogate pair.
    int units = 0;
    for (size_t i = 0; i < count; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c & 0xC0) != 0x80) units += c >= 0xF0 ? 2 : 1;
    }
    return units;
}

// The offset Units UTF-16 units of the document after Offset, walking the
// buffer: one unit per line end (LF, CR LF or a lone CR), two for a
// character beyond the basic plane, one for any other.
size_t SkipUnits(const EditBuffer& buffer, size_t offset, int units) {
    const size_t size = buffer.Size();
    while (units > 0 && offset < size) {
        const auto c = static_cast<unsigned char>(buffer.At(offset));
        // Must come before the one-byte case, or CR LF would use up two units where the document
        // has a single line end. From the start of "a", CR, LF, "b", two units lead to offset 3.
        if (c == '\r' && offset + 1 < size && buffer.At(offset + 1) == '\n') {
            offset += 2;
            units -= 1;
        } else if (c < 0x80) {
            offset += 1;
            units -= 1;
        } else {
            // The lead byte alone gives the length, which relies on valid UTF-8. Only four-byte
            // characters take two units.
            const size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
            offset += length;
            units -= length == 4 ? 2 : 1;
        }
    }
    // A sequence cut off by the end of the buffer would carry the offset past it.
    return std::min(offset, size);
}

// Whether the text shows in a Qt document unit for unit: valid UTF-8 with
// no character the document turns into something else (its own paragraph
// and line separators, which read back as line ends).
bool MapsOneToOne(const std::string& text) {
    if (text.find("\xE2\x80\xA8") != std::string::npos || text.find("\xE2\x80\xA9") != std::string::npos) return false;
    const QByteArray bytes = QByteArray::fromRawData(text.data(), qsizetype(text.size()));
    // The round trip exposes invalid bytes: a lone FF decodes to the replacement character, which
    // encodes as EF BF BD and no longer compares equal. The byte array only borrows the text's
    // memory, so it must not outlive it.
    return QString::fromUtf8(bytes).toUtf8() == bytes;
}

// Expects text whose line ends are bare LF, as the document's text has after conversion. With crLf
// set, "a", LF, "b" grows from 3 to 4 bytes; otherwise the text comes back unchanged.
std::string WithLineEnds(std::string text, bool crLf) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\n' && crLf) out += "\r\n";
        else out += c;
    }
    return out;
}

// The digit of a bookmark key: Ctrl+digit goes to it, Ctrl+Shift+digit
// toggles it (with Shift held the key may come as the digit's symbol).
int BookmarkDigit(const QKeyEvent& event, bool& toggle) {
    // Dropping the keypad flag lets the digits of the numeric keypad work as well. Alt or Meta
    // held along with Ctrl makes it a different key, and the result is -1.
    const Qt::KeyboardModifiers mods = event.modifiers() & ~Qt::KeypadModifier;
    if (!(mods & Qt::ControlModifier) || (mods & (Qt::AltModifier | Qt::MetaModifier))) return -1;
    toggle = mods & Qt::ShiftModifier;
    const int key = event.key();
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return key - Qt::Key_0;
    // The index in this string is the digit: "#" stands at 3, so Ctrl+Shift+3 arriving as "#"
    // gives 3. The symbols are those of the US keyboard layout.
    static const char shifted[] = ")!@#$%^&*(";
    if (toggle)
        for (int d = 0; d < 10; ++d)
            if (key == shifted[d]) return d;
    return -1;
}

}  // namespace

// The host comes from a function called at each use and not from a stored pointer. It may return
// null, and the methods here check for that.
TQtCodeEditor::TQtCodeEditor(std::function<THostIDE*()> host, QWidget* parent)
    : QPlainTextEdit(parent), host_(std::move(host)) {
    setObjectName("CodeEditor");
    setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont mono("Monospace");
    mono.setStyleHint(QFont::TypeWriter);
    setFont(mono);
    // Undo is the buffer's (Edit/Undo); the document keeps no history.
    setUndoRedoEnabled(false);
    highlighter_ = new TQtPascalHighlighter(document());
    // After the highlighter's own connection: the colours are in place when
    // the buffer hears of the change.
    connect(document(), &QTextDocument::contentsChange, this,
            [this](int position, int removed, int added) { ContentsChange(position, removed, added); });
    // Moving the cursor and changing the selection are separate signals, and the view needs both.
    // One action can raise the two, so SyncCursorToView must bear being called twice in a row.
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] { SyncCursorToView(); });
    connect(this, &QPlainTextEdit::selectionChanged, this, [this] { SyncCursorToView(); });

    tabs_ = new QTabBar(this);
    tabs_->setObjectName("EditorTabs");
    tabs_->setDrawBase(false);
    tabs_->setExpanding(false);
    // The host's tab control decides which tab is in front.
    tabs_->setFocusPolicy(Qt::NoFocus);
    // The filter takes the mouse events away from the tab bar, so a click changes the front tab
    // only by way of the host.
    tabs_->installEventFilter(this);
    gutter_ = new QWidget(this);
    gutter_->setObjectName("EditorGutter");
    gutter_->installEventFilter(this);
    // Keeps the gutter level with the text: a scroll shifts its pixels by the same distance, any
    // other update repaints just the rows concerned.
    connect(this, &QPlainTextEdit::updateRequest, gutter_, [this](const QRect& rect, int dy) {
        if (dy) gutter_->scroll(0, dy);
        else gutter_->update(0, rect.y(), gutter_->width(), rect.height());
    });
    LayOutMargins();
}

TQtCodeEditor::~TQtCodeEditor() = default;

// Reserves room for the gutter and the tab row, and places both in it. Without tabs the row has
// height 0 and is hidden, so the text starts at the top. Needed again after a resize or a change
// of the tabs.
void TQtCodeEditor::LayOutMargins() {
    const int top = tabs_->count() > 0 ? tabs_->sizeHint().height() : 0;
    tabs_->setVisible(top > 0);
    setViewportMargins(kGutterWidth, top, 0, 0);
    const QRect r = contentsRect();
    tabs_->setGeometry(r.left(), r.top(), r.width(), top);
    gutter_->setGeometry(r.left(), r.top() + top, kGutterWidth, r.height() - top);
}

void TQtCodeEditor::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    LayOutMargins();
}

// --- the text --------------------------------------------------------------------------
void TQtCodeEditor::ShowView(THostEditView* view) {
    // A view that has lost its editor is treated as no view at all, since the code below reads the
    // editor's buffer.
    if (view && !view->Editor()) view = nullptr;
    // The view shown so far may have been closed since the last call. This drops it together with
    // its buffer pointer before either is compared with the new ones.
    ViewAlive();
    const bool newView = view != view_;
    view_ = view;
    ShowBuffer(view ? &view->Editor()->Buffer() : nullptr);
    ShowTabs();
    if (!view) {
        bookmarkLines_.clear();
        gutter_->update();
        return;
    }
    // Only a view that was not shown before sets the cursor. Showing the same view again leaves
    // the user's cursor and scroll position alone.
    if (newView) MoveCursorToView();
    AdoptHostBlock();
    std::map<int, int> lines;
    for (int id = kShownBookmarks - 1; id >= 0; --id)
        if (const TOTACharPos pos = view->GetBookmarkPos(id); pos.Line > 0) lines[pos.Line] = id;
    if (lines != bookmarkLines_) {
        bookmarkLines_ = std::move(lines);
        gutter_->update();
    }
}

void TQtCodeEditor::ShowBuffer(EditBuffer* buffer) {
    // The same buffer with the same change count needs no reload. ContentsChange records the count
    // after its own writes, so typing here does not cause the text to be loaded again.
    if (buffer == buffer_ && (!buffer || buffer->ChangeCount() == bufferChange_)) return;
    const bool sameBuffer = buffer == buffer_;
    buffer_ = buffer;
    if (!buffer) {
        view_ = nullptr;
        loading_ = true;
        clear();
        loading_ = false;
        return;
    }
    // On a reload of the same buffer the cursor and the scroll position are kept, as setPlainText
    // resets them. Another buffer starts at the top.
    const int position = sameBuffer ? textCursor().position() : 0;
    const int scroll = sameBuffer ? verticalScrollBar()->value() : 0;
    Load();
    QTextCursor cursor = textCursor();
    // The new text may be shorter than the old position, and a cursor cannot be set beyond the
    // document's end.
    cursor.setPosition(std::min(position, documentUnits_));
    loading_ = true;
    setTextCursor(cursor);
    loading_ = false;
    verticalScrollBar()->setValue(scroll);
}

// Tells whether view_ is still a page of one of the host's edit windows. Until it is found there,
// the pointer is only compared and never followed, because the view may already be destroyed. If
// it is gone, the view and buffer pointers are dropped and, when clearText is set, the text is
// emptied too.
bool TQtCodeEditor::ViewAlive(bool clearText) {
    if (!view_) return false;
    THostIDE* host = host_();
    bool shown = false;
    if (host) {
        THostModuleServices& modules = host->Modules();
        for (int w = 0; w < modules.EditWindowCount() && !shown; ++w) {
            const THostEditWindow* window = modules.EditWindow(w);
            for (int p = 0; p < window->PageCount() && !shown; ++p) shown = window->Page(p) == view_;
        }
    }
    if (shown && view_->Editor()) return true;
    view_ = nullptr;
    buffer_ = nullptr;
    if (clearText) {
        loading_ = true;
        clear();
        loading_ = false;
    }
    return false;
}

void TQtCodeEditor::Load() {
    // Loading removes the document's selection. With no block on record, AdoptHostBlock sees a
    // visible host block as new and selects it again.
    shownBlock_ = {};
    const std::string text = buffer_->Text();
    // One CR LF anywhere makes the whole buffer count as CR LF, and every line end inserted later
    // is written that way.
    bufferCrLf_ = text.find("\r\n") != std::string::npos;
    exact_ = MapsOneToOne(text);
    // Bytes that are not UTF-8 would come back changed from any edit here.
    setReadOnly(!exact_);
    loading_ = true;
    setPlainText(QString::fromStdString(text));
    loading_ = false;
    // characterCount includes the closing paragraph separator, which has no counterpart in the
    // buffer: an empty document counts 1 and so has 0 units.
    documentUnits_ = document()->characterCount() - 1;
    // Walking the document's units through the buffer must arrive exactly at its end; otherwise
    // positions cannot be mapped one by one. Read-only was decided before this test, so a text
    // that fails only here can still be edited, by way of WriteWholeText.
    if (exact_ && int(SkipUnits(*buffer_, 0, documentUnits_)) != int(buffer_->Size())) exact_ = false;
    bufferChange_ = buffer_->ChangeCount();
}

// Turns a byte offset of the buffer into a document position. Buffer lines count from 1 and blocks
// from 0, and only the bytes from the line's start to the offset are read and measured.
int TQtCodeEditor::PositionOfOffset(size_t offset) const {
    if (!buffer_) return 0;
    offset = std::min(offset, buffer_->Size());
    const int line = buffer_->LineOfOffset(offset);
    const QTextBlock block = document()->findBlockByNumber(line - 1);
    if (!block.isValid()) return documentUnits_;
    const size_t start = buffer_->LineStart(line);
    // Cutting at the line's end makes an offset inside its CR LF count as the end of that line.
    std::string head(std::min(offset, buffer_->LineEnd(line)) - start, '\0');
    buffer_->Read(start, head.size(), head.data());
    return block.position() + std::min(Utf16Length(head.data(), head.size()), block.length() - 1);
}

// The reverse of PositionOfOffset: the block's number picks the buffer line, and the units before
// the position are counted as UTF-8 bytes. At column 2 of "aéb" the result is the line's start
// plus 3. It holds only while both sides agree on the lines before the position.
size_t TQtCodeEditor::OffsetOfPosition(int position) const {
    if (!buffer_) return 0;
    const QTextBlock block = document()->findBlock(position);
    if (!block.isValid()) return buffer_->Size();
    const QString text = block.text();
    const int column = std::clamp(position - block.position(), 0, int(text.size()));
    return buffer_->LineStart(block.blockNumber() + 1) + Utf8Length(text.constData(), column);
}

// The document changed at Position: Removed units went, Added came.  The
// buffer still holds the text before the change, so the removed range is
// measured in it; everything before Position is the same in both.
void TQtCodeEditor::ContentsChange(int position, int removed, int added) {
    if (loading_ || highlighter_->Colouring()) return;
    // The document is in the middle of reporting a change here, so a lost view must not lead to
    // clearing its text.
    ViewAlive(false);
    if (!buffer_ || (isReadOnly() && !exact_)) return;
    const int units = document()->characterCount() - 1;
    if (buffer_->WriterOpen()) {
        // Someone else is writing: the buffer decides, the view reloads.
        bufferChange_ = ~uint64_t(0);
        return;
    }
    // A change reaching the document's closing separator is counted one
    // longer on both sides.
    const int excess = position + removed - documentUnits_;
    // With 10 units, a report of 11 removed and 11 added at position 0 reaches one too far, and
    // both become 10.
    if (excess > 0 && added >= excess) removed -= excess, added -= excess;
    // The counts must add up before the change is trusted: one character typed into 10 units has
    // to leave 10 - 0 + 1 = 11. If not, the whole texts are compared instead.
    if (!exact_ || removed < 0 || units != documentUnits_ - removed + added) {
        WriteWholeText();
        return;
    }
    documentUnits_ = units;
    // The document already holds the new text and the buffer still the old one. The start is
    // therefore converted through the document, while the end is found by walking the removed
    // units in the buffer.
    const size_t from = std::min(OffsetOfPosition(position), buffer_->Size());
    const size_t to = SkipUnits(*buffer_, from, removed);
    QTextCursor range(document());
    range.setPosition(position);
    range.setPosition(position + added, QTextCursor::KeepAnchor);
    QString inserted = range.selectedText();
    // selectedText marks line ends with the paragraph separator, which would otherwise be written
    // to the buffer as a character.
    inserted.replace(QChar::ParagraphSeparator, QChar('\n'));
    const QByteArray bytes = inserted.toUtf8();
    const std::string text = WithLineEnds(std::string(bytes.constData(), size_t(bytes.size())), bufferCrLf_);
    if (removed == added) {
        // A new font or zoom reports the whole text as changed.
        std::string was(to - from, '\0');
        buffer_->Read(from, was.size(), was.data());
        // The same number of units can still be different text, so the bytes decide. Without this
        // return, a change of looks alone would add an empty undo step and mark the buffer as
        // changed.
        if (was == text) return;
    }
    // Keeps everything before From, drops the old range and puts the new text in its place. The
    // commit makes this one step for the host's Undo.
    EditBufferWriter writer = buffer_->CreateUndoableWriter();
    writer.CopyTo(from);
    writer.DeleteTo(to);
    writer.Insert(text);
    writer.Commit();
    // Marks the buffer's new state as already shown, so the next ShowView does not reload the
    // user's own typing.
    bufferChange_ = buffer_->ChangeCount();
    // A cheap check that the two still agree line for line.
    if (buffer_->LineCount() != document()->blockCount()) WriteWholeText();
}

// Joins the blocks with the buffer's kind of line end. The end is written before each block but
// the first, so no line end is added after the last one.
std::string TQtCodeEditor::DocumentText() const {
    std::string text;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        if (b != document()->begin()) text += bufferCrLf_ ? "\r\n" : "\n";
        text += b.text().toStdString();
    }
    return text;
}

// The slow way, for what the range-by-range way cannot follow: the text
// between the common start and end of the two goes in as one replacement.
void TQtCodeEditor::WriteWholeText() {
    documentUnits_ = document()->characterCount() - 1;
    const std::string now = DocumentText();
    const std::string old = buffer_->Text();
    size_t head = 0;
    while (head < old.size() && head < now.size() && old[head] == now[head]) ++head;
    size_t tail = 0;
    // The limits keep the common end from running into the common start. From "aaa" to "aa" the
    // start takes 2, nothing is left for the end, and the one byte at offset 2 is deleted.
    while (tail < old.size() - head && tail < now.size() - head &&
           old[old.size() - 1 - tail] == now[now.size() - 1 - tail])
        ++tail;
    EditBufferWriter writer = buffer_->CreateUndoableWriter();
    writer.CopyTo(head);
    writer.DeleteTo(old.size() - tail);
    writer.Insert(std::string_view(now).substr(head, now.size() - tail - head));
    writer.Commit();
    bufferChange_ = buffer_->ChangeCount();
    // The edit may have brought in or removed what stood in the way of unit-by-unit mapping, so
    // the choice between the fast and the slow way is made anew.
    exact_ = MapsOneToOne(now) && int(SkipUnits(*buffer_, 0, documentUnits_)) == int(buffer_->Size());
}

// --- cursor and block ------------------------------------------------------------------
// The view's cursor and block follow the document's cursor and selection;
// edit positions count bytes from column 1.
void TQtCodeEditor::SyncCursorToView() {
    // Without the loading_ test, cursor moves made while a text is being loaded would overwrite
    // the view's own position.
    if (loading_ || !ViewAlive()) return;
    auto editPos = [this](int position) {
        const QTextBlock block = document()->findBlock(position);
        const QString text = block.text();
        const int column = std::clamp(position - block.position(), 0, int(text.size()));
        // The column is a 16-bit number, so positions far along a very long line stop at 32767 and
        // do not wrap to negative values.
        return TOTAEditPos{int16_t(std::min<size_t>(Utf8Length(text.constData(), column) + 1, 32767)),
                           block.blockNumber() + 1};
    };
    const QTextCursor cursor = textCursor();
    view_->SetCursorPos(editPos(cursor.position()));
    THostSourceEditor& editor = *view_->Editor();
    if (cursor.hasSelection()) {
        editor.SetBlockBegin(editPos(cursor.anchor()));
        editor.SetBlockEnd(editPos(cursor.position()));
        editor.SetBlockType(TOTABlockType(blockStyle_));
        editor.SetBlockVisible(true);
    } else if (editor.GetBlockVisible()) {
        editor.SetBlockVisible(false);
    }
    // Records the block just set as already shown, so AdoptHostBlock does not take the user's own
    // selection for one that came from the host.
    shownBlock_ = HostBlock();
    ShowBlock();
}

TQtCodeEditor::TBlock TQtCodeEditor::HostBlock() const {
    THostSourceEditor* editor = view_ ? view_->Editor() : nullptr;
    if (!editor || !editor->GetBlockVisible()) return {};
    return {editor->BlockBegin(), editor->BlockEnd(), int(editor->GetBlockType()), true};
}

// A block the host or the add-in set (Select All, a search) shows here as
// the selection, in its style.
void TQtCodeEditor::AdoptHostBlock() {
    const TBlock block = HostBlock();
    // Acts only when the host's block differs from the one last shown. Otherwise each ShowView
    // would put an old block back over the user's current selection.
    if (block == shownBlock_ || !ViewAlive()) return;
    THostSourceEditor& editor = *view_->Editor();
    QTextCursor cursor = textCursor();
    if (block.Visible) {
        // An unknown style leaves the current one in force.
        if (block.Style != btUnknown) blockStyle_ = block.Style;
        cursor.setPosition(PositionOfOffset(editor.EditPosToOffset(block.Begin)));
        cursor.setPosition(PositionOfOffset(editor.EditPosToOffset(block.End)), QTextCursor::KeepAnchor);
    } else {
        cursor.clearSelection();
    }
    // Setting the cursor raises the selection signals. SyncCursorToView must ignore them, or it
    // would write the block back to the host rebuilt from the document's selection.
    loading_ = true;
    setTextCursor(cursor);
    loading_ = false;
    shownBlock_ = block;
    ShowBlock();
}

void TQtCodeEditor::MoveCursorToView() {
    if (!ViewAlive() || !buffer_) return;
    const TOTAEditPos pos = view_->GetCursorPos();
    QTextCursor cursor = textCursor();
    cursor.setPosition(PositionOfOffset(view_->Editor()->EditPosToOffset(pos)));
    setTextCursor(cursor);
    centerCursor();
}

TOTABlockType TQtCodeEditor::BlockStyle() const { return TOTABlockType(blockStyle_); }

// Sends the current selection to the host in the new style before drawing, because the ranges
// drawn come from the host's block. The style stays in force for later selections.
void TQtCodeEditor::SetBlockStyle(TOTABlockType style) {
    blockStyle_ = style;
    SyncCursorToView();
    ShowBlock();
}

// True when the host has a visible block with text in it and the style is not the normal one. In
// that case the document's selection does not say which text is covered.
bool TQtCodeEditor::HostBlockStyled() const {
    return view_ && view_->Editor() && blockStyle_ != btNonInclusive && view_->Editor()->GetBlockVisible() &&
           !view_->Editor()->BlockEmpty();
}

// A normal block is the document's own selection.  The other styles cover
// other text (the character at the end, whole lines, columns): the host's
// block is drawn over a selection made invisible.
void TQtCodeEditor::ShowBlock() {
    const bool styled = blockStyle_ != btNonInclusive;
    QPalette p = palette();
    // Colours are taken from the application's palette, since this widget's own may already hold
    // the transparent highlight from an earlier call.
    const QPalette standard = QApplication::palette(this);
    p.setColor(QPalette::Highlight, styled ? QColor(Qt::transparent) : standard.color(QPalette::Highlight));
    // The invisible selection still paints its text in this colour, so it has to be the ordinary
    // text colour to stay readable.
    p.setColor(QPalette::HighlightedText,
               styled ? standard.color(QPalette::Text) : standard.color(QPalette::HighlightedText));
    if (p != palette()) setPalette(p);
    QList<QTextEdit::ExtraSelection> shown;
    if (styled && HostBlockStyled()) {
        QTextCharFormat format;
        format.setBackground(standard.color(QPalette::Highlight));
        format.setForeground(standard.color(QPalette::HighlightedText));
        // The ranges are byte offsets in the buffer and there may be several. Each becomes a
        // selection of its own, drawn in the standard highlight colours.
        for (auto [from, to] : view_->Editor()->BlockRanges()) {
            QTextEdit::ExtraSelection s;
            s.cursor = QTextCursor(document());
            s.cursor.setPosition(PositionOfOffset(from));
            s.cursor.setPosition(PositionOfOffset(to), QTextCursor::KeepAnchor);
            s.format = format;
            shown.push_back(s);
        }
    }
    // The call is skipped when there is nothing to draw and nothing to remove.
    if (!shown.isEmpty() || !extraSelections().isEmpty()) setExtraSelections(shown);
}

// --- keys and mouse --------------------------------------------------------------------
void TQtCodeEditor::keyPressEvent(QKeyEvent* event) {
    // A key may come after the view was closed, and the code below follows view_ once it is not
    // null.
    ViewAlive();
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    // Ctrl+Alt with K, I, C or L picks the normal, inclusive, column or line style. Other letters
    // go on to the handling below.
    if (mods == (Qt::ControlModifier | Qt::AltModifier)) {
        const int key = event->key();
        const int style = key == Qt::Key_K ? btNonInclusive : key == Qt::Key_I ? btInclusive
                        : key == Qt::Key_C ? btColumn : key == Qt::Key_L ? btLine : -1;
        if (style >= 0) {
            SetBlockStyle(TOTABlockType(style));
            return;
        }
    }
    bool toggle = false;
    if (const int digit = BookmarkDigit(*event, toggle); digit >= 0 && view_) {
        BookmarkKey(digit, toggle);
        return;
    }
    // Typing over a block of another style replaces what that block covers.
    const bool erases = event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete;
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const bool types = enter || event->key() == Qt::Key_Tab ||
                       (!event->text().isEmpty() && event->text().at(0).isPrint() && !(mods & Qt::ControlModifier));
    // Qt would replace only its own selection, which covers other text than the host's block. So
    // the host inserts the text, with an empty one standing for a deletion.
    if ((erases || types) && HostBlockStyled() && !isReadOnly()) {
        const QByteArray text = erases ? QByteArray()
                                : enter ? QByteArray(bufferCrLf_ ? "\r\n" : "\n")
                                        : event->text().toUtf8();
        THostIDE* host = host_();
        auto run = [&] { view_->InsertText(std::string_view(text.constData(), size_t(text.size()))); };
        if (host) host->App().Run(run);
        else run();
        // Hidden before ShowView runs, so that the reload does not select the block again. The
        // cursor is then fetched from the view, because the reload keeps the document's old
        // position.
        view_->Editor()->SetBlockVisible(false);
        ShowView(view_);
        MoveCursorToView();
        HostChanged();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TQtCodeEditor::mousePressEvent(QMouseEvent* event) {
    // Alt with the mouse makes a column block.
    if (event->modifiers() & Qt::AltModifier && blockStyle_ != btColumn) SetBlockStyle(btColumn);
    QPlainTextEdit::mousePressEvent(event);
}

// Returns the control named "Editor" on the form of the view's window, the target for keys and
// clicks sent to the host. It is null without a view, a window or such a control, and callers then
// do nothing.
TWinControl* TQtCodeEditor::EditorControl() const {
    THostEditWindow* window = view_ && view_->Editor() ? view_->Window() : nullptr;
    return window ? dynamic_cast<TWinControl*>(window->GetForm()->FindComponent("Editor")) : nullptr;
}

void TQtCodeEditor::BookmarkKey(int digit, bool toggle) {
    THostIDE* host = host_();
    TWinControl* control = EditorControl();
    if (!host || !control) return;
    // The host acts at its own cursor, so it must know the current line before the key arrives.
    SyncCursorToView();
    const TOTAEditPos before = view_->GetCursorPos();
    // Modifier flags and key code are joined in one number: Ctrl+Shift+3 becomes scCtrl, scShift
    // and VK_0 + 3.
    const auto key = intptr_t(scCtrl | (toggle ? scShift : 0) | (VK_0 + digit));
    TApplication& app = host->App();
    app.Run([&] { app.SendInput(control, WM_KEYDOWN, key, 0); });
    app.ProcessMessages();
    // Going to a bookmark moves the host's cursor and toggling one leaves it, so the text is
    // scrolled to the cursor only after a jump.
    if (view_ && view_->Editor() && !(view_->GetCursorPos() == before)) MoveCursorToView();
    ShowView(view_);
    gutter_->update();
    HostChanged();
}

void TQtCodeEditor::HostChanged() {
    if (OnHostChanged) OnHostChanged();
}

// The host's context menu: a right click reaches the edit window's text
// area as the platform's mouse messages; the menu it pops up is shown here
// and the item chosen goes back to be clicked.
void TQtCodeEditor::contextMenuEvent(QContextMenuEvent* event) {
    THostIDE* host = host_();
    TWinControl* control = EditorControl();
    if (!host || !control) return;
    // A click comes in the text area's coordinates, a key in the editor's.
    const bool mouse = event->reason() == QContextMenuEvent::Mouse;
    const QPoint local = mouse ? event->pos() : cursorRect().center();
    if (mouse) {
        const QTextCursor at = cursorForPosition(local);
        const QTextCursor now = textCursor();
        // A click outside the selection moves the cursor there first. One inside it, ends
        // included, keeps the selection so that the menu can act on it.
        if (at.position() < now.selectionStart() || at.position() > now.selectionEnd()) setTextCursor(at);
    }
    SyncCursorToView();
    const QPoint global = mouse ? event->globalPos() : viewport()->mapToGlobal(local);
    TPopupList::TMenuChooser previous = PopupList().Chooser();
    // The chooser is replaced only for this one click. The guard below puts the previous one back
    // on every way out, an exception included, and runs while the saved chooser still exists.
    PopupList().SetChooser([this, global](TPopupMenu& menu) { return ChooseFromMenu(menu, global); });
    const TScopeGuard restore([&previous] { PopupList().SetChooser(previous); });
    TApplication& app = host->App();
    app.Run([&] {
        app.SendInput(control, WM_RBUTTONDOWN, 0, MakePointParam(local.x(), local.y()));
        app.SendInput(control, WM_RBUTTONUP, 0, MakePointParam(local.x(), local.y()));
    });
    app.ProcessMessages();
    HostChanged();
}

// Copies the host's menu into a Qt menu, shows it and waits for the choice. The result is the
// host's own item, or null when the menu is dismissed.
TMenuItem* TQtCodeEditor::ChooseFromMenu(TPopupMenu& menu, QPoint at) {
    if (THostIDE* host = host_()) host->App().DoIdle();
    QMenu shown(this);
    shown.setObjectName(QString::fromStdString(menu.Name()));
    std::map<QAction*, TMenuItem*> items;
    // Calls itself for submenus, which is why it is a std::function: a lambda held in auto could
    // not name itself. Invisible items are left out.
    std::function<void(QMenu*, TMenuItem*)> fill = [&](QMenu* into, TMenuItem* parent) {
        for (int i = 0; i < parent->Count(); ++i) {
            TMenuItem* item = parent->Items(i);
            if (!item->Visible()) continue;
            if (item->IsLine()) {
                into->addSeparator();
                continue;
            }
            const QString caption = PlainCaption(item->Caption());
            if (item->Count() > 0) {
                QMenu* sub = into->addMenu(caption);
                sub->setObjectName(QString::fromStdString(item->Name()));
                sub->setEnabled(item->Enabled());
                fill(sub, item);
                continue;
            }
            QAction* action = into->addAction(caption);
            action->setObjectName(QString::fromStdString(item->Name()));
            action->setEnabled(item->Enabled());
            // Only checked items are made checkable, so the others show no empty check box.
            action->setCheckable(item->Checked());
            action->setChecked(item->Checked());
            action->setShortcut(QtKeySequence(item->ShortCut()));
            items[action] = item;
        }
    };
    fill(&shown, menu.Items());
    QAction* chosen = shown.exec(at);
    // A dismissed menu gives a null action, which was never entered in the map, so the search ends
    // in the null result.
    const auto it = items.find(chosen);
    return it == items.end() ? nullptr : it->second;
}

// --- tabs ------------------------------------------------------------------------------
void TQtCodeEditor::ShowTabs() {
    THostEditWindow* window = view_ ? view_->Window() : nullptr;
    const std::vector<std::string> none;
    const std::vector<std::string>& names = window ? window->TabControl()->Tabs : none;
    bool same = int(names.size()) == tabs_->count();
    for (int i = 0; same && i < tabs_->count(); ++i) same = tabs_->tabText(i).toStdString() == names[size_t(i)];
    if (!same) {
        while (tabs_->count() > 0) tabs_->removeTab(tabs_->count() - 1);
        for (const std::string& name : names) tabs_->addTab(QString::fromStdString(name));
        LayOutMargins();
    }
    const int index = window ? window->TabControl()->TabIndex : -1;
    if (index != tabs_->currentIndex() && index < tabs_->count()) {
        // The index comes from the host, so the bar must not announce it as a new choice.
        const QSignalBlocker quiet(tabs_);
        tabs_->setCurrentIndex(index);
    }
}

// A press on a tab reaches the host's tab control as the platform's mouse
// message at that tab; a double click's second press comes as a press of
// its own and then as the platform's double click.
void TQtCodeEditor::PressTab(int index, bool second) {
    THostIDE* host = host_();
    THostEditWindow* window = ViewAlive() ? view_->Window() : nullptr;
    if (!host || !window || index < 0) return;
    TTabControl* control = window->TabControl();
    // Aims 10 pixels into the tab and 8 down, from the host's fixed tab width: for index 2 that is
    // 2 * TabWidth + 10. The widths of the Qt tabs play no part.
    const intptr_t at = MakePointParam(index * THostEditWindow::TabWidth + 10, 8);
    TApplication& app = host->App();
    app.Run([&] {
        // The first press may destroy the control, for instance when its window closes. The
        // guarded pointer is tested before the second message goes to it.
        TComponentPtr<TTabControl> alive(control);
        app.SendInput(control, WM_LBUTTONDOWN, 0, at);
        if (second && alive) app.SendInput(control, WM_LBUTTONDBLCLK, 0, at);
    });
    app.ProcessMessages();
    HostChanged();
}

bool TQtCodeEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == gutter_ && event->type() == QEvent::Paint) {
        PaintGutter();
        return true;
    }
    if (watched != tabs_) return QPlainTextEdit::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton)
                PressTab(tabs_->tabAt(mouse->position().toPoint()), event->type() == QEvent::MouseButtonDblClick);
            // Taken even for other buttons or a press beside the tabs, so QTabBar never changes
            // the current tab by itself.
            return true;
        }
        // Without this the wheel could switch tabs in the bar while the host stays on the old one.
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
        case QEvent::Wheel:
            return true;
        default:
            return QPlainTextEdit::eventFilter(watched, event);
    }
}

// --- the gutter: each bookmark's digit at its line -------------------------------------
void TQtCodeEditor::PaintGutter() {
    QPainter painter(gutter_);
    painter.fillRect(gutter_->rect(), palette().color(QPalette::Window));
    if (bookmarkLines_.empty()) return;
    QFont small = font();
    small.setBold(true);
    // Four fifths of the editor's size, but at least 6 points: 10 gives 8, and 7 gives 6 instead
    // of 5.6.
    small.setPointSizeF(std::max(6.0, small.pointSizeF() * 0.8));
    painter.setFont(small);
    const int bottom = gutter_->height();
    // Starts at the first visible block and stops below the gutter's bottom edge, so the cost
    // depends on the lines in sight and not on the document's length.
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
        // These are viewport coordinates. They fit the gutter as well, because LayOutMargins gives
        // both the same top edge.
        const QRectF box = blockBoundingGeometry(block).translated(contentOffset());
        if (box.top() > bottom) break;
        const auto it = bookmarkLines_.find(block.blockNumber() + 1);
        if (it == bookmarkLines_.end() || !block.isVisible()) continue;
        // Leaves 3 pixels free on either side, 22 - 6 = 16 wide, and 1 above and below. The
        // minimum height of 8 keeps the mark visible on very low lines.
        const QRect mark(3, int(box.top()) + 1, kGutterWidth - 6, std::max(8, int(box.height()) - 2));
        painter.fillRect(mark, QColor(0, 128, 128));
        painter.setPen(Qt::white);
        painter.drawText(mark, Qt::AlignCenter, QString::number(it->second));
    }
}

}  // namespace qv
