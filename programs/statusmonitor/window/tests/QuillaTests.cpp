// The unattended edition: its start, the fault views fed with check results, the error mail when a
// fault is ticked, the error history tab, the setup dialog's all-or-nothing checks, and the check
// schedule reaching sites through the automatic check.
// The site side comes first: Qt, which the windows bring in, takes some of its names as keywords.
#include "testing/statussite/StatusSite.h"

#include "libs/statuslink/EmailReport.h"
#include "libs/statuslink/EmergencySettings.h"
#include "libs/statuslink/LinkMessages.h"
#include "libs/statuslink/LinkSettings.h"
#include "libs/statuslink/SiteAutoCheckInfoManager.h"
#include "libs/statuslink/Util.h"
#include "libs/statuslink/tests/EmergencySupport.h"
#include "platform/base/Clock.h"
#include "platform/base/PortTable.h"
#include "platform/base/Settings.h"
#include "platform/net/TcpSocket.h"
#include "platform/strings/CodePage.h"
#include "programs/statusmonitor/CorvinaIds.h"
#include "programs/statusmonitor/FaultRules.h"
#include "programs/statusmonitor/window/CheckListSetupDlg.h"
#include "programs/statusmonitor/window/OperationErrHistory.h"
#include "programs/statusmonitor/window/OperationStateView.h"
#include "programs/statusmonitor/window/OpertationErrStateView.h"
#include "programs/statusmonitor/window/QuillaSetupDlg.h"
#include "programs/statusmonitor/window/TabWnd.h"
#include "programs/statusmonitor/window/tests/MonitorFixture.h"
#include "testing/NoticeRecorder.h"
#include "testing/ScopedEnv.h"
#include "testing/smtpsink/SmtpSink.h"
#include "testing/ui/Input.h"

#include <gtest/gtest.h>

#include <QImage>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>

namespace {

using corvina_test::Bytes;
using corvina_test::MonitorTest;
using testing_support::TempStation;

// The registry key that holds both edition values the tests set, ISQUILLA and COemType. They go in
// before MakeFrame, which picks the edition while it builds the frame.
constexpr const char* kZer4 = "software\\zer4";

// Makes one record for CList.dat or ErrHis.dat. The braces zero it first, because the tests write
// and compare these records as raw bytes, where a stray byte would count as a difference.
CSiteAutoCheckInfo CheckRecord(const char* code, const char* name, const char* address) {
    CSiteAutoCheckInfo record{};
    CSiteAutoCheckInfoManager::InitCheckInfo(&record);
    // The site goes in after InitCheckInfo, so nothing the initialiser writes can replace it.
    record.SiteItem = corvina_test::Item(CSiteItem::kSite, code, name, address);
    return record;
}

// Turns the loop until done holds, for at most five seconds of real time.
bool TurnUntil(const std::function<bool()>& done) {
    // The deadline uses the steady clock because the tests move the program's own clock with
    // AdvanceTime. A limit on that clock would run out after a few simulated seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The condition is tried before the deadline and before any messages are pumped, so one that
    // already holds returns at once. It runs once per turn and may have effects: the schedule
    // tests advance the clock inside it.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        osprane::PumpMessages(20);
    }
    return true;
}

// Turns the base station into one of the unattended edition, with sites A1 and B2 in its check
// list. SetUp leaves the frame unmade, so a test can still change files and settings before it
// calls MakeFrame.
class QuillaTest : public MonitorTest {
protected:
    void TearDown() override {
        // The handle is looked up because a frame that closed itself leaves the pointer set. Only
        // a window that still exists may be destroyed through it.
        if (frame && CWnd::FromHandle(frameHwnd))
            frame->DestroyWindow();
        // With the pointer cleared, the base TearDown skips its own destruction of the same frame.
        frame = nullptr;
        MonitorTest::TearDown();
    }
    void SetUp() override {
        MonitorTest::SetUp();
        // The tz member has set TZ by now, as members are built before SetUp runs. tzset makes the
        // C library read it, so that local times come out in UTC on any machine.
        tzset();
        plat::Settings::SetDword(plat::Hive::LocalMachine, kZer4, "ISQUILLA", 1);
        plat::Settings::SetString(plat::Hive::LocalMachine, osprane::kLinkSettingsKey,
                                  osprane::kEmergencyBindAddressValue, "127.0.0.1");
        // The emergency listener takes a port that is free now, never the station's fixed one.
        plat::net::TcpListener probe;
        // Port 0 asks the system for a free port. The probe stays open until its number has been
        // written to the settings, then closes so that the frame's listener can bind to it.
        ASSERT_EQ(0, probe.Listen("127.0.0.1", 0));
        ASSERT_TRUE(plat::WritePortText(plat::PortId::Sirenta, std::to_string(probe.Port())));
        probe.Close();
        std::string list;
        // The two sites differ in address on purpose: the push test tells them apart by it, and
        // the answering-site test reaches A1 while B2 stays silent.
        for (const CSiteAutoCheckInfo& record :
             {CheckRecord("A1", "Gate", "127.0.0.1"), CheckRecord("B2", "Yard", "127.0.0.2")})
            list += Bytes(record);
        station.WriteFile("data/CList.dat", list);
    }
    // The program's clock in whole seconds, the unit of the records' time fields. AdvanceTime
    // moves it.
    time_t Now() const { return std::chrono::system_clock::to_time_t(plat::Now()); }
    // Gives the frame's own record, not a copy, so what a test writes here is what the views read.
    // The index must be below the list's size, as nothing checks it.
    CSiteAutoCheckInfo& Site(size_t index) { return *std::next(frame->CheckList().begin(), index); }
    COperationStateView* StateView() { return frame->OperationStateView(); }
    COpertationErrStateView* ErrView() { return frame->ErrStateView(); }
    // The cast gives null when the third tab holds another kind of view, which the start test
    // checks before other tests rely on it.
    COperationErrHistory* HistoryView() {
        return dynamic_cast<COperationErrHistory*>(frame->TabWnd()->GetView(2));
    }
    // A site's check result as the automatic check leaves it in the list and reports it.
    void Report(size_t index, std::initializer_list<int> losses, bool connected = true) {
        // Each report replaces the site's whole state: the sixteen cameras go back to on before
        // the losses are set, so a loss from an earlier report lasts only if it is named again.
        CSiteAutoCheckInfo& site = Site(index);
        for (int32_t& state : site.nCameraState)
            state = corvina::kCameraOn;
        // Losses are numbered from 1 as on the screen, while the array counts from 0: camera 3 is
        // nCameraState[2].
        for (int camera : losses)
            site.nCameraState[camera - 1] = corvina::kCameraVideoLoss;
        site.nConnected = connected ? 1 : 0;
        // The message carries the site's index in the check list, not its code, so the record must
        // be complete before it is sent.
        osprane::SendMessage(StateView()->Bridge().GetSafeHwnd(), osprane::WM_CHECK_SITE_DONE, index, 0);
    }
    std::string HistoryFile() const { return TempStation::ReadFile(station.Root() / "data" / "ErrHis.dat"); }
    // Joins the records in list order, with nothing between them. Comparing this with HistoryFile
    // shows that the file on disk has kept up with the list in memory.
    std::string HistoryBytes() const {
        std::string bytes;
        for (const CSiteAutoCheckInfo& record : frame->ErrorHistory())
            bytes += Bytes(record);
        return bytes;
    }
    // The width comes from the header, so a column added to or missing from the view makes the
    // comparison fail.
    std::vector<std::string> RowTexts(CListCtrl& list, int row) {
        std::vector<std::string> texts;
        for (int column = 0; column < list.GetHeaderCtrl()->GetItemCount(); ++column)
            texts.push_back(list.GetItemText(row, column));
        return texts;
    }
    // Ticks a row's check box as the operator does, with a click on the box.
    void ClickBox(int row) {
        CListCtrl& list = ErrView()->List();
        CRect r;
        list.GetItemRect(row, &r, LVIR_BOUNDS);
        // Eight pixels in from the row's left edge, at half its height, lies within the box.
        testing_ui::Click(list, CPoint(r.left + 8, r.CenterPoint().y));
    }

