// The alarm monitor's windows offscreen on a fresh station root: a site's push from another
// loopback address shows as the newest row with the sender's address and brings the window up
// with the 3 kHz tone; the settings dialog refuses a log size out of range and keeps its text; the
// window is activated through the local message link under its title; the Corvina button starts
// the status monitor that lies beside the program, with the selected alarm's site.
#include "libs/statuslink/EmergencySettings.h"
#include "libs/statuslink/LinkSettings.h"
#include "libs/statuslink/SiteRecords.h"
#include "libs/statuslink/Util.h"
#include "libs/statuslink/tests/EmergencySupport.h"
#include "platform/audio/NullAudioSink.h"
#include "platform/base/LocalMessage.h"
#include "platform/base/Settings.h"
#include "platform/strings/ResString.h"
#include "platform/ui/EventLoop.h"
#include "platform/ui/ListCtrl.h"
#include "programs/alarmmonitor/AlarmSetup.h"
#include "programs/alarmmonitor/window/AlarmMonitorApp.h"
#include "programs/alarmmonitor/window/AlarmMonitorDlg.h"
#include "programs/alarmmonitor/window/AlarmSetupDlg.h"
#include "testing/TempStation.h"
#include "testing/fakesite/AlarmPush.h"
#include "testing/ui/Input.h"
#include "testing/ui/UiTest.h"

#include <QAbstractItemModel>
#include <QImage>
#include <QTreeView>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace {

using testing_support::TempStation;

// The rightmost column of the picture, within the box, where text is drawn (dark on the light face
// of the controls); none when the box holds no text.
std::optional<int> RightmostInk(const QImage& picture, const QRect& box) {
    std::optional<int> right;
    const QRect r = box.intersected(picture.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(picture.pixel(x, y)) < 96 && (!right || x > *right))
                right = x;
    return right;
}

std::optional<int> LeftmostInk(const QImage& picture, const QRect& box) {
    const QRect r = box.intersected(picture.rect());
    for (int x = r.left(); x <= r.right(); ++x)
        for (int y = r.top(); y <= r.bottom(); ++y)
            if (qGray(picture.pixel(x, y)) < 96)
                return x;
    return std::nullopt;
}

class AlarmWindowTest : public testing_ui::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        SetStringTableFolder(SIRENTA_STRINGS_DIR);
        plat::Settings::SetString(plat::Hive::LocalMachine, osprane::kLinkSettingsKey,
                                  osprane::kEmergencyBindAddressValue, "127.0.0.1");
        // The client's address book: the sites whose alarms are taken, each under its own ID (S1 first).
        station.WriteFile("data/LSiteCInfo.dat", statuslink_test::LanSiteList({"127.0.0.2", "10.1.1.1"}));
        CAlarmMonitorDlg::Options options;
        options.port = 0;
        options.soundSink = [this] {
            auto sink = std::make_unique<plat::audio::NullAudioSink>();
            lastSink = sink.get();
            return sink;
        };
        options.soundServiceThread = false;
        window = std::make_unique<CAlarmMonitorDlg>(std::move(options));
        ASSERT_TRUE(window->Create());
        port = window->Listener().GetPort();
        ASSERT_NE(port, 0);
        list = static_cast<CListCtrl*>(window->GetDlgItem(CAlarmMonitorDlg::IDC_ALARM_LIST));
        ASSERT_NE(list, nullptr);
    }
    void TearDown() override {
        if (window && window->m_hWnd)
            window->DestroyWindow();
        window.reset();
        SetStringTableFolder({});
        UiTest::TearDown();
    }

    // Turns the event loop until the condition holds, at most about two seconds.
    static bool TurnUntil(const std::function<bool()>& done) {
        for (int turn = 0; turn < 200 && !done(); ++turn)
            ui::TurnQtLoop(10);
        return done();
    }

    // Pushes the alarm from the local address, as a site on another machine would.
    void PushFrom(const std::string& local, const CEmergencyInfo& alarm) {
        const bool sent = testing_ui::OffUiThread([&] {
            fakesite::AlarmPush push;
            if (!push.Connect("127.0.0.1", port, local))
                return false;
            const auto bytes = statuslink_test::PacketBytes(osprane::EMG_PUSH, alarm);
            return push.Send(bytes.data(), bytes.size());
        });
        ASSERT_TRUE(sent);
    }

    TempStation station;
    std::unique_ptr<CAlarmMonitorDlg> window;
    CListCtrl* list = nullptr;
    plat::audio::NullAudioSink* lastSink = nullptr;
    uint16_t port = 0;
};

