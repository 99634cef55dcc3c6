// The time-index files of a second-generation store: one file per kind (0 time, 1 pre-alarm,
// 2 sensor, 3 motion) and drive, holding one CSITimeIndex per minute that tells which box holds
// the minute's first frame and which cameras recorded. Local days are those of the site's zone.
#pragma once

#include "platform/storerecords/SITimeIndex.h"
#include "platform/videodb/Identify.h"
#include "platform/videodb/TotalIndexCore.h"

class CVIFManager;
class CVTime;

class CTotalIndexManager2 {
public:
    // site gives the time zone of the local days (null: this machine's zone); not owned.
    explicit CTotalIndexManager2(CVIFManager* site);
    CTotalIndexManager2(const CTotalIndexManager2&) = delete;
    CTotalIndexManager2& operator=(const CTotalIndexManager2&) = delete;
    virtual ~CTotalIndexManager2();

    // Registers an existing index file ("C:\vdb\<site>\Time.inx") for kind 0-3.
    long AddIndexFile(const char* path, long kind);
    // Adds a record to the file of its kind on drive ("C:\"; another or no drive: the first
    // file of the kind). 0, or 1004 when no file of the kind is registered.
    long AddIndex(const char* drive, CSITimeIndex* record, long kind);
    // Drive number 0 for a:, 1 for b:, ... or 255 for all. flag 0 removes the records at or
    // before time, flag 1 those after it; the box form removes the records of one box.
    long RemoveIndex(long drive, CVTime time, long flag);
    long RemoveIndex(long drive, tagIDENTIFY* box, long flag);
    // dir 1: the record of the minute that holds time, else the first after it; dir 0: the
    // last record at or before time. kind: the index kind searched (0 time). 0, or 2405.
    long Search(CVTime& time, CSITimeIndex* record, long dir, long kind);
    // Bit d - 1 of mask for every day d of time's local month that has a record of kind.
    long SearchMonthInDate(CVTime& time, long kind, int* mask);

    CVIFManager* GetSiteInformation() const { return m_pSite; }

private:
    CVIFManager* m_pSite;
    vdb::TotalIndexCore m_core;
};
