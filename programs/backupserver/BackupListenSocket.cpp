#include "programs/backupserver/BackupListenSocket.h"

#include "programs/backupserver/BackupServerCore.h"
#include "programs/backupserver/BackupSessionSocket.h"
#include "programs/backupserver/ServerSettings.h"
#include "programs/backupserver/SessionReaperThread.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>

namespace {

constexpr std::chrono::milliseconds kLongestAcceptSlice{200};
constexpr std::chrono::milliseconds kShortestAcceptSlice{20};
// How often a new session that waits for a place looks again.
constexpr std::chrono::milliseconds kPlaceLook{5};
// Connections taken from the system's queue at one look, so the door's reads are not held up.
constexpr int kAcceptBurst = 256;
constexpr size_t kLeastDoorPlaces = 16;
// Descriptors kept for what the server opens besides its clients' connections.
constexpr size_t kReservedDescriptors = 256;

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
    // The listeners stay open until the sessions have ended: clients that connect meanwhile wait
    // in the system's queue instead of trying again and again, which on a busy machine would take
    // the processors the sessions need to end. The acceptors see the end within a slice.
    StopAccepting(false);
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
    m_listening.clear();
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
    RaiseDescriptorLimit();
    bool started = true;
    for (auto& listening : m_listening) {
        Listening* l = listening.get();
        started = l->acceptor.Start([this, l] { AcceptBody(*l); }) && started;
    }
    return started;
}

