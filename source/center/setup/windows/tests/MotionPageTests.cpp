// The Motion page against the fake site: camera 3's areas drawn and moved with the mouse, sent
// and read back from the site's CameraSetup.ini byte for byte, the still picture with the areas
// on a grabbed page, and the wait for pictures of a new capture size that ends either with the
// first picture of that size or, when the site never sends one, after the bound; the records
// each control reaches, the colour mode of the 360 unit, the controls the template hides, the
// cursor over the areas and what a Send unlocks.
#include "source/center/setup/windows/tests/MotionPageFixture.h"

#include "platform/ui/ComboBox.h"
#include "platform/ui/HandleTable.h"
#include "platform/ui/SliderCtrl.h"
#include "source/center/setup/windows/AdvancedSetupDlg.h"

#include "source/center/session/ServiceCodes.h"
#include "source/center/setup/SetupSheetTabs.h"

#include <QApplication>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>

namespace {

using motion_test::MotionPageTest;
using Page = CDizudeMotionSetup;

// The page's picture area: at the preview origin, the first preview's size.
constexpr QRect kPictureArea(20, 20, 320, 240);

// How many pixels of the picture area have the colour.
int CountInPictureArea(const QImage& image, QRgb colour) {
    int n = 0;
    for (int y = kPictureArea.top(); y <= kPictureArea.bottom(); ++y)
        for (int x = kPictureArea.left(); x <= kPictureArea.right(); ++x)
            n += image.pixel(x, y) == colour ? 1 : 0;
    return n;
}

// The picture area says something: white text on black and nothing else. Answers the text's
// pixels.
int ExpectTextOnBlack(const QImage& image) {
    const int white = CountInPictureArea(image, qRgb(255, 255, 255));
    EXPECT_GT(white, 100) << "the text";
    EXPECT_GT(CountInPictureArea(image, qRgb(0, 0, 0)) + white,
              kPictureArea.width() * kPictureArea.height() * 9 / 10)
        << "on black";
    return white;
}

} // namespace

TEST_F(MotionPageTest, CameraThreeAreasDrawnAndMovedByMouseReachTheSiteByteForByte) {
    PutSiteFiles();
    ConnectWithCameras();
    QImage shown;
    RunSheet([&](Page& page) {
        ASSERT_TRUE(page.IsLoaded());
        ASSERT_TRUE(page.GetData().AreasFromIni());
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_CAMERA_FIRST + 2));
        ASSERT_EQ(page.GetCamera(), 3);
        // The site's area shows at the preview origin (20, 20).
        EXPECT_EQ(CRect(page.GetTrackers()[0]), CRect(120, 120, 200, 180));
        EXPECT_FALSE(TrackerInUse(page.GetTrackers()[1]));

        // The area is moved by its body 20 right and 12 down, and a second one drawn.
        Drag(page, CPoint(160, 150), {CPoint(170, 156), CPoint(180, 162)});
        EXPECT_EQ(CRect(page.GetTrackers()[0]), CRect(140, 132, 220, 192));
        Drag(page, CPoint(60, 60), {CPoint(100, 90), CPoint(140, 120)});
        EXPECT_EQ(CRect(page.GetTrackers()[1]), CRect(60, 60, 140, 120));
        // A press outside the preview starts nothing.
        Drag(page, CPoint(420, 300), {CPoint(430, 310)});
        EXPECT_FALSE(TrackerInUse(page.GetTrackers()[2]));

        shown = testing_ui::Grab(page);
        site.ClearReceived();
        ASSERT_TRUE(testing_ui::ClickControl(page, IDC_SETUP_SEND));
        EXPECT_EQ(UploadedNames(), (std::vector<std::string>{kCameraSetupFile}));
        EXPECT_FALSE(page.IsSending());
    });

    MDSetupEx want = areas;
    want.rcArea[0][2] = IMGRECT{120, 112, 200, 172};
    want.rcArea[1][2] = IMGRECT{40, 40, 120, 100};
    want.byIsUse[0] = 1; // cameras 1 and 3 were shown
    want.byIsUse[2] = 1;
    const MDSetupEx back = SentAreas();
    EXPECT_EQ(std::memcmp(&back, &want, sizeof want), 0);

    // The grabbed page shows the still picture with the areas' outlines over it.
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.pixel(150, 132), qRgb(0, 0, 0)); // the moved area's top edge
    EXPECT_EQ(shown.pixel(100, 60), qRgb(0, 0, 0));  // the drawn area's top edge
    int picture = 0;                                 // pixels of the preview that are not the page's grey
    const QRgb page = shown.pixel(400, 10);
    for (int x = 21; x < 339; x += 3)
        if (shown.pixel(x, 250) != page)
            ++picture;
    EXPECT_GT(picture, 50);
}

TEST_F(MotionPageTest, AreaDraggedOutOfThePictureIsDeletedAndTheLaterOnesMoveDown) {
    areas.rcArea[1][2] = IMGRECT{200, 40, 260, 80};
    PutSiteFiles();
    ConnectWithCameras();
    RunSheet([&](Page& page) {
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_CAMERA_FIRST + 2));
        ASSERT_TRUE(TrackerInUse(page.GetTrackers()[1]));
        // The first area is dragged by its body wholly right of the picture.
        Drag(page, CPoint(160, 150), {CPoint(400, 150), CPoint(600, 150)});
        EXPECT_EQ(CRect(page.GetTrackers()[0]), CRect(220, 60, 280, 100));
        EXPECT_FALSE(TrackerInUse(page.GetTrackers()[1]));
        ASSERT_TRUE(testing_ui::ClickControl(page, IDC_SETUP_SEND));
    });
    const MDSetupEx back = SentAreas();
    EXPECT_EQ(CRect(back.rcArea[0][2]), CRect(200, 40, 260, 80));
    EXPECT_EQ(CRect(back.rcArea[1][2]), CRect(0, 0, 0, 0));
}

