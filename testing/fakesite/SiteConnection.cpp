/*
 * Runs one accepted link: a reader thread turns incoming bytes into frames and passes each to the
 * handler, while other threads may send. Send asks the fault source about each frame before
 * writing it, and may cut, withhold, slow or falsify it. Outgoing bytes are serialized by
 * m_sendLock, and the atomic flags tell both sides when the link has stopped, closed or stalled.
 * Start must be called for anything to be read.
 */
#include "testing/fakesite/SiteConnection.h"

#include "source/center/session/FrameSlot.h"
#include "source/center/session/ServiceFrameReader.h"

#include <chrono>
#include <cstring>

namespace fakesite {
namespace {

// Bounds how long an idle reader takes to notice m_stopping.
constexpr uint32_t kReceivePollMs = 100;
// The pause between the bytes of a dripped frame, so that each arrives on its own.
constexpr auto kDripPause = std::chrono::microseconds(300);

// Composes a frame the way the client's links do.
std::vector<uint8_t> Compose(int32_t code, std::string_view text, const std::vector<uint8_t>& binary) {
    CFrameSlot slot;
    std::vector<uint8_t> frame;
    const auto textLength = static_cast<int32_t>(text.size());
    const auto binLength = static_cast<int32_t>(binary.size());
    // An empty result means the slot refused the lengths; the last line of Send turns that into
    // false.
    if (slot.BeginFrame(code, textLength, binLength) != 0)
        return frame;
    if (textLength > 0)
        slot.AppendText(text.data(), textLength);
    if (binLength > 0)
        slot.AppendBinary(binary.data(), binLength);
    slot.TakeOutgoing(frame);
    return frame;
}

} // namespace

SiteConnection::SiteConnection(plat::net::TcpSocket socket, bool video, FrameHandler onFrame,
                               FaultSource faults)
    : m_socket(std::move(socket)), m_video(video), m_onFrame(std::move(onFrame)),
      m_faults(std::move(faults)) {
    // Without this the system may gather small writes into one packet, which would undo the
    // byte-by-byte drip.
    m_socket.SetNoDelay(true);
}

SiteConnection::~SiteConnection() {
    Close();
}

void SiteConnection::Start() {
    m_reader = std::thread([this] { ReadLoop(); });
}

void SiteConnection::ReadLoop() {
    CServiceFrameReader reader([this](void* buffer, int32_t size) {
        const int n = m_socket.Receive(buffer, size_t(size), kReceivePollMs);
        // A timeout is no error on a quiet link, so the frame reader is told to wait, unless the
        // connection is stopping.
        if (n == plat::net::kNetTimeout)
            return m_stopping.load() ? CServiceFrameReader::kSourceFailed : CServiceFrameReader::kSourceWait;
        return n < 0 ? CServiceFrameReader::kSourceFailed : n;
    });
    while (!m_stopping.load()) {
        tagSVC_FRAME_HEADER header{};
        std::vector<uint8_t> body;
        if (reader.ReadFrame(header, body, false) < 0)
            break;
        ReceivedFrame frame;
        frame.code = header.nCode;
        frame.video = m_video;
        // The body is the text followed directly by the binary part: with nTextLength 5, a 12-byte
        // body splits into 5 and 7 bytes.
        frame.text.assign(reinterpret_cast<const char*>(body.data()), size_t(header.nTextLength));
        frame.binary.assign(body.begin() + header.nTextLength, body.end());
        m_onFrame(*this, frame);
    }
    m_open.store(false);
    m_socket.Shutdown();
}

// The caller holds m_sendLock, so a dripped frame keeps other senders out until its last byte;
// 1000 bytes take at least 0.3 seconds.
bool SiteConnection::WriteLocked(const uint8_t* bytes, size_t size, bool drip) {
    if (!drip)
        return m_socket.SendAll(bytes, size) == plat::net::kNetOk;
    for (size_t i = 0; i < size; ++i) {
        if (m_socket.SendAll(bytes + i, 1) != plat::net::kNetOk)
            return false;
        std::this_thread::sleep_for(kDripPause);
    }
    return true;
}

bool SiteConnection::Send(int32_t code, std::string_view text, const std::vector<uint8_t>& binary) {
    std::lock_guard lock(m_sendLock);
    if (!m_open.load())
        return false;
    // A link stuck inside a frame never gets past it.
    if (m_stalled.load())
        return true;
    // Asked after the closed and stalled checks, so frames that end there use up no fault. It runs
    // under m_sendLock and must not send on this connection, or it would deadlock.
    const Fault fault = m_faults ? m_faults(m_video) : Fault::None;
    // Without a body, half the header; else the header and half the body.
    const auto cutOf = [](const std::vector<uint8_t>& frame) {
        // A 7-byte body is cut after 3 bytes, so the peer is left waiting for the other 4.
        const size_t body = frame.size() - sizeof(tagSVC_FRAME_HEADER);
        return body == 0 ? sizeof(tagSVC_FRAME_HEADER) / 2 : sizeof(tagSVC_FRAME_HEADER) + body / 2;
    };
    switch (fault) {
    case Fault::Stall:
        return true;
    case Fault::CloseMidFrame: {
        const std::vector<uint8_t> frame = Compose(code, text, binary);
        WriteLocked(frame.data(), cutOf(frame), false);
        m_open.store(false);
        m_socket.Shutdown();
        return false;
    }
    case Fault::StallMidFrame: {
        const std::vector<uint8_t> frame = Compose(code, text, binary);
        // Set before the write, so whoever has received the cut frame already finds IsStalled
        // true.
        m_stalled.store(true);
        return WriteLocked(frame.data(), cutOf(frame), false);
    }
    case Fault::NegativeLength:
    case Fault::HugeLength: {
        // Built by hand because Compose takes its lengths from the real data and cannot state
        // false ones.
        const tagSVC_FRAME_HEADER header{code, fault == Fault::NegativeLength ? -1 : 0,
                                         fault == Fault::NegativeLength ? 0 : kMaxSvcFrameBody + 1};
        WriteLocked(reinterpret_cast<const uint8_t*>(&header), sizeof header, false);
        return true;
    }
    case Fault::Drip:
    case Fault::None:
        break;
    }
    const std::vector<uint8_t> frame = Compose(code, text, binary);
    return !frame.empty() && WriteLocked(frame.data(), frame.size(), fault == Fault::Drip);
}

bool SiteConnection::SendRaw(const void* bytes, size_t size) {
    std::lock_guard lock(m_sendLock);
    return m_open.load() && WriteLocked(static_cast<const uint8_t*>(bytes), size, false);
}

void SiteConnection::Shutdown() {
    // Set before the socket goes down, so the reader leaves its loop instead of waiting again.
    m_stopping.store(true);
    m_socket.Shutdown();
}

void SiteConnection::Close() {
    Shutdown();
    // A thread cannot join itself, so a call from a frame handler skips the wait. The destructor
    // must therefore run on another thread, as destroying a joinable std::thread ends the process.
    if (m_reader.joinable() && m_reader.get_id() != std::this_thread::get_id())
        m_reader.join();
    m_open.store(false);
}

} // namespace fakesite
