// The Screen Division page against the fake site: latching cameras by division, the bits of
// cameras the user may not see carried unchanged, and no Send of a record that never arrived.
#include "source/center/setup/DivisionRules.h"
#include "source/center/setup/SetupRecords.h"
#include "source/center/setup/windows/DizudeDivideSetup.h"
#include "source/center/setup/windows/DizudeSetupSheet.h"
#include "source/center/setup/windows/tests/SetupWindowFixture.h"
#include "testing/ui/Input.h"

#include <cstring>

namespace {

using setup_test::SetupWindowTest;
using Page = CDizudeDivideSetup;

class DivisionPageTest : public SetupWindowTest {
protected:
    void SetUp() override {
        SetupWindowTest::SetUp();
        host.psa = 0x0004;
        host.psa1 = 0;
        host.camState = 0x007F; // cameras 1..7; camera 8 is in use but not the user's
        std::memset(&record, 0, sizeof record);
        record.awMask[0] = 0x0087; // cameras 1, 2, 3 and 8
        record.awMask[3] = 0x0014; // cameras 3 and 5
        record.bLarge6 = 40;       // out of range
        record.bLarge10a = 3;
        record.bLarge10b = 3;
        record.wExtraMask = 0x0021;
        record.bExtraCount = 9;
        record.bKept = 0x77;
        record.dwRotate = 0x11223344;
    }
    void ConnectWithCameras() {
        Connect();
        for (int c = 0; c < 8; ++c)
            store.m_abHwSetup[c] = 1;
    }
    void RunSheet(const std::function<void(CDizudeSetupSheet&, Page&)>& action) { RunOnlyPage<Page>(action); }
    tagDC_SETUP record;
};

TEST_F(DivisionPageTest, EditedDivisionGoesBackWithTheHiddenCamerasAndTheKeptBytes) {
    SiteFile("DCSetup.Dat", &record, sizeof record);
    ConnectWithCameras();
    RunSheet([&](CDizudeSetupSheet&, Page& page) {
        EXPECT_TRUE(page.IsRecordFetched());
        EXPECT_EQ(page.GetDivision(), 4);
        // Camera 8 takes a cell the user cannot see: three cells are left and full.
        EXPECT_TRUE(page.IsCameraLatched(1) && page.IsCameraLatched(2) && page.IsCameraLatched(3));
        EXPECT_FALSE(page.IsCameraLatched(8));
        EXPECT_FALSE(page.GetDlgItem(Page::IDC_CAMERA_FIRST + 4)->IsWindowEnabled());
        EXPECT_FALSE(page.GetDlgItem(Page::IDC_CAMERA_FIRST + 7)->IsWindowEnabled());
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_CAMERA_FIRST + 1)); // release camera 2
        EXPECT_TRUE(page.GetDlgItem(Page::IDC_CAMERA_FIRST + 4)->IsWindowEnabled());
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_CAMERA_FIRST + 4)); // latch camera 5
        EXPECT_FALSE(page.GetDlgItem(Page::IDC_CAMERA_FIRST + 5)->IsWindowEnabled());
        site.ClearReceived();
        ASSERT_TRUE(testing_ui::ClickControl(page, IDC_SETUP_SEND));
        EXPECT_EQ(UploadedNames(), (std::vector<std::string>{"DCSetup.Dat"}));
    });
    const std::string sent = SiteBytes("DCSetup.Dat");
    ASSERT_EQ(sent.size(), sizeof(tagDC_SETUP));
    tagDC_SETUP back;
    std::memcpy(&back, sent.data(), sizeof back);
    EXPECT_EQ(back.awMask[0], 0x0095); // 1, 3, 5 and the hidden 8
    EXPECT_EQ(back.bLarge6, 1);        // repaired
    EXPECT_EQ(back.bLarge10a, 3);
    EXPECT_EQ(back.bLarge10b, 5); // the lowest other camera of the 10 division
    EXPECT_EQ(back.wExtraMask, 0x0021);
    EXPECT_EQ(back.bExtraCount, 2);
    EXPECT_EQ(back.bKept, 0x77);
    EXPECT_EQ(back.dwRotate, 0x11223344u);
}

