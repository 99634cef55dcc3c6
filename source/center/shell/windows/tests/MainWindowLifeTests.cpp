// The main window's own start, its Close command with the shutdown it ends in, the calls the site
// session makes from its threads, and the two folder-emptying helpers.
#include "SkinWindowFixture.h"
#include "source/center/tools/backup/windows/MainBackup.h"

#include "platform/base/Settings.h"
#include "platform/strings/ResString.h"
#include "platform/ui/Messages.h"
#include "platform/ui/TimerService.h"
#include "source/center/common/AppUtil.h"
#include "source/center/look/SkinInfo.h"
#include "source/center/session/SiteContext.h"
#include "source/center/shell/WorkFolders.h"
#include "source/center/tools/backup/SiteBackupThread.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

namespace skin_test {
namespace {

namespace fs = std::filesystem;

using MainWindowLifeTest = SkinWindowTest;

TEST_F(MainWindowLifeTest, InitialisationOnAFreshStation) {
    WriteSkinFiles();
    CreateWindow();
    ASSERT_TRUE(dlg->m_hWnd);
    // The title, and PID.dat with the title and its NUL for the station's other programs.
    const std::string title = skin->GetProductTitle();
    EXPECT_EQ(dlg->GetWindowText(), title);
    EXPECT_EQ(station.ReadFile(station.Root() / "data" / "PID.dat"), title + std::string(1, '\0'));
    EXPECT_EQ(plat::Settings::GetDword(plat::Hive::LocalMachine, "SOFTWARE\\zer4", "PID"),
              static_cast<uint32_t>(::getpid()));
    // The client options file, the working folder of site files, the account's options.
    EXPECT_EQ(fs::file_size(station.Root() / "data" / "rx6100cA.cfg"), 68u);
    EXPECT_TRUE(fs::is_directory(station.Root() / "Dizude"));
    // The audio output record with its defaults: on, and 10.
    EXPECT_EQ(station.ReadFile(LocalFilePath(CAudioPlayConfig::Path())),
              std::string("\x01\0\0\0\x0A", 5) + std::string(39, '\0'));
    EXPECT_EQ(dlg->m_bStartWithPassword, 0);
    EXPECT_EQ(dlg->m_nSiteSortOrder, 0);
    // The clock and the user-validity check run.
    EXPECT_EQ(ui::TimerService::Period(dlg->m_hWnd, mainwnd::kClockTimer), 1000u);
    EXPECT_EQ(ui::TimerService::Period(dlg->m_hWnd, mainwnd::kUserValidityTimer), 60000u);
    // Enter and Escape leave the window as it is.
    testing_ui::PressKey(*dlg, Qt::Key_Return);
    testing_ui::PressKey(*dlg, Qt::Key_Escape);
    testing_ui::ProcessEvents();
    EXPECT_TRUE(dlg->m_hWnd);
    EXPECT_TRUE(dlg->IsWindowVisible());
    EXPECT_TRUE(prompter.Boxes().empty());
}

TEST_F(MainWindowLifeTest, VariantAndAccountDecideTheStart) {
    struct Row {
        const char* name;
        uint32_t oem;
        const char* account; // null: no A.dat
        bool validityTimer;
        int startWithPassword;
        int sortOrder;
        bool accountMessage;
    };
    const Row rows[] = {
        {"variant 202", 202, "a\nFALSE\n1\n", false, 0, 1, false},
        {"password asked, unsorted", 0, "a\nTRUE\n7\n", true, 1, 2, false},
        {"no account file", 0, nullptr, true, 1, 2, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetFlag("COemType", row.oem);
        fs::remove(station.Root() / "data" / "A.dat");
        if (row.account)
            station.WriteFile("data/A.dat", row.account);
        if (row.accountMessage)
            prompter.AnswerMessageBox(IDOK);
        CreateWindow();
        EXPECT_EQ(ui::TimerService::IsSet(dlg->m_hWnd, mainwnd::kUserValidityTimer), row.validityTimer);
        EXPECT_EQ(dlg->m_bStartWithPassword, row.startWithPassword);
        EXPECT_EQ(dlg->m_nSiteSortOrder, row.sortOrder);
        if (row.accountMessage) {
            ASSERT_FALSE(prompter.Boxes().empty());
            EXPECT_EQ(prompter.Boxes().back().text, LoadResString(65363));
        }
        dlg->DestroyWindow();
        dlg.reset();
    }
}

TEST_F(MainWindowLifeTest, CloseLeavesTheSearchLayoutFirst) {
    WriteSkinFiles();
    CreateWindow();
    dlg->ShowSearchLayout(TRUE);
    ASSERT_TRUE(dlg->m_bSearchLayout);
    dlg->SendMessage(WM_COMMAND, IDC_MAIN_CLOSE, 0);
    testing_ui::ProcessEvents();
    EXPECT_FALSE(dlg->m_bSearchLayout);
    EXPECT_TRUE(dlg->m_hWnd);
    EXPECT_TRUE(prompter.Boxes().empty());
    // The live background is what one sees again.
    EXPECT_EQ(At(Grab(), 5, 300), Rgb(kLiveBackground));
}

TEST_F(MainWindowLifeTest, CloseClosesOnlyThePtzPanelAlsoInTheMosaic) {
    WriteSkinFiles();
    CreateWindow();
    for (const uint8_t mosaic : {uint8_t{0}, uint8_t{1}}) {
        SCOPED_TRACE(mosaic);
        g_MosaicState.SetCurrentScreen(mosaic);
        std::strcpy(dlg->m_szPtzCamera, "01");
        dlg->CreateSkinControls(TRUE);
        dlg->m_bPtzPanel = 1;
        dlg->SendMessage(WM_COMMAND, IDC_MAIN_CLOSE, 0);
        testing_ui::ProcessEvents();
        EXPECT_FALSE(dlg->m_bPtzPanel);
        EXPECT_EQ(g_nCurrentScreenCell, -1);
        EXPECT_TRUE(dlg->m_hWnd);
    }
    // In the mosaic without the PTZ panel the command only says why the program stays.
    prompter.AnswerMessageBox(IDOK);
    dlg->SendMessage(WM_COMMAND, IDC_MAIN_CLOSE, 0);
    testing_ui::ProcessEvents();
    EXPECT_TRUE(dlg->m_hWnd);
    EXPECT_EQ(g_bCurrentScreen, 1);
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.Boxes()[0].text, "Switch the current screen off before closing the program.");
    g_MosaicState.SetCurrentScreen(false);
}

TEST_F(MainWindowLifeTest, ExitAsksThenEmptiesTheSiteFilesAndKeepsTheirFolders) {
    WriteSkinFiles();
    CreateWindow();
    station.WriteFile("Dizude/SiteA/SysInfo.dat", "cached");
    station.WriteFile("Dizude/top.dat", "cached");
    const fs::path outside = station.WriteFile("elsewhere/keep.dat", "mine");
    fs::create_symlink(outside, station.Root() / "Dizude" / "SiteA" / "link.dat");
    fs::create_directory_symlink(outside.parent_path(), station.Root() / "Dizude" / "linkdir");

    // "No" keeps the program running with its files.
    prompter.AnswerMessageBox(IDNO);
    dlg->SendMessage(WM_COMMAND, IDC_MAIN_CLOSE, 0);
    testing_ui::ProcessEvents();
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.Boxes()[0].text, LoadResString(62002));
    EXPECT_EQ(prompter.Boxes()[0].caption, LoadResString(62003));
    EXPECT_EQ(prompter.Boxes()[0].type & 0x0F, static_cast<UINT>(MB_YESNO));
    EXPECT_TRUE(dlg->m_hWnd);
    EXPECT_TRUE(fs::exists(station.Root() / "Dizude" / "top.dat"));

