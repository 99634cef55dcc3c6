// The add-media dialog's OK rules and what it returns, the re-entered password, and the
// add-schedule dialog: media added, refused as duplicates, removed from the middle, moved, the
// eighth slot the last; the period bounds and the job's bytes for the start delays.
#include "platform/setupfiles/DiskList.h"
#include "platform/tools/VTime.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DateTimeCtrl.h"
#include "platform/ui/ListBox.h"
#include "source/center/tools/backup/windows/AddScheduleDlg.h"
#include "source/center/tools/backup/windows/MediaDlgs.h"
#include "testing/ScopedEnv.h"
#include "testing/TempStation.h"
#include "testing/ui/Input.h"
#include "testing/ui/UiTest.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>

namespace {

// Replaces the connection test with a fixed drive, so no server is needed. The counter shows how
// often the dialog asked for a test.
class TestAddMediaDlg : public CAddMediaDlg {
public:
    std::string serverDrive = "E:";
    int tests = 0;

protected:
    std::string RunConnectionTest(const std::string&, const std::string&) override {
        ++tests;
        return serverDrive;
    }
};

class MediaDlgTest : public testing_ui::UiTest {
protected:
    void SetUp() override {
        testing_ui::UiTest::SetUp();
        // Of the three disks, two reach the dialog's list: index 0 is the fixed disk d and index 1
        // the CD-ROM e. The tests choose disks by these positions, so the order of the Add calls
        // matters.
        CDiskList disks;
        disks.Add('d', CDiskList::kDiskFixed);
        disks.Add('e', CDiskList::kDiskCdRom);
        disks.Add('f', CDiskList::kDiskFloppy); // not a backup disk: not listed
        std::filesystem::create_directories(station.Root() / "site");
        ASSERT_TRUE(disks.SaveFile((station.Root() / "site" / "backupdisklist.dat").string()));
    }
    // The action is queued before DoModal, which does not return until the dialog closes. IDCANCEL
    // is only the answer for an action that leaves the dialog open; one that clicks OK
    // successfully makes DoModal return IDOK.
    INT_PTR Run(CAddMediaDlg& dlg, const std::function<void(CAddMediaDlg&)>& action) {
        prompter.AnswerModal(IDCANCEL, [action](CWnd& w) { action(static_cast<CAddMediaDlg&>(w)); });
        return dlg.DoModal(0);
    }
    static bool OkEnabled(CDialog& dlg) { return dlg.GetDlgItem(IDOK)->IsWindowEnabled() != FALSE; }
    // SetCurSel does not send a change notification, as in Windows itself, so CBN_SELCHANGE is
    // sent by hand. Without it the dialog would not hear of the choice and could not update its OK
    // button.
    static void Select(CWnd& dlg, int id, int index) {
        auto* list = static_cast<CComboBox*>(dlg.GetDlgItem(id));
        list->SetCurSel(index);
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(id), CBN_SELCHANGE),
                        reinterpret_cast<LPARAM>(list->GetSafeHwnd()));
    }
    testing_support::TempStation station;
};

// Each row gives one state of the fields and says whether OK is enabled. Local media need a chosen
// disk; network media need both an address and a drive, and an address of blanks counts as none.
TEST_F(MediaDlgTest, OkRules) {
    struct Case {
        const char* what;
        bool network;
        int disk;            // -1: none chosen
        const char* address; // typed into the address field
        bool pickDrive;      // the connection test chose a drive
        bool ok;
    } cases[] = {
        {"local, no disk", false, -1, "10.0.0.1", false, false},
        {"local, a disk", false, 0, "", false, true},
        {"network, no address", true, -1, "  ", true, false},
        {"network, no drive", true, -1, "10.0.0.1", false, false},
        {"network, address and drive", true, -1, "10.0.0.1", true, true},
    };
    for (const Case& c : cases) {
        TestAddMediaDlg dlg;
        dlg.SetSiteFolder((station.Root() / "site").string() + "/");
        Run(dlg, [&](CAddMediaDlg& d) {
            auto* disks = static_cast<CComboBox*>(d.GetDlgItem(CAddMediaDlg::IDC_DISKS));
            EXPECT_EQ(disks->GetCount(), 2) << c.what;
            // The kind of media is switched first, since the drive button clicked further down
            // belongs to the network choice.
            if (c.network)
                testing_ui::ClickControl(d, CAddMediaDlg::IDC_NETWORK);
            if (c.disk >= 0)
                Select(d, CAddMediaDlg::IDC_DISKS, c.disk);
            // The address is set for local rows as well: in the first row a filled address must
            // not enable OK while no disk is chosen.
            d.SetDlgItemText(CAddMediaDlg::IDC_ADDRESS, c.address);
            // The button is clicked only if the dialog has enabled it. In the blank-address row OK
            // has to stay off whether or not a drive could be picked.
            if (c.pickDrive && d.GetDlgItem(CAddMediaDlg::IDC_DRIVE_SELECT)->IsWindowEnabled())
                testing_ui::ClickControl(d, CAddMediaDlg::IDC_DRIVE_SELECT);
            EXPECT_EQ(OkEnabled(d), c.ok) << c.what;
        });
    }
}

