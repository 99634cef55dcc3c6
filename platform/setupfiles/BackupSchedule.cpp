#include "platform/setupfiles/BackupSchedule.h"

#include <algorithm>
#include <cstring>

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
    switch (rotation) {
    case BACKUP_ROTATE_YEARLY:
        return candidate.month == moment.month && candidate.day == moment.day;
    case BACKUP_ROTATE_MONTHLY:
        return candidate.day == moment.day;
    case BACKUP_ROTATE_WEEKLY:
        return candidate.weekday == moment.weekday;
    default:
        return day == momentDay;
    }
}

} // namespace

bool CBackupSchedule::Create(const TIME_ZONE_INFORMATION* timeZone) {
    std::lock_guard guard(m_lock);
    m_items.clear();
    m_hasTimeZone = timeZone != nullptr;
    m_timeZone = timeZone ? *timeZone : TIME_ZONE_INFORMATION{};
    return false;
}

uint32_t CBackupSchedule::AddSchedule(const BACKUP_SCHEDULE3* schedule) {
    if (!schedule)
        return 0;
    std::lock_guard guard(m_lock);
    BACKUP_SCHEDULE3 copy;
    std::memcpy(&copy, schedule, sizeof copy);
    copy.dwListId = ++m_lastId;
    m_items.push_back(copy);
    return copy.dwListId;
}

bool CBackupSchedule::GetItem(uint32_t id, BACKUP_SCHEDULE3* schedule) const {
    std::lock_guard guard(m_lock);
    const auto it =
        std::find_if(m_items.begin(), m_items.end(), [id](const auto& s) { return s.dwListId == id; });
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

bool CBackupSchedule::IsDue(const BACKUP_SCHEDULE3& schedule, const CVTime& last, const CVTime& now) {
    if (now <= last || schedule.lMomentDay <= 0)
        return false;
    const int32_t cspd = schedule.lMomentCsec;
    if (cspd < 0 || cspd >= CVTime::kCSecPerDay)
        return false;
    const Date moment = DateOf(schedule.lMomentDay);
    const int32_t lastDay = std::max(last.GetTotalDay(), now.GetTotalDay() - kMaxWindowDays);
    for (int32_t day = lastDay; day <= now.GetTotalDay(); ++day) {
        const CVTime candidate(day, cspd);
        if (candidate <= last || candidate > now)
            continue;
        if (RepeatsOn(schedule.lRotation, moment, schedule.lMomentDay, DateOf(day), day))
            return true;
    }
    return false;
}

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
    std::memset(schedule, 0, sizeof *schedule);
    auto* bytes = reinterpret_cast<uint8_t*>(schedule);
    std::memcpy(bytes, oldSchedule->byHead, BACKUP_SCHEDULE_HEAD);
    std::memcpy(bytes + offsetof(BACKUP_SCHEDULE3, lFirstBox), oldSchedule->byEngine, BACKUP_SCHEDULE_ENGINE);
    schedule->lDataKind = kDataKindOwnStore;
}
