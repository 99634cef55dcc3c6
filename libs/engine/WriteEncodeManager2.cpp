/*
 * Turns one camera's picture and audio into one frame for the store. SetFrame encodes the picture,
 * keeps the running number within the second and the id of the last key frame, and has BuildFrame
 * make either a group of pointers or a CVFrame2 with its own buffer. Create must come first, as
 * SetFrame refuses to work without an encoder. A result lasts only until the next SetFrame, unless
 * PreAlarmProcess has moved the built frame into the pre-alarm buffer.
 */
#include "libs/engine/WriteEncodeManager2.h"

#include "libs/engine/BufferCodes.h"
#include "libs/engine/WriteCodes.h"
#include "platform/base/ByteOrder.h"
#include "platform/codec/CodecTypes.h"
#include "platform/codec/EngineEncoderH263.h"
#include "platform/codec/EngineEncoderK.h"
#include "platform/storerecords/VFrame2.h"

#include <cstring>
#include <new>

using namespace plat::codec;

namespace {

// Both id words keep their time in the low 24 bits. A day has 8,640,000 hundredths, which fits
// below 16,777,216.
constexpr uint32_t kLow24 = 0x00FFFFFF;
constexpr uint64_t kMaxDataLength = 0x7FFF0000; // far beyond any picture, well inside a frame's limit

// The encoders of the codec types, as a table.
struct EncoderMaker {
    long codec;
    CEngineEncoder* (*make)(long codec);
};
// A codec type that is not listed here leaves InitCompress without an encoder, and it answers 0.
const EncoderMaker kEncoders[] = {
    {kCodecOwnFirst, [](long c) -> CEngineEncoder* { return new (std::nothrow) CEngineEncoderK(c, 0); }},
    {kCodecOwnSecond, [](long c) -> CEngineEncoder* { return new (std::nothrow) CEngineEncoderK(c, 0); }},
    {kCodecH263, [](long) -> CEngineEncoder* { return new (std::nothrow) CEngineEncoderH263(); }},
};

} // namespace

CWriteEncodeManager2::CWriteEncodeManager2() = default;

CWriteEncodeManager2::~CWriteEncodeManager2() {
    Destroy();
}

void CWriteEncodeManager2::_InitMember() {
    ReleaseCompress();
    m_nWidth = m_nHeight = 0;
    // InitCompress runs this reset too, so Create and RestartCompress set the camera only after it
    // has succeeded.
    m_nCamera = 255;
    m_SecondStart = CVTime();
    m_nSequence = 0;
    m_nCodec = kCodecOwnFirst;
    m_nQuality = 80;
    m_nScanMode = 1;
    m_nFirstFrame = 1;
    m_nPreAlarm = 0;
    m_byWaveFormat2 = 0;
}

int CWriteEncodeManager2::InitCompress(IMGSIZE size, long codec, long quality, long scanMode,
                                       int motionThreshold) {
    _InitMember();
    // The new encoder stays local until Init has accepted the size and quality. The old one is
    // already gone by then, so a failure leaves the manager with none.
    std::unique_ptr<CEngineEncoder> encoder;
    for (const EncoderMaker& maker : kEncoders)
        if (maker.codec == codec)
            encoder.reset(maker.make(codec));
    if (!encoder || !encoder->Init(size.cx, size.cy, static_cast<int>(quality), kInputYuy2))
        return 0;
    m_nWidth = size.cx;
    m_nHeight = size.cy;
    // Any other scan mode leaves the encoder at its own setting.
    if (scanMode == 0)
        encoder->SetScanMode(kScanProgressive);
    else if (scanMode == 1)
        encoder->SetScanMode(kScanInterlaced);
    encoder->SetKeyFrameInterval(kKeyInterval);
    encoder->SetFrameRate(kFrameRate);
    encoder->SetMotionThreshold(motionThreshold);
    m_pEncoder = std::move(encoder);
    m_nQuality = quality;
    m_nCodec = codec;
    m_nScanMode = scanMode;
    m_nMotionThreshold = motionThreshold;
    return 1;
}

int CWriteEncodeManager2::ReleaseCompress() {
    m_pEncoder.reset();
    return 1;
}

long CWriteEncodeManager2::Create(IMGSIZE size, long camera, long codec, long quality, long scanMode,
                                  int motionThreshold) {
    if (!InitCompress(size, codec, quality, scanMode, motionThreshold))
        return WR_ERR_NO_ENCODER;
    m_nCamera = static_cast<uint8_t>(camera);
    // Made here and not in InitCompress, so the frames waiting in the buffer outlive a change of
    // picture size.
    m_PreAlarm.Create(kPreAlarmFrames, kPreAlarmFrames);
    return WR_OK;
}

