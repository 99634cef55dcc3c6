#include "programs/backupserver/LoginThrottle.h"

#include <algorithm>

CLoginThrottle::Milliseconds CLoginThrottle::DelayAfter(int failures) {
    if (failures <= 0)
        return Milliseconds{0};
    // 1, 2, 4, ... seconds; the shift stays small enough for any count.
    const int doublings = std::min(failures - 1, 16);
    return std::min(kFirstDelay * (int64_t{1} << doublings), kMaxDelay);
}

std::optional<CLoginThrottle::Milliseconds> CLoginThrottle::Admit(const std::string& peer) {
    std::lock_guard guard(m_lock);
    const Clock::time_point now = m_now();
    Forget(now);
    const auto it = m_peers.find(peer);
    if (it == m_peers.end())
        return Milliseconds{0};
    Peer& p = it->second;
    const Clock::time_point slot = std::max(now, p.next);
    const auto wait = std::chrono::duration_cast<Milliseconds>(slot - now);
    if (wait > kMaxWait)
        return std::nullopt;
    // The next login of this peer waits its turn after this one.
    p.next = slot + DelayAfter(p.failures);
    p.lastSeen = now;
    return wait;
}

int CLoginThrottle::Failed(const std::string& peer) {
    std::lock_guard guard(m_lock);
    const Clock::time_point now = m_now();
    Forget(now);
    Peer& p = m_peers[peer];
    ++p.failures;
    p.next = std::max(p.next, now + DelayAfter(p.failures));
    p.lastSeen = now;
    return p.failures;
}

void CLoginThrottle::Succeeded(const std::string& peer) {
    std::lock_guard guard(m_lock);
    m_peers.erase(peer);
}

int CLoginThrottle::Failures(const std::string& peer) const {
    std::lock_guard guard(m_lock);
    const auto it = m_peers.find(peer);
    return it == m_peers.end() ? 0 : it->second.failures;
}

void CLoginThrottle::Forget(Clock::time_point now) {
    std::erase_if(m_peers, [&](const auto& entry) {
        return entry.second.next <= now && now - entry.second.lastSeen >= kForgetAfter;
    });
    // Many addresses at once: the table stays bounded, the quietest peer goes first.
    while (m_peers.size() >= kMaxPeers) {
        const auto quietest =
            std::min_element(m_peers.begin(), m_peers.end(), [](const auto& a, const auto& b) {
                return a.second.lastSeen < b.second.lastSeen;
            });
        m_peers.erase(quietest);
    }
}
