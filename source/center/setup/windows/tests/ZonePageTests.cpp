// The Astra Zone page against the fake site: the site's zones shown, one moved and one drawn with
// the mouse, SAVE writing AstraZone.DAT whole and the site storing it; the picture with its zones
// on a grabbed page; the keypad's hold rule on the manual clock with the commands (600) as the
// site receives them; the stop of a movement when the page is left or the sheet closes; values from
// the file that name no list entry.
#include "source/center/setup/windows/AstraPreset.h"

#include "platform/base/Clock.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/UiThread.h"
#include "source/center/session/ServiceCodes.h"
#include "source/center/session/tests/SessionMainWindowDouble.h"
#include "source/center/setup/windows/DizudeSetupSheet.h"
#include "source/center/setup/windows/HeightSetup.h"
#include "source/center/setup/windows/tests/SetupWindowFixture.h"
#include "source/center/tools/ptz/PtzSpec.h"
#include "testing/fakesite/PtzMoves.h"
#include "testing/ui/Input.h"

#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using setup_test::SetupWindowTest;
using Page = CAstraPreset;
using fakesite::PtzMove;

constexpr uint32_t kFrameWaitMs = 5000;

// The main window as the session sees it. The session asks it for the user's PTZ priority on the
// page's worker as it writes each PTZ command: a step the test sets runs at the next lookup, and
// the command is written when the step has returned.
class PriorityLookup : public CSessionMainWindowDouble {
public:
    void AtNextLookup(std::function<void()> step) {
        std::lock_guard guard(m_lock);
        m_step = std::move(step);
    }
    bool GetPtzUserPriority(uint32_t& priority) override {
        std::function<void()> step;
        {
            std::lock_guard guard(m_lock);
            step = std::exchange(m_step, nullptr);
        }
        if (step)
            step();
        priority = 1; // the priority of a station without a main window
        return true;
    }

private:
    std::mutex m_lock;
    std::function<void()> m_step;
};

