// H.263 encoder (codec type 151) over libavcodec: "h263" for the five standard sizes
// (128x96, 176x144, 352x288, 704x576, 1408x1152), "h263p" (H.263+) for any other size whose
// sides are multiples of 4 up to 2048 x 1152. Quality 0-100 maps onto the fixed quantiser 31-2.
// Key frames come when asked for, at least every key-frame interval pictures, and when
// libavcodec sees a scene change.
#pragma once

#include "platform/codec/AvHandles.h"
#include "platform/codec/EngineEncoder.h"

class CEngineEncoderH263 : public CEngineEncoder {
public:
    CEngineEncoderH263();

    bool Init(int width, int height, int quality, int inputForm) override;
    bool Encode(const BYTE* picture, int mode) override;

    // The quantiser (2-31) a quality maps to.
    static int QualityToQuantiser(int quality);
    // True for the sizes that baseline H.263 codes.
    static bool IsStandardSize(int width, int height);

private:
    plat::codec::AvContextPtr m_context;
    plat::codec::AvFramePtr m_frame;
    plat::codec::AvPacketPtr m_packet;
    int64_t m_nPts = 0;
    long m_nSinceKey = 0; // dependent pictures since the last key frame
};
