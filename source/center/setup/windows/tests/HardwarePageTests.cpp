// The Hardware Setup page against the fake site: the newer generation edits through its rows and
// sends only the files whose bytes changed; the older generation keeps its own rules.
#include "platform/base/Clock.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/ScrollBar.h"
#include "source/center/look/LayoutTable.h"
#include "source/center/setup/SetupRecords.h"
#include "source/center/setup/windows/DizudeHWSetup.h"
#include "source/center/setup/windows/DizudeHWSetup2.h"
#include "source/center/setup/windows/DizudeSetupSheet.h"
#include "source/center/setup/windows/tests/SetupWindowFixture.h"
#include "testing/ui/Input.h"

#include <QFontMetrics>
#include <QImage>
#include <QStyle>
#include <QWidget>

#include <cstring>
#include <string>

namespace {

using setup_test::SetupWindowTest;
using Page = CHardwareSetupPage;

// Fixture whose four records stand for the site's setup files. A test changes the records first,
// then calls ServeAll, ConnectSite and RunSheet in that order, and afterwards compares the bytes
// the site received at fixed offsets.
class HardwarePageTest : public SetupWindowTest {
protected:
    void SetUp() override {
        SetupWindowTest::SetUp();
        host.psa = 0x0001;
        host.psa1 = 0;
        // The record members have no initialisers, so they are zeroed here; the later byte
        // comparisons need every unused byte to be known.
        std::memset(&hw, 0, sizeof hw);
        for (int c = 0; c < 16; ++c) {
            hw.abCamera[c] = 1;
            std::snprintf(hw.aszCameraName[c], 14, "Cam%d", c + 1);
        }
        hw.abSensorUse[0] = 1;
        std::memset(&ac, 0, sizeof ac);
        ac.abUse[0] = 1;
        std::strcpy(ac.aszName[0], "Door");
        ac.anWorkTime[0] = 5;
        monitor = {0x0003, 2, {}};
        // The guard's stamp lives for the program; each test starts its clock anew.
        CDizudeHWSetup2::s_dwSendStamp = 0;
        // Each generation of the page keeps its own stamp, so both are reset whichever one a test
        // opens.
        CDizudeHWSetup::s_dwSendStamp = 0;
        std::memset(&longTexts, 0, sizeof longTexts);
        // Index 8 is camera nine. The text has 33 characters, more than the 30 that the short form
        // in HWSetup.dat keeps, so the cut can be seen.
        std::strcpy(longTexts.aszSensor[8], "a long sensor text of camera nine");
    }
    // Writes the records as they stand now: a change made to a member after this call does not
    // reach the site until it is called again.
    void ServeAll() {
        SiteFile("HWSetup.dat", &hw, sizeof hw);
        SiteFile("ACSetup.Dat", &ac, sizeof ac);
        SiteFile("sMonitor.Dat", &monitor, sizeof monitor);
        SiteFile("SCDisplay.dat", &longTexts, sizeof longTexts);
    }
    // Runs the sheet; action gets the hardware page once it shows. The boxes the page raises while
    // it opens come before the sheet's modal run, those of the action after it.
    void RunSheet(const std::function<void(CDizudeSetupSheet&, Page&)>& action, int boxes = 0,
                  int openingBoxes = 0) {
        for (int i = 0; i < openingBoxes; ++i)
            prompter.AnswerMessageBox(IDOK);
        // The answer runs while the sheet is modal, so OpenSetupSheet below returns only once the
        // sheet has been closed in here.
        prompter.AnswerModal(IDOK, [&](CWnd& w) {
            auto& sheet = static_cast<CDizudeSetupSheet&>(w);
            // Page 0 is taken for the hardware page without a checked cast, which holds only while
            // it is the single tab besides Other.
            ASSERT_EQ(setup_test::TabsBesidesOther(sheet), 1);
            auto* page = static_cast<Page*>(sheet.GetPage(0));
            ASSERT_NE(page->m_hWnd, nullptr);
            // A failed ASSERT inside action returns from action alone, so the sheet is still
            // closed on the next line.
            action(sheet, *page);
            sheet.CloseSheet();
        });
        for (int i = 0; i < boxes; ++i)
            prompter.AnswerMessageBox(IDOK);
        CDizudeSetupLauncher launcher;
        launcher.OpenSetupSheet(nullptr, CurrentSiteHandle());
    }
    // Logs in; the fake site's login sets the overlay flag, which hides the external monitor.
    void ConnectSite(const std::string& version = "4.120 Patch6", bool overlay = false) {
        Connect(version);
        // Must follow Connect, because the login sets this flag itself and would overwrite an
        // earlier value.
        store.m_bOverlay = overlay ? 1 : 0;
    }
    // Sends the page what a scroll bar sends its parent: the code in the first parameter and the
    // bar's handle in the second.
    static void Scroll(Page& page, int barId, UINT code) {
        CWnd* bar = page.GetDlgItem(barId);
        page.SendMessage(WM_VSCROLL, code, reinterpret_cast<LPARAM>(bar->m_hWnd));
    }

