/*
 * Holds one camera's areas and gates in fixed arrays, where a count tells how many slots from the
 * front are in use, and converts that state to a flat record and back. Adding takes the next slot,
 * places it and starts its learning; the two processing calls then pass a picture to the areas in
 * use, not to the gates. The picture size has to be set before a gate is added, because the gate's
 * box is clipped to it.
 */
#include "CameraAnalytics.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

template <size_t N> std::string ReadText(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

// Writes no NUL itself: the field must already be zeroed, as ToRecord does for the whole record.
// Copying at most N - 1 characters then leaves the last byte zero even for a longer text.
template <size_t N> void WriteText(char (&field)[N], const std::string& text, size_t maxChars) {
    const size_t n = std::min({text.size(), maxChars, N - 1});
    std::memcpy(field, text.data(), n);
}

} // namespace

CCameraAnalytics::CCameraAnalytics() {
    for (int i = 0; i < kMaxAreas; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "Area%d", i + 1);
        m_areas[i].SetName(name);
    }
}

// Reaches the unused slots too, so the clock can be given before any area or gate is added.
void CCameraAnalytics::SetClock(const CAreaDetector::SecondsClock& clock) {
    for (auto& a : m_areas)
        a.SetClock(clock);
    for (auto& g : m_gates)
        g.SetClock(clock);
}

int CCameraAnalytics::AddArea(const analytics::Rect& rect) {
    if (m_areaCount >= kMaxAreas)
        return -1;
    CAreaDetector& area = m_areas[m_areaCount];
    area.Enable(true);
    area.SetRect(rect);
    area.StartLearning();
    return m_areaCount++;
}

int CCameraAnalytics::AddGate(analytics::Point start, analytics::Point end) {
    if (m_gateCount >= kMaxGates)
        return -1;
    CGateDetector& gate = m_gates[m_gateCount];
    gate.Enable(true);
    gate.SetLine(start, end, m_pictureWidth, m_pictureHeight);
    gate.StartLearning();
    return m_gateCount++;
}

void CCameraAnalytics::StartLearningAll() {
    for (int i = 0; i < m_areaCount; ++i)
        m_areas[i].StartLearning();
    for (int i = 0; i < m_gateCount; ++i)
        m_gates[i].StartLearning();
}

void CCameraAnalytics::Reset() {
    for (int i = 0; i < m_areaCount; ++i)
        m_areas[i].Clear();
    for (int i = 0; i < m_gateCount; ++i)
        m_gates[i].Clear();
    // The counts drop only now, since the loops above need them to find the slots to clear.
    m_areaCount = 0;
    m_gateCount = 0;
    m_controlOutput = 0;
}

bool CCameraAnalytics::ProcessAny(const uint8_t* image, int width, int height, int bpp) {
    bool any = false;
    for (int i = 0; i < m_areaCount; ++i)
        any = m_areas[i].Process(image, width, height, bpp) != 0 || any;
    return any;
}

int CCameraAnalytics::ProcessAreas(const uint8_t* image, int width, int height, int bpp,
                                   int moving[kMaxAreas]) {
    int count = 0;
    for (int i = 0; i < m_areaCount; ++i)
        if (m_areas[i].Process(image, width, height, bpp) != 0) {
            // Entries of areas without motion are left alone, so the caller fills moving
            // beforehand with a value that is no index, such as -1; a 0 would read as area 0.
            moving[i] = i;
            ++count;
        }
    return count;
}

