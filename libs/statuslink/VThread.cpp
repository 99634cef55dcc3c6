#include "libs/statuslink/VThread.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>

namespace osprane {
namespace {

struct PriorityNice {
    int priority;
    int nice;
};

// Windows thread priorities and the scheduling priority we give them. Above normal stays at 0:
// raising needs a privilege that a normal user lacks.
constexpr std::array kPriorities{
    PriorityNice{CVThread::kPriorityIdle, 19},        PriorityNice{CVThread::kPriorityLowest, 10},
    PriorityNice{CVThread::kPriorityBelowNormal, 5},  PriorityNice{CVThread::kPriorityNormal, 0},
    PriorityNice{CVThread::kPriorityAboveNormal, 0},  PriorityNice{CVThread::kPriorityHighest, 0},
    PriorityNice{CVThread::kPriorityTimeCritical, 0},
};

const PriorityNice* FindPriority(int priority) {
    for (const auto& entry : kPriorities)
        if (entry.priority == priority)
            return &entry;
    return nullptr;
}

void ApplyNice(int tid, int nice) {
    if (tid != 0)
        setpriority(PRIO_PROCESS, static_cast<id_t>(tid), nice); // a refusal leaves it as it was
}

} // namespace

CVThread::~CVThread() {
    m_destroying.store(true);
    m_bExit.store(1);
    m_resume.Set(); // a suspended start must not wait for ever
    m_thread.Join(plat::kInfinite);
}

bool CVThread::HasThread() const {
    std::lock_guard guard(m_lock);
    return m_held;
}

bool CVThread::CreateVThread(int priority, unsigned long flags) {
    if (!FindPriority(priority))
        return false;
    std::lock_guard guard(m_lock);
    if (m_held || m_thread.IsRunning())
        return false;
    m_bExit.store(0);
    m_priority.store(priority);
    m_queue = std::make_shared<MessageQueue>();
    if (flags & kCreateSuspended)
        m_resume.Reset();
    else
        m_resume.Set();
    if (!m_thread.Start([this] { Run(); })) {
        m_queue.reset();
        return false;
    }
    m_held = true;
    return true;
}

void CVThread::Run() {
    m_tid.store(static_cast<int>(syscall(SYS_gettid)));
    ApplyNice(m_tid.load(), FindPriority(m_priority.load())->nice);
    // A suspended start waits here; the destructor opens the gate too, with the exit flag set.
    while (m_resume.Wait(250) != plat::kWaitObject0) {
    }
    // Never resumed before the object went: the derived part is gone, so nothing may be called.
    if (!m_destroying.load())
        ThreadProc(ThreadParam());
    m_tid.store(0);
}

uint32_t CVThread::Suspend() {
    return kSuspendFailed;
}

uint32_t CVThread::Resume() {
    std::lock_guard guard(m_lock);
    if (!m_held)
        return kSuspendFailed;
    if (m_resume.IsSet())
        return 0;
    m_resume.Set();
    return 1;
}

void CVThread::Exit() {
    std::lock_guard guard(m_lock);
    if (!m_held)
        return;
    m_bExit.store(1);
    m_held = false;
}

bool CVThread::SetVThreadPriority(int priority) {
    const PriorityNice* entry = FindPriority(priority);
    std::lock_guard guard(m_lock);
    if (!entry || !m_held)
        return false;
    m_priority.store(priority);
    ApplyNice(m_tid.load(), entry->nice);
    return true;
}

bool CVThread::PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    std::shared_ptr<MessageQueue> queue;
    {
        std::lock_guard guard(m_lock);
        if (!m_held)
            return false;
        queue = m_queue;
    }
    return queue && queue->Post(MSG{0, message, wParam, lParam});
}

bool CVThread::GetThreadMessage(MSG& out, uint32_t ms) {
    std::shared_ptr<MessageQueue> queue;
    {
        std::lock_guard guard(m_lock);
        queue = m_queue;
    }
    return queue && queue->Get(out, ms);
}

} // namespace osprane
