/*
 * Converts picked dates into the 32-bit range record of a log search, and event codes into text.
 */
#include "programs/statusmonitor/LogSearch.h"

#include "libs/statuslink/SystemLogManager.h"

namespace corvina {

time_t LocalTimeOf(const PickedTime& picked) {
    std::tm parts{};
    // std::tm counts years from 1900 and months from 0, so June 2024 is stored as 124 and 5.
    parts.tm_year = picked.year - 1900;
    parts.tm_mon = picked.month - 1;
    parts.tm_mday = picked.day;
    parts.tm_hour = picked.hour;
    parts.tm_min = picked.minute;
    parts.tm_sec = picked.second;
    parts.tm_isdst = -1;
    // mktime also normalises the parts: 31 April becomes 1 May.
    return std::mktime(&parts);
}

SEARCH_TIME_NET SearchRange(bool fromStart, const PickedTime& start, bool toEnd, const PickedTime& end) {
    SEARCH_TIME_NET range{};
    range.tFrom = fromStart ? 0 : static_cast<int32_t>(LocalTimeOf(start));
    range.tTo = toEnd ? 0 : static_cast<int32_t>(LocalTimeOf(end));
    return range;
}

std::string EventText(int code) {
    std::string text;
    CSystemLogManager::ConvertEventToString(code, text);
    return text;
}

} // namespace corvina
