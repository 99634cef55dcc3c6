// One camera's PTZ abilities as a site describes them in PtzSpec.dat: 16 of these records, one per
// camera, with no header. The in-use flags, captions and button kinds of the aux buttons stand in
// the order C4, C1, C2, C3, while their picture flags run C1 to C4.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int kPtzCameras = 16;
inline constexpr size_t kPtzCaptionSize = 15; // caption field bytes; a NUL is not promised

struct tagPTZ_SPEC {
    int32_t nKind;        // carried, not interpreted
    int32_t bPanTilt;     // Up, Down, Left, Right
    int32_t nReserved8;   // carried, not interpreted
    int32_t bAux;         // at least one aux button is in use
    int32_t bAux4;        // C4 in use
    int32_t bAux1;        // C1 in use
    int32_t bAux2;        // C2 in use
    int32_t bAux3;        // C3 in use
    int32_t bIris;        // IRISO, IRISC
    int32_t bAux1Picture; // 1: the skin's picture, 0: the caption text
    int32_t bAux2Picture;
    int32_t bAux3Picture;
    int32_t bAux4Picture;
    char szAux4Caption[kPtzCaptionSize];
    char szAux1Caption[kPtzCaptionSize];
    char szAux2Caption[kPtzCaptionSize];
    char szAux3Caption[kPtzCaptionSize];
    int32_t nAux4Kind; // skinned-button kind 1001-1007
    int32_t nAux1Kind;
    int32_t nAux2Kind;
    int32_t nAux3Kind;
    int32_t bZoom;        // ZIN, ZOUT
    int32_t bFocus;       // TIN, TOUT
    int32_t nReserved136; // carried, not interpreted
    int32_t bPresets;     // the preset buttons are in use
    int32_t nReserved144; // not taken into the panel state
    int32_t nPresetCount;
};
static_assert(sizeof(tagPTZ_SPEC) == 152);
static_assert(offsetof(tagPTZ_SPEC, bPanTilt) == 4);
static_assert(offsetof(tagPTZ_SPEC, bAux) == 12);
static_assert(offsetof(tagPTZ_SPEC, bAux4) == 16);
static_assert(offsetof(tagPTZ_SPEC, bAux3) == 28);
static_assert(offsetof(tagPTZ_SPEC, bIris) == 32);
static_assert(offsetof(tagPTZ_SPEC, bAux1Picture) == 36);
static_assert(offsetof(tagPTZ_SPEC, bAux4Picture) == 48);
static_assert(offsetof(tagPTZ_SPEC, szAux4Caption) == 52);
static_assert(offsetof(tagPTZ_SPEC, szAux1Caption) == 67);
static_assert(offsetof(tagPTZ_SPEC, szAux2Caption) == 82);
static_assert(offsetof(tagPTZ_SPEC, szAux3Caption) == 97);
static_assert(offsetof(tagPTZ_SPEC, nAux4Kind) == 112);
static_assert(offsetof(tagPTZ_SPEC, nAux3Kind) == 124);
static_assert(offsetof(tagPTZ_SPEC, bZoom) == 128);
static_assert(offsetof(tagPTZ_SPEC, bFocus) == 132);
static_assert(offsetof(tagPTZ_SPEC, bPresets) == 140);
static_assert(offsetof(tagPTZ_SPEC, nReserved144) == 144);
static_assert(offsetof(tagPTZ_SPEC, nPresetCount) == 148);

// PtzSpec.dat whole: 16 records, 2432 bytes.
inline constexpr size_t kPtzSpecFileSize = sizeof(tagPTZ_SPEC) * kPtzCameras;
static_assert(kPtzSpecFileSize == 2432);
