// The behaviour that the camera, control, motion and sensor state sets share: up to 16 state
// objects, and a WM_STATE_CHANGED (kind, index) to the set's message window whenever a state
// changes. The sets differ in their codes and in how the message is delivered (StateSetTraits).
#pragma once

#include "libs/statuslink/MsgWindow.h"
#include "libs/statuslink/Status.h"

#include <array>
#include <cstdint>

namespace osprane {

struct StateSetTraits {
    int messageKind;     // wParam of WM_STATE_CHANGED
    uint32_t objectKind; // kind given to the set's objects
    bool posted;         // posted to the window (handled later), else sent (handled at once)
    uint8_t enableCode;
    uint8_t onCode;
    uint8_t offCode; // video loss for cameras
    uint8_t disableCode;
    uint32_t resetState; // what DestroyAll leaves
};

inline constexpr uint32_t kMaxStateObjects = 16;
// Answer of the setters and getters for an index beyond the set, and of a second Create.
inline constexpr uint32_t kBadIndex = 100;

class StateSet {
public:
    explicit StateSet(const StateSetTraits& traits) : m_traits(traits) {}
    virtual ~StateSet() = default;
    StateSet(const StateSet&) = delete;
    StateSet& operator=(const StateSet&) = delete;

    // 100 when created already or when count is above 16; else objects 0 to count-1 are made. 0.
    int Create(uint32_t count);
    int SetOn(uint32_t index) { return StateProcess(index, m_traits.onCode); }
    int SetEnable(uint32_t index) { return StateProcess(index, m_traits.enableCode); }
    int SetDiable(uint32_t index) { return StateProcess(index, m_traits.disableCode); }
    // 100 for an index beyond the set; else stores the state and, when it differs from the one
    // before, tells the message window. 0.
    int StateProcess(uint32_t index, uint8_t state);
    // The object's state, or 100 for an index beyond the set.
    uint32_t GetCurrentState(uint32_t index) const;
    // Makes the set creatable again and leaves each created object at the reset state, silently.
    void DestroyAll();
    void SetNotifyHWnd(MsgWindow* window) { m_hWnd = HandleOf(window); }
    uint32_t GetObjectCount() const { return m_nObjectCount; }
    bool IsCreated() const { return m_bCreated; }

protected:
    int SetOffCode(uint32_t index) { return StateProcess(index, m_traits.offCode); }

private:
    const StateSetTraits& m_traits;
    HWND m_hWnd = 0;
    std::array<CStatus, kMaxStateObjects> m_status;
    uint32_t m_nObjectCount = 0;
    bool m_bCreated = false;
};

// The four sets, as the table of their differences gives them.
extern const StateSetTraits kCameraSetTraits;
extern const StateSetTraits kControlSetTraits;
extern const StateSetTraits kMotionSetTraits;
extern const StateSetTraits kSensorSetTraits;

} // namespace osprane
