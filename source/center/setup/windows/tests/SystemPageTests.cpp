// The System page against the fake site: both generations of the system setup file, the
// watermark and video-loss files, no upload of a file the site never gave, and the clock
// synchronisation, which goes to the site in any case.
#include "platform/ui/ComboBox.h"
#include "source/center/setup/SetupRecords.h"
#include "source/center/setup/SystemRules.h"
#include "source/center/setup/windows/BackupScheduleDlg.h"
#include "source/center/setup/windows/DizudeSetupSheet.h"
#include "source/center/setup/windows/DizudeSystem.h"
#include "source/center/setup/windows/tests/SetupWindowFixture.h"
#include "testing/fakesite/SiteCapabilities.h"
#include "testing/ui/Input.h"

#include <cstring>
#include <map>

namespace {

using setup_test::SetupWindowTest;
using Page = CDizudeSystem;

// Checks the System page by what reaches the fake site: a test serves setup files, connects with a
// chosen site version, works the controls in RunSheet and then reads the uploaded names and the
// stored bytes. The version decides the form of sSystem.dat: an older site holds the first
// kSystemSetupOldSize bytes of body alone, a newer one the header followed by the whole body.
// SetUp fills the shared records with values the page must either convert or hand back untouched.
// The last tests cover the placing of the hardware facts and the button that opens the backup
// schedule.
class SystemPageTest : public SetupWindowTest {
protected:
    void SetUp() override {
        SetupWindowTest::SetUp();
        // With psa1 cleared, this right leaves the System page as the one page besides Other,
        // which RunSheet asserts before it casts page 0.
        host.psa = 0x0020;
        host.psa1 = 0;
        MakeSystemHeader(header);
        // The header must come back from a Send byte for byte; a filler other than zero shows up a
        // header that was rebuilt instead of kept.
        std::memset(header.abReserved, 0xAB, sizeof header.abReserved);
        std::memset(&body, 0, sizeof body);
        body.bRestart = 1;
        body.bRestartHour = 5;
        // 25 is not on the older page's list of tens, so that page shows and sends 20, while the
        // newer page sends 25 back.
        body.bRestartMinute = 25;
        body.dwHddValue = 30;
        body.dwMode = 5;
        body.dwInterval = 2;
        body.dwDay = 9;
        // A marker that proves the rest of the record is carried through a Send and not cleared.
        body.abRest[100] = 0x42;
        // Proof image on and text overlay off, the state the newer-site test turns round; 0x77
        // marks a field that must come back as it was.
        watermark = {1, 1, 0x77, 0};
        vloss = {1, 0, {0, 0}, 0, 1, 10, 1};
    }
    // Runs the sheet; action gets the page once it shows; the boxes it raises are answered with OK.
    void RunSheet(const std::function<void(CDizudeSetupSheet&, Page&)>& action, int boxes = 0) {
        // Queued before the launcher runs, since OpenSetupSheet returns after the sheet has
        // closed.
        prompter.AnswerModal(IDOK, [&](CWnd& w) {
            auto& sheet = static_cast<CDizudeSetupSheet&>(w);
            ASSERT_EQ(setup_test::TabsBesidesOther(sheet), 1);
            auto* page = static_cast<Page*>(sheet.GetPage(0));
            ASSERT_NE(page->m_hWnd, nullptr);
            action(sheet, *page);
            // An ASSERT that fails in the action returns from the action alone, so closing here
            // still ends the sheet.
            sheet.CloseSheet();
        });
        for (int i = 0; i < boxes; ++i)
            prompter.AnswerMessageBox(IDOK);
        CDizudeSetupLauncher launcher;
        launcher.OpenSetupSheet(nullptr, CurrentSiteHandle());
    }
    // Serves the files whose form is the same for both versions; sSystem.dat is left to the test,
    // because its form depends on the version.
    void ServeSmallFiles() {
        SiteFile("Watermark.dat", &watermark, sizeof watermark);
        SiteFile("VLossSetup.Dat", &vloss, sizeof vloss);
        // On, at 4:30. In the stored bytes the hour is at 4, the minute at 5 and the low byte of
        // the year at 6, where the newer-site test looks.
        const tagCLOCK_SYNC_SETUP clock{1, 4, 30, {2024, 1, 1, 2, 0, 0, 0, 0}};
        SiteFile("sSystem1.dat", &clock, sizeof clock);
    }

