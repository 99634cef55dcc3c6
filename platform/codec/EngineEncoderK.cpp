/*
 * Codes each picture as one record, a header followed by a JPEG. Encode puts interlaced pictures
 * into field order, splits them into m_planes, lets KJpegEncode add the JPEG to m_output and fills
 * in the header last. Init must have succeeded before, as it sizes the planes; the mode is ignored
 * because every picture is a key frame.
 */
#include "platform/codec/EngineEncoderK.h"

#include "platform/codec/FieldOrder.h"
#include "platform/codec/KCodecFormat.h"
#include "platform/codec/PictureConvert.h"

#include <algorithm>
#include <cstring>

using namespace plat::codec;

CEngineEncoderK::CEngineEncoderK(long type, long /*reserved*/) : m_nType(type) {}

bool CEngineEncoderK::Init(int width, int height, int quality, int inputForm) {
    m_bReady = false;
    m_output.clear();
    if ((m_nType != kCodecOwnFirst && m_nType != kCodecOwnSecond) || inputForm != kInputYuy2 ||
        !IsCodecPictureSize(width, height))
        return false;
    if (!m_planes.Allocate(width, height, m_nType == kCodecOwnSecond ? 1 : 0))
        return false;
    m_nWidth = width;
    m_nHeight = height;
    SetQuality(quality);
    m_bReady = true;
    return true;
}

bool CEngineEncoderK::Encode(const BYTE* picture, int /*mode*/) {
    m_output.clear();
    if (!m_bReady || !picture)
        return false;
    const BYTE* source = picture;
    const bool fields = GetScanMode() == kScanInterlaced;
    // Reordering comes before the conversion so that the chroma halving of type 121 averages rows
    // of one field, not rows taken at two different moments.
    if (fields) {
        const int rowBytes = m_nWidth * 2;
        m_fields.resize(static_cast<size_t>(rowBytes) * m_nHeight);
        ReorderRows(picture, m_fields.data(), rowBytes, m_nHeight, true);
        source = m_fields.data();
    }
    Yuy2ToPlanar(source, m_nWidth, m_nHeight, m_planes.Target());
    m_planes.ReplicateEdges();

    tagKCODEC_HEADER header{};
    header.byMagic[0] = kKMagic0;
    header.byMagic[1] = kKMagic1;
    header.byType = static_cast<uint8_t>(m_nType);
    header.byFlags = fields ? kKFlagFields : 0;
    header.wWidth = static_cast<uint16_t>(m_nWidth);
    header.wHeight = static_cast<uint16_t>(m_nHeight);
    header.byQuality = static_cast<uint8_t>(std::clamp(GetQuality(), 1, 100));
    // Leaves room for the 16 header bytes in front of the JPEG.
    m_output.resize(sizeof(header));
    if (!KJpegEncode(m_planes, header.byQuality, m_output)) {
        m_output.clear();
        return false;
    }
    // The length is known only now: an output of 20016 bytes holds a JPEG of 20000.
    header.dwJpegLength = static_cast<uint32_t>(m_output.size() - sizeof(header));
    std::memcpy(m_output.data(), &header, sizeof(header));
    m_nFrameType = kFrameKey;
    return true;
}
