// The check that the user-interface thread never blocks: deliberate offenders on a thread marked
// as that thread are reported through the hook; waits that do not block, waits inside a pumping
// wait and waits on other threads are not. The settings store's lock and the store's bounded wait
// for it are tested here too, with the lock held by another process and by another holder.
#include "platform/base/Event.h"
#include "platform/base/Settings.h"
#include "platform/base/UiWaitCheck.h"
#include "testing/ChildProcess.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace plat;
using testing_support::TempStation;

namespace {

// Marks the test's thread as the user-interface thread and records the reports.
class UiWaitCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
#ifdef NDEBUG
        GTEST_SKIP() << "the check is made in debug builds only";
#endif
        ui_wait::MarkUiThread(true);
        ui_wait::SetHook([this](std::string_view what) { reports.emplace_back(what); });
    }
    void TearDown() override {
        ui_wait::SetHook(nullptr);
        ui_wait::MarkUiThread(false);
    }
    std::vector<std::string> reports;
};

struct WaitCase {
    const char* name;
    std::function<void()> wait;
    std::vector<std::string> expected;
};

TEST_F(UiWaitCheckTest, WaitsThatBlockTheUiThreadAreReported) {
    const std::string event(ui_wait::kEvent);
    const std::vector<WaitCase> cases = {
        {"a wait for an event nobody sets", [] { Event(true).Wait(5); }, {event}},
        {"a wait for any of two events",
         [] {
             Event a(true), b(false);
             Event* both[] = {&a, &b};
             WaitForAny(both, 5);
         },
         {event}},
        {"a wait for an event already set", [] { Event(true, true).Wait(5); }, {}},
        {"a look that does not wait", [] { Event(true).Wait(0); }, {}},
        {"a short look inside a pumping wait",
         [] {
             ui_wait::PumpingScope pumping;
             Event(true).Wait(1);
         },
         {}},
        {"a wait on another thread", [] { std::thread([] { Event(true).Wait(1); }).join(); }, {}},
    };
    for (const WaitCase& c : cases) {
        reports.clear();
        c.wait();
        EXPECT_EQ(reports, c.expected) << c.name;
    }
}

std::string StoreLockPath() {
    return (Settings::StorePath().parent_path() / "settings.lock").string();
}

// The lock file of the store, taken as another process's store would take it.
int HoldStoreLock(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0 && ::flock(fd, LOCK_EX) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

TEST(SettingsLock, ALockHeldByAnotherProcessEndsTheWaitWithATimeOutAndLosesNothing) {
    TempStation station;
    ASSERT_EQ(Settings::SetString(Hive::LocalMachine, "Kept", "v", "before"), kRegOk);
    int held[2], release[2];
    ASSERT_EQ(::pipe(held), 0);
    ASSERT_EQ(::pipe(release), 0);
    // The child makes only system calls: the path is worked out before it starts.
    const std::string lockPath = StoreLockPath();
    const pid_t child = testing_support::StartChild([&] {
        const int fd = HoldStoreLock(lockPath);
        const char ok = fd >= 0 ? 'y' : 'n';
        if (::write(held[1], &ok, 1) != 1)
            return 2;
        char go = 0;
        return ::read(release[0], &go, 1) == 1 ? 0 : 3;
    });
    char ok = 0;
    ASSERT_EQ(::read(held[0], &ok, 1), 1);
    ASSERT_EQ(ok, 'y');

    Settings::SetLockWaitForTests(50);
    EXPECT_EQ(Settings::SetString(Hive::LocalMachine, "Kept", "v", "during"), kRegTimeout);
    RegValue value;
    EXPECT_EQ(Settings::QueryValue(Hive::LocalMachine, "Kept", "v", value), kRegTimeout);
    EXPECT_EQ(Settings::GetString(Hive::LocalMachine, "Kept", "v", "default"), "default");
    Settings::SetLockWaitForTests(0);

    const char go = 'g';
    ASSERT_EQ(::write(release[1], &go, 1), 1);
    EXPECT_EQ(testing_support::WaitChild(child).code, 0);
    for (int fd : {held[0], held[1], release[0], release[1]})
        ::close(fd);
    EXPECT_EQ(Settings::GetString(Hive::LocalMachine, "Kept", "v"), "before");
    EXPECT_EQ(Settings::SetString(Hive::LocalMachine, "Kept", "v", "after"), kRegOk);
    EXPECT_EQ(Settings::GetString(Hive::LocalMachine, "Kept", "v"), "after");
}

// The other holder lets go while a change waits: the change goes through. The report of the wait
// is the moment the change waits, so the holder lets go then.
TEST_F(UiWaitCheckTest, AChangeWaitsForTheStoreLockAndGoesOnWhenItIsFree) {
    TempStation station;
    ASSERT_EQ(Settings::SetDword(Hive::LocalMachine, "Wait", "v", 1), kRegOk);
    int fd = HoldStoreLock(StoreLockPath());
    ASSERT_GE(fd, 0);
    ui_wait::SetHook([&](std::string_view what) {
        reports.emplace_back(what);
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
    });
    EXPECT_EQ(Settings::SetDword(Hive::LocalMachine, "Wait", "v", 2), kRegOk);
    EXPECT_EQ(reports, (std::vector<std::string>{std::string(ui_wait::kSettingsLock)}));
    EXPECT_EQ(Settings::GetDword(Hive::LocalMachine, "Wait", "v"), 2u);
    EXPECT_EQ(fd, -1);
}

} // namespace
