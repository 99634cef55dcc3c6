#include "source/center/shell/windows/DizudeApp.h"

#include "platform/base/FileLookup.h"
#include "platform/base/LocalMessage.h"
#include "platform/base/Settings.h"
#include "platform/base/StartupTrace.h"
#include "platform/strings/ResString.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/Resources.h"
#include "platform/ui/ScreenCaps.h"
#include "source/center/common/AppUtil.h"
#include "source/center/common/LanguageName.h"
#include "source/center/common/ProgramDrive.h"
#include "source/center/common/StationFlags.h"
#include "source/center/look/LayoutTable.h"
#include "source/center/look/ProductTitle.h"
#include "source/center/look/SkinInfo.h"
#include "source/center/look/windows/SetupCamera.h"
#include "source/center/look/windows/SplashLogoWnd.h"
#include "source/center/session/Unzipper.h"
#include "source/center/shell/OrderlyEnd.h"
#include "source/center/shell/windows/AgreementDlg.h"
#include "source/center/shell/windows/DizudeSkinDlg.h"
#include "source/center/users/AccountFile.h"
#include "source/center/users/windows/LoginDlg.h"
#include "source/center/users/windows/NewAccountDlg.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>

namespace {

constexpr UINT kCenterConnectTimerMs = 2000;

// The marker a CD carries in its root, and the variant it names, in the order they are looked for.
struct CD_MARKER {
    const char* name;
    int oemCode;
};
constexpr std::array<CD_MARKER, 7> kCdMarkers{{
    {"Pentrix_Dizude", OEM_DEFAULT},
    {"Pentrix_lite_Dizude", OEM_DEFAULT},
    {"YELTA_Dizude", OEM_202},
    {"TORVEL_Dizude", OEM_201},
    {"ZEQ_Dizude", OEM_203},
    {"SV_Dizude", OEM_204},
    {"SV_lite_Dizude", OEM_204},
}};

constexpr const char* kPortKey = "SOFTWARE\\ZER4\\PORT";
constexpr const char* kControlPortValue = "Main_Control_Port";
constexpr const char* kVideoPortValue = "Main_Video_Port";
constexpr const char* kOemValue = "COemType";
constexpr const char* kVersionKey = "software\\zer4\\Settings";
constexpr const char* kVersionValue = "Pentrix Dizude Version";
constexpr const char* kAgreementFile = "\\Data\\LAgreement.ini";
constexpr const char* kPidFile = "\\data\\PID.dat";
constexpr size_t kPidFileBytes = 1024;
constexpr size_t kFirstLineBytes = 64;
constexpr UINT kIdsLanguage = 64585;

// The command line's requests to a running copy, in the order they are looked for.
constexpr std::array<std::pair<const char*, uintptr_t>, 3> kHandOverRequests{
    {{"/L", 1}, {"/S", 2}, {"/C", 3}}};

bool HasValue(const char* key, const char* name) {
    plat::RegValue value;
    return plat::Settings::QueryValue(plat::Hive::LocalMachine, key, name, value) == plat::kRegOk;
}

// Captioned as every box of the client: with the product title (ProductTitle).
int ShowMessage(const std::string& text, UINT type = MB_OK) {
    return ::MessageBox(nullptr, text, nullptr, type);
}

} // namespace

CDizudeApp::CDizudeApp() : CWinApp(kAppName) {
    // Every message box of the client that names no caption of its own, the libraries' notices
    // among them, is captioned with the skin record's product title.
    ui::SetApplicationTitleSource(&ProductTitle);
}

CDizudeApp::~CDizudeApp() {
    StopEmergencyListener();
    FreeWindowsAndRecords();
    ui::SetApplicationTitle(std::string());
}

bool CDizudeApp::IsRunFromCd() {
    return RunsFromCdRom();
}

INT_PTR CDizudeApp::RunAgreementDialog() {
    CAgreementDlg dlg;
    return dlg.DoModal();
}

bool CDizudeApp::AccountFileExists() {
    std::error_code ec;
    const auto size = std::filesystem::file_size(users::AccountFilePath(), ec);
    return !ec && size > 0;
}

INT_PTR CDizudeApp::RunNewAccountDialog() {
    CNewAccountDlg dlg;
    return dlg.DoModal();
}

INT_PTR CDizudeApp::RunLoginDialog() {
    CLoginDlg dlg;
    return dlg.DoModal();
}

bool CDizudeApp::RunAccountStep() {
    if (!AccountFileExists())
        return RunNewAccountDialog() == IDOK;
    users::AccountFileLines lines;
    if (users::ReadAccountFile(lines) != 0) {
        ShowMessage(LoadResString(IDS_COULD_NOT_OPEN_FILE));
        return false;
    }
    if (lines.line2 == "FALSE")
        return true;
    return RunLoginDialog() == IDOK;
}

