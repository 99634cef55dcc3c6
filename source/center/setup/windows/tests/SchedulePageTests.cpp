// The Schedule page against the fake site: a cell changed through the grid and the mode boxes goes
// back in schedule.dat followed by the change notice, a Send with no edit sends nothing, a holiday
// change sends holiday.dat alone, and a page whose fetch failed is greyed and sends nothing.
#include "platform/setupfiles/RecordSchedule.h"
#include "source/center/setup/windows/DizudeSchedule.h"
#include "source/center/setup/windows/DizudeSetupSheet.h"
#include "source/center/setup/windows/tests/SetupWindowFixture.h"
#include "testing/ui/Input.h"

#include <string>

namespace {

using setup_test::SetupWindowTest;
using Page = CDizudeSchedule;

constexpr int kNotice = 820;

class SchedulePageTest : public SetupWindowTest {
protected:
    void SetUp() override {
        SetupWindowTest::SetUp();
        host.psa = 0x0800;
        host.psa1 = 0;
        host.camState = 0x0006; // cameras 2 and 3; camera 1 is in use but not the user's
    }
    // The site's files: the default schedule (continuous everywhere) but for camera 2, which
    // records only motion on weekdays at 08:00.
    void SiteSchedule() {
        CSRecordSchedule schedule;
        ASSERT_TRUE(schedule.Create());
        for (int column = 0; column < 3; ++column)
            for (int row = 0; row < 24; ++row)
                schedule.ModifyRecordFlag(1, column, row, 0xFFFFFFFF, 0);
        schedule.ModifyRecordFlag(1, 0, 8, 0, 0x0002);
        ASSERT_TRUE(schedule.SaveFile((siteFiles / "schedule.dat").string()));
        ASSERT_TRUE(schedule.SaveHoliday((siteFiles / "holiday.dat").string()));
    }
    void ConnectWithCameras() {
        Connect();
        for (int c = 0; c < 3; ++c)
            store.m_abHwSetup[c] = 1;
    }
    void RunSheet(const std::function<void(Page&)>& action) {
        RunOnlyPage<Page>([&](CDizudeSetupSheet&, Page& page) { action(page); });
    }
    int Notices() const {
        int n = 0;
        for (const auto& frame : site.Received())
            n += frame.code == kNotice;
        return n;
    }
    static void ClickCell(Page& page, int column, int row) {
        CVGridSchedule* grid = page.GetGrid();
        testing_ui::Click(*grid, grid->CellRect(column, row).CenterPoint());
    }
};

TEST_F(SchedulePageTest, ChangedCellIsSentThenNoticedAndReadsBack) {
    SiteSchedule();
    ConnectWithCameras();
    RunSheet([&](Page& page) {
        ASSERT_TRUE(page.IsLoaded());
        // The first camera in use that the user may see.
        EXPECT_EQ(page.GetCamera(), 1);
        EXPECT_TRUE(page.IsDlgButtonChecked(Page::IDC_CAMERA_FIRST + 1));
        EXPECT_FALSE(page.GetDlgItem(Page::IDC_CAMERA_FIRST)->IsWindowEnabled());
        CVGridSchedule* grid = page.GetGrid();
        EXPECT_EQ(grid->GetItemText(0, 8), "M");
        EXPECT_EQ(grid->GetTitle(), "Camera 2");
        // No selection: the boxes are greyed.
        EXPECT_FALSE(page.GetDlgItem(kModeBoxIds[kBoxMotion])->IsWindowEnabled());

        ClickCell(page, 0, 8);
        EXPECT_TRUE(page.GetDlgItem(kModeBoxIds[kBoxMotion])->IsWindowEnabled());
        EXPECT_EQ(page.IsDlgButtonChecked(kModeBoxIds[kBoxMotion]), static_cast<UINT>(BST_CHECKED));
        ASSERT_TRUE(testing_ui::ClickControl(page, kModeBoxIds[kBoxPrealarm]));
        EXPECT_EQ(grid->GetItemText(0, 8), "M:P");
        // Continuous on Saturday 23:00 clears the other boxes at once.
        ClickCell(page, 1, 23);
        ASSERT_TRUE(testing_ui::ClickControl(page, kModeBoxIds[kBoxContinuous]));
        EXPECT_EQ(grid->GetItemText(1, 23), "C");
        EXPECT_EQ(page.IsDlgButtonChecked(kModeBoxIds[kBoxMotion]), static_cast<UINT>(BST_UNCHECKED));

        site.ClearReceived();
        ASSERT_TRUE(testing_ui::ClickControl(page, IDC_SETUP_SEND));
        EXPECT_EQ(UploadedNames(), (std::vector<std::string>{"schedule.dat"}));
        EXPECT_TRUE(site.WaitForFrame(kNotice, 5000));
    });
    CSRecordSchedule back;
    ASSERT_TRUE(back.Create((siteFiles / "schedule.dat").string()));
    EXPECT_EQ(back.GetRecordFlag(1, 0, 8), 0x1002u);
    EXPECT_EQ(back.GetRecordFlag(1, 1, 23), 0x0001u);
    EXPECT_EQ(back.GetRecordFlag(1, 0, 9), 0u);
    EXPECT_EQ(back.GetRecordFlag(0, 1, 23), 0x0001u); // another camera untouched
}

TEST_F(SchedulePageTest, SendWithNoEditSendsNothingAndSwitchingCamerasKeepsEdits) {
    SiteSchedule();
    ConnectWithCameras();
    RunSheet([&](Page& page) {
        ASSERT_TRUE(page.IsLoaded());
        site.ClearReceived();
        ASSERT_TRUE(testing_ui::ClickControl(page, IDC_SETUP_SEND));
        EXPECT_TRUE(UploadedNames().empty());

        // An edit on camera 3, then back to camera 2 and again to camera 3: the edit is kept.
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_CAMERA_FIRST + 2));
        EXPECT_EQ(page.GetCamera(), 2);
        EXPECT_EQ(page.GetGrid()->GetItemText(0, 8), "C");
        ClickCell(page, 2, 0);
        ASSERT_TRUE(testing_ui::ClickControl(page, kModeBoxIds[kBoxMotion]));
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_CAMERA_FIRST + 1));
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_CAMERA_FIRST + 2));
        EXPECT_EQ(page.GetGrid()->GetItemText(2, 0), "M");
        ASSERT_TRUE(testing_ui::ClickControl(page, IDC_SETUP_SEND));
        ASSERT_TRUE(site.WaitForFrame(kNotice, 5000));
        // The first Send told nothing: the one notice is the second Send's.
        EXPECT_EQ(UploadedNames(), (std::vector<std::string>{"schedule.dat"}));
        EXPECT_EQ(Notices(), 1);
    });
    CSRecordSchedule back;
    ASSERT_TRUE(back.Create((siteFiles / "schedule.dat").string()));
    EXPECT_EQ(back.GetRecordFlag(2, 2, 0), 0x0002u);
}

