// A backup server on 127.0.0.1 with a fresh station root and a password, a view that records what the server
// shows, a transfer client that records its notices, and a raw client that speaks frames directly
// (RawClient.h).
#pragma once

#include "libs/filetransfer/ferrow/VFTClientSocket.h"
#include "libs/filetransfer/ferrow/VFileTransClientMain.h"
#include "libs/filetransfer/lanmere/FTMessages.h"
#include "platform/base/DriveMap.h"
#include "platform/base/Settings.h"
#include "programs/backupserver/BackupServerCore.h"
#include "programs/backupserver/tests/RawClient.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tandrel_test {

// A clock that moves only when told to, for the login delays.
class ManualClock {
public:
    CLoginThrottle::Clock::time_point Now() const {
        return CLoginThrottle::Clock::time_point{} + m_elapsed.load();
    }
    void Advance(std::chrono::milliseconds step) { m_elapsed.store(m_elapsed.load() + step); }

private:
    // A start well after the clock's epoch.
    std::atomic<std::chrono::milliseconds> m_elapsed{std::chrono::hours(1)};
};
// The password of the tests' server.
inline constexpr const char* kPassword = "night42";

class RecordingView : public CBackupServerView {
public:
    void AddLogLine(const std::string& text) override { Record(m_log, text); }
    void AddSession(const SessionRow& row) override {
        Record(m_rows, "add " + row.clientText + " " + row.title);
    }
    int UpdateUpload(const SessionRow& row) override {
        Record(m_rows, "upload " + row.currentFile + " " + std::to_string(row.receivedSize) + "/" +
                           std::to_string(row.totalSize));
        return 0;
    }
    int UpdateAviProgress(const SessionRow& row) override {
        Record(m_rows, "avi " + row.currentFile);
        return 0;
    }
    void RemoveSession(const std::string& clientText) override { Record(m_rows, "remove " + clientText); }

    std::vector<std::string> Log() const {
        std::lock_guard guard(m_lock);
        return {m_log.begin(), m_log.end()};
    }
    std::vector<std::string> Rows() const {
        std::lock_guard guard(m_lock);
        return {m_rows.begin(), m_rows.end()};
    }
    // Waits for a log or row line equal to text.
    bool WaitFor(const std::string& text, uint32_t ms = kWaitMs) { return WaitForCount(text, 1, ms); }
    // Waits until count log or row lines equal text (for a line that a test sees more than once).
    bool WaitForCount(const std::string& text, size_t count, uint32_t ms = kWaitMs) {
        std::unique_lock lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::milliseconds(ms), [&] {
            size_t seen = 0;
            for (const auto& l : m_log)
                seen += l == text ? 1 : 0;
            for (const auto& r : m_rows)
                seen += r == text ? 1 : 0;
            return seen >= count;
        });
    }

private:
    void Record(std::deque<std::string>& list, const std::string& text) {
        std::lock_guard guard(m_lock);
        list.push_back(text);
        m_changed.notify_all();
    }
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<std::string> m_log;
    std::deque<std::string> m_rows;
};

struct Notice {
    int32_t id = 0;
    intptr_t param1 = 0;
    uint32_t param2 = 0;
    std::vector<uint8_t> data;
};

class TestClient : public CVFileTransClientMain {
public:
    ~TestClient() override { RemoveAllClientSocket(); }

    void OnReceiveMsg(CVFTMsg& msg) override {
        Notice notice{msg.m_nID, msg.m_nParam1, msg.m_nParam2, {}};
        if (msg.m_pData && msg.m_nLength > 0)
            notice.data.assign(msg.m_pData, msg.m_pData + msg.m_nLength);
        // The data of a notice without auto-free belongs to the owner.
        if (msg.m_bAutoFree != 1)
            msg.Clear();
        std::lock_guard guard(m_lock);
        m_notices.push_back(std::move(notice));
        m_changed.notify_all();
    }

