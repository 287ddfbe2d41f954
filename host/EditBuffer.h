#pragma once
// The text of one source editor: bytes kept exactly as found (CR LF, LF or
// lone CR line ends), edited through undoable writers, with undo and redo of
// whole writer sessions and a lazily built line index.
//
// Storage is a gap buffer; every writer records its changes as primitive
// (offset, deleted bytes, inserted bytes) records in an undo log.  Edits that
// walk through the text front to back only move the gap forward, so a long
// run of small edits costs time linear in the text size.  The log keeps the
// bytes of all its records in one append-only store of fixed-size chunks and
// the records themselves as 16-byte entries in a chunked list, so neither
// ever holds twice its size while it grows.
//
// Line ends: a LF is a line end, a CR followed by LF is one line end (the
// pair), and a CR not followed by LF is a line end of its own.  A text of N
// line ends has N + 1 lines; the last one may be empty.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/System.h"

namespace qv {

class EEditBufferError : public Exception { using Exception::Exception; };

// Column and line counted from 1.
struct BufferEditPos {
    int Col = 1;
    int Line = 1;
    bool operator==(const BufferEditPos&) const = default;
};

// Character index counted from 0, line counted from 1.
struct BufferCharPos {
    int CharIndex = 0;
    int Line = 1;
    bool operator==(const BufferCharPos&) const = default;
};

class EditBuffer;

// One undoable edit session.  Positions given to CopyTo and DeleteTo are
// offsets in the text as it was when the writer was created, and never go
// backwards.  The changes are applied at once; finishing the writer (Commit
// or the destructor) turns all of them into one undo step.  A writer must
// not outlive its buffer.
class EditBufferWriter {
public:
    EditBufferWriter(const EditBufferWriter&) = delete;
    EditBufferWriter& operator=(const EditBufferWriter&) = delete;
    EditBufferWriter(EditBufferWriter&& other) noexcept;
    EditBufferWriter& operator=(EditBufferWriter&&) = delete;
    ~EditBufferWriter() { Commit(); }

    // Keeps the text from the current position up to Pos.
    void CopyTo(size_t pos);
    // Removes the text from the current position up to Pos.
    void DeleteTo(size_t pos);
    // Inserts Text at the current position; the position stays in the
    // original text, so a following CopyTo(p) keeps counting old offsets.
    void Insert(std::string_view text);
    // Current position, as an offset in the original text.
    size_t CurrentPos() const { return originalPos_; }
    // Ends the session; later calls on this writer fail.
    inline void Commit();
    bool Active() const { return buffer_ != nullptr; }

private:
    friend class EditBuffer;
    inline explicit EditBufferWriter(EditBuffer& buffer);
    void CheckForward(size_t pos, const char* operation) const {
        if (buffer_ == nullptr || pos < originalPos_ || pos > originalSize_) [[unlikely]]
            FailForward(pos, operation);
    }
    [[noreturn]] void FailForward(size_t pos, const char* operation) const;

    EditBuffer* buffer_;
    size_t originalPos_ = 0;   // offset in the text at creation
    int64_t shift_ = 0;        // current offset - original offset
    size_t originalSize_;
};

class EditBuffer {
public:
    EditBuffer() : EditBuffer(std::string_view{}) {}
    explicit EditBuffer(std::string_view text);
    EditBuffer(const EditBuffer&) = delete;
    EditBuffer& operator=(const EditBuffer&) = delete;

    // Replaces the whole text and forgets the undo history; not modified.
    void Reset(std::string_view text);

    size_t Size() const { return buffer_.size() - GapLength(); }
    std::string Text() const;
    // Copies up to Count bytes from Offset into Dest; returns how many were
    // copied (fewer at the end of the text, 0 past it).
    size_t Read(size_t offset, size_t count, char* dest) const;
    char At(size_t offset) const {
        return offset < gapStart_ ? buffer_[offset] : buffer_[offset + GapLength()];
    }

