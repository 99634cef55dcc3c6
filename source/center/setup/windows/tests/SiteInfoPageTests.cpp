// The remote setup sheet with its Server Information page against the fake site.
#include "source/center/setup/SetupRecords.h"
#include "source/center/setup/windows/DizudeSetupSheet.h"
#include "source/center/setup/windows/DizudeSiteInfo.h"
#include "source/center/setup/windows/tests/SetupWindowFixture.h"
#include "testing/ui/Input.h"

#include <cstring>

namespace {

using setup_test::SetupWindowTest;

// Drives the Server Information page through a setup sheet and judges it by the frames the fake
// site received, the files it ends up holding and the message boxes raised. A test puts files into
// the site's folder or leaves them out, connects, and lets RunSheet open the sheet and hand the
// page to its action. Where uploads are counted, the received frames are cleared just before Send
// is pressed, so that traffic from login and loading does not count.
constexpr uint16_t kPsaServerInfoOnly = 0x0010;

class SiteInfoPageTest : public SetupWindowTest {
protected:
    void SetUp() override {
        SetupWindowTest::SetUp();
        // FakeHost starts with -1, every bit set; this one bit leaves a single page besides Other,
        // which RunSheet asserts.
        host.psa = kPsaServerInfoOnly;
        host.psa1 = 0;
        // The record is later compared at byte offsets, so string tails and unused bytes must
        // start as zeros.
        std::memset(&info, 0, sizeof info);
        std::strcpy(info.szId, "S1");
        std::strcpy(info.szServerName, "Depot server");
        info.bJpeg = 1;
    }
    // Runs the sheet; action gets the page once the sheet shows it; the boxes it raises are
    // answered with OK.
    void RunSheet(const std::function<void(CDizudeSetupSheet&, CDizudeSiteInfo&)>& action, int boxes = 0) {
        // The answer is queued first, because OpenSetupSheet returns after the sheet has closed;
        // the lambda runs while it is up.
        prompter.AnswerModal(IDOK, [&](CWnd& w) {
            auto& sheet = static_cast<CDizudeSetupSheet&>(w);
            ASSERT_EQ(setup_test::TabsBesidesOther(sheet), 1);
            auto* page = static_cast<CDizudeSiteInfo*>(sheet.GetPage(0));
            ASSERT_NE(page->m_hWnd, nullptr);
            // The action has to close the sheet itself as its last step.
            action(sheet, *page);
        });
        // Answers are queued in advance, one per expected box; the tests check the real number and
        // text through prompter.Boxes().
        for (int i = 0; i < boxes; ++i)
            prompter.AnswerMessageBox(IDOK);
        CDizudeSetupLauncher launcher;
        launcher.OpenSetupSheet(nullptr, CurrentSiteHandle());
    }
    tagSYS_INFO info;
};

TEST_F(SiteInfoPageTest, EditedRecordGoesBackByteExact) {
    SiteFile("SysInfo.dat", &info, sizeof info);
    Connect();
    RunSheet([&](CDizudeSetupSheet& sheet, CDizudeSiteInfo& page) {
        EXPECT_TRUE(host.sheetOpen);
        EXPECT_EQ(sheet.GetTabs().front().titleId, 64600u);
        EXPECT_EQ(page.GetDlgItemText(1242), "Depot server");
        EXPECT_TRUE(page.IsSysInfoFetched());
        EXPECT_EQ(page.IsDlgButtonChecked(1085), static_cast<UINT>(BST_CHECKED));
        page.SetDlgItemText(2059, "ABCDEFGHIJ"); // beyond the limit of 7
        // This text overruns its field too: the last character kept lands at byte 1172 and the
        // terminator at 1173.
        page.SetDlgItemText(2060, std::string(1000, 'n'));
        site.ClearReceived();
        ASSERT_TRUE(testing_ui::ClickControl(page, 1013));
        EXPECT_EQ(Uploads(), 1); // SysInfo.dat only: the AUX switch did not change
        sheet.CloseSheet();
    });
    EXPECT_FALSE(host.sheetOpen);
    const std::string sent = SiteBytes("SysInfo.dat");
    ASSERT_EQ(sent.size(), sizeof(tagSYS_INFO));
    // Seven of the ten typed characters survive and the eighth byte is the terminator; the
    // explicit length 8 keeps that zero in the expected string.
    EXPECT_EQ(sent.substr(0, 8), std::string("ABCDEFG\0", 8));
    // The name starts at 1183 and has 12 characters, so its terminator is at 1183 + 12 = 1195.
    EXPECT_EQ(sent.substr(1183, 12), "Depot server");
    EXPECT_EQ(sent[1195], 0);
    EXPECT_EQ(sent[1172], 'n');
    EXPECT_EQ(sent[1173], 0);
    EXPECT_EQ(sent[1181], 0) << "as the site gave it";
    EXPECT_EQ(sent[1180], 1);
    EXPECT_EQ(prompter.Boxes().size(), 0u) << "a Send that succeeded stays silent";
}

TEST_F(SiteInfoPageTest, RecordNeverFetchedIsNeverSentAndTheSendSaysSo) {
    Connect(); // the site's folder has no SysInfo.dat
    RunSheet(
        [&](CDizudeSetupSheet& sheet, CDizudeSiteInfo& page) {
            EXPECT_FALSE(page.IsSysInfoFetched());
            page.SetDlgItemText(1242, "typed anyway");
            site.ClearReceived();
            ASSERT_TRUE(testing_ui::ClickControl(page, 1013));
            EXPECT_EQ(Uploads(), 0);
            sheet.CloseSheet();
        },
        1);
    // An upload would have created the file in the site's folder, so this backs up the frame
    // count.
    EXPECT_TRUE(SiteBytes("SysInfo.dat").empty());
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.Boxes()[0].text,
              "The site never gave these files, so they were not sent: SysInfo.dat");
}

