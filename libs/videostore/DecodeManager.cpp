#include "libs/videostore/DecodeManager.h"

#include "platform/codec/EngineDecoderH263.h"
#include "platform/codec/EngineDecoderK.h"

#include <new>

namespace {

// The decoder of each codec type.
struct DecoderKind {
    long type;
    CEngineDecoder* (*make)();
};

const DecoderKind kDecoders[] = {
    {plat::codec::kCodecOwnFirst,
     [] { return static_cast<CEngineDecoder*>(new (std::nothrow) CEngineDecoderK(101, 0)); }},
    {plat::codec::kCodecOwnSecond,
     [] { return static_cast<CEngineDecoder*>(new (std::nothrow) CEngineDecoderK(121, 0)); }},
    {plat::codec::kCodecH263,
     [] { return static_cast<CEngineDecoder*>(new (std::nothrow) CEngineDecoderH263(1)); }},
};

bool IsOutputType(long type) {
    return type == plat::codec::kOutputYuy2Overlay || type == plat::codec::kOutputYuy2 ||
           type == plat::codec::kOutputBgr24;
}

} // namespace

CDecodeManager::~CDecodeManager() {
    Destroy();
}

bool CDecodeManager::InitDecompress(long decoderType, long outputType) {
    delete m_pDecoder;
    m_pDecoder = nullptr;
    m_bCreated = 0;
    m_wOutputType = 202;
    m_nDecoderType = 101;
    for (const auto& kind : kDecoders) {
        if (kind.type != decoderType)
            continue;
        m_pDecoder = kind.make();
        if (!m_pDecoder)
            return false;
        if (IsOutputType(outputType))
            m_pDecoder->SetOutputType(outputType);
        m_wOutputType = static_cast<uint16_t>(outputType);
        m_nDecoderType = static_cast<int>(decoderType);
        m_bCreated = 1;
        return true;
    }
    return false;
}

long CDecodeManager::Create(long decoderType, long outputType) {
    return InitDecompress(decoderType, outputType) ? DM_OK : DM_ERR_NO_DECODER_FOR_TYPE;
}

long CDecodeManager::Destroy() {
    delete m_pDecoder;
    m_pDecoder = nullptr;
    m_bCreated = 0;
    m_wOutputType = 202;
    m_nDecoderType = 101;
    return DM_OK;
}

long CDecodeManager::SetFrame(BYTE* data, long length, BYTE** picture, long* size) {
    if (!m_pDecoder)
        return DM_ERR_NO_DECODER;
    if (!m_pDecoder->Decode(data, length))
        return DM_ERR_DECODE;
    BYTE* image = m_pDecoder->GetImage();
    const long bytes = m_pDecoder->GetImageSize();
    if (picture)
        *picture = image;
    if (size)
        *size = bytes;
    return bytes > 0 && image ? DM_OK : DM_ERR_DECODE;
}

long CDecodeManager::TakePicture(std::vector<BYTE>& into) {
    if (!m_pDecoder)
        return DM_ERR_NO_DECODER;
    return m_pDecoder->SwapImage(into) ? DM_OK : DM_ERR_DECODE;
}

long CDecodeManager::SetReferenceFrame(BYTE* data, long length) {
    if (!m_pDecoder)
        return DM_ERR_NO_DECODER;
    return m_pDecoder->DecodeReference(data, length) ? DM_OK : DM_ERR_DECODE;
}

long CDecodeManager::GetDecompressedImageRes(long* width, long* height) {
    if (!m_pDecoder)
        return DM_ERR_NO_DECODER;
    if (width)
        *width = m_pDecoder->GetWidth();
    if (height)
        *height = m_pDecoder->GetHeight();
    return DM_OK;
}

int CDecodeManager::IsMatchCurrentDecompress(long decoderType) {
    // A manager left without a decoder matches no type, so its consumer restarts it.
    return m_pDecoder && decoderType == m_nDecoderType ? 1 : 0;
}

long CDecodeManager::RestartDecompress(long* decoderType, long* outputType) {
    if (decoderType)
        InitDecompress(*decoderType, outputType ? *outputType : m_wOutputType);
    else if (outputType)
        InitDecompress(m_nDecoderType, *outputType);
    return DM_OK;
}
