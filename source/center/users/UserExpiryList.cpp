/*
 * Holds the validity records of a site's users and judges a user's dates and daily hours against
 * one site moment, fixed when the list is built. The constructors only set up the default entry,
 * the folder and the clock, so Load has to run before the users from the file are known. The
 * checks and getters reach a record through Find, while adding, replacing and removing work on the
 * index from FindUser. Changes stay in memory until Save writes the whole list back. The clock is
 * not refreshed later, so a list kept for long goes on judging by the old moment.
 */
#include "source/center/users/UserExpiryList.h"

#include "platform/base/FileLookup.h"
#include "platform/base/FileWrite.h"
#include "source/center/common/AppUtil.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteContext.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <optional>

namespace {

constexpr const char* kExpiryFile = "UExpired.dat";
// DefaultEntry writes this name and Load filters by it; both must use the same text, or each save
// and load would add one more default entry.
constexpr const char* kDefaultUser = "logout";
// Records store years as an offset from this base: 2024 is kept as 54.
constexpr int kYearBase = 1970;
constexpr int64_t kSecondsPerDay = 86400;

// Days since 1970-01-01 of a date; none for a date that does not exist.
std::optional<int64_t> DayNumber(int year, int month, int day) {
    // Tested before the casts below, because a negative value would turn into a large unsigned one
    // and std::chrono::month and day do not keep values above 255.
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year{year},
                                           std::chrono::month{static_cast<unsigned>(month)},
                                           std::chrono::day{static_cast<unsigned>(day)}};
    // Catches days that pass the range test but are missing from their month, such as 30 February,
    // or 29 February 2023.
    if (!date.ok())
        return std::nullopt;
    // 1970-01-01 gives 0 and 1970-01-02 gives 1; earlier dates give negative numbers.
    return std::chrono::sys_days{date}.time_since_epoch().count();
}

// Seconds of a time of day; none outside 0:00 to 23:59.
std::optional<int64_t> DaySeconds(int hour, int minute) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return std::nullopt;
    // 23:59 gives 86340, so a result stays below kSecondsPerDay and can be added to a day's start
    // without reaching the next day.
    return hour * 3600 + minute * 60;
}

// Low byte first, whatever the machine's byte order: the bytes E8 07 give 0x07E8, which is 2024.
uint16_t U16At(const uint8_t* bytes) {
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

// Value initialisation supplies the NUL after the name and the zero years, which mean 1970. With
// noLimit set, the checks return before they look at the dates and times.
tagUSER_EXPIRY DefaultEntry() {
    tagUSER_EXPIRY entry{};
    std::memcpy(entry.name, kDefaultUser, std::strlen(kDefaultUser));
    entry.startMonth = entry.startDay = 1;
    entry.endMonth = entry.endDay = 1;
    entry.endHour = 23;
    entry.endMinute = 59;
    entry.noLimit = 1;
    return entry;
}

// The length is bounded by the field, so a record read from the file without a NUL yields 30
// characters instead of running into startYear. The view points into the entry and must not
// outlive it.
std::string_view EntryName(const tagUSER_EXPIRY& entry) {
    return {entry.name, strnlen(entry.name, sizeof entry.name)};
}

// Exactly 1 lifts the limits; another non-zero value in a record leaves the user limited.
bool HasNoLimit(const tagUSER_EXPIRY& entry) {
    return entry.noLimit == 1;
}

// The site's moment in seconds since 1970-01-01 of its own calendar, and its day number.
struct SiteMoment {
    int64_t day;
    int64_t seconds;
};
// 1970-01-02 01:00:00 gives day 1 and 86400 + 3600 = 90000 seconds. The time fields are not tested
// here: bKnown vouches for them.
std::optional<SiteMoment> MomentOf(const SITE_CLOCK& clock) {
    if (!clock.bKnown)
        return std::nullopt;
    const auto day = DayNumber(clock.year, clock.month, clock.day);
    if (!day)
        return std::nullopt;
    return SiteMoment{*day, *day * kSecondsPerDay + clock.hour * 3600 + clock.minute * 60 + clock.second};
}

} // namespace

