// The main window's share of an alarm on the emergency-connect port: the window comes up, the
// alarming site is connected in the first context, in a new one, or found open already (and then
// shown with the rights it has; the alarm is refused when every context is in use), its sound
// plays for the time autolink.dat gives it, and its camera is latched and shown, the mosaic left
// or entered as the alarm needs. The handler keeps the event loop turning; the window's emergency
// part (EmergencyAlarm.h) keeps the alarm's state and decides its steps, and its in-progress flag
// keeps a second alarm from starting a connection while the first one is made.
#include "source/center/shell/windows/DizudeDlg.h"
#include "source/center/shell/windows/MainConnect.h"

#include "source/center/common/AppUtil.h"
#include "source/center/common/EmergencyRecord.h"
#include "source/center/connect/ConnectProcedure.h"
#include "source/center/connect/windows/SiteTreeDlg.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"

#include <algorithm>

namespace {

constexpr const char* kAutoLinkFile = "\\data\\autolink.dat";
constexpr uint32_t kStepMs = 100;
constexpr uint32_t kScreenPauseMs = 1000;
// A connection procedure that runs longer than this many steps no longer holds the alarm back.
constexpr int kConnectWaitSteps = 600;

} // namespace

void CDizudeDlg::RunConnectEmergency(const std::string& address, const EMERGENCY_RECORD& record) {
    m_pConnect->Procedure().ConnectEmergency(address, reinterpret_cast<const uint8_t*>(&record));
}

void CDizudeDlg::PlayAlarmSound(const std::string& file) {
    m_Emergency.PlaySound(file);
}

void CDizudeDlg::StopAlarmSound() {
    m_Emergency.StopSound();
}

namespace {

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

void CDizudeDlg::CarryOutEmergencyAlarm(const EMERGENCY_RECORD& record) {
    const std::string address = RecordText(record.szAddress);
    const std::string siteId = RecordText(record.szSiteID);
    m_Emergency.Begin();

    // A connection procedure that runs is left to end first.
    for (int step = 0; step < kConnectWaitSteps && !g_bConnectDlgClosed; ++step)
        PumpMessages(kStepMs);

    // The window comes up in front of whatever covered it.
    if (g_bSetupSheetOpen)
        CloseRemoteSetupSheet();
    if (IsIconic())
        RestoreMainWindow();
    if (m_pWarningDlg && m_pWarningDlg->m_hWnd)
        m_pWarningDlg->SendMessage(WM_COMMAND, IDOK, 0);

    // The site slot. Only a slot this alarm connected becomes an emergency slot (every right, the
    // record's site ID): a site the operator has open keeps its user, rights and site ID, and with
    // every context in use the alarm is refused rather than put over the operator's site.
    bool connectedByAlarm = false;
    const int open = FindSiteSlot(address);
    switch (m_Emergency.ChooseWay(IsSessionConnected(), g_nSiteTop, open, kMaxSiteContexts)) {
    case CEmergencyAlarm::Way::Busy:
    case CEmergencyAlarm::Way::Refuse:
        return;
    case CEmergencyAlarm::Way::ConnectFirst:
        m_Emergency.BeginConnect();
        RunConnectEmergency(address, record);
        m_Emergency.Begin();
        PumpMessages(kStepMs);
        if (!IsSessionConnected()) {
            m_pConnect->DropFailedSlot(g_nCurSite);
            m_Emergency.EndConnect();
            return;
        }
        if (m_pSiteTreeDlg) {
            m_pSiteTreeDlg->CloseDialog();
            m_pSiteTreeDlg = nullptr;
        }
        UpdateConnectionView();
        if (!IsLanMode()) {
            m_bModemLineConnected = 1;
            SetConnectedFace(true);
        }
        m_Emergency.EndConnect();
        connectedByAlarm = true;
        break;
    case CEmergencyAlarm::Way::ShowOpen: {
        const CServiceManager* session = g_apSiteSession[open];
        if (!session || !session->IsConnected() || !session->IsLoggedIn())
            return; // still being connected
        MakeSiteCurrent(open);
        UpdateConnectionView();
        ViewerRedrawAll();
        m_Emergency.Begin();
        break;
    }
    case CEmergencyAlarm::Way::ConnectNew: {
        if (!OpenSiteContext(this))
            return;
        const int fresh = g_nCurSite;
        m_Emergency.BeginConnect();
        RunConnectEmergency(address, record);
        PumpMessages(kStepMs);
        m_Emergency.EndConnect();
        if (!IsSessionConnected()) {
            m_pConnect->DropFailedSlot(fresh);
            return;
        }
        UpdateConnectionView();
        ViewerRedrawAll();
        connectedByAlarm = true;
        break;
    }
    }
    // An alarm that found its site open acts as an emergency slot only when an alarm opened it.
    const bool emergencySlot =
        CEmergencyAlarm::IsEmergencySlot(connectedByAlarm, g_SiteContexts.IsAlarmSlot(g_nCurSite));

    m_bSearchReady = 0;

    // The site's alarm sound for its time, or the sound of an unknown site.
    if (m_pConnect->ConnectFinished()) {
        const CEmergencyAlarm::Sound sound = m_Emergency.SoundFor(GetAppDirectory() + kAutoLinkFile, siteId);
        PlayAlarmSound(sound.file);
        SetTimer(mainwnd::kAlarmSoundTimer, EmergencyTimerMs(sound.seconds));
    }

    if (m_bSearchLayout) {
        m_bSearchReady = 1;
        return;
    }
    const int camera = record.nCamera;
    const bool validCamera = CEmergencyAlarm::IsValidCamera(camera);
    if (m_Emergency.LeavesMosaicFirst(g_bCurrentScreen != 0, g_pCurSiteStore != nullptr,
                                      g_pCurSiteStore ? g_pCurSiteStore->m_wCameraMask1 : 0, camera)) {
        PumpMessages(kScreenPauseMs);
        RunCommand(IDC_CURRENT_SCREEN); // leaves the mosaic
    }

    if (connectedByAlarm) {
        g_SiteContexts.MarkAlarmSlot(g_nCurSite);
        LoadAutoLink(siteId);
        if (g_pCurSiteStore && g_pCurSiteStore->m_pSiteInfo)
            SetRecordText(g_pCurSiteStore->m_pSiteInfo->szSiteID, siteId);
    }

    if (validCamera) {
        CSkinButton* button = GetSkinButton(IDC_CAMERA_FIRST + camera);
        if (button && !button->IsLatched()) {
            button->SetLatched(true);
            RunCommand(IDC_CAMERA_FIRST + camera);
        }
    }
    // The end of the display disconnects the current site: never one the operator opened.
    if (const uint32_t endMs = m_Emergency.ArmDisplayEnd(record.nDisplaySecs, emergencySlot)) {
        KillTimer(mainwnd::kEmergencyEndTimer);
        SetTimer(mainwnd::kEmergencyEndTimer, endMs);
    }
    if (m_Emergency.EntersMosaic(g_bCurrentScreen != 0)) {
        PumpMessages(kScreenPauseMs);
        RunCommand(IDC_CURRENT_SCREEN);
        PumpMessages(kStepMs);
    }
    m_bSearchReady = 1;
}
