// The local command port: other programs of this station (the command launcher, the text-data
// manager) ask the client to show a site live or to play a recorded moment. The port listens on
// the loopback address only. Each connection's text is read whole as it arrives and parsed by the
// grammar of CommandPortText.h; a form without a terminator is taken once its peer closes (its
// sending side or the whole connection), no byte came for kIdleMs, or it is as long as any form
// can be. A connection whose line is not whole kLineWholeMs after it connected (or after its last
// command was taken) is closed, whatever it sent meanwhile, so idle or dripping peers cannot hold
// the slots.
// Only one command runs at a time.
// A connection whose text begins as an HTTP request (a web page can reach the loopback address)
// is closed at once, unread.
#include "source/center/shell/windows/MainCommandPort.h"
#include "source/center/connect/ConnectRoad.h"
#include "source/center/playback/windows/MainSearch.h"
#include "source/center/shell/windows/MainWindowIds.h"

#include "source/center/liveview/MosaicState.h"

#include "libs/playengine/VThreadPlay.h"
#include "platform/base/FileLookup.h"
#include "platform/controls/ProcessManager.h"
#include "platform/strings/ResString.h"
#include "programs/common/commandport/CommandPortText.h"
#include "source/center/common/AppUtil.h"
#include "source/center/session/CurrentSite.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"
#include "source/center/shell/CommandListenSocket.h"

#include <cstdio>

namespace {

constexpr int kTextSlots = 10; // slot 10 only takes an extra connection to close it
constexpr int kReadChunk = 512;
constexpr uint32_t kShowPauseMs = 1000;
constexpr uint32_t kSearchFirstMs = 3000;
constexpr int kSearchWaits = 10;
constexpr int kCameras = 16;
constexpr int IDC_PLAY_FORWARD = 1215;
// The answer to a text beyond the waiting ones ("%d commands already wait ...").
constexpr uint32_t IDS_QUEUE_FULL = 27640;
// How much of a refused text the log shows.
constexpr size_t kLoggedTextChars = 80;

} // namespace

CMainCommandPort::CMainCommandPort(std::unique_ptr<Window> window, CConnectRoad& road)
    : m_pWindow(std::move(window)), m_window(*m_pWindow), m_road(road) {
    m_abSlotFree.fill(1);
    m_abSlotFree[kSlots - 1] = 0;
    m_window.MapMessage(WM_CMDPORT_ACCEPT, [this](WPARAM w, LPARAM l) { return OnAccept(w, l); });
    m_window.MapMessage(WM_CMDPORT_RECEIVE, [this](WPARAM w, LPARAM l) { return OnReceive(w, l); });
    m_window.MapMessage(WM_CMDPORT_CLOSE, [this](WPARAM w, LPARAM l) { return OnClose(w, l); });
}

// The window stops the port while it is whole (its destructor and OnDestroy).
CMainCommandPort::~CMainCommandPort() = default;

bool CMainCommandPort::Start(uint16_t port) {
    Stop();
    auto listener = std::make_unique<CCommandListenSocket>([this] { return FindFreeSlot(); });
    // Programs of this station only.
    if (!listener->Create(port, SOCK_STREAM, FD_READ | FD_WRITE | FD_OOB | FD_ACCEPT | FD_CONNECT | FD_CLOSE,
                          "127.0.0.1") ||
        !listener->Listen(5))
        return false;
    listener->SetNotifyWnd(m_window.Handle());
    m_pListener = std::move(listener);
    return true;
}

void CMainCommandPort::Stop() {
    for (int slot = 0; slot < kSlots; ++slot) {
        if (m_window.Handle() && slot < kTextSlots) {
            m_window.StopTimer(kIdleTimerFirst + static_cast<UINT_PTR>(slot));
            m_window.StopTimer(kLineTimerFirst + static_cast<UINT_PTR>(slot));
        }
        m_apSocket[static_cast<size_t>(slot)] = nullptr;
        m_astrText[static_cast<size_t>(slot)].clear();
        m_abSlotFree[static_cast<size_t>(slot)] = slot < kTextSlots ? 1 : 0;
    }
    m_pListener.reset();
}

uint16_t CMainCommandPort::Port() const {
    std::string address;
    UINT port = 0;
    return m_pListener && m_pListener->GetSockName(address, port) ? static_cast<uint16_t>(port) : 0;
}

int CMainCommandPort::FindFreeSlot() const {
    for (int slot = 0; slot < kTextSlots; ++slot)
        if (m_abSlotFree[static_cast<size_t>(slot)])
            return slot;
    return kSlots - 1;
}

