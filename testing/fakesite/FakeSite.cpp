/*
 * Plays the recorder that a client logs in to: it listens on a control and a video port, pairs a
 * client's two links and answers the frames they send. An accept thread hands new sockets to
 * Register, whose links call back OnFrame; that steers live video, notes the frame and then drops,
 * holds or sends the answer, from a handler or from BuiltInAnswer. m_lock guards the lists and the
 * script, which tests may change while links run, and m_changed wakes the waiting methods.
 * Sending, closing links and ending streams happen outside m_lock, because links take it in their
 * callbacks.
 */
#include "testing/fakesite/FakeSite.h"

#include "platform/base/FileLookup.h"
#include "source/center/session/ServiceCodes.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/TextParams.h"
#include "testing/fakesite/SiteAnswers.h"
#include "testing/fakesite/SiteClock.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace fakesite {
namespace {

// The longest wait on one listener before the accept loop turns to the other, and so also a bound
// on how long Stop waits for an idle loop: two slices, about 40 ms.
constexpr uint32_t kAcceptSliceMs = 20;

// Appends the value's bytes in the machine's own order: on a little-endian machine, a uint32_t of
// 5 adds 05 00 00 00.
template <typename T> void Put(std::vector<uint8_t>& bytes, T value) {
    // Grown, then copied into: GCC 12 takes an inlined range insert into an empty vector for a
    // write past its end (-Wstringop-overflow) in optimised builds.
    const size_t at = bytes.size();
    bytes.resize(at + sizeof(T));
    std::memcpy(bytes.data() + at, &value, sizeof(T));
}

// Fewer than four bytes read as 0, so an empty camera mode request is answered for camera 0 rather
// than refused.
int32_t ReadInt(const std::vector<uint8_t>& bytes) {
    int32_t value = 0;
    if (bytes.size() >= sizeof value)
        std::memcpy(&value, bytes.data(), sizeof value);
    return value;
}

std::string TextUpToNul(const std::string& text) {
    // Without a NUL, find gives npos and substr keeps the whole text.
    return text.substr(0, text.find('\0'));
}

// Sites from this version on send second-generation frames and records.
constexpr const char* kSecondGenVersion = "4.030";

} // namespace

FakeSite::FakeSite() = default;

// Stop comes first, so that no link is left to queue a backup through BackupAnswer. The backup is
// then moved out under the lock and destroyed after the lock is released, so its end is not waited
// for with m_lock held.
FakeSite::~FakeSite() {
    Stop();
    std::unique_ptr<SiteBackup> backup;
    {
        std::lock_guard lock(m_lock);
        backup = std::move(m_backup);
    }
}

// Begins with Stop, so a running site can be started again on other ports. Both listeners must
// open: if either fails, both are closed and no thread starts.
bool FakeSite::Start(uint16_t controlPort, uint16_t videoPort, const std::string& bindAddress) {
    Stop();
    m_bindAddress = bindAddress;
    if (m_control.Listen(bindAddress, controlPort) != plat::net::kNetOk ||
        m_video.Listen(bindAddress, videoPort) != plat::net::kNetOk) {
        m_control.Close();
        m_video.Close();
        return false;
    }
    // The ports kept are those the listeners report, not those asked for.
    m_controlPort = m_control.Port();
    m_videoPort = m_video.Port();
    // Set before the threads start: both loops test it first and would end at once on false.
    m_running.store(true);
    m_acceptThread = std::thread([this] { AcceptLoop(); });
    m_aliveThread = std::thread([this] { AliveLoop(); });
    return true;
}

// May be called twice or without a Start: the exchange lets only one caller join the threads, and
// the closes below run in any case. The accept thread is joined before the listeners close, since
// it uses them, and before CloseConnections, since it could otherwise register a link after the
// list was emptied.
void FakeSite::Stop() {
    if (m_running.exchange(false)) {
        m_changed.notify_all();
        if (m_acceptThread.joinable())
            m_acceptThread.join();
        if (m_aliveThread.joinable())
            m_aliveThread.join();
    }
    m_control.Close();
    m_video.Close();
    CloseConnections();
}

