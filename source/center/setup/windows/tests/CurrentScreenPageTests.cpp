// The pages the sheet builds but never shows: both are built (the copyright page not in the lite
// edition) and deleted with the sheet, and neither gets a tab. The current-screen page, run in a
// sheet of its own, edits csCap.dat: each camera keeps its mono bit, Default gives 70, OK writes
// the four bytes.
#include "platform/ui/ComboBox.h"
#include "platform/ui/PropertySheet.h"
#include "source/center/common/AppUtil.h"
#include "source/center/setup/CurrentScreenCap.h"
#include "source/center/setup/windows/DizudeCopyright.h"
#include "source/center/setup/windows/DizudeCurrentScreen.h"
#include "source/center/setup/windows/DizudeSetupSheet.h"
#include "source/center/setup/windows/tests/SetupWindowFixture.h"
#include "testing/ui/Input.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace {

using setup_test::SetupWindowTest;
using Page = CDizudeCurrentScreen;

// Gives each test a connected fake site and runs the page alone in a bare property sheet, with no
// setup sheet around it. A test lays down its input first, the station's cap file and the site's
// camera record, then calls RunPage, and afterwards compares the cap file byte by byte. That order
// matters because the page is built and run entirely inside RunPage, so input written later would
// not be seen by it.
class CurrentScreenPageTest : public SetupWindowTest {
protected:
    void SetUp() override {
        SetupWindowTest::SetUp();
        Connect();
    }
    // Runs the page in a sheet of its own; the action ends with the sheet's OK unless it ends it.
    void RunPage(const std::function<void(CPropertySheet&, Page&)>& action) {
        // The page is declared before the sheet because the sheet is given only its address;
        // locals are destroyed in reverse order, so the page outlives the sheet.
        Page page(CurrentSiteHandle());
        CPropertySheet sheet("Current Screen", nullptr, 0);
        sheet.AddPage(&page);
        // The answer is queued before DoModal, which does not return until the sheet has ended. A
        // failed ASSERT inside the callback leaves only the callback, so the action is skipped and
        // the test itself runs on.
        prompter.AnswerModal(IDOK, [&](CWnd&) {
            ASSERT_NE(page.m_hWnd, nullptr);
            action(sheet, page);
        });
        sheet.DoModal();
    }
    // Writes a whole hardware record to the site in which byte n - 1 marks camera n as present:
    // {1, 3, 4} sets bytes 0, 2 and 3. Numbers start at 1; a 0 would write before the array.
    void SiteCameras(std::initializer_list<int> cameras) {
        uint8_t hw[1444] = {};
        for (int n : cameras)
            hw[n - 1] = 1;
        SiteFile("HWSetup.dat", hw, sizeof hw);
    }
    // Gives the text of the chosen list entry, or an empty string when nothing is chosen, since
    // GetCurSel is then negative and no valid index for GetLBText.
    static std::string Shown(Page& page, int id) {
        auto* list = static_cast<CComboBox*>(page.GetDlgItem(id));
        std::string text;
        if (list->GetCurSel() >= 0)
            list->GetLBText(list->GetCurSel(), text);
        return text;
    }
    static bool Mono(Page& page) { return page.IsDlgButtonChecked(Page::IDC_MONO) == BST_CHECKED; }
    // The file as the client finds it (the station's "dizude" folder, whatever its spelling).
    static void WriteCap(const std::string& bytes) {
        // The temporary stream truncates any earlier file and closes at the end of this statement,
        // so the bytes are on disk before the page runs. Binary mode keeps them from being
        // translated.
        std::ofstream(LocalFilePath(CurrentScreenCapPath()), std::ios::binary) << bytes;
    }
    static std::string CapFile() {
        return testing_support::TempStation::ReadFile(LocalFilePath(CurrentScreenCapPath()));
    }
};

