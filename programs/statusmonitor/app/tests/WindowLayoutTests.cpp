// Every window of the program as a person sees it: each template's window (and the main window)
// is opened, checked by the layout check and written to the gallery; and every template of the
// program's folders has its row.
#include "programs/common/statuslinkwindows/progress/ProgressWnd.h"
#include "programs/statusmonitor/CorvinaIds.h"
#include "programs/statusmonitor/window/CheckListSetupDlg.h"
#include "programs/statusmonitor/window/CheckResultDlg.h"
#include "programs/statusmonitor/window/CheckRunDlg.h"
#include "programs/statusmonitor/window/CheckSiteSelectDlg.h"
#include "programs/statusmonitor/window/CorvinaAboutDlg.h"
#include "programs/statusmonitor/window/LogSearchDlg.h"
#include "programs/statusmonitor/window/LogViewDlg.h"
#include "programs/statusmonitor/window/MemoInputDlg.h"
#include "programs/statusmonitor/window/MemoPane.h"
#include "programs/statusmonitor/window/MemoViewDlg.h"
#include "programs/statusmonitor/window/MonitorSetupDlg.h"
#include "programs/statusmonitor/window/QuillaSetupDlg.h"
#include "programs/statusmonitor/window/TabWnd.h"
#include "testing/ScopedEnv.h"
#include "testing/ui/LayoutCheck.h"
// The site side comes before Qt, whose keywords its headers use as names.
#include "programs/statusmonitor/window/tests/MonitorFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using corvina_test::Bytes;
using corvina_test::Item;
using testing_ui::RowVisit;

// The station the monitor starts on: the client has converted its site lists, and the LAN list
// holds one group with two sites on loopback.
struct Station {
    Station() {
        int32_t converted = 1;
        root.WriteFile("data/cflist.dat", Bytes(converted));
        std::string list;
        // The records are written back to back with nothing between them, because the loader takes
        // a file only when its length is a whole number of records.
        for (const CSiteItem& item : Sites())
            list += Bytes(item);
        root.WriteFile("data/LSiteCInfo.dat", list);
        // A dial-up list with one site, and the check list of the unattended edition holding it.
        root.WriteFile("data/PSiteCInfo.dat", Bytes(Item(1, "P1", "Farm", "0311112222")));
        // Starting from a zeroed record gives the members not set here a fixed value in the file.
        // The item repeats the one written to PSiteCInfo.dat, so the check list names a site that
        // the dial-up list really has.
        CSiteAutoCheckInfo listed{};
        listed.SiteItem = Item(1, "P1", "Farm", "0311112222");
        listed.nDialUp = 1;
        root.WriteFile("data/CList.dat", Bytes(listed));
    }
    // The group comes first because a site goes under the last group before it. The function is
    // static, so a row can hand the same list to a dialog directly.
    static std::vector<CSiteItem> Sites() {
        return {Item(0, "", "North"), Item(1, "N1", "Gate", "127.0.0.1"), Item(1, "N2", "Yard", "127.0.0.1")};
    }
    std::string DataFolder() const { return (root.Root() / "data").string(); }
    testing_support::TempStation root;
};

// A site's check as the run leaves it: every state arrived, two cameras on and one without video.
CSiteCheckItem CheckedSite() {
    CSiteCheckItem item{};
    item.SiteItem = Item(1, "N1", "Gate", "127.0.0.1");
    item.nCheckCamera = 1;
    item.nCheckControl = 1;
    item.nCheckRecording = 1;
    item.nResult = 1;
    // All states get 3 first and a few are then overwritten, so the cameras show the values 1, 2
    // and 3 and the controls 1 and 3, whatever the length of the arrays.
    for (int32_t& state : item.nCameraState)
        state = 3;
    item.nCameraState[0] = 1;
    item.nCameraState[1] = 2;
    for (int32_t& state : item.nControlState)
        state = 3;
    item.nControlState[0] = 1;
    // As seconds since 1970 this is 10:00:00 on 1 June 2024 in UTC; the row that shows it sets
    // that time zone, so the picture is the same on every machine.
    item.tCheckTime = 1717236000;
    return item;
}

