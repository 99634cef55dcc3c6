#include "platform/tools/VTime.h"

#include "platform/base/Clock.h"
#include "platform/tools/Civil.h"
#include "platform/tools/TimeZone.h"

#include <chrono>

namespace {

using plat::civil::FloorDiv;
using plat::civil::FloorMod;
using plat::civil::kSecPerDay;

constexpr int64_t kCSecPerMinute = 6000;

// Years that the programs' four-digit time texts can show; SYSTEMTIME keeps the year in 16 bits
// and the records keep the day count in 24, both far beyond this.
constexpr int kFirstYear = 1;
constexpr int kLastYear = 9999;

bool FieldsValid(int year, int month, int day, int hour, int minute, int second, int hundredths) {
    if (year < kFirstYear || year > kLastYear || month < 1 || month > 12)
        return false;
    if (day < 1 || day > plat::civil::DaysInMonth(year, month))
        return false;
    return hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60 &&
           hundredths >= 0 && hundredths < 100;
}

// Day count of a date (day 1 = 0001-01-01); the fields are valid.
int32_t DayOf(int year, int month, int day) {
    return static_cast<int32_t>(plat::civil::DaysFromCivil(year, month, day) + CVTime::kDayOf1970);
}

int32_t CSecOf(int hour, int minute, int second, int hundredths) {
    return ((hour * 60 + minute) * 60 + second) * 100 + hundredths;
}

// The zone a conversion uses: the caller's record, or this machine's zone read afresh (TZ may
// change while the program runs, and the tests change it).
const TIME_ZONE_INFORMATION& ZoneOrMachine(const TIME_ZONE_INFORMATION* tz, TIME_ZONE_INFORMATION& scratch) {
    if (tz)
        return *tz;
    plat::GetTimeZoneInformation(&scratch);
    return scratch;
}

// True when the standard-time value lies in the zone's daylight period.
bool IsDaylight(const TIME_ZONE_INFORMATION& tz, const CVTime& standard) {
    return plat::HasDaylightRule(tz) && plat::IsDaylightAtStandard(tz, standard.GetGMTTimeT());
}

} // namespace

CVTime::CVTime(int32_t day, int32_t cspd) {
    SetTime(day, cspd);
}

CVTime::CVTime(int year, int month, int day, int hour, int minute, int second, int hundredths) {
    SetTime(year, month, day, hour, minute, second, hundredths);
}

void CVTime::GetTime(int32_t& day, int32_t& cspd) const {
    day = m_day;
    cspd = m_cspd;
}

void CVTime::SetTime(int32_t day, int32_t cspd) {
    m_day = static_cast<int32_t>(day + FloorDiv(cspd, kCSecPerDay));
    m_cspd = static_cast<int32_t>(FloorMod(cspd, kCSecPerDay));
}

bool CVTime::SetTime(int year, int month, int day, int hour, int minute, int second, int hundredths) {
    if (!FieldsValid(year, month, day, hour, minute, second, hundredths))
        return false;
    m_day = DayOf(year, month, day);
    m_cspd = CSecOf(hour, minute, second, hundredths);
    return true;
}

int CVTime::Compare(const CVTime& other) const {
    if (m_day != other.m_day)
        return m_day < other.m_day ? -1 : 1;
    if (m_cspd != other.m_cspd)
        return m_cspd < other.m_cspd ? -1 : 1;
    return 0;
}

void CVTime::OffsetCSecond(int64_t hundredths) {
    const int64_t total = static_cast<int64_t>(m_cspd) + hundredths;
    m_day = static_cast<int32_t>(m_day + FloorDiv(total, kCSecPerDay));
    m_cspd = static_cast<int32_t>(FloorMod(total, kCSecPerDay));
}

void CVTime::OffsetDate(int32_t days) {
    m_day += days;
}

CVTime CVTime::operator+(int64_t hundredths) const {
    CVTime t = *this;
    t.OffsetCSecond(hundredths);
    return t;
}

CVTime CVTime::operator-(int64_t hundredths) const {
    CVTime t = *this;
    t.OffsetCSecond(-hundredths);
    return t;
}

int64_t CVTime::GetDiffCSec(const CVTime& a, const CVTime& b) {
    return (static_cast<int64_t>(a.m_day) - b.m_day) * kCSecPerDay +
           (static_cast<int64_t>(a.m_cspd) - b.m_cspd);
}

void CVTime::ClearSecond(CVTime& t) {
    t.m_cspd -= static_cast<int32_t>(t.m_cspd % kCSecPerMinute);
}

