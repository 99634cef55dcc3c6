// The immediate backup dialog headless: the job a time-range copy and an AVI export leave in the
// record, byte by byte; the kinds offered; the part-length list and its kept choice; the AVI name
// that follows the period only when a time picker is left; OK held back without cameras, without
// a compressor for a local export and without a server destination; the layouts by site version;
// the CD tools on a pseudo-drive.
#include "platform/base/DriveMap.h"
#include "platform/disc/DiscDrive.h"
#include "platform/media/CompressorTable.h"
#include "platform/tools/VTime.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DateTimeCtrl.h"
#include "platform/videodb/VUtil.h"
#include "source/center/tools/backup/windows/BackupDlg.h"
#include "source/center/tools/backup/windows/SelectMediaDlg.h"
#include "testing/ScopedEnv.h"
#include "testing/TempStation.h"
#include "testing/ui/Input.h"
#include "testing/ui/LayoutCheck.h"
#include "testing/ui/UiTest.h"

#include <QImage>

#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>

namespace {

SYSTEMTIME At(int y, int mo, int d, int h, int mi) {
    SYSTEMTIME t{};
    t.wYear = static_cast<uint16_t>(y);
    t.wMonth = static_cast<uint16_t>(mo);
    t.wDay = static_cast<uint16_t>(d);
    t.wHour = static_cast<uint16_t>(h);
    t.wMinute = static_cast<uint16_t>(mi);
    return t;
}

constexpr int kCopyAndAvi = (1 << CBackupDlg::kCopy) | (1 << CBackupDlg::kAvi);
constexpr int kAll = kCopyAndAvi | (1 << CBackupDlg::kStill);

class BackupDlgTest : public testing_ui::UiTest {
protected:
    void SetUp() override {
        testing_ui::UiTest::SetUp();
        for (char d : {'c', 'e'})
            std::filesystem::create_directories(station.Root() / "drives" / std::string(1, d));
        zone.Bias = -540;
    }
    INT_PTR Run(CBackupDlg& dlg, int allowed, const std::function<void(CBackupDlg&)>& action) {
        prompter.AnswerModal(IDCANCEL, [action](CWnd& w) { action(static_cast<CBackupDlg&>(w)); });
        return dlg.DoModal(allowed);
    }
    static bool Enabled(CBackupDlg& dlg, int id) { return dlg.GetDlgItem(id)->IsWindowEnabled() != FALSE; }
    static bool Visible(CBackupDlg& dlg, int id) {
        return (dlg.GetDlgItem(id)->GetStyle() & WS_VISIBLE) != 0;
    }
    static void SetPicker(CBackupDlg& dlg, int id, const SYSTEMTIME& t) {
        static_cast<CDateTimeCtrl*>(dlg.GetDlgItem(id))->SetTime(&t);
    }
    // The picker is left: the dialog hears NM_KILLFOCUS as it would from the control.
    static void Leave(CBackupDlg& dlg, int id) {
        NMHDR hdr{dlg.GetDlgItem(id)->GetSafeHwnd(), static_cast<UINT_PTR>(id), NM_KILLFOCUS};
        dlg.SendMessage(WM_NOTIFY, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&hdr));
    }
    static std::vector<std::string> Parts(CBackupDlg& dlg) {
        auto* list = static_cast<CComboBox*>(dlg.GetDlgItem(CBackupDlg::IDC_PART_LENGTH));
        std::vector<std::string> texts;
        for (int i = 0; i < list->GetCount(); ++i) {
            std::string text;
            list->GetLBText(i, text);
            texts.push_back(text);
        }
        return texts;
    }
    static void Choose(CBackupDlg& dlg, int id, int index) {
        auto* list = static_cast<CComboBox*>(dlg.GetDlgItem(id));
        list->SetCurSel(index);
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(id), CBN_SELCHANGE),
                        reinterpret_cast<LPARAM>(list->GetSafeHwnd()));
    }

    testing_support::ScopedTimeZone tz{"UTC"};
    testing_support::TempStation station;
    TIME_ZONE_INFORMATION zone{};
    const SYSTEMTIME initial = At(2024, 6, 1, 10, 0);
};

