// Sizes a backup before it starts: the boxes that cover a time range, how many boxes lie between
// two boxes, and the megabytes of a range or of a run of numbered box files. Both store
// generations: the first with ranges as GMT seconds, the second with CVTime.
#pragma once

#include "platform/storerecords/StoreRecords.h"

class CConstitutionData;
class CConstitutionData2;
class CTotalIndexManager;
class CTotalIndexManager2;
class CVTime;

class CSaveDataInformation {
public:
    // A box counts as this many megabytes in estimates made from the store.
    static constexpr long kBoxMegabytes = 66;

    CSaveDataInformation() = default;
    virtual ~CSaveDataInformation() = default;

    // The boxes of the range's first and last minute records. 0, 1004 without an index, or the
    // index's answer (2405 when a time has no record).
    static long GetBoxIDInfo(CTotalIndexManager2* index, CVTime& start, CVTime& end, long* firstId,
                             long* lastId);
    static long GetBoxIDInfo(CTotalIndexManager* index, long start, long end, long* firstId, long* lastId);
    // Boxes from the first to the last id in the store's order, counting only boxes that exist;
    // 1003 without a store.
    static long GetTotBoxCount(CConstitutionData2* data, tagBOX_INFORMATION* first, tagBOX_INFORMATION* last,
                               long firstId, long lastId);
    static long GetTotBoxCount(CConstitutionData* data, tagBOX_INFORMATION* first, tagBOX_INFORMATION* last,
                               long firstId, long lastId);
    // Megabytes of the range: its box count times 66; 0 when something is missing.
    static long GetEstimateDataSize(CConstitutionData2* data, CTotalIndexManager2* index, CVTime& start,
                                    CVTime& end);
    static long GetEstimateDataSize(CConstitutionData* data, CTotalIndexManager* index, long start, long end);
    // Megabytes of the box files numbered first to last in the folder: each ".box" and ".bix"
    // file's length in whole megabytes (rounded down), added up.
    static long GetEstimateBoxUnitDataSize(const char* folder, long first, long last);
};