// Each pass looks at the control listener, then at the video listener, and is counted at its end.
// OnLiveRequest relies on that count to know that both listeners have been looked at since a
// request came.
void FakeSite::AcceptLoop() {
    while (m_running.load()) {
        for (bool video : {false, true}) {
            plat::net::TcpSocket socket;
            if ((video ? m_video : m_control).Accept(socket, kAcceptSliceMs) != plat::net::kNetOk)
                continue;
            if (video) {
                // A client connects its control link before its video link, so the control link of
                // this video link is already waiting: it is taken in first, and the pairing holds.
                for (;;) {
                    plat::net::TcpSocket control;
                    // A wait of 0 takes in only the control links already queued, and the loop
                    // ends at the first miss.
                    if (m_control.Accept(control, 0) != plat::net::kNetOk)
                        break;
                    Register(std::move(control), false);
                }
            }
            Register(std::move(socket), video);
        }
        {
            std::lock_guard lock(m_lock);
            ++m_acceptPasses;
        }
        m_changed.notify_all();
    }
}

// Turns an accepted socket into a running link, reaps the links that have ended and, for a video
// link, finds its control link. What is reaped is moved into local lists under the lock and ended
// after it.
void FakeSite::Register(plat::net::TcpSocket socket, bool video) {
    auto link = std::make_shared<SiteConnection>(
        std::move(socket), video, [this](SiteConnection& l, const ReceivedFrame& f) { OnFrame(l, f); },
        [this](bool v) { return TakeFault(v); });
    std::vector<std::shared_ptr<SiteConnection>> gone;
    std::vector<std::unique_ptr<LiveStream>> ended;
    {
        std::lock_guard lock(m_lock);
        // Links that have ended are reaped here, off their own threads, with what belonged to them.
        auto closed =
            std::stable_partition(m_links.begin(), m_links.end(), [](const auto& l) { return l->IsOpen(); });
        gone.assign(closed, m_links.end());
        m_links.erase(closed, m_links.end());
        // m_videoOf and m_live are keyed by the link's plain address, so the entries go while gone
        // still keeps the link alive; a later link at the same address would otherwise inherit
        // them.
        for (const auto& old : gone) {
            m_videoOf.erase(old.get());
            if (auto it = m_live.find(old.get()); it != m_live.end()) {
                // The count of an ending stream is carried over, so that LiveFramesSent does not
                // fall when the stream goes.
                m_liveSentBefore += it->second->FramesSent();
                ended.push_back(std::move(it->second));
                m_live.erase(it);
            }
        }
        if (video) {
            // The video link goes to the oldest open control link without a live partner: with A
            // already paired and B not, it becomes B's. An expired weak pointer counts as no
            // partner, so a client may connect its video link anew.
            for (const auto& control : m_links) {
                if (control->IsVideo() || !control->IsOpen())
                    continue;
                auto& partner = m_videoOf[control.get()];
                if (!partner.lock()) {
                    partner = link;
                    break;
                }
            }
        }
        // Started before it is listed: a close of every connection from another thread then
        // always finds its reader thread set.
        link->Start();
        m_links.push_back(link);
    }
    m_changed.notify_all();
    ended.clear(); // the streams end outside the lock: their sends take it for the faults
    // Closed outside the lock as well: OnFrame and TakeFault, which a link calls back, take it
    // themselves.
    for (auto& old : gone)
        old->Close();
}

// Sends SVC_SITE_832 each time a whole interval passes undisturbed. An interval of 0 turns the
// sending off, and the loop then looks again at least every 100 ms.
void FakeSite::AliveLoop() {
    std::unique_lock lock(m_lock);
    while (m_running.load()) {
        const uint32_t ms = m_aliveMs;
        if (ms == 0) {
            m_changed.wait_for(lock, std::chrono::milliseconds(100));
            continue;
        }
        // True means that the site stops or the interval has changed, so nothing is sent and the
        // wait starts over: going from 500 to 200 ms after 300 ms gives a fresh wait of 200 ms.
        if (m_changed.wait_for(lock, std::chrono::milliseconds(ms),
                               [&] { return !m_running.load() || m_aliveMs != ms; }))
            continue;
        // SendToAll takes m_lock itself, so it must be free during the call.
        lock.unlock();
        SendToAll(SVC_SITE_832);
        lock.lock();
    }
}

