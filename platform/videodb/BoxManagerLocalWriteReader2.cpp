/*
 * The second-generation reader works through the same base calls; the site argument of LoadBox is
 * not used.
 */
#include "platform/videodb/BoxManagerLocalWriteReader2.h"

#include "platform/storerecords/SIBoxIndex.h"

long CBoxManagerLocalWriteReader2::LoadBox(const char* path, long mode, CVIFManager* /*site*/) {
    return LoadForReading(path, mode);
}

long CBoxManagerLocalWriteReader2::GetLastIndex(CSIBoxIndex* index) {
    return CopyLastIndex(index);
}
