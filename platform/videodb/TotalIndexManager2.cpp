#include "platform/videodb/TotalIndexManager2.h"

#include "libs/videostore/VIFManager.h"
#include "platform/tools/VTime.h"
#include "platform/videodb/VdbCodes.h"

#include <cstring>

namespace {

vdb::TimeKey KeyOf(const CVTime& t) {
    return static_cast<vdb::TimeKey>(t.GetTotalDay()) * CVTime::kCSecPerDay + t.GetCSecPDay();
}

// Standard-time start of a local date in the zone, or day 0 for a date that does not exist.
CVTime LocalMidnight(int year, int month, int day, const TIME_ZONE_INFORMATION* tz) {
    CVTime t;
    if (!t.SetLocalTime(year, month, day, 0, 0, 0, 0, tz, 1))
        return CVTime();
    return t;
}

} // namespace

CTotalIndexManager2::CTotalIndexManager2(CVIFManager* site) : m_pSite(site), m_core(vdb::kVersionGen2) {}

CTotalIndexManager2::~CTotalIndexManager2() = default;

long CTotalIndexManager2::AddIndexFile(const char* path, long kind) {
    if (!path)
        return VDB_ERR_BAD_ARGUMENT;
    return m_core.AddFile(path, kind);
}

long CTotalIndexManager2::AddIndex(const char* drive, CSITimeIndex* record, long kind) {
    if (!record)
        return VDB_ERR_BAD_ARGUMENT;
    return m_core.Add(drive ? drive : "", reinterpret_cast<const uint8_t*>(record), kind);
}

long CTotalIndexManager2::RemoveIndex(long drive, CVTime time, long flag) {
    return flag == 0 ? m_core.RemoveUpTo(drive, KeyOf(time)) : m_core.RemoveAfter(drive, KeyOf(time));
}

long CTotalIndexManager2::RemoveIndex(long drive, tagIDENTIFY* box, long /*flag*/) {
    if (!box)
        return VDB_ERR_BAD_ARGUMENT;
    return m_core.RemoveBox(drive, box->lBoxID);
}

long CTotalIndexManager2::Search(CVTime& time, CSITimeIndex* record, long dir, long kind) {
    if (!record)
        return VDB_ERR_BAD_ARGUMENT;
    uint8_t bytes[sizeof(CSITimeIndex)];
    const long rc = m_core.Search(KeyOf(time), dir == 0 ? 0 : 1, kind, bytes);
    if (rc == VDB_OK)
        std::memcpy(static_cast<void*>(record), bytes, sizeof(bytes));
    return rc;
}

long CTotalIndexManager2::SearchMonthInDate(CVTime& time, long kind, int* mask) {
    if (!mask)
        return VDB_ERR_BAD_ARGUMENT;
    *mask = 0;
    const TIME_ZONE_INFORMATION* tz = m_pSite ? m_pSite->GetTimeZoneInfo() : nullptr;
    SYSTEMTIME local{};
    if (!time.GetLocalSystemTime(tz, &local, nullptr))
        return VDB_ERR_BAD_ARGUMENT;
    for (int d = 1; d <= 31; ++d) {
        const CVTime start = LocalMidnight(local.wYear, local.wMonth, d, tz);
        if (start.GetTotalDay() == 0)
            break; // past the month's last day
        CVTime end = LocalMidnight(local.wYear, local.wMonth, d + 1, tz);
        if (end.GetTotalDay() == 0)
            end = local.wMonth == 12 ? LocalMidnight(local.wYear + 1, 1, 1, tz)
                                     : LocalMidnight(local.wYear, local.wMonth + 1, 1, tz);
        if (m_core.AnyIn(kind, KeyOf(start), KeyOf(end)))
            *mask |= 1 << (d - 1);
    }
    return VDB_OK;
}
