/*
 * Converts between FILETIME halves, 64-bit counts of 100 ns, system_clock times and calendar
 * fields. Calendar work goes through whole days counted from 1970, shifted by 134,774 days to
 * reach the 1601 epoch; the time of day then comes from plain division. The functions share no
 * mutable state.
 */
#include "platform/capture/FileTime.h"

namespace plat::capture {
namespace {

// Days since 1970-01-01 of a proleptic Gregorian date, and back (H. Hinnant's civil algorithms).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, which puts the leap day last; January and February belong to
    // the year before.
    y -= m <= 2;
    // Division truncates toward zero, so negative years are shifted first to round down, which
    // keeps yoe in 0 to 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01 the March-based year is 1969: era 4, yoe 369, doy 306, doe 135,080, and 4 *
    // 146,097 + 135,080 - 719,468 = 0.
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // The corrections take out leap days before dividing, so the last day of an era, 146,096,
    // gives 145,999 / 365 = 399 and not 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

} // namespace

FILETIME FileTimeFromUnits(uint64_t units) {
    return FILETIME{static_cast<DWORD>(units & 0xFFFFFFFFu), static_cast<DWORD>(units >> 32)};
}

uint64_t FileTimeUnits(const FILETIME& fileTime) {
    return (static_cast<uint64_t>(fileTime.dwHighDateTime) << 32) | fileTime.dwLowDateTime;
}

FILETIME FileTimeFromTimePoint(std::chrono::system_clock::time_point time) {
    const auto sinceUnix =
        std::chrono::duration_cast<std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>>(
            time.time_since_epoch());
    const int64_t units = sinceUnix.count() + kFileTimeEpochOffsetSeconds * kFileTimeUnitsPerSecond;
    // The count is unsigned, so a time before 1601 becomes 0 instead of wrapping to a huge value.
    return FileTimeFromUnits(units < 0 ? 0 : static_cast<uint64_t>(units));
}

int64_t SystemTimeSeconds(const SYSTEMTIME& time) {
    const int64_t days =
        DaysFromCivil(time.wYear, time.wMonth, time.wDay) + kFileTimeEpochOffsetSeconds / 86400;
    return days * 86400 + time.wHour * 3600 + time.wMinute * 60 + time.wSecond;
}

} // namespace plat::capture

bool FileTimeToSystemTime(const FILETIME* fileTime, SYSTEMTIME* systemTime) {
    using namespace plat::capture;
    if (!fileTime || !systemTime)
        return false;
    const uint64_t units = FileTimeUnits(*fileTime);
    // Windows refuses times with the top bit set.
    if (units >> 63)
        return false;
    const int64_t seconds = static_cast<int64_t>(units / kFileTimeUnitsPerSecond);
    const int64_t daysSince1601 = seconds / 86400;
    const int64_t secondOfDay = seconds % 86400;
    int64_t year;
    unsigned month, day;
    CivilFromDays(daysSince1601 - kFileTimeEpochOffsetSeconds / 86400, year, month, day);
    // Still needed after the top-bit test, which lets through times well into the year 30828.
    if (year > 30827)
        return false;
    SYSTEMTIME out{};
    out.wYear = static_cast<uint16_t>(year);
    out.wMonth = static_cast<uint16_t>(month);
    // 1601-01-01 was a Monday.
    out.wDayOfWeek = static_cast<uint16_t>((daysSince1601 + 1) % 7);
    out.wDay = static_cast<uint16_t>(day);
    out.wHour = static_cast<uint16_t>(secondOfDay / 3600);
    out.wMinute = static_cast<uint16_t>(secondOfDay / 60 % 60);
    out.wSecond = static_cast<uint16_t>(secondOfDay % 60);
    out.wMilliseconds = static_cast<uint16_t>(units / 10'000 % 1000);
    *systemTime = out;
    return true;
}
