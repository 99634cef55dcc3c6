/*
 * Holds one frame as a single block of bytes and works out where its parts lie on each request,
 * storing no offsets. The Create forms copy, assemble or adopt a buffer, while Borrow uses one it
 * will not free; all of them start with Destroy. The part accessors go through GetIndex for a
 * header, FrameLimit for the usable end and, for video and audio, FindPart for the walk over
 * length words. Convert builds a frame here from a checked CVFrame.
 */
#include "platform/storerecords/VFrame2.h"

#include "platform/base/ByteOrder.h"
#include "platform/storerecords/FrameCheck.h"
#include "platform/storerecords/StoreCodes.h"
#include "platform/storerecords/VFrame.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr size_t kHeader = sizeof(CSIBoxIndex);
constexpr uint64_t kMaxFrame = 0x7FFFFFFF;

// The part number index (0 video, 1 audio) of the parts that follow one another from first, each a
// length word and its bytes: its bytes' offset and length. False when the part is empty or it, or
// a part before it, does not end by limit.
bool FindPart(const BYTE* buffer, uint64_t limit, uint64_t first, int index, uint64_t& at, uint64_t& length) {
    // With video length 100 starting at 60 and audio length 20, index 1 steps from 60 over 4 + 100
    // bytes to 164 and reports offset 168, length 20. Each length is tested against limit before
    // it is added, so the walk cannot run past the end on a bad length.
    uint64_t p = first;
    for (int part = 0;; ++part) {
        if (p + 4 > limit)
            return false;
        const uint64_t n = plat::ReadLe32(buffer + p);
        if (p + 4 + n > limit)
            return false;
        if (part == index) {
            at = p + 4;
            length = n;
            return n != 0;
        }
        p += 4 + n;
    }
}

void SetOut(BYTE** data, long* length, BYTE* p, uint64_t n) {
    if (data)
        *data = p;
    if (length)
        *length = static_cast<long>(n);
}

} // namespace

CVFrame2::~CVFrame2() {
    Destroy();
}

int CVFrame2::Destroy() {
    // A borrowed buffer is only forgotten. Setting the flag back to true matters because the
    // Create forms do not set it themselves: after a Borrow, their new buffer would otherwise
    // never be freed.
    if (m_bOwned)
        delete[] m_pBuffer;
    m_pBuffer = nullptr;
    m_nSize = 0;
    m_bOwned = true;
    return 1;
}

int CVFrame2::Create(const CSIBoxIndex* header, const BYTE* blockData, const BYTE* video, long videoLength,
                     const BYTE* audio, long audioLength) {
    // The old buffer goes first, so header, video and audio must not point into this frame's own
    // buffer.
    Destroy();
    // The block-size index counts only with the block-data flag; without it the byte is kept as
    // it came and never read.
    if (!header || ((header->dwFlags & VF_FLAG_BLOCKDATA) && header->byBlockIndex >= VF_BLOCK_SIZE_COUNT) ||
        videoLength < 0 || audioLength < 0 || (videoLength > 0 && !video) || (audioLength > 0 && !audio))
        return VS_ERR_BAD_ARGUMENT;
    const bool withBlock = blockData && (header->dwFlags & VF_FLAG_BLOCKDATA);
    const uint64_t block = withBlock ? static_cast<uint64_t>(header->GetImgDataSize()) : 0;
    const uint64_t v = static_cast<uint64_t>(videoLength);
    const uint64_t a = static_cast<uint64_t>(audioLength);
    // The data length may exceed what the parts need but not fall short. Without block data, 100
    // video and 20 audio bytes need 8 + 120 = 128; a data length of 140 gives a 200-byte frame
    // whose last 12 bytes stay zero.
    if (block + 8 + v + a > header->dwDataLen || kHeader + header->dwDataLen > kMaxFrame)
        return VS_ERR_BAD_ARGUMENT;

    // Zeroed, so that a frame built without the block data its header announced holds no stale
    // heap bytes in the part its data length still counts.
    const size_t size = kHeader + header->dwDataLen;
    m_pBuffer = new (std::nothrow) BYTE[size]();
    if (!m_pBuffer)
        return VS_ERR_BAD_ARGUMENT;
    m_nSize = size;
    std::memcpy(m_pBuffer, header, kHeader);
    size_t p = kHeader;
    if (withBlock) {
        std::memcpy(m_pBuffer + p, blockData, static_cast<size_t>(block));
        p += static_cast<size_t>(block);
    } else {
        // The video length word follows the header directly here, so the stored header must not
        // announce block data. The change is made in the frame's copy; the caller's header stays
        // as it was.
        reinterpret_cast<CSIBoxIndex*>(m_pBuffer)->dwFlags &= ~VF_FLAG_BLOCKDATA;
    }
    plat::WriteLe32(m_pBuffer + p, static_cast<uint32_t>(v));
    p += 4;
    if (v > 0)
        std::memcpy(m_pBuffer + p, video, static_cast<size_t>(v));
    p += static_cast<size_t>(v);
    plat::WriteLe32(m_pBuffer + p, static_cast<uint32_t>(a));
    p += 4;
    if (a > 0)
        std::memcpy(m_pBuffer + p, audio, static_cast<size_t>(a));
    return 1;
}

