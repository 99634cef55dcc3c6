/*
 * Holds one frame in a single buffer and finds its parts by offset. SetBuffer and the two Create
 * methods first drop the old buffer, then record the total size and where the video length word
 * lies; the audio offset is either computed from known lengths or found by UpdateData. The setters
 * and getters test those offsets against the total before touching memory. With no buffer held,
 * the size and both offsets are zero, and the parts are reported as null.
 */
#include "platform/storerecords/VFrame.h"

#include "platform/base/ByteOrder.h"
#include "platform/storerecords/StoreCodes.h"

#include <cstring>
#include <new>

namespace {

constexpr uint32_t kHeader = sizeof(tagBOX_INDEX);
// Sizes are kept in 32-bit words; a frame never comes near this.
constexpr uint64_t kMaxFrame = 0x7FFFFFFF;

// The trailing parentheses zero the bytes, and nothrow turns a failed allocation into a null that
// callers test.
BYTE* NewZeroed(uint64_t size) {
    return new (std::nothrow) BYTE[size]();
}

} // namespace

CVFrame::~CVFrame() {
    Clear();
}

long CVFrame::GetSize(const tagBOX_INDEX* header) const {
    if (!header)
        return GetHeaderSize();
    // The length is read bytewise as little-endian, so the header may lie at any address and on
    // any host.
    const uint32_t dataLen =
        plat::ReadLe32(reinterpret_cast<const BYTE*>(header) + offsetof(tagBOX_INDEX, dwDataLen));
    return GetHeaderSize() + static_cast<long>(dataLen);
}

uint32_t CVFrame::GetStatusFlag() const {
    if (!m_pBuffer || m_nTotalSize < kHeader)
        return 0;
    return ReadWordAt(offsetof(tagBOX_INDEX, dwFlags));
}

uint32_t CVFrame::ReadWordAt(uint32_t offset) const {
    return plat::ReadLe32(m_pBuffer + offset);
}

void CVFrame::Clear() {
    if (!m_pBuffer)
        return;
    delete[] m_pBuffer;
    m_pBuffer = nullptr;
    m_nTotalSize = 0;
    m_nVideoOffset = 0;
    m_nAudioOffset = 0;
}

long CVFrame::SetBuffer(BYTE* buffer, long length, int copy) {
    // The old buffer is freed before the arguments are tested, so a refused call still leaves the
    // frame empty. The buffer passed in must not be the one already held. When the call fails, it
    // remains the caller's to free.
    Clear();
    if (!buffer || length < 0 || static_cast<uint64_t>(length) > kMaxFrame)
        return VS_ERR_BAD_ARGUMENT;
    if (copy) {
        m_pBuffer = NewZeroed(static_cast<uint64_t>(length));
        if (!m_pBuffer)
            return VS_ERR_BAD_ARGUMENT;
        std::memcpy(m_pBuffer, buffer, static_cast<size_t>(length));
    } else {
        m_pBuffer = buffer;
    }
    m_nTotalSize = static_cast<uint32_t>(length);
    // This is set even for a buffer shorter than a header; the accessors then find that the offset
    // lies beyond the total and answer null.
    m_nVideoOffset = kHeader;
    UpdateData();
    return 1;
}

long CVFrame::SetBuffer(BYTE* buffer, int copy) {
    if (!buffer) {
        Clear();
        return VS_ERR_BAD_ARGUMENT;
    }
    // The length comes from the header inside the buffer, so at least 40 bytes must be readable
    // before this call.
    return SetBuffer(buffer, GetSize(reinterpret_cast<const tagBOX_INDEX*>(buffer)), copy);
}

long CVFrame::Create(long n) {
    Clear();
    if (n < 0 || static_cast<uint64_t>(n) + kHeader > kMaxFrame)
        return VS_ERR_BAD_ARGUMENT;
    m_pBuffer = NewZeroed(kHeader + static_cast<uint64_t>(n));
    if (!m_pBuffer)
        return VS_ERR_BAD_ARGUMENT;
    // The audio offset stays 0 here because the video length is not known yet. SetData fills the
    // data part and then has UpdateData work the offset out, so it must run before audio is asked
    // for.
    m_nTotalSize = kHeader + static_cast<uint32_t>(n);
    m_nVideoOffset = kHeader;
    return 1;
}

long CVFrame::Create(long videoLength, long audioLength) {
    Clear();
    if (videoLength < 0 || audioLength < 0 ||
        kHeader + 8 + static_cast<uint64_t>(videoLength) + static_cast<uint64_t>(audioLength) > kMaxFrame)
        return VS_ERR_BAD_ARGUMENT;
    const uint32_t v = static_cast<uint32_t>(videoLength);
    const uint32_t a = static_cast<uint32_t>(audioLength);
    m_pBuffer = NewZeroed(kHeader + 8 + static_cast<uint64_t>(v) + a);
    if (!m_pBuffer)
        return VS_ERR_BAD_ARGUMENT;
    // The 8 covers the two length words. With 100 video and 20 audio bytes the total is 40 + 8 +
    // 120 = 168, the video word lies at 40 and the audio word at 40 + 4 + 100 = 144.
    m_nTotalSize = kHeader + 8 + v + a;
    m_nVideoOffset = kHeader;
    m_nAudioOffset = kHeader + 4 + v;
    plat::WriteLe32(m_pBuffer + m_nVideoOffset, v);
    plat::WriteLe32(m_pBuffer + m_nAudioOffset, a);
    return 1;
}