// Later logins use the new script, and links already logged in stay so. The script's version also
// decides the generation of later stills, index answers and new live streams on those links.
void FakeSite::SetLogin(const LoginScript& login) {
    std::lock_guard lock(m_lock);
    m_login = login;
}

// change runs with m_lock held, so it must only touch the state it is given: a call back into a
// method of the site that locks would block forever.
void FakeSite::UpdateState(const std::function<void(SiteState&)>& change) {
    std::lock_guard lock(m_lock);
    change(m_state);
    // Stills withheld for good come again once the test gives a count.
    if (m_stillsHeld < 0 && m_state.stillsHeldAfterSizeUpload >= 0)
        m_stillsHeld = m_state.stillsHeldAfterSizeUpload;
}

// An empty handler brings the built-in answer back. A handler being replaced may still be running,
// since OnFrame calls its own copy without the lock.
void FakeSite::SetHandler(int32_t code, Handler handler) {
    std::lock_guard lock(m_lock);
    m_handlers[code] = std::move(handler);
}

// Drop wins over a handler, while Hold has no effect on a code that has one: OnFrame calls the
// handler before it comes to holding.
void FakeSite::SetReplyMode(int32_t code, ReplyMode mode) {
    std::lock_guard lock(m_lock);
    m_modes[code] = mode;
}

void FakeSite::SetFault(Fault fault, bool video) {
    std::lock_guard lock(m_lock);
    (video ? m_videoFault : m_controlFault) = fault;
}

void FakeSite::SetAliveInterval(uint32_t ms) {
    {
        std::lock_guard lock(m_lock);
        m_aliveMs = ms;
    }
    m_changed.notify_all();
}

// Links ask for their fault through the callback given in Register. There is one slot for control
// links and one for video links, so with two control links open, the first to ask takes a fault
// that hits once.
Fault FakeSite::TakeFault(bool video) {
    std::lock_guard lock(m_lock);
    Fault& fault = video ? m_videoFault : m_controlFault;
    const Fault now = fault;
    // The faults that end a link hit one frame; Stall and Drip last until cleared.
    if (now != Fault::Stall && now != Fault::Drip)
        fault = Fault::None;
    return now;
}

// code is that of the request, not of the reply, and 0 releases every held reply. The stable
// partition keeps the replies in the order in which they were held.
void FakeSite::ReleaseHeld(int32_t code) {
    std::vector<HeldReply> release;
    {
        std::lock_guard lock(m_lock);
        auto keep = std::stable_partition(m_held.begin(), m_held.end(), [&](const HeldReply& h) {
            return code != 0 && h.requestCode != code;
        });
        release.assign(std::make_move_iterator(keep), std::make_move_iterator(m_held.end()));
        m_held.erase(keep, m_held.end());
    }
    // Sent after the lock is released, because a send may ask TakeFault, which locks. A reply
    // whose link is gone is dropped.
    for (auto& held : release)
        if (auto link = held.link.lock())
            link->Send(held.code, held.text, held.binary);
}

// Works on a copy of the list, whose shared pointers keep the links alive if another thread reaps
// them meanwhile. The result counts only the links on which the send succeeded.
int FakeSite::SendToAll(int32_t code, const std::string& text, const std::vector<uint8_t>& binary,
                        bool video) {
    std::vector<std::shared_ptr<SiteConnection>> links;
    {
        std::lock_guard lock(m_lock);
        links = m_links;
    }
    int sent = 0;
    for (auto& link : links)
        if (link->IsOpen() && link->IsVideo() == video && link->Send(code, text, binary))
            ++sent;
    return sent;
}

void FakeSite::CloseConnections() {
    // The streams end before the links they send on are closed.
    StopLive();
    std::vector<std::shared_ptr<SiteConnection>> links;
    {
        std::lock_guard lock(m_lock);
        // Swapped out under the lock, so other threads see an empty list at once, while the
        // closing itself runs without the lock.
        links.swap(m_links);
        m_videoOf.clear();
        m_held.clear();
    }
    for (auto& link : links)
        link->Close();
    m_changed.notify_all();
}

