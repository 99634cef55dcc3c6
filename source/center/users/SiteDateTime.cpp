/*
 * Converts civil dates and times to a count of seconds and back, and uses that count for day
 * arithmetic and ordering. The field constructor decides validity, and FromClock, FromSeconds and
 * WithTime pass their fields through it, so their results are checked again.
 */
#include "source/center/users/SiteDateTime.h"

#include "source/center/users/UserExpiryList.h"

#include <chrono>

namespace {

constexpr int64_t kSecondsPerDay = 86400;

bool DateExists(int year, int month, int day) {
    // The range is checked first because std::chrono's month and day need not keep a number above
    // 255.
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return false;
    return std::chrono::year_month_day{std::chrono::year{year},
                                       std::chrono::month{static_cast<unsigned>(month)},
                                       std::chrono::day{static_cast<unsigned>(day)}}
        .ok();
}

// Floor division, so moments before 1970 fall on the right day.
int64_t FloorDiv(int64_t a, int64_t b) {
    // For -1 and 86400 the quotient is 0 with a remainder, so the result is day -1 and FromSeconds
    // is left with 86399, 23:59:59 on 1969-12-31.
    return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0);
}

} // namespace

CSiteDateTime::CSiteDateTime(int year, int month, int day, int hour, int minute, int second)
    : m_year(year), m_month(month), m_day(day), m_hour(hour), m_minute(minute), m_second(second) {
    m_bValid = year >= 1 && year <= 9999 && DateExists(year, month, day) && hour >= 0 && hour <= 23 &&
               minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

CSiteDateTime CSiteDateTime::FromClock(const SITE_CLOCK& clock) {
    if (!clock.bKnown)
        return {};
    return {clock.year, clock.month, clock.day, clock.hour, clock.minute, clock.second};
}

CSiteDateTime CSiteDateTime::FromSeconds(int64_t seconds) {
    const int64_t days = FloorDiv(seconds, kSecondsPerDay);
    const int64_t rest = seconds - days * kSecondsPerDay;
    const std::chrono::year_month_day date{std::chrono::sys_days{std::chrono::days{days}}};
    return {static_cast<int>(date.year()),
            static_cast<int>(static_cast<unsigned>(date.month())),
            static_cast<int>(static_cast<unsigned>(date.day())),
            static_cast<int>(rest / 3600),
            static_cast<int>(rest / 60 % 60),
            static_cast<int>(rest % 60)};
}

int64_t CSiteDateTime::DayNumber() const {
    if (!m_bValid)
        return 0;
    const std::chrono::year_month_day date{std::chrono::year{m_year},
                                           std::chrono::month{static_cast<unsigned>(m_month)},
                                           std::chrono::day{static_cast<unsigned>(m_day)}};
    return std::chrono::sys_days{date}.time_since_epoch().count();
}

int64_t CSiteDateTime::ToSeconds() const {
    if (!m_bValid)
        return 0;
    return DayNumber() * kSecondsPerDay + m_hour * 3600 + m_minute * 60 + m_second;
}

CSiteDateTime CSiteDateTime::DateOnly() const {
    return WithTime(0, 0, 0);
}

CSiteDateTime CSiteDateTime::AddDays(int days) const {
    if (!m_bValid)
        return *this;
    // Going through seconds carries over month ends: 2004-02-28 plus 2 days gives 2004-03-01 at
    // the same time of day. A result outside years 1 to 9999 is not valid.
    return FromSeconds(ToSeconds() + static_cast<int64_t>(days) * kSecondsPerDay);
}

CSiteDateTime CSiteDateTime::WithTime(int hour, int minute, int second) const {
    // Without this, a real date with an impossible hour such as 25 would become valid through
    // DateOnly.
    if (!m_bValid)
        return *this;
    return {m_year, m_month, m_day, hour, minute, second};
}

std::strong_ordering CSiteDateTime::operator<=>(const CSiteDateTime& other) const {
    // Validity goes first because ToSeconds gives 0 for a value that is not valid, the same as for
    // 1970-01-01 0:00:00. Two such values compare equal whatever their fields.
    if (m_bValid != other.m_bValid)
        return m_bValid ? std::strong_ordering::greater : std::strong_ordering::less;
    return ToSeconds() <=> other.ToSeconds();
}

bool CSiteDateTime::operator==(const CSiteDateTime& other) const {
    return (*this <=> other) == std::strong_ordering::equal;
}
