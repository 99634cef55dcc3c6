// The time-index files of a first-generation store: tagTimeIndex records (32 bytes) whose times
// are GMT seconds, one file per kind (0 time, 1 pre-alarm, 2 sensor, 3 motion) and drive.
#pragma once

#include "platform/storerecords/StoreRecords.h"
#include "platform/videodb/Identify.h"
#include "platform/videodb/TotalIndexCore.h"

class CTotalIndexManager {
public:
    CTotalIndexManager();
    CTotalIndexManager(const CTotalIndexManager&) = delete;
    CTotalIndexManager& operator=(const CTotalIndexManager&) = delete;
    virtual ~CTotalIndexManager();

    long AddIndexFile(const char* path, long kind);
    long AddIndex(const char* drive, tagTimeIndex* record, long kind);
    // As the second generation's, with GMT seconds.
    long RemoveIndex(long drive, long seconds, long flag);
    long RemoveIndex(long drive, tagIDENTIFY* box, long flag);
    long Search(long seconds, tagTimeIndex* record, long dir, long kind);

private:
    vdb::TotalIndexCore m_core;
};