// Chooses the large size, sends, and turns the manual clock through the polls of the wait:
// the first after 3 s, then one a second, until the wait ends (or well past its bound).
void MotionPageTest::SendSizeChangeAndWait(int heldStills, bool confirmed) {
    site.UpdateState([&](fakesite::SiteState& s) { s.stillsHeldAfterSizeUpload = heldStills; });
    PutSiteFiles();
    ConnectWithCameras();
    RunSheet([&](Page& page) {
        ASSERT_TRUE(page.IsLoaded());
        auto* size = static_cast<CComboBox*>(page.GetDlgItem(Page::IDC_SIZE));
        ASSERT_EQ(size->GetCurSel(), 0);
        size->SetCurSel(1);
        page.SendMessage(WM_COMMAND, MAKEWPARAM(Page::IDC_SIZE, CBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(size->m_hWnd));
        site.ClearReceived();
        const int opened = host.busyOpened;
        const size_t boxes = prompter.Boxes().size();
        if (!confirmed)
            prompter.AnswerMessageBox(IDOK);
        ASSERT_TRUE(testing_ui::ClickControl(page, IDC_SETUP_SEND));
        // The frame rates were shared out again for the new size.
        EXPECT_EQ(UploadedNames(), (std::vector<std::string>{kCaptureFile, kCameraSetupFile, kWTimeFile}));
        EXPECT_FALSE(page.IsSizeReady());
        EXPECT_TRUE(page.IsSending());
        EXPECT_EQ(host.busyOpened, opened + 1);
        EXPECT_FALSE(page.GetDlgItem(IDC_SETUP_SEND)->IsWindowEnabled());
        testing_ui::AdvanceTime(CSizeWait::kFirstPollMs - 1);
        EXPECT_TRUE(page.IsSending()); // no poll before 3 s
        testing_ui::AdvanceTime(1);
        for (uint32_t t = CSizeWait::kFirstPollMs; page.IsSending() && t <= CSizeWait::kBoundMs + 2000;
             t += CSizeWait::kPollMs)
            testing_ui::AdvanceTime(CSizeWait::kPollMs);
        EXPECT_FALSE(page.IsSending());
        EXPECT_TRUE(page.IsSizeReady());
        EXPECT_TRUE(page.GetDlgItem(IDC_SETUP_SEND)->IsWindowEnabled());
        EXPECT_EQ(host.busyClosed, host.busyOpened);
        if (confirmed) {
            EXPECT_EQ(page.GetGeometry().picture.cx, 640);
            EXPECT_EQ(prompter.Boxes().size(), boxes);
        } else {
            EXPECT_EQ(prompter.Boxes().size(), boxes + 1);
        }
    });
}

TEST_F(MotionPageTest, SizeChangeWaitEndsWithTheFirstPictureOfTheNewSize) {
    SendSizeChangeAndWait(2, true);
}

TEST_F(MotionPageTest, SizeChangeWaitGivesUpAfterTheBoundAndSaysSo) {
    SendSizeChangeAndWait(1000000, false);
}

TEST_F(MotionPageTest, AdvancedQualitiesThatDifferLeaveThePageComboBlankAndGoToTheSite) {
    PutSiteFiles();
    ConnectWithCameras();
    store.m_abHwSetup[1] = 0; // cameras 1 and 3 in use
    store.m_abHwSetup[3] = 0;
    RunSheet([&](Page& page) {
        // Shown on a site that keeps CameraSetup.ini.
        ASSERT_TRUE(page.GetDlgItem(Page::IDC_ADVANCED)->GetStyle() & WS_VISIBLE);
        auto* rec = static_cast<CComboBox*>(page.GetDlgItem(Page::IDC_REC_QUALITY));
        EXPECT_EQ(rec->GetCurSel(), 0);
        prompter.AnswerModal(IDOK, [](CWnd& w) {
            auto* combo = static_cast<CComboBox*>(w.GetDlgItem(CAdvancedSetupDlg::IDC_REC_QUALITY_FIRST + 2));
            combo->SetCurSel(3);
            w.SendMessage(WM_COMMAND, MAKEWPARAM(CAdvancedSetupDlg::IDC_REC_QUALITY_FIRST + 2, CBN_SELCHANGE),
                          reinterpret_cast<LPARAM>(combo->m_hWnd));
            w.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        });
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_ADVANCED));
        EXPECT_EQ(rec->GetCurSel(), -1);
        site.ClearReceived();
        ASSERT_TRUE(testing_ui::ClickControl(page, IDC_SETUP_SEND));
        // The dialog also set the rates of the cameras not in use to 0.
        EXPECT_EQ(UploadedNames(), (std::vector<std::string>{kCaptureFile, kCameraSetupFile, kWTimeFile}));
        EXPECT_FALSE(page.IsSending()); // no size changed: no wait
    });
    const std::string sent = SiteBytes(kCaptureFile);
    ASSERT_EQ(sent.size(), sizeof(tagCAPTURE_SETUP));
    EXPECT_EQ(static_cast<uint8_t>(sent[2]), 3); // cameras 1 and 3 tie: the larger
    tagADJUST_EXT back{};
    CfgFile ini;
    ASSERT_EQ(ini.Load((siteFiles / kCameraSetupFile).string(), true), CFG_OK);
    ASSERT_EQ(ini.GetData(&back, AdjustExtSchema, AdjustExtSchemaCount, true), CFG_OK);
    EXPECT_EQ(back.abRecQuality[0], 0);
    EXPECT_EQ(back.abRecQuality[2], 3);
}

