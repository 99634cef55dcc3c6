// The small requests a session sends its site on the control link, and the forwarders of the
// camera-control requests. A request that waits arms its reply just before it sends and waits
// with the bound of the session's wait table; a wait also ends when the session closes.
#include "source/center/session/ServiceManager.h"

#include "source/center/session/ServiceCodes.h"
#include "source/center/session/SessionWaits.h"
#include "source/center/session/SiteContext.h"

#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

// The version from which sites answer the text-overlay queries more slowly and may take long over
// the QTX ID.
constexpr const char* kPatch6Version = "4.120 Patch6";
constexpr const char* kTrue = "TRUE";
constexpr const char* kFalse = "FALSE";

} // namespace

// Asks the current session, g_pCurSession. With none it answers false, and the callers then wait
// with the QtxIdOld or TextOverlayOld bound.
bool CServiceManager::CurrentSiteIsPatch6() {
    const CServiceManager* current = g_pCurSession;
    return current && current->IsVersionAtLeast(kPatch6Version);
}

int CServiceManager::RestartSite() {
    return m_Control.SendFrame(SVC_SITE_RESTART, nullptr, 0, nullptr, 0);
}

int CServiceManager::SetScreenDivision(int32_t division) {
    // Two characters and the terminating zero all go out: division 4 becomes a space, "4" and 0.
    // Keep the value within -9 to 99, because snprintf cuts longer text to two characters.
    char body[3] = {};
    std::snprintf(body, sizeof body, "%2d", static_cast<int>(division));
    return m_Control.SendFrame(SVC_SITE_SCREEN_DIVISION, nullptr, 0, body, sizeof body);
}

int32_t CServiceManager::RequestDizudeBackup(const void* record, size_t size) {
    // Set before the checks, so a bad record or a failed send leaves NotSent behind. The caller
    // needs it because the return value is 0 in those cases too.
    m_lastBackupAnswer = BackupAnswer::NotSent;
    if (!record || size < kBackupRecordSize)
        return 0;
    const auto* bytes = static_cast<const uint8_t*>(record);
    // The byte just past the plain part picks the request: nonzero sends the whole record as
    // SVC_SITE_BACKUP_REQ_EX, zero sends the first kBackupPlainSize bytes as SVC_SITE_BACKUP_REQ.
    const bool extended = bytes[kBackupPlainSize] != 0;
    m_BackupReply.Arm();
    const int sent = extended
                         ? m_Control.SendFrame(SVC_SITE_BACKUP_REQ_EX, nullptr, 0, bytes, kBackupRecordSize)
                         : m_Control.SendFrame(SVC_SITE_BACKUP_REQ, nullptr, 0, bytes, kBackupPlainSize);
    if (sent != 0)
        return 0;
    const auto r = m_BackupReply.Wait(GetSessionWait(SessionWait::RemoteBackup), &m_Closed);
    // r already holds the outcome, so arming again here does not affect the classification below.
    m_BackupReply.Arm();
    // A failure answer is the site's own: its result is 0 like a refusal.
    m_lastBackupAnswer = r != CSessionReply::None ? BackupAnswer::Answered
                         : m_Closed.IsSet()       ? BackupAnswer::Closed
                                                  : BackupAnswer::NoAnswer;
    if (r != CSessionReply::Ok)
        return 0;
    std::lock_guard lock(m_replyLock);
    // An Ok reply with fewer than four bytes also gives 0, while m_lastBackupAnswer stays
    // Answered.
    if (m_ResultBlock.size() < sizeof(int32_t))
        return 0;
    int32_t result;
    // Copied rather than cast, since a byte buffer need not be aligned for an int32_t. The bytes
    // are taken in the machine's own order.
    std::memcpy(&result, m_ResultBlock.data(), sizeof result);
    return result;
}

int CServiceManager::RequestSiteTime() {
    return m_Control.SendFrame(SVC_SITE_TIME_REQ, nullptr, 0, nullptr, 0);
}

// Answers 0 for a null time, a failed send or a wait that ends without a reply. Otherwise it
// answers m_nSetTimeResult, even when the reply is not Ok, so the stored result carries the site's
// verdict.
int CServiceManager::SetSiteTime(const uint8_t dateTime[16]) {
    if (!dateTime)
        return 0;
    m_SetTimeReply.Arm();
    if (m_Control.SendFrame(SVC_SITE_SET_TIME, nullptr, 0, dateTime, kDateTimeSize) != 0)
        return 0;
    if (m_SetTimeReply.Wait(GetSessionWait(SessionWait::SiteTime), &m_Closed) == CSessionReply::None)
        return 0;
    std::lock_guard lock(m_replyLock);
    return m_nSetTimeResult;
}

// Answers 1 whether or not the frame could be sent.
int CServiceManager::NotifyScheduleChange() {
    m_Control.SendFrame(SVC_SITE_SCHEDULE_NOTICE, nullptr, 0, nullptr, 0);
    return 1;
}