class ZonePageTest : public SetupWindowTest {
protected:
    void SetUp() override {
        SetupWindowTest::SetUp();
        host.psa = kPsaZone;
        host.psa1 = 4; // the PTZ right
        host.camState = 0xFFFF;
        site.UpdateState([](fakesite::SiteState& s) {
            s.liveWidth = 320;
            s.liveHeight = 240;
        });
        std::memset(zones, 0, sizeof zones);
        tagZONE_SETUP& z = zones[0];
        z.enabled = 1;
        z.showNames = 1;
        const int32_t door[4] = {30, 30, 110, 90};
        std::memcpy(z.rect[0], door, sizeof door);
        std::strcpy(z.name[0], "Door");
        z.gotoPreset[0] = 3;
        z.dwell[0] = 15;
        z.percent[0] = 20;
        z.output[0] = 3;
        z.camera[0] = 2;
        z.cameraPreset[0] = 4;
        z.reserved2[0] = 0x5A5A;
        z.sensitivity = 4;
        z.refresh = 12;
        z.startHour = 8;
        z.startMinute = 30;
        z.endHour = 24;
        z.endMinute = 15;
    }
    void ConnectWithCameras() {
        Connect();
        for (int c = 0; c < 3; ++c) {
            store.m_abHwSetup[c] = 0x11; // a pan/tilt camera in use
            std::snprintf(reinterpret_cast<char*>(store.m_abHwSetup) + 16 + 14 * c, 14, "Cam%d", c + 1);
        }
        store.m_abAcSetup[0] = 1;
        store.m_abAcSetup[2] = 1;
    }
    void PutZones() { SiteFile("AstraZone.DAT", zones, sizeof zones); }
    void RunSheet(const std::function<void(CDizudeSetupSheet&, Page&)>& action) {
        prompter.AnswerModal(IDOK, [&](CWnd& w) {
            auto& sheet = static_cast<CDizudeSetupSheet&>(w);
            Page* page = nullptr;
            for (int i = 0; i < sheet.GetPageCount() && !page; ++i)
                page = dynamic_cast<Page*>(sheet.GetPage(i));
            ASSERT_NE(page, nullptr);
            sheet.SetActivePage(page);
            ASSERT_NE(page->m_hWnd, nullptr);
            action(sheet, *page);
            sheet.CloseSheet();
        });
        CDizudeSetupLauncher launcher;
        launcher.OpenSetupSheet(nullptr, CurrentSiteHandle());
    }
    static void Drag(Page& page, CPoint from, const std::vector<CPoint>& moves, bool newZone) {
        for (size_t i = newZone ? 1 : 0; i < moves.size(); ++i)
            testing_ui::QueueMouseMove(page, moves[i]);
        testing_ui::QueueMouseRelease(page, moves.back());
        testing_ui::PressMouse(page, from);
        if (newZone)
            testing_ui::MoveMouse(page, moves.front());
        testing_ui::ProcessEvents();
    }
    static int Selected(Page& page, int id) {
        return static_cast<CComboBox*>(page.GetDlgItem(id))->GetCurSel();
    }
    // The PTZ movements the site has received once everything sent before now has arrived.
    std::vector<PtzMove> Moves() {
        testing_ui::RunOffUiThread([&] { session.RequestOutputState(); });
        EXPECT_TRUE(site.WaitForFrame(SVC_PTZ_OUTPUT_STATE_REQ, kFrameWaitMs));
        const std::vector<PtzMove> moves = fakesite::PtzMoves(site.Received());
        site.ClearReceived();
        return moves;
    }
    static CWnd& Button(Page& page, int id) { return *page.GetDlgItem(id); }
    // Holds the calling worker until the manual clock, which the page's pumping waits move on,
    // stands ms after from, or until done answers true; 20 s of real time at most.
    static void HoldUntil(uint32_t from, uint32_t ms, const std::function<bool()>& done = {}) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (plat::GetTickCount() - from < ms && !(done && done()) &&
               std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Shown by the page (the sheet itself may not be on screen yet).
    static bool Shown(Page& page, int id) { return (page.GetDlgItem(id)->GetStyle() & WS_VISIBLE) != 0; }

    tagZONE_SETUP zones[16];
    PriorityLookup mainWindow;
};

TEST_F(ZonePageTest, ZonesMovedAndDrawnByMouseAreSavedWholeToTheSite) {
    PutZones();
    ConnectWithCameras();
    QImage shown;
    RunSheet([&](CDizudeSetupSheet&, Page& page) {
        ASSERT_EQ(page.GetCamera(), 1);
        ASSERT_EQ(page.GetSelectedZone(), 0);
        EXPECT_EQ(page.GetDlgItemText(Page::IDC_AREA_NAME), "Door");
        EXPECT_EQ(page.GetDlgItemText(Page::IDC_DWELL), "15");
        EXPECT_EQ(page.GetDlgItemText(Page::IDC_PERCENT), "20");
        EXPECT_EQ(page.GetDlgItemText(Page::IDC_BLOCK_COUNT), "9"); // 8 x 6 blocks at 20 %
        EXPECT_EQ(Selected(page, Page::IDC_GOTO_PRESET), 3);
        EXPECT_EQ(Selected(page, Page::IDC_OUTPUT), 2); // "---", "1", "3"
        EXPECT_EQ(Selected(page, Page::IDC_CAMERA_ID), 2);
        EXPECT_EQ(page.GetDlgItemText(Page::IDC_CAMERA_ID), "Cam2");
        EXPECT_EQ(Selected(page, Page::IDC_CAMERA_PRESET), 4);
        EXPECT_EQ(page.GetDlgItemText(Page::IDC_START_HOUR), "08");
        EXPECT_EQ(page.GetDlgItemText(Page::IDC_START_MINUTE), "30");
        // End hour 24 forces the end minute to 0 and locks it.
        EXPECT_EQ(page.GetDlgItemText(Page::IDC_END_MINUTE), "00");
        EXPECT_FALSE(page.GetDlgItem(Page::IDC_END_MINUTE)->IsWindowEnabled());
        EXPECT_EQ(page.GetDlgItemText(Page::IDC_SENSITIVITY_VALUE), "4");
        EXPECT_EQ(page.GetDlgItemText(Page::IDC_REFRESH_VALUE), "12");

        // The door is moved by its body; a second zone is drawn and fitted to the 4-pixel grid.
        Drag(page, CPoint(70, 60), {CPoint(80, 65), CPoint(90, 70)}, false);
        EXPECT_EQ(page.GetZoneRect(0), CRect(50, 40, 130, 100));
        Drag(page, CPoint(150, 50), {CPoint(160, 60), CPoint(201, 101)}, true);
        EXPECT_EQ(page.GetZoneRect(1), CRect(150, 50, 198, 98));
        EXPECT_EQ(page.GetSelectedZone(), 1);
        EXPECT_EQ(page.GetDlgItemText(Page::IDC_AREA_NAME), "Area 02");
        EXPECT_EQ(page.GetDlgItemText(Page::IDC_DWELL), "10");
        EXPECT_EQ(page.GetDlgItemText(Page::IDC_PERCENT), "5");
        // A name longer than its field keeps 19 characters and the NUL.
        page.SetDlgItemText(Page::IDC_AREA_NAME, "Loading bay number twenty-two");
        testing_ui::ProcessEvents();
        // A zone dragged smaller than 8 x 8 is dropped.
        Drag(page, CPoint(250, 200), {CPoint(252, 202), CPoint(255, 204)}, true);
        EXPECT_EQ(page.GetZoneRect(2), CRect());

        shown = testing_ui::Grab(page);
        site.ClearReceived();
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_SAVE));
        EXPECT_EQ(UploadedNames(), (std::vector<std::string>{"AstraZone.dat"}));
    });

    // The picture with both zones' green outlines and names.
    ASSERT_FALSE(shown.isNull());
    const QColor green(0, 255, 0);
    EXPECT_EQ(shown.pixelColor(50, 70), green);  // the door's left edge
    EXPECT_EQ(shown.pixelColor(197, 56), green); // the new zone's right edge
    std::set<QRgb> colours;
    for (int x = 220; x < 320; x += 7)
        for (int y = 120; y < 240; y += 7)
            colours.insert(shown.pixel(x, y));
    EXPECT_GT(colours.size(), 3u) << "the still picture fills the box";

    const std::string sent = SiteBytes("AstraZone.DAT");
    ASSERT_EQ(sent.size(), sizeof zones);
    tagZONE_SETUP back[16];
    std::memcpy(back, sent.data(), sizeof back);
    const tagZONE_SETUP& z = back[0];
    EXPECT_EQ((std::vector<int>(z.rect[0], z.rect[0] + 4)), (std::vector<int>{50, 40, 130, 100}));
    EXPECT_EQ((std::vector<int>(z.rect[1], z.rect[1] + 4)), (std::vector<int>{150, 50, 198, 98}));
    EXPECT_EQ((std::vector<int>(z.rect[2], z.rect[2] + 4)), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_STREQ(z.name[0], "Door");
    EXPECT_EQ(std::string(z.name[1], 20), std::string("Loading bay number ") + '\0');
    EXPECT_EQ(z.dwell[1], 10);
    EXPECT_EQ(z.percent[1], 5);
    EXPECT_EQ(z.gotoPreset[0], 3);
    EXPECT_EQ(z.output[0], 3);
    EXPECT_EQ(z.camera[0], 2);
    EXPECT_EQ(z.reserved2[0], 0x5A5A); // kept as read
    EXPECT_EQ(z.endMinute, 0);
    EXPECT_EQ(back[1].showNames, 0);
}

