// The monitor's link to a site on the loopback: connect from the tree's selection, the state lamps
// and the record time, Disconnect, and a site that accepts and then never answers.
#include "libs/statuslink/CameraStatus.h"
#include "libs/statuslink/ControlStatus.h"
#include "libs/statuslink/DizudeController.h"
#include "libs/statuslink/LinkMessages.h"
#include "libs/statuslink/LinkSettings.h"
#include "libs/statuslink/MotionStatus.h"
#include "libs/statuslink/RecStatus.h"
#include "libs/statuslink/SensorStatus.h"
#include "libs/statuslink/StatesMonitor.h"
#include "libs/statuslink/SystemLogManager.h"
#include "platform/base/PortTable.h"
#include "platform/base/Settings.h"
#include "platform/net/TcpSocket.h"
#include "platform/strings/CodePage.h"
#include "programs/statusmonitor/CorvinaIds.h"
#include "programs/statusmonitor/LogSearch.h"
#include "programs/statusmonitor/window/CheckResultDlg.h"
#include "programs/statusmonitor/window/CheckRunDlg.h"
#include "programs/statusmonitor/window/CheckSiteSelectDlg.h"
#include "programs/statusmonitor/window/LogSearchDlg.h"
#include "programs/statusmonitor/window/LogViewDlg.h"
#include "programs/statusmonitor/window/MemoInputDlg.h"
#include "programs/statusmonitor/window/MemoPane.h"
#include "programs/statusmonitor/window/SystemLogPane.h"
#include "programs/statusmonitor/window/TabWnd.h"
#include "testing/statussite/FakeRecorderDb.h"
#include "testing/ui/Input.h"
// The site side comes before Qt, whose keywords its headers use as names.
#include "programs/statusmonitor/window/tests/MonitorFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace {

using corvina_test::MonitorTest;
using testing_support::TempStation;

// Turns the loop until done holds, for at most five seconds of real time (the loopback's sockets
// run on real time; the window timers stay on the manual clock).
bool TurnUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The condition is asked before the time, so one that already holds passes without a turn, and
    // whatever the last turn brought still counts.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        osprane::PumpMessages(20);
    }
    return true;
}

// The lamp expected for a stored camera state. The mapping is written out here on its own, so that
// the tests compare the pane with it and not with itself. A number outside 1 to 3, such as 0,
// means an unknown state.
int LampOf(int state) {
    switch (state) {
    case 1:
        return CStatePictureCtrl::kCameraOn;
    case 2:
        return CStatePictureCtrl::kCameraVideoLoss;
    case 3:
        return CStatePictureCtrl::kCameraDisabled;
    default:
        return CStatePictureCtrl::kUnknown;
    }
}

// A site's status server on 127.0.0.1 with four cameras and two control outputs.
class LinkTest : public MonitorTest {
protected:
    void SetUp() override {
        MonitorTest::SetUp();
        plat::Settings::SetString(plat::Hive::LocalMachine, osprane::kLinkSettingsKey,
                                  osprane::kBindAddressValue, "127.0.0.1");
        ASSERT_TRUE(statussite::CreateRecorderDatabase(db, station.Root() / "site.db"));
        cameras.Create(4);
        // Two cameras get different states so that a test can tell their lamps apart; index 0 is
        // camera 1.
        cameras.SetOn(0);
        cameras.SetVideoLoss(1);
        controls.Create(2);
        motion.Create(4);
        sensors.Create(4);
        monitor.SetCameraStateObject(&cameras);
        monitor.SetControlObject(&controls);
        monitor.SetMotionObject(&motion);
        monitor.SetSensorObject(&sensors);
        monitor.SetRecObjct(&rec);
        ASSERT_EQ(0, server.Create(0, &db));
        ASSERT_EQ(0, logs.CreateAndLoad(&db, 1));
        server.SetSysLogManager(&logs);
        monitor.SetNetworkSub(&server);
        ASSERT_TRUE(plat::WritePortText(plat::PortId::Corvina, std::to_string(server.GetListenPort())));
        ASSERT_TRUE(MakeFrame());
    }
    void TearDown() override {
        // A test may have closed the frame already, so the window handle is asked first whether
        // the window still exists; the pointer alone cannot tell.
        if (frame && CWnd::FromHandle(frameHwnd))
            frame->DestroyWindow();
        frame = nullptr;
        MonitorTest::TearDown();
    }
    // Selects site N1 in the tree and runs Connect until the states have arrived.
    void ConnectToFirstSite() {
        CTreeCtrl& tree = frame->SiteTree()->GetTreeCtrl();
        // The root item is the group and its first child is N1. Selecting it makes it the frame's
        // current site, which Connect uses.
        tree.SelectItem(tree.GetChildItem(tree.GetRootItem()));
        frame->SendMessage(WM_COMMAND, corvina::ID_CONNECT, 0);
        // Two waits, because the link is up before the site has sent anything. Camera 1 is on at
        // the site, so its lamp leaves kUnknown once the camera states have arrived.
        ASSERT_TRUE(TurnUntil([&] { return frame->Link().IsConnected(); }));
        ASSERT_TRUE(TurnUntil(
            [&] { return frame->CameraPane()->CameraPicture(0).Shown() != CStatePictureCtrl::kUnknown; }));
        // The progress box holds the frame until it closes.
        testing_ui::AdvanceTime(corvina::kProgressCloseMs);
        ASSERT_TRUE(frame->IsWindowEnabled());
    }

