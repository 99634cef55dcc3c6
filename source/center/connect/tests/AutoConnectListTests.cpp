// The automatic connection list: its two files (checked counts, older 112-byte items, a failed
// write keeping the old file), the list operations, and the worker on the manual clock with a
// main window that answers on the test's thread, as the real one answers on the UI thread.
#include "source/center/connect/AutoConnectList.h"

#include "platform/base/ByteOrder.h"
#include "platform/base/Clock.h"
#include "platform/base/MessageTarget.h"
#include "source/center/session/SessionMainWindow.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/tests/SessionMainWindowDouble.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using testing_support::TempStation;

// RunOnWindowThread and ReceiveMessage must agree on this number, since a message with another
// number gets 0 and the sender takes that as a call that never ran.
constexpr uint32_t kCallMessage = 0x7001;
// A bound on the test's own waits for the worker; never reached when the code is right.
constexpr auto kTestBound = std::chrono::seconds(20);

// Built from iterators, not from a C string, so zero bytes stay in: Le32(1) is four characters
// long, 01 00 00 00.
std::string Le32(uint32_t value) {
    const auto b = plat::Le32Bytes(value);
    return std::string(b.begin(), b.end());
}

// The item starts zeroed and each copy stops one byte short of its field, so a long text is cut
// and still ends in a zero. The id serves as the site name too. The default mask 0x0005 sets bits
// 0 and 2.
tagAUTO_CONNECT_ITEM MakeItem(const char* id, const char* address, uint16_t cameras = 0x0005,
                              uint8_t show = 0) {
    tagAUTO_CONNECT_ITEM item{};
    item.SiteInfo.wPort = 8080;
    std::strncpy(item.SiteInfo.szAddress, address, sizeof item.SiteInfo.szAddress - 1);
    std::strncpy(item.SiteInfo.szSiteID, id, sizeof item.SiteInfo.szSiteID - 1);
    std::strncpy(item.SiteInfo.szSiteName, id, sizeof item.SiteInfo.szSiteName - 1);
    item.wCameraMask = cameras;
    item.bShowScreen = show;
    return item;
}

std::string Bytes(const void* p, size_t n) {
    return std::string(static_cast<const char*>(p), n);
}

// A list file as a client writes it.
std::string ListFile(const std::vector<tagAUTO_CONNECT_ITEM>& items,
                     size_t itemSize = sizeof(tagAUTO_CONNECT_ITEM)) {
    // An empty list writes 0 for the item size as well as for the count, the same eight zero bytes
    // the list itself leaves after Clear. With itemSize 112 only the first 112 bytes of each
    // structure go out, so itemSize must not exceed the structure.
    std::string bytes = Le32(uint32_t(items.size())) + Le32(items.empty() ? 0 : uint32_t(itemSize));
    for (const auto& item : items)
        bytes += Bytes(&item, itemSize);
    return bytes;
}

std::string SiteIdAt(const std::string& file, int index) {
    // Skips the 8-byte header and the full 180-byte items before this one; the site ID begins 54
    // bytes into an item. Index 2 gives 8 + 360 + 54 = 422. Nothing checks the index, so the file
    // must hold that item.
    const size_t at = 8 + size_t(index) * 180 + 54;
    return std::string(file.c_str() + at);
}

using NullSessionWindow = CSessionMainWindowDouble;

