// Feeds the engine's readers of its own files with arbitrary bytes: a box (index and data
// file), Box.lst, and time-index files of both generations. The first byte picks the reader; a
// box input then holds the index file's length (4 bytes, little-endian), the index file and the
// data file. Every frame a box scan accepts is read back too.
#include "platform/videodb/BoxListFile.h"
#include "platform/videodb/BoxScan.h"
#include "platform/videodb/TimeIndexFile.h"
#include "platform/videodb/VdbCodes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

void ScanBoxBytes(const vdb::FrameLayout& layout, const uint8_t* data, size_t size) {
    if (size < 4)
        return;
    uint32_t indexLength;
    std::memcpy(&indexLength, data, 4);
    const size_t n = std::min<size_t>(indexLength, size - 4);
    vdb::MemorySource index(data + 4, n);
    vdb::MemorySource frames(data + 4 + n, size - 4 - n);
    vdb::BoxScan scan;
    if (vdb::ScanBox(layout, index, frames, scan) != VDB_OK)
        return;
    std::vector<uint8_t> bytes;
    for (const auto& record : scan.records)
        vdb::ReadBoxFrame(layout, frames, record, scan.boxNumber, scan.dataCapacity, bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const uint8_t kind = data[0] % 5;
    ++data;
    --size;
    switch (kind) {
    case 0:
        ScanBoxBytes(vdb::kLayoutGen2, data, size);
        break;
    case 1: {
        vdb::BoxListData list;
        if (vdb::ParseBoxList(data, size, list) == VDB_OK)
            for (const auto& e : list.entries)
                (void)vdb::BoxPathOf(e);
        break;
    }
    case 2:
    case 3: {
        vdb::MemorySource source(data, size);
        vdb::tagVDB_TIME_HEADER header;
        std::vector<vdb::TimeIndexFile::Entry> entries;
        if (vdb::TimeIndexFile::Parse(source, kind == 2 ? vdb::kVersionGen2 : vdb::kVersionGen1, header,
                                      entries) == VDB_OK)
            for (const auto& e : entries)
                (void)e.Box();
        break;
    }
    default:
        ScanBoxBytes(vdb::kLayoutGen1, data, size);
        break;
    }
    return 0;
}
