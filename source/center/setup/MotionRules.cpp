/*
 * Converts between what the setup pages show (slider positions, combo selections, file bytes) and
 * what the capture and adjustment records hold. No function keeps state; those that change records
 * do so in place through the references given. A size selection passes through CaptureSizeFor for
 * pixels and SizeCodeFor for the code byte, while CommonValue and MostFrequentValue reduce sixteen
 * per-camera bytes to one. Both use -1 for no answer, so callers test the sign before using the
 * result.
 */
#include "source/center/setup/MotionRules.h"

#include <algorithm>
#include <cstring>

int SensitivityToPosition(int sensitivity) {
    // The integer division drops in-between values: 52 gives 11 - 10 = 1, the same as 50, and
    // PositionToSensitivity turns 1 back into 50.
    return 11 - sensitivity / 5;
}

int PositionToSensitivity(int position) {
    return 55 - 5 * position;
}

SIZE CaptureSizeFor(int k, bool unit360) {
    if (k == 2)
        return SIZE{unit360 ? 720 : 640, 480};
    return SIZE{unit360 ? 360 : 320, 240};
}

uint8_t SizeCodeFor(int k) {
    return k == 2 ? 2 : k == 3 ? 3 : 0;
}

int SizeSelectionForWidth(int width) {
    return width >= 577 && width <= 1152 ? 1 : 0;
}

int CommonValue(const uint8_t values[16], uint16_t inUse) {
    // Camera 1 is the reference even when it is not in use; with no other camera in use its value
    // is returned.
    for (int c = 1; c < 16; ++c)
        if (CameraInUse(inUse, c) && values[c] != values[0])
            return -1;
    return values[0];
}

int MostFrequentValue(const uint8_t values[16], uint16_t inUse, int firstCamera) {
    int counts[256] = {};
    bool any = false;
    for (int c = std::max(firstCamera, 0); c < 16; ++c)
        if (CameraInUse(inUse, c)) {
            ++counts[values[c]];
            any = true;
        }
    if (!any)
        return -1;
    int best = 0;
    // Using >= lets the larger value win a tie: two cameras on 1 and two on 3 give 3. Without the
    // test above, all-zero counts would end at 255.
    for (int v = 1; v < 256; ++v)
        if (counts[v] >= counts[best])
            best = v;
    return best;
}

int ExtendedSizeSelection(const tagCAPTURE_SETUP& capture, const tagADJUST_EXT& adjust, uint16_t inUse) {
    if (CommonValue(adjust.abSize, inUse) < 0)
        return -1;
    return SizeSelectionForWidth(capture.nWidth);
}

bool AsksFrameRateQuestion(int newWidth, int captureWidth, int units) {
    return newWidth >= 577 && newWidth <= 1152 && captureWidth >= 1 && captureWidth <= 576 && units > 1;
}

bool ApplyCaptureSizeSelection(tagCAPTURE_SETUP& capture, tagADJUST_EXT& adjust, int s, uint16_t inUse,
                               bool unit360) {
    const int k = s + 1;
    const SIZE size = CaptureSizeFor(k, unit360);
    // A matching capture size is not enough: with mixed codes among the cameras the records are
    // still rewritten.
    if (CommonValue(adjust.abSize, inUse) >= 0 && size.cx == capture.nWidth && size.cy == capture.nHeight)
        return false;
    capture.nWidth = size.cx;
    capture.nHeight = size.cy;
    capture.bSize = SizeCodeFor(k);
    for (int c = 0; c < 16; ++c) {
        adjust.abSize[c] = capture.bSize;
        adjust.anImageSizeX[c] = size.cx;
        adjust.anImageSizeY[c] = size.cy;
    }
    return true;
}

bool ApplyQualitySelection(tagCAPTURE_SETUP& capture, tagADJUST_EXT& adjust, bool rec, int s,
                           uint16_t inUse) {
    uint8_t* values = rec ? adjust.abRecQuality : adjust.abTrsQuality;
    uint8_t& byte = rec ? capture.bRecQuality : capture.bTrsQuality;
    if (s < 0 || s > 255)
        return false;
    if (CommonValue(values, inUse) >= 0 && byte == s)
        return false;
    byte = static_cast<uint8_t>(s);
    std::fill(values, values + 16, static_cast<uint8_t>(s));
    return true;
}

