// Box.lst: the list of a store's boxes (FORMAT.md). Parsing checks the header, the size, the
// checksum and every entry's texts; saving replaces the file whole.
#pragma once

#include "platform/storerecords/StoreRecords.h"
#include "platform/videodb/VdbFormat.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vdb {

struct BoxListData {
    int32_t totalWritten = 0;
    GUID site{};
    std::vector<tagBOX_INFORMATION> entries; // in box order (ascending number)
};

// VDB_OK, or VDB_ERR_LIST for bytes that are not a sound list.
long ParseBoxList(const uint8_t* bytes, size_t size, BoxListData& out);
std::vector<uint8_t> SerializeBoxList(const BoxListData& list);
// path: the list file ("C:\vdb\site\Box.lst"). VDB_OK, VDB_ERR_LIST.
long LoadBoxList(const std::string& path, BoxListData& out);
long SaveBoxList(const std::string& path, const BoxListData& list);

// A box name that stays inside its folder: 1-63 characters, no separator or drive colon, not
// "." or "..".
bool IsSafeBoxName(const char* name, size_t bound);
// Sorts entries by number (signed).
void SortBoxEntries(std::vector<tagBOX_INFORMATION>& entries);
// "<folder>\<name>" of an entry (the box path without extension).
std::string BoxPathOf(const tagBOX_INFORMATION& entry);

} // namespace vdb
