// The holidays of a site's record schedule: four lists of dates, one per rotation kind (0 none,
// 1 yearly, 2 monthly, 3 weekly). The record-schedule page reads and writes the site's holiday
// file; the holiday dialog rewrites the lists.
//
// holiday.dat, the form written here (little-endian):
//   header, 28 bytes: "DZHOLDAY" (8 bytes, no NUL), u32 version (1), u32 count of each kind 0..3
//   then the holidays of kind 0, kind 1, kind 2 and kind 3, each a tagHOLIDAY of 8 bytes
// A file is read only when its length is exactly what its header announces, each count is at
// most kMaxPerKind, and every date has a month 1..12 and a day 1..31. Saving writes the lists in
// order with the reserved bytes zero, so lists read from a saved file save to the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One holiday as the setup files hold it: 8 bytes, the last four written as zero.
struct tagHOLIDAY {
    uint16_t wYear;
    uint8_t byMonth;
    uint8_t byDay;
    uint8_t byReserved[4];
};
static_assert(sizeof(tagHOLIDAY) == 8);
static_assert(offsetof(tagHOLIDAY, byMonth) == 2);
static_assert(offsetof(tagHOLIDAY, byDay) == 3);
static_assert(offsetof(tagHOLIDAY, byReserved) == 4);

inline constexpr int HOLIDAY_KIND_COUNT = 4;

struct tagHOLIDAY_FILE_HEADER {
    char szMagic[8];
    uint32_t dwVersion;
    uint32_t adwCount[HOLIDAY_KIND_COUNT];
};
static_assert(sizeof(tagHOLIDAY_FILE_HEADER) == 28);
static_assert(offsetof(tagHOLIDAY_FILE_HEADER, dwVersion) == 8);
static_assert(offsetof(tagHOLIDAY_FILE_HEADER, adwCount) == 12);
inline constexpr char kHolidayFileMagic[8] = {'D', 'Z', 'H', 'O', 'L', 'D', 'A', 'Y'};
inline constexpr uint32_t kHolidayFileVersion = 1;

class CHolidayManager {
public:
    CHolidayManager() = default;
    virtual ~CHolidayManager() = default;

    // Holidays of a kind (0..3); 0 for any other kind.
    int GetItemCount(int kind) const;
    // Copies holiday index of the kind; false, holiday untouched, for a kind or index out of range.
    bool GetItem(int kind, int index, tagHOLIDAY& holiday) const;
    // Empties all four lists.
    void Clear();
    // Appends the holiday to the kind's list; false for a kind out of range or a full list.
    bool Insert(const tagHOLIDAY& holiday, int kind);

    // At most this many holidays of one kind in a file (a year's days and then some).
    static constexpr uint32_t kMaxPerKind = 400;
    static constexpr size_t kMaxFileSize =
        sizeof(tagHOLIDAY_FILE_HEADER) + HOLIDAY_KIND_COUNT * kMaxPerKind * sizeof(tagHOLIDAY);

    // Reads holiday.dat (station path); true when it was read. A file that is missing or not of
    // the form leaves the lists as they were.
    bool LoadHoliday(const std::string& path);
    // Writes the lists whole; true when written (a failed write keeps the old file).
    bool SaveHoliday(const std::string& path) const;
    // The same from and into bytes.
    bool FromBytes(std::string_view bytes);
    std::string ToBytes() const;

private:
    std::vector<tagHOLIDAY> m_lists[HOLIDAY_KIND_COUNT];
};