long CWriteEncodeManager2::Destroy() {
    _InitMember();
    ClearKFrame();
    // The group may still point into the data of the encoder released above, so its pointers are
    // cleared with it.
    m_Group = tagFRAMEGROUP2{};
    m_PreAlarm.Destroy();
    return WR_OK;
}

int CWriteEncodeManager2::RestartCompress(long camera, IMGSIZE size) {
    if (m_pEncoder && size.cx == m_nWidth && size.cy == m_nHeight)
        return 1;
    // InitCompress puts these members back to their defaults, so they are handed to it as
    // arguments: a quality of 60 would otherwise come back as 80.
    const long codec = m_nCodec, quality = m_nQuality, scanMode = m_nScanMode;
    const int threshold = m_nMotionThreshold;
    ReleaseCompress();
    if (!InitCompress(size, codec, quality, scanMode, threshold))
        return 0;
    m_nCamera = static_cast<uint8_t>(camera);
    return 1;
}

long CWriteEncodeManager2::SetStatus(long kind, long value) {
    if (kind != 0 && kind != 1)
        return WR_ERR_BAD_ARGUMENT;
    if (kind == 1)
        return WR_OK;
    if (!m_pEncoder)
        return WR_ERR_NO_MANAGER;
    m_pEncoder->SetQuality(static_cast<int>(value));
    // Read back so that a later restart uses the value the encoder really holds, not the one asked
    // for.
    m_nQuality = m_pEncoder->GetQuality();
    return WR_OK;
}

long CWriteEncodeManager2::GetStatus(long kind, long* value) {
    if (kind != 0 && kind != 1)
        return WR_ERR_BAD_ARGUMENT;
    // Succeeds without writing to *value.
    if (kind == 1)
        return WR_OK;
    if (!m_pEncoder)
        return WR_ERR_NO_MANAGER;
    if (!value)
        return WR_ERR_BAD_ARGUMENT;
    *value = m_pEncoder->GetQuality();
    return WR_OK;
}

long CWriteEncodeManager2::GetFrameSize(long* video, long* audio) {
    if (video)
        *video = m_nVideoLength;
    // The video length has been stored by now even when audio is null and the call is refused. The
    // trailer is not counted in it.
    if (!video || !audio)
        return WR_ERR_BAD_ARGUMENT;
    *audio = m_nAudioLength;
    return WR_OK;
}

void CWriteEncodeManager2::SetKWaveFormat(uint8_t format, uint8_t format2) {
    m_byWaveFormat = format;
    m_byWaveFormat2 = format2;
}

void CWriteEncodeManager2::SetMDThreshold(int threshold) {
    // Kept without an encoder as well, but only RestartCompress picks it up; Create brings its own
    // threshold.
    m_nMotionThreshold = threshold;
    if (m_pEncoder)
        m_pEncoder->SetMotionThreshold(threshold);
}

bool CWriteEncodeManager2::IsNewSecond(const CVTime& time) const {
    // Compares whole seconds, not distance: hundredths 4512399 and 4512400 give 45123 and 45124, a
    // new second, though they are one hundredth apart. A time with day 0 counts as a new second
    // each time.
    return time.GetTotalDay() == 0 || time.GetTotalDay() != m_SecondStart.GetTotalDay() ||
           time.GetCSecPDay() / 100 != m_SecondStart.GetCSecPDay() / 100;
}

uint8_t CWriteEncodeManager2::GetSecondPerFrameCount(const CVTime& time) const {
    // Tells the number SetFrame would give a frame of this time, without changing the count.
    return static_cast<uint8_t>((IsNewSecond(time) ? 0 : m_nSequence) + 1);
}

int CWriteEncodeManager2::_IsSecondStart(const CVTime& time) const {
    return (m_SecondStart.GetTotalDay() == 0 || m_SecondStart.Compare(time) != 0) ? 1 : 0;
}

int CWriteEncodeManager2::_IsIFrameMake(uint32_t flags) {
    // The mark stays set through a run of pre-alarm frames and is used up by the first other
    // frame: pre-alarm, pre-alarm, normal, normal answers 0, 0, 1, 0.
    if (flags & VF_FLAG_PREALARM) {
        m_nPreAlarm = 1;
        return 0;
    }
    if (m_nPreAlarm) {
        m_nPreAlarm = 0;
        return 1; // the first frame after a run of pre-alarm frames
    }
    return 0;
}

