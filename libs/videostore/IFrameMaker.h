// Turns the last decoded frame of a stream into a self-contained key frame of the same codec: a
// decoder front end and an encoder of the codec layer. Serves the recorder program. Results: 0,
// 1802 no encoder (or the encoder cannot code the picture), 1902 no decoder, 1903 decoding
// failed.
#pragma once

#include "platform/base/WinTypes.h"

class CDecodeManager;
class CEngineEncoder;

inline constexpr long IFM_ERR_NO_ENCODER = 1802;

class CIFrameMaker {
public:
    CIFrameMaker() = default;
    CIFrameMaker(const CIFrameMaker&) = delete;
    CIFrameMaker& operator=(const CIFrameMaker&) = delete;
    virtual ~CIFrameMaker();

    // Releases everything, then a decoder (output 202) and an encoder of the codec type; another
    // type leaves the maker without an encoder and its quality as it was. Always 0.
    long Create(long codecType, long quality);
    // Back to the state of construction. 0.
    long Destroy();
    // Decodes a frame of the stream; the picture is kept for GetCompressedIFrame.
    long DecompressFrame(BYTE* data, long length);
    // The last decoded picture as a key frame: data and length of the encoder's output, valid
    // until the next call or the end of the maker. Before any picture: 0, outputs untouched.
    long GetCompressedIFrame(BYTE** data, long* length);

private:
    CEngineEncoder* m_pEncoder = nullptr; // owned
    CDecodeManager* m_pDecoder = nullptr; // owned
    BYTE* m_pPicture = nullptr;           // inside the decoder's output
    long m_nPictureSize = 0;
    long m_nQuality = 91;
};
