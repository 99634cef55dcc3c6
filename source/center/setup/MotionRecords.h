// The records of the site files the Motion page and the Advanced Setup dialog edit besides the
// shared setup records: the camera adjustment and motion control sections of the INI-style files
// (272 bytes each), the recording schedule (WTime.dat) and the capture settings (Capture.dat).
// Element n of every per-camera array belongs to camera n + 1.
#pragma once

#include <cstddef>
#include <cstdint>

// Section "AdjustExt" of CameraSetup.ini.
struct tagADJUST_EXT {
    uint8_t abSize[16];       // capture size code: 0 small, 2 large, 3 third size
    int32_t anImageSizeX[16]; // capture width in pixels
    int32_t anImageSizeY[16]; // capture height in pixels
    uint8_t abRecQuality[16]; // index 0..4 of the quality list
    uint8_t abTrsQuality[16];
    uint8_t abSmoothnessLocal[16]; // kept and written back unchanged
    uint8_t abSmoothnessNetwork[16];
    int32_t anEmergencyFps[16];
};
static_assert(sizeof(tagADJUST_EXT) == 272);
static_assert(offsetof(tagADJUST_EXT, anImageSizeX) == 16);
static_assert(offsetof(tagADJUST_EXT, anImageSizeY) == 80);
static_assert(offsetof(tagADJUST_EXT, abRecQuality) == 144);
static_assert(offsetof(tagADJUST_EXT, abTrsQuality) == 160);
static_assert(offsetof(tagADJUST_EXT, abSmoothnessLocal) == 176);
static_assert(offsetof(tagADJUST_EXT, abSmoothnessNetwork) == 192);
static_assert(offsetof(tagADJUST_EXT, anEmergencyFps) == 208);

// Section "MotionControl" of MotionControlSetup.ini: the control output switched on motion.
struct tagMOTION_CONTROL {
    uint8_t abUse[16];  // 1: motion switches the output
    int32_t anNum[16];  // output number, 1-based
    int32_t anHour[16]; // how long the output stays on
    int32_t anMin[16];
    int32_t anSec[16];
};
static_assert(sizeof(tagMOTION_CONTROL) == 272);
static_assert(offsetof(tagMOTION_CONTROL, anNum) == 16);
static_assert(offsetof(tagMOTION_CONTROL, anHour) == 80);
static_assert(offsetof(tagMOTION_CONTROL, anMin) == 144);
static_assert(offsetof(tagMOTION_CONTROL, anSec) == 208);

// WTime.dat: the recording schedule. A time is a combo index: hour index = hour, minute index
// x 10 = minutes. Rows of 16 bytes hold one byte per camera.
inline constexpr int kWTimeRows = 13; // mode, then continuous, motion and alarm ranges
struct tagWTIME_SETUP {
    uint8_t abRow[kWTimeRows][16]; // row 0: 1 continuous, 0 motion; rows 1..12: the ranges
    int32_t anFrameRate[16];       // recording frame rate per camera
    uint8_t abKept[64];
    char szFullScreen[39]; // camera shown full screen on motion
    uint8_t bKept;
    int32_t nFullScreenDelay; // seconds
    int32_t nAreaColour;      // 0 green, 1 red
};
static_assert(sizeof(tagWTIME_SETUP) == 384);
static_assert(offsetof(tagWTIME_SETUP, anFrameRate) == 208);
static_assert(offsetof(tagWTIME_SETUP, abKept) == 272);
static_assert(offsetof(tagWTIME_SETUP, szFullScreen) == 336);
static_assert(offsetof(tagWTIME_SETUP, nFullScreenDelay) == 376);
static_assert(offsetof(tagWTIME_SETUP, nAreaColour) == 380);

// Capture.dat: 128 bytes; old sites keep the first 124.
inline constexpr size_t kCaptureSetupSize = 128;
inline constexpr size_t kOldCaptureSetupSize = 124;
struct tagCAPTURE_SETUP {
    uint8_t bStandard;   // non-zero: the 25-frame standard and its sizes
    uint8_t bSize;       // 0 small, 2 large, 3 third size
    uint8_t bRecQuality; // index of the quality list
    uint8_t bQuality2;   // no visible control
    int32_t nWidth;
    int32_t nHeight;
    int8_t acBrightness[16];
    int8_t acContrast[16];
    int8_t acHue[16];
    int8_t acHorizontal[16]; // no visible control
    int8_t acVertical[16];   // no visible control
    uint8_t abSwitch[16];    // 1 after an adjustment reset
    uint8_t abMono[16];      // 1 monochrome
    uint8_t bTrsQuality;     // absent from old sites' files
    uint8_t abRest[3];
};
static_assert(sizeof(tagCAPTURE_SETUP) == kCaptureSetupSize);
static_assert(offsetof(tagCAPTURE_SETUP, nWidth) == 4);
static_assert(offsetof(tagCAPTURE_SETUP, acBrightness) == 12);
static_assert(offsetof(tagCAPTURE_SETUP, acContrast) == 28);
static_assert(offsetof(tagCAPTURE_SETUP, acHue) == 44);
static_assert(offsetof(tagCAPTURE_SETUP, acHorizontal) == 60);
static_assert(offsetof(tagCAPTURE_SETUP, acVertical) == 76);
static_assert(offsetof(tagCAPTURE_SETUP, abSwitch) == 92);
static_assert(offsetof(tagCAPTURE_SETUP, abMono) == 108);
static_assert(offsetof(tagCAPTURE_SETUP, bTrsQuality) == 124);