LRESULT CMainCommandPort::OnAccept(WPARAM, LPARAM lParam) {
    const int slot = static_cast<int>(lParam);
    if (slot < 0 || slot >= kSlots || !m_pListener)
        return 0;
    CCommandClientSocket* socket = m_pListener->GetSlotSocket(slot);
    socket->SetNotifyWnd(m_window.Handle());
    socket->m_nSlot = slot;
    m_apSocket[static_cast<size_t>(slot)] = socket;
    m_abSlotFree[static_cast<size_t>(slot)] = 0;
    m_astrText[static_cast<size_t>(slot)].clear();
    if (slot == kSlots - 1)
        socket->OnClose(0); // the eleventh at once: closed by the close notice
    else
        m_window.ArmTimer(kLineTimerFirst + static_cast<UINT_PTR>(slot), kLineWholeMs);
    return 1;
}

LRESULT CMainCommandPort::OnReceive(WPARAM wParam, LPARAM) {
    auto* socket = reinterpret_cast<CCommandClientSocket*>(wParam);
    int slot = -1;
    for (int n = 0; n < kTextSlots; ++n)
        if (socket && m_apSocket[static_cast<size_t>(n)] == socket)
            slot = n;
    if (slot < 0) {
        // A socket of no text slot: what it sent is read and dropped.
        char sink[kReadChunk];
        if (socket)
            while (socket->Receive(sink, sizeof sink) > 0) {
            }
        return 1;
    }
    ++m_nReceiveDepth;
    std::string& text = m_astrText[static_cast<size_t>(slot)];
    char buffer[kReadChunk];
    bool any = false;
    bool refused = false;
    for (;;) {
        const int n = socket->Receive(buffer, sizeof buffer);
        if (n <= 0)
            break;
        any = true;
        text.append(buffer, static_cast<size_t>(n));
        // An HTTP request (a web page of a browser on this station can reach the loopback port)
        // is refused at its first bytes, before the overflow below could cut its request line
        // off and leave a body that looks like a command, and whether or not a command runs.
        if (cmdport::IsHttpRequest(cmdport::TrimSpaces(text))) {
            refused = true;
            break;
        }
        // Past any form: dropped as it comes, so a flood never grows the slot.
        if (text.size() > cmdport::kMaxSlotText)
            text.clear();
    }
    if (refused) {
        // Nothing of it is read as a command: the text goes and the connection is closed.
        text.clear();
        m_window.StopTimer(kIdleTimerFirst + static_cast<UINT_PTR>(slot));
        if (!socket->m_bClosed)
            socket->OnClose(0);
    } else if (any) {
        text = std::string(cmdport::TrimSpaces(text));
        // The pause that ends a text starts again with each byte; the time for the line does not.
        m_window.ArmTimer(kIdleTimerFirst + static_cast<UINT_PTR>(slot), kIdleMs);
        Parse(text, slot, false);
    }
    if (--m_nReceiveDepth == 0 && m_bParserReady && m_pListener)
        m_pListener->DropRetired();
    return 1;
}

LRESULT CMainCommandPort::OnClose(WPARAM wParam, LPARAM lParam) {
    const int slot = static_cast<int>(lParam);
    if (slot < 0 || slot >= kSlots)
        return 1;
    // Only the connection the slot holds now: a notice of an older one changes nothing.
    auto* socket = reinterpret_cast<CCommandClientSocket*>(wParam);
    if (socket && m_apSocket[static_cast<size_t>(slot)] != socket)
        return 1;
    ++m_nReceiveDepth;
    if (slot < kTextSlots) {
        m_window.StopTimer(kIdleTimerFirst + static_cast<UINT_PTR>(slot));
        m_window.StopTimer(kLineTimerFirst + static_cast<UINT_PTR>(slot));
        // The peer has closed: its text has ended.
        const std::string text = m_astrText[static_cast<size_t>(slot)];
        if (!text.empty())
            Parse(text, slot, true);
    }
    if (m_pListener)
        m_pListener->FreeSlot(slot);
    m_apSocket[static_cast<size_t>(slot)] = nullptr;
    m_abSlotFree[static_cast<size_t>(slot)] = slot < kTextSlots ? 1 : 0;
    m_astrText[static_cast<size_t>(slot)].clear();
    --m_nReceiveDepth;
    return 1;
}

void CMainCommandPort::OnIdleTimer(UINT_PTR id) {
    m_window.StopTimer(id);
    const int slot = static_cast<int>(id - kIdleTimerFirst);
    if (slot < 0 || slot >= kTextSlots || !m_apSocket[static_cast<size_t>(slot)])
        return;
    const std::string text = m_astrText[static_cast<size_t>(slot)];
    if (!text.empty())
        Parse(text, slot, true);
}

