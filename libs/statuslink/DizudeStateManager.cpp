/*
 * Takes numeric state codes from a site report and passes each on in a fixed order: the store
 * first, then the attached display manager, then the notify window. The array setters run through
 * the single-entry setters, so the display hears every entry while the window gets one message
 * after the whole set. That message carries no values, so its handler has to read them back from
 * the store.
 */
#include "libs/statuslink/DizudeStateManager.h"

#include "libs/statuslink/LinkMessages.h"
#include "libs/statuslink/ResultCodes.h"
#include "libs/statuslink/StateDisplayManager.h"

#include <algorithm>

using namespace osprane;

CDizudeStateManager::CDizudeStateManager() {
    m_camera.Create(kStateEntries);
    m_control.Create(kStateEntries);
}

void CDizudeStateManager::SetCameraState(int index, int state) {
    const auto at = static_cast<uint32_t>(index);
    if (state == 1)
        m_camera.SetOn(at);
    else if (state == 2)
        m_camera.SetVideoLoss(at);
    else if (state == 3)
        m_camera.SetDiable(at);
    // The display takes the state before the index, the reverse of this method's order; both are
    // int, so a swap would still compile.
    if (m_pDisplay)
        m_pDisplay->SetCameraState(state, index);
}

void CDizudeStateManager::SetControlState(int index, int state) {
    const auto at = static_cast<uint32_t>(index);
    // Code 2 means off here but video loss for a camera, so the two chains cannot be merged.
    if (state == 1)
        m_control.SetOn(at);
    else if (state == 2)
        m_control.SetOff(at);
    else if (state == 3)
        m_control.SetDiable(at);
    if (m_pDisplay)
        m_pDisplay->SetControlState(state, index);
}

int CDizudeStateManager::SetCameraState(const int32_t* values, int count) {
    if (!values)
        return kFailed;
    // A count of 20 handles 16 values and a count of -3 none; even then the window is messaged and
    // the result is 0.
    const int entries = std::clamp(count, 0, kStateEntries);
    for (int i = 0; i < entries; ++i)
        SetCameraState(i, values[i]);
    if (IsWindow(m_hNotify))
        SendMessage(m_hNotify, WM_STATE_CAMERA, 0, 0);
    return kOk;
}

int CDizudeStateManager::SetControlState(const int32_t* values, int count) {
    if (!values)
        return kFailed;
    const int entries = std::clamp(count, 0, kStateEntries);
    for (int i = 0; i < entries; ++i)
        SetControlState(i, values[i]);
    if (IsWindow(m_hNotify))
        SendMessage(m_hNotify, WM_STATE_CONTROL, 0, 0);
    return kOk;
}

int CDizudeStateManager::SetRecState(const REC_STATUS* status) {
    if (!status)
        return kFailed;
    // Stored before anyone is told, so a handler that asks for the recording state meets the new
    // one.
    m_rec.SetStateAndDate(status);
    if (m_pDisplay)
        m_pDisplay->SetRecState(status);
    if (IsWindow(m_hNotify))
        SendMessage(m_hNotify, WM_STATE_RECORD, 0, 0);
    return kOk;
}

REC_STATUS* CDizudeStateManager::GetRecState() {
    return m_rec.GetCurrentState();
}

REC_STATUS* CDizudeStateManager::GetRecState(REC_STATUS* out) {
    REC_STATUS* current = m_rec.GetCurrentState();
    if (out)
        *out = *current;
    return current;
}

// The caller's array must have room for kStateEntries values, as no size is passed.
void CDizudeStateManager::GetCameraStatus(int32_t* out) const {
    if (!out)
        return;
    for (int i = 0; i < kStateEntries; ++i)
        out[i] = static_cast<int32_t>(m_camera.GetCurrentState(static_cast<uint32_t>(i)));
}

void CDizudeStateManager::GetCtrlStatus(int32_t* out) const {
    if (!out)
        return;
    for (int i = 0; i < kStateEntries; ++i)
        out[i] = static_cast<int32_t>(m_control.GetCurrentState(static_cast<uint32_t>(i)));
}

// Null leaves the earlier display attached, so a display has to outlive the setter calls that use
// it.
int CDizudeStateManager::SetDisplayManager(CStateDisplayManager* display) {
    if (!display)
        return kNullObject;
    m_pDisplay = display;
    return kOk;
}