// True needs an Ok reply; a refusal, a failed send and a timeout all give false. The capability
// bytes themselves are read through GetSiteCapabilities.
bool CServiceManager::RequestSiteCapabilities() {
    m_CapabilitiesReply.Arm();
    if (m_Control.SendFrame(SVC_SITE_CAPS_REQ, nullptr, 0, nullptr, 0) != 0)
        return false;
    return m_CapabilitiesReply.Wait(GetSessionWait(SessionWait::Capabilities), &m_Closed) ==
           CSessionReply::Ok;
}

std::string CServiceManager::RequestQtxId() {
    {
        // Cleared before the request so that a reply without an ID cannot hand back the one from
        // an earlier query. The block releases the lock before the wait; holding it would keep
        // SetQtxId from storing the answer.
        std::lock_guard lock(m_replyLock);
        m_strQtxId.clear();
    }
    m_QtxIdReply.Arm();
    if (m_Control.SendFrame(SVC_FILE_QTX_ID_REQ, nullptr, 0, nullptr, 0) != 0)
        return {};
    const SessionWait bound = CurrentSiteIsPatch6() ? SessionWait::QtxId : SessionWait::QtxIdOld;
    if (m_QtxIdReply.Wait(GetSessionWait(bound), &m_Closed) == CSessionReply::None)
        return {};
    std::lock_guard lock(m_replyLock);
    return m_strQtxId;
}

bool CServiceManager::QueryTextOverlay() {
    // FALSE goes in before the request, so a reply that stores no text reads as false instead of
    // repeating an older TRUE. Any reply other than None leads to the stored text, which alone
    // decides the result.
    SetTextOverlayReply(kFalse);
    m_OverlayReply.Arm();
    if (m_Control.SendFrame(SVC_SITE_OVERLAY_REQ, nullptr, 0, nullptr, 0) != 0)
        return false;
    const SessionWait bound = CurrentSiteIsPatch6() ? SessionWait::TextOverlay : SessionWait::TextOverlayOld;
    if (m_OverlayReply.Wait(GetSessionWait(bound), &m_Closed) == CSessionReply::None)
        return false;
    return HasTextOverlay();
}

// Follows the same steps as QueryTextOverlay and shares its two wait bounds, but has its own reply
// and stored text, so neither query overwrites the other's answer.
bool CServiceManager::QueryOverlayLiveMode() {
    SetOverlayLiveModeReply(kFalse);
    m_OverlayLiveReply.Arm();
    if (m_Control.SendFrame(SVC_SITE_OVERLAY_LIVE_REQ, nullptr, 0, nullptr, 0) != 0)
        return false;
    const SessionWait bound = CurrentSiteIsPatch6() ? SessionWait::TextOverlay : SessionWait::TextOverlayOld;
    if (m_OverlayLiveReply.Wait(GetSessionWait(bound), &m_Closed) == CSessionReply::None)
        return false;
    return IsOverlayLiveModeSet();
}

void CServiceManager::SendSelectedCamera(int32_t camera) {
    if (camera < 0 || camera >= kCameraCount)
        return;
    char body[3] = {};
    // The precision pads with a zero, so camera 3 goes out as "03" and the terminating zero;
    // SetScreenDivision pads with a space instead.
    std::snprintf(body, sizeof body, "%.2d", static_cast<int>(camera));
    m_Control.SendFrame(SVC_SITE_CAMERA_CLICK, nullptr, 0, body, sizeof body);
}

// Answers the mode asked for when the send fails, the wait runs out or the site refuses. A result
// equal to mode therefore does not prove that the site took it.
int32_t CServiceManager::SetCameraMode(int32_t camera, int32_t mode) {
    // Camera and mode share one value (camera x 4 + mode); others would name another camera.
    if (camera < 0 || camera >= kCameraCount || mode < 0 || mode > 3)
        return mode;
    // Names the camera while its request is open. Success, failure and timeout all run on to the
    // store of -1 below, so a new early return in between would leave a stale camera here.
    m_nCameraModeAsked.store(camera);
    m_CameraModeReply.Arm();
    // Camera 5 with mode 2 gives 22, which divides back into 5 and remainder 2. A mode of 4 would
    // give 24, which reads as camera 6 with mode 0.
    const int32_t value = camera * 4 + mode;
    int32_t result = mode;
    if (m_Control.SendFrame(SVC_SITE_CAMERA_MODE_SET, nullptr, 0, &value, sizeof value) == 0 &&
        m_CameraModeReply.Wait(GetSessionWait(SessionWait::CameraMode), &m_Closed) == CSessionReply::Ok)
        result = GetCameraMode(camera);
    m_nCameraModeAsked.store(-1);
    return result;
}

// Sends the bare camera index, not the combined value. It shares m_CameraModeReply and
// m_nCameraModeAsked with SetCameraMode, so the two requests must not overlap. A result of 0 may
// be the mode or a failure.
int32_t CServiceManager::QueryCameraMode(int32_t camera) {
    if (camera < 0 || camera >= kCameraCount)
        return 0;
    m_nCameraModeAsked.store(camera);
    m_CameraModeReply.Arm();
    int32_t result = 0;
    if (m_Control.SendFrame(SVC_SITE_CAMERA_MODE_REQ, nullptr, 0, &camera, sizeof camera) == 0 &&
        m_CameraModeReply.Wait(GetSessionWait(SessionWait::CameraMode), &m_Closed) == CSessionReply::Ok)
        result = GetCameraMode(camera);
    m_nCameraModeAsked.store(-1);
    return result;
}