    // Sets TZ for the life of the fixture. SetUp must still call tzset for the C library to take
    // it up.
    testing_support::ScopedEnv tz{"TZ", "UTC0"};
};

// Without cflist.dat the frame closes itself after a message box, and the wording depends on the
// edition.
TEST_F(QuillaTest, EachEditionNamesTheClientWhenSitesAreNotConverted) {
    std::filesystem::remove(station.Root() / "data" / "cflist.dat");
    const struct {
        int quilla;
        int oem;
        const char* message;
    } cases[] = {
        {1, 0, "처음 실행되는 Corvicheck Software를 위해 \n Zuzera Software를 먼저 실행해야 합니다."},
        {0, 100, "처음 실행되는 Corvicheck Software를 위해 \n Viewer Software를 먼저 실행해야 합니다."},
        {0, 0, "Run first Zuzera software."},
    };
    for (const auto& c : cases) {
        // Both values are written on each pass, because those of the pass before are still in the
        // settings: the last case has to put COemType back from 100 to 0.
        plat::Settings::SetDword(plat::Hive::LocalMachine, kZer4, "ISQUILLA", c.quilla);
        plat::Settings::SetDword(plat::Hive::LocalMachine, kZer4, "COemType", c.oem);
        // The answer is queued first, as the box comes up inside MakeFrame and the test has no
        // turn until it is closed.
        prompter.AnswerMessageBox(IDOK);
        EXPECT_FALSE(MakeFrame());
        // The boxes add up over the passes, so the newest is the last one. The assertion keeps
        // back() from being called on an empty list.
        ASSERT_FALSE(prompter.Boxes().empty());
        EXPECT_EQ(c.message, prompter.Boxes().back().text);
    }
}

TEST_F(QuillaTest, StartWritesDefaultSettingsAndBuildsTheThreeTabs) {
    ASSERT_TRUE(MakeFrame());
    tagSetupForQuilla setup{};
    // The expected files are built by the same functions that define the defaults, so a changed
    // default needs no change here.
    CUtil::GenerateDefaultConfig(&setup);
    tagSetupForQuillaComm comm{};
    CUtil::GenerateDefaultCommConfig(&comm);
    const auto data = station.Root() / "data";
    EXPECT_EQ(Bytes(setup), TempStation::ReadFile(data / "SetupQuilla.dat"));
    EXPECT_EQ(Bytes(comm), TempStation::ReadFile(data / "CommSetupQuilla.dat"));
    // The mail settings hold passwords.
    EXPECT_EQ(std::filesystem::perms::none,
              std::filesystem::status(data / "CommSetupQuilla.dat").permissions() &
                  (std::filesystem::perms::group_all | std::filesystem::perms::others_all));
    EXPECT_FALSE(std::filesystem::exists(station.Root() / "Corvina.pid"));

    // Tool bar 198: Zuzera, Setup, Exit.
    CToolBar& bar = frame->ToolBar();
    ASSERT_EQ(3, bar.GetCount());
    const std::pair<UINT, const char*> buttons[] = {
        {corvina::ID_ZUZERA, "Zuzera"}, {corvina::ID_SETUP, "Setup"}, {corvina::ID_EXIT, "Exit"}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(buttons[i].first, bar.GetItemID(i));
        EXPECT_EQ(buttons[i].second, bar.GetButtonText(i));
    }

    TTabWnd* tabs = frame->TabWnd();
    ASSERT_NE(nullptr, tabs);
    ASSERT_EQ(3, tabs->GetViewCount());
    EXPECT_EQ(StateView(), tabs->GetView(0));
    EXPECT_EQ(ErrView(), tabs->GetView(1));
    ASSERT_NE(nullptr, HistoryView());
    // The camera pane and the site tree do not exist in this edition, so the base fixture's
    // TreeTexts, which reads the tree, cannot be used in these tests.
    EXPECT_EQ(nullptr, frame->CameraPane());
    EXPECT_EQ(nullptr, frame->SiteTree());

    ASSERT_EQ(2u, frame->CheckList().size());
    EXPECT_EQ("B2", osprane::ReadField(Site(1).SiteItem.SiteInfo.szSiteID));
    // The default period is thirty minutes: the first check is due 1800 seconds after the start,
    // not at the start itself.
    EXPECT_EQ(Now() + 30 * 60, frame->NextCheckTime());
    EXPECT_EQ(0, StateView()->List().GetItemCount());
    // Twenty-two columns: the picture, name, code and DVR state, sixteen cameras, then the start
    // and notification times. The error list has no picture column, hence 21, and its columns sit
    // one place further left.
    EXPECT_EQ(22, StateView()->List().GetHeaderCtrl()->GetItemCount());
    EXPECT_EQ(21, ErrView()->List().GetHeaderCtrl()->GetItemCount());
    // The history's site list follows the check list.
    EXPECT_EQ(2, HistoryView()->Sites().GetCount());
    EXPECT_EQ("A1", HistoryView()->ChosenSite());
}