    tagHW_SETUP hw;
    tagAC_SETUP ac;
    tagMONITOR_SETUP monitor;
    tagSC_DISPLAY longTexts;
};

// Follows one edit through the places that hold the camera's name: the file on the site, the
// store's copy of the record and the local vsinfo.vif.
TEST_F(HardwarePageTest, RenamingCameraNineSendsTheRecordAndTheSiteInformation) {
    ServeAll();
    ConnectSite();
    RunSheet([&](CDizudeSetupSheet& sheet, Page& page) {
        EXPECT_TRUE(sheet.IsNewHardware());
        ASSERT_NE(dynamic_cast<CDizudeHWSetup2*>(&page), nullptr);
        EXPECT_EQ(page.GetDlgItemText(Page::IDC_CAMERA_NAME), "Cam1");
        // One line down moves the rows by a whole eight cameras, so row 0 goes from camera 1 to
        // camera 9.
        Scroll(page, Page::IDC_CAMERA_SCROLL, SB_LINEDOWN);
        EXPECT_EQ(page.GetCameraOffset(), 8);
        EXPECT_EQ(page.GetDlgItemText(Page::IDC_CAMERA_NUMBER), "9");
        EXPECT_EQ(page.GetDlgItemText(Page::IDC_SENSOR_LINK), "a long sensor text of camera nine");
        page.SetDlgItemText(Page::IDC_CAMERA_NAME, "Gate nine and more"); // 18 characters
        // Forgets the transfers made by connecting and opening, so that UploadedNames lists just
        // what Send uploads.
        site.ClearReceived();
        ASSERT_TRUE(testing_ui::ClickControl(page, IDC_SETUP_SEND));
        // The control and monitor records did not change; the long texts go on every Send.
        EXPECT_EQ(UploadedNames(), (std::vector<std::string>{"HWSetup.dat", "SCDisplay.dat"}));
    });
    const std::string sent = SiteBytes("HWSetup.dat");
    ASSERT_EQ(sent.size(), sizeof(tagHW_SETUP));
    // The names start at byte 16 and take 14 bytes each, so camera nine's is at 16 + 14 x 8 = 128.
    // Of the 18 typed characters 13 remain, followed by the end mark.
    EXPECT_EQ(sent.substr(16 + 14 * 8, 14), std::string("Gate nine and", 13) + '\0');
    EXPECT_EQ(sent.substr(16, 5), std::string("Cam1\0", 5));
    // The short form of the long link text: its first 30 characters.
    EXPECT_EQ(sent.substr(240 + 31 * 8, 31), std::string("a long sensor text of camera n") + '\0');
    // The store has to hold the same bytes as the site after a Send, or the program would go on
    // with the old names.
    EXPECT_EQ(std::memcmp(store.m_abHwSetup, sent.data(), sent.size()), 0);
    const std::string vif = testing_support::TempStation::ReadFile(siteFolder / "vsinfo.vif");
    // Cameras take 128 bytes each from byte 416, with the name first: camera nine's is at 416 +
    // 1024 = 1440. The size is checked first so that substr stays within the file.
    ASSERT_GE(vif.size(), 416u + 128 * 16);
    EXPECT_EQ(vif.substr(416 + 128 * 8, 14), std::string("Gate nine and", 13) + '\0');
    EXPECT_EQ(vif.substr(416, 5), std::string("Cam1\0", 5));
}

// Two limits of the newer page: a working time of 300 is held at 255, and an off time of hour 24
// can only have minute 0.
TEST_F(HardwarePageTest, WorkingTimeIsHeldAndTheOffHourTwentyFourForcesMinuteZero) {
    ServeAll();
    ConnectSite();
    RunSheet([&](CDizudeSetupSheet&, Page& page) {
        page.SetDlgItemText(Page::IDC_WORK_TIME, "300");
        auto* offHour = static_cast<CComboBox*>(page.GetDlgItem(Page::IDC_OFF_HOUR));
        auto* offMinute = static_cast<CComboBox*>(page.GetDlgItem(Page::IDC_OFF_MINUTE));
        // A minute other than the first is chosen beforehand; otherwise the later check for 0
        // would pass even if the page did nothing.
        offMinute->SetCurSel(6);
        offHour->SetCurSel(24);
        // Selecting by code sends no notification, so the test sends the one that a user's choice
        // would cause.
        page.SendMessage(WM_COMMAND, MAKEWPARAM(Page::IDC_OFF_HOUR, CBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(offHour->m_hWnd));
        EXPECT_EQ(offMinute->GetCurSel(), 0);
        EXPECT_FALSE(offMinute->IsWindowEnabled());
        site.ClearReceived();
        ASSERT_TRUE(testing_ui::ClickControl(page, IDC_SETUP_SEND));
        EXPECT_EQ(page.GetDlgItemText(Page::IDC_WORK_TIME), "255");
        // Only the control record was edited, so HWSetup.dat and sMonitor.Dat stay home.
        EXPECT_EQ(UploadedNames(), (std::vector<std::string>{"SCDisplay.dat", "ACSetup.Dat"}));
    });
    const std::string sent = SiteBytes("ACSetup.Dat");
    ASSERT_EQ(sent.size(), sizeof(tagAC_SETUP));
    int32_t work = 0;
    // Byte 416 holds the first output's working time as a 32-bit number; it is copied out because
    // the string's data need not be aligned for a direct read.
    std::memcpy(&work, sent.data() + 416, 4);
    EXPECT_EQ(work, 255);
    // The off hours start at byte 368 and the off minutes at 384, one byte for each output, so
    // these two are the first output's 24:00.
    EXPECT_EQ(sent[368], 24);
    EXPECT_EQ(sent[384], 0);
    EXPECT_EQ(std::string(sent.data() + 16, 4), "Door");
}

TEST_F(HardwarePageTest, SendsCloserThanTheGuardAreIgnored) {
    ServeAll();
    ConnectSite();
    RunSheet([&](CDizudeSetupSheet&, Page& page) {
        site.ClearReceived();
        page.SetDlgItemText(Page::IDC_CAMERA_NAME, "one");
        // Taken before the click, as the lower bound for the stamp that the accepted Send leaves.
        const uint32_t before = plat::GetTickCount();
        ASSERT_TRUE(testing_ui::ClickControl(page, IDC_SETUP_SEND));
        ASSERT_EQ(UploadedNames().size(), 2u);
        // The accepted Send stamped the time it began. Its uploads turned the clock on by as long as
        // they waited for the site, which on a loaded machine may pass the guard: the clock is set
        // from the page's own stamp, 799 ms and then 800 ms after it.
        const uint32_t stamp = CDizudeHWSetup2::s_dwSendStamp;
        ASSERT_NE(stamp, 0u);
        // Checks that the stamp lies between before and now. Comparing unsigned distances from
        // before keeps this right even if the tick count wraps to zero in between.
        ASSERT_LE(stamp - before, plat::GetTickCount() - before);
        plat::manual_clock::SetTickCount(stamp + kSendGuardMs - 1);
        page.SetDlgItemText(Page::IDC_CAMERA_NAME, "two");
        site.ClearReceived();
        ASSERT_TRUE(testing_ui::ClickControl(page, IDC_SETUP_SEND));
        // The name was changed to "two" just before, so an empty list means the guard stopped the
        // Send, not that there was nothing to send.
        EXPECT_TRUE(UploadedNames().empty());
        EXPECT_EQ(CDizudeHWSetup2::s_dwSendStamp, stamp) << "an ignored Send leaves the stamp";
        const uint32_t second = stamp + kSendGuardMs;
        // Exactly 800 ms after the stamp a Send is accepted again, so the guard covers distances
        // below 800 and not 800 itself.
        plat::manual_clock::SetTickCount(second);
        ASSERT_TRUE(testing_ui::ClickControl(page, IDC_SETUP_SEND));
        EXPECT_EQ(UploadedNames(), (std::vector<std::string>{"HWSetup.dat", "SCDisplay.dat"}));
        EXPECT_NE(CDizudeHWSetup2::s_dwSendStamp, stamp) << "the accepted Send stamps anew";
        EXPECT_LE(CDizudeHWSetup2::s_dwSendStamp - second, plat::GetTickCount() - second) << "as it began";
    });
    // The name typed before the ignored Send stayed on the page and went out with the next
    // accepted one.
    EXPECT_EQ(SiteBytes("HWSetup.dat").substr(16, 4), std::string("two\0", 4));
}

// With the overlay flag set, the external monitor's controls are hidden although sMonitor.Dat is
// served.
TEST_F(HardwarePageTest, OverlaySiteHidesTheMonitorAndKeepsItsSequence) {
    ServeAll();
    ConnectSite("4.120 Patch6", true);
    RunSheet([&](CDizudeSetupSheet&, Page& page) {
        EXPECT_FALSE(page.GetDlgItem(Page::IDC_MONITOR_GROUP)->GetStyle() & WS_VISIBLE);
        EXPECT_FALSE(page.GetDlgItem(Page::IDC_MONITOR_CAMERA)->GetStyle() & WS_VISIBLE);
        site.ClearReceived();
        ASSERT_TRUE(testing_ui::ClickControl(page, IDC_SETUP_SEND));
        // Nothing changed: the long texts only, never a monitor record of the hidden checks.
        EXPECT_EQ(UploadedNames(), (std::vector<std::string>{"SCDisplay.dat"}));
    });
}

TEST_F(HardwarePageTest, MissingFilesAreAnnouncedAndNeverSent) {
    // Serves the monitor record alone in place of ServeAll, so the hardware and control files are
    // absent when the page opens.
    SiteFile("sMonitor.Dat", &monitor, sizeof monitor);
    ConnectSite();
    RunSheet(
        [&](CDizudeSetupSheet&, Page& page) {
            EXPECT_FALSE(page.IsHardwareLoaded());
            EXPECT_FALSE(page.IsControlLoaded());
            EXPECT_FALSE(page.GetDlgItem(Page::IDC_CAMERA_NAME)->IsWindowEnabled());
            EXPECT_FALSE(page.GetDlgItem(Page::IDC_OUTPUT_NAME)->IsWindowEnabled());
            // The monitor's controls are off as well, although its own file did arrive.
            EXPECT_FALSE(page.GetDlgItem(Page::IDC_MONITOR_DWELL)->IsWindowEnabled());
            // Ticks a check by code although the page is disabled, so that the monitor record
            // would count as changed if Send looked at it.
            page.CheckDlgButton(Page::IDC_MONITOR_CAMERA + 5, BST_CHECKED);
            site.ClearReceived();
            ASSERT_TRUE(testing_ui::ClickControl(page, IDC_SETUP_SEND));
            // Even the long texts, which otherwise go on every Send of this generation, stay home.
            EXPECT_TRUE(UploadedNames().empty());
        },
        0, 2);
    // One box for each absent file, hardware before control; both come up while the page opens,
    // hence the 2 passed as openingBoxes.
    ASSERT_EQ(prompter.Boxes().size(), 2u);
    EXPECT_EQ(prompter.Boxes()[0].text, "Can't receive Hardware setting file.");
    EXPECT_EQ(prompter.Boxes()[1].text, "Can't receive Control setting file.");
    EXPECT_EQ(prompter.Boxes()[0].caption, "zq8");
    EXPECT_TRUE(SiteBytes("HWSetup.dat").empty());
}

// Runs the page once for each model. The same model 1004 comes twice because the lite flag alone
// raises its output rows from 4 to 8.
TEST_F(HardwarePageTest, RowsAndListsFollowTheSiteModel) {
    struct Case {
        int32_t model;
        bool lite;
        int cameraRows, sensorRows, outputRows;
    };
    for (const Case& c : {Case{1004, false, 4, 4, 4}, Case{1004, true, 4, 4, 8}, Case{1008, false, 8, 8, 8},
                          Case{2000, false, 8, 8, 8}}) {
        host.lite = c.lite;
        ServeAll();
        ConnectSite();
        store.m_nSiteModel = c.model; // after the login, which sets it
        RunSheet([&](CDizudeSetupSheet&, Page& page) {
            // The controls of one column have consecutive ids, so the visible rows are counted by
            // stepping from the first row's id.
            const auto shown = [&](int first) {
                int n = 0;
                for (int r = 0; r < Page::kRows; ++r)
                    n += (page.GetDlgItem(first + r)->GetStyle() & WS_VISIBLE) ? 1 : 0;
                return n;
            };
            EXPECT_EQ(shown(Page::IDC_CAMERA_NAME), c.cameraRows) << c.model;
            EXPECT_EQ(shown(Page::IDC_SENSOR_USE), c.sensorRows) << c.model;
            EXPECT_EQ(shown(Page::IDC_OUTPUT_USE), c.outputRows) << c.model;
            // Only model 2000 needs the scroll bar; the others show all their cameras in the rows.
            EXPECT_EQ((page.GetDlgItem(Page::IDC_CAMERA_SCROLL)->GetStyle() & WS_VISIBLE) != 0,
                      c.model == 2000)
                << c.model;
            // The contact checks of the site's sensor rows carry their tip.
            CToolTipCtrl& tips = page.GetContactTips();
            EXPECT_EQ(tips.GetToolCount(), c.sensorRows) << c.model;
            // The last visible row is tried, where a tip registered for too few rows would be
            // lacking.
            CWnd* contact = page.GetDlgItem(Page::IDC_SENSOR_CONTACT + c.sensorRows - 1);
            testing_ui::MoveMouse(*contact, CPoint(3, 3));
            // The tip appears only after its initial delay, so the clock is moved on by just that
            // long.
            testing_ui::AdvanceTime(tips.GetDelayTime(TTDT_INITIAL));
            EXPECT_EQ(tips.ShownText(), "Normal Close/Normal Open") << c.model;
            const QImage tip = testing_ui::Grab(tips);
            ASSERT_FALSE(tip.isNull());
            // Text drawn on the tip's background: many pixels away from the inner background.
            const QColor background = tip.pixelColor(tip.width() - 3, tip.height() / 2);
            int inked = 0;
            for (int y = 2; y < tip.height() - 2; ++y)
                for (int x = 2; x < tip.width() - 2; ++x)
                    inked += tip.pixelColor(x, y) != background ? 1 : 0;
            EXPECT_GT(inked, 30) << "the grabbed tip shows its text";
            // Takes the mouse off the contact check before the sheet closes.
            testing_ui::MoveMouse(page, CPoint(1, 1));
        });
        // The next round logs in afresh, so this round's connection is closed first.
        testing_ui::RunOffUiThread([&] { session.CloseConnect(); });
    }
}

// The older generation differs in each point checked here: no camera type field, active times for
// sensors, no limit of 255 on the working time, and shorter link texts.
TEST_F(HardwarePageTest, OlderGenerationStoresTypedWorkingTimesAndShortLinkTexts) {
    ServeAll();
    ConnectSite("4.010 Patch 1");
    RunSheet([&](CDizudeSetupSheet& sheet, Page& page) {
        EXPECT_FALSE(sheet.IsNewHardware());
        ASSERT_NE(dynamic_cast<CDizudeHWSetup*>(&page), nullptr);
        EXPECT_EQ(page.GetDlgItem(Page::IDC_CAMERA_TYPE), nullptr);
        // Sites up to "4.010 Patch 1" show the sensors' active times instead of the alarm switch.
        EXPECT_TRUE(page.GetDlgItem(Page::IDC_SENSOR_FROM_HOUR)->GetStyle() & WS_VISIBLE);
        EXPECT_FALSE(page.GetDlgItem(Page::IDC_ALARM_ENABLE)->GetStyle() & WS_VISIBLE);
        static_cast<CComboBox*>(page.GetDlgItem(Page::IDC_SENSOR_FROM_HOUR))->SetCurSel(7);
        page.SetDlgItemText(Page::IDC_SENSOR_LINK, "Front door");
        page.SetDlgItemText(Page::IDC_WORK_TIME, "300");
        site.ClearReceived();
        ASSERT_TRUE(testing_ui::ClickControl(page, IDC_SETUP_SEND));
        // This generation does not send SCDisplay.dat; the link text travels in HWSetup.dat alone.
        EXPECT_EQ(UploadedNames(), (std::vector<std::string>{"HWSetup.dat", "ACSetup.Dat"}));
        EXPECT_EQ(page.GetDlgItemText(Page::IDC_WORK_TIME), "300");
    });
    const std::string sentHw = SiteBytes("HWSetup.dat");
    ASSERT_EQ(sentHw.size(), sizeof(tagHW_SETUP));
    // Ten characters were typed and seven are kept, "Front d" and the end mark, where the newer
    // page keeps 30 in the same place.
    EXPECT_EQ(sentHw.substr(240, 8), std::string("Front d\0", 8));
    // Byte 768 is the first sensor's starting hour, chosen as 7 above.
    EXPECT_EQ(sentHw[768], 7);
    const std::string sentAc = SiteBytes("ACSetup.Dat");
    int32_t work = 0;
    std::memcpy(&work, sentAc.data() + 416, 4);
    EXPECT_EQ(work, 300);
}

// The camera rows show a site's texts whole in their fields, in the page's font: a title of the
// longest kind, the long sensor and motion link texts and the longest receiver name.
TEST_F(HardwarePageTest, TheCameraFieldsShowTheSitesTextsWhole) {
    tagCAMERA_TYPE types{};
    for (int c = 0; c < 16; ++c) {
        // Thirteen characters and the end mark fill the title's 14 bytes.
        const std::string title = (c < 9 ? "Loading bay " : "Rear door ") + std::to_string(c + 1);
        // Clears the name that SetUp wrote. The copy below brings no end mark of its own, so the
        // zeros left here end the title.
        std::memset(hw.aszCameraName[c], 0, sizeof hw.aszCameraName[c]);
        std::memcpy(hw.aszCameraName[c], title.data(), title.size());
        std::snprintf(longTexts.aszSensor[c], 40, "Sensor %d at the gate", c + 1);
        std::snprintf(longTexts.aszMotion[c], 40, "Motion on camera %d", c + 1);
        types.aEntry[c] = {c + 1, 27}; // "Sensormantic: RAS-716LS"
    }
    SiteFile("CameraType.Dat", &types, sizeof types);
    ServeAll();
    ConnectSite();
    RunSheet([&](CDizudeSetupSheet&, Page& page) {
        EXPECT_EQ(page.GetDlgItemText(Page::IDC_CAMERA_TYPE), "Sensormantic: RAS-716LS");
        // Rows 0 to 7 show cameras 1 to 8, whose titles all have the full thirteen characters,
        // such as "Loading bay 8".
        for (int row = 0; row < 8; ++row)
            for (int id : {Page::IDC_CAMERA_NAME, Page::IDC_SENSOR_LINK, Page::IDC_MOTION_LINK,
                           Page::IDC_CAMERA_TYPE}) {
                CWnd* field = page.GetDlgItem(id + row);
                ASSERT_NE(field, nullptr);
                const QWidget* w = field->GetWidget();
                const QString text = QString::fromStdString(page.GetDlgItemText(id + row));
                // A one-line field draws its text inside its frame and the line's own margins.
                const int frame = w->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w);
                // The frame is taken off on both sides, and 4 more pixels for the line's margins;
                // a text wider than the rest would be cut on screen.
                const int room = w->width() - 2 * frame - 4;
                EXPECT_LE(QFontMetrics(w->font()).horizontalAdvance(text), room)
                    << "row " << row << ", field " << id << ": \"" << text.toStdString() << "\" is cut";
            }
    });
}

TEST_F(HardwarePageTest, GrabbedPageShowsTheSkinnedButtonRowAndTheRows) {
    // A skin picture whose Send face is green and Close face blue, where the layout table puts them.
    CLayoutTable layout;
    layout.Fill("English");
    // The global points at a local of this test, so it has to be cleared before the test returns.
    g_pLayoutTable = &layout;
    QImage skin(700, 600, QImage::Format_RGB888);
    // Magenta everywhere else makes a face cut from the wrong place of the picture fail the colour
    // checks.
    skin.fill(Qt::magenta);
    const LAYOUT_GROUP& send = layout.m_SendButton;
    const LAYOUT_GROUP& close = layout.m_CloseButton;
    for (int y = 0; y < send.cy; ++y)
        for (int x = 0; x < send.cx; ++x) {
            // bx and by give the face's place in the skin picture; x and y, used in the checks
            // below, give the button's place on the page.
            skin.setPixelColor(send.bx + x, send.by + y, Qt::green);
            skin.setPixelColor(close.bx + x, close.by + y, Qt::blue);
        }
    const std::filesystem::path images = station.Root() / "image";
    std::filesystem::create_directories(images);
    ASSERT_TRUE(skin.save(QString::fromStdString((images / "RX9Setup.Bmp").string()), "BMP"));
    // A host that differs from the fixture's only in its image folder. It replaces the host set up
    // by SetUp, so the psa values have to be given again.
    struct ImageHost : setup_test::FakeHost {
        std::string folder;
        std::string GetImageFolder() override { return folder; }
    } imageHost;
    imageHost.psa = 0x0001;
    imageHost.psa1 = 0;
    imageHost.folder = images.string();
    g_pSetupHost = &imageHost;
    ServeAll();
    ConnectSite();
    QImage grabbed;
    RunSheet([&](CDizudeSetupSheet& sheet, Page& page) {
        ASSERT_NE(sheet.GetSkin(), nullptr);
        grabbed = testing_ui::Grab(page);
    });
    // Both globals are put back before layout and imageHost go out of scope.
    g_pLayoutTable = nullptr;
    g_pSetupHost = &host;
    ASSERT_FALSE(grabbed.isNull());
    ASSERT_GT(grabbed.height(), send.y + 75 + send.cy / 2);
    // Samples the middle of each button. The page draws the row 75 pixels below the table's y, and
    // Close another 15 to the right of its x.
    EXPECT_EQ(grabbed.pixelColor(send.x + send.cx / 2, send.y + 75 + send.cy / 2), QColor(Qt::green));
    EXPECT_EQ(grabbed.pixelColor(close.x + 15 + close.cx / 2, close.y + 75 + close.cy / 2), QColor(Qt::blue));
    // The camera rows are drawn above the row: the page is not one colour there.
    const QColor corner = grabbed.pixelColor(2, 2);
    int differing = 0;
    for (int y = 20; y < 200; y += 3)
        for (int x = 20; x < 400; x += 3)
            differing += grabbed.pixelColor(x, y) != corner ? 1 : 0;
    // The grid has 60 x 127 = 7620 points; more than 100 must differ from the corner, which a page
    // of one colour could not give.
    EXPECT_GT(differing, 100);
}

} // namespace