    tagSYSTEM_SETUP_HEADER header;
    tagSYSTEM_SETUP body;
    tagWATERMARK_SETUP watermark;
    tagVLOSS_SETUP vloss;
};

TEST_F(SystemPageTest, OlderSiteReceivesItsThirtyTwoBytesOnly) {
    SiteFile("sSystem.dat", &body, kSystemSetupOldSize);
    ServeSmallFiles();
    Connect("4.110 Patch3");
    RunSheet([&](CDizudeSetupSheet&, Page& page) {
        EXPECT_FALSE(page.IsNewer());
        EXPECT_TRUE(page.IsSystemLoaded());
        EXPECT_TRUE(page.GetDlgItem(Page::IDC_OLD_HOUR)->GetStyle() & WS_VISIBLE);
        EXPECT_FALSE(page.GetDlgItem(Page::IDC_DAILY)->GetStyle() & WS_VISIBLE);
        EXPECT_EQ(page.GetDlgItemText(Page::IDC_OLD_MINUTE), "20");        // 25 shown on the list of tens
        EXPECT_TRUE(page.GetDlgItem(Page::IDC_BACKUP)->IsWindowEnabled()); // 4.025 and newer
        // Row 7 of the list is hour 7, as byte 22 of the stored record confirms below.
        static_cast<CComboBox*>(page.GetDlgItem(Page::IDC_OLD_HOUR))->SetCurSel(7);
        site.ClearReceived();
        ASSERT_TRUE(testing_ui::ClickControl(page, IDC_SETUP_SEND));
        EXPECT_EQ(UploadedNames(), (std::vector<std::string>{"sSystem.dat", "Watermark.dat", "VLossSetup.Dat",
                                                             "sSystem1.Dat"}));
    });
    const std::string sent = SiteBytes("sSystem.dat");
    ASSERT_EQ(sent.size(), kSystemSetupOldSize);
    // Offsets count from the start of body, as this form has no header: bRestart at 21, the hour
    // at 22, the minute at 23 and the low byte of dwHddValue at 28.
    EXPECT_EQ(sent[21], 1);
    EXPECT_EQ(sent[22], 7);
    // Nobody touched the minute, yet 25 goes back as 20: the page writes what its list shows.
    EXPECT_EQ(sent[23], 20);
    EXPECT_EQ(static_cast<uint8_t>(sent[28]), 30);
}

TEST_F(SystemPageTest, NewerSiteGetsTheWholeFileWithItsHeaderAndTheRulesOfTheControls) {
    // SiteFile takes a single buffer, so header and body are joined first, in the order the newer
    // form has them.
    std::string file(reinterpret_cast<const char*>(&header), sizeof header);
    file.append(reinterpret_cast<const char*>(&body), sizeof body);
    SiteFile("sSystem.dat", file.data(), file.size());
    ServeSmallFiles();
    Connect("4.120 Patch6");
    RunSheet([&](CDizudeSetupSheet&, Page& page) {
        EXPECT_TRUE(page.IsNewer());
        EXPECT_EQ(page.GetMode(), 2); // mode 5 shows as monthly
        EXPECT_TRUE(page.GetDlgItem(Page::IDC_DAY)->GetStyle() & WS_VISIBLE);
        EXPECT_EQ(page.GetDlgItemText(Page::IDC_DAY), "9");
        EXPECT_EQ(page.IsDlgButtonChecked(Page::IDC_PROOF), static_cast<UINT>(BST_CHECKED));
        // The logo and the embedded text overlay exclude each other.
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_OVERLAY));
        EXPECT_EQ(page.IsDlgButtonChecked(Page::IDC_PROOF), static_cast<UINT>(BST_UNCHECKED));
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_WEEKLY));
        // The third weekday box, which ends up as abWeekDays[2] in the record.
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_WEEKDAY_FIRST + 2));
        page.SetDlgItemText(Page::IDC_INTERVAL, "3");
        // 5 is not stored as typed: the record comes back with 10.
        page.SetDlgItemText(Page::IDC_HDD_VALUE, "5");
        site.ClearReceived();
        ASSERT_TRUE(testing_ui::ClickControl(page, IDC_SETUP_SEND));
        EXPECT_EQ(UploadedNames(), (std::vector<std::string>{"sSystem.dat", "Watermark.dat", "VLossSetup.Dat",
                                                             "sSystem1.Dat"}));
    });
    const std::string sent = SiteBytes("sSystem.dat");
    ASSERT_EQ(sent.size(), sizeof header + sizeof body);
    EXPECT_EQ(sent.substr(0, sizeof header),
              std::string(reinterpret_cast<const char*>(&header), sizeof header));
    tagSYSTEM_SETUP back;
    // Copied out because the string's bytes need not be aligned for the record; the size asserted
    // above keeps the read inside the string.
    std::memcpy(&back, sent.data() + sizeof header, sizeof back);
    EXPECT_EQ(back.dwMode, 1u);
    EXPECT_EQ(back.dwDay, 1u); // weekly writes 1
    EXPECT_EQ(back.dwInterval, 3u);
    EXPECT_EQ(back.abWeekDays[2], 1);
    EXPECT_EQ(back.dwHddValue, 10u);
    // The restart time was not edited, and this page keeps minute 25 exactly.
    EXPECT_EQ(back.bRestartHour, 5);
    EXPECT_EQ(back.bRestartMinute, 25);
    EXPECT_EQ(back.abRest[100], 0x42);
    const std::string sentWatermark = SiteBytes("Watermark.dat");
    ASSERT_EQ(sentWatermark.size(), 16u);
    tagWATERMARK_SETUP mark;
    std::memcpy(&mark, sentWatermark.data(), sizeof mark);
    EXPECT_EQ(mark.dwInUse, 1u);
    // Clicking the overlay box cleared the proof box, so the pair goes from 1 and 0 to 0 and 1,
    // while the field between them is kept.
    EXPECT_EQ(mark.dwProofImage, 0u);
    EXPECT_EQ(mark.dwKept, 0x77u);
    EXPECT_EQ(mark.dwTextOverlay, 1u);
    const std::string sentVLoss = SiteBytes("VLossSetup.Dat");
    ASSERT_EQ(sentVLoss.size(), sizeof(tagVLOSS_SETUP));
    tagVLOSS_SETUP loss;
    std::memcpy(&loss, sentVLoss.data(), sizeof loss);
    EXPECT_EQ(loss.bEnable, 1);
    EXPECT_EQ(loss.dwHours, 1u);
    EXPECT_EQ(loss.dwMinutes, 10u);
    EXPECT_EQ(loss.dwSeconds, 1u);                           // "1", not "10"
    const std::string sentClock = SiteBytes("sSystem1.dat"); // the site keeps its own spelling
    ASSERT_EQ(sentClock.size(), sizeof(tagCLOCK_SYNC_SETUP));
    EXPECT_EQ(sentClock[4], 4);
    EXPECT_EQ(sentClock[5], 30);
    // 2024 is 0x07E8, so the low byte is 0xE8, 232; without the cast a signed char would read as
    // -24 and the comparison would fail.
    EXPECT_EQ(static_cast<uint8_t>(sentClock[6]), 2024 & 0xFF);
}