TEST_F(CurrentScreenPageTest, EachCameraKeepsItsMonoBitAndOkWritesFourBytes) {
    // Byte 0 is the quality (0x32 = 50), byte 1 is carried through untouched, and bytes 2 and 3
    // are the mono mask, low byte first, with bit n - 1 for camera n: 0x0005 is cameras 1 and 3.
    // The explicit length 4 is needed because the last byte is zero, where a plain C string would
    // end.
    WriteCap(std::string("\x32\x07\x05\x00", 4)); // quality 50, cameras 1 and 3
    SiteCameras({1, 3, 4});
    RunPage([&](CPropertySheet& sheet, Page& page) {
        auto* cameras = static_cast<CComboBox*>(page.GetDlgItem(Page::IDC_CAMERA));
        ASSERT_EQ(cameras->GetCount(), 3);
        EXPECT_EQ(Shown(page, Page::IDC_CAMERA), "1");
        EXPECT_EQ(page.GetCamera(), 1);
        EXPECT_TRUE(Mono(page));
        EXPECT_EQ(Shown(page, Page::IDC_QUALITY), "50");

        // The walk covers both wraps, from camera 4 forward to 1 and from 1 back to 4, and skips
        // camera 2, which the site does not have. Cameras 3 and 4 are switched on the way and
        // looked at again later, which shows that leaving a camera stores its box.
        const struct Step {
            int button; // "<", ">" or Mono
            int camera; // shown after the step
            bool mono;
        } steps[] = {
            {Page::IDC_NEXT, 3, true},  {Page::IDC_MONO, 3, false}, {Page::IDC_NEXT, 4, false},
            {Page::IDC_MONO, 4, true},  {Page::IDC_NEXT, 1, true},  {Page::IDC_PREV, 4, true},
            {Page::IDC_PREV, 3, false}, {Page::IDC_PREV, 1, true},
        };
        for (const Step& s : steps) {
            ASSERT_TRUE(testing_ui::ClickControl(page, s.button));
            EXPECT_EQ(page.GetCamera(), s.camera);
            EXPECT_EQ(Shown(page, Page::IDC_CAMERA), std::to_string(s.camera));
            EXPECT_EQ(Mono(page), s.mono) << "camera " << s.camera;
        }
        // Choosing from the list does the same as the arrows.
        cameras->SetCurSel(2);
        // SetCurSel sends no notification, so the message a person's choice would cause is sent by
        // hand. Index 2 is the third listed camera, number 4, not camera 2 or 3.
        page.SendMessage(WM_COMMAND, MAKEWPARAM(Page::IDC_CAMERA, CBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(cameras->GetSafeHwnd()));
        EXPECT_EQ(page.GetCamera(), 4);
        EXPECT_TRUE(Mono(page));
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_MONO)); // camera 4 back to colour

        auto* quality = static_cast<CComboBox*>(page.GetDlgItem(Page::IDC_QUALITY));
        quality->SetCurSel(quality->FindStringExact(-1, "85"));
        page.SendMessage(WM_COMMAND, MAKEWPARAM(Page::IDC_QUALITY, CBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(quality->GetSafeHwnd()));
        EXPECT_EQ(CapFile(), std::string("\x32\x07\x05\x00", 4)) << "nothing written before OK";
        ASSERT_TRUE(testing_ui::ClickControl(sheet, IDOK));
    });
    // Camera 1 mono; cameras 3 and 4 colour; the unused byte as it was.
    EXPECT_EQ(CapFile(), std::string("\x55\x07\x01\x00", 4));
}

TEST_F(CurrentScreenPageTest, DefaultGivesSeventyAndNoMonoCamera) {
    // Quality 0x64 is 100 and the mask 0xFFFF makes all sixteen cameras mono, including those the
    // site does not have.
    WriteCap(std::string("\x64\x00\xFF\xFF", 4));
    SiteCameras({2, 16});
    RunPage([&](CPropertySheet& sheet, Page& page) {
        EXPECT_EQ(Shown(page, Page::IDC_QUALITY), "100");
        EXPECT_EQ(page.GetCamera(), 2);
        EXPECT_TRUE(Mono(page));
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_DEFAULT));
        EXPECT_EQ(Shown(page, Page::IDC_QUALITY), "70");
        EXPECT_FALSE(Mono(page));
        // Moving on to camera 16, the highest bit of the mask, shows that Default cleared every
        // listed camera and not just the one on show.
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_NEXT));
        EXPECT_EQ(page.GetCamera(), 16);
        EXPECT_FALSE(Mono(page));
        ASSERT_TRUE(testing_ui::ClickControl(sheet, IDOK));
        EXPECT_FALSE(page.GetDlgItem(IDOK)->IsWindowEnabled());
    });
    // 0x46 is 70. Both mask bytes are zero, so the bits of the unlisted cameras went as well.
    EXPECT_EQ(CapFile(), std::string("\x46\x00\x00\x00", 4));
}

TEST_F(CurrentScreenPageTest, WithoutTheFileTheQualityIsSeventyFiveAndOkCreatesIt) {
    SiteCameras({5});
    RunPage([&](CPropertySheet& sheet, Page& page) {
        EXPECT_EQ(Shown(page, Page::IDC_QUALITY), "75");
        EXPECT_EQ(page.GetCamera(), 5);
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_MONO));
        ASSERT_TRUE(testing_ui::ClickControl(sheet, IDOK));
    });
    // 0x4B is 75, the quality shown when there is no file, and camera 5 is bit 4, so the low mask
    // byte is 0x10. No other camera was visited between the click and OK.
    EXPECT_EQ(CapFile(), std::string("\x4B\x00\x10\x00", 4)) << "the box of the camera on show counts";
}

