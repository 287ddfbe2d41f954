/*
 * Byte streams over a memory buffer or a file descriptor share loops that turn partial transfers
 * into complete ones. Whole-file reads go through one checked open and one bounded read loop. A
 * write passes through a locked temporary file beside its target: the content is flushed first,
 * then renamed into place, then the folder is synced. An open batch, found through a thread-local
 * pointer, holds those files back and performs the last three steps for all of them together.
 * Names of leftover temporary files are cached per folder under a mutex shared by all threads.
 */
#include "platform/rtl/Streams.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

namespace qv {

QV_CLASS_IMPL(TStream, TObject)
QV_CLASS_IMPL(TMemoryStream, TStream)
QV_CLASS_IMPL(TStringStream, TMemoryStream)
QV_CLASS_IMPL(TFileStream, TStream)

EFOpenError::EFOpenError(const std::string& fileName, const std::string& reason)
    : EStreamError("Cannot open file \"" + fileName + "\". " + reason), FileName(fileName), Reason(reason) {}

// Takes the finished message, so that EFWriteError can word its own text and still fill FileName
// and Reason.
EFOpenError::EFOpenError(const std::string& message, const std::string& fileName, const std::string& reason, int)
    : EStreamError(message), FileName(fileName), Reason(reason) {}

EFWriteError::EFWriteError(const std::string& fileName, const std::string& reason)
    : EFOpenError("Cannot write file \"" + fileName + "\". " + reason, fileName, reason, 0) {}

static std::string ErrnoText(int err) { return std::strerror(err); }

// ---------------------------------------------------------------------------
int64_t TStream::Size() {
    // The size is found by moving to the end, so the old position is taken first and put back
    // afterwards. A stream that uses this version needs a Seek that works from all three origins.
    int64_t pos = Seek(0, soCurrent);
    int64_t end = Seek(0, soEnd);
    Seek(pos, soBeginning);
    return end;
}

// Default for streams of fixed size; the memory and file streams override it.
void TStream::SetSize(int64_t) { throw EStreamError("Stream size cannot be changed"); }

// Read may deliver fewer bytes than asked, so the loop continues until count is used up. When the
// stream ends early the bytes already read stay consumed, and the buffer is partly filled when the
// exception leaves. A count of zero or less does nothing.
void TStream::ReadBuffer(void* buffer, int64_t count) {
    auto* p = static_cast<char*>(buffer);
    while (count > 0) {
        int64_t n = Read(p, count);
        if (n <= 0) throw EStreamError("Stream read error");
        p += n;
        count -= n;
    }
}

void TStream::WriteBuffer(const void* buffer, int64_t count) {
    auto* p = static_cast<const char*>(buffer);
    while (count > 0) {
        int64_t n = Write(p, count);
        // A result of 0 counts as failure too; without that a stream that accepts nothing would
        // keep this loop running forever.
        if (n <= 0) throw EStreamError("Stream write error");
        p += n;
        count -= n;
    }
}

int64_t TStream::CopyFrom(TStream& source, int64_t count) {
    // Zero means the whole source, so it is rewound first; with any other count copying starts at
    // the source's current position. An empty source then leaves count at 0 and nothing is copied.
    if (count == 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    char buffer[65536];
    int64_t done = 0;
    while (done < count) {
        // The last piece is cut to what remains: 150000 bytes go as 65536, 65536 and 18928.
        // ReadBuffer throws if the source runs short, and the pieces before that are already
        // written here.
        int64_t piece = count - done < int64_t(sizeof buffer) ? count - done : int64_t(sizeof buffer);
        source.ReadBuffer(buffer, piece);
        WriteBuffer(buffer, piece);
        done += piece;
    }
    return done;
}

// Reads until Read returns nothing, without asking for the size, so it needs no seeking.
std::string TStream::ReadRest() {
    std::string out;
    char buffer[65536];
    for (;;) {
        int64_t n = Read(buffer, sizeof buffer);
        if (n <= 0) break;
        out.append(buffer, size_t(n));
    }
    return out;
}

// ---------------------------------------------------------------------------
int64_t TMemoryStream::Read(void* buffer, int64_t count) {
    // The position may lie beyond the end after a Seek or a Clear-and-seek, and that reads as the
    // end of the stream. The test also keeps the subtraction below positive.
    if (count <= 0 || pos_ >= int64_t(data_.size())) return 0;
    int64_t n = std::min<int64_t>(count, int64_t(data_.size()) - pos_);
    std::memcpy(buffer, data_.data() + pos_, size_t(n));
    pos_ += n;
    return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
    if (count <= 0) return 0;
    // Grows only when the write passes the end; inside the data it overwrites. A gap left by
    // seeking is filled with zero bytes: with 3 bytes held and the position at 5, writing 2 gives
    // 7 bytes, of which those at 3 and 4 are zero.
    if (pos_ + count > int64_t(data_.size())) data_.resize(size_t(pos_ + count));
    std::memcpy(data_.data() + pos_, buffer, size_t(count));
    pos_ += count;
    return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
    int64_t base = origin == soBeginning ? 0 : origin == soCurrent ? pos_ : int64_t(data_.size());
    int64_t target = base + offset;
    // Checked before pos_ changes, so a refused seek leaves the position alone. A target past the
    // end is accepted and does not grow the data until something is written there.
    if (target < 0) throw EStreamError("Stream seek before its start");
    pos_ = target;
    return pos_;
}

void TMemoryStream::SetSize(int64_t size) {
    if (size < 0) throw EStreamError("Stream size cannot be negative");
    data_.resize(size_t(size));
    // Shrinking pulls the position back to the new end; growing adds zero bytes and leaves it
    // where it was.
    if (pos_ > size) pos_ = size;
}

// Takes the source from its start, wherever it stood, and replaces the old content. ReadRest
// finishes before data_ is assigned, so a read error keeps the old content.
void TMemoryStream::LoadFromStream(TStream& source) {
    source.SetPosition(0);
    data_ = source.ReadRest();
    pos_ = 0;
}

// Writes all the bytes regardless of pos_, at the current position of dest.
void TMemoryStream::SaveToStream(TStream& dest) { dest.WriteString(data_); }

void TMemoryStream::LoadFromFile(const std::string& fileName) {
    data_ = ReadFileBytes(fileName);
    pos_ = 0;
}

// Inside an open batch of this thread the file stays pending like any other WriteFileAtomic, and
// appears under its name only at the commit.
void TMemoryStream::SaveToFile(const std::string& fileName) { WriteFileAtomic(fileName, data_); }

// ---------------------------------------------------------------------------
TFileStream::TFileStream(const std::string& fileName, unsigned mode) : fileName_(fileName) {
    int flags;
    // fmCreate has to be tested whole and first: its low two bits are 3, which match neither write
    // mode, so it would otherwise open read-only. For the other modes only those two bits count.
    if (mode == fmCreate) flags = O_RDWR | O_CREAT | O_TRUNC;
    else if ((mode & 3) == fmOpenWrite) flags = O_WRONLY;
    else if ((mode & 3) == fmOpenReadWrite) flags = O_RDWR;
    else flags = O_RDONLY;
    fd_ = ::open(fileName.c_str(), flags | O_CLOEXEC, 0666);
    // An open that asked for writing reports EFWriteError, a plain read EFOpenError. O_RDONLY is
    // not a bit of its own, hence the comparison under O_ACCMODE.
    if (fd_ < 0 && (flags & O_ACCMODE) != O_RDONLY) throw EFWriteError(fileName, ErrnoText(errno));
    if (fd_ < 0) throw EFOpenError(fileName, ErrnoText(errno));
}

TFileStream::~TFileStream() {
    if (fd_ >= 0) ::close(fd_);
}

int64_t TFileStream::Read(void* buffer, int64_t count) {
    if (count <= 0) return 0;
    for (;;) {
        ssize_t n = ::read(fd_, buffer, size_t(count));
        if (n >= 0) return n;
        // A call interrupted by a signal before it moved any data is repeated; every other error
        // becomes an exception, so callers never see a negative count.
        if (errno != EINTR) throw EStreamError("Stream read error in \"" + fileName_ + "\": " + ErrnoText(errno));
    }
}

int64_t TFileStream::Write(const void* buffer, int64_t count) {
    if (count <= 0) return 0;
    for (;;) {
        ssize_t n = ::write(fd_, buffer, size_t(count));
        // May be less than count, as on a nearly full disk; WriteBuffer carries on with the rest.
        if (n >= 0) return n;
        if (errno != EINTR) throw EStreamError("Stream write error in \"" + fileName_ + "\": " + ErrnoText(errno));
    }
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
    int whence = origin == soBeginning ? SEEK_SET : origin == soCurrent ? SEEK_CUR : SEEK_END;
    off_t r = ::lseek(fd_, off_t(offset), whence);
    if (r < 0) throw EStreamError("Stream seek error in \"" + fileName_ + "\": " + ErrnoText(errno));
    return int64_t(r);
}

// ftruncate does not move the file position, so unlike the memory stream a shrunken file can leave
// the position beyond its end.
void TFileStream::SetSize(int64_t size) {
    if (::ftruncate(fd_, off_t(size)) != 0)
        throw EStreamError("Stream size error in \"" + fileName_ + "\": " + ErrnoText(errno));
}

// ---------------------------------------------------------------------------
// What a path names when it is not a regular file, for the messages.
static std::string KindOfFile(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISSOCK(mode)) return "a socket";
    return "a special file";
}

// Whole megabytes are shown as such, anything else in bytes, so the limit is never rounded:
// 268435456 gives "256 MB", 1500000 gives "1500000 bytes".
static std::string SizeText(int64_t bytes) {
    if (bytes >= (int64_t(1) << 20) && bytes % (int64_t(1) << 20) == 0) return std::to_string(bytes >> 20) + " MB";
    return std::to_string(bytes) + " bytes";
}

// Reads fd to its end, failing once more than limit bytes arrive.
static std::string ReadDescriptor(int fd, const std::string& name, int64_t limit, bool isFile, int64_t expected = 0) {
    std::string out;
    // The expected size only saves reallocations; the loop still reads to the real end, because a
    // file can change after it was measured.
    if (expected > 0 && expected <= limit) out.reserve(size_t(expected));
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            if (isFile) throw EFOpenError(name, ErrnoText(errno));
            throw EStreamError("Cannot read " + name + ": " + ErrnoText(errno));
        }
        if (n == 0) break;
        // Tested before appending, so out never holds more than limit bytes. This is the only
        // length check for standard input, and it catches a file that grew after its size was
        // taken.
        if (int64_t(out.size()) + n > limit) {
            if (isFile) throw EFOpenError(name, "It is longer than the " + SizeText(limit) + " a file may have.");
            throw EStreamError("Cannot read " + name + ": it is longer than the " + SizeText(limit) + " it may have");
        }
        out.append(buffer, size_t(n));
    }
    return out;
}