    // The next notice, whatever it is.
    std::optional<Notice> Next(uint32_t ms = kWaitMs) {
        std::unique_lock lock(m_lock);
        if (!m_changed.wait_for(lock, std::chrono::milliseconds(ms), [&] { return !m_notices.empty(); }))
            return std::nullopt;
        Notice n = std::move(m_notices.front());
        m_notices.pop_front();
        return n;
    }
    bool HasNotice() {
        std::lock_guard guard(m_lock);
        return !m_notices.empty();
    }

    void Request(int32_t id, uint32_t handle, const void* data = nullptr, int length = 0) {
        CVFTMsg msg;
        msg.CreateMsg(id, 0, handle, length, data, 1);
        Process(msg);
    }
    void Connect(const char* password, const char* title = "Nightly", const char* id = "site-7") {
        tagCONNECT_INFORMATION info{};
        info.threadTag = 77;
        std::strcpy(info.address, "127.0.0.1");
        std::strncpy(info.clientId, id, sizeof info.clientId);
        std::strncpy(info.title, title, sizeof info.title);
        std::strncpy(info.password, password, sizeof info.password);
        Request(VFTMSG_CONNECT, 0, &info, sizeof info);
    }
    // Connects and waits for the login answer: the connection's handle when accepted, else 0.
    uint32_t Login(const char* password, const char* title = "Nightly") {
        Connect(password, title);
        const auto answer = Next();
        if (!answer || answer->id != VFTMSG_LOGIN_ACCEPTED)
            return 0;
        return answer->param2;
    }
    void Upload(uint32_t handle, const std::filesystem::path& source, const std::string& destination,
                bool overwrite = true) {
        tagUPLOAD_FILE_INFO info{};
        std::strncpy(info.source, source.c_str(), sizeof info.source - 1);
        std::strncpy(info.destination, destination.c_str(), sizeof info.destination - 1);
        info.overwrite = overwrite ? 1 : 0;
        Request(VFTMSG_UPLOAD, handle, &info, sizeof info);
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<Notice> m_notices;
};

class ServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::Settings::SetString(plat::Hive::LocalMachine, CServerSettings::kSettingsKey, "BindAddress",
                                  "127.0.0.1");
        std::filesystem::create_directories(plat::DriveFolder('C'));
        std::filesystem::create_directories(plat::DriveFolder('D'));
        StartServer();
        // A server without a password lets nobody in: the tests' server has one.
        SetPassword(kPassword);
    }
    void TearDown() override { m_server.reset(); }

    // A new server on a new port, in place of the one running (which is stopped first), set up
    // further by configure before it starts.
    void StartServer(const std::function<void(CBackupServerCore&)>& configure = {}) {
        m_server.reset();
        m_server = std::make_unique<CBackupServerCore>(&m_view);
        m_server->SetCompressorLister([] {
            return std::vector<std::string>{"MPEG-4 part 2", "Microsoft MPEG-4 V2"};
        });
        if (configure)
            configure(*m_server);
        ASSERT_TRUE(m_server->Start(uint16_t{0}));
        m_port = m_server->GetPort();
        // The client finds the server's port where both ends read it.
        plat::Settings::SetString(plat::Hive::LocalMachine, ft::kPortKey, ft::kPortValue,
                                  std::to_string(m_port));
    }

    void SetPassword(const char* password) {
        ASSERT_EQ(m_server->ChangePassword(m_password, password, password),
                  CServerSettings::kPasswordChanged);
        m_password = password;
    }
    std::filesystem::path Local(const std::string& windowsPath) { return plat::ToLocalPath(windowsPath); }

    testing_support::TempStation m_station;
    std::string m_password;
    RecordingView m_view;
    // The clock a test gives the server for its login delays (SetLoginClock): the server's threads
    // read it until the server is gone, so it lives as long as the fixture.
    ManualClock m_clock;
    std::unique_ptr<CBackupServerCore> m_server;
    uint16_t m_port = 0;
};

} // namespace tandrel_test
