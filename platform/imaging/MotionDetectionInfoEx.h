// The motion-detection setup of a recorder's sixteen cameras (MDSetupEx, 1456 bytes) and the
// object that reads, writes and edits it. The record is stored whole, as a fixed-size record
// file (MDSetup.dat), and also travels as the "MDSetupExt" section of CameraSetup.ini.
//
// Areas: up to five rectangles per camera, in the picture space of the camera's WIDTH x HEIGHT.
// Element k of AREA (256 bytes) holds area k of the sixteen cameras, 16 bytes each (left, top,
// right, bottom; right and bottom excluded). A bottom edge of 0 marks the area, and every later
// one of the camera, free.
//
// Two file forms. The current one (Write) is the record itself, 1456 bytes. The older one
// (WriteOld), which the sites of the older capture units keep, is camera-major: for each camera
// 0..15 in turn 92 bytes: WIDTH (s32), HEIGHT (s32), its five areas (16 bytes each, as above),
// SENSITIVITY, ISUSE, WRITE (one byte each) and one zero byte; 1472 bytes in all. Read and Load
// take either form by its length.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/imaging/ImageTypes.h"

#include <cstddef>
#include <cstdint>

inline constexpr int MD_CAMERA_COUNT = 16;
inline constexpr int MD_AREA_COUNT = 5;
inline constexpr int MD_MAX_SIDE = 4096; // largest picture side a setup may name
inline constexpr size_t MD_OLD_CAMERA_BYTES = 92;
inline constexpr size_t MD_OLD_FILE_BYTES = MD_OLD_CAMERA_BYTES * MD_CAMERA_COUNT;

struct MDSetupEx {
    int32_t nWidth[MD_CAMERA_COUNT];  // picture width the camera's areas refer to
    int32_t nHeight[MD_CAMERA_COUNT]; // picture height
    IMGRECT rcArea[MD_AREA_COUNT][MD_CAMERA_COUNT];
    uint8_t bySensitivity[MD_CAMERA_COUNT]; // smallest change of a block's mean luma that counts
    uint8_t byIsUse[MD_CAMERA_COUNT];       // 1 once the camera's settings were edited
    uint8_t byWrite[MD_CAMERA_COUNT];       // kept and written back as read
};
static_assert(sizeof(MDSetupEx) == 1456);
static_assert(offsetof(MDSetupEx, nHeight) == 64);
static_assert(offsetof(MDSetupEx, rcArea) == 128);
static_assert(offsetof(MDSetupEx, bySensitivity) == 1408);
static_assert(offsetof(MDSetupEx, byIsUse) == 1424);
static_assert(offsetof(MDSetupEx, byWrite) == 1440);

class CMotionDetectionInfoEx {
public:
    CMotionDetectionInfoEx();
    virtual ~CMotionDetectionInfoEx();

    // Reads a setup file (path in its Windows form or a local absolute path). TRUE when the file
    // holds exactly one record, in either form, whose sizes are 0 or within 1..4096 (widths
    // even); the object is left as it was otherwise.
    BOOL Read(const char* path);
    // The same taking of a record from bytes in memory: exactly one record, sizes as above.
    BOOL Load(const void* bytes, size_t size);
    // Writes the record as the file in the current form, replacing it whole. TRUE when written.
    BOOL Write(const char* path);
    // Writes the record in the older form, replacing the file whole. TRUE when written.
    BOOL WriteOld(const char* path);
    // The bytes WriteOld writes.
    static void ToOldForm(const MDSetupEx& setup, uint8_t out[MD_OLD_FILE_BYTES]);
    // Drops every area of every camera; sizes, sensitivities and flags stay.
    void CleanBuf();
    // Removes area k of a camera: the later areas move down one place and the last is freed.
    // FALSE for indexes outside the record.
    BOOL DeleteElement(int camera, int area);
    // Copies a whole record.
    static void CopyData(MDSetupEx* target, const MDSetupEx* source);
    // The camera's areas now refer to a width x height picture: they are scaled from the old size
    // (when there was one) and kept inside the new picture. blockSize is the detector's block
    // side, which the areas need not follow. FALSE for a camera outside 0..15 or a size outside
    // 1..4096 (odd widths refused).
    BOOL UpdateSize(int width, int height, int blockSize, int camera);
    // Area k (0..4) of a camera (0..15); FALSE for indexes outside them.
    BOOL GetArea(int camera, int area, IMGRECT* rect) const;
    BOOL SetArea(int camera, int area, const IMGRECT* rect);

    MDSetupEx* GetData() { return &m_Setup; }
    const MDSetupEx* GetData() const { return &m_Setup; }

    // True for a size a setup may hold: 0 x 0 (no picture) or within the limits above.
    static bool IsSetupSize(int width, int height);

private:
    MDSetupEx m_Setup{};
};
