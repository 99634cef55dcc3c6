// A thin thread wrapper: Start runs the object's OnThreadInit and then its ThreadProc on a new
// thread. The automatic-connection worker derives from it and passes itself. A derived class
// calls Wait in its destructor, before its members and its ThreadProc go.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

class CVThread;

class CWorkerThread {
public:
    CWorkerThread();
    virtual ~CWorkerThread();
    CWorkerThread(const CWorkerThread&) = delete;
    CWorkerThread& operator=(const CWorkerThread&) = delete;

    // Records object and starts a thread at priority (a Windows thread priority) that runs
    // object->OnThreadInit() and object->ThreadProc(object). 0; -1 when a thread had been started
    // before (the new one runs all the same); -2 when no thread could be started.
    int Start(CWorkerThread* object, int priority);
    // Waits until every thread started has ended (a thread started before the last one still
    // runs the object's operations, so it is waited for too); 0.
    int Wait();
    // True when no thread started on the object still runs (also before the first start), so that
    // a caller that must keep its own loop turning can wait without blocking.
    bool HasEnded();

    // A hook before the body, on the new thread; a worker with nothing to prepare there has no
    // need of it.
    virtual void OnThreadInit() {}
    // The thread's body; the object is the one Start recorded.
    virtual void ThreadProc(CWorkerThread* object) = 0;

private:
    class Body;
    std::mutex m_lock;
    std::vector<std::unique_ptr<Body>> m_threads; // every thread started, the last one last
};