TEST_F(BackupDlgTest, ATimeRangeCopyFillsTheJob) {
    CBackupDlg dlg(&zone, initial);
    const INT_PTR answer = Run(dlg, kCopyAndAvi, [&](CBackupDlg& d) {
        // The copy is preselected; the still's radio is off.
        EXPECT_EQ(d.GetBackupType(), CBackupDlg::kCopy);
        EXPECT_FALSE(Enabled(d, CBackupDlg::IDC_KIND_STILL));
        EXPECT_FALSE(Enabled(d, CBackupDlg::IDC_CAMERA_FIRST));
        SetPicker(d, CBackupDlg::IDC_END_TIME, At(2024, 6, 1, 11, 30));
        Leave(d, CBackupDlg::IDC_END_TIME);
        Choose(d, CBackupDlg::IDC_DRIVES, 1);   // E:
        Choose(d, CBackupDlg::IDC_PRIORITY, 1); // High
        d.CheckDlgButton(CBackupDlg::IDC_OVERWRITE, BST_CHECKED);
        ASSERT_TRUE(Enabled(d, IDOK));
        testing_ui::ClickControl(d, IDOK);
    });
    ASSERT_EQ(answer, IDOK);
    const BACKUP_SCHEDULE3& s = dlg.m_Schedule;
    EXPECT_EQ(std::string(s.szTitle).rfind("Immediately backup ", 0), 0u) << s.szTitle;
    CVTime start;
    start.SetLocalTime(2024, 6, 1, 10, 0, 0, 0, &zone, 1);
    int32_t day = 0, csec = 0;
    start.GetTime(day, csec);
    EXPECT_EQ(s.lStartDay, day);
    EXPECT_EQ(s.lStartCsec, csec);
    EXPECT_EQ((int64_t(s.lEndDay) - day) * 8640000 + s.lEndCsec - csec, 90 * 6000);
    EXPECT_EQ(s.lMomentDay, s.lEndDay);
    EXPECT_EQ(s.lMomentCsec, s.lEndCsec);
    EXPECT_EQ(s.wPriority, 0);
    EXPECT_EQ(s.byOverwrite, 1);
    EXPECT_STREQ(s.Media[0].szDrive, "E:");
    EXPECT_EQ(s.Media[0].dwType, BACKUP_MEDIA_LOCAL);
    EXPECT_EQ(s.Media[1].dwType, BACKUP_MEDIA_NONE);
    EXPECT_EQ(GetAviOptions(s).dwAviFlag, 0u);
    EXPECT_EQ(s.szAviTarget[0], '\0');
    EXPECT_EQ(dlg.GetDriveLetter(), 'E');
}

