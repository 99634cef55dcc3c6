// The client's start on a fresh station with a set screen and scripted message boxes: which starts
// end (and with what message), where the variant comes from, when the terms are asked, what a
// second copy hands over, and what the exit frees.
#include "platform/base/DriveMap.h"
#include "platform/base/LocalMessage.h"
#include "platform/base/NamedMutex.h"
#include "platform/base/Settings.h"
#include "platform/strings/ResString.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/Resources.h"
#include "platform/ui/ScreenCaps.h"
#include "platform/ui/TimerService.h"
#include "source/center/common/StationFlags.h"
#include "source/center/look/LayoutTable.h"
#include "source/center/look/SkinInfo.h"
#include "source/center/look/windows/SetupCamera.h"
#include "source/center/look/windows/SplashLogoWnd.h"
#include "source/center/session/SiteContext.h"
#include "source/center/shell/windows/DizudeApp.h"
#include "source/center/shell/windows/DizudeSkinDlg.h"
#include "testing/TempStation.h"
#include "testing/ui/UiTest.h"

#include <QWidget>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace {

// The application with the two questions a test decides: whether it runs from a CD (unset: as the
// drive map says), and how the terms dialog ends.
class TestApp : public CDizudeApp {
public:
    // False by default, so the start does not depend on the drive map; a test that wants the map's
    // answer resets it.
    std::optional<bool> fromCd = false;
    INT_PTR agreementAnswer = IDOK;
    int agreementRuns = 0;

protected:
    // An unset value goes to the base class, the one way a test here reaches the real check.
    bool IsRunFromCd() override { return fromCd ? *fromCd : CDizudeApp::IsRunFromCd(); }
    INT_PTR RunAgreementDialog() override {
        ++agreementRuns;
        return agreementAnswer;
    }
};

class AppStartTest : public testing_ui::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        SetScreen(1280, 1024, 32);
        g_bCommandLineConnect = 0;
        // The local account the login leaves behind.
        station.WriteFile("data/A.dat", "account\nFALSE\n0\n");
    }
    void TearDown() override {
        // The exit runs after every test, also when the fixture's application never started (the
        // table uses its own) or the test already called ExitInstance, so a second call has to do
        // no harm.
        app.ExitInstance();
        CSplashLogoWnd::EnableSplash(false);
        // The flag is process-wide and would carry over into the next test.
        g_bCommandLineConnect = 0;
        ui::SetTestScreenCaps(nullptr);
        UiTest::TearDown();
    }
    void SetScreen(int width, int height, int bits) {
        // The record is kept in the fixture because only its address is handed over; it has to
        // live until TearDown sets null.
        screen = ui::ScreenCaps{width, height, bits};
        ui::SetTestScreenCaps(&screen);
    }
    // Sets the variant code in the machine's settings, where a start that does not run from a CD
    // finds it.
    static void SetOemValue(uint32_t code) {
        plat::Settings::SetDword(plat::Hive::LocalMachine, kStationFlagsKey, "COemType", code);
    }
    BOOL Start(const std::string& commandLine = {}) {
        app.m_lpCmdLine = commandLine;
        const BOOL started = app.InitInstance();
        // Handles the events the start left waiting, so that the checks see a settled window.
        testing_ui::ProcessEvents();
        return started;
    }
    std::string BoxTexts() const {
        std::string texts;
        for (const auto& box : prompter.Boxes())
            texts += box.text + "|";
        return texts;
    }

    // Declared before the application, so it is destroyed after it and the folder outlasts
    // everything the application still holds.
    testing_support::TempStation station;
    ui::ScreenCaps screen;
    TestApp app;
};

// One start and its outcome. The prepare function gets the application before InitInstance and the
// station it will run on; the code is compared only when the start succeeds.
struct StartCase {
    const char* name;
    std::function<void(TestApp&, testing_support::TempStation&)> prepare;
    ui::ScreenCaps screen;
    bool started;
    int agreementRuns;
    std::string message; // the one message box, empty: none
    int oemCode;         // when started
};

