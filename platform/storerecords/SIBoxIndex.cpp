/*
 * Translates frame index headers between the two generations and works out the size of the block
 * data. Both directions clear the destination first, then let the frame ids convert themselves and
 * copy the rest field by field. A sensor or motion mask is built only when its flag is set.
 */
#include "platform/storerecords/SIBoxIndex.h"

#include <cstring>

namespace {

// A mask bit for a number that came from a site; numbers past the word's 32 bits set nothing.
uint32_t MaskBit(unsigned n) {
    // Shifting a 32-bit word by 32 or more is undefined; n = 3 gives 8.
    return n < 32 ? (1u << n) : 0u;
}

} // namespace

int CSIBoxIndex::Convert(const tagBOX_INDEX* source, const CVIFManager* site) {
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
    if (!source)
        return 1;
    FrameID.Convert(&source->FrameID, site);
    IFrameID.Convert(&source->IFrameID, site);
    dwLead = source->dwLead;
    dwFlags = source->dwFlags;
    if (dwFlags & VF_FLAG_SENSOR)
        dwSensor = MaskBit(source->bySensor);
    // The camera is read from FrameID, so this must follow its conversion.
    if (dwFlags & VF_FLAG_MOTION)
        dwMotion = MaskBit(FrameID.GetCamera());
    byCodecType = source->byCodecType;
    byAudioFormat = source->byAudioFormat;
    byFrameType = source->byFrameType;
    dwReserved = source->dwReserved;
    dwDataLen = source->dwDataLen;
    bySequence = source->FrameID.bySequence;
    byISequence = source->IFrameID.bySequence;
    return 1;
}

int CSIBoxIndex::ConvertDown(tagBOX_INDEX* target, const CVIFManager* site) const {
    if (!target)
        return 1;
    std::memset(target, 0, sizeof(*target));
    FrameID.ConvertDown(&target->FrameID, site);
    IFrameID.ConvertDown(&target->IFrameID, site);
    // The id conversion leaves the sequence bytes alone, so they are set here.
    target->FrameID.bySequence = bySequence;
    target->IFrameID.bySequence = byISequence;
    target->dwLead = dwLead;
    target->dwReserved = dwReserved;
    target->dwDataLen = dwDataLen;
    target->dwFlags = dwFlags;
    target->byCodecType = byCodecType;
    target->byAudioFormat = byAudioFormat;
    target->byFrameType = byFrameType;
    return 1;
}

long CSIBoxIndex::BlockDataSize(unsigned index) {
    if (index >= static_cast<unsigned>(VF_BLOCK_SIZE_COUNT))
        return 0;
    const VBlockSize& row = kBlockSizeTable[index];
    // One byte per 8 x 8 block: row 3, 320 x 240, gives 76800 / 64 = 1200.
    return static_cast<long>(row.width * row.height / 64);
}

long CSIBoxIndex::GetImgDataSize() const {
    if (!(dwFlags & VF_FLAG_BLOCKDATA))
        return 0;
    return BlockDataSize(byBlockIndex);
}
