// The backup server's main window: clients on 127.0.0.1 come and go in the client list, the
// sessions' reports from their own threads reach the list and the log box on the UI thread,
// closing asks while clients are connected, the About box sits on the system menu, and a second
// server ends before it shows anything.
#include "platform/base/LocalMessage.h"
#include "platform/ui/EventLoop.h"
#include "platform/ui/LocalMessageLink.h"
#include "platform/ui/Menu.h"
#include "programs/backupserver/ServerStrings.h"
#include "programs/backupserver/window/BackupServerAboutDlg.h"
#include "programs/backupserver/window/ClientListCtrl.h"
#include "programs/backupserver/window/tests/ServerWindowFixture.h"
#include "testing/ScopedEnv.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QScrollBar>

#include <thread>

using namespace tandrel_window_test;

namespace {

using Table = std::vector<std::vector<std::string>>;

TEST_F(ServerWindowTest, ClientOnLoopbackComesAndGoesInTheList) {
    ASSERT_EQ(window->GetServer()->ChangePassword("", "secret", "secret"), CServerSettings::kPasswordChanged);
    testing_ui::ProcessEvents();
    const struct {
        const char* password;
        bool accepted;
        std::vector<std::string> lines; // what the log box says of the login
    } cases[] = {
        {"secret", true, {"127.0.0.1 : Connected"}},
        {"wrong", false, {"127.0.0.1 : Connected", "127.0.0.1 : Refused: wrong password (1 in a row)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.password);
        // The log box keeps its lines across the cases, so each case compares against what stood
        // there before it connected.
        std::vector<std::string> lines = LogLines();
        tandrel_test::RawClient client;
        ASSERT_TRUE(Connect(client));
        EXPECT_EQ(Login(client, c.password, "Nightly"), c.accepted);
        // The row and the log lines are queued before the answer goes out.
        testing_ui::ProcessEvents();
        const Table expected = c.accepted ? Table{{"127.0.0.1(raw)", "Nightly", "", "0/0"}} : Table{};
        EXPECT_EQ(Rows(), expected);
        lines.insert(lines.end(), c.lines.begin(), c.lines.end());
        EXPECT_EQ(LogLines(), lines);

        client.Close();
        // The end of the connection is reported from a session's thread, so the test waits for one
        // line more than it has just checked. The wait is bounded, and running out of it ends the
        // test here.
        ASSERT_TRUE(WaitUntil([&] { return LogLines().size() == lines.size() + 1; }));
        EXPECT_EQ(LogLines().back(), "127.0.0.1 : Disconnected");
        EXPECT_EQ(Clients().GetItemCount(), 0);
    }
}

TEST_F(ServerWindowTest, SessionReportsFromOtherThreadsAreShownOnTheWindowsThread) {
    const struct {
        // The steps build on each other: rows is the whole list after the step, not only what
        // changed. In an upload report the fourth value is the total and the fifth the part done,
        // so 1000 and 400 show as "400/1000"; in an AVI report the last value is a percentage,
        // 50.0 showing as "50.00 %".
        std::function<void(CBackupServerView&)> report;
        Table rows;
    } steps[] = {
        {[](CBackupServerView& v) {
             v.AddSession({"10.0.0.5(site-1)", "Nightly", "", 0, 0, 0});
         },
         {{"10.0.0.5(site-1)", "Nightly", "", "0/0"}}},
        {[](CBackupServerView& v) {
             v.AddSession({"10.0.0.6(site-2)", "Weekly", "", 0, 0, 0});
         },
         {{"10.0.0.5(site-1)", "Nightly", "", "0/0"}, {"10.0.0.6(site-2)", "Weekly", "", "0/0"}}},
        // While data flows a session knows itself by its bare address.
        {[](CBackupServerView& v) {
             v.UpdateUpload({"10.0.0.6", "", "D:\\vdb\\a.dat", 1000, 400, 0});
         },
         {{"10.0.0.5(site-1)", "Nightly", "", "0/0"},
          {"10.0.0.6(site-2)", "Weekly", "D:\\vdb\\a.dat", "400/1000"}}},
        {[](CBackupServerView& v) {
             v.UpdateAviProgress({"10.0.0.5", "", "C:\\avi\\cam3.avi", 0, 0, 50.0f});
         },
         {{"10.0.0.5(site-1)", "Nightly", "C:\\avi\\cam3.avi", "50.00 %"},
          {"10.0.0.6(site-2)", "Weekly", "D:\\vdb\\a.dat", "400/1000"}}},
        {[](CBackupServerView& v) {
             // No row begins with this address, so the update is dropped and creates no row.
             v.UpdateUpload({"10.0.0.9", "", "E:\\x.dat", 5, 1, 0});
         },
         {{"10.0.0.5(site-1)", "Nightly", "C:\\avi\\cam3.avi", "50.00 %"},
          {"10.0.0.6(site-2)", "Weekly", "D:\\vdb\\a.dat", "400/1000"}}},
        {[](CBackupServerView& v) { v.RemoveSession(""); },
         {{"10.0.0.5(site-1)", "Nightly", "C:\\avi\\cam3.avi", "50.00 %"},
          {"10.0.0.6(site-2)", "Weekly", "D:\\vdb\\a.dat", "400/1000"}}},
        {[](CBackupServerView& v) { v.RemoveSession("10.0.0.5"); },
         {{"10.0.0.6(site-2)", "Weekly", "D:\\vdb\\a.dat", "400/1000"}}},
    };
    // What the server said at its start stays above the sessions' lines.
    testing_ui::ProcessEvents();
    std::vector<std::string> lines = LogLines();
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        const Table before = Rows();
        std::thread session([&] { steps[i].report(*window); });
        // Joining first makes sure the report was fully handed over. The UI thread has processed
        // nothing since, so an unchanged list shows that the report was queued and not applied by
        // the calling thread.
        session.join();
        EXPECT_EQ(Rows(), before) << "nothing is shown from the session's thread";
        testing_ui::ProcessEvents();
        EXPECT_EQ(Rows(), steps[i].rows);
    }

    // Both lines come from one thread and must appear in the order they were sent; the box stays
    // as it was until events are processed.
    std::thread session([&] {
        for (const char* line : {"10.0.0.7 : Connected", "10.0.0.7 : Disconnected"})
            window->AddLogLine(line);
    });
    session.join();
    EXPECT_EQ(LogLines(), lines);
    testing_ui::ProcessEvents();
    lines.insert(lines.end(), {"10.0.0.7 : Connected", "10.0.0.7 : Disconnected"});
    EXPECT_EQ(LogLines(), lines);
}

TEST_F(ServerWindowTest, LogBoxShowsItsLastLine) {
    testing_ui::ProcessEvents();
    const size_t startLines = LogLines().size();
    std::thread session([&] {
        // Enough lines to overflow the box, which the scroll range check below relies on.
        for (int i = 0; i < 200; ++i)
            window->AddLogLine("line " + std::to_string(i));
    });
    session.join();
    testing_ui::ProcessEvents();
    const std::vector<std::string> lines = LogLines();
    ASSERT_EQ(lines.size(), startLines + 200u);
    EXPECT_EQ(lines[startLines], "line 0");
    EXPECT_EQ(lines.back(), "line 199");
    auto* box = qobject_cast<QPlainTextEdit*>(window->GetDlgItem(CBackupServerDlg::IDC_LOG)->GetWidget());
    ASSERT_NE(box, nullptr);
    // With nothing to scroll, value and maximum would both be 0 and the next check would prove
    // nothing.
    EXPECT_GT(box->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(box->verticalScrollBar()->value(), box->verticalScrollBar()->maximum())
        << "scrolled to the end";
    EXPECT_TRUE(box->textCursor().atEnd());
    EXPECT_TRUE(box->viewport()->rect().contains(box->cursorRect())) << "the last line shows";
}

TEST_F(ServerWindowTest, ClientListFindsRowsByTheBeginningOfTheirClientText) {
    auto* list = dynamic_cast<CClientListCtrl*>(window->GetDlgItem(CBackupServerDlg::IDC_CLIENT_LIST));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetHeaderCtrl()->GetItemCount(), 4);
    const struct {
        const char* heading;
        int width;
    } columns[] = {{"Client information", 120},
                   {"Backup title", 120},
                   {"Upload file name", 489},
                   {"Upload progress rate", 140}};
    for (int c = 0; c < 4; ++c) {
        LVCOLUMN column{};
        char heading[64] = {};
        column.mask = LVCF_TEXT;
        column.pszText = heading;
        column.cchTextMax = sizeof heading;
        ASSERT_TRUE(list->GetColumn(c, &column));
        EXPECT_STREQ(heading, columns[c].heading);
        EXPECT_EQ(list->GetColumnWidth(c), columns[c].width);
    }
    list->AddSession({"10.0.0.5(a)", "T", "", 0, 0, 0});
    // The list is called directly on the UI thread here, so the change is in place on return and
    // no events need processing. The answer is the row's index, 0 for the only row, or -1 when no
    // client text begins with the address.
    EXPECT_EQ(list->UpdateUpload({"10.0.0.5", "", "f", 2, 1, 0}), 0);
    EXPECT_EQ(list->UpdateAviProgress({"10.0.0.8", "", "f", 0, 0, 12.345f}), -1);
    // The full client text counts as a beginning of itself. As a float 12.345 lies slightly
    // higher, at about 12.3450003, so two decimals round up to 12.35. The new file and percentage
    // replace those of the upload reported before.
    EXPECT_EQ(list->UpdateAviProgress({"10.0.0.5(a)", "", "g.avi", 0, 0, 12.345f}), 0);
    EXPECT_EQ(Row(0), (std::vector<std::string>{"10.0.0.5(a)", "T", "g.avi", "12.35 %"}));
}

TEST_F(ServerWindowTest, ClosingAsksWhileClientsAreConnected) {
    GivePassword();
    tandrel_test::RawClient client;
    ASSERT_TRUE(Connect(client));
    ASSERT_TRUE(Login(client, tandrel_test::kPassword, "Nightly"));
    testing_ui::ProcessEvents();
    ASSERT_TRUE(window->IsWindowVisible());
    const struct {
        const char* way;
        std::function<void()> close;
    } ways[] = {
        {"close box", [&] { window->GetWidget()->close(); }},
        {"system menu", [&] { ::SendMessage(window->m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0); }},
        {"Esc", [&] { testing_ui::PressKey(*window, Qt::Key_Escape); }},
        {"Exit", [&] { ChooseMenuItem("&Exit"); }},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        const size_t asked = prompter.Boxes().size();
        // Queued before closing, as the box comes up within the call. Cancel leaves the window
        // open, so the next way starts from the same state.
        prompter.AnswerMessageBox(IDCANCEL);
        w.close();
        ASSERT_EQ(prompter.Boxes().size(), asked + 1);
        EXPECT_EQ(prompter.Boxes().back().text, "Do you want to stop backup working ?");
        EXPECT_EQ(prompter.Boxes().back().caption, "V-Dizude Backup Server");
        EXPECT_EQ(prompter.Boxes().back().type, MB_OKCANCEL | MB_ICONQUESTION);
        EXPECT_TRUE(window->IsWindowVisible()) << "Cancel keeps the server";
    }
    // OK comes last because it closes the window, which the loop above still needed.
    prompter.AnswerMessageBox(IDOK);
    ::SendMessage(window->m_hWnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(window->IsWindowVisible());
}

TEST_F(ServerWindowTest, WithoutClientsTheWindowClosesAtOnceAndEnterKeepsIt) {
    // In a dialog Enter normally means OK and would close it. The key is tried before the Exit
    // command, while there is still a window to keep.
    testing_ui::PressKey(*window, Qt::Key_Return);
    EXPECT_TRUE(window->IsWindowVisible()) << "the window has no OK button";
    ChooseMenuItem("&Exit");
    EXPECT_FALSE(window->IsWindowVisible());
    EXPECT_TRUE(prompter.Boxes().empty());
}

TEST_F(ServerWindowTest, MenuAndSystemMenuHoldTheServersCommands) {
    for (const char* item : {"Change &Password", "Backup &log", "&Exit"})
        EXPECT_NE(MenuItem(item), nullptr) << item;
    CMenu* systemMenu = CMenu::FromHandle(::GetSystemMenu(window->m_hWnd, FALSE));
    ASSERT_NE(systemMenu, nullptr);
    // The About item is expected at the very end of the menu, so it is looked up by position. A
    // separator reports the identifier 0.
    const int last = systemMenu->GetMenuItemCount() - 1;
    EXPECT_EQ(systemMenu->GetMenuItemID(last), CBackupServerDlg::IDM_ABOUTBOX);
    EXPECT_EQ(systemMenu->GetMenuItemID(last - 1), 0u) << "a separator before it";
    std::string text;
    systemMenu->GetMenuString(CBackupServerDlg::IDM_ABOUTBOX, text, MF_BYCOMMAND);
    EXPECT_EQ(text, "Tandrel Information(&A)...");

    prompter.AnswerModal(IDOK, [](CWnd& about) {
        EXPECT_EQ(about.GetWindowText(), "Tandrel Information");
        EXPECT_EQ(about.GetDlgItemText(CBackupServerAboutDlg::IDC_VERSION_TEXT), "Tandrel Version 1.008");
        testing_ui::ClickControl(about, IDOK);
    });
    testing_ui::PressKey(*window, Qt::Key_Space, Qt::AltModifier);
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(popup, nullptr);
    QAction* about = nullptr;
    for (QAction* action : popup->actions())
        if (action->text() == "Tandrel Information(&A)...")
            about = action;
    ASSERT_NE(about, nullptr);
    // The command runs once the menu has closed and events are processed; the handler queued above
    // then answers the dialog.
    about->trigger();
    popup->close();
    testing_ui::ProcessEvents();
    EXPECT_EQ(prompter.ModalRuns(), 1);
}

TEST_F(ServerWindowTest, PortTakenIsToldInTheLogBox) {
    window->DestroyWindow();
    window.reset();
    plat::net::TcpListener other;
    // Port 0 takes a free port and Port() tells which one. The new window is given that number and
    // must fail to listen on it for as long as this listener lives.
    ASSERT_EQ(other.Listen("127.0.0.1", 0), plat::net::kNetOk);
    window = std::make_unique<WatchedServerDlg>(other.Port());
    // Creation succeeds although the server cannot listen: the failure is told in the log box, and
    // the server object exists with no sessions.
    ASSERT_TRUE(window->Create());
    testing_ui::ProcessEvents();
    EXPECT_EQ(LogLines(),
              std::vector<std::string>{"Cannot listen for clients on port " + std::to_string(other.Port())});
    EXPECT_EQ(window->GetServer()->GetSessionCount(), 0u);
}

TEST_F(ServerWindowTest, ClientProgramFindsTheWindowByTitleAndRestoresIt) {
    ASSERT_TRUE(ui::FindProgramWindow(kBackupServerTitle));
    window->ShowWindow(SW_MINIMIZE);
    ASSERT_TRUE(window->IsIconic());
    // The About box's menu command is the window's own: another program cannot open it. It is
    // posted first, so once the restore has arrived it would have arrived too.
    std::thread client([] {
        // The post itself succeeds, as the window can be found by its title; that the window
        // ignores the command shows in the modal count at the end.
        EXPECT_TRUE(
            plat::PostLocalMessage(kBackupServerTitle, WM_SYSCOMMAND, CBackupServerDlg::IDM_ABOUTBOX, 0));
        EXPECT_TRUE(ui::PostProgramSysCommand(kBackupServerTitle, SC_RESTORE));
    });
    client.join();
    // The messages arrive through the event loop, so it is turned until the window is restored.
    // The limit of 2000 turns keeps a lost message from hanging the test.
    for (int turn = 0; turn < 2000 && window->IsIconic(); ++turn)
        ui::TurnQtLoop(5);
    EXPECT_FALSE(window->IsIconic());
    EXPECT_TRUE(window->IsWindowVisible());
    EXPECT_EQ(prompter.ModalRuns(), 0);
}

TEST_F(ServerWindowTest, SecondServerEndsBeforeShowingAnything) {
    // The window of this test is the first server.
    CBackupServerApp app;
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(prompter.ModalRuns(), 0);
}

// The application object that records its steps and the main window it runs.
class StepsApp : public CBackupServerApp {
public:
    std::vector<std::string> steps;
    BOOL InitInstance() override {
        // Each override notes its step before handing on to the base class, so the list has the
        // order in which the steps began.
        steps.push_back("InitInstance");
        return CBackupServerApp::InitInstance();
    }
    int Run() override {
        steps.push_back("Run");
        return CBackupServerApp::Run();
    }
    int ExitInstance() override {
        steps.push_back("ExitInstance");
        return CBackupServerApp::ExitInstance();
    }
};

TEST_F(ServerWindowTest, ServerRunsItsWindowFromTheApplicationObject) {
    // No server runs now: the program's own window comes up, as its main window, until it closes.
    window->DestroyWindow();
    // With the fixture's window still open, the application would stop in InitInstance like the
    // second server above.
    window.reset();
    // Constructing the object makes it the current application, as in MFC, so AfxWinMain needs no
    // reference to it.
    StepsApp app;
    std::string title;
    prompter.AnswerModal(IDCANCEL, [&](CWnd& main) {
        EXPECT_EQ(AfxGetApp()->m_pMainWnd, &main);
        // The title is copied while the window exists, because it is compared only after
        // AfxWinMain has returned.
        title = main.GetWindowText();
    });
    EXPECT_EQ(AfxWinMain(0, nullptr), 0);
    EXPECT_EQ(title, "V-Dizude Backup Server");
    EXPECT_EQ(prompter.ModalRuns(), 1);
    // The modal window was the program's loop: no message loop follows it.
    EXPECT_EQ(app.steps, (std::vector<std::string>{"InitInstance", "ExitInstance"}));
    EXPECT_EQ(app.m_pMainWnd, nullptr);
}

TEST_F(ServerWindowTest, MessageTextsFollowTheUsersLanguage) {
    // The region decides for Chinese: zh_TW gives TAIWAN and zh_CN gives CHINESE. Spanish as used
    // in Mexico gives SPANISH, and German falls back to ENGLISH.
    const struct {
        const char* locale;
        uint32_t id;
        const char* text;
    } cases[] = {
        {"en_US.UTF-8", tandrel::IDS_LANGUAGE_NAME, "ENGLISH"},
        {"ko_KR.UTF-8", tandrel::IDS_LANGUAGE_NAME, "KOREAN"},
        {"ko_KR.UTF-8", tandrel::IDS_VERSION, "1.008"},
        {"zh_TW.UTF-8", tandrel::IDS_LANGUAGE_NAME, "TAIWAN"},
        {"zh_CN.UTF-8", tandrel::IDS_LANGUAGE_NAME, "CHINESE"},
        {"es_MX.UTF-8", tandrel::IDS_LANGUAGE_NAME, "SPANISH"},
        {"fr_FR.UTF-8", tandrel::IDS_OLD_PASSWORD_MISMATCH, "Missmatch old password"},
        {"de_DE.UTF-8", tandrel::IDS_LANGUAGE_NAME, "ENGLISH"},
    };
    for (const auto& c : cases) {
        // LC_ALL outranks the other locale variables, so a case does not depend on the machine's
        // settings. The language is worked out anew as the variable changes, with no restart of
        // the program.
        testing_support::ScopedEnv locale("LC_ALL", c.locale);
        EXPECT_EQ(LoadResString(c.id), c.text) << c.locale;
    }
    testing_support::ScopedEnv korean("LC_ALL", "ko_KR.UTF-8");
    for (uint32_t id : {tandrel::IDS_OLD_PASSWORD_MISMATCH, tandrel::IDS_VERIFY_PASSWORD_MISMATCH,
                        tandrel::IDS_STOP_BACKUP_QUESTION}) {
        const std::string text = LoadResString(id);
        // Checked separately, since an empty text would also differ from the English one and pass
        // the next check.
        EXPECT_FALSE(text.empty());
        EXPECT_NE(text, LoadResStringInLanguage(id, kLanguageEnglish)) << "Korean has its own " << id;
    }
}

} // namespace