TEST_F(BackupDlgTest, AnAviExportStoresItsOptionsAndSixteenCameraBitsOnly) {
    CBackupDlg dlg(&zone, initial);
    dlg.SetCompressors({"Microsoft Video 1"});
    const INT_PTR answer = Run(dlg, kCopyAndAvi, [&](CBackupDlg& d) {
        testing_ui::ClickControl(d, CBackupDlg::IDC_KIND_AVI);
        EXPECT_EQ(d.GetBackupType(), CBackupDlg::kAvi);
        // No camera checked: OK waits.
        EXPECT_FALSE(Enabled(d, IDOK));
        testing_ui::ClickControl(d, CBackupDlg::IDC_CAMERA_FIRST);
        testing_ui::ClickControl(d, CBackupDlg::IDC_CAMERA_FIRST + 15);
        EXPECT_TRUE(Enabled(d, IDOK));
        SetPicker(d, CBackupDlg::IDC_END_TIME, At(2024, 6, 1, 12, 0));
        Leave(d, CBackupDlg::IDC_END_TIME);
        EXPECT_EQ(Parts(d), (std::vector<std::string>{"2H 0M", "1H", "30M", "10M", "5M"}));
        Choose(d, CBackupDlg::IDC_PART_LENGTH, 2); // 30M
        // The caption: template 3, position "Right, Bottom".
        prompter.AnswerMenu(CBackupDlg::ID_CAPTION_FIRST + 3);
        testing_ui::ClickControl(d, CBackupDlg::IDC_CAPTION);
        prompter.AnswerMenu(CBackupDlg::ID_POSITION_FIRST + 10);
        testing_ui::ClickControl(d, CBackupDlg::IDC_POSITION);
        testing_ui::ProcessEvents();
        testing_ui::ClickControl(d, IDOK);
    });
    ASSERT_EQ(answer, IDOK);
    const tagBACKUP_AVI_OPTIONS avi = GetAviOptions(dlg.m_Schedule);
    EXPECT_EQ(avi.dwAviFlag, 1u);
    EXPECT_EQ(avi.dwCameraMask, 0x8001u);
    EXPECT_EQ(avi.dwStreamType, BACKUP_STREAM_VIDEO);
    EXPECT_EQ(avi.dwFccHandler, plat::media::CompressorTable::Find("Microsoft Video 1")->fourcc);
    EXPECT_EQ(avi.dwStateSlot, 0u);
    EXPECT_EQ(avi.dwStateSize, 0u);
    EXPECT_STREQ(avi.szCompressor, "Microsoft Video 1");
    EXPECT_EQ(avi.lSplitMinutes, 30);
    EXPECT_EQ(dlg.GetCaptionFormat(), "[<NC>] [<DT>] [<TM>]");
    EXPECT_EQ(dlg.GetCaptionPosition(), 10);
    EXPECT_EQ(dlg.GetCaptionOffset().x, 0);
    EXPECT_EQ(dlg.m_Schedule.szAviTarget[0], '\0');
}

TEST_F(BackupDlgTest, TheKeptPartLengthAndTheBoundedPeriod) {
    CBackupDlg dlg(&zone, initial);
    Run(dlg, kAll, [&](CBackupDlg& d) {
        EXPECT_EQ(d.GetBackupType(), CBackupDlg::kStill);
        testing_ui::ClickControl(d, CBackupDlg::IDC_KIND_COPY);
        // Start and end at the same minute: the end moves a minute on; a list of the span only.
        SYSTEMTIME end{};
        static_cast<CDateTimeCtrl*>(d.GetDlgItem(CBackupDlg::IDC_END_TIME))->GetTime(&end);
        EXPECT_EQ(end.wMinute, 1);
        EXPECT_EQ(Parts(d), std::vector<std::string>{"1M"});
        SetPicker(d, CBackupDlg::IDC_END_TIME, At(2024, 6, 1, 11, 0));
        Leave(d, CBackupDlg::IDC_END_TIME);
        EXPECT_EQ(Parts(d), (std::vector<std::string>{"1H", "30M", "10M", "5M"}));
        Choose(d, CBackupDlg::IDC_PART_LENGTH, 2); // 10M
        SetPicker(d, CBackupDlg::IDC_END_DATE, At(2024, 6, 3, 0, 0));
        Leave(d, CBackupDlg::IDC_END_DATE);
        auto* list = static_cast<CComboBox*>(d.GetDlgItem(CBackupDlg::IDC_PART_LENGTH));
        ASSERT_EQ(Parts(d).front(), "49H 0M");
        EXPECT_EQ(Parts(d)[static_cast<size_t>(list->GetCurSel())], "10M");
    });
}

