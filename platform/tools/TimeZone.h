// Windows time-zone records: this machine's zone in that form, and the evaluation of a record's
// daylight-saving rule, used by CVTime for a site's zone whatever this machine's zone is.
#pragma once

#include "platform/base/WinTypes.h"

#include <cstdint>

namespace plat {

inline constexpr uint32_t kTimeZoneIdUnknown = 0; // the zone has no daylight saving
inline constexpr uint32_t kTimeZoneIdStandard = 1;
inline constexpr uint32_t kTimeZoneIdDaylight = 2;
inline constexpr uint32_t kTimeZoneIdInvalid = 0xFFFFFFFFu; // no record to fill (null pointer)

// Fills out with this machine's zone (TZ, else the system's zone) as Windows would: Bias from the
// standard offset, the daylight rule of the current year in the n-th-weekday form, the Windows
// names of the zone ("Eastern Standard Time", "Eastern Daylight Time"; the zone abbreviations
// for a zone the zone-name mapping lacks). Answers which period is in force now.
uint32_t GetTimeZoneInformation(TIME_ZONE_INFORMATION* out);

// True when the zone has a daylight-saving rule: both dates given with a month, and both well
// formed (month 1-12; weekday form: weekday 0-6 and occurrence 1-5; absolute form: a real date;
// a time of day). A record from a file or a peer whose rule is damaged counts as having none.
bool HasDaylightRule(const TIME_ZONE_INFORMATION& tz);
// The date of a rule date (n-th weekday form, or an absolute date when wYear != 0) in a year,
// as seconds since 1970 of the plain calendar. An absolute date recurs on its month and day in
// every year asked for. Milliseconds round up to the next second. A malformed date answers
// INT64_MIN (check HasDaylightRule first).
int64_t RuleTransition(const SYSTEMTIME& rule, int year);
// True when the instant, given as local standard time (seconds since 1970 of the plain calendar),
// lies in the zone's daylight period. Handles the southern hemisphere (daylight across new year).
bool IsDaylightAtStandard(const TIME_ZONE_INFORMATION& tz, int64_t standardSeconds);
// Minutes that the wall clock is ahead of standard time while daylight saving is in force
// (StandardBias - DaylightBias, normally 60).
int32_t DaylightShiftMinutes(const TIME_ZONE_INFORMATION& tz);

} // namespace plat
