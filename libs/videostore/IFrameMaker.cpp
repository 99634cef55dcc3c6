/*
 * Pairs a decoder front end with an encoder of the same codec type, so that a picture in the
 * middle of a stream can be coded again as a key frame. Create sets up both, DecompressFrame keeps
 * a pointer to the latest picture, and GetCompressedIFrame encodes from that pointer without a
 * copy of its own.
 */
#include "libs/videostore/IFrameMaker.h"

#include "libs/videostore/DecodeManager.h"
#include "platform/codec/EngineEncoderH263.h"
#include "platform/codec/EngineEncoderK.h"

#include <new>

namespace {

// The encoder of each codec type.
struct EncoderKind {
    long type;
    CEngineEncoder* (*make)();
};

const EncoderKind kEncoders[] = {
    {plat::codec::kCodecOwnFirst,
     [] { return static_cast<CEngineEncoder*>(new (std::nothrow) CEngineEncoderK(101, 0)); }},
    {plat::codec::kCodecOwnSecond,
     [] { return static_cast<CEngineEncoder*>(new (std::nothrow) CEngineEncoderK(121, 0)); }},
    {plat::codec::kCodecH263,
     [] { return static_cast<CEngineEncoder*>(new (std::nothrow) CEngineEncoderH263); }},
};

} // namespace

CIFrameMaker::~CIFrameMaker() {
    Destroy();
}

long CIFrameMaker::Create(long codecType, long quality) {
    Destroy();
    m_pDecoder = new (std::nothrow) CDecodeManager;
    if (!m_pDecoder)
        return DM_OK;
    // The result is not needed: with an unknown type the front end holds no decoder and later
    // calls answer 1902. The output type must agree with the kInputYuy2 passed to the encoder.
    m_pDecoder->Create(codecType, 202);
    for (const auto& kind : kEncoders) {
        if (kind.type != codecType)
            continue;
        m_pEncoder = kind.make();
        // A failed allocation leaves the quality at the 91 set by Destroy.
        if (m_pEncoder)
            m_nQuality = quality;
        break;
    }
    return DM_OK;
}

long CIFrameMaker::Destroy() {
    delete m_pEncoder;
    m_pEncoder = nullptr;
    delete m_pDecoder;
    m_pDecoder = nullptr;
    // The picture lies in the decoder's output, so the pointer must not outlive the front end.
    m_pPicture = nullptr;
    m_nPictureSize = 0;
    m_nQuality = 91;
    return DM_OK;
}

long CIFrameMaker::DecompressFrame(BYTE* data, long length) {
    if (!m_pDecoder)
        return DM_ERR_NO_DECODER;
    BYTE* picture = nullptr;
    long size = 0;
    const long rc = m_pDecoder->SetFrame(data, length, &picture, &size);
    if (rc == DM_OK) {
        m_pPicture = picture;
        m_nPictureSize = size;
    }
    return rc;
}

long CIFrameMaker::GetCompressedIFrame(BYTE** data, long* length) {
    long width = 0, height = 0;
    if (!m_pDecoder || m_pDecoder->GetDecompressedImageRes(&width, &height) != DM_OK)
        return DM_ERR_NO_DECODER;
    if (!m_pEncoder)
        return IFM_ERR_NO_ENCODER;
    // Tested after the decoder and encoder, so a missing one is reported even before the first
    // picture.
    if (!m_pPicture)
        return DM_OK;
    // Init runs on each call with the decoder's present size, so a change of picture size in the
    // stream reaches the encoder.
    if (!m_pEncoder->Init(static_cast<int>(width), static_cast<int>(height), static_cast<int>(m_nQuality),
                          plat::codec::kInputYuy2) ||
        !m_pEncoder->Encode(m_pPicture, plat::codec::kEncodeKey))
        return IFM_ERR_NO_ENCODER;
    if (data)
        *data = const_cast<BYTE*>(m_pEncoder->GetData());
    if (length)
        *length = m_pEncoder->GetDataLength();
    return DM_OK;
}
