/*
 * Fills a display page with facts about the station and the program. The constructor only keeps
 * the OEM type and the edition; OnInitDialog does the rest in one pass, combining drive lines and
 * machine facts from the look helpers with texts from the string resources. Nothing is refreshed
 * or saved afterwards.
 */
#include "source/center/look/windows/SetupSystemInfo.h"

#include "platform/strings/ResString.h"
#include "platform/ui/DataExchange.h"
#include "source/center/look/ProductTitle.h"
#include "source/center/look/SystemFacts.h"
#include "source/center/look/windows/AboutDlg.h"

namespace {

constexpr DWORD kLabel = WS_VISIBLE | SS_LEFT;

constexpr ui::DlgItem kItems[] = {
    {ui::Ctl::Static, CSetupSystemInfo::IDC_TITLE, 40, 10, 105, 8, "Dizude", kLabel},
    {ui::Ctl::Button, CSetupSystemInfo::IDC_DRIVE_GROUP, 40, 40, 140, 70, "DISK DRIVE",
     WS_VISIBLE | BS_GROUPBOX},
    {ui::Ctl::ListBox, CSetupSystemInfo::IDC_DRIVES, 45, 52, 130, 53, "",
     WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP},
    {ui::Ctl::Static, CSetupSystemInfo::IDC_COMPUTER, 185, 46, 70, 30, "", kLabel},
    {ui::Ctl::Static, CSetupSystemInfo::IDC_SYSTEM, 185, 80, 70, 30, "", kLabel},
    {ui::Ctl::Static, CSetupSystemInfo::IDC_VERSION, 91, 120, 164, 8, "", WS_VISIBLE | SS_RIGHT},
};
constexpr ui::DlgTemplate kTemplate{CSetupSystemInfo::IDD, 0,       0, 260,   140, "About",
                                    WS_CHILD | DS_CONTROL, nullptr, 0, kItems};

constexpr int kOem202 = 202;

} // namespace

CSetupSystemInfo::CSetupSystemInfo(int oemType, bool lite)
    : CPropertyPage(kTemplate), m_nOemType(oemType), m_bLite(lite) {}

void CSetupSystemInfo::DoDataExchange(CDataExchange* dx) {
    CPropertyPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_DRIVES, m_drives);
}

BOOL CSetupSystemInfo::OnInitDialog() {
    // The base call runs the data exchange that binds m_drives, so it must come before the first
    // AddString.
    CPropertyPage::OnInitDialog();
    SetDlgItemText(IDC_DRIVE_GROUP, LoadResString(IDS_DISK_DRIVE));
    for (const std::string& line : look::DriveLines([](uint32_t id) { return LoadResString(id); }))
        m_drives.AddString(line.c_str());

    // One reading serves both the system and the computer text below.
    const look::MachineFacts facts = look::ReadMachineFacts();
    SetDlgItemText(IDC_SYSTEM, look::SystemText(LoadResString(IDS_SYSTEM), facts.os));
    SetDlgItemText(IDC_COMPUTER,
                   look::ComputerText(LoadResString(IDS_COMPUTER), facts.processor, facts.memoryBytes));
    SetDlgItemText(IDC_TITLE, ProductTitle());
    std::string version =
        LoadResString(m_nOemType == kOem202 ? CAboutDlg::IDS_VERSION_OEM202 : CAboutDlg::IDS_VERSION);
    // The lite text replaces whichever version was loaded, so a lite station of OEM type 202 shows
    // kLiteVersion too.
    if (m_bLite)
        version = CAboutDlg::kLiteVersion;
    SetDlgItemText(IDC_VERSION, "Version : " + version);
    return TRUE;
}
