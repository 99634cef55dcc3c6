// The people-counter viewer on small logs: 31 entries of a day in two pages, newest first; the
// older log by "View old data" with the site's camera names; another day chosen in the picker
// starting at its first page; and a log of a bad length shown empty.
#include "source/center/setup/windows/CounterLogDlg.h"

#include "platform/base/Clock.h"
#include "platform/base/DriveMap.h"
#include "platform/ui/ListCtrl.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"
#include "source/center/session/tests/ScopedSiteContexts.h"
#include "testing/TempStation.h"
#include "testing/ui/Input.h"
#include "testing/ui/UiTest.h"

#include <QDateTimeEdit>
#include <QImage>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using Dlg = CCounterLogDlg;

class CounterLogDlgTest : public testing_ui::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        setenv("TZ", "UTC", 1);
        tzset();
        std::memcpy(store.m_abHwSetup + 16, "Lobby", 5); // camera 1's name
        std::memcpy(store.m_abHwSetup + 16 + 14 * 2, "Yard", 4);
        contexts.SetCurrentStore(&store);
        // The drives c: and d: of the station.
        std::filesystem::create_directories(plat::DriveFolder('c'));
        std::filesystem::create_directories(plat::DriveFolder('d'));
        ASSERT_TRUE(daily.CreateFolders());
    }
    void TearDown() override {
        contexts.SetCurrentStore(nullptr);
        unsetenv("TZ");
        tzset();
        UiTest::TearDown();
    }
    // count entries on the day of the clock, one a minute from 08:00, totals 1.., cameras 0 and 2.
    void AddDay(int count) {
        for (int i = 0; i < count; ++i) {
            plat::manual_clock::SetNow(day + std::chrono::hours(8) + std::chrono::minutes(i));
            daily.Add("Door", i % 2 ? 2 : 0, i + 1);
        }
    }
    void Run(const std::function<void(Dlg&)>& action) {
        prompter.AnswerModal(IDOK, [&](CWnd& w) {
            action(static_cast<Dlg&>(w));
            w.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        });
        Dlg dialog(CurrentSiteHandle(), &old, &daily);
        dialog.DoModal();
    }
    static std::vector<std::string> Column(Dlg& dlg, int column) {
        auto* list = static_cast<CListCtrl*>(dlg.GetDlgItem(Dlg::IDC_LIST));
        std::vector<std::string> texts;
        for (int i = 0; i < list->GetItemCount(); ++i)
            texts.push_back(list->GetItemText(i, column));
        return texts;
    }
    // Whether the lower half of the list shows anything besides its background (the colour of its
    // bottom-right pixel): text of rows a person can see.
    static bool LowerHalfShowsRows(Dlg& dlg) {
        const QImage image =
            testing_ui::Grab(*dlg.GetDlgItem(Dlg::IDC_LIST)).convertToFormat(QImage::Format_RGB32);
        const QRgb background = image.pixel(image.width() - 8, image.height() - 8);
        for (int y = image.height() / 2; y < image.height() - 8; ++y)
            for (int x = 8; x < image.width() - 8; ++x)
                if (image.pixel(x, y) != background)
                    return true;
        return false;
    }
    static void ChooseDate(Dlg& dlg, int year, int month, int dayOfMonth) {
        auto* edit = qobject_cast<QDateTimeEdit*>(dlg.GetDlgItem(Dlg::IDC_DATE)->GetWidget());
        ASSERT_NE(edit, nullptr);
        edit->setDate(QDate(year, month, dayOfMonth));
    }

    testing_support::TempStation station;
    CSiteSetupStore store;
    CCounterLog old;
    session_test::ScopedSiteContexts contexts;
    CCounterLog2 daily;
    // 2026-03-10 00:00:00 UTC
    const std::chrono::system_clock::time_point day =
        std::chrono::system_clock::time_point(std::chrono::seconds(1773100800));
};

} // namespace