TEST_F(ZonePageTest, EachCameraKeepsItsOwnZonesUntilThePageIsLeft) {
    host.psa1 = 4 | kPsa1Ruler; // the ruler page too, to leave to
    PutZones();
    ConnectWithCameras();
    RunSheet([&](CDizudeSetupSheet& sheet, Page& page) {
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_CAMERA_FIRST + 1));
        ASSERT_EQ(page.GetCamera(), 2);
        EXPECT_EQ(page.GetZoneRect(0), CRect());
        EXPECT_EQ(page.GetSelectedZone(), -1);
        Drag(page, CPoint(40, 40), {CPoint(50, 50), CPoint(120, 100)}, true);
        EXPECT_EQ(page.GetZoneRect(0), CRect(40, 40, 120, 100));
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_CAMERA_FIRST));
        EXPECT_EQ(page.GetZoneRect(0), CRect(30, 30, 110, 90));
        EXPECT_EQ(page.GetDlgItemText(Page::IDC_AREA_NAME), "Door");
        EXPECT_EQ(page.GetRecord(2).rect[0][2], 120);
        // Unsaved changes go when the page is left: coming back fetches the site's file again.
        sheet.SetActivePage(0);
        sheet.SetActivePage(&page);
        EXPECT_EQ(page.GetRecord(2).rect[0][2], 0);
    });
}