// Gives the shared pointer behind the plain reference a callback receives, so that a held reply
// can follow the link weakly. Null when the link has already been taken off the list.
std::shared_ptr<SiteConnection> FakeSite::Find(SiteConnection& link) const {
    std::lock_guard lock(m_lock);
    for (const auto& l : m_links)
        if (l.get() == &link)
            return l;
    return nullptr;
}

void FakeSite::StopLive() {
    std::vector<std::unique_ptr<LiveStream>> ended;
    {
        std::lock_guard lock(m_lock);
        for (auto& [video, stream] : m_live) {
            m_liveSentBefore += stream->FramesSent();
            ended.push_back(std::move(stream));
        }
        // Emptied under the same lock: the entries now hold null streams, which LiveMask and
        // LiveFramesSent would dereference.
        m_live.clear();
    }
    ended.clear();
    m_changed.notify_all();
}

// Needs m_lock held by the caller. The versions are compared as text, byte by byte, so they must
// be written in the same width: "4.029" is first generation, "4.030" is not.
bool FakeSite::IsFirstGeneration() const {
    return std::strcmp(m_login.siteVersion.c_str(), kSecondGenVersion) < 0;
}

// Starts, changes or stops the live stream on the video link paired with this control link. True
// only when a running stream got a new mask; OnFrame uses that to leave a 610 unanswered.
bool FakeSite::OnLiveRequest(SiteConnection& link, const ReceivedFrame& frame) {
    uint16_t mask = 0;
    // The mask is little-endian: bytes 05 01 give 0x0105. A shorter record leaves it 0, which
    // makes a start request a stop.
    if (frame.binary.size() >= 2)
        mask = static_cast<uint16_t>(frame.binary[0] | frame.binary[1] << 8);
    std::unique_ptr<LiveStream> ended;
    bool changed = false;
    {
        std::unique_lock lock(m_lock);
        // A client's video link connects before its login, yet the accept loop may not have taken
        // it in when a busy machine runs the login and the request first: a whole pass of the loop
        // that begins after the request brings it in, a client without one waits no longer.
        const uint64_t pass = m_acceptPasses;
        std::shared_ptr<SiteConnection> video;
        // Two more passes are needed because the one under way may already be past the video
        // listener: if the count is 7, it reaches 8 when that pass ends and 9 after a pass begun
        // since the request.
        const auto paired = [&] {
            auto pair = m_videoOf.find(&link);
            video = pair == m_videoOf.end() ? nullptr : pair->second.lock();
            return video || m_acceptPasses >= pass + 2 || !m_running.load();
        };
        // The wait releases m_lock, which Register needs to pair the video link.
        while (!paired())
            m_changed.wait_for(lock, std::chrono::milliseconds(kAcceptSliceMs));
        if (!video)
            return false;
        auto it = m_live.find(video.get());
        LiveStream* running = it == m_live.end() ? nullptr : it->second.get();
        // Only a start with an empty mask counts as a stop; a 610 with an empty mask leaves the
        // stream running with no camera.
        if (frame.code == SVC_LIVE_STOP || (frame.code == SVC_LIVE_START && mask == 0)) {
            if (running) {
                m_liveSentBefore += running->FramesSent();
                ended = std::move(it->second);
                m_live.erase(it);
            }
        } else if (running && running->IsRunning()) {
            running->SetMask(mask);
            changed = true;
        } else if (frame.code == SVC_LIVE_START) {
            // A stream that has stopped running by itself is still listed; its frames are counted
            // before the new one takes its place.
            if (running) {
                m_liveSentBefore += running->FramesSent();
                ended = std::move(it->second);
                m_live.erase(it);
            }
            LiveStream::Settings settings;
            settings.mask = mask;
            settings.framesPerSecond = m_state.liveFrameRate;
            settings.firstGeneration = IsFirstGeneration();
            settings.pictures = PictureCycle::Get(m_state.liveWidth, m_state.liveHeight);
            if (m_state.fixedCameraPictures)
                for (int camera = 0; camera < 16; ++camera)
                    settings.cameraPictures[size_t(camera)] =
                        PictureCycle::GetCameraPicture(m_state.liveWidth, m_state.liveHeight, camera);
            m_live[video.get()] = std::make_unique<LiveStream>(video, settings);
        }
    }
    // Destroyed only now, after the lock is released, because a stream's sends take the lock for
    // the faults.
    ended.reset();
    m_changed.notify_all();
    return changed;
}

