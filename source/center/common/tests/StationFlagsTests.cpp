/*
 * Checks three things against small throwaway set-ups: what the station flag readers return for
 * stored values, when the instance guard reports its name as taken, and how host names become
 * addresses. The flag and guard tests each make a TempStation first, so that the store and the
 * guard names start empty. The look-up tests run in a user-interface fixture that puts its own
 * resolver in before each test and takes it out afterwards. Resolver and tests share one state
 * object, through which a test sees the names asked and lets a hung look-up go.
 */
#include "source/center/common/StationFlags.h"

#include "platform/base/Event.h"
#include "platform/base/Settings.h"
#include "platform/net/TcpSocket.h"
#include "platform/ui/Wnd.h"
#include "testing/ChildProcess.h"
#include "testing/TempStation.h"
#include "testing/ui/UiTest.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

using plat::Hive;
using plat::Settings;

namespace {

struct FlagCase {
    const char* value;              // value name under software\zer4
    // Kept apart from a stored 0: with nothing here the loop skips the write and the reader meets
    // no value at all.
    std::optional<uint32_t> stored; // nothing: the value is absent
    int (*reader)();
    int expected;
};

} // namespace

TEST(StationFlags, EachFlagMapsItsStoredValue) {
    // The rows sit on the edges of what each reader accepts. 201 to 204 come back unchanged, while
    // their neighbours 200 and 205 give 0. 2 still counts as set for CLiteType but not for
    // CentralStation.
    const FlagCase cases[] = {
        {"COemType", std::nullopt, GetOemType, 0},
        {"COemType", 0, GetOemType, 0},
        {"COemType", 201, GetOemType, 201},
        {"COemType", 202, GetOemType, 202},
        {"COemType", 203, GetOemType, 203},
        {"COemType", 204, GetOemType, 204},
        {"COemType", 200, GetOemType, 0},
        {"COemType", 205, GetOemType, 0},
        {"COemType", 0xFFFFFFFFu, GetOemType, 0},
        {"CLiteType", std::nullopt, IsLiteType, 0},
        {"CLiteType", 0, IsLiteType, 0},
        {"CLiteType", 1, IsLiteType, 1},
        {"CLiteType", 2, IsLiteType, 1},
        {"CentralStation", std::nullopt, IsCentralStation, 0},
        {"CentralStation", 0, IsCentralStation, 0},
        {"CentralStation", 1, IsCentralStation, 1},
        {"CentralStation", 2, IsCentralStation, 0},
    };
    for (const FlagCase& c : cases) {
        // A station for each row keeps the rows independent of their order: a row marked absent
        // needs a store in which no earlier row has left that value.
        testing_support::TempStation station;
        if (c.stored) {
            // The key is written in capitals here and in small letters in the other tests, and the
            // readers must find both, so the case of a key name may not matter.
            ASSERT_EQ(Settings::SetDword(Hive::LocalMachine, "SOFTWARE\\ZER4", c.value, *c.stored),
                      plat::kRegOk);
        }
        EXPECT_EQ(c.reader(), c.expected)
            << c.value << " = " << (c.stored ? std::to_string(*c.stored) : "absent");
    }
}

TEST(StationFlags, AMissingKeyIsCreatedEmptyAndEveryFlagReadsZero) {
    testing_support::TempStation station;
    // Asserted before the first read, since finding the key afterwards proves nothing if it was
    // there already.
    ASSERT_FALSE(Settings::KeyExists(Hive::LocalMachine, "software\\zer4"));
    // This read is the only step between the two existence checks, so it is what creates the key.
    EXPECT_EQ(GetOemType(), 0);
    EXPECT_TRUE(Settings::KeyExists(Hive::LocalMachine, "software\\zer4"));
    std::vector<std::string> names;
    ASSERT_EQ(Settings::EnumValues(Hive::LocalMachine, "software\\zer4", names), plat::kRegOk);
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(IsLiteType(), 0);
    EXPECT_EQ(IsCentralStation(), 0);
}