// The main window as the worker reaches it: calls are sent to the test's thread, which serves them
// only while it pumps, as the UI thread does.
class TestHost : public CAutoConnectHost, public plat::MessageTarget {
public:
    bool RunOnWindowThread(const std::function<void()>& call) override {
        // Only the address of the function travels in the message, so the caller's object has to
        // live until the send returns. That holds because the send waits for the answer. A result
        // of 0 means the call did not run.
        return plat::SendToTarget(Handle(), kCallMessage, reinterpret_cast<uintptr_t>(&call), 0) != 0;
    }
    intptr_t ReceiveMessage(uint32_t message, uintptr_t wParam, intptr_t) override {
        if (message != kCallMessage)
            return 0;
        (*reinterpret_cast<const std::function<void()>*>(wParam))();
        // Must differ from 0, or RunOnWindowThread would report a call that ran as one that
        // failed.
        return 1;
    }
    CSessionMainWindow* GetSessionWindow() override { return &session; }
    bool IsSearchPanelShown() override { return searchShown; }
    bool IsSetupSheetOpen() override { return false; }
    bool IsConnectionRunning() override { return false; }
    // Records the attempt and returns the result the test chose. It opens no session and puts
    // nothing in the list, so what the tests then see in the list is the list's own doing.
    int ConnectToSite(CSiteInfo& site) override {
        connected.push_back(site.szSiteID);
        return connectResult;
    }
    void SetSiteAliveNow(int slot) override { aliveSet.push_back(slot); }
    bool RestoreCurrentScreenLayout() override { return false; }
    void RequestCurrentScreenVideo() override {}
    bool IsCurrentScreenOn() override { return mosaicOn; }
    uint16_t GetCurrentScreenMask() override { return 0; }
    void ClickCurrentScreen() override {
        mosaicOn = !mosaicOn;
        ++mosaicClicks;
    }
    // Cameras count from 0, one bit each: switching on cameras 0 and 8 gives 0x0101, which the
    // tests compare with the item's mask.
    void SetCameraButton(bool on, int camera) override {
        if (on)
            camerasOn |= uint16_t(1u << camera);
        else
            camerasOn &= uint16_t(~(1u << camera));
    }
    void UpdateConnectionView() override {}
    void RedrawViewers() override {}
    bool IsLanMode() override { return true; }
    void ShowDialUpConnected() override {}
    void WaitPumping(uint32_t) override {}
    // The tests take this call as the end of a worker pass, and PumpUntil and Pass watch its
    // counter.
    void CheckSiteAlive() override {
        ++checks;
        // What the window does while the worker waits for its check (a site lost meanwhile).
        if (onCheck) {
            // The action is taken out and the member cleared before it runs, so it happens in one
            // check only and may set a new action for the next. The explicit nullptr is needed
            // because a moved-from std::function need not be empty.
            const auto action = std::move(onCheck);
            onCheck = nullptr;
            action();
        }
    }

    NullSessionWindow session;
    // Attempts fail unless a test sets this to 0, which the list takes as a connection made.
    int connectResult = -2;
    bool searchShown = false;
    bool mosaicOn = false;
    int mosaicClicks = 0;
    uint16_t camerasOn = 0;
    std::vector<std::string> connected;
    std::vector<int> aliveSet;
    int checks = 0;
    std::function<void()> onCheck;
};

class AutoConnectListTest : public ::testing::Test {
protected:
    // The clocks stand still until a test moves them, and the zone is fixed to UTC so that the
    // local times the list stores for its next attempts do not depend on the machine. The host is
    // set before any test can start the worker.
    void SetUp() override {
        plat::manual_clock::Enable(1000, std::chrono::system_clock::from_time_t(1700000000));
        setenv("TZ", "UTC", 1);
        tzset();
        list.SetHost(&host);
        std::filesystem::create_directories(station.Root() / "data");
    }
    // The worker is stopped first because it uses the host, the site contexts and the manual
    // clock. The contexts are then closed from the top down before their globals are freed, and
    // the real clock comes back last.
    void TearDown() override {
        list.Stop();
        while (g_nSiteTop >= 0)
            CloseSiteContext();
        FreeSiteGlobals();
        plat::manual_clock::Disable();
    }

    std::string SettingsPath() const { return (station.Root() / "data" / "AutomatedConnect.Dat").string(); }
    std::string ListPath() const { return (station.Root() / "data" / "AutomatedConnectList.Dat").string(); }
    std::string ListBytes() const { return TempStation::ReadFile(ListPath()); }
    // The settings file is two little-endian words, the on/off word and then the maximum of
    // attempts, eight bytes in all.
    void WriteSettings(int32_t enabled, int32_t maxAttempts) const {
        station.WriteFile("data/AutomatedConnect.Dat", Le32(uint32_t(enabled)) + Le32(uint32_t(maxAttempts)));
    }
    int Open() { return list.Open(SettingsPath(), ListPath()); }