TEST_F(QuillaTest, WithoutACheckListEverySiteOfTheClientsListsIsChecked) {
    std::filesystem::remove(station.Root() / "data" / "CList.dat");
    // Adds a third site through the second list file, so the test shows that both lists are read.
    station.WriteFile("data/PSiteCInfo.dat", Bytes(corvina_test::Item(1, "P1", "Far", "0123")));
    ASSERT_TRUE(MakeFrame());
    std::vector<std::string> codes;
    for (const CSiteAutoCheckInfo& site : frame->CheckList())
        codes.push_back(osprane::ReadField(site.SiteItem.SiteInfo.szSiteID));
    // The local list comes first, then the other one. The group North from the fixture's list has
    // no place here, since only sites can be checked.
    EXPECT_EQ((std::vector<std::string>{"N1", "N2", "P1"}), codes);
}

TEST_F(QuillaTest, ResultsOpenAndCloseFaultsInTheViewsAndInErrHisDat) {
    ASSERT_TRUE(MakeFrame());
    CListCtrl& rows = StateView()->List();
    CListCtrl& faults = ErrView()->List();
    // The state tab must be in front, so that the row found in the error list below got there
    // while that tab was hidden.
    ASSERT_EQ(0, frame->TabWnd()->GetActiveIndex());

    // The first sight of camera 3 lost: a fault record, picture 1, and the error tab lists it
    // although it is not shown.
    Report(0, {3});
    ASSERT_EQ(1, rows.GetItemCount());
    EXPECT_EQ(1, StateView()->RowPicture(0));
    std::vector<std::string> expected = {"", "Gate", "A1", "O"};
    for (int camera = 1; camera <= 16; ++camera)
        expected.push_back(camera == 3 ? "X" : "O");
    const std::string began = CUtil::TimeStringGenerate(Now(), TIME_FORMAT_MONTH_DAY);
    expected.push_back(began);
    expected.push_back("-");
    EXPECT_EQ(expected, RowTexts(rows, 0));
    ASSERT_EQ(1u, frame->ErrorHistory().size());
    EXPECT_EQ(HistoryBytes(), HistoryFile());
    ASSERT_EQ(1, faults.GetItemCount());
    // The error row is the state row without its first, empty column, so one expectation serves
    // both views.
    EXPECT_EQ((std::vector<std::string>(expected.begin() + 1, expected.end())), RowTexts(faults, 0));
    EXPECT_FALSE(faults.GetCheck(0));

    // B2 answers well: a row in order, no fault listed.
    Report(1, {});
    EXPECT_EQ(0, StateView()->RowPicture(StateView()->RowOfSite(1)));
    EXPECT_EQ(1, faults.GetItemCount());

    // Camera 3 back and camera 5 lost an hour later: the first record ends, a second begins.
    testing_ui::AdvanceTime(900 * 1000);
    Report(0, {5});
    ASSERT_EQ(2u, frame->ErrorHistory().size());
    // A changed set of losses closes the open record and adds a new one at the end. A tAction of
    // zero means that the fault is still open.
    EXPECT_EQ(Now(), frame->ErrorHistory().front().tAction);
    EXPECT_EQ(0, frame->ErrorHistory().back().tAction);
    EXPECT_EQ(HistoryBytes(), HistoryFile());
    // Column 20 now shows the start of the second fault, not that of the first.
    EXPECT_EQ(CUtil::TimeStringGenerate(Now(), TIME_FORMAT_MONTH_DAY), rows.GetItemText(0, 20));
    // Camera 1 is column 3 in the error list, so camera 5 is column 3 + 4 = 7.
    EXPECT_EQ("X", faults.GetItemText(0, 3 + 4));

    // The DVR goes down, then answers without loss: the row returns to picture 0 and leaves the
    // error tab.
    Report(0, {}, false);
    // A lost connection has its own picture, 2, and puts the X in the DVR column. It also counts
    // as a different fault from a camera loss, which makes the third record.
    EXPECT_EQ(2, StateView()->RowPicture(0));
    EXPECT_EQ("X", rows.GetItemText(0, 3));
    EXPECT_EQ(3u, frame->ErrorHistory().size());
    Report(0, {});
    EXPECT_EQ(0, StateView()->RowPicture(0));
    EXPECT_EQ("-", rows.GetItemText(0, 20));
    EXPECT_EQ(0, faults.GetItemCount());
    // The good answer closed the last record, and the two before it were closed when the fault
    // changed, so none may be left open.
    for (const CSiteAutoCheckInfo& record : frame->ErrorHistory())
        EXPECT_NE(0, record.tAction);
    EXPECT_EQ(HistoryBytes(), HistoryFile());
    EXPECT_EQ(2, rows.GetItemCount()) << "one row per site";
}