// With no file served, the system, watermark and video-loss files are withheld, while the clock
// record is built from the page's defaults plus the one click and still goes out.
TEST_F(SystemPageTest, FilesTheSiteNeverGaveAreNeverSentButTheClockSynchronisationIs) {
    Connect("4.120 Patch6");
    RunSheet(
        [&](CDizudeSetupSheet&, Page& page) {
            EXPECT_FALSE(page.IsSystemLoaded());
            EXPECT_FALSE(page.GetDlgItem(Page::IDC_RESTART)->IsWindowEnabled());
            // The clock synchronisation shows its defaults (off, 02:00); the operator switches it on.
            EXPECT_EQ(page.IsDlgButtonChecked(Page::IDC_CLOCK_SYNC), static_cast<UINT>(BST_UNCHECKED));
            ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_CLOCK_SYNC));
            site.ClearReceived();
            ASSERT_TRUE(testing_ui::ClickControl(page, IDC_SETUP_SEND));
            EXPECT_EQ(UploadedNames(), (std::vector<std::string>{"sSystem1.Dat"}));
        },
        1); // the files that were not sent are named

    EXPECT_TRUE(SiteBytes("sSystem.dat").empty());
    const std::string clock = SiteBytes("sSystem1.Dat"); // the name it was sent under
    ASSERT_EQ(clock.size(), sizeof(tagCLOCK_SYNC_SETUP));
    EXPECT_EQ(clock[0], 1) << "switched on";
    EXPECT_EQ(clock[4], 2) << "the default hour";
    EXPECT_EQ(clock[5], 0);
}

} // namespace