TEST_F(SiteInfoPageTest, EmergencySessionIsRefused) {
    // The record is served here, so the box cannot be the one about a file the site never gave;
    // its text is compared to make sure.
    SiteFile("SysInfo.dat", &info, sizeof info);
    host.emergency = true;
    Connect();
    RunSheet(
        [&](CDizudeSetupSheet& sheet, CDizudeSiteInfo& page) {
            site.ClearReceived();
            ASSERT_TRUE(testing_ui::ClickControl(page, 1013));
            EXPECT_EQ(Uploads(), 0);
            sheet.CloseSheet();
        },
        1);
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.Boxes()[0].text, LoadResString(27238));
}

// The same setup as the refusal above, but variant 202 is exempt: no box is queued and the record
// goes out.
TEST_F(SiteInfoPageTest, EmergencySessionOfVariant202MaySend) {
    SiteFile("SysInfo.dat", &info, sizeof info);
    host.emergency = true;
    host.oem = 202;
    Connect();
    RunSheet([&](CDizudeSetupSheet& sheet, CDizudeSiteInfo& page) {
        site.ClearReceived();
        ASSERT_TRUE(testing_ui::ClickControl(page, 1013));
        EXPECT_EQ(Uploads(), 1);
        sheet.CloseSheet();
    });
}

TEST_F(SiteInfoPageTest, AuxChangeSendsTheFileThenAsksThePtzSpecification) {
    SiteFile("SysInfo.dat", &info, sizeof info);
    const int32_t aux = 1;
    SiteFile("ShowAUX.dat", &aux, sizeof aux);
    Connect();
    RunSheet([&](CDizudeSetupSheet& sheet, CDizudeSiteInfo& page) {
        EXPECT_EQ(page.GetAuxSwitch(), 1);
        // The switch was loaded as 1; clearing it makes it differ from the loaded value, which
        // adds a second upload and the 610 request to the Send.
        page.CheckDlgButton(3179, BST_UNCHECKED);
        site.ClearReceived();
        ASSERT_TRUE(testing_ui::ClickControl(page, 1013));
        // Other frames are filtered out, so the list shows the order alone: both files go up
        // before 610 is sent.
        std::vector<int32_t> codes;
        for (const auto& frame : site.Received())
            if (frame.code == 403 || frame.code == 610)
                codes.push_back(frame.code);
        EXPECT_EQ(codes, (std::vector<int32_t>{403, 403, 610}));
        sheet.CloseSheet();
    });
    EXPECT_EQ(SiteBytes("ShowAUX.dat"), std::string(4, '\0'));
}

TEST_F(SiteInfoPageTest, FailedUploadIsNamedInOneMessage) {
    SiteFile("SysInfo.dat", &info, sizeof info);
    Connect();
    RunSheet(
        [&](CDizudeSetupSheet& sheet, CDizudeSiteInfo& page) {
            // The local copy cannot be replaced: the file never reaches the site.
            std::filesystem::remove(siteFolder / "SysInfo.dat");
            // A directory with an entry inside takes the file's name: no file can be opened for
            // writing there, and a plain remove fails because it is not empty.
            std::filesystem::create_directories(siteFolder / "SysInfo.dat" / "in the way");
            site.ClearReceived();
            ASSERT_TRUE(testing_ui::ClickControl(page, 1013));
            EXPECT_EQ(Uploads(), 0);
            sheet.CloseSheet();
        },
        1);
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_NE(prompter.Boxes()[0].text.find("SysInfo.dat"), std::string::npos);
}

// Send is not pressed, so the absent SysInfo.dat raises no box and the one queued answer belongs
// to the refused time setting.
TEST_F(SiteInfoPageTest, SetTimeFailureNamesTheVariantsServer) {
    Connect();
    site.UpdateState([](fakesite::SiteState& s) { s.setTimeAccepted = false; });
    host.oem = 203;
    RunSheet(
        [&](CDizudeSetupSheet& sheet, CDizudeSiteInfo& page) {
            ASSERT_TRUE(testing_ui::ClickControl(page, 1277));
            sheet.CloseSheet();
        },
        1);
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.Boxes()[0].text, "Cannot set the time back on ZEQ Server.");
    EXPECT_EQ(prompter.Boxes()[0].caption, "zq8");
}

TEST_F(SiteInfoPageTest, PasswordCopiesGoAfterEveryRun) {
    Connect();
    // The two files are planted afresh for each way of closing, by the sheet itself and by the
    // launcher from outside, and must be gone once OpenSetupSheet returns.
    for (bool byLauncher : {false, true}) {
        std::ofstream(siteFolder / "DPassword.ini") << "x";
        std::ofstream(siteFolder / "DPassword.dat") << "x";
        CDizudeSetupLauncher launcher;
        prompter.AnswerModal(IDOK, [&](CWnd& w) {
            if (byLauncher)
                launcher.CloseSetupSheet(); // timer 300 or the emergency handler
            else
                static_cast<CDizudeSetupSheet&>(w).CloseSheet();
        });
        launcher.OpenSetupSheet(nullptr, CurrentSiteHandle());
        EXPECT_FALSE(std::filesystem::exists(siteFolder / "DPassword.ini")) << byLauncher;
        EXPECT_FALSE(std::filesystem::exists(siteFolder / "DPassword.dat")) << byLauncher;
    }
}

} // namespace
