/*
 * Builds, writes and reads the site information record, and converts between slider positions and
 * quality values. The longer WriteVDBSiteInfo fills a record through MakeVDBSiteInfo and passes it
 * to the shorter one, which stamps the write time and names the file. The conversions in both
 * directions share one table, whose column is picked from the flags.
 */
#include "libs/videostore/VUtilConfig.h"

#include "platform/storerecords/StoreCodes.h"
#include "platform/storerecords/VIFManager.h"
#include "platform/tools/TimeZone.h"

#include <cstring>
#include <string>

namespace {

// Slider position to quality, one column per table: B=0/A=0, B=0/A=1, B=1/A=0, B=1/A=1,
// DM/A=0, DM/A=1. The last row is the quality of a position outside 0-4.
constexpr int kPositions = 5;
// The first five rows fall strictly down each column, so a listed quality has exactly one
// position. The last row repeats the row that kUnlistedPosition names for the column (row 2 or row
// 4), so the two tables have to change together.
constexpr uint8_t kQualityTable[kPositions + 1][6] = {
    {96, 97, 98, 99, 98, 99}, {94, 95, 97, 98, 96, 97}, {91, 92, 96, 97, 93, 94},
    {75, 75, 94, 95, 77, 77}, {60, 60, 91, 92, 62, 62}, {91, 92, 91, 92, 93, 94},
};
// Position of a quality that its column does not list.
constexpr int kUnlistedPosition[6] = {2, 2, 4, 4, 2, 2};

// Any nonzero flag counts as set: A=1 with B=0 gives column 1, A=0 with B=1 gives column 2.
int Column(int flagA, int flagB) {
    return (flagB ? 2 : 0) + (flagA ? 1 : 0);
}
int ColumnDM(int flagA) {
    return 4 + (flagA ? 1 : 0);
}

uint8_t QualityAt(int position, int column) {
    // Position 7 in column 2 takes the last row and gives 91, which PositionOf turns back into
    // position 4.
    const int row = (position >= 0 && position < kPositions) ? position : kPositions;
    return kQualityTable[row][column];
}

int PositionOf(uint8_t quality, int column) {
    // The fallback row is left out of the search, so the answer stays within 0-4. In column 0,
    // quality 75 is found at position 3, while 80 is not listed and gives 2.
    for (int row = 0; row < kPositions; ++row)
        if (kQualityTable[row][column] == quality)
            return row;
    return kUnlistedPosition[column];
}

// Copies at most limit bytes of text into a zeroed field.
void CopyBounded(char* field, const char* text, size_t limit) {
    // Writes no terminator, so the end of the string relies on the field being zeroed. A null text
    // leaves the field as it is.
    if (text)
        std::memcpy(field, text, strnlen(text, limit));
}

} // namespace

long CVUtilConfig::MakeVDBSiteInfo(const GUID* site, const char* name, const char* siteVersion,
                                   const char* writerVersion, const char* freeText,
                                   const char* const* cameraTexts, int count,
                                   tagVDBSITEINFORMATION_2_1* record) {
    if (!record)
        return VS_ERR_BAD_ARGUMENT;
    // Must come before the copies: it supplies their terminators and leaves zeros for a missing
    // site or text.
    std::memset(record, 0, sizeof(*record));
    if (site)
        record->guidSite = *site;
    CopyBounded(record->szSiteName, name, VIF_NAME_LEN);
    CopyBounded(record->szSiteVersion, siteVersion, VIF_VERSION_LEN);
    CopyBounded(record->szWriterVersion, writerVersion, VIF_VERSION_LEN);
    // The free and camera texts are read back as terminated strings: a longer text is cut so
    // that its terminator still fits the 128-byte field.
    CopyBounded(record->szFreeText, freeText, VIF_TEXT_LEN - 1);
    // A count outside 1 to VIF_CAMERA_COUNT drops all the camera texts, and the call still
    // succeeds.
    if (cameraTexts && count >= 1 && count <= VIF_CAMERA_COUNT)
        for (int n = 0; n < count; ++n)
            CopyBounded(record->szCameraText[n], cameraTexts[n], VIF_TEXT_LEN - 1);
    record->lZentaro1GMTTime = CVIFManager::GetStandard_Zentaro1_GMTTime();
    plat::GetTimeZoneInformation(&record->TimeZone);
    return VS_OK;
}

long CVUtilConfig::WriteVDBSiteInfo(const char* folder, const GUID* site, const char* name,
                                    const char* siteVersion, const char* writerVersion, const char* freeText,
                                    const char* const* cameraTexts, int count) {
    if (!folder)
        return VS_ERR_BAD_ARGUMENT;
    tagVDBSITEINFORMATION_2_1 record;
    const long result =
        MakeVDBSiteInfo(site, name, siteVersion, writerVersion, freeText, cameraTexts, count, &record);
    if (result != VS_OK)
        return result;
    return WriteVDBSiteInfo(folder, &record);
}

long CVUtilConfig::WriteVDBSiteInfo(const char* folder, tagVDBSITEINFORMATION_2_1* record) {
    if (!folder || !record)
        return VS_ERR_BAD_ARGUMENT;
    std::string path(folder);
    if (path.empty() || (path.back() != '\\' && path.back() != '/'))
        path += '\\';
    path += "vsinfo";
    path += '.';
    path += "vif";
    // Set here and not in MakeVDBSiteInfo, so it holds the time of this write even for a record
    // made earlier. The caller's record is changed by it.
    record->lStandardGMTTime = CVIFManager::GetStandardGMTTime_T();
    CVIFManager manager;
    return manager.WriteVIF(path.c_str(), record) ? VS_OK : VS_ERR_SITEINFO_WRITE;
}

long CVUtilConfig::ReadVDBSiteInfo(const char* path, tagVDBSITEINFORMATION_2_1* record) {
    if (!path || !record)
        return VS_ERR_BAD_ARGUMENT;
    CVIFManager manager;
    if (!manager.ReadVIF(path, 0))
        return VS_ERR_SITEINFO_READ;
    // Copied out because the manager ends with this call. A failed read returns earlier and leaves
    // the caller's record untouched.
    std::memcpy(record, manager.GetVIFInfo(), sizeof(*record));
    return VS_OK;
}

int CVUtilConfig::QualityToPosition(uint8_t quality, int flagA, int flagB) {
    return PositionOf(quality, Column(flagA, flagB));
}

uint8_t CVUtilConfig::PositionToQuality(int position, int flagA, int flagB) {
    return QualityAt(position, Column(flagA, flagB));
}

int CVUtilConfig::QualityToPosition_DM(uint8_t quality, int flagA) {
    return PositionOf(quality, ColumnDM(flagA));
}

uint8_t CVUtilConfig::PositionToQuality_DM(int position, int flagA) {
    return QualityAt(position, ColumnDM(flagA));
}

// The argument plays no part: every value gets the same format.
uint16_t CVUtilConfig::GetVWaveFormat(uint8_t) {
    return 0x31;
}
