#include "libs/statuslink/ListenSocket.h"

#include "libs/statuslink/LinkMessages.h"
#include "libs/statuslink/PacketSocket.h"

using namespace osprane;

namespace {

constexpr uint32_t kPollMs = 250;
constexpr uint32_t kJoinMs = 10000;

} // namespace

CListenSocket::CListenSocket() = default;

CListenSocket::~CListenSocket() {
    Close();
}

int CListenSocket::Create(uint16_t port, const std::string& bindAddress, int backlog) {
    Close();
    return m_listener.Listen(bindAddress, port, backlog) == plat::net::kNetOk ? 1 : 0;
}

int CListenSocket::Listen() {
    if (!m_listener.IsOpen())
        return 0;
    m_stop.store(false);
    return m_worker.Start([this] { AcceptLoop(); }) ? 1 : 0;
}

void CListenSocket::AcceptLoop() {
    while (!m_stop.load()) {
        {
            // Wait for the owner to take some before accepting more.
            std::unique_lock guard(m_lock);
            if (m_waiting.size() >= kMaxWaiting) {
                m_space.wait_for(guard, std::chrono::milliseconds(kPollMs));
                continue;
            }
        }
        plat::net::TcpSocket socket;
        const int result = m_listener.Accept(socket, kPollMs);
        if (result == plat::net::kNetTimeout)
            continue;
        if (result != plat::net::kNetOk) {
            if (!m_stop.load())
                PostMessage(GetSafeHwnd(), kNoticeClose, WSAENETDOWN, 0);
            return;
        }
        {
            std::lock_guard guard(m_lock);
            m_waiting.push_back(std::move(socket));
        }
        PostMessage(GetSafeHwnd(), kNoticeAccept, 0, 0);
    }
}

int CListenSocket::Accept(CPacketSocket& socket) {
    std::string refused;
    return Accept(socket, nullptr, refused);
}

int CListenSocket::Accept(CPacketSocket& socket, const std::function<bool(const std::string&)>& admit,
                          std::string& refused) {
    plat::net::TcpSocket waiting;
    {
        std::lock_guard guard(m_lock);
        if (m_waiting.empty())
            return 0;
        waiting = std::move(m_waiting.front());
        m_waiting.pop_front();
        m_space.notify_one();
    }
    if (admit && !admit(waiting.PeerAddress())) {
        refused = waiting.PeerAddress();
        waiting.Close();
        return 0;
    }
    return socket.AttachAccepted(std::move(waiting)) ? 1 : 0;
}

void CListenSocket::Close() {
    m_stop.store(true);
    m_listener.Shutdown();
    m_space.notify_all();
    m_worker.RequestExit();
    const bool ended = m_worker.Join(kJoinMs);
    if (ended)
        m_listener.Close();
    std::lock_guard guard(m_lock);
    m_waiting.clear();
}

void CListenSocket::SetOwner(MsgWindow* owner) {
    if (owner)
        m_hOwner = owner->GetSafeHwnd();
}

LRESULT CListenSocket::WindowProc(UINT message, WPARAM wParam, LPARAM /*lParam*/) {
    if (message == kNoticeAccept)
        OnAccept(0);
    else if (message == kNoticeClose)
        OnClose(static_cast<int>(wParam));
    return 0;
}

void CListenSocket::OnAccept(int /*error*/) {
    SendMessage(m_hOwner, WM_SOCKET_ACCEPT, 0, 0);
}

void CListenSocket::OnClose(int error) {
    SendMessage(m_hOwner, WM_SOCKET_CLOSE, static_cast<WPARAM>(error), 0);
}
