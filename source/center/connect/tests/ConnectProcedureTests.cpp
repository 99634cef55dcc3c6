// Start-up settings: the saved connection type and its effect on g_bLanMode, and the client
// options loaded (or made with the start-up defaults) while the main window initialises; the site
// a procedure connects while its dialogs serve the window.
#include "source/center/connect/ConnectProcedure.h"

#include "platform/base/DriveMap.h"
#include "source/center/common/ClientConfig.h"
#include "source/center/common/ModemSettings.h"
#include "source/center/connect/tests/ConnectMainWindowDouble.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"
#include "source/center/session/tests/ScopedSiteContexts.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

namespace {

// The tests run the real procedure against files in a temporary station, so what they check is the
// round trip through the settings files as well as the values handed back.
class ConnectProcedureTest : public ::testing::Test {
protected:
    // Writes the modem file through its own class, so the tests need not know its layout. A failed
    // ASSERT leaves this helper only: the test is marked failed but goes on.
    void SaveModem(int32_t type, int32_t p1, int32_t p2, int32_t p3) {
        CModemSettings settings;
        settings.SetConnectType(type);
        settings.SetDialParam1(p1);
        settings.SetDialParam2(p2);
        settings.SetDialParam3(p3);
        ASSERT_TRUE(settings.Save());
    }
    std::filesystem::path ConfigFile() const { return station.Root() / "Data" / "rx6100cA.cfg"; }