void CMainCommandPort::OnLineTimer(UINT_PTR id) {
    m_window.StopTimer(id);
    const int slot = static_cast<int>(id - kLineTimerFirst);
    if (slot < 0 || slot >= kTextSlots)
        return;
    // Closed by the close notice, as a peer's own close: what it sent is taken as ended.
    if (CCommandClientSocket* socket = m_apSocket[static_cast<size_t>(slot)]; socket && !socket->m_bClosed)
        socket->OnClose(0);
}

void CMainCommandPort::Parse(const std::string& text, int slot, bool ended) {
    if (slot < 0 || slot >= kTextSlots)
        return;
    // Another command is being carried out, or the window starts or connects (its steps serve
    // messages, and a command run among them would be undone by the steps that follow): the text
    // waits. Once it has ended it waits apart, so a peer that closes meanwhile loses nothing.
    if (!m_bParserReady || m_road.IsBusy()) {
        if (ended)
            HoldEndedText(slot);
        return;
    }
    const cmdport::ParsedCommand parsed = cmdport::ParseCommandText(text, ended);
    if (parsed.form != cmdport::Form::Keep) {
        m_astrText[static_cast<size_t>(slot)].clear();
        m_window.StopTimer(kIdleTimerFirst + static_cast<UINT_PTR>(slot));
    }
    if (IsCommand(parsed))
        ArmNextLine(slot);
    CarryOut(parsed);
}

bool CMainCommandPort::IsCommand(const cmdport::ParsedCommand& parsed) {
    return parsed.form != cmdport::Form::Keep && parsed.form != cmdport::Form::Drop;
}

void CMainCommandPort::ArmNextLine(int slot) {
    // A peer that keeps its connection for its next command has the whole time for that line.
    if (const CCommandClientSocket* socket = m_apSocket[static_cast<size_t>(slot)];
        socket && !socket->m_bClosed)
        m_window.ArmTimer(kLineTimerFirst + static_cast<UINT_PTR>(slot), kLineWholeMs);
}

void CMainCommandPort::HoldEndedText(int slot) {
    std::string& text = m_astrText[static_cast<size_t>(slot)];
    m_window.StopTimer(kIdleTimerFirst + static_cast<UINT_PTR>(slot));
    if (text.empty())
        return;
    if (IsCommand(cmdport::ParseCommandText(text, true)))
        ArmNextLine(slot);
    // Bounded: a program that floods the port while the window is busy cannot grow the queue
    // without end, and what it cannot keep is refused aloud, never dropped without a word.
    if (m_heldTexts.size() < kMaxHeldTexts)
        m_heldTexts.push_back(std::move(text));
    else
        RefuseEndedText(slot, text);
    text.clear();
    if (!m_bHeldWaiting) {
        m_bHeldWaiting = true;
        m_road.WhenFree([this] { ParseHeldTexts(); });
    }
}

void CMainCommandPort::RefuseEndedText(int slot, const std::string& text) {
    ++m_refusedTexts;
    const std::string answer = LoadResStringWith(IDS_QUEUE_FULL, {std::to_string(kMaxHeldTexts)});
    // The answer line goes on the connection while the slot still holds it, also when the peer
    // has ended its text by closing its sending side (it still reads). A peer gone altogether
    // finds the refusal in the log only: the send to it fails quietly (no signal is raised).
    if (CCommandClientSocket* socket = m_apSocket[static_cast<size_t>(slot)]) {
        const std::string line = answer + "\r\n";
        socket->Send(line.data(), static_cast<int>(line.size()));
    }
    std::string shown = text.substr(0, kLoggedTextChars);
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F)
            c = '?';
    std::fprintf(stderr, "command port: \"%s\" refused: %s\n", shown.c_str(), answer.c_str());
}

void CMainCommandPort::ParseHeldTexts() {
    m_bHeldWaiting = false;
    while (!m_heldTexts.empty()) {
        if (!m_bParserReady || m_road.IsBusy()) {
            m_bHeldWaiting = true;
            m_road.WhenFree([this] { ParseHeldTexts(); });
            return;
        }
        const std::string text = std::move(m_heldTexts.front());
        m_heldTexts.pop_front();
        CarryOut(cmdport::ParseCommandText(text, true));
    }
}

