#include "programs/backupserver/LoginThrottle.h"

#include <algorithm>
#include <tuple>

CLoginThrottle::Milliseconds CLoginThrottle::DelayAfter(int failures) {
    if (failures <= 0)
        return Milliseconds{0};
    // 1, 2, 4, ... seconds; the shift stays small enough for any count.
    const int doublings = std::min(failures - 1, 16);
    return std::min(kFirstDelay * (int64_t{1} << doublings), kMaxDelay);
}

std::string CLoginThrottle::ClientKey(const std::string& peer, const std::string& client) {
    // A NUL never appears in an address or in a client id read as text.
    return peer + '\0' + client;
}

std::string CLoginThrottle::RecordKey(const std::string& peer, const std::string& client) const {
    std::string key = ClientKey(peer, client);
    return m_known.count(key) ? key : peer;
}

std::optional<CLoginThrottle::Milliseconds> CLoginThrottle::Admit(const std::string& peer,
                                                                  const std::string& client, bool* known) {
    std::lock_guard guard(m_lock);
    const Clock::time_point now = m_now();
    Forget(now);
    const std::string key = RecordKey(peer, client);
    const bool ownRecord = m_known.count(key) != 0;
    if (known)
        *known = ownRecord;
    const auto it = m_peers.find(key);
    if (it == m_peers.end())
        return Milliseconds{0};
    Peer& p = it->second;
    const Clock::time_point slot = std::max(now, p.next);
    const auto wait = std::chrono::duration_cast<Milliseconds>(slot - now);
    p.lastSeen = now;
    if (ownRecord)
        return wait; // no line: every login waits for the same pause (at most kMaxDelay)
    if (wait > kMaxWait)
        return std::nullopt;
    // The next login of this peer waits its turn after this one.
    p.next = slot + DelayAfter(p.failures);
    return wait;
}

std::optional<CLoginThrottle::Milliseconds>
CLoginThrottle::WaitNow(const std::string& peer, const std::string& client, bool* known) const {
    std::lock_guard guard(m_lock);
    const Clock::time_point now = m_now();
    const std::string key = RecordKey(peer, client);
    if (known)
        *known = m_known.count(key) != 0;
    const auto it = m_peers.find(key);
    if (it == m_peers.end())
        return Milliseconds{0};
    const auto wait = std::chrono::duration_cast<Milliseconds>(std::max(now, it->second.next) - now);
    if (m_known.count(key) == 0 && wait > kMaxWait)
        return std::nullopt;
    return wait;
}

int CLoginThrottle::Failed(const std::string& peer, const std::string& client) {
    std::lock_guard guard(m_lock);
    const Clock::time_point now = m_now();
    const std::string key = RecordKey(peer, client);
    Forget(now);
    Peer& p = m_peers[key];
    ++p.failures;
    p.next = std::max(p.next, now + DelayAfter(p.failures));
    p.lastSeen = now;
    return p.failures;
}

void CLoginThrottle::Succeeded(const std::string& peer, const std::string& client) {
    std::lock_guard guard(m_lock);
    m_peers.erase(RecordKey(peer, client));
    const std::string key = ClientKey(peer, client);
    if (!m_known.count(key) && m_known.size() >= kMaxKnownClients) {
        const auto oldest = std::min_element(
            m_known.begin(), m_known.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
        m_peers.erase(oldest->first);
        m_known.erase(oldest);
    }
    m_known[key] = m_now();
}

int CLoginThrottle::Failures(const std::string& peer, const std::string& client) const {
    std::lock_guard guard(m_lock);
    const auto it = m_peers.find(RecordKey(peer, client));
    return it == m_peers.end() ? 0 : it->second.failures;
}

void CLoginThrottle::Forget(Clock::time_point now) {
    std::erase_if(m_peers, [&](const auto& entry) {
        return entry.second.next <= now && now - entry.second.lastSeen >= kForgetAfter;
    });
    // Many addresses at once: the table stays bounded. The quietest record goes first, so that
    // addresses with a failure each push out one another, not the one that keeps guessing.
    while (m_peers.size() >= kMaxPeers) {
        const auto quietest =
            std::min_element(m_peers.begin(), m_peers.end(), [](const auto& a, const auto& b) {
                return std::tie(a.second.failures, a.second.lastSeen) <
                       std::tie(b.second.failures, b.second.lastSeen);
            });
        m_peers.erase(quietest);
    }
}
