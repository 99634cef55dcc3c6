// Decoder of the system's own codec, types 101 and 121 (bitstream in KCodecFormat.h). Either
// kind decodes with either decoder: the record says how its chroma was sampled.
#pragma once

#include "platform/codec/EngineDecoder.h"
#include "platform/codec/KJpeg.h"

#include <vector>

class CEngineDecoderK : public CEngineDecoder {
public:
    // type 101 or 121; the second argument is reserved (0). Another type makes a decoder that
    // refuses every picture.
    CEngineDecoderK(long type, long reserved);

    bool Decode(const BYTE* data, long length) override;

    long GetType() const { return m_nType; }

private:
    long m_nType;
    plat::codec::KPlanes m_planes;
    std::vector<uint8_t> m_fields; // field-order picture before it is woven back
};
