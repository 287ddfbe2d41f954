/*
 * Covers the stream classes and the whole-file helpers built for reading and replacing files.
 * Memory, string and file streams are checked for position, size and error behaviour. The readers
 * must accept regular files up to a size limit and leave the caller's string alone on failure. The
 * atomic writer must keep the target's mode, owner and links, refuse special or read-only targets,
 * and leave no temporary files. The file tests work in a temporary folder of their own, where
 * counting the entries reveals leftovers.
 */
#include "platform/rtl/Streams.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "tests/platform/TempDir.h"

using namespace qv;

TEST(Streams, MemoryStreamReadsWritesAndSeeks) {
    TMemoryStream s;
    s.WriteString("hello world");
    EXPECT_EQ(s.Size(), 11);
    s.SetPosition(6);
    // Writing six bytes at position 6 of an 11-byte stream replaces "world" and adds one byte,
    // which makes the size 12.
    s.WriteString("there!");  // overwrites and grows
    EXPECT_EQ(s.Bytes(), "hello there!");
    // Six bytes back from the end at 12 is position 6, so the next three bytes are "the" and "re!"
    // remains.
    s.Seek(-6, soEnd);
    char buf[4] = {};
    EXPECT_EQ(s.Read(buf, 3), 3);
    EXPECT_EQ(std::string(buf, 3), "the");
    EXPECT_EQ(s.ReadRest(), "re!");
    // At the end Read reports zero bytes, while ReadBuffer treats anything short of the requested
    // count as an error.
    EXPECT_EQ(s.Read(buf, 3), 0);
    EXPECT_THROW(s.ReadBuffer(buf, 1), EStreamError);
    EXPECT_THROW(s.Seek(-1, soBeginning), EStreamError);
    s.SetSize(5);
    // The position was beyond the new size, so shrinking the stream moves it back to the new end.
    EXPECT_EQ(s.Position(), 5);
    EXPECT_EQ(s.Bytes(), "hello");
}

TEST(Streams, CopyFromCopiesTheWholeSourceForCountZero) {
    TStringStream source("abcdef");
    source.SetPosition(4);
    TMemoryStream dest;
    // A count of zero ignores the source's position: it stands at 4, yet all six bytes are copied
    // from the start.
    EXPECT_EQ(dest.CopyFrom(source, 0), 6);
    EXPECT_EQ(dest.Bytes(), "abcdef");
    source.SetPosition(1);
    dest.Clear();
    // A count other than zero copies from the current position, so two bytes from position 1 give
    // "bc".
    dest.CopyFrom(source, 2);
    EXPECT_EQ(dest.Bytes(), "bc");
    // The source now stands at 3 with three bytes left, and a copy that cannot deliver the full
    // count throws.
    EXPECT_THROW(dest.CopyFrom(source, 10), EStreamError);
}

TEST(Streams, FileStreamAndOpenErrors) {
    qvtest::TempDir dir;
    std::string file = dir.File("data.bin");
    {
        TFileStream out(file, fmCreate);
        // The explicit length keeps the bytes after the embedded zero, where a plain literal would
        // end at "a". The line break must also come back unchanged.
        std::string bytes("a\0b\r\n", 5);
        out.WriteString(bytes);
        EXPECT_EQ(out.Size(), 5);
    }
    TFileStream in(file, fmOpenRead);
    EXPECT_EQ(in.ReadRest(), std::string("a\0b\r\n", 5));
    EXPECT_THROW(in.WriteString("x"), EStreamError);
    try {
        TFileStream missing(dir.File("nope.bin"), fmOpenRead);
        FAIL();
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.FileName, dir.File("nope.bin"));
        EXPECT_NE(e.Message().find("nope.bin"), std::string::npos);
    }
}

TEST(Streams, AtomicWriteKeepsModeFollowsLinksAndLeavesNoTemporaryFile) {
    qvtest::TempDir dir;
    std::string file = dir.File("target.txt");
    WriteFileAtomic(file, "one");
    // chmod is not subject to the umask, so the file has exactly this mode before it is replaced.
    chmod(file.c_str(), 0640);
    std::string link = dir.File("link.txt");
    // The link target is relative, so it has to be resolved against the folder of the link and not
    // the current directory.
    ASSERT_EQ(symlink("target.txt", link.c_str()), 0);
    WriteFileAtomic(link, "two");
    EXPECT_EQ(ReadFileBytes(file), "two");
    struct stat st;
    // lstat looks at the link itself; the stat below follows it to the file.
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));  // the link is still a link
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    int entries = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.Path())) (void)e, ++entries;
    // The two entries are the target and its link.
    EXPECT_EQ(entries, 2);
}

