#include "programs/backupserver/BackupListenSocket.h"

#include "programs/backupserver/BackupServerCore.h"
#include "programs/backupserver/BackupSessionSocket.h"
#include "programs/backupserver/ServerSettings.h"
#include "programs/backupserver/SessionReaperThread.h"

#include <algorithm>
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace {

constexpr std::chrono::milliseconds kLongestAcceptSlice{200};
constexpr std::chrono::milliseconds kShortestAcceptSlice{20};
// How often a new connection that waits for a place looks again.
constexpr std::chrono::milliseconds kPlaceLook{5};

// The IPv4 addresses of this computer's interfaces that are up, each once.
std::vector<std::string> LocalAddresses() {
    std::vector<std::string> out;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return out;
    for (const ifaddrs* it = list; it; it = it->ifa_next) {
        if (!it->ifa_addr || it->ifa_addr->sa_family != AF_INET || !(it->ifa_flags & IFF_UP))
            continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto* in = reinterpret_cast<const sockaddr_in*>(it->ifa_addr);
        if (::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text) &&
            std::find(out.begin(), out.end(), text) == out.end())
            out.emplace_back(text);
    }
    ::freeifaddrs(list);
    return out;
}

} // namespace

CBackupListenSocket::CBackupListenSocket(CBackupServerCore* core, SessionLimits limits)
    : m_core(core), m_limits(limits) {}

CBackupListenSocket::~CBackupListenSocket() {
    StopAccepting();
    m_listening.clear();
    std::vector<std::unique_ptr<CBackupSessionSocket>> sessions;
    {
        std::lock_guard guard(m_lock);
        sessions.swap(m_sessions);
    }
    // Each session ends as if its client had closed: its row, log lines and count go as usual.
    // They all end at once, each on its own reader, so the server's end does not add up their
    // waits; the clear then only collects them. The reaper outlives them: a session whose client
    // is just leaving posts its end to the reaper, which finds it no longer listed and leaves it
    // to this clear.
    for (const auto& session : sessions)
        session->Drop();
    sessions.clear();
    if (m_reaper) {
        m_reaper->VPostThreadMessage(SERVER_MSG_QUIT, 0, 0);
        m_reaper->Exit();
        m_reaper->WaitForEnd(plat::kInfinite);
        m_reaper.reset();
    }
}

CBackupListenSocket::ListenResult CBackupListenSocket::Open(const std::string& bindAddress, uint16_t port) {
    std::vector<std::unique_ptr<Listening>> opened;
    auto one = std::make_unique<Listening>();
    one->address = bindAddress;
    ListenResult result = ListenResult::kAsAsked;
    if (one->listener.Listen(bindAddress, port, kBacklog) == plat::net::kNetOk) {
        opened.push_back(std::move(one));
    } else if (bindAddress == CServerSettings::kAllAddresses) {
        // Another program holds the port on one address: all addresses at once cannot be had, but
        // each other address of this computer still can, on the same port.
        result = ListenResult::kPartly;
        for (const std::string& address : LocalAddresses()) {
            auto each = std::make_unique<Listening>();
            each->address = address;
            if (each->listener.Listen(address, port, kBacklog) != plat::net::kNetOk)
                continue;
            port = each->listener.Port(); // with port 0 the first one chooses it for all
            opened.push_back(std::move(each));
        }
    }
    if (opened.empty())
        return ListenResult::kNowhere;
    std::lock_guard guard(m_addressLock);
    m_listening = std::move(opened);
    m_bindAddress = bindAddress;
    m_port = m_listening.front()->listener.Port();
    return result;
}

CBackupListenSocket::ListenResult CBackupListenSocket::Create(const std::string& bindAddress, uint16_t port) {
    const ListenResult result = Open(bindAddress, port);
    if (result == ListenResult::kNowhere)
        return result;
    m_reaper = std::make_unique<CSessionReaperThread>(this);
    if (!m_reaper->CreateVThread() || !StartAccepting())
        return ListenResult::kNowhere;
    return result;
}

bool CBackupListenSocket::StartAccepting() {
    bool started = true;
    for (auto& listening : m_listening) {
        Listening* l = listening.get();
        started = l->acceptor.Start([this, l] { AcceptBody(*l); }) && started;
    }
    return started;
}

void CBackupListenSocket::StopAccepting() {
    for (auto& listening : m_listening) {
        listening->acceptor.RequestExit();
        listening->listener.Shutdown();
    }
    {
        std::lock_guard guard(m_lock);
        m_stopping.store(true);
    }
    m_sessionsChanged.notify_all();
    for (auto& listening : m_listening)
        listening->acceptor.Join();
    m_stopping.store(false);
}

CBackupListenSocket::ListenResult CBackupListenSocket::Rebind(const std::string& bindAddress) {
    if (m_listening.empty())
        return ListenResult::kNowhere;
    const uint16_t port = GetPort();
    const std::string old = GetBindAddress();
    StopAccepting();
    {
        std::lock_guard guard(m_addressLock);
        m_listening.clear(); // the port is given up first, so the new listen can take it
    }
    ListenResult result = Open(bindAddress, port);
    if (result == ListenResult::kNowhere && Open(old, port) == ListenResult::kNowhere)
        return result;
    StartAccepting();
    return result;
}

uint16_t CBackupListenSocket::GetPort() const {
    std::lock_guard guard(m_addressLock);
    return m_port;
}

std::string CBackupListenSocket::GetBindAddress() const {
    std::lock_guard guard(m_addressLock);
    return m_bindAddress;
}

