// The site list view of the main window (control 4254): a double click connects the row's site
// next to the sites already open, connected sites are drawn red and the others green. The same
// connection serves the automatic links made at the start. Each site's camera selection survives
// across connections in CameraList.dat of its folder (two bytes, the mask little-endian).
#include "source/center/connect/windows/MainConnect.h"

#include "platform/base/FileLookup.h"
#include "platform/controls/ProcessManager.h"
#include "platform/strings/ResString.h"
#include "platform/ui/CustomDraw.h"
#include "platform/ui/Wnd.h"
#include "source/center/common/AppUtil.h"
#include "source/center/common/IniStore.h"
#include "source/center/common/StationFlags.h"
#include "source/center/common/windows/SkinButton.h"
#include "source/center/common/windows/SortListCtrl.h"
#include "source/center/connect/windows/MainConnectCalls.h"
#include "source/center/liveview/MosaicState.h"
#include "source/center/look/ProductTitle.h"
#include "source/center/look/SkinInfo.h"
#include "source/center/session/CurrentSite.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"

#include <cstring>
#include <fstream>

namespace {

constexpr const char* kCameraListFile = "CameraList.dat";
constexpr const char* kAutoLinkFile = "\\data\\autolink.dat";
constexpr int kCameras = 16;
constexpr UINT IDS_SITE_ALREADY_OPEN = 63045;
constexpr UINT IDS_SITE_CODE_ALREADY_OPEN = 63046;
constexpr COLORREF kOpenSiteText = RGB(255, 0, 0);
constexpr COLORREF kOtherSiteText = RGB(0, 255, 0);
// The resolved address of a slot is compared on its first characters only.
constexpr size_t kSlotAddressChars = 15;

// The site record of a slot, when the slot holds a store with one.
const CSiteInfo* SlotSite(int slot) {
    if (slot < 0 || slot >= kMaxSiteContexts || !g_apSiteStore[slot] || !g_apSiteStore[slot]->m_pSiteInfo)
        return nullptr;
    return g_apSiteStore[slot]->m_pSiteInfo.get();
}

// Keeps a second double click out while the first one runs: its connection pumps messages in its
// modal waits, so a lock held across them could only be taken again by the same thread.
class ReentryGuard {
public:
    explicit ReentryGuard(bool& flag) : m_flag(flag), m_entered(!flag) {
        if (m_entered)
            m_flag = true;
    }
    ~ReentryGuard() {
        if (m_entered)
            m_flag = false;
    }
    ReentryGuard(const ReentryGuard&) = delete;
    ReentryGuard& operator=(const ReentryGuard&) = delete;
    bool Entered() const { return m_entered; }

private:
    bool& m_flag;
    bool m_entered;
};

} // namespace

void CMainConnect::OnSiteListDblClk(NMHDR* header, LRESULT* result) {
    *result = 0;
    ReentryGuard guard(m_bListActionRunning);
    if (!guard.Entered())
        return;
    m_bListActionDone = 0;
    m_window.LeaveCurrentScreen();
    const auto* click = reinterpret_cast<const NMITEMACTIVATE*>(header);
    const int row = click->iItem;
    auto done = [this] { m_bListActionDone = 1; };
    if (row < 0 || row >= m_siteList.GetItemCount())
        return done();
    const CSiteItem* item = m_calls.ListedSite(static_cast<size_t>(m_siteList.GetItemData(row)));
    if (!item)
        return done();
    const std::string id = SiteIdText(item->SiteInfo);

    // A site open in a slot (walked from slot 0 while slots name a site) is not connected again.
    if (currentsite::IsSessionConnected())
        for (int slot = 0; slot < kMaxSiteContexts; ++slot) {
            const CSiteInfo* open = SlotSite(slot);
            if (!open || SiteIdText(*open).empty())
                break;
            if (SiteIdText(*open) == id)
                return done();
        }

    const std::string chosen = ResolveHostToIp(AddressText(item->SiteInfo));
    const std::string caption = ProductTitle();
    for (int slot = 0; slot <= g_nSiteTop && slot < kMaxSiteContexts; ++slot) {
        const CSiteInfo* open = SlotSite(slot);
        if (!open)
            continue;
        const std::string address = AddressText(*open).substr(0, kSlotAddressChars);
        if (!address.empty() && plat::EqualsNoCase(ResolveHostToIp(address), chosen)) {
            m_window.Frame().MessageBox(LoadResString(IDS_SITE_ALREADY_OPEN), caption.c_str(),
                                        MB_OK | MB_ICONINFORMATION);
            return done();
        }
        const std::string openId = SiteIdText(*open);
        if (!openId.empty() && plat::EqualsNoCase(openId, id)) {
            m_window.Frame().MessageBox(LoadResString(IDS_SITE_CODE_ALREADY_OPEN), caption.c_str(),
                                        MB_OK | MB_ICONINFORMATION);
            return done();
        }
    }
    ConnectListedSite(item);
    done();
}

