// The search cache of remote playback as a site's answers fill it and as a later run reads its
// folder again. The input is a script: each step's first byte picks what happens, the bytes after
// it are its values (zeros where the input ends): a box header the site gave, a block of its
// records, a move, a frame it sent, a flush, the oldest box given up, the cache closed and opened
// again, or one of its files damaged before it is opened again. Whatever the site sends and the
// folder holds, a move answers a frame of a record the box has, the boxes whose headers were taken
// keep their counts across a new opening (unless their header file was damaged), and the cache
// never writes outside its folder.
#include "platform/storerecords/VFrame2.h"
#include "platform/videodb/RCCenterDizudeSearch2.h"
#include "platform/videodb/ReadController2.h"
#include "platform/videodb/VdbCodes.h"
#include "testing/fuzz/FuzzFolder.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <system_error>
#include <vector>

namespace {

using fuzz_support::Require;
using fuzz_support::Script;
namespace fs = std::filesystem;

constexpr long kMoveFlags = RC_ENTER_FIRST | RC_ENTER_LAST | RC_KEY_ONLY | RC_BY_TIME | RC_BACKWARD |
                            RC_ONE_CAMERA | RC_FROM_ID | RC_SEARCH;
constexpr const char* kExtensions[] = {".shd", ".sbl", ".bix", ".box"};

std::string FileOf(const fs::path& folder, int32_t box, int kind) {
    char name[32];
    std::snprintf(name, sizeof name, "%08d%s", static_cast<int>(box), kExtensions[kind % 4]);
    return (folder / name).string();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path base = fuzz_support::FuzzFolder();
    const fs::path folder = base / "cache";
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder, ec);

    CRCCenterDizudeSearch2 cache;
    Require(cache.Create(folder.c_str(), nullptr) == VDB_OK);
    std::map<int32_t, uint32_t> headers; // the boxes whose headers were taken, with their counts
    Script script(data, size);
    for (int steps = 0; script.More() && steps < 64; ++steps) {
        const uint8_t op = script.Byte();
        const int32_t box = 1 + script.Byte() % 8;
        switch (op % 8) {
        case 0: { // a box header
            CSIhBoxFileIndex header;
            script.Bytes(&header, 64);
            header.dwHead[2] = static_cast<uint32_t>(box);
            header.dwHead[3] = script.Word(3);
            if (cache.AddBox(&header) == VDB_OK)
                headers[box] = header.dwHead[3];
            break;
        }
        case 1: { // a block of records
            const long count = static_cast<long>(script.Word(2) % 1100);
            const long subId = (script.Byte() & 0x80) ? long(script.Word(2)) : long(script.Byte()) * 1024;
            std::vector<CSIBoxIndex> records(static_cast<size_t>(count));
            for (CSIBoxIndex& record : records)
                script.Bytes(&record, (script.Byte() & 1) ? sizeof record : 12); // often just the ids
            const tagIDENTIFY id{box};
            cache.AddIndex(&id, subId, records.data(), count);
            break;
        }
        case 2: { // a move
            const long flags = static_cast<long>(script.Word(4)) & kMoveFlags;
            const long camera = script.Byte() % 17;
            CSIBoxFrameID frameId;
            script.Bytes(&frameId, sizeof frameId);
            tagIDENTIFY in{box}, out{0};
            long outSubId = -1;
            const long subId = long(script.Word(2));
            CVFrame2* frame = nullptr;
            const long rc = cache.MoveFrame(flags, camera, &frameId, 0, &in, subId, &out, &outSubId, &frame);
            if (rc == VDB_OK) {
                Require(frame && frame->GetIndex());
                unsigned long count = 0;
                Require(cache.GetItemCount(&out, &count) == VDB_OK);
                Require(frame->GetIndex()->dwLead < count);
            } else {
                Require(!frame);
            }
            delete frame;
            break;
        }
        case 3: { // a frame the site sent
            CSIBoxIndex header;
            script.Bytes(&header, sizeof header);
            std::vector<uint8_t> bytes(sizeof header + script.Byte() * 4);
            std::memcpy(bytes.data(), &header, sizeof header);
            script.Bytes(bytes.data() + sizeof header, bytes.size() - sizeof header);
            CVFrame2 frame;
            if (frame.Create(bytes.data(), static_cast<long>(bytes.size()), 1) == 1)
                cache.WriteFrame(&frame);
            break;
        }
        case 4:
            cache.Flush();
            break;
        case 5:
            cache.RemoveFirstBox();
            std::erase_if(headers, [&](const auto& entry) {
                const tagIDENTIFY id{entry.first};
                return cache.IsBoxExist(&id) != VDB_OK;
            });
            break;
        case 6: { // damage to a file, then a new opening
            const int kind = script.Byte();
            const std::string path = FileOf(folder, box, kind);
            if (kind % 4 == 0)
                headers.erase(box);
            const uint32_t at = script.Word(2);
            const uint8_t length = script.Byte();
            if ((kind & 0x80) && fs::exists(path, ec)) {
                fs::resize_file(path, at, ec);
            } else {
                std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
                if (!file)
                    file.open(path, std::ios::out | std::ios::binary);
                file.seekp(at);
                for (int i = 0; i < length; ++i)
                    file.put(static_cast<char>(script.Byte()));
            }
            [[fallthrough]];
        }
        case 7: // a new opening of the same folder
            Require(cache.Destroy() == VDB_OK);
            Require(cache.Create(folder.c_str(), nullptr) == VDB_OK);
            for (const auto& [number, count] : headers) {
                const tagIDENTIFY id{number};
                unsigned long held = 0;
                Require(cache.GetItemCount(&id, &held) == VDB_OK && held == count);
            }
            break;
        }
    }
    cache.Destroy();
    // Nothing was written beside the folder.
    for (const auto& item : fs::directory_iterator(base, ec))
        Require(item.path().filename() == "cache" || item.path().filename() == "station");
    return 0;
}