namespace {

// The hardware facts: variant 202 shows no days of data, and the video format stands below the
// watchdog port in a hardware group 47 pixels taller; a site whose capture unit is the wide one has
// no watchdog port, so its list, its group and the hardware group are hidden.
TEST_F(SystemPageTest, Variant202AndTheWideCaptureUnitPlaceTheHardwareFacts) {
    constexpr int kHardwareGroup = 1583, kPortGroup = 1585, kFormatGroup = 1586;
    struct Shown {
        std::map<int, CRect> places;
        std::map<int, bool> visible;
    };
    // One full pass: sets the variant and the capture unit, connects, opens the sheet, records
    // place and visibility of six controls, and closes the session so that the next pass can
    // connect afresh.
    const auto look = [&](int oem, uint32_t unit) {
        host.oem = oem;
        site.UpdateState([&](fakesite::SiteState& s) {
            s.capabilities = fakesite::SiteCapabilities({.units = 1, .budget = 30, .types = {unit}});
        });
        SiteFile("sSystem.dat", &body, kSystemSetupOldSize);
        ServeSmallFiles();
        Connect("4.110 Patch3");
        // The layout depends on the capture unit, so the capabilities are fetched before the sheet
        // opens, off the UI thread like the other session calls.
        testing_ui::RunOffUiThread([&] { ASSERT_TRUE(session.RequestSiteCapabilities()); });
        Shown shown;
        RunSheet([&](CDizudeSetupSheet&, Page& page) {
            for (int id : {kHardwareGroup, kPortGroup, int(Page::IDC_CON_PORT), kFormatGroup,
                           int(Page::IDC_VIDEO_FORMAT), int(Page::IDC_DAYS)}) {
                CRect place;
                page.GetDlgItem(id)->GetWindowRect(&place);
                // GetWindowRect gives screen coordinates; made relative to the page, places can be
                // compared between passes wherever their sheets opened.
                page.ScreenToClient(&place);
                shown.places[id] = place;
                // Reads the control's own style bit; IsWindowVisible would also depend on its
                // parents.
                shown.visible[id] = (page.GetDlgItem(id)->GetStyle() & WS_VISIBLE) != 0;
            }
        });
        testing_ui::RunOffUiThread([&] { session.CloseConnect(); });
        return shown;
    };
    // The reference pass: as everything is visible here, a control hidden in a later pass is
    // hidden by the variant or the unit.
    const Shown base = look(0, 0x2002);
    for (const auto& [id, visible] : base.visible)
        EXPECT_TRUE(visible) << id;

    const Shown variant = look(202, 0x2002);
    EXPECT_FALSE(variant.visible.at(Page::IDC_DAYS));
    const CRect& hardware = base.places.at(kHardwareGroup);
    const CRect& portGroup = base.places.at(kPortGroup);
    const CRect& portList = base.places.at(Page::IDC_CON_PORT);
    // Expected places are worked out from the reference pass, so no absolute coordinates are
    // needed. The hardware group keeps its top and grows downwards.
    EXPECT_EQ(variant.places.at(kHardwareGroup),
              CRect(hardware.left, hardware.top, hardware.right, hardware.bottom + 47));
    EXPECT_EQ(variant.places.at(kFormatGroup), CRect(portGroup.left, portGroup.bottom + 5, portGroup.right,
                                                     portGroup.bottom + 5 + portGroup.Height()));
    // The format group starts 5 below the port group and this list 25 below it, so the list sits
    // 20 under the top of its own group, with the port list's left edge, width and height.
    EXPECT_EQ(variant.places.at(Page::IDC_VIDEO_FORMAT),
              CRect(portList.left, portGroup.bottom + 25, portList.right,
                    portGroup.bottom + 25 + portList.Height()));
    EXPECT_TRUE(variant.visible.at(kFormatGroup));
    EXPECT_TRUE(variant.visible.at(Page::IDC_VIDEO_FORMAT));

    const Shown wide = look(0, fakesite::kUnit360Code);
    for (int id : {kHardwareGroup, kPortGroup, int(Page::IDC_CON_PORT)})
        EXPECT_FALSE(wide.visible.at(id)) << id;
    for (int id : {kFormatGroup, int(Page::IDC_VIDEO_FORMAT), int(Page::IDC_DAYS)})
        EXPECT_TRUE(wide.visible.at(id)) << id;
    // Hiding the port group does not move the format group; it stays where the reference pass had
    // it.
    EXPECT_EQ(wide.places.at(kFormatGroup), base.places.at(kFormatGroup));
}

// Backup Settings: greyed on sites older than 4.025; elsewhere it opens the site's backup schedule.
TEST_F(SystemPageTest, BackupSettingsOnlyFromVersion4025) {
    // The files are served as usual, so the greyed button comes from the version and not from a
    // file that failed to load.
    SiteFile("sSystem.dat", &body, kSystemSetupOldSize);
    ServeSmallFiles();
    Connect("4.020");
    RunSheet([&](CDizudeSetupSheet&, Page& page) {
        EXPECT_FALSE(page.GetDlgItem(Page::IDC_BACKUP)->IsWindowEnabled());
    });
}

TEST_F(SystemPageTest, BackupSettingsOpensTheBackupScheduleDialog) {
    SiteFile("sSystem.dat", &body, kSystemSetupOldSize);
    ServeSmallFiles();
    SiteFile("BackupSchedule.dat", "", 0); // the site has no schedule yet
    Connect("4.025");
    RunSheet([&](CDizudeSetupSheet&, Page& page) {
        ASSERT_TRUE(page.GetDlgItem(Page::IDC_BACKUP)->IsWindowEnabled());
        // Read while the sheet's own modal run is in progress, so the difference counts the dialog
        // alone.
        const int before = prompter.ModalRuns();
        // Queues the answer for the modal run nested in the sheet's; it must come before the
        // click, which returns after the dialog has closed.
        prompter.AnswerModal(IDCANCEL, [&](CWnd& w) {
            // dynamic_cast gives null for a dialog of another class, so a wrong dialog fails the
            // test instead of being misread.
            auto* dlg = dynamic_cast<CBackupScheduleDlg*>(&w);
            ASSERT_NE(dlg, nullptr);
            // The empty file was still delivered, so the dialog counts it as fetched, with a
            // schedule of zero entries.
            EXPECT_TRUE(dlg->IsFetched());
            EXPECT_EQ(dlg->GetSchedule().GetCount(), 0u);
        });
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_BACKUP));
        EXPECT_EQ(prompter.ModalRuns(), before + 1);
    });
}

} // namespace