TEST_F(MotionPageTest, TheFrameRateQuestionOnTwoUnitsAnsweredNoRestoresTheSize) {
    site.UpdateState([](fakesite::SiteState& s) {
        const int32_t fields[] = {0, 2, 60, 0x2002, 0x2002};
        std::memcpy(s.capabilities.data(), fields, sizeof fields);
    });
    PutSiteFiles();
    ConnectWithCameras();
    RunSheet([&](Page& page) {
        auto* size = static_cast<CComboBox*>(page.GetDlgItem(Page::IDC_SIZE));
        ASSERT_EQ(size->GetCurSel(), 0);
        prompter.AnswerMessageBox(IDNO);
        size->SetCurSel(1);
        page.SendMessage(WM_COMMAND, MAKEWPARAM(Page::IDC_SIZE, CBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(size->m_hWnd));
        ASSERT_FALSE(prompter.Boxes().empty());
        EXPECT_NE(prompter.Boxes().back().text.find("frame rates"), std::string::npos);
        EXPECT_EQ(size->GetCurSel(), 0);
        EXPECT_EQ(page.GetData().capture.nWidth, 320);
        site.ClearReceived();
        ASSERT_TRUE(testing_ui::ClickControl(page, IDC_SETUP_SEND));
        // Camera 1 was shown (its areas are marked in use); the capture size stays.
        EXPECT_EQ(UploadedNames(), (std::vector<std::string>{kCameraSetupFile}));
        EXPECT_FALSE(page.IsSending());
    });
}

TEST_F(MotionPageTest, FrameSlidersStayWithinTheUnitsBudgetAndGoToTheSchedule) {
    PutSiteFiles();
    ConnectWithCameras();
    int shown[16] = {};
    RunSheet([&](Page& page) {
        for (int n = 0; n < 4; ++n)
            EXPECT_EQ(page.GetFrameRate(n), 5) << n; // the site's rates fit the budget
        auto* slider = static_cast<CSliderCtrl*>(page.GetDlgItem(Page::IDC_FRAME_FIRST));
        slider->SetPos(30);
        page.SendMessage(WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, 30),
                         reinterpret_cast<LPARAM>(slider->m_hWnd));
        int sum = 0;
        for (int n = 0; n < 16; ++n) {
            shown[n] = std::stoi(page.GetDlgItemText(Page::IDC_FRAME_VALUE_FIRST + n));
            sum += shown[n];
        }
        EXPECT_LE(sum, 30);
        EXPECT_GT(shown[0], 5);
        for (int n = 4; n < 16; ++n)
            EXPECT_EQ(shown[n], 0) << n;
        site.ClearReceived();
        ASSERT_TRUE(testing_ui::ClickControl(page, IDC_SETUP_SEND));
        EXPECT_EQ(UploadedNames(), (std::vector<std::string>{kCameraSetupFile, kWTimeFile}));
    });
    const std::string sent = SiteBytes(kWTimeFile);
    ASSERT_EQ(sent.size(), sizeof(tagWTIME_SETUP));
    tagWTIME_SETUP back;
    std::memcpy(&back, sent.data(), sizeof back);
    for (int n = 0; n < 16; ++n)
        EXPECT_EQ(back.anFrameRate[n], shown[n]) << n;
}

TEST_F(MotionPageTest, PictureAdjustmentStepsStopAtTheirEndsAndDefaultResetsTheCamera) {
    PutSiteFiles();
    tagCAPTURE_SETUP capture{};
    capture.nWidth = 320;
    capture.nHeight = 240;
    capture.bTrsQuality = 2;
    capture.acBrightness[1] = 126; // camera 2: at the top of the steps
    capture.acContrast[1] = 127;   // as the site gave it: stays
    capture.acHue[1] = -127;
    capture.acHorizontal[1] = 9;
    SiteFile(kCaptureFile, &capture, sizeof capture);
    ConnectWithCameras();
    RunSheet([&](Page& page) {
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_CAMERA_FIRST + 1));
        EXPECT_EQ(page.GetDlgItemText(Page::IDC_BRIGHTNESS), "126");
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_BRIGHTNESS_DOWN + 1)); // brightness >
        EXPECT_EQ(page.GetDlgItemText(Page::IDC_BRIGHTNESS), "126");
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_BRIGHTNESS_DOWN)); // brightness <
        EXPECT_EQ(page.GetDlgItemText(Page::IDC_BRIGHTNESS), "125");
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_BRIGHTNESS_DOWN + 2)); // hue <
        EXPECT_EQ(page.GetDlgItemText(Page::IDC_HUE), "-127");
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_BRIGHTNESS_DOWN + 5)); // contrast >
        EXPECT_EQ(page.GetDlgItemText(Page::IDC_CONTRAST), "127");
        EXPECT_EQ(page.GetData().capture.acBrightness[1], 125);
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_ADJUST_DEFAULT));
        EXPECT_EQ(page.GetDlgItemText(Page::IDC_BRIGHTNESS), "0");
        EXPECT_EQ(page.GetDlgItemText(Page::IDC_CONTRAST), "0");
        ASSERT_TRUE(testing_ui::ClickControl(page, IDC_SETUP_SEND));
    });
    const std::string sent = SiteBytes(kCaptureFile);
    ASSERT_EQ(sent.size(), sizeof(tagCAPTURE_SETUP));
    tagCAPTURE_SETUP back;
    std::memcpy(&back, sent.data(), sizeof back);
    EXPECT_EQ(back.acBrightness[1], 0);
    EXPECT_EQ(back.acContrast[1], 0);
    EXPECT_EQ(back.acHue[1], 0);
    EXPECT_EQ(back.acHorizontal[1], 0);
    EXPECT_EQ(back.abSwitch[1], 1);
    EXPECT_EQ(back.acBrightness[0], 0); // other cameras untouched
    EXPECT_EQ(back.abSwitch[0], 0);
}

