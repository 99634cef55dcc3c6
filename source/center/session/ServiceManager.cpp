#include "source/center/session/ServiceManager.h"

#include "platform/base/FileLookup.h"
#include "platform/base/PortTable.h"
#include "platform/base/Settings.h"
#include "platform/base/Thread.h"
#include "source/center/common/AppUtil.h"
#include "source/center/session/ServiceCodes.h"
#include "source/center/session/SessionEndHook.h"
#include "source/center/session/SessionMainWindow.h"
#include "source/center/session/SiteContext.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace {

// Sites from this version on send second-generation frames and records.
constexpr const char* kSecondGenVersion = "4.030";
// How long one turn of the session thread waits for its links.
constexpr uint32_t kSessionTurnMs = 100;

uint64_t NextSessionSerial() {
    static std::atomic<uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

std::atomic<uint64_t> g_endedSessions{0};

} // namespace

CServiceManager::CServiceManager() : m_nSerial(NextSessionSerial()) {
    for (auto& event : m_LinkEvents)
        event = std::make_unique<plat::Event>(true);
    // Live frames go from the video link's receive thread straight into the live frame queue:
    // they wait for no other frame and nothing waits for them, so they skip the hand-over to the
    // session thread. Every other frame of the link reaches the dispatcher in its order.
    m_Video.SetDirectHandler([this](const tagSVC_FRAME_HEADER& header, std::vector<uint8_t>& body) {
        if (header.nCode != SVC_LIVE_FRAME)
            return false;
        TakeLiveFrame(header, std::move(body));
        return true;
    });
}

uint64_t CServiceManager::GetEndedCount() {
    return g_endedSessions.load();
}

CServiceManager::~CServiceManager() {
    // Counted first, before anything of the session goes.
    g_endedSessions.fetch_add(1);
    if (IsThreadRunning() || IsConnected())
        CloseConnect();
    // The links' threads use the session's events: they end before the events go.
    m_Control.Close();
    m_Video.Close();
    WaitSessionThread();
}

CServiceManager::ConnectFailure CServiceManager::GetConnectFailure() const {
    return {m_nConnectNetResult.load(), m_wConnectPort.load()};
}

int CServiceManager::Connect(const char* host, const char* name, CFrameQueue* queue) {
    // Anything that fails before a link has said why is a failure without a known cause.
    m_nConnectNetResult.store(plat::net::kNetError);
    m_wConnectPort.store(0);
    if (!host)
        return -1;
    // A session thread of an earlier connection ends before this one starts.
    if (IsConnected())
        CloseConnect();
    WaitSessionThread();
    m_Control.Close();
    m_Video.Close();

    // Both ports are read afresh at each connection.
    const uint16_t controlPort = plat::ReadPort(plat::PortId::MainControl);
    const uint16_t videoPort = plat::ReadPort(plat::PortId::MainVideo);
    {
        std::lock_guard lock(m_csState);
        m_bClosing = false;
    }
    {
        std::lock_guard lock(m_infoLock);
        m_strWorkingFolder = GetAppDirectory();
    }
    for (auto& event : m_LinkEvents)
        event = std::make_unique<plat::Event>(true);
    m_Closed.Reset();
    m_StopWake.Reset();
    m_bStop.store(false);

    if (m_Control.Connect(host, controlPort, m_LinkEvents[kControlData].get(),
                          m_LinkEvents[kControlSendStop].get(), m_LinkEvents[kControlSendEnded].get(),
                          m_LinkEvents[kControlRecvEnded].get()) != 0) {
        NoteConnectFailure(m_Control, controlPort);
        return -1;
    }
    if (m_Video.Connect(host, videoPort, m_LinkEvents[kVideoData].get(), m_LinkEvents[kVideoSendStop].get(),
                        m_LinkEvents[kVideoSendEnded].get(), m_LinkEvents[kVideoRecvEnded].get()) != 0) {
        NoteConnectFailure(m_Video, videoPort);
        return -1;
    }
    SetSiteName(name ? name : "");
    m_bClientMode.store(true);
    m_bConnected.store(true);
    m_Login.SetChannel(&m_Control);
    m_Ptz.SetChannel(&m_Control);
    m_FileTransfer.SetChannel(&m_Control, &m_Closed);
    m_IndexClient.SetLink(&m_Video, &m_Closed);
    m_pFrameQueue.store(queue);
    if (!m_LiveReceiver.Start(&m_Video, queue)) {
        StopSession();
        return -1;
    }
    if (!CreateVThread()) {
        StopSession();
        return -1;
    }
    return 0;
}

