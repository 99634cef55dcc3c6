// A camera's zones as AstraZone.DAT holds them (sixteen 664-byte records, no header), and the
// arithmetic of the zone page: fitting zones into the picture box and the block count of a zone.
#pragma once

#include "AnalyticsGeometry.h"
#include "LineGeometry.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

static_assert(std::endian::native == std::endian::little, "records are read in place");

#pragma pack(push, 1)
struct tagZONE_SETUP {
    uint8_t enabled;
    uint8_t showNames;
    uint8_t reserved1[2];
    int32_t percent[10];
    char name[10][20];
    int32_t rect[10][4]; // left, top, right, bottom in page coordinates; all 0: no zone
    int32_t startPosition;
    int32_t gotoPreset[10];
    int32_t dwell[10];
    int32_t reserved2[10];
    int32_t output[10];
    uint8_t reserved3[8];
    int32_t sensitivity;
    int32_t refresh;
    uint8_t reserved4[4];
    uint8_t allCameras;
    uint8_t allDay;
    uint8_t reserved5[2];
    int32_t startHour;
    int32_t startMinute;
    int32_t endHour;
    int32_t endMinute;
    uint8_t camera[10];
    uint8_t reserved6[2];
    int32_t cameraPreset[10];
    uint8_t reserved7[4];
};
#pragma pack(pop)

static_assert(sizeof(tagZONE_SETUP) == 664);
static_assert(offsetof(tagZONE_SETUP, percent) == 4);
static_assert(offsetof(tagZONE_SETUP, name) == 44);
static_assert(offsetof(tagZONE_SETUP, rect) == 244);
static_assert(offsetof(tagZONE_SETUP, startPosition) == 404);
static_assert(offsetof(tagZONE_SETUP, gotoPreset) == 408);
static_assert(offsetof(tagZONE_SETUP, dwell) == 448);
static_assert(offsetof(tagZONE_SETUP, reserved2) == 488);
static_assert(offsetof(tagZONE_SETUP, output) == 528);
static_assert(offsetof(tagZONE_SETUP, reserved3) == 568);
static_assert(offsetof(tagZONE_SETUP, sensitivity) == 576);
static_assert(offsetof(tagZONE_SETUP, refresh) == 580);
static_assert(offsetof(tagZONE_SETUP, allCameras) == 588);
static_assert(offsetof(tagZONE_SETUP, allDay) == 589);
static_assert(offsetof(tagZONE_SETUP, startHour) == 592);
static_assert(offsetof(tagZONE_SETUP, startMinute) == 596);
static_assert(offsetof(tagZONE_SETUP, endHour) == 600);
static_assert(offsetof(tagZONE_SETUP, endMinute) == 604);
static_assert(offsetof(tagZONE_SETUP, camera) == 608);
static_assert(offsetof(tagZONE_SETUP, cameraPreset) == 620);

namespace analytics {

constexpr int kZones = 10;
constexpr int kZoneNameChars = 19; // the 20-byte field keeps its NUL
constexpr int kDefaultDwell = 10;
constexpr int kDefaultPercent = 5;

// Empties zone i of the record: no rectangle, dwell 10, percent 5, no preset, camera or output.
void ClearZone(tagZONE_SETUP& record, int i);
// The name of zone i, read within its field.
std::string_view ZoneName(const tagZONE_SETUP& record, int i);
// Writes at most 19 characters and the NUL.
void SetZoneName(tagZONE_SETUP& record, int i, std::string_view name);

// Fits one zone rectangle into the box at origin of size box, for a capture of the given size
// (halved above 384 x 288 as the preview shows it). Returns false for a zone wholly outside the
// box, which the caller clears.
bool ClampZone(Rect& rect, Point origin, Size box, Size capture, Size minimum);
// Every zone with a right edge: fitted, or cleared in rects and record. True when one was cleared.
bool ClampZones(Rect (&rects)[kZones], tagZONE_SETUP& record, Point origin, Size box, Size capture,
                Size minimum);

// Blocks of 10 x 10 pixels in a zone; none in a rectangle with no inside (its right or bottom edge
// not beyond its left or top), whatever its sides.
int ZoneBlocks(const Rect& rect);
// The block count a percent gives: trunc(blocks x percent / 100 + 0.02), held within an int.
int BlockCountFromPercent(int blocks, int percent);
// One step of the block-count spin (position, change): the new block count and percent.
struct ZoneCount {
    int blocks;
    int percent;
};
ZoneCount SpinZoneCount(int count, int position, int delta, int blocks, int percent);

} // namespace analytics