TEST_F(MotionPageTest, AlarmRangeControlOutputColourAndRotateTimeGoToTheirFiles) {
    wtime.abRow[11][0] = 24; // camera 1's alarm range ends at 24:30 as the site has it
    wtime.abRow[12][0] = 3;
    std::memcpy(wtime.szFullScreen, "2", 2);
    wtime.nFullScreenDelay = 5;
    PutSiteFiles();
    ConnectWithCameras();
    RunSheet([&](Page& page) {
        constexpr int kEndHour = Page::IDC_RANGE_FIRST + 10, kEndMinute = Page::IDC_RANGE_FIRST + 11;
        auto* endHour = static_cast<CComboBox*>(page.GetDlgItem(kEndHour));
        auto* endMinute = static_cast<CComboBox*>(page.GetDlgItem(kEndMinute));
        EXPECT_EQ(endMinute->GetCurSel(), 0);
        EXPECT_FALSE(endMinute->IsWindowEnabled());
        // A site of this version keeps only the alarm range.
        EXPECT_FALSE(page.GetDlgItem(Page::IDC_MODE_MOTION)->GetStyle() & WS_VISIBLE);
        const auto choose = [&](int id, int s) {
            auto* combo = static_cast<CComboBox*>(page.GetDlgItem(id));
            combo->SetCurSel(s);
            page.SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE),
                             reinterpret_cast<LPARAM>(combo->m_hWnd));
        };
        choose(kEndHour, 10);
        EXPECT_TRUE(endMinute->IsWindowEnabled());
        EXPECT_EQ(endHour->GetCurSel(), 10);
        choose(kEndMinute, 2);
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_CONTROL));
        choose(Page::IDC_CONTROL_NUM, 3);
        choose(Page::IDC_CONTROL_SEC, 3); // "10"
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_COLOUR_RED));
        choose(Page::IDC_DWELL, 3); // "10"
        EXPECT_EQ(page.GetDlgItemText(Page::IDC_FULL_SCREEN), "2");
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_NO_FULL_SCREEN));
        EXPECT_EQ(page.GetDlgItemText(Page::IDC_FULL_SCREEN), "");
        page.SetDlgItemText(Page::IDC_FULL_SCREEN, "3");
        choose(Page::IDC_FULL_SCREEN_DELAY, 5); // "60"
        site.ClearReceived();
        ASSERT_TRUE(testing_ui::ClickControl(page, IDC_SETUP_SEND));
        const std::vector<std::string> sent = UploadedNames();
        for (const char* name : {kMotionControlFile, kDCSetupFile, kWTimeFile})
            EXPECT_NE(std::find(sent.begin(), sent.end(), name), sent.end()) << name;
    });
    tagWTIME_SETUP back{};
    const std::string w = SiteBytes(kWTimeFile);
    ASSERT_EQ(w.size(), sizeof back);
    std::memcpy(&back, w.data(), sizeof back);
    EXPECT_EQ(back.abRow[11][0], 10);
    EXPECT_EQ(back.abRow[12][0], 2);
    EXPECT_EQ(back.nAreaColour, 1);
    EXPECT_STREQ(back.szFullScreen, "3");
    EXPECT_EQ(back.nFullScreenDelay, 60);
    tagDC_SETUP dc{};
    const std::string d = SiteBytes(kDCSetupFile);
    ASSERT_EQ(d.size(), sizeof dc);
    std::memcpy(&dc, d.data(), sizeof dc);
    EXPECT_EQ(dc.dwRotate, 10u);
    tagMOTION_CONTROL control{};
    CfgFile ini;
    ASSERT_EQ(ini.Load((siteFiles / kMotionControlFile).string(), true), CFG_OK);
    ASSERT_EQ(ini.GetData(&control, MotionControlSchema, MotionControlSchemaCount, true), CFG_OK);
    EXPECT_EQ(control.abUse[0], 1);
    EXPECT_EQ(control.anNum[0], 3);
    EXPECT_EQ(control.anSec[0], 10);
    EXPECT_EQ(control.abUse[1], 0);
}

TEST_F(MotionPageTest, OlderSiteKeepsItsAreasInMDSetupInTheOlderFormAndNeverTouchesCameraSetup) {
    areas.bySensitivity[0] = 50; // the highest: slider position 1
    PutSiteFiles();
    SiteFile(kMDSetupFile, &areas, sizeof areas);
    site.ClearReceived();
    Connect("4.010 Patch 1");
    store.m_bHwLoaded = 1;
    for (int c = 0; c < 4; ++c)
        store.m_abHwSetup[c] = 1;
    RunSheet([&](Page& page) {
        ASSERT_TRUE(page.IsLoaded());
        EXPECT_FALSE(page.GetData().IsExtended());
        EXPECT_FALSE(page.GetDlgItem(Page::IDC_ADVANCED)->GetStyle() & WS_VISIBLE);
        EXPECT_FALSE(page.GetDlgItem(Page::IDC_FRAME_FIRST)->GetStyle() & WS_VISIBLE);
        // This version keeps every range: the mode radios show.
        EXPECT_TRUE(page.GetDlgItem(Page::IDC_MODE_MOTION)->GetStyle() & WS_VISIBLE);
        auto* slider = static_cast<CSliderCtrl*>(page.GetDlgItem(Page::IDC_SENSITIVITY));
        EXPECT_EQ(slider->GetPos(), 1);
        slider->SetPos(3);
        // Area Draw covers the preview with one area.
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_AREA_DRAW));
        EXPECT_TRUE(TrackerInUse(page.GetTrackers()[0]));
        EXPECT_FALSE(TrackerInUse(page.GetTrackers()[1]));
        ASSERT_TRUE(testing_ui::ClickControl(page, IDC_SETUP_SEND));
    });
    for (const std::string& name : UploadedNames())
        EXPECT_NE(name, kCameraSetupFile);
    for (const auto& frame : site.Received())
        EXPECT_EQ(frame.text.find(kCameraSetupFile), std::string::npos) << frame.code;
    const std::string sent = SiteBytes(kMDSetupFile);
    ASSERT_EQ(sent.size(), MD_OLD_FILE_BYTES);
    CMotionDetectionInfoEx back;
    ASSERT_TRUE(back.Load(sent.data(), sent.size()));
    EXPECT_EQ(back.GetData()->bySensitivity[0], 40);
    EXPECT_EQ(back.GetData()->byIsUse[0], 1);
    IMGRECT drawn{};
    ASSERT_TRUE(back.GetArea(0, 0, &drawn));
    EXPECT_GT(drawn.right - drawn.left, 250); // most of the 320-wide picture
    EXPECT_GT(drawn.bottom - drawn.top, 180);
    ASSERT_TRUE(back.GetArea(2, 0, &drawn)); // camera 3's area as the site had it
    EXPECT_EQ(CRect(drawn), CRect(100, 100, 180, 160));
}

