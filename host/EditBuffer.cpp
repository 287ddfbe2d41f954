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
    store_.Clear();
    std::string().swap(scratch_);
    changeTop_ = storeTop_ = undoTop_ = stepCount_ = savedTop_ = 0;
    ++changeCount_;
    lineStarts_.assign(1, 0);
    scanned_ = 0;
    lineEndCount_ = CountLineEndsIn(text.data(), text.size(), true);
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
    pending_ = false;
    return EditBufferWriter(*this);
}

template <class Fill>
void EditBuffer::ByteStore::Append(size_t count, Fill fill) {
    size_t done = 0;
    while (done < count) {
        const size_t inChunk = size_ % kChunk;
        if (inChunk == 0 && size_ / kChunk == chunks_.size()) chunks_.push_back(std::make_unique<char[]>(kChunk));
        const size_t n = std::min(count - done, kChunk - inChunk);
        fill(chunks_[size_ / kChunk].get() + inChunk, done, n);
        size_ += n;
        done += n;
    }
}

void EditBuffer::ByteStore::Truncate(size_t size) {
    size_ = std::min(size, size_);
    chunks_.resize((size_ + kChunk - 1) / kChunk);
}

std::string_view EditBuffer::ByteStore::View(size_t pos, size_t count, std::string& scratch) const {
    if (count == 0) return {};
    const size_t inChunk = pos % kChunk;
    if (inChunk + count <= kChunk) return {chunks_[pos / kChunk].get() + inChunk, count};
    scratch.resize(count);
    for (size_t done = 0; done < count;) {
        const size_t at = pos + done;
        const size_t n = std::min(count - done, kChunk - at % kChunk);
        std::memcpy(scratch.data() + done, chunks_[at / kChunk].get() + at % kChunk, n);
        done += n;
    }
    return scratch;
}

void EditBuffer::WriterReplace(size_t offset, size_t deleteCount, std::string_view insert) {
    constexpr size_t kMaxPiece = UINT32_MAX;
    // A change too large for one record goes in pieces: the deletions all at
    // Offset, the insertions one after the other.
    while (deleteCount > kMaxPiece) {
        WriterReplace(offset, kMaxPiece, {});
        deleteCount -= kMaxPiece;
    }
    while (insert.size() > kMaxPiece) {
        WriterReplace(offset, deleteCount, insert.substr(0, kMaxPiece));
        offset += kMaxPiece;
        deleteCount = 0;
        insert.remove_prefix(kMaxPiece);
    }
    if (!pending_) {
        // The first change of a new step drops whatever could be redone.
        changes_.resize(changeTop_);
        store_.Truncate(storeTop_);
        stepCount_ = undoTop_;
        if (savedTop_ != kNoSavedState && savedTop_ > undoTop_) savedTop_ = kNoSavedState;
    }
    store_.Append(deleteCount, [&](char* dest, size_t done, size_t n) { Read(offset + done, n, dest); });
    store_.Append(insert.size(), [&](char* dest, size_t done, size_t n) { std::memcpy(dest, insert.data() + done, n); });
    // A change right where the step's last deletion took bytes away joins
    // it: the store holds its deleted bytes after that one's, then its
    // inserted ones.
    Change* last = pending_ ? &changes_.back() : nullptr;
    if (last != nullptr && last->Inserted == 0 && last->Offset == offset && last->Deleted + deleteCount <= kMaxPiece) {
        last->Deleted = uint32_t(last->Deleted + deleteCount);
        last->Inserted = uint32_t(insert.size());
    } else {
        changes_.push_back(Change{offset, pending_ ? 0u : 1u, uint32_t(deleteCount), uint32_t(insert.size())});
    }
    pending_ = true;
    changeTop_ = changes_.size();
    storeTop_ = store_.Size();
    Replace(offset, deleteCount, insert);
}

void EditBuffer::FinishWriter() {
    if (pending_) undoTop_ = ++stepCount_;
    pending_ = false;
    writerOpen_ = false;
}

bool EditBuffer::Undo() {
    CheckNoWriter("Undo");
    if (!CanUndo()) return false;
    --undoTop_;
    for (;;) {
        const Change& change = changes_[--changeTop_];
        storeTop_ -= size_t(change.Deleted) + change.Inserted;
        Replace(change.Offset, change.Inserted, store_.View(storeTop_, change.Deleted, scratch_));
        if (change.StepStart) break;
    }
    return true;
}

bool EditBuffer::Redo() {
    CheckNoWriter("Redo");
    if (!CanRedo()) return false;
    ++undoTop_;
    do {
        const Change& change = changes_[changeTop_++];
        Replace(change.Offset, change.Deleted, store_.View(storeTop_ + change.Deleted, change.Inserted, scratch_));
        storeTop_ += size_t(change.Deleted) + change.Inserted;
    } while (changeTop_ < changes_.size() && !changes_[changeTop_].StepStart);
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
    if (from >= to) return 0;
    // The bytes lie in at most two runs, before and after the gap; a CR that
    // ends a run asks the byte after it, which may lie across the gap.
    size_t count = 0;
    if (from < gapStart_) {
        const size_t end = std::min(to, gapStart_);
        count += CountLineEndsIn(buffer_.data() + from, end - from, false);
        if (At(end - 1) == '\r' && (end >= Size() || At(end) != '\n')) ++count;
        from = end;
    }
    if (from < to) {
        count += CountLineEndsIn(buffer_.data() + GapLength() + from, to - from, false);
        if (At(to - 1) == '\r' && (to >= Size() || At(to) != '\n')) ++count;
    }
    return count;
}

size_t EditBuffer::CountLineEndsIn(const char* bytes, size_t length, bool lastCrEnds) {
    if (length == 0) return 0;
    // Branch-free, so that the compiler can take many bytes at a time.
    size_t count = 0;
    for (size_t i = 0; i + 1 < length; ++i)
        count += size_t(bytes[i] == '\n') | (size_t(bytes[i] == '\r') & size_t(bytes[i + 1] != '\n'));
    const char last = bytes[length - 1];
    return count + (last == '\n' || (lastCrEnds && last == '\r') ? 1 : 0);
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
