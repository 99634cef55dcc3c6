// The decoder interface of the codec layer: one object decodes the pictures of one stream of
// one codec type and keeps the last picture in the output form it was asked for (CodecTypes.h).
// Decoders never throw; a refused or broken picture answers false and keeps the last picture.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/codec/CodecTypes.h"

#include <cstdint>
#include <vector>

class CEngineDecoder {
public:
    CEngineDecoder() = default;
    CEngineDecoder(const CEngineDecoder&) = delete;
    CEngineDecoder& operator=(const CEngineDecoder&) = delete;
    virtual ~CEngineDecoder() = default;

    // 201, 202 or 203; false (type unchanged) for any other value.
    virtual bool SetOutputType(long outputType);
    // Decodes one compressed picture. false for bytes that are not a picture of this codec, or
    // a picture whose decoding failed; the last picture is kept then.
    virtual bool Decode(const BYTE* data, long length) = 0;
    // Decodes one compressed picture only as the reference of the pictures after it, as when
    // catching up from a key frame to the picture wanted: the same stream state as Decode, but
    // the picture is not made into the output form. GetImage answers null until the next Decode.
    virtual bool DecodeReference(const BYTE* data, long length);
    // The last decoded picture and its size in bytes; null and 0 before the first picture. The
    // picture stays valid until the next Decode, SetOutputType or the end of the decoder.
    virtual BYTE* GetImage();
    virtual long GetImageSize() const;
    // Hands the last decoded picture over without copying it: its buffer is swapped with other,
    // which the decoder then decodes into (it grows it when too small). false, other unchanged,
    // when there is no picture; after a swap GetImage answers null until the next Decode.
    bool SwapImage(std::vector<uint8_t>& other);
    // Back to the state of a decoder just made for its codec and output type, for another
    // stream: no picture, no size, no reference picture. The room it has grown stays, so a
    // stream after the reset decodes without allocating and zero-filling it again.
    virtual void Reset();
    virtual int GetWidth() const { return m_nWidth; }
    virtual int GetHeight() const { return m_nHeight; }

    long GetOutputType() const { return m_nOutputType; }

protected:
    // Makes room for a width x height picture of the output type once the picture has been
    // decoded; false when the size is not a codec size. The caller then fills ImageBuffer and
    // calls CommitImage.
    bool PrepareImage(int width, int height);
    // Marks the picture prepared by PrepareImage as the current one.
    void CommitImage() { m_bHasImage = true; }
    // The last picture is no longer the stream's present one.
    void DropImage() { m_bHasImage = false; }
    uint8_t* ImageBuffer() { return m_image.data(); }

private:
    long m_nOutputType = plat::codec::kOutputYuy2;
    int m_nWidth = 0;
    int m_nHeight = 0;
    bool m_bHasImage = false;
    std::vector<uint8_t> m_image;
};
