#include "platform/videodb/BoxManagerLocalWriteReader.h"

#include "libs/videostore/StoreRecords.h"
#include "platform/videodb/VdbCodes.h"

#include <cstring>

long CBoxManagerLocalWriteReader::LoadBox(const char* path, long mode) {
    if (mode != vdb::kLoadRead)
        return VDB_ERR_BAD_ARGUMENT;
    return LoadCore(path, 0, 0, mode, nullptr, nullptr);
}

long CBoxManagerLocalWriteReader::GetLastIndex(tagBOX_INDEX* index) {
    if (!index)
        return VDB_ERR_BAD_ARGUMENT;
    if (!m_core.IsOpen())
        return VDB_ERR_NOT_OPEN;
    vdb::tagVDB_INDEX_RECORD record;
    if (!m_core.LastRecord(record))
        return VDB_ERR_NONE;
    std::memcpy(static_cast<void*>(index), record.byHeader, sizeof(tagBOX_INDEX));
    return VDB_OK;
}