TEST_F(AlarmWindowTest, PushedAlarmIsListedFirstWithItsSenderAndRaisesTheWindowWithATone) {
    ASSERT_EQ(list->GetItemCount(), 1);
    EXPECT_EQ(list->GetItemText(0, 2), "Network init success.");
    EXPECT_EQ(static_cast<intptr_t>(list->GetItemData(0)), -1);

    window->ShowWindow(SW_HIDE);
    const QImage before = testing_ui::Grab(*list);
    // The record claims 10.0.0.7; the row names the address the push came from.
    PushFrom("127.0.0.2", statuslink_test::Alarm(osprane::kAlarmSensorOn, "S1", 3));
    ASSERT_TRUE(TurnUntil([&] { return list->GetItemCount() == 2; }));

    EXPECT_EQ(list->GetItemText(0, 1), "S1 (127.0.0.2)");
    EXPECT_EQ(list->GetItemText(0, 2), "Sensor On #3.");
    EXPECT_EQ(static_cast<intptr_t>(list->GetItemData(0)), 0);
    EXPECT_EQ(list->GetItemText(1, 2), "Network init success.") << "the status row moves down";
    EXPECT_TRUE(window->IsWindowVisible()) << "a hidden window comes back";
    EXPECT_EQ(window->RaisedCount(), 1);

    // The tone: 200 ms of 3 kHz.
    ASSERT_NE(lastSink, nullptr);
    EXPECT_TRUE(window->Sound().IsPlaying());
    window->Sound().Service();
    EXPECT_EQ(lastSink->FramesTaken(),
              plat::audio::SoundPlayer::kToneRate * CAlarmMonitorDlg::kBeepMs / 1000);

    // What a person sees changed: the new row is drawn.
    const QImage after = testing_ui::Grab(*list);
    EXPECT_NE(before, after);

    // The hand-over takes the sender's address, not the record's.
    const auto site = window->Listener().GetSiteInfo(0);
    ASSERT_NE(site, nullptr);
    EXPECT_STREQ(site->szAddress, "127.0.0.2");
}

TEST_F(AlarmWindowTest, OnlyTheSitesOfTheClientsAddressBookAreHeard) {
    const QImage before = testing_ui::Grab(*list);
    PushFrom("127.0.0.3", statuslink_test::Alarm(osprane::kAlarmSensorOn, "S1", 3));
    // Its connection is closed unread: nothing comes of it however long the loop turns.
    EXPECT_FALSE(TurnUntil([&] { return list->GetItemCount() != 1; }));
    EXPECT_EQ(window->Listener().GetConnectNum(), 0);
    EXPECT_EQ(testing_ui::Grab(*list), before);

    // The address book edited meanwhile counts at once.
    station.WriteFile("data/LSiteCInfo.dat", statuslink_test::LanSiteList({"127.0.0.3"}));
    PushFrom("127.0.0.3", statuslink_test::Alarm(osprane::kAlarmSensorOn, "S1", 3));
    ASSERT_TRUE(TurnUntil([&] { return list->GetItemCount() == 2; }));
    EXPECT_EQ(list->GetItemText(0, 1), "S1 (127.0.0.3)");
    EXPECT_NE(testing_ui::Grab(*list), before);
}