TEST_F(MediaDlgTest, ALocalDiskAndANetworkDriveWithItsPasswordTypedTwice) {
    TestAddMediaDlg local;
    local.SetSiteFolder((station.Root() / "site").string() + "/");
    ASSERT_EQ(Run(local,
                  [&](CAddMediaDlg& d) {
                      // Index 1 is the entry added as 'e', which comes back as "E:" in szDrive.
                      Select(d, CAddMediaDlg::IDC_DISKS, 1);
                      testing_ui::ClickControl(d, IDOK);
                  }),
              IDOK);
    EXPECT_EQ(local.m_Media.dwType, BACKUP_MEDIA_LOCAL);
    EXPECT_STREQ(local.m_Media.szDrive, "E:");

    TestAddMediaDlg network;
    const INT_PTR answer = Run(network, [&](CAddMediaDlg& d) {
        testing_ui::ClickControl(d, CAddMediaDlg::IDC_NETWORK);
        d.SetDlgItemText(CAddMediaDlg::IDC_ADDRESS, "192.168.7.20");
        testing_ui::ClickControl(d, CAddMediaDlg::IDC_DRIVE_SELECT);
        EXPECT_EQ(d.GetDlgItemText(CAddMediaDlg::IDC_SERVER_DRIVE), "E:");
        // The field keeps 8 characters.
        testing_ui::TypeText(*d.GetDlgItem(CAddMediaDlg::IDC_PASSWORD), "secret-word");
        EXPECT_EQ(d.GetDlgItemText(CAddMediaDlg::IDC_PASSWORD), "secret-w");
        // A wrong second entry is emptied and the dialog stays; then Cancel keeps the media dialog.
        prompter.AnswerModal(IDCANCEL, [](CWnd& w) {
            // Differs from the kept "secret-w" in the eighth character alone, so the comparison
            // has to cover the full length to refuse it.
            w.SetDlgItemText(CReenterPasswordDlg::IDC_PASSWORD, "secret-x");
            testing_ui::ClickControl(w, IDOK);
            EXPECT_EQ(w.GetDlgItemText(CReenterPasswordDlg::IDC_PASSWORD), "");
        });
        // Opens the password dialog, which ends with IDCANCEL after the wrong entry. The media
        // dialog must survive that for the second OK click to work, and a new answer is queued
        // before that click because each one serves a single opening.
        testing_ui::ClickControl(d, IDOK);
        prompter.AnswerModal(IDCANCEL, [](CWnd& w) {
            // Matches the password as the field cut it to 8 characters, not the 11 that were
            // typed.
            w.SetDlgItemText(CReenterPasswordDlg::IDC_PASSWORD, "secret-w");
            testing_ui::ClickControl(w, IDOK);
        });
        testing_ui::ClickControl(d, IDOK);
    });
    ASSERT_EQ(answer, IDOK);
    EXPECT_EQ(network.m_Media.dwType, BACKUP_MEDIA_REMOTE);
    EXPECT_STREQ(network.m_Media.szDrive, "E:");
    EXPECT_STREQ(network.m_Media.szAddress, "192.168.7.20");
    EXPECT_EQ(std::string(network.m_Media.szPassword), "secret-w");
    // One click on the drive button gives one connection test; neither OK click runs another.
    EXPECT_EQ(network.tests, 1);

    // An untouched password field is not asked again.
    TestAddMediaDlg untouched;
    // No answer for a password dialog is queued here. The drive again comes from the replaced
    // connection test, and OK must close the dialog at once.
    ASSERT_EQ(Run(untouched,
                  [&](CAddMediaDlg& d) {
                      testing_ui::ClickControl(d, CAddMediaDlg::IDC_NETWORK);
                      d.SetDlgItemText(CAddMediaDlg::IDC_ADDRESS, "192.168.7.21");
                      testing_ui::ClickControl(d, CAddMediaDlg::IDC_DRIVE_SELECT);
                      testing_ui::ClickControl(d, IDOK);
                  }),
              IDOK);
    EXPECT_EQ(prompter.ModalRuns(), 5); // three media dialogs, two password dialogs
}

