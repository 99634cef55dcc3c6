// The guard page against the fake site: an area and a gate drawn by mouse over camera 1's still
// picture and sent, AGuardSetup.Dat read back from the site byte for byte; the grabbed page
// showing the picture with the shapes; a camera's drawing dropped by choosing another camera;
// six areas or three gates in use leaving nothing more to draw; and Capture.dat sent only when
// changed, in the older site's 124 bytes.
#include "source/center/setup/windows/MotionDetect.h"

#include "platform/setupfiles/CfgFile.h"
#include "platform/ui/SliderCtrl.h"
#include "source/center/look/windows/HourSelectDlg.h"
#include "source/center/setup/CameraSetupSchemas.h"
#include "source/center/setup/MotionSetupData.h"
#include "source/center/setup/SetupRecords.h"
#include "source/center/setup/windows/DizudeSetupSheet.h"
#include "source/center/setup/windows/tests/PrintGeometry.h"
#include "source/center/setup/windows/tests/SetupWindowFixture.h"
#include "testing/ui/Input.h"

#include <QImage>

#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using setup_test::SetupWindowTest;
using Page = CMotionDetect;
constexpr size_t kRecord = sizeof(tagGUARD_CAMERA);

class GuardPageTest : public SetupWindowTest {
protected:
    void SetUp() override {
        SetupWindowTest::SetUp();
        host.psa = kPsaGuard;
        host.psa1 = 0;
        host.camState = 0xFFFF;
        for (int n = 0; n < 16; ++n) {
            adjust.anImageSizeX[n] = 320;
            adjust.anImageSizeY[n] = 240;
        }
        capture.nWidth = 320;
        capture.nHeight = 240;
        // Camera 2 has an area and a gate on the site.
        siteCameras = std::make_unique<CCameraAnalytics[]>(analytics::kGuardCameras);
        for (int c = 0; c < analytics::kGuardCameras; ++c)
            siteCameras[c].SetPictureSize(320, 240);
        CCameraAnalytics& two = siteCameras[1];
        two.AddArea({20, 20, 100, 80});
        two.Area(0).SetName("Gate area");
        two.AddGate({40, 120}, {200, 120});
        two.Gate(0).SetName("Door");
        site.UpdateState([](fakesite::SiteState& s) {
            const int32_t fields[] = {0, 1, 30, 0x2002};
            std::memcpy(s.capabilities.data(), fields, sizeof fields);
            s.liveWidth = 320;
            s.liveHeight = 240;
            s.stillsAtCaptureSize = true;
        });
    }
    void PutSiteFiles(size_t captureBytes = sizeof(tagCAPTURE_SETUP)) {
        CfgFile ini;
        ASSERT_EQ(ini.SetData(&adjust, AdjustExtSchema, AdjustExtSchemaCount), CFG_OK);
        ASSERT_EQ(ini.Save((siteFiles / kCameraSetupFile).string(), true), CFG_OK);
        SiteFile(kCaptureFile, &capture, captureBytes);
        ASSERT_TRUE(analytics::WriteGuardFile(siteFiles / kGuardSetupFile,
                                              std::span<const CCameraAnalytics, 16>(siteCameras.get(), 16)));
        siteGuard = SiteBytes(kGuardSetupFile);
    }
    void ConnectWithCameras() {
        Connect();
        store.m_bHwLoaded = 1;
        for (int c = 0; c < 4; ++c)
            store.m_abHwSetup[c] = 1;
    }
    void RunSheet(const std::function<void(Page&)>& action) {
        RunOnlyPage<Page>([&](CDizudeSetupSheet&, Page& page) { action(page); });
    }
    // A press at from and the moves to the release at the last: a press on a shape tracks it at
    // once; a press elsewhere arms the page and the first move starts a new shape.
    static void Drag(Page& page, CPoint from, const std::vector<CPoint>& moves) {
        for (const CPoint& p : moves)
            testing_ui::QueueMouseMove(page, p);
        testing_ui::QueueMouseRelease(page, moves.back());
        testing_ui::PressMouse(page, from);
        testing_ui::ProcessEvents();
    }
    // The record of camera (0..15) as the site holds it now.
    tagGUARD_CAMERA SentRecord(int camera) const {
        tagGUARD_CAMERA record{};
        const std::string bytes = SiteBytes(kGuardSetupFile);
        EXPECT_EQ(bytes.size(), 16 * kRecord);
        if (bytes.size() == 16 * kRecord)
            std::memcpy(&record, bytes.data() + camera * kRecord, kRecord);
        return record;
    }

