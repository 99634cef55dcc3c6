// How many clients the backup server holds at once and how long one may take to log in. A new
// connection first waits at the door (CLoginDoor), without a thread, until its login has come;
// only then does it become a session and take a place. A session that has not logged in is
// waiting: the waiting ones may take only part of the places, so a place stays free for clients
// that log in, and only a few per address, so one address cannot take them all. A new session
// beyond those few pushes out a waiting one of the same address (or, with every waiting place
// taken, of any address), the likeliest stranger first (PlaceRank): one whose login was refused,
// then one whose login waits behind its address's wrong passwords, then one that has sent nothing
// more, then one whose login waits behind a known client's record; of these the oldest. A login
// being checked, or a login that has arrived and is about to be, never makes way, so a known
// client, whose right login is checked at once, is not kept out by strangers waiting at its
// address or at many. When no place can be made that way, the new session waits at the door a
// moment for one (the logins in hand are soon answered) and is closed if none comes; meanwhile the
// door goes on taking connections in and reading their logins. A connection with no login in hand
// when its time is up is closed. A session pushed out ends at once, and no new one is made while
// as many sessions are listed as the places and those on their way out (MaxListed), so the
// server's threads stay bounded however fast strangers connect.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

struct SessionLimits {
    size_t maxSessions = 64;         // every session at one time, logged in or not
    size_t maxWaiting = 16;          // sessions not logged in yet
    size_t maxWaitingPerAddress = 4; // of those, from one peer address
    // A connection that has not logged in by then (and has no login being checked) is closed.
    std::chrono::milliseconds loginDeadline{10000};
    // How long a new connection waits for a place when every place holds on to its own.
    std::chrono::milliseconds placeWait{1000};
    // How long a connection that has sent nothing yet keeps its place all the same; shorter than
    // placeWait, so a new connection never waits in vain for such places alone.
    std::chrono::milliseconds justCame{250};

    // Connections held at the door at once, when the descriptors this process may open allow.
    size_t doorPlaces = 4096;
    // The largest payload read before a login has been accepted: a login is 134 bytes.
    static constexpr uint32_t kMaxPayloadBeforeLogin = 4096;

    // Sessions listed at once: the places and as many on their way out as there are waiting ones.
    size_t MaxListed() const { return maxSessions + maxWaiting; }
};

// Where a connection's login is.
enum class LoginStage {
    kNone,         // no login in hand (none sent yet, or the last one answered)
    kWaiting,      // waiting behind the wrong passwords of its address
    kWaitingKnown, // waiting behind the wrong passwords counted against a known client's id
    kChecking,     // its password being compared
};