    // Serves the worker's calls until pred holds; false when the bound passes first.
    template <typename Pred> bool PumpUntil(Pred pred) {
        // Measured on the real steady clock: the manual one moves only when a test advances it, so
        // a bound taken from it would never pass and a stuck worker would hang the test.
        const auto end = std::chrono::steady_clock::now() + kTestBound;
        while (!pred()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            plat::PumpMessages(5);
        }
        return true;
    }
    // Moves the clocks on and serves the worker until it has finished one more pass.
    bool Pass(uint32_t ms) {
        // Read before the clock moves, so that a check brought on by the move is counted as new. A
        // caller should have waited for the earlier passes, since a check still pending from one
        // of them would satisfy this wait too.
        const int before = host.checks;
        plat::manual_clock::Advance(ms);
        return PumpUntil([&] { return host.checks > before; });
    }

    // Members are destroyed in reverse order, so the list goes first, while the host it points to
    // and the folder with its files still exist.
    TempStation station;
    TestHost host;
    CAutoConnectList list;
};

TEST_F(AutoConnectListTest, AMissingSettingsFileIsMadeOffWithOneAttempt) {
    EXPECT_EQ(Open(), 0);
    EXPECT_EQ(TempStation::ReadFile(SettingsPath()), Le32(0) + Le32(1));
    EXPECT_FALSE(list.IsEnabled());
    EXPECT_EQ(list.GetMaxAttempts(), 1);

    // A short settings file: the defaults, and the list is not read.
    station.WriteFile("data/AutomatedConnect.Dat", std::string("\1\0\0", 3));
    // A valid list file with one item, so the count of 0 below shows that Open stopped at the
    // settings and not that there was nothing to read.
    station.WriteFile("data/AutomatedConnectList.Dat", ListFile({MakeItem("001-A", "10.0.0.1")}));
    CAutoConnectList other;
    EXPECT_EQ(other.Open(SettingsPath(), ListPath()), -1);
    EXPECT_FALSE(other.IsEnabled());
    EXPECT_EQ(other.GetListCount(), 0);
    EXPECT_EQ(other.SaveSettings(""), -1) << "the settings path was forgotten";
}

TEST_F(AutoConnectListTest, HostileListHeadersAreRefusedAndTheFileKept) {
    WriteSettings(1, 3);
    const tagAUTO_CONNECT_ITEM item = MakeItem("001-A", "10.0.0.1");
    struct Case {
        const char* what;
        std::string file;
    };
    // Where the count or size could pass for a real one, the body holds matching data, so the
    // header alone has to cause the refusal: 17 items come with all 17 * 180 bytes. Read as signed
    // words, 0xFFFFFFFF is -1 and 0xFFFFFF00 is -256.
    const Case cases[] = {
        {"17 items", Le32(17) + Le32(180) + std::string(17 * 180, 'x')},
        {"a negative count", Le32(0xFFFFFFFF) + Le32(180)},
        {"a huge count", Le32(0x7FFFFFFF) + Le32(180)},
        {"an item size no client wrote", Le32(2) + Le32(100) + std::string(200, 'x')},
        {"a huge item size", Le32(1) + Le32(0x7FFFFFFF) + Bytes(&item, 180)},
        {"a negative item size", Le32(1) + Le32(0xFFFFFF00) + Bytes(&item, 180)},
    };
    for (const Case& c : cases) {
        station.WriteFile("data/AutomatedConnectList.Dat", c.file);
        // A new list for each case, so a count of 0 cannot be left over from the case before.
        CAutoConnectList hostile;
        EXPECT_EQ(hostile.Open(SettingsPath(), ListPath()), -1) << c.what;
        EXPECT_EQ(hostile.GetListCount(), 0) << c.what;
        EXPECT_EQ(ListBytes(), c.file) << c.what << ": the file stays as it was";
    }

    // A short item ends the loading; the items before it stay.
    const tagAUTO_CONNECT_ITEM second = MakeItem("002-B", "10.0.0.2");
    // The header promises three items, which would take 548 bytes, but the file ends after 388:
    // two whole items and 20 bytes of the third. Open still returns 0, unlike for a bad header.
    station.WriteFile("data/AutomatedConnectList.Dat",
                      Le32(3) + Le32(180) + Bytes(&item, 180) + Bytes(&second, 180) + std::string(20, 'x'));
    EXPECT_EQ(Open(), 0);
    EXPECT_EQ(list.GetListCount(), 2);
}