TEST(Streams, AtomicWriteFolders) {
    qvtest::TempDir dir;
    std::string nested = dir.File("a/b/c.txt");
    EXPECT_THROW(WriteFileAtomic(nested, "x"), EFOpenError);
    // The refused write must not leave part of the folder path behind.
    EXPECT_FALSE(std::filesystem::exists(dir.File("a")));
    WriteFileAtomic(nested, "x", wfCreateFolders);
    EXPECT_EQ(ReadFileBytes(nested), "x");
    std::string content;
    // A file that does not exist is an ordinary false result, whereas something that exists but
    // cannot be read as a file throws.
    EXPECT_FALSE(TryReadFileBytes(dir.File("none"), content));
    EXPECT_THROW(TryReadFileBytes(dir.Path(), content), EFOpenError);  // a folder
    EXPECT_FALSE(CheckFileReadable(dir.File("none")));
    EXPECT_TRUE(CheckFileReadable(nested));
}

// Every reader refuses what is not a regular file before reading a byte, and
// stops at its size limit instead of reading on.
TEST(Streams, ReadersTakeOnlyRegularFilesUpToTheirLimit) {
    qvtest::TempDir dir;
    const std::string fifo = dir.File("pipe");
    // Opening a pipe for reading normally blocks until a writer appears, so a reader that did not
    // refuse it could hang the test here.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string big = dir.File("big.txt");
    WriteFileAtomic(big, std::string(4096, 'x'));
    struct Case {
        std::string Path;
        int64_t Limit;
        const char* Reason;
    } cases[] = {
        {dir.Path(), kMaxReadSize, "It is a folder, not a regular file."},
        {"/dev/null", kMaxReadSize, "It is a character device, not a regular file."},
        {"/dev/zero", kMaxReadSize, "It is a character device, not a regular file."},
        {fifo, kMaxReadSize, "It is a named pipe, not a regular file."},
        {big, 4095, "It is longer than the 4095 bytes a file may have."},
    };
    for (const Case& c : cases) {
        // The marker text shows that a refused read neither clears nor partly fills the caller's
        // string.
        std::string content = "untouched";
        try {
            TryReadFileBytes(c.Path, content, c.Limit);
            ADD_FAILURE() << c.Path << " was read";
        } catch (const EFOpenError& e) {
            EXPECT_EQ(e.Reason, c.Reason) << c.Path;
            EXPECT_NE(e.Message().find(c.Path), std::string::npos) << e.Message();
        }
        EXPECT_EQ(content, "untouched") << c.Path;
        // The check without the read refuses the same files with the same reason.
        try {
            CheckFileReadable(c.Path, c.Limit);
            ADD_FAILURE() << c.Path << " passed the check";
        } catch (const EFOpenError& e) {
            EXPECT_EQ(e.Reason, c.Reason) << c.Path;
        }
    }
    EXPECT_EQ(ReadFileBytes(big, 4096).size(), 4096u);
    const std::string link = dir.File("link.txt");
    ASSERT_EQ(symlink("big.txt", link.c_str()), 0);
    EXPECT_EQ(ReadInputBytes(link).size(), 4096u);  // a link to a regular file is read
}

// Standard input has no size to ask for: reading stops once it passes the limit.
TEST(Streams, StandardInputIsCappedToo) {
    // Keeps a second descriptor for the real standard input, so that it can be put back after
    // /dev/zero has taken its place.
    int saved = dup(STDIN_FILENO);
    int zero = open("/dev/zero", O_RDONLY);
    ASSERT_GE(zero, 0);
    dup2(zero, STDIN_FILENO);
    close(zero);
    std::string error;
    try {
        // The name "-" selects standard input. /dev/zero has no end, so only the limit of 1 << 20
        // bytes, reported as 1 MB, can stop the reading.
        ReadInputBytes("-", 1 << 20);
    } catch (const EStreamError& e) {
        error = e.what();
    }
    // Standard input is restored before the check, so later tests in the same process get the real
    // one again.
    dup2(saved, STDIN_FILENO);
    close(saved);
    EXPECT_EQ(error, "Cannot read standard input: it is longer than the 1 MB it may have");
}