    prompter.AnswerMessageBox(IDYES);
    dlg->SendMessage(WM_COMMAND, IDC_MAIN_CLOSE, 0);
    testing_ui::ProcessEvents();
    EXPECT_FALSE(dlg->m_hWnd);
    EXPECT_FALSE(fs::exists(station.Root() / "Dizude" / "top.dat"));
    EXPECT_FALSE(fs::exists(station.Root() / "Dizude" / "SiteA" / "SysInfo.dat"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(station.Root() / "Dizude" / "SiteA" / "link.dat")));
    EXPECT_TRUE(fs::is_directory(station.Root() / "Dizude" / "SiteA"));
    // What the links named stays.
    EXPECT_EQ(station.ReadFile(outside), "mine");
}

// A backup of played data still copying when the person ends the program: the window says so and
// asks; No keeps the program and its backup, Yes stops the backup before the exit question.
TEST_F(MainWindowLifeTest, ExitWithABackupRunningAsksBeforeStoppingIt) {
    WriteSkinFiles();
    CreateWindow();
    // A backup to a backup server that has not answered yet: it runs until it is stopped.
    CSiteBackupThread& backup = dlg->Backup().Thread();
    backup.Init(nullptr, nullptr, nullptr, nullptr, "C:\\boxes", nullptr, 1003, nullptr, 0);
    BACKUP_SCHEDULE3 job{};
    job.Media[0].dwType = BACKUP_MEDIA_REMOTE;
    std::strcpy(job.Media[0].szAddress, "127.0.0.1");
    ASSERT_EQ(backup.StartBackup(&job, nullptr), 0);
    ASSERT_EQ(backup.IsBackupProcess(), 1);
    const std::string title = g_pSkinInfo->GetProductTitle();

    prompter.AnswerMessageBox(IDOK);
    prompter.AnswerMessageBox(IDNO);
    dlg->SendMessage(WM_COMMAND, IDC_MAIN_CLOSE, 0);
    testing_ui::ProcessEvents();
    ASSERT_EQ(prompter.Boxes().size(), 2u);
    EXPECT_EQ(prompter.Boxes()[0].text, "Warning! Backup is in progress.");
    EXPECT_EQ(prompter.Boxes()[0].caption, title);
    EXPECT_EQ(prompter.Boxes()[1].text, "Do you want to stop the current backup?");
    EXPECT_EQ(prompter.Boxes()[1].caption, title);
    EXPECT_EQ(prompter.Boxes()[1].type & 0x0F, static_cast<UINT>(MB_YESNO));
    EXPECT_TRUE(dlg->m_hWnd) << "the program runs on";
    EXPECT_EQ(backup.IsBackupProcess(), 1) << "and so does its backup";

    prompter.AnswerMessageBox(IDOK);
    prompter.AnswerMessageBox(IDYES);
    prompter.AnswerMessageBox(IDNO);
    dlg->SendMessage(WM_COMMAND, IDC_MAIN_CLOSE, 0);
    testing_ui::ProcessEvents();
    ASSERT_EQ(prompter.Boxes().size(), 5u);
    EXPECT_EQ(prompter.Boxes()[4].text, LoadResString(62002)) << "the exit question comes after";
    EXPECT_TRUE(dlg->m_hWnd);
    // The stop ends the job well before the server's answer would have been given up.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (backup.IsBackupProcess() != 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(backup.IsBackupProcess(), 0) << "the backup was stopped";
}

TEST_F(MainWindowLifeTest, ExitClosesTheConnectedSiteWithItsThreadsJoined) {
    SetLanConnection();
    WriteSkinFiles();
    // The window's own first context, with its session connected to the fake site.
    contexts.SetCurrentStore(nullptr);
    CreateWindow();
    ASSERT_GE(g_nSiteTop, 0);
    ASSERT_TRUE(site.Start());
    plat::Settings::SetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Control_Port",
                              std::to_string(site.ControlPort()));
    plat::Settings::SetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Video_Port",
                              std::to_string(site.VideoPort()));
    CServiceManager* own = g_pCurSession;
    ASSERT_NE(own, nullptr);
    ASSERT_EQ(testing_ui::OffUiThread([&] { return own->Connect("127.0.0.1", "SiteA"); }), 0);
    g_pCurSiteStore->m_wCameraMask1 = 0x0105;

    prompter.AnswerMessageBox(IDYES);
    dlg->SendMessage(WM_COMMAND, IDC_MAIN_CLOSE, 0);
    testing_ui::ProcessEvents();
    EXPECT_FALSE(dlg->m_hWnd);
    EXPECT_EQ(g_nSiteTop, -1);
    EXPECT_EQ(g_pCurSession, nullptr);
}