TEST_F(AutoConnectListTest, OlderItemsOf112BytesAreReadAndConverted) {
    WriteSettings(1, 1);
    tagAUTO_CONNECT_ITEM a = MakeItem("001-A", "10.0.0.1");
    // State and next attempt are given values other than zero so that the byte comparison below
    // would notice if the conversion reset them.
    a.nState = 2;
    a.stNextTry = CAutoConnectList::LocalTimeFromNow(0);
    const tagAUTO_CONNECT_ITEM b = MakeItem("002-B", "10.0.0.2");
    station.WriteFile("data/AutomatedConnectList.Dat", ListFile({a, b}, 112));
    ASSERT_EQ(Open(), 0);
    ASSERT_EQ(list.GetListCount(), 2);

    // Open has read the old items, and this call rewrites the file in the 180-byte layout: 8 + 2 *
    // 180 = 368 bytes.
    list.ConvertOldList();
    const std::string file = ListBytes();
    ASSERT_EQ(file.size(), 8u + 2 * 180);
    EXPECT_EQ(file.substr(0, 8), Le32(2) + Le32(180));
    for (int i = 0; i < 2; ++i) {
        const tagAUTO_CONNECT_ITEM& old = i == 0 ? a : b;
        const std::string at = file.substr(8 + size_t(i) * 180, 180);
        EXPECT_EQ(at.substr(0, 112), Bytes(&old, 112)) << "state, next attempt and site keep their bytes";
        // MakeItem's mask of 0x0005 lies beyond byte 112 and never reached the old file. The mask
        // 0x00FF and the mosaic byte 1 are therefore defaults that the conversion supplies.
        EXPECT_EQ(at.substr(112, 3), std::string("\xFF\0\1", 3)) << "cameras 1 to 8 and the mosaic";
        EXPECT_EQ(at.substr(115), std::string(65, '\0'));
    }
}

