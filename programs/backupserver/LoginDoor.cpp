#include "programs/backupserver/LoginDoor.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <tuple>

namespace {

constexpr size_t kLengthBytes = 4;

} // namespace

bool CLoginDoor::Candidate::operator<(const Candidate& other) const {
    // Not whole before whole; more places first; nothing sent before part of a frame; older first
    // (no two candidates came at once).
    return std::tie(whole, other.places, sent, order) <
           std::tie(other.whole, places, other.sent, other.order);
}

CLoginDoor::CLoginDoor(const SessionLimits& limits, size_t places) : m_limits(limits), m_places(places) {}

void CLoginDoor::Admit(plat::net::TcpSocket socket, Clock::time_point now, size_t outside) {
    if (m_places == 0)
        return;
    Waiting waiting;
    waiting.address = socket.PeerAddress();
    waiting.socket = std::move(socket);
    waiting.acceptedAt = now;
    const auto it = m_waiting.emplace_hint(m_waiting.end(), m_next++, std::move(waiting));
    ++m_addresses[it->second.address].places;
    Note(it);
    while (m_waiting.size() + outside > m_places && MakeWay()) {
    }
}

bool CLoginDoor::MakeWay() {
    while (!m_candidates.empty()) {
        const Candidate first = *m_candidates.begin();
        const auto it = m_waiting.find(first.order);
        Waiting& waiting = it->second;
        if (waiting.sent != Sent::kWhole) {
            // What has come since the last look is read before the choice is final: a login that
            // has come whole, or a connection that has begun to send, goes back in line.
            const size_t had = waiting.bytes.size();
            if (!ReadSome(waiting)) {
                Remove(it); // it left or broke its stream: its place is free all the same
                return true;
            }
            if (waiting.bytes.size() != had) {
                Note(it);
                continue;
            }
        }
        Remove(it);
        return true;
    }
    return false;
}

void CLoginDoor::Note(Map::iterator it) {
    Waiting& waiting = it->second;
    const Sent sent = Complete(waiting) ? Sent::kWhole : waiting.bytes.empty() ? Sent::kNothing : Sent::kPart;
    Address& address = m_addresses[waiting.address];
    address.nothing.erase(it->first);
    address.part.erase(it->first);
    address.whole.erase(it->first);
    waiting.sent = sent;
    (sent == Sent::kWhole  ? address.whole
     : sent == Sent::kPart ? address.part
                           : address.nothing)
        .insert(it->first);
    Rank(waiting.address);
}

void CLoginDoor::Rank(const std::string& name) {
    const auto found = m_addresses.find(name);
    if (found == m_addresses.end())
        return;
    Address& address = found->second;
    for (auto* listed : {&address.notWhole, &address.ofWhole}) {
        if (*listed)
            m_candidates.erase(**listed);
        listed->reset();
    }
    if (address.places == 0) {
        m_addresses.erase(found);
        return;
    }
    if (!address.nothing.empty())
        address.notWhole = Candidate{false, address.places, Sent::kNothing, *address.nothing.begin()};
    else if (!address.part.empty())
        address.notWhole = Candidate{false, address.places, Sent::kPart, *address.part.begin()};
    if (!address.whole.empty())
        address.ofWhole = Candidate{true, address.places, Sent::kWhole, *address.whole.begin()};
    for (const auto* listed : {&address.notWhole, &address.ofWhole})
        if (*listed)
            m_candidates.insert(**listed);
}

void CLoginDoor::Remove(Map::iterator it) {
    const std::string name = it->second.address;
    Address& address = m_addresses[name];
    address.nothing.erase(it->first);
    address.part.erase(it->first);
    address.whole.erase(it->first);
    --address.places;
    m_waiting.erase(it); // its socket closes with it
    Rank(name);
}

void CLoginDoor::Watch(std::vector<int>& fds) {
    m_watched.clear();
    for (const auto& [order, waiting] : m_waiting) {
        if (waiting.sent == Sent::kWhole)
            continue; // the rest of the stream is the session's
        m_watched.push_back(order);
        fds.push_back(waiting.socket.Fd());
    }
}

bool CLoginDoor::Complete(const Waiting& waiting) {
    if (waiting.bytes.size() < kLengthBytes)
        return false;
    uint32_t length = 0;
    std::memcpy(&length, waiting.bytes.data(), kLengthBytes);
    return waiting.bytes.size() == length;
}

bool CLoginDoor::ReadSome(Waiting& waiting) {
    // The length bytes first, then the rest of the frame and not a byte more: what follows the
    // login stays in the socket for the session.
    size_t want = kLengthBytes;
    if (waiting.bytes.size() >= kLengthBytes) {
        uint32_t length = 0;
        std::memcpy(&length, waiting.bytes.data(), kLengthBytes);
        // A frame no client sends before its login: too short to hold a command, or larger than a
        // login can be.
        if (length < kLengthBytes || length - kLengthBytes > SessionLimits::kMaxPayloadBeforeLogin)
            return false;
        want = length;
    }
    const size_t have = waiting.bytes.size();
    waiting.bytes.resize(want);
    const ssize_t n = ::recv(waiting.socket.Fd(), waiting.bytes.data() + have, want - have, MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
        waiting.bytes.resize(have);
        return true;
    }
    if (n <= 0)
        return false; // gone, or the connection failed
    waiting.bytes.resize(have + static_cast<size_t>(n));
    // The length has just come whole: the frame's own bytes may be there too.
    return have >= kLengthBytes || waiting.bytes.size() < kLengthBytes || Complete(waiting) ||
           ReadSome(waiting);
}

void CLoginDoor::Read(const std::vector<bool>& ready, Clock::time_point now, std::vector<std::string>& late) {
    for (size_t index = 0; index < m_watched.size() && index < ready.size(); ++index) {
        if (!ready[index])
            continue;
        const auto it = m_waiting.find(m_watched[index]);
        if (it == m_waiting.end() || it->second.sent == Sent::kWhole)
            continue;
        if (!ReadSome(it->second))
            Remove(it);
        else
            Note(it);
    }
    m_watched.clear();
    // In the order of acceptance, so those whose time is up come first.
    for (auto it = m_waiting.begin();
         it != m_waiting.end() && now - it->second.acceptedAt >= m_limits.loginDeadline;) {
        if (it->second.sent == Sent::kWhole) {
            ++it;
            continue;
        }
        late.push_back(it->second.address);
        Remove(it++);
    }
}

void CLoginDoor::TakeWhole(std::vector<Entered>& entered) {
    for (auto it = m_waiting.begin(); it != m_waiting.end();) {
        if (it->second.sent != Sent::kWhole) {
            ++it;
            continue;
        }
        Waiting& waiting = it->second;
        entered.push_back(
            {std::move(waiting.socket), std::move(waiting.bytes), waiting.acceptedAt, waiting.address});
        Remove(it++);
    }
}

void CLoginDoor::Clear() {
    m_waiting.clear();
    m_addresses.clear();
    m_candidates.clear();
    m_watched.clear();
}
