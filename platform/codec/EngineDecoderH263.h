// H.263 decoder (codec type 151) over libavcodec's "h263" decoder, which reads both baseline
// H.263 and the H.263+ pictures of the non-standard sizes.
#pragma once

#include "platform/codec/AvHandles.h"
#include "platform/codec/EngineDecoder.h"

class CEngineDecoderH263 : public CEngineDecoder {
public:
    // The argument is reserved (1).
    explicit CEngineDecoderH263(long reserved);

    bool Decode(const BYTE* data, long length) override;
    bool DecodeReference(const BYTE* data, long length) override;
    // Also drops libavcodec's reference pictures; its context, tables and buffer pool stay.
    void Reset() override;

private:
    // Hands the picture to libavcodec and takes the decoded planes into m_frame; false when
    // either step fails (m_frame then holds nothing).
    bool DecodePlanes(const BYTE* data, long length);

    plat::codec::AvContextPtr m_context;
    plat::codec::AvFramePtr m_frame;
    plat::codec::AvPacketPtr m_packet;
    // The picture with the zero padding libavcodec reads past its end, in a reference-counted
    // buffer that libavcodec takes as it is (a plain packet it would copy into a buffer of its own,
    // allocated and freed for every picture). Used again once libavcodec has let it go.
    plat::codec::AvBufferPtr m_input;
};
