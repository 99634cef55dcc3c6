#include "source/center/connect/PostConnectSetup.h"

#include "platform/base/FileLookup.h"
#include "platform/base/StartupTrace.h"
#include "platform/storerecords/VIFManager.h"
#include "source/center/common/AppUtil.h"
#include "source/center/common/IniStore.h"
#include "source/center/connect/ConnectFailure.h"
#include "source/center/connect/ConnectedFile.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SessionWaits.h"
#include "source/center/users/UserExpiryList.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>

namespace {

// The setup-mode refusal of each OEM variant (each names its own server product).
struct SetupModeText {
    int oemType;
    uint32_t stringId;
};
constexpr SetupModeText kSetupModeTexts[] = {
    {203, 64663}, // "ZEQ Server is currently in Setup mode. Cannot connect at..."
    {204, 65406}, // "SV Server is currently in Setup mode. Cannot connect at t..."
    {201, 65405}, // "TORVEL Server is currently in Setup mode. Cannot connect..."
    {202, 65404}, // "Yelta Server is currently in Setup mode. Cannot connect a..."
};
constexpr uint32_t kSetupModeTextOther = 64624;

// The user validity checks, in their order: the first that fails ends the set-up.
struct UserCheck {
    int (CUserExpiryList::*test)(std::string_view) const;
    int failing;
    uint32_t stringId;
};
constexpr UserCheck kUserChecks[] = {
    {&CUserExpiryList::CheckEndDate, UEX_EXPIRED, IDS_USER_EXPIRED},
    {&CUserExpiryList::CheckStartDate, UEX_NOT_STARTED, IDS_USER_NOT_ACTIVE},
    {&CUserExpiryList::TestTimeWindow, UEX_OUT_OF_WINDOW, IDS_USER_OUTSIDE_WINDOW},
};

constexpr const char* kUserFileOrg = "User_Org.dat";
constexpr const char* kUserFile = "User.Dat";
constexpr const char* kExpiryFile = "UExpired.dat";
constexpr const char* kPtzUserFile = "PTZUser.dat";
constexpr const char* kWatermarkFile = "WaterMark.dat";
constexpr const char* kSiteInfoFile = "vsinfo.vif";
constexpr int kHwFileIndex = 1;
constexpr int kAcFileIndex = 2;
constexpr int kVifFileIndex = 6;
// The site-time requests sent when the user's validity is first judged.
constexpr int kSiteTimeRequests = 2;

// Reads up to size bytes from the start of a file; the rest stays zero. False when it cannot be
// opened.
bool ReadHead(const std::string& path, uint8_t* bytes, size_t size) {
    std::memset(bytes, 0, size);
    std::ifstream in(LocalFilePath(path), std::ios::binary);
    if (!in)
        return false;
    in.read(reinterpret_cast<char*>(bytes), static_cast<std::streamsize>(size));
    return true;
}

} // namespace

uint32_t SetupModeTextId(int oemType) {
    for (const SetupModeText& text : kSetupModeTexts)
        if (text.oemType == oemType)
            return text.stringId;
    return kSetupModeTextOther;
}

const char* const CPostConnectSetup::kSetupFiles[8] = {"SysInfo.dat", "HWSetup.dat",  "ACSetup.dat",
                                                       "CCSetup.dat", "CBackTel.dat", "Capture.dat",
                                                       "vsinfo.vif",  "etc.dat"};

CPostConnectSetup::CPostConnectSetup(CPostConnectRequest request, StepFn step)
    : m_request(std::move(request)), m_step(std::move(step)) {}

CPostConnectSetup::~CPostConnectSetup() = default;

CPostConnectResult CPostConnectSetup::Run(const std::atomic<bool>& cancel) {
    CPostConnectResult result;
    CServiceManager* session = m_request.session;
    if (!session) {
        result.resultCode = -3;
        return result;
    }
    if (m_step)
        m_step(IDS_CONNECT_CHECKING);
    session->SetBusyFlag();
    const bool loggedIn = Login(result);
    plat::StartupMark("login answered");
    if (!loggedIn)
        return result;
    if (cancel.load()) {
        session->ClearBusyFlag();
        result.resultCode = -4;
        return result;
    }
    PrepareSiteFolder();
    if (!CheckUser(result))
        return result;
    session->ClearBusyFlag();
    if (cancel.load()) {
        result.resultCode = -4;
        return result;
    }
    if (m_step)
        m_step(IDS_CONNECT_RECEIVING);
    PrepareSiteFolder();
    Download(result, cancel);
    plat::StartupMark("setup files downloaded");
    if (cancel.load()) {
        result.resultCode = -4;
        return result;
    }
    session->RequestSiteCapabilities();
    result.qtxId = session->RequestQtxId();
    result.resultCode = cancel.load() ? -4 : 0;
    return result;
}

