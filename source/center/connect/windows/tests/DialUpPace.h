// Test support of a dial through the modem on a pseudo terminal: the dialer's waits let real time
// pass for the modem while the manual clock follows, and the dial's window runs until the line is
// up.
#pragma once

#include "source/center/common/AppUtil.h"
#include "source/center/connect/windows/DialProgressDlg.h"
#include "testing/ui/UiTest.h"

#include <chrono>

namespace dialup_ui_test {

// While the dialer waits, each turn of the loop lets real time pass for the modem, and the manual
// clock follows at a quarter of the real pace, so the dialogs' timers keep running as they would.
// Answers the hook it replaced.
inline MessagePumpHook PaceDialsInRealTime() {
    return SetMessagePumpHook([](uint32_t) {
        static double owedMs = 0;
        const auto start = std::chrono::steady_clock::now();
        testing_ui::ProcessEvents();
        owedMs +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / 4;
        const auto step = static_cast<uint32_t>(owedMs);
        owedMs -= step;
        if (step > 0)
            testing_ui::AdvanceTime(step);
    });
}

// The modal run of a dial's window: its seconds until the line is up, then the check that sees it.
inline void RunDialUntilUp(CWnd& window) {
    auto& dialog = static_cast<CDialProgressBase&>(window);
    for (int second = 0; second < 5 && dialog.m_hWnd && dialog.GetDialResult() != 1; ++second)
        testing_ui::AdvanceTime(CDialProgressBase::kSecondMs);
    testing_ui::AdvanceTime(CDialProgressBase::kSecondMs);
}

} // namespace dialup_ui_test