void CBackupListenSocket::StopAccepting(bool shutListeners) {
    for (auto& listening : m_listening) {
        listening->acceptor.RequestExit();
        if (shutListeners)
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
    StopAccepting(true);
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

void CBackupListenSocket::RaiseDescriptorLimit() const {
    // The usual limit of 1024 descriptors would leave the doors little room: the server asks for as
    // many as its doors and sessions may hold, within what the system allows this process.
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return;
    const rlim_t wanted = static_cast<rlim_t>(m_limits.doorPlaces * std::max<size_t>(1, m_listening.size()) +
                                              4 * m_limits.MaxListed() + kReservedDescriptors);
    if (limit.rlim_cur >= wanted)
        return;
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, limit.rlim_max);
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

size_t CBackupListenSocket::DoorPlaces() const {
    // Every session holds its socket and a file or two; the rest of the descriptors this process
    // may open are shared among the doors of the addresses it listens on.
    const size_t reserve = 4 * m_limits.MaxListed() + kReservedDescriptors;
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return m_limits.doorPlaces;
    const size_t open = static_cast<size_t>(limit.rlim_cur);
    const size_t doors = std::max<size_t>(1, m_listening.size());
    // However few descriptors there are, a few connections are still let in to log in.
    return std::min(m_limits.doorPlaces,
                    std::max(kLeastDoorPlaces, open > reserve ? (open - reserve) / doors : 0));
}

void CBackupListenSocket::AcceptBody(Listening& listening) {
    // The slice also paces the look at the connections whose time to log in is up.
    const auto slice = std::clamp(m_limits.loginDeadline / 2, kShortestAcceptSlice, kLongestAcceptSlice);
    CLoginDoor door(m_limits, DoorPlaces());
    std::deque<Entering> entering;
    std::vector<int> fds;
    std::vector<pollfd> polls;
    std::vector<bool> ready;
    std::vector<CLoginDoor::Entered> entered;
    std::vector<std::string> late;
    while (!listening.acceptor.ExitRequested() && !m_stopping.load()) {
        // The door is read also while the list is full: whether a connection has sent its login
        // decides who is pushed out when strangers crowd the door. The logins read wait for a
        // place beside it, and their wait starts once the list has room (Place).
        fds.clear();
        door.Watch(fds);
        polls.assign(1, pollfd{listening.listener.Fd(), POLLIN, 0});
        for (const int fd : fds)
            polls.push_back(pollfd{fd, POLLIN, 0});
        // A session waiting for a place looks again soon: the logins in hand are answered quickly.
        const auto wait = entering.empty() ? slice : kPlaceLook;
        if (::poll(polls.data(), polls.size(), static_cast<int>(wait.count())) < 0 && errno != EINTR)
            break;
        const auto now = std::chrono::steady_clock::now();
        ready.assign(fds.size(), false);
        for (size_t i = 0; i < fds.size(); ++i)
            ready[i] = polls[i + 1].revents != 0;
        late.clear();
        door.Read(ready, now, late);
        ReportLate(late);
        if (polls[0].revents != 0 && !AcceptWaiting(listening, door, now, entering.size()))
            break;
        entered.clear();
        door.TakeWhole(entered);
        for (auto& one : entered) {
            const LoginStage stage = m_core->FirstLoginStage(one.address, one.firstFrame);
            entering.push_back({std::move(one), now, stage});
        }
        Place(entering, std::chrono::steady_clock::now());
        DropLateLogins();
    }
}

bool CBackupListenSocket::AcceptWaiting(Listening& listening, CLoginDoor& door,
                                        std::chrono::steady_clock::time_point now, size_t outside) {
    // Everything in the system's queue comes in at once: a connection waiting at the door costs
    // no thread, and a client's login behind a crowd of strangers is read as soon as it comes.
    for (int i = 0; i < kAcceptBurst; ++i) {
        plat::net::TcpSocket socket;
        const int result = listening.listener.Accept(socket, 0);
        if (result == plat::net::kNetTimeout)
            return true;
        if (result != plat::net::kNetOk)
            return !listening.acceptor.ExitRequested() && listening.listener.IsOpen();
        door.Admit(std::move(socket), now, outside);
    }
    return true;
}

void CBackupListenSocket::Place(std::deque<Entering>& entering, std::chrono::steady_clock::time_point now) {
    // Those that waited for a place in vain are closed.
    std::erase_if(entering, [&](const Entering& e) { return now - e.since >= m_limits.placeWait; });
    if (entering.empty())
        return;
    std::lock_guard guard(m_lock);
    // Each in turn that finds a place takes it; one that finds none holds up no other, for whom a
    // place may be made (another address's, or a stranger's that makes way). Logins that will not
    // wait behind wrong passwords go first, so a right login is not held up behind a flood of wrong
    // ones whose sessions would only wait; of alike ones, those that came first go first.
    PlaceCounts counts = CountPlaces();
    for (const bool mayWait : {false, true}) {
        for (auto it = entering.begin(); it != entering.end();) {
            if ((it->stage != LoginStage::kNone) != mayWait) {
                ++it;
                continue;
            }
            if (!HasRoomLocked()) {
                // The wait for a place starts once the list has room: until then every entry waits.
                for (Entering& e : entering)
                    e.since = now;
                return;
            }
            const std::optional<CBackupSessionSocket*> place = PlaceFor(counts, it->connection.address);
            if (!place) {
                ++it;
                continue;
            }
            Enter(*it, *place);
            it = entering.erase(it);
            counts = CountPlaces();
        }
    }
}

void CBackupListenSocket::Enter(Entering& entering, CBackupSessionSocket* makesWay) {
    if (makesWay)
        makesWay->Drop();
    auto session = std::make_unique<CBackupSessionSocket>(
        m_core, m_reaper.get(), std::move(entering.connection.socket),
        std::move(entering.connection.firstFrame), entering.connection.acceptedAt);
    // Until its thread takes the login, the session ranks as its login will stand then.
    session->SetLoginStage(entering.stage);
    CBackupSessionSocket* raw = session.get();
    m_sessions.push_back(std::move(session));
    if (!raw->Start())
        m_sessions.pop_back();
}

void CBackupListenSocket::ReportLate(const std::vector<std::string>& late) {
    if (late.empty())
        return;
    // Strangers that sit idle at the door come back as fast as they are closed: their lines are
    // folded as refusals are.
    for (const std::string& peer : late)
        m_core->ReportRefusal(peer + " : Closed: no login within " + DeadlineText());
}

std::string CBackupListenSocket::DeadlineText() const {
    const auto seconds = std::chrono::duration_cast<std::chrono::duration<double>>(m_limits.loginDeadline);
    char text[64];
    std::snprintf(text, sizeof text, "%.3g seconds", seconds.count());
    return text;
}

bool CBackupListenSocket::HasRoom() const {
    std::lock_guard guard(m_lock);
    return HasRoomLocked();
}

bool CBackupListenSocket::HasRoomLocked() const {
    return m_sessions.size() + m_destroying < m_limits.MaxListed();
}

void CBackupListenSocket::PlaceCounts::Way::Offer(CBackupSessionSocket* s, int r) {
    ++waiting;
    // The list is in the order of acceptance: the first one found of a rank is the oldest.
    if (r >= 0 && (!session || r < rank)) {
        session = s;
        rank = r;
    }
}

CBackupListenSocket::PlaceCounts CBackupListenSocket::CountPlaces() const {
    PlaceCounts counts;
    for (const auto& session : m_sessions) {
        if (session->HasEnded())
            continue;
        ++counts.active;
        if (session->IsLoggedIn())
            continue;
        const int rank = session->PlaceRank(m_limits.justCame);
        counts.all.Offer(session.get(), rank);
        counts.byAddress[session->GetPeerAddress()].Offer(session.get(), rank);
    }
    return counts;
}

std::optional<CBackupSessionSocket*> CBackupListenSocket::PlaceFor(const PlaceCounts& counts,
                                                                   const std::string& address) const {
    const auto here = counts.byAddress.find(address);
    if (here != counts.byAddress.end() && here->second.waiting >= m_limits.maxWaitingPerAddress)
        return here->second.session ? std::optional(here->second.session) : std::nullopt;
    if (counts.all.waiting >= m_limits.maxWaiting || counts.active >= m_limits.maxSessions)
        return counts.all.session ? std::optional(counts.all.session) : std::nullopt;
    return nullptr;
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
    for (const std::string& peer : late)
        m_core->AddLogLine(peer + " : Closed: no login within " + DeadlineText());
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