// Losses that match an open record from ErrHis.dat continue that record. Otherwise each restart
// during a fault would add another entry.
TEST_F(QuillaTest, AFaultOpenAtRestartGoesOnWithoutASecondRecord) {
    CSiteAutoCheckInfo open = CheckRecord("A1", "Gate", "127.0.0.1");
    for (int32_t& state : open.nCameraState)
        state = corvina::kCameraOn;
    open.nCameraState[2] = corvina::kCameraVideoLoss;
    open.nConnected = 1;
    // An early, easily recognised start time. The bytes compared below show that the stored record
    // keeps it.
    open.tOccurrence = 1000;
    station.WriteFile("data/ErrHis.dat", Bytes(open));
    ASSERT_TRUE(MakeFrame());
    Report(0, {3});
    EXPECT_EQ(1u, frame->ErrorHistory().size());
    EXPECT_EQ(Bytes(open), HistoryFile());
    // The check list's own record starts afresh with this report, while the history keeps the
    // start time of 1000.
    EXPECT_EQ(Now(), Site(0).tOccurrence);
    EXPECT_EQ(1, ErrView()->List().GetItemCount());
}

TEST_F(QuillaTest, APushedVideoLossOfAListedSiteShowsAtOnce) {
    ASSERT_TRUE(MakeFrame());
    const uint16_t port = frame->EmergencyListener().GetPort();
    ASSERT_NE(0, port);
    // From A1's address (127.0.0.1): first a video loss that names B2, then A1's own.
    const auto push = [&](const char* siteId) {
        const CEmergencyInfo alarm = statuslink_test::Alarm(2, siteId, 4);
        // The site's side connects, pushes and waits for an answer away from the window's thread,
        // which is left free to handle the push.
        return testing_ui::OffUiThread([&] {
            statuslink_test::PushingSite site;
            if (!site.Connect(port) || !site.Push(alarm))
                return -1;
            return site.Answer();
        });
    };
    EXPECT_EQ(osprane::EMG_REFUSED, push("B2")) << "a site cannot raise another's";
    // A refused push must leave no trace: no start time on B2 and no history record.
    EXPECT_EQ(0, Site(1).tOccurrence);
    EXPECT_TRUE(frame->ErrorHistory().empty());
    EXPECT_EQ(osprane::EMG_ACCEPTED, push("A1"));
    const int row = StateView()->RowOfSite(0);
    // Stops here if the site got no row, as the row number is used as an index below.
    ASSERT_GE(row, 0);
    EXPECT_EQ(1, StateView()->RowPicture(row));
    // The alarm names camera 4, which is three columns after the first camera's.
    EXPECT_EQ("X", StateView()->List().GetItemText(row, COperationStateView::kFirstCameraColumn + 3));
    ASSERT_EQ(1u, frame->ErrorHistory().size());
    EXPECT_EQ("A1", osprane::ReadField(frame->ErrorHistory().front().SiteItem.SiteInfo.szSiteID));
    EXPECT_EQ(HistoryBytes(), HistoryFile());
    EXPECT_EQ(1, ErrView()->List().GetItemCount());
}

// The error tab of a site with camera 3 lost, shown, and the person in charge's mail server.
class QuillaMailTest : public QuillaTest {
protected:
    // Brings the station to the point where one click sends a mail. The sink starts first because
    // its port is needed for the settings, and the mail fields are filled after MakeFrame because
    // they belong to the frame's own record.
    void StartWithFault(testing_support::SmtpScript script = {}) {
        // A server certified by an authority the station is told to trust.
        script.offerStartTls = true;
        script.signedByTestCa = true;
        sink.emplace(std::move(script));
        plat::Settings::SetDword(plat::Hive::LocalMachine, osprane::kLinkSettingsKey,
                                 CEmailReport::kMailServerPortValue, sink->Port());
        const auto caFile = station.Root() / "mail-ca.pem";
        ASSERT_TRUE(sink->WriteCaFile(caFile));
        plat::Settings::SetString(plat::Hive::LocalMachine, osprane::kLinkSettingsKey,
                                  osprane::kMailCaFileValue, caFile.string());
        ASSERT_TRUE(MakeFrame());
        tagSetupForQuillaComm& comm = *frame->QuillaComm();
        osprane::WriteField(comm.szMailServer, "127.0.0.1");
        osprane::WriteField(comm.szReportMail, "chief@site.example");
        // Without a login the mail needs no user name or password.
        comm.nSmtpAuth = 0;
        Report(0, {3});
        // The error tab must be in front for the clicks on its list to reach a visible row.
        frame->TabWnd()->SetActiveView(1);
        testing_ui::ProcessEvents();
        ASSERT_EQ(1, ErrView()->List().GetItemCount());
    }
    // Optional because the sink takes its script when it is built, and each test may bring its
    // own.
    std::optional<testing_support::SmtpSink> sink;
    testing_support::NoticeRecorder notices;
};

