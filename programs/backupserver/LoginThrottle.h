// CLoginThrottle, how the backup server slows down password guessing: every peer address that
// sent a wrong password has its next login wait before it is checked, 1 second after the first
// failure, doubling with every further failure in a row up to 30 seconds. Logins of one peer that
// arrive together wait one after the other, so opening many connections does not speed up the
// guessing; a login that would wait longer than a minute is refused unchecked. A right password
// clears the peer's count, and a peer quiet for 15 minutes is forgotten: nobody is locked out for
// good. The clock is given, so the policy can be followed without waiting.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

class CLoginThrottle {
public:
    using Clock = std::chrono::steady_clock;
    using Now = std::function<Clock::time_point()>;
    using Milliseconds = std::chrono::milliseconds;

    static constexpr Milliseconds kFirstDelay{1000};
    static constexpr Milliseconds kMaxDelay{30000};
    static constexpr Milliseconds kMaxWait{60000};
    static constexpr std::chrono::minutes kForgetAfter{15};
    static constexpr size_t kMaxPeers = 1024;

    explicit CLoginThrottle(Now now = Clock::now) : m_now(std::move(now)) {}

    // The wait before a login of the peer is checked, its place taken in the peer's line; nothing
    // when it would wait longer than kMaxWait (the login is then refused unchecked).
    std::optional<Milliseconds> Admit(const std::string& peer);
    // Counts a wrong password of the peer: its failures in a row.
    int Failed(const std::string& peer);
    // A right password: the peer starts afresh.
    void Succeeded(const std::string& peer);
    int Failures(const std::string& peer) const;

    // The pause that follows the given number of failures in a row.
    static Milliseconds DelayAfter(int failures);

private:
    struct Peer {
        int failures = 0;
        Clock::time_point next;     // the earliest time the peer's next login is checked
        Clock::time_point lastSeen; // its last login or failure
    };
    // Drops the peers quiet for kForgetAfter; when the table is still full, the quietest one.
    void Forget(Clock::time_point now);

    Now m_now;
    mutable std::mutex m_lock;
    std::map<std::string, Peer> m_peers;
};