void CServiceManager::NoteConnectFailure(const CServiceChannel& link, uint16_t port) {
    const int result = link.GetConnectResult();
    m_nConnectNetResult.store(result == plat::net::kNetOk ? plat::net::kNetError : result);
    m_wConnectPort.store(port);
}

bool CServiceManager::Login(const char* siteCode, const char* password) {
    plat::Event* const ended[] = {m_LinkEvents[kControlRecvEnded].get(),
                                  m_LinkEvents[kControlSendEnded].get(), &m_Closed};
    GUID suid{};
    std::string version;
    const bool ok = m_Login.Login(siteCode, password, suid, version, ended);
    const int32_t reply = m_Login.GetReplyCode();
    if (reply != 0)
        m_nLastLoginReply.store(reply);
    if (ok) {
        std::lock_guard lock(m_infoLock);
        m_SiteSuid = suid;
        m_strSiteVersion = version;
        // A plain byte-wise comparison, as the sites' version texts have always compared.
        m_bSecondGen.store(std::strcmp(m_strSiteVersion.c_str(), kSecondGenVersion) >= 0);
    } else {
        m_bSecondGen.store(false);
    }
    m_bLoggedIn.store(ok);
    return ok;
}

void CServiceManager::GetSiteSuid(GUID& suid) const {
    std::lock_guard lock(m_infoLock);
    suid = m_SiteSuid;
}

bool CServiceManager::GetSiteTimeZone(uint8_t zone[16]) const {
    if (!m_Login.HasTimeZone())
        return false;
    std::memcpy(zone, m_Login.GetTimeZone(), CServiceLogin::kTimeZoneSize);
    return true;
}

std::string CServiceManager::GetSiteVersion() const {
    std::lock_guard lock(m_infoLock);
    return m_strSiteVersion;
}

namespace {

// A version number: the decimal digits and the one period a piece starts with, as sites write
// them ("4.120", "3.5.1" reads 3.5); a piece that starts with no number says nothing.
bool ParseVersionNumber(std::string_view piece, float& number) {
    size_t end = piece.find_first_not_of("0123456789");
    if (end != std::string_view::npos && piece[end] == '.')
        end = piece.find_first_not_of("0123456789", end + 1);
    const std::string_view digits = piece.substr(0, end);
    if (digits.find_first_of("0123456789") == std::string_view::npos)
        return false;
    float value = 0;
    const auto [stop, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::fixed);
    if (error != std::errc() || stop != digits.data() + digits.size() || !std::isfinite(value))
        return false;
    number = value;
    return true;
}

// A patch or alpha level: the characters after the piece's first five, decimal digits that fit an
// int, or none at all (level 0).
bool ParseLevel(std::string_view digits, int& level) {
    if (digits.empty()) {
        level = 0;
        return true;
    }
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size() || digits.front() == '-')
        return false;
    level = value;
    return true;
}

} // namespace

bool CServiceManager::ParseVersion(std::string_view text, float& number, int& patch, int& alpha) {
    number = 0.0f;
    patch = 0;
    alpha = 0;
    bool found = false;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find_first_of(" -", pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string piece(text.substr(pos, end - pos));
        pos = end + 1;
        if (piece.empty())
            continue;
        for (char& c : piece)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // Only numbers are taken: a piece that starts with none ("nan.", ".") or a level that is no
        // whole number ("Patch9999999999") says nothing, so every version read compares at least
        // as itself.
        if (piece.find('.') != std::string::npos) {
            found = ParseVersionNumber(piece, number) || found;
        } else if (piece.find("PATCH") != std::string::npos) {
            found = ParseLevel(std::string_view(piece).substr(5), patch) || found;
        } else if (piece.find("ALPHA") != std::string::npos) {
            found = ParseLevel(std::string_view(piece).substr(5), alpha) || found;
        }
    }
    return found;
}

