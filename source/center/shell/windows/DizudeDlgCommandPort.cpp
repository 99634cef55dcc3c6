// The local command port: other programs of this station (the command launcher, the text-data
// manager) ask the client to show a site live or to play a recorded moment. The port listens on
// the loopback address only. Each connection's text is read whole as it arrives and parsed by the
// grammar of CommandPortText.h; a form without a terminator is taken once its peer closes, no byte
// came for kCmdPortIdleMs, or it is as long as any form can be. Only one command runs at a time.
// A connection whose text begins as an HTTP request (a web page can reach the loopback address)
// is closed at once, unread.
#include "source/center/shell/windows/DizudeDlg.h"

#include "libs/playengine/VThreadPlay.h"
#include "platform/base/FileLookup.h"
#include "platform/controls/ProcessManager.h"
#include "programs/common/commandport/CommandPortText.h"
#include "source/center/common/AppUtil.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"
#include "source/center/shell/CommandListenSocket.h"

namespace {

constexpr int kTextSlots = 10; // slot 10 only takes an extra connection to close it
constexpr int kReadChunk = 512;
constexpr uint32_t kShowPauseMs = 1000;
constexpr uint32_t kSearchFirstMs = 3000;
constexpr int kSearchWaits = 10;
constexpr int kCameras = 16;
constexpr int IDC_PLAY_FORWARD = 1215;

std::string SiteIdOf(const CSiteInfo& site) {
    return std::string(site.szSiteID, strnlen(site.szSiteID, sizeof site.szSiteID));
}
std::string AddressOf(const CSiteInfo& site) {
    return std::string(site.szAddress, strnlen(site.szAddress, sizeof site.szAddress));
}

} // namespace

void CDizudeDlg::MapCommandPortHandlers() {
    m_abCmdSlotFree.fill(1);
    m_abCmdSlotFree[kCmdPortSlots - 1] = 0;
    MapMessage(WM_CMDPORT_ACCEPT, &CDizudeDlg::OnCmdPortAccept);
    MapMessage(WM_CMDPORT_RECEIVE, &CDizudeDlg::OnCmdPortReceive);
    MapMessage(WM_CMDPORT_CLOSE, &CDizudeDlg::OnCmdPortClose);
}

bool CDizudeDlg::StartCommandPort(uint16_t port) {
    StopCommandPort();
    auto listener = std::make_unique<CCommandListenSocket>([this] { return FindFreeCmdPortSlot(); });
    // Programs of this station only.
    if (!listener->Create(port, SOCK_STREAM, FD_READ | FD_WRITE | FD_OOB | FD_ACCEPT | FD_CONNECT | FD_CLOSE,
                          "127.0.0.1") ||
        !listener->Listen(5))
        return false;
    listener->SetNotifyWnd(m_hWnd);
    m_pCmdListener = std::move(listener);
    return true;
}

void CDizudeDlg::StopCommandPort() {
    for (int slot = 0; slot < kCmdPortSlots; ++slot) {
        if (m_hWnd && slot < kTextSlots)
            KillTimer(kCmdPortIdleTimerFirst + static_cast<UINT_PTR>(slot));
        m_apCmdSocket[static_cast<size_t>(slot)] = nullptr;
        m_astrCmdText[static_cast<size_t>(slot)].clear();
        m_abCmdSlotFree[static_cast<size_t>(slot)] = slot < kTextSlots ? 1 : 0;
    }
    m_pCmdListener.reset();
}

uint16_t CDizudeDlg::GetCommandPort() const {
    std::string address;
    UINT port = 0;
    return m_pCmdListener && m_pCmdListener->GetSockName(address, port) ? static_cast<uint16_t>(port) : 0;
}

int CDizudeDlg::FindFreeCmdPortSlot() {
    for (int slot = 0; slot < kTextSlots; ++slot)
        if (m_abCmdSlotFree[static_cast<size_t>(slot)])
            return slot;
    return kCmdPortSlots - 1;
}

LRESULT CDizudeDlg::OnCmdPortAccept(WPARAM, LPARAM lParam) {
    const int slot = static_cast<int>(lParam);
    if (slot < 0 || slot >= kCmdPortSlots || !m_pCmdListener)
        return 0;
    CCommandClientSocket* socket = m_pCmdListener->GetSlotSocket(slot);
    socket->SetNotifyWnd(m_hWnd);
    socket->m_nSlot = slot;
    m_apCmdSocket[static_cast<size_t>(slot)] = socket;
    m_abCmdSlotFree[static_cast<size_t>(slot)] = 0;
    m_astrCmdText[static_cast<size_t>(slot)].clear();
    if (slot == kCmdPortSlots - 1)
        socket->OnClose(0); // the eleventh at once: closed by the close notice
    return 1;
}

