#include "host/EditBuffer.h"

#include <algorithm>
#include <cstring>

namespace qv {

// ---------------------------------------------------------------------------
// EditBufferWriter

EditBufferWriter::EditBufferWriter(EditBuffer& buffer)
    : buffer_(&buffer), originalSize_(buffer.Size()) {}

EditBufferWriter::EditBufferWriter(EditBufferWriter&& other) noexcept
    : buffer_(other.buffer_),
      originalPos_(other.originalPos_),
      shift_(other.shift_),
      originalSize_(other.originalSize_) {
    other.buffer_ = nullptr;
}

EditBufferWriter::~EditBufferWriter() { Commit(); }

void EditBufferWriter::Commit() {
    if (buffer_ == nullptr) return;
    buffer_->FinishWriter();
    buffer_ = nullptr;
}

void EditBufferWriter::CheckForward(size_t pos, const char* operation) const {
    if (buffer_ == nullptr)
        throw EEditBufferError(std::string("Edit writer ") + operation + ": the writer is already finished");
    if (pos < originalPos_)
        throw EEditBufferError(std::string("Edit writer ") + operation + ": position " + std::to_string(pos) +
                               " lies before the writer's position " + std::to_string(originalPos_) +
                               "; positions must not go backwards");
    if (pos > originalSize_)
        throw EEditBufferError(std::string("Edit writer ") + operation + ": position " + std::to_string(pos) +
                               " lies beyond the end of the text (" + std::to_string(originalSize_) + " bytes)");
}

void EditBufferWriter::CopyTo(size_t pos) {
    CheckForward(pos, "CopyTo");
    originalPos_ = pos;
}

void EditBufferWriter::DeleteTo(size_t pos) {
    CheckForward(pos, "DeleteTo");
    const size_t count = pos - originalPos_;
    if (count > 0) buffer_->WriterReplace(static_cast<size_t>(originalPos_ + shift_), count, {});
    shift_ -= static_cast<int64_t>(count);
    originalPos_ = pos;
}

void EditBufferWriter::Insert(std::string_view text) {
    CheckForward(originalPos_, "Insert");
    if (text.empty()) return;
    buffer_->WriterReplace(static_cast<size_t>(originalPos_ + shift_), 0, text);
    shift_ += static_cast<int64_t>(text.size());
}

// ---------------------------------------------------------------------------
// EditBuffer: storage

EditBuffer::EditBuffer(std::string_view text) { Reset(text); }

void EditBuffer::Reset(std::string_view text) {
    CheckNoWriter("Reset");
    buffer_.assign(text.begin(), text.end());
    gapStart_ = gapEnd_ = buffer_.size();
    changes_.clear();
    steps_.clear();
    undoTop_ = savedTop_ = 0;
    ++changeCount_;
    lineStarts_.assign(1, 0);
    scanned_ = 0;
    lineEndCount_ = 0;
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) ++lineEndCount_;
}

std::string EditBuffer::Text() const {
    std::string text;
    text.reserve(Size());
    text.append(buffer_.data(), gapStart_);
    text.append(buffer_.data() + gapEnd_, buffer_.size() - gapEnd_);
    return text;
}

size_t EditBuffer::Read(size_t offset, size_t count, char* dest) const {
    const size_t size = Size();
    if (offset >= size || count == 0) return 0;
    count = std::min(count, size - offset);
    size_t done = 0;
    if (offset < gapStart_) {
        done = std::min(count, gapStart_ - offset);
        std::memcpy(dest, buffer_.data() + offset, done);
    }
    if (done < count) std::memcpy(dest + done, buffer_.data() + offset + done + GapLength(), count - done);
    return count;
}

void EditBuffer::MoveGapTo(size_t offset) {
    if (offset < gapStart_) {
        const size_t n = gapStart_ - offset;
        std::memmove(buffer_.data() + gapEnd_ - n, buffer_.data() + offset, n);
        gapStart_ -= n;
        gapEnd_ -= n;
    } else if (offset > gapStart_) {
        const size_t n = offset - gapStart_;
        std::memmove(buffer_.data() + gapStart_, buffer_.data() + gapEnd_, n);
        gapStart_ += n;
        gapEnd_ += n;
    }
}

void EditBuffer::EnsureGap(size_t needed) {
    if (GapLength() >= needed) return;
    const size_t size = Size();
    const size_t capacity = std::max(size + needed + 64, 2 * (size + needed));
    std::vector<char> grown(capacity);
    const size_t after = buffer_.size() - gapEnd_;
    if (gapStart_ > 0) std::memcpy(grown.data(), buffer_.data(), gapStart_);
    if (after > 0) std::memcpy(grown.data() + capacity - after, buffer_.data() + gapEnd_, after);
    buffer_.swap(grown);
    gapEnd_ = capacity - after;
}

void EditBuffer::Replace(size_t offset, size_t deleteCount, std::string_view insert) {
    const size_t windowStart = offset > 0 ? offset - 1 : 0;
    const size_t endsBefore = CountLineEnds(windowStart, offset + deleteCount);
    MoveGapTo(offset);
    gapEnd_ += deleteCount;
    EnsureGap(insert.size());
    if (!insert.empty()) std::memcpy(buffer_.data() + gapStart_, insert.data(), insert.size());
    gapStart_ += insert.size();
    lineEndCount_ = lineEndCount_ - endsBefore + CountLineEnds(windowStart, offset + insert.size());
    InvalidateLinesFrom(offset);
    ++changeCount_;
}

// ---------------------------------------------------------------------------
// EditBuffer: writers, undo and redo