TEST_F(QuillaMailTest, TickingAFaultMailsThePersonInChargeAndTheTickStays) {
    StartWithFault();
    // Ten minutes pass between the fault and the tick, so the notification time cannot be mistaken
    // for the start time.
    testing_ui::AdvanceTime(600 * 1000);
    const time_t ticked = Now();
    CListCtrl& faults = ErrView()->List();
    CRect row;
    faults.GetItemRect(0, &row, LVIR_BOUNDS);
    const QImage before = testing_ui::Grab(faults);
    ClickBox(0);
    // The session is read from the sink only once it has been recorded; at(0) below relies on
    // there being one.
    ASSERT_TRUE(sink->WaitSessions(1));
    const testing_support::SmtpSession session = sink->Sessions().at(0);
    EXPECT_TRUE(session.quit);
    EXPECT_NE(std::string::npos, session.data.find("A1[Gate] 장애가 보고되었습니다.")) << session.data;
    EXPECT_NE(std::string::npos, session.data.find("장애내용 : 3 카메라 번호 Video loss")) << session.data;
    EXPECT_FALSE(frame->IsNotifying());

    // The clock turns with the loop while the mail goes out.
    const time_t stamped = Site(0).tNotified;
    EXPECT_GE(stamped, ticked);
    EXPECT_LE(stamped, Now());
    // The same stamp goes into the check list and the open history record. Two readings of the
    // clock could differ, as it moves during the mail.
    EXPECT_EQ(stamped, frame->ErrorHistory().back().tNotified);
    EXPECT_EQ(HistoryBytes(), HistoryFile());
    EXPECT_TRUE(faults.GetCheck(0));
    const std::string stamp = CUtil::TimeStringGenerate(stamped, TIME_FORMAT_MONTH_DAY);
    EXPECT_EQ(stamp, faults.GetItemText(0, 20));
    EXPECT_EQ(stamp, StateView()->List().GetItemText(0, 21));

    // A notified fault cannot be unticked, and no second mail goes.
    ClickBox(0);
    // The click on a ticked box is put back, and the sink still counts one session.
    EXPECT_TRUE(faults.GetCheck(0));
    EXPECT_EQ(1u, sink->Sessions().size());

    // What the operator sees: the grey list, and the row's box drawn anew once ticked.
    const QImage after = testing_ui::Grab(faults);
    ASSERT_FALSE(after.isNull());
    // A point near the bottom edge, below the single row, shows the list's background.
    EXPECT_EQ(QColor(192, 192, 192), after.pixelColor(after.width() / 2, after.height() - 4));
    // One changed pixel in the sixteen-pixel strip at the row's left is enough: it shows that the
    // box was redrawn, not just that the check state was set.
    bool boxChanged = false;
    for (int x = row.left; x < row.left + 16; ++x)
        for (int y = row.top; y < row.bottom; ++y)
            boxChanged = boxChanged || before.pixel(x, y) != after.pixel(x, y);
    EXPECT_TRUE(boxChanged);
}

TEST_F(QuillaMailTest, WithoutARecipientTheOperatorIsToldAndNothingIsSent) {
    StartWithFault();
    // Emptied after StartWithFault, which fills in a recipient.
    osprane::WriteField(frame->QuillaComm()->szReportMail, "");
    prompter.AnswerMessageBox(IDOK);
    ClickBox(0);
    ASSERT_EQ(1u, prompter.Boxes().size());
    EXPECT_EQ(COpertationErrStateView::kNoRecipient, prompter.Boxes()[0].text);
    EXPECT_TRUE(sink->Sessions().empty());
    // With no stamp the fault counts as not notified, so it can be ticked again once a recipient
    // is set.
    EXPECT_EQ(0, Site(0).tNotified);
}

TEST_F(QuillaMailTest, AFailedMailClearsTheTickForAnotherTry) {
    testing_support::SmtpScript refusing;
    // A 550 to the MAIL command is a lasting refusal in SMTP. The connection itself succeeds, so
    // the sink still records a session.
    refusing.mailReply = "550 5.7.1 Relaying denied";
    StartWithFault(refusing);
    ClickBox(0);
    ASSERT_TRUE(sink->WaitSessions(1));
    EXPECT_FALSE(ErrView()->List().GetCheck(0));
    // Neither the check list nor the history may carry a stamp for a mail that was refused.
    EXPECT_EQ(0, Site(0).tNotified);
    EXPECT_EQ(0, frame->ErrorHistory().back().tNotified);
    EXPECT_FALSE(frame->IsNotifying());
    EXPECT_FALSE(notices.Notices().empty()) << "the library tells why the mail failed";
}

TEST_F(QuillaMailTest, ClosingDuringAMailCancelsItAndTheWindowGoesAfterwards) {
    // A mail server that takes the connection and never greets.
    plat::net::TcpListener silent;
    // Nothing accepts on this listener, but the system completes the connection on its behalf. The
    // client is therefore connected and waits for a greeting that does not come.
    ASSERT_EQ(0, silent.Listen("127.0.0.1", 0));
    StartWithFault();
    // This must follow StartWithFault, which stores the sink's port in the same setting.
    plat::Settings::SetDword(plat::Hive::LocalMachine, osprane::kLinkSettingsKey,
                             CEmailReport::kMailServerPortValue, silent.Port());
    // Posted before the click because ClickBox returns only when the mail has ended. The message
    // waits in the queue until the loop that runs during the mail picks it up.
    frame->PostMessage(WM_CLOSE, 0, 0); // comes while the mail waits for the greeting
    ClickBox(0);
    EXPECT_EQ(0, Site(0).tNotified) << "the cancelled mail did not go";
    EXPECT_TRUE(notices.Notices().empty()) << "the close cancelled the mail; it did not wait for the server";
    EXPECT_FALSE(ErrView()->List().GetCheck(0));
    EXPECT_FALSE(frame->IsNotifying());
    ASSERT_NE(nullptr, CWnd::FromHandle(frameHwnd)) << "not while the mail's handler ran";
    // The destruction put off during the mail happens on this turn of the loop. The pointer is
    // then cleared, as its window is gone.
    testing_ui::ProcessEvents();
    EXPECT_EQ(nullptr, CWnd::FromHandle(frameHwnd));
    frame = nullptr;
}

