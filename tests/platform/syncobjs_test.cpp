/*
 * Checks named mutexes from both sides of a process border. One test follows a name until its last
 * handle closes, asking this process and a forked one; another ends the creating process while
 * this one still holds a handle. The last tries very long names. Names carry the process id, so
 * runs side by side do not share a mutex.
 */
#include "platform/rtl/SyncObjs.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace qv;

// Whether a separate process sees the mutex.
static bool SeenByAnotherProcess(const std::string& name) {
    pid_t child = fork();
    // _exit ends the child at once, without the exit handlers and buffered output it inherited
    // from the test program.
    if (child == 0) _exit(NamedMutexExists(name) ? 0 : 1);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(SyncObjs, NamedMutexExistsWhileItsHandleIsOpen) {
    std::string name = "QVExperts.For.Borland.IDE.test-" + std::to_string(getpid());
    EXPECT_FALSE(NamedMutexExists(name));
    EXPECT_FALSE(SeenByAnotherProcess(name));
    bool existed = true;
    THandle h = CreateNamedMutex(name, &existed);
    ASSERT_GE(h, 0);
    EXPECT_FALSE(existed);
    EXPECT_TRUE(NamedMutexExists(name));
    EXPECT_TRUE(SeenByAnotherProcess(name));
    THandle second = CreateNamedMutex(name, &existed);
    EXPECT_GE(second, 0);
    EXPECT_TRUE(existed);
    EXPECT_FALSE(NamedMutexExists(name + ".other"));
    CloseHandle(second);
    CloseHandle(h);
    EXPECT_FALSE(NamedMutexExists(name));
    EXPECT_FALSE(SeenByAnotherProcess(name));
}

// The IDE's mutex must stay while any process holds it, also when the
// process that created it has ended.
TEST(SyncObjs, TheMutexOutlivesItsCreatorWhileAnotherHandleIsOpen) {
    // Built before the fork, so that both processes use the parent's id and mean the same mutex.
    const std::string name = "QVExperts.For.Borland.IDE.outlive-" + std::to_string(getpid());
    int created[2], quit[2];
    ASSERT_EQ(pipe(created), 0);
    ASSERT_EQ(pipe(quit), 0);
    pid_t creator = fork();
    if (creator == 0) {
        char c = 0;
        if (CreateNamedMutex(name) < 0) _exit(1);
        // The byte sent says the mutex exists; the read then keeps the creator alive until the
        // parent has opened its own handle.
        if (write(created[1], &c, 1) != 1 || read(quit[0], &c, 1) != 1) _exit(1);
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(created[0], &c, 1), 1);
    bool existed = false;
    THandle held = CreateNamedMutex(name, &existed);
    ASSERT_GE(held, 0);
    EXPECT_TRUE(existed);
    ASSERT_EQ(write(quit[1], &c, 1), 1);
    int status = 0;
    waitpid(creator, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    EXPECT_TRUE(NamedMutexExists(name));
    EXPECT_TRUE(SeenByAnotherProcess(name));
    THandle again = CreateNamedMutex(name, &existed);
    EXPECT_GE(again, 0);
    EXPECT_TRUE(existed);
    CloseHandle(again);
    CloseHandle(held);
    EXPECT_FALSE(NamedMutexExists(name));
    for (int fd : {created[0], created[1], quit[0], quit[1]}) close(fd);
}

TEST(SyncObjs, LongNamesStayDistinct) {
    // The names differ first at character 301, so cutting them to a shorter length would make them
    // one.
    std::string base(300, 'x');
    THandle a = CreateNamedMutex(base + "a" + std::to_string(getpid()));
    ASSERT_GE(a, 0);
    EXPECT_TRUE(NamedMutexExists(base + "a" + std::to_string(getpid())));
    EXPECT_FALSE(NamedMutexExists(base + "b" + std::to_string(getpid())));
    CloseHandle(a);
}
