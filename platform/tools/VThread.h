// CVThread, the base of the worker threads (Tools library): one body per object, run on a
// plat::Thread, ended only cooperatively through the exit flag.
//
// - The body is ThreadProc(ThreadParam()). It polls m_bExit (or waits on an event its owner sets)
//   and returns. The end event is set when it has returned, after the body's last touch of the
//   object; a subclass does not set it itself (ThreadWait would then take a running body for an
//   ended one).
// - Exit() sets the exit flag and forgets the thread without waiting: an owner that must know the
//   body has ended waits on its own event or with ThreadWait. Forgetting never abandons a running
//   thread: CreateVThread refuses while the old body still runs, and the destructor reaps it.
// - The destructor asks the body to end and joins it, so no thread outlives the object's base
//   part. That is only a backstop, for a body already inside ThreadProc that touches nothing but
//   the base: the members of a subclass are gone by then, and a body that has not yet entered
//   ThreadProc would call it through a half-destroyed object. So an owner Exits and waits for the
//   end (the 3 s and 6 s waits of the playback and decode threads) before it deletes a thread
//   object, or the subclass's destructor does so. A body that never polls its flag hangs the
//   destructor rather than run on freed memory. A body must not delete its own object
//   (plat::Thread lets such a thread go, but its last steps would still touch the object).
// - No thread is ever suspended or killed: Suspend and Resume refuse (no caller needs them), and
//   a start with CREATE_SUSPENDED is refused since nothing could resume it.
#pragma once

#include "platform/base/Event.h"
#include "platform/base/Thread.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

class CVThread {
public:
    // Windows thread priorities as the callers pass them.
    static constexpr int kPriorityIdle = -15;
    static constexpr int kPriorityLowest = -2;
    static constexpr int kPriorityBelowNormal = -1;
    static constexpr int kPriorityNormal = 0;
    static constexpr int kPriorityAboveNormal = 1;
    static constexpr int kPriorityHighest = 2;
    static constexpr int kPriorityTimeCritical = 15;
    // Creation flag that would start the thread suspended (refused here).
    static constexpr uint32_t kCreateSuspended = 0x4;
    // What Suspend and Resume answer: Windows' (DWORD)-1 failure.
    static constexpr uint32_t kSuspendFailed = 0xFFFFFFFFu;

    CVThread() = default;
    CVThread(const CVThread&) = delete;
    CVThread& operator=(const CVThread&) = delete;

    // Virtual operations in the slot order of the Tools library.
    virtual unsigned ThreadProc(void* param) = 0;
    virtual void* ThreadParam() { return nullptr; }
    virtual ~CVThread();
    // Refused: threads here are never suspended. Answer kSuspendFailed, change nothing.
    virtual uint32_t Suspend();
    virtual uint32_t Resume();
    // Sets the exit flag and forgets the thread; does not wait.
    virtual void Exit();

    // Starts the body at the priority unless a body still runs (also one that was told to exit
    // and has not ended yet). The exit flag is cleared for the new body. false when a body runs,
    // the priority is not a Windows thread priority, the flags ask for a suspended start, or the
    // thread cannot be created.
    bool CreateVThread(int priority = kPriorityNormal, uint32_t flags = 0);
    // Sets the running thread's priority. Windows values map to nice values of the thread (table
    // in VThread.cpp); raising a thread above normal needs a privilege that a normal user lacks,
    // so then only the requested value is recorded. A value that is not a Windows thread priority
    // (128 is a process class, which Windows' SetThreadPriority refuses too), or no running
    // thread, changes nothing and answers false.
    bool SetVThreadPriority(int priority);
    // The last priority accepted (kPriorityNormal before any).
    int GetVThreadPriority() const { return m_priority.load(); }
    // Waits up to ms on the end event: plat::kWaitObject0 once no body runs (also before the first
    // start), plat::kWaitTimeout while one does.
    uint32_t ThreadWait(uint32_t ms);

    // The running body's thread number (plat::Thread::Id; 0 when none), for posted answers.
    uint32_t GetThreadId() const { return m_thread.Id(); }
    // True while a body runs, whether or not it was told to exit.
    bool IsThreadRunning() const { return m_thread.IsRunning(); }
    // The end event (manual reset): clear while a body runs, set when it has returned.
    plat::Event& GetEndEvent() { return m_thread.EndEvent(); }
    bool IsExitRequested() const { return m_bExit.load(); }

protected:
    // CreateVThread for a class that starts its thread in its own constructor: the body runs entry
    // instead of ThreadProc(ThreadParam()). Calling those through the virtual table would read the
    // object's type while the constructor of a class derived from it may still be writing it; entry
    // names the class's own body, and its virtual calls wait until the owner has asked for work.
    bool CreateVThreadWithEntry(int priority, uint32_t flags, std::function<void()> entry);

    // The exit flag (the Tools library's byte): set by Exit and by the destructor, cleared when a
    // body starts. Bodies poll it: `while (!m_bExit) ...`.
    std::atomic<bool> m_bExit{false};

private:
    bool Start(int priority, uint32_t flags, std::function<void()> entry);
    void RunBody(const std::function<void()>& entry);

    std::atomic<int> m_priority{kPriorityNormal};
    // Makes starts one at a time and guards m_tid against the body's end, so a priority is never
    // set on a thread id that the kernel has given to someone else since.
    std::mutex m_lock;
    int m_tid = 0; // the kernel's id of the running body's thread, 0 when none
    // Last, so that it is destroyed (and its body joined) before the members the body touches.
    plat::Thread m_thread;
};
static_assert(sizeof(std::atomic<bool>) == 1, "the exit flag is a byte, as in the Tools library");