bool CServiceManager::IsVersionAtLeast(std::string_view version) const {
    return CompareVersions(GetSiteVersion(), version);
}

bool CServiceManager::CompareVersions(std::string_view siteVersion, std::string_view required) {
    float needNumber = 0, siteNumber = 0;
    int needPatch = 0, needAlpha = 0, sitePatch = 0, siteAlpha = 0;
    if (!ParseVersion(required, needNumber, needPatch, needAlpha) ||
        !ParseVersion(siteVersion, siteNumber, sitePatch, siteAlpha))
        return false;
    if (siteNumber != 0 && needNumber != 0 && siteNumber != needNumber)
        return siteNumber > needNumber;
    if (sitePatch != 0 && needPatch != 0) {
        if (sitePatch != needPatch)
            return sitePatch > needPatch;
    } else if (sitePatch != 0) {
        return true;
    } else if (needPatch != 0) {
        return false;
    }
    if (siteAlpha != 0 && needAlpha != 0) {
        if (siteAlpha != needAlpha)
            return siteAlpha > needAlpha;
    } else if (needAlpha != 0) {
        return true;
    } else if (siteAlpha != 0) {
        return false;
    }
    return true;
}

void CServiceManager::SetSiteName(std::string_view name) {
    std::lock_guard lock(m_infoLock);
    m_strSiteName = name;
}

std::string CServiceManager::GetSiteName() const {
    std::lock_guard lock(m_infoLock);
    return m_strSiteName;
}

void CServiceManager::SetSiteId(std::string_view id) {
    std::lock_guard lock(m_infoLock);
    m_strSiteId = id;
}

std::string CServiceManager::GetSiteId() const {
    std::lock_guard lock(m_infoLock);
    return m_strSiteId;
}

std::string CServiceManager::GetSiteFolder() const {
    std::lock_guard lock(m_infoLock);
    return m_strWorkingFolder + "\\dizude\\" + m_strSiteName + "\\";
}

void CServiceManager::SetBusyFlag() {
    std::lock_guard lock(m_csBusy);
    m_bBusy = true;
}

void CServiceManager::ClearBusyFlag() {
    std::lock_guard lock(m_csBusy);
    m_bBusy = false;
}

bool CServiceManager::IsBusy() const {
    std::lock_guard lock(m_csBusy);
    return m_bBusy;
}

void CServiceManager::CancelConnect() {
    m_Control.Abort();
    m_Video.Abort();
}

void CServiceManager::DeletePtzSpec() {
    // The site name comes from the site lists; one that would lead out of the site folder names
    // no file here.
    const std::string name = GetSiteName();
    if (!plat::SafeJoin(".", name))
        return;
    std::error_code ec;
    std::filesystem::remove(LocalFilePath(GetSiteFolder() + "Ptzspec.dat"), ec);
}

void CServiceManager::StopSession() {
    // The session thread and any request still waiting learn of it first.
    m_bStop.store(true);
    m_Closed.Set();
    m_StopWake.Set();
    m_LiveReceiver.Stop();
    m_Control.Close();
    m_Video.Close();
    m_bConnected.store(false);
    m_bLoggedIn.store(false);
    DeletePtzSpec();
}

bool CServiceManager::TearDown(int32_t code) {
    if (IsBusy())
        return false;
    {
        std::lock_guard lock(m_csState);
        if (m_bClosing)
            return true;
        m_bClosing = true;
    }
    // A camera drag from the tree is cancelled first: no camera of this site is dropped
    // once it is gone.
    session_end::CancelCameraDrag();
    StopSession();
    TellSessionClosed(code);
    return true;
}

void CServiceManager::TellSessionClosed(int32_t code) {
    const int socket = m_Control.GetSocket();
    if (CSessionMainWindow* main = g_pMainDlg) {
        if (main->QueueStreamResume(socket) <= 1)
            main->PostSessionMessage(WM_SITE_SESSION_CLOSED, static_cast<uintptr_t>(socket), code);
    }
}

