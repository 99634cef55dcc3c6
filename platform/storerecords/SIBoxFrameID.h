// Second-generation frame id: the frame's day and hundredths of the day in the site's local
// standard time with the camera packed into the day word. The object is exactly the 8-byte record.
#pragma once

#include "platform/storerecords/StoreRecords.h"
#include "platform/tools/VTime.h"

#include <cstdint>

class CVIFManager;

class CSIBoxFrameID : public tagBOX_FRAMEID2 {
public:
    static constexpr uint32_t kLow24 = 0x00FFFFFF;

    CSIBoxFrameID() : tagBOX_FRAMEID2{0, 0} {}
    CSIBoxFrameID(const tagBOX_FRAMEID2& id) : tagBOX_FRAMEID2(id) {}

    // Builds this id from a first-generation id; the site's GMT difference moves the GMT seconds
    // into the site's local standard time (no site: a difference of 0). Answers 1.
    int Convert(const tagBOX_FRAMEID* source, const CVIFManager* site);
    // Writes the first-generation id of this one. The frame-number byte is left as it was. With a
    // site the GMT difference is taken back out, so ConvertDown undoes Convert. Answers 1.
    int ConvertDown(tagBOX_FRAMEID* target, const CVIFManager* site) const;
    // Three-way comparison of the fields chosen by flags: 1 day, 2 time of day, 4 camera.
    int Compare(const tagBOX_FRAMEID2& other, long flags) const;
    CVTime GetFrameTime() const;

    uint32_t GetTotalDay() const { return dwDayCamera & kLow24; }
    uint32_t GetCSecPDay() const { return dwCSecPDay & kLow24; }
    uint8_t GetCamera() const { return static_cast<uint8_t>(dwDayCamera >> 24); }
    // Sets day, hundredths and camera (day and hundredths cut to their 24 bits).
    void Set(uint32_t day, uint32_t cspd, uint8_t camera);

    CSIBoxFrameID& operator=(const tagBOX_FRAMEID2& other);
    CSIBoxFrameID& operator=(const tagBOX_FRAMEID2* other);
    CSIBoxFrameID& operator=(const CSIBoxFrameID& other) = default;
    CSIBoxFrameID(const CSIBoxFrameID& other) = default;

    static long GetSize() { return 8; }
};
static_assert(sizeof(CSIBoxFrameID) == 8);
