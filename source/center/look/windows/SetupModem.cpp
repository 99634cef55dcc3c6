/*
 * Shows and changes how the station connects, by modem or over a LAN. OnInitDialog probes the
 * modems, loads the stored type and fills the controls; the radio button handlers then only record
 * the click and enable or grey the modem fields. Nothing is passed to the host or saved until
 * OnOK, which hands over the mode, saves the type, refreshes the host and notifies the monitor.
 * The radio index in m_typeIndex doubles as the stored connection type.
 */
#include "source/center/look/windows/SetupModem.h"

#include "platform/base/Event.h"
#include "platform/base/LocalMessage.h"
#include "platform/strings/ResString.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/EventLoop.h"
#include "platform/ui/MessageBox.h"
#include "source/center/common/AppUtil.h"
#include "source/center/look/ProductTitle.h"
#include "source/center/look/SkinInfo.h"
#include "source/center/look/windows/LocalOptionsHost.h"

#include <cstring>
#include <fstream>
#include <thread>

namespace {

// The template's controls that only this file names.
constexpr int IDC_LEASED_CIRCUIT = 2064;
constexpr int IDC_ISDN = 2066;

constexpr DWORD kRadio = WS_TABSTOP | BS_AUTORADIOBUTTON;
constexpr DWORD kShownEdit = WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL | ES_READONLY;

// The order of the radio buttons matters: WS_GROUP on the dial-up button starts the group and
// WS_GROUP on the modem label ends it, so DDX_Radio counts dial-up 0, leased circuit 1, ISDN 2 and
// LAN 3. Removing a hidden button would shift LAN away from its connection type.
constexpr ui::DlgItem kItems[] = {
    {ui::Ctl::Button, CSetupModem::IDC_TYPE_GROUP, 10, 5, 214, 48, "Type of connection",
     WS_VISIBLE | BS_GROUPBOX},
    {ui::Ctl::Button, CSetupModem::IDC_DIAL_UP, 19, 21, 194, 8, "PSTN/ISDN(NO ROUTER)",
     WS_VISIBLE | kRadio | WS_GROUP},
    // The leased-circuit and ISDN choices stay hidden.
    {ui::Ctl::Button, IDC_LEASED_CIRCUIT, 19, 21, 194, 8, "LEASED CIRCUIT", kRadio},
    {ui::Ctl::Button, IDC_ISDN, 19, 21, 194, 8, "ISDN", kRadio},
    {ui::Ctl::Button, CSetupModem::IDC_LAN, 19, 36, 194, 9, "LAN/ISDN(ROUTER)/LEASED CIRCUIT(ROUTER)",
     WS_VISIBLE | kRadio},
    {ui::Ctl::Static, CSetupModem::IDC_MODEM_LABEL, 11, 62, 86, 8, "Installed modem name",
     WS_VISIBLE | WS_GROUP},
    {ui::Ctl::Edit, CSetupModem::IDC_MODEM_NAME, 11, 72, 191, 14, "", kShownEdit},
    {ui::Ctl::Static, CSetupModem::IDC_INIT_LABEL, 11, 90, 126, 8, "Initialization string", WS_VISIBLE},
    {ui::Ctl::Edit, CSetupModem::IDC_INIT_STRING, 11, 98, 191, 14, "", kShownEdit},
    {ui::Ctl::Static, CSetupModem::IDC_PORT_LABEL, 10, 120, 90, 8, "Port and Bps", WS_VISIBLE},
    {ui::Ctl::Edit, CSetupModem::IDC_PORT, 11, 131, 66, 14, "", kShownEdit},
};
constexpr ui::DlgTemplate kTemplate{CSetupModem::IDD,      0,       0, 250,   183, "Communication Setup",
                                    WS_CHILD | DS_CONTROL, nullptr, 0, kItems};

constexpr int kModemControls[] = {CSetupModem::IDC_MODEM_NAME,  CSetupModem::IDC_MODEM_LABEL,
                                  CSetupModem::IDC_INIT_LABEL,  CSetupModem::IDC_PORT_LABEL,
                                  CSetupModem::IDC_INIT_STRING, CSetupModem::IDC_PORT};

} // namespace

CSetupModem::CSetupModem(CLocalOptionsHost& host) : CPropertyPage(kTemplate), m_host(host) {
    // The handlers leave m_typeIndex alone; OnOK reads it from the buttons. m_bChanged is not
    // cleared again, so going back to the first choice still counts as a change.
    MapCommand(IDC_DIAL_UP, [this] {
        m_bLanMode = 0;
        m_bChanged = 1;
        EnableModemControls(TRUE);
    });
    MapCommand(IDC_LAN, [this] {
        m_bLanMode = 1;
        m_bChanged = 1;
        EnableModemControls(FALSE);
    });
}