// Opens a regular file of at most limit bytes for reading (its size in
// size): -1 when it does not exist, EFOpenError for any other failure.
static int OpenFileToRead(const std::string& fileName, int64_t limit, int64_t& size) {
    // Non-blocking, so that a named pipe without a writer cannot stall the open.
    int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        // Only a missing file is an ordinary answer; a refused permission or a path through a
        // non-folder raises.
        if (errno == ENOENT) return -1;
        throw EFOpenError(fileName, ErrnoText(errno));
    }
    struct stat st;
    std::string reason;
    // The checks look at the open descriptor, not at the path again, so they describe the very
    // file that will be read. The reason is collected first so that one place closes the
    // descriptor before throwing.
    if (::fstat(fd, &st) != 0) reason = ErrnoText(errno);
    else if (!S_ISREG(st.st_mode)) reason = "It is " + KindOfFile(st.st_mode) + ", not a regular file.";
    else if (int64_t(st.st_size) > limit) reason = "It is longer than the " + SizeText(limit) + " a file may have.";
    if (!reason.empty()) {
        ::close(fd);
        throw EFOpenError(fileName, reason);
    }
    size = int64_t(st.st_size);
    return fd;
}

bool CheckFileReadable(const std::string& fileName, int64_t limit) {
    int64_t size = 0;
    const int fd = OpenFileToRead(fileName, limit, size);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

bool TryReadFileBytes(const std::string& fileName, std::string& content, int64_t limit) {
    int64_t size = 0;
    const int fd = OpenFileToRead(fileName, limit, size);
    if (fd < 0) return false;
    // Closes the descriptor on the way out even when ReadDescriptor throws.
    struct FdCloser {
        int Fd;
        ~FdCloser() { ::close(Fd); }
    } closer{fd};
    // The non-blocking flag was needed only for the open; it is taken off again so that the reads
    // wait for their data.
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    content = ReadDescriptor(fd, fileName, limit, true, size);
    return true;
}

std::string ReadFileBytes(const std::string& fileName, int64_t limit) {
    std::string content;
    // Turns the "does not exist" answer into the exception, with the system's own text for ENOENT.
    if (!TryReadFileBytes(fileName, content, limit)) throw EFOpenError(fileName, ErrnoText(ENOENT));
    return content;
}

std::string ReadStandardInput(int64_t limit) { return ReadDescriptor(STDIN_FILENO, "standard input", limit, false); }

std::string ReadInputBytes(const std::string& name, int64_t limit) {
    return name == "-" ? ReadStandardInput(limit) : ReadFileBytes(name, limit);
}

// The folder part as text: "x" gives ".", "/x" gives "/", "a/b/x" gives "a/b". The result is never
// empty, so it can be opened or listed directly.
static std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

void ForceFolders(const std::string& folder) {
    if (folder.empty() || folder == "." || folder == "/") return;
    struct stat st;
    if (::stat(folder.c_str(), &st) == 0) return;
    // Parents come first: for "a/b/c" the calls go down to "." or to the first folder that exists,
    // and the folders are made on the way back up.
    ForceFolders(FolderOf(folder));
    // EEXIST is accepted because another process or thread may have made the folder since the stat
    // above.
    if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) throw EFWriteError(folder, ErrnoText(errno));
}

