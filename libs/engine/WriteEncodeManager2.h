// The encode stage of one camera: drives the camera's video encoder, decides which pictures
// become key frames, stamps the watermark trailer, numbers the frames within each second, keeps
// the last key frame's id and fills the 60-byte frame header. The result is either a finished
// CVFrame2 (frame form) or a frame group that points at the parts without copying them (group
// form, valid until the next SetFrame). The camera's pre-alarm buffer lives here too.
#pragma once

#include "libs/engine/BufferPreAlarm2.h"
#include "libs/engine/WriteControllerFrame.h"
#include "platform/imaging/ImageTypes.h"
#include "platform/imaging/WaterMark.h"
#include "platform/storerecords/SIBoxIndex.h"
#include "platform/storerecords/VFrame2.h"
#include "platform/tools/VTime.h"

#include <cstdint>
#include <memory>

class CEngineEncoder;

class CWriteEncodeManager2 {
public:
    static constexpr long kPreAlarmFrames = 190;  // frames a pre-alarm buffer holds
    static constexpr int64_t kPreAlarmSpan = 600; // hundredths kept before the newest pre-alarm frame
    static constexpr long kKeyInterval = 90;      // the encoders' two fixed settings
    static constexpr long kFrameRate = 60;

    CWriteEncodeManager2();
    CWriteEncodeManager2(const CWriteEncodeManager2&) = delete;
    CWriteEncodeManager2& operator=(const CWriteEncodeManager2&) = delete;
    virtual ~CWriteEncodeManager2();

    // codec 101 or 121 (own codec) or 151 (H.263); scanMode 0 progressive, 1 interlaced. 0, or
    // 1801 when the encoder cannot be made for the size.
    long Create(IMGSIZE size, long camera, long codec, long quality, long scanMode, int motionThreshold);
    // Releases the encoder, resets the fields and empties the pre-alarm buffer. 0.
    long Destroy();
    // Encodes one picture of the recorder into a frame. 0, 1801 (no encoder), 1803 (encoding
    // failed or the record is unusable); a refused picture leaves the manager ready for the next.
    long SetFrame(tagWriteControllerFrame* frame);

    // The frame built last in frame form; the manager keeps it until a caller detaches it.
    CVFrame2* GetCompressedKFrameData() { return m_pFrame.get(); }
    // Hands the built frame over to the caller, who then owns it.
    CVFrame2* DetachKFrame() { return m_pFrame.release(); }
    // Destroys a built frame nobody took.
    void ClearKFrame() { m_pFrame.reset(); }
    tagFRAMEGROUP2* GetCompressedFrameGroup() { return &m_Group; }

    // Moves the built frame into the pre-alarm buffer after dropping what is 6 seconds or more
    // older than time. 0, or 1805 (no frame, or the buffer refused it: the frame stays here).
    long PreAlarmProcess(CVTime& time);
    CBufferPreAlarm2* GetPreAlarmBuffer() { return &m_PreAlarm; }

    // 1 when the encoder was made, else 0 (the manager then has none).
    int InitCompress(IMGSIZE size, long codec, long quality, long scanMode, int motionThreshold);
    int ReleaseCompress();
    // Remakes the encoder for a new size with the stored settings; 1 (also for the same size), 0.
    int RestartCompress(long camera, IMGSIZE size);

    // Kind 0 sets / reads the encoder quality; kind 1 does nothing (0); another kind 1003; 1802
    // without an encoder.
    long SetStatus(long kind, long value);
    long GetStatus(long kind, long* value);
    // 0, or 1003 when either pointer is null (the video length is still given when only the
    // audio pointer is null).
    long GetFrameSize(long* video, long* audio);

    IMGSIZE GetImageSize() const { return IMGSIZE{m_nWidth, m_nHeight}; }
    int SetImageSize(IMGSIZE size) { return RestartCompress(m_nCamera, size); }
    long GetCurrentCameraNum() const { return m_nCamera; }
    long GetCurrentFrameType() const { return m_nFrameType; }
    void SetWaterMarkStatus(int status) { m_nWaterMark = status; }
    void SetKWaveFormat(uint8_t format, uint8_t format2);
    void SetMDThreshold(int threshold);
    // The number the next frame stamped at time would get within its second.
    uint8_t GetSecondPerFrameCount(const CVTime& time) const;
    // 1 until the first picture has been handled.
    int IsFirstFrame() const { return m_nFirstFrame; }

protected:
    void _InitMember();
    int _IsSecondStart(const CVTime& time) const;
    int _IsIFrameMake(uint32_t flags);

private:
    bool IsNewSecond(const CVTime& time) const;
    long BuildFrame(const tagWriteControllerFrame& frame, const BYTE* video);

    uint8_t m_nCamera = 255;
    int m_nFrameType = 0;
    uint8_t m_nSequence = 0;
    std::unique_ptr<CEngineEncoder> m_pEncoder;
    LONG m_nWidth = 0;
    LONG m_nHeight = 0;
    CVTime m_SecondStart;
    long m_nVideoLength = 0;
    long m_nAudioLength = 0;
    long m_nTrailerLength = 0;
    std::unique_ptr<CVFrame2> m_pFrame;
    tagFRAMEGROUP2 m_Group{};
    CSIBoxIndex m_Header;
    CSIBoxFrameID m_LastKeyID;
    uint8_t m_byLastKeySequence = 0;
    int m_nFirstFrame = 1;
    int m_nPreAlarm = 0;
    int m_nWaterMark = 0;
    CWaterMark m_WaterMark;
    long m_nCodec = 101;
    long m_nQuality = 80;
    long m_nScanMode = 1;
    int m_nMotionThreshold = 0;
    CBufferPreAlarm2 m_PreAlarm;
    uint8_t m_byWaveFormat = 0;
    uint8_t m_byWaveFormat2 = 0;
};