    // Starts an undoable edit session; only one may be open at a time.
    EditBufferWriter CreateUndoableWriter() {
        CheckNoWriter("CreateUndoableWriter");
        writerOpen_ = true;
        pending_ = false;
        return EditBufferWriter(*this);
    }
    bool WriterOpen() const { return writerOpen_; }

    bool CanUndo() const { return undoTop_ > 0; }
    bool CanRedo() const { return undoTop_ < stepCount_; }
    // Each returns false when there is nothing to undo or redo.
    bool Undo();
    bool Redo();
    size_t UndoCount() const { return undoTop_; }

    // Modified: the text differs from the last saved (or loaded) state as far
    // as the undo history knows; undoing back to the saved state clears it.
    bool Modified() const { return undoTop_ != savedTop_ || pending_; }
    void MarkSaved() { savedTop_ = undoTop_; }
    void MarkModified() { savedTop_ = kNoSavedState; }
    // Grows by one with every edit, undo and redo; never goes back.
    uint64_t ChangeCount() const { return changeCount_; }

    // Line index.  Lines below 1 clamp to line 1; in LineStart and
    // LineLength lines beyond the last clamp to the last; offsets beyond the
    // text clamp to its end.
    int LineCount() const { return static_cast<int>(lineEndCount_ + 1); }
    size_t LineStart(int line) const;
    // Length of the line without its line end.
    size_t LineLength(int line) const;
    // Offset of the line end (or of the text end for the last line).
    size_t LineEnd(int line) const { return LineStart(line) + LineLength(line); }
    int LineOfOffset(size_t offset) const;

    // An offset inside a CR LF pair maps to the CR (the end of the line's
    // text); a column or character index past the line's text maps to the
    // line end; a line after the last maps to the end of the text.
    BufferEditPos OffsetToEditPos(size_t offset) const;
    size_t EditPosToOffset(BufferEditPos pos) const;
    BufferCharPos OffsetToCharPos(size_t offset) const;
    size_t CharPosToOffset(BufferCharPos pos) const;

private:
    friend class EditBufferWriter;
    static constexpr size_t kNoSavedState = static_cast<size_t>(-1);

    // One primitive change.  Its bytes lie in the log's store: the deleted
    // ones, then the inserted ones, right after those of the change before.
    // StepStart marks the first change of its undo step.
    struct Change {
        uint64_t OffsetAndStart;  // the offset times two, plus one for StepStart
        uint32_t Deleted;
        uint32_t Inserted;
        size_t Offset() const { return size_t(OffsetAndStart >> 1); }
        bool StepStart() const { return (OffsetAndStart & 1) != 0; }
    };
    // Append-only bytes in chunks that never move.
    class ByteStore {
    public:
        size_t Size() const { return size_; }
        inline void Append(const char* bytes, size_t count);
        void Truncate(size_t size);
        void Clear() { Truncate(0); }
        // The bytes [Pos, Pos + Count): straight from a chunk, or gathered
        // into Scratch when they span two or more.
        std::string_view View(size_t pos, size_t count, std::string& scratch) const;

    private:
        void AppendInChunks(const char* bytes, size_t count);
        static constexpr size_t kChunk = size_t(1) << 16;
        std::vector<std::unique_ptr<char[]>> chunks_;
        size_t size_ = 0;
    };
    // The records, in blocks that never move.
    class ChangeList {
    public:
        size_t Size() const { return size_; }
        Change& operator[](size_t index) { return blocks_[index / kBlock][index % kBlock]; }
        Change& Back() { return (*this)[size_ - 1]; }
        void PushBack(size_t offset, bool stepStart, uint32_t deleted, uint32_t inserted) {
            if (size_ % kBlock == 0 && size_ / kBlock == blocks_.size())
                blocks_.push_back(std::make_unique_for_overwrite<Change[]>(kBlock));
            Change& change = (*this)[size_++];
            change.OffsetAndStart = uint64_t(offset) << 1 | uint64_t(stepStart);
            change.Deleted = deleted;
            change.Inserted = inserted;
        }
        void Truncate(size_t size) {
            size_ = std::min(size, size_);
            blocks_.resize((size_ + kBlock - 1) / kBlock);
        }
        void Clear() { Truncate(0); }