// The add-media dialog answers from a queue of media.
class TestAddScheduleDlg : public CAddScheduleDlg {
public:
    std::deque<tagBACKUP_MEDIA> media;

protected:
    // Each call takes the next medium from the front, so the order of the queue is the order of
    // the Add media clicks. An empty queue acts like a cancelled dialog and leaves out untouched.
    INT_PTR RunAddMedia(tagBACKUP_MEDIA& out) override {
        if (media.empty())
            return IDCANCEL;
        out = media.front();
        media.pop_front();
        return IDOK;
    }
};

// Fields other than the type and drive stay zero, so two local media made here for the same drive
// are identical. snprintf cuts a name that is too long and still terminates it.
tagBACKUP_MEDIA Local(const char* drive) {
    tagBACKUP_MEDIA m{};
    m.dwType = BACKUP_MEDIA_LOCAL;
    std::snprintf(m.szDrive, sizeof m.szDrive, "%s", drive);
    return m;
}

// Seconds, milliseconds and the day of the week stay zero, so the periods in the tests fall on
// whole minutes.
SYSTEMTIME At(int y, int mo, int d, int h, int mi) {
    SYSTEMTIME t{};
    t.wYear = static_cast<uint16_t>(y);
    t.wMonth = static_cast<uint16_t>(mo);
    t.wDay = static_cast<uint16_t>(d);
    t.wHour = static_cast<uint16_t>(h);
    t.wMinute = static_cast<uint16_t>(mi);
    return t;
}

class AddScheduleDlgTest : public testing_ui::UiTest {
protected:
    INT_PTR Run(CAddScheduleDlg& dlg, const std::function<void(CAddScheduleDlg&)>& action) {
        prompter.AnswerModal(IDCANCEL, [action](CWnd& w) { action(static_cast<CAddScheduleDlg&>(w)); });
        return dlg.DoModal();
    }
    // Reads the texts from the list box and not from m_Schedule, so the tests check what the
    // operator sees, in its shown order.
    static std::vector<std::string> Listed(CAddScheduleDlg& d) {
        auto* list = static_cast<CListBox*>(d.GetDlgItem(CAddScheduleDlg::IDC_MEDIA));
        std::vector<std::string> texts;
        for (int i = 0; i < list->GetCount(); ++i) {
            std::string t;
            list->GetText(i, t);
            texts.push_back(t);
        }
        return texts;
    }
    static bool Enabled(CAddScheduleDlg& d, int id) { return d.GetDlgItem(id)->IsWindowEnabled() != FALSE; }
    // As with the combo box, setting the selection sends no notification. LBN_SELCHANGE is sent by
    // hand so that Delete, Up and Down are enabled for the new position.
    static void SelectMedium(CAddScheduleDlg& d, int index) {
        auto* list = static_cast<CListBox*>(d.GetDlgItem(CAddScheduleDlg::IDC_MEDIA));
        list->SetCurSel(index);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(CAddScheduleDlg::IDC_MEDIA, LBN_SELCHANGE),
                      reinterpret_cast<LPARAM>(list->GetSafeHwnd()));
    }
    // Date and time sit in separate controls, and both controls of a pair receive the full value.
    // The focus notification is sent last, as if the operator had left the end time, so the dialog
    // judges a complete new period and not a mix of old and new.
    static void SetPeriod(CAddScheduleDlg& d, const SYSTEMTIME& start, const SYSTEMTIME& end) {
        for (int id : {CAddScheduleDlg::IDC_START_DATE, CAddScheduleDlg::IDC_START_TIME})
            static_cast<CDateTimeCtrl*>(d.GetDlgItem(id))->SetTime(&start);
        for (int id : {CAddScheduleDlg::IDC_END_DATE, CAddScheduleDlg::IDC_END_TIME})
            static_cast<CDateTimeCtrl*>(d.GetDlgItem(id))->SetTime(&end);
        NMHDR hdr{d.GetDlgItem(CAddScheduleDlg::IDC_END_TIME)->GetSafeHwnd(), CAddScheduleDlg::IDC_END_TIME,
                  NM_KILLFOCUS};
        d.SendMessage(WM_NOTIFY, CAddScheduleDlg::IDC_END_TIME, reinterpret_cast<LPARAM>(&hdr));
    }
    // Joins the two end controls: the day comes from the date control, the hour and minute from
    // the time control. The other half of either control is not relied on.
    static SYSTEMTIME End(CAddScheduleDlg& d) {
        SYSTEMTIME date{}, time{};
        static_cast<CDateTimeCtrl*>(d.GetDlgItem(CAddScheduleDlg::IDC_END_DATE))->GetTime(&date);
        static_cast<CDateTimeCtrl*>(d.GetDlgItem(CAddScheduleDlg::IDC_END_TIME))->GetTime(&time);
        date.wHour = time.wHour;
        date.wMinute = time.wMinute;
        return date;
    }
    // Fixes the process's time zone for every test of the fixture, so that the results do not
    // depend on the machine's setting.
    testing_support::ScopedTimeZone tz{"UTC"};
};

