// How many clients the backup server holds at once and how long one may take to log in. A
// connection that has not logged in is waiting: the waiting ones may take only part of the places,
// so a place stays free for clients that log in, and only a few per address, so one address
// cannot take them all. A new connection beyond those few pushes out the oldest connection of the
// same address (or, with every waiting place taken, of any address) that has sent no login yet;
// one that has still sent none when its time is up is closed.
#pragma once

#include <chrono>
#include <cstddef>

struct SessionLimits {
    size_t maxSessions = 64;         // every session at one time, logged in or not
    size_t maxWaiting = 16;          // sessions not logged in yet
    size_t maxWaitingPerAddress = 4; // of those, from one peer address
    // A connection that has not logged in by then (and has no login being checked) is closed.
    std::chrono::milliseconds loginDeadline{10000};
};