    tagADJUST_EXT adjust{};
    tagCAPTURE_SETUP capture{};
    std::unique_ptr<CCameraAnalytics[]> siteCameras;
    std::string siteGuard;
};

} // namespace

TEST_F(GuardPageTest, AreaAndGateDrawnByMouseReachTheSiteByteForByte) {
    PutSiteFiles();
    ConnectWithCameras();
    QImage shown;
    RunSheet([&](Page& page) {
        ASSERT_EQ(page.GetCamera(), 1);
        EXPECT_EQ(page.GetMode(), 0);
        // Over the picture's right edge: held inside the box, cut to fours, 4 pixels in.
        Drag(page, CPoint(300, 200), {CPoint(340, 225), CPoint(380, 250)});
        EXPECT_EQ(page.GetAreaRect(0), CRect(302, 202, 326, 246));
        EXPECT_EQ(page.GetSelectedArea(), 0);
        // A drawing narrower than 8 leaves no area.
        Drag(page, CPoint(60, 60), {CPoint(63, 70), CPoint(66, 80)});
        EXPECT_TRUE(page.GetAreaRect(1).IsRectEmpty());

        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_COUNT));
        EXPECT_EQ(page.GetMode(), 1);
        Drag(page, CPoint(50, 50), {CPoint(100, 80), CPoint(150, 120)});
        EXPECT_EQ(page.GetGate(0).GetStart(), CPoint(50, 50));
        EXPECT_EQ(page.GetGate(0).GetEnd(), CPoint(150, 120));
        EXPECT_EQ(page.GetSelectedGate(), 0);
        // A gate shorter than 8 both ways disappears.
        Drag(page, CPoint(200, 60), {CPoint(202, 62), CPoint(203, 63)});
        EXPECT_TRUE(page.GetGate(1).IsEmpty());
        // The gate is moved by its line, and named.
        Drag(page, CPoint(100, 85), {CPoint(105, 90), CPoint(110, 95)});
        EXPECT_EQ(page.GetGate(0).GetStart(), CPoint(60, 60));
        EXPECT_EQ(page.GetGate(0).GetEnd(), CPoint(160, 130));
        page.SetDlgItemText(Page::IDC_NAME, "");
        testing_ui::TypeText(*page.GetDlgItem(Page::IDC_NAME), "Entrance");
        EXPECT_EQ(page.GetGateSlot(0).name, "Entrance");

        shown = testing_ui::Grab(page);
        site.ClearReceived();
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_SAVE));
        // Capture.dat is unchanged and stays home.
        EXPECT_EQ(UploadedNames(), (std::vector<std::string>{kGuardSetupFile}));
    });

    const tagGUARD_CAMERA one = SentRecord(0);
    EXPECT_EQ(one.pictureWidth, 320);
    EXPECT_EQ(one.pictureHeight, 240);
    ASSERT_EQ(one.areaCount, 1);
    EXPECT_EQ(CRect(one.areas[0].left, one.areas[0].top, one.areas[0].right, one.areas[0].bottom),
              CRect(292, 192, 316, 236));
    EXPECT_STREQ(one.areas[0].name, "Area1"); // the name of an area the camera did not use
    ASSERT_EQ(one.gateCount, 1);
    EXPECT_EQ(CRect(one.gates[0].startX, one.gates[0].startY, one.gates[0].endX, one.gates[0].endY),
              CRect(50, 50, 150, 120));
    EXPECT_STREQ(one.gates[0].name, "Entrance");
    EXPECT_EQ(one.gates[0].count, 0);
    // Read back through the engine, camera 1's record is what the page wrote.
    CCameraAnalytics back;
    back.FromRecord(one);
    tagGUARD_CAMERA again{};
    back.ToRecord(again);
    EXPECT_EQ(std::memcmp(&again, &one, kRecord), 0);
    // The other cameras are the site's own records as the engine reads and writes them.
    auto loaded = std::make_unique<CCameraAnalytics[]>(16);
    std::ofstream(siteFiles / "loaded.dat", std::ios::binary)
        .write(siteGuard.data(), static_cast<std::streamsize>(siteGuard.size()));
    ASSERT_TRUE(analytics::ReadGuardFile(siteFiles / "loaded.dat",
                                         std::span<CCameraAnalytics, 16>(loaded.get(), 16)));
    const std::string sent = SiteBytes(kGuardSetupFile);
    for (int c = 1; c < 16; ++c) {
        tagGUARD_CAMERA want{};
        loaded[c].ToRecord(want);
        EXPECT_EQ(std::memcmp(sent.data() + c * kRecord, &want, kRecord), 0) << "camera " << c + 1;
    }
    const tagGUARD_CAMERA two = SentRecord(1);
    EXPECT_EQ(two.areaCount, 1);
    EXPECT_STREQ(two.gates[0].name, "Door");

    // The grabbed page: the still picture with the area's green outline and the gate's line.
    ASSERT_FALSE(shown.isNull());
    auto green = [&](int x0, int x1, int y) {
        int n = 0;
        for (int x = x0; x <= x1; ++x)
            n += shown.pixel(x, y) == qRgb(0, 255, 0);
        return n;
    };
    EXPECT_GT(green(298, 306, 225), 0) << "the area's left edge";
    EXPECT_GT(green(322, 330, 225), 0) << "the area's right edge";
    EXPECT_GT(green(108, 112, 95), 0) << "the gate's line";
    EXPECT_EQ(shown.pixel(60, 60) & 0xFFFFFF, qRgb(255, 255, 0) & 0xFFFFFF) << "the gate's start handle";
    const QRgb pageGrey = shown.pixel(2, 2);
    int picture = 0;
    for (int x = 20; x < 300; x += 3)
        picture += shown.pixel(x, 180) != pageGrey;
    EXPECT_GT(picture, 50) << "the still picture under the shapes";
}