void CMainCommandPort::CarryOut(const cmdport::ParsedCommand& parsed) {
    if (parsed.form == cmdport::Form::Keep || parsed.form == cmdport::Form::Drop)
        return;
    const CConnectRoad::Span carrying(m_road);
    m_bParserReady = 0;
    // While a form is carried out, a site it closes keeps its camera selection for its next
    // connection, as a site the client replaces on its own does.
    m_road.SetCommandPortForm(true);
    switch (parsed.form) {
    case cmdport::Form::ViewCam:
        m_road.ShowCamerasOnce(parsed.cameraMask);
        ShowSite(parsed.siteId, false);
        break;
    case cmdport::Form::View:
        ShowSite(parsed.siteId, true);
        break;
    case cmdport::Form::Find:
        m_road.SetCommandRunning(true);
        RunFind(parsed.text);
        m_road.SetCommandRunning(false);
        break;
    case cmdport::Form::Fdip:
        m_road.SetCommandRunning(true);
        RunFdip(parsed.text);
        m_road.SetCommandRunning(false);
        break;
    case cmdport::Form::TimeJump:
        m_window.JumpToTime(parsed.text, 0);
        break;
    case cmdport::Form::Qtx:
        m_road.SetCommandRunning(true);
        RunQtx(parsed.text);
        m_road.SetCommandRunning(false);
        break;
    case cmdport::Form::Keep:
    case cmdport::Form::Drop:
        break;
    }
    m_road.SetCommandPortForm(false);
    m_bParserReady = 1;
}

void CMainCommandPort::LeaveViews() {
    if (m_window.OpenViews().searchLayout)
        return;
    if (m_window.OpenViews().ptzPanel)
        m_window.RunCommand(IDC_MAIN_CLOSE); // the single-camera view closes
    if (g_bCurrentScreen)
        m_window.OnCurrentScreen();
}

void CMainCommandPort::ShowSite(const std::string& siteId, bool showAllCameras) {
    if (m_window.OpenViews().setupSheet || siteId.empty())
        return;
    if (m_window.OpenViews().searchLayout) {
        m_window.StopPlaying();
        m_window.RunCommand(IDC_MAIN_CLOSE); // closes the search panel
    }
    LeaveViews();
    if (!m_window.OpenViews().searchLayout) {
        for (int n = 0; n < kMaxSiteContexts; ++n) {
            m_window.DisconnectCurrentSite();
            if (g_nSiteTop <= 0)
                break;
            if (g_bCurrentScreen)
                m_window.OnCurrentScreen();
        }
    }
    if (!currentsite::IsSessionConnected()) {
        SelectListSiteById(siteId);
        PumpMessages(kShowPauseMs);
    }
    if (!g_bCurrentScreen && showAllCameras) {
        const WORD present = currentsite::PresentCameraMask();
        for (int camera = 0; camera < kCameras; ++camera) {
            if (!(present & (1u << camera)))
                continue;
            if (m_window.LatchCameraButton(IDC_CAMERA_FIRST + camera))
                m_window.RunCommand(IDC_CAMERA_FIRST + camera);
        }
        m_window.OnCurrentScreen();
    }
}

void CMainCommandPort::SelectListSiteById(const std::string& siteId) {
    for (const CSiteItem* item : m_window.ListedSites()) {
        if (item && !AddressText(item->SiteInfo).empty() &&
            plat::EqualsNoCase(SiteIdText(item->SiteInfo), siteId)) {
            m_window.ConnectListedSite(item);
            return;
        }
    }
}

bool CMainCommandPort::IsSiteOpen(const std::string& siteId, int* slot) const {
    for (int n = 0; n <= g_nSiteTop && n < kMaxSiteContexts; ++n) {
        const CServiceManager* session = g_apSiteSession[n];
        const CSiteSetupStore* store = g_apSiteStore[n];
        if (session && session->IsConnected() && store && store->m_pSiteInfo &&
            plat::EqualsNoCase(SiteIdText(*store->m_pSiteInfo), siteId)) {
            if (slot)
                *slot = n;
            return true;
        }
    }
    return false;
}

void CMainCommandPort::OpenSearchLayoutAndWait() {
    PumpMessages(kShowPauseMs);
    m_window.RunCommand(IDC_SEARCH);
    PumpMessages(kSearchFirstMs);
    for (int n = 0; n < kSearchWaits && !m_window.OpenViews().searchLayout; ++n)
        PumpMessages(kShowPauseMs);
}