    // Members are destroyed in reverse order: the server first, then the monitor, the state
    // objects, the logs and last the database. The monitor and the server are given addresses of
    // objects declared above them, so a further state object belongs above the monitor too.
    CDaoDatabase db;
    CSystemLogManager logs;
    CCameraStatus cameras;
    CControlStatus controls;
    CMotionStatus motion;
    CSensorStatus sensors;
    CRecStatus rec;
    CStatesMonitor monitor;
    CDizudeController server;
};

TEST_F(LinkTest, ConnectShowsTheSiteStatesAndDisablesTheTree) {
    ConnectToFirstSite();
    EXPECT_FALSE(frame->SiteTree()->IsWindowEnabled());
    EXPECT_TRUE(CommandEnabled(corvina::ID_DISCONNECT));
    EXPECT_FALSE(CommandEnabled(corvina::ID_CONNECT));
    EXPECT_EQ(CStatePictureCtrl::kCameraOn, frame->CameraPane()->CameraPicture(0).Shown());
    EXPECT_EQ(CStatePictureCtrl::kCameraVideoLoss, frame->CameraPane()->CameraPicture(1).Shown());
    // All 16 lamps are compared with the pane's own store, including the 12 for which this site
    // has no camera.
    int32_t states[16] = {};
    frame->CameraPane()->StateStore().GetCameraStatus(states);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(LampOf(states[i]), frame->CameraPane()->CameraPicture(i).Shown()) << "camera " << i + 1;
}

TEST_F(LinkTest, RecordTimeAdvancesEachSecondWhileTheSiteRecords) {
    // The two times lie 3600 seconds, one hour, apart.
    rec.SetStartedTime(1700000000);
    rec.SetRecStopTime(1700003600);
    rec.SetRecOn();
    ConnectToFirstSite();
    ASSERT_TRUE(TurnUntil([&] { return !frame->CameraPane()->RecordTimeText().empty(); }));
    const std::string first = frame->CameraPane()->RecordTimeText();
    ASSERT_NE(std::string::npos, first.find(" ~ "));
    // One second on the manual clock, without a real wait. The text has the form "start ~ end":
    // the part before the separator has to stay while the text as a whole changes, so it is the
    // end that moves.
    testing_ui::AdvanceTime(1000);
    const std::string later = frame->CameraPane()->RecordTimeText();
    EXPECT_NE(first, later);
    EXPECT_EQ(first.substr(0, first.find(" ~ ")), later.substr(0, later.find(" ~ "))) << "the start stays";
}

TEST_F(LinkTest, DisconnectClearsThePaneAndEnablesTheTree) {
    rec.SetRecOn();
    ConnectToFirstSite();
    frame->SendMessage(WM_COMMAND, corvina::ID_DISCONNECT, 0);
    // Everything below is checked without waiting, since Disconnect has done its work when
    // SendMessage returns.
    EXPECT_FALSE(frame->Link().IsConnected());
    EXPECT_TRUE(frame->SiteTree()->IsWindowEnabled());
    EXPECT_EQ(CStatePictureCtrl::kUnknown, frame->CameraPane()->CameraPicture(0).Shown());
    EXPECT_EQ("", frame->CameraPane()->RecordTimeText());
    EXPECT_TRUE(CommandEnabled(corvina::ID_CONNECT));
}

TEST_F(LinkTest, SiteListChangedWhileConnectedWaitsForTheLinkToDrop) {
    ConnectToFirstSite();
    station.WriteFile("data/LSiteCInfo.dat", corvina_test::Bytes(corvina_test::Item(0, "", "Only group")));
    frame->SendMessage(corvina::WM_SITE_LIST_CHANGED, 0, 0);
    // The tree still shows the old group with N1 and N2, three rows, though the file now holds one
    // group. The new list is read only when the link has gone.
    EXPECT_EQ(3u, TreeTexts().size());
    frame->SendMessage(WM_COMMAND, corvina::ID_DISCONNECT, 0);
    EXPECT_EQ(std::vector<std::string>{"Only group"}, TreeTexts());
}

