/*
 * Holds a text in a gap buffer, logs what writers change so that whole sessions can be undone, and
 * converts between offsets and line positions. A writer adds its running shift to old offsets and
 * calls WriterReplace or WriterDelete, which put the bytes in the log before they touch the text.
 * Undo and Redo feed those logged bytes back through Replace, which logs nothing. Whichever path
 * an edit takes, it adjusts the line-end count, cuts the line index back and raises the change
 * count. The line queries are const but extend that index as far as they need.
 */
#include "host/EditBuffer.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace qv {

namespace {

// Moves Count bytes from Source to Dest, which may overlap.  Short moves,
// which most single edits make, go by a few loads all done before any
// store, without a call.
struct Bytes16 {
    unsigned char Bytes[16];
};
template <class T>
inline T LoadAt(const char* p) {
    // A memcpy of fixed size works at any alignment and breaks no aliasing rule, which a cast of
    // the pointer could.
    T value;
    std::memcpy(&value, p, sizeof(T));
    return value;
}
template <class T>
inline void StoreAt(char* p, const T& value) {
    std::memcpy(p, &value, sizeof(T));
}
// Each size class loads blocks from the front and from the back, and these may overlap in the
// middle. For 40 bytes the four blocks cover 0-15, 16-31, 8-23 and 24-39. Every load must stay
// ahead of the first store, since a store may overwrite source bytes when the ranges overlap.
inline void MoveBytes(char* dest, const char* source, size_t count) {
    if (count > 64) {
        std::memmove(dest, source, count);
    } else if (count > 32) {
        const auto a = LoadAt<Bytes16>(source), b = LoadAt<Bytes16>(source + 16);
        const auto c = LoadAt<Bytes16>(source + count - 32), d = LoadAt<Bytes16>(source + count - 16);
        StoreAt(dest, a), StoreAt(dest + 16, b), StoreAt(dest + count - 32, c), StoreAt(dest + count - 16, d);
    } else if (count >= 16) {
        const auto a = LoadAt<Bytes16>(source), b = LoadAt<Bytes16>(source + count - 16);
        StoreAt(dest, a), StoreAt(dest + count - 16, b);
    } else if (count >= 8) {
        const auto a = LoadAt<uint64_t>(source), b = LoadAt<uint64_t>(source + count - 8);
        StoreAt(dest, a), StoreAt(dest + count - 8, b);
    } else if (count >= 4) {
        const auto a = LoadAt<uint32_t>(source), b = LoadAt<uint32_t>(source + count - 4);
        StoreAt(dest, a), StoreAt(dest + count - 4, b);
    } else if (count > 0) {
        // Covers one to three bytes without a loop: the indexes are 0, 0, 0 for one byte, 0, 1, 1
        // for two and 0, 1, 2 for three.
        const char a = source[0], b = source[count / 2], c = source[count - 1];
        dest[0] = a, dest[count / 2] = b, dest[count - 1] = c;
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// EditBufferWriter

EditBufferWriter::EditBufferWriter(EditBufferWriter&& other) noexcept
    : buffer_(other.buffer_),
      originalPos_(other.originalPos_),
      shift_(other.shift_),
      originalSize_(other.originalSize_) {
    // The moved-from writer's destructor still calls Commit, which returns at once on null, so the
    // session is finished only once.
    other.buffer_ = nullptr;
}

void EditBufferWriter::FailForward(size_t pos, const char* operation) const {
    // Tested first because a finished writer keeps its old position and size, and the messages
    // below would then mislead.
    if (buffer_ == nullptr)
        throw EEditBufferError(std::string("Edit writer ") + operation + ": the writer is already finished");
    if (pos < originalPos_)
        throw EEditBufferError(std::string("Edit writer ") + operation + ": position " + std::to_string(pos) +
                               " lies before the writer's position " + std::to_string(originalPos_) +
                               "; positions must not go backwards");
    // CheckForward calls only when one of its three tests fails, so a position past the end is all
    // that remains here.
    throw EEditBufferError(std::string("Edit writer ") + operation + ": position " + std::to_string(pos) +
                           " lies beyond the end of the text (" + std::to_string(originalSize_) + " bytes)");
}

void EditBufferWriter::CopyTo(size_t pos) {
    CheckForward(pos, "CopyTo");
    // Kept text needs no work in the buffer: the shift stays the same, so the current offset moves
    // along with the original one.
    originalPos_ = pos;
}

// The current offset is the original one plus the shift. Say 3 bytes went in at 10, so the shift
// is 3: DeleteTo(14) removes 4 bytes at 13, the shift becomes -1 and the position 14, which is
// still 13 in the current text.
void EditBufferWriter::DeleteTo(size_t pos) {
    CheckForward(pos, "DeleteTo");
    const size_t count = pos - originalPos_;
    // The buffer goes first, so if it throws, the writer's position and shift have not moved.
    if (count > 0) buffer_->WriterDelete(static_cast<size_t>(originalPos_ + shift_), count);
    shift_ -= static_cast<int64_t>(count);
    originalPos_ = pos;
}

void EditBufferWriter::Insert(std::string_view text) {
    // Checking the writer's own position can fail only when the writer is finished.
    CheckForward(originalPos_, "Insert");
    if (text.empty()) return;
    buffer_->WriterReplace(static_cast<size_t>(originalPos_ + shift_), 0, text);
    // Only the shift grows, so a second Insert at the same original position lands after the first
    // one's text.
    shift_ += static_cast<int64_t>(text.size());
}

// ---------------------------------------------------------------------------
// EditBuffer: storage

EditBuffer::EditBuffer(std::string_view text) { Reset(text); }

void EditBuffer::Reset(std::string_view text) {
    CheckNoWriter("Reset");
    buffer_.assign(text.begin(), text.end());
    // The gap starts out empty at the end of the text; the first insertion that needs room makes
    // it.
    gapStart_ = gapEnd_ = buffer_.size();
    changes_.Clear();
    store_.Clear();
    // Swapping with a temporary gives the memory back, where clear() would keep the capacity.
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
    // Comparing with what remains, instead of adding offset and count, cannot overflow on a huge
    // count.
    count = std::min(count, size - offset);
    size_t done = 0;
    if (offset < gapStart_) {
        done = std::min(count, gapStart_ - offset);
        std::memcpy(dest, buffer_.data() + offset, done);
    }
    // The part behind the gap. With the gap at 5, reading 6 bytes from offset 3 takes 2 before it
    // and the other 4 from text offset 5, which is stored a gap length further on.
    if (done < count) std::memcpy(dest + done, buffer_.data() + offset + done + GapLength(), count - done);
    return count;
}

// Only the bytes between the old and the new place move, so nearby edits are cheap. With the gap
// at [10, 30), moving to 6 copies bytes 6-9 to 26-29 and leaves the gap at [6, 26). The offset
// must not exceed Size().
void EditBuffer::MoveGapTo(size_t offset) {
    if (offset < gapStart_) {
        const size_t n = gapStart_ - offset;
        MoveBytes(buffer_.data() + gapEnd_ - n, buffer_.data() + offset, n);
        gapStart_ -= n;
        gapEnd_ -= n;
    } else if (offset > gapStart_) {
        const size_t n = offset - gapStart_;
        MoveBytes(buffer_.data() + gapStart_, buffer_.data() + gapEnd_, n);
        gapStart_ += n;
        gapEnd_ += n;
    }
}

void EditBuffer::GrowGap(size_t needed) {
    const size_t size = Size();
    // Doubling keeps the total copying proportional to the text as it grows, and the 64 spare
    // bytes serve small texts: size 10 with 5 needed gives max(79, 30) = 79.
    const size_t capacity = std::max(size + needed + 64, 2 * (size + needed));
    // The only step here that can throw; the old storage is still in place until the swap.
    std::vector<char> grown(capacity);
    const size_t after = buffer_.size() - gapEnd_;
    if (gapStart_ > 0) std::memcpy(grown.data(), buffer_.data(), gapStart_);
    if (after > 0) std::memcpy(grown.data() + capacity - after, buffer_.data() + gapEnd_, after);
    buffer_.swap(grown);
    gapEnd_ = capacity - after;
}

// The inserted bytes must not lie in buffer_, which may be replaced or shifted before they are
// copied. Undo and Redo pass views of the log's store or of scratch_.
void EditBuffer::Replace(size_t offset, size_t deleteCount, std::string_view insert) {
    EnsureRoom(deleteCount, insert.size());
    MoveGapTo(offset);
    ApplyAtGap(deleteCount, insert);
}

void EditBuffer::ApplyAtGap(size_t deleteCount, std::string_view insert) {
    // The line ends that change lie in the deleted or inserted bytes, and a
    // CR right before them, which ends a line unless a LF follows it.
    const size_t offset = gapStart_;
    // The deleted bytes still stand right behind the gap; they are counted before the gap swallows
    // them and the insertion may overwrite the gap.
    const auto* removed = reinterpret_cast<const unsigned char*>(buffer_.data() + gapEnd_);
    const auto* inserted = reinterpret_cast<const unsigned char*>(insert.data());
    const size_t afterAt = gapEnd_ + deleteCount;
    const int after = afterAt < buffer_.size() ? static_cast<unsigned char>(buffer_[afterAt]) : -1;
    size_t lost = LineEndsInRun(removed, deleteCount, after);
    size_t gained = LineEndsInRun(inserted, insert.size(), after);
    // The CR before the edit stays, but its neighbour may change. Deleting the LF of "a\r\nb"
    // loses one line end in the run and gains one here, as the CR now stands before b, so the
    // count is unchanged.
    if (offset > 0 && buffer_[offset - 1] == '\r') {
        lost += (deleteCount > 0 ? removed[0] : after) != '\n';
        gained += (!insert.empty() ? inserted[0] : after) != '\n';
    }
    gapEnd_ += deleteCount;
    MoveBytes(buffer_.data() + gapStart_, insert.data(), insert.size());
    gapStart_ += insert.size();
    lineEndCount_ = lineEndCount_ + gained - lost;
    InvalidateLinesFrom(offset);
    ++changeCount_;
}

// ---------------------------------------------------------------------------
// EditBuffer: writers, undo and redo

void EditBuffer::FailWriterOpen(const char* operation) const {
    throw EEditBufferError(std::string("Edit buffer ") + operation + ": an edit writer is still open; finish it first");
}

inline void EditBuffer::ByteStore::Append(const char* bytes, size_t count) {
    // Zero means that the last chunk is full or that there is none, so back() cannot be used and
    // the slow path takes over.
    const size_t inChunk = size_ % kChunk;
    if (inChunk != 0 && inChunk + count <= kChunk) {
        MoveBytes(chunks_.back().get() + inChunk, bytes, count);
        size_ += count;
    } else {
        AppendInChunks(bytes, count);
    }
}

// The size grows piece by piece, so a failed allocation can leave part of the bytes appended; the
// writers' catch blocks truncate the store back to storeTop_.
void EditBuffer::ByteStore::AppendInChunks(const char* bytes, size_t count) {
    size_t done = 0;
    while (done < count) {
        const size_t inChunk = size_ % kChunk;
        if (inChunk == 0 && size_ / kChunk == chunks_.size())
            chunks_.push_back(std::make_unique_for_overwrite<char[]>(kChunk));
        const size_t n = std::min(count - done, kChunk - inChunk);
        std::memcpy(chunks_[size_ / kChunk].get() + inChunk, bytes + done, n);
        size_ += n;
        done += n;
    }
}

void EditBuffer::ByteStore::Truncate(size_t size) {
    size_ = std::min(size, size_);
    // Rounds up to whole chunks: 65536 bytes keep one chunk, 65537 keep two, and 0 keeps none.
    chunks_.resize((size_ + kChunk - 1) / kChunk);
}

std::string_view EditBuffer::ByteStore::View(size_t pos, size_t count, std::string& scratch) const {
    // An empty range may start at the very end of the store, where no chunk need exist to index.
    if (count == 0) return {};
    const size_t inChunk = pos % kChunk;
    if (inChunk + count <= kChunk) return {chunks_[pos / kChunk].get() + inChunk, count};
    // A range across a chunk border is joined in scratch: 10 bytes at 65530 come as 6 and 4. Such
    // a view holds only until scratch is next used.
    scratch.resize(count);
    for (size_t done = 0; done < count;) {
        const size_t at = pos + done;
        const size_t n = std::min(count - done, kChunk - at % kChunk);
        std::memcpy(scratch.data() + done, chunks_[at / kChunk].get() + at % kChunk, n);
        done += n;
    }
    return scratch;
}

// Cutting both logs to the done steps makes their ends equal changeTop_ and storeTop_, so new
// records follow directly on the last done one.
void EditBuffer::StartStep() {
    if (changeTop_ < changes_.Size()) changes_.Truncate(changeTop_);
    if (storeTop_ < store_.Size()) store_.Truncate(storeTop_);
    stepCount_ = undoTop_;
    // The saved state lay among the dropped steps. With savedTop_ 3 and undoTop_ 2, the new step
    // would bring undoTop_ back to 3 and the changed text would pass as unmodified.
    if (savedTop_ != kNoSavedState && savedTop_ > undoTop_) savedTop_ = kNoSavedState;
}

void EditBuffer::WriterReplace(size_t offset, size_t deleteCount, std::string_view insert) {
    constexpr size_t kMaxPiece = UINT32_MAX;
    // A change too large for one record goes in pieces: the deletions all at
    // Offset, the insertions one after the other.
    while (deleteCount > kMaxPiece) {
        // After each piece the following text has slid down to the same offset. The pieces share
        // one undo step because the first sets pending_.
        WriterReplace(offset, kMaxPiece, {});
        deleteCount -= kMaxPiece;
    }
    while (insert.size() > kMaxPiece) {
        WriterReplace(offset, deleteCount, insert.substr(0, kMaxPiece));
        offset += kMaxPiece;
        // The deletion goes with the first piece only; the later ones purely insert.
        deleteCount = 0;
        insert.remove_prefix(kMaxPiece);
    }
    if (!pending_) StartStep();
    // Everything that allocates comes first, so that a failure leaves the
    // text and its history as they were.
    EnsureRoom(deleteCount, insert.size());
    MoveGapTo(offset);
    try {
        // With the gap at the offset, the bytes to delete lie in one run from gapEnd_. Undo and
        // Redo rely on this order, deleted bytes before inserted ones.
        store_.Append(buffer_.data() + gapEnd_, deleteCount);
        store_.Append(insert.data(), insert.size());
        // A change right where the step's last deletion took bytes away
        // joins it: the store holds its deleted bytes after that one's,
        // then its inserted ones.
        Change* last = pending_ ? &changes_.Back() : nullptr;
        // A record that already has inserted bytes cannot be extended, as more deleted bytes would
        // land behind them in the store. Deleting 4 bytes and then inserting 2 at the same place
        // gives a single record of 4 and 2.
        if (last != nullptr && last->Inserted == 0 && last->Offset() == offset &&
            last->Deleted + deleteCount <= kMaxPiece) {
            last->Deleted = uint32_t(last->Deleted + deleteCount);
            last->Inserted = uint32_t(insert.size());
        } else {
            changes_.PushBack(offset, !pending_, uint32_t(deleteCount), uint32_t(insert.size()));
        }
    } catch (...) {
        // Only the store needs rolling back: PushBack allocates before it counts the new record,
        // and the tops have not moved yet.
        store_.Truncate(storeTop_);
        throw;
    }
    pending_ = true;
    changeTop_ = changes_.Size();
    storeTop_ = store_.Size();
    ApplyAtGap(deleteCount, insert);
}

// DeleteCount must be above zero, since the first removed byte is read below; DeleteTo skips empty
// deletions.
void EditBuffer::WriterDelete(size_t offset, size_t deleteCount) {
    if (deleteCount > UINT32_MAX) [[unlikely]] {
        WriterReplace(offset, deleteCount, {});
        return;
    }
    if (!pending_) StartStep();
    MoveGapTo(offset);
    const auto* removed = reinterpret_cast<const unsigned char*>(buffer_.data() + gapEnd_);
    try {
        store_.Append(buffer_.data() + gapEnd_, deleteCount);
        Change* last = pending_ ? &changes_.Back() : nullptr;
        if (last != nullptr && last->Inserted == 0 && last->Offset() == offset &&
            last->Deleted + deleteCount <= UINT32_MAX) {
            last->Deleted = uint32_t(last->Deleted + deleteCount);
        } else {
            changes_.PushBack(offset, !pending_, uint32_t(deleteCount), 0);
        }
    } catch (...) {
        store_.Truncate(storeTop_);
        throw;
    }
    pending_ = true;
    changeTop_ = changes_.Size();
    storeTop_ = store_.Size();

    // The line ends lost lie in the deleted bytes; a CR right before them
    // ends a line unless a LF follows it, before and after.
    const size_t afterAt = gapEnd_ + deleteCount;
    const int after = afterAt < buffer_.size() ? static_cast<unsigned char>(buffer_[afterAt]) : -1;
    size_t lost = LineEndsInRun(removed, deleteCount, after);
    size_t gained = 0;
    // Deleting the x of "\rx\n" loses the CR as a line end and gains nothing, because the CR now
    // pairs with the LF: two line ends become one.
    if (offset > 0 && buffer_[offset - 1] == '\r') [[unlikely]] {
        lost += removed[0] != '\n';
        gained += after != '\n';
    }
    gapEnd_ += deleteCount;
    lineEndCount_ = lineEndCount_ + gained - lost;
    InvalidateLinesFrom(offset);
    ++changeCount_;
}

bool EditBuffer::Undo() {
    CheckNoWriter("Undo");
    if (!CanUndo()) return false;
    --undoTop_;
    for (;;) {
        // Goes backwards because each record's offset is valid only in the text as it stood just
        // before that change.
        const Change& change = changes_[--changeTop_];
        storeTop_ -= size_t(change.Deleted) + change.Inserted;
        // Puts the deleted bytes back over the inserted ones. For a record of 2 deleted and 3
        // inserted bytes with storeTop_ at 20, the top drops to 15 and [15, 17) is restored; Redo
        // later uses [17, 20). The log itself is not cut, so the step can be redone.
        Replace(change.Offset(), change.Inserted, store_.View(storeTop_, change.Deleted, scratch_));
        if (change.StepStart()) break;
    }
    return true;
}

bool EditBuffer::Redo() {
    CheckNoWriter("Redo");
    if (!CanRedo()) return false;
    ++undoTop_;
    do {
        const Change& change = changes_[changeTop_++];
        Replace(change.Offset(), change.Deleted, store_.View(storeTop_ + change.Deleted, change.Inserted, scratch_));
        storeTop_ += size_t(change.Deleted) + change.Inserted;
    } while (changeTop_ < changes_.Size() && !changes_[changeTop_].StepStart());
    return true;
}

// ---------------------------------------------------------------------------
// EditBuffer: line index

bool EditBuffer::IsLineEndAt(size_t offset) const {
    const char c = At(offset);
    if (c == '\n') return true;
    // The CR of a pair does not count, so the pair ends at its LF and the next line starts after
    // both bytes.
    return c == '\r' && (offset + 1 >= Size() || At(offset + 1) != '\n');
}

namespace {

constexpr uint64_t kOnes = 0x0101010101010101u;
constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Fu;

// The high bit of every byte of Word that equals C, and no other bit.
inline uint64_t BytesEqual(uint64_t word, unsigned char c) {
    const uint64_t y = word ^ (kOnes * c);
    // A matching byte is zero after the xor. Adding 7F to the low seven bits sets the high bit
    // unless they are all zero, and the sum is at most FE, so nothing carries into the next byte.
    // Thus 00 gives 7F and, inverted, 80, while 01 gives 80 and ends as 00.
    return ~(((y & kLow7) + kLow7) | y | kLow7);
}

// Line ends among the eight bytes of Word (read in memory order), Next the
// byte after them (-1 at the text's end), leaving out the lowest Skip bytes.
inline size_t LineEndsInWord(uint64_t word, int next, unsigned skip) {
    const uint64_t lf = BytesEqual(word, '\n');
    const uint64_t cr = BytesEqual(word, '\r');
    // In a little-endian word the following byte is the next higher one, so the shift lays each LF
    // flag over the byte before it; the top byte takes its flag from Next.
    const uint64_t lfAfter = (lf >> 8) | (next == '\n' ? uint64_t(1) << 63 : 0);
    // Skip must be below 8, since a shift by 64 is undefined.
    const uint64_t ends = (lf | (cr & ~lfAfter)) & (~uint64_t(0) << (8 * skip));
    // The product adds up all eight flags in the top byte. "a\r\nb\rcd\n" has ends at bytes 2, 4
    // and 7 and gives 3.
    return size_t(((ends >> 7) * kOnes) >> 56);
}

// Whether any of the eight bytes of Word is a LF or a CR.
inline bool HasLineEndByte(uint64_t word) {
    constexpr uint64_t kHighs = 0x8080808080808080u;
    const uint64_t lf = word ^ (kOnes * '\n');
    const uint64_t cr = word ^ (kOnes * '\r');
    // A borrow from a zero byte can flag the byte above it wrongly, so this answers only whether
    // there is one, not where or how many.
    return ((((lf - kOnes) & ~lf) | ((cr - kOnes) & ~cr)) & kHighs) != 0;
}

inline uint64_t LoadWord(const unsigned char* p) {
    uint64_t word;
    std::memcpy(&word, p, 8);
    return word;
}

}  // namespace

size_t EditBuffer::LineEndsInRun(const unsigned char* run, size_t length, int after) {
    if (length == 0) return 0;
    if constexpr (std::endian::native == std::endian::little) {
        if (length >= 8 && length <= 16) {
            // Most single edits are this short: one word, or two with the
            // second overlapping the first, counted without a branch on the
            // bytes.
            const uint64_t low = LoadWord(run);
            if (length == 8) return LineEndsInWord(low, after, 0);
            const uint64_t high = LoadWord(run + length - 8);
            // For length 12 the second word covers bytes 4-11, and skipping 4 leaves out those
            // already counted. The first word's following byte is run[8], which exists because the
            // length is at least 9.
            return LineEndsInWord(low, run[8], 0) + LineEndsInWord(high, after, unsigned(16 - length));
        }
        if (length > 16 && length <= 32) {
            // The last word is tested first and the loop covers the rest: for length 20 the words
            // start at 12, 0 and 8. Without a CR or LF the byte after the run does not matter.
            bool any = HasLineEndByte(LoadWord(run + length - 8));
            for (size_t at = 0; at + 8 < length && !any; at += 8) any = HasLineEndByte(LoadWord(run + at));
            if (!any) return 0;
        }
    }
    if (length < 8) {
        size_t count = 0;
        for (size_t i = 0; i < length; ++i) {
            const int next = i + 1 < length ? run[i + 1] : after;
            count += size_t(run[i] == '\n') | (size_t(run[i] == '\r') & size_t(next != '\n'));
        }
        return count;
    }
    // The count leaves out a final CR, since only this method knows what follows it; -1 differs
    // from LF, so a CR at the text's end counts.
    return CountLineEndsIn(reinterpret_cast<const char*>(run), length, false) + (run[length - 1] == '\r' && after != '\n');
}

size_t EditBuffer::CountLineEndsIn(const char* bytes, size_t length, bool lastCrEnds) {
    if (length == 0) return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    const size_t last = length - 1;  // the one byte with no byte after it here
    // Pretending that a LF follows makes a final CR look like half of a pair, so it is not
    // counted.
    const int end = lastCrEnds ? -1 : '\n';  // stands for the byte after the last
    size_t count = 0;
    size_t i = 0;
#if defined(__GNUC__)
    // Sixteen bytes at a time, each against the byte after it; the lanes
    // count to at most 255 before they are summed.
    using Bytes16 = unsigned char __attribute__((vector_size(16)));
    // The second load reaches one byte beyond the block, so the bound is the last byte and not the
    // length.
    while (i + 16 <= last) {
        Bytes16 lanes = {};
        for (size_t blocks = std::min<size_t>((last - i) / 16, 255); blocks > 0; --blocks, i += 16) {
            Bytes16 here, next;
            std::memcpy(&here, p + i, 16);
            std::memcpy(&next, p + i + 1, 16);
            // A true comparison sets all bits of its lane, which is -1, so subtracting it adds
            // one.
            lanes -= reinterpret_cast<Bytes16>((here == '\n') | ((here == '\r') & (next != '\n')));
        }
        for (int k = 0; k < 16; ++k) count += lanes[k];
    }
#endif
    if constexpr (std::endian::native == std::endian::little) {
        // The rest eight bytes at a time; the last word overlaps the one
        // before it and leaves out the bytes already counted.
        if (length >= 8) {
            for (; i + 8 <= length; i += 8) count += LineEndsInWord(LoadWord(p + i), i + 8 < length ? p[i + 8] : end, 0);
            // With length 21 and 16 bytes counted, the word starts at 13 and skips 3 bytes,
            // leaving 16-20.
            if (i < length) count += LineEndsInWord(LoadWord(p + length - 8), end, unsigned(8 - (length - i)));
            return count;
        }
    }
    for (; i < last; ++i) count += size_t(p[i] == '\n') | (size_t(p[i] == '\r') & size_t(p[i + 1] != '\n'));
    return count + (p[last] == '\n' || (p[last] == '\r' && end != '\n') ? 1 : 0);
}

void EditBuffer::DropLinesFrom(size_t keepBefore) {
    scanned_ = keepBefore;
    // A start equal to the limit stays, as its line end lies before it. After an edit at 10 the
    // limit is 9: a start at 9 stays, while one at 10 goes, because byte 9 may have been a CR
    // whose meaning changed.
    auto firstStale = std::upper_bound(lineStarts_.begin() + 1, lineStarts_.end(), scanned_);
    lineStarts_.erase(firstStale, lineStarts_.end());
}

void EditBuffer::ScanLinesTo(size_t offset) const {
    const size_t target = std::min(offset, Size());
    // Scanning resumes where it last stopped, so starts are added in ascending order and none
    // twice, which the binary searches need.
    for (; scanned_ < target; ++scanned_)
        if (IsLineEndAt(scanned_)) lineStarts_.push_back(scanned_ + 1);
}

void EditBuffer::ScanLinesToLine(int line) const {
    const size_t size = Size();
    // Stops as soon as the wanted line's start is known, leaving the rest of the text unscanned.
    for (; lineStarts_.size() < static_cast<size_t>(line) && scanned_ < size; ++scanned_)
        if (IsLineEndAt(scanned_)) lineStarts_.push_back(scanned_ + 1);
}

size_t EditBuffer::LineStart(int line) const {
    // The clamp keeps the index below in range only while lineEndCount_ agrees with what
    // IsLineEndAt finds, so both must follow the same rule for line ends.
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
    // Columns count bytes. In "ab\r\ncd" offset 3, the LF, is cut to column 2 and so becomes Col
    // 3, the same as offset 2.
    const size_t column = std::min(offset - LineStart(line), LineLength(line));
    return BufferEditPos{static_cast<int>(column) + 1, line};
}

size_t EditBuffer::EditPosToOffset(BufferEditPos pos) const {
    if (pos.Line > LineCount()) return Size();
    const int line = std::max(pos.Line, 1);
    const size_t column = static_cast<size_t>(std::max(pos.Col, 1) - 1);
    // The column is cut to the line's text, so Col 9 on the line "ab" gives the offset after b and
    // does not run into the next line.
    return LineStart(line) + std::min(column, LineLength(line));
}

BufferCharPos EditBuffer::OffsetToCharPos(size_t offset) const {
    const BufferEditPos pos = OffsetToEditPos(offset);
    return BufferCharPos{pos.Col - 1, pos.Line};
}

size_t EditBuffer::CharPosToOffset(BufferCharPos pos) const {
    // Negative indexes are raised to 0 before the step to columns counted from 1; the line is
    // clamped by EditPosToOffset.
    return EditPosToOffset(BufferEditPos{std::max(pos.CharIndex, 0) + 1, pos.Line});
}

}  // namespace qv
