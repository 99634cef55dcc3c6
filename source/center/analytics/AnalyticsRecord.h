// The camera's 2856-byte record of AGuardSetup.Dat, little-endian: a header, six area entries,
// three gate entries and a zero tail.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

// Describes one stored record as packed structs, so a reader can lay them over the bytes and take
// fields directly, without decoding. That gives right values only on a little-endian host, hence
// this check. The area and gate entries sit by value inside the camera record, and the assertions
// at the end pin sizes and offsets: a field added, dropped or resized there stops the build
// instead of shifting what follows it.
static_assert(std::endian::native == std::endian::little, "records are read in place");

#pragma pack(push, 1)
struct tagGUARD_AREA_ENTRY {
    int32_t left, top, right, bottom;
    int32_t zero1;
    int32_t refresh;
    float sensitivity;
    int32_t email;
    // Same length as kSoundPathChars in CAreaDetector, whose setter keeps at most 259 characters,
    // so a terminating zero still fits.
    char soundPath[260];
    char name[30];
    // The name ends at 292 + 30 = 322; these two bytes bring the integers after it to 324, a
    // multiple of four.
    uint8_t zero2[2];
    int32_t blockW1, blockH1; // written, not read
    int32_t activeHours;
    int32_t dialOut;
    int32_t motionLength;
    int32_t blockW, blockH;
};

struct tagGUARD_GATE_ENTRY {
    int32_t startX, startY;
    int32_t endX, endY;
    uint8_t zero1[16];
    int32_t weight;
    int32_t enabled;
    int32_t refresh;
    float sensitivity;
    int32_t zero2;
    // 48 bytes, not the 30 of an area's name, so a copy must take its length from the entry at
    // hand.
    char name[48];
    int32_t motionLength; // read; written as 0
    int32_t blockW, blockH;
    int32_t scope;
    int32_t count;
};

// Both arrays are present in full whatever the counts say, so offsets stay fixed: 24 + 6 * 352 =
// 2136 for the gates, 2136 + 3 * 120 = 2496 for the tail, and 360 more bytes make 2856.
struct tagGUARD_CAMERA {
    int32_t areaCount;
    int32_t pictureWidth;
    int32_t pictureHeight;
    int32_t controlOutput;
    int32_t gateCount;
    int32_t soundDuration;
    tagGUARD_AREA_ENTRY areas[6];
    tagGUARD_GATE_ENTRY gates[3];
    uint8_t zero[360];
};
#pragma pack(pop)

static_assert(sizeof(tagGUARD_AREA_ENTRY) == 352);
static_assert(offsetof(tagGUARD_AREA_ENTRY, zero1) == 16);
static_assert(offsetof(tagGUARD_AREA_ENTRY, refresh) == 20);
static_assert(offsetof(tagGUARD_AREA_ENTRY, sensitivity) == 24);
static_assert(offsetof(tagGUARD_AREA_ENTRY, email) == 28);
static_assert(offsetof(tagGUARD_AREA_ENTRY, soundPath) == 32);
static_assert(offsetof(tagGUARD_AREA_ENTRY, name) == 292);
static_assert(offsetof(tagGUARD_AREA_ENTRY, zero2) == 322);
static_assert(offsetof(tagGUARD_AREA_ENTRY, blockW1) == 324);
static_assert(offsetof(tagGUARD_AREA_ENTRY, blockH1) == 328);
static_assert(offsetof(tagGUARD_AREA_ENTRY, activeHours) == 332);
static_assert(offsetof(tagGUARD_AREA_ENTRY, dialOut) == 336);
static_assert(offsetof(tagGUARD_AREA_ENTRY, motionLength) == 340);
static_assert(offsetof(tagGUARD_AREA_ENTRY, blockW) == 344);
static_assert(offsetof(tagGUARD_AREA_ENTRY, blockH) == 348);

static_assert(sizeof(tagGUARD_GATE_ENTRY) == 120);
static_assert(offsetof(tagGUARD_GATE_ENTRY, endX) == 8);
static_assert(offsetof(tagGUARD_GATE_ENTRY, zero1) == 16);
static_assert(offsetof(tagGUARD_GATE_ENTRY, weight) == 32);
static_assert(offsetof(tagGUARD_GATE_ENTRY, enabled) == 36);
static_assert(offsetof(tagGUARD_GATE_ENTRY, refresh) == 40);
static_assert(offsetof(tagGUARD_GATE_ENTRY, sensitivity) == 44);
static_assert(offsetof(tagGUARD_GATE_ENTRY, zero2) == 48);
static_assert(offsetof(tagGUARD_GATE_ENTRY, name) == 52);
static_assert(offsetof(tagGUARD_GATE_ENTRY, motionLength) == 100);
static_assert(offsetof(tagGUARD_GATE_ENTRY, blockW) == 104);
static_assert(offsetof(tagGUARD_GATE_ENTRY, blockH) == 108);
static_assert(offsetof(tagGUARD_GATE_ENTRY, scope) == 112);
static_assert(offsetof(tagGUARD_GATE_ENTRY, count) == 116);

static_assert(sizeof(tagGUARD_CAMERA) == 2856);
static_assert(offsetof(tagGUARD_CAMERA, pictureWidth) == 4);
static_assert(offsetof(tagGUARD_CAMERA, pictureHeight) == 8);
static_assert(offsetof(tagGUARD_CAMERA, controlOutput) == 12);
static_assert(offsetof(tagGUARD_CAMERA, gateCount) == 16);
static_assert(offsetof(tagGUARD_CAMERA, soundDuration) == 20);
static_assert(offsetof(tagGUARD_CAMERA, areas) == 24);
static_assert(offsetof(tagGUARD_CAMERA, gates) == 2136);
static_assert(offsetof(tagGUARD_CAMERA, zero) == 2496);
