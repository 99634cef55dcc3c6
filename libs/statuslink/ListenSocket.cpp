/*
 * Accepts connections on a worker thread and hands them to the window's owner one at a time.
 * Create opens the port, Listen starts the worker, and the worker queues each socket and posts a
 * notice that WindowProc forwards to the owner, who then calls Accept to take the oldest. Queue,
 * stop flag and listener sit in a State shared with the worker, so it stays valid for a worker
 * that outlives this object.
 */
#include "libs/statuslink/ListenSocket.h"

#include "libs/statuslink/LinkMessages.h"
#include "libs/statuslink/PacketSocket.h"

using namespace osprane;

namespace {

constexpr uint32_t kPollMs = 250;
constexpr uint32_t kJoinMs = 10000;

} // namespace

CListenSocket::CListenSocket()
    : m_state(std::make_shared<State>()), m_worker(std::make_shared<plat::Thread>()) {}

CListenSocket::~CListenSocket() {
    Close();
}

int CListenSocket::Create(uint16_t port, const std::string& bindAddress, int backlog) {
    Close();
    return m_state->listener.Listen(bindAddress, port, backlog) == plat::net::kNetOk ? 1 : 0;
}

int CListenSocket::Listen() {
    if (!m_state->listener.IsOpen())
        return 0;
    // The worker holds its own reference, because Close may let go of m_state while the loop still
    // runs.
    std::shared_ptr<State> state = m_state;
    state->window = GetSafeHwnd();
    return m_worker->Start([state] { AcceptLoop(*state); }) ? 1 : 0;
}

void CListenSocket::Notify(State& state, UINT notice, WPARAM wParam) {
    // Close sets stop under this same lock, so once it has done so the old worker posts no further
    // notice.
    std::lock_guard guard(state.lock);
    if (!state.stop.load())
        PostMessage(state.window, notice, wParam, 0);
}

void CListenSocket::AcceptLoop(State& state) {
    while (!state.stop.load()) {
        {
            // Wait for the owner to take some before accepting more.
            std::unique_lock guard(state.lock);
            if (state.waiting.size() >= kMaxWaiting) {
                // Accept wakes this wait when it takes a socket. The time limit and the continue
                // make the loop look at stop and the count again either way.
                state.space.wait_for(guard, std::chrono::milliseconds(kPollMs));
                continue;
            }
        }
        plat::net::TcpSocket socket;
        const int result = state.listener.Accept(socket, kPollMs);
        if (result == plat::net::kNetTimeout)
            continue;
        if (result != plat::net::kNetOk) {
            // Any failure but a timeout ends the worker, and the owner gets this one code whatever
            // the cause.
            Notify(state, kNoticeClose, WSAENETDOWN);
            return;
        }
        {
            std::lock_guard guard(state.lock);
            // The socket is queued before the notice goes out, so the owner finds it when it
            // answers.
            state.waiting.push_back(std::move(socket));
        }
        Notify(state, kNoticeAccept, 0);
    }
}

int CListenSocket::Accept(CPacketSocket& socket) {
    std::string refused;
    return Accept(socket, nullptr, refused);
}

// Answers 0 both for an empty queue and for a peer turned away; only the latter writes the peer's
// address to refused.
int CListenSocket::Accept(CPacketSocket& socket, const std::function<bool(const std::string&)>& admit,
                          std::string& refused) {
    plat::net::TcpSocket waiting;
    {
        std::lock_guard guard(m_state->lock);
        if (m_state->waiting.empty())
            return 0;
        waiting = std::move(m_state->waiting.front());
        m_state->waiting.pop_front();
        m_state->space.notify_one();
    }
    // The check runs after the lock is released, so a slow one does not hold up the worker. An
    // empty admit lets every peer in.
    if (admit && !admit(waiting.PeerAddress())) {
        refused = waiting.PeerAddress();
        waiting.Close();
        return 0;
    }
    return socket.AttachAccepted(std::move(waiting)) ? 1 : 0;
}

void CListenSocket::Close() {
    {
        // Stop is set before the wake-ups below, so a woken worker sees it and leaves its loop.
        std::lock_guard guard(m_state->lock);
        m_state->stop.store(true);
        m_state->waiting.clear();
    }
    m_state->listener.Shutdown(); // an accept in the worker returns at once
    m_state->space.notify_all();
    // On the window's thread the worker ends within a poll of its own, joined off that thread.
    plat::EndWorker(std::move(m_worker), std::move(m_state), kJoinMs);
    // What comes next starts afresh; the port closes with the state it belongs to.
    m_worker = std::make_shared<plat::Thread>();
    m_state = std::make_shared<State>();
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
