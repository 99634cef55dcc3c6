// The message queue of one thread, in place of a thread's window-message queue. Any thread posts
// to it (messages and calls) or sends to it (a call that the sender waits for); the owning thread
// takes the work off when it pumps. Sent work runs before posted work, and a thread that waits for
// its own send keeps running the work sent to it meanwhile, so two threads that send to each other
// never wait for ever. A queue is closed when its thread ends (or, for the user-interface thread,
// when its loop ends): every send then returns at once, unrun.
//
// A program's event loop learns of new work through the waker (a function called after each post)
// or the wake descriptor, which is readable while work may be waiting.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace plat {

// A message for a target (hwnd names it; 0 makes it a thread message for the thread's own loop).
struct Message {
    uint32_t hwnd = 0;
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

class MessageQueue {
public:
    // A queue holds at most this many posted messages and calls, as a Windows thread queue does;
    // a post to a full queue fails.
    static constexpr size_t kMaxMessages = 10000;

    MessageQueue();
    ~MessageQueue();
    MessageQueue(const MessageQueue&) = delete;
    MessageQueue& operator=(const MessageQueue&) = delete;

    // The calling thread's queue, made on first use and closed when the thread ends. Posters keep
    // it alive by the shared pointer.
    static std::shared_ptr<MessageQueue> Current();

    // From any thread; false when the queue is full or closed.
    bool Post(const Message& message);
    // Queues a call to run on the owning thread among its posted messages (urgent: with the sent
    // work, before them); false when full or closed.
    bool PostCall(std::function<void()> fn, bool urgent = false);
    // Runs fn on the owning thread and waits for it; on that thread it runs at once. While it waits,
    // work sent to the calling thread runs. False when fn did not run: the queue was closed before
    // (or while) the call waited.
    bool Call(const std::function<void()>& fn);

    // Takes the oldest posted message, waiting up to ms for one (0: only looks; kInfinite: no
    // limit). Sent work and posted calls met on the way run here. False when no message came.
    bool Get(Message& out, uint32_t ms);
    // Posted messages and calls waiting.
    size_t Size() const;

    // Readable while work may be waiting (it may also wake once with nothing left).
    int WakeFd();
    // Called after each post and send, from the posting thread: the bridge to a program's event loop
    // uses it to schedule a pump. Null removes it.
    void SetWaker(std::function<void()> waker);

    // Refuses new work and ends the sends that wait, unrun; posted work is dropped.
    void Close();
    // Takes work again (a loop that runs once more, as a test program runs one per test).
    void Reopen();
    bool IsClosed() const;

private:
    struct SendState;
    struct SentItem;
    struct PostedItem {
        Message message;
        std::function<void()> call; // set for a posted call
    };

    void Wake();
    void Drain(); // caller holds m_lock

    mutable std::mutex m_lock;
    std::condition_variable m_cv;
    std::deque<std::unique_ptr<SentItem>> m_sent;
    std::deque<PostedItem> m_posted;
    bool m_closed = false;
    int m_wakeFd = -1;
    std::function<void()> m_waker;
};

} // namespace plat