// Only the two texts are set and the rest stays zero; the site adds its stamp when it stores the
// memo.
MEMO MemoOf(const char* subject, const char* comment) {
    MEMO memo{};
    osprane::WriteField(memo.szSubject, subject);
    osprane::WriteField(memo.szComment, comment);
    return memo;
}

// Column 1 holds the subject. The rows are read from the top, where the newest memo stands.
std::vector<std::string> Subjects(CListCtrl& list) {
    std::vector<std::string> subjects;
    for (int row = 0; row < list.GetItemCount(); ++row)
        subjects.push_back(list.GetItemText(row, 1));
    return subjects;
}

TEST_F(LinkTest, MemoTabWritesAndDeletesTheMemoItsRowShowsAfterMemosArrivedElsewhere) {
    ConnectToFirstSite();
    TTabWnd* tabs = frame->TabWnd();
    ASSERT_NE(nullptr, tabs);
    // Tab 0 is the camera state, tab 1 the memos and tab 2 the system log. SetActiveView also
    // makes the pane the frame's active view, and that activation is what loads the memos.
    tabs->SetActiveView(1);
    CMemoPane* pane = frame->MemoPane();
    ASSERT_EQ(pane, frame->GetActiveView());
    EXPECT_TRUE(pane->MemosLoaded());
    // The site has no memo yet: its answer closes the progress box two seconds later, which frees
    // the pane it held.
    ASSERT_NE(nullptr, pane->Progress());
    // The clock moves in small steps between turns of the loop, because the closing time starts
    // only when the site's answer has come over the real socket. A single large step could pass
    // before the answer is there and leave the box open.
    ASSERT_TRUE(TurnUntil([&] {
        testing_ui::AdvanceTime(500);
        return !pane->Progress()->IsShowing();
    }));
    EXPECT_EQ(0, pane->List().GetItemCount());

    // Write through the dialog: the site stamps the memo and sends it back as a new row.
    prompter.AnswerModal(IDOK, [](CWnd& dialog) {
        dialog.SetDlgItemText(CMemoInputDlg::IDC_SUBJECT, "Lens cleaned");
        dialog.SetDlgItemText(CMemoInputDlg::IDC_COMMENT, "Camera 3, north gate");
        ASSERT_TRUE(testing_ui::ClickControl(dialog, IDOK));
    });
    ASSERT_TRUE(testing_ui::ClickControl(*pane, CMemoPane::IDC_WRITE));
    // The row comes from the site's reply and not from the dialog, so it has to be waited for.
    ASSERT_TRUE(TurnUntil([&] { return pane->List().GetItemCount() == 1; }));
    EXPECT_EQ(std::vector<std::string>{"Lens cleaned"}, Subjects(pane->List()));

    // A memo that arrives while another tab is shown reaches the link's list only...
    tabs->SetActiveView(0);
    // Sent through the link and not through the pane, which is hidden at this moment.
    ASSERT_EQ(0, frame->Link().SendWriteMemo(MemoOf("Door fixed", "Back door")));
    ASSERT_TRUE(TurnUntil([&] { return frame->Link().GetMemoList().size() == 2; }));
    EXPECT_EQ(1, pane->List().GetItemCount());
    // ...and the rows are rebuilt from it when the tab is shown again.
    tabs->SetActiveView(1);
    // The newest memo stands first, so "Door fixed" takes row 0 and "Lens cleaned" moves to row 1,
    // the row deleted next.
    EXPECT_EQ((std::vector<std::string>{"Door fixed", "Lens cleaned"}), Subjects(pane->List()));

    // Delete the older memo: the site deletes that one, by the id its row keeps.
    pane->List().SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    ASSERT_TRUE(testing_ui::ClickControl(*pane, CMemoPane::IDC_DELETE));
    // The row and the link's copy are both checked without a wait, so this does not yet tell what
    // the site has kept.
    EXPECT_EQ(std::vector<std::string>{"Door fixed"}, Subjects(pane->List()));
    ASSERT_EQ(1u, frame->Link().GetMemoList().size());
    EXPECT_EQ("Door fixed", osprane::ReadField(frame->Link().GetMemoList().front().szSubject));

    // What the site keeps now, asked afresh.
    tabs->SetActiveView(0);
    // The link's own copy is emptied first, so a memo found in it afterwards can only have come
    // from the site.
    frame->Link().RemoveMemoData();
    ASSERT_EQ(0, frame->Link().RequestMemoList());
    ASSERT_TRUE(TurnUntil([&] { return !frame->Link().GetMemoList().empty(); }));
    // The wait above ends at the first memo. Ten more turns give a second one, if the site still
    // had it, time to arrive before the count is checked.
    for (int turn = 0; turn < 10; ++turn)
        osprane::PumpMessages(20);
    ASSERT_EQ(1u, frame->Link().GetMemoList().size());
    EXPECT_EQ("Door fixed", osprane::ReadField(frame->Link().GetMemoList().front().szSubject));
}