// Needs m_lock held by the caller. A video link has no login of its own and is served when its
// control link is logged in; without a partner it is not served.
bool FakeSite::IsServed(const SiteConnection& link) const {
    if (!link.IsVideo())
        return link.IsLoggedIn();
    for (const auto& [control, video] : m_videoOf) {
        if (video.lock().get() != &link)
            continue;
        // The key is a plain address, so it is looked up among the listed links before it is used
        // as one.
        for (const auto& l : m_links)
            if (l.get() == control)
                return l->IsLoggedIn();
    }
    return false;
}

// Joins the cameras of all running streams: masks 0x0001 and 0x0006 give 0x0007.
uint16_t FakeSite::LiveMask() const {
    std::lock_guard lock(m_lock);
    uint16_t mask = 0;
    for (const auto& [video, stream] : m_live)
        if (stream->IsRunning())
            mask |= stream->Mask();
    return mask;
}

bool FakeSite::WaitForLiveMask(uint16_t mask, uint32_t ms) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // LiveMask locks for itself, so it is asked before the lock is taken here. The short turns
    // catch a change that comes without a notification, and a mask that already matches succeeds
    // even with ms 0.
    while (LiveMask() != mask) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::unique_lock lock(m_lock);
        m_changed.wait_for(lock, std::chrono::milliseconds(10));
    }
    return true;
}

uint64_t FakeSite::LiveFramesSent() const {
    std::lock_guard lock(m_lock);
    // Adds the streams already ended to those still listed, so replacing a stream does not start
    // the count again.
    uint64_t sent = m_liveSentBefore;
    for (const auto& [video, stream] : m_live)
        sent += stream->FramesSent();
    return sent;
}

// Takes each frame a link has received. The order matters: live video is steered first, then the
// frame is listed and waiters are woken, and only then is it answered, so a test can see a frame
// that gets no answer.
void FakeSite::OnFrame(SiteConnection& link, const ReceivedFrame& frame) {
    bool served = false;
    {
        std::lock_guard lock(m_lock);
        // A login is allowed only on a control link; any other frame needs a login that was
        // accepted.
        served = frame.code == SVC_LOGIN ? !link.IsVideo() : IsServed(link);
    }
    // Live video follows the client's requests whatever the site answers to them. While it runs,
    // 610 changes its cameras: that is all, since the client takes a 611 for a file reply.
    bool maskChanged = false;
    if (served && !link.IsVideo() &&
        (frame.code == SVC_LIVE_START || frame.code == SVC_LIVE_STOP || frame.code == SVC_PTZ_SPEC_REQ))
        maskChanged = OnLiveRequest(link, frame) && frame.code == SVC_PTZ_SPEC_REQ;
    Handler handler;
    ReplyMode mode = ReplyMode::Answer;
    // A login's site code and password are noted before the frame is listed, so whoever sees the
    // login among the received frames reads that login's code.
    const bool controlLogin = frame.code == SVC_LOGIN && !link.IsVideo();
    CTextParams login;
    if (controlLogin)
        login.FromText(TextUpToNul(frame.text));
    {
        std::lock_guard lock(m_lock);
        if (controlLogin) {
            login.GetValue("SiteCode", m_lastSiteCode);
            login.GetValue("Passwd", m_lastPassword);
        }
        // Listed before the checks below, so frames refused or dropped are among the received ones
        // too.
        m_received.push_back(frame);
        // Copied under the lock and called without it, so a handler may itself call the site's
        // methods.
        if (auto it = m_handlers.find(frame.code); it != m_handlers.end())
            handler = it->second;
        if (auto it = m_modes.find(frame.code); it != m_modes.end())
            mode = it->second;
    }
    m_changed.notify_all();
    // A request before the login is refused: no answer, nothing done.
    if (!served || maskChanged || mode == ReplyMode::Drop)
        return;
    if (handler) {
        handler(link, frame);
        return;
    }
    // Built even when it is to be held, so its effects happen now: a held login already marks the
    // link as logged in while the client still waits for the reply.
    std::vector<OutFrame> answers = BuiltInAnswer(link, frame);
    if (mode == ReplyMode::Hold) {
        // Find locks for itself, so it must run before the lock is taken here.
        auto shared = Find(link);
        std::lock_guard lock(m_lock);
        for (auto& out : answers)
            m_held.push_back({frame.code, shared, out.code, std::move(out.text), std::move(out.binary)});
        return;
    }
    for (const auto& out : answers)
        link.Send(out.code, out.text, out.binary);
}