TEST_F(QuillaTest, HistoryTabDropsExpiredRecordsAndShowsRepairTimes) {
    const int32_t now = static_cast<int32_t>(std::chrono::system_clock::to_time_t(plat::Now()));
    CSiteAutoCheckInfo old = CheckRecord("A1", "Gate", "127.0.0.1");
    old.nConnected = 0;
    // At 25 hours this record is past the default keeping time, while the one from 5 hours ago is
    // within it.
    old.tOccurrence = now - 25 * 3600;
    CSiteAutoCheckInfo repaired = CheckRecord("A1", "Gate", "127.0.0.1");
    repaired.nConnected = 1;
    repaired.nCameraState[2] = corvina::kCameraVideoLoss;
    repaired.tOccurrence = now - 5 * 3600;
    repaired.tNotified = now - 4 * 3600;
    // The repair time runs from the notification, not from the start of the fault: notified 4
    // hours ago and repaired 30 minutes ago gives 03:30:00.
    repaired.tAction = now - 30 * 60;
    osprane::WriteField(repaired.szPerson, "Kim");
    CSiteAutoCheckInfo other = CheckRecord("B2", "Yard", "127.0.0.2");
    other.tOccurrence = now - 3600;
    CSiteAutoCheckInfo down = CheckRecord("A1", "Gate", "127.0.0.1");
    down.nConnected = 0;
    // A camera loss beside a lost connection: the row below reads just DVR Down, so the connection
    // takes precedence over the cameras.
    down.nCameraState[4] = corvina::kCameraVideoLoss;
    down.tOccurrence = now - 600;
    station.WriteFile("data/ErrHis.dat", Bytes(old) + Bytes(repaired) + Bytes(other) + Bytes(down));
    ASSERT_TRUE(MakeFrame());
    // Loading keeps the expired record. It goes when the history tab is shown, which also rewrites
    // the file.
    ASSERT_EQ(4u, frame->ErrorHistory().size());

    frame->TabWnd()->SetActiveView(2);
    CListCtrl& list = HistoryView()->List();
    ASSERT_EQ(2, list.GetItemCount());
    // The file keeps all sites' remaining records in their old order, though the list shows one
    // site at a time, newest first.
    EXPECT_EQ(Bytes(repaired) + Bytes(other) + Bytes(down), HistoryFile());
    auto time = [](int32_t t) { return CUtil::TimeStringGenerate(t, TIME_FORMAT_MONTH_DAY); };
    EXPECT_EQ((std::vector<std::string>{"Gate", "A1", time(down.tOccurrence), "-", "-", "-", "-", "DVR Down",
                                        "", ""}),
              RowTexts(list, 0));
    EXPECT_EQ((std::vector<std::string>{"Gate", "A1", time(repaired.tOccurrence), time(repaired.tNotified),
                                        time(repaired.tAction), "0일 03:30:00", "미적용", "3 카메라 번호",
                                        "Kim", ""}),
              RowTexts(list, 1));

    // A standard time of three hours makes the repair late.
    frame->QuillaSetup()->nStandardHour = 3;
    // The new limit takes effect on a refresh: 3 hours 30 minutes is more than 3, so the late
    // column changes from 미적용 to 적용.
    ASSERT_TRUE(testing_ui::ClickControl(*HistoryView(), COperationErrHistory::IDC_REFRESH));
    EXPECT_EQ("적용", list.GetItemText(1, 6));

    // The other site's history.
    HistoryView()->Sites().SetCurSel(1);
    // Setting the selection from code sends no notice to the parent, so the test sends the one
    // that a person's choice would cause.
    HistoryView()->SendMessage(WM_COMMAND, MAKEWPARAM(COperationErrHistory::IDC_SITE, CBN_SELCHANGE),
                               reinterpret_cast<LPARAM>(HistoryView()->Sites().m_hWnd));
    EXPECT_EQ("B2", HistoryView()->ChosenSite());
    ASSERT_EQ(1, list.GetItemCount());
    EXPECT_EQ("Yard", list.GetItemText(0, 0));
}