TEST_F(AutoConnectListTest, ListOperationsKeepTheFileAndTheOrder) {
    ASSERT_EQ(Open(), 0);
    const char* ids[] = {"001-A", "002-B", "003-C"};
    const auto put = [&](const std::string& id) {
        const tagAUTO_CONNECT_ITEM item = MakeItem(id.c_str(), id.c_str());
        return list.Add(&item, 0);
    };
    for (const char* id : ids)
        ASSERT_EQ(put(id), 0);
    EXPECT_EQ(list.Add(nullptr, 0), -1);

    // Adding a listed site replaces its item: it moves to the end with the new state word.
    tagAUTO_CONNECT_ITEM again = MakeItem("001-A", "10.9.9.9");
    ASSERT_EQ(list.Add(&again, 7), 0);
    std::string file = ListBytes();
    EXPECT_EQ(file.substr(0, 8), Le32(3) + Le32(180));
    EXPECT_EQ(SiteIdAt(file, 0), "002-B");
    EXPECT_EQ(SiteIdAt(file, 1), "003-C");
    EXPECT_EQ(SiteIdAt(file, 2), "001-A");
    // The state word is the first field of an item, so the third item's word is at 8 + 2 * 180 =
    // 368.
    EXPECT_EQ(plat::ReadLe32(reinterpret_cast<const uint8_t*>(file.data()) + 8 + 360), 7u);

    // A removal in the middle keeps the others' cyclic order.
    EXPECT_EQ(list.RemoveSite("003-C"), 0);
    EXPECT_EQ(list.RemoveSite("003-c"), -1) << "IDs compare exactly";
    file = ListBytes();
    EXPECT_EQ(SiteIdAt(file, 0), "002-B");
    EXPECT_EQ(SiteIdAt(file, 1), "001-A");

    // SetSiteValue returns 1 when it changed a listed site and 0 otherwise. This site is listed,
    // but its ID has only five characters.
    EXPECT_EQ(list.SetSiteValue("002-B", 0x1234), 0) << "not 7 characters";
    ASSERT_EQ(put("004-DDD"), 0);
    EXPECT_EQ(list.SetSiteValue("004-DDD", 0x1234), 1);
    EXPECT_EQ(list.SetSiteValue("009-ZZZ", 0x1234), 0);
    file = ListBytes();
    EXPECT_EQ(SiteIdAt(file, 2), "004-DDD");
    // The camera mask sits 112 bytes into the item, low byte first, so 0x1234 is stored as 34 12.
    EXPECT_EQ(file.substr(8 + 2 * 180 + 112, 2), std::string("\x34\x12", 2));

    tagAUTO_CONNECT_ITEM first{};
    // TakeFirst hands out the item at the front and removes it: 002-B leaves, 001-A and 004-DDD
    // stay.
    EXPECT_EQ(list.TakeFirst(first), 0);
    EXPECT_STREQ(first.SiteInfo.szSiteID, "002-B");
    EXPECT_EQ(list.GetListCount(), 2);

    // Sixteen items fill the list; the seventeenth is refused.
    for (int i = list.GetListCount(); i < 16; ++i) {
        // The IDs run from 112-X to 125-X. They must all differ, because adding a listed ID
        // replaces its item and the list would never reach sixteen.
        const std::string id = "1" + std::to_string(10 + i) + "-X";
        ASSERT_EQ(put(id), 0) << i;
    }
    tagAUTO_CONNECT_ITEM extra = MakeItem("999-Z", "z");
    EXPECT_EQ(list.Add(&extra, 0), -1);
    EXPECT_EQ(list.GetListCount(), 16);

    // AddSite succeeds though Add has just refused the same site: the full list does not limit it.
    // It also gives Clear a retry entry to remove, which the retry count of 0 then confirms.
    ASSERT_EQ(list.AddSite(&extra, true), 0);
    EXPECT_EQ(list.Clear(), 0);
    EXPECT_EQ(list.GetListCount(), 0);
    EXPECT_EQ(list.GetRetryCount(), 0);
    EXPECT_EQ(ListBytes(), std::string(8, '\0'));
}

TEST_F(AutoConnectListTest, AFailedWriteKeepsTheOldListFile) {
    // A name whose temporary companion is too long for the file system: the write cannot happen.
    const std::string name(250, 'L');
    // The 250 characters themselves fit the usual limit of 255 for a file name, so the old file
    // can be written and read; only the longer temporary name fails.
    const std::string path = (station.Root() / "data" / name).string();
    const tagAUTO_CONNECT_ITEM kept = MakeItem("001-A", "10.0.0.1");
    const std::string old = ListFile({kept});
    station.WriteFile("data/" + name, old);
    WriteSettings(1, 1);
    ASSERT_EQ(list.Open(SettingsPath(), path), 0);
    ASSERT_EQ(list.GetListCount(), 1);
    tagAUTO_CONNECT_ITEM item = MakeItem("002-B", "10.0.0.2");
    // The failure must reach the caller as -1, with the old file byte for byte as it was. What the
    // list then holds in memory is not checked here.
    EXPECT_EQ(list.Add(&item, 0), -1);
    EXPECT_EQ(TempStation::ReadFile(path), old);
}

