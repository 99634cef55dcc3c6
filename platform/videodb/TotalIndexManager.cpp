/*
 * Translates first-generation calls, with times in whole seconds, into the hundredths-based keys
 * of the shared index core. Each method checks its pointers, converts the time and passes the call
 * on; no index state is kept here beyond the core.
 */
#include "platform/videodb/TotalIndexManager.h"

#include "platform/videodb/VdbCodes.h"

#include <cstring>

namespace {

// The first generation's GMT seconds are unsigned 32-bit words.
vdb::TimeKey KeyOf(long seconds) {
    // Going through the unsigned type keeps seconds above 2147483647 positive where long has 32
    // bits.
    return static_cast<vdb::TimeKey>(static_cast<uint32_t>(seconds)) * 100;
}

} // namespace

CTotalIndexManager::CTotalIndexManager() : m_core(vdb::kVersionGen1) {}

CTotalIndexManager::~CTotalIndexManager() = default;

long CTotalIndexManager::AddIndexFile(const char* path, long kind) {
    if (!path)
        return VDB_ERR_BAD_ARGUMENT;
    return m_core.AddFile(path, kind);
}

long CTotalIndexManager::AddIndex(const char* drive, tagTimeIndex* record, long kind) {
    if (!record)
        return VDB_ERR_BAD_ARGUMENT;
    return m_core.Add(drive ? drive : "", reinterpret_cast<const uint8_t*>(record), kind);
}

// For second 10 the key is 1099: flag 0 removes keys up to and including 1099, and any other flag
// removes from 1100, the start of second 11.
long CTotalIndexManager::RemoveIndex(long drive, long seconds, long flag) {
    // A record's hundredths lie within its second: "at or before" a second covers all of them.
    return flag == 0 ? m_core.RemoveUpTo(drive, KeyOf(seconds) + 99)
                     : m_core.RemoveAfter(drive, KeyOf(seconds) + 99);
}

long CTotalIndexManager::RemoveIndex(long drive, tagIDENTIFY* box, long /*flag*/) {
    if (!box)
        return VDB_ERR_BAD_ARGUMENT;
    return m_core.RemoveBox(drive, box->lBoxID);
}

long CTotalIndexManager::Search(long seconds, tagTimeIndex* record, long dir, long kind) {
    if (!record)
        return VDB_ERR_BAD_ARGUMENT;
    uint8_t bytes[sizeof(tagTimeIndex)];
    // Adding 99 lets a search back find a record anywhere within the second. It never crosses into
    // the next minute, as second 59 ends at 5999.
    const long rc = m_core.Search(KeyOf(seconds) + 99, dir == 0 ? 0 : 1, kind, bytes);
    if (rc == VDB_OK)
        std::memcpy(record, bytes, sizeof(bytes));
    return rc;
}