void CVTime::ClearLCSecPDay(CVTime& t, const TIME_ZONE_INFORMATION* tz) {
    TIME_ZONE_INFORMATION scratch;
    const TIME_ZONE_INFORMATION& zone = ZoneOrMachine(tz, scratch);
    SYSTEMTIME local;
    if (!t.GetLocalSystemTime(&zone, &local, nullptr))
        return; // no time: nothing to clear
    // Midnight read with the zone's rule: where daylight saving begins at midnight, the skipped
    // midnight is read as standard time, which is the first instant of that local day.
    t.SetLocalTime(local.wYear, local.wMonth, local.wDay, 0, 0, 0, 0, &zone, 1);
}

CVTime CVTime::GetTickCount() {
    TIME_ZONE_INFORMATION zone;
    plat::GetTimeZoneInformation(&zone);
    const auto sinceEpoch = plat::Now().time_since_epoch();
    const int64_t utcCSec = std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count() / 10;
    // Local standard time = UTC - Bias; daylight saving is never applied to a CVTime.
    const int64_t standardCSec = utcCSec - static_cast<int64_t>(zone.Bias) * kCSecPerMinute;
    CVTime t;
    t.m_day = static_cast<int32_t>(kDayOf1970 + FloorDiv(standardCSec, kCSecPerDay));
    t.m_cspd = static_cast<int32_t>(FloorMod(standardCSec, kCSecPerDay));
    return t;
}

bool CVTime::SetLocalTime(int year, int month, int day, int hour, int minute, int second, int hundredths,
                          const TIME_ZONE_INFORMATION* tz, int daylight) {
    CVTime wall;
    if (!wall.SetTime(year, month, day, hour, minute, second, hundredths))
        return false;
    if (daylight == 0) {
        *this = wall;
        return true;
    }
    TIME_ZONE_INFORMATION scratch;
    const TIME_ZONE_INFORMATION& zone = ZoneOrMachine(tz, scratch);
    if (!plat::HasDaylightRule(zone)) {
        *this = wall;
        return true;
    }
    // Read the wall clock as daylight time; when the standard time that gives is not in the
    // daylight period, the reading is standard time. In the repeated hour both readings exist
    // and the daylight one wins; in the skipped hour only the standard reading remains.
    const CVTime asDaylight = wall - static_cast<int64_t>(plat::DaylightShiftMinutes(zone)) * kCSecPerMinute;
    *this = IsDaylight(zone, asDaylight) ? asDaylight : wall;
    return true;
}

bool CVTime::GetLocalSystemTime(const TIME_ZONE_INFORMATION* tz, SYSTEMTIME* out, int* daylight) const {
    if (m_day <= 0 || !out)
        return false;
    TIME_ZONE_INFORMATION scratch;
    const TIME_ZONE_INFORMATION& zone = ZoneOrMachine(tz, scratch);
    const bool inDaylight = IsDaylight(zone, *this);
    const CVTime wall =
        inDaylight ? *this + static_cast<int64_t>(plat::DaylightShiftMinutes(zone)) * kCSecPerMinute : *this;
    wall.GetGMTSystemTime(out);
    if (daylight)
        *daylight = inDaylight ? 1 : 0;
    return true;
}

void CVTime::GetGMTSystemTime(SYSTEMTIME* out) const {
    if (!out)
        return;
    *out = SYSTEMTIME{};
    if (m_day <= 0)
        return; // no time: every field 0
    const int64_t days = static_cast<int64_t>(m_day) - kDayOf1970;
    const plat::civil::Date date = plat::civil::CivilFromDays(days);
    out->wYear = static_cast<uint16_t>(date.year);
    out->wMonth = static_cast<uint16_t>(date.month);
    out->wDay = static_cast<uint16_t>(date.day);
    out->wDayOfWeek = static_cast<uint16_t>(plat::civil::WeekdayFromDays(days));
    const int32_t seconds = m_cspd / 100;
    out->wHour = static_cast<uint16_t>(seconds / 3600);
    out->wMinute = static_cast<uint16_t>(seconds / 60 % 60);
    out->wSecond = static_cast<uint16_t>(seconds % 60);
    out->wMilliseconds = static_cast<uint16_t>(m_cspd % 100 * 10);
}

int64_t CVTime::GetGMTTimeT() const {
    return (static_cast<int64_t>(m_day) - kDayOf1970) * kSecPerDay + m_cspd / 100;
}