void CMainConnect::OnSiteListCustomDraw(NMHDR* header, LRESULT* result) {
    auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(header);
    *result = CDRF_DODEFAULT;
    if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) {
        *result = CDRF_NOTIFYITEMDRAW;
        return;
    }
    if (draw->nmcd.dwDrawStage != CDDS_ITEMPREPAINT)
        return;
    bool open = false;
    if (currentsite::IsSessionConnected())
        if (const CSiteItem* item = m_calls.ListedSite(static_cast<size_t>(draw->nmcd.lItemlParam))) {
            const std::string id = SiteIdText(item->SiteInfo);
            for (int slot = 0; slot <= g_nSiteTop && slot < kMaxSiteContexts && !open; ++slot)
                if (const CSiteInfo* site = SlotSite(slot))
                    open = !id.empty() && SiteIdText(*site) == id;
        }
    draw->clrText = open ? kOpenSiteText : kOtherSiteText;
}

int CMainConnect::CloseCurrentSiteQuietly() {
    if (!currentsite::IsSessionConnected())
        return 0;
    m_window.LeaveCurrentScreen();
    m_window.EndLastCompanion();
    CloseCurrentSite();
    m_window.UpdateConnectionView();
    m_window.ResetPress(Window::Button::Disconnect);
    return 1;
}

void CMainConnect::RefreshCameraSelection(const std::string& siteId) {
    m_window.EnableButton(Window::Button::Search, false);
    RestoreCameraSelection(siteId);
    if (g_wCurrentScreenMask)
        m_window.Press(Window::Button::CurrentScreen);
    m_window.EnableButton(Window::Button::Search, true);
}

void CMainConnect::ConnectListedSite(const CSiteItem* item) {
    if (!item)
        return;
    // A copy, taken first: the list may be reloaded while the close below or the connection's
    // dialogs pump messages.
    const CSiteInfo site = item->SiteInfo;
    const CConnectRoad::Span connecting(m_road);
    if (currentsite::IsSessionConnected() && !m_bAutoLinkStart)
        CloseCurrentSiteQuietly();
    if (m_window.Now().connecting)
        return;
    const std::string id = SiteIdText(site);
    auto finish = [this] {
        m_window.SetConnecting(false);
        g_SiteContexts.SetLanMode(false);
        m_window.ResetPress(Window::Button::Connect);
    };

    if (g_bLanMode) {
        m_window.LeaveCurrentScreen();
        if (currentsite::IsSessionConnected()) {
            if (m_window.Now().commandLineConnect || g_bCurrentScreen)
                return;
            if (!m_window.Now().lanMode) {
                CloseCurrentSite();
                m_window.UpdateConnectionView();
                if (!m_bAutoLinkStart)
                    RefreshCameraSelection(id);
                return finish();
            }
            if (g_nSiteTop < kMaxSiteContexts - 1 && OpenSiteContext(&m_window.SessionWindow())) {
                const int slot = g_nCurSite;
                m_window.SetConnecting(true);
                if (m_calls.RunConnectLanSite(site)) {
                    const SiteHandle opened = m_window.CurrentSite();
                    if (!AcceptAutoLogin(id)) {
                        m_window.SetConnecting(false);
                        return;
                    }
                    m_window.UpdateConnectionView();
                    if (!m_bAutoLinkStart)
                        RefreshCameraSelection(id);
                    AnnounceAdopted(opened, false);
                } else {
                    DropFailedSlot(slot);
                    if (g_nSiteTop >= 0)
                        m_live.RedrawViewers();
                }
            }
        } else {
            m_window.SetConnecting(true);
            bool connected = false;
            if (m_window.Now().commandLineConnect) {
                connected = m_calls.RunConnectFromCommandLine();
                if (connected) {
                    const SiteHandle opened = m_window.CurrentSite();
                    m_window.UpdateConnectionView();
                    if (!m_bAutoLinkStart)
                        RefreshCameraSelection(id);
                    if (CServiceManager* session = StillOpen(opened).session)
                        session->SetOwnerWindow(&m_window.Frame());
                    ShowAllSiteCameras();
                }
            } else {
                connected = m_calls.RunConnectLanSite(site);
                if (connected) {
                    const SiteHandle opened = m_window.CurrentSite();
                    // A wrong auto-login user has closed the site again: it was never adopted,
                    // and the close has settled the window.
                    if (AcceptAutoLogin(id)) {
                        m_window.UpdateConnectionView();
                        RefreshCameraSelection(id);
                        AnnounceAdopted(opened, false);
                    }
                }
            }
            if (!connected) {
                ShutdownCurrentSession();
                CloseSiteContext();
                if (g_nCurSite < 0)
                    OpenSiteContext(&m_window.SessionWindow());
                g_SiteContexts.SetLanMode(m_window.Now().lanMode);
            }
        }
        m_window.ResetPress(Window::Button::Connect);
        m_window.SetConnecting(false);
        return;
    }

    if (!m_window.Now().modemLineUp) {
        m_window.SetConnecting(true);
        if (m_calls.RunDialSite(site)) {
            const SiteHandle opened = m_window.CurrentSite();
            m_window.SetModemLineUp(true);
            if (AcceptAutoLogin(id))
                AnnounceAdopted(opened, true);
        }
        m_window.SetConnecting(false);
        return;
    }
    WaitReceiveIdle();
    if (g_bCurrentScreen)
        return;
    CloseCurrentSite();
    m_window.UpdateConnectionView();
    if (!m_bAutoLinkStart)
        RefreshCameraSelection(id);
    finish();
}

