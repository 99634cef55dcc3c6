// What the search panel asks of playback: the playback thread's calls it makes, answered by the
// playback controller over the running thread, and the search's values the playback part keeps
// (tests give fakes). Everything here is called on the user-interface thread.
#pragma once

#include "platform/base/WinTypes.h"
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

// The search's values as the panel reads and sets them: the running thread, the play time and the
// searched site's zone, the search cameras, the speed and delay, and the month's recorded days.
// The playback part answers it; the panel is given it once.
class CSearchPlayState {
public:
    virtual ~CSearchPlayState() = default;
    // The running thread as the panel calls it; null without one.
    virtual CSearchPanelPlay* PanelPlay() = 0;
    // The searched site's zone; null: this machine's.
    virtual const TIME_ZONE_INFORMATION* TimeZone() const = 0;
    virtual CVTime PlayTime() const = 0;
    virtual void SetPlayTime(const CVTime& time) = 0;
    virtual uint16_t SearchCameras() const = 0;
    virtual void SetSearchCameras(uint16_t mask) = 0;
    // The cameras of the fixed division.
    virtual uint16_t FixedDivisionCameras() const = 0;
    virtual void SetFixedDivisionCameras(uint16_t mask) = 0;
    // The frame-skip count.
    virtual int Speed() const = 0;
    virtual void SetSpeed(int count) = 0;
    // The delay slider's position, and with it the pause between frames it gives.
    virtual int DelayIndex() const = 0;
    virtual void SetDelay(int position, long delayMs) = 0;
    // The days of the play time's month with recordings (bit d-1 = day d).
    virtual uint32_t MonthDays() const = 0;
};
