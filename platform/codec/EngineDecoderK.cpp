/*
 * Decodes one record of the system's own codec: the header is checked, the JPEG is decoded into
 * m_planes, and the planes are converted to the output form. Pictures stored as two fields take a
 * detour through m_fields and are woven back last. No picture depends on an earlier one.
 */
#include "platform/codec/EngineDecoderK.h"

#include "platform/codec/FieldOrder.h"
#include "platform/codec/KCodecFormat.h"
#include "platform/codec/PictureConvert.h"

#include <cstring>

using namespace plat::codec;

CEngineDecoderK::CEngineDecoderK(long type, long /*reserved*/) : m_nType(type) {}

bool CEngineDecoderK::Decode(const BYTE* data, long length) {
    if ((m_nType != kCodecOwnFirst && m_nType != kCodecOwnSecond) || !data ||
        length < static_cast<long>(sizeof(tagKCODEC_HEADER)))
        return false;
    tagKCODEC_HEADER header;
    std::memcpy(&header, data, sizeof(header));
    if (header.byMagic[0] != kKMagic0 || header.byMagic[1] != kKMagic1 ||
        (header.byType != kCodecOwnFirst && header.byType != kCodecOwnSecond) ||
        (header.byFlags & ~kKFlagFields) != 0 || !IsCodecPictureSize(header.wWidth, header.wHeight))
        return false;
    // The header has been counted off, so 1016 bytes given leave at most 1000 for the JPEG; bytes
    // after it are ignored.
    const unsigned long available = static_cast<unsigned long>(length) - sizeof(header);
    if (header.dwJpegLength == 0 || header.dwJpegLength > available)
        return false;
    const int width = header.wWidth;
    const int height = header.wHeight;
    const int shift = header.byType == kCodecOwnSecond ? 1 : 0;
    if (!KJpegDecode(data + sizeof(header), header.dwJpegLength, width, height, shift, m_planes))
        return false;

    if (!PrepareImage(width, height))
        return false;
    const bool fields = (header.byFlags & kKFlagFields) != 0;
    const long bytes = PictureBytes(GetOutputType(), width, height);
    uint8_t* target = ImageBuffer();
    // Conversion runs in field order because with 4:2:0 a chroma row belongs to two rows of the
    // same field. ReorderRows cannot work in place, hence the second buffer.
    if (fields) {
        m_fields.resize(static_cast<size_t>(bytes));
        target = m_fields.data();
    }
    if (GetOutputType() == kOutputBgr24)
        PlanarToBgr24(m_planes.View(), width, height, target);
    else
        PlanarToYuy2(m_planes.View(), width, height, target);
    if (fields)
        ReorderRows(m_fields.data(), ImageBuffer(), static_cast<int>(bytes / height), height, false);
    CommitImage();
    return true;
}
