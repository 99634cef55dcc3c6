// A scriptable site for tests: it listens for the client's control and video links, lets in a
// login with its password and serves nothing before one, answers the small requests as a site
// does, sends live video of real H.263 pictures and still frames, serves setup, log, text and
// data files from a folder and takes uploads into it, answers the recorded-index requests from a
// store of its own, sends the site's unprompted notices, records every frame it receives, and can
// put faults on the wire. It speaks through the client's own frame and text-parameter classes. A
// test replaces any answer with a handler by code.
#pragma once

#include "platform/net/TcpSocket.h"
#include "testing/fakesite/LiveStream.h"
#include "testing/fakesite/SiteBackup.h"
#include "testing/fakesite/SiteConnection.h"
#include "testing/fakesite/SiteScript.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fakesite {

class FakeSite {
public:
    // A handler answers one request code in place of the built-in answer; it runs on the thread
    // that reads the connection and replies with SiteConnection::Send.
    using Handler = std::function<void(SiteConnection&, const ReceivedFrame&)>;

    FakeSite();
    ~FakeSite();
    FakeSite(const FakeSite&) = delete;
    FakeSite& operator=(const FakeSite&) = delete;

    // Listens on bindAddress with the two ports (0: any free port). False when a listener fails.
    bool Start(uint16_t controlPort = 0, uint16_t videoPort = 0,
               const std::string& bindAddress = "127.0.0.1");
    // Closes the listeners and every connection.
    void Stop();
    uint16_t ControlPort() const { return m_controlPort; }
    uint16_t VideoPort() const { return m_videoPort; }

    // --- script ---
    void SetLogin(const LoginScript& login);
    // The state the built-in replies report, changed under the site's lock.
    void UpdateState(const std::function<void(SiteState&)>& change);
    void SetHandler(int32_t code, Handler handler);
    void SetReplyMode(int32_t code, ReplyMode mode);
    // Sends the answers kept back for code (all codes when 0), in the order they were made.
    void ReleaseHeld(int32_t code = 0);
    // Puts a fault on the frames sent on the control (or video) links from now on.
    void SetFault(Fault fault, bool video = false);
    // Sends the alive notice 832 on every control link every ms (0: never).
    void SetAliveInterval(uint32_t ms);

    // --- acting unprompted ---
    // Sends a frame on every open control (or video) link; the number of links it went out on.
    int SendToAll(int32_t code, const std::string& text = {}, const std::vector<uint8_t>& binary = {},
                  bool video = false);
    // Closes every connection; the listeners stay.
    void CloseConnections();

    // --- live video ---
    // The cameras of the live video running on the video links (0: none runs).
    uint16_t LiveMask() const;
    // Waits (at most ms) until the live mask is mask.
    bool WaitForLiveMask(uint16_t mask, uint32_t ms) const;
    // Live frames sent so far on every video link.
    uint64_t LiveFramesSent() const;

    // --- observation ---
    std::vector<ReceivedFrame> Received() const;
    void ClearReceived();
    // Waits (at most ms) until a frame with code has arrived since the last clear; true with it.
    bool WaitForFrame(int32_t code, uint32_t ms, ReceivedFrame* frame = nullptr) const;
    // Waits (at most ms) until count control links are open at once.
    bool WaitForControlLinks(int count, uint32_t ms) const;
    int OpenControlLinks() const;
    // Waits (at most ms) until no link is open.
    bool WaitForNoLinks(uint32_t ms) const;
    // The site code and password of the last login request (the password is never printed).
    std::string LastSiteCode() const;
    std::string LastPassword() const;
    // How the backups the site ran for its stations ended, in order.
    std::vector<SiteBackup::Outcome> BackupOutcomes() const;

private:
    struct HeldReply {
        int32_t requestCode;
        std::weak_ptr<SiteConnection> link;
        int32_t code;
        std::string text;
        std::vector<uint8_t> binary;
    };
    using OutFrame = SiteReply;

    void AcceptLoop();
    // Takes in an accepted link; a video link is paired with the oldest control link without one.
    void Register(plat::net::TcpSocket socket, bool video);
    // The live-video requests of a control link: start, stop and the camera mask. True when the
    // request changed the cameras of live video that runs.
    bool OnLiveRequest(SiteConnection& link, const ReceivedFrame& frame);
    // True when the site serves the link: a control link whose login it accepted, or the video
    // link of one. Caller holds m_lock.
    bool IsServed(const SiteConnection& link) const;
    void StopLive();
    bool IsFirstGeneration() const; // caller holds m_lock
    void AliveLoop();
    void OnFrame(SiteConnection& link, const ReceivedFrame& frame);
    // The built-in answer of a site to a request (none for most codes).
    std::vector<OutFrame> BuiltInAnswer(SiteConnection& link, const ReceivedFrame& frame);
    std::vector<OutFrame> LoginAnswer(SiteConnection& link, const ReceivedFrame& frame);
    // A station's request for a backup of the recorded video (with a store): its result, and the
    // job that sends the boxes to the station.
    OutFrame BackupAnswer(SiteConnection& link, const ReceivedFrame& frame);
    Fault TakeFault(bool video);
    std::shared_ptr<SiteConnection> Find(SiteConnection& link) const;

    plat::net::TcpListener m_control;
    plat::net::TcpListener m_video;
    uint16_t m_controlPort = 0;
    uint16_t m_videoPort = 0;
    std::string m_bindAddress;

    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    LoginScript m_login;
    SiteState m_state;
    int m_stillsHeld = 0; // still requests still to be answered 106 after a size upload
    std::map<int32_t, Handler> m_handlers;
    std::map<int32_t, ReplyMode> m_modes;
    std::vector<HeldReply> m_held;
    Fault m_controlFault = Fault::None;
    Fault m_videoFault = Fault::None;
    uint32_t m_aliveMs = 0;
    std::vector<std::shared_ptr<SiteConnection>> m_links;
    // Each control link's video link, paired as they were accepted.
    std::map<const SiteConnection*, std::weak_ptr<SiteConnection>> m_videoOf;
    uint64_t m_acceptPasses = 0; // passes of the accept loop over both ports, done
    std::map<const SiteConnection*, std::unique_ptr<LiveStream>> m_live; // by video link
    uint64_t m_liveSentBefore = 0; // frames of live streams that have ended
    std::vector<ReceivedFrame> m_received;
    std::string m_lastSiteCode;
    std::string m_lastPassword;
    std::unique_ptr<SiteBackup> m_backup; // made by the first backup request

    std::atomic<bool> m_running{false};
    std::thread m_acceptThread;
    std::thread m_aliveThread;
};

} // namespace fakesite
