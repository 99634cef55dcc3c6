// The encoder interface of the codec layer: one object codes the pictures of one camera, all of
// the size given to Init, from packed YUV 4:2:2 (CodecTypes.h). The output of the last Encode
// stays valid until the next Encode, Init or the end of the encoder. Encoders never throw.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/codec/CodecTypes.h"

#include <cstdint>
#include <vector>

class CEngineEncoder {
public:
    CEngineEncoder() = default;
    CEngineEncoder(const CEngineEncoder&) = delete;
    CEngineEncoder& operator=(const CEngineEncoder&) = delete;
    virtual ~CEngineEncoder() = default;

    // Prepares the encoder for width x height pictures at quality 0 (smallest) to 100 (best).
    // inputForm must be kInputYuy2 (1). false for another form or a size the codec cannot code;
    // the encoder then encodes nothing until a successful Init.
    virtual bool Init(int width, int height, int quality, int inputForm) = 0;
    // Codes one picture (2 x width x height bytes). mode kEncodeKey (1) makes a key frame;
    // kEncodeChoice (2) lets the encoder make a dependent frame when it can. false when the
    // encoder is not initialised or coding failed; the last output is then empty.
    virtual bool Encode(const BYTE* picture, int mode) = 0;
    virtual const BYTE* GetData() const { return m_output.empty() ? nullptr : m_output.data(); }
    virtual long GetDataLength() const { return static_cast<long>(m_output.size()); }
    // kFrameKey (1) or kFrameDependent (3) for the last coded picture; 0 before the first.
    virtual int GetFrameType() const { return m_nFrameType; }

    // Quality 0-100; takes effect with the next picture.
    virtual void SetQuality(int quality);
    virtual int GetQuality() const { return m_nQuality; }
    // kScanProgressive (1001) or kScanInterlaced (1002): whether a picture is woven from two
    // fields. false for another value.
    virtual bool SetScanMode(long mode);
    long GetScanMode() const { return m_nScanMode; }
    // Longest run of pictures between two key frames (1 and above); the codecs whose every
    // picture is a key frame keep it without use.
    virtual void SetKeyFrameInterval(long pictures);
    long GetKeyFrameInterval() const { return m_nKeyInterval; }
    // Pictures per second the camera gives (1-60); H.263 numbers its pictures on this clock.
    virtual void SetFrameRate(long perSecond);
    long GetFrameRate() const { return m_nFrameRate; }
    // The recorder's motion threshold travels with its camera's encoder; no codec here changes
    // its coding by it.
    void SetMotionThreshold(int threshold) { m_nMotionThreshold = threshold; }
    int GetMotionThreshold() const { return m_nMotionThreshold; }

    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }

protected:
    std::vector<uint8_t> m_output;
    int m_nFrameType = 0;
    int m_nQuality = 80;
    long m_nScanMode = plat::codec::kScanProgressive;
    long m_nKeyInterval = 90;
    long m_nFrameRate = 30;
    int m_nMotionThreshold = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
};
