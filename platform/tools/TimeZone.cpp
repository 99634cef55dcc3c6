#include "platform/tools/TimeZone.h"

#include "platform/base/Clock.h"
#include "platform/tools/Civil.h"
#include "platform/tools/WindowsZoneNames.h"

#include <chrono>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <optional>
#include <string>

namespace plat {
namespace {

using civil::kSecPerDay;

// ---- this machine's zone, read through the C library ------------------------------------------

// What the C library says about one instant in this machine's zone.
struct Probe {
    bool dst = false;
    long offset = 0; // seconds east of UTC
    std::string name;
};

Probe ProbeAt(int64_t utcSeconds) {
    const time_t t = static_cast<time_t>(utcSeconds);
    struct tm fields {};
    if (!localtime_r(&t, &fields))
        return {}; // outside what the library can show: read as UTC
    return {fields.tm_isdst > 0, fields.tm_gmtoff, fields.tm_zone ? fields.tm_zone : ""};
}

// One change of tm_isdst that also moves the clock: the first second of the new period.
struct Change {
    int64_t at;
    Probe before;
    Probe after;
};

// The first change of the daylight flag in (lo, hi], where lo and hi differ in it.
Change FindChange(int64_t lo, const Probe& loProbe, int64_t hi) {
    while (hi - lo > 1) {
        const int64_t mid = lo + (hi - lo) / 2;
        if (ProbeAt(mid).dst == loProbe.dst)
            lo = mid;
        else
            hi = mid;
    }
    return {hi, loProbe, ProbeAt(hi)};
}

// The two changes that make up the year's daylight rule, found by probing the year a day at a
// time and narrowing each change of the daylight flag to its second. Daylight time is the
// period with the larger offset, as Windows models it, so a zone that the data describes with
// "negative" daylight saving (Europe/Dublin: winter flagged as daylight) still gives a rule
// with the clock ahead in summer. Changes of the flag that do not move the clock are ignored,
// and so are moves of the base offset without a flag change. With more than one pair in a year
// (a pause for Ramadan) the first start and the first end are taken.
struct YearRule {
    Change start; // into daylight time
    Change end;   // back to standard time
};

std::optional<YearRule> FindYearRule(int64_t year) {
    const int64_t from = civil::DaysFromCivil(year, 1, 1) * kSecPerDay;
    const int64_t to = civil::DaysFromCivil(year + 1, 1, 1) * kSecPerDay;
    std::optional<Change> start;
    std::optional<Change> end;
    Probe previous = ProbeAt(from);
    for (int64_t t = from + kSecPerDay; t <= to && !(start && end); t += kSecPerDay) {
        const Probe current = ProbeAt(t);
        if (current.dst != previous.dst) {
            const Change change = FindChange(t - kSecPerDay, previous, t);
            if (change.after.offset > change.before.offset && !start)
                start = change;
            else if (change.after.offset < change.before.offset && !end)
                end = change;
        }
        previous = current;
    }
    if (!start || !end || start->after.offset != end->before.offset ||
        start->before.offset != end->after.offset)
        return std::nullopt;
    return YearRule{*start, *end};
}

// The year's rule, found once per zone and year: probing a year costs some 400 library calls,
// and CVTime asks for this machine's zone on every GetTickCount. The zone is named by TZ as the
// C library reads it; with TZ unset the library reads /etc/localtime once and keeps it, and so
// does this cache.
std::optional<YearRule> CachedYearRule(int64_t year) {
    struct Entry {
        bool filled = false;
        std::optional<std::string> tz;
        int64_t year = 0;
        std::optional<YearRule> rule;
    };
    static std::mutex lock;
    static Entry entry;
    const char* env = std::getenv("TZ");
    std::optional<std::string> tz = env ? std::optional<std::string>(env) : std::nullopt;
    std::lock_guard guard(lock);
    if (!entry.filled || entry.tz != tz || entry.year != year) {
        entry.rule = FindYearRule(year);
        entry.tz = std::move(tz);
        entry.year = year;
        entry.filled = true;
    }
    return entry.rule;
}

// A local wall-clock instant as a rule date in the n-th weekday form; occurrence 5 when it is the
// last such weekday of its month, as Windows writes "last Sunday".
SYSTEMTIME RuleDateOf(int64_t localSeconds) {
    const int64_t days = civil::FloorDiv(localSeconds, kSecPerDay);
    const int64_t secondOfDay = localSeconds - days * kSecPerDay;
    const civil::Date date = civil::CivilFromDays(days);
    SYSTEMTIME rule{};
    rule.wMonth = static_cast<uint16_t>(date.month);
    rule.wDayOfWeek = static_cast<uint16_t>(civil::WeekdayFromDays(days));
    rule.wDay = static_cast<uint16_t>(
        date.day + 7 > civil::DaysInMonth(date.year, date.month) ? 5 : (date.day - 1) / 7 + 1);
    rule.wHour = static_cast<uint16_t>(secondOfDay / 3600);
    rule.wMinute = static_cast<uint16_t>(secondOfDay / 60 % 60);
    rule.wSecond = static_cast<uint16_t>(secondOfDay % 60);
    return rule;
}

// Zone names are ASCII (the abbreviations of the zone data, the Windows names); anything else
// becomes '?'. A name longer than the field keeps its first 31 characters.
void CopyName(const std::string& name, WCHAR16 (&out)[32]) {
    size_t i = 0;
    for (; i < name.size() && i + 1 < std::size(out); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        out[i] = c < 0x80 ? c : u'?';
    }
    out[i] = 0;
}

// The record's two names: the Windows names of this machine's zone, and the zone abbreviations
// only for a zone the zone-name mapping lacks.
void SetNames(TIME_ZONE_INFORMATION* out, const std::string& standardAbbreviation,
              const std::string& daylightAbbreviation) {
    if (const auto names = WindowsNamesOfZone(StationZoneName())) {
        CopyName(names->standard, out->StandardName);
        CopyName(names->daylight, out->DaylightName);
        return;
    }
    CopyName(standardAbbreviation, out->StandardName);
    CopyName(daylightAbbreviation, out->DaylightName);
}

int32_t MinutesWest(long secondsEast) {
    return static_cast<int32_t>(-secondsEast / 60);
}

// ---- rule evaluation ----------------------------------------------------------------------------

bool TimeOfDayValid(const SYSTEMTIME& d) {
    return d.wHour < 24 && d.wMinute < 60 && d.wSecond < 60 && d.wMilliseconds < 1000;
}

bool RuleDateValid(const SYSTEMTIME& d) {
    if (d.wMonth < 1 || d.wMonth > 12 || !TimeOfDayValid(d))
        return false;
    if (d.wYear == 0)
        return d.wDayOfWeek <= 6 && d.wDay >= 1 && d.wDay <= 5;
    return d.wDay >= 1 && d.wDay <= civil::DaysInMonth(d.wYear, d.wMonth);
}

// Day of the month of a rule date in a year.
int RuleDay(const SYSTEMTIME& rule, int year) {
    const int length = civil::DaysInMonth(year, rule.wMonth);
    if (rule.wYear != 0)
        return rule.wDay <= length ? rule.wDay : length; // 29 February in a common year: the 28th
    const int firstWeekday = civil::WeekdayFromDays(civil::DaysFromCivil(year, rule.wMonth, 1));
    int day = 1 + (rule.wDayOfWeek - firstWeekday + 7) % 7 + (rule.wDay - 1) * 7;
    while (day > length) // occurrence 5, or a fifth that the month lacks: the last one
        day -= 7;
    return day;
}

} // namespace

uint32_t GetTimeZoneInformation(TIME_ZONE_INFORMATION* out) {
    if (!out)
        return kTimeZoneIdInvalid;
    *out = TIME_ZONE_INFORMATION{};
    tzset(); // localtime_r alone does not look at TZ again
    const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(Now().time_since_epoch()).count();
    const Probe current = ProbeAt(now);
    const int64_t localYear = civil::CivilFromDays(civil::FloorDiv(now + current.offset, kSecPerDay)).year;

    const std::optional<YearRule> rule = CachedYearRule(localYear);
    if (!rule) {
        out->Bias = MinutesWest(current.offset);
        SetNames(out, current.name, current.name);
        return kTimeZoneIdUnknown;
    }
    const long standardOffset = rule->start.before.offset;
    const long daylightOffset = rule->start.after.offset;
    out->Bias = MinutesWest(standardOffset);
    out->StandardBias = 0;
    out->DaylightBias = -static_cast<int32_t>((daylightOffset - standardOffset) / 60);
    // As Windows gives them: daylight begins at a standard wall-clock time and ends at a daylight
    // wall-clock time.
    out->DaylightDate = RuleDateOf(rule->start.at + standardOffset);
    out->StandardDate = RuleDateOf(rule->end.at + daylightOffset);
    SetNames(out, rule->start.before.name, rule->start.after.name);
    return current.offset == daylightOffset ? kTimeZoneIdDaylight : kTimeZoneIdStandard;
}

bool HasDaylightRule(const TIME_ZONE_INFORMATION& tz) {
    return tz.StandardDate.wMonth != 0 && tz.DaylightDate.wMonth != 0 && RuleDateValid(tz.StandardDate) &&
           RuleDateValid(tz.DaylightDate);
}

int64_t RuleTransition(const SYSTEMTIME& rule, int year) {
    if (!RuleDateValid(rule))
        return INT64_MIN;
    const int day = RuleDay(rule, year);
    const int64_t seconds =
        rule.wHour * 3600 + rule.wMinute * 60 + rule.wSecond + (rule.wMilliseconds > 0 ? 1 : 0);
    return civil::DaysFromCivil(year, rule.wMonth, day) * kSecPerDay + seconds;
}

bool IsDaylightAtStandard(const TIME_ZONE_INFORMATION& tz, int64_t standardSeconds) {
    if (!HasDaylightRule(tz))
        return false;
    const int year =
        static_cast<int>(civil::CivilFromDays(civil::FloorDiv(standardSeconds, kSecPerDay)).year);
    // Both changes as standard time: the end is written in daylight wall-clock time.
    const int64_t start = RuleTransition(tz.DaylightDate, year);
    const int64_t end =
        RuleTransition(tz.StandardDate, year) - static_cast<int64_t>(DaylightShiftMinutes(tz)) * 60;
    if (start < end) // northern hemisphere: daylight inside the year
        return standardSeconds >= start && standardSeconds < end;
    if (start > end) // southern hemisphere: daylight across new year
        return standardSeconds >= start || standardSeconds < end;
    return false;
}

int32_t DaylightShiftMinutes(const TIME_ZONE_INFORMATION& tz) {
    return tz.StandardBias - tz.DaylightBias;
}

} // namespace plat
