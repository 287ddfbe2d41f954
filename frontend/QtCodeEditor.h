// The code editor of the IDE window: a QPlainTextEdit on the host's edit
// buffer, coloured by the add-in's tokenizer.  Text typed here goes into
// the buffer as undoable edits; a change made in the buffer by anyone else
// (a strip, an undo) shows here.
#pragma once

#include <QPlainTextEdit>

#include <cstdint>
#include <functional>

namespace qv {

class THostIDE;
class EditBuffer;
class TQtPascalHighlighter;

class TQtCodeEditor : public QPlainTextEdit {
public:
    explicit TQtCodeEditor(std::function<THostIDE*()> host, QWidget* parent = nullptr);

    // Shows Buffer (nil: nothing); reads it again only when it changed
    // since this editor last wrote or read it.
    void ShowBuffer(EditBuffer* buffer);
    EditBuffer* Buffer() const { return buffer_; }
    TQtPascalHighlighter* Highlighter() const { return highlighter_; }

private:
    void TextChanged();

    std::function<THostIDE*()> host_;
    TQtPascalHighlighter* highlighter_;
    EditBuffer* buffer_ = nullptr;
    uint64_t bufferChange_ = 0;
    bool bufferCrLf_ = false;
    bool loading_ = false;
};

}  // namespace qv
