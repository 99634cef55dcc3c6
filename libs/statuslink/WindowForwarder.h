// A hidden window of the library that stands for a window of the program: every message the
// library sends or posts to it is handed on, on the same thread, to the target that the program's
// window is on the message core. Programs give these to the status link as notify windows.
#pragma once

#include "libs/statuslink/MsgWindow.h"

namespace osprane {

class WindowForwarder : public MsgWindow {
public:
    // target: the message-core handle of the program's window; 0 forwards nothing.
    explicit WindowForwarder(uint32_t target = 0) : m_target(target) {}
    void SetTarget(uint32_t target) { m_target = target; }
    uint32_t Target() const { return m_target; }

    // A target that is gone answers 0 and the message is lost, as for any dead window.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        return m_target ? plat::SendToTarget(m_target, message, wParam, lParam) : 0;
    }

private:
    uint32_t m_target;
};

} // namespace osprane