// Repeats a text.
std::string Times(const std::string& text, int count) {
    std::string out;
    for (int i = 0; i < count; ++i)
        out += text;
    return out;
}

// A memo written through the dialog reaches the site as its fields hold it: the texts in the
// station's code page, each as far as whole characters fit its bytes (the edits take no more), a
// full field without a terminating zero; the row shows what the site stored.
TEST_F(LinkTest, AWrittenMemoFillsItsFieldsWithWholeCharactersInTheCodePage) {
    const std::string e = "\xC3\xA9";      // é
    const std::string ga = "\xEA\xB0\x80"; // a Korean syllable
    // The typed texts and the row are UTF-8, while the two expected fields are bytes of the code
    // page: an é is two bytes in the former and one byte in the CP1252 field.
    struct Case {
        const char* what;
        const char* page;
        std::string subject;      // typed
        std::string comment;      // typed
        std::string subjectField; // what the site holds, without the zeros behind
        std::string commentField;
        std::string row;
    };
    // A subject has room for 55 bytes and a comment for 255. With two bytes to a syllable, 28
    // syllables would need 56 bytes, so 27 fit in 54 and one zero byte is left. Likewise 128
    // syllables would need 256 bytes, so 127 fit in 254. Of 56 accented letters, one byte each, 55
    // fit and fill the subject.
    const Case cases[] = {
        {"a comment of 255 letters fills its field", "CP1252", "Full", std::string(255, 'c'), "Full",
         std::string(255, 'c'), "Full"},
        {"a subject of 56 letters keeps 55", "CP1252", std::string(56, 's'), "x", std::string(55, 's'), "x",
         std::string(55, 's')},
        {"an accented letter is one byte", "CP1252", Times(e, 56), Times(e, 3), std::string(55, '\xE9'),
         std::string(3, '\xE9'), Times(e, 55)},
        {"a syllable is two bytes, never one of them", "CP949", Times(ga, 28), Times(ga, 128),
         Times("\xB0\xA1", 27), Times("\xB0\xA1", 127), Times(ga, 27)},
    };
    // Done in a destructor because a failed ASSERT returns from the test at once; the page set in
    // the loop would otherwise stay in force for the tests that follow.
    struct PageBack {
        ~PageBack() { plat::SetAnsiCodePage(""); }
    } pageBack;
    ConnectToFirstSite();
    frame->TabWnd()->SetActiveView(1);
    CMemoPane* pane = frame->MemoPane();
    ASSERT_TRUE(TurnUntil([&] {
        testing_ui::AdvanceTime(500);
        return !pane->Progress()->IsShowing();
    }));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set before the dialog opens, since the number of characters the edits take depends on
        // the page.
        ASSERT_TRUE(plat::SetAnsiCodePage(c.page));
        // The memos of the earlier cases stay in the list, so the wait is for one more than before
        // and not for a fixed number.
        const size_t before = frame->Link().GetMemoList().size();
        prompter.AnswerModal(IDOK, [&](CWnd& dialog) {
            testing_ui::TypeText(*dialog.GetDlgItem(CMemoInputDlg::IDC_SUBJECT), c.subject);
            testing_ui::TypeText(*dialog.GetDlgItem(CMemoInputDlg::IDC_COMMENT), c.comment);
            ASSERT_TRUE(testing_ui::ClickControl(dialog, IDOK));
        });
        ASSERT_TRUE(testing_ui::ClickControl(*pane, CMemoPane::IDC_WRITE));
        ASSERT_TRUE(TurnUntil([&] { return frame->Link().GetMemoList().size() == before + 1; }));
        // The newest memo is at the front of the link's list, as it is in the top row.
        const MEMO& stored = frame->Link().GetMemoList().front();
        // Taken over the whole size of the field: a full field has no terminating zero to stop at,
        // and the bytes behind a shorter text are to be compared as well.
        const std::string subject(stored.szSubject, sizeof stored.szSubject);
        const std::string comment(stored.szComment, sizeof stored.szComment);
        // The expected text is filled up with zeros to the size of the field: one zero behind 54
        // bytes of syllables, none behind 55 letters.
        EXPECT_EQ(subject, c.subjectField + std::string(subject.size() - c.subjectField.size(), '\0'));
        EXPECT_EQ(comment, c.commentField + std::string(comment.size() - c.commentField.size(), '\0'));
        EXPECT_EQ(pane->List().GetItemText(0, 1), c.row);
    }
}

