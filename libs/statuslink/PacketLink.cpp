#include "libs/statuslink/PacketLink.h"

#include "platform/base/UiWaitCheck.h"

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
    default:
        return WSAECONNREFUSED;
    }
}

} // namespace

PacketLink::PacketLink(HWND window) : m_window(window) {}

PacketLink::~PacketLink() {
    Close();
}

void PacketLink::Notify(UINT notice, WPARAM wParam) {
    PostMessage(m_window, notice, wParam, 0);
}

void PacketLink::NotifyLast(UINT notice, WPARAM wParam) {
    m_finished.store(true);
    Notify(notice, wParam);
}

bool PacketLink::StartConnect(const std::string& host, uint16_t port) {
    Close();
    m_stop.store(false);
    m_finished.store(false);
    return m_worker.Start([this, host, port] { Connect(host, port); });
}

bool PacketLink::StartAccepted(TcpSocket socket) {
    Close();
    m_stop.store(false);
    m_finished.store(false);
    m_socket = std::move(socket);
    m_connected.store(true);
    if (!m_worker.Start([this] { ReadLoop(); })) {
        m_connected.store(false);
        m_socket.Close();
        return false;
    }
    RequestWriteNotice();
    return true;
}

void PacketLink::Connect(const std::string& host, uint16_t port) {
    const int result = m_socket.Connect(host, port, kConnectTimeoutMs, &m_stop);
    if (m_stop.load())
        return; // closed by the owner: no notice
    if (result != kNetOk) {
        NotifyLast(kNoticeConnect, static_cast<WPARAM>(ConnectError(result)));
        return;
    }
    m_connected.store(true);
    Notify(kNoticeConnect, 0);
    RequestWriteNotice();
    ReadLoop();
}

void PacketLink::ReadLoop() {
    PacketReader reader;
    uint8_t buffer[4096];
    while (!m_stop.load()) {
        const int got = m_socket.Receive(buffer, sizeof buffer, kPollMs);
        if (got == kNetTimeout)
            continue;
        if (got <= 0) {
            // The peer closed (also inside a packet, which is then lost) or the connection broke.
            if (!m_stop.load())
                NotifyLast(kNoticeClose, got == kNetClosed ? 0 : WSAECONNRESET);
            return;
        }
        size_t used = 0;
        while (used < static_cast<size_t>(got)) {
            PacketReader::Result result;
            used += reader.Feed(buffer + used, static_cast<size_t>(got) - used, result);
            if (result == PacketReader::kBadLength) {
                m_socket.Shutdown();
                if (!m_stop.load())
                    NotifyLast(kNoticeClose, WSAECONNABORTED);
                return;
            }
            if (result == PacketReader::kPacket && !Queue(reader.TakePacket()))
                return;
        }
    }
}

bool PacketLink::Queue(ReadPacket packet) {
    {
        std::unique_lock guard(m_lock);
        while (m_packets.size() >= kMaxPendingPackets && !m_stop.load())
            m_space.wait_for(guard, std::chrono::milliseconds(kPollMs));
        if (m_stop.load())
            return false;
        m_packets.push_back(std::move(packet));
    }
    Notify(kNoticeRead, 0);
    return true;
}

bool PacketLink::TakePacket(ReadPacket& out) {
    std::lock_guard guard(m_lock);
    if (m_packets.empty())
        return false;
    out = std::move(m_packets.front());
    m_packets.pop_front();
    m_space.notify_one();
    return true;
}

int PacketLink::Send(const void* data, size_t size) {
    if (!m_connected.load())
        return WSAENOTCONN;
    const int result = m_socket.SendAll(data, size, kSendTimeoutMs);
    if (result == kNetOk)
        return 0;
    return result == kNetTimeout ? WSAETIMEDOUT : WSAECONNRESET;
}

void PacketLink::RequestWriteNotice() {
    if (m_connected.load() && !m_writePending.exchange(true))
        Notify(kNoticeWrite, 0);
}

std::string PacketLink::PeerAddress() const {
    return m_connected.load() ? m_socket.PeerAddress() : std::string();
}

void PacketLink::Close() {
    m_stop.store(true);
    if (m_connected.load())
        m_socket.Shutdown(); // a receive in the worker returns at once
    m_space.notify_all();
    m_worker.RequestExit();
    bool ended;
    if (m_finished.load()) {
        // The owner handles the worker's last notice (most often the close): the worker only
        // returns, so the window's thread does not wait on the network here.
        plat::ui_wait::WorkerEndScope lastSteps;
        ended = m_worker.Join(kJoinMs);
    } else {
        ended = m_worker.Join(kJoinMs);
    }
    m_connected.store(false);
    m_writePending.store(false);
    if (ended)
        m_socket.Close();
    std::lock_guard guard(m_lock);
    m_packets.clear();
}

} // namespace osprane
