/*
 * Receives the change messages of the attached state sets, forwards each to the status server and
 * turns marked ones into emergency records. A change enters through WindowProc and reaches
 * OnChangeState, which broadcasts first and then asks IsAlarm whether the channel is marked and
 * still in its alarm state. One record is kept as a member and reused: SetSiteInfo fills the
 * identity once, and each alarm rewrites the event fields before the sender takes a copy. Sets and
 * server are held as plain pointers, so they must outlive their use here.
 */
#include "libs/statuslink/StatesMonitor.h"

#include "libs/statuslink/CameraStatus.h"
#include "libs/statuslink/ControlStatus.h"
#include "libs/statuslink/DizudeController.h"
#include "libs/statuslink/FixedText.h"
#include "libs/statuslink/LinkMessages.h"
#include "libs/statuslink/LocalClock.h"
#include "libs/statuslink/MotionStatus.h"
#include "libs/statuslink/RecStatus.h"
#include "libs/statuslink/ResultCodes.h"
#include "libs/statuslink/SensorStatus.h"
#include "libs/statuslink/Util.h"

#include <cstring>

using namespace osprane;

namespace {

// What a station reads for a channel the site does not report.
constexpr int32_t kNotReported = 3;

// The source must hold kStateEntries values, as that many are copied whatever the caller has.
// After null the table is all zero, so no channel of that sort can raise an alarm.
void CopyTable(std::array<int32_t, kStateEntries>& table, const int32_t* values) {
    table.fill(0);
    if (values)
        std::memcpy(table.data(), values, sizeof(int32_t) * kStateEntries);
}

} // namespace

CStatesMonitor::CStatesMonitor() = default;

int CStatesMonitor::SetCameraStateObject(CCameraStatus* set) {
    if (!set)
        return kNullObject;
    m_pCamera = set;
    // From here on the set's changes arrive in WindowProc. States set earlier are not reported
    // again.
    set->SetNotifyHWnd(this);
    return kOk;
}

int CStatesMonitor::SetControlObject(CControlStatus* set) {
    if (!set)
        return kNullObject;
    m_pControl = set;
    set->SetNotifyHWnd(this);
    return kOk;
}

int CStatesMonitor::SetRecObjct(CRecStatus* set) {
    if (!set)
        return kNullObject;
    m_pRec = set;
    set->SetNotifyHWnd(this);
    return kOk;
}

int CStatesMonitor::SetMotionObject(CMotionStatus* set) {
    if (!set)
        return kNullObject;
    m_pMotion = set;
    set->SetNotifyHWnd(this);
    return kOk;
}

int CStatesMonitor::SetSensorObject(CSensorStatus* set) {
    if (!set)
        return kNullObject;
    m_pSensor = set;
    set->SetNotifyHWnd(this);
    return kOk;
}

void CStatesMonitor::SetNetworkSub(CDizudeController* server) {
    if (!server)
        return;
    m_pServer = server;
    // The link goes both ways: the monitor sends changes to the server, and the server gets a
    // pointer back to the monitor.
    server->SetMonitor(this);
}

void CStatesMonitor::GetState(int32_t* values, uint8_t kind) const {
    if (!values)
        return;
    for (int i = 0; i < kStateEntries; ++i)
        values[i] = kNotReported;
    // Kinds other than camera and control select no set, so their entries all stay at 3, as they
    // do when the set is not attached.
    const StateSet* set = kind == kStateKindCamera    ? static_cast<const StateSet*>(m_pCamera)
                          : kind == kStateKindControl ? static_cast<const StateSet*>(m_pControl)
                                                      : nullptr;
    if (!set)
        return;
    // A set of 4 cameras yields four states, then 100 in entry 4, and leaves 3 in entries 5 to 15.
    // A full set of 16 has no 100 at all.
    for (uint32_t i = 0; i < kStateEntries; ++i) {
        const uint32_t state = set->GetCurrentState(i);
        values[i] = static_cast<int32_t>(state);
        if (state == kBadIndex)
            break;
    }
}

int CStatesMonitor::GetRecStatus(REC_STATUS* status) const {
    if (!m_pRec)
        return kFailed;
    // A null status is accepted and merely asks whether a recording set is attached.
    if (status)
        *status = *m_pRec->GetCurrentState();
    return kOk;
}

void CStatesMonitor::SetSiteInfo(std::string_view siteId, std::string_view address, uint16_t password,
                                 std::string_view siteName, std::string_view extra) {
    WriteField(m_emergency.szSiteID, siteId);
    WriteField(m_emergency.szAddress, address);
    m_emergency.wPassword = password;
    WriteField(m_emergency.szSiteName, siteName);
    WriteField(m_emergency.szExtra, extra);
}

void CStatesMonitor::SetCenterInfo(std::string_view address, uint16_t port, int dialUp,
                                   std::string_view phoneNumber) {
    m_sender.AddCenter(address, port, dialUp, phoneNumber);
}

void CStatesMonitor::ClearCenterInfo() {
    m_sender.ClearCenters();
}

void CStatesMonitor::SetEmergencyRef(const int32_t* videoLoss, const int32_t* motion, const int32_t* sensor) {
    CopyTable(m_videoLossRef, videoLoss);
    CopyTable(m_motionRef, motion);
    CopyTable(m_sensorRef, sensor);
    // Set even when all three tables are null; IsAlarm then finds no marked channel.
    m_nEmergency = 1;
}

void CStatesMonitor::ClearEmergencyRef() {
    m_nEmergency = 0;
    m_videoLossRef.fill(0);
    m_motionRef.fill(0);
    m_sensorRef.fill(0);
}

LRESULT CStatesMonitor::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_STATE_CHANGED)
        OnChangeState(static_cast<int>(wParam), lParam);
    return 0;
}

bool CStatesMonitor::IsAlarm(int kind, unsigned index) const {
    if (index >= kStateEntries)
        return false;
    // The state is read now, when the message is handled, not when it was sent.
    switch (kind) {
    case kStateKindSensor:
        return m_sensorRef[index] && m_pSensor && m_pSensor->GetCurrentState(index) == 1;
    case kStateKindMotion:
        return m_motionRef[index] && m_pMotion && m_pMotion->GetCurrentState(index) == 1;
    // Cameras alarm on 2, video loss, where sensors and motion alarm on 1. A loss that is over
    // before its posted message is handled raises nothing.
    case kStateKindCamera:
        return m_videoLossRef[index] && m_pCamera && m_pCamera->GetCurrentState(index) == 2;
    default:
        return false;
    }
}

void CStatesMonitor::OnChangeState(int kind, LPARAM index) {
    // Comes before the alarm test, so the stations also hear of changes that are no alarm.
    if (m_pServer)
        m_pServer->SendStatus(kind);
    if (!m_nEmergency || index < 0 || !IsAlarm(kind, static_cast<unsigned>(index)))
        return;
    m_emergency.nEventType = kind;
    m_emergency.tEventTime = static_cast<int32_t>(CurrentTime());
    // Messages count channels from 0, the comment text from 1: index 4 is written as 5.
    WriteField(m_emergency.szComment, CUtil::GenerateEmergencyComment(kind, static_cast<int>(index) + 1));
    // The states of the cameras go along with every alarm, also with one from a sensor or from
    // motion.
    GetState(m_emergency.nCameraState, kStateKindCamera);
    m_sender.Push(&m_emergency); // the sender queues a copy
}
