// The time value of every recorded frame, schedule and play position: a day count and the
// hundredths of a second since midnight (0 to 8,639,999).
//
// Day 1 is 0001-01-01 of the proleptic Gregorian calendar (so 1970-01-01 is day 719,163 and
// every date up to the year 45,000 fits the 24 bits that records keep); day 0 means "no time".
//
// A value carries a calendar date and time without a zone. Recorded times hold the site's local
// standard time (daylight saving taken out), and GetTickCount answers this machine's local
// standard time, so values from sites and from this station compare directly. The "GMT" forms
// give the value's own calendar fields and seconds since 1970 without any shift. SetLocalTime and
// GetLocalSystemTime move between that standard time and a site's wall-clock time by the
// daylight-saving rule of the site's time-zone record, evaluated here, never through this
// machine's zone.
//
// Records never copy a CVTime raw: they store its two 32-bit parts.
#pragma once

#include "platform/base/WinTypes.h"

#include <cstdint>

class CVTime {
public:
    static constexpr int32_t kCSecPerDay = 8640000;
    static constexpr int32_t kDayOf1970 = 719163;

    CVTime() = default;
    CVTime(int32_t day, int32_t cspd);
    CVTime(int year, int month, int day, int hour, int minute, int second, int hundredths);

    int32_t GetTotalDay() const { return m_day; }
    int32_t GetCSecPDay() const { return m_cspd; }
    void GetTime(int32_t& day, int32_t& cspd) const;
    // A time of day outside 0..8,639,999 is carried into the day count.
    void SetTime(int32_t day, int32_t cspd);
    // false (value unchanged) for fields outside the calendar.
    bool SetTime(int year, int month, int day, int hour, int minute, int second, int hundredths);

    // 0 equal, negative when this is earlier, positive when later.
    int Compare(const CVTime& other) const;
    bool operator==(const CVTime& o) const { return Compare(o) == 0; }
    bool operator!=(const CVTime& o) const { return Compare(o) != 0; }
    bool operator<(const CVTime& o) const { return Compare(o) < 0; }
    bool operator<=(const CVTime& o) const { return Compare(o) <= 0; }
    bool operator>(const CVTime& o) const { return Compare(o) > 0; }
    bool operator>=(const CVTime& o) const { return Compare(o) >= 0; }

    // Move in place, across midnight in either direction.
    void OffsetCSecond(int64_t hundredths);
    void OffsetDate(int32_t days);
    CVTime operator+(int64_t hundredths) const;
    CVTime operator-(int64_t hundredths) const;
    // Hundredths from b to a (a - b).
    static int64_t GetDiffCSec(const CVTime& a, const CVTime& b);

    // Start of t's minute.
    static void ClearSecond(CVTime& t);
    // Start of t's local day in the zone (null: this machine's zone): the wall-clock midnight of
    // t's local date, as a standard-time value.
    static void ClearLCSecPDay(CVTime& t, const TIME_ZONE_INFORMATION* tz);
    // Now, in this machine's local standard time (driven by the manual clock in tests).
    static CVTime GetTickCount();

    // Sets this value from a wall-clock time of the zone (null: this machine's zone). With
    // daylight 0 the fields are standard time. With daylight non-zero the zone's rule decides:
    // in the hour repeated when daylight saving ends the daylight reading is taken; a time in
    // the hour skipped when it begins is read as standard time. false (unchanged) for bad fields.
    bool SetLocalTime(int year, int month, int day, int hour, int minute, int second, int hundredths,
                      const TIME_ZONE_INFORMATION* tz, int daylight);
    // The wall-clock time of this value in the zone (null: this machine's zone); *daylight (when
    // given) is set to 1 when daylight saving is in force, else 0. false when there is no time.
    bool GetLocalSystemTime(const TIME_ZONE_INFORMATION* tz, SYSTEMTIME* out, int* daylight) const;
    // The value's own calendar fields (wMilliseconds = hundredths * 10).
    void GetGMTSystemTime(SYSTEMTIME* out) const;
    // Seconds since 1970-01-01 of the value's own calendar (hundredths dropped).
    int64_t GetGMTTimeT() const;

private:
    int32_t m_day = 0;
    int32_t m_cspd = 0;
};