// Area Draw on a camera whose picture has not come covers the preview (320 x 240), not the last
// picture's capture size: the older site gets an area inside its 640 x 480 picture.
TEST_F(MotionPageTest, AreaDrawOnACameraWithoutAPictureCoversThePreviewNotTheLastCaptureSize) {
    PutSiteFiles();
    tagCAPTURE_SETUP capture{};
    capture.nWidth = 640;
    capture.nHeight = 480;
    capture.bTrsQuality = 2;
    SiteFile(kCaptureFile, &capture, sizeof capture);
    SiteFile(kMDSetupFile, &areas, sizeof areas);
    ConnectWithCameras("4.010 Patch 1");
    RunSheet([&](Page& page) {
        ASSERT_TRUE(page.IsLoaded());
        // Camera 1's picture came at 640 x 480; camera 2's does not come.
        site.SetHandler(SVC_STILL_REQUEST,
                        [](fakesite::SiteConnection& link, const fakesite::ReceivedFrame&) {
                            link.Send(SVC_STILL_NONE, {}, {});
                        });
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_CAMERA_FIRST + 1));
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_AREA_DRAW));
        EXPECT_EQ(CRect(page.GetTrackers()[0]), CRect(24, 24, 336, 256));
        ASSERT_TRUE(testing_ui::ClickControl(page, IDC_SETUP_SEND));
    });
    const std::string sent = SiteBytes(kMDSetupFile);
    ASSERT_EQ(sent.size(), MD_OLD_FILE_BYTES);
    CMotionDetectionInfoEx back;
    ASSERT_TRUE(back.Load(sent.data(), sent.size()));
    IMGRECT drawn{};
    ASSERT_TRUE(back.GetArea(1, 0, &drawn));
    EXPECT_LE(drawn.bottom, 480) << "inside the picture's height";
    EXPECT_LE(drawn.right, 640);
    EXPECT_GT(drawn.bottom - drawn.top, 400) << "most of it";
}

// The mode radios of sites up to "4.010 Patch 1" follow the same version gate as the sheet's third
// tab: a level written apart ("Patch 2", "Patch 10") and a newer major number ("10.0") are newer.
class MotionPageVersionTest : public MotionPageTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(MotionPageVersionTest, ModeRadiosShowForTheSameSitesTheSheetCallsOld) {
    const std::string version = GetParam();
    PutSiteFiles();
    SiteFile(kMDSetupFile, &areas, sizeof areas);
    ConnectWithCameras(version);
    RunSheet([&](Page& page) {
        ASSERT_TRUE(page.IsLoaded());
        const bool shown = page.GetDlgItem(Page::IDC_MODE_MOTION)->GetStyle() & WS_VISIBLE;
        EXPECT_EQ(shown, IsThirdTabGreyed(version)) << version;
        EXPECT_EQ(shown, version == "4.010 Patch 1" || version == "4.010") << version;
    });
}

INSTANTIATE_TEST_SUITE_P(Versions, MotionPageVersionTest,
                         ::testing::Values("4.010", "4.010 Patch 1", "4.010 Patch 2", "4.010 Patch 10",
                                           "10.0"));

TEST_F(MotionPageTest, FilesTheSiteRefusedAreNamedAndGoAgainWithTheNextSend) {
    PutSiteFiles();
    ConnectWithCameras();
    RunSheet([&](Page& page) {
        ASSERT_TRUE(page.IsLoaded());
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_ALARM));
        site.UpdateState([](fakesite::SiteState& s) { s.filesFolder.clear(); }); // every upload refused
        const size_t boxes = prompter.Boxes().size();
        prompter.AnswerMessageBox(IDOK);
        ASSERT_TRUE(testing_ui::ClickControl(page, IDC_SETUP_SEND));
        ASSERT_EQ(prompter.Boxes().size(), boxes + 1);
        EXPECT_NE(prompter.Boxes().back().text.find(kMdsAlarmFile), std::string::npos);
        EXPECT_FALSE(page.IsSending());
        site.UpdateState([&](fakesite::SiteState& s) { s.filesFolder = siteFiles; });
        site.ClearReceived();
        ASSERT_TRUE(testing_ui::ClickControl(page, IDC_SETUP_SEND));
        const std::vector<std::string> sent = UploadedNames();
        EXPECT_NE(std::find(sent.begin(), sent.end(), kMdsAlarmFile), sent.end());
        EXPECT_EQ(prompter.Boxes().size(), boxes + 1);
    });
    const std::string alarm = SiteBytes(kMdsAlarmFile);
    ASSERT_EQ(alarm.size(), 16u);
    EXPECT_EQ(alarm[0], 1);
    EXPECT_EQ(alarm[1], 0);
}

