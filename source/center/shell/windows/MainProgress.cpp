// The receive progress bar's worker: woken by the sessions' progress event, it posts the bar's
// position; its end wakes it until it has seen the flag.
#include "source/center/shell/windows/MainProgress.h"

#include "platform/ui/ControlMessages.h"
#include "platform/ui/EventLoop.h"
#include "platform/ui/Messages.h"
#include "platform/ui/UiThread.h"
#include "source/center/session/ReceiveProgress.h"

namespace {

// How long the end of the progress worker is awaited before its wake-up is given again.
constexpr uint32_t kProgressStopStepMs = 100;

} // namespace

int ProgressPercent(int32_t expected, int32_t received) {
    if (expected <= 0 || received <= 0 || received >= expected)
        return 0;
    return static_cast<int>((static_cast<int64_t>(received) * 100 + 10) / expected);
}

void CMainProgress::Start(HWND bar) {
    m_hBar = bar;
    m_bRunning = 1;
    m_thread.Start([this] { Run(); });
}

void CMainProgress::Stop() {
    m_bRunning = 0;
    // The worker waits on the progress event without limit: waking it makes it see the flag.
    // Another reader of the event may take a wake-up: it is given again until the worker ends.
    while (m_thread.IsRunning()) {
        CReceiveProgress::ProgressEvent().Set();
        if (ui::IsUiThread())
            ui::WaitPumping(m_thread.EndEvent(), kProgressStopStepMs);
        else
            m_thread.EndEvent().Wait(kProgressStopStepMs);
    }
    m_thread.Join();
}

void CMainProgress::Run() {
    while (m_bRunning) {
        CReceiveProgress::ProgressEvent().Wait(plat::kInfinite);
        if (!m_bRunning)
            break;
        int32_t expected = 0, received = 0;
        CReceiveProgress::GetProgress(expected, received);
        // The bar belongs to the window's thread: the worker posts its position.
        if (m_hBar)
            ::PostMessage(m_hBar, PBM_SETPOS, static_cast<WPARAM>(ProgressPercent(expected, received)), 0);
    }
}
