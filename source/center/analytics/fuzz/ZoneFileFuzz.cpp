// AstraZone.DAT as the zone page reads it (sixteen 664-byte records, a shorter file filling only
// its own length) and uses each camera's zones: their names, their blocks and block counts from the
// file's percents, a spin of the count, and the fitting of every zone into the picture box. The
// first byte picks the box (320 or 360 wide, the capture halved or not). Whatever the file holds,
// a name stays within its field, counts are never negative beyond what the file says, and a fitted
// zone lies in the box.
#include "source/center/analytics/ZoneRecord.h"
#include "testing/fuzz/FuzzFolder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using fuzz_support::Require;
constexpr int kCameras = 16;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const bool unit360 = data[0] & 1;
    const analytics::Size box{unit360 ? 340 : 320, 240};
    const analytics::Size capture = data[0] & 2 ? analytics::Size{704, 480} : analytics::Size{352, 240};
    const analytics::Point origin{20, 20};
    std::vector<tagZONE_SETUP> records(kCameras);
    std::memcpy(records.data(), data + 1, std::min(size - 1, sizeof(tagZONE_SETUP) * kCameras));
    for (tagZONE_SETUP& record : records) {
        analytics::Rect rects[analytics::kZones];
        for (int i = 0; i < analytics::kZones; ++i) {
            Require(analytics::ZoneName(record, i).size() <= sizeof record.name[i]);
            rects[i] = {record.rect[i][0], record.rect[i][1], record.rect[i][2], record.rect[i][3]};
            const int blocks = analytics::ZoneBlocks(rects[i]);
            Require(blocks >= 0);
            analytics::BlockCountFromPercent(blocks, record.percent[i]);
            const analytics::ZoneCount next =
                analytics::SpinZoneCount(blocks, blocks, -1, blocks, record.percent[i]);
            Require(next.blocks >= 0);
        }
        analytics::ClampZones(rects, record, origin, box, capture, {8, 8});
        for (const analytics::Rect& r : rects) {
            if (r.right == 0)
                continue;
            Require(r.left >= origin.x && r.right <= origin.x + box.cx + 8);
            Require(r.top >= origin.y && r.bottom <= origin.y + box.cy + 8);
            Require(analytics::ZoneBlocks(r) >= 0);
        }
    }
    return 0;
}