// On the 360 unit each camera's colour mode is the site's: the button shows what the site answers
// for the camera shown, a click asks the site for the other mode and takes a new picture, and
// Default asks for colour. Other units have no such button and are never asked.
TEST_F(MotionPageTest, ColourModeButtonFollowsTheSiteOnThe360UnitOnly) {
    site.UpdateState([](fakesite::SiteState& s) {
        s.capabilities =
            fakesite::SiteCapabilities({.units = 1, .budget = 30, .types = {fakesite::kUnit360Code}});
        s.liveWidth = 360;
        s.cameraModes[0] = 1; // camera 1 monochrome, camera 2 colour
    });
    PutSiteFiles();
    CMotionDetectionInfoEx md; // this unit keeps its areas in MDSetup.dat
    *md.GetData() = areas;
    ASSERT_TRUE(md.Write((siteFiles / kMDSetupFile).string().c_str()));
    ConnectWithCameras();
    RunSheet([&](Page& page) {
        ASSERT_TRUE(page.IsLoaded());
        CWnd* button = page.GetDlgItem(Page::IDC_COLOUR_MODE);
        EXPECT_TRUE(button->GetStyle() & WS_VISIBLE);
        struct Shown {
            int check;
            const char* caption;
        };
        const auto expectShown = [&](const Shown& want, const char* when) {
            EXPECT_EQ(page.IsDlgButtonChecked(Page::IDC_COLOUR_MODE), static_cast<UINT>(want.check)) << when;
            EXPECT_EQ(page.GetDlgItemText(Page::IDC_COLOUR_MODE), want.caption) << when;
        };
        expectShown({BST_CHECKED, "Monochrome"}, "camera 1 as the site has it");
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_CAMERA_FIRST + 1));
        expectShown({BST_UNCHECKED, "Color"}, "camera 2 as the site has it");

        site.ClearReceived();
        const QImage up = testing_ui::Grab(*button);
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_COLOUR_MODE));
        expectShown({BST_CHECKED, "Monochrome"}, "after the click");
        EXPECT_NE(testing_ui::Grab(*button), up) << "the button stays down, with its new caption";
        EXPECT_EQ(SiteCameraModes()[1], 1);
        EXPECT_EQ(SiteCameraModes()[0], 1);
        EXPECT_EQ(Received(1813), 1);
        EXPECT_EQ(Received(105), 1); // a new picture in the new mode
        EXPECT_TRUE(button->IsWindowEnabled());

        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_ADJUST_DEFAULT));
        expectShown({BST_UNCHECKED, "Color"}, "after Default");
        EXPECT_EQ(SiteCameraModes()[1], 0);
        EXPECT_EQ(Received(1813), 2);
    });
}

TEST_F(MotionPageTest, OtherUnitsHaveNoColourModeButtonAndAreNeverAskedForTheMode) {
    PutSiteFiles();
    ConnectWithCameras();
    site.ClearReceived();
    RunSheet([&](Page& page) {
        ASSERT_TRUE(page.IsLoaded());
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_CAMERA_FIRST + 1));
        EXPECT_FALSE(page.GetDlgItem(Page::IDC_COLOUR_MODE)->GetStyle() & WS_VISIBLE);
    });
    EXPECT_EQ(Received(1811), 0);
}

// The controls the template hides still carry their values: the recording speed of mdsEtc.dat
// with its per-cent text, the steps of the capture record's bytes 76 + c and 60 + c (the ends of
// the steps as the visible adjustments have them), and the button that turns motion detection
// off for every camera after a question.
TEST_F(MotionPageTest, HiddenSpeedStepsAndMotionOffStillReachTheSite) {
    PutSiteFiles();
    tagCAPTURE_SETUP capture{};
    capture.nWidth = 320;
    capture.nHeight = 240;
    capture.bTrsQuality = 2;
    capture.acVertical[1] = 126;    // byte 77: at the top of the steps
    capture.acHorizontal[1] = -127; // byte 61: at the bottom
    capture.acHorizontal[2] = 5;
    SiteFile(kCaptureFile, &capture, sizeof capture);
    wtime.abRow[0][5] = 1; // camera 6 records continuously already
    SiteFile(kWTimeFile, &wtime, sizeof wtime);
    Connect("4.010 Patch 1"); // a site whose pages show the mode radios
    CMotionDetectionInfoEx md;
    *md.GetData() = areas;
    ASSERT_TRUE(md.WriteOld((siteFiles / kMDSetupFile).string().c_str()));
    store.m_bHwLoaded = 1;
    for (int c = 0; c < 4; ++c)
        store.m_abHwSetup[c] = 1;
    RunSheet([&](Page& page) {
        ASSERT_TRUE(page.IsLoaded());
        auto* speed = static_cast<CSliderCtrl*>(page.GetDlgItem(Page::IDC_SPEED));
        EXPECT_FALSE(speed->GetStyle() & WS_VISIBLE);
        EXPECT_EQ(speed->GetPos(), 5);
        EXPECT_EQ(page.GetDlgItemText(Page::IDC_SPEED_TEXT), "60%");
        speed->SetPos(3);
        page.SendMessage(WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, 3),
                         reinterpret_cast<LPARAM>(speed->m_hWnd));
        EXPECT_EQ(page.GetDlgItemText(Page::IDC_SPEED_TEXT), "80%");

        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_CAMERA_FIRST + 1));
        const struct {
            int button;
            int value;
            const char* shown;
        } steps[] = {
            {1211, Page::IDC_VERTICAL, "126"},    // up at the top: stays
            {1210, Page::IDC_VERTICAL, "125"},    // down
            {1212, Page::IDC_HORIZONTAL, "-127"}, // down at the bottom: stays
            {1213, Page::IDC_HORIZONTAL, "-126"}, // up
        };
        for (const auto& step : steps) {
            Command(page, step.button);
            EXPECT_EQ(page.GetDlgItemText(step.value), step.shown) << step.button;
        }
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_CAMERA_FIRST + 2));
        EXPECT_EQ(page.GetDlgItemText(Page::IDC_HORIZONTAL), "5"); // each camera its own

        // No keeps the modes; Yes makes every camera record continuously.
        EXPECT_EQ(page.IsDlgButtonChecked(Page::IDC_MODE_MOTION), BST_CHECKED);
        prompter.AnswerMessageBox(IDNO);
        Command(page, Page::IDC_CANCEL_MOTION_ALL);
        ASSERT_FALSE(prompter.Boxes().empty());
        EXPECT_EQ(prompter.Boxes().back().caption, "Advice");
        EXPECT_NE(prompter.Boxes().back().text.find("all cameras"), std::string::npos);
        EXPECT_EQ(page.IsDlgButtonChecked(Page::IDC_MODE_MOTION), BST_CHECKED);
        EXPECT_EQ(page.GetData().wtime.abRow[0][0], 0);
        prompter.AnswerMessageBox(IDYES);
        Command(page, Page::IDC_CANCEL_MOTION_ALL);
        EXPECT_EQ(page.IsDlgButtonChecked(Page::IDC_MODE_CONTINUOUS), BST_CHECKED);
        EXPECT_EQ(page.IsDlgButtonChecked(Page::IDC_MODE_MOTION), BST_UNCHECKED);
        EXPECT_TRUE(Enabled(page, Page::IDC_RANGE_FIRST)); // the continuous range is now the one
        EXPECT_FALSE(Enabled(page, Page::IDC_RANGE_FIRST + 4));
        site.ClearReceived();
        ASSERT_TRUE(testing_ui::ClickControl(page, IDC_SETUP_SEND));
    });
    EXPECT_EQ(SiteBytes(kMdsEtcFile), std::string("\x03", 1));
    const std::string c = SiteBytes(kCaptureFile);
    ASSERT_EQ(c.size(), sizeof(tagCAPTURE_SETUP));
    EXPECT_EQ(static_cast<int8_t>(c[76 + 1]), 125);
    EXPECT_EQ(static_cast<int8_t>(c[60 + 1]), -126);
    EXPECT_EQ(static_cast<int8_t>(c[60 + 2]), 5);
    tagWTIME_SETUP back{};
    const std::string w = SiteBytes(kWTimeFile);
    ASSERT_EQ(w.size(), sizeof back);
    std::memcpy(&back, w.data(), sizeof back);
    for (int n = 0; n < 16; ++n)
        EXPECT_EQ(back.abRow[0][n], 1) << "camera " << n + 1 << ", the one shown too";
    CMotionDetectionInfoEx sent;
    const std::string m = SiteBytes(kMDSetupFile);
    ASSERT_TRUE(sent.Load(m.data(), m.size()));
    for (int n = 0; n < 16; ++n)
        EXPECT_EQ(sent.GetData()->byIsUse[n], 1) << n;
}

