/*
 * Stores the states of a set's channels and tells the set's window about changes, with the codes
 * of each kind of set taken from a traits table. Create comes first: until then the count is 0 and
 * every index is refused.
 */
#include "libs/statuslink/StateSet.h"

#include "libs/statuslink/LinkMessages.h"

namespace osprane {

//                                       kind message object posted enable on off disable reset
const StateSetTraits kCameraSetTraits{kStateKindCamera, 2, true, 0, 1, 2, 3, 0};
const StateSetTraits kControlSetTraits{kStateKindControl, 3, false, 0, 1, 2, 3, 3};
// Motion and sensor sets disable with code 4, cameras and controls with 3.
const StateSetTraits kMotionSetTraits{kStateKindMotion, 3, true, 0, 1, 2, 4, 3};
const StateSetTraits kSensorSetTraits{kStateKindSensor, 3, false, 0, 1, 2, 4, 3};

int StateSet::Create(uint32_t count) {
    if (m_bCreated || count > kMaxStateObjects)
        return static_cast<int>(kBadIndex);
    for (uint32_t i = 0; i < count; ++i)
        m_status[i].Create(i, m_traits.objectKind);
    m_nObjectCount = count;
    m_bCreated = true;
    return 0;
}

int StateSet::StateProcess(uint32_t index, uint8_t state) {
    if (index >= m_nObjectCount)
        return static_cast<int>(kBadIndex);
    CStatus& status = m_status[index];
    // Read before the store overwrites it: 1 to 1 is stored silently, 1 to 2 is reported.
    const uint32_t before = status.GetCurrentState();
    status.SetCurrentState(state);
    if (before != state && m_hWnd != 0) {
        const WPARAM kind = static_cast<WPARAM>(m_traits.messageKind);
        // The message carries kind and index but no state, so the receiver of a posted one may
        // read a newer state.
        if (m_traits.posted)
            PostMessage(m_hWnd, WM_STATE_CHANGED, kind, static_cast<LPARAM>(index));
        else
            SendMessage(m_hWnd, WM_STATE_CHANGED, kind, static_cast<LPARAM>(index));
    }
    return 0;
}

uint32_t StateSet::GetCurrentState(uint32_t index) const {
    if (index >= m_nObjectCount)
        return kBadIndex;
    return m_status[index].GetCurrentState();
}

void StateSet::DestroyAll() {
    m_bCreated = false;
    for (uint32_t i = 0; i < m_nObjectCount; ++i)
        m_status[i].SetCurrentState(m_traits.resetState);
}

} // namespace osprane