LRESULT CDizudeDlg::OnCmdPortReceive(WPARAM wParam, LPARAM) {
    auto* socket = reinterpret_cast<CCommandClientSocket*>(wParam);
    int slot = -1;
    for (int n = 0; n < kTextSlots; ++n)
        if (socket && m_apCmdSocket[static_cast<size_t>(n)] == socket)
            slot = n;
    if (slot < 0) {
        // A socket of no text slot: what it sent is read and dropped.
        char sink[kReadChunk];
        if (socket)
            while (socket->Receive(sink, sizeof sink) > 0) {
            }
        return 1;
    }
    ++m_nCmdReceiveDepth;
    std::string& text = m_astrCmdText[static_cast<size_t>(slot)];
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
        KillTimer(kCmdPortIdleTimerFirst + static_cast<UINT_PTR>(slot));
        if (!socket->m_bClosed)
            socket->OnClose(0);
    } else if (any) {
        text = std::string(cmdport::TrimSpaces(text));
        SetTimer(kCmdPortIdleTimerFirst + static_cast<UINT_PTR>(slot), kCmdPortIdleMs);
        ParseCommandText(text, slot, false);
    }
    if (--m_nCmdReceiveDepth == 0 && m_bParserReady && m_pCmdListener)
        m_pCmdListener->DropRetired();
    return 1;
}

LRESULT CDizudeDlg::OnCmdPortClose(WPARAM wParam, LPARAM lParam) {
    const int slot = static_cast<int>(lParam);
    if (slot < 0 || slot >= kCmdPortSlots)
        return 1;
    // Only the connection the slot holds now: a notice of an older one changes nothing.
    auto* socket = reinterpret_cast<CCommandClientSocket*>(wParam);
    if (socket && m_apCmdSocket[static_cast<size_t>(slot)] != socket)
        return 1;
    ++m_nCmdReceiveDepth;
    if (slot < kTextSlots) {
        KillTimer(kCmdPortIdleTimerFirst + static_cast<UINT_PTR>(slot));
        // The peer has closed: its text has ended.
        const std::string text = m_astrCmdText[static_cast<size_t>(slot)];
        if (!text.empty())
            ParseCommandText(text, slot, true);
    }
    if (m_pCmdListener)
        m_pCmdListener->FreeSlot(slot);
    m_apCmdSocket[static_cast<size_t>(slot)] = nullptr;
    m_abCmdSlotFree[static_cast<size_t>(slot)] = slot < kTextSlots ? 1 : 0;
    m_astrCmdText[static_cast<size_t>(slot)].clear();
    --m_nCmdReceiveDepth;
    return 1;
}

void CDizudeDlg::OnCmdPortIdleTimer(UINT_PTR id) {
    KillTimer(id);
    const int slot = static_cast<int>(id - kCmdPortIdleTimerFirst);
    if (slot < 0 || slot >= kTextSlots || !m_apCmdSocket[static_cast<size_t>(slot)])
        return;
    const std::string text = m_astrCmdText[static_cast<size_t>(slot)];
    if (!text.empty())
        ParseCommandText(text, slot, true);
}

void CDizudeDlg::ParseCommandText(const std::string& text, int slot, bool ended) {
    // Another command is being carried out: the text waits in its slot.
    if (!m_bParserReady || slot < 0 || slot >= kTextSlots)
        return;
    m_bParserReady = 0;
    const cmdport::ParsedCommand parsed = cmdport::ParseCommandText(text, ended);
    if (parsed.form != cmdport::Form::Keep) {
        m_astrCmdText[static_cast<size_t>(slot)].clear();
        KillTimer(kCmdPortIdleTimerFirst + static_cast<UINT_PTR>(slot));
    }
    switch (parsed.form) {
    case cmdport::Form::ViewCam:
        m_nViewCamMask = parsed.cameraMask;
        ShowSiteFromCommand(parsed.siteId, false);
        break;
    case cmdport::Form::View:
        ShowSiteFromCommand(parsed.siteId, true);
        break;
    case cmdport::Form::Find:
        m_bCommandRunning = 1;
        RunFindCommand(parsed.text);
        m_bCommandRunning = 0;
        break;
    case cmdport::Form::Fdip:
        m_bCommandRunning = 1;
        RunFdipCommand(parsed.text);
        m_bCommandRunning = 0;
        break;
    case cmdport::Form::TimeJump:
        JumpToTime(parsed.text, 0);
        break;
    case cmdport::Form::Qtx:
        m_bCommandRunning = 1;
        RunQtxCommand(parsed.text);
        m_bCommandRunning = 0;
        break;
    case cmdport::Form::Keep:
    case cmdport::Form::Drop:
        break;
    }
    m_bParserReady = 1;
}