TEST_F(SchedulePageTest, HolidayChangeAloneSendsHolidayFileThenNotice) {
    SiteSchedule();
    ConnectWithCameras();
    RunSheet([&](Page& page) {
        ASSERT_TRUE(page.IsLoaded());
        tagHOLIDAY day{};
        day.wYear = 2026;
        day.byMonth = 12;
        day.byDay = 25;
        ASSERT_TRUE(page.GetSchedule().GetHolidayManager()->Insert(day, 0));
        site.ClearReceived();
        ASSERT_TRUE(testing_ui::ClickControl(page, IDC_SETUP_SEND));
        EXPECT_EQ(UploadedNames(), (std::vector<std::string>{"holiday.dat"}));
        EXPECT_TRUE(site.WaitForFrame(kNotice, 5000));
    });
    CHolidayManager back;
    ASSERT_TRUE(back.LoadHoliday((siteFiles / "holiday.dat").string()));
    EXPECT_EQ(back.GetItemCount(0), 1);
}

TEST_F(SchedulePageTest, FailedScheduleUploadStopsTheRestAndTheNextSendRetries) {
    SiteSchedule();
    ConnectWithCameras();
    const std::string before = SiteBytes("schedule.dat");
    RunSheet([&](Page& page) {
        ASSERT_TRUE(page.IsLoaded());
        ClickCell(page, 0, 3);
        ASSERT_TRUE(testing_ui::ClickControl(page, kModeBoxIds[kBoxContinuous]));
        tagHOLIDAY day{};
        day.wYear = 2026;
        day.byMonth = 1;
        day.byDay = 1;
        ASSERT_TRUE(page.GetSchedule().GetHolidayManager()->Insert(day, 0));
        // The site never acknowledges the upload (it has no refusal): nothing after it goes.
        site.SetReplyMode(403, fakesite::ReplyMode::Drop);
        SetSessionWaitsForTests(100);
        site.ClearReceived();
        ASSERT_TRUE(testing_ui::ClickControl(page, IDC_SETUP_SEND));
        EXPECT_EQ(UploadedNames(), (std::vector<std::string>{"schedule.dat"}));
        // With no further edit the next Send sends both files, then the notice.
        site.SetReplyMode(403, fakesite::ReplyMode::Answer);
        SetSessionWaitsForTests(5000);
        ASSERT_TRUE(testing_ui::ClickControl(page, IDC_SETUP_SEND));
        ASSERT_TRUE(site.WaitForFrame(kNotice, 5000));
        EXPECT_EQ(UploadedNames(), (std::vector<std::string>{"schedule.dat", "schedule.dat", "holiday.dat"}));
        EXPECT_EQ(Notices(), 1);
    });
    EXPECT_NE(SiteBytes("schedule.dat"), before);
    CSRecordSchedule back;
    ASSERT_TRUE(back.Create((siteFiles / "schedule.dat").string()));
    EXPECT_EQ(back.GetRecordFlag(1, 0, 3), 0x0001u);
}

