#include "programs/backupserver/LoginDoor.h"

#include "libs/filetransfer/lanmere/FTProtocol.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>

namespace {

constexpr size_t kLengthBytes = 4;

} // namespace

CLoginDoor::CLoginDoor(const SessionLimits& limits, size_t places) : m_limits(limits), m_places(places) {}

void CLoginDoor::Admit(plat::net::TcpSocket socket, Clock::time_point now) {
    if (m_places == 0)
        return;
    if (m_waiting.size() >= m_places)
        Remove(Victim());
    Waiting waiting;
    waiting.address = socket.PeerAddress();
    waiting.socket = std::move(socket);
    waiting.acceptedAt = now;
    ++m_perAddress[waiting.address];
    m_waiting.push_back(std::move(waiting));
}

CLoginDoor::List::iterator CLoginDoor::Victim() {
    const auto busiest = std::max_element(m_perAddress.begin(), m_perAddress.end(),
                                          [](const auto& a, const auto& b) { return a.second < b.second; });
    auto oldest = m_waiting.end();
    for (auto it = m_waiting.begin(); it != m_waiting.end(); ++it) {
        if (it->address != busiest->first)
            continue;
        if (it->bytes.empty())
            return it; // the list is in the order of acceptance: the first silent one is the oldest
        if (oldest == m_waiting.end())
            oldest = it;
    }
    return oldest;
}

void CLoginDoor::Remove(List::iterator it) {
    const auto count = m_perAddress.find(it->address);
    if (count != m_perAddress.end() && --count->second == 0)
        m_perAddress.erase(count);
    m_waiting.erase(it); // its socket closes with it
}

void CLoginDoor::Watch(std::vector<int>& fds) const {
    for (const Waiting& waiting : m_waiting)
        fds.push_back(waiting.socket.Fd());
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

void CLoginDoor::Read(const std::vector<bool>& ready, Clock::time_point now, std::vector<Entered>& entered,
                      std::vector<std::string>& late) {
    size_t index = 0;
    for (auto it = m_waiting.begin(); it != m_waiting.end();) {
        const bool readable = index < ready.size() && ready[index];
        ++index;
        if (readable && !ReadSome(*it)) {
            Remove(it++);
            continue;
        }
        if (Complete(*it)) {
            entered.push_back({std::move(it->socket), std::move(it->bytes), it->acceptedAt});
            Remove(it++);
            continue;
        }
        if (now - it->acceptedAt >= m_limits.loginDeadline) {
            late.push_back(it->address);
            Remove(it++);
            continue;
        }
        ++it;
    }
}

void CLoginDoor::Clear() {
    m_waiting.clear();
    m_perAddress.clear();
}
