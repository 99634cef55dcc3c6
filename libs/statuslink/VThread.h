// The thread base of the station programs and of the backup server: one worker per object, ended
// only through its exit flag, with an auto-reset event that derived classes signal and ThreadWait
// waits on, and a queue of thread messages for the worker's own loop.
//
// It lives in namespace osprane because the Tools library has a thread base of the same name with
// other behaviour (its ThreadWait waits for the end of the body, its bodies return unsigned, and it
// refuses suspended starts); a program may link both. The thread itself, its priority and its
// kernel id are the Tools thread base's: this class adds the held thread, the suspended start, the
// object's event and the message queue.
//
// - Exit sets the exit flag and forgets the thread without waiting; the body polls the flag.
// - A new CreateVThread is refused while a body of this object still runs, also one that was told
//   to exit: two bodies never share one object. The exit flag is cleared for the new body.
// - A start with kCreateSuspended waits for Resume before it calls ThreadProc. A running thread is
//   never suspended: Suspend refuses.
// - The destructor sets the exit flag and joins every body, so no body outlives the object's base
//   part; owners end the body (Exit, then their own wait) before they delete a derived object.
#pragma once

#include "libs/statuslink/MsgWindow.h"
#include "platform/base/Event.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

namespace osprane {

class CVThread {
public:
    // The Tools thread base's values (checked where the two meet).
    static constexpr int kPriorityIdle = -15;
    static constexpr int kPriorityLowest = -2;
    static constexpr int kPriorityBelowNormal = -1;
    static constexpr int kPriorityNormal = 0;
    static constexpr int kPriorityAboveNormal = 1;
    static constexpr int kPriorityHighest = 2;
    static constexpr int kPriorityTimeCritical = 15;
    static constexpr unsigned long kCreateSuspended = 0x4;
    // What Suspend and Resume answer when they cannot act, as Windows does.
    static constexpr uint32_t kSuspendFailed = 0xFFFFFFFFu;

    CVThread();
    CVThread(const CVThread&) = delete;
    CVThread& operator=(const CVThread&) = delete;

    virtual void* ThreadProc(void* param) = 0;
    virtual void* ThreadParam() { return nullptr; }
    virtual ~CVThread();
    // Refused: a running thread is never suspended (kSuspendFailed; kSuspendFailed also without one).
    virtual uint32_t Suspend();
    // Lets a thread started suspended run: 1. 0 for a running thread, kSuspendFailed without one.
    virtual uint32_t Resume();
    // Sets the exit flag and forgets the thread; does not wait.
    virtual void Exit();

    // Starts the body unless this object holds a thread or a forgotten body still runs. false then,
    // and when the priority is not a thread priority or the thread cannot start.
    bool CreateVThread(int priority = kPriorityNormal, unsigned long flags = 0);
    // Waits up to ms for the object's event: plat::kWaitObject0 or plat::kWaitTimeout.
    uint32_t ThreadWait(unsigned long ms) { return m_event.Wait(static_cast<uint32_t>(ms)); }
    // Sets the priority of the held thread's running body as the Tools thread base does (lowering it
    // lowers the worker's scheduling priority; raising it needs a privilege users lack, and without
    // it the value is only recorded). false without a running thread or for a value that is no
    // thread priority.
    bool SetVThreadPriority(int priority);
    int GetVThreadPriority() const;

    // Queues a message for the worker's loop (GetThreadMessage); false without a thread or when
    // its queue is full.
    bool PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // Whether the object holds a thread (started and not yet told to exit).
    bool HasThread() const;
    // Whether a body of this object runs, held or forgotten.
    bool IsThreadRunning() const;
    // Waits up to ms for the body to end; true once none runs.
    bool WaitForEnd(uint32_t ms);

protected:
    // For the body: takes its next thread message, waiting up to ms. false when none came.
    bool GetThreadMessage(MSG& out, uint32_t ms);

    std::atomic<int> m_bExit{0};
    plat::Event m_event{false, false}; // auto-reset, signalled by derived classes

private:
    // The Tools thread that carries the body (VThread.cpp).
    class Body;

    void Run();

    mutable std::mutex m_lock;
    bool m_held = false;                   // the thread object is held (not forgotten)
    plat::Event m_resume{true, true};      // closed while a suspended start waits
    std::shared_ptr<MessageQueue> m_queue; // the worker's thread messages
    std::atomic<bool> m_destroying{false};
    std::unique_ptr<Body> m_thread; // last: joined before the members its body uses
};

} // namespace osprane