TEST_F(SchedulePageTest, DisplayModeCopyToAndCustomDays) {
    SiteSchedule();
    ConnectWithCameras();
    RunSheet([&](Page& page) {
        ASSERT_TRUE(page.IsLoaded());
        prompter.AnswerMenu(Page::ID_ADVANCED_MODE);
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_DISPLAY_MODE));
        EXPECT_EQ(page.GetSchedule().GetDisplayMode(1), 1);
        EXPECT_EQ(page.GetGrid()->GetExpand(), 1);
        EXPECT_EQ(page.GetDlgItemText(Page::IDC_DISPLAY_MODE), "Advanced mode");

        // Copy To camera 3 (in use and the user's).
        prompter.AnswerMenu(Page::ID_COPY_FIRST + 2);
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_COPY_TO));
        EXPECT_EQ(page.GetSchedule().GetRecordFlag(2, 0, 8), 0x0002u);
        EXPECT_EQ(page.GetSchedule().GetRecordFlag(2, 0, 9), 0u);
        EXPECT_EQ(page.GetSchedule().GetRecordFlag(0, 0, 9), 0x0001u);
        // All cameras: every other camera in use that the user may see, so camera 1 keeps its own.
        page.GetSchedule().ModifyRecordFlag(2, 2, 2, 0xFFFFFFFF, 0x0004);
        prompter.AnswerMenu(Page::ID_COPY_ALL);
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_COPY_TO));
        EXPECT_EQ(page.GetSchedule().GetRecordFlag(2, 2, 2), 0u);
        EXPECT_EQ(page.GetSchedule().GetRecordFlag(0, 0, 9), 0x0001u);
        // Custom Configuration edits the schedule's own holiday list.
        const int runs = prompter.ModalRuns();
        prompter.AnswerModal(IDOK);
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_CUSTOM));
        EXPECT_EQ(prompter.ModalRuns(), runs + 1);
    });
}

// The sensor box and the camera radios by edition, OEM variant and site model.
TEST_F(SchedulePageTest, SensorBoxAndRadiosByEditionAndModel) {
    const struct {
        bool lite;
        int oem;
        int32_t model;
        int radios;
        bool objectBox;
    } cases[] = {
        {false, 0, 1008, 8, true},
        {false, 202, 1016, 16, false},
        {true, 0, 1006, 6, false},
        {true, 0, 1010, 10, false},
    };
    SiteSchedule();
    ConnectWithCameras();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        host.lite = c.lite;
        host.oem = c.oem;
        host.camState = -1;
        store.m_nSiteModel = c.model;
        for (int n = 0; n < 16; ++n)
            store.m_abHwSetup[n] = 1;
        RunSheet([&](Page& page) {
            ASSERT_TRUE(page.IsLoaded());
            EXPECT_EQ(page.CameraRadioCount(), c.radios);
            for (int n = 0; n < 16; ++n) {
                EXPECT_EQ((page.GetDlgItem(Page::IDC_CAMERA_FIRST + n)->GetStyle() & WS_VISIBLE) != 0,
                          n < c.radios)
                    << n;
            }
            const bool objectShown =
                (page.GetDlgItem(kModeBoxIds[kBoxObjectSensor])->GetStyle() & WS_VISIBLE) != 0;
            const bool sensorShown = (page.GetDlgItem(kModeBoxIds[kBoxSensor])->GetStyle() & WS_VISIBLE) != 0;
            EXPECT_EQ(objectShown, c.objectBox);
            EXPECT_EQ(sensorShown, !c.objectBox);
            // Sensor with pre-alarm: "O:S:P" where the object mode is offered, else "S:P".
            ClickCell(page, 0, 0);
            ASSERT_TRUE(
                testing_ui::ClickControl(page, kModeBoxIds[c.objectBox ? kBoxObjectSensor : kBoxSensor]));
            if (!c.objectBox) {
                ASSERT_TRUE(testing_ui::ClickControl(page, kModeBoxIds[kBoxPrealarm]));
            }
            EXPECT_EQ(page.GetGrid()->GetItemText(0, 0), c.objectBox ? "O:S:P" : "S:P");
        });
    }
}

TEST_F(SchedulePageTest, FailedFetchGreysThePageAndSendsNothing) {
    ConnectWithCameras(); // the site has neither file
    prompter.AnswerMessageBox(IDOK);
    RunSheet([&](Page& page) {
        EXPECT_FALSE(page.IsLoaded());
        EXPECT_EQ(page.GetGrid(), nullptr);
        EXPECT_FALSE(page.GetDlgItem(IDC_SETUP_SEND)->IsWindowEnabled());
        EXPECT_FALSE(page.GetDlgItem(kModeBoxIds[kBoxMotion])->IsWindowEnabled());
        site.ClearReceived();
        page.SendMessage(WM_COMMAND, IDC_SETUP_SEND, 0);
        page.SendMessage(WM_COMMAND, kModeBoxIds[kBoxMotion], 0);
        EXPECT_TRUE(UploadedNames().empty());
    });
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_NE(prompter.Boxes()[0].text.find("Schedule"), std::string::npos);
}

} // namespace
