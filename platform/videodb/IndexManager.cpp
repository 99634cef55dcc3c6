/*
 * Makes the index files of a first-generation store by handing its arguments to CreateIndexFiles
 * with that generation's version.
 */
#include "platform/videodb/IndexManager.h"

#include "platform/videodb/IndexFiles.h"
#include "platform/videodb/VdbFormat.h"

long CIndexManager::Create(const char* folder, const GUID* site, long indexId, long timeIndexSize,
                           long otherIndexSize) {
    return vdb::CreateIndexFiles(vdb::kVersionGen1, folder, site, indexId, timeIndexSize, otherIndexSize);
}