// A write refuses a target it must not replace, and leaves it as it was.
TEST(Streams, AtomicWriteRefusesSpecialAndReadOnlyTargets) {
    qvtest::TempDir dir;
    const std::string fifo = dir.File("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string toFifo = dir.File("to-pipe");
    // The link leads to the pipe, and the refusal must follow it: the expected reason is that of
    // the pipe, not of a link.
    ASSERT_EQ(symlink("pipe", toFifo.c_str()), 0);
    const std::string readOnly = dir.File("read-only.txt");
    WriteFileAtomic(readOnly, "original");
    // Replacing a file by renaming needs write permission on its folder only, so mode 0444 would
    // not by itself prevent it.
    ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);
    struct Case {
        std::string Path;
        const char* Reason;
    } cases[] = {
        {fifo, "It is a named pipe, not a regular file."},
        {toFifo, "It is a named pipe, not a regular file."},
        {dir.Path(), "It is a folder, not a regular file."},
        {readOnly, "It is read-only."},
    };
    for (const Case& c : cases) {
        try {
            WriteFileAtomic(c.Path, "replacement");
            ADD_FAILURE() << c.Path << " was replaced";
        } catch (const EFWriteError& e) {
            EXPECT_EQ(e.Message(), "Cannot write file \"" + c.Path + "\". " + c.Reason);
        }
    }
    struct stat st;
    ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
    // The pipe must still be a pipe, not a regular file that was moved over it.
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(ReadFileBytes(readOnly), "original");
    int entries = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.Path())) (void)e, ++entries;
    // The three entries are the pipe, the link to it and the read-only file.
    EXPECT_EQ(entries, 3);  // no temporary file left behind
}

TEST(Streams, AtomicWriteWithReplaceLinkNeverWritesThroughTheLink) {
    qvtest::TempDir dir;
    const std::string important = dir.File("important.txt");
    WriteFileAtomic(important, "keep me");
    const std::string backup = dir.File("Unit1.~pas");
    ASSERT_EQ(symlink("important.txt", backup.c_str()), 0);
    // With wfReplaceLink the link itself gives way to a new regular file. Without the flag the
    // text would go to important.txt, as the earlier test with a link shows.
    WriteFileAtomic(backup, "old unit text", wfReplaceLink);
    EXPECT_EQ(ReadFileBytes(important), "keep me");
    struct stat st;
    // lstat is needed here, since stat would report a regular file even if the link were still in
    // place.
    ASSERT_EQ(lstat(backup.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(ReadFileBytes(backup), "old unit text");
}

TEST(Streams, AtomicWriteKeepsOwnerAndGroup) {
    if (geteuid() != 0) GTEST_SKIP() << "only the super-user can give a file to another user";
    qvtest::TempDir dir;
    const std::string file = dir.File("registry.reg");
    WriteFileAtomic(file, "one");
    ASSERT_EQ(chown(file.c_str(), 4242, 4343), 0);
    // A new file belongs to the user who creates it, here the super-user, so the writer has to
    // carry owner and group over to the replacement.
    WriteFileAtomic(file, "two");
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 4242u);
    EXPECT_EQ(st.st_gid, 4343u);
}

TEST(Streams, AtomicWriteRemovesTemporaryFilesOfAnInterruptedWrite) {
    qvtest::TempDir dir;
    const std::string file = dir.File("data.txt");
    // A leftover is recognised by the target's name between a leading dot and ".tmp-" with a
    // suffix. The third name belongs to other.txt, so a write to data.txt must leave it alone.
    const std::string stale = dir.File(".data.txt.tmp-Ab3dEf"), busy = dir.File(".data.txt.tmp-Zz9yXw");
    const std::string other = dir.File(".other.txt.tmp-Ab3dEf");
    for (const std::string& f : {stale, busy, other}) WriteFileAtomic(f, "half");
    int held = open(busy.c_str(), O_RDONLY);
    // An flock lock belongs to the open file, so a second open of the same file conflicts with it
    // even within one process. This lets the test play the other writer itself.
    ASSERT_EQ(flock(held, LOCK_EX), 0);  // a writer still at work
    WriteFileAtomic(file, "whole");
    // Closing the descriptor releases the lock, so it has to stay open until the write has
    // finished.
    close(held);
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_TRUE(std::filesystem::exists(busy));
    EXPECT_TRUE(std::filesystem::exists(other));
    EXPECT_EQ(ReadFileBytes(file), "whole");
}