TEST_F(DivisionPageTest, DivisionButtonsChooseTheMaskAndTheLargeCells) {
    SiteFile("DCSetup.Dat", &record, sizeof record);
    ConnectWithCameras();
    RunSheet([&](CDizudeSetupSheet&, Page& page) {
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_DIV10));
        EXPECT_EQ(page.GetDivision(), 10);
        EXPECT_TRUE(page.IsCameraLatched(3) && page.IsCameraLatched(5));
        EXPECT_TRUE(page.GetDlgItem(Page::IDC_LARGE2)->IsWindowEnabled());
        EXPECT_EQ(page.GetDlgItemText(Page::IDC_LARGE), "3");
        EXPECT_EQ(page.GetDlgItemText(Page::IDC_LARGE2), "5");
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_DIV9));
        EXPECT_FALSE(page.GetDlgItem(Page::IDC_LARGE)->IsWindowEnabled());
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_DEFAULT));
        // The first nine cameras in use and allowed: 1..7 (camera 8 is not the user's).
        for (int n = 1; n <= 7; ++n)
            EXPECT_TRUE(page.IsCameraLatched(n)) << n;
        EXPECT_EQ(page.GetRecord().awMask[2], 0x007F);
    });
}

// A DCSetup.Dat shorter than the record overwrites only its own bytes at the next activation: the
// rest keeps what the record held, for every length up to the whole record.
TEST_F(DivisionPageTest, AShortFileOverwritesOnlyItsOwnBytes) {
    tagDC_SETUP fresh;
    std::memset(&fresh, 0, sizeof fresh);
    fresh.awMask[0] = 0x000F;
    fresh.awMask[1] = 0x003F;
    fresh.awMask[3] = 0x0003;
    fresh.bLarge6 = 2;
    fresh.bLarge10a = 1;
    fresh.bLarge10b = 2;
    fresh.bLarge13 = 1;
    fresh.wExtraMask = 0x0102;
    fresh.bExtraCount = 2;
    fresh.bKept = 0x55;
    fresh.dwRotate = 0xA1B2C3D4;
    SiteFile("DCSetup.Dat", &record, sizeof record);
    ConnectWithCameras();
    RunSheet([&](CDizudeSetupSheet&, Page& page) {
        for (size_t length : {0u, 1u, 12u, 15u, 17u, 20u, 23u, 24u}) {
            SCOPED_TRACE(length);
            SiteFile("DCSetup.Dat", &fresh, length);
            // What the record held, with the file's bytes over its start, as the page shows it.
            tagDC_SETUP expected = page.GetRecord();
            std::memcpy(&expected, &fresh, length);
            NormaliseRecord(expected);
            ASSERT_TRUE(page.OnSetActive());
            EXPECT_TRUE(page.IsRecordFetched());
            EXPECT_EQ(std::memcmp(&page.GetRecord(), &expected, sizeof expected), 0);
            if (length == 20) {
                EXPECT_EQ(page.GetRecord().wExtraMask, 0x0102);
                EXPECT_EQ(page.GetRecord().dwRotate, 0x11223344u) << "the rotate time is kept";
            }
        }
        EXPECT_EQ(page.GetRecord().dwRotate, 0xA1B2C3D4u);
    });
}

TEST_F(DivisionPageTest, RecordThatNeverArrivedIsNeverSent) {
    ConnectWithCameras(); // the site has no DCSetup.Dat
    RunSheet([&](CDizudeSetupSheet&, Page& page) {
        EXPECT_FALSE(page.IsRecordFetched());
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_CAMERA_FIRST));
        site.ClearReceived();
        ASSERT_TRUE(testing_ui::ClickControl(page, IDC_SETUP_SEND));
        EXPECT_TRUE(UploadedNames().empty());
    });
    EXPECT_TRUE(SiteBytes("DCSetup.Dat").empty());
}

} // namespace
