// The Text Overlay page against the fake site: a text area drawn with the mouse on camera 1's
// still picture and sent back in display.dat, the grabbed page showing the picture with the
// areas; a page that could not fetch display.dat says so and never sends defaults over it; the
// site's live mode greying the settings; typed area sizes held to the picture.
#include "source/center/setup/windows/DizudeTextOverlay.h"

#include "source/center/look/windows/CameraSelectDlg.h"
#include "source/center/setup/windows/DizudeSetupSheet.h"
#include "source/center/setup/windows/tests/SetupWindowFixture.h"
#include "testing/ui/Input.h"

#include <QImage>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using setup_test::SetupWindowTest;
using Page = CDizudeTextOverlay;

class TextOverlayPageTest : public SetupWindowTest {
protected:
    void SetUp() override {
        SetupWindowTest::SetUp();
        host.psa = 0;
        host.psa1 = kPsa1TextOverlay;
        host.camState = 0xFFFF;
        site.UpdateState([](fakesite::SiteState& s) {
            const int32_t fields[] = {0, 1, 30, static_cast<int32_t>(kWideTextCaptureUnit)};
            std::memcpy(s.capabilities.data(), fields, sizeof fields);
            s.liveWidth = 360;
            s.liveHeight = 240;
            s.textOverlay = "TRUE";
        });
        // Camera 1 has a small area 1 in the top-left corner and no area 2.
        tagTEXT_OVERLAY& first = siteConfig.m_overlay[0];
        first.nColor = 2;
        first.nBrightness = 200;
        first.nScrollDelay = 10;
        first.nTextDelay = 900;
        SetTextArea(first, 0, {10, 3, 10, 10});
    }
    void PutDisplayFile() {
        siteConfig.m_strFileName = (siteFiles / "display.dat").string();
        ASSERT_EQ(siteConfig.Save(), 1);
    }
    void ConnectWithCameras(const std::string& version = "4.120 Patch6") {
        Connect(version);
        store.m_bHwLoaded = 1;
        for (int c = 0; c < 4; ++c)
            store.m_abHwSetup[c] = 1;
        bool overlay = false;
        testing_ui::RunOffUiThread([&] { overlay = session.QueryTextOverlay(); });
        ASSERT_TRUE(overlay);
    }
    // Runs the sheet with the page shown; boxes are the message boxes the page's start shows.
    void RunSheet(const std::function<void(Page&)>& action, int boxes = 0) {
        // The sheet makes its first page before its modal run starts.
        for (int i = 0; i < boxes; ++i)
            prompter.AnswerMessageBox(IDOK);
        prompter.AnswerModal(IDOK, [&](CWnd& w) {
            auto& sheet = static_cast<CDizudeSetupSheet&>(w);
            Page* page = nullptr;
            for (int i = 0; i < sheet.GetPageCount() && !page; ++i)
                page = dynamic_cast<Page*>(sheet.GetPage(i));
            ASSERT_NE(page, nullptr);
            sheet.SetActivePage(page);
            ASSERT_NE(page->m_hWnd, nullptr);
            testing_ui::ProcessEvents();
            action(*page);
            sheet.CloseSheet();
        });
        CDizudeSetupLauncher launcher;
        launcher.OpenSetupSheet(nullptr, CurrentSiteHandle());
    }
    // A press at from, a move through each point and the release at the last.
    static void Drag(Page& page, CPoint from, const std::vector<CPoint>& moves) {
        // Queued first: a press on an area runs the tracking loop, which takes them.
        for (const CPoint& p : moves)
            testing_ui::QueueMouseMove(page, p);
        testing_ui::QueueMouseRelease(page, moves.back());
        testing_ui::PressMouse(page, from);
        testing_ui::ProcessEvents();
    }
    // Pixels of pure green within two pixels of a point.
    static int GreenNear(const QImage& image, int x, int y) {
        int n = 0;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                n += image.pixel(x + dx, y + dy) == qRgb(0, 255, 0);
        return n;
    }

    CTextOverlayConfig siteConfig{kWideTextCaptureUnit};
};

} // namespace

