// The Motion page's and the Advanced Setup dialog's rules that decide bytes, Qt-free: the
// sensitivity slider, the capture sizes and their selections, the quality combos, the gathering
// of per-camera choices into the capture record, and the reading of Capture.dat.
#pragma once

#include "platform/base/WinTypes.h"
#include "source/center/setup/MotionRecords.h"

#include <cstddef>
#include <cstdint>

// Sensitivity 5..50 and slider position 10..1 (higher sensitivity, fewer positions).
int SensitivityToPosition(int sensitivity);
int PositionToSensitivity(int position);

// The capture size of a size selection k (selection + 1): 2 large (720 x 480 on the 360 unit,
// else 640 x 480), anything else small (360 x 240 or 320 x 240). The standard changes nothing.
SIZE CaptureSizeFor(int k, bool unit360);
// The "Size" code of k: 2 for 2, 3 for 3, else 0.
uint8_t SizeCodeFor(int k);
// The size combo's selection for a capture width: 0 for 289..576, 1 for 577..1152, else 0.
int SizeSelectionForWidth(int width);

// True when camera (0..15) is in use in the mask.
inline bool CameraInUse(uint16_t inUse, int camera) {
    return (inUse >> camera & 1u) != 0;
}
// Camera 1's value of a per-camera array, or -1 when an in-use camera 2..16 differs.
int CommonValue(const uint8_t values[16], uint16_t inUse);
// The value most cameras in use hold, a tie going to the larger; -1 when none is in use.
int MostFrequentValue(const uint8_t values[16], uint16_t inUse, int firstCamera = 0);

// The page's size combo on an extended site: the selection for the capture width, or -1 when an
// in-use camera 2..16 has another "Size" than camera 1.
int ExtendedSizeSelection(const tagCAPTURE_SETUP& capture, const tagADJUST_EXT& adjust, uint16_t inUse);
// True when choosing newWidth must ask whether frame rates may change: a large width (577..1152)
// over a small capture width (1..576) on a site of more than one capture unit.
bool AsksFrameRateQuestion(int newWidth, int captureWidth, int units);
// The page's capture size change to selection s: the records stay when every camera in use has
// camera 1's "Size" and the size is the capture size; otherwise the capture size, byte 1 and
// every camera's size take the new one. True when the records changed.
bool ApplyCaptureSizeSelection(tagCAPTURE_SETUP& capture, tagADJUST_EXT& adjust, int s, uint16_t inUse,
                               bool unit360);
// The page's quality combo (rec: 1029, else 1030) changed to s: byte 2 (124) and every camera's
// quality take s unless all cameras in use already agree on it. True when the records changed.
bool ApplyQualitySelection(tagCAPTURE_SETUP& capture, tagADJUST_EXT& adjust, bool rec, int s, uint16_t inUse);

// The Advanced dialog's gathering of its combos into the records: every camera's size from its
// resolution selection (-1 none: the small size), byte 1 and the capture size when a size
// changed, then each in-use camera's qualities and bytes 2 and 124 (the most frequent value, a
// tie to the larger).
void GatherAdvancedSelections(tagCAPTURE_SETUP& capture, tagADJUST_EXT& adjust, const int resolution[16],
                              const int recQuality[16], const int trsQuality[16], uint16_t inUse,
                              bool unit360);

// Capture.dat as read: byte 124 preset to 2, then up to 128 bytes over the record. True for a
// file shorter than 128 bytes (an old site: it is written back as 124 bytes).
bool ReadCaptureBytes(tagCAPTURE_SETUP& capture, const uint8_t* bytes, size_t size);
// The picture adjustment steps: "<" and ">" move by one within -127..126; a value of -128 or 127
// from the site stays.
int8_t StepAdjustment(int8_t value, int step);

// The cameras a site model has (the full-screen camera list counts up to it): 1006, 1008, 1010
// and 1016 by their last digits, any other model 4.
int MotionCameraCount(int32_t siteModel);
