#include "libs/statuslink/VThread.h"

#include "platform/tools/VThread.h"

namespace osprane {

static_assert(CVThread::kPriorityIdle == ::CVThread::kPriorityIdle &&
              CVThread::kPriorityLowest == ::CVThread::kPriorityLowest &&
              CVThread::kPriorityBelowNormal == ::CVThread::kPriorityBelowNormal &&
              CVThread::kPriorityNormal == ::CVThread::kPriorityNormal &&
              CVThread::kPriorityAboveNormal == ::CVThread::kPriorityAboveNormal &&
              CVThread::kPriorityHighest == ::CVThread::kPriorityHighest &&
              CVThread::kPriorityTimeCritical == ::CVThread::kPriorityTimeCritical &&
              CVThread::kCreateSuspended == ::CVThread::kCreateSuspended &&
              CVThread::kSuspendFailed == ::CVThread::kSuspendFailed);

// The Tools thread that carries the body: it runs Run, which holds a suspended start and then calls
// the object's ThreadProc. Its priority and its kernel id are the Tools base's.
class CVThread::Body : public ::CVThread {
public:
    explicit Body(osprane::CVThread& owner) : m_owner(owner) {}
    // Joins here, while Run is still this object's ThreadProc: a body that has not started yet must
    // not find the Tools base half destroyed.
    ~Body() override {
        Exit();
        ThreadWait(plat::kInfinite);
    }
    unsigned ThreadProc(void*) override {
        m_owner.Run();
        return 0;
    }

private:
    osprane::CVThread& m_owner;
};

CVThread::CVThread() : m_thread(std::make_unique<Body>(*this)) {}

CVThread::~CVThread() {
    m_destroying.store(true);
    m_bExit.store(1);
    m_resume.Set(); // a suspended start must not wait for ever
    // m_thread, the last member, goes first and joins the body.
}

bool CVThread::HasThread() const {
    std::lock_guard guard(m_lock);
    return m_held;
}

bool CVThread::CreateVThread(int priority, unsigned long flags) {
    std::lock_guard guard(m_lock);
    if (m_held || m_thread->IsThreadRunning())
        return false;
    m_bExit.store(0);
    m_queue = std::make_shared<MessageQueue>();
    if (flags & kCreateSuspended)
        m_resume.Reset();
    else
        m_resume.Set();
    // The Tools base refuses a value that is no thread priority; it never starts suspended, the
    // gate in Run holds the body instead.
    if (!m_thread->CreateVThread(priority)) {
        m_queue.reset();
        m_resume.Set();
        return false;
    }
    m_held = true;
    return true;
}

void CVThread::Run() {
    // A suspended start waits here; the destructor opens the gate too, with the exit flag set.
    while (m_resume.Wait(250) != plat::kWaitObject0) {
    }
    // Never resumed before the object went: the derived part is gone, so nothing may be called.
    if (!m_destroying.load())
        ThreadProc(ThreadParam());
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
    std::lock_guard guard(m_lock);
    return m_held && m_thread->SetVThreadPriority(priority);
}

int CVThread::GetVThreadPriority() const {
    return m_thread->GetVThreadPriority();
}

bool CVThread::IsThreadRunning() const {
    return m_thread->IsThreadRunning();
}

bool CVThread::WaitForEnd(uint32_t ms) {
    return m_thread->GetEndEvent().Wait(ms) == plat::kWaitObject0;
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
