// One worker thread that runs posted requests away from the user-interface thread: the display
// window hands it clicks on a picture cell, so the search a click starts does not hold up
// painting. A request is a callback with its user data, a flag word and a point; a request not
// yet taken is replaced by a newer one, so the newest wins.
//
// The request record is guarded by a lock, and the worker is stopped cooperatively: a callback
// in progress runs to its end (it may poll IsStopRequested to end early) and the worker is
// joined, never killed.
#pragma once

#include "platform/base/Event.h"
#include "platform/base/Thread.h"

#include <climits>
#include <cstdint>
#include <memory>
#include <mutex>

struct BehindPoint {
    int32_t x;
    int32_t y;
};

using BehindCallback = void (*)(void* userData, unsigned flags, BehindPoint point);

class CThreadBehindSearch {
public:
    // What GetThreadPriority answers without a thread (the platform's priority error value).
    static constexpr int kPriorityError = INT_MAX;
    // What ResumeThread and SuspendThread answer: threads here are never suspended.
    static constexpr uint32_t kSuspendFailed = 0xFFFFFFFFu;

    CThreadBehindSearch();
    virtual ~CThreadBehindSearch();
    CThreadBehindSearch(const CThreadBehindSearch&) = delete;
    CThreadBehindSearch& operator=(const CThreadBehindSearch&) = delete;

    // Makes the stop event, the request record and the worker as far as they are missing. True
    // when a worker exists afterwards.
    bool CreateThread();
    // Asks the worker to stop, lets a running callback finish, and joins the worker.
    void DestroyThread();
    // Posts a request, replacing one that has not been taken. false without a worker.
    bool behindClick(BehindCallback callback, void* userData, unsigned flags, BehindPoint point);

    bool IsCreated() const { return m_pThread != nullptr; }
    // The worker (null when none) and its thread number (0 when none).
    plat::Thread* GetHandleThread() const { return m_pThread.get(); }
    uint32_t GetIDThread() const { return m_dwThreadId; }
    uint32_t ResumeThread() { return kSuspendFailed; }
    uint32_t SuspendThread() { return kSuspendFailed; }
    int GetThreadPriority() const;
    // Records a Windows thread priority for the worker. 1, or 0 without a worker or for a value
    // that is not a thread priority.
    int SetThreadPriority(int priority);
    // For callbacks that run long: true once DestroyThread has asked the worker to stop.
    bool IsStopRequested() const;

private:
    struct Request {
        plat::Event event{true, false}; // manual reset: a request waits
        BehindCallback callback = nullptr;
        void* userData = nullptr;
        unsigned flags = 0;
        BehindPoint point{0, 0};
    };

    void Operate();

    std::unique_ptr<plat::Thread> m_pThread;
    uint32_t m_dwThreadId = 0;
    std::unique_ptr<plat::Event> m_pStop; // manual reset
    std::unique_ptr<Request> m_pRequest;
    mutable std::mutex m_lock; // guards the request record's values
    int m_nPriority = 0;
};
