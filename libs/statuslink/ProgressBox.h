// What the progress box does, apart from its window: a text that is shown one second after it was
// last set, and a close that waits for its delay, also when they come before the window exists.
// The window (CProgressWnd, on the window layer) supplies the timers, the text control and the end
// of the dialog through ProgressBoxHost and hands its events here.
#pragma once

#include "libs/statuslink/MsgWindow.h"

#include <cstdint>
#include <string>

namespace osprane {

// (0, 0) to the box's owner: the user closed the box with Enter or Escape.
inline constexpr UINT WM_PROGRESS_CLOSED = 0x479;

class ProgressBoxHost {
public:
    virtual ~ProgressBoxHost() = default;
    virtual bool BoxExists() const = 0;
    virtual void SetBoxTimer(uintptr_t id, uint32_t ms) = 0;
    virtual void KillBoxTimer(uintptr_t id) = 0;
    virtual void ShowBoxText(const std::string& text) = 0;
    virtual void EndBox(int result) = 0;
};

class ProgressBox {
public:
    static constexpr uintptr_t kTimerClose = 10001;
    static constexpr uintptr_t kTimerTitle = 10002;
    static constexpr uint32_t kTitleDelayMs = 1000;

    explicit ProgressBox(ProgressBoxHost& host) : m_host(host) {}

    // The text to show next: one second after the last call, or at the initialisation.
    void SetTitle(std::string text);
    // Ends the box after the delay (ms), counted from the initialisation when the box does not
    // exist yet.
    void Close(int delayMs);
    int IsShowing() const { return m_nShowing; }
    void SetStepAndTime(int step, int time) {
        m_nStep = step;
        m_nTime = time;
    }

    // Events of the window.
    void OnInitDialog();
    void OnTimer(uintptr_t id);
    void OnDestroy();
    // Whether an end with this result is told to the owner: only one the user made.
    static bool TellsOwner(int result) { return result != 0; }

private:
    ProgressBoxHost& m_host;
    std::string m_strPending;
    bool m_bPendingText = false;
    int m_nStep = 0;
    int m_nTime = 0;
    int m_nShowing = 0;
    bool m_bPendingClose = false;
    int m_nPendingCloseDelay = -1;
};

} // namespace osprane