TEST_F(BackupDlgTest, ALocalAviExportWithoutACompressorCannotStart) {
    CBackupDlg dlg(&zone, initial);
    dlg.SetCompressors({});
    Run(dlg, kCopyAndAvi, [&](CBackupDlg& d) {
        testing_ui::ClickControl(d, CBackupDlg::IDC_KIND_AVI);
        testing_ui::ClickControl(d, CBackupDlg::IDC_CAMERA_FIRST + 3);
        EXPECT_FALSE(Enabled(d, IDOK));
        EXPECT_EQ(d.GetDlgItemText(CBackupDlg::IDC_COMPRESSOR), "Has no appropriate compressor");
        // A copy needs none.
        testing_ui::ClickControl(d, CBackupDlg::IDC_KIND_COPY);
        EXPECT_TRUE(Enabled(d, IDOK));
    });
}

TEST_F(BackupDlgTest, AServerAviExportTakesItsPathAndRenewsTheGeneratedName) {
    CBackupDlg dlg(&zone, initial);
    dlg.SetServerAviOption(1);
    dlg.SetCompressors({"Microsoft Video 1"});
    const GUID suid{0x01020304, 0x0506, 0x0708, {9, 10, 11, 12, 13, 14, 15, 16}};
    dlg.SetSiteSuid(suid);
    const std::string folder = "c:\\vdb\\BACKUP_AVI\\" + CVUtil::SUIDToString(&suid);
    Run(dlg, kCopyAndAvi, [&](CBackupDlg& d) {
        testing_ui::ClickControl(d, CBackupDlg::IDC_KIND_AVI);
        testing_ui::ClickControl(d, CBackupDlg::IDC_CAMERA_FIRST);
        EXPECT_FALSE(Visible(d, CBackupDlg::IDC_DRIVES));
        EXPECT_TRUE(Visible(d, CBackupDlg::IDC_SELECT_MEDIA));
        EXPECT_FALSE(Enabled(d, IDOK)); // no destination yet
        SetPicker(d, CBackupDlg::IDC_END_TIME, At(2024, 6, 1, 10, 30));
        Leave(d, CBackupDlg::IDC_END_TIME);
        // The select-media dialog opens with the generated name and folder and is confirmed. The
        // folder is shown as this station's folder of drive c.
        prompter.AnswerModal(IDCANCEL, [&](CWnd& w) {
            auto& select = static_cast<CSelectMediaDlg&>(w);
            EXPECT_EQ(select.GetDlgItemText(CSelectMediaDlg::IDC_FILE_NAME),
                      "06012024-100000~06012024-103000.avi");
            EXPECT_EQ(select.GetDlgItemText(CSelectMediaDlg::IDC_FOLDER),
                      (plat::DriveFolder('c') / "vdb" / "BACKUP_AVI" / CVUtil::SUIDToString(&suid)).string());
            testing_ui::ClickControl(select, IDOK);
        });
        testing_ui::ClickControl(d, CBackupDlg::IDC_SELECT_MEDIA);
        EXPECT_EQ(std::string(d.m_Schedule.szAviTarget), folder + "\\06012024-100000~06012024-103000.avi");
        EXPECT_TRUE(Enabled(d, IDOK));
        // Leaving a date picker keeps the name; leaving a time picker renews it.
        SetPicker(d, CBackupDlg::IDC_END_TIME, At(2024, 6, 1, 10, 45));
        Leave(d, CBackupDlg::IDC_END_DATE);
        EXPECT_EQ(std::string(d.m_Schedule.szAviTarget), folder + "\\06012024-100000~06012024-103000.avi");
        Leave(d, CBackupDlg::IDC_END_TIME);
        EXPECT_EQ(std::string(d.m_Schedule.szAviTarget), folder + "\\06012024-100000~06012024-104500.avi");
        // The line names the file where this station writes it: drive c's folder.
        EXPECT_EQ(d.GetDlgItemText(CBackupDlg::IDC_AVI_PATH),
                  "Path : " + (plat::DriveFolder('c') / "vdb" / "BACKUP_AVI" / CVUtil::SUIDToString(&suid) /
                               "06012024-100000~06012024-104500.avi")
                                  .string());
        testing_ui::ClickControl(d, IDOK);
    });
    EXPECT_STREQ(dlg.m_Schedule.Media[0].szDrive, "c:");
}

