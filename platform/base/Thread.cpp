#include "platform/base/Thread.h"

#include "platform/base/Notice.h"
#include "platform/base/NoticeTextIds.h"
#include "platform/base/UiWaitCheck.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <string>
#include <system_error>

namespace plat {
namespace {

// Thread numbers come from one process-wide counter: small, never 0, and known before the
// thread runs, so Start can answer Id at once. A thread that was not started by Thread gets
// its number the first time it asks.
std::atomic<uint32_t> g_lastThreadId{0};
thread_local uint32_t t_threadId = 0;

uint32_t NextThreadId() {
    uint32_t id;
    do {
        id = g_lastThreadId.fetch_add(1) + 1;
    } while (id == 0); // 0 means "no thread", even after four billion threads
    return id;
}

// The thread that joins the workers EndWorker hands over, in the order they came. It is
// made at the first hand-over and, at the process's end, joins what is left before it goes.
class Joiner {
public:
    ~Joiner() {
        {
            std::lock_guard guard(m_lock);
            m_ending = true;
        }
        m_more.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    void Add(std::shared_ptr<Thread> worker, std::shared_ptr<void> keep) {
        std::unique_lock guard(m_lock);
        if (!m_thread.joinable()) {
            try {
                m_thread = std::thread(&Joiner::Run, this);
            } catch (const std::system_error&) {
                // No thread to hand it to: the caller waits for the worker as before.
                guard.unlock();
                worker->Join();
                return;
            }
        }
        m_waiting.push_back({std::move(worker), std::move(keep)});
        guard.unlock();
        m_more.notify_all();
    }

private:
    struct Ending {
        std::shared_ptr<Thread> worker;
        std::shared_ptr<void> keep;
    };

    void Run() {
        std::unique_lock guard(m_lock);
        for (;;) {
            m_more.wait(guard, [this] { return m_ending || !m_waiting.empty(); });
            if (m_waiting.empty())
                return;
            Ending ending = std::move(m_waiting.front());
            m_waiting.pop_front();
            guard.unlock();
            ending.worker->Join();
            ending = {};
            guard.lock();
        }
    }

    std::mutex m_lock;
    std::condition_variable m_more;
    std::deque<Ending> m_waiting;
    bool m_ending = false;
    std::thread m_thread;
};

} // namespace

void EndWorker(std::shared_ptr<Thread> worker, std::shared_ptr<void> keep, uint32_t joinMs) {
    if (!worker)
        return;
    worker->RequestExit();
    if (!(ui_wait::IsUiThread() && worker->IsRunning()) && worker->Join(joinMs))
        return;
    static Joiner joiner;
    joiner.Add(std::move(worker), std::move(keep));
}

Thread::Thread() = default;

Thread::~Thread() {
    RequestExit();
    std::lock_guard guard(m_control);
    if (!m_thread.joinable())
        return;
    if (m_thread.get_id() == std::this_thread::get_id()) {
        // A body that destroys its own Thread cannot join itself; let it go rather than end
        // the process. (Its last steps still touch this object: owners must not do this.)
        m_thread.detach();
        return;
    }
    m_thread.join();
}

uint32_t Thread::CurrentId() {
    if (t_threadId == 0)
        t_threadId = NextThreadId();
    return t_threadId;
}

bool Thread::Start(std::function<void()> body) {
    std::lock_guard guard(m_control);
    if (m_running.exchange(true))
        return false;
    // A body that ended earlier has set its end event; its thread has at most a few steps left.
    if (m_thread.joinable()) {
        if (m_thread.get_id() == std::this_thread::get_id()) {
            m_running.store(false);
            return false;
        }
        m_thread.join();
    }
    m_exit.store(false);
    m_end.Reset();
    const uint32_t id = NextThreadId();
    m_id.store(id);
    try {
        m_thread = std::thread(&Thread::Run, this, std::move(body), id);
    } catch (const std::system_error&) {
        m_id.store(0);
        m_running.store(false);
        m_end.Set();
        return false;
    }
    return true;
}

void Thread::Run(std::function<void()> body, uint32_t id) {
    t_threadId = id;
    try {
        if (body)
            body();
    } catch (const std::exception& e) {
        Notify(NoticeKind::Error, NoticeText{notice_text::kWorkerEndedOnError, {std::string(e.what())}});
    } catch (...) {
        Notify(NoticeKind::Error, NoticeText{notice_text::kWorkerEndedOnUnknownError, {}});
    }
    // Running is cleared before the end event is set: whoever sees the end event may start the
    // thread again at once. Nothing after Set may touch this object but the thread's own return.
    m_id.store(0);
    m_running.store(false);
    m_end.Set();
}

bool Thread::Join(uint32_t ms) {
    {
        std::lock_guard guard(m_control);
        if (m_thread.joinable() && m_thread.get_id() == std::this_thread::get_id())
            return false; // the body cannot wait for its own end
    }
    if (m_end.Wait(ms) != kWaitObject0)
        return false;
    std::lock_guard guard(m_control);
    // The end event may belong to a later start by now; join only a body that has ended.
    if (m_thread.joinable() && !m_running.load())
        m_thread.join();
    return true;
}

} // namespace plat