TEST_F(AppStartTest, StartUpTable) {
    const ui::ScreenCaps kWide{1280, 1024, 32};
    // Makes a prepare function for a count: "2" writes the line "2\r\n", null leaves the station
    // without the file.
    const auto agreement = [](const char* count) {
        return [count](TestApp&, testing_support::TempStation& st) {
            if (count)
                st.WriteFile("Data/LAgreement.ini", std::string(count) + "\r\n");
        };
    };
    const StartCase cases[] = {
        {"terms accepted", agreement("0"), kWide, true, 0, "", 0},
        {"terms twice to go", agreement("2"), kWide, true, 1, "", 0},
        {"no terms file", agreement(nullptr), kWide, true, 1, "", 0},
        {"terms count out of range", agreement("9"), kWide, true, 1, "", 0},
        {"terms declined",
         [](TestApp& a, testing_support::TempStation& st) {
             st.WriteFile("Data/LAgreement.ini", "2\r\n");
             // With 2 starts still to accept the dialog runs once, and its IDCANCEL ends the start
             // without a message box.
             a.agreementAnswer = IDCANCEL;
         },
         kWide, false, 1, "", 0},
        {"CD with SV_lite_Dizude",
         [](TestApp& a, testing_support::TempStation& st) {
             a.fromCd = true;
             // Drive E stands for the CD and its root is the station's own folder, so the marker
             // lies where it is looked for. Here it is a folder, in the next row a plain file;
             // either one counts.
             plat::SetDriveFolder('E', st.Root());
             std::filesystem::create_directories(st.Root() / "SV_lite_Dizude");
         },
         kWide, true, 0, "", OEM_204},
        {"CD with YELTA_Dizude",
         [](TestApp& a, testing_support::TempStation& st) {
             a.fromCd = true;
             plat::SetDriveFolder('E', st.Root());
             st.WriteFile("YELTA_Dizude", "");
         },
         kWide, true, 0, "", OEM_202},
        // The program in a folder of the CD: the marker is looked for in the drive's root, and the
        // drive map's CD-ROM kind says the program runs from a CD.
        {"CD-ROM drive whose root holds SV_lite_Dizude",
         [this](TestApp& a, testing_support::TempStation& st) {
             // The only row that lets the drive map decide. The CD's root is the folder above the
             // station, so the marker is created there and not beside the program.
             a.fromCd.reset();
             const std::filesystem::path cd = st.Root().parent_path();
             plat::SetDriveFolder('E', cd);
             plat::SetDriveKind('E', plat::DriveKind::CdRom);
             std::filesystem::create_directories(cd / "SV_lite_Dizude");
             // The window knows it runs from a CD too: it opens the search at once.
             prompter.AnswerModal(IDCANCEL);
         },
         kWide, true, 0, "", OEM_204},
        {"CD with the marker only in the program's folder",
         [](TestApp& a, testing_support::TempStation& st) {
             a.fromCd = true;
             // The root is again one folder up, but the marker stays in the station's folder; it
             // is not found and the start ends as it does with no marker at all.
             plat::SetDriveFolder('E', st.Root().parent_path());
             std::filesystem::create_directories(st.Root() / "SV_lite_Dizude");
         },
         kWide, false, 0, CDizudeApp::kInitErrorText, 0},
        {"CD without a marker", [](TestApp& a, testing_support::TempStation&) { a.fromCd = true; }, kWide,
         false, 0, CDizudeApp::kInitErrorText, 0},
        {"coemtype 205",
         [](TestApp&, testing_support::TempStation& st) {
             st.WriteFile("Data/LAgreement.ini", "0\r\n");
             // Unlike 203 in the next row, 205 is not a code the client starts with.
             SetOemValue(205);
         },
         kWide, false, 0, CDizudeApp::kInitErrorText, 0},
        {"coemtype 203", [](TestApp&, testing_support::TempStation&) { SetOemValue(203); }, kWide, true, 0,
         "", OEM_203},
        {"ports without a variant code",
         [](TestApp&, testing_support::TempStation& st) {
             st.WriteFile("Data/LAgreement.ini", "0\r\n");
             // A port without a variant code ends the start, while a station with neither counts
             // as new, receives the installer's values and starts with code 0.
             plat::Settings::SetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Control_Port",
                                       "9000");
         },
         kWide, false, 0, CDizudeApp::kInitErrorText, 0},
        {"1280 x 1024 at 16 bits",
         [](TestApp&, testing_support::TempStation&) { SetOemValue(0); },
         {1280, 1024, 16},
         false,
         1,
         LoadResString(CDizudeApp::IDS_SCREEN_DEPTH),
         0},
        {"800 x 600 at 32 bits",
         [](TestApp&, testing_support::TempStation&) { SetOemValue(201); },
         {800, 600, 32},
         false,
         0,
         LoadResString(CDizudeApp::IDS_SCREEN_WIDTH),
         0},
        {"800 x 600 at 16 bits",
         [](TestApp&, testing_support::TempStation&) { SetOemValue(201); },
         {800, 600, 16},
         false,
         0,
         LoadResString(CDizudeApp::IDS_SCREEN_BOTH),
         0},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // Each row gets a station of its own, and the application below is destroyed before
            // it, so no file or setting made by one row is meant for the next.
            testing_support::TempStation st;
            st.WriteFile("data/A.dat", "account\nFALSE\n0\n");
            SetScreen(c.screen.width, c.screen.height, c.screen.bitsPerPixel);
            TestApp a;
            c.prepare(a, st);
            // The prompter's list spans all rows, so a row is judged by how far it grew: by none,
            // or by exactly one.
            const size_t boxesBefore = prompter.Boxes().size();
            if (!c.message.empty())
                prompter.AnswerMessageBox(IDOK);
            a.m_lpCmdLine.clear();
            const BOOL started = a.InitInstance();
            testing_ui::ProcessEvents();
            EXPECT_EQ(started != FALSE, c.started);
            // The terms belong to some variants only: the rows with 201 and 203 have no count file
            // and still expect no run. The 16-bit row with code 0 expects one, so the terms are
            // asked even in a start that the screen depth ends.
            EXPECT_EQ(a.agreementRuns, c.agreementRuns);
            const auto& boxes = prompter.Boxes();
            if (c.message.empty()) {
                EXPECT_EQ(boxes.size(), boxesBefore);
            } else {
                ASSERT_EQ(boxes.size(), boxesBefore + 1);
                EXPECT_EQ(boxes.back().text, c.message);
                // Before the skin record exists, the default skin's product title.
                EXPECT_EQ(boxes.back().caption, LoadResString(65354));
            }
            if (c.started) {
                // Zero in the rows that neither set a code nor run from a CD, OEM_204 or OEM_202
                // after the CD's marker.
                EXPECT_EQ(a.GetOemCode(), c.oemCode);
                ASSERT_NE(a.GetMainDialog(), nullptr);
                EXPECT_TRUE(a.GetMainDialog()->IsWindowVisible());
                ASSERT_NE(g_pSkinInfo, nullptr);
                // Compared with a record made afresh for the same code, so the table need not
                // repeat each variant's names.
                EXPECT_EQ(g_pSkinInfo->GetCompanyName(), CreateSkinInfo(c.oemCode)->GetCompanyName());
                // Every box of the client that names no caption of its own, a library's notice
                // among them, is captioned with the skin record's product title.
                EXPECT_EQ(ui::ApplicationTitle(), CreateSkinInfo(c.oemCode)->GetProductTitle());
            } else {
                EXPECT_EQ(a.GetMainDialog(), nullptr);
                EXPECT_EQ(a.m_pMainWnd, nullptr);
            }
            // Ends the application within the row, while its station still exists, and frees the
            // global records the next row's start makes again.
            a.ExitInstance();
        }
    }
}