void CDizudeDlg::LeaveViewsForCommand() {
    if (m_bSearchLayout)
        return;
    if (m_bPtzPanel)
        RunCommand(IDC_MAIN_CLOSE); // the single-camera view closes
    if (g_bCurrentScreen)
        OnCurrentScreen();
}

void CDizudeDlg::ShowSiteFromCommand(const std::string& siteId, bool showAllCameras) {
    if (g_bSetupSheetOpen || siteId.empty())
        return;
    if (m_bSearchLayout) {
        if (m_Playback.IsPlaying())
            RunCommand(IDC_PLAY_STOP);
        RunCommand(IDC_MAIN_CLOSE); // closes the search panel
    }
    LeaveViewsForCommand();
    if (!m_bSearchLayout) {
        for (int n = 0; n < kMaxSiteContexts; ++n) {
            DisconnectSite(true);
            if (g_nSiteTop <= 0)
                break;
            if (g_bCurrentScreen)
                OnCurrentScreen();
        }
    }
    if (!IsSessionConnected()) {
        SelectListSiteById(siteId);
        PumpMessages(kShowPauseMs);
    }
    if (!g_bCurrentScreen && showAllCameras) {
        const WORD present = GetPresentCameraMask();
        for (int camera = 0; camera < kCameras; ++camera) {
            if (!(present & (1u << camera)))
                continue;
            CSkinButton* button = GetSkinButton(IDC_CAMERA_FIRST + camera);
            if (button && !button->IsLatched()) {
                button->SetLatched(true);
                RunCommand(IDC_CAMERA_FIRST + camera);
            }
        }
        OnCurrentScreen();
    }
    m_nSingleCameraPick = -1;
}

void CDizudeDlg::SelectListSiteById(const std::string& siteId) {
    for (size_t n = 0; n < ListedSiteCount(); ++n) {
        const CSiteItem* item = ListedSite(n);
        if (item && !AddressOf(item->SiteInfo).empty() &&
            plat::EqualsNoCase(SiteIdOf(item->SiteInfo), siteId)) {
            m_pChosenSite = item;
            ConnectListedSite();
            return;
        }
    }
}

bool CDizudeDlg::IsSiteOpen(const std::string& siteId, int* slot) const {
    for (int n = 0; n <= g_nSiteTop && n < kMaxSiteContexts; ++n) {
        const CServiceManager* session = g_apSiteSession[n];
        const CSiteSetupStore* store = g_apSiteStore[n];
        if (session && session->IsConnected() && store && store->m_pSiteInfo &&
            plat::EqualsNoCase(SiteIdOf(*store->m_pSiteInfo), siteId)) {
            if (slot)
                *slot = n;
            return true;
        }
    }
    return false;
}

void CDizudeDlg::OpenSearchLayoutAndWait() {
    PumpMessages(kShowPauseMs);
    RunCommand(IDC_SEARCH);
    PumpMessages(kSearchFirstMs);
    for (int n = 0; n < kSearchWaits && !m_bSearchLayout; ++n)
        PumpMessages(kShowPauseMs);
}

void CDizudeDlg::SwitchToCommandSite(const std::string& siteId, bool searchShownAtEntry) {
    if (!IsSessionConnected()) {
        SelectListSiteById(siteId);
        PumpMessages(kShowPauseMs);
        return;
    }
    if (g_pCurSiteStore && g_pCurSiteStore->m_pSiteInfo &&
        plat::EqualsNoCase(SiteIdOf(*g_pCurSiteStore->m_pSiteInfo), siteId))
        return; // the current site already
    int slot = -1;
    if (IsSiteOpen(siteId, &slot)) {
        (void)searchShownAtEntry;
        if (m_bSearchLayout && m_Playback.IsPlaying())
            RunCommand(IDC_PLAY_STOP);
        MakeSiteCurrent(slot);
        UpdateConnectionView();
        if (m_pProcessLauncher)
            m_pProcessLauncher->KillProcess();
        if (!m_bSearchLayout && m_bPtzPanel)
            RunCommand(IDC_MAIN_CLOSE);
        OpenSearchLayoutAndWait();
        m_bSiteSearchStep = 0;
        if (CWnd* up = GetDlgItem(IDC_SEARCH_SITE_UP))
            up->EnableWindow(TRUE);
        return;
    }
    if (m_bSearchLayout) {
        if (m_Playback.IsPlaying())
            RunCommand(IDC_PLAY_STOP);
        RunCommand(IDC_MAIN_CLOSE);
    }
    LeaveViewsForCommand();
    if (!m_bSearchLayout) {
        // Room within the connection limit for the new site.
        for (int n = 0; n < kMaxSiteContexts && g_nSiteTop > GetConnectionLimit() - 1; ++n) {
            DisconnectSite(true);
            if (g_nSiteTop <= 0)
                break;
            if (g_bCurrentScreen)
                OnCurrentScreen();
        }
    }
    SelectListSiteById(siteId);
    PumpMessages(kShowPauseMs);
}

