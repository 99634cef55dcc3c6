/*
 * Moves box entries between a CVDBList and the vdb::BoxListData that the box list functions write
 * and read. Saving gathers, checks and sorts copies of the entries before it writes anything.
 * Loading reads the file first and only then clears the caller's list, so a failed read leaves the
 * old entries in place.
 */
#include "platform/videodb/VDBLoader.h"

#include "platform/storerecords/VDBList.h"
#include "platform/videodb/BoxListFile.h"
#include "platform/videodb/VdbCodes.h"

long CVDBLoader::SaveFile(const char* path, CVDBList* list) {
    return SaveFile(path, list, nullptr, 0);
}

long CVDBLoader::SaveFile(const char* path, CVDBList* list, const GUID* site, long totalWritten) {
    if (!path || !list)
        return VDB_ERR_BAD_ARGUMENT;
    vdb::BoxListData data;
    data.totalWritten = static_cast<int32_t>(totalWritten);
    if (site)
        data.site = *site;
    for (uint32_t i = 0; i < list->GetCount(); ++i) {
        const tagBOX_INFORMATION* e = list->Get(i);
        if (!e)
            continue;
        tagBOX_INFORMATION copy = *e;
        copy.szFolder[sizeof(copy.szFolder) - 1] = '\0';
        copy.szBoxName[sizeof(copy.szBoxName) - 1] = '\0';
        // One unsuitable name gives up the whole save before the file is touched. The terminators
        // set above keep the name within its field.
        if (!vdb::IsSafeBoxName(copy.szBoxName, sizeof(copy.szBoxName)))
            return VDB_ERR_LIST;
        data.entries.push_back(copy);
    }
    vdb::SortBoxEntries(data.entries);
    return vdb::SaveBoxList(path, data);
}

long CVDBLoader::LoadFile(const char* path, CVDBList* list) {
    if (!path || !list)
        return VDB_ERR_BAD_ARGUMENT;
    vdb::BoxListData data;
    const long rc = vdb::LoadBoxList(path, data);
    if (rc != VDB_OK)
        return rc;
    list->Destroy();
    if (data.entries.empty())
        return VDB_OK;
    if (!list->Create(static_cast<uint32_t>(data.entries.size())))
        return VDB_ERR_LIST;
    for (const auto& e : data.entries)
        list->Add(&e);
    return VDB_OK;
}
