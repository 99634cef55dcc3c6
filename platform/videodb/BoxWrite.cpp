/*
 * Checks a frame's lengths against its header, then hands it to the core's Write as a list of
 * pieces, so a frame refused here never reaches Write. One function takes a frame already in one
 * buffer; the other lays separate parts out in frame order without copying them together.
 */
#include "platform/videodb/BoxWrite.h"

#include "platform/base/ByteOrder.h"
#include "platform/storerecords/FrameCheck.h"
#include "platform/storerecords/StoreCodes.h"
#include "platform/storerecords/StoreRecords.h"
#include "platform/videodb/VdbCodes.h"

#include <sys/uio.h>

namespace vdb {

namespace {

// The largest block data of the block-size table (768 x 576 pictures, a byte per 8 x 8 block).
constexpr uint32_t kMaxBlockBytes = 768 * 576 / 64;
// As long as the largest blockLength accepted, so a piece pointing here never runs past its end.
const uint8_t kZeros[kMaxBlockBytes] = {};

} // namespace

long WriteFrameBytes(BoxCore& core, const uint8_t* bytes, size_t available) {
    const FrameLayout& layout = core.Layout();
    if (!bytes || available < layout.headerSize)
        return VDB_ERR_BAD_ARGUMENT;
    // The header's size is checked first because the facts are read from the header's own bytes.
    const FrameFacts facts = ReadFrameFacts(layout, bytes);
    const uint64_t length = static_cast<uint64_t>(layout.headerSize) + facts.dataLength;
    // The sum is 64-bit, so a huge dataLength cannot wrap round and pass as a short frame.
    if (length > available || length > UINT32_MAX ||
        CheckFrameBuffer(bytes, static_cast<size_t>(length), layout.version) != VS_OK)
        return VDB_ERR_FRAME;
    iovec piece{const_cast<uint8_t*>(bytes), static_cast<size_t>(length)};
    return core.Write(&piece, 1, static_cast<uint32_t>(length));
}

long WriteFrameParts(BoxCore& core, const FrameParts& parts) {
    const FrameLayout& layout = core.Layout();
    if (!parts.header || (parts.videoLength && !parts.video) || (parts.audioLength && !parts.audio) ||
        (parts.trailerLength && !parts.trailer) || parts.blockLength > kMaxBlockBytes)
        return VDB_ERR_BAD_ARGUMENT;
    const FrameFacts facts = ReadFrameFacts(layout, parts.header);
    const uint64_t videoWord = static_cast<uint64_t>(parts.videoLength) + parts.trailerLength;
    // Both length words count: no block, video 1000, trailer 20 and audio 160 give 0 + 4 + 1020 +
    // 4 + 160 = 1188, which the header's dataLength must equal.
    const uint64_t data = parts.blockLength + 4 + videoWord + 4 + static_cast<uint64_t>(parts.audioLength);
    if (data != facts.dataLength || videoWord > UINT32_MAX)
        return VDB_ERR_FRAME;
    const uint32_t flags = plat::ReadLe32(parts.header + (layout.version == kVersionGen2 ? 36 : 28));
    if ((flags & VF_FLAG_WATERMARK) && videoWord < VF_WATERMARK_TRAILER)
        return VDB_ERR_FRAME;
    if (layout.version == kVersionGen2 && parts.header[54] >= VF_BLOCK_SIZE_COUNT)
        return VDB_ERR_FRAME;

    // The pieces point at these two locals, so they must live until Write returns.
    const uint32_t videoLengthWord = static_cast<uint32_t>(videoWord);
    const uint32_t audioLengthWord = parts.audioLength;
    // Room for the most pieces possible: header, block, video length, video, trailer, audio
    // length, audio.
    iovec pieces[7];
    int n = 0;
    pieces[n++] = iovec{const_cast<uint8_t*>(parts.header), layout.headerSize};
    if (parts.blockLength)
        pieces[n++] = iovec{const_cast<uint8_t*>(parts.block ? parts.block : kZeros), parts.blockLength};
    // This word covers video and trailer together, and is written even when both are empty.
    pieces[n++] = iovec{const_cast<uint32_t*>(&videoLengthWord), 4};
    if (parts.videoLength)
        pieces[n++] = iovec{const_cast<uint8_t*>(parts.video), parts.videoLength};
    if (parts.trailerLength)
        pieces[n++] = iovec{const_cast<uint8_t*>(parts.trailer), parts.trailerLength};
    pieces[n++] = iovec{const_cast<uint32_t*>(&audioLengthWord), 4};
    if (parts.audioLength)
        pieces[n++] = iovec{const_cast<uint8_t*>(parts.audio), parts.audioLength};
    const uint64_t total = layout.headerSize + data;
    if (total > UINT32_MAX)
        return VDB_ERR_FRAME;
    return core.Write(pieces, n, static_cast<uint32_t>(total));
}

} // namespace vdb