TEST_F(AutoConnectListTest, SiteIdsOfTheWrongShapeAreNotAccepted) {
    struct Case {
        const char* id;
        bool accepted;
    };
    // What decides is a hyphen as the fourth character: 001- passes with nothing after it, while
    // 01-AB and 0012-AB have the hyphen one place too early or too late.
    const Case cases[] = {{"001-A", true},    {"001-", true},  {"123-ABC", true}, {"01-AB", false},
                          {"0012-AB", false}, {"001A", false}, {"", false}};
    for (const Case& c : cases) {
        char id[8] = {};
        std::strncpy(id, c.id, 7);
        EXPECT_EQ(CAutoConnectList::IsAcceptableSiteId(id), c.accepted) << c.id;
    }
    // The hyphen is in the right place, so only the missing terminator can cause the refusal.
    char full[8] = {'0', '0', '1', '-', 'A', 'B', 'C', 'D'}; // no terminator inside the field
    EXPECT_FALSE(CAutoConnectList::IsAcceptableSiteId(full));
}

// A worker held before its first turn until the stop has been asked.
class HeldList : public CAutoConnectList {
public:
    // Polls with short pauses until Stop has changed the state, which makes the stop come before
    // the first turn on every run. The time bound lets the worker go on if the state never
    // changes, so the test fails instead of hanging.
    void OnThreadInit() override {
        const auto end = std::chrono::steady_clock::now() + kTestBound;
        while (GetState() != kStopping && std::chrono::steady_clock::now() < end)
            plat::Event(true).Wait(1);
    }
};

TEST_F(AutoConnectListTest, AStopBeforeTheFirstTurnIsKept) {
    WriteSettings(1, 1);
    station.WriteFile("data/AutomatedConnectList.Dat", ListFile({MakeItem("001-A", "10.0.0.1")}));
    HeldList held;
    held.SetHost(&host);
    ASSERT_EQ(held.Open(SettingsPath(), ListPath()), 0);
    ASSERT_EQ(held.Start(), 0);
    // Stopped here by hand, since TearDown stops only the fixture's own list.
    held.Stop();
    EXPECT_EQ(held.GetState(), CAutoConnectList::kStopped);
    EXPECT_TRUE(host.connected.empty());
    EXPECT_EQ(host.checks, 0);
    EXPECT_EQ(held.GetListCount(), 1) << "the listed site waits for the next start";
}

TEST_F(AutoConnectListTest, StopServesAWorkerWaitingForTheWindow) {
    WriteSettings(1, 1);
    ASSERT_EQ(Open(), 0);
    ASSERT_EQ(list.Start(), 0);
    // The worker's first pass ends in a check sent to this thread; nothing here pumps until Stop.
    list.Stop();
    EXPECT_EQ(list.GetState(), CAutoConnectList::kStopped);
    EXPECT_EQ(host.checks, 0) << "no check runs once the stop was asked";
    EXPECT_EQ(list.Start(), -1) << "a second start says so, and runs all the same";
    list.Stop();
    EXPECT_EQ(list.GetState(), CAutoConnectList::kStopped);
}

TEST_F(AutoConnectListTest, ListedSitesAreAttemptedAtOnceAtStart) {
    WriteSettings(0, 1); // the first pass runs whatever the on/off word
    // The hyphen is the third character, so the ID has the wrong shape. It stands between two good
    // sites to show that a refused item is passed over and does not end the pass.
    tagAUTO_CONNECT_ITEM bad = MakeItem("01-BAD", "10.0.0.9");
    station.WriteFile("data/AutomatedConnectList.Dat",
                      ListFile({MakeItem("001-A", "10.0.0.1"), bad, MakeItem("002-B", "10.0.0.2")}, 112));
    ASSERT_EQ(Open(), 0);
    host.connectResult = 0;
    ASSERT_EQ(list.Start(), 0);
    ASSERT_TRUE(PumpUntil([&] { return host.checks >= 1; }));
    EXPECT_EQ(host.connected, (std::vector<std::string>{"001-A", "002-B"}));
    // Comes from the 112-byte layout: the 0x0005 that MakeItem set was cut off when the file was
    // written.
    EXPECT_EQ(host.camerasOn, 0x00FF) << "older items bring cameras 1 to 8";
    EXPECT_EQ(host.mosaicClicks, 0) << "no session is connected by the stand-in procedure";
    EXPECT_EQ(list.GetListCount(), 0) << "the connection lists a site itself";
}