TEST(StationFlags, AValueThatIsNotA32BitNumberReadsZero) {
    testing_support::TempStation station;
    // The text "202" would be an accepted number if it were converted. Reading 0 shows that the
    // value's type decides, not its content.
    ASSERT_EQ(Settings::SetString(Hive::LocalMachine, "software\\zer4", "COemType", "202"), plat::kRegOk);
    // Two bytes are too few for a 32-bit number. A reader that took them regardless would see the
    // 1 and answer that the flag is set.
    const uint8_t two[2] = {1, 0};
    ASSERT_EQ(Settings::SetValue(Hive::LocalMachine, "software\\zer4", "CLiteType", plat::kRegBinary, two,
                                 sizeof two),
              plat::kRegOk);
    EXPECT_EQ(GetOemType(), 0);
    EXPECT_EQ(IsLiteType(), 0);
}

TEST(StationFlags, EveryCallReadsTheStoreAfresh) {
    testing_support::TempStation station;
    EXPECT_EQ(GetOemType(), 0);
    ASSERT_EQ(Settings::SetDword(Hive::LocalMachine, "software\\zer4", "COemType", 203), plat::kRegOk);
    EXPECT_EQ(GetOemType(), 203);
    // 7 lies outside 201 to 204, so the answer must fall back to 0 and not stay at the 203 read
    // just before.
    ASSERT_EQ(Settings::SetDword(Hive::LocalMachine, "software\\zer4", "COemType", 7), plat::kRegOk);
    EXPECT_EQ(GetOemType(), 0);
}

TEST(StationFlags, ThisSystemIsNeverWindows2000OrXp) {
    EXPECT_FALSE(IsWindowsNT5());
}

TEST(InstanceMutex, ASecondCopyFindsTheNameTakenUntilTheFirstEnds) {
    testing_support::TempStation station;
    // The copy that another process would be: it reports whether it found the name taken.
    auto secondCopy = [] {
        // The child makes its own guard and hands the answer back as its exit code, 1 for taken
        // and 0 for free. The guard is local to the child's function, so it does not outlast the
        // call.
        const pid_t child = testing_support::StartChild([] {
            CInstanceMutex guard;
            return guard.IsAlreadyRunning() ? 1 : 0;
        });
        const testing_support::ChildEnd end = testing_support::WaitChild(child);
        // The code only means something if the child exited by itself. This is EXPECT because
        // ASSERT returns without a value, which a lambda returning a number does not allow.
        EXPECT_TRUE(end.exited);
        return end.code;
    };
    {
        // The inner block sets the lifetime of these guards: all of them are destroyed at its
        // closing brace, before the name is tried again below.
        CInstanceMutex first;
        ASSERT_FALSE(first.IsAlreadyRunning());
        EXPECT_EQ(secondCopy(), 1) << "another process";
        CInstanceMutex again;
        EXPECT_TRUE(again.IsAlreadyRunning()) << "another object of this process";
        CInstanceMutex otherName("Another Program");
        EXPECT_FALSE(otherName.IsAlreadyRunning()) << "only the name is guarded";
    }
    EXPECT_EQ(secondCopy(), 0) << "the name is free once the first copy ends";
    CInstanceMutex next;
    EXPECT_FALSE(next.IsAlreadyRunning());
}

TEST(InstanceMutex, AGuardThatCannotBeMadeCountsAsAnotherCopy) {
    testing_support::TempStation station;
    // No guard can be made under the name "..". The failure is reported as already running, so a
    // caller cannot mistake it for being the first copy.
    CInstanceMutex badName("..");
    EXPECT_TRUE(badName.IsAlreadyRunning());
}

