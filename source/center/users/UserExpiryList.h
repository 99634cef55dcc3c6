// The validity of a site's users: a first and a last day and a daily active time per user, from
// the site folder's UExpired.dat, judged by the site's own date and time. The station's clock
// never takes part: the site's clock is handed in, as the site reported it to its session.
#pragma once

#include "source/center/users/SiteDateTime.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CServiceManager;

// One user's validity, a record of UExpired.dat (records back to back, no header).
struct tagUSER_EXPIRY {
    char name[30];       // NUL-terminated within the 30 bytes
    int16_t startYear;   // first day of validity: year - 1970
    int16_t startMonth;  // 1-12
    int16_t startDay;    // 1-31
    int16_t endYear;     // last day of validity: year - 1970
    int16_t endMonth;    //
    int16_t endDay;      //
    int16_t startHour;   // daily active time 0-23
    int16_t startMinute; // 0-59
    int16_t endHour;     //
    int16_t endMinute;   //
    uint8_t noLimit;     // 1: the user never expires
    uint8_t padding;     //
};
static_assert(sizeof(tagUSER_EXPIRY) == 52);
static_assert(offsetof(tagUSER_EXPIRY, startYear) == 30);
static_assert(offsetof(tagUSER_EXPIRY, endYear) == 36);
static_assert(offsetof(tagUSER_EXPIRY, startHour) == 42);
static_assert(offsetof(tagUSER_EXPIRY, endMinute) == 48);
static_assert(offsetof(tagUSER_EXPIRY, noLimit) == 50);

// Results of the list's operations.
inline constexpr int UEX_EXISTS = 0;
inline constexpr int UEX_NO_ENTRY = 1;
inline constexpr int UEX_EXPIRED = 2;
inline constexpr int UEX_NOT_EXPIRED = 3;
inline constexpr int UEX_STARTED = 4;
inline constexpr int UEX_NOT_STARTED = 5;
inline constexpr int UEX_NO_LIMIT = 6;
inline constexpr int UEX_LIMITED = 7;
inline constexpr int UEX_IN_WINDOW = 8;
inline constexpr int UEX_OUT_OF_WINDOW = 9;
inline constexpr int UEX_DONE = 11;

// The site's local calendar date and time. Not known when the site sent none or sent a date that
// does not exist; the limits of a limited user cannot be met then.
struct SITE_CLOCK {
    bool bKnown = false;
    int year = 0;
    int month = 0; // 1-12
    int day = 0;   // 1-31
    int hour = 0;
    int minute = 0;
    int second = 0;
};
// From the values as given; unknown when they name no real moment.
SITE_CLOCK MakeSiteClock(int year, int month, int day, int hour, int minute, int second);
// From the 16-byte clock block of the site's login answer: a 32-bit time value, the year (16
// bits), then one byte each for month, day, hour, minute and second.
SITE_CLOCK SiteClockFromLoginBlock(const uint8_t block[16]);
// From the session's last answer to the site-time request (a SYSTEMTIME: year, month, weekday,
// day, hour, minute, second, milliseconds, 16 bits each).
SITE_CLOCK SiteClockFromSystemTime(const uint8_t block[16]);

// -1 when value lies before the lower bound, 1 after the upper one, 0 between them (both bounds
// included); bounds given the wrong way round are swapped.
int CompareToRange(int64_t value, int64_t first, int64_t second);

class CUserExpiryList {
public:
    // The list of the site whose folder is given (ending with a backslash), judged at now.
    CUserExpiryList(std::string siteFolder, const SITE_CLOCK& now);
    // The list of session's site: asks the site for its time twice and is judged by the clock block
    // of the site's login answer; an empty list without a session.
    explicit CUserExpiryList(CServiceManager* session);
    // The list of slot's site: asks the site for its time once and is judged by the site time
    // its session last received (the answer to the previous request).
    explicit CUserExpiryList(int slot);
    virtual ~CUserExpiryList();

    // Reads the site folder's UExpired.dat: 1, or 0 when it cannot be opened (the list keeps what
    // it holds). Records named "logout" are skipped; a trailing piece shorter than a record too.
    int Load();
    // Writes every entry, the default one first, over the site folder's UExpired.dat (a failed
    // write leaves the old file): 1, or 0 when it could not be written.
    int Save();
    // Leaves only the default entry: "logout", without limit.
    void Clear();

    // Entries of the user (names compared ignoring case; the first counts).
    int FindUser(std::string_view name) const;
    // UEX_NOT_EXPIRED (no limit, or the last day is today or later), UEX_NO_ENTRY, UEX_EXPIRED.
    int CheckEndDate(std::string_view name) const;
    // UEX_STARTED (no limit, or now is at or after the first day's start), UEX_NO_ENTRY,
    // UEX_NOT_STARTED.
    int CheckStartDate(std::string_view name) const;
    // UEX_NOT_EXPIRED (no limit), UEX_NO_ENTRY, UEX_IN_WINDOW or UEX_OUT_OF_WINDOW. A window whose
    // end lies before its start runs over midnight.
    int TestTimeWindow(std::string_view name) const;

    // UEX_NO_ENTRY, UEX_NO_LIMIT or UEX_LIMITED.
    int GetMode(std::string_view name) const;
    // The first or last day at 0:00:00; with the daily start or end time (seconds 0). 1970-01-01
    // 0:00:00 for a user without an entry; not valid for a date the record cannot give.
    CSiteDateTime GetStartDate(std::string_view name) const;
    CSiteDateTime GetEndDate(std::string_view name) const;
    CSiteDateTime GetStartDateTime(std::string_view name) const;
    CSiteDateTime GetEndDateTime(std::string_view name) const;

    // Appends an entry (the dates of the days, the hour and minute of the times, the name cut to
    // 29 characters): UEX_DONE, or UEX_EXISTS when the user has one. No value is tested.
    int AddUserWithTimes(std::string_view name, const CSiteDateTime& firstDay, const CSiteDateTime& lastDay,
                         const CSiteDateTime& start, const CSiteDateTime& end, bool noLimit);
    // Replaces the user's entry in place, or appends one; UEX_DONE.
    int SetUserWithTimes(std::string_view name, const CSiteDateTime& firstDay, const CSiteDateTime& lastDay,
                         const CSiteDateTime& start, const CSiteDateTime& end, bool noLimit);
    // UEX_DONE when the user's (first) entry was removed, UEX_NO_ENTRY.
    int RemoveUser(std::string_view name);
    // The value's own date at 0:00:00.
    static void TruncateToDayStart(CSiteDateTime& value);
    // The site's moment the list judges by (not valid when the site gave none).
    CSiteDateTime GetNow() const { return CSiteDateTime::FromClock(m_now); }

    int GetCount() const { return static_cast<int>(m_entries.size()); }
    const tagUSER_EXPIRY& GetAt(int index) const { return m_entries[static_cast<size_t>(index)]; }
    const SITE_CLOCK& GetSiteClock() const { return m_now; }

private:
    const tagUSER_EXPIRY* Find(std::string_view name) const;
    static tagUSER_EXPIRY MakeEntry(std::string_view name, const CSiteDateTime& firstDay,
                                    const CSiteDateTime& lastDay, const CSiteDateTime& start,
                                    const CSiteDateTime& end, bool noLimit);

    std::vector<tagUSER_EXPIRY> m_entries;
    std::string m_strSiteFolder;
    SITE_CLOCK m_now;
};