SITE_CLOCK MakeSiteClock(int year, int month, int day, int hour, int minute, int second) {
    SITE_CLOCK clock{false, year, month, day, hour, minute, second};
    // The given values stay in the clock even when they are refused, so bKnown has to be tested
    // before they are used. A second of 60 is refused too.
    clock.bKnown = DayNumber(year, month, day).has_value() && hour >= 0 && hour <= 23 && minute >= 0 &&
                   minute <= 59 && second >= 0 && second <= 59;
    return clock;
}

SITE_CLOCK SiteClockFromLoginBlock(const uint8_t block[16]) {
    if (!block)
        return {};
    // The four bytes of the leading time value are skipped; only the calendar fields count.
    return MakeSiteClock(U16At(block + 4), block[6], block[7], block[8], block[9], block[10]);
}

SITE_CLOCK SiteClockFromSystemTime(const uint8_t block[16]) {
    if (!block)
        return {};
    // Offset 4, the weekday, is skipped, and the milliseconds are not read.
    return MakeSiteClock(U16At(block), U16At(block + 2), U16At(block + 6), U16At(block + 8),
                         U16At(block + 10), U16At(block + 12));
}

int CompareToRange(int64_t value, int64_t first, int64_t second) {
    // Only the local copies are swapped. With 5, 10 and 3 the range becomes 3 to 10 and the result
    // is 0.
    if (first > second)
        std::swap(first, second);
    if (value < first)
        return -1;
    if (value > second)
        return 1;
    return 0;
}

CUserExpiryList::CUserExpiryList(std::string siteFolder, const SITE_CLOCK& now)
    : m_strSiteFolder(std::move(siteFolder)), m_now(now) {
    Clear();
}

CUserExpiryList::CUserExpiryList(CServiceManager* session) {
    Clear();
    // Without a session the folder stays empty, which makes Load and Save return 0, and the clock
    // stays unknown.
    if (!session)
        return;
    session->RequestSiteTime();
    session->RequestSiteTime();
    m_strSiteFolder = session->GetSiteFolder();
    uint8_t block[16] = {};
    // When no block is delivered m_now keeps its default, not known, and limited users fail the
    // checks.
    if (session->GetSiteTimeZone(block))
        m_now = SiteClockFromLoginBlock(block);
}

CUserExpiryList::CUserExpiryList(int slot) {
    Clear();
    // The slot is tested before it indexes the session array; a slot out of range is treated like
    // one without a session.
    CServiceManager* session = slot >= 0 && slot < kMaxSiteContexts ? g_apSiteSession[slot] : nullptr;
    if (!session)
        return;
    session->RequestSiteTime();
    m_strSiteFolder = session->GetSiteFolder();
    // Starts zeroed, so if nothing is written into it the month is 0 and MakeSiteClock marks the
    // clock as not known.
    uint8_t block[CServiceManager::kDateTimeSize] = {};
    session->GetSiteDateTime(block);
    m_now = SiteClockFromSystemTime(block);
}

CUserExpiryList::~CUserExpiryList() = default;

void CUserExpiryList::Clear() {
    // Replaces the whole vector, so pointers and references from Find and GetAt are invalid
    // afterwards.
    m_entries.assign(1, DefaultEntry());
}

int CUserExpiryList::Load() {
    if (m_strSiteFolder.empty())
        return 0;
    // Folder and file name are joined without a separator, hence the folder must bring its own
    // trailing backslash.
    std::ifstream file(LocalFilePath(m_strSiteFolder + kExpiryFile), std::ios::binary);
    if (!file)
        return 0;
    // Done only after the file has opened, so a failed open leaves the current entries alone.
    Clear();
    tagUSER_EXPIRY record{};
    // A short read ends the loop: a file of 120 bytes gives two records of 52 and the last 16
    // bytes are dropped.
    while (file.read(reinterpret_cast<char*>(&record), sizeof record)) {
        // Clear has already put the default entry in, and Save writes it to the file, so taking it
        // again would double it. Other repeated names are kept as they come.
        if (!plat::EqualsNoCase(EntryName(record), kDefaultUser))
            m_entries.push_back(record);
    }
    return 1;
}

// The pointer goes into m_entries and holds only until the list is next changed.
const tagUSER_EXPIRY* CUserExpiryList::Find(std::string_view name) const {
    const int index = FindUser(name);
    return index < 0 ? nullptr : &m_entries[static_cast<size_t>(index)];
}

// A linear search; the index it returns can shift when RemoveUser erases an earlier entry.
int CUserExpiryList::FindUser(std::string_view name) const {
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (plat::EqualsNoCase(EntryName(m_entries[i]), name))
            return static_cast<int>(i);
    return -1;
}