namespace {

// Looks names up from a table, counts the look-ups and keeps the names asked; one name hangs
// until released.
struct TableResolver {
    // Atomic because look-ups run on another thread: in the hanging case ResolveHostToIp has
    // returned while the resolver still waits.
    std::atomic<int> calls{0};
    std::vector<std::string> asked;
    // Held by the resolver while it adds to the names asked.
    std::mutex lock;
    // Set by TearDown to let the hung look-up go; the resolver then sets the second event to say
    // that it is past its wait.
    plat::Event release{true};
    plat::Event returned{true};
    bool hung = false;
};

// On the user-interface thread, as the site list and the site tree ask: a wait that stopped the
// loop fails the test.
class ResolveHostTest : public testing_ui::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // The resolver keeps its own shared pointer, so the state stays alive for a look-up that
        // is still running when the fixture lets go of it.
        auto state = resolver;
        plat::net::SetNameResolverForTests([state](const std::string& host, uint32_t& address) {
            // Counted before the wait below, so that a look-up that hangs is counted too.
            ++state->calls;
            {
                std::lock_guard guard(state->lock);
                state->asked.push_back(host);
            }
            if (host == "stuck.example") {
                state->release.Wait(plat::kInfinite);
                state->returned.Set();
                return false;
            }
            const std::pair<const char*, const char*> known[] = {
                {"recorder.local", "10.1.2.3"},
                {"Front-Gate-Recorder.example.net", "192.168.200.254"},
                {"cam7.example", "172.16.0.7"},
            };
            // Names must match exactly, capitals included. inet_pton answers 1 only for a valid
            // dotted address, which it writes in network byte order.
            for (const auto& [name, dotted] : known)
                if (host == name)
                    return inet_pton(AF_INET, dotted, &address) == 1;
            return false;
        });
    }
    void TearDown() override {
        // Only when a look-up hung will the second event ever be set; without this test the other
        // cases would wait ten seconds and fail.
        if (hangs) {
            resolver->release.Set();
            // Waited for on another thread, because a wait of up to ten seconds here would stop
            // the user-interface loop.
            testing_ui::RunOffUiThread(
                [this] { EXPECT_EQ(resolver->returned.Wait(10000), plat::kWaitObject0); });
        }
        // The resolver is taken out only after the hung look-up has been let go and waited for.
        plat::net::SetNameResolverForTests(nullptr);
        UiTest::TearDown();
    }
    std::shared_ptr<TableResolver> resolver = std::make_shared<TableResolver>();
    bool hangs = false;
};

} // namespace

TEST_F(ResolveHostTest, NamesAreLookedUpAndEverythingElseComesBackAsGiven) {
    struct Case {
        std::string field; // as the caller hands it, NUL padding included
        const char* expected;
        const char* lookedUp; // null: no look-up
    };
    // The padded row is 12 characters and 18 NULs, 30 bytes in all, and the resolver must be asked
    // for the 12 alone. "10.0.0.x" looks like an address but is not one, so it is looked up, fails
    // and comes back as given.
    const Case cases[] = {
        {"192.168.0.10", "192.168.0.10", nullptr},
        {"10.0.0.1", "10.0.0.1", nullptr},
        {"", "", nullptr},
        {"recorder.local", "10.1.2.3", "recorder.local"},
        // A name longer than fifteen characters is looked up whole.
        {"Front-Gate-Recorder.example.net", "192.168.200.254", "Front-Gate-Recorder.example.net"},
        // The stored field: the name, then NUL padding to its 30 bytes.
        {std::string("cam7.example") + std::string(18, '\0'), "172.16.0.7", "cam7.example"},
        {"nowhere.example", "nowhere.example", "nowhere.example"},
        {"10.0.0.x", "10.0.0.x", "10.0.0.x"},
    };
    for (const Case& c : cases) {
        // Emptied for each row, so the comparison below sees this row's names only.
        resolver->asked.clear();
        EXPECT_EQ(ResolveHostToIp(c.field), c.expected) << c.field.c_str();
        if (c.lookedUp)
            EXPECT_EQ(resolver->asked, std::vector<std::string>{c.lookedUp}) << c.field.c_str();
        else
            EXPECT_TRUE(resolver->asked.empty()) << c.field << " is not looked up";
    }
}

TEST_F(ResolveHostTest, ALookUpThatDoesNotFinishGivesTheNameBackAtItsTimeLimitAndWindowsKeepWorking) {
    // Set before anything can fail, so that TearDown lets the look-up go even when the test stops
    // early.
    hangs = true;
    // A window with a message waiting: it is served while the look-up runs.
    class Counter : public CWnd {
    public:
        int served = 0;
        Counter() {
            MapMessage(WM_USER + 5, [this](WPARAM, LPARAM) -> LRESULT {
                ++served;
                return 0;
            });
        }
    } window;
    ASSERT_TRUE(window.Create(nullptr, nullptr, WS_POPUP, CRect(0, 0, 5, 5), nullptr, 0));
    // Posted, not sent: the message stays in the queue until some loop takes it out. Nothing but
    // the wait inside ResolveHostToIp does so before the check, so a count of 1 shows that this
    // wait serves windows.
    window.PostMessage(WM_USER + 5);
    // The resolver would wait without end for this name, so only the limit of 100 can bring the
    // call back.
    EXPECT_EQ(ResolveHostToIp("stuck.example", 100), "stuck.example");
    EXPECT_EQ(resolver->calls.load(), 1);
    EXPECT_EQ(window.served, 1);
    window.DestroyWindow();
}
