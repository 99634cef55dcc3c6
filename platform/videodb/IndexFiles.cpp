/*
 * Makes a store folder and its four time-index files, one per kind, in the format version the
 * caller passes.
 */
#include "platform/videodb/IndexFiles.h"

#include "platform/videodb/BoxListStore.h"
#include "platform/videodb/TimeIndexFile.h"
#include "platform/videodb/VUtil.h"
#include "platform/videodb/VdbCodes.h"

namespace vdb {

long CreateIndexFiles(uint32_t version, const char* folder, const GUID* site, long indexId,
                      long timeIndexSize, long otherIndexSize) {
    if (!folder || !*folder)
        return VDB_ERR_BAD_ARGUMENT;
    if (CVUtil::MakeDirectory(folder) != VDB_OK)
        return VDB_ERR_FOLDER;
    for (long kind = 0; kind < 4; ++kind) {
        const long rc = TimeIndexFile::Create(JoinPath(folder, kIndexFileNames[kind]), version, kind,
                                              kind == 0 ? timeIndexSize : otherIndexSize, site, indexId);
        // The first failure ends the work with that file's code; files already made for earlier
        // kinds stay in the folder.
        if (rc != VDB_OK)
            return rc;
    }
    return VDB_OK;
}

} // namespace vdb