TEST_F(GuardPageTest, AnotherCameraChosenBeforeSendDropsTheDrawing) {
    PutSiteFiles();
    ConnectWithCameras();
    RunSheet([&](Page& page) {
        Drag(page, CPoint(100, 100), {CPoint(150, 140), CPoint(200, 180)});
        ASSERT_FALSE(page.GetAreaRect(0).IsRectEmpty());
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_CAMERA_FIRST + 1));
        EXPECT_EQ(page.GetCamera(), 2);
        // Camera 2 shows the site's area and gate in page coordinates.
        EXPECT_EQ(page.GetAreaRect(0), CRect(30, 30, 110, 90));
        EXPECT_EQ(page.GetGate(0).GetStart(), CPoint(50, 130));
        EXPECT_EQ(page.GetGate(0).GetEnd(), CPoint(210, 130));
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_CAMERA_FIRST));
        EXPECT_TRUE(page.GetAreaRect(0).IsRectEmpty());
        EXPECT_EQ(page.GetAnalytics(0).GetAreaCount(), 0);
    });
}

TEST_F(GuardPageTest, WithEverySlotInUseADragDrawsNothing) {
    CCameraAnalytics& one = siteCameras[0];
    for (int k = 0; k < CCameraAnalytics::kMaxAreas; ++k)
        one.AddArea({20 + 48 * k, 20, 60 + 48 * k, 60});
    for (int k = 0; k < CCameraAnalytics::kMaxGates; ++k)
        one.AddGate({20, 100 + 40 * k}, {120, 100 + 40 * k});
    PutSiteFiles();
    ConnectWithCameras();
    RunSheet([&](Page& page) {
        ASSERT_EQ(page.GetAnalytics(0).GetAreaCount(), 6);
        std::vector<CRect> areas;
        for (int k = 0; k < Page::kAreas; ++k)
            areas.push_back(page.GetAreaRect(k));
        Drag(page, CPoint(200, 200), {CPoint(250, 220), CPoint(300, 240)});
        for (int k = 0; k < Page::kAreas; ++k)
            EXPECT_EQ(page.GetAreaRect(k), areas[static_cast<size_t>(k)]) << "area " << k;

        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_COUNT));
        Drag(page, CPoint(200, 200), {CPoint(250, 220), CPoint(300, 240)});
        for (int k = 0; k < Page::kGates; ++k) {
            EXPECT_EQ(page.GetGate(k).GetStart(), CPoint(30, 110 + 40 * k)) << "gate " << k;
            EXPECT_EQ(page.GetGate(k).GetEnd(), CPoint(130, 110 + 40 * k)) << "gate " << k;
        }
    });
}