TEST_F(TextOverlayPageTest, AnAreaDrawnWithTheMouseIsSentInDisplayDatAndShownOnTheStill) {
    PutDisplayFile();
    ConnectWithCameras();
    QImage shown;
    RunSheet([&](Page& page) {
        ASSERT_TRUE(page.IsFetched());
        ASSERT_EQ(page.GetCamera(), 0);
        EXPECT_EQ(page.GetCaptureSize().cx, 360) << "the still picture came";
        EXPECT_EQ(CRect(page.GetTrackers().rect[0]), CRect(20, 20, 80, 50));
        EXPECT_FALSE(TextRectInUse(page.GetTrackers().rect[1]));

        // Off every area, inside the picture: the drag draws area 2, its height snapped to 4.
        Drag(page, CPoint(100, 100), {CPoint(150, 130), CPoint(200, 150)});
        EXPECT_EQ(page.GetSelectedArea(), 1);
        const tagTEXT_OVERLAY& camera1 = page.GetConfig().m_overlay[0];
        EXPECT_EQ(GetTextArea(camera1, 1), (TextArea{16, 4, 90, 90}));
        EXPECT_EQ(CRect(page.GetTrackers().rect[1]), CRect(100, 100, 196, 140));
        EXPECT_EQ(page.GetDlgItemInt(Page::IDC_CHARS), 16u);
        EXPECT_EQ(page.GetDlgItemInt(Page::IDC_START_Y), 90u);
        std::string caption;
        page.GetDlgItemText(Page::IDC_AREA_GROUP, caption);
        EXPECT_EQ(caption, "Area 2");

        // Both areas in use: another drag off them draws nothing.
        Drag(page, CPoint(250, 180), {CPoint(300, 220)});
        EXPECT_EQ(CRect(page.GetTrackers().rect[1]), CRect(100, 100, 196, 140));

        shown = testing_ui::Grab(page);
        site.ClearReceived();
        ASSERT_TRUE(testing_ui::ClickControl(page, IDC_SETUP_SEND));
        EXPECT_EQ(UploadedNames(), (std::vector<std::string>{"display.dat"}));
    });

    // The site's file is camera 1 with its new area 2 and every other line as it was.
    CTextOverlayConfig want = siteConfig;
    SetTextArea(want.m_overlay[0], 1, {16, 4, 90, 90});
    std::string bytes;
    for (const tagTEXT_OVERLAY& o : want.m_overlay)
        bytes += FormatTextOverlayLine(o) + "\r\n";
    EXPECT_EQ(SiteBytes("display.dat"), bytes);
    EXPECT_EQ(SiteBytes("display.dat").substr(0, 50), "01,1,1,2,200,0010,0900,10,03,010,010,16,04,090,090");

    // The grabbed page: the still picture at (10, 10) with both areas outlined in green.
    ASSERT_FALSE(shown.isNull());
    EXPECT_GT(GreenNear(shown, 150, 100), 0) << "area 2's top edge";
    EXPECT_GT(GreenNear(shown, 196, 120), 0) << "area 2's right edge";
    EXPECT_GT(GreenNear(shown, 50, 20), 0) << "area 1's top edge";
    EXPECT_EQ(GreenNear(shown, 150, 120), 0) << "inside area 2";
    const QRgb background = shown.pixel(380, 5);
    int picture = 0;
    for (int x = 12; x < 340; x += 3)
        picture += shown.pixel(x, 200) != background;
    EXPECT_GT(picture, 50) << "the still picture is drawn under the areas";
}

