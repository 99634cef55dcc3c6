// The main window's side of an alarm on the emergency-connect port (MainEmergency.h): what the
// emergency part reaches of the window, and the connection procedure and sound tests stand in for.
#include "source/center/connect/windows/MainConnect.h"
#include "source/center/shell/windows/DizudeDlgPartWindow.h"
#include "source/center/shell/windows/MainEmergency.h"

#include "source/center/common/EmergencyRecord.h"
#include "source/center/common/StationFlags.h"
#include "source/center/connect/ConnectProcedure.h"
#include "source/center/connect/windows/SiteTreeDlg.h"
#include "source/center/session/SiteContext.h"

// Adapter through which the emergency part drives the main window without knowing its class. Calls
// go straight through to the dialog, its connection object or its live view, so the adapter keeps
// no state of its own beyond the dialog reference. MakeEmergencyPart builds the adapter first and
// then the part that works through it. Emergency() dereferences that part unchecked, so it may be
// called only afterwards.
class CDizudeDlg::EmergencyWindow : public CDizudeDlg::PartWindow<CMainEmergency::Window> {
public:
    using PartWindow::PartWindow;

    void DropFailedSlot(int slot) override { m_dlg.Connect().DropFailedSlot(slot); }
    bool IsConnectFinished() override { return m_dlg.Connect().ConnectFinished() != 0; }

    void BringToFront() override {
        if (g_bSetupSheetOpen)
            m_dlg.CloseSetupSheet();
        if (m_dlg.IsIconic())
            m_dlg.RestoreMainWindow();
        // SendMessage returns only after the warning has handled its OK, so the command is dealt
        // with before the caller goes on.
        if (m_dlg.m_pWarningDlg && m_dlg.m_pWarningDlg->m_hWnd)
            m_dlg.m_pWarningDlg->SendMessage(WM_COMMAND, IDOK, 0);
    }
    void RunConnectEmergency(const std::string& address, const EMERGENCY_RECORD& record) override {
        m_dlg.RunConnectEmergency(address, record);
    }
    void ShowFirstSiteConnected() override {
        if (m_dlg.m_pSiteTreeDlg) {
            m_dlg.m_pSiteTreeDlg->CloseDialog();
            // Cleared so that a later call does not close the same dialog again.
            m_dlg.m_pSiteTreeDlg = nullptr;
        }
        m_dlg.UpdateConnectionView();
        if (!m_dlg.IsLanMode()) {
            m_dlg.m_bModemLineConnected = 1;
            m_dlg.SetConnectedFace(true);
        }
    }
    void ShowCurrentSite() override {
        m_dlg.UpdateConnectionView();
        m_dlg.LiveCalls().ViewerRedrawAll();
    }
    // The leading :: is needed: inside the class the plain name finds this method, not the global
    // function.
    bool OpenSiteContext() override { return ::OpenSiteContext(&m_dlg); }
    void SetSearchReady(bool ready) override { m_dlg.m_bSearchReady = ready ? 1 : 0; }
    bool IsSearchLayout() override { return m_dlg.m_bSearchLayout != 0; }
    void PlayAlarmSound(const std::string& file) override { m_dlg.PlayAlarmSound(file); }
    void ShowWarning(const std::string& text) override { m_dlg.ShowWarning(text); }
    bool LoadAutoLink(const std::string& siteId) override { return m_dlg.Connect().LoadAutoLink(siteId); }
    void LatchCamera(int camera) override {
        CSkinButton* button = m_dlg.GetSkinButton(IDC_CAMERA_FIRST + camera);
        // The latch is set before the command runs because OnCameraButton reads it as the wanted
        // state: camera 3 latched means "add camera 3". A button already latched is left alone.
        if (button && !button->IsLatched()) {
            button->SetLatched(true);
            m_dlg.RunCommand(IDC_CAMERA_FIRST + camera);
        }
    }
};

void CDizudeDlg::MakeEmergencyPart() {
    auto& window = KeepPartWindow(std::make_unique<EmergencyWindow>(*this));
    m_pEmergencyPart = std::make_unique<CMainEmergency>(window, m_Emergency, m_Notices);
}

CMainEmergency& CDizudeDlg::Emergency() {
    return *m_pEmergencyPart;
}

void CDizudeDlg::RunConnectEmergency(const std::string& address, const EMERGENCY_RECORD& record) {
    // The record goes on as raw bytes with no length beside it, so its layout matters to the
    // receiver.
    m_ConnectProcedure.ConnectEmergency(address, reinterpret_cast<const uint8_t*>(&record));
}

void CDizudeDlg::PlayAlarmSound(const std::string& file) {
    m_Emergency.PlaySound(file);
}