TEST_F(MainWindowLifeTest, SessionCallsReturnWhileTheWindowThreadWaitsForTheirThread) {
    WriteSkinFiles();
    CreateWindow();
    // The site's control setup is loaded, so the output word is taken.
    ASSERT_NE(g_pCurSiteStore, nullptr);
    g_pCurSiteStore->m_bAcLoaded = 1;
    int before[2] = {-1, -1};
    int32_t nowMode = -1;
    char nowDrive = 0;
    // The window's thread blocks on the worker without turning its loop: every call must return.
    std::thread worker([&] {
        dlg->PostOutputState(0x00A5);
        before[0] = dlg->QueueStreamResume(77);
        before[1] = dlg->QueueStreamResume(78);
        dlg->SetPtzCameraLevels(9, -3, 77);
        dlg->SetAuxOutputState(0xFF, "03");
        dlg->SetAuxOutputState(0x01, "17"); // no such camera: nothing
        dlg->FlashPresetButton(2);
        dlg->ShowPtzAuxCommandList(1, {});
        uint32_t priority = 0;
        dlg->GetPtzUserPriority(priority);
        nowMode = dlg->GetNowScreenMode();
        nowDrive = dlg->GetNowScreenDrive();
        const uint8_t notice[40] = {1, 2, 3};
        dlg->OnSiteFileNotice(notice, sizeof notice);
        dlg->PostSessionMessage(WM_NULL, 0, 0);
        dlg->MoveSiteSlot(3, 2);
        dlg->ClearSiteSlot(20);
    });
    worker.join();
    testing_ui::ProcessEvents();

    EXPECT_EQ(before[0], 0);
    EXPECT_EQ(before[1], 1);
    EXPECT_EQ(dlg->SiteLoss().Watch().Pending(), 2);
    EXPECT_EQ(dlg->SiteLoss().Watch().Entry(0), 77);
    EXPECT_EQ(dlg->SiteLoss().Watch().Entry(1), 78);
    EXPECT_EQ(dlg->SiteLoss().Watch().Entry(2), -1);
    EXPECT_EQ(dlg->m_nOutputState, 0x00A5);
    // The output timer was armed on the window's thread.
    EXPECT_TRUE(ui::TimerService::IsSet(dlg->m_hWnd, mainwnd::kOutputStateTimer));
    // The site's levels are clamped.
    EXPECT_EQ(dlg->m_PtzPanel.PtSpeed(), 4);
    EXPECT_EQ(dlg->m_PtzPanel.ZfSpeed(), 0);
    EXPECT_EQ(dlg->m_PtzPanel.PresetLevelMode(), 312);
    EXPECT_EQ(dlg->m_PtzPanel.AuxOutputs(2), 0x0F);
    EXPECT_EQ(dlg->m_PtzPanel.AuxOutputs(15), 0);
    EXPECT_EQ(nowMode, dlg->m_ClientConfig.GetSaveNowScreen());
    EXPECT_EQ(nowDrive, dlg->m_ClientConfig.GetSaveDrive());
}