bool CDizudeApp::IsAgreementAccepted() {
    std::ifstream file(LocalFilePath(GetAppDirectory() + kAgreementFile), std::ios::binary);
    if (!file)
        return false;
    char line[kFirstLineBytes + 1] = {};
    file.read(line, kFirstLineBytes);
    const std::string_view text(line, static_cast<size_t>(file.gcount()));
    const std::string first(text.substr(0, text.find_first_of("\r\n")));
    char* end = nullptr;
    const long count = std::strtol(first.c_str(), &end, 10);
    return end != first.c_str() && count == 0;
}

void CDizudeApp::WriteInstallerDefaults() {
    if (HasValue(kStationFlagsKey, kOemValue) || HasValue(kPortKey, kControlPortValue) ||
        HasValue(kPortKey, kVideoPortValue))
        return;
    plat::Settings::SetDword(plat::Hive::LocalMachine, kStationFlagsKey, kOemValue, OEM_DEFAULT);
    plat::Settings::SetString(plat::Hive::LocalMachine, kPortKey, kControlPortValue,
                              std::to_string(kDefaultControlPort));
    plat::Settings::SetString(plat::Hive::LocalMachine, kPortKey, kVideoPortValue,
                              std::to_string(kDefaultVideoPort));
}

bool CDizudeApp::HandOverToRunningCopy() {
    std::ifstream file(LocalFilePath(GetAppDirectory() + kPidFile), std::ios::binary);
    if (!file)
        return false;
    char bytes[kPidFileBytes] = {};
    file.read(bytes, kPidFileBytes);
    const std::string_view read(bytes, static_cast<size_t>(file.gcount()));
    const std::string title(read.substr(0, read.find('\0')));
    if (title.empty() || !plat::LocalListenerExists(title))
        return false;
    // The switches as given: a lower-case "/s" asks nothing.
    for (const auto& [flag, request] : kHandOverRequests)
        if (m_lpCmdLine.find(flag) != std::string::npos) {
            plat::PostLocalMessage(title, WM_ACTIVATE_PROGRAM, request, 0);
            break;
        }
    return true;
}

bool CDizudeApp::CheckScreen() {
    const int width = ui::ScreenDeviceCaps(HORZRES);
    (void)ui::ScreenDeviceCaps(VERTRES); // read as the check always did, not tested
    const int bits = ui::ScreenDeviceCaps(BITSPIXEL);
    const bool narrow = width < kMinScreenWidth;
    const bool shallow = bits < kMinBitsPerPixel;
    if (!narrow && !shallow)
        return true;
    ShowMessage(LoadResString(narrow && shallow ? IDS_SCREEN_BOTH
                              : narrow          ? IDS_SCREEN_WIDTH
                                                : IDS_SCREEN_DEPTH));
    return false;
}

