/*
 * Copies box file index headers between the generations; a null argument changes nothing.
 */
#include "platform/storerecords/SIhBoxFileIndex.h"

#include <cstring>

int CSIhBoxFileIndex::Convert(const tagBOX_FILE_INDEXHDR* source) {
    if (!source)
        return 1;
    std::memcpy(dwHead, source->dwHead, sizeof(dwHead));
    // The source has no such words, so values from an earlier use are cleared.
    dwExtra[0] = 0;
    dwExtra[1] = 0;
    std::memcpy(dwTable, source->dwTable, sizeof(dwTable));
    std::memset(byReserved, 0, sizeof(byReserved));
    return 1;
}

int CSIhBoxFileIndex::ConvertDown(tagBOX_FILE_INDEXHDR* target) const {
    if (!target)
        return 1;
    // dwExtra and byReserved have no place in the target and are dropped.
    std::memcpy(target->dwHead, dwHead, sizeof(target->dwHead));
    std::memcpy(target->dwTable, dwTable, sizeof(target->dwTable));
    return 1;
}
