/*
 * Runs one codec-layer decoder at a time and hands out the pictures it makes. Create chooses the
 * decoder class from the codec type, SetFrame decodes into the decoder's own image, and the size
 * calls read from that same decoder. A caller checks the type of each frame first and restarts the
 * decoder when it differs, which keeps the chosen output type.
 */
#include "platform/media/FrameDecoder.h"

#include "platform/codec/CodecTypes.h"
#include "platform/codec/EngineDecoderH263.h"
#include "platform/codec/EngineDecoderK.h"

namespace plat::media {

FrameDecoder::FrameDecoder() = default;
// Defined here because unique_ptr needs the complete CEngineDecoder to delete it, and the header
// only declares that class.
FrameDecoder::~FrameDecoder() = default;

long FrameDecoder::Create(long decoderType, long outputType) {
    // The old decoder goes first, so an unknown type leaves no decoder and the default types
    // behind, not the earlier decoder.
    Destroy();
    std::unique_ptr<CEngineDecoder> decoder;
    switch (decoderType) {
    case codec::kCodecOwnFirst:
    case codec::kCodecOwnSecond:
        decoder = std::make_unique<CEngineDecoderK>(decoderType, 0);
        break;
    case codec::kCodecH263:
        decoder = std::make_unique<CEngineDecoderH263>(1);
        break;
    default:
        return kDecodeNoDecoderForType;
    }
    decoder->SetOutputType(outputType);
    m_decoder = std::move(decoder);
    m_nOutputType = outputType;
    m_nDecoderType = decoderType;
    return kDecodeOk;
}

void FrameDecoder::Destroy() {
    m_decoder.reset();
    m_nOutputType = codec::kOutputYuy2;
    m_nDecoderType = codec::kCodecOwnFirst;
}

int FrameDecoder::IsMatchCurrentDecompress(long decoderType) const {
    return decoderType == m_nDecoderType ? 1 : 0;
}

long FrameDecoder::RestartDecompress(long decoderType) {
    // Saved before Create, whose call to Destroy sets the member back to its default.
    const long output = m_nOutputType;
    Create(decoderType, output);
    return kDecodeOk;
}

long FrameDecoder::SetFrame(const BYTE* data, long length, BYTE** picture, long* size) {
    if (!m_decoder)
        return kDecodeNoDecoder;
    if (!m_decoder->Decode(data, length))
        return kDecodeFailed;
    BYTE* image = m_decoder->GetImage();
    const long bytes = m_decoder->GetImageSize();
    if (picture)
        *picture = image;
    if (size)
        *size = bytes;
    // The outputs are filled in even when this reports a failure, so the caller must go by the
    // code and not by the pointer.
    return image && bytes > 0 ? kDecodeOk : kDecodeFailed;
}

long FrameDecoder::GetDecompressedImageRes(int* width, int* height) const {
    if (!m_decoder)
        return kDecodeNoDecoder;
    if (width)
        *width = m_decoder->GetWidth();
    if (height)
        *height = m_decoder->GetHeight();
    return kDecodeOk;
}

} // namespace plat::media
