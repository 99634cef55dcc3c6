/*
 * Gives the options sheet access to the main window's state. Plain values and the unknown-site
 * sound go through the references in m_shared, so a setter changes the window's own state at once.
 * Viewers, site list and clock format are reached by calls on m_dlg, and the LAN mode goes to the
 * global site contexts. ShowLiveLayout and TakeDisplayOptions also mark the screen areas they
 * affect for repainting.
 */
#include "source/center/shell/windows/DizudeOptionsLink.h"

#include "source/center/connect/RasDialer.h"
#include "source/center/liveview/windows/PopupViewerManager.h"
#include "source/center/look/SkinInfo.h"
#include "source/center/session/SiteContext.h"
#include "source/center/shell/windows/DizudeDlg.h"

namespace {

// The rectangle below the skin's main area, and the side panel, that show the status bars.
constexpr int kStatusLeft = 1;
constexpr int kStatusRight = 1023;
constexpr int kStatusBottom = 768;
constexpr RECT kSidePanel{895, 159, 1079, 692};

} // namespace

CClientConfig& CDizudeOptionsLink::GetClientConfig() {
    return m_shared.config;
}

int CDizudeOptionsLink::GetSiteSortOrder() {
    return m_shared.siteSortOrder;
}

void CDizudeOptionsLink::SetSiteSortOrder(int order) {
    m_shared.siteSortOrder = order;
}

int CDizudeOptionsLink::GetStartWithPassword() {
    return m_shared.startWithPassword;
}

void CDizudeOptionsLink::SetStartWithPassword(int on) {
    m_shared.startWithPassword = on;
}

void CDizudeOptionsLink::GetUnknownSound(std::string& path, int& seconds) {
    const CEmergencyAlarm::Sound& sound = m_shared.emergency.GetUnknownSound();
    // The path is copied out, so the caller's text is unaffected when the sound is changed later.
    path = sound.file;
    seconds = sound.seconds;
}

void CDizudeOptionsLink::SetUnknownSound(const std::string& path, int seconds) {
    m_shared.emergency.SetUnknownSound(path, seconds);
}

void CDizudeOptionsLink::DestroyViewers() {
    m_dlg.GetLiveView().Viewers().DestroyViewers();
}

void CDizudeOptionsLink::CreateViewers() {
    m_dlg.GetLiveView().Viewers().CreateViewers();
}

void CDizudeOptionsLink::LoadSiteList() {
    m_dlg.SiteList().Load();
}

void CDizudeOptionsLink::SetLanMode(bool lan) {
    g_SiteContexts.SetLanMode(lan);
}

void CDizudeOptionsLink::ShowLiveLayout() {
    m_shared.showViewers(true);
    m_dlg.ShowSearchLayout(FALSE);
    // Without a skin the places of these two groups are unknown and are skipped; the panels are
    // still redrawn.
    if (g_pSkinInfo) {
        for (const SKIN_GROUP& g : {g_pSkinInfo->m_Disconnect, g_pSkinInfo->m_ShowTree}) {
            const CRect area(g.x, g.y, g.x + g.cx, g.y + g.cy);
            m_dlg.InvalidateRect(&area, FALSE);
        }
    }
    m_dlg.RedrawPanels();
}

std::string CDizudeOptionsLink::GetDialEntryDeviceName() {
    return CRasDialer().GetEntryDeviceName();
}

int CDizudeOptionsLink::GetClockFormat() {
    return m_dlg.GetClockFormat();
}

void CDizudeOptionsLink::SetClockFormat(int format) {
    m_dlg.SetClockFormat(format);
}

void CDizudeOptionsLink::TakeDisplayOptions(int32_t reconnectSec, uint32_t flags) {
    m_shared.config.SetReconnectSec(reconnectSec);
    // The masked flag is passed on as zero or the bit's own value, not necessarily 1, so the
    // receiver must treat it as zero or non-zero.
    m_shared.config.ShowControlStatusBar(static_cast<int>(flags & CLIENT_CONFIG_FLAG_CONTROL_BAR));
    m_shared.config.ShowSensorStatusBar(static_cast<int>(flags & CLIENT_CONFIG_FLAG_SENSOR_BAR));
    // Below the live video area of the skin.
    const int top =
        g_pSkinInfo ? static_cast<int>(g_pSkinInfo->m_rcLiveVideo.y + g_pSkinInfo->m_rcLiveVideo.cy) : 0;
    // With a live area at y 60 and 600 high, the strip runs from 660 down to 768. Without a skin,
    // top is 0 and the strip covers everything down to 768. InvalidateRect only marks it; the
    // painting follows with a later paint message, and FALSE leaves the background unerased.
    const CRect status(kStatusLeft, top, kStatusRight, kStatusBottom);
    m_dlg.InvalidateRect(&status, FALSE);
    const CRect side(kSidePanel);
    m_dlg.InvalidateRect(&side, FALSE);
}
