/*
 * Converts between seconds since 1970 and calendar fields through libc, and maps record paths to
 * local files. The time functions share only libc's time zone. One direction reports daylight
 * saving to its caller, the other reads its fields as standard time.
 */
#include "platform/storerecords/LocalTime.h"

#include "platform/base/DriveMap.h"
#include "platform/base/FileLookup.h"

#include <ctime>
#include <string_view>

namespace vstore {

bool MachineLocalTime(int64_t seconds, int hundredths, CVTime& out, bool& daylight) {
    tzset(); // follow TZ as it is now, not as it was at the first call
    const time_t t = static_cast<time_t>(seconds);
    struct tm fields {};
    if (!localtime_r(&t, &fields))
        return false;
    daylight = fields.tm_isdst > 0;
    // libc counts years from 1900 and months from 0, and may report second 60 for a leap second,
    // which is held at 59.
    return out.SetTime(fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday, fields.tm_hour,
                       fields.tm_min, fields.tm_sec > 59 ? 59 : fields.tm_sec, hundredths);
}

int64_t MachineStandardSeconds(const SYSTEMTIME& st) {
    struct tm fields {};
    fields.tm_year = static_cast<int>(st.wYear) - 1900;
    fields.tm_mon = static_cast<int>(st.wMonth) - 1;
    fields.tm_mday = st.wDay;
    fields.tm_hour = st.wHour;
    fields.tm_min = st.wMinute;
    fields.tm_sec = st.wSecond;
    // Zero has mktime read even a summer date as standard time.
    fields.tm_isdst = 0;
    return static_cast<int64_t>(mktime(&fields));
}

int64_t MachineLocalMillennium(bool& daylight) {
    struct tm fields {};
    fields.tm_year = 100;
    fields.tm_mon = 0;
    fields.tm_mday = 1;
    // A negative value lets mktime decide whether daylight saving applies.
    fields.tm_isdst = -1;
    const time_t t = mktime(&fields);
    daylight = fields.tm_isdst > 0;
    return static_cast<int64_t>(t);
}

std::filesystem::path ToFilePath(const char* path) {
    if (!path)
        return {};
    const std::string_view text(path);
    if (!text.empty() && text.front() == '/')
        return plat::ResolvePath(text);
    return plat::ToLocalPath(text);
}

} // namespace vstore
