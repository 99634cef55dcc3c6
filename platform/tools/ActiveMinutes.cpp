/*
 * Holds one 16-bit camera mask per minute: marking ORs a bit in, queries AND against it, and
 * out-of-range arguments change nothing.
 */
#include "platform/tools/ActiveMinutes.h"

#include <algorithm>

uint16_t CActiveMinutes::GetActive(int minute) const {
    if (minute < 0 || minute >= kMinutes)
        return 0;
    return m_masks[static_cast<size_t>(minute)];
}

void CActiveMinutes::SetActive(int minute, int camera) {
    if (minute < 0 || minute >= kMinutes || camera < 0 || camera >= kCameras)
        return;
    m_masks[static_cast<size_t>(minute)] |= static_cast<uint16_t>(1u << camera);
}

void CActiveMinutes::Clear() {
    m_masks.fill(0);
}

// An empty mask answers false, even when minutes are marked.
bool CActiveMinutes::Any(uint16_t cameras) const {
    return std::any_of(m_masks.begin(), m_masks.end(), [cameras](uint16_t m) { return (m & cameras) != 0; });
}
