/*
 * Holds a recorder's schedules, loads and saves them in two file versions, and finds those whose
 * date, repeated by rotation, lies in a window of time. Bytes enter through FromBytes, which
 * checks and converts them before the list is replaced, and leave through ToBytes. Methods that
 * touch the list take m_lock and hand out copies, so callers hold no references into it. The mutex
 * is not recursive, so no such method may call another while holding it. GetDateList uses the
 * window stored by SetDate; FindSchedule receives its window as arguments.
 */
#include "platform/setupfiles/BackupSchedule.h"

#include "platform/setupfiles/SetupFileIo.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace {

constexpr int32_t kDataKindOwnStore = 1001;

struct Date {
    int year;
    int month;
    int day;
    int weekday; // 0 = Sunday
};

Date DateOf(int32_t day) {
    SYSTEMTIME st{};
    CVTime(day, 0).GetGMTSystemTime(&st);
    return {st.wYear, st.wMonth, st.wDay, st.wDayOfWeek};
}

// Whether the rotation repeats the moment's date on the candidate date.
bool RepeatsOn(int32_t rotation, const Date& moment, int32_t momentDay, const Date& candidate, int32_t day) {
    // Dates must match exactly, with no move to a month's last day: a monthly schedule from the
    // 31st skips April, and a yearly one from 29 February matches in leap years only.
    switch (rotation) {
    case BACKUP_ROTATE_YEARLY:
        return candidate.month == moment.month && candidate.day == moment.day;
    case BACKUP_ROTATE_MONTHLY:
        return candidate.day == moment.day;
    case BACKUP_ROTATE_WEEKLY:
        return candidate.weekday == moment.weekday;
    // BACKUP_ROTATE_NONE and unknown values both mean a single occurrence, on the moment's own
    // day.
    default:
        return day == momentDay;
    }
}

} // namespace

bool CBackupSchedule::Create(const TIME_ZONE_INFORMATION* timeZone) {
    std::lock_guard guard(m_lock);
    m_items.clear();
    // Numbering starts again at 1, so identifiers handed out earlier may later name other records.
    m_lastId = 0;
    m_version = kBackupScheduleVersion;
    m_hasTimeZone = timeZone != nullptr;
    m_timeZone = timeZone ? *timeZone : TIME_ZONE_INFORMATION{};
    return false;
}

bool CBackupSchedule::Create(const std::string& path, const TIME_ZONE_INFORMATION* timeZone) {
    std::string bytes;
    if (plat::setupfiles::ReadBounded(path, kMaxFileSize, bytes) != plat::setupfiles::ReadStatus::Ok ||
        !FromBytes(bytes))
        return false;
    // Taken only after FromBytes has returned, because that call locks the same mutex itself.
    std::lock_guard guard(m_lock);
    m_hasTimeZone = timeZone != nullptr;
    m_timeZone = timeZone ? *timeZone : TIME_ZONE_INFORMATION{};
    return true;
}

bool CBackupSchedule::FromBytes(std::string_view bytes) {
    using plat::setupfiles::TakeRecord;
    size_t pos = 0;
    tagBACKUP_SCHEDULE_HEADER header;
    if (!TakeRecord(bytes, pos, header) || header.dwMagic != kBackupScheduleMagic)
        return false;
    const bool current = header.dwVersion == kBackupScheduleVersion;
    const size_t recordSize = current ? sizeof(BACKUP_SCHEDULE3) : sizeof(BACKUP_SCHEDULE);
    // The version decides the expected record size, and the length must then fit exactly: three
    // first-generation records need 16 + 3 * 2496 = 7504 bytes.
    if ((!current && header.dwVersion != kBackupScheduleVersion1) || header.dwRecordSize != recordSize ||
        header.dwCount > kMaxSchedules || bytes.size() != sizeof header + header.dwCount * recordSize)
        return false;
    std::vector<BACKUP_SCHEDULE3> items(header.dwCount);
    for (auto& item : items) {
        if (current) {
            TakeRecord(bytes, pos, item);
        } else {
            BACKUP_SCHEDULE old;
            TakeRecord(bytes, pos, old);
            Convert1To2(&old, &item);
        }
    }
    // The file's identifiers stay when the list can tell its records apart by them.
    std::set<uint32_t> ids;
    for (const auto& item : items)
        if (item.dwListId != 0)
            ids.insert(item.dwListId);
    uint32_t lastId = 0;
    // Zero identifiers were left out and duplicates merged, so equal sizes prove them all non-zero
    // and distinct. Identifiers 5, 2, 9 stay and the next added is 10; 3, 3, 7 become 1, 2, 3.
    if (ids.size() == items.size()) {
        lastId = ids.empty() ? 0 : *ids.rbegin();
    } else {
        for (auto& item : items)
            item.dwListId = ++lastId;
    }
    // Parsing worked on local data, so the lock covers just the exchange, and rejected bytes never
    // reach the list.
    std::lock_guard guard(m_lock);
    m_items = std::move(items);
    m_lastId = lastId;
    // Remembered for GetHeader; SaveFile writes the current version whatever was loaded.
    m_version = header.dwVersion;
    return true;
}

