#include "platform/base/MessageQueue.h"

#include "platform/base/Event.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <utility>

namespace plat {

// The completion of one send. It is marked under the lock of the sender's own queue, whose
// condition the sender waits on, so a send that ends and work sent to the sender wake it alike.
struct MessageQueue::SendState {
    std::shared_ptr<MessageQueue> waiter;
    bool done = false;
    bool ran = false;

    void Finish(bool hasRun) {
        {
            std::lock_guard guard(waiter->m_lock);
            done = true;
            ran = hasRun;
        }
        waiter->m_cv.notify_all();
    }
};

// One piece of sent work. It ends its send when it has run, or when it is dropped unrun (the
// queue closed), so no sender waits for work that can no longer happen.
// An urgent posted call rides with the sent work but has no sender waiting for it.
struct MessageQueue::SentItem {
    const std::function<void()>* fn = nullptr; // the sender's, alive while it waits
    std::shared_ptr<SendState> state;
    std::function<void()> owned; // an urgent posted call
    bool finished = false;

    SentItem(const std::function<void()>* work, std::shared_ptr<SendState> s)
        : fn(work), state(std::move(s)) {}
    explicit SentItem(std::function<void()> work) : owned(std::move(work)) { fn = &owned; }
    SentItem(const SentItem&) = delete;
    SentItem& operator=(const SentItem&) = delete;
    ~SentItem() {
        if (!finished && state)
            state->Finish(false);
    }
    void Run() {
        (*fn)();
        finished = true;
        if (state)
            state->Finish(true);
    }
};

namespace {

// Set once the thread's queue has gone with the thread's other objects; plain, so it outlives them.
thread_local bool t_queueEnded = false;

// Closes the thread's queue when the thread ends: senders waiting for it return.
struct ThreadQueue {
    std::shared_ptr<MessageQueue> queue = std::make_shared<MessageQueue>();
    ~ThreadQueue() {
        queue->Close();
        t_queueEnded = true;
    }
};

} // namespace

MessageQueue::MessageQueue() = default;

MessageQueue::~MessageQueue() {
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

std::shared_ptr<MessageQueue> MessageQueue::Current() {
    // Code that runs while the thread ends (the destructors of objects made after the queue) gets
    // a closed queue of its own: nothing can be delivered to a thread that has ended.
    if (t_queueEnded) {
        auto ended = std::make_shared<MessageQueue>();
        ended->Close();
        return ended;
    }
    thread_local ThreadQueue own;
    return own.queue;
}

void MessageQueue::Wake() {
    int fd;
    std::function<void()> waker;
    {
        std::lock_guard guard(m_lock);
        fd = m_wakeFd;
        waker = m_waker;
    }
    m_cv.notify_all();
    if (fd >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(fd, &one, sizeof one);
    }
    if (waker)
        waker();
}

void MessageQueue::Drain() {
    uint64_t count = 0;
    if (m_wakeFd >= 0) [[maybe_unused]]
        const ssize_t got = ::read(m_wakeFd, &count, sizeof count);
}

bool MessageQueue::Post(const Message& message) {
    {
        std::lock_guard guard(m_lock);
        if (m_closed || m_posted.size() >= kMaxMessages)
            return false;
        m_posted.push_back({message, nullptr});
    }
    Wake();
    return true;
}

bool MessageQueue::PostCall(std::function<void()> fn, bool urgent) {
    if (!fn)
        return false;
    {
        std::lock_guard guard(m_lock);
        if (m_closed || m_posted.size() >= kMaxMessages)
            return false;
        if (urgent)
            m_sent.push_back(std::make_unique<SentItem>(std::move(fn)));
        else
            m_posted.push_back({Message{}, std::move(fn)});
    }
    Wake();
    return true;
}

bool MessageQueue::Call(const std::function<void()>& fn) {
    const std::shared_ptr<MessageQueue> self = Current();
    if (self.get() == this) {
        fn();
        return true;
    }
    auto state = std::make_shared<SendState>();
    state->waiter = self;
    {
        std::lock_guard guard(m_lock);
        if (m_closed)
            return false;
        m_sent.push_back(std::make_unique<SentItem>(&fn, state));
    }
    Wake();
    std::unique_lock guard(self->m_lock);
    while (!state->done) {
        if (!self->m_sent.empty()) {
            std::unique_ptr<SentItem> item = std::move(self->m_sent.front());
            self->m_sent.pop_front();
            guard.unlock();
            item->Run();
            item.reset();
            guard.lock();
            continue;
        }
        self->m_cv.wait(guard);
    }
    return state->ran;
}

bool MessageQueue::Get(Message& out, uint32_t ms) {
    using SteadyClock = std::chrono::steady_clock;
    std::optional<SteadyClock::time_point> deadline;
    if (ms != kInfinite)
        deadline = SteadyClock::now() + std::chrono::milliseconds(ms);
    std::unique_lock guard(m_lock);
    for (;;) {
        if (!m_sent.empty()) {
            std::unique_ptr<SentItem> item = std::move(m_sent.front());
            m_sent.pop_front();
            guard.unlock();
            item->Run();
            item.reset();
            guard.lock();
            continue;
        }
        if (!m_posted.empty()) {
            PostedItem item = std::move(m_posted.front());
            m_posted.pop_front();
            if (item.call) {
                guard.unlock();
                item.call();
                item.call = nullptr;
                guard.lock();
                continue;
            }
            out = item.message;
            return true;
        }
        // Empty: clear the wake signal under the lock, so a post after this wakes the loop again.
        Drain();
        if (ms == 0 || (deadline && SteadyClock::now() >= *deadline))
            return false;
        if (deadline)
            m_cv.wait_until(guard, *deadline);
        else
            m_cv.wait(guard);
    }
}

size_t MessageQueue::Size() const {
    std::lock_guard guard(m_lock);
    return m_posted.size() + m_sent.size();
}

int MessageQueue::WakeFd() {
    std::lock_guard guard(m_lock);
    if (m_wakeFd < 0) {
        m_wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        if (m_wakeFd >= 0 && (!m_posted.empty() || !m_sent.empty())) {
            const uint64_t one = 1;
            [[maybe_unused]] const ssize_t written = ::write(m_wakeFd, &one, sizeof one);
        }
    }
    return m_wakeFd;
}

void MessageQueue::SetWaker(std::function<void()> waker) {
    std::lock_guard guard(m_lock);
    m_waker = std::move(waker);
}

void MessageQueue::Close() {
    std::deque<std::unique_ptr<SentItem>> sent;
    std::deque<PostedItem> posted;
    {
        std::lock_guard guard(m_lock);
        m_closed = true;
        sent.swap(m_sent);
        posted.swap(m_posted);
    }
    // Outside the lock: ending a send takes the sender's queue lock, which may be this one.
    sent.clear();
    posted.clear();
    m_cv.notify_all();
}

void MessageQueue::Reopen() {
    std::lock_guard guard(m_lock);
    m_closed = false;
}

bool MessageQueue::IsClosed() const {
    std::lock_guard guard(m_lock);
    return m_closed;
}

} // namespace plat