// The file a write to `path` must replace: the final target of a symbolic link.
static std::string ResolveTarget(const std::string& path) {
    std::string current = path;
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st;
        // A name that is missing or is no link ends the search, so a link to a file not yet there
        // resolves to that file, which the write then creates.
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
        char buf[PATH_MAX];
        ssize_t n = ::readlink(current.c_str(), buf, sizeof buf - 1);
        if (n < 0) return current;
        std::string link(buf, size_t(n));
        // A relative link counts from the folder holding the link, not from the working folder:
        // "a/b" linking to "c" leads to "a/c". The loop count stops links that point at each
        // other.
        current = link[0] == '/' ? link : FolderOf(current) + "/" + link;
    }
    throw EFWriteError(path, "Too many levels of symbolic links.");
}

static std::string BaseName(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Temporary files of earlier writes to the same file that never reached their
// rename (the writer was killed).  A writer holds a lock on its temporary file
// while it lives, so one that can be locked here has no writer any more.
//
// Listing the folder for each write would make saving N files of one folder
// cost N listings of it; the names that look like temporary files are kept
// per folder instead, and the folder is listed again only when it changed
// since this process last touched it (its modification time, change time or
// size differ).
namespace {

// Compares the inode and device too, so a folder replaced by another under the same path counts as
// changed.
bool SameFolderState(const struct stat& a, const struct stat& b) {
    return a.st_ino == b.st_ino && a.st_dev == b.st_dev && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

struct FolderTemporaries {
    struct stat State{};
    std::vector<std::string> Names;  // entries named like ".<file>.tmp-XXXXXX"
};

// Guards the whole map and the entries in it; the two functions that use the map hold it
// throughout.
std::mutex temporariesLock;
std::map<std::string, FolderTemporaries>& KnownTemporaries() {
    static std::map<std::string, FolderTemporaries> known;
    return known;
}

bool LooksTemporary(const std::string& name) {
    // The shape is a dot, a name of at least one character, ".tmp-" and six characters:
    // ".a.tmp-Ab12Cd" has 13, and ".tmp-" starts at 13 - 11 = 2.
    return name.size() > 12 && name[0] == '.' && name.compare(name.size() - 11, 5, ".tmp-") == 0;
}

}  // namespace

static void RemoveStaleTemporaries(const std::string& folder, const std::string& prefix) {
    std::lock_guard<std::mutex> guard(temporariesLock);
    struct stat now;
    if (::stat(folder.c_str(), &now) != 0) return;
    FolderTemporaries& known = KnownTemporaries()[folder];
    // A new entry has a zeroed State that differs from a real folder's, so the first visit lists
    // the folder. State is not updated here but in NoteFolderState, so a write that fails before
    // reaching it causes another listing.
    if (!SameFolderState(known.State, now)) {
        DIR* dir = ::opendir(folder.c_str());
        if (!dir) return;
        known.Names.clear();
        while (dirent* entry = ::readdir(dir))
            if (LooksTemporary(entry->d_name)) known.Names.emplace_back(entry->d_name);
        ::closedir(dir);
    }
    auto& names = known.Names;
    for (auto it = names.begin(); it != names.end();) {
        const std::string& name = *it;
        // Only leftovers of the file being written are handled: the name must be the prefix plus
        // exactly six characters. Others stay cached for writes to their own files.
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) {
            ++it;
            continue;
        }
        std::string path = folder + "/" + name;
        bool gone = false;
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) {
            gone = errno == ENOENT;
        } else {
            struct stat st;
            // The lock belongs to one open of the file, so this attempt also fails for a temporary
            // file that a batch of this same process still holds. It must not wait, since the
            // holder may live long.
            if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
                gone = ::unlink(path.c_str()) == 0;
            ::close(fd);
        }
        // Names still present stay cached and are tried again at the next write to that file; a
        // name that was removed or no longer exists is forgotten.
        it = gone ? names.erase(it) : it + 1;
    }
}

