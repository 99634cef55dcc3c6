#include "libs/statuslink/MsgWindow.h"

#include "libs/statuslink/VTrace.h"

#include <exception>

namespace osprane {

intptr_t MsgWindow::ReceiveMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    try {
        return WindowProc(message, wParam, lParam);
    } catch (const std::exception& error) {
        CVTrace::VTrace("message 0x%x dropped: %s\n", message, error.what());
        return 0;
    }
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const std::shared_ptr<MessageQueue> queue = plat::QueueOfTarget(hwnd);
    if (!queue)
        return 0;
    // The library's notices from a worker never wait for the window's thread: a thread that waits
    // for its worker to end must not find the worker waiting for it.
    if (queue != MessageQueue::Current()) {
        queue->Post(MSG{hwnd, message, wParam, lParam});
        return 0;
    }
    return plat::SendToTarget(hwnd, message, wParam, lParam);
}

} // namespace osprane