void CSetupModem::DoDataExchange(CDataExchange* dx) {
    CPropertyPage::DoDataExchange(dx);
    DDX_Radio(dx, IDC_DIAL_UP, m_typeIndex);
}

void CSetupModem::EnableModemControls(BOOL enable) {
    for (int id : kModemControls)
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(enable);
}

BOOL CSetupModem::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    UpdateData(TRUE);
    // Finding the modems talks to every candidate line: a worker does it while the window keeps
    // its loop turning; the list then answers from what it found.
    plat::Event probed(true, false);
    int modems = 0;
    std::thread worker([&] {
        modems = m_modems.GetCount();
        probed.Set();
    });
    ui::WaitPumping(probed, plat::kInfinite);
    // After this join the worker's count can be read without a lock. Setting the event is the
    // worker's last step, so the wait is short; without the join, destroying the running thread
    // object would end the program.
    worker.join();
    // Settings that cannot be loaded count as LAN. A stored type 1 or 2 selects a hidden button
    // and is treated as dial-up, since only the LAN type sets m_bLanMode.
    const int32_t type = m_settings.Load() ? m_settings.GetConnectType() : MODEM_CONNECT_LAN;
    m_typeIndex = type;
    m_bLanMode = type == MODEM_CONNECT_LAN ? 1 : 0;

    SetDlgItemText(IDC_DIAL_UP, LoadResString(64506));
    SetDlgItemText(IDC_LAN, LoadResString(64509));
    if (modems > 0) {
        // The device of the host's dial entry comes first; the first modem found is only the
        // fallback.
        std::string name = m_host.GetDialEntryDeviceName();
        if (name.empty())
            name = m_modems.GetFirstModem();
        SetDlgItemText(IDC_MODEM_NAME, name);
        SetDlgItemText(IDC_INIT_STRING, m_modems.BuildInitString(name, -1));
        // Port COM3 at 57600 would show as "COM3 &57600".
        SetDlgItemText(IDC_PORT, m_modems.GetPortName(m_modems.FindModem(name)) + " &" +
                                     std::to_string(m_modems.GetBaudRate(name)));
    } else {
        SetDlgItemText(IDC_MODEM_NAME, LoadResString(IDS_NO_MODEM));
        SetDlgItemText(IDC_INIT_STRING, "");
        SetDlgItemText(IDC_PORT, "");
    }
    SetDlgItemText(IDC_MODEM_LABEL, LoadResStringEnglishFor(64613));
    SetDlgItemText(IDC_INIT_LABEL, LoadResStringEnglishFor(64614));
    SetDlgItemText(IDC_PORT_LABEL, LoadResStringEnglishFor(64615));
    SetDlgItemText(IDC_TYPE_GROUP, LoadResString(64512));
    EnableModemControls(m_bLanMode ? FALSE : TRUE);
    UpdateData(FALSE);
    return TRUE;
}

void CSetupModem::NotifyStatusMonitor() {
    std::ifstream in(LocalFilePath(GetAppDirectory() + kMonitorPidFile), std::ios::binary);
    if (!in)
        return;
    std::string title(kMonitorTitleLimit, '\0');
    in.read(title.data(), static_cast<std::streamsize>(title.size()));
    // Two cuts: first to the bytes really read, then at the first NUL. A file holding "abc", a NUL
    // and "xy" is read as 6 bytes and leaves "abc".
    title.resize(static_cast<size_t>(in.gcount()));
    title.resize(strnlen(title.c_str(), title.size()));
    // Used only as a title: a post, which never waits for the monitor.
    if (!title.empty())
        plat::PostLocalMessage(title, WM_CONNECT_TYPE_CHANGED, 0, 0);
}

void CSetupModem::OnOK() {
    UpdateData(TRUE);
    // The host gets the mode even when nothing was clicked, and ahead of the layout and site list
    // calls below, which are meant for the new mode.
    m_host.SetLanMode(m_bLanMode != 0);
    if (m_bChanged) {
        m_settings.SetConnectType(m_typeIndex);
        if (!m_settings.Save()) {
            // The mode still changes for this run; the operator learns that it was not kept.
            const std::string caption = ProductTitle();
            ::MessageBox(m_hWnd, LoadResString(IDS_UNABLE_TO_WRITE),
                         caption.empty() ? nullptr : caption.c_str(), MB_OK);
        }
        m_host.ShowLiveLayout();
        NotifyStatusMonitor();
        m_host.LoadSiteList();
    }
    UpdateData(FALSE);
}