TEST_F(CounterLogDlgTest, ThirtyOneEntriesMakeTwoPagesNewestFirst) {
    AddDay(31);
    Run([&](Dlg& dlg) {
        EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_PAGE), "1/2");
        const std::vector<std::string> totals = Column(dlg, 4);
        ASSERT_EQ(totals.size(), 30u);
        EXPECT_EQ(totals.front(), "31");
        EXPECT_EQ(totals.back(), "2");
        // Numbered in file order from the page's size down: the newest row is 1.
        EXPECT_EQ(Column(dlg, 0).front(), "1");
        EXPECT_EQ(Column(dlg, 0).back(), "30");
        EXPECT_EQ(Column(dlg, 1).front(), "08:30:00-03/10/2026");
        EXPECT_EQ(Column(dlg, 2).front(), "Door");
        EXPECT_EQ(Column(dlg, 3).front(), "Lobby");
        EXPECT_EQ(Column(dlg, 3)[1], "Yard");
        EXPECT_TRUE(LowerHalfShowsRows(dlg)) << "thirty rows fill the list";

        ASSERT_TRUE(testing_ui::ClickControl(dlg, Dlg::IDC_NEXT));
        EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_PAGE), "2/2");
        EXPECT_FALSE(LowerHalfShowsRows(dlg)) << "one row stands at the top";
        EXPECT_EQ(Column(dlg, 4), (std::vector<std::string>{"1"}));
        EXPECT_EQ(Column(dlg, 0), (std::vector<std::string>{"1"}));
        ASSERT_TRUE(testing_ui::ClickControl(dlg, Dlg::IDC_NEXT)); // the last page stays
        EXPECT_EQ(dlg.GetPage(), 1);
        ASSERT_TRUE(testing_ui::ClickControl(dlg, Dlg::IDC_PREVIOUS));
        EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_PAGE), "1/2");
    });
}

TEST_F(CounterLogDlgTest, AnotherDayStartsAtItsFirstPage) {
    AddDay(61);
    plat::manual_clock::SetNow(day + std::chrono::hours(24));
    for (int i = 0; i < 30; ++i) {
        plat::manual_clock::SetNow(day + std::chrono::hours(24 + 9) + std::chrono::seconds(i));
        daily.Add("Exit", 1, 100 + i);
    }
    plat::manual_clock::SetNow(day + std::chrono::hours(12)); // the viewer opens on the 10th
    Run([&](Dlg& dlg) {
        EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_PAGE), "1/3");
        ASSERT_TRUE(testing_ui::ClickControl(dlg, Dlg::IDC_NEXT));
        ASSERT_TRUE(testing_ui::ClickControl(dlg, Dlg::IDC_NEXT));
        EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_PAGE), "3/3");
        ChooseDate(dlg, 2026, 3, 11);
        EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_PAGE), "1/1");
        EXPECT_EQ(Column(dlg, 4).front(), "129");
        EXPECT_EQ(Column(dlg, 2).front(), "Exit");
        EXPECT_EQ(Column(dlg, 4).size(), 30u);
    });
}

TEST_F(CounterLogDlgTest, OldDataShowsTheSingleLogAndABadLengthShowsNothing) {
    for (int i = 0; i < 3; ++i) {
        plat::manual_clock::SetNow(day + std::chrono::hours(6) + std::chrono::seconds(i));
        old.Add("Gate with a long name of 31 chr", i == 2 ? 99 : 0, 7 + i);
    }
    Run([&](Dlg& dlg) {
        EXPECT_EQ(Column(dlg, 0).size(), 0u) << "no daily log today";
        ASSERT_TRUE(testing_ui::ClickControl(dlg, Dlg::IDC_VIEW_OLD));
        EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_PAGE), "1/1");
        EXPECT_EQ(Column(dlg, 4), (std::vector<std::string>{"9", "8", "7"}));
        EXPECT_EQ(Column(dlg, 1).front(), "06:00:02-03/10/2026");
        EXPECT_EQ(Column(dlg, 2).front(), "Gate with a long name of 31 chr");
        EXPECT_EQ(Column(dlg, 3), (std::vector<std::string>{"", "Lobby", "Lobby"}))
            << "camera 99 has no name";
    });
    // A torn entry at the end: the log counts as empty.
    std::ofstream(plat::ToLocalPath(CCounterLog::kPath), std::ios::binary | std::ios::app).write("x", 1);
    Run([&](Dlg& dlg) {
        ASSERT_TRUE(testing_ui::ClickControl(dlg, Dlg::IDC_VIEW_OLD));
        EXPECT_EQ(Column(dlg, 0).size(), 0u);
    });
}
