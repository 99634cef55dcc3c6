// The live video and still-frame requests of a session, and the forwarders of its setup-file
// transfer.
#include "source/center/session/ServiceManager.h"

#include "libs/videostore/VUtilConfig.h"
#include "platform/base/FileLookup.h"
#include "platform/base/StartupTrace.h"
#include "platform/strings/ResString.h"
#include "platform/videodb/VUtil.h"
#include "source/center/session/FrameQueue.h"
#include "source/center/session/ServiceCodes.h"
#include "source/center/session/SessionMainWindow.h"
#include "source/center/session/SessionWaits.h"
#include "source/center/session/SiteContext.h"

#include <cstring>

namespace {

// The text of a live stop: "Version" = "1.0", sent without a terminator.
std::string LiveStopText() {
    CTextParams params;
    params.SetValue("Version", "1.0");
    std::string text;
    params.ToText(text);
    return text;
}

// The client's version text, which the now-screen store names as its writer.
constexpr uint32_t IDS_CLIENT_VERSION = 61207;
// Reserves of a now-screen store: more on the drive the system lives on, which must not fill up.
constexpr unsigned long kNowScreenReserveMB = 10;
constexpr unsigned long kNowScreenReserveSystemMB = 300;
// The station has no Windows folder; drive C: is its system drive, as it was on the sites' stations.
constexpr std::string_view kSystemDrive = "C:\\";

} // namespace

// A zero mask is refused before anything changes, so a running picture and the stored mask stay as
// they were. The stored mask is what Resume later asks for again.
int CServiceManager::StartLive(uint16_t cameraMask) {
    if (cameraMask == 0)
        return -1;
    m_wLiveMask.store(cameraMask);
    // The receiver leaves its pause before the request goes out, because the session thread may
    // hand over the first live frame before SendFrame has returned.
    m_LiveReceiver.SetPaused(false);
    // Low byte first: a mask of 0x0105 is sent as 05 01, whatever the byte order of the machine.
    const uint8_t body[2] = {static_cast<uint8_t>(cameraMask), static_cast<uint8_t>(cameraMask >> 8)};
    m_Control.SendFrame(SVC_LIVE_START, nullptr, 0, body, sizeof body);
    plat::StartupMark("live video asked for");
    // The pointer is loaded once, so the test and the call see the same queue; a session without
    // one still starts its live video.
    if (CFrameQueue* queue = m_pFrameQueue.load())
        queue->Enable();
    return 0;
}

// The camera mask is kept, which lets Resume bring back the same cameras. With disableQueue false
// the queue stays enabled and keeps its frames.
void CServiceManager::StopLive(bool disableQueue) {
    const std::string text = LiveStopText();
    m_Control.SendFrame(SVC_LIVE_STOP, text.data(), static_cast<int32_t>(text.size()), nullptr, 0);
    m_LiveReceiver.SetPaused(true);
    if (!disableQueue)
        return;
    if (CFrameQueue* queue = m_pFrameQueue.load()) {
        // Emptying comes last so that frames queued right up to the disabling are removed too.
        queue->Disable();
        queue->RemoveAll();
    }
}

// Replaces the mask a later Resume uses, but unlike StartLive touches neither the receiver's pause
// nor the frame queue.
int CServiceManager::SendLiveMask(uint16_t cameraMask) {
    if (cameraMask == 0)
        return -1;
    m_wLiveMask.store(cameraMask);
    const uint8_t body[2] = {static_cast<uint8_t>(cameraMask), static_cast<uint8_t>(cameraMask >> 8)};
    m_Control.SendFrame(SVC_PTZ_SPEC_REQ, nullptr, 0, body, sizeof body);
    return 0;
}

// Returns 0 whether or not there was a mask to restart with, so the result does not tell if live
// video was asked for.
uint32_t CServiceManager::Resume() {
    const uint16_t mask = m_wLiveMask.load();
    if (mask == 0)
        return 0;
    m_LiveReceiver.SetPaused(false);
    StartLive(mask);
    return 0;
}

// The answer arrives through OnStillFrame or OnStillRefused on the session thread, so this must be
// called from another thread: waiting on that one would hold up the very frame it waits for.
std::vector<uint8_t> CServiceManager::RequestStillFrame(int32_t camera) {
    // Armed before sending, since the reply can come in before WaitStill is reached.
    m_LiveReceiver.ArmStill();
    uint8_t body[4];
    std::memcpy(body, &camera, sizeof body);
    if (m_Video.SendFrame(SVC_STILL_REQUEST, nullptr, 0, body, sizeof body) != 0)
        return {};
    return m_LiveReceiver.WaitStill(GetSessionWait(SessionWait::StillFrame), &m_Closed);
}

