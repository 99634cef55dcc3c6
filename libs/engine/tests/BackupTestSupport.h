// Support of the backup tests: a backup thread that records its notices, a window that records
// the engine's messages, schedules with their media, and a station in UTC whose drives C: (the
// store), E: and F: (media) exist.
#pragma once

#include "libs/engine/AviBackupMaker.h"
#include "libs/engine/BackupData.h"
#include "libs/engine/EngineWindow.h"
#include "libs/engine/VThreadBackup.h"
#include "libs/engine/tests/RecoveryStoreSupport.h"
#include "platform/base/DriveMap.h"
#include "platform/setupfiles/BackupRecords.h"
#include "testing/ScopedEnv.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

namespace backup_test {

inline constexpr uint32_t kWaitMs = 60000;

struct Message {
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
    bool operator==(const Message&) const = default;
};

// Records posted and sent messages in the order they came, from any thread.
class RecordingWindow : public CEngineWindow {
public:
    void PostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override {
        Record({message, wParam, lParam});
    }
    void SendMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override {
        Record({message, wParam, lParam});
    }

    std::vector<Message> Messages() const {
        std::lock_guard guard(m_lock);
        return m_messages;
    }
    // Waits until a message equal to m has come.
    bool WaitFor(const Message& m, uint32_t ms = kWaitMs) {
        std::unique_lock lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::milliseconds(ms), [&] {
            for (const Message& x : m_messages)
                if (x == m)
                    return true;
            return false;
        });
    }
    void Clear() {
        std::lock_guard guard(m_lock);
        m_messages.clear();
    }

private:
    void Record(const Message& m) {
        std::lock_guard guard(m_lock);
        m_messages.push_back(m);
        m_changed.notify_all();
    }
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<Message> m_messages;
};

// A backup thread that records what it tells its owner.
class TestBackupThread : public CVThreadBackup {
public:
    ~TestBackupThread() override { EndThread(); }

    void OnBackupState(long state) override {
        std::lock_guard guard(m_lock);
        states.push_back(state);
    }
    void OnBackupNotify(long /*value*/) override {}
    void OnCopyFinished(const std::string& folder) override {
        {
            std::lock_guard guard(m_lock);
            copies.push_back(folder);
            progress.push_back(GetProgressBytes());
        }
        if (onCopy)
            onCopy();
    }
    std::vector<long> States() const {
        std::lock_guard guard(m_lock);
        return states;
    }
    std::vector<int64_t> Progress() const {
        std::lock_guard guard(m_lock);
        return progress;
    }

    using CVThreadBackup::BackupInitInfo;
    using CVThreadBackup::m_Schedule;
    // True while a local AVI export runs and its maker has been asked to stop.
    bool MakerStopRequested() {
        std::lock_guard guard(m_makerLock);
        return m_pAviMaker && m_pAviMaker->IsStopRequested();
    }

    std::function<void()> onCopy; // runs on the backup thread after each copied box
    std::vector<std::string> copies;

private:
    mutable std::mutex m_lock;
    std::vector<long> states;
    std::vector<int64_t> progress;
};

inline tagBACKUP_MEDIA LocalMedium(const char* name, const char* drive) {
    tagBACKUP_MEDIA m{};
    std::strncpy(m.szName, name, sizeof m.szName - 1);
    std::strncpy(m.szDrive, drive, sizeof m.szDrive - 1);
    m.dwType = BACKUP_MEDIA_LOCAL;
    return m;
}

inline BACKUP_SCHEDULE3 Schedule(const char* title, const CVTime& start, const CVTime& end,
                                 int32_t dataKind = 1001) {
    BACKUP_SCHEDULE3 s{};
    std::strncpy(s.szTitle, title, sizeof s.szTitle - 1);
    s.lStartDay = start.GetTotalDay();
    s.lStartCsec = start.GetCSecPDay();
    s.lEndDay = end.GetTotalDay();
    s.lEndCsec = end.GetCSecPDay();
    s.guidSite = recovery_test::kSite;
    s.lDataKind = dataKind;
    return s;
}

// A station in UTC with drives C:, E: and F:.
class BackupStation {
public:
    BackupStation() {
        for (char d : {'C', 'E', 'F'})
            std::filesystem::create_directories(plat::DriveFolder(d));
    }
    static std::filesystem::path Local(const std::string& windowsPath) {
        return plat::ToLocalPath(windowsPath);
    }

private:
    testing_support::ScopedTimeZone m_zone{"UTC"};
    testing_support::TempStation m_station;
};

} // namespace backup_test
