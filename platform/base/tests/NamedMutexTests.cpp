// The named mutex between processes: what keeps a second copy of a program from running.
#include "platform/base/NamedMutex.h"
#include "testing/ChildProcess.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>

using namespace plat;
using testing_support::RunInChild;
using testing_support::StartChild;
using testing_support::TempStation;
using testing_support::WaitChild;

namespace {

int TryInChild(const char* name) {
    return RunInChild([name] {
        NamedMutex mutex(name);
        return mutex.TryAcquire() ? 0 : 1;
    });
}

TEST(NamedMutex, HeldInOneProcessIsRefusedInAnother) {
    TempStation station;
    NamedMutex mutex("Dizude");
    EXPECT_FALSE(mutex.IsHeld());
    ASSERT_TRUE(mutex.TryAcquire());
    EXPECT_TRUE(mutex.IsHeld());
    EXPECT_TRUE(mutex.TryAcquire()); // already ours
    EXPECT_EQ(TryInChild("Dizude"), 1);
    EXPECT_EQ(TryInChild("OtherProgram"), 0);
    mutex.Release();
    EXPECT_FALSE(mutex.IsHeld());
    EXPECT_EQ(TryInChild("Dizude"), 0);
}

TEST(NamedMutex, HeldByAChildUntilItEnds) {
    TempStation station;
    int toParent[2];
    int toChild[2];
    ASSERT_EQ(::pipe(toParent), 0);
    ASSERT_EQ(::pipe(toChild), 0);
    const pid_t child = StartChild([&] {
        NamedMutex mutex("Dizude");
        const char held = mutex.TryAcquire() ? 'y' : 'n';
        if (::write(toParent[1], &held, 1) != 1)
            return 2;
        char go = 0;
        if (::read(toChild[0], &go, 1) != 1)
            return 3;
        return held == 'y' ? 0 : 1;
    });
    char held = 0;
    ASSERT_EQ(::read(toParent[0], &held, 1), 1);
    EXPECT_EQ(held, 'y');
    NamedMutex mutex("dizude_other");
    EXPECT_TRUE(mutex.TryAcquire());
    NamedMutex same("Dizude");
    EXPECT_FALSE(same.TryAcquire());
    EXPECT_FALSE(same.IsHeld());
    ASSERT_EQ(::write(toChild[1], "g", 1), 1);
    const auto end = WaitChild(child);
    EXPECT_EQ(end.code, 0);
    EXPECT_TRUE(same.TryAcquire());
    for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]})
        ::close(fd);
}

TEST(NamedMutex, AHolderThatCrashesFreesIt) {
    TempStation station;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = StartChild([&] {
        NamedMutex mutex("Dizude");
        if (!mutex.TryAcquire())
            return 1;
        ::write(ready[1], "r", 1);
        ::raise(SIGKILL);
        return 0;
    });
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    EXPECT_EQ(WaitChild(child).signal, SIGKILL);
    NamedMutex mutex("Dizude");
    EXPECT_TRUE(mutex.TryAcquire());
    ::close(ready[0]);
    ::close(ready[1]);
}

TEST(NamedMutex, TwoObjectsInOneProcessExcludeEachOther) {
    TempStation station;
    auto first = std::make_unique<NamedMutex>("Dizude");
    NamedMutex second("Dizude");
    ASSERT_TRUE(first->TryAcquire());
    EXPECT_FALSE(second.TryAcquire());
    EXPECT_TRUE(second.HeldElsewhere());
    first.reset(); // the destructor releases
    EXPECT_TRUE(second.TryAcquire());
}

TEST(NamedMutex, NamesThatLeaveTheRunFolderAreRefused) {
    TempStation station;
    for (const char* name : {"", ".", "..", "a/b", "..\\x", "c:x"}) {
        NamedMutex mutex(name);
        EXPECT_FALSE(mutex.TryAcquire()) << name;
        EXPECT_FALSE(mutex.HeldElsewhere()) << name;
    }
}

TEST(NamedMutex, RunFolderIsPrivate) {
    TempStation station;
    NamedMutex mutex("Dizude");
    ASSERT_TRUE(mutex.TryAcquire());
    struct stat st {};
    ASSERT_EQ(::stat((station.Root() / "run").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat((station.Root() / "run" / "Dizude.lock").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

} // namespace
