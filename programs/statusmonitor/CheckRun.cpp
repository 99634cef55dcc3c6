/*
 * Steps through a borrowed list of check items, one site at a time. StartNext picks the item, then
 * OnConnected and the answer handlers each return the next question, which After derives from the
 * item's flags. Once After has none left, Done marks the item as succeeded. The handlers work on
 * m_current and do nothing while it is null.
 */
#include "programs/statusmonitor/CheckRun.h"

#include <algorithm>
#include <cstring>

namespace corvina {

CSiteCheckItem* CheckRun::StartNext(int32_t now) {
    m_current = nullptr;
    if (m_cancelled || !m_items || m_next >= m_items->size())
        return nullptr;
    // The pointer goes into the caller's vector, so the vector must not grow or shrink while the
    // run uses it.
    m_current = &(*m_items)[m_next++];
    m_current->tCheckTime = now;
    m_current->nResult = 0;
    return m_current;
}

bool CheckRun::Finished() const {
    // True as soon as the last site has been handed out, even while its answers are still awaited.
    return m_cancelled || !m_items || m_next >= m_items->size();
}

CheckAsk CheckRun::After(const CSiteCheckItem& item, CheckAsk done) {
    // The order is fixed; a state that was not chosen is passed over.
    if (done == CheckAsk::Nothing && item.nCheckCamera)
        return CheckAsk::Camera;
    // With camera off and control on, a fresh connection (done is Nothing) skips the camera test
    // and stops here.
    if ((done == CheckAsk::Nothing || done == CheckAsk::Camera) && item.nCheckControl)
        return CheckAsk::Control;
    if (done != CheckAsk::Record && item.nCheckRecording)
        return CheckAsk::Record;
    return CheckAsk::Nothing;
}

CheckAsk CheckRun::Done() {
    if (m_current)
        m_current->nResult = 1;
    return CheckAsk::Nothing;
}

CheckAsk CheckRun::OnConnected() {
    if (!m_current)
        return CheckAsk::Nothing;
    const CheckAsk next = After(*m_current, CheckAsk::Nothing);
    return next == CheckAsk::Nothing ? Done() : next;
}

CheckAsk CheckRun::OnCameraStates(const int32_t* states, int count) {
    if (!m_current || !states)
        return CheckAsk::Nothing;
    // A count of 20 copies 16 and a negative one copies none; entries past the count keep their
    // old values.
    std::copy_n(states, std::clamp(count, 0, 16), m_current->nCameraState);
    const CheckAsk next = After(*m_current, CheckAsk::Camera);
    return next == CheckAsk::Nothing ? Done() : next;
}

CheckAsk CheckRun::OnControlStates(const int32_t* states, int count) {
    if (!m_current || !states)
        return CheckAsk::Nothing;
    std::copy_n(states, std::clamp(count, 0, 16), m_current->nControlState);
    const CheckAsk next = After(*m_current, CheckAsk::Control);
    return next == CheckAsk::Nothing ? Done() : next;
}

CheckAsk CheckRun::OnRecordState(const REC_STATUS& status) {
    if (!m_current)
        return CheckAsk::Nothing;
    m_current->RecStatus = status;
    return Done();
}

void CheckRun::OnFailure() {
    if (m_current)
        m_current->nResult = 0;
}

void CheckRun::Cancel() {
    OnFailure();
    m_cancelled = true;
}

const char* CameraStateText(int32_t state) {
    static constexpr const char* kTexts[] = {"On", "Loss", "Off", "-"};
    return state >= 1 && state <= 4 ? kTexts[state - 1] : "";
}

const char* ControlStateText(int32_t state) {
    static constexpr const char* kTexts[] = {"On", "Off", "None", "-"};
    return state >= 1 && state <= 4 ? kTexts[state - 1] : "";
}

} // namespace corvina