// Plays the login script on a copy, so a SetLogin meanwhile does not mix two scripts in one
// answer. Only Accept looks at the password; a wrong one gets the same code as Refuse.
std::vector<FakeSite::OutFrame> FakeSite::LoginAnswer(SiteConnection& link, const ReceivedFrame& frame) {
    CTextParams request;
    request.FromText(TextUpToNul(frame.text));
    LoginScript login;
    {
        std::lock_guard lock(m_lock);
        login = m_login;
    }
    std::string password;
    request.GetValue("Passwd", password);
    // Whatever this login comes to, the link is served again only when it is accepted.
    link.SetLoggedIn(false);
    switch (login.mode) {
    case LoginScript::Mode::Silent:
        return {};
    case LoginScript::Mode::CloseLink:
        link.Shutdown();
        return {};
    case LoginScript::Mode::Refuse:
        return {{login.refusalCode, {}, {}}};
    case LoginScript::Mode::Accept:
        if (password != login.password)
            return {{login.refusalCode, {}, {}}};
        break;
    }
    // A block given by the script wins; otherwise, the site's clock supplies one if the script
    // asks for it.
    if (!login.timeZone && login.clockInLogin) {
        std::lock_guard lock(m_lock);
        login.timeZone = LoginClockBlock(SiteNow(m_state.clockOffsetSeconds));
    }
    CTextParams answer;
    answer.SetUInt("OVERC", uint32_t(login.overc));
    answer.SetUInt("SETUP", uint32_t(login.setup));
    answer.SetUInt("TIMEZONE", login.timeZone ? 1 : 0);
    answer.SetUInt("NOMODEM", uint32_t(login.noModem));
    if (login.siteModel)
        answer.SetUInt("SiteModel", uint32_t(*login.siteModel));
    if (login.isOverlay)
        answer.SetUInt("IsOverlay", uint32_t(*login.isOverlay));
    answer.SetValue("SiteVersion", login.siteVersion);
    OutFrame out{SVC_LOGIN_OK, {}, {}};
    answer.ToText(out.text);
    out.text.push_back('\0');
    // The binary part is the suid followed by the time block, if there is one; TIMEZONE in the
    // text tells the client whether to expect it.
    out.binary.assign(login.suid.begin(), login.suid.end());
    if (login.timeZone)
        out.binary.insert(out.binary.end(), login.timeZone->begin(), login.timeZone->end());
    // Cuts the end off for tests of short answers. The min keeps the size from wrapping below
    // zero: cutting 50 from 20 bytes leaves 0.
    out.binary.resize(out.binary.size() - std::min(login.binaryShortBy, out.binary.size()));
    // A site that reports itself full, in setup or without a line lets nobody in.
    link.SetLoggedIn(login.overc == 0 && login.setup == 0 && login.noModem == 0);
    return {out};
}

FakeSite::OutFrame FakeSite::BackupAnswer(SiteConnection& link, const ReceivedFrame& frame) {
    // 1: the backup runs; 2: it waits behind a running one; 0: refused (a short record, or no
    // recorded video in the period: nothing would arrive).
    int32_t result = 0;
    SiteBackup::Job job;
    // Both the plain and the longer record are accepted; after a plain one, the rest of the
    // schedule keeps the values Job starts with.
    if (frame.binary.size() >= CServiceManager::kBackupPlainSize) {
        std::memcpy(static_cast<void*>(&job.schedule), frame.binary.data(),
                    std::min(frame.binary.size(), sizeof job.schedule));
        std::lock_guard lock(m_lock);
        if (m_state.store && SiteBackup::HasVideo(*m_state.store, job.schedule)) {
            job.stationAddress = link.PeerAddress();
            std::memcpy(&job.site, m_login.suid.data(), sizeof job.site);
            job.siteCode = m_lastSiteCode;
            job.siteAddress = m_bindAddress;
            // Made at the first backup, with the store of that moment, and kept until the site is
            // destroyed; Stop leaves it in place.
            if (!m_backup)
                m_backup = std::make_unique<SiteBackup>(m_state.store);
            result = m_backup->Queue(job) ? 1 : 2;
        }
    }
    CTextParams reply;
    reply.SetValue("RESULT", std::to_string(result));
    OutFrame out{SVC_SITE_RESULT, {}, {}};
    reply.ToText(out.text);
    return out;
}