// The cursor over an area is the tracker's: the move cursor on its body, the resize cursor on a
// handle; elsewhere over the page the page's own.
TEST_F(MotionPageTest, CursorOverAnAreaShowsWhatADragThereDoes) {
    PutSiteFiles();
    ConnectWithCameras();
    RunSheet([&](Page& page) {
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_CAMERA_FIRST + 2));
        ASSERT_EQ(CRect(page.GetTrackers()[0]), CRect(120, 120, 200, 180));
        const struct {
            CPoint at;
            Qt::CursorShape shape;
        } cases[] = {
            {{160, 150}, Qt::SizeAllCursor},   // the body
            {{197, 177}, Qt::SizeFDiagCursor}, // the bottom-right handle, inside the area
            {{121, 177}, Qt::SizeBDiagCursor}, // the bottom-left handle
            {{160, 122}, Qt::SizeVerCursor},   // the top side's handle
            {{260, 60}, Qt::ArrowCursor},      // the picture outside every area
            {{160, 150}, Qt::SizeAllCursor},   // back on the body
        };
        for (const auto& c : cases) {
            testing_ui::MoveMouse(page, c.at);
            EXPECT_EQ(page.GetWidget()->cursor().shape(), c.shape) << c.at.x << ", " << c.at.y;
        }
    });
}

// After a Send the page unlocks what it locked, whatever the recording mode: the continuous and
// alarm ranges, but not the motion range nor the pre-alarm; the alarm end minute stays locked
// while its end hour is 24.
TEST_F(MotionPageTest, SendUnlocksTheRangesItLockedAndKeepsTheMinuteOfHour24Locked) {
    wtime.abRow[0][0] = 1;   // camera 1 records continuously
    wtime.abRow[11][0] = 24; // its alarm range ends at 24
    PutSiteFiles();
    Connect("4.010 Patch 1");
    CMotionDetectionInfoEx md;
    *md.GetData() = areas;
    ASSERT_TRUE(md.WriteOld((siteFiles / kMDSetupFile).string().c_str()));
    store.m_bHwLoaded = 1;
    for (int c = 0; c < 4; ++c)
        store.m_abHwSetup[c] = 1;
    RunSheet([&](Page& page) {
        ASSERT_TRUE(page.IsLoaded());
        ASSERT_EQ(page.IsDlgButtonChecked(Page::IDC_MODE_CONTINUOUS), BST_CHECKED);
        const int motionRange[4] = {Page::IDC_RANGE_FIRST + 4, Page::IDC_RANGE_FIRST + 5,
                                    Page::IDC_RANGE_FIRST + 6, Page::IDC_RANGE_FIRST + 7};
        for (int id : motionRange)
            ASSERT_FALSE(Enabled(page, id)) << id;
        ASSERT_FALSE(Enabled(page, Page::IDC_PRE_ALARM));
        ASSERT_TRUE(testing_ui::ClickControl(page, IDC_SETUP_SEND));
        ASSERT_FALSE(page.IsSending());
        for (int id : {IDC_SETUP_SEND, IDC_SETUP_CLOSE, static_cast<int>(Page::IDC_MODE_MOTION),
                       static_cast<int>(Page::IDC_RANGE_FIRST), Page::IDC_RANGE_FIRST + 3})
            EXPECT_TRUE(Enabled(page, id)) << id;
        for (int id : motionRange)
            EXPECT_FALSE(Enabled(page, id)) << id;
        EXPECT_FALSE(Enabled(page, Page::IDC_PRE_ALARM));
        EXPECT_FALSE(Enabled(page, Page::IDC_RANGE_FIRST + 11)) << "the minute of hour 24";

        // Camera 2 records on motion until 10: after a Send its alarm end minute is free.
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_CAMERA_FIRST + 1));
        auto* endHour = static_cast<CComboBox*>(page.GetDlgItem(Page::IDC_RANGE_FIRST + 10));
        endHour->SetCurSel(10);
        page.SendMessage(WM_COMMAND, MAKEWPARAM(Page::IDC_RANGE_FIRST + 10, CBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(endHour->m_hWnd));
        ASSERT_TRUE(testing_ui::ClickControl(page, IDC_SETUP_SEND));
        EXPECT_TRUE(Enabled(page, Page::IDC_RANGE_FIRST + 11));
        for (int id : motionRange)
            EXPECT_TRUE(Enabled(page, id)) << id;
    });
}