long CWriteEncodeManager2::SetFrame(tagWriteControllerFrame* f) {
    if (!f)
        return WR_ERR_BAD_ARGUMENT;
    // Taken before the id words may be restamped below; the second and the running number go by
    // this time.
    const CVTime t(static_cast<int32_t>(f->dwFrameID1 & kLow24),
                   static_cast<int32_t>(f->dwFrameID2 & kLow24));
    if (!m_pEncoder)
        return WR_ERR_NO_ENCODER;
    ClearKFrame(); // a frame nobody took goes now
    // BuildFrame puts this row number into the header and then asks the header for the block size,
    // so a row outside the table must stop here.
    if (f->byBlockIndex >= VF_BLOCK_SIZE_COUNT)
        return WR_ERR_ENCODE;
    m_nVideoLength = m_nAudioLength = m_nTrailerLength = 0;
    const BYTE* video = nullptr;
    if (f->pPicture) {
        // Both tests run, so the pre-alarm mark follows every frame.
        const int afterPreAlarm = _IsIFrameMake(f->dwFlags);
        // Has to be asked before m_SecondStart moves on to this frame's time further down.
        const bool preAlarmKey = f->lRecord == 0 && (f->dwFlags & VF_FLAG_PREALARM) && _IsSecondStart(t);
        int mode = kEncodeKey;
        // A forced key picture keeps the caller's time. Other pictures are stamped with the
        // current one, written into the caller's own record; only the low 24 bits change, so the
        // camera in the top byte stays.
        if (!preAlarmKey && !afterPreAlarm) {
            mode = f->lEncodeMode == 1 ? kEncodeKey : kEncodeChoice;
            const CVTime now = CVTime::GetTickCount();
            f->dwFrameID1 = (f->dwFrameID1 & ~kLow24) | (static_cast<uint32_t>(now.GetTotalDay()) & kLow24);
            f->dwFrameID2 = (f->dwFrameID2 & ~kLow24) | (static_cast<uint32_t>(now.GetCSecPDay()) & kLow24);
        }
        if (!m_pEncoder->Encode(f->pPicture, mode))
            return WR_ERR_ENCODE;
        m_nVideoLength = m_pEncoder->GetDataLength();
        // A frame without a picture leaves this at the type of the picture before it, which is why
        // the key test below also asks for a video length.
        m_nFrameType = m_pEncoder->GetFrameType();
        video = m_pEncoder->GetData();
    }
    if (f->pAudio && f->lAudioLength > 0)
        m_nAudioLength = f->lAudioLength;
    // The mark is made from the encoded bytes, so it comes after Encode. When it cannot be made
    // the trailer length stays 0 and the frame goes out without the trailer flag.
    if (m_nWaterMark && video && m_nVideoLength > 0 &&
        m_WaterMark.MkWaterMark_Image(const_cast<BYTE*>(video), m_nVideoLength, nullptr))
        m_nTrailerLength = CWaterMark::kMarkSize;

    // Numbers start at 1 in each second: frames at hundredths 100, 150, 199 and 200 get 1, 2, 3
    // and 1.
    if (IsNewSecond(t)) {
        m_nSequence = 0;
        m_SecondStart = t;
    }
    ++m_nSequence;
    // Only a frame that carries a key picture can be where decoding starts.
    if (m_nFrameType == kFrameKey && m_nVideoLength > 0) {
        // Stored after the restamping and the counting, so that it matches the id and number in
        // the key frame's own header.
        m_LastKeyID.dwDayCamera = f->dwFrameID1;
        m_LastKeyID.dwCSecPDay = f->dwFrameID2;
        m_byLastKeySequence = m_nSequence;
    }
    const long rc = BuildFrame(*f, video);
    if (rc == WR_OK)
        m_nFirstFrame = 0;
    return rc;
}