TEST_F(AutoConnectListTest, ALostSiteIsRetriedThirtySecondsLaterUntilTheMaximum) {
    WriteSettings(1, 2);
    ASSERT_EQ(Open(), 0);
    // What the main window does with a site lost during the empty first pass.
    const tagAUTO_CONNECT_ITEM lost = MakeItem("001-A", "10.0.0.1", 0x0003);
    // Runs on the test's thread inside the first check, while the worker waits for the answer. The
    // site goes both to the retries and to the list, as the two counts checked later show. The
    // item is captured by reference and must outlive that check.
    host.onCheck = [&] {
        list.AddSite(&lost, true);
        list.Add(&lost, 0);
    };
    ASSERT_EQ(list.Start(), 0);
    // The first pass, then the one the adds woke: not due yet.
    ASSERT_TRUE(PumpUntil([&] { return host.checks >= 2; }));
    EXPECT_EQ(list.GetRetryCount(), 1);
    EXPECT_TRUE(host.connected.empty());
    ASSERT_TRUE(Pass(20000));
    EXPECT_TRUE(host.connected.empty()) << "20 s after the loss";

    // Together with the 20 s before, this makes the 30 s after which the site is due. The attempt
    // fails with the default result, so the site stays listed for another one.
    ASSERT_TRUE(Pass(10000));
    EXPECT_EQ(host.connected.size(), 1u) << "30 s after the loss";
    EXPECT_EQ(list.GetListCount(), 1);
    EXPECT_EQ(list.GetRetryCount(), 1);
    // Skips the header to the first item's state word, where the list keeps the number of failed
    // attempts.
    EXPECT_EQ(plat::ReadLe32(reinterpret_cast<const uint8_t*>(ListBytes().data()) + 8), 1u)
        << "the failed attempt counts";

    ASSERT_TRUE(Pass(30000));
    EXPECT_EQ(host.connected.size(), 2u);
    // Two attempts have been made, at 30 s and 60 s. This pass at 90 s makes no third one, and the
    // site is gone from both the list and the retries.
    ASSERT_TRUE(Pass(30000));
    EXPECT_EQ(host.connected.size(), 2u) << "the maximum of 2 attempts ends the retries";
    EXPECT_EQ(list.GetListCount(), 0);
    EXPECT_EQ(list.GetRetryCount(), 0);
}

TEST_F(AutoConnectListTest, ADueSiteIsReconnectedWithItsCamerasAndMosaic) {
    WriteSettings(1, 1);
    ASSERT_EQ(Open(), 0);
    const tagAUTO_CONNECT_ITEM lost = MakeItem("001-A", "10.0.0.1", 0x0101, 1);
    host.onCheck = [&] {
        list.AddSite(&lost, true);
        list.Add(&lost, 0);
    };
    host.connectResult = 0;
    host.searchShown = true;
    ASSERT_EQ(list.Start(), 0);
    ASSERT_TRUE(PumpUntil([&] { return host.checks >= 2; }));
    ASSERT_TRUE(Pass(30000));
    // A postponed attempt is not counted. With a maximum of 1, counting it would have used up the
    // only attempt, and the site could not connect on the next pass.
    EXPECT_TRUE(host.connected.empty()) << "the search layout postpones the attempt";
    EXPECT_EQ(list.GetListCount(), 1);
    EXPECT_EQ(list.GetRetryCount(), 1);

    host.searchShown = false;
    // The next attempt again comes a full 30 s later, not as soon as the search layout closes.
    ASSERT_TRUE(Pass(30000));
    ASSERT_EQ(host.connected, std::vector<std::string>{"001-A"});
    EXPECT_EQ(host.camerasOn, 0x0101);
    EXPECT_EQ(host.aliveSet, std::vector<int>{0}) << "the reused slot's alive time is now";
    EXPECT_EQ(list.GetRetryCount(), 0);
}

} // namespace
