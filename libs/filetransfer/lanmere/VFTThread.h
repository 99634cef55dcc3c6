// CVFTThread, the worker-thread wrapper of the file-transfer classes: one body per object, ended
// through the exit flag with a bounded wait (Exit). The body is ThreadProc(ThreadParam()); the end
// event is set when it has returned.
//
// A thread whose body does not end within the exit wait keeps running and its object must stay
// valid until it ends. An owner that cannot wait (the body may be inside a call that waits for the
// owner's own thread) hands the object to ReleaseWhenEnded: it is deleted at once when its body has
// ended, else by its own thread when the body returns. A subclass may also give the thread a
// keep-alive reference (SetKeepAlive) that the thread drops only after the body has returned and
// the end event is set, so what the body uses outlives it.
#pragma once

#include "platform/base/CriticalSection.h"
#include "platform/base/Event.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

class CVFTThread {
public:
    static constexpr uint32_t kDefaultExitWaitMs = 6000;
    // The creation flag that would start the thread suspended: refused, nothing could resume it.
    static constexpr uint32_t kCreateSuspended = 0x4;

    CVFTThread();
    CVFTThread(const CVFTThread&) = delete;
    CVFTThread& operator=(const CVFTThread&) = delete;

    // Virtual operations in the slot order of the library.
    virtual void* ThreadProc(void* param) = 0;

protected:
    virtual void* ThreadParam() { return nullptr; }

public:
    // Does not stop the body: owners call Exit first. As a backstop a body still running is asked
    // to end and joined (a subclass whose body uses its own members ends it in its destructor).
    virtual ~CVFTThread();
    // Threads are never suspended here: both answer (DWORD)-1 and change nothing.
    virtual uint32_t Suspend();
    virtual uint32_t Resume();
    virtual void Exit();

    // Starts the body when no thread exists (priority 0 and flags 0 are what callers pass).
    // false when a thread exists, the flags ask for a suspended start or no thread can be made.
    bool CreateVThread(int priority = 0, uint32_t creationFlags = 0);
    // Priorities are recorded only: the transfer threads all run at normal priority.
    bool SetVThreadPriority(int priority);
    void SetExitWaitMiliSec(uint32_t ms) { m_exitWaitMs.store(ms); }
    uint32_t GetExitWaitMiliSec() const { return m_exitWaitMs.load(); }
    // Waits up to ms on the end event: plat::kWaitObject0 or plat::kWaitTimeout.
    uint32_t ThreadWait(uint32_t ms);

    bool IsExitRequested() const { return m_bExit.load(); }
    // True while a body runs (also after Exit forgot a body that has not ended yet).
    bool IsThreadRunning() const { return m_running.load(); }
    // True while the object holds a thread (from CreateVThread until Exit forgets it).
    bool HasThread() const { return m_hasThread.load(); }
    // True when called on the object's own thread.
    bool IsCurrentThread() const;

    // Deletes thread at once when its body has ended, else lets its own thread delete it when the
    // body returns. The caller gives up the object either way.
    static void ReleaseWhenEnded(CVFTThread* thread);

protected:
    // What the thread keeps alive until its body has returned (taken by the next CreateVThread).
    void SetKeepAlive(std::shared_ptr<void> keepAlive) { m_keepAlive = std::move(keepAlive); }

    std::atomic<bool> m_bExit{false}; // the exit flag: bodies poll it

private:
    static void ThreadProcStub(CVFTThread* self, std::shared_ptr<void> keepAlive);
    void JoinOrLetGo();

    std::atomic<uint32_t> m_exitWaitMs{kDefaultExitWaitMs};
    std::atomic<bool> m_hasThread{false};
    std::atomic<bool> m_running{false};
    std::atomic<int> m_priority{0};
    plat::Event m_end{false, false};  // auto-reset, as the library has it
    plat::CriticalSection m_exitLock; // Exit one at a time
    mutable std::mutex m_stateLock;   // guards m_thread, m_deleteOnEnd and the body's end
    bool m_deleteOnEnd = false;
    std::thread m_thread;
    std::shared_ptr<void> m_keepAlive;
};
