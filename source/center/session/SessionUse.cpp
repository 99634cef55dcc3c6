/*
 * Keeps one list of session users and a count of running requests per session, both behind a
 * single lock. A request raises the count when it is built and lowers it in Done. A release first
 * clears the pointer in each matching user, which stops new requests through them, then runs their
 * callbacks and polls the count until it reaches zero.
 */
#include "source/center/session/SessionUse.h"

#include "source/center/common/AppUtil.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

namespace {

// How long each turn of the release's wait for running requests lasts.
constexpr uint32_t kReleaseStepMs = 10;

// The lock also covers m_pSession of each registered use. An entry in running exists only while
// its count is above zero.
struct Registry {
    std::mutex lock;
    std::vector<CSessionUse*> uses;
    std::map<CServiceManager*, int> running;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

} // namespace

CSessionUse::CSessionUse(CServiceManager* session, std::function<void()> closed)
    : m_pSession(session), m_closed(std::move(closed)) {
    Registry& r = TheRegistry();
    std::lock_guard guard(r.lock);
    r.uses.push_back(this);
}

CSessionUse::~CSessionUse() {
    Registry& r = TheRegistry();
    std::lock_guard guard(r.lock);
    r.uses.erase(std::remove(r.uses.begin(), r.uses.end(), this), r.uses.end());
}

CServiceManager* CSessionUse::Session() const {
    Registry& r = TheRegistry();
    std::lock_guard guard(r.lock);
    return m_pSession;
}

bool CSessionUse::Request(const std::function<void(const std::function<void()>&)>& run,
                          const std::function<void(CServiceManager&)>& call) const {
    CSessionRequest request(*this);
    CServiceManager* session = request.Get();
    if (!session)
        return false;
    run([&] {
        call(*session);
        // Ended here rather than left to the destructor: a release started by the window's loop
        // inside run waits for this count, while run itself cannot return before that release
        // does.
        request.Done();
    });
    return Session() != nullptr;
}

// The pointer is copied and counted under one hold of the lock, so a release has either cleared it
// already, which gives null here, or finds this request in its wait.
CSessionRequest::CSessionRequest(const CSessionUse& use) : m_pSession(nullptr) {
    Registry& r = TheRegistry();
    std::lock_guard guard(r.lock);
    m_pSession = use.m_pSession;
    if (m_pSession)
        ++r.running[m_pSession];
}

CSessionRequest::~CSessionRequest() {
    Done();
}

void CSessionRequest::Done() {
    Registry& r = TheRegistry();
    std::lock_guard guard(r.lock);
    if (!m_pSession)
        return;
    const auto it = r.running.find(m_pSession);
    if (it != r.running.end() && --it->second <= 0)
        r.running.erase(it);
    // The holder keeps its pointer for reading only until here: after Done the session may go.
    m_pSession = nullptr;
}

int RunningSessionRequests(CServiceManager* session) {
    Registry& r = TheRegistry();
    std::lock_guard guard(r.lock);
    const auto it = r.running.find(session);
    return it == r.running.end() ? 0 : it->second;
}

void ReleaseSessionUsers(CServiceManager* session) {
    if (!session)
        return;
    Registry& r = TheRegistry();
    std::vector<CSessionUse*> told;
    {
        std::lock_guard guard(r.lock);
        for (CSessionUse* use : r.uses)
            if (use->m_pSession == session) {
                use->m_pSession = nullptr;
                told.push_back(use);
            }
    }
    // Each is told while it is still registered: an earlier one's close may have ended a window
    // that held a later one.
    for (CSessionUse* use : told) {
        std::function<void()> closed;
        {
            std::lock_guard guard(r.lock);
            if (std::find(r.uses.begin(), r.uses.end(), use) == r.uses.end())
                continue;
            // Copied under the lock but called after it is dropped: the callback may destroy a
            // use, whose destructor takes this same non-recursive lock.
            closed = use->m_closed;
        }
        if (closed)
            closed();
    }
    while (RunningSessionRequests(session) > 0)
        PumpMessages(kReleaseStepMs);
}