TEST_F(LinkTest, MemoRowsEmptyWhenTheLinkDropsAndButtonsWaitForALink) {
    ConnectToFirstSite();
    frame->TabWnd()->SetActiveView(1);
    // Sent through the link, so no dialog is needed; the pane is shown and adds the row when the
    // memo comes back.
    ASSERT_EQ(0, frame->Link().SendWriteMemo(MemoOf("Test", "")));
    CMemoPane* pane = frame->MemoPane();
    ASSERT_TRUE(TurnUntil([&] { return pane->List().GetItemCount() == 1; }));
    frame->SendMessage(WM_COMMAND, corvina::ID_DISCONNECT, 0);
    // Emptied by the time the Disconnect command returns. The loaded flag is cleared with the
    // rows.
    EXPECT_EQ(0, pane->List().GetItemCount());
    EXPECT_FALSE(pane->MemosLoaded());

    // Shown again without a link: the buttons are off and View does nothing.
    frame->TabWnd()->SetActiveView(0);
    // Leaving the tab and returning runs the pane's activation again, this time without a link.
    frame->TabWnd()->SetActiveView(1);
    EXPECT_FALSE(pane->GetDlgItem(CMemoPane::IDC_WRITE)->IsWindowEnabled());
    // Counts for the whole test: neither the memo sent above nor showing the tab again opened a
    // dialog.
    EXPECT_EQ(0, prompter.ModalRuns());
}

// Runs a search through the dialog with both ends open and waits for the rows and the end of the
// transfer.
void SearchWholeLog(testing_ui::ScriptedPrompter& prompter, CSystemLogPane& pane, int rows) {
    // The answer has to be ready before the click, because the dialog opens and runs inside it.
    prompter.AnswerModal(IDOK, [](CWnd& dialog) {
        ASSERT_TRUE(testing_ui::ClickControl(dialog, CLogSearchDlg::IDC_FROM_START));
        ASSERT_TRUE(testing_ui::ClickControl(dialog, CLogSearchDlg::IDC_TO_END));
        ASSERT_TRUE(testing_ui::ClickControl(dialog, IDOK));
    });
    ASSERT_TRUE(testing_ui::ClickControl(pane, CSystemLogPane::IDC_SEARCH));
    // Rows and progress box are waited for separately, as the box closes by a timer on the manual
    // clock. If the list still shows this number of rows from an earlier search, the first wait
    // ends at once and the second is the one that counts.
    ASSERT_TRUE(TurnUntil([&] { return pane.List().GetItemCount() == rows; }));
    ASSERT_TRUE(TurnUntil([&] {
        testing_ui::AdvanceTime(500);
        return !pane.Progress()->IsShowing();
    }));
}

std::vector<std::string> Column(CListCtrl& list, int column) {
    std::vector<std::string> texts;
    for (int row = 0; row < list.GetItemCount(); ++row)
        texts.push_back(list.GetItemText(row, column));
    return texts;
}

TEST_F(LinkTest, SystemLogSearchWithOpenEndsViewAndDeleteByTheRowsEntry) {
    // Written at the site before the connect, with three different events, so that the order of
    // the rows can be read from the event column.
    ASSERT_EQ(0, logs.WriteSystemLog(1, "first"));
    ASSERT_EQ(0, logs.WriteSystemLog(2, "second"));
    ASSERT_EQ(0, logs.WriteSystemLog(3, "third"));
    ConnectToFirstSite();
    frame->TabWnd()->SetActiveView(2);
    CSystemLogPane* pane = frame->SystemLogPane();
    ASSERT_EQ(pane, frame->GetActiveView());
    SearchWholeLog(prompter, *pane, 3);
    const std::vector<std::string> events = Column(pane->List(), 2);
    // Newest first: event 3 in row 0 and event 1, the entry "first", in row 2.
    EXPECT_EQ((std::vector<std::string>{corvina::EventText(3), corvina::EventText(2), corvina::EventText(1)}),
              events);

    // Shown again after another tab: the same rows, rebuilt from the link's list.
    frame->TabWnd()->SetActiveView(0);
    frame->TabWnd()->SetActiveView(2);
    EXPECT_EQ(events, Column(pane->List(), 2));

    // View the oldest entry.
    pane->List().SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    std::string comment;
    prompter.AnswerModal(
        IDOK, [&](CWnd& dialog) { comment = dialog.GetDlgItem(CLogViewDlg::IDC_COMMENT)->GetWindowText(); });
    ASSERT_TRUE(testing_ui::ClickControl(*pane, CSystemLogPane::IDC_VIEW));
    // Each entry has its own comment, so the text proves that row 2 opened the oldest entry.
    EXPECT_EQ("first", comment);

    // Delete it: the site forgets that entry and no other.
    ASSERT_TRUE(testing_ui::ClickControl(*pane, CSystemLogPane::IDC_DELETE));
    // Row 2 was still selected from View, so Delete took the same entry; events 3 and 2 remain.
    EXPECT_EQ((std::vector<std::string>{events[0], events[1]}), Column(pane->List(), 2));
    SearchWholeLog(prompter, *pane, 2);
    // A third entry, had the site kept it, could arrive late; these turns give it time to show up
    // as a row before the list is compared.
    for (int turn = 0; turn < 10; ++turn)
        osprane::PumpMessages(20);
    EXPECT_EQ((std::vector<std::string>{events[0], events[1]}), Column(pane->List(), 2));
}