void CMainCommandPort::SwitchToSite(const std::string& siteId) {
    if (!currentsite::IsSessionConnected()) {
        SelectListSiteById(siteId);
        PumpMessages(kShowPauseMs);
        return;
    }
    const SiteHandle current = m_window.CurrentSite();
    if (current.store && current.store->m_pSiteInfo &&
        plat::EqualsNoCase(SiteIdText(*current.store->m_pSiteInfo), siteId))
        return; // the current site already
    int slot = -1;
    if (IsSiteOpen(siteId, &slot)) {
        if (m_window.OpenViews().searchLayout)
            m_window.StopPlaying();
        m_window.SwitchToOpenSite(slot);
        if (const Window::Views views = m_window.OpenViews(); !views.searchLayout && views.ptzPanel)
            m_window.RunCommand(IDC_MAIN_CLOSE);
        OpenSearchLayoutAndWait();
        m_window.EndSiteSearchStep();
        return;
    }
    if (m_window.OpenViews().searchLayout) {
        m_window.StopPlaying();
        m_window.RunCommand(IDC_MAIN_CLOSE);
    }
    LeaveViews();
    if (!m_window.OpenViews().searchLayout) {
        // Room within the connection limit for the new site.
        for (int n = 0; n < kMaxSiteContexts && g_nSiteTop > m_window.ConnectionLimit() - 1; ++n) {
            m_window.DisconnectCurrentSite();
            if (g_nSiteTop <= 0)
                break;
            if (g_bCurrentScreen)
                m_window.OnCurrentScreen();
        }
    }
    SelectListSiteById(siteId);
    PumpMessages(kShowPauseMs);
}

void CMainCommandPort::PlayMoment(const std::string& siteId, const std::string& timeJump, int thousandths,
                                  char option, bool playForm) {
    if (!IsSiteOpen(siteId))
        return;
    LeaveViews();
    bool played = false;
    if (!m_window.OpenViews().searchLayout)
        played = m_window.PlayWhenSearchOpens(timeJump, thousandths, [this] { OpenSearchLayoutAndWait(); });
    if (!played && currentsite::IsSessionConnected())
        m_window.JumpToTime(timeJump, thousandths);
    if (!playForm)
        return;
    if (option == 'n') {
        PumpMessages(kShowPauseMs);
        m_window.RunCommand(CMainSearch::IDC_STEP_FORWARD);
    } else if (option == 'p') {
        PumpMessages(kShowPauseMs);
        m_window.RunCommand(IDC_PLAY_FORWARD);
    }
}

void CMainCommandPort::RunPendingFind(const std::string& text, const std::string& time) {
    if (currentsite::IsSessionConnected())
        m_window.JumpToTime(text, cmdport::ParseThousandths(time));
}

void CMainCommandPort::RunFind(const std::string& text) {
    if (m_window.OpenViews().setupSheet)
        return;
    cmdport::PlaybackFields fields;
    if (!cmdport::ParseFindFields(text, fields) || fields.site.empty() ||
        fields.site.size() > cmdport::kMaxSiteIdLength)
        return;
    SwitchToSite(fields.site);
    PlayMoment(fields.site, cmdport::TimeJumpTextOf(fields.moment), fields.thousandths, fields.option, true);
}

void CMainCommandPort::RunFdip(const std::string& text) {
    if (m_window.OpenViews().setupSheet)
        return;
    cmdport::PlaybackFields fields;
    if (!cmdport::ParseFdipFields(text, fields))
        return;
    // Only an address of the site list is ever connected.
    std::string siteId;
    for (const CSiteItem* item : m_window.ListedSites()) {
        if (!siteId.empty())
            break;
        if (item && !fields.site.empty() && plat::EqualsNoCase(AddressText(item->SiteInfo), fields.site))
            siteId = SiteIdText(item->SiteInfo);
    }
    if (siteId.empty())
        return;
    SwitchToSite(siteId);
    PlayMoment(siteId, cmdport::TimeJumpTextOf(fields.moment), fields.thousandths, fields.option, true);
}

void CMainCommandPort::RunQtx(const std::string& text) {
    if (m_window.OpenViews().setupSheet)
        return;
    cmdport::QtxFields fields;
    if (!cmdport::ParseQtxFields(text, fields))
        return;
    std::string siteId;
    if (!fields.qtxId.empty())
        siteId = m_window.QtxSiteId(fields.qtxId);
    else if (const SiteHandle current = m_window.CurrentSite();
             currentsite::IsSessionConnected() && current.store && current.store->m_pSiteInfo)
        siteId = SiteIdText(*current.store->m_pSiteInfo);
    if (siteId.empty())
        return;
    SwitchToSite(siteId);
    PlayMoment(siteId, fields.timeJump, fields.thousandths, 0, false);
}