TEST_F(AppStartTest, ASecondCopyEndsWithoutShowingAnything) {
    // The test holds the mutex itself in place of a running first copy; it has to be taken before
    // the start.
    plat::NamedMutex first(CDizudeApp::kInstanceMutexName);
    ASSERT_TRUE(first.TryAcquire());
    EXPECT_FALSE(Start());
    EXPECT_TRUE(prompter.Boxes().empty());
    EXPECT_EQ(app.GetMainDialog(), nullptr);
    // No skin record and no terms run show that the check for another copy comes before both.
    EXPECT_EQ(g_pSkinInfo, nullptr);
    EXPECT_EQ(app.agreementRuns, 0);
}

TEST_F(AppStartTest, ANewStationReceivesTheInstallersValuesOnceAndStarts) {
    {
        // The first application lives in a block of its own, so it has exited and is gone before
        // the fixture's application starts on the same station.
        TestApp first;
        ASSERT_TRUE(first.InitInstance());
        testing_ui::ProcessEvents();
        // The default of 99 tells a written 0 from a missing value.
        EXPECT_EQ(plat::Settings::GetDword(plat::Hive::LocalMachine, kStationFlagsKey, "coemtype", 99), 0u);
        EXPECT_EQ(
            plat::Settings::GetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Control_Port"),
            "8080");
        EXPECT_EQ(
            plat::Settings::GetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Video_Port"),
            "8081");
        EXPECT_EQ(plat::Settings::GetString(plat::Hive::LocalMachine, "software\\zer4\\Settings",
                                            "Pentrix Dizude Version"),
                  LoadResString(CDizudeApp::IDS_VERSION));
        // The window is up at the screen's corner, the records and the camera tree exist.
        CDizudeSkinDlg* dlg = first.GetMainDialog();
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(first.m_pMainWnd, dlg);
        CRect rc;
        dlg->GetWindowRect(&rc);
        EXPECT_EQ(rc.left, 0);
        EXPECT_EQ(rc.top, 0);
        EXPECT_NE(g_pLayoutTable, nullptr);
        ASSERT_NE(g_pSetupCamera, nullptr);
        // The camera tree is the main window's own: over it, never over other programs' windows.
        ASSERT_NE(g_pSetupCamera->GetWidget(), nullptr);
        EXPECT_EQ(g_pSetupCamera->GetWidget()->parentWidget(), dlg->GetWidget());
        EXPECT_FALSE(g_pSetupCamera->GetExStyle() & WS_EX_TOPMOST);
        EXPECT_EQ(g_strImageDir, (ui::ArtworkFolder() / "image").string());
        // The product's logo is up over the window, centred on it, for its two seconds.
        CSplashLogoWnd* splash = CSplashLogoWnd::GetSplash();
        ASSERT_NE(splash, nullptr);
        EXPECT_TRUE(splash->IsWindowVisible());
        EXPECT_EQ(splash->GetParent(), dlg);
        CRect logo;
        splash->GetWindowRect(&logo);
        EXPECT_TRUE(CRect().IntersectRect(logo, rc)) << "over the main window";
        // The clock is moved by the logo's full show time; the logo then closes itself and
        // GetSplash answers null.
        testing_ui::AdvanceTime(CSplashLogoWnd::kShowMs);
        EXPECT_EQ(CSplashLogoWnd::GetSplash(), nullptr);
        first.ExitInstance();
    }
    // A value the operator changed is kept at the next start.
    plat::Settings::SetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Control_Port", "9100");
    // This start also has a port already set, but the variant code from the first start is there
    // too, so it does not end with the init error.
    ASSERT_TRUE(Start());
    EXPECT_EQ(
        plat::Settings::GetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Control_Port"),
        "9100");
}

