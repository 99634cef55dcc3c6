// Encoder of the system's own codec, types 101 and 121 (bitstream in KCodecFormat.h): every
// picture becomes a self-contained JPEG record and a key frame.
#pragma once

#include "platform/codec/EngineEncoder.h"
#include "platform/codec/KJpeg.h"

#include <vector>

class CEngineEncoderK : public CEngineEncoder {
public:
    // type 101 or 121; the second argument is reserved (0). Another type makes an encoder whose
    // Init always fails.
    CEngineEncoderK(long type, long reserved);

    bool Init(int width, int height, int quality, int inputForm) override;
    bool Encode(const BYTE* picture, int mode) override;

    long GetType() const { return m_nType; }

private:
    long m_nType;
    bool m_bReady = false;
    plat::codec::KPlanes m_planes;
    std::vector<uint8_t> m_fields; // the picture in field order for interlaced scan
};