int32_t CServiceManager::Query1910() {
    {
        // Zeroed under the lock, which is released again before the wait so that the answer can be
        // stored meanwhile.
        std::lock_guard lock(m_replyLock);
        m_n1910Value = 0;
    }
    m_1910Reply.Arm();
    if (m_Control.SendFrame(SVC_SITE_1910, nullptr, 0, nullptr, 0) != 0)
        return 0;
    if (m_1910Reply.Wait(GetSessionWait(SessionWait::Query1910), &m_Closed) != CSessionReply::Ok)
        return 0;
    std::lock_guard lock(m_replyLock);
    return m_n1910Value;
}

bool CServiceManager::HasTextOverlay() const {
    std::lock_guard lock(m_replyLock);
    // The match is exact: "true" in lower case, or an empty text, counts as false.
    return m_strTextOverlay == kTrue;
}

bool CServiceManager::IsOverlayLiveModeSet() const {
    std::lock_guard lock(m_replyLock);
    return m_strOverlayLive == kTrue;
}

void CServiceManager::SetTextOverlayReply(std::string_view reply) {
    std::lock_guard lock(m_replyLock);
    m_strTextOverlay = reply;
}

void CServiceManager::SetOverlayLiveModeReply(std::string_view reply) {
    std::lock_guard lock(m_replyLock);
    m_strOverlayLive = reply;
}

// Returns a copy made under the lock, so a later SetQtxId does not change what the caller holds.
std::string CServiceManager::GetQtxId() const {
    std::lock_guard lock(m_replyLock);
    return m_strQtxId;
}

void CServiceManager::SetQtxId(std::string_view id) {
    std::lock_guard lock(m_replyLock);
    m_strQtxId = id;
}

// An array parameter is just a pointer, so the compiler does not check its size: out must have
// room for kCapabilitiesSize bytes and must not be null.
void CServiceManager::GetSiteCapabilities(uint8_t out[kCapabilitiesSize]) const {
    std::lock_guard lock(m_replyLock);
    std::memcpy(out, m_abCapabilities, kCapabilitiesSize);
}

void CServiceManager::GetSiteDateTime(uint8_t out[kDateTimeSize]) const {
    std::lock_guard lock(m_replyLock);
    std::memcpy(out, m_abSiteDateTime, kDateTimeSize);
}

std::vector<uint8_t> CServiceManager::GetResultBlock() const {
    std::lock_guard lock(m_replyLock);
    return m_ResultBlock;
}

// Answers 0 for a camera out of range, which keeps the index inside the table.
int32_t CServiceManager::GetCameraMode(int32_t camera) const {
    if (camera < 0 || camera >= kCameraCount)
        return 0;
    std::lock_guard lock(m_replyLock);
    return m_anCameraMode[size_t(camera)];
}

// Dropped without notice while the session is not connected.
void CServiceManager::SendPtzCommand(uint16_t value, uint32_t command, uint16_t camera) {
    if (IsConnected())
        m_Ptz.SendPtzMove(value, command, camera);
}

void CServiceManager::SendPtzCommandEx(uint32_t value, uint32_t command, uint16_t camera) {
    if (IsConnected())
        m_Ptz.SendPresetCommand(value, command, camera);
}

int CServiceManager::SetManualControl(int32_t state, int32_t output) {
    return IsConnected() ? m_Ptz.SetControlOutput(state, output) : 0;
}

void CServiceManager::RequestOutputState() {
    if (IsConnected())
        m_Ptz.RequestControlOutputState();
}

// Sends a request for the camera's auxiliary state; the camera select itself goes out through
// SelectPtzCameraEx. Both answer 0 while not connected.
int CServiceManager::SelectPtzCamera(int32_t camera) {
    return IsConnected() ? m_Ptz.RequestAuxState(static_cast<uint32_t>(camera)) : 0;
}

int CServiceManager::SelectPtzCameraEx(int32_t camera) {
    return IsConnected() ? m_Ptz.SendCameraSelect(static_cast<uint32_t>(camera)) : 0;
}

void CServiceManager::SendPtzAuxCommand(const void* bytes, int32_t length) {
    if (IsConnected())
        m_Ptz.SendPtzAuxCommand(bytes, length);
}

int CServiceManager::SendPtzRawData(const void* bytes, int32_t length) {
    return IsConnected() ? m_Ptz.SendPatternCommand(bytes, length) : 0;
}

// Passed on without asking IsConnected, as in SendCommandEx.
void CServiceManager::RequestPtzList(int32_t camera) {
    m_Ptz.RequestAuxCommandList(static_cast<uint32_t>(camera));
}

void CServiceManager::SendCommandEx(int32_t camera, const std::string& command, int32_t parameter) {
    m_Ptz.SendAuxCommand(static_cast<uint32_t>(camera), command, static_cast<uint32_t>(parameter));
}