std::vector<std::string> CBackupListenSocket::GetListenAddresses() const {
    std::lock_guard guard(m_addressLock);
    std::vector<std::string> out;
    for (const auto& listening : m_listening)
        out.push_back(listening->address);
    return out;
}

void CBackupListenSocket::AcceptBody(Listening& listening) {
    // The slice also paces the look at the connections whose time to log in is up.
    const auto slice = std::clamp(m_limits.loginDeadline / 2, kShortestAcceptSlice, kLongestAcceptSlice);
    while (!listening.acceptor.ExitRequested()) {
        // While the list is full, new connections wait in the system's queue, not in threads.
        if (!WaitForRoom(slice)) {
            DropLateLogins();
            continue;
        }
        plat::net::TcpSocket socket;
        const int result = listening.listener.Accept(socket, static_cast<uint32_t>(slice.count()));
        DropLateLogins();
        if (result == plat::net::kNetTimeout)
            continue;
        if (result != plat::net::kNetOk) {
            if (listening.acceptor.ExitRequested() || !listening.listener.IsOpen())
                break;
            continue;
        }
        OnAccept(std::move(socket), listening);
    }
}

bool CBackupListenSocket::WaitForRoom(std::chrono::milliseconds slice) {
    std::unique_lock lock(m_lock);
    return m_sessionsChanged.wait_for(lock, slice, [this] {
        return m_stopping.load() || m_sessions.size() + m_destroying < m_limits.MaxListed();
    }) && !m_stopping.load();
}

std::optional<CBackupSessionSocket*> CBackupListenSocket::PlaceFor(const std::string& address) const {
    size_t active = 0;
    size_t waiting = 0;
    size_t waitingHere = 0;
    // The one that makes way first, of any address and of this one.
    struct Candidate {
        CBackupSessionSocket* session = nullptr;
        int rank = 0;
        // The list is in the order of acceptance: the first one found of a rank is the oldest.
        void Offer(CBackupSessionSocket* s, int r) {
            if (r >= 0 && (!session || r < rank)) {
                session = s;
                rank = r;
            }
        }
    } first, firstHere;
    for (const auto& session : m_sessions) {
        if (session->HasEnded())
            continue;
        ++active;
        if (session->IsLoggedIn())
            continue;
        const bool here = session->GetPeerAddress() == address;
        ++waiting;
        waitingHere += here ? 1 : 0;
        const int rank = session->PlaceRank(m_limits.justCame);
        first.Offer(session.get(), rank);
        if (here)
            firstHere.Offer(session.get(), rank);
    }
    if (waitingHere >= m_limits.maxWaitingPerAddress)
        return firstHere.session ? std::optional(firstHere.session) : std::nullopt;
    if (waiting >= m_limits.maxWaiting || active >= m_limits.maxSessions)
        return first.session ? std::optional(first.session) : std::nullopt;
    return nullptr;
}

void CBackupListenSocket::OnAccept(plat::net::TcpSocket socket, const Listening& listening) {
    const std::string address = socket.PeerAddress();
    const auto until = std::chrono::steady_clock::now() + m_limits.placeWait;
    std::unique_lock lock(m_lock);
    std::optional<CBackupSessionSocket*> place = PlaceFor(address);
    // Every place holds on to its own: their logins in hand are answered in a moment, and then a
    // place can be made. Meanwhile nothing else is accepted; a connection that finds no place in
    // time is closed as it goes.
    while (!place) {
        if (listening.acceptor.ExitRequested() || m_stopping.load() ||
            std::chrono::steady_clock::now() >= until)
            return;
        m_sessionsChanged.wait_for(lock, kPlaceLook);
        place = PlaceFor(address);
    }
    if (*place)
        (*place)->Drop();
    auto session = std::make_unique<CBackupSessionSocket>(m_core, m_reaper.get(), std::move(socket));
    CBackupSessionSocket* raw = session.get();
    m_sessions.push_back(std::move(session));
    if (!raw->Start())
        m_sessions.pop_back();
}

void CBackupListenSocket::DropLateLogins() {
    std::vector<std::string> late;
    {
        std::lock_guard guard(m_lock);
        const auto now = std::chrono::steady_clock::now();
        for (const auto& session : m_sessions) {
            if (session->HoldsNoLogin() && now - session->AcceptedAt() >= m_limits.loginDeadline) {
                session->Drop();
                late.push_back(session->GetPeerAddress());
            }
        }
    }
    const auto seconds = std::chrono::duration_cast<std::chrono::duration<double>>(m_limits.loginDeadline);
    for (const std::string& peer : late) {
        char text[64];
        std::snprintf(text, sizeof text, "%.3g", seconds.count());
        m_core->AddLogLine(peer + " : Closed: no login within " + text + " seconds");
    }
}

size_t CBackupListenSocket::GetSessionCount() const {
    std::lock_guard guard(m_lock);
    return m_sessions.size();
}

void CBackupListenSocket::DestroySession(CBackupSessionSocket* session) {
    std::unique_ptr<CBackupSessionSocket> gone;
    {
        std::lock_guard guard(m_lock);
        const auto it = std::find_if(m_sessions.begin(), m_sessions.end(),
                                     [session](const auto& s) { return s.get() == session; });
        if (it == m_sessions.end())
            return;
        gone = std::move(*it);
        m_sessions.erase(it);
        ++m_destroying;
    }
    // Its threads are joined here: until then it still counts against the list's room.
    gone.reset();
    {
        std::lock_guard guard(m_lock);
        --m_destroying;
    }
    m_sessionsChanged.notify_all();
}