std::vector<SiteBackup::Outcome> FakeSite::BackupOutcomes() const {
    std::lock_guard lock(m_lock);
    return m_backup ? m_backup->Outcomes() : std::vector<SiteBackup::Outcome>{};
}

// Asks the answerers in turn: login, stills, a real backup, files, the index, and last the fixed
// values of the state. The first that knows the code answers.
std::vector<FakeSite::OutFrame> FakeSite::BuiltInAnswer(SiteConnection& link, const ReceivedFrame& frame) {
    if (frame.code == SVC_LOGIN)
        return LoginAnswer(link, frame);
    SiteState state;
    bool firstGeneration = false;
    {
        std::lock_guard lock(m_lock);
        state = m_state;
        firstGeneration = IsFirstGeneration();
    }
    // Files and recorded video are read without the site's lock: they may take a while.
    std::vector<OutFrame> replies;
    if (frame.code == SVC_STILL_REQUEST) {
        {
            std::lock_guard lock(m_lock);
            // Below 0 withholds stills for good, 0 answers them and a positive count runs down: at
            // 2, two requests get SVC_STILL_NONE and the third gets its still.
            if (m_stillsHeld != 0) {
                if (m_stillsHeld > 0)
                    --m_stillsHeld;
                return {{SVC_STILL_NONE, {}, {}}};
            }
        }
        return AnswerStillRequest(state, firstGeneration, frame);
    }
    // A real backup runs only with a store and a scripted result of 1; any other script falls
    // through to the switch, which just reports that result.
    if ((frame.code == SVC_SITE_BACKUP_REQ || frame.code == SVC_SITE_BACKUP_REQ_EX) && state.store &&
        state.backupResult == 1)
        return {BackupAnswer(link, frame)};
    if (AnswerFileRequest(state, frame, replies)) {
        // A new capture size: the pictures of the new size may come late.
        const std::string uploaded = UploadedFileName(frame);
        if (!replies.empty() && replies.front().code == SVC_FILE_PUT_OK &&
            (plat::EqualsNoCase(uploaded, "Capture.dat") ||
             plat::EqualsNoCase(uploaded, "CameraSetup.ini"))) {
            std::lock_guard lock(m_lock);
            m_stillsHeld = m_state.stillsHeldAfterSizeUpload;
        }
        return replies;
    }
    if (AnswerIndexRequest(state, firstGeneration, frame, replies))
        return replies;
    std::lock_guard lock(m_lock);
    // From here on, the state itself is read rather than the copy, under the lock, since the
    // camera mode case also writes to it.
    const SiteState& s = m_state;
    switch (frame.code) {
    case SVC_SITE_TIME_REQ: {
        const std::array<uint8_t, 16> time =
            s.dateTime ? *s.dateTime : SystemTimeBlock(SiteNow(s.clockOffsetSeconds));
        return {{SVC_SITE_TIME, {}, std::vector<uint8_t>(time.begin(), time.end())}};
    }
    case SVC_SITE_SET_TIME:
        return {{s.setTimeAccepted ? SVC_SITE_SET_TIME_OK : SVC_SITE_SET_TIME_FAIL, {}, {}}};
    case SVC_SITE_CAPS_REQ:
        return {{SVC_SITE_CAPS, {}, std::vector<uint8_t>(s.capabilities.begin(), s.capabilities.end())}};
    case SVC_FILE_QTX_ID_REQ:
        return {{SVC_FILE_QTX_ID, s.qtxId, {}}};
    case SVC_SITE_OVERLAY_REQ:
        return {{SVC_SITE_OVERLAY, s.textOverlay, {}}};
    case SVC_SITE_OVERLAY_LIVE_REQ:
        return {{SVC_SITE_OVERLAY_LIVE, s.overlayLive, {}}};
    case SVC_SITE_CAMERA_MODE_REQ: {
        const int32_t camera = ReadInt(frame.binary);
        if (camera < 0 || camera >= 16)
            return {};
        // Camera and mode share one byte: camera 3 in mode 2 is 3 * 4 + 2 = 14.
        return {{SVC_SITE_CAMERA_MODE, {}, {uint8_t(camera * 4 + s.cameraModes[size_t(camera)])}}};
    }
    case SVC_SITE_CAMERA_MODE_SET: {
        const int32_t value = ReadInt(frame.binary);
        // 16 cameras with 4 modes give 0 to 63; anything else gets no answer. 14 splits back into
        // camera 3 and mode 2.
        if (value < 0 || value >= 64)
            return {};
        m_state.cameraModes[size_t(value / 4)] = int8_t(value % 4);
        return {{SVC_SITE_CAMERA_MODE_SET_OK, {}, {uint8_t(value)}}};
    }
    case SVC_SITE_1910:
        return {{SVC_SITE_1910_REPLY, {}, {uint8_t(s.value1910)}}};
    case SVC_SITE_BACKUP_REQ:
    case SVC_SITE_BACKUP_REQ_EX: {
        CTextParams result;
        result.SetValue("RESULT", std::to_string(s.backupResult));
        OutFrame out{SVC_SITE_RESULT, {}, {}};
        result.ToText(out.text);
        return {out};
    }
    case SVC_PTZ_OUTPUT_STATE_REQ: {
        std::vector<uint8_t> mask;
        Put<uint32_t>(mask, s.outputMask);
        return {{SVC_PTZ_OUTPUT_STATE, {}, mask}};
    }
    default:
        // An unknown code gets no answer, but OnFrame has already listed it.
        return {};
    }
}