TEST_F(LinkTest, SystemLogSearchCancelledInTheDialogKeepsTheRows) {
    ASSERT_EQ(0, logs.WriteSystemLog(1, "only"));
    ConnectToFirstSite();
    frame->TabWnd()->SetActiveView(2);
    CSystemLogPane* pane = frame->SystemLogPane();
    SearchWholeLog(prompter, *pane, 1);
    // No action is given, so the dialog simply ends with Cancel.
    prompter.AnswerModal(IDCANCEL);
    ASSERT_TRUE(testing_ui::ClickControl(*pane, CSystemLogPane::IDC_SEARCH));
    // Neither the rows nor the link's list may be cleared before the operator has confirmed a
    // search.
    EXPECT_EQ(1, pane->List().GetItemCount());
    EXPECT_EQ(1u, frame->Link().GetSysLogList().size());
}

// Only the SiteInfo part of the item is returned, because the direct-connect file holds that
// record alone.
CSiteInfo LoopbackSite(const char* id) {
    return corvina_test::Item(1, id, "From the alarm monitor", "127.0.0.1").SiteInfo;
}

TEST_F(LinkTest, DirectConnectFilesConnectAndReplaceTheCurrentSite) {
    station.WriteFile("CorvinaDConnect.dat", corvina_test::Bytes(LoopbackSite("AL1")));
    frame->SendMessage(corvina::WM_DIRECT_CONNECT, 0, 0);
    // The message only starts the connect; the link comes up over the socket while the loop turns.
    ASSERT_TRUE(TurnUntil([&] { return frame->Link().IsConnected(); }));
    // The file is used up by the connect, so a later activation does not find the old site in it.
    EXPECT_FALSE(std::filesystem::exists(station.Root() / "CorvinaDConnect.dat"));
    EXPECT_EQ("AL1", osprane::ReadField(frame->CurrentSite().SiteInfo.szSiteID));
    EXPECT_TRUE(frame->SiteSelected());

    // The alarm monitor's activation while a link is up drops it for the new site.
    station.WriteFile("CorvinaDConnect.dat", corvina_test::Bytes(LoopbackSite("AL2")));
    frame->SendMessage(osprane::WM_ACTIVATE_PROGRAM, 0, 0);
    // Checked without a wait: the current site is replaced at once, while the new link still has
    // to come up.
    EXPECT_EQ("AL2", osprane::ReadField(frame->CurrentSite().SiteInfo.szSiteID));
    ASSERT_TRUE(TurnUntil([&] { return frame->Link().IsConnected(); }));
    EXPECT_FALSE(std::filesystem::exists(station.Root() / "CorvinaDConnect.dat"));
}

TEST_F(LinkTest, ZuzeraHandsTheConnectedSiteToTheClient) {
    const auto handOver = station.Root() / "CenterDConnect.dat";
    frame->SendMessage(WM_COMMAND, corvina::ID_ZUZERA, 0);
    EXPECT_FALSE(std::filesystem::exists(handOver)) << "nothing to hand over without a link";
    ConnectToFirstSite();
    frame->SendMessage(WM_COMMAND, corvina::ID_ZUZERA, 0);
    // The client receives the plain bytes of the current site's CSiteInfo, the same kind of record
    // that the monitor reads from its own direct-connect file.
    EXPECT_EQ(corvina_test::Bytes(frame->CurrentSite().SiteInfo), TempStation::ReadFile(handOver));
}

