#include "platform/setupfiles/HolidayManager.h"

int CHolidayManager::GetItemCount(int kind) const {
    if (kind < 0 || kind >= HOLIDAY_KIND_COUNT)
        return 0;
    return static_cast<int>(m_lists[kind].size());
}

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
    if (kind < 0 || kind >= HOLIDAY_KIND_COUNT)
        return false;
    m_lists[kind].push_back(holiday);
    return true;
}