BOOL CDizudeApp::InitInstance() {
    // 1. Another copy holds the marker: end without a word.
    if (!m_pInstanceMutex || m_pInstanceMutex->IsAlreadyRunning())
        m_pInstanceMutex = std::make_unique<CInstanceMutex>(kInstanceMutexName);
    if (m_pInstanceMutex->IsAlreadyRunning())
        return FALSE;
    // The temporary files of an unpack that a past run did not finish (a database can be some
    // hundred megabytes).
    RemoveUnpackLeftovers();
    // 2.
    m_bSwitchD = 0;
    m_bSwitchL = 0;

    // 4. From a CD the variant comes from the marker in the root of the CD's drive, wherever on
    // it the program lies.
    const bool fromCd = IsRunFromCd();
    if (fromCd) {
        const std::filesystem::path driveRoot = ProgramDriveRoot();
        const auto marker = std::find_if(kCdMarkers.begin(), kCdMarkers.end(), [&](const CD_MARKER& m) {
            std::error_code ec;
            return std::filesystem::exists(plat::ResolveBelow(driveRoot, m.name), ec);
        });
        if (marker == kCdMarkers.end()) {
            ShowMessage(kInitErrorText);
            return FALSE;
        }
        m_nOemCode = marker->oemCode;
    } else {
        // A new station has none of the values the installer writes: it receives them once, so
        // that the start does not refuse every new machine.
        WriteInstallerDefaults();
        // 5. The terms, in the default variant, until they have been accepted.
        if (GetOemType() == OEM_DEFAULT && !IsAgreementAccepted() && RunAgreementDialog() != IDOK)
            return FALSE;
        // 6. The station's account: made on the first run, else asked for unless line 2 says
        // the client starts without it.
        if (!RunAccountStep())
            return FALSE;
        // 7-8. The station's key and its variant code.
        if (!plat::Settings::KeyExists(plat::Hive::LocalMachine, kStationFlagsKey)) {
            ShowMessage(kInitErrorText);
            return FALSE;
        }
        plat::RegValue value;
        if (plat::Settings::QueryValue(plat::Hive::LocalMachine, kStationFlagsKey, "coemtype", value) !=
                plat::kRegOk ||
            value.data.size() != sizeof(uint32_t)) {
            ShowMessage(kInitErrorText);
            return FALSE;
        }
        uint32_t code = 0;
        std::copy(value.data.begin(), value.data.end(), reinterpret_cast<uint8_t*>(&code));
        m_nOemCode = static_cast<int32_t>(code);
        // 9.
        if (!CheckImagingRuntime())
            return FALSE;
    }

    // 10. A copy whose window is up takes over.
    if (HandOverToRunningCopy())
        return FALSE;

    // 11. The command-line connect mode, in one copy of the installed program only.
    if (const size_t web = m_lpCmdLine.find("WEB"); web != std::string::npos) {
        bool webMode = false;
        if (!ParseWebCommandLine(std::string_view(m_lpCmdLine).substr(web), m_aszWebFields, webMode))
            return FALSE;
        m_bWebMode = webMode ? 1 : 0;
        g_bCommandLineConnect = m_bWebMode;
        const std::string module = GetMainModuleName();
        if (!module.empty() && CountProcessesNamed(module) > 1)
            return FALSE;
    }

    // 12-13. The screen; the sockets need no start here.
    if (!CheckScreen())
        return FALSE;

    // 14. The language and the skin pictures' folder.
    g_strLanguage = LoadResString(kIdsLanguage);
    g_strImageDir = (ui::ArtworkFolder() / "image").string();

    // 15. The records and the window of the variant.
    m_pSkinInfo = CreateSkinInfo(m_nOemCode);
    if (!m_pSkinInfo) {
        ShowMessage(kInitErrorText);
        return FALSE;
    }
    m_pLayoutTable = std::make_unique<CLayoutTable>();
    g_pLayoutTable = m_pLayoutTable.get();
    g_pSkinInfo = m_pSkinInfo.get();
    m_pMainDlg = std::make_unique<CDizudeSkinDlg>();

    // 16. The camera tree window; the logo comes up with the main window.
    m_pSetupCamera = std::make_unique<CSetupCamera>();
    g_pSetupCamera = m_pSetupCamera.get();
    CSplashLogoWnd::EnableSplash(true);

    // 17. The program's version for the station's other programs.
    plat::Settings::SetString(plat::Hive::LocalMachine, kVersionKey, kVersionValue,
                              LoadResString(IDS_VERSION));

    // 18-19. The main window, modeless, at the screen's top-left corner.
    m_pMainWnd = m_pMainDlg.get();
    if (!m_pMainDlg->Create()) {
        m_pMainWnd = nullptr;
        FreeWindowsAndRecords();
        return FALSE;
    }
    m_pMainDlg->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    m_pMainDlg->ShowWindow(SW_SHOW);
    plat::StartupMark("main window created and shown");

    // 20. The camera tree beside it, owned by it: it stands over the main window, never over other
    // programs' windows.
    if (m_pSetupCamera->Create(m_pMainDlg.get())) {
        m_pSetupCamera->PlaceWindow();
    } else {
        m_pSetupCamera.reset();
        g_pSetupCamera = nullptr;
    }
    plat::StartupMark("camera tree window created");

    // 22. "/D" in any case: the site handed over in CenterDConnect.dat is connected shortly.
    std::string upper = m_lpCmdLine;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (upper.find("/D") != std::string::npos) {
        m_bSwitchD = 1;
        m_pMainDlg->SetTimer(mainwnd::kCenterConnectTimer, kCenterConnectTimerMs);
    }
    // 23. Exactly one of the other switches.
    m_bSwitchL = upper.find("/L") != std::string::npos;
    m_bSwitchS = !m_bSwitchL && upper.find("/S") != std::string::npos;
    m_bSwitchC = !m_bSwitchL && !m_bSwitchS && upper.find("/C") != std::string::npos;
    return TRUE;
}

void CDizudeApp::FreeWindowsAndRecords() {
    if (m_pMainDlg) {
        if (m_pMainDlg->m_hWnd)
            m_pMainDlg->DestroyWindow();
        m_pMainDlg.reset();
    }
    if (m_pMainWnd)
        m_pMainWnd = nullptr;
    if (m_pSetupCamera) {
        if (m_pSetupCamera->m_hWnd)
            m_pSetupCamera->DestroyWindow();
        m_pSetupCamera.reset();
    }
    if (g_pSetupCamera)
        g_pSetupCamera = nullptr;
    if (g_pLayoutTable == m_pLayoutTable.get())
        g_pLayoutTable = nullptr;
    m_pLayoutTable.reset();
    if (g_pSkinInfo == m_pSkinInfo.get())
        g_pSkinInfo = nullptr;
    m_pSkinInfo.reset();
}

void CDizudeApp::OnEndRequest() {
    if (m_pMainDlg && m_pMainDlg->m_hWnd)
        RequestOrderlyEnd(m_pMainDlg.get());
    else
        CWinApp::OnEndRequest();
}

int CDizudeApp::ExitInstance() {
    // The windows go while the application's window system still exists.
    StopEmergencyListener();
    FreeWindowsAndRecords();
    return CWinApp::ExitInstance();
}