TEST_F(QuillaTest, SetupRefusalsChangeNothingAndOkStoresBothFilesWhole) {
    station.WriteFile("data/PSiteCInfo.dat", ""); // the check-list editor reads both site lists
    ASSERT_TRUE(MakeFrame());
    // Whole copies of both records, so that a change to any field by the refused dialog shows up.
    const std::string setupBefore = Bytes(*frame->QuillaSetup());
    const std::string commBefore = Bytes(*frame->QuillaComm());
    const auto data = station.Root() / "data";

    // Period and keeping pass, the mail ID is missing: the refusal keeps the dialog open and
    // Cancel then leaves the records as they were.
    prompter.AnswerModal(IDCANCEL, [](CWnd& dialog) {
        // SETUP opens the check-list editor.
        ASSERT_TRUE(testing_ui::ClickControl(dialog, CQuillaSetupDlg::IDC_CHECK_LIST));
        dialog.SetDlgItemText(CQuillaSetupDlg::IDC_PERIOD, "45");
        dialog.SetDlgItemText(CQuillaSetupDlg::IDC_MAIL_SERVER, "smtp.site.example");
        // Blanks alone count as a missing ID. The server's name is filled in above so that the ID
        // is the field that gets refused.
        dialog.SetDlgItemText(CQuillaSetupDlg::IDC_MAIL_ID, "  ");
        ASSERT_TRUE(testing_ui::ClickControl(dialog, IDOK));
        ASSERT_TRUE(testing_ui::ClickControl(dialog, IDCANCEL));
    });
    // The dialogs' answers are queued in the order in which they open: the setup dialog first,
    // then the check-list editor that it opens from inside its own handler.
    prompter.AnswerModal(
        IDCANCEL, [](CWnd& checkList) { EXPECT_NE(nullptr, dynamic_cast<CCheckListSetupDlg*>(&checkList)); });
    prompter.AnswerMessageBox(IDOK);
    frame->SendMessage(WM_COMMAND, corvina::ID_SETUP, 0);
    EXPECT_EQ(2, prompter.ModalRuns());
    ASSERT_EQ(1u, prompter.Boxes().size());
    EXPECT_EQ("메일 서버 ID가 입력되지 않았습니다.", prompter.Boxes()[0].text);
    // The period of 45 was valid but is not stored either: nothing is written until every check
    // has passed.
    EXPECT_EQ(setupBefore, Bytes(*frame->QuillaSetup()));
    EXPECT_EQ(commBefore, Bytes(*frame->QuillaComm()));

    // Every field right: both records and both files, and the next check moves.
    testing_ui::AdvanceTime(60 * 1000);
    prompter.AnswerModal(IDOK, [](CWnd& dialog) {
        auto& setup = static_cast<CQuillaSetupDlg&>(dialog);
        auto* unit = static_cast<CComboBox*>(dialog.GetDlgItem(CQuillaSetupDlg::IDC_PERIOD_UNIT));
        // The second unit is hours, so a period of 2 puts the next check 2 * 3600 seconds after
        // OK.
        unit->SetCurSel(1);
        dialog.SetDlgItemText(CQuillaSetupDlg::IDC_PERIOD, "2");
        ASSERT_TRUE(testing_ui::ClickControl(dialog, CQuillaSetupDlg::IDC_AUTH));
        EXPECT_TRUE(dialog.GetDlgItem(CQuillaSetupDlg::IDC_MAIL_ID)->IsWindowEnabled());
        EXPECT_FALSE(dialog.GetDlgItem(CQuillaSetupDlg::IDC_ISP_ID)->IsWindowEnabled());
        dialog.SetDlgItemText(CQuillaSetupDlg::IDC_MAIL_SERVER, "smtp.site.example");
        dialog.SetDlgItemText(CQuillaSetupDlg::IDC_MAIL_ID, "watch");
        dialog.SetDlgItemText(CQuillaSetupDlg::IDC_REPORT_MAIL, "chief@site.example");
        // The rules are run directly on the filled form first, so that a failure names the refused
        // field instead of showing up as a dialog that stays open.
        EXPECT_EQ(corvina::SetupField::None,
                  corvina::CheckQuillaSetup(setup.Form(), *setup.m_pSetup, *setup.m_pComm, nullptr).refused);
        ASSERT_TRUE(testing_ui::ClickControl(dialog, IDOK));
    });
    frame->SendMessage(WM_COMMAND, corvina::ID_SETUP, 0);
    const tagSetupForQuilla& setup = *frame->QuillaSetup();
    EXPECT_EQ(2, setup.nCheckPeriod);
    EXPECT_EQ(1, setup.nCheckPeriodUnit);
    // The schedule is counted from the moment of OK, a minute after the start, and not from the
    // time of the last plan.
    EXPECT_EQ(Now() + 2 * 3600, frame->NextCheckTime());
    const tagSetupForQuillaComm& comm = *frame->QuillaComm();
    EXPECT_EQ(1, comm.nSmtpAuth);
    EXPECT_EQ("watch", osprane::ReadField(comm.szMailUser));
    EXPECT_EQ(Bytes(setup), TempStation::ReadFile(data / "SetupQuilla.dat"));
    EXPECT_EQ(Bytes(comm), TempStation::ReadFile(data / "CommSetupQuilla.dat"));
}

// The mail and dial-up edits show their fields in the station's code page and take no more than
// a field holds before its zero, in whole characters: what OK stores is what the edit showed.
TEST_F(QuillaTest, SetupEditsTakeWhatTheirFieldsHoldInTheCodePage) {
    const std::string ga = "\xEA\xB0\x80"; // a Korean syllable: two bytes in the Korean page
    // The code page holds for the whole process. The destructor resets it even when an assertion
    // leaves the test early, so later tests do not run in CP949.
    struct PageBack {
        ~PageBack() { plat::SetAnsiCodePage(""); }
    } pageBack;
    ASSERT_TRUE(plat::SetAnsiCodePage("CP949"));
    ASSERT_TRUE(MakeFrame());
    osprane::WriteField(frame->QuillaComm()->szMailUser, "\xB0\xA1\xB3\xAA"); // two syllables
    std::string typed;
    // Sixteen syllables, one more than the field can take.
    for (int i = 0; i < 16; ++i)
        typed += ga;
    prompter.AnswerModal(IDOK, [&](CWnd& dialog) {
        EXPECT_EQ(dialog.GetDlgItemText(CQuillaSetupDlg::IDC_MAIL_ID), ga + "\xEB\x82\x98");
        // Turning authentication on enables the ID edit, which must accept the typing below.
        ASSERT_TRUE(testing_ui::ClickControl(dialog, CQuillaSetupDlg::IDC_AUTH));
        auto* id = static_cast<CEdit*>(dialog.GetDlgItem(CQuillaSetupDlg::IDC_MAIL_ID));
        id->SetFocus();
        // Selects the whole text, so the typing replaces the two syllables instead of adding to
        // them.
        id->SetSel(0, -1);
        testing_ui::TypeText(*id, typed);
        // Fifteen syllables take 30 bytes in the Korean page, and a sixteenth would need 32 where
        // 31 are free. The edit itself returns UTF-8, at three bytes a syllable, so the limit
        // cannot be counted on its text.
        EXPECT_EQ(id->GetWindowText(), typed.substr(0, 15 * ga.size())) << "31 bytes hold 15 syllables";
        dialog.SetDlgItemText(CQuillaSetupDlg::IDC_MAIL_SERVER, "smtp.site.example");
        dialog.SetDlgItemText(CQuillaSetupDlg::IDC_MAIL_PASSWORD, "secret");
        dialog.SetDlgItemText(CQuillaSetupDlg::IDC_REPORT_MAIL, "chief@site.example");
        ASSERT_TRUE(testing_ui::ClickControl(dialog, IDOK));
    });
    frame->SendMessage(WM_COMMAND, corvina::ID_SETUP, 0);
    std::string held;
    for (int i = 0; i < 15; ++i)
        held += "\xB0\xA1";
    const tagSetupForQuillaComm& comm = *frame->QuillaComm();
    // Compares the full 32 bytes of the field: 30 of text and two zeros, with no half syllable in
    // the odd byte.
    EXPECT_EQ(std::string(comm.szMailUser, sizeof comm.szMailUser), held + std::string(2, '\0'));
}

