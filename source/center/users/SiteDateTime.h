// A civil date and time of a site's own calendar (no zone), as the validity limits compare them:
// year, month, day, hour, minute and second, valid only when they name a real moment. Stands in
// for the class library's date-time value wherever a user's validity is judged or edited.
#pragma once

#include <compare>
#include <cstdint>

struct SITE_CLOCK;

class CSiteDateTime {
public:
    // Not valid.
    CSiteDateTime() = default;
    // Valid when the values name a real moment (month 1-12, a day the month has, 0:00:00-23:59:59).
    CSiteDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
    static CSiteDateTime FromClock(const SITE_CLOCK& clock);
    // From seconds since 1970-01-01 0:00:00 of the same calendar.
    static CSiteDateTime FromSeconds(int64_t seconds);

    bool IsValid() const { return m_bValid; }
    int GetYear() const { return m_year; }
    int GetMonth() const { return m_month; }
    int GetDay() const { return m_day; }
    int GetHour() const { return m_hour; }
    int GetMinute() const { return m_minute; }
    int GetSecond() const { return m_second; }

    // Seconds since 1970-01-01 0:00:00 (0 when not valid).
    int64_t ToSeconds() const;
    // Days since 1970-01-01 (0 when not valid).
    int64_t DayNumber() const;
    // The same date at 0:00:00.
    CSiteDateTime DateOnly() const;
    // The moment days later (earlier when negative); not valid stays not valid.
    CSiteDateTime AddDays(int days) const;
    // The same date at hour:minute:second.
    CSiteDateTime WithTime(int hour, int minute, int second = 0) const;

    // A value that is not valid orders before every valid one; valid values by their moment.
    std::strong_ordering operator<=>(const CSiteDateTime& other) const;
    bool operator==(const CSiteDateTime& other) const;

private:
    bool m_bValid = false;
    int m_year = 0;
    int m_month = 0;
    int m_day = 0;
    int m_hour = 0;
    int m_minute = 0;
    int m_second = 0;
};
