// Activation requests from the station's other programs: a second copy of the client, the site
// status monitor and the alarm monitor post WM_ACTIVATE_PROGRAM to the title the client keeps in
// data\PID.dat (a local message), after writing the site to show into CenterDConnect.dat. The
// window comes forward, connects that site (or switches to it when it is open) and carries out
// the request: a live camera, a recorded moment (both from rcam.dat) or the remote setup.
#include "source/center/connect/windows/MainConnect.h"

#include "libs/playengine/VThreadPlay.h"
#include "platform/base/FileLookup.h"
#include "platform/strings/ResString.h"
#include "platform/ui/Wnd.h"
#include "source/center/common/AppUtil.h"
#include "source/center/common/windows/SkinButton.h"
#include "source/center/connect/ConnectProcedure.h"
#include "source/center/connect/windows/MainConnectCalls.h"
#include "source/center/liveview/MosaicState.h"
#include "source/center/playback/PlaybackPart.h"
#include "source/center/session/CurrentSite.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"

#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>

namespace {

constexpr const char* kCenterConnectFile = "\\CenterDConnect.dat";
constexpr const char* kRequestedCameraFile = "\\rcam.dat";
constexpr uint32_t kCameraShowMs = 1000;
constexpr uint32_t kSwitchPauseMs = 100;
// The search request waits for the playback to stop: at most this many 100 ms steps.
constexpr int kPlayStopSteps = 50;
constexpr uint32_t kAfterStopMs = 1000;

// rcam.dat: the moment (seconds since 1970, UTC) and the camera number 1-16.
struct RequestedCamera {
    int32_t moment;
    int32_t camera;
};
static_assert(sizeof(RequestedCamera) == 8);

std::filesystem::path WorkingFile(const char* name) {
    return LocalFilePath(GetAppDirectory() + name);
}

bool ReadRequestedCamera(RequestedCamera& out) {
    std::ifstream file(WorkingFile(kRequestedCameraFile), std::ios::binary);
    return file && file.read(reinterpret_cast<char*>(&out), sizeof out);
}

void DeleteWorkingFile(const char* name) {
    std::error_code ec;
    std::filesystem::remove(WorkingFile(name), ec);
}

std::string Field(const char* text, size_t size) {
    return std::string(text, strnlen(text, size));
}

// While the Setup command runs (the remote sheet or the local one open) a handed-over request
// stays out of its way.
bool SetupInTheWay(const CMainConnect::Window::State& now) {
    return now.setupSheetOpen || now.setupRunning;
}

} // namespace

LRESULT CMainConnect::OnActivateProgramMessage(WPARAM request, LPARAM) {
    CWnd& frame = m_window.Frame();
    if (frame.IsIconic())
        frame.SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
    frame.SetForegroundWindow();
    // A request that comes while the window starts or connects is carried out once that has ended.
    m_road.WhenFree([this, request] { TakeActivationRequest(request); });
    return 0;
}

void CMainConnect::TakeActivationRequest(WPARAM request) {
    const CConnectRoad::Span carrying(m_road);
    if (request == 1)
        m_bLiveRequest = 1;
    else if (request == 2)
        m_bSearchRequest = 1;
    else if (request == 3)
        m_bSetupRequest = 1;
    m_window.EndSwitchRequest();

    // The site to show; the file goes once read, whatever it held.
    CSiteInfo site{};
    {
        std::ifstream file(WorkingFile(kCenterConnectFile), std::ios::binary);
        if (!file)
            return;
        file.read(reinterpret_cast<char*>(&site), sizeof site);
        const auto got = file.gcount();
        file.close();
        DeleteWorkingFile(kCenterConnectFile);
        if (got < static_cast<std::streamsize>(sizeof site))
            return;
    }
    // The site ID names the site's folder: it must be one plain name, or nothing is connected. A
    // program that hands over a record without one had no site chosen, which is what is said.
    const std::string id = Field(site.szSiteID, sizeof site.szSiteID);
    if (!CConnectProcedure::IsPlainSiteId(id)) {
        Inform(LoadResString(id.empty() ? IDS_NO_SITE_CHOSEN : IDS_SITE_ID_NOT_PLAIN));
        return;
    }
    ConnectOrSwitchTo(site);
    if (!currentsite::IsSessionConnected())
        return;
    CarryOutActivationRequest();
}