std::vector<ReceivedFrame> FakeSite::Received() const {
    std::lock_guard lock(m_lock);
    return m_received;
}

void FakeSite::ClearReceived() {
    std::lock_guard lock(m_lock);
    m_received.clear();
}

// Frames received before the call count too, and the oldest match is given; to wait for a new one,
// call ClearReceived first.
bool FakeSite::WaitForFrame(int32_t code, uint32_t ms, ReceivedFrame* frame) const {
    std::unique_lock lock(m_lock);
    auto find = [&] {
        return std::find_if(m_received.begin(), m_received.end(),
                            [&](const ReceivedFrame& f) { return f.code == code; });
    };
    if (!m_changed.wait_for(lock, std::chrono::milliseconds(ms), [&] { return find() != m_received.end(); }))
        return false;
    if (frame)
        *frame = *find();
    return true;
}

int FakeSite::OpenControlLinks() const {
    std::lock_guard lock(m_lock);
    return int(std::count_if(m_links.begin(), m_links.end(),
                             [](const auto& l) { return l->IsOpen() && !l->IsVideo(); }));
}

// Satisfied by count or more open control links, not by exactly count.
bool FakeSite::WaitForControlLinks(int count, uint32_t ms) const {
    std::unique_lock lock(m_lock);
    return m_changed.wait_for(lock, std::chrono::milliseconds(ms), [&] {
        return std::count_if(m_links.begin(), m_links.end(),
                             [](const auto& l) { return l->IsOpen() && !l->IsVideo(); }) >= count;
    });
}

bool FakeSite::WaitForNoLinks(uint32_t ms) const {
    // A link notices its end on its own thread, without telling the site; look again in short turns.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    std::unique_lock lock(m_lock);
    for (;;) {
        // Ended links stay listed until a later Register reaps them, so their state is tested and
        // not whether the list is empty.
        if (std::none_of(m_links.begin(), m_links.end(), [](const auto& l) { return l->IsOpen(); }))
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        m_changed.wait_for(lock, std::chrono::milliseconds(10));
    }
}

// Noted for a control login whether it is accepted or refused, and kept by ClearReceived.
std::string FakeSite::LastSiteCode() const {
    std::lock_guard lock(m_lock);
    return m_lastSiteCode;
}

std::string FakeSite::LastPassword() const {
    std::lock_guard lock(m_lock);
    return m_lastPassword;
}

} // namespace fakesite