    private:
        static constexpr size_t kBlock = 4096;
        std::vector<std::unique_ptr<Change[]>> blocks_;
        size_t size_ = 0;
    };
    size_t GapLength() const { return gapEnd_ - gapStart_; }
    void MoveGapTo(size_t offset);
    // Makes room for a change that deletes DeleteCount bytes and inserts
    // InsertCount, before the text changes (the one step that allocates).
    void EnsureRoom(size_t deleteCount, size_t insertCount) {
        if (GapLength() + deleteCount < insertCount) GrowGap(insertCount - deleteCount);
    }
    void GrowGap(size_t needed);
    // The primitive edit every change goes through.
    void Replace(size_t offset, size_t deleteCount, std::string_view insert);
    // Replace's second half, once the room is made and the gap stands at
    // Offset: allocates nothing, so it cannot fail.
    void ApplyAtGap(size_t deleteCount, std::string_view insert);
    // A writer's change: recorded in the open step, then applied.
    void WriterReplace(size_t offset, size_t deleteCount, std::string_view insert);
    // The same for a change that only deletes, the common case: no room to
    // make, no bytes to insert, line ends counted in the deleted bytes only.
    void WriterDelete(size_t offset, size_t deleteCount);
    // Before the first change of a writer: drops whatever could be redone.
    void StartStep();
    void FinishWriter() {
        if (pending_) undoTop_ = ++stepCount_;
        pending_ = false;
        writerOpen_ = false;
    }
    void CheckNoWriter(const char* operation) const {
        if (writerOpen_) [[unlikely]]
            FailWriterOpen(operation);
    }
    [[noreturn]] void FailWriterOpen(const char* operation) const;

    bool IsLineEndAt(size_t offset) const;
    // Line ends among the Length bytes of Run, which After follows (-1 when
    // the run ends the text).
    static size_t LineEndsInRun(const unsigned char* run, size_t length, int after);
    // Line ends in Length contiguous bytes; a CR at their end counts when
    // LastCrEnds (the text ends there), and is left to the caller otherwise.
    static size_t CountLineEndsIn(const char* bytes, size_t length, bool lastCrEnds);
    void InvalidateLinesFrom(size_t offset) {
        // A change at Offset can alter whether the byte before it ends a
        // line (a CR that gains or loses its LF); line ends before that stay
        // valid.
        const size_t keepBefore = offset > 0 ? offset - 1 : 0;
        if (scanned_ > keepBefore) DropLinesFrom(keepBefore);
    }
    void DropLinesFrom(size_t keepBefore);
    // Extends the line index until it covers Offset (or the text's end).
    void ScanLinesTo(size_t offset) const;
    void ScanLinesToLine(int line) const;

    std::vector<char> buffer_;
    size_t gapStart_ = 0;
    size_t gapEnd_ = 0;

    // changes_[0, changeTop_) and store_[0, storeTop_) belong to the done
    // steps (undoTop_ of them); the rest, up to stepCount_ steps, can be redone.
    ChangeList changes_;
    ByteStore store_;
    std::string scratch_;
    size_t changeTop_ = 0;
    size_t storeTop_ = 0;
    size_t undoTop_ = 0;
    size_t stepCount_ = 0;
    size_t savedTop_ = 0;
    uint64_t changeCount_ = 0;
    bool writerOpen_ = false;
    bool pending_ = false;  // the open writer has made a change

    size_t lineEndCount_ = 0;
    mutable std::vector<size_t> lineStarts_;  // known line starts, ascending
    mutable size_t scanned_ = 0;              // line ends before this offset are known
};

inline EditBufferWriter::EditBufferWriter(EditBuffer& buffer) : buffer_(&buffer), originalSize_(buffer.Size()) {}

inline void EditBufferWriter::Commit() {
    if (buffer_ == nullptr) return;
    buffer_->FinishWriter();
    buffer_ = nullptr;
}

}  // namespace qv