// The monitor's main window as the program starts it, and the part of it that the row looks at.
void LookAtFrame(RowVisit& v, const std::function<CWnd*(CMainFrame&)>& part) {
    // Declared before the frame is made, so the files are in place when the window is created and
    // remain until after it is destroyed at the end.
    Station station;
    CCorvinaDoc document;
    // No delete follows: like MFC frames, it is left to free itself when its window is destroyed.
    auto* frame = new CMainFrame(false);
    ASSERT_TRUE(frame->CreateMonitor(&document));
    // The handle is kept by value because the frame pointer may no longer be valid after the
    // window has been looked at.
    const HWND hwnd = frame->m_hWnd;
    frame->InitialUpdateFrame(&document, TRUE);
    // Lets the work queued by the creation run, so that the part is looked at in its finished
    // state.
    testing_ui::ProcessEvents();
    CWnd* looked = part(*frame);
    // An EXPECT rather than an ASSERT: an early return here would skip the DestroyWindow below.
    EXPECT_NE(looked, nullptr);
    if (looked)
        v.look(*looked);
    // Asks by handle whether the window still exists before the frame pointer is used again.
    if (CWnd::FromHandle(hwnd))
        frame->DestroyWindow();
}

template <class Dialog> void LookAtModal(RowVisit& v, Dialog& dlg) {
    // The answer must be set up before DoModal, which does not return until the dialog ends. The
    // look runs while the dialog is open, and IDCANCEL then closes it without going through its
    // OK.
    v.prompter.AnswerModal(IDCANCEL, [&](CWnd& w) { v.look(w); });
    dlg.DoModal();
}

