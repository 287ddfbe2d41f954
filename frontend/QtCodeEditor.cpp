#include "frontend/QtCodeEditor.h"

#include "frontend/QtPascalHighlighter.h"
#include "host/EditBuffer.h"

namespace qv {
namespace {

std::string Replace(std::string text, std::string_view from, std::string_view to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace

TQtCodeEditor::TQtCodeEditor(std::function<THostIDE*()> host, QWidget* parent)
    : QPlainTextEdit(parent), host_(std::move(host)) {
    setObjectName("CodeEditor");
    setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont mono("Monospace");
    mono.setStyleHint(QFont::TypeWriter);
    setFont(mono);
    highlighter_ = new TQtPascalHighlighter(document());
    connect(this, &QPlainTextEdit::textChanged, [this] { TextChanged(); });
}

void TQtCodeEditor::ShowBuffer(EditBuffer* buffer) {
    if (buffer == buffer_ && (!buffer || buffer->ChangeCount() == bufferChange_)) return;
    buffer_ = buffer;
    loading_ = true;
    if (!buffer) {
        clear();
    } else {
        const std::string text = buffer->Text();
        bufferCrLf_ = text.find("\r\n") != std::string::npos;
        const QString shown = QString::fromStdString(Replace(text, "\r\n", "\n"));
        if (toPlainText() != shown) {
            const int position = textCursor().position();
            setPlainText(shown);
            QTextCursor cursor = textCursor();
            cursor.setPosition(std::min(position, int(shown.size())));
            setTextCursor(cursor);
        }
        bufferChange_ = buffer->ChangeCount();
    }
    loading_ = false;
}

void TQtCodeEditor::TextChanged() {
    if (loading_ || !buffer_ || buffer_->WriterOpen()) return;
    std::string now = toPlainText().toStdString();
    if (bufferCrLf_) now = Replace(now, "\n", "\r\n");
    const std::string old = buffer_->Text();
    // One replacement: what lies between the common start and end.
    size_t head = 0;
    while (head < old.size() && head < now.size() && old[head] == now[head]) ++head;
    size_t tail = 0;
    while (tail < old.size() - head && tail < now.size() - head &&
           old[old.size() - 1 - tail] == now[now.size() - 1 - tail])
        ++tail;
    EditBufferWriter writer = buffer_->CreateUndoableWriter();
    writer.CopyTo(head);
    writer.DeleteTo(old.size() - tail);
    writer.Insert(std::string_view(now).substr(head, now.size() - tail - head));
    writer.Commit();
    bufferChange_ = buffer_->ChangeCount();
}

}  // namespace qv