void CCameraAnalytics::ToRecord(tagGUARD_CAMERA& record) const {
    // Zeroes padding, text tails and unused entries as well: WriteGuardFile compares whole records
    // byte by byte, and leftovers would make an unchanged camera look changed.
    std::memset(&record, 0, sizeof record);
    record.areaCount = m_areaCount;
    record.pictureWidth = m_pictureWidth;
    record.pictureHeight = m_pictureHeight;
    record.controlOutput = m_controlOutput;
    record.gateCount = m_gateCount;
    record.soundDuration = m_soundDuration;
    for (int i = 0; i < m_areaCount; ++i) {
        const CAreaDetector& a = m_areas[i];
        tagGUARD_AREA_ENTRY& e = record.areas[i];
        const analytics::Rect r = a.GetRect();
        e.left = r.left;
        e.top = r.top;
        e.right = r.right;
        e.bottom = r.bottom;
        e.refresh = a.GetRefresh();
        e.sensitivity = a.GetSensitivity();
        e.email = a.GetEmail();
        WriteText(e.soundPath, a.GetSoundPath(), sizeof e.soundPath - 1);
        WriteText(e.name, a.GetName(), sizeof e.name - 1);
        // The block size goes out twice; FromRecord takes it back from blockW and blockH.
        e.blockW1 = e.blockW = a.GetBlockWidth();
        e.blockH1 = e.blockH = a.GetBlockHeight();
        e.activeHours = a.GetActiveHours();
        e.dialOut = a.GetDialOut();
        e.motionLength = a.GetMotionLength();
    }
    for (int i = 0; i < m_gateCount; ++i) {
        const CGateDetector& g = m_gates[i];
        tagGUARD_GATE_ENTRY& e = record.gates[i];
        analytics::Point start, end;
        g.GetLine(start, end);
        e.startX = start.x;
        e.startY = start.y;
        e.endX = end.x;
        e.endY = end.y;
        e.weight = g.GetWeight();
        e.enabled = g.IsEnabled() ? 1 : 0;
        e.refresh = g.GetRefresh();
        e.sensitivity = g.GetSensitivity();
        WriteText(e.name, g.GetName(), 29);
        e.motionLength = 0;
        e.blockW = g.GetBlockWidth();
        e.blockH = g.GetBlockHeight();
        e.scope = g.GetScope();
        e.count = g.GetCount();
    }
}

void CCameraAnalytics::FromRecord(const tagGUARD_CAMERA& record) {
    m_controlOutput = record.controlOutput;
    m_soundDuration = record.soundDuration;
    SetPictureSize(record.pictureWidth, record.pictureHeight);
    // The stored counts may be any int: -1 becomes 0 and 9 becomes 6, so AddArea below always
    // finds a free slot in an emptied camera.
    const int areas = std::clamp(record.areaCount, 0, kMaxAreas);
    const int gates = std::clamp(record.gateCount, 0, kMaxGates);
    // Areas and gates are taken as the site's file holds them, inside the record's picture or
    // not, so that writing the record back keeps them; a detector whose rectangle does not lie
    // inside a picture does not process it.
    for (int i = 0; i < areas; ++i) {
        const tagGUARD_AREA_ENTRY& e = record.areas[i];
        const int index = AddArea({e.left, e.top, e.right, e.bottom});
        CAreaDetector& a = m_areas[index];
        a.SetBlockSize(e.blockW, e.blockH);
        a.SetRefresh(e.refresh);
        a.SetSensitivity(e.sensitivity);
        a.SetEmail(e.email);
        a.SetName(ReadText(e.name));
        a.SetSoundPath(ReadText(e.soundPath));
        a.SetActiveHours(e.activeHours);
        a.SetDialOut(e.dialOut);
        a.SetMotionLength(e.motionLength);
    }
    for (int i = 0; i < gates; ++i) {
        const tagGUARD_GATE_ENTRY& e = record.gates[i];
        const int index = AddGate({e.startX, e.startY}, {e.endX, e.endY});
        CGateDetector& g = m_gates[index];
        g.SetBlockSize(e.blockW, e.blockH);
        // The gate's blocks are measured with its own block size: place it again now that it is known.
        g.SetLine({e.startX, e.startY}, {e.endX, e.endY}, m_pictureWidth, m_pictureHeight);
        g.SetRefresh(e.refresh);
        g.SetSensitivity(e.sensitivity);
        g.SetWeight(e.weight);
        // Needs the block size set above, because the stored value becomes a step counted in block
        // widths: with blocks 10 pixels wide, 65 gives (65 - 5) / 10 = 6.
        g.SetStoredScope(e.scope);
        g.SetMotionLength(e.motionLength);
        g.Enable(e.enabled != 0);
        // Has to follow both SetLine calls, since each sets the count to 0.
        g.SetCount(e.count);
        g.SetName(ReadText(e.name));
    }
}