// An older site: its Capture.dat of 100 bytes goes back as 124 bytes once changed, and the
// adjustment steps stop at 126.
TEST_F(GuardPageTest, ChangedCaptureRecordOfAnOlderSiteGoesBackIn124Bytes) {
    capture.acBrightness[0] = 126;
    capture.acContrast[0] = -127;
    PutSiteFiles(100);
    ConnectWithCameras();
    RunSheet([&](Page& page) {
        EXPECT_TRUE(page.IsOldServer());
        EXPECT_EQ(page.GetCaptureRecord().bTrsQuality, 2) << "byte 124 preset";
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_BRIGHTNESS_DOWN + 1)); // ">"
        EXPECT_EQ(page.GetDlgItemText(Page::IDC_BRIGHTNESS), "126");
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_BRIGHTNESS_DOWN + 4)); // contrast "<"
        EXPECT_EQ(page.GetDlgItemText(Page::IDC_CONTRAST), "-127");
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_BRIGHTNESS_DOWN)); // "<"
        EXPECT_EQ(page.GetDlgItemText(Page::IDC_BRIGHTNESS), "125");
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_COLOUR));
        EXPECT_EQ(page.GetDlgItemText(Page::IDC_COLOUR), "Monochrome");
        site.ClearReceived();
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_SAVE));
        EXPECT_EQ(UploadedNames(), (std::vector<std::string>{kGuardSetupFile, kCaptureFile}));
        // Sent once: a second Send leaves it home.
        site.ClearReceived();
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_SAVE));
        EXPECT_EQ(UploadedNames(), (std::vector<std::string>{kGuardSetupFile}));
    });
    const std::string sent = SiteBytes(kCaptureFile);
    ASSERT_EQ(sent.size(), 124u);
    tagCAPTURE_SETUP want = capture;
    want.acBrightness[0] = 125;
    want.abMono[0] = 1;
    EXPECT_EQ(std::memcmp(sent.data(), &want, 124), 0);
}

// Before 4.120 Patch2 the site's analytics are not read, but Send still writes all sixteen
// cameras from what the operator drew.
TEST_F(GuardPageTest, OlderSiteStartsEmptyAndStillGetsTheFile) {
    PutSiteFiles();
    Connect("4.120 Patch1");
    store.m_bHwLoaded = 1;
    for (int c = 0; c < 4; ++c)
        store.m_abHwSetup[c] = 1;
    RunSheet([&](Page& page) {
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_CAMERA_FIRST + 1));
        EXPECT_TRUE(page.GetAreaRect(0).IsRectEmpty()) << "the site's area of camera 2 is not read";
        Drag(page, CPoint(40, 40), {CPoint(60, 60), CPoint(120, 100)});
        site.ClearReceived();
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_SAVE));
        EXPECT_EQ(UploadedNames(), (std::vector<std::string>{kGuardSetupFile}));
    });
    EXPECT_EQ(SentRecord(0).areaCount, 0);
    const tagGUARD_CAMERA two = SentRecord(1);
    ASSERT_EQ(two.areaCount, 1);
    EXPECT_EQ(CRect(two.areas[0].left, two.areas[0].top, two.areas[0].right, two.areas[0].bottom),
              CRect(30, 30, 110, 90));
}

