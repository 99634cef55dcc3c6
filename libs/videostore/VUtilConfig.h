// Static helpers of the store settings: building, writing and reading a site's vsinfo.vif, the
// quality-to-slider maps of the encoder settings and the wave format of recorded audio.
// Results: 0 success, 1003 bad argument, 1109 read failed, 1110 write failed.
#pragma once

#include "platform/storerecords/StoreRecords.h"

#include <cstdint>

class CVUtilConfig {
public:
    // Fills record from the given texts (each may be null). Texts longer than their field are
    // cut to it; the free and camera texts keep a terminator. Camera texts are written only for a
    // count of 1-16. 0, or 1003 without a record.
    static long MakeVDBSiteInfo(const GUID* site, const char* name, const char* siteVersion,
                                const char* writerVersion, const char* freeText,
                                const char* const* cameraTexts, int count, tagVDBSITEINFORMATION_2_1* record);
    // Builds a record as above and writes it as <folder>\vsinfo.vif.
    static long WriteVDBSiteInfo(const char* folder, const GUID* site, const char* name,
                                 const char* siteVersion, const char* writerVersion, const char* freeText,
                                 const char* const* cameraTexts, int count);
    // Stamps this machine's reference time into record and writes it as <folder>\vsinfo.vif.
    static long WriteVDBSiteInfo(const char* folder, tagVDBSITEINFORMATION_2_1* record);
    // Reads any form of vsinfo.vif (no write-back) and copies the 2592-byte record out.
    static long ReadVDBSiteInfo(const char* path, tagVDBSITEINFORMATION_2_1* record);

    // Encoder quality and slider position 0-4; flagA and flagB choose the table column.
    static int QualityToPosition(uint8_t quality, int flagA, int flagB);
    static uint8_t PositionToQuality(int position, int flagA, int flagB);
    static int QualityToPosition_DM(uint8_t quality, int flagA);
    static uint8_t PositionToQuality_DM(int position, int flagA);

    // Wave-format tag of recorded audio: GSM 6.10 whatever the frame's format code.
    static uint16_t GetVWaveFormat(uint8_t audioFormat);
};
