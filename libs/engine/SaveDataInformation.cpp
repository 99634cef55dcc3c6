/*
 * Estimates how many megabytes a backup will take, in two separate ways. For a time range, the
 * index gives the first and last box ids, the store is walked to count the boxes between them, and
 * the count is multiplied by a fixed size per box. For a run of numbered files, the real file
 * lengths are added up instead. Templates hold the shared walk and estimate, so both store
 * generations follow the same steps.
 */
#include "libs/engine/SaveDataInformation.h"

#include "platform/storerecords/SITimeIndex.h"
#include "platform/tools/VTime.h"
#include "platform/videodb/BoxListStore.h"
#include "platform/videodb/ConstitutionData.h"
#include "platform/videodb/ConstitutionData2.h"
#include "platform/videodb/TotalIndexManager.h"
#include "platform/videodb/TotalIndexManager2.h"
#include "platform/videodb/VUtil.h"
#include "platform/videodb/VdbCodes.h"

#include <cstdio>
#include <string>

namespace {

constexpr long kMegabyte = 1048576;

// The walk over the store's boxes, the same for both generations.
template <typename Store>
long CountBoxes(Store* data, const tagBOX_INFORMATION* first, long firstId, long lastId) {
    // Reversed ids count as no boxes and equal ids as one, both without touching the store.
    if (lastId < firstId)
        return 0;
    if (lastId == firstId)
        return 1;
    // The first box is counted up front, so each step of the loop adds only the box it moves to.
    // With boxes 5, 6 and 8 and ids 5 to 8, the walk goes 5 to 6 (count 2), then reaches 8 and
    // answers 3.
    long count = 1;
    long current = first ? first->lBoxOrder : firstId;
    // A walk never counts more boxes than the ids allow, whatever the list holds.
    const long limit = lastId - firstId + 1;
    for (;;) {
        tagBOX_INFORMATION found;
        long position = 0;
        if (data->FindNeer(current, &found, 1, &position) != 0)
            return count;
        // A hit on the current box means stepping on to its successor. When the current id is not
        // in the store, the neighbour found is already the next box.
        if (found.lBoxOrder == current) {
            if (data->GetNextItemPos(&position) != 0 || data->GetPositionItem(position, &found) != 0)
                return count;
        }
        // Ids may have gaps, so the walk can jump past the last id; that box lies outside the
        // range and is not counted.
        if (found.lBoxOrder >= lastId)
            return count + (found.lBoxOrder == lastId ? 1 : 0);
        current = found.lBoxOrder;
        if (++count > limit)
            return count;
    }
}

// Both end boxes must exist in the store as well as in the index. A failed step answers 0, which a
// caller cannot tell from an empty range. Three boxes give 3 * 66 = 198.
template <typename Store, typename Index, typename Time>
long Estimate(Store* data, Index* index, Time start, Time end) {
    if (!data || !index)
        return 0;
    long firstId = 0, lastId = 0;
    if (CSaveDataInformation::GetBoxIDInfo(index, start, end, &firstId, &lastId) != 0)
        return 0;
    tagBOX_INFORMATION first, last;
    if (data->Find(firstId, &first) != 0 || data->Find(lastId, &last) != 0)
        return 0;
    return CSaveDataInformation::GetTotBoxCount(data, &first, &last, firstId, lastId) *
           CSaveDataInformation::kBoxMegabytes;
}

} // namespace

long CSaveDataInformation::GetBoxIDInfo(CTotalIndexManager2* index, CVTime& start, CVTime& end, long* firstId,
                                        long* lastId) {
    if (!index)
        return VDB_ERR_NOT_OPEN;
    CSITimeIndex a, b;
    long rc = index->Search(start, &a, 1, 0);
    if (rc != 0)
        return rc;
    rc = index->Search(end, &b, 0, 0);
    if (rc != 0)
        return rc;
    // Written only after both searches succeeded, so a failure leaves the caller's values
    // untouched. Either pointer may be null.
    if (firstId)
        *firstId = static_cast<long>(a.dwBoxID);
    if (lastId)
        *lastId = static_cast<long>(b.dwBoxID);
    return 0;
}

long CSaveDataInformation::GetBoxIDInfo(CTotalIndexManager* index, long start, long end, long* firstId,
                                        long* lastId) {
    if (!index)
        return VDB_ERR_NOT_OPEN;
    tagTimeIndex a{}, b{};
    long rc = index->Search(start, &a, 1, 0);
    if (rc != 0)
        return rc;
    rc = index->Search(end, &b, 0, 0);
    if (rc != 0)
        return rc;
    if (firstId)
        *firstId = static_cast<long>(a.dwBoxID);
    if (lastId)
        *lastId = static_cast<long>(b.dwBoxID);
    return 0;
}

long CSaveDataInformation::GetTotBoxCount(CConstitutionData2* data, tagBOX_INFORMATION* first,
                                          tagBOX_INFORMATION*, long firstId, long lastId) {
    if (!data)
        return VDB_ERR_BAD_ARGUMENT;
    // A null first is allowed: the walk then starts from firstId.
    return CountBoxes(data, first, firstId, lastId);
}

long CSaveDataInformation::GetTotBoxCount(CConstitutionData* data, tagBOX_INFORMATION* first,
                                          tagBOX_INFORMATION*, long firstId, long lastId) {
    if (!data)
        return VDB_ERR_BAD_ARGUMENT;
    return CountBoxes(data, first, firstId, lastId);
}

long CSaveDataInformation::GetEstimateDataSize(CConstitutionData2* data, CTotalIndexManager2* index,
                                               CVTime& start, CVTime& end) {
    // The template arguments are spelled out to keep Time a reference; deduction would pick plain
    // CVTime and copy both times.
    return Estimate<CConstitutionData2, CTotalIndexManager2, CVTime&>(data, index, start, end);
}

long CSaveDataInformation::GetEstimateDataSize(CConstitutionData* data, CTotalIndexManager* index, long start,
                                               long end) {
    return Estimate<CConstitutionData, CTotalIndexManager, long>(data, index, start, end);
}

long CSaveDataInformation::GetEstimateBoxUnitDataSize(const char* folder, long first, long last) {
    if (!folder)
        return 0;
    long total = 0;
    for (long n = first; n <= last && n >= first; ++n) {
        for (const char* ext : {"box", "bix"}) {
            char name[32];
            // Numbers are padded to eight digits, so box 12 is looked up as 00000012.box and
            // 00000012.bix.
            std::snprintf(name, sizeof(name), "%.8ld.%s", n, ext);
            const std::string path = vdb::JoinPath(folder, name);
            // Rounding down happens per file, before adding: 70000000 bytes count as 66 and a file
            // under 1048576 bytes as 0, so the total can fall short by almost a megabyte for each
            // file.
            total += CVUtil::GetFileLength(path.c_str()) / kMegabyte;
        }
    }
    return total;
}
