/*
 * Runs the page where the operator picks one of three date layouts or opens the port dialog.
 * OnInitDialog fills the combo box and selects the format the host holds; OnOK gives the choice
 * back to the host first and then writes it to disk. The format is the combo box index throughout,
 * so the order of kFormatTexts also fixes what the saved number means.
 */
#include "source/center/look/windows/SetupEtc.h"

#include "platform/base/FileWrite.h"
#include "platform/strings/ResString.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/MessageBox.h"
#include "source/center/common/AppUtil.h"
#include "source/center/look/ProductTitle.h"
#include "source/center/look/SkinInfo.h"
#include "source/center/look/windows/LocalOptionsHost.h"
#include "source/center/look/windows/NetworkPortDlg.h"

#include <filesystem>

namespace {

constexpr ui::DlgItem kItems[] = {
    {ui::Ctl::Button, CSetupEtc::IDC_PORTS, 35, 76, 93, 15, "Network Port Setting", WS_VISIBLE | WS_TABSTOP},
    {ui::Ctl::Static, IDC_STATIC, 8, 108, 228, 1, "", WS_VISIBLE | SS_ETCHEDHORZ},
    {ui::Ctl::Static, CSetupEtc::IDC_CLOCK_LABEL, 11, 123, 70, 9, "Clock display format",
     WS_VISIBLE | SS_LEFT},
    {ui::Ctl::ComboBox, CSetupEtc::IDC_CLOCK_FORMAT, 87, 121, 70, 52, "",
     WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST},
};
constexpr ui::DlgTemplate kTemplate{CSetupEtc::IDD,        0,       0, 243,   164, "Other",
                                    WS_CHILD | DS_CONTROL, nullptr, 0, kItems};

// The formats in their order: 0 "YYYY/MM/DD", 1 "MM/DD/YYYY", 2 "DD/MM/YYYY".
constexpr UINT kFormatTexts[] = {65359, 65360, 65361};

} // namespace

CSetupEtc::CSetupEtc(CLocalOptionsHost& host) : CPropertyPage(kTemplate), m_host(host) {
    MapCommand(IDC_PORTS, &CSetupEtc::OnPorts);
}

void CSetupEtc::DoDataExchange(CDataExchange* dx) {
    CPropertyPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_CLOCK_FORMAT, m_formats);
}

// Shifting an unsigned copy puts the low byte first whatever the machine's byte order: format 2
// gives 02 00 00 00, and 258 would give 02 01 00 00.
std::string CSetupEtc::ClockFormatBytes(int format) {
    const auto v = static_cast<uint32_t>(format);
    return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
            static_cast<char>((v >> 16) & 0xFF), static_cast<char>((v >> 24) & 0xFF)};
}

BOOL CSetupEtc::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    // The base call above binds m_formats, so it must come first. The box has no CBS_SORT style,
    // so each text keeps the index of its format.
    for (UINT id : kFormatTexts)
        m_formats.AddString(LoadResString(id).c_str());
    m_formats.SetCurSel(m_host.GetClockFormat());
    SetDlgItemText(IDC_CLOCK_LABEL, LoadResString(64524));
    SetDlgItemText(IDC_PORTS, LoadResString(CNetworkPortDlg::IDS_CAPTION));
    return TRUE;
}

void CSetupEtc::OnPorts() {
    CNetworkPortDlg dialog(nullptr);
    dialog.DoModal();
}

void CSetupEtc::OnOK() {
    const int format = m_formats.GetCurSel();
    // With nothing selected the index is negative, and neither the host nor the file is touched.
    if (format < 0)
        return;
    m_host.SetClockFormat(format);
    const std::filesystem::path path = LocalFilePath(GetAppDirectory() + kClockFormatFile);
    std::error_code ec;
    // The error code is not looked at: a folder that could not be made shows up as a failed write
    // below.
    std::filesystem::create_directories(path.parent_path(), ec);
    if (!plat::ReplaceFileContents(path, ClockFormatBytes(format), 0644)) {
        // The main window keeps the new format for this run.
        const std::string caption = ProductTitle();
        ::MessageBox(m_hWnd, LoadResString(IDS_UNABLE_TO_WRITE), caption.empty() ? nullptr : caption.c_str(),
                     MB_OK);
    }
}

void CSetupEtc::OnCancel() {
    CPropertyPage::OnCancel();
}
