/*
 * Runs callbacks on one worker thread, so that the caller does not wait for them. behindClick
 * fills a single request slot under the lock and signals its event; Operate waits for that event
 * or the stop event, copies the slot under the same lock and makes the call after releasing it.
 * CreateThread has to come first, and DestroyThread waits for the worker to return.
 */
#include "libs/playengine/ThreadBehindSearch.h"

#include <array>

namespace {

constexpr int kThreadPriorities[] = {-15, -2, -1, 0, 1, 2, 15};

} // namespace

CThreadBehindSearch::CThreadBehindSearch() = default;

CThreadBehindSearch::~CThreadBehindSearch() {
    DestroyThread();
    m_pRequest.reset();
}

bool CThreadBehindSearch::CreateThread() {
    // Both events must exist before the thread starts, because Operate takes its pointers to them
    // once, at its beginning.
    if (!m_pStop)
        m_pStop = std::make_unique<plat::Event>(true, false);
    m_pStop->Reset();
    if (!m_pRequest)
        m_pRequest = std::make_unique<Request>();
    if (!m_pThread) {
        auto thread = std::make_unique<plat::Thread>();
        if (thread->Start([this] { Operate(); })) {
            m_dwThreadId = thread->Id();
            m_nPriority = 0;
            m_pThread = std::move(thread);
        }
    }
    return IsCreated();
}

void CThreadBehindSearch::DestroyThread() {
    if (!m_pThread)
        return;
    // The worker waits on the stop event until it returns, so the event is freed only after the
    // join. A callback must not call this, as the worker would wait for itself.
    m_pStop->Set();
    m_pThread->Join(plat::kInfinite);
    m_pThread.reset();
    m_pStop.reset();
    m_dwThreadId = 0;
}

// There is one slot and no queue: a click that comes before the worker has copied the last one
// replaces it. userData has to stay valid until the callback has run.
bool CThreadBehindSearch::behindClick(BehindCallback callback, void* userData, unsigned flags,
                                      BehindPoint point) {
    if (!m_pThread || !m_pRequest)
        return false;
    {
        std::lock_guard guard(m_lock);
        m_pRequest->callback = callback;
        m_pRequest->userData = userData;
        m_pRequest->flags = flags;
        m_pRequest->point = point;
    }
    m_pRequest->event.Set();
    return true;
}

void CThreadBehindSearch::Operate() {
    plat::Event* stop = m_pStop.get();
    Request* request = m_pRequest.get();
    const std::array<plat::Event*, 2> events{stop, &request->event};
    for (;;) {
        // A stop wins over a waiting request.
        if (plat::WaitForAny(events, plat::kInfinite) == plat::kWaitObject0)
            return;
        Request taken;
        {
            std::lock_guard guard(m_lock);
            // Reset and copy share the lock; a click stored after them sets the event again and is
            // not lost.
            request->event.Reset();
            taken.callback = request->callback;
            taken.userData = request->userData;
            taken.flags = request->flags;
            taken.point = request->point;
        }
        if (taken.callback)
            taken.callback(taken.userData, taken.flags, taken.point);
    }
}

int CThreadBehindSearch::GetThreadPriority() const {
    return m_pThread ? m_nPriority : kPriorityError;
}

// Only records a value from the table for GetThreadPriority; the running thread itself is not
// changed.
int CThreadBehindSearch::SetThreadPriority(int priority) {
    if (!m_pThread)
        return 0;
    for (int p : kThreadPriorities) {
        if (p == priority) {
            m_nPriority = priority;
            return 1;
        }
    }
    return 0;
}

bool CThreadBehindSearch::IsStopRequested() const {
    return m_pStop && m_pStop->IsSet();
}
