/*
 * Both calls hand over to the shared base, where LoadForReading refuses every mode but kLoadRead.
 */
#include "platform/videodb/BoxManagerLocalWriteReader.h"

#include "platform/storerecords/StoreRecords.h"

long CBoxManagerLocalWriteReader::LoadBox(const char* path, long mode) {
    return LoadForReading(path, mode);
}

long CBoxManagerLocalWriteReader::GetLastIndex(tagBOX_INDEX* index) {
    return CopyLastIndex(index);
}
