// The base of every worker thread: it ends only cooperatively. The body polls ExitRequested (or
// waits on an event the owner sets); the owner waits on the end event, then joins.
#pragma once

#include "platform/base/Event.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace plat {

class Thread {
public:
    Thread();
    // Asks the body to end and joins it; a body that never ends would hang here, so owners
    // ask it to end and wait on EndEvent with their own time limit first. A subclass whose body
    // uses the subclass's members must end and join it in its own destructor: they are gone
    // by the time this one runs.
    virtual ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts the body unless one is running; false when one runs or the thread cannot start.
    // The end event is reset at start and set when the body returns.
    bool Start(std::function<void()> body);
    void RequestExit() { m_exit.store(true); }
    bool ExitRequested() const { return m_exit.load(); }
    // Running until the end event is set: whoever sees the thread ended may join it, or wait on
    // its end event, without blocking on the body's last steps.
    bool IsRunning() const { return m_running.load() || !m_end.IsSet(); }
    Event& EndEvent() { return m_end; }
    // Waits up to ms for the body to end; on success the thread is joined and true answered.
    bool Join(uint32_t ms = kInfinite);
    // A small number that names the running thread (0 when none), for posted answers.
    uint32_t Id() const { return m_id.load(); }
    // The calling thread's number as Id gives it.
    static uint32_t CurrentId();

private:
    void Run(std::function<void()> body, uint32_t id);

    std::mutex m_control; // guards m_thread between Start, Join and the destructor
    std::thread m_thread;
    std::atomic<bool> m_exit{false};
    std::atomic<bool> m_running{false};
    std::atomic<uint32_t> m_id{0};
    Event m_end{true, true};
};

// Ends a worker and lets go of keep, what its body uses. Off the user-interface thread the worker
// is joined here for up to joinMs. On that thread, which must not wait for it, and for a worker
// that did not end in time, it is joined on a thread kept for that, and keep is held until then;
// workers still handed over when the process ends are joined then.
void EndWorker(std::shared_ptr<Thread> worker, std::shared_ptr<void> keep, uint32_t joinMs);

} // namespace plat
