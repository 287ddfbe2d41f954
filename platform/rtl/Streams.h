// Byte streams: the abstract TStream with memory, file and string
// implementations, and the whole-file helpers used by every unit that saves
// a file (atomic replacement: a crash never leaves a half-written file).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/rtl/System.h"

namespace qv {

class EStreamError : public Exception { using Exception::Exception; };
// A file that cannot be opened or read; the message names the file and the reason.
class EFOpenError : public EStreamError {
public:
    EFOpenError(const std::string& fileName, const std::string& reason);
    std::string FileName;
    std::string Reason;  // the message without the file's name ("It is a folder, ...")

protected:
    EFOpenError(const std::string& message, const std::string& fileName, const std::string& reason, int);
};
// A file that cannot be written ("Cannot write file ..."); caught as an EFOpenError too.
class EFWriteError : public EFOpenError {
public:
    EFWriteError(const std::string& fileName, const std::string& reason);
};

enum TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream : public TObject {
    QV_CLASS(TStream)
public:
    // Reads up to count bytes; returns how many were read (0 at the end).
    virtual int64_t Read(void* buffer, int64_t count) = 0;
    // Writes count bytes; returns how many were written.
    virtual int64_t Write(const void* buffer, int64_t count) = 0;
    // Moves the position; returns the new position.
    virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;

    int64_t Position() { return Seek(0, soCurrent); }
    void SetPosition(int64_t pos) { Seek(pos, soBeginning); }
    virtual int64_t Size();
    virtual void SetSize(int64_t size);

    // Exactly count bytes or EStreamError ("Stream read error" / "Stream write error").
    void ReadBuffer(void* buffer, int64_t count);
    void WriteBuffer(const void* buffer, int64_t count);
    void WriteString(std::string_view bytes) { WriteBuffer(bytes.data(), int64_t(bytes.size())); }
    // Copies count bytes from source (all of it from its start when count is 0).
    int64_t CopyFrom(TStream& source, int64_t count);
    // Everything from the current position to the end.
    std::string ReadRest();
};

// A stream held in memory.  Memory() stays valid until the next write or
// size change.
class TMemoryStream : public TStream {
    QV_CLASS(TMemoryStream)
public:
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override { return int64_t(data_.size()); }
    void SetSize(int64_t size) override;

    void Clear() { data_.clear(); pos_ = 0; }
    char* Memory() { return data_.data(); }
    const std::string& Bytes() const { return data_; }
    void LoadFromStream(TStream& source);
    void SaveToStream(TStream& dest);
    void LoadFromFile(const std::string& fileName);
    void SaveToFile(const std::string& fileName);  // atomic

protected:
    std::string data_;
    int64_t pos_ = 0;
};

// A stream over a string (text as bytes); DataString is its content.
class TStringStream : public TMemoryStream {
    QV_CLASS(TStringStream)
public:
    explicit TStringStream(std::string_view data = {}) { data_ = std::string(data); }
    const std::string& DataString() const { return data_; }
};

// File open modes.
enum TFileMode : unsigned {
    fmOpenRead = 0x0000,
    fmOpenWrite = 0x0001,
    fmOpenReadWrite = 0x0002,
    fmCreate = 0xFFFF,  // create or truncate, read and write
};

// A binary file.
class TFileStream : public TStream {
    QV_CLASS(TFileStream)
public:
    TFileStream(const std::string& fileName, unsigned mode);
    ~TFileStream() override;
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    void SetSize(int64_t size) override;
    const std::string& FileName() const { return fileName_; }

private:
    std::string fileName_;
    int fd_ = -1;
};

// The most any reader takes from one file or from standard input.
inline constexpr int64_t kMaxReadSize = int64_t(256) << 20;

// The whole content of a file; EFOpenError when it cannot be read.  Only a
// regular file (or a symbolic link to one) is read: a folder, device, FIFO
// or socket is refused without reading, and so is a file longer than limit.
std::string ReadFileBytes(const std::string& fileName, int64_t limit = kMaxReadSize);
// True and the content when the file exists; false when it does not exist
// (any other failure raises EFOpenError, with the rules of ReadFileBytes).
bool TryReadFileBytes(const std::string& fileName, std::string& content, int64_t limit = kMaxReadSize);
// True when the file exists and ReadFileBytes would open it (it is a regular
// file of at most limit bytes); false when it does not exist; EFOpenError as
// ReadFileBytes raises it otherwise.  Reads nothing.
bool CheckFileReadable(const std::string& fileName, int64_t limit = kMaxReadSize);
// Everything on standard input, up to limit bytes (EFOpenError naming
// "standard input" beyond that, or when it cannot be read).
std::string ReadStandardInput(int64_t limit = kMaxReadSize);
// The input a command names: "-" is standard input, anything else a file
// read by ReadFileBytes.
std::string ReadInputBytes(const std::string& name, int64_t limit = kMaxReadSize);
// Makes a folder with its missing parents; EFWriteError when one cannot be made.
void ForceFolders(const std::string& folder);

enum TWriteFlags : unsigned {
    wfCreateFolders = 1,  // missing parent folders are made
    wfReplaceLink = 2,    // a symbolic link at fileName is replaced itself, not written through
};
// Replaces the file's content atomically: writes a temporary file in the
// same folder, flushes it to disk, renames it over the file and syncs the
// folder.  The permissions of an existing file are kept, and its owner and
// group where the process may set them; a symbolic link is followed (its
// target is replaced) unless wfReplaceLink.  A target that is not a regular
// file, or is read-only, is refused; temporary files left by an interrupted
// earlier write to the same file are removed.  EFWriteError on failure, with
// the old file left as it was.
void WriteFileAtomic(const std::string& fileName, std::string_view content, unsigned flags = 0);
// Makes fileName a second name of source's file (a hard link), atomically
// and durably, as WriteFileAtomic(fileName, <source's content>, wfReplaceLink)
// would, without reading or writing the content: a symbolic link at
// fileName is replaced itself, the folder is synced.  The new name shares
// the file's permissions, owner and group.  Returns false, having changed
// nothing, whenever a link cannot stand for a copy: source not a writable
// regular file of one name, fileName neither absent, a writable regular
// file nor a symbolic link, another file system, a file system without hard
// links; the caller then writes a copy.
bool TryLinkFileAtomic(const std::string& source, const std::string& fileName);

// Saves many files with few waits for the disk.  While a batch is open, the
// WriteFileAtomic and TryLinkFileAtomic calls of its thread check and write
// as usual but leave their files pending; Commit flushes all pending
// temporary files together, then renames each over its file in the order
// written and syncs each folder once.  No file is replaced before its
// content and the backups linked before it are on disk.  Writing or linking
// a file that is pending commits first, so later writes see the earlier
// ones; so does a batch holding many files.  A pending file keeps its old
// content until the commit; what is pending when an uncommitted batch ends
// is dropped.  Commit raises EFWriteError for the first file that could not
// be replaced: the files before it are replaced, the ones after it dropped.
class TAtomicWriteBatch {
public:
    TAtomicWriteBatch();
    ~TAtomicWriteBatch();
    TAtomicWriteBatch(const TAtomicWriteBatch&) = delete;
    TAtomicWriteBatch& operator=(const TAtomicWriteBatch&) = delete;
    void Commit();

    struct TState;

private:
    std::unique_ptr<TState> state_;
    TState* outer_;
};

}  // namespace qv
