// The main window as a window: closing, the skin's minimise and maximise buttons, full screen for
// the video area, the small commands of the top row and the busy animation while a backup runs.
#include "source/center/shell/windows/DizudeDlg.h"
#include "source/center/tools/backup/windows/MainBackup.h"

#include "libs/playengine/VThreadPlay.h"
#include "platform/base/Clock.h"

#include "platform/controls/ProcessManager.h"
#include "platform/strings/ResString.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Messages.h"
#include "source/center/common/AppUtil.h"
#include "source/center/common/StationFlags.h"
#include "source/center/liveview/MultiSiteControl.h"
#include "source/center/liveview/windows/PopupViewerFrame.h"
#include "source/center/liveview/windows/PopupViewerManager.h"
#include "source/center/liveview/windows/SingleWindowDisplay.h"
#include "source/center/liveview/windows/VideoDisplayDlg.h"
#include "source/center/liveview/windows/WaveOut.h"
#include "source/center/look/SkinInfo.h"
#include "source/center/look/windows/AboutDlg.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteContext.h"
#include "source/center/shell/Companions.h"
#include "source/center/shell/windows/DizudeLiveLink.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>

namespace {

constexpr UINT kSizeTypeShowBit = 1; // SIZE_MINIMIZED (1) or SIZE_MAXSHOW (3)
constexpr int kCameraTreeCommand = 0x863;
// The text height of a zoomed cell of the display window in full screen.
constexpr int kFullScreenTextHeight = 18;

// The main window may be made smaller than its skin, down to 400 × 300, never larger than it.
constexpr POINT kMinTrackSize = {400, 300};
constexpr POINT kMaxTrackSize = {1024, 768};

// Where "Audio Play Set" shows the audio output window.
constexpr RECT kAudioPlaySetRect = {592, 23, 592 + 208, 23 + 288};

// The P2P program, beside the client.
constexpr const char* kP2pProgram = "p2p";

// The site's address in dotted form: as given when it is one, else the first IPv4 address of the
// host name; empty when the name does not resolve.
std::string DottedAddress(const std::string& host) {
    in_addr dotted{};
    if (::inet_pton(AF_INET, host.c_str(), &dotted) == 1)
        return host;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (host.empty() || ::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
        return {};
    char text[INET_ADDRSTRLEN] = {};
    const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    const bool ok = ::inet_ntop(AF_INET, &ipv4->sin_addr, text, sizeof text) != nullptr;
    ::freeaddrinfo(found);
    return ok ? std::string(text) : std::string();
}

} // namespace

void CDizudeDlg::MapSmallHandlers() {
    MapMessage(WM_COMM_EVENT, &CDizudeDlg::OnCommEvent);
    MapMessage(WM_NOW_SCREEN_PICTURE, &CDizudeDlg::OnNowScreenPicture);
    MapMessage(WM_VIDEO_CELL_CLICK, &CDizudeDlg::OnVideoCellClick);
    MapMessage(WM_IGNORED_5036, [](WPARAM, LPARAM) -> LRESULT { return 0; });
    MapMessage(WM_BOOKMARKS, &CDizudeDlg::OnBookmarks);
    MapMessage(WM_SET_USER_CHECK, &CDizudeDlg::OnSetUserCheck);
    MapMessage(WM_ACTIVATE, &CDizudeDlg::OnActivateMessage);
    MapMessage(WM_VIEWER_CELL_SELECTED, &CDizudeDlg::OnViewerCellSelected);
    MapCommand(IDC_CAPTION_CLOSE, [this] { PostMessage(WM_CLOSE); });
    MapCommand(IDC_MINIMIZE, &CDizudeDlg::OnMinimize);
    MapCommand(IDC_MAXIMIZE, &CDizudeDlg::OnMaximize);
    MapCommand(IDC_FULL_SCREEN, &CDizudeDlg::OnFullScreen);
    MapCommand(IDC_AUDIO_PLAY_SET, &CDizudeDlg::OnAudioPlaySet);
    MapCommand(IDC_P2P, &CDizudeDlg::OnP2P);
    MapCommand(IDC_ABOUT, &CDizudeDlg::OnAbout);
    MapCommand(IDC_ALL_CAMERAS, &CDizudeDlg::OnAllCameras);
    MapCommand(IDC_ALL_SEARCH_CAMERAS, &CDizudeDlg::OnAllSearchCameras);
    MapCommand(IDC_SHOW_LOG, &CDizudeDlg::OnShowLog);
}

void CDizudeDlg::OnSize(UINT type, int cx, int cy) {
    CDialog::OnSize(type, cx, cy);
    if (type & kSizeTypeShowBit)
        ShowWindow(SW_SHOW);
}

void CDizudeDlg::OnGetMinMaxInfo(MINMAXINFO* mmi) {
    mmi->ptMinTrackSize = kMinTrackSize;
    mmi->ptMaxTrackSize = kMaxTrackSize;
    CDialog::OnGetMinMaxInfo(mmi);
}

void CDizudeDlg::OnMinimize() {
    if (m_bSearchLayout) {
        // A playback that runs (either way) stops before the window goes down; a stopped or
        // paused one is left where it stands.
        CVThreadPlay* thread = m_Playback.Thread();
        if (thread && (thread->IsPlaying() || thread->IsBackPlaying())) {
            RunCommand(IDC_PLAY_STOP);
            PumpMessages(1000);
        }
        ShowWindow(SW_MINIMIZE);
        return;
    }
    if (CSkinButton* button = GetSkinButton(IDC_MINIMIZE))
        button->ResetPress();
    if (m_hCameraWnd)
        ::SendMessage(m_hCameraWnd, kCameraTreeCommand, 0, 5);
    CVideoDisplayDlg* display = m_LiveView.DisplayWindow();
    if (display && display->m_hWnd && display->IsWindowVisible()) {
        // The mosaic goes off, and a single-camera view open beside it closes with it.
        RunCommand(IDC_CURRENT_SCREEN);
        if (m_bPtzPanel)
            RunCommand(IDC_MAIN_CLOSE);
    }
    ShowWindow(SW_MINIMIZE);
}

void CDizudeDlg::OnMaximize() {
    if (IsIconic())
        SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
    SetWindowPos(nullptr, 0, 0, kMainWidth, kMainHeight, SWP_NOZORDER);
}

void CDizudeDlg::OnFullScreen() {
    if (m_ClientConfig.GetRenderMode() != 0) {
        CPopupViewerFrame* frame = m_LiveView.Viewers().GetFrame();
        if (frame && frame->m_hWnd && frame->IsWindowVisible())
            frame->SetFullScreen(true);
        return;
    }
    if (m_LiveView.Viewers().GetDisplay())
        SetFullScreen(true);
}

bool CDizudeDlg::SetFullScreen(bool on) {
    if (m_bFullScreen == on)
        return true;
    if (!m_LiveView.Viewers().GetDisplay())
        return false;
    // The display writes the rectangle it is given into the skin record's area of the layout, so
    // the normal areas of both layouts are kept aside while the video is in full screen, and put
    // back when it leaves: the way back is always to the normal area, whatever happened between.
    CVideoDisplayDlg* display = m_LiveView.DisplayWindow();
    CRect rc(0, 0, kMainWidth, kMainHeight);
    if (on) {
        m_rcNormalVideo[0] = m_pLiveLink->GetLiveArea();
        m_rcNormalVideo[1] = m_pLiveLink->GetSearchArea();
        // A zoomed cell's texts are drawn large over the whole screen.
        if (display && display->GetSelectedCell() > 0)
            display->SetTextHeight(kFullScreenTextHeight);
    } else {
        m_pLiveLink->StoreVideoArea(false, m_rcNormalVideo[0]);
        m_pLiveLink->StoreVideoArea(true, m_rcNormalVideo[1]);
        rc = m_rcNormalVideo[g_bSearchLayout ? 1 : 0];
    }
    if (!display || !display->SetDisplayRect(rc))
        return false;
    m_bFullScreen = on;
    if (display)
        display->SetWindowPos(on ? &wndTopMost : &wndNoTopMost, 0, 0, 0, 0,
                              SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return true;
}

void CDizudeDlg::OnAudioPlaySet() {
    // The audio output window waits out of sight from its creation by the Search command; here it
    // comes up over every other window at its fixed place on the screen. Before the first search
    // there is no such window and the press does nothing.
    if (m_pAudioOut && m_pAudioOut->m_hWnd)
        m_pAudioOut->SetWindowPos(&wndTopMost, kAudioPlaySetRect.left, kAudioPlaySetRect.top,
                                  kAudioPlaySetRect.right - kAudioPlaySetRect.left,
                                  kAudioPlaySetRect.bottom - kAudioPlaySetRect.top, SWP_SHOWWINDOW);
}

void CDizudeDlg::OnP2P() {
    const SiteHandle site = CurrentSiteHandle();
    if (!site.session || !site.session->IsConnected()) {
        MessageBox("Connect fail !");
        return;
    }
    // The P2P program has a launcher of its own: a second press replaces the program it started.
    static CProcessManager launcher;
    launcher.KillProcess();
    const std::string address = DottedAddress(site.session->GetSiteId());
    if (address.empty())
        return;
    const std::filesystem::path folder = shell::ClientProgramFolder();
    const std::filesystem::path program = folder.empty() ? std::filesystem::path() : folder / kP2pProgram;
    if (program.empty() || !launcher.CreateProcess(program, folder, {"CLIENT", address}))
        MessageBox(shell::CallFailText(program, kP2pProgram));
}

void CDizudeDlg::OnAbout() {
    LiveCalls().EnableVideoWindow(false);
    CAboutDlg about(this, GetOemType(), IsLiteType() != 0);
    about.DoModal();
    if (CSkinButton* button = GetSkinButton(IDC_ABOUT))
        button->ResetPress();
    LiveCalls().EnableVideoWindow(true);
}