TEST_F(AlarmWindowTest, SetupRefusesALogSizeOutOfRangeAndKeepsTheDialogOpen) {
    const auto settingsFile = sirenta::SetupFilePath(station.Root().string(), false);
    const struct {
        const char* text;
        bool accepted;
    } cases[] = {{"0", false}, {"1025", false}, {"abc", false}, {"", false}, {"1024", true}, {"10", true}};
    for (const auto& c : cases) {
        sirenta::tagEmergencySetup setup = sirenta::DefaultSetup();
        CAlarmSetupDlg dialog(&setup, settingsFile, window.get());
        prompter.AnswerModal(IDCANCEL, [&](CWnd& w) {
            CWnd* edit = w.GetDlgItem(CAlarmSetupDlg::IDC_LOG_SIZE);
            ASSERT_NE(edit, nullptr);
            edit->SetWindowText("");
            testing_ui::TypeText(*edit, c.text);
            const size_t asked = prompter.Boxes().size();
            if (!c.accepted)
                prompter.AnswerMessageBox(IDOK);
            testing_ui::ClickControl(w, IDOK);
            if (!c.accepted) {
                ASSERT_EQ(prompter.Boxes().size(), asked + 1);
                EXPECT_EQ(prompter.Boxes().back().text, "Log size 1 ~ 1024.Please re-enter a number.");
                EXPECT_TRUE(::IsWindow(w.m_hWnd)) << "the dialog stays";
                testing_ui::ClickControl(w, IDCANCEL);
            }
        });
        const INT_PTR result = dialog.DoModal();
        EXPECT_EQ(result, c.accepted ? IDOK : IDCANCEL) << c.text;
        sirenta::tagEmergencySetup stored{};
        sirenta::LoadSetup(settingsFile, stored);
        if (c.accepted) {
            // The file takes the new size; the record keeps the one the listener runs with.
            EXPECT_EQ(stored.nLogSize, std::stoi(c.text));
            EXPECT_EQ(setup.nLogSize, 1024) << c.text;
            EXPECT_EQ(dialog.LogSizeChanged(), stored.nLogSize != 1024) << c.text;
        } else {
            EXPECT_EQ(setup.nLogSize, 1024) << "a refused size changes nothing";
        }
    }
}

