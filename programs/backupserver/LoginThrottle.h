// CLoginThrottle, how the backup server slows down password guessing: every peer address that
// sent a wrong password has its next login wait before it is checked, 1 second after the first
// failure, doubling with every further failure in a row up to 30 seconds. Logins of one peer that
// arrive together wait one after the other, so opening many connections does not speed up the
// guessing; a login that would wait longer than a minute is refused unchecked.
//
// A client that has logged in with the right password (its address and client id together) is
// known from then on and has a record of its own: a stranger who shares its address (behind the
// same router) and keeps guessing under other ids holds up only the address's record, not the
// known client. A known client's record keeps no line: its logins wait only for the pause its
// last failure set and are never refused unchecked, so a stranger who guesses under the known
// client's id (it travels in clear) cannot fill a minute ahead of it; how many such guesses are
// checked per pause is bounded by the few places its address has for connections not logged in
// (SessionLimits). A right password clears the record its login was counted under and nothing else;
// a peer quiet for 15 minutes is forgotten, so nobody is locked out for good. When the table is
// full the quietest record goes (the fewest failures, then the longest unseen): many addresses
// with a failure each cannot wipe the record of one that keeps guessing. The clock is given, so
// the policy can be followed without waiting.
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
    // Clients known by their right password; the one that logged in longest ago goes first.
    static constexpr size_t kMaxKnownClients = 256;

    explicit CLoginThrottle(Now now = Clock::now) : m_now(std::move(now)) {}

    // The wait before a login of the client at the peer address is checked, its place taken in
    // its record's line; nothing when it would wait longer than kMaxWait (the login is then
    // refused unchecked). known, when given, tells whether the login counts under a known
    // client's own record.
    std::optional<Milliseconds> Admit(const std::string& peer, const std::string& client = {},
                                      bool* known = nullptr);
    // The wait a login of the client at the peer address would have if it came now, its place in
    // the line not taken (nothing: it would be refused unchecked); known as for Admit.
    std::optional<Milliseconds> WaitNow(const std::string& peer, const std::string& client = {},
                                        bool* known = nullptr) const;
    // Counts a wrong password: the failures in a row of the record the login is counted under.
    int Failed(const std::string& peer, const std::string& client = {});
    // A right password: the record the login was counted under starts afresh, and the client is
    // known from now on.
    void Succeeded(const std::string& peer, const std::string& client = {});
    // The failures of the record a login of the client at the peer address is counted under.
    int Failures(const std::string& peer, const std::string& client = {}) const;

    // The pause that follows the given number of failures in a row.
    static Milliseconds DelayAfter(int failures);

private:
    struct Peer {
        int failures = 0;
        Clock::time_point next;     // the earliest time the peer's next login is checked
        Clock::time_point lastSeen; // its last login or failure
    };
    // The record a login is counted under: the known client's own, else its address's.
    std::string RecordKey(const std::string& peer, const std::string& client) const;
    static std::string ClientKey(const std::string& peer, const std::string& client);
    // Drops the peers quiet for kForgetAfter; when the table is still full, the quietest one.
    void Forget(Clock::time_point now);

    Now m_now;
    mutable std::mutex m_lock;
    std::map<std::string, Peer> m_peers;
    std::map<std::string, Clock::time_point> m_known; // client key → its last right password
};