bool CServiceManager::AnyLinkEnded() const {
    for (const LinkEvent ended : {kControlSendEnded, kControlRecvEnded, kVideoSendEnded, kVideoRecvEnded})
        if (m_LinkEvents[ended]->IsSet())
            return true;
    return false;
}

void CServiceManager::Disconnect(int32_t code) {
    TearDown(code);
}

int CServiceManager::CloseConnect() {
    bool already = false;
    {
        std::lock_guard lock(m_csState);
        already = m_bClosing;
        m_bClosing = true;
    }
    if (!already) {
        // A camera drag from the tree is cancelled first: no camera of this site is dropped
        // once it is gone.
        session_end::CancelCameraDrag();
        // A link that had already ended on its own (the site closed or broke it during the login,
        // while the connect procedure held the session, or just before the session thread saw
        // it) is a lost link, even though the client now closes the session itself: the main
        // window hears of it as of any lost link.
        const bool lost = AnyLinkEnded();
        StopSession();
        if (lost)
            TellSessionClosed(0);
    }
    WaitSessionThread();
    return 1;
}

void CServiceManager::WaitSessionThread() {
    // The session thread cannot wait for its own end (a handler that closes its session).
    if (GetThreadId() != 0 && GetThreadId() == plat::Thread::CurrentId())
        return;
    ThreadWait(plat::kInfinite);
}

void CServiceManager::WaitThreadExit() {
    WaitSessionThread();
    Exit();
}

bool CServiceManager::TakeAndDispatch(CServiceChannel& link) {
    tagSVC_FRAME_HEADER header{};
    std::vector<uint8_t> body;
    if (link.TakeReceivedFrame(header, body) != 0)
        return false;
    DispatchFrame(header, std::move(body));
    return true;
}

unsigned CServiceManager::ThreadProc(void*) {
    // The six link events in their order, then the stop of the session, which only wakes the
    // thread to see its stop flag.
    plat::Event* const all[] = {m_LinkEvents[kControlData].get(),
                                m_LinkEvents[kVideoData].get(),
                                m_LinkEvents[kControlSendEnded].get(),
                                m_LinkEvents[kControlRecvEnded].get(),
                                m_LinkEvents[kVideoSendEnded].get(),
                                m_LinkEvents[kVideoRecvEnded].get(),
                                &m_StopWake};
    constexpr uint32_t kWakeAll = 6;
    plat::Event* const dataOnly[] = {all[kControlData], all[kVideoData], &m_StopWake};
    constexpr uint32_t kWakeDataOnly = 2;
    // A link that ended while the connect procedure held the busy flag: the teardown waits for
    // the flag to clear, and meanwhile the ended events (which stay set) are no longer waited on,
    // so the thread does not spin on them.
    bool linkLost = false;
    while (!m_bStop.load() && !m_bExit.load()) {
        if (!m_bClientMode.load()) {
            m_StopWake.Wait(kSessionTurnMs);
            continue;
        }
        if (linkLost && !IsBusy()) {
            TearDown(0);
            continue;
        }
        const uint32_t r =
            linkLost ? plat::WaitForAny(dataOnly, kSessionTurnMs) : plat::WaitForAny(all, kSessionTurnMs);
        if (r == plat::kWaitTimeout || r == plat::kWaitObject0 + (linkLost ? kWakeDataOnly : kWakeAll))
            continue;
        if (r == plat::kWaitObject0 + kControlData) {
            all[kControlData]->Reset();
            TakeAndDispatch(m_Control);
        } else if (r == plat::kWaitObject0 + kVideoData) {
            all[kVideoData]->Reset();
            TakeAndDispatch(m_Video);
        } else if (!TearDown(0)) {
            // Nothing more can come over a broken link: the requests waiting on the session end
            // now, though the teardown itself waits for the connect procedure.
            m_Closed.Set();
            linkLost = true;
        }
    }
    return 0;
}