// Each row gives a class name, its source file and the function that opens the window. The list is
// a local static because the suite below already asks for it while the program's static objects
// are being set up; it is built at the first call, whichever that is. Windows are made only when a
// row's function runs, not when the list is built.
const std::vector<testing_ui::WindowRow>& Rows() {
    static const std::vector<testing_ui::WindowRow> rows = {
        {"CMainFrame", "programs/statusmonitor/window/MainFrame.cpp",
         [](RowVisit& v) { LookAtFrame(v, [](CMainFrame& frame) -> CWnd* { return &frame; }); }},
        {"CCorvinaPane", "programs/statusmonitor/window/CorvinaPane.cpp",
         [](RowVisit& v) { LookAtFrame(v, [](CMainFrame& frame) -> CWnd* { return frame.CameraPane(); }); }},
        {"CMemoPane", "programs/statusmonitor/window/MemoPane.cpp",
         [](RowVisit& v) {
             LookAtFrame(v, [](CMainFrame& frame) -> CWnd* {
                 // The memo pane sits behind the second tab, so its view is made active and the
                 // events are run before the pane is handed over.
                 frame.TabWnd()->SetActiveView(1);
                 testing_ui::ProcessEvents();
                 return frame.MemoPane();
             });
         }},
        {"CMonitorSetupDlg", "programs/statusmonitor/window/MonitorSetupDlg.cpp",
         [](RowVisit& v) {
             Station station;
             // The dialog only gets a pointer to this record. Being declared before the dialog, it
             // is destroyed after it; the other rows that pass pointers keep the same order.
             tagSetup setup{};
             CMonitorSetupDlg dlg;
             dlg.m_pSetup = &setup;
             dlg.m_dataFolder = station.DataFolder();
             LookAtModal(v, dlg);
         }},
        {"CQuillaSetupDlg", "programs/statusmonitor/window/QuillaSetupDlg.cpp",
         [](RowVisit& v) {
             Station station;
             // Both records start zeroed, so the dialog opens on values that its own checks would
             // refuse, such as a period of 0; that does not matter, as the row cancels it.
             tagSetupForQuilla setup{};
             tagSetupForQuillaComm comm{};
             CQuillaSetupDlg dlg;
             dlg.m_pSetup = &setup;
             dlg.m_pComm = &comm;
             dlg.m_dataFolder = station.DataFolder();
             LookAtModal(v, dlg);
         }},
        {"CCheckListSetupDlg", "programs/statusmonitor/window/CheckListSetupDlg.cpp",
         [](RowVisit& v) {
             // The dialog is handed neither a folder nor a list here; the station is what puts the
             // check list and the site lists in place.
             Station station;
             CCheckListSetupDlg dlg;
             LookAtModal(v, dlg);
         }},
        {"CCheckSiteSelectDlg", "programs/statusmonitor/window/CheckSiteSelectDlg.cpp",
         [](RowVisit& v) {
             Station station;
             // Sites() returns a new vector at each call, so it needs a name that lives as long as
             // the dialog pointing to it.
             const std::vector<CSiteItem> sites = Station::Sites();
             CCheckSiteSelectDlg dlg;
             dlg.m_pSiteList = &sites;
             LookAtModal(v, dlg);
         }},
        {"CCheckRunDlg", "programs/statusmonitor/window/CheckRunDlg.cpp",
         [](RowVisit& v) {
             Station station;
             // Two sites to visit; nothing listens at their address, so the run only begins.
             std::vector<CSiteCheckItem> selection(2);
             // The run is given its own sites instead of the station's, at another loopback
             // address than the one in the site lists.
             selection[0].SiteItem = Item(1, "N1", "Gate", "127.0.0.3");
             selection[1].SiteItem = Item(1, "N2", "Yard", "127.0.0.3");
             for (CSiteCheckItem& item : selection)
                 item.nCheckCamera = 1;
             CCheckRunDlg dlg;
             dlg.m_pSelection = &selection;
             LookAtModal(v, dlg);
         }},
        {"CCheckResultDlg", "programs/statusmonitor/window/CheckResultDlg.cpp",
         [](RowVisit& v) {
             // The time zone is set before the dialog formats the check time and goes back when
             // the row ends.
             testing_support::ScopedTimeZone tz{"UTC"};
             const CSiteCheckItem item = CheckedSite();
             CCheckResultDlg dlg;
             dlg.m_pItem = &item;
             LookAtModal(v, dlg);
         }},
        {"CMemoInputDlg", "programs/statusmonitor/window/MemoInputDlg.cpp",
         [](RowVisit& v) {
             CMemoInputDlg dlg;
             LookAtModal(v, dlg);
         }},
        {"CMemoViewDlg", "programs/statusmonitor/window/MemoViewDlg.cpp",
         [](RowVisit& v) {
             CMemoViewDlg dlg;
             // All three texts are filled in, so the layout is judged with content and not with
             // empty fields.
             dlg.m_subject = "Camera 3 cleaned";
             dlg.m_date = "2024/06/01 - 10:00:00";
             dlg.m_comment = "The lens of camera 3 was cleaned; the picture is sharp again.";
             LookAtModal(v, dlg);
         }},
        {"CLogSearchDlg", "programs/statusmonitor/window/LogSearchDlg.cpp",
         [](RowVisit& v) {
             CLogSearchDlg dlg;
             LookAtModal(v, dlg);
         }},
        {"CLogViewDlg", "programs/statusmonitor/window/LogViewDlg.cpp",
         [](RowVisit& v) {
             CLogViewDlg dlg;
             dlg.m_eventType = "Sensor on";
             dlg.m_date = "2024/06/01 - 10:00:00";
             dlg.m_comment = "Sensor 2 went on.";
             LookAtModal(v, dlg);
         }},
        {"CCorvinaAboutDlg", "programs/statusmonitor/window/CorvinaAboutDlg.cpp",
         [](RowVisit& v) {
             CCorvinaAboutDlg dlg;
             LookAtModal(v, dlg);
         }},
        {"CProgressWnd", "programs/common/statuslinkwindows/progress/ProgressWnd.cpp",
         [](RowVisit& v) {
             // The progress box is not run through DoModal, so LookAtModal cannot serve it. The
             // row makes an owner window and takes the box through its life itself: title, Begin,
             // look, Close.
             CWnd owner;
             ASSERT_TRUE(
                 owner.Create(nullptr, "Owner", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
             CProgressWnd box(&owner);
             box.SetTitle("Connecting...");
             box.Begin();
             testing_ui::ProcessEvents();
             // Checked before the look, because v.look takes a box whose window has to exist.
             ASSERT_NE(box.GetSafeHwnd(), nullptr);
             v.look(box);
             box.Close(0);
             // Time is moved on between Close and the end of the owner, so the box can finish
             // closing while its owner still exists.
             testing_ui::AdvanceTime(20);
             owner.DestroyWindow();
         }},
    };
    return rows;
}

// The parameter is an index into Rows(), so each window is a test of its own and one bad layout
// does not hide the others.
class StatusMonitorWindowLayout : public testing_ui::UiTest, public ::testing::WithParamInterface<size_t> {
protected:
    void SetUp() override {
        // The base class is set up first, then the program's string tables are put in use for
        // every test, before a window can ask for a text.
        UiTest::SetUp();
        corvina::UseCorvinaStringTables();
    }
};

TEST_P(StatusMonitorWindowLayout, LaidOutAsItsTemplateDraws) {
    testing_ui::CheckWindow("corvina", Rows()[GetParam()], prompter);
}

// Range leaves out its end, so the indexes run from 0 to size() - 1. A row added to the list gets
// its test without a change here.
INSTANTIATE_TEST_SUITE_P(Every, StatusMonitorWindowLayout, ::testing::Range<size_t>(0, Rows().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             // Names the test after its window; the names are indexed like the
                             // rows, so both lists must keep the same order.
                             return testing_ui::RowNames(Rows())[info.param];
                         });

TEST(StatusMonitorWindowTable, EveryTemplateHasARow) {
    // The second folder is listed because the progress box, which has a row too, lives outside the
    // program's own folder.
    constexpr const char* kFolders[] = {"programs/statusmonitor",
                                        "programs/common/statuslinkwindows/progress"};
    testing_ui::ExpectEveryTemplateHasRow(kFolders, Rows());
}

} // namespace
