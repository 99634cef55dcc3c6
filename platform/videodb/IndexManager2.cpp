/*
 * Makes the index files of a second-generation store through CreateIndexFiles, adding only the
 * version; flags is not used.
 */
#include "platform/videodb/IndexManager2.h"

#include "platform/videodb/IndexFiles.h"
#include "platform/videodb/VdbFormat.h"

// These are the same strings CreateIndexFiles names its files by.
const char* const CIndexManager2::kFileNames[4] = {vdb::kIndexFileNames[0], vdb::kIndexFileNames[1],
                                                   vdb::kIndexFileNames[2], vdb::kIndexFileNames[3]};

long CIndexManager2::Create(const char* folder, const GUID* site, long indexId, long timeIndexSize,
                            long otherIndexSize, long /*flags*/) {
    return vdb::CreateIndexFiles(vdb::kVersionGen2, folder, site, indexId, timeIndexSize, otherIndexSize);
}