TEST_F(CurrentScreenPageTest, HardwareRecordFromTheStoreOrTheSite) {
    // The store holds it: no fetch, its cameras listed.
    store.m_bHwLoaded = 1;
    // Index 6 is camera 7. The site is given no HWSetup.dat in this test, so the listed camera can
    // come only from the store.
    store.m_abHwSetup[6] = 1;
    site.ClearReceived();
    RunPage([&](CPropertySheet&, Page& page) {
        EXPECT_EQ(Shown(page, Page::IDC_CAMERA), "7");
        EXPECT_TRUE(page.GetDlgItem(Page::IDC_MONO)->IsWindowEnabled());
    });
    EXPECT_TRUE(UploadedNames().empty());
    for (const auto& frame : site.Received())
        EXPECT_NE(frame.code, 400) << "no file fetched";

    // Neither holds it: the warning, the store cleared and the page greyed.
    store.m_bHwLoaded = 0;
    // The box must have its answer queued before the page runs, because the warning comes up while
    // RunPage is still in progress.
    prompter.AnswerMessageBox(IDOK);
    RunPage([&](CPropertySheet&, Page& page) {
        // The casts give the braced list one element type; the page's enumerators and the plain
        // IDOK could not be deduced together.
        for (int id : {int(Page::IDC_PREV), int(Page::IDC_CAMERA), int(Page::IDC_NEXT), int(IDOK),
                       int(Page::IDC_DEFAULT), int(Page::IDC_QUALITY), int(Page::IDC_MONO)})
            EXPECT_FALSE(page.GetDlgItem(id)->IsWindowEnabled()) << id;
    });
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.Boxes()[0].text, "Can't receive Hardware setting file.");
    EXPECT_EQ(prompter.Boxes()[0].caption, "zq8");
    // The mark set for the first run is gone, so stale cameras do not linger in the store after a
    // failed fetch.
    EXPECT_EQ(store.m_abHwSetup[6], 0);
    EXPECT_FALSE(store.m_bHwLoaded);
}

TEST_F(CurrentScreenPageTest, SheetBuildsBothPagesWithoutTabs) {
    const struct Case {
        bool lite;
        bool copyright;
    } cases[] = {{false, true}, {true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lite ? "lite" : "full");
        host.lite = c.lite;
        // Queued anew on each pass, as each pass opens a sheet of its own. The full edition
        // expects both pages built, the lite one only the current-screen page.
        prompter.AnswerModal(IDOK, [&](CWnd& w) {
            auto& sheet = static_cast<CDizudeSetupSheet&>(w);
            std::vector<SetupPageKind> built;
            for (const auto& [kind, page] : sheet.GetBuiltPages())
                built.push_back(kind);
            auto has = [](const std::vector<SetupPageKind>& kinds, SetupPageKind kind) {
                return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
            };
            EXPECT_TRUE(has(built, SetupPageKind::CurrentScreen));
            EXPECT_EQ(has(built, SetupPageKind::Copyright), c.copyright);
            for (const SetupTab& tab : sheet.GetTabs())
                EXPECT_TRUE(tab.kind != SetupPageKind::CurrentScreen && tab.kind != SetupPageKind::Copyright);
            for (const auto& [kind, page] : sheet.GetBuiltPages())
                if (kind == SetupPageKind::CurrentScreen || kind == SetupPageKind::Copyright) {
                    // A property page gets its window when it is first activated, so a null handle
                    // shows that the page object exists but was never brought up.
                    EXPECT_EQ(page->m_hWnd, nullptr) << "never shown, never made";
                }
            sheet.CloseSheet();
        });
        host.psa = 0;
        host.psa1 = 0;
        CDizudeSetupLauncher launcher;
        launcher.OpenSetupSheet(nullptr, CurrentSiteHandle());
    }
}

TEST_F(CurrentScreenPageTest, CopyrightPageShowsItsTextsAndOnlyClose) {
    CDizudeCopyright page(CurrentSiteHandle());
    CPropertySheet sheet("Copyright", nullptr, 0);
    sheet.AddPage(&page);
    prompter.AnswerModal(IDOK, [&](CWnd&) {
        ASSERT_NE(page.m_hWnd, nullptr);
        EXPECT_EQ(page.GetDlgItemText(CDizudeCopyright::IDC_PRODUCT), "zq8 Dizude remote setup");
        EXPECT_NE(page.GetDlgItemText(CDizudeCopyright::IDC_COPYRIGHT).find("Copyright"), std::string::npos);
        // The style bit is the control's own flag; IsWindowVisible would also depend on whether
        // the parent windows are showing.
        EXPECT_TRUE(page.GetDlgItem(CDizudeCopyright::IDC_WARNING)->GetStyle() & WS_VISIBLE);
        EXPECT_FALSE(page.GetDlgItem(IDC_SETUP_SEND)->GetStyle() & WS_VISIBLE);
        // Hidden and disabled are separate states in Windows, so Send is checked for both.
        EXPECT_FALSE(page.GetDlgItem(IDC_SETUP_SEND)->IsWindowEnabled());
        EXPECT_FALSE(page.GetDlgItem(IDC_SETUP_HELP)->GetStyle() & WS_VISIBLE);
        EXPECT_TRUE(page.GetDlgItem(IDC_SETUP_CLOSE)->GetStyle() & WS_VISIBLE);
    });
    sheet.DoModal();
}

} // namespace