int CVFrame2::Create(const CSIBoxIndex* header, const BYTE* data) {
    Destroy();
    if (!header || kHeader + header->dwDataLen > kMaxFrame)
        return VS_ERR_BAD_ARGUMENT;
    // The buffer is sized from the header alone, so data, when given, must hold dwDataLen bytes.
    const size_t size = kHeader + header->dwDataLen;
    m_pBuffer = new (std::nothrow) BYTE[size]();
    if (!m_pBuffer)
        return VS_ERR_BAD_ARGUMENT;
    m_nSize = size;
    std::memcpy(m_pBuffer, header, kHeader);
    if (data)
        std::memcpy(m_pBuffer + kHeader, data, header->dwDataLen);
    return 1;
}

int CVFrame2::Create(BYTE* buffer, long length, int copy) {
    Destroy();
    if (!buffer || length < 0 || static_cast<uint64_t>(length) > kMaxFrame)
        return VS_ERR_BAD_ARGUMENT;
    if (copy) {
        // No zeroing is needed because the copy overwrites every byte. The contents are not
        // examined: a buffer shorter than a header is kept, and GetIndex answers null for it.
        m_pBuffer = new (std::nothrow) BYTE[static_cast<size_t>(length)];
        if (!m_pBuffer)
            return VS_ERR_BAD_ARGUMENT;
        std::memcpy(m_pBuffer, buffer, static_cast<size_t>(length));
    } else {
        m_pBuffer = buffer;
    }
    m_nSize = static_cast<size_t>(length);
    return 1;
}

int CVFrame2::Borrow(BYTE* buffer, long length) {
    Destroy();
    if (!buffer || length < 0 || static_cast<uint64_t>(length) > kMaxFrame)
        return VS_ERR_BAD_ARGUMENT;
    m_pBuffer = buffer;
    m_nSize = static_cast<size_t>(length);
    // This has to follow Destroy, which sets the flag to true.
    m_bOwned = false;
    return 1;
}

CSIBoxIndex* CVFrame2::GetIndex() {
    return (m_pBuffer && m_nSize >= kHeader) ? reinterpret_cast<CSIBoxIndex*>(m_pBuffer) : nullptr;
}

const CSIBoxIndex* CVFrame2::GetIndex() const {
    return (m_pBuffer && m_nSize >= kHeader) ? reinterpret_cast<const CSIBoxIndex*>(m_pBuffer) : nullptr;
}

size_t CVFrame2::FrameLimit() const {
    const CSIBoxIndex* header = GetIndex();
    if (!header)
        return 0;
    // The smaller of the two bounds wins. A 200-byte buffer whose header counts 128 data bytes
    // ends at 188, so the last 12 bytes belong to no part; a header that counts more than the
    // buffer holds ends at the buffer.
    return static_cast<size_t>(
        std::min<uint64_t>(m_nSize, kHeader + static_cast<uint64_t>(header->dwDataLen)));
}