void CMainConnect::ConnectOrSwitchTo(const CSiteInfo& site) {
    const std::string id = Field(site.szSiteID, sizeof site.szSiteID);
    const std::string address = Field(site.szAddress, sizeof site.szAddress);
    if (!currentsite::IsSessionConnected()) {
        m_calls.RunConnectToSite(site);
        m_calls.LoadAutoLink(id);
        m_window.UpdateConnectionView();
        if (!m_window.Now().lanMode) {
            m_window.SetModemLineUp(true);
            m_window.SetConnectedFace(true);
        }
    }
    if (!currentsite::IsSessionConnected() || g_nSiteTop >= kMaxSiteContexts - 1 ||
        m_window.Now().searchLayout)
        return;
    if (!OpenSiteContext(&m_window.SessionWindow()))
        return;
    const int fresh = g_nCurSite;
    for (int slot = 0; slot < g_nSiteTop; ++slot) {
        const CSiteSetupStore* store = g_apSiteStore[slot];
        if (!store || !store->m_pSiteInfo ||
            Field(store->m_pSiteInfo->szAddress, sizeof store->m_pSiteInfo->szAddress) != address)
            continue;
        // The site is open already: the fresh context goes again, never left half open.
        m_window.MakeSiteCurrent(fresh);
        ShutdownCurrentSession();
        CloseSiteContext();
        if (SetupInTheWay(m_window.Now()))
            return;
        if (slot == g_nCurSite) {
            m_window.UpdateConnectionView();
        } else if (!m_window.Now().searchLayout) {
            m_window.MakeSiteCurrent(slot);
            m_window.UpdateConnectionView();
            m_live.RedrawViewers();
        }
        return;
    }
    if (m_calls.RunConnectToSite(site) != 0)
        DropFailedSlot(fresh);
    PumpMessages(kSwitchPauseMs);
    m_window.UpdateConnectionView();
    if (g_nSiteTop >= 0)
        m_live.RedrawViewers();
}

void CMainConnect::CarryOutActivationRequest() {
    if (m_bLiveRequest) {
        m_bLiveRequest = 0;
        if (SetupInTheWay(m_window.Now()))
            return;
        if (m_window.Now().searchLayout)
            m_window.Press(Window::Button::Close);
        RequestedCamera requested{};
        const bool there = std::filesystem::exists(WorkingFile(kRequestedCameraFile));
        if (ReadRequestedCamera(requested))
            ShowRequestedCamera(requested.camera);
        if (there)
            DeleteWorkingFile(kRequestedCameraFile);
        return;
    }
    if (m_bSearchRequest) {
        m_bSearchRequest = 0;
        RequestedCamera requested{};
        if (!ReadRequestedCamera(requested))
            return;
        if (requested.camera < 1 || requested.camera > 16 || SetupInTheWay(m_window.Now()))
            return;
        if (g_bCurrentScreen)
            m_window.Press(Window::Button::CurrentScreen);
        if (!m_window.Now().searchLayout) {
            m_bActivationSearch = true;
            m_window.Press(Window::Button::Search);
            m_bActivationSearch = false;
        } else if (m_playback.IsPlaying()) {
            m_window.Press(Window::Button::PlayStop);
            for (int step = 0; step < kPlayStopSteps && m_playback.Thread() &&
                               m_playback.Thread()->GetCurrPlayStatus() != PLAY_STOPPED;
                 ++step)
                PumpMessages(100);
            PumpMessages(kAfterStopMs);
        }
        const time_t moment = requested.moment;
        std::tm local{};
        localtime_r(&moment, &local);
        // The window's play time moves with the thread's start time: a frame of another day than
        // the one shown would be refused and end the playback before its first picture. The date
        // fields, the calendar and the panel's day follow.
        CVTime start;
        const bool moved =
            m_playback.Thread() &&
            start.SetLocalTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                               local.tm_min, local.tm_sec, 0, m_playback.TimeZone(), 1);
        m_window.ChooseSearchCamera(requested.camera - 1, moved ? &start : nullptr);
        m_window.Press(Window::Button::PlayForward);
        DeleteWorkingFile(kRequestedCameraFile);
        return;
    }
    if (m_bSetupRequest) {
        m_bSetupRequest = 0;
        // The Setup command runs already: a second run would open a sheet over its sheet.
        if (m_window.Now().setupRunning)
            return;
        if (g_bCurrentScreen)
            m_window.Press(Window::Button::CurrentScreen);
        else if (m_window.Now().searchLayout)
            m_window.Press(Window::Button::Close);
        else if (m_window.Now().setupSheetOpen)
            return;
        m_window.Press(Window::Button::Setup);
    }
}

void CMainConnect::ShowRequestedCamera(int camera) {
    if (camera < 1 || camera > 16)
        return;
    if (g_bCurrentScreen)
        m_window.Press(Window::Button::CurrentScreen);
    if (CSkinButton* b = m_window.CameraButton(camera - 1))
        m_window.SetCameraButton(!b->IsLatched(), camera - 1);
    PumpMessages(kCameraShowMs);
    m_window.Press(Window::Button::CurrentScreen);
}