TEST_F(MainWindowLifeTest, EmptyingHelpersStayInTheirFolder) {
    // The working folder of site files: only below <root>/Dizude.
    const fs::path other = station.WriteFile("Other/file.dat", "x");
    shell::DeleteFolderFiles((station.Root() / "Other").string());
    EXPECT_TRUE(fs::exists(other));
    // A Dizude folder that is itself a link is not followed.
    fs::create_directory_symlink(station.Root() / "Other", station.Root() / "Dizude");
    shell::DeleteFolderFiles((station.Root() / "Dizude").string());
    EXPECT_TRUE(fs::exists(other));

    // The temporary data folder: only its own plain files.
    const fs::path plain = station.WriteFile("Ram/a.tmp", "x");
    const fs::path nested = station.WriteFile("Ram/sub/b.tmp", "x");
    fs::create_symlink(other, station.Root() / "Ram" / "link.tmp");
    shell::DeletePlainFilesIn((station.Root() / "Ram").string());
    EXPECT_FALSE(fs::exists(plain));
    EXPECT_TRUE(fs::exists(nested));
    EXPECT_TRUE(fs::exists(fs::symlink_status(station.Root() / "Ram" / "link.tmp")));
    EXPECT_TRUE(fs::exists(other));
}

TEST(ProgressPercent, ReceivedTimesHundredInSixtyFourBits) {
    struct Row {
        int32_t expected, received, percent;
    };
    const Row rows[] = {
        {0, 10, 0},      {100, 0, 0},
        {100, 100, 0},   {100, 150, 0},
        {100, 50, 50},   {1000, 1, 0},
        {1000, 995, 99}, {2000000000, 1500000000, 75}, // the product passes 32 bits
        {-5, 3, 0},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ProgressPercent(row.expected, row.received), row.percent)
            << row.expected << " " << row.received;
}

} // namespace
} // namespace skin_test