void EditBuffer::CheckNoWriter(const char* operation) const {
    if (writerOpen_)
        throw EEditBufferError(std::string("Edit buffer ") + operation +
                               ": an edit writer is still open; finish it first");
}

EditBufferWriter EditBuffer::CreateUndoableWriter() {
    CheckNoWriter("CreateUndoableWriter");
    writerOpen_ = true;
    pendingFirst_ = kNone;
    return EditBufferWriter(*this);
}

void EditBuffer::WriterReplace(size_t offset, size_t deleteCount, std::string_view insert) {
    if (pendingFirst_ == kNone) {
        // The first change of a new step drops whatever could be redone.
        steps_.resize(undoTop_);
        changes_.resize(steps_.empty() ? 0 : steps_.back().FirstChange + steps_.back().ChangeCount);
        if (savedTop_ != kNoSavedState && savedTop_ > undoTop_) savedTop_ = kNoSavedState;
        pendingFirst_ = changes_.size();
    }
    Change change{offset, std::string(deleteCount, '\0'), std::string(insert)};
    Read(offset, deleteCount, change.Deleted.data());
    changes_.push_back(std::move(change));
    Replace(offset, deleteCount, insert);
}

void EditBuffer::FinishWriter() {
    if (pendingFirst_ != kNone) {
        steps_.push_back(Step{pendingFirst_, changes_.size() - pendingFirst_});
        undoTop_ = steps_.size();
    }
    pendingFirst_ = kNone;
    writerOpen_ = false;
}

bool EditBuffer::Undo() {
    CheckNoWriter("Undo");
    if (!CanUndo()) return false;
    const Step& step = steps_[--undoTop_];
    for (size_t i = step.ChangeCount; i-- > 0;) {
        const Change& change = changes_[step.FirstChange + i];
        Replace(change.Offset, change.Inserted.size(), change.Deleted);
    }
    return true;
}

bool EditBuffer::Redo() {
    CheckNoWriter("Redo");
    if (!CanRedo()) return false;
    const Step& step = steps_[undoTop_++];
    for (size_t i = 0; i < step.ChangeCount; ++i) {
        const Change& change = changes_[step.FirstChange + i];
        Replace(change.Offset, change.Deleted.size(), change.Inserted);
    }
    return true;
}

// ---------------------------------------------------------------------------
// EditBuffer: line index

bool EditBuffer::IsLineEndAt(size_t offset) const {
    const char c = At(offset);
    if (c == '\n') return true;
    return c == '\r' && (offset + 1 >= Size() || At(offset + 1) != '\n');
}

size_t EditBuffer::CountLineEnds(size_t from, size_t to) const {
    to = std::min(to, Size());
    size_t count = 0;
    for (size_t i = from; i < to; ++i)
        if (IsLineEndAt(i)) ++count;
    return count;
}

void EditBuffer::InvalidateLinesFrom(size_t offset) {
    // A change at Offset can alter whether the byte before it ends a line (a
    // CR that gains or loses its LF); line ends before that stay valid.
    const size_t keepBefore = offset > 0 ? offset - 1 : 0;
    if (scanned_ > keepBefore) scanned_ = keepBefore;
    auto firstStale = std::upper_bound(lineStarts_.begin() + 1, lineStarts_.end(), scanned_);
    lineStarts_.erase(firstStale, lineStarts_.end());
}

void EditBuffer::ScanLinesTo(size_t offset) const {
    const size_t target = std::min(offset, Size());
    for (; scanned_ < target; ++scanned_)
        if (IsLineEndAt(scanned_)) lineStarts_.push_back(scanned_ + 1);
}

void EditBuffer::ScanLinesToLine(int line) const {
    const size_t size = Size();
    for (; lineStarts_.size() < static_cast<size_t>(line) && scanned_ < size; ++scanned_)
        if (IsLineEndAt(scanned_)) lineStarts_.push_back(scanned_ + 1);
}

size_t EditBuffer::LineStart(int line) const {
    line = std::clamp(line, 1, LineCount());
    ScanLinesToLine(line);
    return lineStarts_[line - 1];
}

size_t EditBuffer::LineLength(int line) const {
    line = std::clamp(line, 1, LineCount());
    const size_t start = LineStart(line);
    if (line == LineCount()) return Size() - start;
    size_t end = LineStart(line + 1) - 1;  // the line-end byte
    if (At(end) == '\n' && end > start && At(end - 1) == '\r') --end;
    return end - start;
}

int EditBuffer::LineOfOffset(size_t offset) const {
    offset = std::min(offset, Size());
    ScanLinesTo(offset);
    return static_cast<int>(std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset) - lineStarts_.begin());
}

BufferEditPos EditBuffer::OffsetToEditPos(size_t offset) const {
    offset = std::min(offset, Size());
    const int line = LineOfOffset(offset);
    const size_t column = std::min(offset - LineStart(line), LineLength(line));
    return BufferEditPos{static_cast<int>(column) + 1, line};
}

size_t EditBuffer::EditPosToOffset(BufferEditPos pos) const {
    if (pos.Line > LineCount()) return Size();
    const int line = std::max(pos.Line, 1);
    const size_t column = static_cast<size_t>(std::max(pos.Col, 1) - 1);
    return LineStart(line) + std::min(column, LineLength(line));
}

BufferCharPos EditBuffer::OffsetToCharPos(size_t offset) const {
    const BufferEditPos pos = OffsetToEditPos(offset);
    return BufferCharPos{pos.Col - 1, pos.Line};
}

size_t EditBuffer::CharPosToOffset(BufferCharPos pos) const {
    return EditPosToOffset(BufferEditPos{std::max(pos.CharIndex, 0) + 1, pos.Line});
}

}  // namespace qv
