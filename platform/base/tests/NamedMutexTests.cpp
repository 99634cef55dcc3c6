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

// Both ends of a pipe, closed however the test ends, so a child blocked on it always gets its end
// of file rather than waiting for ever.
class Pipe {
public:
    Pipe() {
        if (::pipe(m_fds) != 0)
            m_fds[0] = m_fds[1] = -1;
    }
    ~Pipe() {
        CloseRead();
        CloseWrite();
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    bool Valid() const { return m_fds[0] >= 0 && m_fds[1] >= 0; }
    int Read() const { return m_fds[0]; }
    int Write() const { return m_fds[1]; }
    void CloseRead() { Close(m_fds[0]); }
    void CloseWrite() { Close(m_fds[1]); }

private:
    static void Close(int& fd) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    int m_fds[2];
};

TEST(NamedMutex, HeldByAChildUntilItEnds) {
    TempStation station;
    Pipe toParent;
    Pipe toChild;
    ASSERT_TRUE(toParent.Valid());
    ASSERT_TRUE(toChild.Valid());
    const pid_t child = StartChild([&] {
        // Only the parent writes to the child: its own copy would keep the read from ever ending.
        toChild.CloseWrite();
        toParent.CloseRead();
        NamedMutex mutex("Dizude");
        const char held = mutex.TryAcquire() ? 'y' : 'n';
        if (::write(toParent.Write(), &held, 1) != 1)
            return 2;
        char go = 0;
        if (::read(toChild.Read(), &go, 1) != 1)
            return 3;
        return held == 'y' ? 0 : 1;
    });
    ASSERT_GT(child, 0);
    toChild.CloseRead();
    toParent.CloseWrite();
    char held = 0;
    const bool heard = ::read(toParent.Read(), &held, 1) == 1;
    // From here on the child is always let go, so WaitChild below never waits out its limit.
    NamedMutex mutex("dizude_other");
    NamedMutex same("Dizude");
    bool refused = false;
    bool otherTaken = false;
    if (heard) {
        otherTaken = mutex.TryAcquire();
        refused = !same.TryAcquire() && !same.IsHeld();
    }
    const bool released = ::write(toChild.Write(), "g", 1) == 1;
    toChild.CloseWrite();
    const auto end = WaitChild(child);
    ASSERT_TRUE(heard);
    EXPECT_EQ(held, 'y');
    EXPECT_TRUE(otherTaken);
    EXPECT_TRUE(refused);
    EXPECT_TRUE(released);
    EXPECT_EQ(end.code, 0);
    EXPECT_TRUE(same.TryAcquire());
}

TEST(NamedMutex, AHolderThatCrashesFreesIt) {
    TempStation station;
    Pipe ready;
    ASSERT_TRUE(ready.Valid());
    const pid_t child = StartChild([&] {
        NamedMutex mutex("Dizude");
        if (!mutex.TryAcquire())
            return 1;
        if (::write(ready.Write(), "r", 1) != 1)
            return 2;
        ::raise(SIGKILL);
        return 0;
    });
    ASSERT_GT(child, 0);
    // Without the parent's write end, a child that ends without writing gives end of file at once.
    ready.CloseWrite();
    char byte = 0;
    const ssize_t got = ::read(ready.Read(), &byte, 1);
    const auto end = WaitChild(child);
    ASSERT_EQ(got, 1);
    EXPECT_EQ(end.signal, SIGKILL);
    NamedMutex mutex("Dizude");
    EXPECT_TRUE(mutex.TryAcquire());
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