TEST_F(AppStartTest, ARunningCopysWindowReceivesTheCommandLinesRequest) {
    struct Row {
        const char* commandLine;
        std::optional<uintptr_t> request;
    };
    // "/L /S" hands over 1, so /L goes before /S. Lower-case "/s" hands over nothing: for a
    // running copy the command line is taken as typed, while the switches of a copy that does
    // start are upper-cased first.
    const Row rows[] = {{"/S", 2}, {"/L /S", 1}, {"/C", 3}, {"/s", std::nullopt}, {"", std::nullopt}};
    const std::string title = "Pentrix Dizude - SiteA";
    // The title in the file ends at its NUL. The listener is opened under the title alone, so a
    // reader that took "rest" along would not find it.
    station.WriteFile("data/PID.dat", title + std::string(1, '\0') + "rest");
    plat::LocalMessageListener running(title);
    // Nobody holds the instance mutex in this test; the listener under the title is what makes
    // each copy end, also for the rows that send no request.
    ASSERT_TRUE(running.Open());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.commandLine);
        TestApp copy;
        copy.m_lpCmdLine = row.commandLine;
        EXPECT_FALSE(copy.InitInstance());
        EXPECT_EQ(copy.GetMainDialog(), nullptr);
        plat::LocalMessage message;
        // Asked after the copy has returned. Each row takes its own message off, so one received
        // here was sent by this row's copy.
        const bool received = running.Receive(message, 0);
        EXPECT_EQ(received, row.request.has_value());
        if (received && row.request) {
            EXPECT_EQ(message.message, CDizudeApp::WM_ACTIVATE_PROGRAM);
            EXPECT_EQ(message.wParam, *row.request);
            EXPECT_EQ(message.lParam, 0);
        }
    }
    EXPECT_TRUE(prompter.Boxes().empty());
}

TEST_F(AppStartTest, SwitchesAreReadAfterUpperCasing) {
    ASSERT_TRUE(Start("/d /s"));
    CDizudeSkinDlg* dlg = app.GetMainDialog();
    ASSERT_NE(dlg, nullptr);
    // Each switch sets its own flag, and /L, which was not given, stays 0.
    EXPECT_EQ(app.m_bSwitchD, 1);
    EXPECT_EQ(app.m_bSwitchS, 1);
    EXPECT_EQ(app.m_bSwitchL, 0);
    // This start arms the connect timer at 2000 ms; the start with /L alone in the next test
    // leaves it unset.
    EXPECT_TRUE(ui::TimerService::IsSet(dlg->m_hWnd, mainwnd::kCenterConnectTimer));
    EXPECT_EQ(ui::TimerService::Period(dlg->m_hWnd, mainwnd::kCenterConnectTimer), 2000u);
}

TEST_F(AppStartTest, ExitFreesTheWindowAndTheRecords) {
    ASSERT_TRUE(Start("/L"));
    // Read before the exit, because the window and its handle are gone afterwards.
    EXPECT_FALSE(ui::TimerService::IsSet(app.GetMainDialog()->m_hWnd, mainwnd::kCenterConnectTimer));
    EXPECT_EQ(app.m_bSwitchL, 1);
    app.ExitInstance();
    // Checks the accessor, the framework's window pointer and the global records one by one, as a
    // pointer left set would lead later code to a freed object.
    EXPECT_EQ(app.GetMainDialog(), nullptr);
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    EXPECT_EQ(g_pSkinInfo, nullptr);
    EXPECT_EQ(g_pLayoutTable, nullptr);
    EXPECT_EQ(g_pSetupCamera, nullptr);
    EXPECT_EQ(g_pMainDlg, nullptr);
}

} // namespace
