#include "platform/SyncObjs.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace qv;

// Whether a separate process sees the mutex.
static bool SeenByAnotherProcess(const std::string& name) {
    pid_t child = fork();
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

TEST(SyncObjs, LongNamesStayDistinct) {
    std::string base(300, 'x');
    THandle a = CreateNamedMutex(base + "a" + std::to_string(getpid()));
    ASSERT_GE(a, 0);
    EXPECT_TRUE(NamedMutexExists(base + "a" + std::to_string(getpid())));
    EXPECT_FALSE(NamedMutexExists(base + "b" + std::to_string(getpid())));
    CloseHandle(a);
}
