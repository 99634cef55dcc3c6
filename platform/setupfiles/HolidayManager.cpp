/*
 * Keeps one list of holidays per kind and moves all of them together to and from a single binary
 * file. The header carries a count for each kind, and the records follow kind by kind with nothing
 * between them, so reading and writing must go through the kinds in the same order. Loading
 * replaces all the lists or, on failure, none of them.
 */
#include "platform/setupfiles/HolidayManager.h"

#include "platform/setupfiles/SetupFileIo.h"

#include <cstring>

int CHolidayManager::GetItemCount(int kind) const {
    if (kind < 0 || kind >= HOLIDAY_KIND_COUNT)
        return 0;
    return static_cast<int>(m_lists[kind].size());
}

// On false, holiday is left untouched.
bool CHolidayManager::GetItem(int kind, int index, tagHOLIDAY& holiday) const {
    if (kind < 0 || kind >= HOLIDAY_KIND_COUNT || index < 0 || index >= GetItemCount(kind))
        return false;
    holiday = m_lists[kind][static_cast<size_t>(index)];
    return true;
}

void CHolidayManager::Clear() {
    for (auto& list : m_lists)
        list.clear();
}

bool CHolidayManager::Insert(const tagHOLIDAY& holiday, int kind) {
    // A full list is refused so that every list this object holds can be saved and read again.
    if (kind < 0 || kind >= HOLIDAY_KIND_COUNT || m_lists[kind].size() >= kMaxPerKind)
        return false;
    m_lists[kind].push_back(holiday);
    return true;
}

// Works in three steps: check the header, check the total length, then read into local lists that
// replace the members at the very end.
bool CHolidayManager::FromBytes(std::string_view bytes) {
    using plat::setupfiles::TakeRecord;
    size_t pos = 0;
    tagHOLIDAY_FILE_HEADER header;
    if (!TakeRecord(bytes, pos, header) ||
        std::memcmp(header.szMagic, kHolidayFileMagic, sizeof header.szMagic) != 0 ||
        header.dwVersion != kHolidayFileVersion)
        return false;
    size_t total = 0;
    for (const uint32_t count : header.adwCount) {
        // Each count is capped before it is added, so the total stays small enough for the length
        // check below.
        if (count > kMaxPerKind)
            return false;
        total += count;
    }
    // An exact match is needed. Counts of 2 and 1, with any others 0, call for the header plus
    // three records, and a trailing byte is refused.
    if (bytes.size() != sizeof header + total * sizeof(tagHOLIDAY))
        return false;
    std::vector<tagHOLIDAY> lists[HOLIDAY_KIND_COUNT];
    for (int kind = 0; kind < HOLIDAY_KIND_COUNT; ++kind) {
        for (uint32_t i = 0; i < header.adwCount[kind]; ++i) {
            tagHOLIDAY holiday;
            TakeRecord(bytes, pos, holiday);
            // Day and month are checked separately, so 31 in month 2 passes. One bad record
            // refuses the whole file.
            if (holiday.byMonth < 1 || holiday.byMonth > 12 || holiday.byDay < 1 || holiday.byDay > 31)
                return false;
            // Reserved bytes are not carried over from the file, so stray values there do not
            // reach callers of GetItem.
            std::memset(holiday.byReserved, 0, sizeof holiday.byReserved);
            lists[kind].push_back(holiday);
        }
    }
    // Reached only when all the records have passed; until here the old lists are intact.
    for (int kind = 0; kind < HOLIDAY_KIND_COUNT; ++kind)
        m_lists[kind] = std::move(lists[kind]);
    return true;
}

std::string CHolidayManager::ToBytes() const {
    tagHOLIDAY_FILE_HEADER header{};
    std::memcpy(header.szMagic, kHolidayFileMagic, sizeof header.szMagic);
    header.dwVersion = kHolidayFileVersion;
    for (int kind = 0; kind < HOLIDAY_KIND_COUNT; ++kind)
        header.adwCount[kind] = static_cast<uint32_t>(m_lists[kind].size());
    std::string bytes;
    plat::setupfiles::PutRecord(bytes, header);
    for (const auto& list : m_lists)
        for (tagHOLIDAY holiday : list) {
            // The loop variable is a copy, so clearing its reserved bytes leaves the stored entry
            // alone, whatever Insert was given.
            std::memset(holiday.byReserved, 0, sizeof holiday.byReserved);
            plat::setupfiles::PutRecord(bytes, holiday);
        }
    return bytes;
}

// An unreadable or oversized file returns before FromBytes, so the present lists stay as they
// were.
bool CHolidayManager::LoadHoliday(const std::string& path) {
    std::string bytes;
    if (plat::setupfiles::ReadBounded(path, kMaxFileSize, bytes) != plat::setupfiles::ReadStatus::Ok)
        return false;
    return FromBytes(bytes);
}

bool CHolidayManager::SaveHoliday(const std::string& path) const {
    return plat::setupfiles::WriteWhole(path, ToBytes(), 0644);
}