TEST_F(AddScheduleDlgTest, MediaSlots) {
    TestAddScheduleDlg dlg;
    // Nine media are queued for eight slots. The second "C:" is the duplicate that gets refused,
    // so C, D and E to J fill the slots exactly.
    for (const char* d : {"C:", "D:", "C:", "E:", "F:", "G:", "H:", "I:", "J:"})
        dlg.media.push_back(Local(d));
    Run(dlg, [&](CAddScheduleDlg& d) {
        EXPECT_FALSE(Enabled(d, IDOK)); // no title, no media
        d.SetDlgItemText(CAddScheduleDlg::IDC_TITLE, "Nightly");
        EXPECT_FALSE(Enabled(d, IDOK));
        testing_ui::ClickControl(d, CAddScheduleDlg::IDC_ADD_MEDIA);
        testing_ui::ClickControl(d, CAddScheduleDlg::IDC_ADD_MEDIA);
        EXPECT_TRUE(Enabled(d, IDOK));
        // The same drive again is refused with a message.
        prompter.AnswerMessageBox(IDOK);
        testing_ui::ClickControl(d, CAddScheduleDlg::IDC_ADD_MEDIA);
        ASSERT_EQ(prompter.Boxes().size(), 1u);
        EXPECT_EQ(prompter.Boxes()[0].text, "Registered already!");
        EXPECT_EQ(Listed(d), (std::vector<std::string>{"Drive : C:", "Drive : D:"}));
        // The refused "C:" has already left the queue. These six clicks take E to J, and with C
        // and D that makes eight.
        for (int i = 0; i < 6; ++i)
            testing_ui::ClickControl(d, CAddScheduleDlg::IDC_ADD_MEDIA);
        // Eight media: the eighth slot is the last, Add media is off.
        EXPECT_EQ(Listed(d).size(), 8u);
        EXPECT_FALSE(Enabled(d, CAddScheduleDlg::IDC_ADD_MEDIA));
        // Index 7 is the eighth slot. J: is the last medium queued, so finding it here shows that
        // the duplicate took no slot.
        EXPECT_STREQ(d.m_Schedule.Media[7].szDrive, "J:");
        // Nothing selected: Delete, Up and Down off; the first: Up off; the last: Down off.
        EXPECT_FALSE(Enabled(d, CAddScheduleDlg::IDC_DELETE));
        SelectMedium(d, 0);
        EXPECT_FALSE(Enabled(d, CAddScheduleDlg::IDC_UP));
        EXPECT_TRUE(Enabled(d, CAddScheduleDlg::IDC_DOWN));
        SelectMedium(d, 7);
        EXPECT_FALSE(Enabled(d, CAddScheduleDlg::IDC_DOWN));
        // Removal from the middle moves the later ones up and frees the eighth slot.
        SelectMedium(d, 3);
        // Index 3 holds F:, because the slots run C, D, E, F. Its removal brings G: to index 3 and
        // leaves seven media.
        testing_ui::ClickControl(d, CAddScheduleDlg::IDC_DELETE);
        EXPECT_EQ(Listed(d), (std::vector<std::string>{"Drive : C:", "Drive : D:", "Drive : E:", "Drive : G:",
                                                       "Drive : H:", "Drive : I:", "Drive : J:"}));
        // The slot freed at the end must be cleared; otherwise J: would stand in the schedule
        // twice, at index 6 and at index 7.
        EXPECT_EQ(d.m_Schedule.Media[7].dwType, BACKUP_MEDIA_NONE);
        EXPECT_TRUE(Enabled(d, CAddScheduleDlg::IDC_ADD_MEDIA));
        // Moves keep the selection on the moved medium.
        testing_ui::ClickControl(d, CAddScheduleDlg::IDC_UP);
        // Nothing was selected anew after Delete, so this also shows that the selection stayed at
        // index 3, where G: now stands. Up exchanges it with E: at index 2.
        EXPECT_EQ(Listed(d)[2], "Drive : G:");
        EXPECT_EQ(static_cast<CListBox*>(d.GetDlgItem(CAddScheduleDlg::IDC_MEDIA))->GetCurSel(), 2);
        // Works without another selection because the selection followed G: to index 2. Down
        // brings it back to index 3.
        testing_ui::ClickControl(d, CAddScheduleDlg::IDC_DOWN);
        EXPECT_EQ(Listed(d)[3], "Drive : G:");
    });
}

