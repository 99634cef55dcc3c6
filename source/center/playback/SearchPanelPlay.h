// What the search panel asks of playback: the playback thread's calls it makes, answered by the
// playback controller over the running thread (tests give fakes). Everything here is called on the
// user-interface thread.
#pragma once

#include "platform/tools/VTime.h"

#include <cstdint>
#include <functional>

class CActiveMinutes;

class CSearchPanelPlay {
public:
    virtual ~CSearchPanelPlay() = default;
    // Non-zero while stopped or paused: a new play time may be chosen.
    virtual int IsPossibleTimeChange() = 0;
    virtual void SetPlayStatus(int status) = 0;
    virtual void SetPlayStartTime(const CVTime& time) = 0;
    virtual void SetPlayFirst() = 0;
    // The days of the time's month with recordings (bit d-1 = day d).
    virtual long GetMonthInDay(CVTime& month, int* dayMask) = 0;
    // One record of a day: kind (0 continuous, 1 pre-alarm, 2 sensor, 3 motion), camera 0-15, its
    // time and value. The callback answers 1.
    using DayRecordFn = std::function<int(int kind, int camera, const CVTime& time, long value)>;
    // Delivers the records of the day that starts at dayStart (the remote thread fetches the
    // site's day record map).
    virtual long EnumDayRecordMap(const CVTime& dayStart, const DayRecordFn& fn) = 0;
    virtual void ISearchSetActiveMinute(const CActiveMinutes& minutes) = 0;
    virtual void ISearchSetSelectedMask(int kind, uint32_t mask) = 0;
    virtual long SetCameraSelect(uint32_t mask) = 0;
    virtual void SetFrameSkipCnt(long count) = 0;
};
