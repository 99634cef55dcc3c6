// One site's information record (vsinfo.vif): names, versions, the recording machine's time zone
// and the reference times from which the difference between the site's and this machine's
// standard offsets from GMT follows. Reads the current form and converts the two older ones.
#pragma once

#include "platform/storerecords/StoreRecords.h"

#include <cstddef>
#include <cstdint>

class CVIFManager {
public:
    CVIFManager();
    CVIFManager(const CVIFManager&) = default;
    CVIFManager& operator=(const CVIFManager&) = default;
    virtual ~CVIFManager();

    // Reads a vsinfo.vif of any form (path in its Windows form, or a local absolute path). An
    // older form is converted, and written back as the current form when rewrite is set. 1 on
    // success; 0 when the file cannot be opened or LoadVIF refuses its bytes, and then the record
    // and the GMT difference are left as they were.
    int ReadVIF(const char* path, int rewrite);
    // The same reading over bytes in memory (no write-back). VS_OK, or VS_ERR_SITEINFO_SIZE for a
    // size that no form has or that the form's version bytes do not fit, VS_ERR_SITEINFO_TEXT for a
    // free or camera text without its terminator, VS_ERR_BAD_ARGUMENT for null bytes.
    long LoadVIF(const void* bytes, size_t size, int rewrite);
    // Sets version 2.1 in the caller's record and writes its 2592 bytes. 1, or 0 when the file
    // cannot be written.
    int WriteVIF(const char* path, tagVDBSITEINFORMATION_2_1* record);

    // Seconds: this machine's standard offset from GMT minus the site's.
    int32_t GetSiteCenterGMTDiff() const { return m_lGMTDiff; }
    TIME_ZONE_INFORMATION* GetTimeZoneInfo() { return &m_Info.TimeZone; }
    const TIME_ZONE_INFORMATION* GetTimeZoneInfo() const { return &m_Info.TimeZone; }
    // 1 when the site's zone differs from this machine's.
    int IsTimeZoneDiff() const;
    tagVDBSITEINFORMATION_2_1* GetVIFInfo() { return &m_Info; }
    const tagVDBSITEINFORMATION_2_1* GetVIFInfo() const { return &m_Info; }

    // Writes a 116-byte version-1 file; an unopenable file is skipped silently.
    static void MakeVIFVersion1(const char* path, const GUID* site, const char* name, const char* version);
    // GMT seconds of 2000-01-01 00:00:00 local time, less 3600 when daylight saving is in force then.
    static int32_t GetStandardGMTTime_T();
    // The GMT calendar fields of that moment read back as local time with daylight saving off.
    static int32_t GetStandard_Zentaro1_GMTTime();

private:
    long ConvertCurrentStVersion(const uint8_t* bytes, size_t size, int rewrite);

    tagVDBSITEINFORMATION_2_1 m_Info;
    int32_t m_lGMTDiff = 0;
};