TEST_F(BackupDlgTest, TheSelectMediaFolderIsShownAsThisStationsFolderAndTakesEitherForm) {
    // What the Folder field holds when OK is pressed, and the folder the record then keeps (the
    // station's form); none: OK stays disabled.
    struct Case {
        const char* name;
        std::string typed; // empty: the field as the dialog showed it
        std::optional<std::string> kept;
    };
    const Case cases[] = {
        {"as shown", "", "c:\\vdb\\BACKUP_AVI\\SITE"},
        {"the station's form", "e:\\clips", "e:\\clips"},
        {"a folder of drive e", (plat::DriveFolder('e') / "clips" / "day1").string(), "E:\\clips\\day1"},
        {"a folder no drive holds", (station.Root() / "elsewhere").string(), std::nullopt},
    };
    for (const Case& c : cases) {
        tagAVI_DESTINATION destination{};
        destination.byChosen = 1;
        destination.cDrive = 'c';
        std::strcpy(destination.szFileName, "clip.avi");
        std::strcpy(destination.szFolder, "c:\\vdb\\BACKUP_AVI\\SITE");
        CSelectMediaDlg select;
        prompter.AnswerModal(IDCANCEL, [&](CWnd& w) {
            auto& d = static_cast<CSelectMediaDlg&>(w);
            EXPECT_EQ(d.GetDlgItemText(CSelectMediaDlg::IDC_FOLDER),
                      (plat::DriveFolder('c') / "vdb" / "BACKUP_AVI" / "SITE").string())
                << c.name;
            if (!c.typed.empty())
                d.SetDlgItemText(CSelectMediaDlg::IDC_FOLDER, c.typed);
            EXPECT_EQ(d.GetDlgItem(IDOK)->IsWindowEnabled() != FALSE, c.kept.has_value()) << c.name;
            if (c.kept)
                testing_ui::ClickControl(d, IDOK);
        });
        const INT_PTR answer = select.DoModal(&destination);
        EXPECT_EQ(answer, c.kept ? IDOK : IDCANCEL) << c.name;
        if (c.kept) {
            EXPECT_EQ(std::string(destination.szFolder), *c.kept) << c.name;
            EXPECT_EQ(destination.cDrive, (*c.kept)[0]) << c.name;
        }
    }
}

TEST_F(BackupDlgTest, TheLayoutFollowsTheSiteVersion) {
    struct Case {
        const char* version;
        bool full;
    } cases[] = {{"4.050", false}, {"4.051", true}, {"10.000", true}};
    QImage images[2];
    for (const Case& c : cases) {
        CBackupDlg dlg(&zone, initial);
        dlg.SetDizudeSite(1);
        dlg.SetSiteVersion(c.version);
        dlg.SetCompressors({"Microsoft Video 1"});
        Run(dlg, kCopyAndAvi, [&](CBackupDlg& d) {
            EXPECT_EQ(d.IsFullLayout(), c.full) << c.version;
            EXPECT_EQ(Visible(d, IDOK), c.full);
            EXPECT_EQ(Visible(d, CBackupDlg::IDC_OK_REDUCED), !c.full);
            EXPECT_EQ(Visible(d, CBackupDlg::IDC_CAMERA_FIRST + 7), c.full);
            EXPECT_EQ(Visible(d, CBackupDlg::IDC_KIND_AVI), c.full);
            images[c.full ? 1 : 0] = testing_ui::Grab(d);
        });
    }
    // What a person sees: the reduced dialog ends below the options, the full one below the
    // caption buttons; the reduced one has no camera boxes to show.
    ASSERT_FALSE(images[0].isNull());
    ASSERT_FALSE(images[1].isNull());
    EXPECT_EQ(images[0].width(), images[1].width());
    EXPECT_LT(images[0].height() * 3, images[1].height() * 2);
}