    testing_support::TempStation station;
    CConnectProcedure procedure;
    session_test::ScopedSiteContexts contexts; // the LAN mode the tests change, given back
};

// The first two parameters come back one higher than stored and the third as stored: 4, 5, 6 is
// read as 5, 6, 6, and a stored -1 becomes 0. Among the types tried, 3 sets the LAN mode and 0 and
// 2 clear it.
TEST_F(ConnectProcedureTest, ReadModemSettingsGivesTheParametersAndSetsTheLanMode) {
    struct Case {
        int32_t type, p1, p2, p3;
        int32_t outP1, outP2, outP3;
        uint8_t lan;
    };
    const Case cases[] = {
        {3, 4, 5, 6, 5, 6, 6, 1},
        {0, -1, -1, -1, 0, 0, -1, 0},
        {2, 0, 9, 7, 1, 10, 7, 0},
        // Whatever the file holds, the + 1 wraps as a 32-bit word does.
        {3, INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN, INT32_MIN + 1, INT32_MAX, 1},
    };
    for (const Case& c : cases) {
        SaveModem(c.type, c.p1, c.p2, c.p3);
        contexts.SetLanMode(c.lan ? 0 : 1); // the opposite, so the change shows
        // No case expects 99, so an output that the call leaves alone fails its check.
        int32_t type = 99, p1 = 99, p2 = 99, p3 = 99;
        EXPECT_TRUE(procedure.ReadModemSettings(type, p1, p2, p3)) << c.type;
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(p1, c.outP1) << c.type;
        EXPECT_EQ(p2, c.outP2) << c.type;
        EXPECT_EQ(p3, c.outP3) << c.type;
        EXPECT_EQ(g_bLanMode, c.lan) << c.type;
    }
}

// No modem file is saved here. The call then answers false and sets the three parameters to -1,
// yet leaves the type and the LAN mode alone. Both starting modes are tried, since with one alone
// a reset to that value would go unseen.
TEST_F(ConnectProcedureTest, WithoutTheModemFileTheLanModeKeepsItsValue) {
    for (uint8_t before : {uint8_t{0}, uint8_t{1}}) {
        contexts.SetLanMode(before);
        int32_t type = 42, p1 = 0, p2 = 0, p3 = 0;
        EXPECT_FALSE(procedure.ReadModemSettings(type, p1, p2, p3));
        EXPECT_EQ(type, 42) << "the type is left as it was";
        EXPECT_EQ(p1, -1);
        EXPECT_EQ(p2, -1);
        EXPECT_EQ(p3, -1);
        EXPECT_EQ(g_bLanMode, before);
    }
}

TEST_F(ConnectProcedureTest, ANewStationGetsBothStatusBarsAndTheDriveOfItsRootSaved) {
    // Drive D is mapped to the folder above the station root, so the letter saved below has to be
    // worked out from where the root lies.
    ASSERT_TRUE(plat::SetDriveFolder('D', station.Root().parent_path()));
    std::filesystem::create_directories(station.Root() / "Data");
    SaveModem(MODEM_CONNECT_LAN, -1, -1, -1);
    CClientConfig config;
    // These two values differ from the defaults, so the checks for 60 and 0 show that the load
    // replaces what the caller's object held before.
    config.SetReconnectSec(5);
    config.SetSaveNowScreen(1);
    EXPECT_TRUE(procedure.LoadClientConfig(config));
    EXPECT_EQ(g_bLanMode, 1) << "the connection type was read first";
    EXPECT_EQ(config.GetReconnectSec(), 60);
    EXPECT_NE(config.GetControlStatusBar(), 0);
    EXPECT_NE(config.GetSensorStatusBar(), 0);
    EXPECT_EQ(config.GetRecord().dwFlags, CLIENT_CONFIG_FLAG_CONTROL_BAR | CLIENT_CONFIG_FLAG_SENSOR_BAR);
    EXPECT_EQ(config.GetDisplayMode(), 0);
    EXPECT_EQ(config.GetSaveNowScreen(), 0);
    EXPECT_EQ(config.GetSaveSearchData(), 0);
    EXPECT_EQ(config.GetRenderMode(), 0);
    EXPECT_EQ(config.GetSaveDrive(), 'D') << "the drive that holds the station root";
    // The file is the bare record, byte for byte, with nothing before or after it. A change to the
    // layout of tagCLIENT_CONFIG therefore changes the file too.
    const std::string saved = testing_support::TempStation::ReadFile(ConfigFile());
    ASSERT_EQ(saved.size(), sizeof(tagCLIENT_CONFIG));
    EXPECT_EQ(std::memcmp(saved.data(), &config.GetRecord(), saved.size()), 0);
}

// A file of the right length is used as it stands, and the load succeeds although this station has
// no modem file.
TEST_F(ConnectProcedureTest, StoredOptionsAreTakenAsTheyAreAndNotRewritten) {
    tagCLIENT_CONFIG stored{};
    stored.nMark = 1;
    stored.nReconnectSec = 120;
    stored.dwFlags = CLIENT_CONFIG_FLAG_SENSOR_BAR;
    // The display mode is stored as 1 but reads 0 after the load. The reset touches the loaded
    // object alone, as the unchanged bytes and write time below show.
    stored.nDisplayMode = 1;
    stored.bSaveSearchData = 1;
    stored.szSaveDrive[0] = 'F';
    const std::string bytes(reinterpret_cast<const char*>(&stored), sizeof stored);
    station.WriteFile("Data/rx6100cA.cfg", bytes);
    const auto stamp = std::filesystem::last_write_time(ConfigFile());
    CClientConfig config;
    EXPECT_TRUE(procedure.LoadClientConfig(config));
    EXPECT_EQ(config.GetReconnectSec(), 120);
    EXPECT_EQ(config.GetControlStatusBar(), 0);
    EXPECT_NE(config.GetSensorStatusBar(), 0);
    EXPECT_EQ(config.GetDisplayMode(), 0) << "reset on every load";
    EXPECT_EQ(config.GetSaveSearchData(), 1);
    EXPECT_EQ(config.GetSaveDrive(), 'F');
    EXPECT_EQ(testing_support::TempStation::ReadFile(ConfigFile()), bytes);
    EXPECT_EQ(std::filesystem::last_write_time(ConfigFile()), stamp);
}

TEST_F(ConnectProcedureTest, AnOptionsFileOfAnotherLengthGivesTheStartUpDefaults) {
    std::filesystem::create_directories(station.Root() / "Data");
    // The length alone decides here: the content is not taken as options, the two status bar flags
    // come from the defaults, and the file is replaced by one of the full record size.
    station.WriteFile("Data/rx6100cA.cfg", std::string(67, '\x7F'));
    CClientConfig config;
    EXPECT_TRUE(procedure.LoadClientConfig(config));
    EXPECT_EQ(config.GetRecord().dwFlags, CLIENT_CONFIG_FLAG_CONTROL_BAR | CLIENT_CONFIG_FLAG_SENSOR_BAR);
    EXPECT_EQ(testing_support::TempStation::ReadFile(ConfigFile()).size(), sizeof(tagCLIENT_CONFIG));
}

// The site tree serves the window while the person picks: what the window does meanwhile runs in
// it. The connect dialog records the session and store it is given and connects.
class RecordingWindows : public CConnectWindows {
public:
    // The request is copied so that the test can look at its session and store after the procedure
    // has returned.
    CLanConnectOutcome RunLanConnect(const CLanConnectRequest& request) override {
        given = request;
        return {kConnectDialogOk, 0, false, false};
    }
    // Running meanwhile before the pick is filled in puts the change of contexts inside the time
    // the tree is open. A test must set meanwhile first, because calling an empty std::function
    // throws.
    int RunSiteTree(int, CSiteSetupStore* store, CSiteInfo& picked) override {
        treeStore = store;
        meanwhile();
        std::strcpy(picked.szSiteID, "LOBBY");
        std::strcpy(picked.szAddress, "127.0.0.1");
        return kConnectDialogOk;
    }
    void ShowMessage(const std::string&) override {}
    // The work runs directly, without a message loop, so in these tests the contexts change during
    // the tree and not during this call.
    void RunWhilePumping(const std::function<void()>& fn) override { fn(); }
    bool RunSetupSheet(int32_t&, uint32_t&) override { return false; }
    int RunDialProgress(CRasDialer*, const CSiteInfo&, bool) override { return kConnectDialogCancel; }