bool CPostConnectSetup::Login(CPostConnectResult& result) {
    CServiceManager* session = m_request.session;
    if (session->Login(m_request.siteId.c_str(), m_request.password.c_str()))
        return true;
    if (session->IsSiteFull()) {
        result.messageId = IDS_CONNECT_SITE_FULL;
    } else if (session->IsSiteInSetup()) {
        result.messageId = SetupModeTextId(m_request.oemType);
    } else if (session->IsSiteNoConnection()) {
        result.messageId = IDS_CONNECT_NO_CONNECTION;
    } else {
        // A site that never answered, or ended the link, refused no password: the text says which.
        const CConnectMessage message = LoginFailureMessage(session->GetLoginResult(), m_request.address,
                                                            GetSessionWait(SessionWait::Login));
        result.messageId = message.id;
        result.messagePlaces = message.places;
    }
    result.showMessage = !m_request.automaticRetry;
    if (m_step)
        m_step(IDS_CONNECT_DISCONNECTED);
    session->CloseConnect();
    session->Disconnect(0);
    session->ClearBusyFlag();
    result.resultCode = -3;
    return false;
}

void CPostConnectSetup::PrepareSiteFolder() {
    CServiceManager* session = m_request.session;
    // The site folder is named after the site ID; the session learns the address as its ID.
    session->SetSiteName(m_request.siteId);
    session->SetSiteId(m_request.address);
    m_folder = session->GetSiteFolder();
    std::error_code ec;
    std::filesystem::create_directories(LocalFilePath(m_folder), ec);
}

bool CPostConnectSetup::CheckUser(CPostConnectResult& result) {
    CServiceManager* session = m_request.session;
    const bool ownUserFiles = m_request.oemType != kOemNoUserFiles;
    if (!ownUserFiles || !session->DownloadSetupFile(kUserFileOrg, kSetupFileFlag)) {
        // A site without its original user file keeps no expiry list either: nothing to check.
        result.expiryState = 0;
        session->DownloadSetupFile(kUserFile, kSetupFileFlag);
        return true;
    }
    session->DownloadSetupFile(kExpiryFile, kSetupFileFlag);
    result.expiryState = 1;
    result.userName = AutoLinkUserName();
    // The site's clock is asked for now: the connection is judged by the clock of the login's
    // answer, but the once-a-minute check judges by the site time its session last received, and
    // without this answer the first check would find none and close the session.
    for (int ask = 0; ask < kSiteTimeRequests; ++ask)
        session->RequestSiteTime();
    if (!m_request.emergency) {
        if (const uint32_t refusal = CheckUserValidity(m_request.siteId, result.userName)) {
            result.messageId = refusal;
            result.showMessage = true;
            if (m_step)
                m_step(IDS_CONNECT_DISCONNECTED);
            session->CloseConnect();
            session->ClearBusyFlag();
            result.resultCode = -3;
            return false;
        }
    }
    // An emergency connection leaves no user name in the note.
    const std::string user = m_request.emergency ? std::string() : result.userName;
    CConnectedFile::Write(m_folder, CConnectedFile::LocalStationAddress(), user);
    session->UploadSetupFile(m_folder, CConnectedFile::kFileName, kSetupFileFlag);
    return true;
}

std::string CPostConnectSetup::AutoLinkUserName() {
    if (m_request.autoLinkPath.empty())
        return {};
    CIniStore links(m_request.autoLinkPath);
    if (!links.ReadFile())
        return {};
    return links.GetValue(m_request.siteId, "name");
}

void CPostConnectSetup::Download(CPostConnectResult& result, const std::atomic<bool>& cancel) {
    CServiceManager* session = m_request.session;
    bool fetched[std::size(kSetupFiles)] = {};
    for (size_t i = 0; i < std::size(kSetupFiles) && !cancel.load(); ++i)
        fetched[i] = session->DownloadSetupFile(kSetupFiles[i], kSetupFileFlag);
    if (cancel.load())
        return;
    session->DownloadPtzSpec();
    if (m_request.oemType != kOemNoUserFiles && !cancel.load())
        session->DownloadSetupFile(kPtzUserFile, kSetupFileFlag);
    if (!cancel.load() && session->DownloadSetupFile(kWatermarkFile, kSetupFileFlag))
        ReadWatermark(result);
    if (fetched[kVifFileIndex])
        ReadSiteInformation();
    result.hwLoaded = fetched[kHwFileIndex];
    result.acLoaded = fetched[kAcFileIndex];
}

void CPostConnectSetup::ReadWatermark(CPostConnectResult& result) {
    // The file is looked up ignoring case, whatever spelling the site sent it in.
    const std::string path = m_folder + "Watermark.dat";
    result.watermarkRead = ReadHead(path, result.watermarkSetting, sizeof(result.watermarkSetting)) &&
                           ReadHead(path, result.watermarkRecord, sizeof(result.watermarkRecord));
}

void CPostConnectSetup::ReadSiteInformation() {
    CServiceManager* session = m_request.session;
    uint8_t zone[16] = {};
    session->GetSiteTimeZone(zone);
    CVIFManager information;
    const std::string path = LocalFilePath(m_folder + kSiteInfoFile).string();
    information.ReadVIF(path.c_str(), static_cast<int8_t>(zone[12]));
    *session->GetVIFManager() = information;
}

uint32_t CPostConnectSetup::CheckUserValidity(const std::string&, const std::string& userName) {
    // Judged by the site's clock as the login reported it, never by this station's.
    uint8_t block[16] = {};
    const SITE_CLOCK now =
        m_request.session->GetSiteTimeZone(block) ? SiteClockFromLoginBlock(block) : SITE_CLOCK{};
    CUserExpiryList list(m_folder, now);
    list.Load();
    for (const UserCheck& check : kUserChecks)
        if ((list.*check.test)(userName) == check.failing)
            return check.stringId;
    return 0;
}