void GatherAdvancedSelections(tagCAPTURE_SETUP& capture, tagADJUST_EXT& adjust, const int resolution[16],
                              const int recQuality[16], const int trsQuality[16], uint16_t inUse,
                              bool unit360) {
    bool sizeChanged = false;
    for (int c = 0; c < 16; ++c) {
        const int k = resolution[c] < 0 ? 0 : resolution[c] + 1;
        const SIZE size = CaptureSizeFor(k, unit360);
        const uint8_t code = SizeCodeFor(k);
        // Compared before the stores below overwrite the old values.
        sizeChanged = sizeChanged || adjust.anImageSizeX[c] != size.cx || adjust.anImageSizeY[c] != size.cy ||
                      adjust.abSize[c] != code;
        adjust.anImageSizeX[c] = size.cx;
        adjust.anImageSizeY[c] = size.cy;
        adjust.abSize[c] = code;
    }
    if (sizeChanged) {
        int first = -1;
        for (int c = 0; c < 16 && first < 0; ++c)
            if (CameraInUse(inUse, c))
                first = c;
        // When the codes differ, cameras 2 to 16 vote without camera 1: codes 0, 2, 0 on cameras 1
        // to 3 tie at one each, so 2 wins and the capture size becomes the large one.
        if (CommonValue(adjust.abSize, inUse) >= 0 && first >= 0) {
            capture.bSize = adjust.abSize[first];
            capture.nWidth = adjust.anImageSizeX[first];
            capture.nHeight = adjust.anImageSizeY[first];
        } else if (const int code = MostFrequentValue(adjust.abSize, inUse, 1); code >= 0) {
            capture.bSize = static_cast<uint8_t>(code);
            const SIZE size = CaptureSizeFor(code == 2 ? 2 : 1, unit360);
            capture.nWidth = size.cx;
            capture.nHeight = size.cy;
        }
    }
    for (int c = 0; c < 16; ++c) {
        if (!CameraInUse(inUse, c))
            continue;
        if (recQuality[c] >= 0)
            adjust.abRecQuality[c] = static_cast<uint8_t>(recQuality[c]);
        if (trsQuality[c] >= 0)
            adjust.abTrsQuality[c] = static_cast<uint8_t>(trsQuality[c]);
    }
    // Counted after the loop so the new qualities are included; with no camera in use the bytes
    // stay.
    if (const int v = MostFrequentValue(adjust.abRecQuality, inUse); v >= 0)
        capture.bRecQuality = static_cast<uint8_t>(v);
    if (const int v = MostFrequentValue(adjust.abTrsQuality, inUse); v >= 0)
        capture.bTrsQuality = static_cast<uint8_t>(v);
}

bool ReadCaptureBytes(tagCAPTURE_SETUP& capture, const uint8_t* bytes, size_t size) {
    // Preset before the copy, since a 124-byte file ends just before this byte; a full one
    // overwrites it.
    capture.bTrsQuality = 2;
    const size_t n = std::min(size, kCaptureSetupSize);
    if (bytes && n > 0)
        std::memcpy(&capture, bytes, n);
    return size < kCaptureSetupSize;
}

int8_t StepAdjustment(int8_t value, int step) {
    // These two lie outside the stepping range; the clamp would pull 127 to 126 and -128 to -127.
    if (value == 127 || value == -128)
        return value;
    return static_cast<int8_t>(std::clamp(value + step, -127, 126));
}

int MotionCameraCount(int32_t siteModel) {
    struct ModelCameras {
        int32_t model;
        int cameras;
    };
    constexpr ModelCameras kModels[] = {{1006, 6}, {1008, 8}, {1010, 10}, {1016, 16}};
    for (const ModelCameras& m : kModels)
        if (m.model == siteModel)
            return m.cameras;
    return 4;
}