int CVFrame2::GetImgData(BYTE** data, long* length) {
    SetOut(data, length, nullptr, 0);
    const CSIBoxIndex* header = GetIndex();
    if (!header)
        return 1;
    const uint64_t block = static_cast<uint64_t>(header->GetImgDataSize());
    if (block == 0 || kHeader + block > FrameLimit())
        return 1;
    SetOut(data, length, m_pBuffer + kHeader, block);
    return 1;
}

int CVFrame2::GetVideoBuffer(BYTE** data, long* length) {
    SetOut(data, length, nullptr, 0);
    const CSIBoxIndex* header = GetIndex();
    if (!header)
        return 1;
    uint64_t at = 0;
    uint64_t video = 0;
    if (!FindPart(m_pBuffer, FrameLimit(), kHeader + static_cast<uint64_t>(header->GetImgDataSize()), 0, at,
                  video))
        return 1;
    if (header->dwFlags & VF_FLAG_WATERMARK) {
        // A trailer longer than the video part would leave a negative length.
        if (video < VF_WATERMARK_TRAILER)
            return 1;
        // A part exactly as long as the trailer gives a non-null pointer with length 0, whereas an
        // empty part gives null.
        video -= VF_WATERMARK_TRAILER;
    }
    SetOut(data, length, m_pBuffer + at, video);
    return 1;
}

int CVFrame2::GetAudioBuffer(BYTE** data, long* length) {
    SetOut(data, length, nullptr, 0);
    const CSIBoxIndex* header = GetIndex();
    if (!header)
        return 1;
    uint64_t at = 0;
    uint64_t audio = 0;
    // The walk passes over the full stored video length, watermark trailer included, since the
    // audio word lies behind it.
    if (!FindPart(m_pBuffer, FrameLimit(), kHeader + static_cast<uint64_t>(header->GetImgDataSize()), 1, at,
                  audio))
        return 1;
    SetOut(data, length, m_pBuffer + at, audio);
    return 1;
}

int CVFrame2::GetFrameBuffer(BYTE** data, long* length) {
    SetOut(data, length, nullptr, 0);
    if (!GetIndex())
        return 1;
    // The subtraction cannot wrap: GetIndex has shown that at least 60 bytes are held, so
    // FrameLimit is 60 or more.
    SetOut(data, length, m_pBuffer + kHeader, FrameLimit() - kHeader);
    return 1;
}

int CVFrame2::GetBuffer(BYTE** data, long* length) {
    // Without a complete header there is no data length to go by, so all bytes held are reported.
    SetOut(data, length, m_pBuffer, GetIndex() ? FrameLimit() : m_nSize);
    return 1;
}

int CVFrame2::Convert(CVFrame* source, CVFrame2* target, const CVIFManager* site) {
    if (!source || !target)
        return VS_ERR_BAD_ARGUMENT;
    // Target is emptied before the source is examined, so no earlier frame survives a failed
    // conversion.
    target->Destroy();
    BYTE* bytes = nullptr;
    long length = 0;
    source->GetBuffer(&bytes, &length);
    if (!bytes)
        return VS_ERR_BAD_ARGUMENT;
    // Create below copies as many bytes as the header's data length says and cannot see how many
    // the source holds, so the check must come before it.
    const long check = CheckFrameBuffer(bytes, static_cast<size_t>(length), VF_VERSION_1);
    if (check != VS_OK)
        return static_cast<int>(check);

    // The data part after the header has the same layout in both generations (no block data),
    // so only the header changes; its data length stays.
    tagBOX_INDEX old;
    std::memcpy(&old, bytes, sizeof(old));
    CSIBoxIndex header;
    header.Convert(&old, site);
    return target->Create(&header, bytes + sizeof(tagBOX_INDEX));
}

int CVFrame2::ConvertDown(CVFrame*, CVFrame2*, const CVIFManager*) {
    return 1;
}
