#include "platform/storerecords/FrameCheck.h"

#include "platform/base/ByteOrder.h"
#include "platform/storerecords/SIBoxIndex.h"
#include "platform/storerecords/StoreCodes.h"
#include "platform/storerecords/StoreRecords.h"

long CheckFrameBuffer(const void* bytes, size_t length, uint32_t version) {
    if (!bytes)
        return VS_ERR_BAD_ARGUMENT;
    const auto* buf = static_cast<const uint8_t*>(bytes);

    uint64_t header = 0;
    uint64_t dataLen = 0;
    uint32_t flags = 0;
    uint64_t block = 0;
    if (version == VF_VERSION_1) {
        header = sizeof(tagBOX_INDEX);
        if (length < header)
            return VS_ERR_FRAME_SHORT;
        dataLen = plat::ReadLe32(buf + offsetof(tagBOX_INDEX, dwDataLen));
        flags = plat::ReadLe32(buf + offsetof(tagBOX_INDEX, dwFlags));
    } else if (version == VF_VERSION_2) {
        header = sizeof(CSIBoxIndex);
        if (length < header)
            return VS_ERR_FRAME_SHORT;
        dataLen = plat::ReadLe32(buf + offsetof(CSIBoxIndex, dwDataLen));
        flags = plat::ReadLe32(buf + offsetof(CSIBoxIndex, dwFlags));
        // The block-size index counts only with block data: without the flag the byte is not read.
        if (flags & VF_FLAG_BLOCKDATA) {
            const uint8_t index = buf[offsetof(CSIBoxIndex, byBlockIndex)];
            if (index >= VF_BLOCK_SIZE_COUNT)
                return VS_ERR_BLOCK_INDEX;
            block = static_cast<uint64_t>(CSIBoxIndex::BlockDataSize(index));
        }
    } else {
        return VS_ERR_FRAME_VERSION;
    }

    // The parts are read inside the data part that the header declares, and that part must lie
    // inside the bytes given. A data part longer than its parts (a frame built without the block
    // data its header announced) is allowed: the surplus is never read.
    if (dataLen > length - header)
        return VS_ERR_FRAME_LENGTH;
    uint64_t used = block + 4;
    if (used > dataLen)
        return VS_ERR_FRAME_LENGTH;
    const uint64_t video = plat::ReadLe32(buf + header + block);
    used += video;
    if (used > dataLen)
        return VS_ERR_FRAME_LENGTH;
    if ((flags & VF_FLAG_WATERMARK) && video < VF_WATERMARK_TRAILER)
        return VS_ERR_WATERMARK;
    if (used + 4 > dataLen)
        return VS_ERR_FRAME_LENGTH;
    const uint64_t audio = plat::ReadLe32(buf + header + used);
    used += 4 + audio;
    if (used > dataLen)
        return VS_ERR_FRAME_LENGTH;
    return VS_OK;
}