std::string CBackupSchedule::ToBytes(uint32_t version) const {
    std::lock_guard guard(m_lock);
    const bool current = version != kBackupScheduleVersion1;
    tagBACKUP_SCHEDULE_HEADER header{};
    header.dwMagic = kBackupScheduleMagic;
    header.dwVersion = current ? kBackupScheduleVersion : kBackupScheduleVersion1;
    header.dwCount = static_cast<uint32_t>(m_items.size());
    header.dwRecordSize = current ? sizeof(BACKUP_SCHEDULE3) : sizeof(BACKUP_SCHEDULE);
    std::string bytes;
    plat::setupfiles::PutRecord(bytes, header);
    for (const auto& item : m_items) {
        if (current) {
            plat::setupfiles::PutRecord(bytes, item);
            continue;
        }
        // The reverse of Convert1To2: the shared head, then the engine's bytes from their place.
        BACKUP_SCHEDULE old;
        const auto* from = reinterpret_cast<const uint8_t*>(&item);
        std::memcpy(old.byHead, from, BACKUP_SCHEDULE_HEAD);
        // The 284 bytes are both box numbers and the source folder, 4 + 4 + 276, at bytes 2240 to
        // 2523. What lies before them from byte 2212 and the AVI path behind them are not carried
        // over.
        std::memcpy(old.byEngine, from + offsetof(BACKUP_SCHEDULE3, lFirstBox), BACKUP_SCHEDULE_ENGINE);
        plat::setupfiles::PutRecord(bytes, old);
    }
    return bytes;
}

tagBACKUP_SCHEDULE_HEADER CBackupSchedule::GetHeader() const {
    std::lock_guard guard(m_lock);
    tagBACKUP_SCHEDULE_HEADER header{};
    header.dwMagic = kBackupScheduleMagic;
    header.dwVersion = m_version;
    header.dwCount = static_cast<uint32_t>(m_items.size());
    header.dwRecordSize =
        m_version == kBackupScheduleVersion1 ? sizeof(BACKUP_SCHEDULE) : sizeof(BACKUP_SCHEDULE3);
    return header;
}

bool CBackupSchedule::SaveFile(const std::string& path) const {
    return plat::setupfiles::WriteWhole(path, ToBytes(kBackupScheduleVersion), 0600);
}

bool CBackupSchedule::SaveFile1(const std::string& path) const {
    return plat::setupfiles::WriteWhole(path, ToBytes(kBackupScheduleVersion1), 0600);
}

void CBackupSchedule::SetDate(const CVTime& dayStart, const CVTime& nextDayStart) {
    // Both ends change under one lock, so GetDateList cannot see half of a new window.
    std::lock_guard guard(m_lock);
    m_dayStart = dayStart;
    m_nextDayStart = nextDayStart;
}

std::vector<BACKUP_SCHEDULE3> CBackupSchedule::GetDateList() const {
    std::lock_guard guard(m_lock);
    std::vector<BACKUP_SCHEDULE3> list;
    if (m_nextDayStart <= m_dayStart)
        return list;
    const int32_t firstDay = m_dayStart.GetTotalDay();
    // The last day is included because the window may end in the middle of it; the candidate test
    // below drops what lies at or past the end. For a window from day 100 to day 101, both at
    // midnight, day 101 is visited but yields nothing.
    const int32_t lastDay = std::min(m_nextDayStart.GetTotalDay(), firstDay + kMaxWindowDays);
    for (const auto& s : m_items) {
        if (s.lStartDay <= 0 || s.lStartCsec < 0 || s.lStartCsec >= CVTime::kCSecPerDay)
            continue;
        const Date start = DateOf(s.lStartDay);
        // Starts no earlier than the schedule's first day, since RepeatsOn does not check whether
        // a date precedes it.
        for (int32_t day = std::max(firstDay, s.lStartDay); day <= lastDay; ++day) {
            const CVTime candidate(day, s.lStartCsec);
            if (candidate < m_dayStart || candidate >= m_nextDayStart)
                continue;
            if (RepeatsOn(s.lRotation, start, s.lStartDay, DateOf(day), day)) {
                list.push_back(s);
                // One match is enough: a weekly schedule in a window of a month is listed once.
                break;
            }
        }
    }
    return list;
}