TEST_F(BackupDlgTest, CameraNamesAndUsableCameras) {
    CBackupDlg dlg(&zone, initial);
    dlg.SetCameraNames({"Gate", "Yard"});
    dlg.SetDizudeSite(1);
    dlg.SetSiteVersion("4.120");
    dlg.SetUsableCameras(0x0003);
    dlg.SetCompressors({"Microsoft Video 1"});
    Run(dlg, kCopyAndAvi, [&](CBackupDlg& d) {
        EXPECT_EQ(d.GetDlgItemText(CBackupDlg::IDC_CAMERA_FIRST), "Gate");
        EXPECT_EQ(d.GetDlgItemText(CBackupDlg::IDC_CAMERA_FIRST + 1), "Yard");
        EXPECT_EQ(d.GetDlgItemText(CBackupDlg::IDC_CAMERA_FIRST + 2), "");
        testing_ui::ClickControl(d, CBackupDlg::IDC_KIND_AVI);
        EXPECT_TRUE(Enabled(d, CBackupDlg::IDC_CAMERA_FIRST + 1));
        EXPECT_FALSE(Enabled(d, CBackupDlg::IDC_CAMERA_FIRST + 2));
        // "All" checks only the boxes the user may use.
        testing_ui::ClickControl(d, CBackupDlg::IDC_CAMERA_ALL);
        EXPECT_EQ(d.IsDlgButtonChecked(CBackupDlg::IDC_CAMERA_FIRST + 1), BST_CHECKED);
        EXPECT_EQ(d.IsDlgButtonChecked(CBackupDlg::IDC_CAMERA_FIRST + 2), BST_UNCHECKED);
        testing_ui::ClickControl(d, CBackupDlg::IDC_CAMERA_FIRST);
        EXPECT_EQ(d.IsDlgButtonChecked(CBackupDlg::IDC_CAMERA_ALL), BST_UNCHECKED);
    });
}

// The sixteen camera boxes show a site's titles whole, "Camera 1" to "Camera 16" and a title of the
// longest kind, in the window's own font: the layout check finds nothing cut or overlapping.
TEST_F(BackupDlgTest, TheCameraBoxesShowTheSitesTitlesWhole) {
    std::vector<std::string> names;
    for (int n = 1; n <= 15; ++n)
        names.push_back("Camera " + std::to_string(n));
    names.push_back("Front entrance");
    CBackupDlg dlg(&zone, initial);
    dlg.SetCameraNames(names);
    dlg.SetDizudeSite(1);
    dlg.SetSiteVersion("4.120");
    dlg.SetCompressors({"Microsoft Video 1"});
    Run(dlg, kCopyAndAvi, [&](CBackupDlg& d) {
        ASSERT_TRUE(d.IsFullLayout());
        EXPECT_EQ(d.GetDlgItemText(CBackupDlg::IDC_CAMERA_FIRST + 15), "Front entrance");
        const std::vector<std::string> faults = testing_ui::CheckLayout(d, "CBackupDlg");
        for (const std::string& fault : faults)
            ADD_FAILURE() << fault;
    });
}