TEST_F(AlarmWindowTest, SetupThatCannotWriteItsFileSaysSoAndStillAppliesTheChoices) {
    // The settings file's folder is a plain file: the file cannot be made.
    const auto blocker = station.Root() / "blocked";
    std::ofstream(blocker) << "x";
    sirenta::tagEmergencySetup setup = sirenta::DefaultSetup();
    CAlarmSetupDlg dialog(&setup, blocker / "EmergencySetup.dat", window.get());
    prompter.AnswerModal(IDCANCEL, [&](CWnd& w) {
        testing_ui::ClickControl(w, CAlarmSetupDlg::IDC_ALWAYS_TOP);
        prompter.AnswerMessageBox(IDOK);
        testing_ui::ClickControl(w, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK) << "a failed write still closes with OK";
    ASSERT_FALSE(prompter.Boxes().empty());
    EXPECT_EQ(prompter.Boxes().back().text, "Setup file open failed.");
    EXPECT_EQ(setup.nAlwaysOnTop, 1) << "the choices apply for this run";
}

TEST_F(AlarmWindowTest, WindowStandsOnDarkBlueWithPictureButtonsAndItsIcon) {
    EXPECT_FALSE(window->GetWidget()->windowIcon().isNull());
    const QImage shot = testing_ui::Grab(*window);
    const QRgb navy = qRgb(0, 32, 66);
    // The ground between the buttons and the list.
    CRect list;
    window->GetDlgItem(CAlarmMonitorDlg::IDC_ALARM_LIST)->GetWindowRect(&list);
    window->ScreenToClient(&list);
    EXPECT_EQ(shot.pixel(list.left + 20, list.top - 3) | 0xFF000000, navy);
    for (int id : {CAlarmMonitorDlg::IDC_ZUZERA, CAlarmMonitorDlg::IDC_CORVINA, CAlarmMonitorDlg::IDC_SETUP,
                   CAlarmMonitorDlg::IDC_EXIT}) {
        CButtonST& button = window->Button(id);
        ASSERT_EQ(button.GetDlgCtrlID(), id);
        ASSERT_TRUE(button.HasPicture()) << id;
        const QImage face = testing_ui::Grab(button);
        const int pictureBottom = (face.height() + button.Picture().height()) / 2;
        int navyPixels = 0, picturePixels = 0, whitePixels = 0, textPixels = 0;
        for (int y = 2; y < face.height() - 2; ++y)
            for (int x = 2; x < face.width() - 2; ++x) {
                const QRgb p = face.pixel(x, y) | 0xFF000000;
                const bool inPicture = y < pictureBottom - 8;
                if (p == navy)
                    ++navyPixels;
                else if (inPicture && qGray(p) < 240)
                    ++picturePixels;
                if (inPicture && p == qRgb(255, 255, 255))
                    ++whitePixels;
                if (!inPicture && qGray(p) > 200)
                    ++textPixels;
            }
        EXPECT_GT(navyPixels, face.width() * face.height() / 4) << id << ": the ground is the window's blue";
        EXPECT_GT(picturePixels, 60) << id << ": the picture is drawn";
        EXPECT_EQ(whitePixels, 0) << id << ": the picture's white is left out";
        EXPECT_GT(textPixels, 10) << id << ": the caption is white below the picture";
    }
}

TEST_F(AlarmWindowTest, AnotherProgramBringsTheWindowUpThroughItsTitle) {
    window->ShowWindow(SW_HIDE);
    const std::string title = LoadResString(1013);
    ASSERT_EQ(title, "Sirenta");
    ASSERT_TRUE(plat::PostLocalMessage(title, CAlarmMonitorDlg::WM_ACTIVATE_PROGRAM, 0, 0));
    ASSERT_TRUE(TurnUntil([&] { return window->RaisedCount() == 1; }));
    EXPECT_TRUE(window->IsWindowVisible());

    // A second copy started in the install folder finds the first by the pid file.
    const auto pid = sirenta::PidFilePath(station.Root().string());
    EXPECT_EQ(TempStation::ReadFile(pid), std::string("Sirenta\0", 8));
    std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(station.Root());
    const bool activated = CAlarmMonitorApp::ActivateOtherCopy();
    std::filesystem::current_path(previous);
    EXPECT_TRUE(activated);
    ASSERT_TRUE(TurnUntil([&] { return window->RaisedCount() == 2; }));
}

TEST_F(AlarmWindowTest, CloseBoxAndEscHideAndExitEndsOnlyWhenExitDoesNotHide) {
    window->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_FALSE(window->IsWindowVisible() && !window->IsIconic()) << "hidden or, without a tray, minimised";
    window->SendMessage(CAlarmMonitorDlg::WM_TRAY_NOTIFY, 128, WM_LBUTTONDBLCLK);
    EXPECT_TRUE(window->IsWindowVisible());
    EXPECT_FALSE(window->IsIconic());
    // Other tray events are ignored.
    const int raised = window->RaisedCount();
    window->SendMessage(CAlarmMonitorDlg::WM_TRAY_NOTIFY, 128, WM_MOUSEMOVE);
    EXPECT_EQ(window->RaisedCount(), raised);

    testing_ui::ClickControl(*window, CAlarmMonitorDlg::IDC_EXIT);
    EXPECT_FALSE(::IsWindow(window->m_hWnd) && window->IsWindowVisible())
        << "Exit ends the window when exit hides is off";
}

TEST_F(AlarmWindowTest, TimeColumnShowsTheWholeTimeOfEachRowInSight) {
    PushFrom("127.0.0.2", statuslink_test::Alarm(osprane::kAlarmSensorOn, "S1", 3));
    ASSERT_TRUE(TurnUntil([&] { return list->GetItemCount() == 2; }));
    auto* view = qobject_cast<QTreeView*>(list->GetWidget());
    ASSERT_NE(view, nullptr);
    const QImage picture = view->viewport()->grab().toImage();
    for (int row = 0; row < 2; ++row) {
        const std::string time = list->GetItemText(row, CAlarmMonitorDlg::kTimeColumn);
        const QRect cell = view->visualRect(view->model()->index(row, CAlarmMonitorDlg::kTimeColumn));
        EXPECT_TRUE(view->viewport()->rect().contains(cell)) << time << ": the cell is not all in sight";
        const std::optional<int> left = LeftmostInk(picture, cell);
        const std::optional<int> right = RightmostInk(picture, cell);
        ASSERT_TRUE(left && right) << time << ": no text in the cell";
        // Drawn whole: as wide as the text and clear of the cell's right edge.
        EXPECT_GE(*right - *left + 1, list->GetStringWidth(time.c_str()) - 4) << time;
        EXPECT_LT(*right, cell.right() - 1) << time << ": the text runs into the cell's edge";
    }
}

TEST_F(AlarmWindowTest, CorvinaStartsTheStatusMonitorBesideTheProgramWithTheSelectedSite) {
    namespace fs = std::filesystem;
    // A stand-in status monitor in a folder of the station's programs, which is not the install
    // folder: it reports its working folder and arguments.
    const fs::path programs = station.Root().parent_path() / "programs";
    const fs::path report = station.Root().parent_path() / "corvina-started";
    fs::create_directories(programs);
    std::ofstream(programs / "corvina")
        << "#!/bin/sh\nprintf '%s|%s' \"$(pwd)\" \"$*\" > '" << report.string() << ".part' && mv '"
        << report.string() << ".part' '" << report.string() << "'\n";
    fs::permissions(programs / "corvina", fs::perms::owner_all);
    CUtil::SetProgramFolder(programs);
    struct ProgramFolderReset {
        ~ProgramFolderReset() { CUtil::SetProgramFolder({}); }
    } reset;
    const auto startedWith = [&]() -> std::string {
        for (int wait = 0; wait < 1000 && !fs::exists(report); ++wait)
            ui::TurnQtLoop(10);
        std::string text = TempStation::ReadFile(report);
        fs::remove(report);
        return text;
    };
    const fs::path connectFile = station.Root() / "CorvinaDConnect.dat";

    // No alarm selected: the status monitor is only started.
    ASSERT_TRUE(testing_ui::ClickControl(*window, CAlarmMonitorDlg::IDC_CORVINA));
    EXPECT_EQ(startedWith(), station.Root().string() + "|");
    EXPECT_FALSE(fs::exists(connectFile));

    // The selected alarm's site goes to the status monitor, which is told to connect to it.
    PushFrom("127.0.0.2", statuslink_test::Alarm(osprane::kAlarmSensorOn, "S1", 3));
    ASSERT_TRUE(TurnUntil([&] { return list->GetItemCount() == 2; }));
    CRect row;
    ASSERT_TRUE(list->GetItemRect(0, &row, LVIR_BOUNDS));
    testing_ui::Click(*list, row.CenterPoint());
    ASSERT_EQ(list->GetNextItem(-1, LVNI_SELECTED), 0);
    ASSERT_TRUE(testing_ui::ClickControl(*window, CAlarmMonitorDlg::IDC_CORVINA));
    EXPECT_EQ(startedWith(), station.Root().string() + "|/D");
    const std::string written = TempStation::ReadFile(connectFile);
    ASSERT_EQ(written.size(), sizeof(CSiteInfo));
    CSiteInfo site{};
    std::memcpy(&site, written.data(), sizeof site);
    EXPECT_STREQ(site.szAddress, "127.0.0.2");
}

TEST_F(AlarmWindowTest, SetupShowsEachTextWhole) {
    sirenta::tagEmergencySetup setup = sirenta::DefaultSetup();
    CAlarmSetupDlg dialog(&setup, sirenta::SetupFilePath(station.Root().string(), false), window.get());
    prompter.AnswerModal(IDCANCEL, [&](CWnd& w) {
        for (int id :
             {CAlarmSetupDlg::IDC_AUTO_RUN, CAlarmSetupDlg::IDC_EXIT_HIDES, CAlarmSetupDlg::IDC_ALWAYS_TOP,
              CAlarmSetupDlg::IDC_LOG_SIZE_LABEL, CAlarmSetupDlg::IDC_LOG_SIZE_LIMIT}) {
            CWnd* control = w.GetDlgItem(id);
            ASSERT_NE(control, nullptr) << id;
            CRect shown;
            control->GetClientRect(&shown);
            const QImage asShown = testing_ui::Grab(*control);
            // The same control with room to spare draws the whole text: where that ends, the text
            // as shown must end too, inside the control.
            control->SetWindowPos(nullptr, 0, 0, shown.Width() + 400, shown.Height(),
                                  SWP_NOMOVE | SWP_NOZORDER);
            const QImage whole = testing_ui::Grab(*control);
            control->SetWindowPos(nullptr, 0, 0, shown.Width(), shown.Height(), SWP_NOMOVE | SWP_NOZORDER);
            const std::optional<int> end = RightmostInk(whole, whole.rect());
            ASSERT_TRUE(end) << id << ": no text";
            EXPECT_LT(*end, shown.Width() - 1) << id << " \"" << w.GetDlgItemText(id) << "\" is cut";
            EXPECT_EQ(RightmostInk(asShown, asShown.rect()), end) << id;
        }
        testing_ui::ClickControl(w, IDCANCEL);
    });
    dialog.DoModal();
}

} // namespace