std::string CBackupSchedule::GetMediaName(const tagBACKUP_MEDIA& media) {
    const auto text = [](const char* field, size_t size) { return std::string(field, strnlen(field, size)); };
    std::string name = text(media.szName, sizeof media.szName);
    if (!name.empty())
        return name;
    if (media.dwType == BACKUP_MEDIA_LOCAL)
        return text(media.szDrive, sizeof media.szDrive);
    if (media.dwType == BACKUP_MEDIA_REMOTE)
        return text(media.szAddress, sizeof media.szAddress) + ":" + std::to_string(media.dwPort);
    return name;
}

uint32_t CBackupSchedule::AddSchedule(const BACKUP_SCHEDULE3* schedule) {
    if (!schedule)
        return 0;
    std::lock_guard guard(m_lock);
    BACKUP_SCHEDULE3 copy;
    std::memcpy(&copy, schedule, sizeof copy);
    // Replaces whatever identifier the caller's record carried. The counter does not go back on
    // removal: after 1, 2, 3 and the removal of 3, the next is 4. The 0 answered for null is thus
    // no valid identifier.
    copy.dwListId = ++m_lastId;
    m_items.push_back(copy);
    return copy.dwListId;
}

bool CBackupSchedule::GetItem(uint32_t id, BACKUP_SCHEDULE3* schedule) const {
    std::lock_guard guard(m_lock);
    const auto it =
        std::find_if(m_items.begin(), m_items.end(), [id](const auto& s) { return s.dwListId == id; });
    // An unknown identifier and a null target give the same answer.
    if (it == m_items.end() || !schedule)
        return false;
    std::memcpy(schedule, &*it, sizeof *schedule);
    return true;
}

bool CBackupSchedule::RemoveSchedule(uint32_t id) {
    std::lock_guard guard(m_lock);
    const auto it =
        std::find_if(m_items.begin(), m_items.end(), [id](const auto& s) { return s.dwListId == id; });
    if (it == m_items.end())
        return false;
    m_items.erase(it);
    return true;
}

size_t CBackupSchedule::GetCount() const {
    std::lock_guard guard(m_lock);
    return m_items.size();
}

// The window excludes last and includes now, so checks that pass the previous now as last neither
// skip nor repeat a moment at the boundary.
bool CBackupSchedule::IsDue(const BACKUP_SCHEDULE3& schedule, const CVTime& last, const CVTime& now) {
    if (now <= last || schedule.lMomentDay <= 0)
        return false;
    const int32_t cspd = schedule.lMomentCsec;
    if (cspd < 0 || cspd >= CVTime::kCSecPerDay)
        return false;
    const Date moment = DateOf(schedule.lMomentDay);
    // Despite its name this is the first day examined: the day of last, or 400 days before now if
    // that is later. With last on day 100 and now on day 1000 the search starts at day 600.
    const int32_t lastDay = std::max(last.GetTotalDay(), now.GetTotalDay() - kMaxWindowDays);
    for (int32_t day = lastDay; day <= now.GetTotalDay(); ++day) {
        const CVTime candidate(day, cspd);
        // The outer days may lie only partly in the window. From day 10 at 12:00 to day 11 at
        // 12:00, a moment at 08:00 is refused on day 10 and accepted on day 11.
        if (candidate <= last || candidate > now)
            continue;
        if (RepeatsOn(schedule.lRotation, moment, schedule.lMomentDay, DateOf(day), day))
            return true;
    }
    return false;
}

// Marks nothing as done: the same window gives the same schedules again, so the caller has to move
// last forward.
std::vector<BACKUP_SCHEDULE3> CBackupSchedule::FindSchedule(const CVTime& last, const CVTime& now) const {
    std::lock_guard guard(m_lock);
    std::vector<BACKUP_SCHEDULE3> due;
    for (const auto& s : m_items)
        if (IsDue(s, last, now))
            due.push_back(s);
    return due;
}

void CBackupSchedule::Convert1To2(const BACKUP_SCHEDULE* oldSchedule, BACKUP_SCHEDULE3* schedule) {
    if (!oldSchedule || !schedule)
        return;
    // Clears the fields that the older record lacks, which neither copy below fills.
    std::memset(schedule, 0, sizeof *schedule);
    auto* bytes = reinterpret_cast<uint8_t*>(schedule);
    // The head has the same layout in both records and includes the list identifier, which
    // FromBytes examines after the conversion.
    std::memcpy(bytes, oldSchedule->byHead, BACKUP_SCHEDULE_HEAD);
    std::memcpy(bytes + offsetof(BACKUP_SCHEDULE3, lFirstBox), oldSchedule->byEngine, BACKUP_SCHEDULE_ENGINE);
    schedule->lDataKind = kDataKindOwnStore;
}
