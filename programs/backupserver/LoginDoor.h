// CLoginDoor, where the backup server holds the connections it has accepted until their first
// frame (the login) has come whole. A connection here costs a descriptor and a few bytes, no
// thread, so the server keeps accepting however many strangers connect and sit idle or drip their
// bytes: a client's login is read as soon as it comes, not after the strangers ahead of it have
// timed out. Only a connection whose first frame has come becomes a session and takes a place
// (SessionLimits). The first frame may be no larger than a login can be, so connections that have
// not logged in hold little memory however large the frames they announce.
//
// When the door is full, the newcomer takes the place of another connection. What that connection
// has sent is read first: one whose login has come whole is never pushed out while a connection
// that has sent nothing, or part of a frame, is here. Of the others, the address that holds the
// most places makes way, and of its connections the one that has sent nothing longest, else the
// oldest that has sent part of a frame. Of addresses that hold as many places, one whose candidate
// has sent nothing goes before one whose candidate has sent part of a frame, then the one whose
// candidate came first: age decides, never the address's text. A client at an address of its own is thus
// never pushed out by strangers at others, and a client that sends its login as it connects is through the
// door before the strangers of its own address that came after it reach it: they push out the older ones
// first. A connection whose first frame has not come within the login deadline is closed.
#pragma once

#include "platform/net/TcpSocket.h"
#include "programs/backupserver/SessionLimits.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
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
        std::string address;
    };

    CLoginDoor(const SessionLimits& limits, size_t places);
    CLoginDoor(const CLoginDoor&) = delete;
    CLoginDoor& operator=(const CLoginDoor&) = delete;

    // Takes a newly accepted connection in, pushing others out while the door holds more than its
    // places less those taken by connections through it that still wait for a session (outside).
    void Admit(plat::net::TcpSocket socket, Clock::time_point now, size_t outside = 0);
    // The descriptors to watch for bytes (the connections whose first frame has not come whole),
    // in the order Read expects their readiness.
    void Watch(std::vector<int>& fds);
    // Reads from the connections marked ready (one flag per descriptor of the last Watch), and
    // closes those that broke the stream, left or announced a frame larger than a login, and those
    // whose time is up (their addresses to late).
    void Read(const std::vector<bool>& ready, Clock::time_point now, std::vector<std::string>& late);
    // Moves out the connections whose first frame has come whole, the longest here first.
    void TakeWhole(std::vector<Entered>& entered);
    size_t Count() const { return m_waiting.size(); }
    size_t Places() const { return m_places; }
    // Closes every connection still here.
    void Clear();

private:
    // What a connection has sent, in the order in which connections make way.
    enum class Sent : uint8_t { kNothing, kPart, kWhole };
    struct Waiting {
        plat::net::TcpSocket socket;
        std::string address;
        Clock::time_point acceptedAt;
        std::vector<uint8_t> bytes; // of the first frame so far
        Sent sent = Sent::kNothing;
    };
    using Map = std::map<uint64_t, Waiting>; // by the order of acceptance

    // Which connection of an address makes way first, of those that have sent alike (whole or not).
    struct Candidate {
        bool whole = false;
        size_t places = 0; // the address's connections here, more first
        Sent sent = Sent::kNothing;
        uint64_t order = 0; // older first
        bool operator<(const Candidate& other) const;
    };
    struct Address {
        size_t places = 0;
        std::set<uint64_t> nothing, part, whole;
        std::optional<Candidate> notWhole, ofWhole; // as listed in m_candidates
    };

    // Reads what the connection has sent, up to its first frame's end: false when it is to close.
    static bool ReadSome(Waiting& waiting);
    static bool Complete(const Waiting& waiting);
    // Brings the connection's place in its address's sets up to what it has sent.
    void Note(Map::iterator it);
    void Remove(Map::iterator it);
    // The address's candidates, listed anew.
    void Rank(const std::string& address);
    // Pushes out one connection: false when none is left to push.
    bool MakeWay();

    const SessionLimits m_limits;
    const size_t m_places;
    uint64_t m_next = 0;
    Map m_waiting;
    std::map<std::string, Address> m_addresses;
    std::set<Candidate> m_candidates; // the first makes way first
    std::vector<uint64_t> m_watched;  // the connections of the last Watch, in its order
};
