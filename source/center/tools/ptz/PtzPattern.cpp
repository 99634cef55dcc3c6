/*
 * Packs and unpacks the fixed-size pattern record, and holds masks and states in two arrays
 * indexed by slot and camera. Slots count from 0 but cameras from 1, so the accessors check with
 * Valid and then subtract 1 from the camera. Parsing does not touch the tables; a caller carries
 * the report's values over.
 */
#include "source/center/tools/ptz/PtzPattern.h"

#include <cstring>

PTZ_PATTERN_RECORD MakePatternRecord(int camera, int32_t mask, bool on) {
    PTZ_PATTERN_RECORD record;
    // Clears szSiteId too, which no line below sets.
    std::memset(&record, 0, sizeof record);
    record.nCamera = camera;
    record.nMask = mask;
    record.bState = on ? 1 : 0;
    return record;
}

bool ParsePatternRecord(const uint8_t* bytes, size_t length, PTZ_PATTERN_REPORT& report) {
    if (!bytes || length < sizeof(PTZ_PATTERN_RECORD))
        return false;
    PTZ_PATTERN_RECORD record;
    // The bytes may have any alignment, so they are copied out rather than read through a cast
    // pointer.
    std::memcpy(&record, bytes, sizeof record);
    if (record.nCamera < 1 || record.nCamera > kPtzPatternCameras)
        return false;
    report.camera = record.nCamera;
    report.mask = record.nMask;
    report.state = record.bState;
    report.siteId.assign(record.szSiteId, strnlen(record.szSiteId, sizeof record.szSiteId));
    return true;
}

bool CPtzPatternTables::Valid(int slot, int camera) {
    return slot >= 0 && slot < kPtzPatternSlots && camera >= 1 && camera <= kPtzPatternCameras;
}

int32_t CPtzPatternTables::GetMask(int slot, int camera) const {
    return Valid(slot, camera) ? m_anMask[slot][camera - 1] : 0;
}

uint8_t CPtzPatternTables::GetState(int slot, int camera) const {
    return Valid(slot, camera) ? m_abState[slot][camera - 1] : 0;
}

void CPtzPatternTables::SetMask(int slot, int camera, int32_t mask) {
    if (Valid(slot, camera))
        m_anMask[slot][camera - 1] = mask;
}

void CPtzPatternTables::SetState(int slot, int camera, uint8_t state) {
    if (Valid(slot, camera))
        m_abState[slot][camera - 1] = state;
}

void CPtzPatternTables::MoveSlot(int from, int to) {
    // Camera 1 is in range, so Valid tests only the slot here. Equal slots return early because
    // memcpy forbids overlapping ranges.
    if (!Valid(from, 1) || !Valid(to, 1) || from == to)
        return;
    // This copies: slot from keeps its values until ClearSlot.
    std::memcpy(m_anMask[to], m_anMask[from], sizeof m_anMask[to]);
    std::memcpy(m_abState[to], m_abState[from], sizeof m_abState[to]);
}

void CPtzPatternTables::ClearSlot(int slot) {
    if (!Valid(slot, 1))
        return;
    std::memset(m_anMask[slot], 0, sizeof m_anMask[slot]);
    std::memset(m_abState[slot], 0, sizeof m_abState[slot]);
}
