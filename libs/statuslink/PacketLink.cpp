/*
 * Runs a TCP connection on a worker thread that shares a State object with the owner. The worker
 * connects if it has to, then feeds received bytes to a PacketReader, queues the finished packets
 * and posts notices, on which the owner calls TakePacket. Close sets the stop flag, hands the
 * worker and its State over to be ended, and puts new ones in their place. Both start methods call
 * Close first, so each connection has its own State.
 */
#include "libs/statuslink/PacketLink.h"

namespace osprane {
namespace {

using namespace plat::net;

// How long Close waits for the worker; it always ends within about kPollMs of being told.
constexpr uint32_t kJoinMs = 10000;

int ConnectError(int result) {
    switch (result) {
    case kNetTimeout:
        return WSAETIMEDOUT;
    case kNetBadAddress:
        return WSAHOST_NOT_FOUND;
    // Other failures count as a refusal, so a failed connect never carries 0, which means success
    // in the notice.
    default:
        return WSAECONNREFUSED;
    }
}

} // namespace

PacketLink::PacketLink(HWND window)
    : m_window(window), m_state(std::make_shared<State>(window)), m_worker(std::make_shared<plat::Thread>()) {
}

PacketLink::~PacketLink() {
    Close();
}

void PacketLink::Notify(State& state, UINT notice, WPARAM wParam) {
    // The lock covers both the test and the post. Close sets stop under the same lock, so no
    // notice can slip out after it. The mutex is not recursive, so callers must not hold it.
    std::lock_guard guard(state.lock);
    if (!state.stop.load())
        PostMessage(state.window, notice, wParam, 0);
}

bool PacketLink::StartConnect(const std::string& host, uint16_t port) {
    Close();
    std::shared_ptr<State> state = m_state;
    // The worker gets its own copies of the state pointer, host and port, and never touches the
    // PacketLink, which may be gone before it ends.
    return m_worker->Start([state, host, port] { Connect(*state, host, port); });
}

bool PacketLink::StartAccepted(TcpSocket socket) {
    Close();
    std::shared_ptr<State> state = m_state;
    state->socket = std::move(socket);
    // Set before the worker runs, and taken back below if it can't start.
    state->connected.store(true);
    if (!m_worker->Start([state] { ReadLoop(*state); })) {
        state->connected.store(false);
        state->socket.Close();
        return false;
    }
    RequestWriteNotice();
    return true;
}

void PacketLink::Connect(State& state, const std::string& host, uint16_t port) {
    const int result = state.socket.Connect(host, port, kConnectTimeoutMs, &state.stop);
    if (state.stop.load())
        return; // closed by the owner: no notice
    if (result != kNetOk) {
        Notify(state, kNoticeConnect, static_cast<WPARAM>(ConnectError(result)));
        return;
    }
    // Set before the notice is posted, so a window that handles kNoticeConnect can send at once;
    // RequestWriteNotice also tests it.
    state.connected.store(true);
    Notify(state, kNoticeConnect, 0);
    RequestWriteNotice(state);
    ReadLoop(state);
}

void PacketLink::ReadLoop(State& state) {
    PacketReader reader;
    uint8_t buffer[4096];
    while (!state.stop.load()) {
        const int got = state.socket.Receive(buffer, sizeof buffer, kPollMs);
        if (got == kNetTimeout)
            continue;
        if (got <= 0) {
            // The peer closed (also inside a packet, which is then lost) or the connection broke.
            Notify(state, kNoticeClose, got == kNetClosed ? 0 : WSAECONNRESET);
            return;
        }
        size_t used = 0;
        // One receive may hold several packets or parts of them. Of 30 bytes that start with a
        // 12-byte body, the first Feed takes 8 + 12 = 20 and the second takes the other 10, which
        // the reader keeps until more arrive.
        while (used < static_cast<size_t>(got)) {
            PacketReader::Result result;
            used += reader.Feed(buffer + used, static_cast<size_t>(got) - used, result);
            if (result == PacketReader::kBadLength) {
                state.socket.Shutdown();
                Notify(state, kNoticeClose, WSAECONNABORTED);
                return;
            }
            // Queue fails only once the link is stopped, so there is no close notice to post.
            if (result == PacketReader::kPacket && !Queue(state, reader.TakePacket()))
                return;
        }
    }
}

bool PacketLink::Queue(State& state, ReadPacket packet) {
    {
        std::unique_lock guard(state.lock);
        // While 64 packets wait, the worker stays here and receives nothing. TakePacket wakes it,
        // and the timeout makes it look at stop again in any case.
        while (state.packets.size() >= kMaxPendingPackets && !state.stop.load())
            state.space.wait_for(guard, std::chrono::milliseconds(kPollMs));
        if (state.stop.load())
            return false;
        state.packets.push_back(std::move(packet));
    }
    // Posted after the packet is queued, so the handler finds it, and outside the block above
    // because Notify takes the same lock.
    Notify(state, kNoticeRead, 0);
    return true;
}

bool PacketLink::TakePacket(ReadPacket& out) {
    std::lock_guard guard(m_state->lock);
    if (m_state->packets.empty())
        return false;
    out = std::move(m_state->packets.front());
    m_state->packets.pop_front();
    m_state->space.notify_one();
    return true;
}

int PacketLink::Send(const void* data, size_t size) {
    if (!m_state->connected.load())
        return WSAENOTCONN;
    const int result = m_state->socket.SendAll(data, size, kSendTimeoutMs);
    if (result == kNetOk)
        return 0;
    return result == kNetTimeout ? WSAETIMEDOUT : WSAECONNRESET;
}

void PacketLink::RequestWriteNotice() {
    RequestWriteNotice(*m_state);
}

void PacketLink::RequestWriteNotice(State& state) {
    // The exchange lets only the first request post until WriteNoticeTaken clears the flag.
    // Testing connected first keeps an early request from setting the flag with no notice behind
    // it.
    if (state.connected.load() && !state.writePending.exchange(true))
        Notify(state, kNoticeWrite, 0);
}

std::string PacketLink::PeerAddress() const {
    return m_state->connected.load() ? m_state->socket.PeerAddress() : std::string();
}

void PacketLink::Close() {
    {
        std::lock_guard guard(m_state->lock);
        m_state->stop.store(true);
        m_state->packets.clear();
    }
    if (m_state->connected.load())
        m_state->socket.Shutdown(); // a receive in the worker returns at once
    m_state->space.notify_all();
    // On the window's thread the worker ends within a poll of its own, joined off that thread.
    plat::EndWorker(std::move(m_worker), std::move(m_state), kJoinMs);
    // What comes next starts afresh; the socket closes with the state it belongs to.
    m_worker = std::make_shared<plat::Thread>();
    // The old flags can't simply be reset: a worker still on its way out would see stop cleared
    // and carry on.
    m_state = std::make_shared<State>(m_window);
}

} // namespace osprane