TEST_F(AddScheduleDlgTest, PeriodBoundsAndStartDelays) {
    TIME_ZONE_INFORMATION zone{};
    // Bias is in minutes and is added to local time to get UTC, so -540 means nine hours ahead of
    // UTC. It differs from the fixture's UTC setting on purpose: using the wrong zone would shift
    // the stored times by nine hours.
    zone.Bias = -540;
    // These are the first and last of the five entries in the delay list, so both ends of the
    // range are covered.
    for (int delay : {0, 4}) {
        TestAddScheduleDlg dlg;
        // The dialog gets only a pointer, so zone is declared outside the loop and outlives each
        // dialog.
        dlg.m_pZone = &zone;
        dlg.media.push_back(Local("D:"));
        const INT_PTR answer = Run(dlg, [&](CAddScheduleDlg& d) {
            d.SetDlgItemText(CAddScheduleDlg::IDC_TITLE, "Weekly");
            testing_ui::ClickControl(d, CAddScheduleDlg::IDC_ADD_MEDIA);
            // An end before the start: a minute after it; more than a day: one day.
            SetPeriod(d, At(2024, 6, 1, 22, 0), At(2024, 6, 1, 21, 0));
            // 21:00 lies before the start at 22:00, so the end becomes 22:01 on the same day.
            EXPECT_EQ(End(d).wHour, 22);
            EXPECT_EQ(End(d).wMinute, 1);
            SetPeriod(d, At(2024, 6, 1, 22, 0), At(2024, 6, 3, 1, 0));
            // From 22:00 on June 1 to 1:00 on June 3 is 27 hours. The end is pulled back to 24
            // hours after the start, which is 22:00 on June 2.
            EXPECT_EQ(End(d).wDay, 2);
            EXPECT_EQ(End(d).wHour, 22);
            // Four and a half hours across midnight is within the bounds, so this end stays as it
            // is and is the one compared with the stored job below.
            SetPeriod(d, At(2024, 6, 1, 22, 0), At(2024, 6, 2, 2, 30));
            auto* delays = static_cast<CComboBox*>(d.GetDlgItem(CAddScheduleDlg::IDC_DELAY));
            EXPECT_EQ(delays->GetCount(), 5);
            delays->SetCurSel(delay);
            static_cast<CComboBox*>(d.GetDlgItem(CAddScheduleDlg::IDC_ROTATION))->SetCurSel(3);
            static_cast<CComboBox*>(d.GetDlgItem(CAddScheduleDlg::IDC_PRIORITY))->SetCurSel(1);
            d.CheckDlgButton(CAddScheduleDlg::IDC_OVERWRITE, BST_CHECKED);
            testing_ui::ClickControl(d, IDOK);
        });
        ASSERT_EQ(answer, IDOK);
        const BACKUP_SCHEDULE3& s = dlg.m_Schedule;
        EXPECT_STREQ(s.szTitle, "Weekly");
        // The expected end is built from the same local time and zone, so the day and hundredths
        // are compared without writing the numbers out here.
        CVTime end;
        end.SetLocalTime(2024, 6, 2, 2, 30, 0, 0, &zone, 1);
        int32_t day = 0, csec = 0;
        end.GetTime(day, csec);
        EXPECT_EQ(s.lEndDay, day);
        EXPECT_EQ(s.lEndCsec, csec);
        // The start moment lies the chosen number of hours after the end. A day has 8640000
        // hundredths of a second and an hour 360000, so delay 4 must give 1440000. The day
        // difference is included because the delay may cross midnight, and the 64-bit type keeps a
        // large difference from overflowing.
        EXPECT_EQ((int64_t(s.lMomentDay) - s.lEndDay) * 8640000 + s.lMomentCsec - s.lEndCsec,
                  int64_t(delay) * 360000);
        EXPECT_EQ(s.lRotation, BACKUP_ROTATE_WEEKLY);
        // The stored priority is not the list index: the second entry, index 1, is saved as 0.
        EXPECT_EQ(s.wPriority, 0);
        EXPECT_EQ(s.byOverwrite, 1);
        EXPECT_STREQ(s.Media[0].szDrive, "D:");
        EXPECT_EQ(s.lDataKind, 0); // the page completes the job
    }
}

} // namespace