void CMainConnect::AutoLinkAtStart() {
    m_bAutoLinkStart = true;
    CIniStore links;
    links.SetPath(GetAppDirectory() + kAutoLinkFile);
    const bool readable = links.ReadFile();
    bool lastLinked = false;
    const size_t count = m_calls.ListedSiteCount();
    for (size_t i = 0; i < count; ++i) {
        const CSiteItem* item = m_calls.ListedSite(i);
        if (!item || AddressText(item->SiteInfo).empty())
            continue;
        lastLinked = readable && links.GetValue(SiteIdText(item->SiteInfo), "autolink") == "1";
        if (lastLinked)
            ConnectListedSite(item);
        // The connection has waited for its own answers: what it left for the window (repaints,
        // the first live pictures) is served before the next site, without a fixed pause that
        // would hold back the rest of the start-up.
        PumpMessages(0);
    }
    if (!lastLinked)
        RestoreAllSiteCameras();
}

void CMainConnect::RestoreAllSiteCameras() {
    // A direct switch to each slot: at most sixteen, none pressed twice.
    for (int slot = 0; slot < kMaxSiteContexts && slot <= g_nSiteTop; ++slot) {
        const CSiteInfo* site = SlotSite(slot);
        if (!site || AddressText(*site).empty() || SiteIdText(*site).empty())
            break;
        if (!m_window.MakeSiteCurrent(slot))
            break;
        m_window.UpdateConnectionView();
        RestoreCameraSelection(SiteIdText(*site));
    }
}

void CMainConnect::LatchLiveCameras() {
    if (g_wCurrentScreenMask != 0 || !currentsite::IsSessionConnected())
        return;
    RestoreCameraSelection(StoreSiteId(m_window.CurrentSite().store));
    if (g_wCurrentScreenMask == 0)
        m_window.LatchCameraButtons(currentsite::PresentCameraMask());
}

int CMainConnect::RestoreCameraSelection(const std::string&) {
    if (m_road.IsCommandRunning())
        return 1;
    uint16_t mask = 0;
    const int32_t commandMask = m_road.TakeCamerasOnce();
    const bool fromCommand = commandMask != -1;
    if (!fromCommand) {
        // The camera buttons work on the current site: its saved selection.
        const CServiceManager* session = m_window.CurrentSite().session;
        if (!session)
            return 0;
        std::ifstream file(LocalFilePath(session->GetSiteFolder() + kCameraListFile), std::ios::binary);
        unsigned char bytes[2] = {};
        if (!file || !file.read(reinterpret_cast<char*>(bytes), sizeof bytes))
            return 0;
        mask = static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
    } else {
        mask = static_cast<uint16_t>(commandMask);
    }
    m_window.LatchCameraButtons(static_cast<uint16_t>(mask & currentsite::PresentCameraMask()));
    return 1;
}
