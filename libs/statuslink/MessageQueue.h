// The message queue of one thread, in place of a thread's window-message queue. The library's
// hidden windows live on the thread that made them; worker threads (socket readers, connects)
// post to that thread's queue, and the thread takes the messages off and dispatches them
// (osprane::PumpMessages, CUtil::Delay). A program's event loop watches WakeFd, which is readable
// while messages may be waiting, and pumps then.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

namespace osprane {

using UINT = uint32_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
// A window handle: a small number that names one live MsgWindow; 0 names none.
using HWND = uint32_t;

struct MSG {
    HWND hwnd = 0; // 0: a thread message, for the thread's own loop
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

class MessageQueue {
public:
    // A queue holds at most this many messages, as a Windows thread queue does; a post to a full
    // queue fails.
    static constexpr size_t kMaxMessages = 10000;

    MessageQueue();
    ~MessageQueue();
    MessageQueue(const MessageQueue&) = delete;
    MessageQueue& operator=(const MessageQueue&) = delete;

    // The calling thread's queue, made on first use. Posters keep it alive by the shared pointer.
    static std::shared_ptr<MessageQueue> Current();

    // From any thread. false when the queue is full.
    bool Post(const MSG& message);
    // Takes the oldest message, waiting up to ms for one (0: only looks). false when none came.
    bool Get(MSG& out, uint32_t ms);
    size_t Size() const;
    // Readable while messages may be waiting (it may also wake once with nothing left).
    int WakeFd() const { return m_wakeFd; }

private:
    void Drain();

    mutable std::mutex m_lock;
    std::deque<MSG> m_messages;
    int m_wakeFd = -1;
};

} // namespace osprane
