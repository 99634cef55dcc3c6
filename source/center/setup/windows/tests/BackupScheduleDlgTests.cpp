// The backup schedule dialog against the fake site: the rows of the chosen day, a delete that
// keeps a rotated schedule when the operator says No, an added schedule sent with its marks, the
// older format written back, the refusal of an old schedule from another time zone, and no Ok
// after a failed fetch or over a file that is no schedule.
#include "platform/base/DriveMap.h"
#include "platform/setupfiles/BackupSchedule.h"
#include "source/center/setup/windows/BackupScheduleDlg.h"
#include "source/center/setup/windows/tests/SetupWindowFixture.h"
#include "testing/ui/Input.h"

#include <cstring>
#include <string>

namespace {

using setup_test::SetupWindowTest;
using Dlg = CBackupScheduleDlg;

// The dialog with the add-schedule dialog's answer scripted.
class ScriptedAddDlg : public CBackupScheduleDlg {
public:
    using CBackupScheduleDlg::CBackupScheduleDlg;
    BACKUP_SCHEDULE3 answer{};
    int asked = 0;

protected:
    INT_PTR RunAddSchedule(BACKUP_SCHEDULE3& schedule) override {
        ++asked;
        schedule = answer;
        return IDOK;
    }
};

BACKUP_SCHEDULE3 Schedule(const char* title, CVTime start, CVTime end, int32_t rotation) {
    BACKUP_SCHEDULE3 s{};
    std::strncpy(s.szTitle, title, sizeof s.szTitle - 1);
    start.GetTime(s.lStartDay, s.lStartCsec);
    end.GetTime(s.lEndDay, s.lEndCsec);
    s.lMomentDay = s.lStartDay;
    s.lMomentCsec = s.lStartCsec;
    s.lRotation = rotation;
    return s;
}

class BackupScheduleDlgTest : public SetupWindowTest {
protected:
    // Logs in with the station's zone recorded as the site's.
    void ConnectSameZone() {
        Connect();
        session.GetVIFManager()->GetVIFInfo()->lZentaro1GMTTime = CVIFManager::GetStandard_Zentaro1_GMTTime();
    }
    // The site's schedule file: a weekly night run and a one-off, both on 10 March 2026.
    void SiteSchedules(bool older = false) {
        CBackupSchedule list;
        list.Create(nullptr);
        BACKUP_SCHEDULE3 night = Schedule("Night", CVTime(2026, 3, 10, 22, 0, 0, 0),
                                          CVTime(2026, 3, 11, 2, 0, 0, 0), BACKUP_ROTATE_WEEKLY);
        night.Media[0].dwType = BACKUP_MEDIA_LOCAL;
        std::strcpy(night.Media[0].szDrive, "E:");
        list.AddSchedule(&night);
        BACKUP_SCHEDULE3 noon = Schedule("Noon", CVTime(2026, 3, 10, 12, 0, 0, 0),
                                         CVTime(2026, 3, 10, 12, 30, 0, 0), BACKUP_ROTATE_NONE);
        list.AddSchedule(&noon);
        const std::string path = (siteFiles / "BackupSchedule.dat").string();
        ASSERT_TRUE(older ? list.SaveFile1(path) : list.SaveFile(path));
    }
    void ReadSentBack(CBackupSchedule& back) {
        EXPECT_TRUE(back.Create((siteFiles / "BackupSchedule.dat").string(), nullptr));
    }
    // Sets the calendar's day and tells the dialog as the calendar does when a person picks one.
    static void ChooseDay(Dlg& dlg, int year, int month, int day) {
        CCalender& calender = dlg.GetCalender();
        ASSERT_TRUE(calender.SetDate(year, month, day, 1));
        NMHDR notice{};
        notice.hwndFrom = calender.m_hWnd;
        notice.idFrom = static_cast<UINT_PTR>(calender.GetDlgCtrlID());
        notice.code = MCN_SELCHANGE;
        dlg.SendMessage(WM_NOTIFY, notice.idFrom, reinterpret_cast<LPARAM>(&notice));
    }
    // Runs the dialog as one without a schedule it may send: one box says why, Add and Ok are
    // greyed and an Ok that comes all the same uploads nothing.
    void ExpectNoOk() {
        prompter.AnswerMessageBox(IDOK);
        prompter.AnswerModal(IDCANCEL, [&](CWnd& w) {
            auto& dlg = static_cast<Dlg&>(w);
            EXPECT_FALSE(dlg.IsFetched());
            EXPECT_FALSE(dlg.GetDlgItem(Dlg::IDC_SAVE)->IsWindowEnabled());
            EXPECT_FALSE(dlg.GetDlgItem(Dlg::IDC_ADD)->IsWindowEnabled());
            site.ClearReceived();
            dlg.SendMessage(WM_COMMAND, Dlg::IDC_SAVE, 0);
            EXPECT_TRUE(UploadedNames().empty());
        });
        Dlg dlg(CurrentSiteHandle());
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        ASSERT_EQ(prompter.Boxes().size(), 1u);
    }
    static int RowOf(Dlg& dlg, const std::string& title) {
        for (int i = 0; i < dlg.GetList().GetItemCount(); ++i)
            if (dlg.GetList().GetItemText(i, 0) == title)
                return i;
        return -1;
    }
};

TEST_F(BackupScheduleDlgTest, DayRowsAndDeleteKeepingTheRotatedOneOnNo) {
    SiteSchedules();
    ConnectSameZone();
    prompter.AnswerModal(IDOK, [&](CWnd& w) {
        auto& dlg = static_cast<Dlg&>(w);
        ASSERT_TRUE(dlg.IsFetched());
        EXPECT_EQ(dlg.GetSchedule().GetCount(), 2u);
        ChooseDay(dlg, 2026, 3, 10);
        CListCtrl& list = dlg.GetList();
        ASSERT_EQ(list.GetItemCount(), 2);
        const int night = RowOf(dlg, "Night");
        ASSERT_GE(night, 0);
        EXPECT_EQ(list.GetItemText(night, 1), "22:00-02:00");
        EXPECT_EQ(list.GetItemText(night, 2), "Week");
        EXPECT_EQ(list.GetItemText(night, 3), " E:");
        EXPECT_EQ(list.GetItemText(RowOf(dlg, "Noon"), 2), "None");
        // The weekly run a week later; nothing on the day between.
        ChooseDay(dlg, 2026, 3, 17);
        EXPECT_EQ(list.GetItemCount(), 1);
        ChooseDay(dlg, 2026, 3, 11);
        EXPECT_EQ(list.GetItemCount(), 0);

        ChooseDay(dlg, 2026, 3, 10);
        for (int i = 0; i < list.GetItemCount(); ++i)
            list.SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
        prompter.AnswerMessageBox(IDNO); // keep the rotated one
        ASSERT_TRUE(testing_ui::ClickControl(dlg, Dlg::IDC_DELETE));
        ASSERT_EQ(list.GetItemCount(), 1);
        EXPECT_EQ(list.GetItemText(0, 0), "Night");
        site.ClearReceived();
        ASSERT_TRUE(testing_ui::ClickControl(dlg, Dlg::IDC_SAVE));
    });
    Dlg dlg(CurrentSiteHandle());
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(UploadedNames(), std::vector<std::string>{"BackupSchedule.dat"});
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    CBackupSchedule back;
    ReadSentBack(back);
    EXPECT_EQ(back.GetCount(), 1u);
    EXPECT_EQ(back.GetHeader().dwVersion, kBackupScheduleVersion);
}

TEST_F(BackupScheduleDlgTest, AddedScheduleGoesWithSiteOwnStoreAndCdRomMarks) {
    ASSERT_TRUE(plat::SetDriveKind('D', plat::DriveKind::CdRom));
    SiteSchedules(true); // an older file
    ConnectSameZone();
    ScriptedAddDlg dlg(CurrentSiteHandle());
    dlg.answer = Schedule("Disc", CVTime(2026, 3, 12, 1, 0, 0, 0), CVTime(2026, 3, 12, 3, 0, 0, 0),
                          BACKUP_ROTATE_NONE);
    dlg.answer.Media[0].dwType = BACKUP_MEDIA_LOCAL;
    std::strcpy(dlg.answer.Media[0].szDrive, "D:");
    prompter.AnswerModal(IDOK, [&](CWnd&) {
        ChooseDay(dlg, 2026, 3, 12);
        ASSERT_TRUE(testing_ui::ClickControl(dlg, Dlg::IDC_ADD));
        ASSERT_EQ(dlg.GetList().GetItemCount(), 1);
        EXPECT_EQ(dlg.GetList().GetItemText(0, 1), "01:00-03:00");
        site.ClearReceived();
        ASSERT_TRUE(testing_ui::ClickControl(dlg, Dlg::IDC_SAVE));
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.asked, 1);
    EXPECT_EQ(UploadedNames(), std::vector<std::string>{"BackupSchedule.dat"});
    CBackupSchedule back;
    ReadSentBack(back);
    EXPECT_LT(back.GetHeader().dwVersion, kBackupScheduleVersion); // the older format again
    ASSERT_EQ(back.GetCount(), 3u);
    // The older format has no room for the marks; they are checked on the list before the save.
    CBackupSchedule& list = dlg.GetSchedule();
    GUID site{};
    session.GetSiteSuid(site);
    bool found = false;
    for (uint32_t id = 1; id <= 3; ++id) {
        BACKUP_SCHEDULE3 s{};
        if (list.GetItem(id, &s) && std::string(s.szTitle) == "Disc") {
            found = true;
            EXPECT_EQ(s.byMediumKind, kBackupCdRomMark);
            EXPECT_EQ(s.lDataKind, kBackupOwnStoreKind);
            EXPECT_EQ(std::memcmp(&s.guidSite, &site, sizeof site), 0);
        }
    }
    EXPECT_TRUE(found);
}

// The calendar's record: a seventh of its frame per cell, the colour words from offset 412 with
// the window colour last; the calendar stands in its frame's corner, clear of the Schedule group.
TEST_F(BackupScheduleDlgTest, TheCalendarsRecordAndPlace) {
    SiteSchedules();
    ConnectSameZone();
    prompter.AnswerModal(IDOK, [&](CWnd& w) {
        auto& dlg = static_cast<Dlg&>(w);
        CCalender& calender = dlg.GetCalender();
        const tagCALENDERINFO& info = calender.GetInfo();
        CRect frame, calendar, group;
        dlg.GetDlgItem(Dlg::IDC_CALENDER_FRAME)->GetWindowRect(&frame);
        calender.GetWindowRect(&calendar);
        dlg.GetDlgItem(Dlg::IDC_GROUP)->GetWindowRect(&group);
        EXPECT_EQ(info.wCellWidth, (frame.Width() - 2) / 7);
        EXPECT_EQ(info.wCellHeight, (frame.Height() - 2) / 7);
        const uint32_t colours[16] = {0x1E1E1E, 0x1E1EC8, 0xC81E1E, 0x640064, 0x32C800, 0x000000,
                                      0x0000FA, 0xFA0000, 0x32640A, 0x7F7F7F, 0x646496, 0x8C7878,
                                      0x966496, 0x649664, 0x96AF69, 0xFFFFFF};
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(info.crColors[i], colours[i]) << "colour word at " << 412 + 4 * i;
        uint32_t before = 1;
        std::memcpy(&before, reinterpret_cast<const char*>(&info) + 408, sizeof before);
        EXPECT_EQ(before, 0u) << "the word at 408";
        EXPECT_EQ(calendar.TopLeft(), frame.TopLeft());
        EXPECT_LE(calendar.bottom, group.top) << "the calendar ends above the Schedule group";
    });
    Dlg dlg(CurrentSiteHandle());
    dlg.DoModal();
}

TEST_F(BackupScheduleDlgTest, OldScheduleFromAnotherZoneIsRefused) {
    SiteSchedules(true);
    Connect(); // the site's zone reference differs from the station's
    prompter.AnswerMessageBox(IDOK);
    Dlg dlg(CurrentSiteHandle());
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_NE(prompter.Boxes()[0].text.find("time zones are not identical"), std::string::npos);
}

TEST_F(BackupScheduleDlgTest, FailedFetchSendsNothing) {
    ConnectSameZone(); // the site has no schedule file
    ASSERT_NO_FATAL_FAILURE(ExpectNoOk());
    EXPECT_FALSE(std::filesystem::exists(siteFiles / "BackupSchedule.dat"));
}

// A file the site gave that the library cannot read is the site's own: the dialog says so, and
// neither Ok nor an edit sends an empty schedule over it.
TEST_F(BackupScheduleDlgTest, AFileThatIsNoScheduleIsLeftAsItIsOnTheSite) {
    const std::string theirs = "a schedule of another make";
    SiteFile("BackupSchedule.dat", theirs.data(), theirs.size());
    ConnectSameZone();
    ASSERT_NO_FATAL_FAILURE(ExpectNoOk());
    EXPECT_EQ(prompter.Boxes()[0].text,
              "The site's backup schedule file cannot be read, so it is left as it is on the site.");
    EXPECT_EQ(SiteBytes("BackupSchedule.dat"), theirs);
}

} // namespace
