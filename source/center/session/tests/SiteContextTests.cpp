/*
 * Drives the process-wide stack of site contexts through opening, choosing and closing slots, and
 * checks that its globals agree with one another afterwards. OpenSiteContext puts a session and
 * its store on top and makes them current; CloseSiteContext removes whichever slot is current, so
 * a test first chooses a slot and then closes it. Closing below the top shifts the later slots
 * down, and their Etc record, expiry state and alarm mark must shift with them. Some tests also
 * connect sessions to the fake site or load setup files written below a temporary station root.
 */
#include "SessionTestSupport.h"

#include "source/center/common/AppUtil.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteSetupStore.h"

#include <cstring>
#include <filesystem>
#include <set>

namespace {

using namespace session_test;

// Leaves the process-wide stack empty whatever a test did.
class SiteContexts : public SiteFixture {
protected:
    // Closes from the top down, so no slot has to move while the stack empties, and starts from
    // whatever slot a test that stopped early left current. The base class comes last because it
    // stops the fake site, to which open sessions may still be linked.
    void TearDown() override {
        while (g_nSiteTop >= 0) {
            g_SiteContexts.MakeCurrent(g_nSiteTop);
            CloseSiteContext();
        }
        FreeSiteGlobals();
        SiteFixture::TearDown();
    }
    // ASSERT_TRUE returns only from this helper: after a refused slot the failure is recorded and
    // the calling test carries on.
    static void MakeCurrent(int slot) { ASSERT_TRUE(g_SiteContexts.MakeCurrent(slot)); }
};

// Fills the stack to its limit, then closes a middle slot, the top slot and the rest, following
// the slots by marks set while opening.
TEST_F(SiteContexts, OpenSixteenMakeCurrentAndClose) {
    main.lanMode = true;
    for (int i = 0; i < kMaxSiteContexts; ++i) {
        ASSERT_TRUE(OpenSiteContext(&main));
        EXPECT_EQ(g_nSiteTop, i);
        EXPECT_EQ(g_nCurSite, i);
        ASSERT_NE(g_pCurSession, nullptr);
        ASSERT_NE(g_pCurSiteStore, nullptr);
        EXPECT_EQ(g_pCurSession->GetSessionIndex(), i);
        EXPECT_EQ(g_pCurSiteStore->m_nSiteModel, 2000);
        ASSERT_NE(g_pCurSiteStore->m_pSiteInfo, nullptr);
        // 2 is the state of a slot whose expiry has not been set; the expiry test below counts on
        // it too.
        EXPECT_EQ(g_anSiteExpiryState[i], 2);
        // Marks the store and the Etc record with the slot number so that a later move shows in
        // the values: slot 6 gets 6 and 106, and both must turn up at slot 5 once that slot is
        // closed.
        g_pCurSiteStore->m_wCameraMask1 = uint16_t(i);
        GetSiteEtcRecord(g_pCurSiteStore)[0] = uint8_t(100 + i);
    }
    EXPECT_EQ(g_pMainDlg, &main);
    EXPECT_EQ(g_bLanMode, 1);
    EXPECT_FALSE(OpenSiteContext(&main)); // the seventeenth
    EXPECT_EQ(g_nSiteTop, 15);

    // Close slot 5 while it is current: the later slots move down, renumbered, with their Etc.
    MakeCurrent(5);
    // Kept before the close, since the same session object has to reappear one slot lower, with
    // its index changed from 6 to 5.
    CServiceManager* sixth = g_apSiteSession[6];
    CloseSiteContext();
    EXPECT_EQ(g_nSiteTop, 14);
    EXPECT_EQ(g_nCurSite, 5);
    EXPECT_EQ(g_pCurSession, sixth);
    EXPECT_EQ(sixth->GetSessionIndex(), 5);
    EXPECT_EQ(g_pCurSiteStore->m_wCameraMask1, 6);
    // The record of old slot 6 now stands at 5 (106) and that of old slot 15 at 14 (115); the
    // vacated slot 15 is zeroed.
    EXPECT_EQ(g_aSiteEtc[5][0], 106);
    EXPECT_EQ(g_aSiteEtc[14][0], 115);
    EXPECT_EQ(g_aSiteEtc[15][0], 0);
    EXPECT_EQ(g_apSiteSession[15], nullptr);
    // Read holds the window's lock while the records are looked at. Ten moves are expected, from 6
    // to 5 up to 15 to 14, and one clear of slot 15. A wrong size leaves the lambda at once, which
    // keeps front and back off an empty vector.
    main.Read([&] {
        ASSERT_EQ(main.moves.size(), 10u);
        EXPECT_EQ(main.moves.front(), (std::pair<int, int>{6, 5}));
        EXPECT_EQ(main.moves.back(), (std::pair<int, int>{15, 14}));
        EXPECT_EQ(main.cleared, std::vector<int>{15});
    });

    // Closing the top makes the one below current.
    MakeCurrent(14);
    CloseSiteContext();
    EXPECT_EQ(g_nSiteTop, 13);
    EXPECT_EQ(g_nCurSite, 13);
    EXPECT_EQ(g_pCurSession, g_apSiteSession[13]);

    // No slot is chosen here: closing the top makes the one below current, so the next close takes
    // the top again.
    while (g_nSiteTop > 0)
        CloseSiteContext();
    EXPECT_EQ(g_nCurSite, 0);
    // The last close leaves the values that stand for no site: -1 for both indexes and null for
    // both pointers.
    CloseSiteContext();
    EXPECT_EQ(g_nSiteTop, -1);
    EXPECT_EQ(g_nCurSite, -1);
    EXPECT_EQ(g_pCurSession, nullptr);
    EXPECT_EQ(g_pCurSiteStore, nullptr);
}

// Closing slot 1 of three brings the third session down to slot 1, which is then the top. Closing
// slot 1 again has nothing above it to move, so the current index falls to 0.
TEST_F(SiteContexts, ThreeContextsClosingTheMiddle) {
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(OpenSiteContext(&main));
    CServiceManager* third = g_apSiteSession[2];
    MakeCurrent(1);
    CloseSiteContext();
    EXPECT_EQ(g_nSiteTop, 1);
    EXPECT_EQ(g_apSiteSession[1], third);
    EXPECT_EQ(third->GetSessionIndex(), 1);
    MakeCurrent(1);
    CloseSiteContext();
    EXPECT_EQ(g_nCurSite, 0);
}

// The watcher hears every current slot as it becomes current, whichever operation made it: an
// open, a choice, a close (the one below, or none); a refused choice tells nothing. Forgetting
// another watcher leaves it in place.
TEST_F(SiteContexts, TheWatcherIsToldEachCurrentSlot) {
    // Two watchers of one type: the first is registered, while the stranger is not and shows that
    // removing it disturbs nothing.
    struct Watcher : ICurrentSlotWatcher {
        virtual ~Watcher() = default;
        void OnCurrentSlot(int slot) override { told.push_back(slot); }
        std::vector<int> told;
    } watcher, stranger;
    g_SiteContexts.WatchCurrentSlot(&watcher);
    ASSERT_TRUE(OpenSiteContext(&main));
    ASSERT_TRUE(OpenSiteContext(&main));
    MakeCurrent(0);
    EXPECT_FALSE(g_SiteContexts.MakeCurrent(5));
    g_SiteContexts.UnwatchCurrentSlot(&stranger);
    CloseSiteContext();
    CloseSiteContext();
    // The watcher is a local of this test and TearDown still closes the site opened below, so it
    // must be unregistered before it goes out of scope.
    g_SiteContexts.UnwatchCurrentSlot(&watcher);
    ASSERT_TRUE(OpenSiteContext(&main));
    // In order: the two opens (0, 1), the choice of slot 0, the close of slot 0 that moves the
    // upper site into it (0 again), and the close that leaves no site (-1). The open after the
    // watcher was removed adds nothing.
    EXPECT_EQ(watcher.told, (std::vector<int>{0, 1, 0, 0, -1}));
    EXPECT_TRUE(stranger.told.empty());
}

// Runs the full stack over live links to show that the sessions keep their notices, answers and
// closes apart.
TEST_F(SiteContexts, SixteenLiveSessions) {
    for (int i = 0; i < kMaxSiteContexts; ++i) {
        ASSERT_TRUE(OpenSiteContext(&main));
        ASSERT_EQ(g_pCurSession->Connect("127.0.0.1", ("Site " + std::to_string(i)).c_str()), 0);
        ASSERT_TRUE(g_pCurSession->Login("code", "pw"));
    }
    // Waited for first, so that the notices switched on next have sixteen links to travel on.
    ASSERT_TRUE(site.WaitForControlLinks(kMaxSiteContexts, kAnswerWaitMs));
    // The site's alive notices reach the main window tagged with each session's slot.
    site.SetAliveInterval(20);
    // WaitFor runs this condition with the window's lock held, so it reads posted directly; Read
    // or CountPosts would lock the same mutex a second time. The set counts a slot once however
    // many notices it sends.
    ASSERT_TRUE(main.WaitFor([&] {
        std::set<uintptr_t> slots;
        for (const auto& p : main.posted)
            if (p.message == WM_SITE_ALIVE)
                slots.insert(p.wParam);
        return slots.size() == size_t(kMaxSiteContexts);
    }));
    site.SetAliveInterval(0);
    // Each asks its own question and gets its own answer.
    for (int i = 0; i < kMaxSiteContexts; ++i)
        EXPECT_EQ(g_apSiteSession[i]->Query1910(), 7);
    // Closes from the middle, at slots 7, 7, 6, 6 and so on down to 0, so that sessions with live
    // links are renumbered on the way.
    while (g_nSiteTop >= 0) {
        MakeCurrent(g_nSiteTop / 2);
        g_pCurSession->CloseConnect();
        CloseSiteContext();
    }
    EXPECT_TRUE(site.WaitForNoLinks(kAnswerWaitMs));
    // A close asked for on this side must not post the closed message; it is counted after the
    // links are gone.
    EXPECT_EQ(main.CountPosts(WM_SITE_SESSION_CLOSED), 0);
}

TEST_F(SiteContexts, StoreLoadsAndSaves) {
    ASSERT_TRUE(OpenSiteContext(&main));
    CSiteSetupStore& store = *g_pCurSiteStore;
    // The store gets paths with backslashes below the application directory, while the files are
    // written with slashes below the station root. The loads succeed only if both lead to the same
    // place.
    const std::string folder = GetAppDirectory() + "\\dizude\\S\\";
    // The sizes are chosen for the indexes read below: 10 bytes reach index 9 but not 10, and 2432
    // bytes reach index 2431.
    station.WriteFile("dizude/S/HWSetup.dat", std::string(10, '\x07'));
    station.WriteFile("dizude/S/ACSetup.dat", std::string(600, '\x08'));
    // The length is given because the text holds zero bytes, where the constructor would otherwise
    // stop. The first four bytes read as a little-endian 1; the 9 after them does not enter the
    // value.
    station.WriteFile("dizude/S/CCSetup.dat", std::string("\x01\x00\x00\x00\x09", 5));
    station.WriteFile("dizude/S/Ptzspec.dat", std::string(2432, '\x0A'));
    station.WriteFile("dizude/S/Etc.dat", std::string(150, '\x0B'));

    ASSERT_TRUE(store.LoadHwSetup(folder + "hwsetup.dat")); // names are found ignoring case
    EXPECT_EQ(store.m_bHwLoaded, 1);
    EXPECT_EQ(store.m_abHwSetup[9], 7);
    EXPECT_EQ(store.m_abHwSetup[10], 0); // a shorter file leaves the rest zero
    ASSERT_TRUE(store.LoadAcSetup(folder + "ACSetup.dat"));
    EXPECT_EQ(store.m_abAcSetup[499], 8);
    ASSERT_TRUE(store.LoadCcSetup(folder + "CCSetup.dat"));
    EXPECT_EQ(store.m_nCcValue, 1);
    ASSERT_TRUE(store.LoadPtzSpec(folder + "Ptzspec.dat"));
    EXPECT_EQ(store.m_abPtzSpec[2431], 10);
    ASSERT_TRUE(store.LoadEtcSetup(folder + "Etc.dat"));
    EXPECT_EQ(store.m_bEtcLoaded, 1);
    // The Etc bytes arrive in the global record of the store's slot, here 0, while the loaded flag
    // is set in the store.
    EXPECT_EQ(g_aSiteEtc[0][99], 0x0B);

    store.m_abHwSetup[0] = 0x55;
    ASSERT_TRUE(store.SaveHwSetup(folder + "HWSetup.dat"));
    // The save writes the whole block, so the file that held 10 bytes now has the full size.
    EXPECT_EQ(testing_support::TempStation::ReadFile(station.Root() / "dizude/S/HWSetup.dat").size(),
              CSiteSetupStore::kHwSetupSize);

    // Missing files: false, and the blocks are left clear.
    EXPECT_FALSE(store.LoadCcSetup(folder + "missing.dat"));
    // The 1 from the earlier load must not outlive the failed one, nor may the 0x55 in the first
    // hardware byte below.
    EXPECT_EQ(store.m_nCcValue, 0);
    EXPECT_FALSE(store.LoadHwSetup(folder + "missing.dat"));
    EXPECT_EQ(store.m_bHwLoaded, 0);
    EXPECT_EQ(store.m_abHwSetup[0], 0);
    EXPECT_FALSE(store.LoadEtcSetup(folder + "missing.dat"));
    EXPECT_EQ(store.m_bEtcLoaded, 0);
    EXPECT_FALSE(store.SaveHwSetup(folder + "no-such-folder\\HWSetup.dat"));
}

// By the time CloseConnect returns, Ptzspec.dat is gone from the folder named like the site that
// was passed to Connect.
TEST_F(SiteContexts, ClosingASessionRemovesItsPtzSpecification) {
    ASSERT_TRUE(OpenSiteContext(&main));
    const auto ptzFile = station.WriteFile("dizude/Site P/Ptzspec.dat", "spec");
    ASSERT_EQ(g_pCurSession->Connect("127.0.0.1", "Site P"), 0);
    g_pCurSession->CloseConnect();
    EXPECT_FALSE(std::filesystem::exists(ptzFile));

    // A site name that would lead out of the site folder removes nothing.
    const auto outside = station.WriteFile("dizude/Ptzspec.dat", "keep");
    ASSERT_EQ(g_pCurSession->Connect("127.0.0.1", ".."), 0);
    g_pCurSession->CloseConnect();
    EXPECT_TRUE(std::filesystem::exists(outside));
}

TEST_F(SiteContexts, MakingASlotCurrentSetsTheIndexAndBothPointersOrNothing) {
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(OpenSiteContext(&main));
    // With three slots open, 0 to 2 are accepted. 3 lies inside the array but is not open, and the
    // others lie outside it.
    const struct {
        int slot;
        bool made;
    } cases[] = {{0, true},  {2, true}, {1, true}, {3, false}, {-1, false}, {kMaxSiteContexts, false},
                 {-7, false}};
    for (const auto& c : cases) {
        // A refused choice has to leave this index in force: slot 1 is the last one accepted, so
        // the four refusals after it keep index, session and store at 1.
        const int before = g_nCurSite;
        EXPECT_EQ(g_SiteContexts.MakeCurrent(c.slot), c.made) << c.slot;
        const int now = c.made ? c.slot : before;
        EXPECT_EQ(g_nCurSite, now) << c.slot;
        EXPECT_EQ(g_pCurSession, g_apSiteSession[now]) << c.slot;
        EXPECT_EQ(g_pCurSiteStore, g_apSiteStore[now]) << c.slot;
        EXPECT_EQ(g_pCurSession->GetSessionIndex(), now) << c.slot;
    }

    // A context is found again by its store after a slot below it closed.
    CSiteSetupStore* third = g_apSiteStore[2];
    MakeCurrent(0);
    CloseSiteContext();
    // The store went from slot 2 to slot 1 when slot 0 closed, so its old index would no longer
    // find it.
    ASSERT_TRUE(g_SiteContexts.MakeCurrentHolding(third));
    EXPECT_EQ(g_nCurSite, 1);
    EXPECT_EQ(g_pCurSiteStore, third);
    EXPECT_EQ(g_pCurSession, g_apSiteSession[1]);
    EXPECT_EQ(g_pCurSession->GetSessionIndex(), 1);
    // A store no slot holds changes nothing.
    MakeCurrent(0);
    // This store was not opened through the stack, so the search must fail; null must be refused
    // too and not match an empty slot.
    CSiteSetupStore outside;
    EXPECT_FALSE(g_SiteContexts.MakeCurrentHolding(&outside));
    EXPECT_FALSE(g_SiteContexts.MakeCurrentHolding(nullptr));
    EXPECT_EQ(g_nCurSite, 0);
    EXPECT_EQ(g_pCurSiteStore, g_apSiteStore[0]);
}

TEST_F(SiteContexts, ExpiryStatesMoveWithTheirSlotsAndOutsideSlotsAreIgnored) {
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(OpenSiteContext(&main));
    g_SiteContexts.SetExpiryState(1, 0);
    g_SiteContexts.SetExpiryState(2, 1);
    g_SiteContexts.SetExpiryState(-1, 5);
    g_SiteContexts.SetExpiryState(kMaxSiteContexts, 5);
    MakeCurrent(0);
    CloseSiteContext();
    // Closing slot 0 brings the 0 and the 1 down from slots 1 and 2, and slot 2 is back at 2. A 5
    // here would mean that an index outside the array had reached a slot.
    const int32_t expected[kMaxSiteContexts] = {0, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
    for (int i = 0; i < kMaxSiteContexts; ++i)
        EXPECT_EQ(g_anSiteExpiryState[i], expected[i]) << i;
}

// An alarm's mark belongs to its site: it moves down with the slot when an earlier slot closes,
// goes with its own slot, and a site opened later never finds one.
TEST_F(SiteContexts, AnAlarmMarkMovesWithItsSiteAndNeverReachesALaterSite) {
    // The slots are counted before the close, with two sites open. If the marked site stays, it
    // stands in slot 0 afterwards.
    struct Case {
        const char* name;
        int alarmSlot;  // of the two sites open first
        int closedSlot; // then closed
        bool alarmSiteStays;
    };
    const Case cases[] = {
        {"an operator's site before the alarm site closes", 1, 0, true},
        {"the alarm site closes before an operator's site", 0, 0, false},
        {"the alarm site closes after an operator's site", 1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(OpenSiteContext(&main));
        ASSERT_TRUE(OpenSiteContext(&main));
        g_SiteContexts.MarkAlarmSlot(c.alarmSlot);
        const CServiceManager* alarmSite = g_apSiteSession[c.alarmSlot];
        MakeCurrent(c.closedSlot);
        CloseSiteContext();
        // A third site opens on top.
        ASSERT_TRUE(OpenSiteContext(&main));
        // One site is left after the close, so the new one lands in slot 1. In the third case that
        // is the slot that carried the mark, where a leftover would show.
        ASSERT_EQ(g_nSiteTop, 1);
        EXPECT_FALSE(g_SiteContexts.IsAlarmSlot(1)) << "the new site has its own rights";
        EXPECT_EQ(g_SiteContexts.IsAlarmSlot(0), c.alarmSiteStays);
        if (c.alarmSiteStays) {
            EXPECT_EQ(g_apSiteSession[0], alarmSite);
        }
        // The next case counts its slots from 0, so the stack is emptied first.
        while (g_nSiteTop >= 0) {
            MakeCurrent(g_nSiteTop);
            CloseSiteContext();
        }
    }
    // Only an open slot takes a mark.
    ASSERT_TRUE(OpenSiteContext(&main));
    // One site is open, so slot 1 is inside the array but empty.
    for (int slot : {-1, 1, kMaxSiteContexts}) {
        g_SiteContexts.MarkAlarmSlot(slot);
        EXPECT_FALSE(g_SiteContexts.IsAlarmSlot(slot)) << slot;
    }
    // Slot 1 opens only now; the mark tried on it while it was empty must not have been kept for
    // it.
    ASSERT_TRUE(OpenSiteContext(&main));
    EXPECT_FALSE(g_SiteContexts.IsAlarmSlot(1));
}

TEST_F(SiteContexts, TheTestInstallerGivesBackThePreviousStack) {
    main.lanMode = true;
    ASSERT_TRUE(OpenSiteContext(&main));
    ASSERT_TRUE(OpenSiteContext(&main));
    // Makes the current slot differ from the top, so that the two indexes are checked apart after
    // the restore.
    MakeCurrent(0);
    CServiceManager* const sessions[2] = {g_apSiteSession[0], g_apSiteSession[1]};
    // Declared outside the inner block so that they outlive the installer, which puts their
    // addresses in slot 3.
    CServiceManager session;
    CSiteSetupStore store;
    {
        ScopedSiteContexts installed;
        // Installing at 3 makes that slot both top and current, although the slots below it are
        // empty.
        installed.Empty().Install(3, &session, &store).SetExpiryState(3, 0).SetLanMode(false);
        installed.Etc(3)[0] = 9;
        EXPECT_EQ(g_nSiteTop, 3);
        EXPECT_EQ(g_nCurSite, 3);
        EXPECT_EQ(g_pCurSession, &session);
        EXPECT_EQ(g_pCurSiteStore, &store);
        EXPECT_EQ(session.GetSessionIndex(), 3);
        EXPECT_EQ(g_apSiteSession[0], nullptr);
        EXPECT_EQ(g_anSiteExpiryState[3], 0);
        EXPECT_EQ(GetSiteEtcRecord(&store)[0], 9);
        EXPECT_EQ(g_bLanMode, 0);
    }
    // The installer's destructor ran at the closing brace, so indexes, pointers, expiry state, Etc
    // record and LAN mode are back, and the two sites are still open for TearDown to close.
    EXPECT_EQ(g_nSiteTop, 1);
    EXPECT_EQ(g_nCurSite, 0);
    EXPECT_EQ(g_apSiteSession[0], sessions[0]);
    EXPECT_EQ(g_apSiteSession[1], sessions[1]);
    EXPECT_EQ(g_apSiteSession[3], nullptr);
    EXPECT_EQ(g_pCurSession, sessions[0]);
    EXPECT_EQ(g_pCurSiteStore, g_apSiteStore[0]);
    EXPECT_EQ(g_anSiteExpiryState[3], 2);
    EXPECT_EQ(g_aSiteEtc[3][0], 0);
    EXPECT_EQ(g_bLanMode, 1);
    EXPECT_EQ(g_pMainDlg, &main);
}

} // namespace
