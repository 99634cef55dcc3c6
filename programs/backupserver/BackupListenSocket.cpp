#include "programs/backupserver/BackupListenSocket.h"

#include "programs/backupserver/BackupSessionSocket.h"
#include "programs/backupserver/SessionReaperThread.h"

#include <algorithm>

namespace {

constexpr uint32_t kAcceptSliceMs = 200;

} // namespace

CBackupListenSocket::CBackupListenSocket(CBackupServerCore* core) : m_core(core) {}

CBackupListenSocket::~CBackupListenSocket() {
    StopAccepting();
    m_listener.Close();
    std::vector<std::unique_ptr<CBackupSessionSocket>> sessions;
    {
        std::lock_guard guard(m_lock);
        sessions.swap(m_sessions);
    }
    // Each session ends as if its client had closed: its row, log lines and count go as usual.
    // The reaper outlives them: a session whose client is just leaving posts its end to the
    // reaper, which finds it no longer listed and leaves it to this clear.
    sessions.clear();
    if (m_reaper) {
        m_reaper->VPostThreadMessage(SERVER_MSG_QUIT, 0, 0);
        m_reaper->Exit();
        m_reaper->WaitForEnd(plat::kInfinite);
        m_reaper.reset();
    }
}

bool CBackupListenSocket::Create(const std::string& bindAddress, uint16_t port) {
    if (m_listener.Listen(bindAddress, port, kBacklog) != plat::net::kNetOk)
        return false;
    m_bindAddress = bindAddress;
    m_reaper = std::make_unique<CSessionReaperThread>(this);
    if (!m_reaper->CreateVThread())
        return false;
    return m_acceptor.Start([this] { AcceptBody(); });
}

void CBackupListenSocket::StopAccepting() {
    m_acceptor.RequestExit();
    m_listener.Shutdown();
    m_acceptor.Join();
}

bool CBackupListenSocket::Rebind(const std::string& bindAddress) {
    if (!m_listener.IsOpen())
        return false;
    const uint16_t port = m_listener.Port();
    StopAccepting();
    m_listener.Close();
    bool moved = m_listener.Listen(bindAddress, port, kBacklog) == plat::net::kNetOk;
    if (moved)
        m_bindAddress = bindAddress;
    else if (m_listener.Listen(m_bindAddress, port, kBacklog) != plat::net::kNetOk)
        return false;
    return m_acceptor.Start([this] { AcceptBody(); }) && moved;
}

std::string CBackupListenSocket::GetBindAddress() const {
    return m_bindAddress;
}

void CBackupListenSocket::AcceptBody() {
    while (!m_acceptor.ExitRequested()) {
        plat::net::TcpSocket socket;
        const int result = m_listener.Accept(socket, kAcceptSliceMs);
        if (result == plat::net::kNetTimeout)
            continue;
        if (result != plat::net::kNetOk) {
            if (m_acceptor.ExitRequested() || !m_listener.IsOpen())
                break;
            continue;
        }
        OnAccept(std::move(socket));
    }
}

void CBackupListenSocket::OnAccept(plat::net::TcpSocket socket) {
    std::lock_guard guard(m_lock);
    if (m_sessions.size() >= kMaxSessions)
        return; // the socket closes as it goes
    auto session = std::make_unique<CBackupSessionSocket>(m_core, m_reaper.get(), std::move(socket));
    CBackupSessionSocket* raw = session.get();
    m_sessions.push_back(std::move(session));
    if (!raw->Start())
        m_sessions.pop_back();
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
    }
}
