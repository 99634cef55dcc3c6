// Every window of the program as a person sees it: each template's window (and the main window)
// is opened, checked by the layout check and written to the gallery; and every template of the
// program's folders has its row.
#include "platform/base/Settings.h"
#include "platform/strings/ResString.h"
#include "platform/ui/Prompter.h"
#include "programs/backupserver/BackupLog.h"
#include "programs/backupserver/ServerSettings.h"
#include "programs/backupserver/window/BackupLogListDlg.h"
#include "programs/backupserver/window/BackupLogViewDlg.h"
#include "programs/backupserver/window/BackupServerAboutDlg.h"
#include "programs/backupserver/window/BackupServerApp.h"
#include "programs/backupserver/window/BackupServerDlg.h"
#include "programs/backupserver/window/ChangePasswordDlg.h"
#include "testing/ScopedEnv.h"
#include "testing/TempStation.h"
#include "testing/ui/LayoutCheck.h"
#include "testing/ui/UiTest.h"

#include <gtest/gtest.h>

#include <ctime>
#include <memory>

namespace {

using testing_ui::RowVisit;

constexpr std::time_t kLoginTime = 1717236000; // 2024-06-01 10:00 UTC

// The main window with its server listening on loopback (any free port); the rest of the row runs
// while it is open.
void WithServerWindow(const std::function<void(CBackupServerDlg&)>& use) {
    // ListenAddress takes this setting before its password rule, so the server stays on loopback
    // with or without a password.
    plat::Settings::SetString(plat::Hive::LocalMachine, CServerSettings::kSettingsKey, "BindAddress",
                              "127.0.0.1");
    auto window = std::make_unique<CBackupServerDlg>(uint16_t{0});
    // A failed ASSERT returns from this helper only: use is then not called, and the calling row
    // carries on with the failure recorded.
    ASSERT_TRUE(window->Create());
    use(*window);
    // Closed explicitly while the object is still whole; the unique_ptr deletes it on return.
    window->DestroyWindow();
}

// One session's log as the server writes it: its header and two entries.
std::filesystem::path WriteSessionLog() {
    // The log object ends with this function, but its file stays on disk for the dialogs, which
    // find it by folder or by the returned path.
    CBackupLog log;
    log.Open(CBackupLog::Folder(), "127.0.0.1(station-2)", "Nightly", kLoginTime);
    log.AddLine("Login success.");
    log.AddLine("Upload C:\\Backup\\cam01_20240601.dat");
    return log.GetPath();
}

// Built on the first call and kept for the whole run, so the indexes handed out as test parameters
// and the returned reference stay valid.
const std::vector<testing_ui::WindowRow>& Rows() {
    static const std::vector<testing_ui::WindowRow> rows = {
        {"CBackupServerDlg", "programs/backupserver/window/BackupServerDlg.cpp",
         [](RowVisit& v) {
             // Declared before the window opens and destroyed after it has closed, so the server
             // has its station folders for as long as it runs.
             testing_support::TempStation station;
             WithServerWindow([&](CBackupServerDlg& window) {
                 // One client uploading, and the lines the server logged for it.
                 SessionRow row;
                 row.clientText = "127.0.0.1(station-2)";
                 row.title = "Nightly";
                 row.currentFile = "cam01_20240601.dat";
                 // 1024 of 4096 bytes received shows an upload a quarter done, neither empty nor
                 // finished.
                 row.totalSize = 4096;
                 row.receivedSize = 1024;
                 window.AddSession(row);
                 window.AddLogLine("127.0.0.1(station-2) Login success.");
                 window.AddLogLine("127.0.0.1(station-2) Upload cam01_20240601.dat");
                 // Pending events run first, so anything the added row and lines left queued is
                 // handled before the window is looked at.
                 testing_ui::ProcessEvents();
                 v.look(window);
             });
         }},
        {"CChangePasswordDlg", "programs/backupserver/window/ChangePasswordDlg.cpp",
         [](RowVisit& v) {
             testing_support::TempStation station;
             WithServerWindow([&](CBackupServerDlg& window) {
                 // The dialog works on a live server, so the main window is opened around it and
                 // serves as its parent.
                 CChangePasswordDlg dlg(*window.GetServer(), &window);
                 // The answer is set up before DoModal, which does not return until the dialog
                 // ends. The look happens while the dialog is open, and IDCANCEL then leaves the
                 // password as it was.
                 v.prompter.AnswerModal(IDCANCEL, [&](CWnd& w) { v.look(w); });
                 dlg.DoModal();
             });
         }},
        {"CBackupLogListDlg", "programs/backupserver/window/BackupLogListDlg.cpp",
         [](RowVisit& v) {
             // With the zone fixed, kLoginTime reads as 10:00 on every machine.
             testing_support::ScopedTimeZone tz{"UTC"};
             testing_support::TempStation station;
             WriteSessionLog();
             CBackupLog other;
             // An hour before the first log, 09:00 UTC, so the list has two logs that differ in
             // client, title and time. This one gets a header but no entries, which is enough to
             // be listed.
             other.Open(CBackupLog::Folder(), "10.1.1.1(other)", "Weekly", kLoginTime - 3600);
             CBackupLogListDlg dlg(CBackupLog::Folder());
             v.prompter.AnswerModal(IDCANCEL, [&](CWnd& w) { v.look(w); });
             dlg.DoModal();
         }},
        {"CBackupLogViewDlg", "programs/backupserver/window/BackupLogViewDlg.cpp",
         [](RowVisit& v) {
             testing_support::ScopedTimeZone tz{"UTC"};
             testing_support::TempStation station;
             // The log is written while the argument is evaluated, after the station exists to
             // hold its folder.
             CBackupLogViewDlg dlg(WriteSessionLog());
             v.prompter.AnswerModal(IDCANCEL, [&](CWnd& w) { v.look(w); });
             dlg.DoModal();
         }},
        {"CBackupServerAboutDlg", "programs/backupserver/window/BackupServerAboutDlg.cpp",
         [](RowVisit& v) {
             CBackupServerAboutDlg dlg;
             v.prompter.AnswerModal(IDCANCEL, [&](CWnd& w) { v.look(w); });
             dlg.DoModal();
         }},
    };
    return rows;
}

// The parameter is an index into Rows(), not the row itself.
class BackupServerWindowLayout : public testing_ui::UiTest, public ::testing::WithParamInterface<size_t> {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // Set directly, because StringTableFolder would prefer a folder beside the program to the
        // source tree's tables.
        SetStringTableFolder(TANDREL_STRINGS_DIR);
        ui::SetApplicationTitle(CBackupServerApp::kAppName);
    }
    void TearDown() override {
        // The folder setting is shared by the whole process, so it is cleared for tests that run
        // later.
        SetStringTableFolder({});
        UiTest::TearDown();
    }
};

TEST_P(BackupServerWindowLayout, LaidOutAsItsTemplateDraws) {
    testing_ui::CheckWindow("tandrel", Rows()[GetParam()], prompter);
}

// The range excludes its end: five rows give the parameters 0 to 4, and a row added to the table
// gets its test without a change here.
INSTANTIATE_TEST_SUITE_P(Every, BackupServerWindowLayout, ::testing::Range<size_t>(0, Rows().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             // RowNames answers names for the whole table; the parameter picks
                             // this row's, as the range starts at 0.
                             return testing_ui::RowNames(Rows())[info.param];
                         });

TEST(BackupServerWindowTable, EveryTemplateHasARow) {
    // Relative to the same root as the source paths in the rows. A new template under this folder
    // fails here until Rows() has an entry for it.
    constexpr const char* kFolders[] = {"programs/backupserver"};
    testing_ui::ExpectEveryTemplateHasRow(kFolders, Rows());
}

} // namespace