TEST_F(LinkTest, CheckRunOverAnsweringSilentAndRefusingSites) {
    // Three sites on one port: the status server, a listener that never answers, and an address
    // where nothing listens.
    plat::net::TcpListener silent;
    ASSERT_EQ(plat::net::kNetOk, silent.Listen("127.0.0.2", server.GetListenPort()));
    std::vector<CSiteCheckItem> selection(3);
    const char* addresses[] = {"127.0.0.1", "127.0.0.2", "127.0.0.3"};
    const char* ids[] = {"OK1", "SIL", "REF"};
    for (size_t i = 0; i < 3; ++i) {
        selection[i] = CSiteCheckItem{};
        selection[i].SiteItem = corvina_test::Item(1, ids[i], "Site", addresses[i]);
        // Camera states alone are asked for, which is why the result dialog has no control rows
        // later.
        selection[i].nCheckCamera = 1;
    }
    std::vector<std::string> statuses;
    bool finished = false;
    std::string shownResult, firstCamera;
    int controlRows = -1;
    prompter.AnswerModal(IDOK, [&](CWnd& wnd) {
        auto& dialog = dynamic_cast<CCheckRunDlg&>(wnd);
        CListCtrl& rows = dialog.RunList();
        auto status = [&](int row) { return rows.GetItemText(row, CCheckRunDlg::kStatusColumn); };
        // The answer comes over the socket in real time, whereas the pause before the next site
        // runs on the manual clock. So the test first waits for the result and then moves the
        // clock, after which row 1 is in process.
        ASSERT_TRUE(TurnUntil([&] { return status(0) == "Success"; }));
        testing_ui::AdvanceTime(corvina::CheckRun::kPauseMs);
        EXPECT_EQ("Process", status(1));
        // This label shows that the silent site has taken the connect and the request is out. Only
        // from here does moving the clock test the limit for an answer and not the connect.
        ASSERT_TRUE(TurnUntil([&] {
            return dialog.GetDlgItem(CCheckRunDlg::IDC_STATUS_CHECK)->GetWindowText() ==
                   "Request camera info.";
        }));
        // The silent site holds the run only up to the answer limit.
        testing_ui::AdvanceTime(corvina::CheckRun::kAnswerLimitMs);
        // No wait is needed: the limit runs out on the manual clock, within the step above.
        EXPECT_EQ("Fail", status(1));
        testing_ui::AdvanceTime(corvina::CheckRun::kPauseMs);
        // The refusal is reported by the socket, so this failure takes real time and is waited
        // for.
        ASSERT_TRUE(TurnUntil([&] { return status(2) == "Fail"; }));
        testing_ui::AdvanceTime(corvina::CheckRun::kPauseMs);
        finished = dialog.Finished();
        // Copied out while the dialog is open, so that they can be compared after DoModal has
        // returned.
        for (int row = 0; row < 3; ++row)
            statuses.push_back(status(row));

        // View: the answering site's result, and the refusal for a failed one.
        rows.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
        // Set from inside the run dialog's own action, as View opens the result dialog on top of
        // it.
        prompter.AnswerModal(IDOK, [&](CWnd& result) {
            shownResult = result.GetDlgItem(CCheckResultDlg::IDC_RESULT)->GetWindowText();
            auto* cameras = dynamic_cast<CListCtrl*>(result.GetDlgItem(CCheckResultDlg::IDC_CAMERAS_LOW));
            ASSERT_NE(nullptr, cameras);
            firstCamera = cameras->GetItemText(0, 0);
            auto* controls = dynamic_cast<CListCtrl*>(result.GetDlgItem(CCheckResultDlg::IDC_CONTROLS_LOW));
            ASSERT_NE(nullptr, controls);
            controlRows = controls->GetItemCount();
        });
        ASSERT_TRUE(testing_ui::ClickControl(dialog, CCheckRunDlg::IDC_VIEW));
        // Row 0 is deselected first, so that row 1 is the only selected row when View is clicked
        // again.
        rows.SetItemState(0, 0, LVIS_SELECTED);
        rows.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
        prompter.AnswerMessageBox(IDOK);
        ASSERT_TRUE(testing_ui::ClickControl(dialog, CCheckRunDlg::IDC_VIEW));
        ASSERT_TRUE(testing_ui::ClickControl(dialog, IDOK));
    });
    CCheckRunDlg dialog(frame);
    dialog.m_pSelection = &selection;
    EXPECT_EQ(IDOK, dialog.DoModal());
    EXPECT_TRUE(finished);
    EXPECT_EQ((std::vector<std::string>{"Success", "Fail", "Fail"}), statuses);
    // The run writes its results into the caller's items through m_pSelection: 1 for the site that
    // answered, 0 for the silent and the refusing one.
    EXPECT_EQ(1, selection[0].nResult);
    EXPECT_EQ(1, selection[0].nCameraState[0]) << "camera 1 is on at the site";
    EXPECT_EQ(0, selection[1].nResult);
    EXPECT_EQ(0, selection[2].nResult);
    EXPECT_EQ("Success.", shownResult);
    EXPECT_EQ("On", firstCamera);
    EXPECT_EQ(0, controlRows) << "control states were not asked for";
    // View on the answering site asks nothing; the one box belongs to the failed site and begins
    // with its ID.
    ASSERT_EQ(1u, prompter.Boxes().size());
    EXPECT_EQ("SIL : Not received system state.\nDon't show result", prompter.Boxes()[0].text);
}