// Notes the folder's state after this process wrote `name` there, so the
// next write need not list it again.
static void NoteFolderState(const std::string& folder, const std::string& name) {
    std::lock_guard<std::mutex> guard(temporariesLock);
    auto found = KnownTemporaries().find(folder);
    // Only folders that RemoveStaleTemporaries has visited have an entry; creating one here would
    // record a state without ever having listed the names.
    if (found == KnownTemporaries().end()) return;
    auto& names = found->second.Names;
    // A batch passes the name of its temporary file, which would otherwise be missed: the state
    // noted below hides it from a later listing.
    if (LooksTemporary(name) && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    struct stat now;
    if (::stat(folder.c_str(), &now) == 0) found->second.State = now;
    else KnownTemporaries().erase(found);
}

// --- batches of atomic writes -------------------------------------------------------
namespace {

// A file whose content is in its temporary file, not yet on disk nor in place.
struct TPendingWrite {
    int Fd;
    std::string Temp, Target, Folder, FileName;
};

constexpr size_t kMaxPending = 256;  // open temporary files, each holding its lock
constexpr size_t kSyncThreads = 16;  // flushes waited for together

void SyncFolder(const std::string& folder) {
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

// errno of fsync for each file (0 when flushed).  The flushes run side by
// side: the file system then commits many of them at once.
std::vector<int> SyncAll(const std::vector<TPendingWrite>& files) {
    std::vector<int> errors(files.size(), 0);
    std::atomic<size_t> next{0};
    auto work = [&] {
        // The shared counter hands each index to one thread, so every slot of errors has a single
        // writer and needs no lock.
        for (size_t i; (i = next++) < files.size();)
            if (::fsync(files[i].Fd) != 0) errors[i] = errno;
    };
    std::vector<std::thread> threads;
    try {
        // Starts at 1 because the calling thread works too: 3 files use 2 helpers, 100 files use
        // 15, and one file or none uses no helper.
        for (size_t t = 1; t < std::min(kSyncThreads, files.size()); ++t) threads.emplace_back(work);
    } catch (const std::system_error&) {
        // fewer helpers; this thread flushes the rest
    }
    work();
    for (std::thread& t : threads) t.join();
    return errors;
}

}  // namespace

struct TAtomicWriteBatch::TState {
    std::vector<TPendingWrite> Pending;
    std::set<std::string> Targets;      // of the pending files
    std::set<std::string> LinkFolders;  // where links were made since the last flush

    bool Holds(const std::string& path) const { return Targets.count(path) != 0; }

    // Order matters: contents and link folders reach the disk before the first rename, so no old
    // file is replaced while its new content or its backup could still be lost. The renames then
    // follow the order of writing and stop at the first failure.
    void Flush() {
        const std::vector<int> errors = SyncAll(Pending);
        for (const std::string& folder : LinkFolders) SyncFolder(folder);
        LinkFolders.clear();
        std::set<std::string> folders;
        std::string failedFile;
        int failure = 0;
        size_t i = 0;
        for (; i < Pending.size(); ++i) {
            TPendingWrite& file = Pending[i];
            // A failed flush is examined only when its file's turn comes, so the files before it
            // are still put in place.
            if (errors[i] != 0 || ::rename(file.Temp.c_str(), file.Target.c_str()) != 0) {
                failure = errors[i] != 0 ? errors[i] : errno;
                failedFile = file.FileName;
                break;
            }
            NoteFolderState(file.Folder, BaseName(file.Target));
            folders.insert(file.Folder);
            const int fd = file.Fd;
            // Cleared before closing, so that Drop can neither close the descriptor twice nor
            // unlink a temporary name that has already been renamed.
            file.Fd = -1;
            if (::close(fd) != 0) {
                failure = errno;
                failedFile = file.FileName;
                // This file is already in place, so dropping starts with the one after it.
                ++i;
                break;
            }
        }
        // The lists are emptied and the folders of the finished renames synced before the
        // exception is raised, so the batch can be used again after a failure.
        for (size_t j = i; j < Pending.size(); ++j) Drop(Pending[j]);
        Pending.clear();
        Targets.clear();
        for (const std::string& folder : folders) SyncFolder(folder);
        if (failure) throw EFWriteError(failedFile, ErrnoText(failure));
    }

    static void Drop(TPendingWrite& file) {
        if (file.Fd < 0) return;
        ::close(file.Fd);
        file.Fd = -1;
        ::unlink(file.Temp.c_str());
    }
};

namespace {
// One pointer per thread: writes on other threads are not drawn into this batch.
thread_local TAtomicWriteBatch::TState* tBatch = nullptr;
}  // namespace

// Batches nest: the previous one is remembered and the new one receives the writes. They must end
// in reverse order on the thread that made them, as local variables do.
TAtomicWriteBatch::TAtomicWriteBatch() : state_(std::make_unique<TState>()), outer_(tBatch) { tBatch = state_.get(); }

TAtomicWriteBatch::~TAtomicWriteBatch() {
    // Writes go to the enclosing batch again, whose pending files are untouched. Links were put in
    // place at once and are not undone, so their folders still need the sync that no Flush has
    // given them.
    tBatch = outer_;
    for (TPendingWrite& file : state_->Pending) TState::Drop(file);
    for (const std::string& folder : state_->LinkFolders) SyncFolder(folder);
}

void TAtomicWriteBatch::Commit() { state_->Flush(); }

void WriteFileAtomic(const std::string& fileName, std::string_view content, unsigned flags) {
    // A backup replaces whatever stands at its name, a link included; any
    // other write goes to the file a link points at.
    std::string target = (flags & wfReplaceLink) ? fileName : ResolveTarget(fileName);
    // The checks below must see the earlier write's result, such as its permissions, so it is put
    // in place first. This also keeps a target from being pending twice.
    if (tBatch && tBatch->Holds(target)) tBatch->Flush();
    std::string folder = FolderOf(target);
    if (flags & wfCreateFolders) ForceFolders(folder);
    struct stat st;
    // lstat, because with wfReplaceLink the target may itself be a link, and its own type matters
    // then.
    const bool exists = ::lstat(target.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode) && !((flags & wfReplaceLink) && S_ISLNK(st.st_mode)))
        throw EFWriteError(fileName, "It is " + KindOfFile(st.st_mode) + ", not a regular file.");
    // A file without any write permission is read-only for everyone, the
    // super-user included: the rename would otherwise replace it regardless.
    if (exists && S_ISREG(st.st_mode) && ((st.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0))
        throw EFWriteError(fileName, "It is read-only.");
    const std::string prefix = "." + BaseName(target) + ".tmp-";
    RemoveStaleTemporaries(folder, prefix);
    // The temporary file must be in the target's folder, since rename cannot cross file systems.
    // "d/x" gives "d/.x.tmp-XXXXXX", and a bare "x" stays without a folder; mkstemp fills in the
    // six letters.
    std::string temp = (target.find('/') == std::string::npos ? std::string() : folder + "/") + prefix + "XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0) throw EFWriteError(fileName, ErrnoText(errno));
    ::flock(fd, LOCK_EX);  // marks the temporary file as in use (see RemoveStaleTemporaries)
    // The error number is passed in by value because close and unlink may change errno before the
    // message is made.
    auto fail = [&](int err) {
        ::close(fd);
        ::unlink(temp.c_str());
        throw EFWriteError(fileName, ErrnoText(err));
    };
    mode_t mode;
    // A link that is being replaced passes nothing on: the new file gets the default permissions,
    // like one that did not exist.
    if (exists && S_ISREG(st.st_mode)) {
        mode = st.st_mode & 07777;
        // The owner and group stay where the process may keep them (as the
        // super-user, or a group the user belongs to).
        if (st.st_uid != ::geteuid()) (void)::fchown(fd, st.st_uid, uid_t(-1));
        if (st.st_gid != ::getegid()) (void)::fchown(fd, uid_t(-1), st.st_gid);
    } else {
        // fchmod ignores the process mask, so it is applied by hand, and it can be read only by
        // setting it: a mask of 022 gives 0666 & ~022 = 0644.
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    // Comes after the ownership changes, because changing an owner can clear the set-user and
    // set-group bits that mode is meant to restore.
    if (::fchmod(fd, mode) != 0) fail(errno);
    size_t done = 0;
    while (done < content.size()) {
        ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) fail(errno);
        done += size_t(n);
    }
    if (tBatch) {
        // The descriptor stays open for the later flush, and its lock keeps other writers from
        // taking the file for a leftover. From here the batch closes it.
        tBatch->Pending.push_back({fd, temp, target, folder, fileName});
        tBatch->Targets.insert(target);
        NoteFolderState(folder, BaseName(temp));
        // The 256th pending file triggers the commit itself, so this call can raise the error of
        // an earlier file.
        if (tBatch->Pending.size() >= kMaxPending) tBatch->Flush();
        return;
    }
    // Flushed before the rename; otherwise a crash could leave the new name pointing at content
    // that never reached the disk.
    if (::fsync(fd) != 0) fail(errno);
    if (::rename(temp.c_str(), target.c_str()) != 0) fail(errno);
    NoteFolderState(folder, BaseName(target));
    if (::close(fd) != 0) throw EFWriteError(fileName, ErrnoText(errno));
    SyncFolder(folder);
}

bool TryLinkFileAtomic(const std::string& source, const std::string& fileName) {
    const std::string original = ResolveTarget(source);
    // A pending source still has its old content under its name, and a pending fileName would
    // later be renamed over the new link; both are settled first.
    if (tBatch && (tBatch->Holds(original) || tBatch->Holds(fileName))) tBatch->Flush();
    struct stat from;
    // A file of several names, or one that cannot be written, stays apart
    // from its copy: a later change to it (through another name, or once
    // made writable) must not reach the copy.
    if (::stat(original.c_str(), &from) != 0 || !S_ISREG(from.st_mode) || from.st_nlink != 1 ||
        (from.st_mode & 0222) == 0 || ::access(original.c_str(), W_OK) != 0)
        return false;
    struct stat st;
    if (::lstat(fileName.c_str(), &st) == 0) {
        if (S_ISREG(st.st_mode) && ((st.st_mode & 0222) == 0 || ::access(fileName.c_str(), W_OK) != 0)) return false;
        // A link at fileName is accepted because the rename replaces the link itself.
        if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) return false;
    } else if (errno != ENOENT) {
        return false;
    }
    const std::string folder = FolderOf(fileName);
    const std::string prefix = "." + BaseName(fileName) + ".tmp-";
    RemoveStaleTemporaries(folder, prefix);
    const std::string start = (fileName.find('/') == std::string::npos ? std::string() : folder + "/") + prefix;
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string temp;
    // link refuses a name that exists, so a clash is met with a new random name, at most 100
    // times. Other errors, such as a different file system, end with false and leave the copying
    // to the caller.
    for (int attempt = 0;; ++attempt) {
        if (attempt == 100) return false;
        unsigned char random[6];
        if (::getentropy(random, sizeof random) != 0) return false;
        temp = start;
        // Builds the same six-character ending that mkstemp makes, so LooksTemporary knows the
        // name later. There are 62 letters: a byte of 200 gives 200 % 62 = 14, the letter O.
        for (unsigned char r : random) temp += kLetters[r % (sizeof kLetters - 1)];
        if (::link(original.c_str(), temp.c_str()) == 0) break;
        if (errno != EEXIST) return false;
    }
    // link cannot replace an existing file, which is why the new name is made aside and then
    // renamed over fileName in one step.
    if (::rename(temp.c_str(), fileName.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    NoteFolderState(folder, BaseName(fileName));
    // In a batch the link is visible at once but its folder sync waits for Flush, which does it
    // before replacing any pending file; many backups in one folder then cost one sync.
    if (tBatch) tBatch->LinkFolders.insert(folder);
    else SyncFolder(folder);
    return true;
}

}  // namespace qv