// A date or time the record cannot give, and a site clock that is not known, refuse a limited
// user: a limit that cannot be judged is not taken as met.
int CUserExpiryList::CheckEndDate(std::string_view name) const {
    const tagUSER_EXPIRY* entry = Find(name);
    if (!entry)
        return UEX_NO_ENTRY;
    // Comes before the clock is consulted, so a user without limit passes even when the site's
    // time is not known.
    if (HasNoLimit(*entry))
        return UEX_NOT_EXPIRED;
    const auto now = MomentOf(m_now);
    // With a last day of 2024-05-10, the site's 23:00 on that date has the same day number and
    // passes; 2024-05-11 is one higher and is expired.
    const auto last = DayNumber(entry->endYear + kYearBase, entry->endMonth, entry->endDay);
    // Dates only: the whole last day counts.
    return now && last && *last >= now->day ? UEX_NOT_EXPIRED : UEX_EXPIRED;
}

int CUserExpiryList::CheckStartDate(std::string_view name) const {
    const tagUSER_EXPIRY* entry = Find(name);
    if (!entry)
        return UEX_NO_ENTRY;
    if (HasNoLimit(*entry))
        return UEX_STARTED;
    const auto now = MomentOf(m_now);
    const auto first = DayNumber(entry->startYear + kYearBase, entry->startMonth, entry->startDay);
    // The first day is turned into its midnight in seconds. The record's startHour plays no part
    // here; TestTimeWindow judges the daily hours.
    return now && first && now->seconds >= *first * kSecondsPerDay ? UEX_STARTED : UEX_NOT_STARTED;
}

// Judges the time of day only; the first and last day need CheckStartDate and CheckEndDate. A user
// without limit gets UEX_NOT_EXPIRED, not UEX_IN_WINDOW, so a caller has to accept both as
// permission.
int CUserExpiryList::TestTimeWindow(std::string_view name) const {
    const tagUSER_EXPIRY* entry = Find(name);
    if (!entry)
        return UEX_NO_ENTRY;
    if (HasNoLimit(*entry))
        return UEX_NOT_EXPIRED;
    const auto now = MomentOf(m_now);
    const auto start = DaySeconds(entry->startHour, entry->startMinute);
    const auto end = DaySeconds(entry->endHour, entry->endMinute);
    if (!now || !start || !end)
        return UEX_OUT_OF_WINDOW;
    // Both ends are placed on the site's current day, which makes them comparable with
    // now->seconds.
    const int64_t today = now->day * kSecondsPerDay;
    const int64_t s = today + *start;
    const int64_t e = today + *end;
    // For 22:00 to 06:00, e is today's 06:00 and s today's 22:00: 12:00 lies between them and is
    // outside, while 23:00 and 03:00 lie beyond them and are inside.
    if (e < s) // over midnight: outside from the end up to the start, both included
        return CompareToRange(now->seconds, e, s) == 0 ? UEX_OUT_OF_WINDOW : UEX_IN_WINDOW;
    // Both ends belong to a window within one day: for 08:00 to 17:00, 17:00:00 is inside and
    // 17:00:01 outside.
    return now->seconds >= s && now->seconds <= e ? UEX_IN_WINDOW : UEX_OUT_OF_WINDOW;
}

int CUserExpiryList::Save() {
    if (m_strSiteFolder.empty())
        return 0;
    std::string bytes;
    bytes.reserve(m_entries.size() * sizeof(tagUSER_EXPIRY));
    // The structs are written as raw bytes, so their memory layout is the file format; a changed
    // field would make existing files unreadable to Load.
    for (const tagUSER_EXPIRY& entry : m_entries)
        bytes.append(reinterpret_cast<const char*>(&entry), sizeof entry);
    // The mode is octal: read and write for the owner only.
    return plat::ReplaceFileContents(LocalFilePath(m_strSiteFolder + kExpiryFile), bytes, 0600) ? 1 : 0;
}

int CUserExpiryList::GetMode(std::string_view name) const {
    const tagUSER_EXPIRY* entry = Find(name);
    if (!entry)
        return UEX_NO_ENTRY;
    return HasNoLimit(*entry) ? UEX_NO_LIMIT : UEX_LIMITED;
}