TEST_F(ZonePageTest, KeypadHoldsOneMovementAtATimeOnTheManualClock) {
    PutZones();
    ConnectWithCameras();
    RunSheet([&](CDizudeSetupSheet&, Page& page) {
        site.ClearReceived();
        CWnd& up = Button(page, Page::IDC_UP);
        CWnd& down = Button(page, Page::IDC_DOWN);
        ASSERT_TRUE(Shown(page, Page::IDC_UP));
        // A press shorter than the repeat period sends nothing.
        testing_ui::PressMouse(up, CPoint(5, 5));
        testing_ui::AdvanceTime(50);
        testing_ui::ReleaseMouse(up, CPoint(5, 5));
        EXPECT_TRUE(Moves().empty());
        // Held: the start once after 100 ms, nothing more while held, the stop on release; a
        // second direction pressed meanwhile sends only its stop when it is released.
        testing_ui::PressMouse(up, CPoint(5, 5));
        testing_ui::AdvanceTime(100);
        testing_ui::AdvanceTime(300);
        testing_ui::PressMouse(down, CPoint(5, 5));
        testing_ui::AdvanceTime(200);
        testing_ui::ReleaseMouse(down, CPoint(5, 5));
        testing_ui::ReleaseMouse(up, CPoint(5, 5));
        EXPECT_EQ(Moves(), (std::vector<PtzMove>{{1, 20, 0}, {1, 23, 0}, {1, 21, 0}}));
        // Presets: go to, or store while SETUP is latched.
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_PRESET_FIRST + 2));
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_PRESET_SETUP));
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_PRESET_FIRST + 2));
        EXPECT_EQ(Moves(), (std::vector<PtzMove>{{1, 11, 3}, {1, 10, 3}}));
        EXPECT_FALSE(page.IsMoving());
    });
}

// The stop of the page that is left is on its way until the held key's repeat has fallen due: the
// key lets go first, so nothing starts the camera again behind the stop.
TEST_F(ZonePageTest, LeavingThePageStopsTheCameraThatIsMoving) {
    host.psa1 = 4 | kPsa1Ruler; // the ruler page too, to leave to
    PutZones();
    contexts.SetMainWindow(&mainWindow);
    ConnectWithCameras();
    RunSheet([&](CDizudeSetupSheet& sheet, Page& page) {
        site.ClearReceived();
        CWnd& zoomIn = Button(page, Page::IDC_ZOOM_IN);
        testing_ui::PressMouse(zoomIn, CPoint(5, 5));
        testing_ui::AdvanceTime(100);
        ASSERT_TRUE(page.IsMoving());
        int other = -1;
        for (int i = 0; i < sheet.GetPageCount(); ++i)
            if (dynamic_cast<CHeightSetup*>(sheet.GetPage(i)))
                other = i;
        ASSERT_GE(other, 0);
        const uint32_t left = plat::GetTickCount();
        mainWindow.AtNextLookup([&] { HoldUntil(left, 2 * CSkinButton::kRepeatPeriodMs); });
        sheet.SetActivePage(other);
        EXPECT_FALSE(page.IsMoving());
        testing_ui::ReleaseMouse(zoomIn, CPoint(5, 5));
        EXPECT_EQ(Moves(), (std::vector<PtzMove>{{1, 30, 0}, {1, 31, 0}}));
    });
}

// The station closes the sheet while a held key's start is on its way to the site: the page's stop
// goes after the start, so the camera is left standing.
TEST_F(ZonePageTest, ASheetClosedWhileAStartIsOnItsWayStopsTheCameraAfterIt) {
    PutZones();
    contexts.SetMainWindow(&mainWindow);
    ConnectWithCameras();
    RunSheet([&](CDizudeSetupSheet& sheet, Page& page) {
        site.ClearReceived();
        CWnd& zoomIn = Button(page, Page::IDC_ZOOM_IN);
        const uint32_t pressed = plat::GetTickCount();
        mainWindow.AtNextLookup([&] {
            ui::PostToUiThread([&sheet] { sheet.CloseSheet(); });
            HoldUntil(pressed, 2000, [&] {
                const std::vector<PtzMove> moves = fakesite::PtzMoves(site.Received());
                return std::find(moves.begin(), moves.end(), PtzMove{1, 31, 0}) != moves.end();
            });
        });
        testing_ui::PressMouse(zoomIn, CPoint(5, 5));
        testing_ui::AdvanceTime(100);
        EXPECT_FALSE(page.IsMoving());
        testing_ui::ReleaseMouse(zoomIn, CPoint(5, 5));
    });
    EXPECT_EQ(Moves(), (std::vector<PtzMove>{{1, 30, 0}, {1, 31, 0}}));
}

