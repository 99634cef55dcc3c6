// The main window as the connection procedures reach it (CConnectMainWindow): the part's own
// connection state, and the window's title, buttons, warning window and lists.
#include "source/center/shell/windows/DizudeDlg.h"
#include "source/center/shell/windows/MainConnect.h"
#include "source/center/shell/windows/MainSiteLoss.h"

#include "source/center/common/StationFlags.h"
#include "source/center/common/windows/WarningDlg.h"
#include "source/center/connect/windows/ConnectDialogs.h"
#include "source/center/session/SecureChInfo.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"
#include "source/center/shell/windows/DizudeApp.h"
#include "source/center/shell/windows/DizudeOptionsLink.h"

#include <cstring>

// Lets the connection procedures and their dialogs act on the main window without knowing its
// class. Calls about the connection's state go to the owning CMainConnect, while those about the
// title, buttons, lists and options go to the dialog. The object keeps only references to the two,
// so both must outlive it. MakeHost at the end builds it and hands it to the procedures, which
// must happen before they can reach the window.
class CMainConnect::Host : public CConnectMainWindow {
public:
    Host(CMainConnect& part, CDizudeDlg& dlg) : m_part(part), m_dlg(dlg) {}

    void SetSiteTitle(const std::string& title) override {
        m_dlg.Title().Set(title);
        // Kept beside the window's own title because GetSiteTitle answers from this copy.
        m_part.m_strSiteTitle = title;
    }
    void ShowStatusBars(bool show) override { m_dlg.ShowStatusBars(show ? SW_SHOW : SW_HIDE); }
    // The sessions push their live frames into the window's queue, which the decode thread drains.
    CFrameQueue* GetLiveFrameQueue() override { return &m_dlg.GetLiveView().FrameQueue(); }
    void EnableSiteCameraButtons() override {
        // Without a current store this is false, so buttons 8 to 15 stay disabled whatever the
        // mask says.
        const bool sixteen = g_pCurSiteStore && g_pCurSiteStore->m_nCcValue == 1;
        const WORD present = currentsite::PresentCameraMask();
        // Bit n of the mask stands for button n. A mask of 0x0101 enables button 0, and button 8
        // only when sixteen is true; the other buttons are disabled.
        for (int n = 0; n < 16; ++n)
            if (CWnd* w = m_dlg.GetDlgItem(IDC_CAMERA_FIRST + n))
                w->EnableWindow((present & (1u << n)) && (sixteen || n < 8) ? TRUE : FALSE);
    }
    void CloseCurrentSite() override { m_part.CloseCurrentSite(); }
    void SetConnectFinished(int value) override { m_part.m_bConnectFinished = value; }
    int GetConnectFinished() override { return m_part.m_bConnectFinished; }
    bool IsConnecting() override { return m_dlg.m_bConnecting != 0; }
    void ClearConnecting() override { m_dlg.m_bConnecting = 0; }
    CSecureChInfo* GetSecureChInfo(int slot) override {
        // Valid slots run from 0 to kSiteSlots - 1; before MakeHost has made the array the answer
        // is null for these too.
        if (slot < 0 || slot >= CDizudeDlg::kSiteSlots || !m_part.m_pSecureChInfo)
            return nullptr;
        return &m_part.m_pSecureChInfo[static_cast<size_t>(slot)];
    }
    void ShowWarning(const std::string& text) override {
        // The warning window is made at the first warning and reused afterwards. It is stored only
        // once Create has succeeded, so after a failure the member stays empty and the next
        // warning tries again.
        if (!m_dlg.m_pWarningDlg) {
            auto warning = std::make_unique<CWarningDlg>(&m_dlg);
            if (!warning->Create(&m_dlg))
                return;
            m_dlg.m_pWarningDlg = std::move(warning);
        }
        auto* warning = static_cast<CWarningDlg*>(m_dlg.m_pWarningDlg.get());
        warning->SetMessage(text);
        warning->ShowWindow(SW_SHOW);
        // Raises the window above the others even if it was already open; the flags keep its place
        // and size, so the zeros are ignored.
        warning->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    }
    void SetWatermark(const uint8_t (&setting)[12], const uint8_t (&record)[16]) override {
        std::memcpy(m_part.m_abWatermarkSetting, setting, sizeof setting);
        std::memcpy(m_part.m_abWatermarkRecord, record, sizeof record);
    }
    void SaveQtxSiteId(const std::string& siteId, const std::string& qtxId) override {
        m_dlg.SiteList().SaveQtxSiteId(siteId, qtxId);
    }
    // The leading :: is needed: without it the method would call itself without end.
    int GetOemType() override { return ::GetOemType(); }
    bool IsLanConnection() override { return m_dlg.IsLanMode(); }
    bool IsCommandLineConnect() override { return g_bCommandLineConnect != 0; }
    void GetCommandLineSite(std::string& siteId, std::string& address, std::string& name) override {
        siteId.clear();
        address.clear();
        name.clear();
        // With an application object of another class the three strings stay empty, as cleared
        // above.
        if (auto* app = dynamic_cast<CDizudeApp*>(AfxGetApp())) {
            const auto field = [&](int i) {
                // The length is bounded because a field filled to its last byte has no terminating
                // zero.
                return std::string(app->m_aszWebFields[i], strnlen(app->m_aszWebFields[i], kWebFieldSize));
            };
            siteId = field(0);
            address = field(1);
            name = field(2);
        }
    }
    bool IsAutoConnectEnabled() override { return m_dlg.SiteLoss().AutoConnect().IsEnabled(); }
    bool IsAutoConnectRunning() override { return m_dlg.SiteLoss().AutoConnect().IsRunning(); }
    void AddAutoConnectSite(const CSiteInfo& site, uint16_t cameraMask) override {
        // Zeroed first, so that members not set below do not carry stray values into the list.
        tagAUTO_CONNECT_ITEM item{};
        item.SiteInfo = site;
        item.wCameraMask = cameraMask;
        m_dlg.SiteLoss().AutoConnect().Add(&item, 0);
    }
    void HangUpLine() override { m_part.m_Connect.HangUp(); }
    void TakeDisplayOptions(int32_t reconnectSec, uint32_t flags) override {
        m_dlg.m_pOptionsLink->TakeDisplayOptions(reconnectSec, flags);
    }

private:
    CMainConnect& m_part;
    CDizudeDlg& m_dlg;
};

void CMainConnect::MakeHost() {
    // The order matters: the dialogs take the host's pointer, so the host is made before them, and
    // SetHost comes last, when both exist. The procedures get plain pointers, while ownership
    // stays with the members here.
    m_pSecureChInfo = std::make_unique<CSecureChInfo[]>(CDizudeDlg::kSiteSlots);
    m_pConnectHost = std::make_unique<Host>(*this, m_dlg);
    auto windows = std::make_unique<CConnectDialogs>(&m_dlg, m_pConnectHost.get());
    // Done before the move, while the pointer still has the CConnectDialogs type; the member holds
    // it as CConnectWindows.
    windows->SetOptionsHost(m_dlg.m_pOptionsLink.get(), GetOemType(), IsLiteType() != 0);
    m_pConnectWindows = std::move(windows);
    m_Connect.SetHost(m_pConnectHost.get(), m_pConnectWindows.get());
}
