#include "libs/filetransfer/lanmere/VFTThread.h"

#include "platform/base/Notice.h"

#include <exception>
#include <string>
#include <system_error>

namespace {

constexpr uint32_t kSuspendFailed = 0xFFFFFFFFu;

bool IsWindowsPriority(int priority) {
    switch (priority) {
    case -15:
    case -2:
    case -1:
    case 0:
    case 1:
    case 2:
    case 15:
        return true;
    default:
        return false;
    }
}

} // namespace

CVFTThread::CVFTThread() = default;

CVFTThread::~CVFTThread() {
    m_bExit.store(true);
    JoinOrLetGo();
}

void CVFTThread::JoinOrLetGo() {
    std::thread old;
    {
        std::lock_guard guard(m_stateLock);
        if (!m_thread.joinable())
            return;
        if (m_thread.get_id() == std::this_thread::get_id()) {
            // Deleted by its own thread after the body returned: nothing of it runs any more.
            m_thread.detach();
            return;
        }
        old = std::move(m_thread);
    }
    old.join();
}

uint32_t CVFTThread::Suspend() {
    return kSuspendFailed;
}

uint32_t CVFTThread::Resume() {
    return kSuspendFailed;
}

bool CVFTThread::CreateVThread(int priority, uint32_t creationFlags) {
    if ((creationFlags & kCreateSuspended) != 0 || m_hasThread.load() || m_running.load())
        return false;
    // A body that ended earlier has at most its return left: reap it before starting anew.
    JoinOrLetGo();
    std::lock_guard guard(m_stateLock);
    if (m_thread.joinable())
        return false;
    m_bExit.store(false);
    m_end.Reset();
    m_priority.store(IsWindowsPriority(priority) ? priority : 0);
    m_running.store(true);
    m_hasThread.store(true);
    try {
        m_thread = std::thread(&CVFTThread::ThreadProcStub, this, std::move(m_keepAlive));
    } catch (const std::system_error&) {
        m_running.store(false);
        m_hasThread.store(false);
        return false;
    }
    return true;
}

void CVFTThread::ThreadProcStub(CVFTThread* self, std::shared_ptr<void> /*keepAlive*/) {
    try {
        self->ThreadProc(self->ThreadParam());
    } catch (const std::exception& e) {
        plat::Notify(plat::NoticeKind::Error,
                     std::string("A transfer thread ended on an error: ") + e.what());
    } catch (...) {
        plat::Notify(plat::NoticeKind::Error, "A transfer thread ended on an unknown error.");
    }
    bool deleteSelf;
    {
        std::lock_guard guard(self->m_stateLock);
        self->m_running.store(false);
        deleteSelf = self->m_deleteOnEnd;
        self->m_end.Set();
    }
    if (deleteSelf)
        delete self;
    // keepAlive goes last, when nothing of the object is touched any more.
}

bool CVFTThread::SetVThreadPriority(int priority) {
    if (!m_hasThread.load() || !IsWindowsPriority(priority))
        return false;
    m_priority.store(priority);
    return true;
}

uint32_t CVFTThread::ThreadWait(uint32_t ms) {
    if (IsCurrentThread())
        return plat::kWaitTimeout; // a body cannot wait for its own end
    // An ended body has nothing to wait for, also when Exit has taken its end signal already.
    if (!m_running.load())
        return plat::kWaitObject0;
    return m_end.Wait(ms);
}

bool CVFTThread::IsCurrentThread() const {
    std::lock_guard guard(m_stateLock);
    return m_thread.joinable() && m_thread.get_id() == std::this_thread::get_id();
}

void CVFTThread::Exit() {
    std::lock_guard guard(m_exitLock);
    if (!m_hasThread.load())
        return;
    m_bExit.store(true);
    if (!IsCurrentThread())
        m_end.Wait(m_exitWaitMs.load());
    // The next thread starts with a clear event; the body, ended or not, is forgotten.
    m_end.Reset();
    m_hasThread.store(false);
}

void CVFTThread::ReleaseWhenEnded(CVFTThread* thread) {
    if (!thread)
        return;
    {
        std::lock_guard guard(thread->m_stateLock);
        if (thread->m_running.load()) {
            thread->m_bExit.store(true);
            thread->m_deleteOnEnd = true;
            return;
        }
    }
    delete thread;
}
