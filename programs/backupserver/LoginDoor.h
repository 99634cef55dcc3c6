// CLoginDoor, where the backup server holds the connections it has accepted until their first
// frame (the login) has come whole. A connection here costs a descriptor and a few bytes, no
// thread, so the server keeps accepting however many strangers connect and sit idle or drip their
// bytes: a client's login is read as soon as it comes, not after the strangers ahead of it have
// timed out. Only a connection whose first frame has come becomes a session and takes a place
// (SessionLimits). The first frame may be no larger than a login can be, so connections that have
// not logged in hold little memory however large the frames they announce.
//
// When the door is full, the newcomer takes the place of a connection of the address that holds
// the most places here: the one that has sent nothing longest, else the oldest. A client at an
// address of its own is thus never pushed out by strangers at others, and a client that sends its
// login as it connects is through the door before strangers of its own address reach it. A
// connection whose first frame has not come within the login deadline is closed.
#pragma once

#include "platform/net/TcpSocket.h"
#include "programs/backupserver/SessionLimits.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

class CLoginDoor {
public:
    using Clock = std::chrono::steady_clock;

    // A connection through the door: its first frame whole (length bytes included), nothing more.
    struct Entered {
        plat::net::TcpSocket socket;
        std::vector<uint8_t> firstFrame;
        Clock::time_point acceptedAt;
    };

    CLoginDoor(const SessionLimits& limits, size_t places);
    CLoginDoor(const CLoginDoor&) = delete;
    CLoginDoor& operator=(const CLoginDoor&) = delete;

    // Takes a newly accepted connection in, pushing one out when the door is full.
    void Admit(plat::net::TcpSocket socket, Clock::time_point now);
    // The descriptors to watch for bytes, in the order Read expects their readiness.
    void Watch(std::vector<int>& fds) const;
    // Reads from the connections marked ready (one flag per descriptor of the last Watch), moves
    // those whose first frame has come whole to entered, and closes those that broke the stream,
    // left or announced a frame larger than a login, and those whose time is up (their addresses
    // to late).
    void Read(const std::vector<bool>& ready, Clock::time_point now, std::vector<Entered>& entered,
              std::vector<std::string>& late);
    size_t Count() const { return m_waiting.size(); }
    size_t Places() const { return m_places; }
    // Closes every connection still here.
    void Clear();

private:
    struct Waiting {
        plat::net::TcpSocket socket;
        std::string address;
        Clock::time_point acceptedAt;
        std::vector<uint8_t> bytes; // of the first frame so far
    };
    using List = std::list<Waiting>;

    // Reads what the connection has sent, up to its first frame's end: false when it is to close.
    static bool ReadSome(Waiting& waiting);
    static bool Complete(const Waiting& waiting);
    void Remove(List::iterator it);
    // The connection that makes way for a newcomer.
    List::iterator Victim();

    const SessionLimits m_limits;
    const size_t m_places;
    List m_waiting; // in the order of acceptance
    std::map<std::string, size_t> m_perAddress;
};