// The CD tools on a burner that is a pseudo-drive on a file: Format asks, then blanks the disc there, the
// buttons follow the kind of the chosen drive, and a missing burner is told, with nothing lost.
TEST_F(BackupDlgTest, TheCdToolsBlankAndEjectTheDiscOfTheChosenCdDrive) {
    namespace fs = std::filesystem;
    const fs::path cdFolder = station.Root() / "drives" / "d";
    fs::create_directories(cdFolder);
    ASSERT_TRUE(plat::SetDriveKind('D', plat::DriveKind::CdRom));
    const fs::path disc = station.Root() / "disc.iso";
    ASSERT_TRUE(plat::disc::SetDiscDevice('D', "stdio:" + disc.string()));
    station.WriteFile("drives/d/still.jpg", "picture");
    ASSERT_EQ(plat::disc::WriteFolder("stdio:" + disc.string(), cdFolder, "OLD"),
              plat::disc::DiscResult::kOk);
    // An image's first volume descriptor at 32 KiB, as a reader of the disc finds it.
    auto holdsImage = [&disc] {
        const std::string bytes = testing_support::TempStation::ReadFile(disc);
        return bytes.size() > 32768 + 6 && bytes.compare(32769, 5, "CD001") == 0;
    };
    ASSERT_TRUE(holdsImage());

    CBackupDlg dlg(&zone, initial);
    Run(dlg, kAll, [&](CBackupDlg& d) {
        auto buttonPicture = [&d](int id) {
            CRect r;
            d.GetDlgItem(id)->GetWindowRect(&r);
            d.ScreenToClient(&r);
            return testing_ui::Grab(d).copy(r.left, r.top, r.Width(), r.Height());
        };
        Choose(d, CBackupDlg::IDC_DRIVES, 2); // E:, a fixed drive
        EXPECT_FALSE(Enabled(d, CBackupDlg::IDC_FORMAT_CD));
        EXPECT_FALSE(Enabled(d, CBackupDlg::IDC_EJECT_CD));
        const QImage greyed = buttonPicture(CBackupDlg::IDC_FORMAT_CD);
        Choose(d, CBackupDlg::IDC_DRIVES, 1); // D:, the CD drive
        ASSERT_TRUE(Enabled(d, CBackupDlg::IDC_FORMAT_CD));
        EXPECT_TRUE(Enabled(d, CBackupDlg::IDC_EJECT_CD));
        // A person sees the button come alive with the CD drive.
        EXPECT_NE(buttonPicture(CBackupDlg::IDC_FORMAT_CD), greyed);

        // Format asks first; No leaves the disc as it was.
        prompter.AnswerMessageBox(IDNO);
        testing_ui::ClickControl(d, CBackupDlg::IDC_FORMAT_CD);
        ASSERT_EQ(prompter.Boxes().size(), 1u);
        EXPECT_EQ(prompter.Boxes()[0].text,
                  "Formatting erases everything on the disc in drive D:.\nDo you want to format it?");
        EXPECT_EQ(prompter.Boxes()[0].type & MB_TYPEMASK, static_cast<UINT>(MB_YESNO));
        EXPECT_NE(prompter.Boxes()[0].type & MB_DEFBUTTON2, 0u); // No is the default
        EXPECT_TRUE(holdsImage());
        prompter.AnswerMessageBox(IDYES);
        testing_ui::ClickControl(d, CBackupDlg::IDC_FORMAT_CD);
        EXPECT_FALSE(holdsImage());
        testing_ui::ClickControl(d, CBackupDlg::IDC_EJECT_CD);
        EXPECT_EQ(prompter.Boxes().size(), 2u);

        // Without its burner each tool says so; the drive's folder keeps its files.
        ASSERT_TRUE(
            plat::disc::SetDiscDevice('D', "stdio:" + (station.Root() / "gone" / "disc.iso").string()));
        prompter.AnswerMessageBox(IDYES);
        prompter.AnswerMessageBox(IDOK);
        prompter.AnswerMessageBox(IDOK);
        testing_ui::ClickControl(d, CBackupDlg::IDC_FORMAT_CD);
        testing_ui::ClickControl(d, CBackupDlg::IDC_EJECT_CD);
        ASSERT_EQ(prompter.Boxes().size(), 5u);
        for (size_t n = 3; n < 5; ++n) {
            EXPECT_EQ(prompter.Boxes()[n].text, "Please insert CD or install Roxio software");
            EXPECT_EQ(prompter.Boxes()[n].type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
        }
        EXPECT_EQ(prompter.Pending(), 0u);
    });
    EXPECT_EQ(testing_support::TempStation::ReadFile(cdFolder / "still.jpg"), "picture");
}

} // namespace
