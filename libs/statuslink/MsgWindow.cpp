#include "libs/statuslink/MsgWindow.h"

#include "libs/statuslink/VTrace.h"

#include <exception>
#include <mutex>
#include <unordered_map>

namespace osprane {
namespace {

struct Entry {
    MsgWindow* window;
    std::shared_ptr<MessageQueue> queue;
};

// Every live window by handle. Handles are never reused within a run (a 32-bit counter that
// skips 0), so a late message cannot reach a newer window that took a freed handle.
struct Registry {
    std::mutex lock;
    std::unordered_map<HWND, Entry> windows;
    HWND last = 0;
};

Registry& TheRegistry() {
    static Registry* registry = new Registry; // lives to the end of the process
    return *registry;
}

bool Find(HWND hwnd, Entry& out) {
    if (hwnd == 0)
        return false;
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    const auto it = registry.windows.find(hwnd);
    if (it == registry.windows.end())
        return false;
    out = it->second;
    return true;
}

} // namespace

MsgWindow::MsgWindow() {
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    do {
        m_hwnd = ++registry.last;
    } while (m_hwnd == 0 || registry.windows.count(m_hwnd));
    registry.windows.emplace(m_hwnd, Entry{this, MessageQueue::Current()});
}

MsgWindow::~MsgWindow() {
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    registry.windows.erase(m_hwnd);
}

bool IsWindow(HWND hwnd) {
    Entry entry;
    return Find(hwnd, entry);
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Entry entry;
    if (!Find(hwnd, entry))
        return 0;
    if (entry.queue != MessageQueue::Current()) {
        entry.queue->Post(MSG{hwnd, message, wParam, lParam});
        return 0;
    }
    return entry.window->WindowProc(message, wParam, lParam);
}

bool PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Entry entry;
    if (!Find(hwnd, entry))
        return false;
    return entry.queue->Post(MSG{hwnd, message, wParam, lParam});
}

bool PostThreadMessage(const std::shared_ptr<MessageQueue>& queue, UINT message, WPARAM wParam,
                       LPARAM lParam) {
    return queue && queue->Post(MSG{0, message, wParam, lParam});
}

void DispatchMessage(const MSG& message) {
    Entry entry;
    if (message.hwnd == 0 || !Find(message.hwnd, entry))
        return;
    // Only the window's own thread dispatches to it; a stray message is passed on to its queue.
    if (entry.queue != MessageQueue::Current()) {
        entry.queue->Post(message);
        return;
    }
    // The loop is the library's edge: a handler that runs out of memory loses its message, not
    // the program.
    try {
        entry.window->WindowProc(message.message, message.wParam, message.lParam);
    } catch (const std::exception& error) {
        CVTrace::VTrace("message 0x%x dropped: %s\n", message.message, error.what());
    }
}

int PumpMessages(uint32_t waitMs) {
    const std::shared_ptr<MessageQueue> queue = MessageQueue::Current();
    MSG message;
    if (!queue->Get(message, waitMs))
        return 0;
    size_t left = queue->Size();
    int handled = 0;
    for (;;) {
        DispatchMessage(message);
        ++handled;
        if (left == 0 || !queue->Get(message, 0))
            break;
        --left;
    }
    return handled;
}

int MessageWakeFd() {
    return MessageQueue::Current()->WakeFd();
}

} // namespace osprane
