// What the AVI export's fuzz target and benchmark run the backup thread with: the engine's window
// that keeps whether the backup came back to idle (the end of an export), and a backup thread whose
// owner's calls do nothing but, at the most, report the state.
#pragma once

#include "libs/engine/BackupData.h"
#include "libs/engine/EngineWindow.h"
#include "libs/engine/VThreadBackup.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <utility>

namespace avi_export_support {

// Keeps whether the backup state came back to idle, from any thread.
class IdleWindow : public CEngineWindow {
public:
    void PostMessage(uint32_t message, uintptr_t wParam, intptr_t) override { Note(message, wParam); }
    void SendMessage(uint32_t message, uintptr_t wParam, intptr_t) override { Note(message, wParam); }

    // Waits up to ms for the idle state and takes it, so that the next wait is for the next one;
    // false when it did not come in time.
    bool WaitIdle(std::chrono::milliseconds ms) {
        std::unique_lock lock(m_lock);
        if (!m_changed.wait_for(lock, ms, [&] { return m_idle; }))
            return false;
        m_idle = false;
        return true;
    }

private:
    void Note(uint32_t message, uintptr_t wParam) {
        if (message != WM_BACKUP_STATE || wParam != BACKUP_STATE_IDLE)
            return;
        std::lock_guard guard(m_lock);
        m_idle = true;
        m_changed.notify_all();
    }
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_idle = false;
};

// The backup thread of an export; onState, when given, hears each state it reports.
class ExportThread : public CVThreadBackup {
public:
    explicit ExportThread(std::function<void(long)> onState = {}) : m_onState(std::move(onState)) {}
    ~ExportThread() override { EndThread(); }
    void OnBackupState(long state) override {
        if (m_onState)
            m_onState(state);
    }
    void OnBackupNotify(long) override {}
    void OnCopyFinished(const std::string&) override {}

private:
    std::function<void(long)> m_onState;
};

} // namespace avi_export_support
