#include "platform/tools/VThread.h"

#include <optional>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Windows thread priorities and the nice value each becomes. Linux keeps a nice value per thread;
// a normal user may lower a thread's priority (raise its nice value) but not raise it again.
struct PriorityMap {
    int windows;
    int nice;
};
constexpr PriorityMap kPriorities[] = {
    {CVThread::kPriorityIdle, 19},          {CVThread::kPriorityLowest, 10},
    {CVThread::kPriorityBelowNormal, 5},    {CVThread::kPriorityNormal, 0},
    {CVThread::kPriorityAboveNormal, -5},   {CVThread::kPriorityHighest, -10},
    {CVThread::kPriorityTimeCritical, -20},
};

std::optional<int> NiceOf(int priority) {
    for (const PriorityMap& p : kPriorities)
        if (p.windows == priority)
            return p.nice;
    return std::nullopt;
}

// Best effort: without the privilege to raise a thread the call fails and the thread keeps its
// nice value; the caller has recorded what was asked for either way.
void ApplyNice(int tid, int nice) {
    (void)setpriority(PRIO_PROCESS, static_cast<id_t>(tid), nice);
}

} // namespace

CVThread::~CVThread() {
    m_bExit.store(true);
    m_thread.RequestExit();
    // Answers at once when a body deletes its own object; plat::Thread then lets it go.
    m_thread.Join(plat::kInfinite);
}

uint32_t CVThread::Suspend() {
    return kSuspendFailed;
}

uint32_t CVThread::Resume() {
    return kSuspendFailed;
}

void CVThread::Exit() {
    m_bExit.store(true);
    m_thread.RequestExit();
}

bool CVThread::CreateVThread(int priority, uint32_t flags) {
    return Start(priority, flags, [this] { ThreadProc(ThreadParam()); });
}

bool CVThread::CreateVThreadWithEntry(int priority, uint32_t flags, std::function<void()> entry) {
    return entry ? Start(priority, flags, std::move(entry)) : false;
}

bool CVThread::Start(int priority, uint32_t flags, std::function<void()> entry) {
    if (!NiceOf(priority) || (flags & kCreateSuspended))
        return false;
    std::lock_guard guard(m_lock);
    if (m_thread.IsRunning())
        return false;
    // No body runs, so nobody polls the flag while it is cleared. The body takes m_lock first
    // thing, so it sees this priority.
    m_bExit.store(false);
    const int previous = m_priority.exchange(priority);
    if (!m_thread.Start([this, entry = std::move(entry)] { RunBody(entry); })) {
        m_priority.store(previous);
        return false;
    }
    return true;
}

void CVThread::RunBody(const std::function<void()>& entry) {
    {
        std::lock_guard guard(m_lock);
        m_tid = static_cast<int>(gettid());
        ApplyNice(m_tid, *NiceOf(m_priority.load()));
    }
    // Forget the kernel id before the thread ends, also when the body throws (plat::Thread
    // reports that and ends the thread).
    struct ForgetTid {
        CVThread* self;
        ~ForgetTid() {
            std::lock_guard guard(self->m_lock);
            self->m_tid = 0;
        }
    } forget{this};
    entry();
}

bool CVThread::SetVThreadPriority(int priority) {
    const std::optional<int> nice = NiceOf(priority);
    if (!nice)
        return false;
    std::lock_guard guard(m_lock);
    if (m_tid != 0)
        ApplyNice(m_tid, *nice);
    else if (!m_thread.IsRunning())
        return false;
    // else: started but not yet in RunBody, which applies the recorded value under m_lock.
    m_priority.store(priority);
    return true;
}

uint32_t CVThread::ThreadWait(uint32_t ms) {
    // Join waits on the end event and reaps an ended body; a body asking about its own end
    // gets a time-out at once instead of waiting for ever.
    return m_thread.Join(ms) ? plat::kWaitObject0 : plat::kWaitTimeout;
}
