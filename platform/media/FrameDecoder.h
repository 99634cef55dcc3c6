// Decodes the video part of stored frames into packed YUV 4:2:2 pictures for the AVI makers, with
// the decoder of the codec layer that the frame's codec type names (101 and 121 the system's own
// codec, 151 H.263), made anew when the type changes. Codes and operations follow the decoder front
// end of the video store: 0 decoded, 1901 no decoder for the type, 1902 no decoder, 1903 decode
// failed or gave no picture.
#pragma once

#include "platform/base/WinTypes.h"

#include <memory>

class CEngineDecoder;

namespace plat::media {

inline constexpr long kDecodeOk = 0;
inline constexpr long kDecodeNoDecoderForType = 1901;
inline constexpr long kDecodeNoDecoder = 1902;
inline constexpr long kDecodeFailed = 1903;

class FrameDecoder {
public:
    FrameDecoder();
    ~FrameDecoder();
    FrameDecoder(const FrameDecoder&) = delete;
    FrameDecoder& operator=(const FrameDecoder&) = delete;

    // A decoder of the type (101, 121 or 151) giving output type 201, 202 or 203. 0, or 1901 and no
    // decoder.
    long Create(long decoderType, long outputType);
    void Destroy();
    // 1 when the decoder runs the type.
    int IsMatchCurrentDecompress(long decoderType) const;
    // Makes the decoder anew for the type, keeping the output type. 0 (without a decoder when the
    // type is not one of the three).
    long RestartDecompress(long decoderType);
    // Decodes one picture. The picture belongs to the decoder and stays valid until the next call.
    long SetFrame(const BYTE* data, long length, BYTE** picture, long* size);
    // The last picture's width and height: 0, or 1902 without a decoder.
    long GetDecompressedImageRes(int* width, int* height) const;

private:
    std::unique_ptr<CEngineDecoder> m_decoder;
    long m_nOutputType = 202;
    long m_nDecoderType = 101;
};

} // namespace plat::media
