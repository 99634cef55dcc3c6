/*
 * Runs an object's work on threads of its own. Each successful start adds a body to a list guarded
 * by the lock. Bodies leave it only at destruction, so waiting and polling cover earlier threads
 * too.
 */
#include "source/center/session/WorkerThread.h"

#include "platform/tools/VThread.h"

#include <new>

class CWorkerThread::Body : public CVThread {
public:
    explicit Body(CWorkerThread* object) : m_pObject(object) {}
    // Waits while this class's ThreadProc is still in place, before the base part goes.
    ~Body() override { ThreadWait(plat::kInfinite); }
    unsigned ThreadProc(void*) override {
        m_pObject->OnThreadInit();
        m_pObject->ThreadProc(m_pObject);
        return 0;
    }

private:
    CWorkerThread* m_pObject;
};

CWorkerThread::CWorkerThread() = default;

CWorkerThread::~CWorkerThread() {
    std::lock_guard lock(m_lock);
    m_threads.clear(); // each body is waited for
}

int CWorkerThread::Start(CWorkerThread* object, int priority) {
    if (!object)
        return -2;
    std::lock_guard lock(m_lock);
    const bool startedBefore = !m_threads.empty();
    auto body = std::unique_ptr<Body>(new (std::nothrow) Body(object));
    if (!body || !body->CreateVThread(priority))
        return -2;
    // Listed only once its thread exists, so after a failed first start the next still returns 0.
    m_threads.push_back(std::move(body));
    return startedBefore ? -1 : 0;
}

int CWorkerThread::Wait() {
    // Copied pointers let the wait run without the lock, so Start and HasEnded are not held up.
    std::vector<Body*> started;
    {
        std::lock_guard lock(m_lock);
        for (const auto& body : m_threads)
            started.push_back(body.get());
    }
    for (Body* body : started)
        body->ThreadWait(plat::kInfinite);
    return 0;
}

bool CWorkerThread::HasEnded() {
    std::lock_guard lock(m_lock);
    for (const auto& body : m_threads)
        if (body->IsThreadRunning())
            return false;
    return true;
}
