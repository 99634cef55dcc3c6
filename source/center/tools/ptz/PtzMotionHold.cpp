/*
 * Turns button changes into start and stop codes, with one flag per table row and the camera of
 * the held movement as state. A row's position in the table is the index that PtzMotionIndex
 * returns and OnButton expects.
 */
#include "source/center/tools/ptz/PtzMotionHold.h"

// ZIN sends 30/31 and ZOUT 28/29.
const PTZ_MOTION_BUTTON kPtzMotionButtonTable[kPtzMotionButtons] = {
    {1084, 20}, {1085, 22}, {1086, 24}, {1087, 26}, {1088, 30},
    {1089, 28}, {1090, 32}, {1091, 34}, {1381, 36}, {1382, 38},
};

int PtzMotionIndex(int id) {
    for (int i = 0; i < kPtzMotionButtons; ++i)
        if (kPtzMotionButtonTable[i].id == id)
            return i;
    return -1;
}

bool CPtzMotionHold::IsHeld() const {
    for (uint8_t moving : m_abMoving)
        if (moving)
            return true;
    return false;
}

std::optional<CPtzMotionHold::Send> CPtzMotionHold::OnButton(int index, bool latched, int camera) {
    if (index < 0 || index >= kPtzMotionButtons)
        return std::nullopt;
    const int start = kPtzMotionButtonTable[index].startCode;
    if (!IsHeld()) {
        if (!latched)
            return std::nullopt;
        m_abMoving[index] = 1;
        // Kept for the stop: Up pressed on camera 3 sends {3, 20}, and its release sends {3, 21}
        // even if the panel now shows camera 5.
        m_nCamera = camera;
        return Send{camera, start};
    }
    // A movement is held: a second one cannot start; any release sends its own stop.
    if (latched)
        return std::nullopt;
    m_abMoving[index] = 0;
    return Send{m_nCamera, start + 1};
}

// OnButton sets a flag only when none is set, so at most one stop comes out.
std::vector<CPtzMotionHold::Send> CPtzMotionHold::ReleaseAll() {
    std::vector<Send> stops;
    for (int i = 0; i < kPtzMotionButtons; ++i)
        if (m_abMoving[i]) {
            stops.push_back({m_nCamera, kPtzMotionButtonTable[i].startCode + 1});
            m_abMoving[i] = 0;
        }
    return stops;
}