long CWriteEncodeManager2::BuildFrame(const tagWriteControllerFrame& f, const BYTE* video) {
    CSIBoxIndex h;
    h.dwLead = 0;
    h.FrameID.dwDayCamera = f.dwFrameID1;
    h.FrameID.dwCSecPDay = f.dwFrameID2;
    // A key frame names itself here, any other frame the last key frame before it.
    h.IFrameID = m_LastKeyID;
    h.dwSensor = f.dwSensor;
    h.dwMotion = f.dwMotion;
    h.dwUser1 = f.dwUser1;
    h.dwUser2 = f.dwUser2;
    // The trailer flag is this stage's alone, and block data is announced only when it is there.
    uint32_t flags = f.dwFlags & ~VF_FLAG_WATERMARK;
    if (!f.pImageBlock)
        flags &= ~VF_FLAG_BLOCKDATA;
    if (m_nTrailerLength)
        flags |= VF_FLAG_WATERMARK;
    h.dwFlags = flags;
    h.dwReserved = 0;
    h.byBlockIndex = f.byBlockIndex;
    // The header works out this size itself, so its flags and block row have to be filled in
    // first.
    const uint64_t block = static_cast<uint64_t>(h.GetImgDataSize());
    // The 8 is the two length words: 1000 bytes of video and 160 of audio, with no trailer or
    // block, give 1168. The sum is made in 64 bits so that it cannot wrap before the limit test.
    const uint64_t dataLength = static_cast<uint64_t>(m_nTrailerLength) +
                                static_cast<uint64_t>(m_nVideoLength) +
                                static_cast<uint64_t>(m_nAudioLength) + 8 + block;
    if (dataLength > kMaxDataLength)
        return WR_ERR_ENCODE;
    h.dwDataLen = static_cast<uint32_t>(dataLength);
    h.byAudioFormat = (flags & VF_FLAG_AUDIO) ? m_byWaveFormat : 0;
    h.byCodecType = static_cast<uint8_t>(m_nCodec);
    h.byFrameType = static_cast<uint8_t>(m_nFrameType);
    h.bySequence = m_nSequence;
    h.byISequence = m_byLastKeySequence;
    h.byUser = f.byUser;

    if (!f.lMakeFrame) {
        // The group outlives this call, so it needs the header in a member rather than the local
        // one. Nothing else is copied: video stays in the encoder, block and audio in the caller's
        // buffers, which must last as long as the group is used.
        m_Header = h;
        m_Group = tagFRAMEGROUP2{&m_Header,        block ? f.pImageBlock : nullptr,
                                 m_nVideoLength,   const_cast<BYTE*>(video),
                                 m_nTrailerLength, m_WaterMark.GetMarkData(),
                                 m_nAudioLength,   m_nAudioLength ? f.pAudio : nullptr};
        return WR_OK;
    }

    // One buffer in the frame's own layout, adopted by the frame: header, block data, the video
    // part (length word, video, trailer) and the audio part (length word, audio).
    const size_t total = sizeof(CSIBoxIndex) + static_cast<size_t>(dataLength);
    BYTE* buffer = new (std::nothrow) BYTE[total]();
    if (!buffer)
        return WR_ERR_ENCODE;
    BYTE* p = buffer;
    std::memcpy(p, &h, sizeof(h));
    p += sizeof(h);
    if (block)
        std::memcpy(p, f.pImageBlock, static_cast<size_t>(block));
    p += block;
    // The word covers video and trailer together; the trailer flag in the header tells that the
    // last bytes are the mark. Both length words are written even when their part is empty, as the
    // 8 in the data length expects.
    plat::WriteLe32(p, static_cast<uint32_t>(m_nVideoLength + m_nTrailerLength));
    p += 4;
    if (m_nVideoLength)
        std::memcpy(p, video, static_cast<size_t>(m_nVideoLength));
    p += m_nVideoLength;
    if (m_nTrailerLength)
        std::memcpy(p, m_WaterMark.GetMarkData(), static_cast<size_t>(m_nTrailerLength));
    p += m_nTrailerLength;
    plat::WriteLe32(p, static_cast<uint32_t>(m_nAudioLength));
    p += 4;
    if (m_nAudioLength)
        std::memcpy(p, f.pAudio, static_cast<size_t>(m_nAudioLength));
    std::unique_ptr<CVFrame2> frame(new (std::nothrow) CVFrame2);
    // The buffer belongs to the frame only once Create has answered 1; before that it must be
    // freed here.
    if (!frame || frame->Create(buffer, static_cast<long>(total), 0) != 1) {
        delete[] buffer;
        return WR_ERR_ENCODE;
    }
    m_pFrame = std::move(frame);
    return WR_OK;
}

long CWriteEncodeManager2::PreAlarmProcess(CVTime& time) {
    // Only a SetFrame with lMakeFrame set leaves a frame here; the group form does not.
    if (!m_pFrame)
        return WR_ERR_PREALARM;
    CVTime limit = time - kPreAlarmSpan;
    // Frames past the time span go first, so they do not hold places the new one needs.
    m_PreAlarm.RemoveTime(limit, nullptr);
    // A refused frame stays in m_pFrame and is dropped by the next SetFrame.
    if (m_PreAlarm.Insert(m_pFrame.get()) != BUF_OK)
        return WR_ERR_PREALARM;
    // Without the release both this manager and the buffer would delete the frame.
    m_pFrame.release(); // the buffer owns it now
    return WR_OK;
}