    std::function<void()> meanwhile;
    // Kept only to compare addresses; the test owns the store.
    CSiteSetupStore* treeStore = nullptr;
    CLanConnectRequest given;
};

// Connect picks its site in slot 1; while the tree is open another site becomes current, or the
// site below closes and slot 1's context moves down to slot 0. The site is connected in the context
// Connect began in, wherever it is now, and that context is current after the adoption.
TEST_F(ConnectProcedureTest, TheSitePickedIsConnectedInTheContextTheCommandBeganIn) {
    // meanwhile is what happens to the slots under the open tree, and slotAfter is where the
    // context that Connect began in must be found afterwards.
    struct Case {
        const char* what;
        std::function<void(session_test::ScopedSiteContexts&, CServiceManager&, CSiteSetupStore&)> meanwhile;
        int slotAfter;
    };
    // In the first case the context stays in slot 1 and only the current slot changes, so Connect
    // has to make slot 1 current again. In the second the same session and store move to slot 0
    // and slot 1 is emptied, so a remembered slot number would lead to an empty slot.
    const Case cases[] = {
        {"another site made current", [](auto& ctx, auto&, auto&) { ctx.MakeCurrent(0); }, 1},
        {"the site below closed",
         [](auto& ctx, CServiceManager& session, CSiteSetupStore& store) {
             ctx.Put(0, &session, &store).Put(1, nullptr, nullptr).SetTop(0).MakeCurrent(0);
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case sets up its own slots, because the second one rearranges them and would
        // otherwise spoil the start of a later case.
        session_test::ScopedSiteContexts slots;
        CServiceManager below, session;
        CSiteSetupStore belowStore, store;
        store.m_pSiteInfo = std::make_unique<CSiteInfo>();
        slots.Install(0, &below, &belowStore).Install(1, &session, &store);
        CConnectMainWindowDouble main;
        RecordingWindows windows;
        // The lambda holds references to this round's objects, which is enough because the tree
        // runs inside the ConnectLanInteractive call below.
        windows.meanwhile = [&] { c.meanwhile(slots, session, store); };
        CConnectProcedure connect;
        // The procedure reaches its window and dialogs through these two pointers, so they are set
        // before the connection starts.
        connect.SetHost(&main, &windows);

        EXPECT_TRUE(connect.ConnectLanInteractive(false));
        // The addresses tell the two contexts apart: receiving below or belowStore would mean that
        // the procedure had followed the current slot instead of its own context.
        EXPECT_EQ(windows.treeStore, &store);
        EXPECT_EQ(windows.given.session, &session);
        EXPECT_EQ(windows.given.store, &store);
        EXPECT_EQ(g_nCurSite, c.slotAfter);
        EXPECT_EQ(g_pCurSiteStore, &store);
    }
}

} // namespace
