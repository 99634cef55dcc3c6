// One connection the fake site accepted: a reader thread that hands every frame to the site, and
// a send path that composes frames with the client's own frame slot and puts the site's faults
// on the wire.
#pragma once

#include "platform/net/TcpSocket.h"
#include "testing/fakesite/SiteScript.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace fakesite {

class SiteConnection {
public:
    using FrameHandler = std::function<void(SiteConnection&, const ReceivedFrame&)>;
    // The fault for the frame about to go out on this connection.
    using FaultSource = std::function<Fault(bool video)>;

    SiteConnection(plat::net::TcpSocket socket, bool video, FrameHandler onFrame, FaultSource faults);
    ~SiteConnection();
    SiteConnection(const SiteConnection&) = delete;
    SiteConnection& operator=(const SiteConnection&) = delete;

    void Start();
    // Sends one frame, with the fault in force; false when the connection is closed.
    bool Send(int32_t code, std::string_view text, const std::vector<uint8_t>& binary);
    // Sends bytes as they are, without framing or faults.
    bool SendRaw(const void* bytes, size_t size);
    // Shuts the connection down (the peer sees it closed); safe from the reader's own handlers.
    void Shutdown();
    // Shuts the connection down and waits for the reader to end.
    void Close();
    bool IsOpen() const { return m_open.load(); }
    bool IsVideo() const { return m_video; }
    // The address the connection came from.
    std::string PeerAddress() const { return m_socket.PeerAddress(); }
    // A control link whose login the site accepted.
    bool IsLoggedIn() const { return m_loggedIn.load(); }
    void SetLoggedIn(bool in) { m_loggedIn.store(in); }
    // True once a frame stalled half-way (Fault::StallMidFrame): nothing more goes out.
    bool IsStalled() const { return m_stalled.load(); }

private:
    void ReadLoop();
    bool WriteLocked(const uint8_t* bytes, size_t size, bool drip);

    plat::net::TcpSocket m_socket;
    const bool m_video;
    FrameHandler m_onFrame;
    FaultSource m_faults;
    std::mutex m_sendLock;
    std::atomic<bool> m_open{true};
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_loggedIn{false};
    std::atomic<bool> m_stalled{false};
    std::thread m_reader;
};

} // namespace fakesite