long CVFrame::SetIndex(const tagBOX_INDEX* header) {
    if (!header || !m_pBuffer || m_nTotalSize < kHeader)
        return VS_ERR_BAD_ARGUMENT;
    // Only the header bytes change; the offsets and total are not derived again, so its data
    // length should match the buffer already created.
    std::memcpy(m_pBuffer, header, kHeader);
    return 1;
}

namespace {

// Copies into the part whose length word sits at partOffset, refusing anything that leaves it.
long CopyIntoPart(BYTE* buffer, uint32_t total, uint32_t partOffset, long position, const BYTE* bytes,
                  long length) {
    if (!buffer || !bytes || position < 0 || length < 0 || static_cast<uint64_t>(partOffset) + 4 > total)
        return VS_ERR_BAD_ARGUMENT;
    const uint32_t part = plat::ReadLe32(buffer + partOffset);
    // The sum is taken in 64 bits so that it cannot wrap. In a part of 100 bytes, position 90 with
    // length 10 ends at 100 and is copied; length 11 is refused.
    const uint64_t end = static_cast<uint64_t>(position) + static_cast<uint64_t>(length);
    if (end > part || static_cast<uint64_t>(partOffset) + 4 + end > total)
        return VS_ERR_BAD_ARGUMENT;
    std::memcpy(buffer + partOffset + 4 + position, bytes, static_cast<size_t>(length));
    return 1;
}

} // namespace

long CVFrame::SetVideoData(long position, const BYTE* bytes, long length) {
    return CopyIntoPart(m_pBuffer, m_nTotalSize, m_nVideoOffset, position, bytes, length);
}

long CVFrame::SetAudioData(long position, const BYTE* bytes, long length) {
    return CopyIntoPart(m_pBuffer, m_nTotalSize, m_nAudioOffset, position, bytes, length);
}

long CVFrame::SetData(const BYTE* bytes) {
    if (!bytes || !m_pBuffer || m_nTotalSize < kHeader)
        return VS_ERR_BAD_ARGUMENT;
    // No length is passed: the source must hold the total minus 40 bytes.
    std::memcpy(m_pBuffer + kHeader, bytes, m_nTotalSize - kHeader);
    return UpdateData();
}

long CVFrame::UpdateData() {
    // A video length that leaves the buffer puts the audio part at the end: no audio is found.
    m_nAudioOffset = m_nTotalSize;
    if (!m_pBuffer || static_cast<uint64_t>(m_nVideoOffset) + 4 > m_nTotalSize)
        return 1;
    // With a total of 168 and a video length of 100 the audio word is at 144. A video length of
    // 200 would give 244, so the offset stays at 168, where GetAudioData finds no room for a
    // length word.
    const uint64_t audio = static_cast<uint64_t>(m_nVideoOffset) + 4 + ReadWordAt(m_nVideoOffset);
    if (audio <= m_nTotalSize)
        m_nAudioOffset = static_cast<uint32_t>(audio);
    return 1;
}

BYTE* CVFrame::GetVideoData(long* length) {
    if (length)
        *length = 0;
    if (!m_pBuffer || static_cast<uint64_t>(m_nVideoOffset) + 4 > m_nTotalSize)
        return nullptr;
    uint64_t video = ReadWordAt(m_nVideoOffset);
    if (static_cast<uint64_t>(m_nVideoOffset) + 4 + video > m_nTotalSize)
        return nullptr;
    // The stored video length includes the trailer, so it is taken off only for the caller;
    // UpdateData still uses the full length to reach the audio. A video part no longer than the
    // trailer itself gives a valid pointer with length 0.
    if (GetStatusFlag() & VF_FLAG_WATERMARK) {
        if (video < VF_WATERMARK_TRAILER)
            return nullptr;
        video -= VF_WATERMARK_TRAILER;
    }
    if (length)
        *length = static_cast<long>(video);
    return m_pBuffer + m_nVideoOffset + 4;
}

BYTE* CVFrame::GetAudioData(long* length) {
    if (length)
        *length = 0;
    if (!m_pBuffer || static_cast<uint64_t>(m_nAudioOffset) + 4 > m_nTotalSize)
        return nullptr;
    const uint64_t audio = ReadWordAt(m_nAudioOffset);
    if (static_cast<uint64_t>(m_nAudioOffset) + 4 + audio > m_nTotalSize)
        return nullptr;
    if (length)
        *length = static_cast<long>(audio);
    return m_pBuffer + m_nAudioOffset + 4;
}

tagBOX_INDEX* CVFrame::GetIndex() {
    if (!m_pBuffer || m_nTotalSize < kHeader)
        return nullptr;
    return reinterpret_cast<tagBOX_INDEX*>(m_pBuffer);
}

long CVFrame::GetBuffer(BYTE** buffer, long* length) {
    // The pointer is lent, not handed over: the frame still frees it unless SetBufferNull is
    // called.
    if (buffer)
        *buffer = m_pBuffer;
    if (length)
        *length = m_pBuffer ? static_cast<long>(m_nTotalSize) : 0;
    return 1;
}

long CVFrame::GetDataSize() const {
    return m_nTotalSize > kHeader ? static_cast<long>(m_nTotalSize - kHeader) : 0;
}

BYTE* CVFrame::GetData() {
    // A frame of exactly 40 bytes passes this test and gives a pointer with nothing readable
    // behind it, so GetDataSize has to be consulted as well.
    if (!m_pBuffer || m_nVideoOffset > m_nTotalSize)
        return nullptr;
    return m_pBuffer + m_nVideoOffset;
}

long CVFrame::SetBufferNull() {
    // The caller has taken the buffer back: nothing of it may be reported or written any more.
    m_pBuffer = nullptr;
    m_nTotalSize = 0;
    m_nVideoOffset = 0;
    m_nAudioOffset = 0;
    return 1;
}
