// Every window of the program as a person sees it: each template's window (and the main window)
// is opened, checked by the layout check and written to the gallery; and every template of the
// program's folders has its row.
#include "libs/statuslink/EmergencySettings.h"
#include "libs/statuslink/LinkSettings.h"
#include "libs/statuslink/tests/EmergencySupport.h"
#include "platform/audio/NullAudioSink.h"
#include "platform/base/Settings.h"
#include "platform/strings/ResString.h"
#include "platform/ui/EventLoop.h"
#include "programs/alarmmonitor/AlarmSetup.h"
#include "programs/alarmmonitor/window/AlarmAboutDlg.h"
#include "programs/alarmmonitor/window/AlarmMonitorDlg.h"
#include "programs/alarmmonitor/window/AlarmSetupDlg.h"
#include "testing/TempStation.h"
#include "testing/fakesite/AlarmPush.h"
#include "testing/ui/LayoutCheck.h"
#include "testing/ui/UiTest.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using testing_ui::RowVisit;

// The main window as the program opens it, listening on loopback, with one site's alarm listed
// above the listener's status row.
void OpenMainWindow(RowVisit& v) {
    // Declared first, so the station outlives the window that reads its settings and files.
    testing_support::TempStation station;
    plat::Settings::SetString(plat::Hive::LocalMachine, osprane::kLinkSettingsKey,
                              osprane::kEmergencyBindAddressValue, "127.0.0.1");
    // The listed address must be the one the push below gives as its own, since the monitor takes
    // alarms from listed sites.
    station.WriteFile("data/LSiteCInfo.dat", statuslink_test::LanSiteList({"127.0.0.2"}));
    CAlarmMonitorDlg::Options options;
    // Port 0 lets the system choose a free port; the number it chose is asked of the listener
    // after Create.
    options.port = 0;
    options.soundSink = [] { return std::make_unique<plat::audio::NullAudioSink>(); };
    options.soundServiceThread = false;
    auto window = std::make_unique<CAlarmMonitorDlg>(std::move(options));
    ASSERT_TRUE(window->Create());
    const uint16_t port = window->Listener().GetPort();
    const bool sent = testing_ui::OffUiThread([&] {
        fakesite::AlarmPush push;
        if (!push.Connect("127.0.0.1", port, "127.0.0.2"))
            return false;
        const auto bytes = statuslink_test::PacketBytes(
            osprane::EMG_PUSH, statuslink_test::Alarm(osprane::kAlarmSensorOn, "S1", 3));
        return push.Send(bytes.data(), bytes.size());
    });
    ASSERT_TRUE(sent);
    auto* list = static_cast<CListCtrl*>(window->GetDlgItem(CAlarmMonitorDlg::IDC_ALARM_LIST));
    ASSERT_NE(list, nullptr);
    // The alarm reaches the list through the event loop, so the loop is turned until both rows are
    // there, at most 200 times. The check after it tells a full list from a wait that ran out.
    for (int turn = 0; turn < 200 && list->GetItemCount() < 2; ++turn)
        ui::TurnQtLoop(10);
    EXPECT_EQ(list->GetItemCount(), 2);
    v.look(*window);
    // The window is destroyed while its object is still whole; the object goes next, and the
    // station last.
    window->DestroyWindow();
    window.reset();
}

// A static inside the function is built at the first call, so the table is ready whenever the test
// registration below asks for its size, whatever the order of start-up.
const std::vector<testing_ui::WindowRow>& Rows() {
    static const std::vector<testing_ui::WindowRow> rows = {
        {"CAlarmMonitorDlg", "programs/alarmmonitor/window/AlarmMonitorDlg.cpp", OpenMainWindow},
        {"CAlarmSetupDlg", "programs/alarmmonitor/window/AlarmSetupDlg.cpp",
         [](RowVisit& v) {
             testing_support::TempStation station;
             sirenta::tagEmergencySetup setup = sirenta::DefaultSetup();
             CAlarmSetupDlg dlg(&setup, sirenta::SetupFilePath(station.Root().string(), false));
             // DoModal returns only when the dialog has ended, so the look and the answer are set
             // up before it is called.
             v.prompter.AnswerModal(IDCANCEL, [&](CWnd& w) { v.look(w); });
             dlg.DoModal();
         }},
        {"CAlarmAboutDlg", "programs/alarmmonitor/window/AlarmAboutDlg.cpp",
         [](RowVisit& v) {
             CAlarmAboutDlg dlg;
             v.prompter.AnswerModal(IDCANCEL, [&](CWnd& w) { v.look(w); });
             dlg.DoModal();
         }},
    };
    return rows;
}

class AlarmMonitorWindowLayout : public testing_ui::UiTest, public ::testing::WithParamInterface<size_t> {
protected:
    // The base fixture is set up first and taken down last, with the string folder set only in
    // between. An override that left out the base call would lose the prompter's set-up.
    void SetUp() override {
        UiTest::SetUp();
        SetStringTableFolder(SIRENTA_STRINGS_DIR);
    }
    void TearDown() override {
        SetStringTableFolder({});
        UiTest::TearDown();
    }
};

TEST_P(AlarmMonitorWindowLayout, LaidOutAsItsTemplateDraws) {
    testing_ui::CheckWindow("sirenta", Rows()[GetParam()], prompter);
}

// The range leaves out its end: three rows give the parameters 0, 1 and 2, each an index into
// Rows(). A new row therefore gets its test without a change here, named by RowNames at the same
// index.
INSTANTIATE_TEST_SUITE_P(Every, AlarmMonitorWindowLayout, ::testing::Range<size_t>(0, Rows().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             return testing_ui::RowNames(Rows())[info.param];
                         });

// Guards the table itself: a template added to the folder without a row would otherwise go
// unchecked without notice.
TEST(AlarmMonitorWindowTable, EveryTemplateHasARow) {
    constexpr const char* kFolders[] = {"programs/alarmmonitor"};
    testing_ui::ExpectEveryTemplateHasRow(kFolders, Rows());
}

} // namespace
