// The time range of a system-log search: two local times picked as date and time of day, each
// end open (0) when the operator asks for the whole log on that side; and the event texts of the
// entries that come back.
#pragma once

#include "libs/statuslink/LinkProtocol.h"

#include <ctime>
#include <string>

namespace corvina {

struct PickedTime {
    int year;
    int month; // 1 to 12
    int day;
    int hour;
    int minute;
    int second;
};

// The picked local time in seconds since 1970, daylight saving as the system decides.
time_t LocalTimeOf(const PickedTime& picked);

// The range the site is asked for: 0 for an open end.
SEARCH_TIME_NET SearchRange(bool fromStart, const PickedTime& start, bool toEnd, const PickedTime& end);

// The text of a log entry's event code.
std::string EventText(int code);

} // namespace corvina
