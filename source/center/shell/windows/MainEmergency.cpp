#include "source/center/shell/windows/MainEmergency.h"

#include "platform/strings/ResString.h"
#include "platform/ui/EventLoop.h"
#include "source/center/common/AppUtil.h"
#include "source/center/common/EmergencyRecord.h"
#include "source/center/common/StationFlags.h"
#include "source/center/liveview/MosaicState.h"
#include "source/center/session/CurrentSite.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"
#include "source/center/shell/EmergencyAlarm.h"
#include "source/center/shell/windows/MainWindowIds.h"

namespace {

constexpr const char* kAutoLinkFile = "\\data\\autolink.dat";
// An alarm whose site was not connected because every context is in use.
constexpr uint32_t IDS_ALARM_NO_FREE_CONTEXT = 62930;
constexpr uint32_t kStepMs = 100;
constexpr uint32_t kScreenPauseMs = 1000;
// A connection procedure that runs longer than this many steps no longer holds the alarm back.
constexpr int kConnectWaitSteps = 600;

// The open slot whose connection record names the address; -1 when none.
int FindSiteSlot(const std::string& address) {
    for (int slot = 0; slot <= g_nSiteTop && slot < kMaxSiteContexts; ++slot) {
        const CSiteSetupStore* store = g_apSiteStore[slot];
        if (store && store->m_pSiteInfo && RecordText(store->m_pSiteInfo->szAddress) == address)
            return slot;
    }
    return -1;
}

} // namespace

void CMainEmergency::SoundAlarm(const std::string& siteId) {
    const CEmergencyAlarm::Sound sound = m_alarm.SoundFor(GetAppDirectory() + kAutoLinkFile, siteId);
    m_window.PlayAlarmSound(sound.file);
    m_window.ArmTimer(mainwnd::kAlarmSoundTimer, EmergencyTimerMs(sound.seconds));
}

void CMainEmergency::TellNoFreeContext(const std::string& siteId, const std::string& address) {
    SoundAlarm(siteId);
    m_window.ShowWarning(
        LoadResStringWith(IDS_ALARM_NO_FREE_CONTEXT, {siteId, address, std::to_string(kMaxSiteContexts)}));
}

bool CMainEmergency::IsConnecting() const {
    return m_alarm.IsConnecting();
}

void CMainEmergency::CarryOut(const EMERGENCY_RECORD& record) {
    const std::string address = RecordText(record.szAddress);
    const std::string siteId = RecordText(record.szSiteID);
    m_alarm.Begin();

    // A connection procedure that runs is left to end first.
    for (int step = 0; step < kConnectWaitSteps && !g_bConnectDlgClosed; ++step)
        PumpMessages(kStepMs);

    // The window comes up in front of whatever covered it.
    m_window.BringToFront();

    // The site slot. Only a slot this alarm connected becomes an emergency slot (every right, the
    // record's site ID): a site the operator has open keeps its user, rights and site ID, and with
    // every context in use the alarm's site is not put over the operator's: the operator hears the
    // alarm and reads why its site is not shown.
    bool connectedByAlarm = false;
    const int open = FindSiteSlot(address);
    switch (m_alarm.ChooseWay(currentsite::IsSessionConnected(), g_nSiteTop, open, kMaxSiteContexts)) {
    case CEmergencyAlarm::Way::Busy:
        return;
    case CEmergencyAlarm::Way::Refuse:
        TellNoFreeContext(siteId, address);
        return;
    case CEmergencyAlarm::Way::ConnectFirst:
        m_alarm.BeginConnect();
        m_window.RunConnectEmergency(address, record);
        m_alarm.Begin();
        PumpMessages(kStepMs);
        if (!currentsite::IsSessionConnected()) {
            m_window.DropFailedSlot(g_nCurSite);
            m_alarm.EndConnect();
            return;
        }
        m_window.ShowFirstSiteConnected();
        m_alarm.EndConnect();
        connectedByAlarm = true;
        break;
    case CEmergencyAlarm::Way::ShowOpen: {
        const CServiceManager* session = g_apSiteSession[open];
        if (!session || !session->IsConnected() || !session->IsLoggedIn())
            return; // still being connected
        m_window.MakeSiteCurrent(open);
        m_window.ShowCurrentSite();
        m_alarm.Begin();
        break;
    }
    case CEmergencyAlarm::Way::ConnectNew: {
        if (!m_window.OpenSiteContext()) {
            TellNoFreeContext(siteId, address);
            return;
        }
        const int fresh = g_nCurSite;
        m_alarm.BeginConnect();
        m_window.RunConnectEmergency(address, record);
        PumpMessages(kStepMs);
        m_alarm.EndConnect();
        if (!currentsite::IsSessionConnected()) {
            m_window.DropFailedSlot(fresh);
            return;
        }
        m_window.ShowCurrentSite();
        connectedByAlarm = true;
        break;
    }
    }
    // An alarm that found its site open acts as an emergency slot only when an alarm opened it.
    const bool emergencySlot =
        CEmergencyAlarm::IsEmergencySlot(connectedByAlarm, g_SiteContexts.IsAlarmSlot(g_nCurSite));

    m_window.SetSearchReady(false);

    // The site's alarm sound for its time, or the sound of an unknown site.
    if (m_window.IsConnectFinished())
        SoundAlarm(siteId);

    if (m_window.IsSearchLayout()) {
        m_window.SetSearchReady(true);
        return;
    }
    const int camera = record.nCamera;
    const bool validCamera = CEmergencyAlarm::IsValidCamera(camera);
    const SiteHandle site = m_window.CurrentSite();
    if (m_alarm.LeavesMosaicFirst(g_bCurrentScreen != 0, site.store != nullptr,
                                  site.store ? site.store->m_wCameraMask1 : 0, camera)) {
        PumpMessages(kScreenPauseMs);
        m_window.RunCommand(IDC_CURRENT_SCREEN); // leaves the mosaic
    }

    if (connectedByAlarm) {
        // Taken again: the pause above served the window, which may have changed the sites.
        const SiteHandle alarmSite = m_window.CurrentSite();
        g_SiteContexts.MarkAlarmSlot(alarmSite.slot);
        m_window.LoadAutoLink(siteId);
        if (alarmSite.store && alarmSite.store->m_pSiteInfo)
            SetRecordText(alarmSite.store->m_pSiteInfo->szSiteID, siteId);
    }

    if (validCamera)
        m_window.LatchCamera(camera);
    // The end of the display disconnects the current site: never one the operator opened.
    if (const uint32_t endMs = m_alarm.ArmDisplayEnd(record.nDisplaySecs, emergencySlot)) {
        m_window.StopTimer(mainwnd::kEmergencyEndTimer);
        m_window.ArmTimer(mainwnd::kEmergencyEndTimer, endMs);
    }
    if (m_alarm.EntersMosaic(g_bCurrentScreen != 0)) {
        PumpMessages(kScreenPauseMs);
        m_window.RunCommand(IDC_CURRENT_SCREEN);
        PumpMessages(kStepMs);
    }
    m_window.SetSearchReady(true);
}

void CMainEmergency::Hear(const CMainWindowNotices::LostSiteClosed&) {
    m_window.StopTimer(mainwnd::kEmergencyEndTimer);
    m_alarm.DisplayEnded();
}
