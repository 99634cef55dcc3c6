/*
 * Translates frame ids between GMT seconds and the packed day and hundredths words, and compares
 * and packs those words. Convert takes the site difference off, breaks the seconds into local time
 * and removes daylight saving; ConvertDown goes back to seconds and adds the difference. Both lean
 * on this machine's time zone, so a round trip needs the same zone both ways.
 */
#include "platform/storerecords/SIBoxFrameID.h"

#include "platform/storerecords/LocalTime.h"
#include "platform/storerecords/VIFManager.h"

#include <algorithm>

int CSIBoxFrameID::Convert(const tagBOX_FRAMEID* source, const CVIFManager* site) {
    if (!source)
        return 1;
    const int64_t diff = site ? site->GetSiteCenterGMTDiff() : 0;
    // With a difference of 3600, dwTime 10000 is broken down as 6400; ConvertDown adds the 3600
    // back.
    const int64_t t = static_cast<int64_t>(source->dwTime) - diff;

    // The hundredths byte comes from a site; a value past 99 would not be a time of day.
    const int hundredths = std::min<int>(source->byCSec, 99);
    CVTime time;
    bool daylight = false;
    if (vstore::MachineLocalTime(t, hundredths, time, daylight) && daylight)
        time.OffsetCSecond(-360000); // one hour back: the id holds standard time
    Set(static_cast<uint32_t>(time.GetTotalDay()), static_cast<uint32_t>(time.GetCSecPDay()),
        source->byCamera);
    return 1;
}

int CSIBoxFrameID::ConvertDown(tagBOX_FRAMEID* target, const CVIFManager* site) const {
    if (!target)
        return 1;
    const CVTime time(static_cast<int32_t>(GetTotalDay()), static_cast<int32_t>(GetCSecPDay()));
    SYSTEMTIME st{};
    int64_t seconds = 0;
    // Day 0 skips both the conversion and the site difference, so such an id gives dwTime 0 and
    // hundredths 0.
    if (GetTotalDay() != 0) {
        time.GetGMTSystemTime(&st);
        seconds = vstore::MachineStandardSeconds(st);
        if (site)
            seconds += site->GetSiteCenterGMTDiff();
    }
    target->dwTime = static_cast<uint32_t>(seconds);
    target->byCamera = GetCamera();
    target->byCSec = static_cast<uint8_t>(st.wMilliseconds / 10);
    target->byReserved = 0;
    return 1;
}

int CSIBoxFrameID::Compare(const tagBOX_FRAMEID2& other, long flags) const {
    int r = 0;
    // Day outranks time of day, which outranks camera. Each field has at most 24 bits, so the
    // signed subtraction cannot overflow.
    if (flags & 1) {
        r = static_cast<int>(dwDayCamera & kLow24) - static_cast<int>(other.dwDayCamera & kLow24);
        if (r != 0)
            return r;
    }
    if (flags & 2) {
        r = static_cast<int>(dwCSecPDay & kLow24) - static_cast<int>(other.dwCSecPDay & kLow24);
        if (r != 0)
            return r;
    }
    if (flags & 4)
        r = static_cast<int>(dwDayCamera >> 24) - static_cast<int>(other.dwDayCamera >> 24);
    return r;
}

CVTime CSIBoxFrameID::GetFrameTime() const {
    return CVTime(static_cast<int32_t>(GetTotalDay()), static_cast<int32_t>(GetCSecPDay()));
}

void CSIBoxFrameID::Set(uint32_t day, uint32_t cspd, uint8_t camera) {
    // Camera 3 on day 5 gives 0x03000005; the mask keeps a large day out of the camera bits.
    dwDayCamera = (static_cast<uint32_t>(camera) << 24) | (day & kLow24);
    dwCSecPDay = cspd & kLow24;
}

CSIBoxFrameID& CSIBoxFrameID::operator=(const tagBOX_FRAMEID2& other) {
    dwDayCamera = other.dwDayCamera;
    dwCSecPDay = other.dwCSecPDay;
    return *this;
}

CSIBoxFrameID& CSIBoxFrameID::operator=(const tagBOX_FRAMEID2* other) {
    // A null pointer leaves the id unchanged.
    if (other)
        *this = *other;
    return *this;
}