TEST_F(TextOverlayPageTest, WithoutTheSitesFileThePageSaysSoAndSendsNothing) {
    const struct {
        const char* what;
        const char* version;
        bool file;
    } cases[] = {
        {"a site older than 4.120 Patch2 is not asked", "4.120 Patch1", true},
        {"the fetch failed", "4.120 Patch6", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(siteFiles / "display.dat");
        if (c.file)
            PutDisplayFile();
        const std::string before = c.file ? SiteBytes("display.dat") : std::string();
        testing_ui::RunOffUiThread([&] { session.CloseConnect(); });
        ConnectWithCameras(c.version);
        site.ClearReceived();
        const size_t boxesBefore = prompter.Boxes().size();
        RunSheet(
            [&](Page& page) {
                EXPECT_FALSE(page.IsFetched());
                // The page edits the defaults: area 1 of 54 characters on this unit.
                EXPECT_EQ(GetTextArea(page.GetConfig().m_overlay[0], 0), (TextArea{54, 21, 10, 10}));
                prompter.AnswerMessageBox(IDOK);
                ASSERT_TRUE(testing_ui::ClickControl(page, IDC_SETUP_SEND));
            },
            1);
        ASSERT_EQ(prompter.Boxes().size(), boxesBefore + 2) << "one at the start, one at Send";
        for (size_t i = boxesBefore; i < prompter.Boxes().size(); ++i)
            EXPECT_EQ(prompter.Boxes()[i].text, "Can't receive setting file");
        EXPECT_EQ(Uploads(), 0);
        EXPECT_EQ(c.file ? SiteBytes("display.dat") : std::string(), before);
        EXPECT_FALSE(std::filesystem::exists(siteFolder / "display.dat"));
        EXPECT_FALSE(std::filesystem::exists("display.dat")) << "nothing is written in the working folder";
    }
}

TEST_F(TextOverlayPageTest, TheSitesLiveModeGreysTheSettingsButNotTheAreasOrSend) {
    site.UpdateState([](fakesite::SiteState& s) { s.overlayLive = "TRUE"; });
    PutDisplayFile();
    ConnectWithCameras();
    RunSheet([&](Page& page) {
        ASSERT_TRUE(page.IsLiveModeSet());
        for (int id :
             {Page::IDC_SHOW_LIVE, Page::IDC_DISABLE, Page::IDC_BRIGHTNESS, Page::IDC_SCROLL_DELAY,
              Page::IDC_TEXT_DELAY, Page::IDC_COLOR_AUTO, Page::IDC_COLOR_BLACK, Page::IDC_COLOR_WHITE})
            EXPECT_FALSE(page.GetDlgItem(id)->IsWindowEnabled()) << id;
        EXPECT_FALSE(page.GetDlgItem(Page::IDC_COPY_TO)->IsWindowVisible());
        EXPECT_FALSE(page.GetDlgItem(Page::IDC_DEFAULT)->IsWindowVisible());
        EXPECT_TRUE(page.GetDlgItem(Page::IDC_CAMERA_FIRST + 1)->IsWindowEnabled());
        // The areas are still drawn, and Send still goes.
        Drag(page, CPoint(100, 100), {CPoint(200, 160)});
        EXPECT_EQ(GetTextArea(page.GetConfig().m_overlay[0], 1), (TextArea{16, 6, 90, 90}));
        site.ClearReceived();
        ASSERT_TRUE(testing_ui::ClickControl(page, IDC_SETUP_SEND));
        EXPECT_EQ(UploadedNames(), (std::vector<std::string>{"display.dat"}));
    });
}

TEST_F(TextOverlayPageTest, TypedAreaSizesAndStartsAreHeldToThePicture) {
    PutDisplayFile();
    ConnectWithCameras();
    RunSheet([&](Page& page) {
        // A click on area 1 (no move) selects it.
        Drag(page, CPoint(50, 35), {CPoint(50, 35)});
        ASSERT_EQ(page.GetSelectedArea(), 0);
        ASSERT_TRUE(page.GetDlgItem(Page::IDC_CHARS)->IsWindowEnabled());
        const auto area = [&] { return GetTextArea(page.GetConfig().m_overlay[0], 0); };

        const struct {
            const char* what;
            int id;
            const char* typed;
            const char* shown;
            TextArea stored;
        } steps[] = {
            {"characters cut to the box's right edge", Page::IDC_CHARS, "99", "54", {54, 3, 10, 10}},
            {"lines cut to its bottom", Page::IDC_LINES, "99", "21", {54, 21, 10, 10}},
            {"0 characters become 1", Page::IDC_CHARS, "0", "1", {1, 21, 10, 10}},
        };
        for (const auto& s : steps) {
            page.SetDlgItemText(s.id, s.typed);
            std::string text;
            page.GetDlgItemText(s.id, text);
            EXPECT_EQ(text, s.shown) << s.what;
            EXPECT_EQ(area(), s.stored) << s.what;
        }
        // A start far right keeps the area within picture x 334 once stored.
        page.SetDlgItemText(Page::IDC_START_X, "400");
        page.SetDlgItemText(Page::IDC_CHARS, "20");
        EXPECT_EQ(area(), (TextArea{1, 21, 328, 10}));

        // A start of 0 gives the camera its defaults at the next store (here Send).
        page.SetDlgItemText(Page::IDC_START_Y, "0");
        site.ClearReceived();
        ASSERT_TRUE(testing_ui::ClickControl(page, IDC_SETUP_SEND));
        EXPECT_EQ(area(), (TextArea{54, 21, 10, 10}));
        EXPECT_EQ(page.GetConfig().m_overlay[0].nBrightness, 122);
    });
    EXPECT_EQ(SiteBytes("display.dat").substr(0, 52),
              "01,1,1,0,122,0001,1800,54,21,010,010,00,00,000,000\r\n");
}

TEST_F(TextOverlayPageTest, CopyToCopiesTheSettingsToCamerasInUseOnly) {
    PutDisplayFile();
    ConnectWithCameras();
    RunSheet([&](Page& page) {
        prompter.AnswerModal(IDOK, [](CWnd& dlg) {
            // Camera 3 is in use; camera 9 is not and cannot be chosen.
            EXPECT_TRUE(testing_ui::ClickControl(dlg, CCameraSelectDlg::IDC_CAMERA_FIRST + 2));
            EXPECT_FALSE(dlg.GetDlgItem(CCameraSelectDlg::IDC_CAMERA_FIRST + 8)->IsWindowEnabled());
            EXPECT_TRUE(testing_ui::ClickControl(dlg, IDOK));
        });
        const tagTEXT_OVERLAY before9 = page.GetConfig().m_overlay[8];
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_COPY_TO));
        const tagTEXT_OVERLAY& third = page.GetConfig().m_overlay[2];
        EXPECT_EQ(third.nCamera, 3) << "the camera number is not copied";
        EXPECT_EQ(third.nColor, 2);
        EXPECT_EQ(third.nBrightness, 200);
        EXPECT_EQ(third.nTextDelay, 900);
        EXPECT_EQ(GetTextArea(third, 0), (TextArea{10, 3, 10, 10}));
        EXPECT_EQ(std::memcmp(&page.GetConfig().m_overlay[8], &before9, sizeof before9), 0);
        EXPECT_EQ(page.GetConfig().m_overlay[1].nBrightness, 122) << "camera 2 was not chosen";

        // Camera 3's button shows its copied settings.
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_CAMERA_FIRST + 2));
        EXPECT_EQ(page.GetCamera(), 2);
        EXPECT_EQ(page.IsDlgButtonChecked(Page::IDC_COLOR_WHITE), static_cast<UINT>(BST_CHECKED));
        std::string caption;
        page.GetDlgItemText(Page::IDC_CAMERA_GROUP, caption);
        EXPECT_EQ(caption, "Camera 3");
    });
}

TEST_F(TextOverlayPageTest, OemVariant202ShowsOneAreaAndWritesTheSecondBackUnchanged) {
    host.oem = 202;
    SetTextArea(siteConfig.m_overlay[0], 1, {8, 2, 200, 150});
    PutDisplayFile();
    const std::string sent = SiteBytes("display.dat");
    ConnectWithCameras();
    RunSheet([&](Page& page) {
        ASSERT_EQ(page.GetTrackers().count, 1);
        EXPECT_EQ(CRect(page.GetTrackers().rect[0]), CRect(20, 20, 80, 50));
        EXPECT_FALSE(TextRectInUse(page.GetTrackers().rect[1])) << "area 2 is not shown";
        // Its one tracker is in use, so a drag off it draws nothing.
        Drag(page, CPoint(100, 100), {CPoint(200, 160)});
        EXPECT_FALSE(TextRectInUse(page.GetTrackers().rect[1]));
        site.ClearReceived();
        ASSERT_TRUE(testing_ui::ClickControl(page, IDC_SETUP_SEND));
        EXPECT_EQ(UploadedNames(), (std::vector<std::string>{"display.dat"}));
    });
    EXPECT_EQ(SiteBytes("display.dat"), sent);
}
