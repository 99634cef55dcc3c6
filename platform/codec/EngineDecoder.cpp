#include "platform/codec/EngineDecoder.h"

using namespace plat::codec;

bool CEngineDecoder::SetOutputType(long outputType) {
    if (outputType != kOutputYuy2 && outputType != kOutputYuy2Overlay && outputType != kOutputBgr24)
        return false;
    if (outputType != m_nOutputType) {
        // A picture of the old form is no picture of the new one.
        m_nOutputType = outputType;
        m_bHasImage = false;
        m_image.clear();
    }
    return true;
}

bool CEngineDecoder::DecodeReference(const BYTE* data, long length) {
    // A codec whose pictures stand alone has no cheaper way: the picture is made and let go.
    if (!Decode(data, length))
        return false;
    DropImage();
    return true;
}

BYTE* CEngineDecoder::GetImage() {
    return m_bHasImage ? m_image.data() : nullptr;
}

bool CEngineDecoder::SwapImage(std::vector<uint8_t>& other) {
    if (!m_bHasImage)
        return false;
    const size_t bytes = static_cast<size_t>(PictureBytes(m_nOutputType, m_nWidth, m_nHeight));
    m_image.swap(other);
    // The picture's own bytes, though the buffer may have grown past them.
    other.resize(bytes);
    m_bHasImage = false;
    return true;
}

long CEngineDecoder::GetImageSize() const {
    return m_bHasImage ? PictureBytes(m_nOutputType, m_nWidth, m_nHeight) : 0;
}

void CEngineDecoder::Reset() {
    m_nWidth = 0;
    m_nHeight = 0;
    m_bHasImage = false;
}

bool CEngineDecoder::PrepareImage(int width, int height) {
    if (!IsCodecPictureSize(width, height))
        return false;
    // Called only once a picture has been decoded into the decoder's own planes, right before
    // it is converted into this buffer, so a failed decode never gets here. The buffer only
    // grows: a stream of one size decodes without allocating.
    const size_t bytes = static_cast<size_t>(PictureBytes(m_nOutputType, width, height));
    if (m_image.size() < bytes)
        m_image.resize(bytes);
    m_nWidth = width;
    m_nHeight = height;
    m_bHasImage = false;
    return true;
}
