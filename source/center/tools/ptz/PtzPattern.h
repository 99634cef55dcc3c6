// Pattern tours over a camera's presets: the 40-byte record the client sends (code 431) and the
// site reports (code 432), and the per-site tables of preset masks and tour states that follow
// the site context stack.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr int kPtzPatternSlots = 16;
inline constexpr int kPtzPatternCameras = 16; // cameras 1..16
inline constexpr int kPtzPatternPresets = 10; // bits 0..9 = presets 1..10
inline constexpr size_t kPtzPatternSiteIdSize = 31;

struct PTZ_PATTERN_RECORD {
    int32_t nCamera;                      // 1..16
    int32_t nMask;                        // bit i: preset i + 1
    uint8_t bState;                       // 1 on, 0 off
    char szSiteId[kPtzPatternSiteIdSize]; // from the site: its ID; from the client: zeros
};
static_assert(sizeof(PTZ_PATTERN_RECORD) == 40);
static_assert(offsetof(PTZ_PATTERN_RECORD, nMask) == 4);
static_assert(offsetof(PTZ_PATTERN_RECORD, bState) == 8);
static_assert(offsetof(PTZ_PATTERN_RECORD, szSiteId) == 9);

// The client's record: bytes 9-39 zero.
PTZ_PATTERN_RECORD MakePatternRecord(int camera, int32_t mask, bool on);

struct PTZ_PATTERN_REPORT {
    int camera;
    int32_t mask;
    uint8_t state;
    std::string siteId; // read within its 31 bytes
};
// A site's record; false for one shorter than 40 bytes or for a camera outside 1..16.
bool ParsePatternRecord(const uint8_t* bytes, size_t length, PTZ_PATTERN_REPORT& report);

class CPtzPatternTables {
public:
    // Nothing (mask 0, off) for a slot or camera outside the tables.
    int32_t GetMask(int slot, int camera) const;
    uint8_t GetState(int slot, int camera) const;
    void SetMask(int slot, int camera, int32_t mask);
    void SetState(int slot, int camera, uint8_t state);
    // The site context of slot from now lives in slot to.
    void MoveSlot(int from, int to);
    void ClearSlot(int slot);

private:
    static bool Valid(int slot, int camera);
    int32_t m_anMask[kPtzPatternSlots][kPtzPatternCameras] = {};
    uint8_t m_abState[kPtzPatternSlots][kPtzPatternCameras] = {};
};
