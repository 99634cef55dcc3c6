// The backup server's main window offscreen on a fresh station root, its server listening on
// 127.0.0.1 (any free port), with helpers that read the client list and the log box and find the
// items of the menu bar. The sessions report from their own threads; the window below signals an
// event after each report of a session's end, so a test waits for it without sleeping.
#pragma once

#include "platform/base/Event.h"
#include "platform/base/Settings.h"
#include "platform/strings/ResString.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/Prompter.h"
#include "programs/backupserver/tests/ServerFixture.h"
#include "programs/backupserver/window/BackupServerApp.h"
#include "programs/backupserver/window/BackupServerDlg.h"
#include "testing/FreePort.h"
#include "testing/TempStation.h"
#include "testing/ui/Input.h"
#include "testing/ui/UiTest.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tandrel_window_test {

using tandrel_test::kWaitMs;

class WatchedServerDlg : public CBackupServerDlg {
public:
    using CBackupServerDlg::CBackupServerDlg;
    void AddLogLine(const std::string& text) override {
        CBackupServerDlg::AddLogLine(text);
        reported.Set();
    }
    void RemoveSession(const std::string& clientText) override {
        CBackupServerDlg::RemoveSession(clientText);
        reported.Set();
    }
    plat::Event reported{false, false};
};

class ServerWindowTest : public testing_ui::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        SetStringTableFolder(TANDREL_STRINGS_DIR);
        ui::SetApplicationTitle(CBackupServerApp::kAppName);
        plat::Settings::SetString(plat::Hive::LocalMachine, CServerSettings::kSettingsKey, "BindAddress",
                                  "127.0.0.1");
        // A port held on every address: a password moves the server to all addresses on it.
        window = std::make_unique<WatchedServerDlg>(heldPort.Port());
        ASSERT_TRUE(window->Create());
        ASSERT_NE(window->GetServer(), nullptr);
        port = window->GetServer()->GetPort();
        ASSERT_NE(port, 0);
    }
    void TearDown() override {
        // The window (and its server) goes while the whole object still answers the reports.
        if (window && window->m_hWnd)
            window->DestroyWindow();
        window.reset();
        SetStringTableFolder({});
        UiTest::TearDown();
    }

    CListCtrl& Clients() {
        return *dynamic_cast<CListCtrl*>(window->GetDlgItem(CBackupServerDlg::IDC_CLIENT_LIST));
    }
    std::vector<std::string> Row(int item) {
        std::vector<std::string> texts;
        for (int column = 0; column < 4; ++column)
            texts.push_back(Clients().GetItemText(item, column));
        return texts;
    }
    std::vector<std::vector<std::string>> Rows() {
        std::vector<std::vector<std::string>> rows;
        for (int item = 0; item < Clients().GetItemCount(); ++item)
            rows.push_back(Row(item));
        return rows;
    }
    // Gives the window's server a password (it starts with none, as installed, and lets nobody
    // in) and shows what that reports.
    void GivePassword() {
        ASSERT_EQ(window->GetServer()->ChangePassword("", tandrel_test::kPassword, tandrel_test::kPassword),
                  CServerSettings::kPasswordChanged);
        testing_ui::ProcessEvents();
    }
    // The lines of the log box.
    std::vector<std::string> LogLines() { return Lines(window->GetDlgItemText(CBackupServerDlg::IDC_LOG)); }
    static std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> lines;
        if (text.empty())
            return lines;
        size_t start = 0;
        for (;;) {
            const size_t end = text.find('\n', start);
            std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            lines.push_back(line);
            if (end == std::string::npos)
                return lines;
            start = end + 1;
        }
    }
    // Takes the window's reports in until the condition holds; each wait for a session's report
    // is bounded.
    bool WaitUntil(const std::function<bool()>& condition) {
        for (int round = 0; round < 100; ++round) {
            testing_ui::ProcessEvents();
            if (condition())
                return true;
            // The wait is a worker's: the window takes the reports in meanwhile.
            if (testing_ui::OffUiThread([&] { return window->reported.Wait(kWaitMs); }) != plat::kWaitObject0)
                break;
        }
        testing_ui::ProcessEvents();
        return condition();
    }
    // The raw client's calls wait on its socket: they are made off the UI thread, which keeps taking
    // the server's reports meanwhile.
    bool Connect(tandrel_test::RawClient& client) {
        return testing_ui::OffUiThread([&] { return client.Connect(port); });
    }
    bool Login(tandrel_test::RawClient& client, const char* password, const char* title) {
        return testing_ui::OffUiThread([&] { return client.Login(password, title); });
    }
    // An item of a popup of the menu bar, by its text.
    QAction* MenuItem(const char* text) {
        auto* bar = window->GetWidget()->findChild<QMenuBar*>();
        if (!bar)
            return nullptr;
        for (QAction* top : bar->actions())
            if (top->menu())
                for (QAction* item : top->menu()->actions())
                    if (item->text() == QString::fromUtf8(text))
                        return item;
        return nullptr;
    }
    // Chooses an item of the menu bar; the command runs once the menu has closed.
    void ChooseMenuItem(const char* text) {
        QAction* item = MenuItem(text);
        ASSERT_NE(item, nullptr) << text;
        item->trigger();
        testing_ui::ProcessEvents();
    }

    testing_support::TempStation station;
    // Held for the server while the test runs, so no other program takes it on any address.
    testing_support::HeldPort heldPort;
    std::unique_ptr<WatchedServerDlg> window;
    uint16_t port = 0;
};

} // namespace tandrel_window_test