TEST_F(QuillaTest, ExitIsRefusedWhileAMailIsSent) {
    ASSERT_TRUE(MakeFrame());
    // Marks a mail as under way without sending one, so the test decides when it ends.
    frame->BeginNotifying();
    prompter.AnswerMessageBox(IDOK);
    frame->SendMessage(WM_COMMAND, corvina::ID_EXIT, 0);
    testing_ui::ProcessEvents();
    ASSERT_EQ(1u, prompter.Boxes().size());
    EXPECT_EQ("통보중엔 종료 하실수 없습니다.", prompter.Boxes()[0].text);
    ASSERT_NE(nullptr, CWnd::FromHandle(frameHwnd));

    // The close box waits for the mail's end and closes then.
    frame->SendMessage(WM_CLOSE, 0, 0);
    testing_ui::ProcessEvents();
    ASSERT_NE(nullptr, CWnd::FromHandle(frameHwnd));
    // The close was remembered, not refused as the Exit command was. Ending the mail lets it go
    // ahead on the next turn of the loop.
    frame->EndNotifying();
    testing_ui::ProcessEvents();
    EXPECT_EQ(nullptr, CWnd::FromHandle(frameHwnd));
    frame = nullptr;
}

TEST_F(QuillaTest, TheScheduleChecksEverySiteAndAnUnreachableDvrIsDown) {
    // Nothing listens at the sites' status port.
    plat::net::TcpListener probe;
    // Takes a free port and gives it up again, so that the checks are sent to a port where
    // connections are refused.
    ASSERT_EQ(0, probe.Listen("127.0.0.1", 0));
    ASSERT_TRUE(plat::WritePortText(plat::PortId::Corvina, std::to_string(probe.Port())));
    probe.Close();
    ASSERT_TRUE(MakeFrame());
    const int64_t due = frame->NextCheckTime();
    // Goes to one second before the check is due. With a period of 1800 seconds that is a step of
    // 1799 seconds, passed in milliseconds.
    testing_ui::AdvanceTime(static_cast<uint32_t>(due - Now() - 1) * 1000);
    EXPECT_FALSE(frame->CheckProcessor().IsProcessingNow());
    EXPECT_EQ(0, StateView()->List().GetItemCount());

    // Each turn adds a simulated second, the first of which reaches the due time. Two rows alone
    // do not end the wait: the next check must also have been planned, which shows that the round
    // is over.
    ASSERT_TRUE(TurnUntil([&] {
        testing_ui::AdvanceTime(1000);
        return StateView()->List().GetItemCount() == 2 && frame->NextCheckTime() > due;
    }));
    for (size_t site = 0; site < 2; ++site)
        EXPECT_EQ(2, StateView()->RowPicture(StateView()->RowOfSite(site))) << "site " << site;
    // What the operator sees: the red picture of a down DVR at the head of the row.
    CListCtrl& rows = StateView()->List();
    CRect row;
    rows.GetItemRect(0, &row, LVIR_BOUNDS);
    const QImage image = testing_ui::Grab(rows);
    ASSERT_FALSE(image.isNull());
    // Ten pixels in from the row's left edge, at half its height, falls on the picture. The limits
    // below are loose, so they test for red and not for one exact shade.
    const QColor picture = image.pixelColor(row.left + 2 + 8, row.CenterPoint().y);
    EXPECT_GT(picture.red(), 150) << picture.name().toStdString();
    EXPECT_LT(picture.green(), 80) << picture.name().toStdString();
    EXPECT_EQ(2, ErrView()->List().GetItemCount());
    EXPECT_EQ(2u, frame->ErrorHistory().size());
    EXPECT_EQ(HistoryBytes(), HistoryFile());
    EXPECT_EQ(Now() + 30 * 60, frame->NextCheckTime());
}

// A site that answers: the check reads its cameras and ends the link on the window's thread, which
// never waits there for the link's reader to end (the test fails on such a wait).
TEST_F(QuillaTest, TheScheduleReadsAnAnsweringSitesCamerasAndEndsItsLinkWithoutWaiting) {
    statussite::StatusSite site;
    statussite::SitePlan plan;
    plan.database = station.Root() / "site.db";
    ASSERT_TRUE(site.Start(plan));
    // Both sites are checked at this one port and differ only in address. It must be written
    // before the frame starts its checks.
    ASSERT_TRUE(plat::WritePortText(plat::PortId::Corvina, std::to_string(site.Port())));
    // Cameras count from 0 here, as in nCameraState, so these two calls set the states that are
    // read from elements 0 and 1 below.
    ASSERT_TRUE(site.Run([](statussite::SiteParts& parts) {
        parts.cameras.SetOn(0);
        parts.cameras.SetVideoLoss(1);
    }));
    ASSERT_TRUE(MakeFrame());
    const int64_t due = frame->NextCheckTime();
    testing_ui::AdvanceTime(static_cast<uint32_t>(due - Now() - 1) * 1000);
    // The same wait as for the unreachable sites: both rows are present and the next round is
    // planned, so A1's cameras have been read by then.
    ASSERT_TRUE(TurnUntil([&] {
        testing_ui::AdvanceTime(1000);
        return StateView()->List().GetItemCount() == 2 && frame->NextCheckTime() > due;
    }));
    EXPECT_EQ(1, Site(0).nConnected);
    EXPECT_EQ(corvina::kCameraOn, Site(0).nCameraState[0]);
    EXPECT_EQ(corvina::kCameraVideoLoss, Site(0).nCameraState[1]);
    EXPECT_EQ(0, Site(1).nConnected) << "nothing answers at the second site's address";
    site.Stop();
}

} // namespace