// A missing user and a record that really says 1970-01-01 look alike here; GetMode tells them
// apart.
CSiteDateTime CUserExpiryList::GetStartDate(std::string_view name) const {
    const tagUSER_EXPIRY* entry = Find(name);
    if (!entry)
        return {kYearBase, 1, 1};
    return {entry->startYear + kYearBase, entry->startMonth, entry->startDay};
}

CSiteDateTime CUserExpiryList::GetEndDate(std::string_view name) const {
    const tagUSER_EXPIRY* entry = Find(name);
    if (!entry)
        return {kYearBase, 1, 1};
    return {entry->endYear + kYearBase, entry->endMonth, entry->endDay};
}

CSiteDateTime CUserExpiryList::GetStartDateTime(std::string_view name) const {
    const tagUSER_EXPIRY* entry = Find(name);
    if (!entry)
        return {kYearBase, 1, 1};
    return {entry->startYear + kYearBase, entry->startMonth, entry->startDay, entry->startHour,
            entry->startMinute};
}

CSiteDateTime CUserExpiryList::GetEndDateTime(std::string_view name) const {
    const tagUSER_EXPIRY* entry = Find(name);
    if (!entry)
        return {kYearBase, 1, 1};
    return {entry->endYear + kYearBase, entry->endMonth, entry->endDay, entry->endHour, entry->endMinute};
}

// Only the date is taken from firstDay and lastDay, and only the hour and minute from start and
// end; their other parts are ignored.
tagUSER_EXPIRY CUserExpiryList::MakeEntry(std::string_view name, const CSiteDateTime& firstDay,
                                          const CSiteDateTime& lastDay, const CSiteDateTime& start,
                                          const CSiteDateTime& end, bool noLimit) {
    tagUSER_EXPIRY entry{};
    // Copies at most 29 characters, so the last byte keeps the zero from the initialisation and
    // ends the name.
    std::memcpy(entry.name, name.data(), std::min(name.size(), sizeof entry.name - 1));
    entry.startYear = static_cast<int16_t>(firstDay.GetYear() - kYearBase);
    entry.startMonth = static_cast<int16_t>(firstDay.GetMonth());
    entry.startDay = static_cast<int16_t>(firstDay.GetDay());
    entry.endYear = static_cast<int16_t>(lastDay.GetYear() - kYearBase);
    entry.endMonth = static_cast<int16_t>(lastDay.GetMonth());
    entry.endDay = static_cast<int16_t>(lastDay.GetDay());
    entry.startHour = static_cast<int16_t>(start.GetHour());
    entry.startMinute = static_cast<int16_t>(start.GetMinute());
    entry.endHour = static_cast<int16_t>(end.GetHour());
    entry.endMinute = static_cast<int16_t>(end.GetMinute());
    entry.noLimit = noLimit ? 1 : 0;
    return entry;
}

int CUserExpiryList::AddUserWithTimes(std::string_view name, const CSiteDateTime& firstDay,
                                      const CSiteDateTime& lastDay, const CSiteDateTime& start,
                                      const CSiteDateTime& end, bool noLimit) {
    // An existing entry is left untouched; SetUserWithTimes is the call that overwrites.
    if (FindUser(name) >= 0)
        return UEX_EXISTS;
    m_entries.push_back(MakeEntry(name, firstDay, lastDay, start, end, noLimit));
    return UEX_DONE;
}

int CUserExpiryList::SetUserWithTimes(std::string_view name, const CSiteDateTime& firstDay,
                                      const CSiteDateTime& lastDay, const CSiteDateTime& start,
                                      const CSiteDateTime& end, bool noLimit) {
    const int index = FindUser(name);
    const tagUSER_EXPIRY entry = MakeEntry(name, firstDay, lastDay, start, end, noLimit);
    if (index < 0)
        m_entries.push_back(entry);
    else
        m_entries[static_cast<size_t>(index)] = entry;
    return UEX_DONE;
}

int CUserExpiryList::RemoveUser(std::string_view name) {
    const int index = FindUser(name);
    if (index < 0)
        return UEX_NO_ENTRY;
    // Later entries move down by one. If the file held the name twice, the next one is found from
    // now on.
    m_entries.erase(m_entries.begin() + index);
    return UEX_DONE;
}

void CUserExpiryList::TruncateToDayStart(CSiteDateTime& value) {
    value = value.DateOnly();
}