// While a camera's still picture is on its way, the picture area says which camera's picture it
// loads (black with the text over it), and the picture takes its place once it has come.
TEST_F(MotionPageTest, ThePictureAreaSaysWhichCamerasPictureItLoads) {
    PutSiteFiles();
    ConnectWithCameras();
    RunSheet([&](Page& page) {
        ASSERT_TRUE(page.IsLoaded());
        site.SetReplyMode(SVC_STILL_REQUEST, fakesite::ReplyMode::Hold);
        const int asked = Received(SVC_STILL_REQUEST);
        // The page waits for the picture inside the click, its loop turning: what it shows then is
        // grabbed from there, once the site has the request, and the picture is let go.
        QImage waiting;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        std::function<void()> look = [&] {
            if (Received(SVC_STILL_REQUEST) == asked && std::chrono::steady_clock::now() < deadline) {
                QTimer::singleShot(10, look);
                return;
            }
            waiting = testing_ui::Grab(page).convertToFormat(QImage::Format_RGB32);
            site.ReleaseHeld(SVC_STILL_REQUEST);
        };
        QTimer::singleShot(10, look);
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_CAMERA_FIRST + 2));
        site.SetReplyMode(SVC_STILL_REQUEST, fakesite::ReplyMode::Answer);
        ASSERT_FALSE(waiting.isNull());
        const int white = ExpectTextOnBlack(waiting);

        // The picture has come: the text is gone.
        page.UpdateWindow();
        const QImage shown = testing_ui::Grab(page).convertToFormat(QImage::Format_RGB32);
        EXPECT_NE(shown.copy(kPictureArea), waiting.copy(kPictureArea));
        EXPECT_LT(CountInPictureArea(shown, qRgb(255, 255, 255)), white);
    });
}

// How a camera's still picture fails to come: the site refuses it, never answers (the request's
// wait runs out), or sends a frame that cannot be shown.
enum class StillFault { Refused, Unanswered, Broken };
struct MissingStill {
    const char* name;
    StillFault fault;
};

class MotionPageMissingStill : public MotionPageTest, public ::testing::WithParamInterface<MissingStill> {};

// A camera whose picture does not come shows no black area without a word: the area says why,
// white on black, once the request has ended.
TEST_P(MotionPageMissingStill, ThePictureAreaSaysThePictureDidNotCome) {
    PutSiteFiles();
    ConnectWithCameras();
    RunSheet([&](Page& page) {
        ASSERT_TRUE(page.IsLoaded());
        switch (GetParam().fault) {
        case StillFault::Refused:
            site.UpdateState([](fakesite::SiteState& s) { s.stillRefused = true; });
            break;
        case StillFault::Unanswered:
            SetSessionWaitForTests(SessionWait::StillFrame, 300);
            site.SetReplyMode(SVC_STILL_REQUEST, fakesite::ReplyMode::Drop);
            break;
        case StillFault::Broken:
            site.SetHandler(SVC_STILL_REQUEST,
                            [](fakesite::SiteConnection& link, const fakesite::ReceivedFrame&) {
                                link.Send(SVC_STILL_FRAME, {}, std::vector<uint8_t>(64, 0x5A));
                            });
            break;
        }
        const int asked = Received(SVC_STILL_REQUEST);
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_CAMERA_FIRST + 2));
        EXPECT_GT(Received(SVC_STILL_REQUEST), asked);
        page.UpdateWindow();
        ExpectTextOnBlack(testing_ui::Grab(page).convertToFormat(QImage::Format_RGB32));
    });
}

INSTANTIATE_TEST_SUITE_P(MotionPage, MotionPageMissingStill,
                         ::testing::Values(MissingStill{"Refused", StillFault::Refused},
                                           MissingStill{"Unanswered", StillFault::Unanswered},
                                           MissingStill{"Broken", StillFault::Broken}),
                         [](const ::testing::TestParamInfo<MissingStill>& info) { return info.param.name; });

// From its first paint the picture area says what it waits for: while the page's files come,
// before any picture is asked for, that it loads the site's settings (white on black).
TEST_F(MotionPageTest, ThePictureAreaSaysItLoadsTheSettingsWhileThePagesFilesCome) {
    PutSiteFiles();
    ConnectWithCameras();
    const auto asked = [&] { return Received(SVC_FILE_GET) + Received(SVC_FILE_GET_EX); };
    site.SetReplyMode(SVC_FILE_GET, fakesite::ReplyMode::Hold);
    site.SetReplyMode(SVC_FILE_GET_EX, fakesite::ReplyMode::Hold);
    // The page fetches its files inside its opening, its loop turning: it is found and grabbed
    // from there once the site has the first request, and the files are let go.
    QImage waiting;
    int stillsAsked = -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::function<void()> look = [&] {
        Page* page = nullptr;
        for (QWidget* w : QApplication::allWidgets())
            if (const ui::WindowData* data = ui::HandleTable::FromWidget(w); data && !page)
                page = dynamic_cast<Page*>(data->wnd);
        if ((asked() == 0 || !page) && std::chrono::steady_clock::now() < deadline) {
            QTimer::singleShot(10, look);
            return;
        }
        if (page) {
            waiting = testing_ui::Grab(*page).convertToFormat(QImage::Format_RGB32);
            stillsAsked = Received(SVC_STILL_REQUEST);
        }
        site.SetReplyMode(SVC_FILE_GET, fakesite::ReplyMode::Answer);
        site.SetReplyMode(SVC_FILE_GET_EX, fakesite::ReplyMode::Answer);
        site.ReleaseHeld(SVC_FILE_GET);
        site.ReleaseHeld(SVC_FILE_GET_EX);
    };
    QTimer::singleShot(10, look);
    RunSheet([&](Page& page) { EXPECT_TRUE(page.IsLoaded()); });
    ASSERT_FALSE(waiting.isNull());
    ASSERT_GE(waiting.width(), 340);
    ASSERT_GE(waiting.height(), 260);
    EXPECT_EQ(stillsAsked, 0) << "grabbed before any picture was asked for";
    ExpectTextOnBlack(waiting);
}
