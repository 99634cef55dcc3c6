/*
 * Reads time, camera, type and data length from a frame's raw index header, at offsets chosen by
 * the layout's version, and folds the time into one sortable number. A version other than
 * kVersionGen2 is treated as first generation.
 */
#include "platform/videodb/VdbFormat.h"

#include "platform/base/ByteOrder.h"

namespace vdb {

namespace {

uint32_t Word(const uint8_t* p, size_t offset) {
    return plat::ReadLe32(p + offset);
}

} // namespace

TimeKey MakeTimeKey(const FrameLayout& layout, uint32_t hi, uint32_t lo) {
    // Widened before multiplying so the product cannot overflow 32 bits. Day 2 with 500 hundredths
    // gives 2 * 8640000 + 500 = 17280500.
    if (layout.version == kVersionGen2)
        return static_cast<TimeKey>(hi & 0x00FFFFFF) * 8640000 + (lo & 0x00FFFFFF);
    return static_cast<TimeKey>(hi) * 100 + lo;
}

FrameFacts ReadFrameFacts(const FrameLayout& layout, const uint8_t* header) {
    FrameFacts f;
    if (layout.version == kVersionGen2) {
        // CSIBoxIndex: frame id at 4 (day | camera << 24, hundredths), type 50, data length 44.
        const uint32_t dayCamera = Word(header, 4);
        f.hi = dayCamera & 0x00FFFFFF;
        f.lo = Word(header, 8) & 0x00FFFFFF;
        f.camera = static_cast<int>(dayCamera >> 24);
        f.frameType = header[50];
        f.dataLength = Word(header, 44);
    } else {
        // tagBOX_INDEX: data length 8, frame id at 12 (seconds, camera, sequence, hundredths).
        f.hi = Word(header, 12);
        f.lo = header[18];
        f.camera = header[16];
        f.frameType = header[34];
        f.dataLength = Word(header, 8);
    }
    f.key = MakeTimeKey(layout, f.hi, f.lo);
    return f;
}

} // namespace vdb