TEST_F(GuardPageTest, AreaButtonsFillEmptyAndTuneTheAreas) {
    PutSiteFiles();
    ConnectWithCameras();
    RunSheet([&](Page& page) {
        // No selection: the detection controls are off.
        EXPECT_FALSE(page.GetDlgItem(Page::IDC_SIZE)->IsWindowEnabled());
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_RESET_ADD_ALL));
        EXPECT_EQ(page.GetAreaRect(0), CRect(14, 14, 326, 246)) << "the picture inset by 4";
        EXPECT_EQ(page.GetSelectedArea(), 0);
        EXPECT_TRUE(page.GetDlgItem(Page::IDC_SIZE)->IsWindowEnabled());
        EXPECT_EQ(page.GetDlgItemText(Page::IDC_GROUP), "Area No. 1");

        // Never Update Background: -1 while checked, 100 percent (1800 s) once unchecked.
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_NEVER_UPDATE));
        EXPECT_EQ(page.GetAreaSlot(0).refresh, -1);
        EXPECT_FALSE(page.GetDlgItem(Page::IDC_REFRESH)->IsWindowEnabled());
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_NEVER_UPDATE));
        EXPECT_EQ(page.GetAreaSlot(0).refresh, 100);
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_EMAIL));
        EXPECT_EQ(page.GetAreaSlot(0).email, 1);

        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_HIDE_OBJECTS));
        EXPECT_EQ(page.GetDlgItemText(Page::IDC_HIDE_OBJECTS), "Show Objects");
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_HIDE_OBJECTS));
        EXPECT_EQ(page.GetDlgItemText(Page::IDC_HIDE_OBJECTS), "Hide Objects");

        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_SAVE));
        const tagGUARD_CAMERA sent = SentRecord(0);
        ASSERT_EQ(sent.areaCount, 1);
        EXPECT_EQ(CRect(sent.areas[0].left, sent.areas[0].top, sent.areas[0].right, sent.areas[0].bottom),
                  CRect(4, 4, 316, 236));
        EXPECT_EQ(sent.areas[0].refresh, 1800);
        EXPECT_EQ(sent.areas[0].email, 1);

        // Reset empties the areas and gates; the next Send stores none.
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_RESET));
        EXPECT_TRUE(page.GetAreaRect(0).IsRectEmpty());
        EXPECT_EQ(page.GetSelectedArea(), -1);
        EXPECT_EQ(page.GetDlgItemText(Page::IDC_GROUP), "No Areas Selected");
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_SAVE));
        EXPECT_EQ(SentRecord(0).areaCount, 0);
    });
}

// What the detectors found is drawn over the picture: the test gives camera 1's area two
// pictures, the second with a bright square, and the grabbed page shows the object's box.
TEST_F(GuardPageTest, ObjectsOfTheDetectorsAreOutlinedUnlessHidden) {
    PutSiteFiles();
    ConnectWithCameras();
    RunSheet([&](Page& page) {
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_RESET_ADD_ALL));
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_SETUP_REGION));
        CCameraAnalytics& camera = page.Analytics(0);
        ASSERT_EQ(camera.GetAreaCount(), 1);
        std::vector<uint8_t> picture(320 * 240, 40);
        camera.ProcessAny(picture.data(), 320, 240, 1);
        camera.ProcessAny(picture.data(), 320, 240, 1);
        for (int y = 100; y < 160; ++y)
            for (int x = 150; x < 210; ++x)
                picture[static_cast<size_t>(y * 320 + x)] = 250;
        camera.ProcessAny(picture.data(), 320, 240, 1);
        ASSERT_GT(camera.Area(0).GetObjectCount(), 0);
        const analytics::Rect box = camera.Area(0).GetBox(0);
        const int bw = camera.Area(0).GetBlockWidth() * 2;
        const int bh = camera.Area(0).GetBlockHeight() * 2;
        // The box's top edge on the page, at its middle.
        const int top = box.top * bh + 4 + 10;
        const int middle = ((box.left * bw) + ((box.right + 1) * bw - 1)) / 2 + 4 + 10;
        page.Invalidate();
        QImage shown = testing_ui::Grab(page);
        EXPECT_EQ(shown.pixel(middle, top), qRgb(0, 255, 0));
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_HIDE_OBJECTS));
        shown = testing_ui::Grab(page);
        EXPECT_NE(shown.pixel(middle, top), qRgb(0, 255, 0));
    });
}