TEST_F(ZonePageTest, KeypadFollowsTheCamerasPtzSpecAndTheUsersRight) {
    PutZones();
    ConnectWithCameras();
    tagPTZ_SPEC records[16] = {};
    for (tagPTZ_SPEC& r : records)
        r.bPanTilt = r.bPresets = 1; // no zoom, no focus
    // Spelt as the site spells it; the page asks for PtzSpec.dat.
    std::ofstream(siteFolder / "Ptzspec.dat", std::ios::binary)
        .write(reinterpret_cast<const char*>(records), sizeof records);
    RunSheet([&](CDizudeSetupSheet&, Page& page) {
        EXPECT_TRUE(Shown(page, Page::IDC_UP));
        EXPECT_TRUE(Shown(page, Page::IDC_PRESET_FIRST));
        EXPECT_FALSE(Shown(page, Page::IDC_ZOOM_IN));
        EXPECT_FALSE(Shown(page, Page::IDC_FOCUS_OUT));
    });
    host.psa1 = 0; // no PTZ right: no keypad at all
    RunSheet([&](CDizudeSetupSheet&, Page& page) {
        EXPECT_FALSE(Shown(page, Page::IDC_UP));
        EXPECT_FALSE(Shown(page, Page::IDC_PRESET_FIRST));
    });
}

TEST_F(ZonePageTest, BlockCountSpinSetsThePercentOfTheZone) {
    PutZones();
    ConnectWithCameras();
    RunSheet([&](CDizudeSetupSheet&, Page& page) {
        ASSERT_EQ(page.GetSelectedZone(), 0); // 8 x 6 blocks at 20 %: 9 blocks
        CWnd& spin = *page.GetDlgItem(Page::IDC_BLOCK_SPIN);
        CRect rect;
        spin.GetClientRect(&rect);
        const CPoint up(rect.Width() / 2, 2);
        const CPoint down(rect.Width() / 2, rect.Height() - 3);
        struct Step {
            CPoint at;
            const char* blocks;
            const char* percent;
        };
        // The spin reports the position it held before the step: a step up takes the count to
        // it, a step down counts one down from where the count is.
        const Step steps[] = {
            {up, "9", "19"},   // position 9: 9 x 100 / 48 = 18.75
            {up, "10", "21"},  // position 10
            {down, "9", "19"}, // position 11, one down
        };
        for (const Step& s : steps) {
            testing_ui::Click(spin, s.at);
            testing_ui::ProcessEvents();
            EXPECT_EQ(page.GetDlgItemText(Page::IDC_BLOCK_COUNT), s.blocks);
            EXPECT_EQ(page.GetDlgItemText(Page::IDC_PERCENT), s.percent);
            EXPECT_EQ(page.GetRecord(1).percent[0], std::stoi(s.percent));
        }
    });
}

TEST_F(ZonePageTest, FileValuesThatNameNoEntrySelectNone) {
    zones[0].gotoPreset[0] = 99;
    zones[0].output[0] = 77;
    zones[0].camera[0] = 200;
    zones[0].cameraPreset[0] = -4;
    zones[0].startPosition = 11;
    PutZones();
    ConnectWithCameras();
    RunSheet([&](CDizudeSetupSheet&, Page& page) {
        ASSERT_EQ(page.GetSelectedZone(), 0);
        EXPECT_EQ(Selected(page, Page::IDC_GOTO_PRESET), -1);
        EXPECT_EQ(Selected(page, Page::IDC_OUTPUT), -1);
        EXPECT_EQ(Selected(page, Page::IDC_CAMERA_ID), 0);
        EXPECT_EQ(Selected(page, Page::IDC_CAMERA_PRESET), -1);
        EXPECT_EQ(Selected(page, Page::IDC_START_POSITION), -1);
    });
}

TEST_F(ZonePageTest, EmptySiteFileShowsNamesEverywhereAndGivesDefaultsToANewZone) {
    SiteFile("AstraZone.DAT", "", 0);
    ConnectWithCameras();
    RunSheet([&](CDizudeSetupSheet&, Page& page) {
        EXPECT_EQ(page.GetSelectedZone(), -1);
        for (int c = 1; c <= 16; ++c)
            EXPECT_EQ(page.GetRecord(c).showNames, 1) << c;
        EXPECT_EQ(page.IsDlgButtonChecked(Page::IDC_SHOW_NAMES), BST_CHECKED);
        EXPECT_FALSE(page.GetDlgItem(Page::IDC_AREA_NAME)->IsWindowEnabled());
        Drag(page, CPoint(40, 40), {CPoint(50, 50), CPoint(120, 100)}, true);
        EXPECT_EQ(page.GetSelectedZone(), 0);
        EXPECT_EQ(page.GetRecord(1).percent[0], 5);
        EXPECT_EQ(page.GetRecord(1).dwell[0], 10);
        EXPECT_TRUE(page.GetDlgItem(Page::IDC_AREA_NAME)->IsWindowEnabled());
    });
}

} // namespace
