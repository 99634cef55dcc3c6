// The windows that work on a site session beside the main window (the database download dialog
// and its fetch window, the log viewer) and the requests they run on it from workers. The main
// window deletes a session only after ReleaseSessionUsers: every user of it forgets it and is told
// (its window ends), and every request still running on it has returned. A session is therefore
// never deleted under a worker or a window that still holds it.
#pragma once

#include <functional>

class CServiceManager;

class CSessionUse {
public:
    // Registers a user of session (null: a user without a session). closed runs on the
    // user-interface thread when the session closes, after the use has forgotten it.
    CSessionUse(CServiceManager* session, std::function<void()> closed);
    ~CSessionUse();
    CSessionUse(const CSessionUse&) = delete;
    CSessionUse& operator=(const CSessionUse&) = delete;

    // The session; null once it has closed.
    CServiceManager* Session() const;
    // Runs call with the session through run, which runs its argument on a worker and returns once
    // it has (the window served meanwhile). False, and nothing run, when the session had closed;
    // false too when it closed meanwhile, so that the caller goes no further with it.
    bool Request(const std::function<void(const std::function<void()>&)>& run,
                 const std::function<void(CServiceManager&)>& call) const;

private:
    friend class CSessionRequest;
    friend void ReleaseSessionUsers(CServiceManager* session);
    CServiceManager* m_pSession; // under the registry's lock
    std::function<void()> m_closed;
};

// One request on a use's session: taken on the user-interface thread before the request goes to
// a worker, ended by the worker (Done) once the request has returned. It holds no session when the
// session has already closed; the request is then not made.
class CSessionRequest {
public:
    explicit CSessionRequest(const CSessionUse& use);
    ~CSessionRequest();
    CSessionRequest(const CSessionRequest&) = delete;
    CSessionRequest& operator=(const CSessionRequest&) = delete;

    explicit operator bool() const { return m_pSession != nullptr; }
    CServiceManager* operator->() const { return m_pSession; }
    CServiceManager* Get() const { return m_pSession; }
    // The request has returned: a close waiting for the session may go on. Once; later calls and
    // the destructor do nothing more.
    void Done();

private:
    CServiceManager* m_pSession;
};

// The main window, on the user-interface thread, before it deletes session: each user of it
// forgets it and is told; then the call waits, the window's loop turning, until no request runs on
// it any more. The session has been closed first, so its requests end at once.
void ReleaseSessionUsers(CServiceManager* session);
// The requests running on session now.
int RunningSessionRequests(CServiceManager* session);
