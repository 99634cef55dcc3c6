// The decoder front end: one decoder of the codec layer behind a small interface keyed by the
// codec type byte of the frame header (101 and 121 the system's own codec, 151 H.263). Each
// consumer keeps one per camera or picture source and restarts it when the codec type of the
// incoming frames changes. Results: 0, 1901 no decoder for the type, 1902 no decoder, 1903
// decoding failed or gave an empty picture. A decoder a manager lets go of (Destroy, a restart,
// its end) is reset and kept for the next manager of the same codec and output type, which then
// decodes its first pictures without the cost of a decoder made afresh.
#pragma once

#include "platform/base/WinTypes.h"

#include <cstdint>
#include <vector>

class CEngineDecoder;

inline constexpr long DM_OK = 0;
inline constexpr long DM_ERR_NO_DECODER_FOR_TYPE = 1901;
inline constexpr long DM_ERR_NO_DECODER = 1902;
inline constexpr long DM_ERR_DECODE = 1903;

class CDecodeManager {
public:
    CDecodeManager() = default;
    CDecodeManager(const CDecodeManager&) = delete;
    CDecodeManager& operator=(const CDecodeManager&) = delete;
    virtual ~CDecodeManager();

    // A decoder for the type with pictures of the output type (201, 202, 203; another value is
    // kept without reaching the decoder, which then gives 202). 0, or 1901 for another type,
    // which leaves the manager without a decoder.
    long Create(long decoderType, long outputType);
    // Back to the state of construction. 0.
    long Destroy();
    // Decodes one compressed picture. picture and size receive the decoder's picture, which stays
    // valid until the next decode or the end of the decoder. 0, 1902 or 1903.
    long SetFrame(BYTE* data, long length, BYTE** picture, long* size);
    // Takes the picture of the last SetFrame without a copy: its buffer is swapped with into
    // (sized to the picture), and the decoder decodes the next one into the buffer it got. 0, or
    // 1902 without a decoder, 1903 without a picture (into unchanged).
    long TakePicture(std::vector<BYTE>& into);
    // Decodes one compressed picture only as the reference of the pictures after it (catching
    // up from a key frame): no picture is made of it. 0, 1902 or 1903.
    long SetReferenceFrame(BYTE* data, long length);
    // The decoder's present picture size. 0, or 1902 without a decoder.
    long GetDecompressedImageRes(long* width, long* height);
    // 1 when a decoder of that type is running.
    int IsMatchCurrentDecompress(long decoderType);
    // With a type: a new decoder of that type and the output type given (the present one when
    // null). With only an output type: a new decoder of the present type for it. With neither:
    // nothing. Always 0; an unknown type leaves the manager without a decoder.
    long RestartDecompress(long* decoderType, long* outputType);

private:
    bool InitDecompress(long decoderType, long outputType);
    // Lets the decoder go (reset, to be reused by the next manager of its kind) and goes back to
    // the state of construction.
    void ReleaseDecoder();

    int m_bCreated = 0;
    CEngineDecoder* m_pDecoder = nullptr; // owned
    bool m_bFailed = false;               // the decoder failed a picture since it was taken
    uint16_t m_wOutputType = 202;
    int m_nDecoderType = 101;
};