// Each site gets a folder of its own, named by its SUID. There is no trailing backslash, so
// callers add one before a file name.
std::string CServiceManager::GetNowScreenFolder(char drive) const {
    GUID suid{};
    GetSiteSuid(suid);
    return std::string(1, drive) + ":\\vdb\\NOWSCREEN\\" + CVUtil::SUIDToString(&suid);
}

void CServiceManager::StartNowScreenRecording() {
    CSessionMainWindow* main = g_pMainDlg;
    if (!main || main->GetNowScreenMode() == 0)
        return;
    const std::string folder = GetNowScreenFolder(main->GetNowScreenDrive());
    // The folder begins with the drive letter and ":\", so three characters are enough: drive 'c'
    // matches in either case and reserves 300, drive 'D' reserves 10.
    const unsigned long reserve = plat::EqualsNoCase(std::string_view(folder).substr(0, 3), kSystemDrive)
                                      ? kNowScreenReserveSystemMB
                                      : kNowScreenReserveMB;
    GUID suid{};
    GetSiteSuid(suid);
    if (!m_LiveReceiver.StartRecording(folder, suid, reserve, &m_VIFManager))
        return;
    // The store describes its site; the short form serves when the session's record cannot be written.
    if (m_VIFManager.WriteVIF((folder + "\\vsInfo.vif").c_str(), m_VIFManager.GetVIFInfo()) == 0) {
        // Held in locals because the call below takes bare pointers into these strings.
        const std::string name = GetSiteName();
        const std::string version = GetSiteVersion();
        const std::string writer = LoadResString(IDS_CLIENT_VERSION);
        CVUtilConfig::WriteVDBSiteInfo(folder.c_str(), &suid, name.c_str(), version.c_str(), writer.c_str(),
                                       nullptr, nullptr, 0);
    }
}

void CServiceManager::StopNowScreenRecording() {
    m_LiveReceiver.StopRecording();
}

bool CServiceManager::DownloadSetupFile(std::string_view name, int32_t kind) {
    return m_FileTransfer.DownloadFile(name, GetSiteFolder(), kind);
}

bool CServiceManager::UploadSetupFile(std::string_view folder, std::string_view name, int32_t kind) {
    return m_FileTransfer.UploadFile(folder, name, kind);
}

// The dispatch table sends SVC_PTZ_SPEC to OnFileData, so this reply reaches m_FileTransfer the
// same way as ordinary file data.
bool CServiceManager::DownloadPtzSpec() {
    return m_FileTransfer.DownloadPtzSpec("Ptzspec.dat", GetSiteFolder());
}

bool CServiceManager::StepCameraLevelA(uint16_t camera, bool up) {
    return m_FileTransfer.StepCameraLevelA(camera, up);
}

bool CServiceManager::StepCameraLevelB(uint16_t camera, bool up) {
    return m_FileTransfer.StepCameraLevelB(camera, up);
}

// The destination is the site's folder, whatever the second argument says; the next two methods do
// the same.
bool CServiceManager::FetchQtxFile(std::string_view name, std::string_view) {
    return m_FileTransfer.FetchQtxFile(name, GetSiteFolder());
}

bool CServiceManager::FetchQtxPackage(std::string_view name, std::string_view) {
    return m_FileTransfer.FetchQtxPackage(name, GetSiteFolder());
}

bool CServiceManager::FetchQtxDatabases(std::string_view name, std::string_view, int32_t kind) {
    return m_FileTransfer.FetchQtxDatabase(name, GetSiteFolder(), kind);
}

bool CServiceManager::QueryDizudeText(std::string& text, std::string_view name) {
    return m_FileTransfer.QueryDizudeText(text, name);
}

// Here, as in FetchLogFile, the caller's folder is passed on instead of the site's.
bool CServiceManager::FetchLogList(std::string_view name, std::string_view folder) {
    return m_FileTransfer.FetchLogList(name, folder);
}

bool CServiceManager::FetchLogFile(std::string_view name, std::string_view folder) {
    return m_FileTransfer.FetchLogFile(name, folder);
}
