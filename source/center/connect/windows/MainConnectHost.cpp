// The main window as the connection procedures reach it (CConnectMainWindow): the part's own
// connection state, and the window's title, buttons, warning window and lists.
#include "source/center/connect/windows/MainConnect.h"

#include "source/center/common/StationFlags.h"
#include "source/center/connect/AutoConnectList.h"
#include "source/center/connect/windows/ConnectDialogs.h"
#include "source/center/session/CurrentSite.h"
#include "source/center/session/FrameQueue.h"
#include "source/center/session/SecureChInfo.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"

#include <cstring>

// Answers the connection procedures' questions and carries out their orders without showing them
// the main window's classes. Connection state, frame queue, channel records and watermark stay in
// the part, mode flags and title go through Window, and the remaining window work goes to
// ProceduresWindow. It holds references only, so all three must outlive it. MakeHost creates it
// and hands it to the procedures, which need it before they connect a site.
class CMainConnect::Host : public CConnectMainWindow {
public:
    Host(CMainConnect& part, Window& window, ProceduresWindow& procedures)
        : m_part(part), m_window(window), m_procedures(procedures) {}

    void SetSiteTitle(const std::string& title) override {
        m_window.SetTitle(title);
        m_part.m_strSiteTitle = title;
    }
    void ShowStatusBars(bool show) override { m_procedures.ShowStatusBars(show); }
    // The sessions push their live frames into the window's queue, which the decode thread drains.
    CFrameQueue* GetLiveFrameQueue() override { return &m_part.m_liveFrames; }
    void EnableSiteCameraButtons() override {
        // Called as the site is adopted, current then.
        const CSiteSetupStore* store = m_window.CurrentSite().store;
        // Without a store, or with another value, only the first eight buttons can be enabled.
        const bool sixteen = store && store->m_nCcValue == 1;
        const WORD present = currentsite::PresentCameraMask();
        // Bit n stands for button n. With a mask of 0x0101, buttons 0 and 8 are enabled for a
        // sixteen-camera site, but only button 0 otherwise.
        for (int n = 0; n < 16; ++n)
            m_procedures.EnableCameraButton(n, (present & (1u << n)) && (sixteen || n < 8));
    }
    void CloseCurrentSite() override { m_part.CloseCurrentSite(); }
    void SetConnectFinished(int value) override { m_part.m_bConnectFinished = value; }
    int GetConnectFinished() override { return m_part.m_bConnectFinished; }
    bool IsConnecting() override { return m_window.Now().connecting; }
    void ClearConnecting() override { m_window.SetConnecting(false); }
    // Null for a slot outside 0 to kMaxSiteContexts - 1 or before MakeHost has made the array. The
    // part keeps ownership of the entry.
    CSecureChInfo* GetSecureChInfo(int slot) override {
        if (slot < 0 || slot >= kMaxSiteContexts || !m_part.m_pSecureChInfo)
            return nullptr;
        return &m_part.m_pSecureChInfo[static_cast<size_t>(slot)];
    }
    void ShowWarning(const std::string& text) override { m_procedures.ShowWarning(text); }
    // The parameters are references to arrays, so sizeof gives the full 12 and 16 bytes; with
    // plain pointers it would give the pointer's size.
    void SetWatermark(const uint8_t (&setting)[12], const uint8_t (&record)[16]) override {
        std::memcpy(m_part.m_abWatermarkSetting, setting, sizeof setting);
        std::memcpy(m_part.m_abWatermarkRecord, record, sizeof record);
    }
    void SaveQtxSiteId(const std::string& siteId, const std::string& qtxId) override {
        m_procedures.SaveQtxSiteId(siteId, qtxId);
    }
    // The leading :: reaches the global function; without it the method would call itself without
    // end.
    int GetOemType() override { return ::GetOemType(); }
    bool IsLanConnection() override { return m_window.Now().lanMode; }
    bool IsCommandLineConnect() override { return m_window.Now().commandLineConnect; }
    void GetCommandLineSite(std::string& siteId, std::string& address, std::string& name) override {
        // Cleared first, so that a string CommandLineSite leaves untouched comes back empty and
        // not with the caller's old text.
        siteId.clear();
        address.clear();
        name.clear();
        m_procedures.CommandLineSite(siteId, address, name);
    }
    bool IsAutoConnectEnabled() override { return m_procedures.AutoConnectNow().enabled; }
    bool IsAutoConnectRunning() override { return m_procedures.AutoConnectNow().running; }
    void AddAutoConnectSite(const CSiteInfo& site, uint16_t cameraMask) override {
        m_procedures.AddAutoConnectSite(site, cameraMask);
    }
    void HangUpLine() override { m_part.m_procedure.HangUp(); }
    void TakeDisplayOptions(int32_t reconnectSec, uint32_t flags) override {
        m_procedures.TakeDisplayOptions(reconnectSec, flags);
    }

private:
    CMainConnect& m_part;
    Window& m_window;
    ProceduresWindow& m_procedures;
};

// The order matters: the dialogs take the host's pointer, and the procedures take both. SetHost
// gets raw pointers while the part keeps ownership, so neither object may be replaced while the
// procedures still use it.
void CMainConnect::MakeHost() {
    m_pSecureChInfo = std::make_unique<CSecureChInfo[]>(kMaxSiteContexts);
    m_pConnectHost = std::make_unique<Host>(*this, m_window, m_proceduresWindow);
    auto windows = std::make_unique<CConnectDialogs>(&m_window.Frame(), m_pConnectHost.get());
    // Set before the move, while the pointer still has the concrete dialog type.
    windows->SetOptionsHost(&m_optionsHost, GetOemType(), IsLiteType() != 0);
    m_pConnectWindows = std::move(windows);
    m_procedure.SetHost(m_pConnectHost.get(), m_pConnectWindows.get());
}