// The counting controls follow the site's capability; a site that an emergency alarm connected
// refuses Send and nothing reaches it.
TEST_F(GuardPageTest, CountingControlsFollowTheSiteAndAnEmergencySiteRefusesSend) {
    PutSiteFiles();
    ConnectWithCameras();
    for (const bool counting : {false, true}) {
        if (counting) {
            ASSERT_TRUE(testing_ui::OffUiThread([&] { return session.QueryTextOverlay(); }));
        }
        RunSheet([&](Page& page) {
            // The scope and weight sliders show only with a gate selected.
            for (int id : {static_cast<int>(Page::IDC_SURVEILLANCE), static_cast<int>(Page::IDC_COUNT)})
                EXPECT_EQ((page.GetDlgItem(id)->GetStyle() & WS_VISIBLE) != 0, counting) << "control " << id;
        });
    }
    host.emergency = true;
    RunSheet([&](Page& page) {
        Drag(page, CPoint(100, 100), {CPoint(150, 140), CPoint(200, 180)});
        site.ClearReceived();
        prompter.AnswerMessageBox(IDOK);
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_SAVE));
        EXPECT_TRUE(UploadedNames().empty());
    });
    EXPECT_EQ(SiteBytes(kGuardSetupFile), siteGuard);
}

// The operator's settings of an area reach its entry: the size slider let go at 50 percent, the
// active hours chosen in the hour chooser, and the sound duration for every camera.
TEST_F(GuardPageTest, SlidersAndActiveHoursOfAnAreaReachItsEntry) {
    PutSiteFiles();
    ConnectWithCameras();
    RunSheet([&](Page& page) {
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_RESET_ADD_ALL));
        const auto release = [&page](int id, int pos) {
            CWnd* slider = page.GetDlgItem(id);
            static_cast<CSliderCtrl*>(slider)->SetPos(pos);
            NMHDR hdr{slider->m_hWnd, static_cast<UINT_PTR>(id), NM_RELEASEDCAPTURE};
            page.SendMessage(WM_NOTIFY, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&hdr));
        };
        release(Page::IDC_SIZE, 50);
        release(Page::IDC_SENSITIVITY, 100);
        EXPECT_EQ(page.GetAreaSlot(0).size, 50);
        EXPECT_EQ(page.GetAreaSlot(0).sensitivity, 100);
        release(Page::IDC_DURATION, 42);
        EXPECT_EQ(page.GetDlgItemText(Page::IDC_DURATION_VALUE), "42");

        prompter.AnswerModal(IDOK, [](CWnd& w) {
            w.CheckDlgButton(CHourSelectDlg::IDC_HOUR_FIRST + 8, BST_CHECKED);
            w.CheckDlgButton(CHourSelectDlg::IDC_HOUR_FIRST + 17, BST_CHECKED);
            w.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        });
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_ACTIVE_TIME));
        EXPECT_EQ(page.GetAreaSlot(0).activeHours, (1 << 8) | (1 << 17));
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_SAVE));
    });
    const tagGUARD_CAMERA one = SentRecord(0);
    ASSERT_EQ(one.areaCount, 1);
    EXPECT_EQ(one.areas[0].blockW, 27); // (50 - 5) x 50 / 100 + 5
    EXPECT_FLOAT_EQ(one.areas[0].sensitivity, 0.1f);
    EXPECT_EQ(one.areas[0].activeHours, (1 << 8) | (1 << 17));
    for (int c = 0; c < 16; ++c)
        EXPECT_EQ(SentRecord(c).soundDuration, 42) << "camera " << c + 1;
}
