// The holidays of a site's record schedule: four lists of dates, one per rotation kind (0 none,
// 1 yearly, 2 monthly, 3 weekly). The record-schedule page reads and writes the site's holiday
// file; the holiday dialog rewrites the lists.
#pragma once

#include <cstddef>
#include <cstdint>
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
    // Appends the holiday to the kind's list; false for a kind out of range.
    bool Insert(const tagHOLIDAY& holiday, int kind);

private:
    std::vector<tagHOLIDAY> m_lists[HOLIDAY_KIND_COUNT];
};