TEST_F(LinkTest, AutoCheckPicksAGroupAndRunsOverItsSites) {
    std::vector<std::string> statuses;
    prompter.AnswerModal(IDOK, [&](CWnd& wnd) {
        auto& select = dynamic_cast<CCheckSiteSelectDlg&>(wnd);
        select.Tree().SelectItem(select.Tree().GetRootItem()); // the group "North"
        // No state chosen: refused with its message.
        ASSERT_TRUE(testing_ui::ClickControl(select, CCheckSiteSelectDlg::IDC_ADD));
        EXPECT_EQ(0, select.SelectionList().GetItemCount());
        ASSERT_TRUE(testing_ui::ClickControl(select, CCheckSiteSelectDlg::IDC_RECORD));
        // The same click as before, now with a state chosen, is accepted: the group gives one row
        // but two items, N1 and N2, and the run goes by the items.
        ASSERT_TRUE(testing_ui::ClickControl(select, CCheckSiteSelectDlg::IDC_ADD));
        EXPECT_EQ(1, select.SelectionList().GetItemCount()) << "one row for the group";
        EXPECT_EQ(2u, select.m_selection.size()) << "an item for each of its sites";
        ASSERT_TRUE(testing_ui::ClickControl(select, IDOK));
    });
    prompter.AnswerMessageBox(IDOK);
    // One command opens two dialogs in turn. The selection dialog takes the first answer, and the
    // run that follows its OK takes this one.
    prompter.AnswerModal(IDOK, [&](CWnd& wnd) {
        auto& run = dynamic_cast<CCheckRunDlg&>(wnd);
        // Each turn moves the clock by one pause, so that the run can go on to the next site, and
        // then handles the sockets for the answers.
        ASSERT_TRUE(TurnUntil([&] {
            testing_ui::AdvanceTime(corvina::CheckRun::kPauseMs);
            return run.Finished();
        }));
        for (int row = 0; row < run.RunList().GetItemCount(); ++row)
            statuses.push_back(run.RunList().GetItemText(row, CCheckRunDlg::kStatusColumn));
        ASSERT_TRUE(testing_ui::ClickControl(run, IDOK));
    });
    frame->SendMessage(WM_COMMAND, corvina::ID_AUTOCHECK, 0);
    ASSERT_EQ(1u, prompter.Boxes().size());
    EXPECT_EQ("Error: Select to check item", prompter.Boxes()[0].text);
    EXPECT_EQ((std::vector<std::string>{"Success", "Success"}), statuses);
}

// A listener that takes the connect and never answers: the monitor must still give the link up.
TEST_F(MonitorTest, SiteThatNeverAnswersIsDroppedOnTheFourthPoll) {
    plat::net::TcpListener silent;
    // Port 0 lets the system pick a free port; Port() then tells which one it is, for the port
    // table.
    ASSERT_EQ(plat::net::kNetOk, silent.Listen("127.0.0.1", 0));
    ASSERT_TRUE(plat::WritePortText(plat::PortId::Corvina, std::to_string(silent.Port())));
    ASSERT_TRUE(MakeFrame());
    CTreeCtrl& tree = frame->SiteTree()->GetTreeCtrl();
    tree.SelectItem(tree.GetChildItem(tree.GetRootItem()));
    frame->SendMessage(WM_COMMAND, corvina::ID_CONNECT, 0);
    // Being connected means only that the connect was accepted; the site has not sent a byte.
    ASSERT_TRUE(TurnUntil([&] { return frame->Link().IsConnected(); }));
    // Three polls without an answer leave the link up: it still stands after three times
    // kPollTimerMs and is dropped at the fourth.
    for (int poll = 1; poll <= 3; ++poll) {
        testing_ui::AdvanceTime(corvina::kPollTimerMs);
        EXPECT_TRUE(frame->Link().IsConnected()) << "poll " << poll;
    }
    testing_ui::AdvanceTime(corvina::kPollTimerMs);
    EXPECT_FALSE(frame->Link().IsConnected());
    // The dropped link gives the tree back to the operator, just as Disconnect does.
    EXPECT_TRUE(frame->SiteTree()->IsWindowEnabled());
}

} // namespace
