/*
 * Adapts second-generation time and record types to the shared index core, which does the file
 * work and the locking. Times become sort keys through KeyOfTime, and records pass through as raw
 * bytes. The month search combines the core's range test with the site's time zone.
 */
#include "platform/videodb/TotalIndexManager2.h"

#include "platform/storerecords/VIFManager.h"
#include "platform/tools/VTime.h"
#include "platform/videodb/LocalDays.h"
#include "platform/videodb/VdbCodes.h"

#include <cstring>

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
    // The key is used as converted, with no widening to a whole second as the first generation
    // needs.
    return flag == 0 ? m_core.RemoveUpTo(drive, vdb::KeyOfTime(time))
                     : m_core.RemoveAfter(drive, vdb::KeyOfTime(time));
}

long CTotalIndexManager2::RemoveIndex(long drive, tagIDENTIFY* box, long /*flag*/) {
    if (!box)
        return VDB_ERR_BAD_ARGUMENT;
    return m_core.RemoveBox(drive, box->lBoxID);
}

long CTotalIndexManager2::Search(CVTime& time, CSITimeIndex* record, long dir, long kind) {
    if (!record)
        return VDB_ERR_BAD_ARGUMENT;
    // The core fills in a whole record of its version, so CSITimeIndex must keep the stored
    // record's size and layout. The caller's record changes only on success.
    uint8_t bytes[sizeof(CSITimeIndex)];
    const long rc = m_core.Search(vdb::KeyOfTime(time), dir == 0 ? 0 : 1, kind, bytes);
    if (rc == VDB_OK)
        std::memcpy(static_cast<void*>(record), bytes, sizeof(bytes));
    return rc;
}

long CTotalIndexManager2::SearchMonthInDate(CVTime& time, long kind, int* mask) {
    if (!mask)
        return VDB_ERR_BAD_ARGUMENT;
    const TIME_ZONE_INFORMATION* tz = m_pSite ? m_pSite->GetTimeZoneInfo() : nullptr;
    // The day splitting is left to MonthDayMask, which tests key ranges through this callback;
    // from is included and to is not, so a record exactly at to is not counted in that range.
    const bool dated = vdb::MonthDayMask(
        time, tz, [&](vdb::TimeKey from, vdb::TimeKey to) { return m_core.AnyIn(kind, from, to); }, mask);
    return dated ? VDB_OK : VDB_ERR_BAD_ARGUMENT;
}