void CDizudeDlg::PlayCommandMoment(const std::string& siteId, const std::string& timeJump, int thousandths,
                                   char option, bool playForm) {
    if (!IsSiteOpen(siteId))
        return;
    LeaveViewsForCommand();
    bool played = false;
    if (!m_bSearchLayout) {
        // The moment waits for the Search command, which plays it as soon as the layout is up.
        m_strPendingFindTime = std::to_string(thousandths);
        m_strPendingFindText = timeJump;
        OpenSearchLayoutAndWait();
        // A Search that stopped early left them: they are no one's to play later.
        played = m_strPendingFindText.empty();
        m_strPendingFindTime.clear();
        m_strPendingFindText.clear();
    }
    if (!played && IsSessionConnected())
        JumpToTime(timeJump, thousandths);
    if (!playForm)
        return;
    if (option == 'n') {
        PumpMessages(kShowPauseMs);
        RunCommand(IDC_STEP_FORWARD);
    } else if (option == 'p') {
        PumpMessages(kShowPauseMs);
        RunCommand(IDC_PLAY_FORWARD);
    }
}

void CDizudeDlg::RunCommandPortFind(const std::string& text, const std::string& time) {
    if (IsSessionConnected())
        JumpToTime(text, cmdport::ParseThousandths(time));
}

void CDizudeDlg::RunFindCommand(const std::string& text) {
    if (g_bSetupSheetOpen)
        return;
    const bool shown = m_bSearchLayout != 0;
    cmdport::PlaybackFields fields;
    if (!cmdport::ParseFindFields(text, fields) || fields.site.empty() ||
        fields.site.size() > cmdport::kMaxSiteIdLength)
        return;
    SwitchToCommandSite(fields.site, shown);
    PlayCommandMoment(fields.site, cmdport::TimeJumpTextOf(fields.moment), fields.thousandths, fields.option,
                      true);
}

void CDizudeDlg::RunFdipCommand(const std::string& text) {
    if (g_bSetupSheetOpen)
        return;
    const bool shown = m_bSearchLayout != 0;
    cmdport::PlaybackFields fields;
    if (!cmdport::ParseFdipFields(text, fields))
        return;
    // Only an address of the site list is ever connected.
    std::string siteId;
    for (size_t n = 0; n < ListedSiteCount() && siteId.empty(); ++n) {
        const CSiteItem* item = ListedSite(n);
        if (item && !fields.site.empty() && plat::EqualsNoCase(AddressOf(item->SiteInfo), fields.site))
            siteId = SiteIdOf(item->SiteInfo);
    }
    if (siteId.empty())
        return;
    SwitchToCommandSite(siteId, shown);
    PlayCommandMoment(siteId, cmdport::TimeJumpTextOf(fields.moment), fields.thousandths, fields.option,
                      true);
}

void CDizudeDlg::RunQtxCommand(const std::string& text) {
    if (g_bSetupSheetOpen)
        return;
    const bool shown = m_bSearchLayout != 0;
    cmdport::QtxFields fields;
    if (!cmdport::ParseQtxFields(text, fields))
        return;
    std::string siteId;
    if (!fields.qtxId.empty())
        FindSiteIdByQtxId(fields.qtxId, siteId);
    else if (IsSessionConnected() && g_pCurSiteStore && g_pCurSiteStore->m_pSiteInfo)
        siteId = SiteIdOf(*g_pCurSiteStore->m_pSiteInfo);
    if (siteId.empty())
        return;
    SwitchToCommandSite(siteId, shown);
    PlayCommandMoment(siteId, fields.timeJump, fields.thousandths, 0, false);
}
